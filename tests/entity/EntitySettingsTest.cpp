/*
 * Covers entity settings from single component settings and pickers up to objects that share
 * components through models. The fixture's settings objects are listed by name in a static table,
 * and model paths are resolved through it. Entering the scene loads the components and settles
 * validity, so models enter before their users and leave after them. Several tests record a
 * settings object, edit the records and load them again to fix the stored form. Components made by
 * the helpers are handed to a settings object and not deleted by the tests.
 */
#include "entity/EntitySettings.h"

#include "entity/Entity.h"
#include "entity/EntityCpntNetwork.h"
#include "entity/EntitySettingsTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_objects/DummyGo.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/NativeMetaClasses.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives class A a label of its own. Class B is registered without such a function, and its display
// name is then the class name.
void FillTestA(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Test A"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTestCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestCpntSettingsA, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillTestA)
Q_META_CLASS_REGISTER(qCTestCpntSettingsB, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestDataCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

const qIMetaClass* qCTestDataCpntSettings::GetCpntMetaClass() const
{
    // The null class stands for settings that have no component: CreateCpnt returns null for them.
    return qCNullClass::GetStaticMetaClass();
}

namespace
{
std::string Text(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}

std::string Label(const qISerializable& object)
{
    qCTString<qChar> out;
    object.GetClassLabel(out);
    return Text(out);
}

qCTestCpntSettingsA* NewA(const char* name, i32 priority = 0)
{
    auto* settings = new qCTestCpntSettingsA;
    settings->m_oName.Assign(qCTStringRef<qChar>(name), 0);
    settings->m_iPriority = priority;
    return settings;
}

qCTestCpntSettingsB* NewB(const char* name)
{
    auto* settings = new qCTestCpntSettingsB;
    settings->m_oName.Assign(qCTStringRef<qChar>(name), 0);
    return settings;
}

// Keeps the order of the list, so comparing the result checks the order as well as the names.
std::vector<std::string> Names(const qCTVector<qIEntityCpntSettings*>& list)
{
    std::vector<std::string> names;
    for (const qIEntityCpntSettings* settings : list)
        names.push_back(Text(settings->GetName().GetNameString()));
    return names;
}

// The value given when connecting arrives as the first parameter, ahead of the arguments of the
// event.
void RecordValidity(std::vector<bool>* out, qCEntitySettings*, bool valid)
{
    out->push_back(valid);
}

// Combines with the incoming value, so a refusal by an earlier filter is never turned back into a
// yes.
void RefuseOne(qIEntityCpntSettings* refuse, qIEntityCpntSettings* settings, qCEntity*, bool& allow)
{
    allow = allow && settings != refuse;
}

class EntitySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The table is static and holds plain pointers to objects that live no longer than one
        // test. It is cleared on both sides, so no test can find an object of another one.
        CTestSettingsGo::Table().clear();
    }
    void TearDown() override { CTestSettingsGo::Table().clear(); }

    // A settings object listed under name; in the scene when entered.
    CTestSettingsGo& MakeGo(const char* name)
    {
        // Each object has its own allocation, so the references returned and the pointers in the
        // table stay valid when the vector grows.
        m_vGos.push_back(std::make_unique<CTestSettingsGo>());
        CTestSettingsGo& go = *m_vGos.back();
        go.SetName(qCTStringRef<qChar>(name));
        CTestSettingsGo::Table()[name] = &go;
        return go;
    }
    static void AddModel(qCEntitySettings& settings, const char* path)
    {
        // Just stores the path; what it names is looked up later. A test may therefore add a model
        // that does not exist.
        auto* model = new qCEntitySettingsGoPtr;
        model->SetPath(qCTStringRef<qChar>(path));
        settings.AddModel(model);
    }

    std::vector<std::unique_ptr<CTestSettingsGo>> m_vGos;
};

// ---------------------------------------------------------------------------------------------
// Component settings and pickers

TEST_F(EntitySettingsTest, ComponentSettingsDefaultsAndQueries)
{
    qCTestCpntSettingsA a;
    qCTestCpntSettingsB b;
    a.m_oName.Assign("Door"_qs, 0);
    b.m_oName.Assign("Door"_qs, 0);
    // The two settings have different classes, so the comparison is by name alone.
    EXPECT_TRUE(a.HasSameName(b));
    EXPECT_EQ(Text(a.GetDisplayName()), "Test A");
    EXPECT_EQ(Text(b.GetDisplayName()), "qCTestCpntSettingsB");
    EXPECT_EQ(Label(a), "Door");

    qIEntityCpnt* cpnt = a.CreateCpnt();
    ASSERT_NE(cpnt, nullptr);
    EXPECT_EQ(cpnt->GetSettings(), &a);
    // The component points back at the settings a, so it is destroyed while a still exists.
    cpnt->GetMetaClass()->DeleteInstance(cpnt);
    qCTestDataCpntSettings data;
    EXPECT_EQ(data.CreateCpnt(), nullptr);
}

TEST_F(EntitySettingsTest, ComponentSettingsCheckNamesTheOwnerObject)
{
    CTestSettingsGo& go = MakeGo("Holder");
    // The settings need their owner here because the report entries name the owning object as
    // their subject, not the settings.
    go.GetSettings().SetOwner(&go);
    qCTestCpntSettingsA settings;
    settings.m_oName.Assign("Lamp"_qs, 0);
    settings.m_bEnabled = false;
    settings.m_bResolved = false;

    qCCheckReport report;
    // With 2 as the first argument neither finding is reported; with 0 both are, the disabled
    // state as Info and the missing resolution as Error.
    settings.Check(2, report, &go.GetSettings());
    EXPECT_EQ(report.GetEntryCount(), 0u);
    settings.Check(0, report, &go.GetSettings());
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Info);
    EXPECT_EQ(Text(report.GetEntry(0)->m_sMessage), "Lamp is disabled");
    EXPECT_EQ(report.GetEntry(1)->m_uSeverity, qSCheckSeverity::Error);
    EXPECT_EQ(Text(report.GetEntry(1)->m_sMessage), "Lamp is not resolved!");
    EXPECT_EQ(report.GetEntry(1)->m_pSubject, &go);
}

// The stored form of older versions: which fields each reads, and what the reader makes of them.
TEST_F(EntitySettingsTest, ComponentSettingsReadOlderVersions)
{
    qCTestCpntSettingsA source;
    source.m_oName.Assign("Door"_qs, 0);
    source.m_bAutoDeactivate = false;
    source.m_bKeepsPersistentData = true;
    source.m_bExtraFlag = false;
    source.m_sDescription = "Front"_qs;
    source.m_oEditorColor = qCColor(0.5f, 0.25f, 0.125f, 1.0f);
    source.m_bSaveActivation = true;
    CRecords full;
    CRecordingSaver saver(full);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    // Finds the first bool, the enabled flag; the fields before it do not matter here. From it the
    // records run: enabled, active, auto deactivate, persistent data, extra flag, description,
    // then the four fields newer than version 6 and the colour.
    size_t enabled = 0;
    while (enabled < full.size() && full[enabled].m_cKind != 'B')
        ++enabled;
    ASSERT_LT(enabled + 9, full.size());
    ASSERT_EQ(full[enabled + 5].m_cKind, 'S'); // the description

    // Version 0, for example, has two dropped bools, no description and no colour. Version 5
    // already stores auto deactivate but still reads back the default, and version 6 is the first
    // to keep the stored false.
    struct SCase
    {
        u16 version;
        u32 legacyBools; // read and dropped before the keeps-persistent-data flag
        bool description;
        bool autoDeactivate; // the class default (true) replaces what was stored up to version 5
        bool colour;
    } const kCases[] = {{0, 2, false, true, false}, {1, 2, true, true, false}, {2, 1, true, true, false},
                        {3, 0, true, true, false},  {5, 0, true, true, true},  {6, 0, true, false, true}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.version);
        // The edits go from the back to the front, so the offsets from the enabled flag used
        // further on still fit. Changing the order would hit the wrong records.
        CRecords old = full;
        // Newer than 6: save state, save activation, the two network gates.
        old.erase(old.begin() + long(enabled + 6), old.begin() + long(enabled + 10));
        if (!c.description)
            old.erase(old.begin() + long(enabled + 5));
        // Each legacy bool holds the opposite of the flags that follow it.
        for (u32 i = 0; i < c.legacyBools; ++i)
            old.insert(old.begin() + long(enabled + 3), MakeRecordU('B', 0));
        // Versions below 5 have no auto deactivate record at all. It is erased after the insertion
        // at offset 3, so the dropped bools move up to offset 2, just ahead of the persistent data
        // flag.
        if (c.version < 5)
            old.erase(old.begin() + long(enabled + 2));
        // With the newer fields gone the colour's floats are the end of the list, so taking floats
        // off the back removes exactly the colour.
        if (!c.colour)
            while (old.back().m_cKind == 'F')
                old.pop_back();
        CRecordingLoader loader(old);
        // The reader chooses its fields by this version, given for the base class of the component
        // settings; the edited records must match it.
        loader.m_FileVersions[qIEntityCpntSettings::kTypeId] = {1, c.version};
        qCTestCpntSettingsA read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.GetName().GetId(), source.GetName().GetId());
        EXPECT_EQ(read.m_bAutoDeactivate, c.autoDeactivate);
        // A dropped bool read by mistake as this flag would give false, as the inserted ones hold
        // 0.
        EXPECT_TRUE(read.m_bKeepsPersistentData);
        EXPECT_FALSE(read.m_bExtraFlag);
        EXPECT_EQ(read.m_sDescription == "Front"_qs, c.description);
        // The source had this set, but its record was cut out with the newer fields, so the reader
        // has to leave it false.
        EXPECT_FALSE(read.m_bSaveActivation);
        EXPECT_EQ(read.m_oEditorColor.m_fG, c.colour ? 0.25f : 0.0f);
    }
}

// The fifth stored flag is the keeps-persistent-data flag, then the extra flag; the debug-draw
// switch is the tools' and is not stored.
TEST_F(EntitySettingsTest, ComponentSettingsStoreTheirFlagsInOrderWithoutTheDebugDrawSwitch)
{
    qCTestCpntSettingsA source;
    source.m_bEnabled = false;
    source.m_bInitiallyActive = true;
    source.m_bAutoDeactivate = false;
    source.m_bKeepsPersistentData = true;
    source.m_bExtraFlag = false;
    // Set on purpose, so the false after loading shows that the switch is left out of the records.
    source.m_bDebugDraw = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    size_t first = 0;
    while (first < records.size() && records[first].m_cKind != 'B')
        ++first;
    ASSERT_LT(first + 5, records.size());
    // Neighbouring flags differ, so two that were swapped in the stored order would show.
    const u64 flags[] = {0, 1, 0, 1, 0}; // enabled, active, auto deactivate, persistent data, extra
    for (size_t i = 0; i < 5; ++i)
    {
        ASSERT_EQ(records[first + i].m_cKind, 'B') << i;
        EXPECT_EQ(records[first + i].m_uValue, flags[i]) << i;
    }
    EXPECT_EQ(records[first + 5].m_cKind, 'S') << "the description follows";
    CRecordingLoader loader(records);
    qCTestCpntSettingsA read;
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_TRUE(read.m_bKeepsPersistentData);
    EXPECT_FALSE(read.m_bExtraFlag);
    EXPECT_FALSE(read.m_bDebugDraw);
}

TEST_F(EntitySettingsTest, PickersResolveByEffectiveId)
{
    qCTestCpntSettingsA door, lamp;
    qCTestCpntSettingsB lock;
    door.m_oName.Assign("Door"_qs, 0);
    lamp.m_oName.Assign("Lamp"_qs, 0);
    lock.m_oName.Assign("Lock"_qs, 0);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&door);
    list.Append(&lock);
    list.Append(&lamp);
    qCEntity entity;
    // The components follow the order of the list: Door is 0, Lock is 1 and Lamp is 2, which are
    // the indices used in the table.
    entity.Build(list);
    ASSERT_EQ(entity.GetCpnts().GetCount(), 3u);

    // An ordinary main id is used as it stands. The manual marker passes on to the alternative if
    // one is typed. With no name at all, the accept-any switch decides between the first component
    // and none.
    struct SCase
    {
        const char* main;
        const char* alternative;
        bool acceptAny;
        int expected; // index in the entity, -1 for none
    } const kCases[] = {
        {"Lamp", "", false, 2},
        {"(Manual Name)", "Lock", false, 1},
        // The manual marker without a typed name stays the main id, which names nothing.
        {"(Manual Name)", "", false, -1},
        {"", "", false, -1},
        {"", "", true, 0},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(std::string(c.main) + "/" + c.alternative);
        qCEntityCpntPicker picker;
        picker.m_oMainId.Assign(qCTStringRef<qChar>(c.main), 0);
        picker.m_oAlternativeId.Assign(qCTStringRef<qChar>(c.alternative), 0);
        picker.m_bAcceptAny = c.acceptAny;
        EXPECT_EQ(picker.Pick(&entity), c.expected < 0 ? nullptr : entity.GetCpnts()[u32(c.expected)]);
    }
    qCEntityCpntPicker any;
    any.m_bAcceptAny = true;
    // The base class of the components fits all of them, so the first one is taken.
    EXPECT_EQ(any.PickOfType(&entity, qIEntityCpnt::s_pMetaClass), entity.GetCpnts()[0]);
    // The required class (here a settings class, as the editor's filter has it) does not narrow
    // Pick: any component by name. PickOfType narrows by the class it is given.
    qCEntityCpntPicker filtered;
    filtered.m_pRequiredClass = qCTestCpntSettingsB::s_pMetaClass;
    filtered.m_oMainId.Assign("Lamp"_qs, 0);
    EXPECT_EQ(filtered.Pick(&entity), entity.GetCpnts()[2]);
    // The filter class is a settings class, and no component is of that class, so there is no
    // match although the name fits.
    EXPECT_EQ(filtered.PickOfType(&entity, qCTestCpntSettingsB::s_pMetaClass), nullptr);
    entity.Unbuild();
}

TEST_F(EntitySettingsTest, PickerChoicesAndLabel)
{
    qCEntityCpntPicker picker;
    // An ordinary choice is written to both ids, which is why the manual entry chosen next still
    // finds "Door" as its alternative.
    picker.SetFromChoice("Door"_qs);
    EXPECT_EQ(picker.m_oMainId.GetId(), qCHashId("Door"_qs).GetId());
    EXPECT_EQ(picker.m_oAlternativeId.GetId(), qCHashId("Door"_qs).GetId());
    // The manual entry keeps the typed alternative.
    picker.SetFromChoice("(Manual Name)"_qs);
    EXPECT_EQ(Text(picker.m_oMainId.GetNameString()), "(Manual Name)");
    EXPECT_EQ(picker.GetEffectiveId(), qCHashId("Door"_qs).GetId());
    picker.SetFromChoice("(First found)"_qs);
    EXPECT_EQ(picker.m_oMainId.GetId(), 0u);
    EXPECT_TRUE(picker.m_oMainId.GetNameString().IsEmpty());
    // Unlike the first-found entry, this one leaves its own text in the alternative id, while the
    // main id is empty in both cases.
    picker.SetFromChoice("(None)"_qs);
    EXPECT_EQ(picker.m_oMainId.GetId(), 0u);
    EXPECT_EQ(Text(picker.m_oAlternativeId.GetNameString()), "(None)");

    EXPECT_EQ(Label(picker), "Entity Cpnt Picker");
    picker.m_pRequiredClass = qCTestCpntSettingsA::s_pMetaClass;
    EXPECT_EQ(Label(picker), "Entity Cpnt Picker (Test A)");
}

// ---------------------------------------------------------------------------------------------
// Entity settings

TEST_F(EntitySettingsTest, AddedComponentsAreNamedUniquely)
{
    // A name of this length is kept as it is even when it is already taken, so two components end
    // up with the same one.
    const std::string longName(1100, 'x');
    // Names added one after the other to one settings object, and the names they get.
    const std::vector<std::vector<std::pair<std::string, std::string>>> kSequences = {
        {{"Door", "Door"}, {"Door", "Door_1"}, {"Door", "Door_2"}},
        {{"Door07", "Door07"}, {"Door07", "Door08"}},
        {{"Door_", "Door_"}, {"Door_", "Door_1"}},
        {{"9", "9"}, {"9", "10"}},
        {{"Pad99999999999", "Pad99999999999"}, {"Pad99999999999", "Pad00000000001"}},
        {{longName, longName}, {longName, longName}},
    };
    // A taken name without trailing digits gets "_1", or just "1" when it already ends in an
    // underscore. Trailing digits are counted up at their width, 07 to 08, and may grow, 9 to 10.
    // The eleven nines start again at 1 and keep their eleven digits.
    for (const auto& sequence : kSequences)
    {
        // A new object for each sequence keeps the names of one from counting as taken in the
        // next. It needs its owner before the first component is added, since names are made
        // unique just for settings that have one.
        CTestSettingsGo go;
        go.GetSettings().SetOwner(&go);
        for (const auto& [wanted, expected] : sequence)
        {
            qIEntityCpntSettings* added = NewA(wanted.c_str());
            go.GetSettings().AddCpntSettings(added);
            EXPECT_EQ(Text(added->GetName().GetNameString()), expected);
            EXPECT_EQ(added->GetOwner(), &go.GetSettings());
        }
    }
    CTestSettingsGo& go = MakeGo("Holder");
    qCEntitySettings& settings = go.GetSettings();
    settings.SetOwner(&go);
    settings.AddCpntSettings(NewA("Door"));
    // A new settings object takes its class's defaults and its display name.
    qIEntityCpntSettings* created = settings.CreateCpntSettings(qCTestCpntSettingsA::s_pMetaClass);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Text(created->GetName().GetNameString()), "Test A");
    EXPECT_TRUE(created->m_bAutoDeactivate);
    EXPECT_TRUE(created->m_bKeepsPersistentData);
    CLogCapture log;
    // The class passed exists but is not a component settings class; the call gives null and a log
    // line and adds nothing to the list.
    EXPECT_EQ(settings.CreateCpntSettings(qCEntitySettings::s_pMetaClass), nullptr);
    EXPECT_TRUE(log.Contains({"qCEntitySettings", "not a component settings class"}));

    // A copy is refused while the name is taken.
    qCTestCpntSettingsA door;
    door.m_oName.Assign("Door"_qs, 0);
    // Adding a copy does not rename as AddCpntSettings does: with "Door" already there the answer
    // is null. After the change to "Window" the same object is accepted.
    EXPECT_EQ(settings.AddCpntSettingsCopy(door), nullptr);
    door.m_oName.Assign("Window"_qs, 0);
    door.m_sDescription.Assign("glass"_qs);
    qIEntityCpntSettings* copy = settings.AddCpntSettingsCopy(door);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &door);
    EXPECT_EQ(Text(copy->m_sDescription), "glass");
    // A null class accepts any class, and false limits the search to the object's own components.
    EXPECT_EQ(settings.FindCpntSettings(door.GetName().GetId(), nullptr, false), copy);
}

TEST_F(EntitySettingsTest, ComponentsAreKeptInOrder)
{
    // The components are added out of order, so the expected list cannot come from the order of
    // insertion.
    qCEntitySettings settings;
    settings.AddCpntSettings(NewA("b"));
    settings.AddCpntSettings(NewB("z"));
    settings.AddCpntSettings(NewA("a"));
    settings.AddCpntSettings(NewA("low", -5));
    settings.AddCpntSettings(NewA("high", 1200));
    // Priority, then the higher type id (B), then the label.
    EXPECT_EQ(Names(settings.GetOwnCpnts()), (std::vector<std::string>{"high", "z", "a", "b", "low"}));
    // Without models the full list is the same as the own one.
    EXPECT_EQ(Names(settings.GetAllCpnts()), Names(settings.GetOwnCpnts()));
}

TEST_F(EntitySettingsTest, ClassLabelCountsModelsAndComponents)
{
    qCEntitySettings settings;
    EXPECT_EQ(Label(settings), "NoModel");
    settings.AddCpntSettings(NewA("a"));
    settings.AddCpntSettings(NewA("b"));
    EXPECT_EQ(Label(settings), "NoModel+2Cpnt");

    qCEntitySettings modelled;
    AddModel(modelled, "scene:First");
    // The pointer's label and the path follow each other without a space.
    const std::string first = "Pointer to entity settings GOscene:First";
    EXPECT_EQ(Label(modelled), first);
    AddModel(modelled, "scene:Second");
    AddModel(modelled, "scene:Third");
    // The first model is written out and the others are counted, so three models give "&2M".
    EXPECT_EQ(Label(modelled), first + "&2M");
    modelled.AddCpntSettings(NewA("a"));
    EXPECT_EQ(Label(modelled), first + "&2M+1Cpnt");
}

TEST_F(EntitySettingsTest, ModelsContributeComponentsOnceAndOwnNamesOverride)
{
    CTestSettingsGo& base = MakeGo("Base");
    CTestSettingsGo& middle = MakeGo("Middle");
    CTestSettingsGo& entity = MakeGo("Entity");
    qIEntityCpntSettings* shared = NewA("Shared");
    // Door and Lamp keep this flag as constructed and must stay out of the persistent list, which
    // is checked to hold Shared alone.
    shared->m_bKeepsPersistentData = true;
    base.GetSettings().AddCpntSettings(shared);
    base.GetSettings().AddCpntSettings(NewA("Door"));
    base.GetSettings().m_oRequiredFlags.Set(3, true);
    middle.GetSettings().AddCpntSettings(NewB("Lamp"));
    AddModel(middle.GetSettings(), "Base");
    // The own Door is of class B and the one in Base of class A, so hiding goes by the name and
    // not by the class.
    auto* own = NewB("Door");
    entity.GetSettings().AddCpntSettings(own);
    entity.GetSettings().m_oRequiredFlags.Set(1, true);
    // Base is reached directly and through Middle.
    AddModel(entity.GetSettings(), "Base");
    AddModel(entity.GetSettings(), "Middle");
    // Models before the settings that use them: their validity is known when asked.
    base.OnEnterScene();
    middle.OnEnterScene();
    entity.OnEnterScene();

    qCEntitySettings& settings = entity.GetSettings();
    EXPECT_TRUE(settings.IsValid());
    // The own Door (another class) hides the model's.
    EXPECT_EQ(Names(settings.GetAllCpnts()), (std::vector<std::string>{"Door", "Shared", "Lamp"}));
    // Own components come first, then the models in the order they were added. Base gives Shared,
    // as its Door is hidden; Middle gives Lamp, and reaching Base again through it adds nothing.
    EXPECT_EQ(settings.GetAllCpnts()[0], own);
    EXPECT_EQ(Names(settings.GetModelCpnts()), (std::vector<std::string>{"Shared", "Lamp"}));
    EXPECT_EQ(Names(settings.GetPersistentCpnts()), (std::vector<std::string>{"Shared"}));
    // Lamp comes from a model, so it is found just when the last argument lets the search go into
    // the models.
    EXPECT_EQ(settings.FindCpntSettings(qCHashId("Lamp"_qs).GetId(), nullptr, false), nullptr);
    EXPECT_NE(settings.FindCpntSettings(qCHashId("Lamp"_qs).GetId(), nullptr, true), nullptr);
    qCTVector<qIEntityCpntSettings*> found;
    // An id of 0 matches any name, which leaves the class as the one condition.
    settings.FindAllCpntSettings(found, 0, qCTestCpntSettingsA::s_pMetaClass, true);
    // Class A: the own Door is a B, the model's Door is hidden.
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Shared"}));
    // Bit 1 is the entity's own and bit 3 comes from Base, which together make a mask of 10.
    EXPECT_EQ(settings.GetRequiredFlagMask(), (1u << 1) | (1u << 3));
    // Editor look-up of a picker: models included, matched on the component class the settings make
    // or on the settings' own class.
    qCEntityCpntPicker picker;
    picker.SetFromChoice("Lamp"_qs);
    EXPECT_EQ(picker.ResolveSettings(&settings), settings.GetModelCpnts()[1]);
    // This is the component class that the settings make, so the filter accepts Lamp although the
    // settings themselves are not of that class.
    picker.m_pRequiredClass = qCTestCpnt::s_pMetaClass;
    EXPECT_EQ(picker.ResolveSettings(&settings), settings.GetModelCpnts()[1]);
    picker.m_pRequiredClass = qCEntityCpntNetwork::s_pMetaClass;
    EXPECT_EQ(picker.ResolveSettings(&settings), nullptr);
    // A settings class as the filter is matched against the settings' own class.
    picker.m_pRequiredClass = qCTestCpntSettingsB::s_pMetaClass;
    EXPECT_EQ(picker.ResolveSettings(&settings), settings.GetModelCpnts()[1]);
    picker.m_pRequiredClass = qCTestCpntSettingsA::s_pMetaClass;
    EXPECT_EQ(picker.ResolveSettings(&settings), nullptr);

    // Spawn order: none anywhere, then the first model (depth first) that has one.
    EXPECT_EQ(settings.GetSpawnOrder(), 2147483647);
    // The number counts just when its switch is set. Base then gives 4, until the entity's own -2
    // takes over; an own value wins even when it is lower.
    base.GetSettings().m_bOwnSpawnOrder = true;
    base.GetSettings().m_iSpawnOrder = 4;
    EXPECT_EQ(settings.GetSpawnOrder(), 4);
    settings.m_bOwnSpawnOrder = true;
    settings.m_iSpawnOrder = -2;
    EXPECT_EQ(settings.GetSpawnOrder(), -2);

    entity.OnExitScene();
    middle.OnExitScene();
    base.OnExitScene();
    // Leaving the scene makes the settings invalid again, even though nothing in them has changed.
    EXPECT_FALSE(settings.IsValid());
}

TEST_F(EntitySettingsTest, ValidityFollowsModelsAndComponents)
{
    CTestSettingsGo& model = MakeGo("Model");
    CTestSettingsGo& user = MakeGo("User");
    auto* broken = NewA("Broken");
    // One unresolved component is enough to make the model invalid, and its user with it.
    broken->m_bResolved = false;
    model.GetSettings().AddCpntSettings(broken);
    AddModel(user.GetSettings(), "Model");
    std::vector<bool> told;
    user.GetSettings().GetValidityListeners().ConnectFunction<&RecordValidity>(&told);

    model.OnEnterScene();
    user.OnEnterScene();
    EXPECT_FALSE(model.GetSettings().IsValid());
    EXPECT_FALSE(user.GetSettings().IsValid());
    // Entering the scene in an invalid state is no change, so the listener is not called.
    EXPECT_TRUE(told.empty());

    // The model turning valid makes its user valid; turning invalid again tells it too.
    broken->m_bResolved = true;
    // Changing the flag alone has no effect; the model must be asked to update, and it then passes
    // the change on to its user.
    model.GetSettings().UpdateValidity();
    EXPECT_TRUE(user.GetSettings().IsValid());
    broken->m_bResolved = false;
    model.GetSettings().UpdateValidity();
    EXPECT_FALSE(user.GetSettings().IsValid());
    // Two changes give exactly two calls, one for each new state.
    EXPECT_EQ(told, (std::vector<bool>{true, false}));

    // A model path that names nothing keeps the settings invalid.
    CTestSettingsGo& lost = MakeGo("Lost");
    AddModel(lost.GetSettings(), "Nowhere");
    lost.OnEnterScene();
    EXPECT_FALSE(lost.GetSettings().IsValid());
    lost.OnExitScene();
    user.OnExitScene();
    model.OnExitScene();
}

// A level may name an object of another class as a model: it is refused with an error, never
// taken for entity settings.
TEST_F(EntitySettingsTest, ModelNamingAnotherClassIsRefused)
{
    qCDummyGo dummy;
    dummy.SetName("Marker"_qs);
    // Puts an object of another class into the table by hand, so that the path finds something
    // that cannot be used as a model.
    CTestSettingsGo::Table()["Marker"] = &dummy;
    CTestSettingsGo& user = MakeGo("User");
    AddModel(user.GetSettings(), "Marker");
    qCEntitySettingsGoPtr& model = *user.GetSettings().GetModels()[0];
    user.GetSettings().SetOwner(&user);

    CLogCapture log;
    // The answer is null as for a missing object, but the error names both the path and the class
    // that was found.
    EXPECT_EQ(model.Resolve(), nullptr);
    EXPECT_FALSE(model.IsResolved());
    EXPECT_TRUE(log.Contains({"Entity settings: 'Marker' names a qCDummyGo, not entity settings"},
                             qSLogLevel::Error));
    user.OnEnterScene();
    EXPECT_FALSE(user.GetSettings().IsValid());
    // The user stays in the scene without the model: it is invalid and takes no components from
    // it.
    EXPECT_TRUE(user.GetSettings().GetAllCpnts().IsEmpty());
    user.OnExitScene();
}

// Post-load steps run once every component has loaded its resources, and for one added later.
TEST_F(EntitySettingsTest, PostLoadStepsFollowEveryLoad)
{
    CTestSettingsGo& go = MakeGo("Holder");
    qCEntitySettings& settings = go.GetSettings();
    settings.AddCpntSettings(NewA("a"));
    settings.AddCpntSettings(NewA("b"));
    // The step list is static, so it is emptied to leave just the steps caused by entering the
    // scene.
    qCTestCpntSettingsA::s_vSteps.clear();
    go.OnEnterScene();
    // Both loads come before the first post step, so a post step can rely on the other components
    // having loaded.
    EXPECT_EQ(qCTestCpntSettingsA::s_vSteps, (std::vector<std::string>{"load a", "load b", "post a", "post b"}));
    qCTestCpntSettingsA::s_vSteps.clear();
    settings.SetOwner(&go);
    settings.AddCpntSettings(NewA("c"));
    // The scene has already been entered, so a component added now goes through both steps within
    // the call.
    EXPECT_EQ(qCTestCpntSettingsA::s_vSteps, (std::vector<std::string>{"load c", "post c"}));
    go.OnExitScene();
}

TEST_F(EntitySettingsTest, CheckReportsDuplicateNamesAndModels)
{
    CTestSettingsGo& go = MakeGo("Holder");
    qCEntitySettings& settings = go.GetSettings();
    // Without an owner added components keep their names.
    settings.AddCpntSettings(NewA("Twin"));
    settings.AddCpntSettings(NewB("Twin"));
    AddModel(settings, "Missing");
    go.OnEnterScene();
    qCCheckReport report;
    go.Check(0, report);
    // Each of the twins reports the other, which makes two entries for one shared name.
    u32 duplicates = 0;
    bool modelReported = false;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
    {
        const std::string message = Text(report.GetEntry(i)->m_sMessage);
        if (message == "Another component found with the same name : Twin")
        {
            ++duplicates;
            EXPECT_EQ(report.GetEntry(i)->m_pSubject, &go);
        }
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix.
        modelReported |= message.rfind("Model Entity settings", 0) == 0;
    }
    EXPECT_EQ(duplicates, 2u);
    EXPECT_TRUE(modelReported);
    go.OnExitScene();
}

TEST_F(EntitySettingsTest, CreationFiltersOfModelsApply)
{
    CTestSettingsGo& model = MakeGo("Model");
    CTestSettingsGo& user = MakeGo("User");
    AddModel(user.GetSettings(), "Model");
    model.OnEnterScene();
    user.OnEnterScene();
    qCTestCpntSettingsA refused;
    // The cast gives the bound value the type of the filter's first parameter; the address alone
    // would be a pointer to the derived class.
    model.GetSettings().GetCreationFilters().ConnectFunction<&RefuseOne>(static_cast<qIEntityCpntSettings*>(&refused));
    qCTestCpntSettingsA other;
    // The question goes to the user, but the filter is connected to its model. The second
    // component is refused while the first passes, so the model's filters are asked too.
    EXPECT_TRUE(user.GetSettings().PassesCreationFilters(&other, nullptr));
    EXPECT_FALSE(user.GetSettings().PassesCreationFilters(&refused, nullptr));
    user.OnExitScene();
    model.OnExitScene();
}

TEST_F(EntitySettingsTest, SettingsObjectRoundTripsThroughItsStoredForm)
{
    qCEntitySettingsGo go;
    go.m_uPoolSize = 3;
    go.m_bFlag = false;
    qCEntitySettings& settings = go.GetSettings();
    settings.AddCpntSettings(NewA("Door"));
    settings.AddCpntSettings(NewB("Lamp"));
    AddModel(settings, "scene:Base");
    settings.m_oRequiredFlags.Set(5, true);
    settings.m_bOwnSpawnOrder = true;
    settings.m_iSpawnOrder = 7;

    qISerializable* copy = nullptr;
    // The copy is returned through the reference as a new object that the caller has to delete,
    // hence the unique_ptr below.
    ASSERT_TRUE(go.DuplicateOne(copy));
    std::unique_ptr<qCEntitySettingsGo> read(static_cast<qCEntitySettingsGo*>(copy));
    EXPECT_EQ(read->m_uPoolSize, 3u);
    EXPECT_FALSE(read->m_bFlag);
    qCEntitySettings& readSettings = read->GetSettings();
    EXPECT_EQ(Names(readSettings.GetOwnCpnts()), Names(settings.GetOwnCpnts()));
    ASSERT_EQ(readSettings.GetModels().GetCount(), 1u);
    EXPECT_EQ(Text(readSettings.GetModels()[0]->GetPtr().GetPath()), "scene:Base");
    // Bit 5 alone is a mask of 32, so the mask is stored as it is, with no further bit added.
    EXPECT_EQ(readSettings.m_oRequiredFlags.m_uMask, u64(1) << 5);
    EXPECT_EQ(readSettings.GetSpawnOrder(), 7);
}

// A pool keeps its entities created, so a size read from data is held at 4096.
TEST_F(EntitySettingsTest, SettingsObjectReadsAPoolSizeOfAtMost4096)
{
    // 4096 itself passes unchanged; one more, or the largest 32-bit value, comes back as 4096.
    for (const auto& [stored, read] : {std::pair{4096u, 4096u}, {4097u, 4096u}, {0xFFFFFFFFu, 4096u}})
    {
        qCEntitySettingsGo go;
        // A direct assignment is not limited. The object really holds the large number, and the
        // limit takes effect when the copy reads it.
        go.m_uPoolSize = stored;
        qISerializable* copy = nullptr;
        ASSERT_TRUE(go.DuplicateOne(copy));
        std::unique_ptr<qCEntitySettingsGo> readGo(static_cast<qCEntitySettingsGo*>(copy));
        EXPECT_EQ(readGo->m_uPoolSize, read) << stored;
    }
}
} // namespace

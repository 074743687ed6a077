/*
 * Exercises values that change at run time: global values kept by a scene, pickers that follow a
 * component's value or a global one, the stored form of pickers and values, and the refresh of
 * shadow controllers. The fixture builds an entity of two components but leaves it outside the
 * scene, so a test decides when a picker binds and when the entity enters or leaves. A change then
 * travels from the component or global record through its listeners to the picker and its change
 * callback. The logs keep values as text, so one comparison covers the number, order and content
 * of the calls.
 */
#include "EntityTestSupport.h"

#include "entity/EntityRenderSceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr i32 kGlobalId = 0x1446D71B;
// Serves as the id nobody declared: a set on it must be ignored and a picker on it must stay
// unbound. The first test declares it only after those checks.
constexpr i32 kOtherGlobalId = 0x14FBE529;

// Records every value it is called with, as text.
struct CValueLog
{
    void OnValue(const qCEntityValueUnion& value) { Add(value); }
    void OnArg(const qCEntityValueUnionArg& value) { Add(value.GetValue()); }
    // Whatever is neither Bool nor Int is read with GetFloat, so a Text or Vec3 would log that
    // getter's default instead of its content. Floats get six decimals: 2.0f becomes "2.000000".
    void Add(const qCEntityValueUnion& value)
    {
        if (value.GetType() == qCEntityValueUnion::Type_Bool)
            m_vValues.push_back(value.GetBool() ? "true" : "false");
        else if (value.GetType() == qCEntityValueUnion::Type_Int)
            m_vValues.push_back(std::to_string(value.GetInt()));
        else
            m_vValues.push_back(std::to_string(value.GetFloat()));
    }
    std::vector<std::string> m_vValues;
};

// FromFunction binds the vector as the first parameter, so it must outlive the listener's last
// call.
void RecordText(std::vector<std::string>* out, const qCEntityValueUnionArg& arg)
{
    out->push_back(arg.GetValue().GetText().CStr());
}

qCEntityValueUnion IntValue(i32 value)
{
    qCEntityValueUnion union_;
    union_.SetInt(value);
    return union_;
}

class EntityValuePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and would otherwise carry entries over from an earlier test.
        CJournalCpnt::s_sJournal.clear();
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        // The order of these two appends gives the component indices: Door() relies on the door
        // being number 0.
        m_vpSettings.Append(&m_oDoor);
        m_vpSettings.Append(&m_oReader);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
    }
    // The entity holds pointers to the scene, the host and the settings, so it goes while they
    // still exist.
    void TearDown() override { m_pEntity.reset(); }

    qIEntityCpnt* Door() const { return m_pEntity->GetCpnts()[0]; }

    qIGameScene m_oScene;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oDoor{"Door"}, m_oReader{"Reader"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(EntityValuePickerTest, GlobalValuesCallListenersOnlyOnChange)
{
    CValueLog log;
    m_pGlobals->DeclareValue(kGlobalId, IntValue(0), "Ennemy count in aggro"_qs, "icon.png"_qs);
    // Kept across the second declaration below, which must reuse this very record for the pointer
    // and its listener to stay valid.
    qCGlobalEntityValue* value = m_pGlobals->FindValue(kGlobalId);
    ASSERT_NE(value, nullptr);
    value->m_vListeners.Append(qCEntityValueListener::FromMember<&CValueLog::OnArg>(&log));

    m_pGlobals->SetValue(kGlobalId, IntValue(0));       // unchanged: no call
    m_pGlobals->SetValue(kGlobalId, IntValue(3));
    m_pGlobals->SetValue(kGlobalId, IntValue(3));       // unchanged again
    m_pGlobals->SetValue(kOtherGlobalId, IntValue(7));  // never declared: ignored
    EXPECT_EQ(log.m_vValues, (std::vector<std::string>{"3"}));
    EXPECT_EQ(m_pGlobals->FindValue(kOtherGlobalId), nullptr);

    // Declaring again replaces name, icon and value in the same record, keeps its listeners and
    // tells none of them.
    m_pGlobals->DeclareValue(kGlobalId, IntValue(9), "Renamed"_qs, ""_qs);
    EXPECT_EQ(m_pGlobals->GetValues().GetCount(), 1u);
    EXPECT_EQ(m_pGlobals->FindValue(kGlobalId), value);
    EXPECT_EQ(value->m_oValue.GetInt(), 9);
    EXPECT_TRUE(value->m_sName == "Renamed"_qs);
    EXPECT_TRUE(value->m_sIconPath == ""_qs);
    EXPECT_EQ(log.m_vValues.size(), 1u);
    // From 9 to 1 is a change, so the call proves that the listener outlived the new declaration.
    m_pGlobals->SetValue(kGlobalId, IntValue(1));
    EXPECT_EQ(log.m_vValues.back(), "1");
    m_pGlobals->Clear();
    EXPECT_EQ(m_pGlobals->GetValues().GetCount(), 0u);

    EXPECT_EQ(GetGlobalValueContext(&m_oScene), m_pGlobals);
    EXPECT_EQ(GetRenderContext(&m_oScene), nullptr);

    // Texts change by their text.
    std::vector<std::string> texts;
    m_pGlobals->DeclareValue(kOtherGlobalId, qCEntityValueUnion("Find the key"_qs), "Objective"_qs, ""_qs);
    qCGlobalEntityValue* objective = m_pGlobals->FindValue(kOtherGlobalId);
    ASSERT_NE(objective, nullptr);
    objective->m_vListeners.Append(qCEntityValueListener::FromFunction<&RecordText>(&texts));
    // Equal characters in another value object are no change; only the next text reaches the
    // listener.
    m_pGlobals->SetValue(kOtherGlobalId, qCEntityValueUnion("Find the key"_qs));
    m_pGlobals->SetValue(kOtherGlobalId, qCEntityValueUnion("Open the door"_qs));
    EXPECT_EQ(texts, (std::vector<std::string>{"Open the door"}));
}

TEST_F(EntityValuePickerTest, RuntimePickersResolveTheirSource)
{
    m_pGlobals->DeclareValue(kGlobalId, IntValue(5), "Count"_qs, ""_qs);
    struct SCase
    {
        const char* name;
        const char* cpnt; // null: global
        // A component's value id, or a global id when cpnt is null.
        i32 valueId;
        // Also decides the number of callbacks expected: one for a bound picker, none for an
        // unbound one, which stays at its default false.
        bool bound;
        // The value once in the scene, then after the door activates and the global becomes 6.
        std::string inScene, afterChanges;
    } const kCases[] = {
        {"component value", "Door", i32(qIEntityCpnt::kActiveValueId), true, "false", "true"},
        {"no value id", "Door", qCEntityCpntValuePicker::kNoValue, false, "false", "false"},
        {"no component name", "", i32(qIEntityCpnt::kActiveValueId), false, "false", "false"},
        {"unknown component", "Window", i32(qIEntityCpnt::kActiveValueId), false, "false", "false"},
        {"value the component does not publish", "Door", 0x1234, false, "false", "false"},
        {"global value", nullptr, kGlobalId, true, "5", "6"},
        {"undeclared global value", nullptr, kOtherGlobalId, false, "false", "false"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The case before left the global at 8, so each one starts again from 5.
        m_pGlobals->SetValue(kGlobalId, IntValue(5));
        qCEntityCpntValuePicker picker(&m_oReader, qCEntityValueUnion(false), true);
        if (c.cpnt)
            picker.SetSource(qCTStringRef<qChar>(c.cpnt), c.valueId);
        else
            picker.SetGlobalSource(c.valueId);
        CValueLog log;
        qCEntityCpntValuePickerRt rt;
        // Set before binding so that no call can be missed. In the global case the picker goes
        // from its default false to 5 without a call, and only the step from 5 to 6 is logged.
        rt.SetChangeCallback(qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&CValueLog::OnValue>(&log));
        rt.Bind(m_pEntity.get(), picker);
        // The source is already resolved here, before the entity enters the scene.
        EXPECT_EQ(rt.IsBound(), c.bound);

        m_pEntity->EnterScene();
        CValueLog now;
        now.Add(rt.GetValue());
        EXPECT_EQ(now.m_vValues[0], c.inScene);
        Door()->Activate();
        // Both sources change in every case, so a picker still giving false follows neither of
        // them.
        m_pGlobals->SetValue(kGlobalId, IntValue(6));
        CValueLog after;
        after.Add(rt.GetValue());
        EXPECT_EQ(after.m_vValues[0], c.afterChanges);
        // Only a change calls back, once.
        EXPECT_EQ(log.m_vValues.size(), c.bound ? 1u : 0u);
        m_pEntity->LeaveScene();
        // Out of the scene the source is no longer followed.
        const size_t calls = log.m_vValues.size();
        m_pGlobals->SetValue(kGlobalId, IntValue(8));
        EXPECT_EQ(log.m_vValues.size(), calls);
        // Takes the picker out of the entity's list, which must be empty before the next case
        // binds a new one.
        rt.Unbind();
        EXPECT_TRUE(m_pEntity->GetRuntimePickers().IsEmpty());
    }
}

TEST_F(EntityValuePickerTest, GlobalDeclaredLaterKeepsTheDefaultUntilRebound)
{
    qCEntityCpntValuePicker picker(&m_oReader, qCEntityValueUnion(2.0f), true);
    picker.SetGlobalSource(kGlobalId);
    qCEntityCpntValuePickerRt rt;
    rt.Bind(m_pEntity.get(), picker);
    m_pEntity->EnterScene();
    // Binding found no record for this id. Declaring one afterwards does not make the picker look
    // again, so neither this 4 nor the 5 below reaches it.
    m_pGlobals->DeclareValue(kGlobalId, IntValue(4), "Late"_qs, ""_qs);
    m_pGlobals->SetValue(kGlobalId, IntValue(5));
    EXPECT_EQ(rt.GetValue().GetFloat(), 2.0f);

    // Bound again while in the scene: listens at once, from the global value.
    rt.Bind(m_pEntity.get(), picker);
    EXPECT_TRUE(rt.IsBound());
    EXPECT_EQ(rt.GetValue().GetInt(), 5);
    // Binding twice leaves one entry in the entity's list, not two.
    EXPECT_EQ(m_pEntity->GetRuntimePickers().GetCount(), 1u);

    // The scene's contexts may go before its entities leave: the picker keeps nothing of them.
    m_oScene.RemoveContext(m_pGlobals);
    // Once removed from the scene, the context is deleted by the test. The picker must not touch
    // its listener list when the entity leaves below.
    delete m_pGlobals;
    m_pGlobals = nullptr;
    m_pEntity->LeaveScene();
    // The picker answers from its own copy of the last value.
    EXPECT_EQ(rt.GetValue().GetInt(), 5);
}

TEST_F(EntityValuePickerTest, SettingsKeepTheirPickersAndTheirResources)
{
    {
        qCTEntityCpntValuePicker<float> speed(&m_oReader, 3.0f);
        qCTEntityCpntValuePicker<bool> flag(&m_oReader, true);
        // The last argument, false, keeps this picker out of the settings' list, so loading the
        // settings' resources passes it by.
        qCEntityCpntValuePicker unregistered(&m_oReader, qCEntityValueUnion(1.0f), false);
        ASSERT_EQ(m_oReader.m_lValuePickers.GetCount(), 2u);
        EXPECT_EQ(m_oReader.m_lValuePickers.GetFirst(), &flag); // newest first
        EXPECT_EQ(speed.m_iValueId, qCEntityCpntValuePicker::kNoValue);
        EXPECT_FALSE(speed.m_bGlobal);

        m_oReader.LoadResources(nullptr);
        // Even a plain float counts as loaded once the call has reached it, which shows that the
        // whole list was walked.
        EXPECT_TRUE(speed.m_oDefault.AreResourcesLoaded());
        EXPECT_FALSE(unregistered.m_oDefault.AreResourcesLoaded());
        m_oReader.UnloadResources();
        EXPECT_FALSE(flag.m_oDefault.AreResourcesLoaded());
    }
    // Pickers leave the list as they go.
    EXPECT_TRUE(m_oReader.m_lValuePickers.IsEmpty());
}

TEST(EntityValueStoredForm, PickersAndValuesRoundTrip)
{
    EnsureMetaStarted();
    qCEntityCpntValuePicker source;
    source.SetSource("Door"_qs, 42);
    source.m_oDefault.SetColor(qCColor(0.5f, 0.25f, 0.125f, 1.0f));
    source.m_oDefault.SetUnit(2);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    qCEntityCpntValuePicker read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_oCpntName.GetId(), source.m_oCpntName.GetId());
    EXPECT_EQ(read.m_iValueId, 42);
    EXPECT_FALSE(read.m_bGlobal);
    ASSERT_EQ(read.m_oDefault.GetType(), qCEntityValueUnion::Type_Color);
    EXPECT_EQ(read.m_oDefault.GetColor().m_fG, 0.25f);
    EXPECT_EQ(read.m_oDefault.GetUnit(), 2);

    // A value type past the nine payload types is refused.
    qCEntityValueUnion value(1.5f);
    CRecords bad;
    CRecordingSaver badSaver(bad);
    ASSERT_TRUE(badSaver.SerializeRoot(&value, "Root"));
    // The first 'U' record holding the Float type number is the stored type; the break leaves
    // later records with the same number alone.
    for (CRecord& record : bad)
        if (record.m_cKind == 'U' && record.m_uValue == qCEntityValueUnion::Type_Float)
        {
            // Nine types numbered from 0 end at 8, so 9 is the first one out of range.
            record.m_uValue = 9;
            break;
        }
    qCEntityValueUnion readBack;
    CRecordingLoader badLoader(bad);
    EXPECT_FALSE(badLoader.SerializeRoot(&readBack, "Root"));
}

TEST(EntityValueUnion, AssignReportsChangesOnly)
{
    qCEntityValueUnion value;
    EXPECT_EQ(value.GetType(), qCEntityValueUnion::Type_Float);
    // A re-typing alone is no change: Float 0 onto Int 0.
    qCEntityValueUnion intZero = IntValue(0);
    EXPECT_FALSE(intZero.Assign(qCEntityValueUnion()));
    // The type has changed although Assign gave false: the result tells of the value, not of the
    // type.
    EXPECT_EQ(intZero.GetType(), qCEntityValueUnion::Type_Float);
    EXPECT_TRUE(value.Assign(qCEntityValueUnion(qCVec3(1.0f, 2.0f, 3.0f))));
    EXPECT_FALSE(value.Assign(qCEntityValueUnion(qCVec3(1.0f, 2.0f, 3.0f))));
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    qCEntityValueUnion nanValue(nan);
    // NaN is not equal to itself, so assigning it counts as a change each time, and a listener
    // would be called each time.
    EXPECT_TRUE(nanValue.Assign(qCEntityValueUnion(nan)));
}

namespace
{
// Global because the replacement is a plain function that gets only the controller and has nowhere
// else to write.
std::vector<qIEntityCpntShadowController*> g_vRefreshed;
void RecordRefresh(qIEntityCpntShadowController* controller)
{
    g_vRefreshed.push_back(controller);
}
} // namespace

TEST(EntityRenderSceneContext, RefreshReachesEveryActiveController)
{
    EnsureMetaStarted();
    qIGameScene scene;
    auto* context = scene.CreateContext<qCEntityRenderSceneContext>();
    EXPECT_EQ(GetRenderContext(&scene), context);
    // Invented addresses, never dereferenced: the replacement only stores them. Calling
    // RefreshAllShadows without it would use them as objects.
    auto* first = reinterpret_cast<qIEntityCpntShadowController*>(0x10);
    auto* second = reinterpret_cast<qIEntityCpntShadowController*>(0x20);
    context->m_vpShadowControllers.Append(first);
    context->m_vpShadowControllers.Append(second);
    // Without a replacement each controller refreshes itself (tested with real controllers).
    qCEntityRenderSceneContext::SetRefreshShadowsFn(&RecordRefresh);
    context->RefreshAllShadows();
    // The replacement is static, so leaving it set would redirect the refresh in later tests too.
    qCEntityRenderSceneContext::SetRefreshShadowsFn(nullptr);
    EXPECT_EQ(g_vRefreshed, (std::vector<qIEntityCpntShadowController*>{first, second}));
}

TEST_F(EntityValuePickerTest, GlobalRecordsAreSortedBySignedIdAndDeclaredOnce)
{
    m_pGlobals->DeclareValue(5, IntValue(1), "five"_qs, ""_qs);
    // As a signed number this is -2147483648 and sorts before 3 and 5; an unsigned comparison
    // would put it last.
    m_pGlobals->DeclareValue(i32(0x80000000u), IntValue(4), "negative"_qs, ""_qs);
    m_pGlobals->DeclareValue(3, IntValue(2), "three"_qs, ""_qs);
    m_pGlobals->DeclareValue(5, IntValue(3), "five again"_qs, "again.png"_qs);
    std::vector<std::string> names;
    for (const auto& entry : m_pGlobals->GetValues())
        names.push_back(entry.m_Value.m_sName.CStr());
    // Four declarations give three records, since the second one for 5 replaced the first.
    EXPECT_EQ(names, (std::vector<std::string>{"negative", "three", "five again"}));
    EXPECT_EQ(m_pGlobals->FindValue(5)->m_oValue.GetInt(), 3);
    EXPECT_TRUE(m_pGlobals->FindValue(5)->m_sIconPath == "again.png"_qs);
    // A set after the insertions still finds id 5, though two records now stand before it.
    m_pGlobals->SetValue(5, IntValue(7));
    EXPECT_EQ(m_pGlobals->FindValue(5)->m_oValue.GetInt(), 7);
}

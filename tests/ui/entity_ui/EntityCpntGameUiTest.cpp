/*
 * Tests the settings classes of the game UI entity components: their registration, how current and
 * older data is read, and the size and transform arithmetic of the window component. Older
 * versions are imitated at two levels. Field layouts are written record by record through a
 * recording saver and loaded under a chosen version, and whole files have their class chain
 * rewritten to the one from before the window UI base. As records are read back in the order they
 * were written, each test has to write the exact field order of the version it names. The
 * reflection must be started before settings are used.
 */
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/entity_ui/EntityCpntGaugeUi.h"
#include "ui/entity_ui/EntityCpntInputUi.h"
#include "ui/entity_ui/EntityCpntLabelUi.h"
#include "ui/entity_ui/EntityCpntPictureUi.h"
#include "ui/entity_ui/EntityCpntScrollPanelUi.h"

#include "EntityUiOldChainSupport.h"
#include "entity/EntityCategories.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ClassInfo.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Writes the fields of an older layout behind the root's header, then reads them at that version.
class COldLayout
{
public:
    // The first record stands for the root object's header, which SerializeRoot reads before the
    // fields. The tests then append plain fields after it through Saver().
    COldLayout() { m_vRecords.emplace_back().m_cKind = 'N'; }
    CRecordingSaver& Saver() { return m_oSaver; }
    // Loads the collected records as if the file had named version 1.minor for the class typeId.
    // Nothing checks that the records suit that version: a field too many or in the wrong place
    // shows up as a failed load or as wrong values.
    bool Load(qISerializable& object, u32 typeId, u16 minor)
    {
        CRecordingLoader loader(m_vRecords);
        loader.m_FileVersions[typeId] = {1, minor};
        return loader.SerializeRoot(&object, "Root");
    }

private:
    // Declared before the saver, which is constructed on a reference to it.
    CRecords m_vRecords;
    CRecordingSaver m_oSaver{m_vRecords};
};

// Saves and loads through the same records without touching the versions, so the current layout is
// used both ways. A failed ASSERT leaves this function alone; the calling test goes on to its own
// checks.
template <class T>
void RoundTrip(T& written, T& read)
{
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&written, "Root"));
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
}
} // namespace

// Type ids and minor versions are part of the stored data: class chains in files name a class with
// its id and version. A change to a number here therefore means that existing files are read
// differently.
TEST(EntityUiClasses, RegisteredIdsLabelsVersionsCategoriesAndOrder)
{
    EnsureMetaStarted();
    struct Row
    {
        const char* name;
        u32 typeId;
        const char* label;
        u32 minor;
    };
    const Row rows[] = {
        {"qCEntityCpntGameUiSettings", 261911253u, "Game Ui", 8},
        {"qCEntityCpntGameUi", 261911251u, "", 0},
        {"qCEntityCpntWindowUiSettings", 266940329u, "Window Ui", 5},
        {"qCEntityCpntWindowUi", 266940327u, "", 0},
        {"qCEntityCpntLabelUiSettings", 266772273u, "Label Ui", 5},
        {"qCEntityCpntLabelUi", 266772271u, "", 0},
        {"qCEntityCpntGaugeUiSettings", 266406524u, "Gauge Ui", 4},
        {"qCEntityCpntGaugeUi", 266406521u, "", 0},
        {"qCEntityCpntScrollPanelUiSettings", 312365793u, "ScrollPanel Ui", 0},
        {"qCEntityCpntScrollPanelUi", 312365796u, "", 0},
        {"qCEntityCpntPictureUiSettings", 266925649u, "Picture Ui", 4},
        {"qCEntityCpntPictureUi", 266925652u, "", 0},
        {"qCEntityCpntRenderUiToTextureSettings", 340187546u, "Render Ui To Texture", 4},
        {"qCEntityCpntRenderUiToTexture", 340187547u, "", 0},
        {"qCEntityCpntButtonUiSettings", 299497933u, "Button Ui", 4},
        {"qCEntityCpntButtonUi", 299497934u, "", 0},
        {"qCEntityCpntNavigableZoneUiSettings", 309887363u, "NavigableZone Ui", 5},
        {"qCEntityCpntNavigableZoneUi", 309887369u, "", 0},
        {"qCEntityCpntNavigableListenerUiSettings", 311178986u, "NavigableListener Ui", 0},
        {"qCEntityCpntNavigableListenerUi", 311178976u, "", 0},
        {"qCEntityCpntInputUiSettings", 308744803u, "Input Ui", 0},
        {"qCEntityCpntInputUi", 308744805u, "", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const qIMetaClass* meta = FindMetaClassByName(row.name, false);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), row.typeId);
        EXPECT_STREQ(meta->GetLabel().CStr(), row.label);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, row.minor);
        // Rows with an empty label are the components themselves. The settings classes carry a
        // label, and those are the ones that must be in a category.
        if (*row.label)
        {
            ASSERT_NE(FindCategory(meta), nullptr);
            EXPECT_STREQ(FindCategory(meta)->GetName().CStr(), "Game UI");
        }
    }
    // The game UI component of an entity comes before its window components, and both before the rest.
    EXPECT_EQ(qCEntityCpntGameUiSettings().GetOrderPriority(), 651);
    EXPECT_EQ(qCEntityCpntWindowUiSettings().GetOrderPriority(), 650);
    EXPECT_EQ(qCEntityCpntGameUiSettings().GetCpntMetaClass(), qCEntityCpntGameUi::s_pMetaClass);
    EXPECT_EQ(qCEntityCpntWindowUiSettings().GetCpntMetaClass(), qCEntityCpntWindowUi::s_pMetaClass);
}

TEST(EntityGameUiSettings, CurrentDataReadsBackAndVersionZeroKeepsTheDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntGameUiSettings written;
    // Each value set here differs from its default, so a field that was skipped in either
    // direction would be noticed.
    written.m_bFollowLocator = false;
    written.m_fScreenOffsetX = 0.25f;
    written.m_fScreenOffsetY = -0.5f;
    written.m_sParentWindowName = qCTString<>("Slot");
    written.m_iLayerId = 7;
    written.m_oMirror.m_oDefault.SetBool(true);
    qCEntityCpntGameUiSettings read;
    RoundTrip(written, read);
    EXPECT_FALSE(read.m_bFollowLocator);
    EXPECT_EQ(read.m_fScreenOffsetX, 0.25f);
    EXPECT_EQ(read.m_fScreenOffsetY, -0.5f);
    EXPECT_EQ(read.m_sParentWindowName, qCTString<>("Slot"));
    EXPECT_EQ(read.m_iLayerId, 7);
    EXPECT_TRUE(read.m_oMirror.m_oDefault.GetBool());

    // Version 0 holds the base only: follow the locator, no offsets, layer -1, no mirror.
    COldLayout old;
    // The qualified call goes past the virtual function and writes the base class's fields alone,
    // which is the whole of a version 0 object.
    ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(old.Saver()));
    qCEntityCpntGameUiSettings zero;
    ASSERT_TRUE(old.Load(zero, qCEntityCpntGameUiSettings::s_pMetaClass->GetTypeId(), 0));
    EXPECT_TRUE(zero.m_bFollowLocator);
    EXPECT_EQ(zero.m_fScreenOffsetX, 0.0f);
    EXPECT_EQ(zero.m_iLayerId, -1);
    EXPECT_FALSE(zero.m_oMirror.m_oDefault.GetBool());
}

// The inline screen's descriptions load their resources with the settings, and let them go again;
// the settings own their game-object pointers.
TEST(EntityGameUiSettings, TheInlineScreenLoadsAndUnloadsWithTheSettings)
{
    EnsureMetaStarted();
    qCEntityCpntGameUiSettings settings;
    // The child is added before loading, so the checks show that loading and unloading reach down
    // the tree and not just the root description.
    qC2dElementDesc* child = settings.m_oRootDesc.AddNewChild(qC2dElementDesc::GetStaticMetaClass());
    settings.LoadResources(nullptr);
    EXPECT_TRUE(settings.m_oRootDesc.AreResourcesLoaded());
    EXPECT_TRUE(child->AreResourcesLoaded());
    // Its game-object pointers (a VFX window's settings object) look up through the settings.
    EXPECT_EQ(child->GetGoPtrOwner(), static_cast<qIGoPtrOwner*>(&settings));
    settings.UnloadResources();
    EXPECT_FALSE(child->AreResourcesLoaded());
}

TEST(EntityGameUiSettings, TheOldNodeLocatorOfVersionsOneToFourBecomesTheLocator)
{
    EnsureMetaStarted();
    qCEntityCpntGameUiSettings written;
    COldLayout old;
    // From here on the records follow the layout of version 4: the base, the UI level, the follow
    // flag, the offsets, the node locator, the parent picker, the parent window's name and the
    // layer.
    ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(old.Saver()));
    ASSERT_TRUE(written.m_oUiLevel.Serialize(old.Saver()));
    bool follow = false;
    // The Y offset is stored before the X offset. The two values differ so that a swap would be
    // caught below.
    f32 offsetY = 0.3f, offsetX = 0.2f;
    ASSERT_TRUE(old.Saver().SerializeBool(follow, ""));
    ASSERT_TRUE(old.Saver().SerializeFloat(offsetY, ""));
    ASSERT_TRUE(old.Saver().SerializeFloat(offsetX, ""));
    qCEntity3dNodeCpntLocatorSettings node;
    node.m_sNodeName = qCTString<qChar>("Head");
    // Older versions stored just this node object where the newer ones have a full locator. Its
    // node name has to end up in the locator's position node, as checked below.
    ASSERT_TRUE(old.Saver().SerializeObject(node, ""));
    ASSERT_TRUE(old.Saver().SerializeObject(written.m_oParentGameUiPicker, ""));
    qCTString<> parentWindow("Panel");
    ASSERT_TRUE(old.Saver().SerializeString(parentWindow, ""));
    i32 layer = 3;
    ASSERT_TRUE(old.Saver().SerializeInt(layer, ""));

    qCEntityCpntGameUiSettings read;
    // Version 4 is the last one with the node locator, and with that the last to take this path.
    ASSERT_TRUE(old.Load(read, qCEntityCpntGameUiSettings::s_pMetaClass->GetTypeId(), 4));
    EXPECT_FALSE(read.m_bFollowLocator);
    EXPECT_EQ(read.m_fScreenOffsetY, 0.3f);
    EXPECT_EQ(read.m_fScreenOffsetX, 0.2f);
    EXPECT_EQ(read.m_oLocator.m_oPositionNode.m_sNodeName, node.m_sNodeName);
    EXPECT_EQ(read.m_sParentWindowName, parentWindow);
    EXPECT_EQ(read.m_iLayerId, 3);
}

// Builds one layout per version with conditions on minor, then checks each field against either
// the stored value or its default. When a new version adds a field, it needs a condition at its
// place in the stream and an expectation below.
TEST(EntityWindowUiSettings, OlderDataAlwaysAppliesTheOpacityAndVersionZeroDropsItsFloat)
{
    EnsureMetaStarted();
    struct SCase
    {
        u16 minor;
        bool storedUseOpacity;
        bool expected;
    };
    // The use-opacity flag is stored from version 4 on. Versions 0 and 3 have no place for the
    // false in their rows, so they must read as true, while version 4 gives back the false that it
    // stored.
    for (const SCase& c : {SCase{0, false, true}, SCase{3, false, true}, SCase{4, false, false}, SCase{5, true, true}})
    {
        SCOPED_TRACE(c.minor);
        qCEntityCpntWindowUiSettings written;
        written.m_sWindowName = qCTString<>("Gauge");
        COldLayout old;
        CRecordingSaver& s = old.Saver();
        ASSERT_TRUE(written.qIEntityCpntSettings::Serialize(s));
        ASSERT_TRUE(s.SerializeString(written.m_sWindowName, ""));
        ASSERT_TRUE(s.SerializeObject(written.m_oGameUiPicker, ""));
        bool useLayer = true;
        i32 layer = 5;
        // The layer pair is newer than the opacity but stands before it in the stream, so the
        // order of the blocks is not the order of the versions.
        if (c.minor >= 3)
        {
            ASSERT_TRUE(s.SerializeBool(useLayer, ""));
            ASSERT_TRUE(s.SerializeInt(layer, ""));
        }
        ASSERT_TRUE(s.SerializeObject(written.m_oVisible, ""));
        // Version 0 ends with one float that has no field any more. The value 42 is easy to
        // recognise: if it were taken for the opacity, the check for 1.0 below would fail.
        f32 legacy = 42.0f;
        if (c.minor == 0)
        {
            ASSERT_TRUE(s.SerializeFloat(legacy, ""));
        }
        bool useOpacity = c.storedUseOpacity;
        if (c.minor >= 4)
        {
            ASSERT_TRUE(s.SerializeBool(useOpacity, ""));
        }
        qCEntityCpntValuePicker opacity(nullptr, qCEntityValueUnion(0.5f), false);
        if (c.minor >= 1)
        {
            ASSERT_TRUE(s.SerializeObject(opacity, ""));
        }
        // Five pickers came with version 2. They all hold 2.0, so the scale and the rotation both
        // read 2.0 from then on, and their defaults 1.0 and 0.0 before.
        qCEntityCpntValuePicker scale(nullptr, qCEntityValueUnion(2.0f), false);
        for (int i = 0; c.minor >= 2 && i < 5; ++i)
        {
            ASSERT_TRUE(s.SerializeObject(scale, ""));
        }
        // Version 5 adds two flags and, after them, two size factors. The flags are both true and
        // the factors both 0.5, so this part checks that they are read, not which is which.
        bool drive = true;
        qCEntityCpntValuePicker factor(nullptr, qCEntityValueUnion(0.5f), false);
        if (c.minor >= 5)
        {
            ASSERT_TRUE(s.SerializeBool(drive, ""));
            ASSERT_TRUE(s.SerializeBool(drive, ""));
            ASSERT_TRUE(s.SerializeObject(factor, ""));
            ASSERT_TRUE(s.SerializeObject(factor, ""));
        }

        qCEntityCpntWindowUiSettings read;
        ASSERT_TRUE(old.Load(read, qCEntityCpntWindowUiSettings::s_pMetaClass->GetTypeId(), c.minor));
        EXPECT_EQ(read.m_sWindowName, qCTString<>("Gauge"));
        EXPECT_EQ(read.m_bUseOpacity, c.expected);
        // The stored flag is true, so it reads as true exactly for the versions that store it, and
        // the default is false. The same holds for the flag that drives the size.
        EXPECT_EQ(read.m_bUseLayer, c.minor >= 3);
        EXPECT_EQ(read.m_oOpacity.m_oDefault.GetFloat(), c.minor >= 1 ? 0.5f : 1.0f);
        EXPECT_EQ(read.m_oScaleX.m_oDefault.GetFloat(), c.minor >= 2 ? 2.0f : 1.0f);
        EXPECT_EQ(read.m_oRotation.m_oDefault.GetFloat(), c.minor >= 2 ? 2.0f : 0.0f);
        EXPECT_EQ(read.m_bDriveSize, c.minor >= 5);
        EXPECT_EQ(read.m_oHeightFactor.m_oDefault.GetFloat(), c.minor >= 5 ? 0.5f : 1.0f);
    }
    // The current layout reads back whole.
    qCEntityCpntWindowUiSettings written, read;
    written.m_bSizeFromRoot = true;
    written.m_oOffsetY.m_oDefault.SetFloat(10.0f);
    RoundTrip(written, read);
    EXPECT_TRUE(read.m_bSizeFromRoot);
    EXPECT_EQ(read.m_oOffsetY.m_oDefault.GetFloat(), 10.0f);
}

TEST(EntityWindowUiSettings, OnlyTheExactOldFrameNameIsUpgraded)
{
    EnsureMetaStarted();
    qCEntityCpntWindowUiSettings settings;
    struct SCase
    {
        const char* file;
        const char* expected;
        bool upgraded;
    };
    // The rule needs both names to match. The second row fails on one extra letter at the end of
    // the file's name, the third on an expected class other than the window UI settings.
    for (const SCase& c : {SCase{"qCEntityCpntFrameUiSettings", "qCEntityCpntWindowUiSettings", true},
                           SCase{"qCEntityCpntFrameUiSettingsX", "qCEntityCpntWindowUiSettings", false},
                           SCase{"qCEntityCpntFrameUiSettings", "qCEntityCpntWindowUi", false}})
    {
        SCOPED_TRACE(c.file);
        qSClassInfoUpgrade record;
        record.m_sFileName.Assign(qCTStringRef<qChar>(c.file));
        record.m_sExpectedName.Assign(qCTStringRef<qChar>(c.expected));
        EXPECT_EQ(settings.UpgradeClassInfo(record), c.upgraded);
        if (c.upgraded)
        {
            // An accepted record is rewritten in place to the current class. The name and the id
            // have to change together; the id is the one in the registration table above.
            EXPECT_EQ(record.m_sFileName, qCTString<qChar>("qCEntityCpntWindowUiSettings"));
            EXPECT_EQ(record.m_uFileId, 266940329u);
        }
    }
}

// Size factors round half a pixel down; the transform scales and turns about the centre and moves by
// percent of the desktop height.
TEST(EntityWindowUi, SizeRoundingAndTheCentredTransform)
{
    struct SSize
    {
        f32 factor;
        f32 reference;
        i32 expected;
    };
    // 0.5 x 101 = 50.5 gives 50 and 0.5 x 103 = 51.5 gives 51. The second row matters because
    // rounding halves to the even number would give 52. 0.6 x 101 = 60.6 is above the half and
    // goes up to 61.
    for (const SSize& c : {SSize{0.5f, 101, 50}, SSize{0.5f, 103, 51}, SSize{0.6f, 101, 61}, SSize{1.0f, 64, 64}})
        EXPECT_EQ(qCEntityCpntWindowUi::RoundSize(c.factor * c.reference), c.expected) << c.factor << " of " << c.reference;

    // The matrix maps a point by x' = m[0] x + m[2] y + m[4] and y' = m[1] x + m[3] y + m[5]. The
    // arguments before it are the centre, the two scales, the angle in radians, the two offsets in
    // percent and the desktop height.
    f32 m[6];
    // A quarter turn keeps the centre where it is.
    qCEntityCpntWindowUi::ComputeTransform(100, 50, 1, 1, std::numbers::pi_v<f32> / 2, 0, 0, 1080, m);
    EXPECT_NEAR(m[0] * 100 + m[2] * 50 + m[4], 100.0f, 1e-3f);
    EXPECT_NEAR(m[1] * 100 + m[3] * 50 + m[5], 50.0f, 1e-3f);
    // The point (110, 50) lies 10 to the right of the centre (100, 50) and lands on (100, 60). Y
    // grows downwards, so a positive angle turns clockwise on the screen.
    EXPECT_NEAR(m[0] * 110 + m[2] * 50 + m[4], 100.0f, 1e-3f) << "a point right of the centre turns below it";
    EXPECT_NEAR(m[1] * 110 + m[3] * 50 + m[5], 60.0f, 1e-3f);
    // Offsets are percent of the height, whatever the width; scaling keeps the centre.
    qCEntityCpntWindowUi::ComputeTransform(100, 50, 2, 3, 0, 10, -5, 1080, m);
    // The offsets are 10 % of 1080 = 108 and -5 % of 1080 = -54. With a scale of 2 the centre
    // alone would move to 200, so m[4] is 100 - 200 + 108 = 8. The terms with m[1] and m[2] are
    // left out because they are zero without a rotation.
    EXPECT_FLOAT_EQ(m[0] * 100 + m[4], 100.0f + 108.0f);
    EXPECT_FLOAT_EQ(m[3] * 50 + m[5], 50.0f - 54.0f);
    EXPECT_FLOAT_EQ(m[0], 2.0f);
    EXPECT_FLOAT_EQ(m[3], 3.0f);
}

// Files from before the window UI base: the class chain of label, picture, gauge and input settings
// went straight from the class to the component settings base. Such files read into the current
// classes through the older layout; the base keeps the version the file gave it.
namespace
{

// Writes object as a file's root with its class at minor (the layout that version streams), in
// the text or the binary format.
std::string WriteOldChainFile(qISerializable& object, u16 minor, bool binary)
{
    // The saver takes the version from the class itself, so the class is changed for the time of
    // the save. That version is shared by the whole process.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(object.GetMetaClass()));
    const qSClassVersion current = meta->GetVersion();
    meta->SetVersion(current.m_u16Major, minor);
    std::string out;
    if (binary)
    {
        qCMemoryBinaryStream stream;
        qCBinarySaver saver;
        // If opening or saving fails, out stays empty, which the caller takes as a failure. There
        // is no early return here, so the version is put back either way.
        if (saver.Open(stream) && saver.SerializeRoot(&object, "Object"))
            out.assign(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.m_Buffer.GetCount());
    }
    else
    {
        qCMemoryTextStream stream;
        qCTextSaver saver;
        if (saver.Open(stream) && saver.SerializeRoot(&object, "Object"))
            out.assign(stream.m_sText.CStr(), stream.m_sText.GetLength());
    }
    // Must happen before any reading: the loaders have to see the current version of the class, or
    // the test would compare the old layout with itself.
    meta->SetVersion(current.m_u16Major, current.m_u16Minor);
    return out;
}

bool ReadOldChainFile(const std::string& file, qISerializable& object, bool binary)
{
    if (binary)
    {
        qCMemoryBinaryStream stream;
        stream.Write(file.data(), file.size());
        qCBinaryLoader loader;
        return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
    }
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(file.c_str(), u32(file.size())));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&object, "Object");
}

// Fills one field of the component settings base and two of the window UI level, since these two
// levels are the ones that the older chain lays out differently.
template <class T>
void FillOldChainBase(T& settings, const char* window)
{
    settings.m_sDescription = qCTString<qChar>("old data");
    settings.m_sWindowName = qCTString<>(window);
    settings.m_oGameUiPicker.m_oMainId.SetNameString("Screen"_qs);
}

template <class T>
void ExpectOldChainBase(const T& settings, const char* window)
{
    EXPECT_EQ(settings.m_sDescription, qCTString<qChar>("old data"));
    EXPECT_EQ(settings.m_sWindowName, qCTString<>(window));
    // The picker keeps the name as a hashed id, so the ids are compared.
    EXPECT_EQ(settings.m_oGameUiPicker.m_oMainId.GetId(), qCHashId("Screen"_qs).GetId());
}

// One class of the table: its settings written at minor, then what must have been read back.
struct SOldChainCase
{
    // Text for the failure message; the class itself is fixed inside the function, which takes the
    // format so that each case can run in both.
    const char* m_pClass;
    std::function<bool(bool binary)> m_fnRun;
};

// Fills an object, writes it at the older version, rewrites the file's class chain to the old one
// and loads that into a fresh object. The result is false if the file is empty, the chain could
// not be rewritten or the load failed. Wrong values do not change the result: check reports them
// itself, and it runs after a successful load only.
template <class T>
bool RunOldChainCase(u16 minor, bool binary, const std::function<void(T&)>& fill,
                     const std::function<void(const T&)>& check)
{
    T written;
    fill(written);
    std::string file = WriteOldChainFile(written, minor, binary);
    const char* name = T::GetStaticMetaClass()->GetName().CStr();
    if (file.empty() || !ToOldChain(file, name, binary))
        return false;
    T read;
    const bool ok = ReadOldChainFile(file, read, binary);
    if (ok)
        check(read);
    return ok;
}
} // namespace

// Each of the four classes with the rule, in both formats: the older layout of its own version
// reads back whole (base fields, window name, game UI picker and its own fields). The scroll panel
// has no such rule and refuses the chain.
TEST(EntityUiOldChains, ElementSettingsFromBeforeTheWindowBaseReadIntoTheCurrentClasses)
{
    EnsureMetaStarted();
    const SOldChainCase cases[] = {
        {"label 1.3",
         [](bool binary) {
             // The 3 is the minor version of the label class alone. The window UI level is not
             // named in the rewritten chain and gets its version from the upgrade rule.
             return RunOldChainCase<qCEntityCpntLabelUiSettings>(
                 3, binary,
                 [](qCEntityCpntLabelUiSettings& s) {
                     FillOldChainBase(s, "Value");
                     s.m_eValueType = qSLabelValueType::Float;
                     s.m_oFloat.m_oDefault.SetFloat(0.25f);
                     s.m_bUseColor = true;
                     s.m_oColor.m_oDefault.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
                 },
                 [](const qCEntityCpntLabelUiSettings& s) {
                     ExpectOldChainBase(s, "Value");
                     EXPECT_EQ(s.m_eValueType, qSLabelValueType::Float);
                     EXPECT_EQ(s.m_oFloat.m_oDefault.GetFloat(), 0.25f);
                     EXPECT_TRUE(s.m_bUseColor);
                     EXPECT_EQ(s.m_oColor.m_oDefault.GetColor(), qCColor(1.0f, 0.0f, 0.0f, 1.0f));
                 });
         }},
        {"picture 1.2",
         [](bool binary) {
             return RunOldChainCase<qCEntityCpntPictureUiSettings>(
                 2, binary,
                 [](qCEntityCpntPictureUiSettings& s) {
                     // Colour values are chosen so that each channel can be told from its
                     // neighbour: 0, 0.5 and 1.
                     FillOldChainBase(s, "Icon");
                     s.m_bUseColor = true;
                     s.m_oColor.m_oDefault.SetColor(qCColor(0.0f, 0.5f, 1.0f, 1.0f));
                 },
                 [](const qCEntityCpntPictureUiSettings& s) {
                     ExpectOldChainBase(s, "Icon");
                     EXPECT_TRUE(s.m_bUseColor);
                     EXPECT_EQ(s.m_oColor.m_oDefault.GetColor(), qCColor(0.0f, 0.5f, 1.0f, 1.0f));
                     EXPECT_TRUE(s.m_bUseTexture) << "from 1.4 only";
                 });
         }},
        {"gauge 1.3",
         [](bool binary) {
             return RunOldChainCase<qCEntityCpntGaugeUiSettings>(
                 3, binary,
                 [](qCEntityCpntGaugeUiSettings& s) {
                     FillOldChainBase(s, "Gauge");
                     // The two flags are set to opposite values, so that reading one in place of
                     // the other would show.
                     s.m_bVisibleWhenFull = false;
                     s.m_oSecondValue.m_oDefault.SetFloat(0.5f);
                     s.m_bUseSecondValue = true;
                 },
                 [](const qCEntityCpntGaugeUiSettings& s) {
                     ExpectOldChainBase(s, "Gauge");
                     EXPECT_FALSE(s.m_bVisibleWhenFull);
                     EXPECT_EQ(s.m_oSecondValue.m_oDefault.GetFloat(), 0.5f);
                     EXPECT_TRUE(s.m_bUseSecondValue);
                 });
         }},
        // The input settings always stream the whole base.
        {"input 1.0",
         [](bool binary) {
             // Minor version 0 is also the current one of this class, so here the class chain is
             // the only thing that is old.
             return RunOldChainCase<qCEntityCpntInputUiSettings>(
                 0, binary,
                 [](qCEntityCpntInputUiSettings& s) {
                     FillOldChainBase(s, "Keys");
                     s.m_bUseOpacity = true;
                     s.m_oActionName.m_oDefault.SetString("Jump"_qs);
                 },
                 [](const qCEntityCpntInputUiSettings& s) {
                     ExpectOldChainBase(s, "Keys");
                     EXPECT_TRUE(s.m_bUseOpacity);
                     EXPECT_EQ(qCTString<qChar>(s.m_oActionName.m_oDefault.GetText()), "Jump"_qs);
                 });
         }},
    };
    // The format is the outer loop, and EXPECT lets the remaining cases run after a failure. The
    // message names the case and the format.
    for (bool binary : {false, true})
        for (const SOldChainCase& c : cases)
            EXPECT_TRUE(c.m_fnRun(binary)) << c.m_pClass << (binary ? " binary" : " text");

    // The empty check is enough, since the load is expected to fail before it would be called.
    for (bool binary : {false, true})
        EXPECT_FALSE((RunOldChainCase<qCEntityCpntScrollPanelUiSettings>(
            0, binary, [](qCEntityCpntScrollPanelUiSettings& s) { FillOldChainBase(s, "Scroll"); },
            [](const qCEntityCpntScrollPanelUiSettings&) {})))
            << "the scroll panel knows only the base's rule";
}

// An inline chain of an older text file: the window UI level is read as 1.0, and the component
// settings base, passed over by the object's chain, answers the version the file gave it.
TEST(EntityUiOldChains, TheBaseKeepsTheFilesVersionBelowTheAdoptedWindowBase)
{
    EnsureMetaStarted();
    // Each entry is a name, the type id in square brackets and the version in round ones, closed
    // by a comma. The label is followed directly by the component settings base, with no window UI
    // entry between them.
    const std::string chain = "qCEntityCpntLabelUiSettings[266772273](1.3),qIEntityCpntSettings[207651625](1.5),"
                              "qISerializable[1941868](1.0),";
    qCTextLoader loader;
    // The harvested versions belong to the level entered here, so they are all queried before
    // _LeaveLevel.
    ASSERT_TRUE(loader._EnterLevel());
    qCEntityCpntLabelUiSettings label;
    qCTextLoaderHarvester harvester(loader, label, chain.c_str(), u32(chain.size()));
    ASSERT_TRUE(RunClassInfoHarvester(harvester, label.GetMetaClass()));
    EXPECT_EQ(loader.GetClassVersion(qCEntityCpntLabelUiSettings::kTypeId).m_uMinor, 3u);
    // The chain has no entry for this id, so the 1.0 comes from the rule. It makes the window UI
    // fields read in their version 0 layout.
    EXPECT_EQ(loader.GetClassVersion(kOldChainWindowUiId).m_uMajor, 1u);
    EXPECT_EQ(loader.GetClassVersion(kOldChainWindowUiId).m_uMinor, 0u);
    EXPECT_EQ(loader.GetClassVersion(kOldChainBaseId).m_uMinor, 5u) << "not the base's current 1.9";
    loader._LeaveLevel();

    // Only that record at that level: a base named where the window UI settings are not expected
    // is no business of this rule.
    qSClassInfoUpgrade record;
    // The file's name is the same in both calls and the expected class alone changes. The first
    // call must leave the record's file name as it is, because the second call relies on it.
    record.m_sFileName.Assign("qIEntityCpntSettings"_qs);
    record.m_sExpectedName.Assign("qIEntityCpntSettings"_qs);
    EXPECT_FALSE(label.UpgradeClassInfo(record));
    record.m_sExpectedName.Assign("qCEntityCpntWindowUiSettings"_qs);
    // Starts at 0, so the 1 checked below has to come from the call. It reports the one level that
    // the rule passes over, alongside the name and id that it rewrites in the record.
    u32 skip = 0;
    record.m_pSkipCount = &skip;
    EXPECT_TRUE(label.UpgradeClassInfo(record));
    EXPECT_EQ(record.m_sFileName, qCTString<qChar>("qCEntityCpntWindowUiSettings"));
    EXPECT_EQ(record.m_uFileId, kOldChainWindowUiId);
    EXPECT_EQ(skip, 1u);
}

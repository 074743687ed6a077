/*
 * Checks three classes of mesh shape settings: the ids, labels and order of their reflected
 * members, their defaults, and that saving and loading gives every member back. The members are
 * described by meta classes, which the fixture's start of the meta system makes ready. Shared
 * helpers compare a meta class with a table and push an object through both text and binary. The
 * last test covers a class name that was once spelt differently and is corrected on load.
 */
#include "render/MeshShapeSettings.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
class MeshShapeSettings : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// One expected member of a meta class; its place in the list is part of the expectation. m_bRatio
// marks members whose values are stored as a ratio.
struct SField
{
    u32 m_uId;
    const char* m_pLabel;
    bool m_bRatio;
};

void ExpectClass(const qIMetaClass* meta, u32 typeId, const char* label, const std::vector<SField>& fields)
{
    // Assertions guard what follows: a null meta class would be dereferenced, and unequal counts
    // would index past the end of fields. On failure they leave this helper, not the calling test.
    ASSERT_NE(meta, nullptr);
    SCOPED_TRACE(label);
    EXPECT_EQ(meta->GetTypeId(), typeId);
    EXPECT_EQ(std::string(meta->GetLabel().CStr()), label);
    EXPECT_EQ(meta->GetVersion(), (qSClassVersion{1, 0}));
    const auto attributes = meta->GetAttributes();
    ASSERT_EQ(attributes.GetCount(), fields.size());
    for (u32 i = 0; i < attributes.GetCount(); ++i)
    {
        const qIMetaField* field = attributes[i];
        EXPECT_EQ(field->GetId(), fields[i].m_uId) << i;
        EXPECT_EQ(std::string(field->GetLabel().CStr()), fields[i].m_pLabel) << i;
        // Units are told apart by address, so the field must refer to the one shared RatioUnit
        // object. The test works both ways: members not marked as ratios must not use it.
        EXPECT_EQ(field->GetUnitConvert().GetStorageUnit() == &qUnits::RatioUnit, fields[i].m_bRatio) << i;
    }
}

const qCColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Compares channel by channel, so a failure names the channel. Exact equality is right because the
// colours are copied or reloaded, not computed.
void ExpectColor(const qCColor& c, const qCColor& expected)
{
    EXPECT_EQ(c.m_fR, expected.m_fR);
    EXPECT_EQ(c.m_fG, expected.m_fG);
    EXPECT_EQ(c.m_fB, expected.m_fB);
    EXPECT_EQ(c.m_fA, expected.m_fA);
}

// Text and binary round trips into fresh objects; check compares the copy with the source.
template <class T, class Check>
void ExpectRoundTrips(T& source, Check check)
{
    {
        SCOPED_TRACE("text");
        const std::string text = SaveAsText(source);
        ASSERT_FALSE(text.empty());
        T copy;
        ASSERT_TRUE(LoadFromText(copy, text)) << text;
        check(copy);
    }
    {
        SCOPED_TRACE("binary");
        T copy;
        ASSERT_TRUE(BinaryRoundTrip(source, copy));
        check(copy);
    }
}
} // namespace

TEST_F(MeshShapeSettings, ClassesCarryTheirIdsLabelsAndMembersInOrder)
{
    ExpectClass(qCArcMeshWithBorderSettings::GetStaticMetaClass(), 0x0C61C708u, "ArcMeshWithBorder Settings",
                {{0x0E41D059u, "Arc Width", false},
                 {0x0E41D05Au, "Arc V Ration", true},
                 {0x0E41D05Bu, "Border Width", false},
                 {0x0E41D05Cu, "Border U Ratio", true},
                 {0x0E41D05Du, "Circle Div Count", false},
                 {0x0E41D05Eu, "Color", false}});
    ExpectClass(qCFlatCircleMeshSettings::GetStaticMetaClass(), 0x0C61C70Bu, "FlatCircleMesh Settings",
                {{0x0E41D063u, "Width", false},
                 {0x0E41D064u, "Circle Div Count", false},
                 {0x0E41D065u, "Mat Cycle Count", false},
                 {0x0E41D066u, "Color Int", false},
                 {0x0E41D067u, "Color Ext", false}});
    ExpectClass(qCWidthColorMeshSettings::GetStaticMetaClass(), 0x0C61C710u, "WidthColorMesh Settings",
                {{0x0E41D06Du, "Width", false}, {0x0E41D06Eu, "Color", false}});
}

TEST_F(MeshShapeSettings, DefaultsAndMetaCopies)
{
    qCArcMeshWithBorderSettings arc;
    EXPECT_EQ(arc.m_fArcWidth, 1.0f);
    EXPECT_EQ(arc.m_fArcVLength, 0.25f);
    EXPECT_EQ(arc.m_fBorderWidth, 1.0f);
    EXPECT_EQ(arc.m_fBorderULength, 0.25f);
    EXPECT_EQ(arc.m_uCircleDivCount, 64u);
    ExpectColor(arc.m_Color, kWhite);
    qCFlatCircleMeshSettings circle;
    EXPECT_EQ(circle.m_fWidth, 1.0f);
    EXPECT_EQ(circle.m_uCircleDivCount, 64u);
    EXPECT_EQ(circle.m_uMatCycleCount, 1u);
    ExpectColor(circle.m_ColorInt, kWhite);
    ExpectColor(circle.m_ColorExt, kWhite);
    qCWidthColorMeshSettings width;
    EXPECT_EQ(width.m_fWidth, 1.0f);
    ExpectColor(width.m_Color, kWhite);

    // The meta class's copy takes every member.
    circle.m_fWidth = 3.0f;
    circle.m_uMatCycleCount = 5;
    circle.m_ColorExt = qCColor(0.1f, 0.2f, 0.3f, 0.4f);
    // Raw bytes with the class's size and alignment, because CopyConstruct builds the object in
    // memory supplied by the caller.
    alignas(qCFlatCircleMeshSettings) unsigned char storage[sizeof(qCFlatCircleMeshSettings)];
    ASSERT_TRUE(qCFlatCircleMeshSettings::GetStaticMetaClass()->CopyConstruct(storage, &circle));
    auto* copy = reinterpret_cast<qCFlatCircleMeshSettings*>(storage);
    EXPECT_EQ(copy->m_fWidth, 3.0f);
    EXPECT_EQ(copy->m_uMatCycleCount, 5u);
    ExpectColor(copy->m_ColorExt, circle.m_ColorExt);
    // The array knows nothing of the object built in it, so the destructor has to be called by
    // hand.
    copy->~qCFlatCircleMeshSettings();
}

TEST_F(MeshShapeSettings, TextAndBinaryRoundTripsRestoreEveryMember)
{
    qCArcMeshWithBorderSettings arc;
    arc.m_fArcWidth = 2.5f;
    arc.m_fArcVLength = 0.125f;
    arc.m_fBorderWidth = 0.75f;
    // 0.3 has no exact binary form, so the text must carry enough digits to read back the
    // identical float.
    arc.m_fBorderULength = 0.3f;
    arc.m_uCircleDivCount = 17;
    arc.m_Color = qCColor(0.25f, 0.5f, 0.75f, 0.1f);
    ExpectRoundTrips(arc, [&](const qCArcMeshWithBorderSettings& c) {
        EXPECT_EQ(c.m_fArcWidth, arc.m_fArcWidth);
        EXPECT_EQ(c.m_fArcVLength, arc.m_fArcVLength);
        EXPECT_EQ(c.m_fBorderWidth, arc.m_fBorderWidth);
        EXPECT_EQ(c.m_fBorderULength, arc.m_fBorderULength);
        EXPECT_EQ(c.m_uCircleDivCount, arc.m_uCircleDivCount);
        ExpectColor(c.m_Color, arc.m_Color);
    });

    qCFlatCircleMeshSettings circle;
    circle.m_fWidth = 0.5f;
    circle.m_uCircleDivCount = 12;
    // Zero differs from the default of 1, so a stored zero must not be mistaken for an unset
    // value.
    circle.m_uMatCycleCount = 0;
    circle.m_ColorInt = qCColor(1.0f, 0.0f, 0.0f, 0.5f);
    circle.m_ColorExt = qCColor(0.0f, 0.0f, 1.0f, 0.0f);
    ExpectRoundTrips(circle, [&](const qCFlatCircleMeshSettings& c) {
        EXPECT_EQ(c.m_fWidth, circle.m_fWidth);
        EXPECT_EQ(c.m_uCircleDivCount, circle.m_uCircleDivCount);
        EXPECT_EQ(c.m_uMatCycleCount, circle.m_uMatCycleCount);
        ExpectColor(c.m_ColorInt, circle.m_ColorInt);
        ExpectColor(c.m_ColorExt, circle.m_ColorExt);
    });

    qCWidthColorMeshSettings width;
    width.m_fWidth = 7.0f;
    width.m_Color = qCColor(0.0f, 1.0f, 0.0f, 0.75f);
    ExpectRoundTrips(width, [&](const qCWidthColorMeshSettings& c) {
        EXPECT_EQ(c.m_fWidth, width.m_fWidth);
        ExpectColor(c.m_Color, width.m_Color);
    });
}

TEST_F(MeshShapeSettings, TheMisspeltFormerClassNameLoadsAsTheCorrectedOne)
{
    struct SCase
    {
        const char* m_pFile;
        const char* m_pExpected;
        bool m_bRenamed;
    } const cases[] = {
        {"qCSrArcMeshWithBorderSetttings", "qCSrArcMeshWithBorderSettings", true},
        {"qCSrArcMeshWithBorderSettings", "qCSrArcMeshWithBorderSettings", false},
        {"qCSrArcMeshWithBorderSetttings", "qCArcMeshWithBorderSettings", false},
        {"qCSrArcMeshWithBorderSetttingsX", "qCSrArcMeshWithBorderSettings", false},
        {"qCArcMeshWithBorderSettings", "qCArcMeshWithBorderSettings", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pFile);
        qCArcMeshWithBorderSettings settings;
        qSClassInfoUpgrade record;
        record.m_sFileName.Assign(qCTStringRef<qChar>(c.m_pFile));
        record.m_sExpectedName.Assign(qCTStringRef<qChar>(c.m_pExpected));
        record.m_uFileId = 0x1234u;
        EXPECT_EQ(settings.UpgradeClassInfo(record), c.m_bRenamed);
        // A rename overwrites the file name in the record with the expected one; a refusal leaves
        // it as it was.
        EXPECT_EQ(std::string(record.m_sFileName.CStr()), c.m_bRenamed ? c.m_pExpected : c.m_pFile);
        if (!c.m_bRenamed)
        {
            // The id is compared only after a refusal, which must leave the record untouched.
            // Nothing is required of it after a rename.
            EXPECT_EQ(record.m_uFileId, 0x1234u);
        }
    }
}

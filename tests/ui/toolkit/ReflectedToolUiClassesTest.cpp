// The reflected tool UI classes and the classes whose registration lies with the toolkit, against
// the registry: every row is registered with its name, type id, reflected base, abstract flag and,
// where fixed, its display label and version. The abstract ones are never made through their meta
// class.
#include "effects/scheduled/ScheduledVfx.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct SToolUiClassRow
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase; // null: a root
    bool m_bAbstract;
    const char* m_pLabel; // null: not fixed here
    i32 m_iMajor, m_iMinor; // -1: not fixed here
};

const SToolUiClassRow kToolUiRows[] = {
    // Windows.
    {"qCUIWindow", 0x168B, nullptr, false, "Window", -1, -1},
    {"qCUILayoutWindow", 0x1668, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIPicture", 0x1669, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIGraph", 0x1687, "qCUIPicture", false, nullptr, -1, -1},
    {"qCUILabel", 0x1685, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIButton", 0x167F, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUICheckBox", 0x1684, "qCUILayoutWindow", false, nullptr, -1, -1},
    {"qCUIOpenCloseWindow", 0x1688, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIGauge", 0xC69BEA5, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIWarningGauge", 0x131FDA2A, "qCUIGauge", false, nullptr, -1, -1},
    {"qCUICircularGauge", 0xCEA0095, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUISplitPicture", 0xB662A5B, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIAnimPicture", 0x9B59C84, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIDesktop", 0x221A128, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIScrollBar", 0xA114E7, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIScrollPanel", 0xA589EB, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIScrollWindow", 0x1465FC0, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIMenu", 0x150A891, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUITreeView", 0x143E180, "qCUIWindow", false, nullptr, -1, -1},
    {"qCUIDockTabWindow", 0x5ADBB69, "qCUILayoutWindow", false, nullptr, -1, -1},
    {"qCUIEngineSettingsWindow", 0x2D001, "qCUILayoutWindow", false, nullptr, -1, -1},
    {"qCUiInputPadTestWindow", 0x1604, "qCUILayoutWindow", false, nullptr, -1, -1},
    // Toolkit records and UI commands.
    {"qCUiDockLayoutTab", 0x5ADB961, "qISerializable", false, nullptr, 1, 1},
    {"qCUiDockLayoutDock", 0x5ADB962, "qISerializable", false, nullptr, -1, -1},
    {"qCUiDockLayout", 0x5ADB963, "qISerializable", false, nullptr, -1, -1},
    {"qIUiCommand", 0x14D108D, nullptr, true, nullptr, -1, -1},
    {"qCUICommandBar", 0x1A6B009, nullptr, false, nullptr, -1, -1},
    // Descriptions and styles of the game UI.
    {"qCUISplitPictureStyle", 0xB662C3A, "qI2dElementStyle", false, "2d Split Texture Style", 1, 6},
    {"qCUISplitScrollBarStyle", 0xF9F5101, "qI2dElementStyle", false, "Scrollbar Style", 1, 3},
    {"qCUISplitPictureDesc", 0xB662C43, "qC2dElementDesc", false, "2d Split Picture Desc", 1, 5},
    {"qCUIGaugeDesc", 0xC69BF08, "qC2dElementDesc", false, "Gauge", 1, 3},
    {"qCUICircularGaugeDesc", 0xCEA0090, "qC2dElementDesc", false, "Circular Gauge", 1, 1},
    {"qCUIScrollPanelDesc", 0xC087C4, "qC2dElementDesc", false, "Scroll Panel", 1, 6},
    // Engine classes registered beside the toolkit.
    {"qCTrailTank", 0x1653, "qIResource", false, nullptr, -1, -1},
    {"qIGlRenderModule", 0x19EBC50, "qI3dRenderModule", true, nullptr, -1, -1},
    {"qCGlslRenderModule", 0x19DAAE6, "qIGlRenderModule", true, nullptr, -1, -1},
    {"qI2dRenderModule", 0x19FD28F, nullptr, true, nullptr, -1, -1},
    {"qCGl2dRenderModule", 0x19FD3EB, "qI2dRenderModule", true, nullptr, -1, -1},
    // Constructible: the render subsystem's own registration gives it no abstract flag.
    {"qCRenderView", 0x16B9, nullptr, false, nullptr, -1, -1},
    {"qCScheduledVfxParam", 0x123FAB2E, nullptr, false, nullptr, -1, -1},
};

class ReflectedToolUiClasses : public ::testing::TestWithParam<SToolUiClassRow>
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

std::string ToolUiRowName(const ::testing::TestParamInfo<SToolUiClassRow>& info)
{
    return info.param.m_pName;
}
} // namespace

TEST_P(ReflectedToolUiClasses, RegistryMatchesTheRow)
{
    const SToolUiClassRow& row = GetParam();
    const qIMetaClass* meta = FindMetaClassByName(row.m_pName, false);
    ASSERT_NE(meta, nullptr) << row.m_pName << " is not registered";
    EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId);
    EXPECT_EQ(FindMetaClassById(row.m_uTypeId, false), meta) << "another class holds the id";
    const qIMetaClass* base = meta->GetBaseClass();
    EXPECT_EQ(std::string(base ? base->GetName().CStr() : ""), std::string(row.m_pBase ? row.m_pBase : ""));
    EXPECT_EQ(meta->IsAbstract(), row.m_bAbstract);
    if (row.m_bAbstract)
    {
        EXPECT_EQ(meta->CreateInstance(), nullptr) << "made through its meta class";
    }
    if (row.m_pLabel)
    {
        EXPECT_STREQ(meta->GetLabel().CStr(), row.m_pLabel);
    }
    if (row.m_iMajor >= 0)
    {
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, u32(row.m_iMajor));
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, u32(row.m_iMinor));
    }
}

INSTANTIATE_TEST_SUITE_P(All, ReflectedToolUiClasses, ::testing::ValuesIn(kToolUiRows), ToolUiRowName);

// The spawn record has no virtual operations: an instance's class is the record's own meta class,
// and the record is never made through it (it has no default).
TEST(ReflectedToolUiClassesRecord, TheSpawnRecordIsAPlainRecord)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassByName("qCScheduledVfxParam", false);
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->HasNoVTable());
    const qCVec3 position(1.0f, 2.0f, 3.0f), scale(1.0f, 1.0f, 1.0f);
    const qCQuaternion rotation;
    const qCScheduledVfxParam param(position, rotation, scale);
    EXPECT_EQ(param.GetMetaClass(), meta);
    EXPECT_EQ(meta->GetDynamicType(&param), meta);
    EXPECT_EQ(meta->CreateInstance(), nullptr);
}

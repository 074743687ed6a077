#include "game/screens/TkGameUi.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "game/player/TkPlayerTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The game UI component's settings: every stored version reads back, the members a version lacks
// keeping their defaults, the animation entries in order.
TEST(TkGameUi, SettingsOfEachVersionReadBack)
{
    EnsureMetaStarted();
    qCTkEntityCpntGameUiSettings written;
    written.m_bHideOffScreen = true;
    written.m_v3ScreenTestOffset = qCVec3(0.0f, 1.5f, 0.0f);
    written.m_fScreenTestMargin = 1.0f;
    for (const char* window : {"", "LABEL"})
    {
        qCTkGameUiCpntAnimationEntrySettings* entry = written.m_vAnimationEntries.AppendDefault();
        entry->m_sWindowName = qCTString<>(window);
        entry->m_sAnimationName = "Bouncy"_qs;
        entry->m_bLoop = *window != 0;
    }
    const std::string text = SaveToText(written);
    for (const char* version : {"1.0", "1.1", "1.2", "1.3"})
    {
        std::string stored = text;
        ASSERT_TRUE(SetRecordedVersion(stored, "qCTkEntityCpntGameUiSettings", version)) << version;
        qCTkEntityCpntGameUiSettings read;
        ASSERT_TRUE(LoadFromText(stored, read)) << version << stored;
        const int minor = version[2] - '0';
        EXPECT_EQ(read.m_bHideOffScreen, minor >= 1) << version;
        EXPECT_FLOAT_EQ(read.m_fScreenTestMargin, minor >= 2 ? 1.0f : 0.0f) << version;
        EXPECT_FLOAT_EQ(read.m_v3ScreenTestOffset.m_fY, minor >= 2 ? 1.5f : 0.0f) << version;
        ASSERT_EQ(read.m_vAnimationEntries.GetCount(), minor >= 3 ? 2u : 0u) << version;
        if (minor >= 3)
        {
            EXPECT_TRUE(read.m_vAnimationEntries[0].m_sWindowName.IsEmpty());
            EXPECT_STREQ(read.m_vAnimationEntries[1].m_sWindowName.CStr(), "LABEL");
            EXPECT_TRUE(read.m_vAnimationEntries[1].m_bLoop);
        }
    }
}

namespace
{
// An entity whose game UI component holds a root window with one child "LABEL", on the game's UI
// desktop, in the root state's game scene.
class TkGameUiCpntTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        m_oGame.RegisterUiLayers();
        TkName(m_oSettings, "Game Ui");
        m_oSettings.m_iLayerId = i32(qCTkGame::GetUiLayerId(0));
        auto* label = new qC2dElementDesc();
        label->m_sName = qCTString<>("LABEL");
        m_oSettings.m_oRootDesc.AddChild(label);
        m_oAnim.m_sName = "Bouncy"_qs;
        qC2dElementAnimMgr::Get().AddAnim(&m_oAnim);
    }
    void TearDown() override
    {
        if (m_pEntity)
            m_pEntity->LeaveScene();
        m_pEntity.reset();
        qC2dElementAnimMgr::Get().RemoveAnim(&m_oAnim);
        TkRootStateFixture::TearDown();
    }
    qCTkEntityCpntGameUi* Build()
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&Scene());
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCTkEntityCpntGameUi*>(m_pEntity->FindCpnt(qCTkEntityCpntGameUi::s_pMetaClass));
    }
    // One plane x <= limit (normal +x).
    void ViewUpTo(f32 limit)
    {
        const qCVec4 plane(1.0f, 0.0f, 0.0f, limit);
        Scene().SetFrustumPlanes(&plane, 1);
    }

    qCTkEntityCpntGameUiSettings m_oSettings;
    qC2dElementAnim m_oAnim;
    CTkPlayerHost m_oHost;
    std::unique_ptr<qCEntity> m_pEntity;
    qSTime m_oFrame{0.02f, 1.0f};
};
} // namespace

// Off screen against the view planes, widened by the margin and tested at the offset point; with
// the flag clear the window stays whatever the view.
TEST_F(TkGameUiCpntTest, TheWindowHidesWhileItsPointLeavesTheViewPlanesPastTheMargin)
{
    m_oSettings.m_bHideOffScreen = true;
    m_oSettings.m_fScreenTestMargin = 1.0f;
    m_oSettings.m_v3ScreenTestOffset = qCVec3(0.5f, 0.0f, 0.0f);
    qCTkEntityCpntGameUi* ui = Build();
    ASSERT_TRUE(ui && ui->GetRootWindow());
    ui->Activate();
    qCUIWindow* root = ui->GetRootWindow();
    ASSERT_TRUE(root->IsVisible());
    struct SCase
    {
        f32 m_fX;
        bool m_bShown;
    } cases[] = {
        // Plane x <= 2 widened to 3, tested at x + 0.5.
        {0.0f, true}, {2.5f, true}, {2.6f, false}, {10.0f, false}, {-5.0f, true},
    };
    ViewUpTo(2.0f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fX);
        m_pEntity->SetPosition(qCVec3(c.m_fX, 0.0f, 0.0f), "test");
        ui->LastUpdate(m_oFrame);
        // Hidden with its fade: the window is still drawn while it fades out.
        EXPECT_EQ(root->IsVisible() && !(root->IsFading() && !c.m_bShown), c.m_bShown);
        root->Show(root->IsVisible(), true);
    }
    // No planes: on screen.
    Scene().SetFrustumPlanes(nullptr, 0);
    m_pEntity->SetPosition(qCVec3(10.0f, 0.0f, 0.0f), "test");
    ui->LastUpdate(m_oFrame);
    EXPECT_TRUE(root->IsVisible());
    ui->Deactivate();

    m_oSettings.m_bHideOffScreen = false;
    ViewUpTo(2.0f);
    ui->Activate();
    root->Show(true, true);
    ui->LastUpdate(m_oFrame);
    EXPECT_TRUE(root->IsVisible() && !root->IsFading()) << "never hidden without the flag";
}

// Activation plays each entry's animation on its window (the root for an empty name or its own),
// deactivation stops them; an entry naming no window or no animation does nothing.
TEST_F(TkGameUiCpntTest, ActivationPlaysTheEntriesAnimationsAndDeactivationStopsThem)
{
    const char* entries[][2] = {{"", "Bouncy"}, {"LABEL", "Bouncy"}, {"MISSING", "Bouncy"}, {"LABEL", ""}};
    for (const auto& e : entries)
    {
        qCTkGameUiCpntAnimationEntrySettings* entry = m_oSettings.m_vAnimationEntries.AppendDefault();
        entry->m_sWindowName = qCTString<>(e[0]);
        entry->m_sAnimationName = qCTString<>(e[1]);
        entry->m_bLoop = true;
    }
    qCTkEntityCpntGameUi* ui = Build();
    ASSERT_TRUE(ui && ui->GetRootWindow());
    qCUIWindow* root = ui->GetRootWindow();
    qCUIWindow* label = root->FindDescendant("LABEL"_qs);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ui->FindEntryWindow(m_oSettings.m_vAnimationEntries[0]), root);
    EXPECT_EQ(ui->FindEntryWindow(m_oSettings.m_vAnimationEntries[2]), nullptr);
    qCTkGameUiCpntAnimationEntrySettings own;
    own.m_sWindowName = root->GetName();
    EXPECT_EQ(ui->FindEntryWindow(own), root);
    EXPECT_EQ(root->GetAnim(), nullptr);
    ui->Activate();
    EXPECT_EQ(root->GetAnim(), &m_oAnim);
    EXPECT_EQ(label->GetAnim(), &m_oAnim) << "the empty animation name leaves the label's alone";
    ui->Deactivate();
    EXPECT_EQ(root->GetAnim(), nullptr);
    EXPECT_EQ(label->GetAnim(), nullptr);
}

// A tree that does not follow the entity's locator plays and stops no entries.
TEST_F(TkGameUiCpntTest, EntriesPlayOnlyWhileTheTreeFollowsTheEntity)
{
    qCTkGameUiCpntAnimationEntrySettings* entry = m_oSettings.m_vAnimationEntries.AppendDefault();
    entry->m_sAnimationName = "Bouncy"_qs;
    entry->m_bLoop = true;
    m_oSettings.m_bFollowLocator = false;
    qCTkEntityCpntGameUi* ui = Build();
    ASSERT_TRUE(ui && ui->GetRootWindow());
    qCUIWindow* root = ui->GetRootWindow();
    ui->Activate();
    EXPECT_FALSE(ui->IsFollowing());
    EXPECT_EQ(root->GetAnim(), nullptr);
    root->PlayAnimByName("Bouncy"_qs, true);
    ui->Deactivate();
    EXPECT_EQ(root->GetAnim(), &m_oAnim) << "not stopped either";
}

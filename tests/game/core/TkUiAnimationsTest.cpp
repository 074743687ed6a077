// The element animations the menus and the HUD play by name, as the sample root level carries
// them: every name of the game's table but the pause screen's own, each moving a window over time.
#include "game/core/TkGameSceneTestSupport.h"

#include "game/core/TkGame.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "kernel/system/LogTestSupport.h"
#include "ui/navigation/ElementAnimGo.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace TkUiAnimationsTest
{
class TkUiAnimations : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        const std::string file = SampleDataFile("Levels\\Game\\Game_Root.level.ot");
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << "the build's sample-data step writes " << file;
        ASSERT_TRUE(ReadLevelTextFile(&m_oLevel, file.c_str(), nullptr, nullptr));
        // As the level's scene entry does: each animation under its object's name.
        for (u32 i = 0; i < qCTkGame::kElementAnimCount; ++i)
        {
            const char* name = qCTkGame::GetElementAnimName(i);
            if (auto* go = m_oLevel.FindGo<qC2dElementAnimGo>(qCTString<qChar>(name)))
            {
                go->m_oAnim.m_sName = qCTString<>(name);
                qC2dElementAnimMgr::Get().AddAnim(&go->m_oAnim);
                m_vAdded.push_back(&go->m_oAnim);
            }
        }
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(400, 300);
        m_oManager.Init();
        m_pWindow = m_pDesktop->AddWindow();
        m_pWindow->SetName("ROW"_qs);
        m_pWindow->SetPosition(100, 50);
        m_pWindow->SetSize(80, 20);
    }

    void TearDown() override
    {
        for (qC2dElementAnim* anim : m_vAdded)
            qC2dElementAnimMgr::Get().RemoveAnim(anim);
    }

    const f32* Transform() const { return m_pWindow->m_aTransform; }

    qCGameLevel m_oLevel;
    std::vector<qC2dElementAnim*> m_vAdded;
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCUIWindow* m_pWindow = nullptr;
};

TEST_F(TkUiAnimations, TheRootLevelCarriesEveryNameOfTheGamesTable)
{
    for (u32 i = 0; i < qCTkGame::kElementAnimCount; ++i)
    {
        const char* name = qCTkGame::GetElementAnimName(i);
        const qC2dElementAnim* anim = qCTkGame::FindUiAnimation(i);
        if (std::strcmp(name, "SelectedMap") == 0)
        {
            EXPECT_EQ(anim, nullptr) << "the pause screen's level carries its own";
            continue;
        }
        ASSERT_NE(anim, nullptr) << name;
        EXPECT_GT(anim->m_fDuration, 0.0f) << name;
        EXPECT_LE(anim->m_fDuration, 1.0f) << name;
    }
}

// A focused row: it swells about its centre, then settles back to no transform when the play ends.
TEST_F(TkUiAnimations, BouncySwellsAFocusedRowAboutItsCentreAndSettles)
{
    CLogCapture log;
    ASSERT_TRUE(m_pWindow->PlayAnimByName("Bouncy"_qs, false));
    EXPECT_TRUE(log.Contains("UI: \"ROW\" plays \"Bouncy\"", qSLogLevel::Info));
    f32 largest = 1.0f;
    const f32 cx = f32(m_pWindow->GetPositionInRoot().m_iX) + 40.0f;
    for (u32 frame = 0; frame < 40 && m_pWindow->m_pAnim; ++frame)
    {
        m_oManager.Update(1.0f / 60.0f);
        largest = std::max(largest, Transform()[0]);
        // Scaled about the centre: the centre stays put.
        EXPECT_NEAR(Transform()[0] * cx + Transform()[4], cx, 1e-3f) << frame;
    }
    EXPECT_GT(largest, 1.1f);
    EXPECT_EQ(m_pWindow->m_pAnim, nullptr) << "played once, it ends";
    EXPECT_NEAR(Transform()[0], 1.0f, 1e-5f);
    EXPECT_NEAR(Transform()[3], 1.0f, 1e-5f);
    EXPECT_NEAR(Transform()[4], 0.0f, 1e-3f);
}

// A level title's fade: in from one width to the left, out one width to the right.
TEST_F(TkUiAnimations, TitlesSlideInFromTheLeftAndOutToTheRight)
{
    m_pWindow->SetFadeTime(0.25f);
    m_pWindow->SetShowAnim(qCTkGame::FindUiAnimation(qCTkGame::UiAnim_HorizontalSlideFromLeft));
    ASSERT_NE(m_pWindow->GetShowAnim(), nullptr);
    m_pWindow->HideNow();
    EXPECT_NEAR(Transform()[4], -80.0f, 1e-3f) << "hidden one width to the left";
    m_pWindow->Show(true);
    m_oManager.Update(0.125f);
    EXPECT_LT(Transform()[4], -1.0f);
    EXPECT_GT(Transform()[4], -79.0f);
    m_oManager.Update(0.25f);
    EXPECT_NEAR(Transform()[4], 0.0f, 1e-3f) << "shown in place";

    m_pWindow->SetShowAnim(qCTkGame::FindUiAnimation(qCTkGame::UiAnim_HorizontalSlideFromRight));
    m_pWindow->Show(false);
    m_oManager.Update(0.125f);
    EXPECT_GT(Transform()[4], 1.0f) << "leaving to the right";
    m_oManager.Update(0.25f);
    EXPECT_NEAR(Transform()[4], 80.0f, 1e-3f);
}

// The hearts' beats loop, and the loading icon turns at an even pace with no seam at the loop.
TEST_F(TkUiAnimations, LoopingAnimationsKeepMovingTheWindow)
{
    ASSERT_TRUE(m_pWindow->PlayAnimByName("BouncyHeart"_qs, true));
    const f32 duration = m_pWindow->m_fAnimDuration;
    m_oManager.Update(duration * 2.5f);
    EXPECT_NE(m_pWindow->m_pAnim, nullptr);
    EXPECT_GT(Transform()[0], 1.05f) << "mid-beat in the third loop";

    ASSERT_TRUE(m_pWindow->PlayAnimByName("LoadingRotation"_qs, true));
    const f32 turn = m_pWindow->m_fAnimDuration;
    m_oManager.Update(turn * 0.25f);
    const f32 quarterSin = Transform()[1];
    EXPECT_NEAR(std::fabs(quarterSin), 1.0f, 1e-3f) << "a quarter of the time, a quarter turn";
    m_oManager.Update(turn);
    EXPECT_NEAR(Transform()[1], quarterSin, 1e-3f) << "the same a loop later";
}
} // namespace TkUiAnimationsTest

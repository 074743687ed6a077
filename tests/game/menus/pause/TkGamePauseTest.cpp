// The pause above the play state, without a screen: the start action pauses the scene and blocks
// the gameplay actions; start or cancel closes it in the same frame, the back button 0.4 s later;
// leaving always unpauses, also when the play state below closes; a page past the last opens the
// first one; during a cutscene the cinematic page resumes, skips or quits.
#include "game/menus/pause/TkGamePauseGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
class TkPauseFixture : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
        m_pPlay = new qCTkPlayGs();
        m_pPlay->SetScene(&Scene());
        m_pRoot->PushChild(m_pPlay);
        Scene().SetPauseAllowed(true);
    }
    // One press of the input context's action, seen by the states' next walk.
    void Press(u32 action)
    {
        qCInputKeyAction* key = Scene().GetInputSceneContext()->GetAction(action);
        ASSERT_NE(key, nullptr);
        key->RequestSimulatedPress();
        key->Update(m_oTime);
        Walk();
        key->Update(m_oTime);
    }
    void Walk() { m_oGame.GetStateStack().Update(m_oTime); }
    qCTkGamePauseGs* Pause() const
    {
        return static_cast<qCTkGamePauseGs*>(m_oGame.GetStateStack().FindStateOfKind(qCTkGamePauseGs::GetStaticMetaClass()));
    }
    static bool GameplayEnabled() { return (qCInputKeyAction::GetEnabledCategories() & qSTkInputActions::kGroupPlay) != 0; }

    qCTkPlayGs* m_pPlay = nullptr;
};
constexpr u32 kStart = 31, kCancel = 29;
} // namespace

TEST_F(TkPauseFixture, TheStartActionPausesAndStartOrCancelResumesInTheSameFrame)
{
    for (const u32 closer : {kStart, kCancel})
    {
        ASSERT_TRUE(Scene().IsStarted());
        CLogCapture log;
        Press(kStart);
        qCTkGamePauseGs* pause = Pause();
        ASSERT_NE(pause, nullptr) << closer;
        EXPECT_EQ(m_pPlay->GetChild(), pause);
        EXPECT_TRUE(Scene().IsPaused());
        EXPECT_TRUE(Scene().GetWorldStateSceneContext()->GetFlag(1));
        EXPECT_FALSE(GameplayEnabled());
        EXPECT_EQ(pause->GetCurrentIndex(), 0u);
        EXPECT_TRUE(log.Contains("qCTkGamePauseGs: the game is paused on \"Menu Pause\""));
        // The scene's clock and the play time stand still.
        const f32 sceneTime = Scene().GetSceneTime().m_fTotal;
        const f32 played = *Scene().GetProgressionSceneContext()->GetPlayTimeCounter();
        for (int i = 0; i < 5; ++i)
        {
            Scene().Update(m_oTime);
            Walk();
        }
        EXPECT_EQ(Scene().GetSceneTime().m_fTotal, sceneTime);
        EXPECT_EQ(*Scene().GetProgressionSceneContext()->GetPlayTimeCounter(), played);
        ASSERT_EQ(Pause(), pause);

        Press(closer);
        Walk();
        EXPECT_EQ(Pause(), nullptr) << closer;
        EXPECT_EQ(m_pPlay->GetChild(), nullptr);
        EXPECT_FALSE(Scene().IsPaused());
        EXPECT_FALSE(Scene().GetWorldStateSceneContext()->GetFlag(1));
        EXPECT_TRUE(GameplayEnabled());
    }
}

TEST_F(TkPauseFixture, ThePauseOpensOnlyWhileTheLevelAllowsIt)
{
    Scene().SetPauseAllowed(false);
    Press(kStart);
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_FALSE(Scene().IsPaused());
    Scene().SetPauseAllowed(true);
    Press(kStart);
    EXPECT_NE(Pause(), nullptr);
}

TEST_F(TkPauseFixture, TheBackButtonClosesAfterItsFadeAndLeavingFromBelowUnpauses)
{
    Press(kStart);
    qCTkGamePauseGs* pause = Pause();
    ASSERT_NE(pause, nullptr);
    bool heard = false, result = true;
    std::pair<bool*, bool*> answer(&heard, &result);
    pause->SetCloseCallback(
        [](void* context, bool r) {
            auto* out = static_cast<std::pair<bool*, bool*>*>(context);
            *out->first = true;
            *out->second = r;
        },
        &answer);
    pause->BackPressed();
    EXPECT_TRUE(pause->IsClosingAnimated());
    // 0.4 s of the pause's updates at 0.02 s: open for 19 frames, closed by the 20th.
    for (int i = 0; i < 19; ++i)
        Walk();
    ASSERT_EQ(Pause(), pause);
    Walk();
    Walk();
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_TRUE(heard);
    EXPECT_FALSE(result);
    EXPECT_FALSE(Scene().IsPaused());

    // The play state closing takes the pause with it, and the scene goes on.
    Press(kStart);
    ASSERT_NE(Pause(), nullptr);
    m_pPlay->Close();
    Walk();
    EXPECT_EQ(Pause(), nullptr);
    EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()), nullptr);
    EXPECT_FALSE(Scene().IsPaused());
    EXPECT_TRUE(GameplayEnabled());
}

TEST(TkGamePause, APageOutOfRangeOpensTheFirstOne)
{
    EnsureMetaStarted();
    qCTkGamePauseGs pause;
    CLogCapture log;
    for (const u32 page : {3u, 4u, 0xFFFFFFFFu})
        pause.SetPauseMenuToOpen(page);
    EXPECT_EQ(pause.GetPauseMenuToOpen(), 0u);
    EXPECT_TRUE(log.Contains("page 4 does not exist; the pause opens on \"Menu Pause\""));
    pause.SetPauseMenuToOpen(2);
    EXPECT_EQ(pause.GetPauseMenuToOpen(), 2u);
    EXPECT_STREQ(qSTkGamePauseSubMenus::GetLabel(3), "Menu Village");
    EXPECT_STREQ(qSTkGamePauseSubMenus::GetLabel(4), "");
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(14), 4u);
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(15), 5u);
    EXPECT_EQ(qCTkPauseMenu::GetChapterOfLevel(22), 5u);
}

TEST_F(TkPauseFixture, DuringACutsceneTheCinematicPageResumesSkipsOrQuits)
{
    using C = qCTkPauseMenuCinematique;
    // The classic layout: its buttons do nothing.
    Press(kStart);
    ASSERT_NE(Pause(), nullptr);
    EXPECT_FALSE(Pause()->IsCinematic());
    Pause()->GetCinematicPage().Press(C::Button_Resume);
    Walk();
    ASSERT_NE(Pause(), nullptr);
    Press(kStart);
    Walk();
    ASSERT_EQ(Pause(), nullptr);

    Scene().GetWorldStateSceneContext()->AddToCounter(0, 1);
    const qCTkCutsceneSceneContext* cutscenes = Scene().GetCutsceneSceneContext();
    ASSERT_NE(cutscenes, nullptr);
    const struct
    {
        u32 m_uButton;
        u32 m_uSkips;
    } closers[] = {{C::Button_Resume, 0}, {C::Button_Skip, 1}};
    for (const auto& c : closers)
    {
        CLogCapture log;
        Press(kStart);
        ASSERT_NE(Pause(), nullptr);
        EXPECT_TRUE(Pause()->IsCinematic());
        EXPECT_TRUE(log.Contains("(cinematic layout)"));
        Pause()->GetCinematicPage().Press(c.m_uButton);
        Walk();
        EXPECT_EQ(Pause(), nullptr) << C::GetButtonName(c.m_uButton) << ": closed at once";
        EXPECT_EQ(cutscenes->GetSkipRequests(), c.m_uSkips);
        EXPECT_FALSE(Scene().IsPaused());
    }

    // Quit asks; no keeps the pause, yes leaves the play state.
    for (const bool yes : {false, true})
    {
        if (!Pause())
            Press(kStart);
        ASSERT_NE(Pause(), nullptr);
        Pause()->GetCinematicPage().Press(C::Button_Quit);
        auto* message = dynamic_cast<qCTkModalSystemMessageGs*>(Pause()->GetChild());
        ASSERT_NE(message, nullptr) << yes;
        yes ? message->Confirm() : message->Cancel();
        // The message fades out before it leaves.
        for (int i = 0; i < 100 && Pause() && Pause()->GetChild(); ++i)
            Walk();
        Walk();
        EXPECT_EQ(Pause() == nullptr, yes);
        EXPECT_EQ(m_oGame.GetStateStack().FindStateOfKind(qCTkPlayGs::GetStaticMetaClass()) == nullptr, yes);
    }
    EXPECT_FALSE(Scene().IsPaused());
    // The cutscene blocked the gameplay actions, which are shared by every test: they come back.
    Scene().GetWorldStateSceneContext()->AddToCounter(0, -1);
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
}

// The second player's menu through the play state: a request falls due after its delay, opens the
// menu above play with the request's duration, and only once per level; the menu closes itself
// after that duration of game time at any frame rate. While it (or the pause or the shop) is on the
// stack a modal message leaves the scene's pause alone; otherwise the message pauses the scene.
#include "game/menus/TkPlayer2MenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkShopMenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class TkPlayer2MenuTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
        m_pPlay = new qCTkPlayGs();
        m_pPlay->SetScene(&Scene());
        m_pRoot->PushChild(m_pPlay);
    }
    qCTkPlayer2MenuGs* Menu() const
    {
        return static_cast<qCTkPlayer2MenuGs*>(
            m_oGame.GetStateStack().FindStateOfKind(qCTkPlayer2MenuGs::GetStaticMetaClass()));
    }
    // Frames of dt seconds until the menu is gone (at most limit); the count run.
    int FramesUntilClosed(f32 dt, int limit)
    {
        qSTime time{dt, 0.0f};
        for (int i = 1; i <= limit; ++i)
        {
            m_oGame.GetStateStack().Update(time);
            if (!Menu())
                return i;
        }
        return limit + 1;
    }
    void Frames(int count, f32 dt = 0.02f)
    {
        qSTime time{dt, 0.0f};
        for (int i = 0; i < count; ++i)
            m_oGame.GetStateStack().Update(time);
    }
    qCTkPlayGs* m_pPlay = nullptr;
};
} // namespace

TEST_F(TkPlayer2MenuTest, TheRequestOpensTheMenuAfterItsDelayOncePerLevel)
{
    ASSERT_TRUE(Scene().IsStarted());
    CLogCapture log;
    m_pPlay->RequestPlayer2Menu(0.1f, 0.5f);
    Frames(4); // 0.08 s
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_TRUE(m_pPlay->IsPlayer2MenuRequested());
    Frames(1);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->GetParent(), m_pPlay);
    EXPECT_FLOAT_EQ(Menu()->GetPopupDuration(), 0.5f);
    EXPECT_FALSE(m_pPlay->IsPlayer2MenuRequested());
    EXPECT_TRUE(log.Contains("Player 2 menu: open for 0.5 s"));
    // The menu is above play: a new request waits for it to go, then finds the level done.
    m_pPlay->RequestPlayer2Menu(0.0f, 2.0f);
    EXPECT_LE(FramesUntilClosed(0.02f, 100), 26);
    EXPECT_TRUE(log.Contains("Player 2 menu: closed"));
    Frames(3);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_FALSE(m_pPlay->IsPlayer2MenuRequested());
    EXPECT_TRUE(log.Contains("Play: player 2 menu already shown on this level"));
    int opened = 0;
    for (const CLogCapture::SLine& line : log.Lines())
        opened += line.m_sText.find("Player 2 menu: open for") != std::string::npos;
    EXPECT_EQ(opened, 1);
}

TEST_F(TkPlayer2MenuTest, ARequestWaitsWhileAnotherStateLiesAbovePlay)
{
    auto* pause = new qCTkGamePauseGs();
    pause->SetScene(&Scene());
    m_pPlay->PushChild(pause);
    m_pPlay->RequestPlayer2Menu(0.0f, 1.0f);
    Frames(5);
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_TRUE(m_pPlay->IsPlayer2MenuRequested());
    pause->Close();
    Frames(2);
    EXPECT_NE(Menu(), nullptr);
}

// 3 s at 30, 60 and 144 frames a second: closed on the frame that reaches the duration (one frame
// of slack for rounding), never before.
TEST_F(TkPlayer2MenuTest, TheMenuLastsItsDurationAtAnyFrameRate)
{
    for (const f32 fps : {30.0f, 60.0f, 144.0f})
    {
        SCOPED_TRACE(fps);
        auto* menu = new qCTkPlayer2MenuGs();
        menu->SetPopupDuration(3.0f);
        m_pPlay->PushChild(menu);
        ASSERT_EQ(Menu(), menu);
        const int frames = FramesUntilClosed(1.0f / fps, 1000);
        const int exact = static_cast<int>(3.0f * fps + 0.5f);
        EXPECT_GE(frames, exact);
        EXPECT_LE(frames, exact + 1);
        EXPECT_EQ(m_oGame.GetStateStack().GetTop(), m_pPlay);
    }
    // A bad duration closes at once.
    for (const f32 bad : {-1.0f, std::nanf("")})
    {
        auto* menu = new qCTkPlayer2MenuGs();
        menu->SetPopupDuration(bad);
        m_pPlay->PushChild(menu);
        EXPECT_EQ(FramesUntilClosed(1.0f / 60.0f, 5), 1);
    }
}

// The modal message's pause hook stands aside while one of the menus that handle the scene's pause
// themselves lies anywhere on the stack (a message opens above them); play alone does not count.
TEST_F(TkPlayer2MenuTest, TheMessagePauseHookStandsAsideForThePausingMenus)
{
    EXPECT_FALSE(m_pRoot->IsPausingMenuOpen());
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        qIGameState* menu = nullptr;
        if (kind == 0)
        {
            auto* p2 = new qCTkPlayer2MenuGs();
            p2->SetPopupDuration(10.0f);
            menu = p2;
        }
        else if (kind == 1)
        {
            auto* pause = new qCTkGamePauseGs();
            pause->SetScene(&Scene());
            menu = pause;
        }
        else
        {
            auto* shop = new qCTkShopMenuGs();
            shop->SetScene(&Scene());
            menu = shop;
        }
        m_pPlay->PushChild(menu);
        auto* message = new qCTkModalSystemMessageGs();
        message->SetTexts("Title"_qs, "Text"_qs, qCModalSystemMessageGs::Kind_OkOnly);
        menu->PushChild(message);
        EXPECT_TRUE(m_pRoot->IsPausingMenuOpen());
        if (kind == 0)
        {
            // Under the message the menu's countdown waits.
            Frames(3);
            EXPECT_FLOAT_EQ(static_cast<qCTkPlayer2MenuGs*>(menu)->GetPopupTimer(), 10.0f);
        }
        menu->Close();
        Frames(2);
        EXPECT_EQ(m_oGame.GetStateStack().GetTop(), m_pPlay);
        EXPECT_FALSE(m_pRoot->IsPausingMenuOpen());
    }
}

// Under the main menu alone the front end's background game keeps running under a message; once
// play lies above the menu the messages pause it again.
TEST_F(TkRootStateFixture, TheMessagePauseHookLeavesTheFrontEndRunning)
{
    Push();
    EXPECT_FALSE(m_pRoot->IsFrontEndMenuOpen());
    auto* menu = new qCTkMainMenuGs();
    m_pRoot->PushChild(menu);
    EXPECT_TRUE(m_pRoot->IsFrontEndMenuOpen());
    auto* play = new qCTkPlayGs();
    play->SetScene(&Scene());
    menu->PushChild(play);
    EXPECT_FALSE(m_pRoot->IsFrontEndMenuOpen());
    EXPECT_FALSE(m_pRoot->IsPausingMenuOpen());
}

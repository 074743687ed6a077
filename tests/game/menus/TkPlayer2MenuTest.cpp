// The second player's menu through the play state: a request falls due after its delay, opens the
// menu above play with the request's duration, and only once per level; its popup page lasts that
// duration of game time at any frame rate, then the presentation and the controls pages follow on
// Validate or Cancel, the scene paused until the menu leaves. While it (or the pause or the shop)
// is on the stack a modal message leaves the scene's pause alone; otherwise the message pauses the
// scene. With the sample screen: eight key rows in action order, the device's picture.
#include "game/menus/TkPlayer2MenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkShopMenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game_framework/InputKeys.h"
#include "ui/localisation/InputDisplay.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"
#include "ui/toolkit/UILabel.h"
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
    // One navigation action pressed for a frame; whether the frame used it.
    bool PressAction(u32 index) { return PressSceneAction(m_oGame, Scene(), index, m_oTime); }
    qCTkPlayer2MenuGs* OpenMenu(f32 duration)
    {
        auto* menu = new qCTkPlayer2MenuGs();
        menu->SetPopupDuration(duration);
        m_pPlay->PushChild(menu);
        return menu;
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
    Frames(30); // past the popup
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(Menu()->GetPage(), qCTkPlayer2MenuGs::Page_Presentation);
    Menu()->OnNextPressed();
    Menu()->OnNextPressed();
    EXPECT_LE(FramesUntilClosed(0.02f, 5), 2);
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

// A popup of 3 s at 30, 60 and 144 frames a second: the presentation comes on the frame that
// reaches the duration (one frame of slack for rounding), never before, and only then is the scene
// paused; Validate and Cancel both move on, and past the controls the menu leaves and the scene
// runs again.
TEST_F(TkPlayer2MenuTest, ThePopupLastsItsDurationAtAnyFrameRateThenTheKeysTurnThePages)
{
    for (const f32 fps : {30.0f, 60.0f, 144.0f})
    {
        SCOPED_TRACE(fps);
        qCTkPlayer2MenuGs* menu = OpenMenu(3.0f);
        ASSERT_EQ(Menu(), menu);
        EXPECT_EQ(menu->GetPage(), qCTkPlayer2MenuGs::Page_Popup);
        const int exact = static_cast<int>(3.0f * fps + 0.5f);
        int frames = 0;
        while (menu->GetPage() == qCTkPlayer2MenuGs::Page_Popup && frames <= exact + 5)
        {
            EXPECT_FALSE(Scene().IsPaused()) << "the popup leaves the game running";
            Frames(1, 1.0f / fps);
            ++frames;
        }
        EXPECT_GE(frames, exact);
        EXPECT_LE(frames, exact + 1);
        EXPECT_EQ(menu->GetPage(), qCTkPlayer2MenuGs::Page_Presentation);
        EXPECT_TRUE(Scene().IsPaused());
        const bool cancelFirst = fps != 60.0f;
        EXPECT_TRUE(PressAction(cancelFirst ? qTkMenuUi::kCancel : qSTkInputActions::NavigateValidate));
        EXPECT_EQ(menu->GetPage(), qCTkPlayer2MenuGs::Page_Controls);
        EXPECT_TRUE(PressAction(cancelFirst ? qSTkInputActions::NavigateValidate : qTkMenuUi::kCancel));
        Frames(2);
        EXPECT_EQ(Menu(), nullptr);
        EXPECT_EQ(m_oGame.GetStateStack().GetTop(), m_pPlay);
        EXPECT_FALSE(Scene().IsPaused());
    }
    // No popup time (or a bad one): the presentation at once, the scene paused.
    for (const f32 bad : {0.0f, -1.0f, std::nanf("")})
    {
        qCTkPlayer2MenuGs* menu = OpenMenu(bad);
        EXPECT_EQ(menu->GetPage(), qCTkPlayer2MenuGs::Page_Presentation);
        EXPECT_TRUE(Scene().IsPaused());
        menu->Close();
        Frames(2);
        EXPECT_FALSE(Scene().IsPaused());
    }
    // Leaving runs the scene again, though it was paused before the menu.
    Scene().SetPaused(true);
    OpenMenu(0.0f)->Close();
    Frames(2);
    EXPECT_FALSE(Scene().IsPaused());
}

// The sample screen: eight rows in action order 14 to 21 with their titles and bound keys, the
// first focused; the controls shown follow the second player's device at once.
TEST_F(TkPlayer2MenuTest, TheSampleScreenListsTheSecondPlayersKeysForTheirDevice)
{
    // A screen of some size, for the rows to stack.
    const TkSampleScreenDesktop desktop(m_oGame);
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\Player2Menu.level.ot"));
    ASSERT_TRUE(LoadSampleScreen(Scene(), "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot"));
    qCTkInputSceneContext* input = Scene().GetInputSceneContext();
    input->SetPlayerDevice(1, qCTkInputSceneContext::DevicePad0, true);
    qCTkPlayer2MenuGs* menu = OpenMenu(0.0f);
    ASSERT_NE(menu->GetWindow(), nullptr);
    auto* panel = menu->GetWindow()->FindDescendantOf<qCUIScrollPanel>("KEYBOARD_SCOLLPANEL"_qs);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(menu->GetRowCount(), qCTkPlayer2MenuGs::kRowCount);
    // Without the game's texts a title is its key.
    static const char* const kTitles[] = {"Input_Spray",    "Input_Anchor",   "Input_Hover",    "Input_ShockWave",
                                          "Input_Emoticon", "Input_Emoticon", "Input_Emoticon", "Input_Emoticon"};
    static const char* const kActions[] = {"Player 2 Fire",         "Player 2 Teleport",      "Player 2 Jump",
                                           "Player 2 Shock Wave",   "Player 2 Emoticon One",  "Player 2 Emoticon Two",
                                           "Player 2 Emoticon Three", "Player 2 Emoticon Four"};
    i32 lastY = -1;
    for (u32 i = 0; i < menu->GetRowCount(); ++i)
    {
        SCOPED_TRACE(i);
        qCUIWindow* row = menu->GetRowWindow(i);
        auto* title = row->FindDescendantOf<qCUILabel>("TITLE_LABEL"_qs);
        ASSERT_NE(title, nullptr);
        EXPECT_STREQ(title->GetText().CStr(), kTitles[i]);
        auto* key = row->FindDescendantOf<qCUIGameInputDisplay>("INPUT_DISPLAY"_qs);
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key->m_sActionName.CStr(), kActions[i]);
        EXPECT_GT(row->m_iY, lastY) << "rows stack downwards";
        lastY = row->m_iY;
        EXPECT_EQ(row->FindDescendant("BACKGROUND"_qs)->IsVisible(), i == 0) << "the first row focused";
    }
    // The list scrolls a row a step and is as tall as its rows.
    const i32 rowHeight = menu->GetRowWindow(0)->m_iHeight;
    ASSERT_GT(rowHeight, 0);
    EXPECT_EQ(panel->m_iWheelStep, rowHeight);
    EXPECT_EQ(panel->m_pContent->m_iHeight, rowHeight * i32(qCTkPlayer2MenuGs::kRowCount));
    EXPECT_EQ(menu->GetShownPicture(), u32(qCTkPlayer2MenuGs::Picture_XOne));
    qCUIWindow* keyboard = menu->GetWindow()->FindDescendant("KEYBOARD_NAVZONE"_qs);
    qCUIWindow* pad = menu->GetWindow()->FindDescendant("P2_XONE_CONTROLLER"_qs);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_NE(pad, nullptr);
    EXPECT_FALSE(keyboard->IsVisible());
    EXPECT_TRUE(pad->IsVisible());
    menu->OnNextPressed();
    ASSERT_EQ(menu->GetPage(), qCTkPlayer2MenuGs::Page_Controls);
    input->SetPlayerDevice(1, qCTkInputSceneContext::DeviceKeyboard, true);
    EXPECT_EQ(menu->GetShownPicture(), u32(qCTkPlayer2MenuGs::Picture_Keyboard));
    EXPECT_TRUE(keyboard->IsVisible());
    EXPECT_FALSE(pad->IsVisible());
    // The main window's device notice reaches the menu through the process-wide list, without a
    // rebind of the input context.
    const u32 listed = GetDeviceChangeListeners().GetCount();
    ASSERT_GE(listed, 1u);
    EXPECT_EQ(*GetDeviceChangeListeners().Get(listed - 1), qCTkPlayer2MenuGs::GetProcessDeviceListener());
    input->SetPlayerDevice(1, qCTkInputSceneContext::DevicePad0, false);
    EXPECT_EQ(menu->GetShownPicture(), u32(qCTkPlayer2MenuGs::Picture_Keyboard)) << "no rebind, no notice yet";
    GetDeviceChangeListeners().Notify(DeviceChangeCode(true), 0);
    EXPECT_EQ(menu->GetShownPicture(), u32(qCTkPlayer2MenuGs::Picture_XOne));
    input->SetPlayerDevice(1, qCTkInputSceneContext::DeviceKeyboard, true);
    // Down on the controls page moves the focused row.
    EXPECT_TRUE(PressAction(qSTkInputActions::NavigateDown));
    EXPECT_EQ(menu->GetFocusedRow(), 1);
    EXPECT_FALSE(menu->GetRowWindow(0)->FindDescendant("BACKGROUND"_qs)->IsVisible());
    EXPECT_TRUE(menu->GetRowWindow(1)->FindDescendant("BACKGROUND"_qs)->IsVisible());
    menu->Close();
    Frames(2);
    EXPECT_EQ(GetDeviceChangeListeners().GetCount(), listed - 1) << "the entry leaves with the menu";
    // Gone: a later device change reaches nothing.
    input->SetPlayerDevice(1, qCTkInputSceneContext::DevicePad0, true);
    GetDeviceChangeListeners().Notify(DeviceChangeCode(true), 0);
    EXPECT_EQ(Menu(), nullptr);
}

TEST(TkPlayer2MenuPictures, EveryKindWithoutItsOwnPictureShowsTheXboxOnePad)
{
    using M = qCTkPlayer2MenuGs;
    const struct
    {
        const char* m_pKind;
        u32 m_uPicture;
    } cases[] = {{"KEYBOARD", M::Picture_Keyboard}, {"PAD_X360", M::Picture_XOne},   {"PAD_XONE", M::Picture_XOne},
                 {"XSERIES controller", M::Picture_XSeries}, {"PAD_DS3", M::Picture_Ps4}, {"PAD_DS4", M::Picture_Ps4},
                 {"PAD_DSS", M::Picture_Ps5},       {"PAD_SWITCH", M::Picture_XOne}, {"", M::Picture_XOne},
                 {nullptr, M::Picture_XOne}};
    for (const auto& c : cases)
        EXPECT_EQ(M::GetPictureForKind(c.m_pKind), c.m_uPicture) << (c.m_pKind ? c.m_pKind : "null");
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


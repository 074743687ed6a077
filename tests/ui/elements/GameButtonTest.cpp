/*
 * Drives game buttons by mouse, by code and by navigation, and checks the states they pass
 * through, the events and sounds they raise and what they draw. The main fixture puts one button
 * on a desktop and lets its event lists and actions append to a single log, so the order of
 * notifications can be compared as a whole. The drawing tests hand the button a recorder and
 * compare rectangles, texture coordinates and texts. Buttons made with new are ended with
 * CloseAndDelete; the sound test keeps its button on the stack.
 */
#include "ui/elements/GameButton.h"

#include "app/SettingsTestSupport.h"
#include "audio_video/audio/RecordingModuleTestSupport.h"
#include "audio_video/audio/SoundDesc.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/ElementDescTestSupport.h"
#include "ui/toolkit/UiDrawTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using qEventLog = std::vector<std::string>;

// Logs the state it is registered for, not the state the button is in. The log is only borrowed
// and has to be set before the action can run.
struct SRecordingAction : qIUIGameButtonAction
{
    qEventLog* m_pLog = nullptr;
    void Execute(qCUIGameButton*) override { m_pLog->push_back("action " + std::to_string(m_uTriggerState)); }
};

// The name is a template argument, so one body gives a separate function for each event list. It
// has to be a named array with static storage, because a string literal is not allowed as a
// template argument.
template <const char* TName>
void Record(qEventLog* log, const qCUIGameButton::SEvent&)
{
    log->push_back(TName);
}
void CountStateChange(int* count, qCUIGameButton*)
{
    ++*count;
}
constexpr char kActivated[] = "activated", kDeactivated[] = "deactivated", kHovered[] = "hovered",
               kStandard[] = "standard", kPressed[] = "pressed";

struct GameButtonTest : ::testing::Test
{
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pDesktop->SetSize(320, 180);
        m_pButton = new qCUIGameButton();
        m_pDesktop->AddChild(m_pButton);
        m_pButton->m_dActivated.ConnectFunction<&Record<kActivated>>(&m_vLog);
        m_pButton->m_dDeactivated.ConnectFunction<&Record<kDeactivated>>(&m_vLog);
        m_pButton->m_dHovered.ConnectFunction<&Record<kHovered>>(&m_vLog);
        m_pButton->m_dStandard.ConnectFunction<&Record<kStandard>>(&m_vLog);
        m_pButton->m_dPressed.ConnectFunction<&Record<kPressed>>(&m_vLog);
        for (u32 state : {1u, 3u})
        {
            m_aActions[state == 1 ? 0 : 1].m_pLog = &m_vLog;
            m_aActions[state == 1 ? 0 : 1].m_uTriggerState = state;
            m_pButton->AddAction(&m_aActions[state == 1 ? 0 : 1]);
        }
    }
    // The log and the actions are members, so they are still alive while the button that points to
    // them is closed here.
    void TearDown() override { m_pButton->CloseAndDelete(); }
    // A click takes two calls: (true, true, false) for the press and then (false, false, true) for
    // the release. The point is fixed at 5, 5, so the button needs a size that covers it.
    void Mouse(bool down, bool pressed, bool released)
    {
        qSUIMouseState state;
        state.m_aButtons[qSUIMouseState::Left].m_uHeld = down;
        state.m_aButtons[qSUIMouseState::Left].m_uPressed = pressed;
        state.m_aButtons[qSUIMouseState::Left].m_uReleased = released;
        m_pButton->OnMouse({5, 5}, state);
    }

    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCUIGameButton* m_pButton = nullptr;
    SRecordingAction m_aActions[2];
    qEventLog m_vLog;
};
} // namespace

TEST_F(GameButtonTest, APushButtonClickedWithTheMouseGoesActiveThenBackToHovered)
{
    m_pButton->m_iWidth = m_pButton->m_iHeight = 20;
    Mouse(false, false, false);
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Hovered);
    Mouse(true, true, false);
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Pressed);
    Mouse(false, false, true);
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Hovered);
    // The action for state 1 runs before the hovered list, but the action for state 3 runs after
    // the activated list. The release passes through Active within one call and falls back to
    // Hovered, as the cursor has not left the button; this return raises hovered again without
    // running the action for state 1 a second time.
    EXPECT_EQ(m_vLog, (qEventLog{"action 1", "hovered", "pressed", "activated", "action 3", "deactivated", "hovered"}));
    m_pButton->OnMouseLeave();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Standard);
}

TEST_F(GameButtonTest, ModesLocksAndDisabledAncestorsDecideWhatAPressDoes)
{
    struct SCase
    {
        const char* what;
        i32 mode;
        // May be null. It gets both the button and the desktop, so a case can change either one
        // before the first press.
        void (*setup)(qCUIGameButton&, qCUIDesktop&);
        i32 afterFirst, afterSecond;
    };
    // Switch goes Standard, Active, Standard over two presses. Push ends in Standard after each
    // press, the same result as a refusal, so this table alone cannot tell them apart; the log in
    // the mouse test shows that a push button does activate.
    const SCase cases[] = {
        {"select stays active", qSUIGameButtonMode::Select, nullptr, qSUIGameButtonState::Active,
         qSUIGameButtonState::Active},
        {"switch toggles", qSUIGameButtonMode::Switch, nullptr, qSUIGameButtonState::Active,
         qSUIGameButtonState::Standard},
        {"push returns", qSUIGameButtonMode::Push, nullptr, qSUIGameButtonState::Standard,
         qSUIGameButtonState::Standard},
        {"locked never activates", qSUIGameButtonMode::Select, [](qCUIGameButton& b, qCUIDesktop&) { b.SetLocked(true); },
         qSUIGameButtonState::Standard, qSUIGameButtonState::Standard},
        {"a disabled ancestor refuses", qSUIGameButtonMode::Select,
         [](qCUIGameButton&, qCUIDesktop& d) { d.SetEnabled(false); }, qSUIGameButtonState::Standard,
         qSUIGameButtonState::Standard},
        {"disabled refuses", qSUIGameButtonMode::Switch, [](qCUIGameButton& b, qCUIDesktop&) { b.Disable(); },
         qSUIGameButtonState::Disabled, qSUIGameButtonState::Disabled},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCUIGameButton* button = new qCUIGameButton();
        m_pDesktop->AddChild(button);
        button->SetMode(c.mode);
        if (c.setup)
            c.setup(*button, *m_pDesktop);
        button->Press();
        EXPECT_EQ(button->GetState(), c.afterFirst);
        button->Press();
        EXPECT_EQ(button->GetState(), c.afterSecond);
        // The desktop is shared by the cases, so one that disabled it must not affect the next.
        m_pDesktop->SetEnabled(true);
        button->CloseAndDelete();
    }
    // A push button may leave Active under a disabled ancestor.
    m_pButton->SetState(qSUIGameButtonState::Active);
    // Disabled only once the button is already Active: a disabled ancestor blocks activation but
    // not the way back.
    m_pDesktop->SetEnabled(false);
    m_pButton->SetState(qSUIGameButtonState::Standard);
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Standard);
    m_pDesktop->SetEnabled(true);
}

// The activate, refused and hover sounds play once each time, through the audio module.
using GameButtonSoundTest = SoundLibraryTest;
TEST_F(GameButtonSoundTest, StateChangesPlayTheirSounds)
{
    EnsureMetaStarted();
    qCSoundDesc activate, refused, hover;
    for (qCSoundDesc* sound : {&activate, &refused, &hover})
    {
        sound->m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
        sound->m_b2d = true;
        sound->LoadSound();
        ASSERT_NE(sound->GetSound(), nullptr);
    }
    // Declared after the sounds it points to, so it is destroyed before them. It plays them
    // without being on a desktop.
    qCUIGameButton button;
    button.m_pActivateSound = &activate;
    button.m_pRefusedSound = &refused;
    button.m_pHoverSound = &hover;
    button.SetMode(qSUIGameButtonMode::Select);
    button.SetFocused(true); // Hovered: the hover sound
    EXPECT_EQ(m_oModule.Count("PlaySound"), 1u);
    button.Press(); // Active: the activate sound
    EXPECT_EQ(m_oModule.Count("PlaySound"), 2u);
    button.Press(); // a selected button refuses
    EXPECT_EQ(m_oModule.Count("PlaySound"), 3u);
    EXPECT_EQ(m_oModule.Count("DetachSoundInstance"), 3u) << "each on an instance of its own";
}

TEST_F(GameButtonTest, FocusByCodeIsSilentAndANavigableDrivesTheButton)
{
    auto* zone = new qCUINavigableZone();
    m_pDesktop->AddChild(zone);
    auto* first = new qCUINavigable();
    auto* second = new qCUINavigable();
    zone->AddChild(first);
    zone->AddChild(second);
    zone->AddNavigable(first);
    zone->AddNavigable(second);
    zone->BuildColumn();
    zone->FocusFirst();
    auto* button = new qCUIGameButton();
    qEventLog events;
    button->m_dHovered.ConnectFunction<&Record<kHovered>>(&events);
    button->m_dActivated.ConnectFunction<&Record<kActivated>>(&events);
    // No navigable is passed to the button: it takes the one it sits in, so it becomes a child of
    // second before listening is switched on.
    second->AddChild(button);
    button->SetListenToNavigable(true);
    EXPECT_EQ(button->m_pNavigable, second);
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Standard);
    zone->MoveDown();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Hovered);
    second->Validate();
    // The first hovered comes from MoveDown. Validate adds activated and then hovered, since the
    // button falls back to Hovered while its navigable has the focus.
    EXPECT_EQ(events, (qEventLog{"hovered", "activated", "hovered"}));
    button->OnMouseLeave();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Hovered) << "its own mouse events are ignored";
    zone->MoveUp();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Standard);
    events.clear();
    // After MoveUp the focus is on first, so removing it hands the focus to second; the button
    // takes the look but raises no hovered event, unlike with MoveDown.
    zone->RemoveNavigable(first);
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Hovered) << "focus by code";
    EXPECT_TRUE(events.empty()) << "silently";
    second->SetEnabled(false);
    EXPECT_TRUE(button->IsDisabled());
    second->SetEnabled(true);
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Standard);
    zone->ClearNavigables();
    zone->CloseAndDelete();
}

// The silent changes take the look of a state and tell only the state-changed list: no sounds,
// lists or actions; the two going back leave any other state alone.
TEST_F(GameButtonTest, SilentChangesTakeTheLookOnly)
{
    int changes = 0;
    m_pButton->m_dStateChanged.ConnectFunction<&CountStateChange>(&changes);
    m_pButton->ActivateSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Active);
    m_pButton->UnhoverSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Active) << "not hovered: stays";
    m_pButton->DeactivateSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Standard);
    m_pButton->HoverSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Hovered);
    m_pButton->DeactivateSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Hovered) << "not active: stays";
    m_pButton->UnhoverSilently();
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Standard);
    EXPECT_TRUE(m_vLog.empty()) << "no lists, no actions";
    // Six calls but four changes: activate, deactivate, hover and unhover. The unhover while
    // Active and the deactivate while Hovered do not count.
    EXPECT_EQ(changes, 4);
}

TEST_F(GameButtonTest, SpriteSheetsLoopFromTheFrameAfterTheLoopFrame)
{
    qCTexture sheet;
    m_pButton->m_aBackground[qSUIGameButtonState::Hovered] = qCTexturePtr(&sheet);
    m_pButton->m_aBackground[qSUIGameButtonState::Standard] = qCTexturePtr(&sheet);
    // Four columns by two rows give frames 0 to 7. With loop frame 3 the sheet plays through once
    // and then repeats 4 to 7.
    for (qCUIGameButtonStateAnim& anim : m_pButton->m_aStateAnims)
    {
        anim.m_bSpriteSheet = true;
        anim.m_uColumns = 4;
        anim.m_uRows = 2;
        anim.m_fFps = 10.0f;
        anim.m_uLoopFrame = 3;
    }
    m_pButton->ApplyState(qSUIGameButtonState::Hovered, false);
    std::vector<u32> frames;
    for (int step = 0; step < 12; ++step)
    {
        // Read before advancing, so the list begins with frame 0; each step of 0.1 seconds at 10
        // frames a second moves one frame on.
        frames.push_back(m_pButton->m_oSprite.GetFrame());
        m_pButton->UpdateSprite(0.1f);
    }
    EXPECT_EQ(frames, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7}));
    // In play the root window's per-frame updates advance it.
    m_pButton->ApplyState(qSUIGameButtonState::Hovered, false);
    // 0.25 seconds at 10 frames a second is 2.5, cut down to frame 2.
    m_pDesktop->RunUpdates(0.25f);
    EXPECT_EQ(m_pButton->m_oSprite.GetFrame(), 2u);
    m_pButton->Disable();
    EXPECT_FALSE(m_pButton->m_oSprite.m_bPlaying) << "no disabled picture";
    m_pButton->Enable();
    EXPECT_EQ(m_pButton->m_oSprite.GetFrame(), 7u) << "enabling starts at the end";
    // The sheet is a local while the button lives until TearDown, so the two backgrounds and the
    // sprite's own pointer have to let go of it here.
    m_pButton->m_aBackground[qSUIGameButtonState::Hovered].Release();
    m_pButton->m_aBackground[qSUIGameButtonState::Standard].Release();
    m_pButton->m_oSprite.m_oTexture.Release();
}

namespace
{
struct GameButtonDrawTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
    void SetUp() override
    {
        MakeTestUiFont(m_oFont);
        m_pSheet = SizedUiTexture(m_aRefs[0], "ButtonSheet.png", 512, 128);
        m_pHover = SizedUiTexture(m_aRefs[1], "ButtonHover.png", 32, 32);
        m_pDesktop = m_oManager.CreateDesktop(nullptr, "Main");
        m_pButton = new qCUIGameButton();
        m_pDesktop->AddChild(m_pButton);
        m_pButton->SetPosition(0, 0);
        m_pButton->SetSize(200, 50);
        m_pButton->SetFont(qCFontPtr(&m_oFont));
        m_pButton->m_iFontSize = 16;
    }
    void TearDown() override { m_pButton->CloseAndDelete(); }

    void Draw(DrawRecorder& drawer)
    {
        // An origin away from zero shows that drawing is shifted by it: the button placed at 0, 0
        // is expected at 10, 20.
        drawer.m_oOrigin = {10, 20};
        m_pButton->DrawContent(drawer);
    }

    // Members are destroyed in reverse order, so the font, declared first, outlives the manager.
    qCFont m_oFont;
    qCTextureRef m_aRefs[2];
    qCTexturePtr m_pSheet, m_pHover;
    qCUIManager m_oManager;
    qCUIDesktop* m_pDesktop = nullptr;
    qCUIGameButton* m_pButton = nullptr;
};
} // namespace

TEST_F(GameButtonDrawTest, DrawsTheStatesPictureOverlayAndText)
{
    for (i32 state = 0; state < qSUIGameButtonState::Count; ++state)
        m_pButton->m_aBackground[state] = m_pSheet;
    m_pButton->m_aBackground[qSUIGameButtonState::Disabled].Release();
    m_pButton->m_aOverlay[qSUIGameButtonState::Hovered] = m_pHover;
    // Only the x offset is set: the overlay starts at 10 + 5 = 15 in x and stays at 20 in y.
    m_pButton->m_aiOverlayOffset[0] = 5;
    m_pButton->m_aiOverlaySize[0] = 30;
    m_pButton->m_aiOverlaySize[1] = 40;
    m_pButton->SetText("Play");
    m_pButton->m_aTextColor[qSUIGameButtonState::Pressed] = {1.0f, 0.0f, 0.0f, 1.0f};

    struct SCase
    {
        i32 state;
        size_t quads;
        f32 textRed;
    };
    // Pressed has no overlay of its own: it takes the hovered one; disabled has no picture at all.
    const SCase cases[] = {{qSUIGameButtonState::Standard, 1, 1.0f},
                           {qSUIGameButtonState::Hovered, 2, 1.0f},
                           {qSUIGameButtonState::Pressed, 2, 1.0f},
                           {qSUIGameButtonState::Disabled, 0, 1.0f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.state);
        m_pButton->ApplyState(c.state, true);
        DrawRecorder drawn;
        Draw(drawn);
        ASSERT_EQ(drawn.quads.size(), c.quads);
        if (c.quads > 0)
        {
            EXPECT_EQ(drawn.quads[0].rect, (qSUIRect{10, 20, 200, 50}));
            EXPECT_FLOAT_EQ(drawn.quads[0].uv[2][0], 1.0f) << "the whole picture";
        }
        if (c.quads > 1)
        {
            EXPECT_EQ(drawn.quads[1].rect, (qSUIRect{15, 20, 30, 40})) << "the overlay at its offset and size";
        }
        ASSERT_EQ(drawn.texts.size(), 1u) << "the text even without a picture";
        EXPECT_EQ(drawn.texts[0].text, "Play");
        EXPECT_FLOAT_EQ(drawn.texts[0].colour.m_fG, c.state == qSUIGameButtonState::Pressed ? 0.0f : 1.0f);
    }
}

TEST_F(GameButtonDrawTest, SpriteCellsAndTextFitting)
{
    m_pButton->m_aBackground[0] = m_pSheet;
    qCUIGameButton::SSprite& sprite = m_pButton->m_oSprite;
    sprite.m_bPlaying = true;
    sprite.m_uColumns = 4;
    sprite.m_uRows = 2;
    sprite.m_uLast = 7;
    sprite.m_fFps = 10.0f;
    // 0.55 * 10 = 5.5 gives frame 5, half a frame away from the boundary where rounding could
    // decide. The column is 5 % 4 = 1 and the row 5 / 4 = 1, so u runs from 0.25 to 0.5 and v from
    // 0.5 to 1.
    sprite.m_fTime = 0.55f;
    DrawRecorder drawn;
    Draw(drawn);
    ASSERT_EQ(drawn.quads.size(), 1u);
    // Frame 5: column 1, row 1 of 128 x 64 cells.
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[0][0], 0.25f);
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[0][1], 0.5f);
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[2][0], 0.5f);
    EXPECT_FLOAT_EQ(drawn.quads[0].uv[2][1], 1.0f);
    sprite.m_fFps = 0.0f;
    DrawRecorder still;
    Draw(still);
    EXPECT_TRUE(still.quads.empty()) << "a sprite without a rate draws nothing";

    // "Play" is 40 pixels wide at scale 1 in a 200-pixel box.
    m_pButton->SetText("Play");
    // Modes 1 and 4 scale the text to the box width, 200 / 40 = 5, while 0 and 2 leave this text
    // at scale 1. The sprite still has no rate here, and the text is drawn all the same.
    struct SCase
    {
        u32 fit;
        bool upper;
        f32 size;
        const char* text;
    };
    const SCase cases[] = {{0, false, 1.0f, "Play"}, {1, false, 5.0f, "Play"}, {2, false, 1.0f, "Play"},
                           {4, true, 5.0f, "PLAY"}};
    for (const SCase& c : cases)
    {
        m_pButton->m_uFitMode = c.fit;
        m_pButton->m_bUpperCase = c.upper;
        DrawRecorder text;
        Draw(text);
        ASSERT_EQ(text.texts.size(), 1u);
        EXPECT_FLOAT_EQ(text.texts[0].size, c.size) << c.fit;
        EXPECT_EQ(text.texts[0].text, c.text);
    }
}

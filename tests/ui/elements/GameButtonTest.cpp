#include "ui/elements/GameButton.h"

#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using qEventLog = std::vector<std::string>;

struct SRecordingAction : qIUIGameButtonAction
{
    qEventLog* m_pLog = nullptr;
    void Execute(qCUIGameButton*) override { m_pLog->push_back("action " + std::to_string(m_uTriggerState)); }
};

template <const char* TName>
void Record(qEventLog* log, const qCUIGameButton::SEvent&)
{
    log->push_back(TName);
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
    void TearDown() override { m_pButton->CloseAndDelete(); }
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
        void (*setup)(qCUIGameButton&, qCUIDesktop&);
        i32 afterFirst, afterSecond;
    };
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
        m_pDesktop->SetEnabled(true);
        button->CloseAndDelete();
    }
    // A push button may leave Active under a disabled ancestor.
    m_pButton->SetState(qSUIGameButtonState::Active);
    m_pDesktop->SetEnabled(false);
    m_pButton->SetState(qSUIGameButtonState::Standard);
    EXPECT_EQ(m_pButton->GetState(), qSUIGameButtonState::Standard);
    m_pDesktop->SetEnabled(true);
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
    second->AddChild(button);
    button->SetListenToNavigable(true);
    EXPECT_EQ(button->m_pNavigable, second);
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Standard);
    zone->MoveDown();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Hovered);
    second->Validate();
    EXPECT_EQ(events, (qEventLog{"hovered", "activated", "hovered"}));
    button->OnMouseLeave();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Hovered) << "its own mouse events are ignored";
    zone->MoveUp();
    EXPECT_EQ(button->GetState(), qSUIGameButtonState::Standard);
    events.clear();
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

TEST_F(GameButtonTest, SpriteSheetsLoopFromTheFrameAfterTheLoopFrame)
{
    qCTexture sheet;
    m_pButton->m_aBackground[qSUIGameButtonState::Hovered] = qCTexturePtr(&sheet);
    m_pButton->m_aBackground[qSUIGameButtonState::Standard] = qCTexturePtr(&sheet);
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
        frames.push_back(m_pButton->m_oSprite.GetFrame());
        m_pButton->UpdateSprite(0.1f);
    }
    EXPECT_EQ(frames, (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7}));
    m_pButton->Disable();
    EXPECT_FALSE(m_pButton->m_oSprite.m_bPlaying) << "no disabled picture";
    m_pButton->Enable();
    EXPECT_EQ(m_pButton->m_oSprite.GetFrame(), 7u) << "enabling starts at the end";
    m_pButton->m_aBackground[qSUIGameButtonState::Hovered].Release();
    m_pButton->m_aBackground[qSUIGameButtonState::Standard].Release();
    m_pButton->m_oSprite.m_oTexture.Release();
}

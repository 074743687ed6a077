/*
 * Drives the root state of a console-style game frame by frame, from the intros through the save
 * warning and the engagement to the engaged phase, and through lost pads and profiles. A derived
 * root replaces the platform queries with plain members and records the hooks it receives, while
 * small named states stand in for intros, menus and games. Those states append to one shared event
 * string, which the fixture clears before it pushes a new root. Closing or opening a state takes
 * effect in later updates, so the tests run frames between an action and its check.
 */
#include "ui/game_states/ConsolesRootGs.h"

#include "EngineStatesTestSupport.h"
#include "game_objects/GameInputAtlas.h"
#include "input/PadManager.h"
#include "ui/game_states/ModalMessageGs.h"

#include <string>

namespace
{
// Shared by every state of the test; "+A-A+B" reads as A entered, A left, B entered.
std::string s_Events;

// Closes itself when told; records its entering and leaving.
class qCTestIntroGs : public qIGameState
{
public:
    explicit qCTestIntroGs(char name) : m_cName(name) {}
    void Enter(const qSTime& time) override
    {
        qIGameState::Enter(time);
        s_Events += std::string("+") + m_cName;
    }
    void Leave(const qSTime& time) override
    {
        s_Events += std::string("-") + m_cName;
        qIGameState::Leave(time);
    }
    char m_cName;
};

class qCTestRootGs : public qCConsolesRootGs
{
public:
    void OnEngaged(const qSTime&) override
    {
        // Counted so that a test can tell one engagement from none or a repeated one. The menu is
        // only set as pending here, so it reaches the stack in a later frame.
        ++m_uEngaged;
        if (m_bOpenMenu)
            SetPendingChild(new qCTestIntroGs('M'));
    }
    void OnWaitForEngagement(bool afterIntros) override { m_sWaits += afterIntros ? "I" : "R"; }
    u32 GetDetectedPadCount() const override { return m_uPads; }
    bool HasMainPad() const override { return true; }
    void UpdateSaves(const qSTime&) override {}
    void OnEngagementModalCreated(qCEngagementGs* state) override { m_pModal = state; }

    u32 m_uEngaged = 0;
    std::string m_sWaits;
    bool m_bOpenMenu = true;
    // With the default of 0, a lost pad leaves no other one and the message opens; a test raises
    // it to suppress the message.
    u32 m_uPads = 0;
    // Not owned; filled by the hook when the root creates a modal engagement.
    qCEngagementGs* m_pModal = nullptr;
};

class ConsolesRootTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        EngineStatesTest::SetUp();
        s_Events.clear();
        root = new qCTestRootGs();
        stack.Push(time, root);
    }
    // The top state when it is an intro of that name.
    char Top() const
    {
        // Any other state on top, such as the root or an engagement, fails the cast and gives '-'.
        auto* intro = dynamic_cast<qCTestIntroGs*>(stack.GetTop());
        return intro ? intro->m_cName : '-';
    }
    qCTestRootGs* root = nullptr;
};
} // namespace

TEST_F(ConsolesRootTest, IntrosRunOneAtATimeInOrderThenTheSaveWarningThenTheEngagement)
{
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_Start));
    EXPECT_EQ(root->GetMainPadIndex(), 1u);
    EXPECT_EQ(qCInputPadManager::Get().GetRequestedPadCount(), 1u) << "the pad driver's main pad index";
    const char* const names[] = {"WaitReadyForIntros", "Intros", "WarnSave", "WaitReadyForEngage", "Engagement", "Engaged"};
    // The table is indexed by the phase's number, so inserting or reordering phases must be
    // matched here.
    for (u32 phase = 0; phase < 6; ++phase)
        EXPECT_STREQ(qCConsolesRootGs::GetPhaseName(phase), names[phase]);
    root->GetIntroQueue().Append(new qCTestIntroGs('A'));
    root->GetIntroQueue().Append(new qCTestIntroGs('B'));
    root->SetWarnSaveState(new qCTestIntroGs('W'));
    root->StartIntros();
    Frame();
    EXPECT_EQ(s_Events, "+A");
    Frames(3);
    EXPECT_EQ(Top(), 'A') << "the next intro waits for this one";
    stack.GetTop()->Close();
    Frame();
    // A leaves and B enters within these two frames; the event string shows that A is gone before
    // B comes.
    Frame();
    EXPECT_EQ(s_Events, "+A-A+B");
    stack.GetTop()->Close();
    Frames(2);
    EXPECT_EQ(Top(), 'W');
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_WarnSave));
    stack.GetTop()->Close();
    Frames(2);
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_WaitReadyForEngage));
    // A single letter: the wait hook ran once, though several frames may pass in that phase.
    EXPECT_EQ(root->m_sWaits, "I");
    Frames(3);
    EXPECT_EQ(stack.GetCount(), 1u) << "no engagement before the ready flag";

    root->SetReadyForEngagement();
    Frames(2);
    ASSERT_NE(root->GetEngagementState(), nullptr);
    EXPECT_EQ(stack.GetTop(), root->GetEngagementState());
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_Engagement));
    Tap(kScanReturn);
    EXPECT_EQ(root->m_uEngaged, 1u);
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_Engaged));
    // The root drops its pointer as soon as the engagement ends, while the menu is still pending
    // until the next frame.
    EXPECT_EQ(root->GetEngagementState(), nullptr);
    Frame();
    EXPECT_EQ(Top(), 'M') << "the game's menu takes over";

    // The game's last menu popping back to the engaged root closes the root: the stack empties.
    stack.GetTop()->Close();
    Frames(2);
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(ConsolesRootTest, AnEmptyQueueReachesTheWaitWithinTwoUpdatesAndSkippingStillEngages)
{
    // Without a menu the engaged root stays alone on the stack, which the count of 1 below relies
    // on.
    root->m_bOpenMenu = false;
    root->StartIntros();
    Frames(2);
    EXPECT_EQ(root->GetPhase(), u32(qCConsolesRootGs::Phase_WaitReadyForEngage));
    EXPECT_EQ(root->m_sWaits, "I");
    root->SetSkipEngagement(true);
    root->SetReadyForEngagement();
    Frames(3);
    // Skipping the screen must not skip the hook: the game is still told once that it is engaged.
    EXPECT_EQ(root->m_uEngaged, 1u);
    EXPECT_EQ(stack.GetCount(), 1u);

    // Back to the engagement from the engaged phase: the child closes, a new engagement comes.
    stack.Push(time, new qCTestIntroGs('G'));
    root->ReturnToEngagement();
    // The R is there before any frame has run, so the hook is called within ReturnToEngagement
    // itself. The ready flag isn't set again, yet the new engagement comes.
    EXPECT_EQ(root->m_sWaits, "IR");
    Frames(3);
    EXPECT_NE(root->GetEngagementState(), nullptr);
    EXPECT_EQ(stack.GetCount(), 2u);
}

// A lost main pad opens one OK message over everything; a second notice opens nothing; the pad
// coming back does not answer it. A lost profile closes what stands above the root.
TEST_F(ConsolesRootTest, LostPadsAndProfilesOpenOneMessage)
{
    stack.Push(time, new qCTestIntroGs('G'));
    // {1, 0} reports the main pad lost, {0, 1} below its return.
    root->OnPadStatus({1, 0});
    qCModalSystemMessageGs* message = root->GetPadMessage();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(stack.GetTop(), message);
    EXPECT_EQ(message->m_uKind, u32(qCModalSystemMessageGs::Kind_OkOnly));
    // No pad texts were set, so the message falls back to its default title.
    EXPECT_EQ(message->m_sTitle, qCTString<>("Pad disco title not set"));
    root->OnPadStatus({1, 0});
    // The root, G and one message: the second notice added nothing.
    EXPECT_EQ(stack.GetCount(), 3u);
    // The pad coming back answers nothing; the player's OK does, and the prompts take the
    // glyphs of the device in use.
    qCGameInputAtlasManager::OnInitHook(true);
    qCGameInputAtlasManager* atlases = qCGameInputAtlasManager::GetInstance();
    ASSERT_NE(atlases, nullptr);
    qCGameInputAtlas* keyboard = atlases->CreateAtlas();
    atlases->SetKeyboardAtlas(keyboard);
    atlases->SetKeyboardMode(true);
    root->OnPadStatus({0, 1});
    Frames(2);
    EXPECT_EQ(root->GetPadMessage(), message);
    message->Confirm();
    Frames(2);
    EXPECT_EQ(root->GetPadMessage(), nullptr);
    EXPECT_EQ(Top(), 'G');
    EXPECT_EQ(atlases->GetCurrentAtlas(), keyboard);
    // Ends what the hook's call with true began, so that the atlas manager doesn't stay for other
    // tests.
    qCGameInputAtlasManager::OnInitHook(false);

    // Another pad still there: nothing opens.
    root->m_uPads = 2;
    root->OnPadStatus({1, 0});
    EXPECT_EQ(root->GetPadMessage(), nullptr);

    root->SetProfileDisconnectedTexts("Profile", "Gone");
    root->ShowProfileDisconnected();
    ASSERT_NE(root->GetProfileMessage(), nullptr);
    EXPECT_EQ(root->GetProfileMessage()->m_sMessage, qCTString<>("Gone"));
    root->GetProfileMessage()->Confirm();
    // Confirming removes the message first; G, which nobody closed, needs further frames to go.
    Frames(5);
    EXPECT_EQ(stack.GetCount(), 1u) << "the message and the states above the root left";
    EXPECT_EQ(root->GetProfileMessage(), nullptr);
}

// The modal press-any-key screen goes over whatever is on top, with the modal description.
TEST_F(ConsolesRootTest, TheModalEngagementGoesOverTheTopStateWithItsOwnDescription)
{
    auto* game = new qCTestIntroGs('G');
    stack.Push(time, game);
    qSEngagementDesc modal;
    modal.m_bShowBack = true;
    root->SetEngagementModalDesc(modal);
    root->PushEngagementModal(time);
    ASSERT_NE(root->m_pModal, nullptr);
    // The modal hangs on the top state as its pending child and is on the stack only after the
    // next frame.
    EXPECT_EQ(game->GetPendingChild(), root->m_pModal);
    EXPECT_TRUE(root->m_pModal->m_oDesc.m_bShowBack);
    Frame();
    EXPECT_EQ(stack.GetTop(), root->m_pModal);
    EXPECT_EQ(root->GetEngagementState(), nullptr) << "not the root's own engagement";
    Tap(kScanSpace);
    EXPECT_EQ(Top(), 'G');
    // Answering the modal returns to G without calling the root's engaged hook.
    EXPECT_EQ(root->m_uEngaged, 0u);
}

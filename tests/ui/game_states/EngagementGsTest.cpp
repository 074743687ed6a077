/*
 * Exercises the press-any-key state: which input ends it, what it reports on leaving, how its
 * prompt blinks and how its screen is filled, hidden and laid out. The fixture keeps a bottom
 * state on the stack, so a count of 1 means that the engagement has left. States are pushed either
 * without a screen, to test input alone, or with a description naming a level that the test has
 * written beforehand. Leave delegates carry results out into variables of the test or fixture.
 */
#include "ui/game_states/EngagementGs.h"

#include "EngineStatesTestSupport.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>
#include <numbers>

namespace
{
void CountLeave(u32* count, qCEngagementGs*)
{
    ++*count;
}
// Reads the flag during the leave call, so the test needn't touch the state after it has left the
// stack.
void ReadBackedOut(bool* out, qCEngagementGs* state)
{
    *out = state->IsBackedOut();
}

class EngagementTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        EngineStatesTest::SetUp();
        PushBottom();
    }
    qCEngagementGs* Push(bool withScreen)
    {
        auto* state = new qCEngagementGs();
        // Without this the description stays at its default and the input can be tested with no
        // level written.
        if (withScreen)
            state->m_oDesc = qSEngagementDesc(&scene, desktop, LevelPath("Engage.level.ot"), {0, 0, 1000, 500});
        // Bound before the push, so no leaving can be missed.
        state->m_dOnLeave =
            qCTDelegate<void(qCEngagementGs*)>::FromFunction<&CountLeave>(&left);
        stack.Push(time, state);
        return state;
    }
    u32 left = 0;
};
} // namespace

TEST_F(EngagementTest, OnlyANewPressEngagesAndLeavingLocksInputForTwoFrames)
{
    // The key goes down a frame before the state is entered; only its release and a new press
    // could engage.
    RecordPlatformScancode(kScanSpace, true); // held from before
    Frame();
    qCEngagementGs* state = Push(false);
    Frames(3);
    EXPECT_EQ(stack.GetTop(), state) << "a key held since before does not count";
    RecordPlatformScancode(kScanSpace, false);
    Frame();
    RecordPlatformMouseButton(1, true);
    Frame();
    RecordPlatformMouseButton(1, false);
    EXPECT_EQ(stack.GetCount(), 1u) << "a new mouse press engages";
    EXPECT_EQ(left, 1u);
    // Checked right after leaving, before a further frame can count the lock down.
    EXPECT_EQ(input->GetInputBlockCounter(), qCEngagementGs::kInputLockFrames);

    // The skip flag leaves at once, even during the delay.
    state = new qCEngagementGs();
    state->m_bSkip = true;
    // Ten seconds would far outlast the single frame below, so only the skip flag can end the
    // state.
    state->m_fDelay = 10.0f;
    stack.Push(time, state);
    Frame();
    EXPECT_EQ(stack.GetCount(), 1u);

    // The back action, while registered, backs out.
    state = Push(false);
    bool backedOut = false;
    // Replaces the counting delegate that Push bound; the pointed-to flag is a local and must
    // outlive the state.
    state->m_dOnLeave = qCTDelegate<void(qCEngagementGs*)>::FromFunction<&ReadBackedOut>(&backedOut);
    state->GetBackAction().SetKey(0, qSInputKeyCode::Backspace, 0);
    // Registering comes after the key is set and before the tap; an unregistered action would not
    // back out.
    state->GetBackAction().Register();
    Frames(2);
    Tap(42); // Backspace
    EXPECT_EQ(stack.GetCount(), 1u);
    EXPECT_TRUE(backedOut);
}

// The PC frame's prompt blinks between 0 and 1 with a period of pi seconds; the console frames are
// hidden; without the PC frame nothing blinks.
TEST_F(EngagementTest, ThePromptBlinksAndConsoleFramesHide)
{
    // The three values fit (1 + cos(phase)) / 2, which repeats every 2 pi of phase. The phase runs
    // at 2 per second, hence the period of pi seconds.
    EXPECT_FLOAT_EQ(qCEngagementGs::BlinkAlpha(0.0f), 1.0f);
    EXPECT_NEAR(qCEngagementGs::BlinkAlpha(std::numbers::pi_v<f32> / 2.0f), 0.5f, 1e-6f);
    EXPECT_NEAR(qCEngagementGs::BlinkAlpha(std::numbers::pi_v<f32>), 0.0f, 1e-6f);
    WriteScreen("Engage.level.ot", [](qC2dElementDesc& root) {
        root.AddChild(Desc("ENGAGEMENT_FRAME", 0.0f, 0.0f, 1.0f, 1.0f));
        root.AddChild(Desc("XONE_FRAME", 0.0f, 0.0f, 0.2f, 0.2f));
        qC2dElementDesc* pc = Desc("PC_FRAME", 0.0f, 0.5f, 1.0f, 0.5f);
        pc->AddChild(Label("PRESS_START_LABEL", 0.0f, 0.0f, 1.0f, 1.0f));
        root.AddChild(pc);
    });
    WriteScreen("NoPc.level.ot", [](qC2dElementDesc& root) { root.AddChild(Desc("ENGAGEMENT_FRAME", 0, 0, 1, 1)); });
    Open();
    qCEngagementGs* state = Push(true);
    ASSERT_NE(state->GetWindow(), nullptr);
    EXPECT_FALSE(state->GetWindow()->FindDescendant(qCTString<>("XONE_FRAME"))->IsVisible());
    qCUILabel* prompt = state->GetPromptLabel();
    ASSERT_NE(prompt, nullptr);
    // Alpha over the four frames goes 0.5, 0, 0.5, 1; the third value, on the way up, isn't
    // checked.
    const f32 dt = std::numbers::pi_v<f32> / 4.0f; // the phase moves by pi/2 per frame
    Frame(dt);
    EXPECT_NEAR(prompt->m_cTextColor.m_fA, 0.5f, 1e-5f);
    Frame(dt);
    EXPECT_NEAR(prompt->m_cTextColor.m_fA, 0.0f, 1e-5f);
    Frame(dt);
    Frame(dt);
    EXPECT_NEAR(prompt->m_cTextColor.m_fA, 1.0f, 1e-5f) << "a period of pi seconds";
    Tap(kScanA);
    EXPECT_EQ(stack.GetCount(), 1u);
    // Leaving also takes the screen's window off the desktop.
    EXPECT_EQ(desktop->FindDescendant(qCTString<>("Engage.level.ot")), nullptr);

    // Built by hand because Push names the other level.
    state = new qCEngagementGs();
    state->m_oDesc = qSEngagementDesc(&scene, desktop, LevelPath("NoPc.level.ot"), {0, 0, 1000, 500});
    stack.Push(time, state);
    EXPECT_NE(state->GetWindow(), nullptr);
    EXPECT_EQ(state->GetPromptLabel(), nullptr);
    Frames(2);
    // Compared exactly: without a prompt the phase must not advance at all, even over two frames.
    EXPECT_EQ(state->GetBlinkPhase(), 0.0f);
}

// The prompt label shows its own text; the back label takes the back sentence's text only when the
// sentence is valid (here its text is not resolved: no placeholder is written).
TEST_F(EngagementTest, TheLabelsKeepTheirTextsUnlessTheBackSentenceIsValid)
{
    WriteScreen("Labels.level.ot", [](qC2dElementDesc& root) {
        root.AddChild(Label("BACK", 0.0f, 0.0f, 1.0f, 0.2f));
        qC2dElementDesc* pc = Desc("PC_FRAME", 0.0f, 0.5f, 1.0f, 0.5f);
        pc->AddChild(Label("PRESS_START_LABEL", 0.0f, 0.0f, 1.0f, 1.0f));
        root.AddChild(pc);
    });
    Open();
    auto* state = new qCEngagementGs();
    state->m_oDesc = qSEngagementDesc(&scene, desktop, LevelPath("Labels.level.ot"), {0, 0, 1000, 500});
    state->m_oDesc.m_bShowBack = true;
    for (qCLocalSentence* sentence : {&state->m_oDesc.m_oPrompt, &state->m_oDesc.m_oBack})
    {
        sentence->Set("Texts"_qs, "Menu.csv"_qs, "PLAY"_qs);
        // The index is filled in by hand without a lookup, so the sentence has a path but no text
        // behind it.
        sentence->m_iIndex = 0;
    }
    stack.Push(time, state);
    ASSERT_NE(state->GetPromptLabel(), nullptr);
    EXPECT_TRUE(state->GetPromptLabel()->GetText().IsEmpty());
    auto* back = static_cast<qCUILabel*>(state->GetWindow()->FindDescendant(qCTString<>("BACK")));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetText().IsEmpty());
    // Showing the back label depends on m_bShowBack, not on whether it has a text.
    EXPECT_TRUE(back->IsVisible());
}

TEST(EngagementDesc, IsValidWithASceneAParentALevelOutsideTheDefaultArchiveAndARect)
{
    qCGameScene scene;
    qCUIWindow parent;
    const qSResourcePath level("Ui"_qs, "Engage.level.ot"_qs);
    // The one complete description; each line below spoils a single part of it, so a failure names
    // the condition that broke.
    EXPECT_TRUE(qSEngagementDesc(&scene, &parent, level, {0, 0, 10, 10}).IsValid());
    EXPECT_FALSE(qSEngagementDesc(nullptr, &parent, level, {0, 0, 10, 10}).IsValid());
    EXPECT_FALSE(qSEngagementDesc(&scene, nullptr, level, {0, 0, 10, 10}).IsValid());
    EXPECT_FALSE(qSEngagementDesc(&scene, &parent, qSResourcePath(">DEFARCHIVE"_qs, "x"_qs), {0, 0, 10, 10}).IsValid());
    // An empty rectangle gives the screen no area.
    EXPECT_FALSE(qSEngagementDesc(&scene, &parent, level, {}).IsValid());
}

// After a resize of the game UI desktop the screen is laid out against its new main area.
namespace
{
void CountMove(u32* moves, qSUIWindowEvent&)
{
    ++*moves;
}
} // namespace

TEST_F(EngagementTest, AResizedDesktopLaysTheScreenOutAgain)
{
    WriteScreen("Engage.level.ot", [](qC2dElementDesc& root) { root.AddChild(Desc("ENGAGEMENT_FRAME", 0, 0, 0.5f, 0.5f)); });
    Open();
    qCGameUiDesktop* ui = qCGameUiDesktop::Create(desktop);
    ASSERT_EQ(FindGameUiDesktop(), ui);
    auto* state = new qCEngagementGs();
    state->m_oDesc = qSEngagementDesc(&scene, ui->GetMainWindow(), LevelPath("Engage.level.ot"), ui->GetMainRect());
    stack.Push(time, state);
    // A missing window becomes a null frame, so the assertion below reports it instead of the call
    // crashing.
    qCUIWindow* frame = state->GetWindow() ? state->GetWindow()->FindChild(qCTString<>("ENGAGEMENT_FRAME")) : nullptr;
    ASSERT_NE(frame, nullptr);
    const i32 before = frame->m_iWidth;
    // The window and each descendant hear once that they moved.
    u32 moves = 0;
    // Hooked up after the push, so the first layout isn't counted, only the moves caused by the
    // resize.
    frame->m_dMoved = qCTDelegate<void(qSUIWindowEvent&)>::FromFunction<&CountMove>(&moves);
    desktop->SetSize(500, 500);
    // The frame was written with a relative width of 0.5, so it must be half of the new main area,
    // rounded down.
    EXPECT_EQ(frame->m_iWidth, ui->GetMainRect().m_iWidth / 2);
    // Guards the check above, which would also hold if the resize had left the main area as it
    // was.
    EXPECT_NE(frame->m_iWidth, before);
    EXPECT_EQ(moves, 1u);
    // Popped while the local counter that the frame's delegate points to still exists.
    stack.Pop(time);
}

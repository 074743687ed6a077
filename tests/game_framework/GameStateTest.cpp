/*
 * Drives a qCGameStateStack with states that append their hook calls to gEvents, then compares
 * that log with the exact order expected. A case pushes states, calls Update, Pop or PopAll, and
 * drains the log with Take(), so a comparison covers what happened since the drain before it.
 * States are made with new and handed to the stack, which deletes them, so a raw pointer kept by a
 * case is good only until its state is popped. The hooks m_fnOnEnter and m_fnOnUpdate let a case
 * change the stack from inside a running call.
 */
#include "game_framework/GameState.h"

#include "kernel/system/Cursor.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gEvents;

// Records every operation as "<name>.<operation>"; hooks let a case act from inside one.
class qCRecordingState : public qIGameState
{
public:
    explicit qCRecordingState(std::string name, ECursorMode cursor = CursorKeep) : m_sName(std::move(name))
    {
        // Set in the body because the member belongs to qIGameState, and an initializer list can't
        // name an inherited member.
        m_eCursorMode = cursor;
    }
    // The destructor body runs before m_sName is destroyed, so the name can still be logged here.
    ~qCRecordingState() override { Note("deleted"); }

    void Enter(const qSTime&) override
    {
        // Noted before the hook runs, so that "a.Enter" stands ahead of whatever the hook causes.
        // An empty hook is skipped, since calling an empty std::function throws.
        Note("Enter");
        if (m_fnOnEnter)
            m_fnOnEnter(*this);
    }
    void Leave(const qSTime&) override { Note("Leave"); }
    void OnChildPush(const qSTime&, qIGameState*) override { Note("OnChildPush"); }
    void OnCovered(const qSTime&) override { Note("OnCovered"); }
    void OnUncovering(const qSTime&) override { Note("OnUncovering"); }
    void OnUncovered(const qSTime&) override { Note("OnUncovered"); }
    // Activate and Deactivate pass the call on to qIGameState, unlike the other hooks here, which
    // replace the base version; the cases also check IsActive() and the cursor.
    void Activate(const qSTime& time) override
    {
        Note("Activate");
        qIGameState::Activate(time);
    }
    void Deactivate(const qSTime& time) override
    {
        Note("Deactivate");
        qIGameState::Deactivate(time);
    }
    void Update(const qSTime&) override
    {
        Note("Update");
        if (m_fnOnUpdate)
            m_fnOnUpdate(*this);
    }

    std::function<void(qCRecordingState&)> m_fnOnEnter;
    std::function<void(qCRecordingState&)> m_fnOnUpdate;

private:
    void Note(const char* what) { gEvents.push_back(m_sName + "." + what); }
    std::string m_sName;
};

// A reflected state class, as the game's root state is.
class qCTestRootState : public qCRecordingState
{
    Q_META_CLASS(qCTestRootState, 0x7E5A6001u)

public:
    qCTestRootState() : qCRecordingState("root") {}
};

class GameStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The log is global and some cases end without draining it, so what they left behind is
        // dropped here.
        gEvents.clear();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        // The swap with an empty vector returns the log and clears it in one step.
        out.swap(gEvents);
        return out;
    }
    using V = std::vector<std::string>;
    qSTime m_oTime{0.016f, 1.0f};
    qCGameStateStack m_oStack;
};
} // namespace

TEST_F(GameStateTest, PushAndPopLinkActivateAndDestroyStates)
{
    auto* a = new qCRecordingState("a");
    m_oStack.Push(m_oTime, a);
    EXPECT_EQ(Take(), (V{"a.Enter", "a.Activate"}));
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_TRUE(a->IsActive());

    auto* b = new qCRecordingState("b");
    m_oStack.Push(m_oTime, b);
    // The covered state hears its three hooks before the new one is entered, so a is already
    // inactive when b.Enter runs.
    EXPECT_EQ(Take(), (V{"a.OnChildPush", "a.Deactivate", "a.OnCovered", "b.Enter", "b.Activate"}));
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_EQ(a->GetChild(), b);
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(m_oStack.GetTop(), b);

    m_oStack.Pop(m_oTime);
    // On the way back a is told first, with OnUncovering, while b is still alive; a becomes active
    // only after b is deleted. From here on the pointer b is dangling.
    EXPECT_EQ(Take(), (V{"a.OnUncovering", "b.Deactivate", "b.Leave", "b.deleted", "a.Activate", "a.OnUncovered"}));
    EXPECT_EQ(a->GetChild(), nullptr);
    EXPECT_TRUE(a->IsActive());

    m_oStack.PopAll(m_oTime);
    EXPECT_EQ(Take(), (V{"a.Deactivate", "a.Leave", "a.deleted"}));
    m_oStack.PopAll(m_oTime); // empty: nothing
    m_oStack.Pop(m_oTime);
    EXPECT_TRUE(Take().empty());
}

TEST_F(GameStateTest, AStateWhoseEnterPushesAnotherStaysCoveredAndInactive)
{
    auto* a = new qCRecordingState("a");
    // The nested push happens while a is still inside Enter and not yet active. That is why the
    // log below has no a.Deactivate, and the outer push must not activate a once Enter returns.
    a->m_fnOnEnter = [this](qCRecordingState&) { m_oStack.Push(m_oTime, new qCRecordingState("b")); };
    m_oStack.Push(m_oTime, a);
    EXPECT_EQ(Take(), (V{"a.Enter", "a.OnChildPush", "a.OnCovered", "b.Enter", "b.Activate"}));
    EXPECT_FALSE(a->IsActive());
    EXPECT_EQ(m_oStack.GetCount(), 2u);
}

TEST_F(GameStateTest, AClosedStateIsEnteredLeftAndDestroyedWithinItsPush)
{
    m_oStack.Push(m_oTime, new qCRecordingState("root"));
    Take();
    auto* closed = new qCRecordingState("c");
    // Closed before it is pushed, so the state is entered but not activated: the log has c.Leave
    // without c.Deactivate. The root still goes through a full cover and uncover.
    closed->Close();
    m_oStack.Push(m_oTime, closed);
    EXPECT_EQ(Take(), (V{"root.OnChildPush", "root.Deactivate", "root.OnCovered", "c.Enter", "root.OnUncovering",
                         "c.Leave", "c.deleted", "root.Activate", "root.OnUncovered"}));
    EXPECT_EQ(m_oStack.GetCount(), 1u);
}

TEST_F(GameStateTest, ClosingTheSecondOfFourPopsTheTopThreeInOneWalk)
{
    qCRecordingState* states[4];
    const char* names[4] = {"s1", "s2", "s3", "s4"};
    for (int i = 0; i < 4; ++i)
        m_oStack.Push(m_oTime, states[i] = new qCRecordingState(names[i]));
    // Closing s2 takes down what lies above it as well: s4 and s3 leave first although neither was
    // closed itself.
    states[1]->Close();
    Take();
    m_oStack.Update(m_oTime);
    std::vector<std::string> leaves, firstState;
    for (const std::string& e : Take())
    {
        if (e.find(".Leave") != std::string::npos)
            leaves.push_back(e);
        // rfind with position 0 tests whether the entry starts with "s1.". Updates are filtered
        // out, so the list shows that s1 is uncovered once for the whole walk, not once for each
        // of the three pops.
        if (e.rfind("s1.", 0) == 0 && e != "s1.Update")
            firstState.push_back(e);
    }
    EXPECT_EQ(leaves, (V{"s4.Leave", "s3.Leave", "s2.Leave"}));
    EXPECT_EQ(firstState, (V{"s1.OnUncovering", "s1.Activate", "s1.OnUncovered"}));
    EXPECT_EQ(m_oStack.GetCount(), 1u);
    EXPECT_TRUE(states[0]->IsActive());
}

TEST_F(GameStateTest, APendingChildIsPushedOnlyWhileItsOwnerIsActive)
{
    auto* root = new qCRecordingState("root");
    m_oStack.Push(m_oTime, root);
    auto* cover = new qCRecordingState("cover");
    m_oStack.Push(m_oTime, cover);
    // The pending child is given to the covered state, so the next Update has to leave it waiting.
    // The count of 2 is root and cover at first, and root and pending at the end;
    // GetPendingChild() being null tells the two apart.
    root->SetPendingChild(new qCRecordingState("pending"));
    Take();
    m_oStack.Update(m_oTime);
    EXPECT_EQ(m_oStack.GetCount(), 2u); // root is covered: still pending
    cover->Close();
    m_oStack.Update(m_oTime); // cover leaves in this walk, root becomes active
    m_oStack.Update(m_oTime); // pushed before root's Update
    ASSERT_EQ(m_oStack.GetCount(), 2u);
    EXPECT_EQ(root->GetPendingChild(), nullptr);
    const std::vector<std::string> events = Take();
    const auto enter = std::find(events.begin(), events.end(), "pending.Enter");
    ASSERT_NE(enter, events.end());
    EXPECT_EQ(*(enter + 2), "root.Update") << "pending.Enter, pending.Activate, then root.Update";
}

TEST_F(GameStateTest, ASixtyFifthStateIsRefusedAndReported)
{
    for (u32 i = 0; i < qCGameStateStack::kMaxStates; ++i)
        ASSERT_TRUE(m_oStack.Push(m_oTime, new qCRecordingState("s")));
    CLogCapture log;
    Take();
    // Push takes ownership even when it refuses: it returns false and deletes the state, so a
    // caller must not use or delete the pointer afterwards.
    EXPECT_FALSE(m_oStack.Push(m_oTime, new qCRecordingState("extra")));
    EXPECT_EQ(Take(), (V{"extra.deleted"}));
    EXPECT_EQ(m_oStack.GetCount(), qCGameStateStack::kMaxStates);
    EXPECT_TRUE(log.Contains({"64 states"}, qSLogLevel::Error));
}

TEST_F(GameStateTest, CursorModesHideOrShowWhileActiveAndRestoreAfter)
{
    // The cursor flag outlives the case, so it is saved, set to a known 0 and put back at the end.
    // The checks in between are EXPECTs, which let a failing case still reach that last line.
    const i32 before = IsCursorHidden();
    SetCursorHidden(0);
    m_oStack.Push(m_oTime, new qCRecordingState("keep"));
    EXPECT_EQ(IsCursorHidden(), 0);
    // The flag follows the active state: 0 under keep, 1 under hide, 0 under show, then 1 and 0
    // again as show and hide are popped.
    m_oStack.Push(m_oTime, new qCRecordingState("hide", qIGameState::CursorHide));
    EXPECT_EQ(IsCursorHidden(), 1);
    m_oStack.Push(m_oTime, new qCRecordingState("show", qIGameState::CursorShow));
    EXPECT_EQ(IsCursorHidden(), 0);
    m_oStack.Pop(m_oTime); // show deactivates: back to hidden, hide is active again
    EXPECT_EQ(IsCursorHidden(), 1);
    m_oStack.Pop(m_oTime);
    EXPECT_EQ(IsCursorHidden(), 0);
    m_oStack.PopAll(m_oTime);
    SetCursorHidden(before);
}

TEST_F(GameStateTest, FindStateSearchesFromTheTop)
{
    auto* a = new qCTestRootState();
    // This state declares no meta class of its own, so it counts as a plain qIGameState. A search
    // for qCTestRootState therefore passes over it and reaches a.
    auto* b = new qCRecordingState("b");
    m_oStack.Push(m_oTime, a);
    m_oStack.Push(m_oTime, b);
    // Both are qIGameState kinds: the top one is found.
    EXPECT_EQ(m_oStack.FindStateOfKind(qIGameState::GetStaticMetaClass()), b);
    EXPECT_EQ(m_oStack.FindStateOfKind(qCTestRootState::GetStaticMetaClass()), a);
    EXPECT_EQ(m_oStack.FindStateOfClass(qCTestRootState::GetStaticMetaClass()), a);
    EXPECT_EQ(m_oStack.FindStateOfKind(FindMetaClassById(0x001DA16Cu) /* qISerializable */), nullptr);
    EXPECT_EQ(b->FindParentOfClass(qCTestRootState::GetStaticMetaClass()), a);
    // The parent search starts above the state itself: a is of the kind asked for but has no
    // parent, so the result is null.
    EXPECT_EQ(a->FindParentOfKind(qIGameState::GetStaticMetaClass()), nullptr);
}

// The parent named here is qIGameState, because qCRecordingState, the direct C++ base, has no meta
// class to name.
Q_META_CLASS_REGISTER(qCTestRootState, qIGameState, MetaClassOption_NoCopy, nullptr)

// The options road: a menu opens its child from inside its update by making it pending; the next
// walk pushes it before the menu's own update, and a close pops it at the walk after.
TEST_F(GameStateTest, AMenuOpeningItsOptionsThroughAPendingChildHearsTheHooksInOrder)
{
    auto* menu = new qCRecordingState("menu");
    m_oStack.Push(m_oTime, menu);
    qCRecordingState* options = nullptr;
    // The test on options makes the menu open its child once. The pointer stays non-null after the
    // options state is deleted, so the menu's later updates don't open a second one.
    menu->m_fnOnUpdate = [&options](qCRecordingState& self) {
        if (!options && self.IsActive())
            self.SetPendingChild(options = new qCRecordingState("options"));
    };
    // This walk only makes the child pending, from inside menu.Update; the push comes with the
    // second Update.
    m_oStack.Update(m_oTime);
    Take();
    m_oStack.Update(m_oTime);
    EXPECT_EQ(Take(), (V{"menu.OnChildPush", "menu.Deactivate", "menu.OnCovered", "options.Enter", "options.Activate",
                         "menu.Update", "options.Update"}));
    options->Close();
    m_oStack.Update(m_oTime);
    // The closed state gets no further Update: the walk updates the menu, then pops options
    // instead of updating it.
    EXPECT_EQ(Take(), (V{"menu.Update", "menu.OnUncovering", "options.Deactivate", "options.Leave", "options.deleted",
                         "menu.Activate", "menu.OnUncovered"}));
    EXPECT_TRUE(menu->IsActive());
    EXPECT_EQ(m_oStack.GetCount(), 1u);
}

namespace
{
// A state that keeps the base Enter and Leave, with two actions of its own.
class qCKeyedState : public qIGameState
{
public:
    // Each action adds itself to its owner's list on construction. The base part of the state is
    // built before these members, so the list exists by then, and their declaration order makes
    // m_oBare the newest.
    qCGameStateInputKeyAction m_oBack{this, "Back", qSInputKeyCode::Escape, 0};
    qCGameStateInputKeyAction m_oNamed{this, "Accept"};
    qCGameStateInputKeyAction m_oBare{this};
};
} // namespace

TEST_F(GameStateTest, AStateRegistersItsKeyActionsOnEnterAndUnregistersThemOnLeave)
{
    auto* state = new qCKeyedState;
    ASSERT_EQ(state->GetKeyActions().GetCount(), 3u);
    EXPECT_EQ(state->GetKeyActions().GetFirst(), &state->m_oBare) << "newest first";
    EXPECT_EQ(state->m_oBack.GetKeyCode(), u32(qSInputKeyCode::Escape));
    EXPECT_STREQ(state->m_oNamed.GetName().CStr(), "Accept");
    EXPECT_EQ(state->m_oBack.GetOwner(), state);
    EXPECT_FALSE(state->m_oBack.IsRegistered());

    qCGameStateInputKeyAction* actions[] = {&state->m_oBack, &state->m_oNamed, &state->m_oBare};
    // With one action registered by hand before the push, Enter meets a mix of registered and
    // unregistered actions and has to end with all three registered.
    state->m_oNamed.Register(); // already registered: left as it is
    m_oStack.Push(m_oTime, state);
    for (qCGameStateInputKeyAction* action : actions)
        EXPECT_TRUE(action->IsRegistered()) << action->GetName().CStr();

    // Leave runs before the state is destroyed; the stack then frees the actions with it.
    state->Leave(m_oTime);
    for (qCGameStateInputKeyAction* action : actions)
        EXPECT_FALSE(action->IsRegistered()) << action->GetName().CStr();
    // PopAll calls Leave on the state a second time, so Leave has to accept actions that are
    // already unregistered.
    m_oStack.PopAll(m_oTime);
}

// The enhanced state machine, the enhanced state and the move state: how the machine picks,
// enters, holds and leaves states, the states' eight lists, the move phases, the transition
// matrix's edits and the stored forms.
#include "EntityLogicTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "entity/EntityCpntEnhancedStateMove.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/SimpleMove.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaField.h"
#include "meta/RegisteredClassTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

// A state whose step result and wish to be entered the test sets; it journals its entering and
// leaving like the journal components.
class CScriptedState : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(CScriptedState, 0x7E6C4501u)

public:
    // The machine calls this while the state is current. The returned value is whatever the test
    // last put in m_iResult, and the counter lets a test prove that a step did or did not reach
    // the state.
    i32 UpdateState(const qSTime& time) override
    {
        (void)time;
        ++m_iUpdates;
        return m_iResult;
    }
    // The wish can only veto. With m_bWants true the base still decides, so an entry condition in
    // the settings keeps working.
    bool CanEnter() const override { return m_bWants && qCEntityCpntEnhancedState::CanEnter(); }
    // The base runs first, so anything its lists switch is journalled before this state's own
    // mark. A change from s1 to s2 therefore reads "s1- s2+ " when s1 is left before s2 is
    // entered.
    void OnActivate() override
    {
        qCEntityCpntEnhancedState::OnActivate();
        CJournalCpnt::s_sJournal += Name() + "+ ";
    }
    void OnDeactivate() override
    {
        qCEntityCpntEnhancedState::OnDeactivate();
        CJournalCpnt::s_sJournal += Name() + "- ";
    }
    std::string Name() const { return GetSettings()->m_oName.GetNameString().CStr(); }

    // 0 keeps the state running and 1 reports it finished. The value stays until the test changes
    // it, so a state that is entered again with 1 still set finishes again on its next update.
    i32 m_iResult = 0;
    bool m_bWants = true;
    int m_iUpdates = 0;
};

class CScriptedStateSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(CScriptedStateSettings, 0x7E6C4502u)

public:
    explicit CScriptedStateSettings(const char* name = "") { NameSettings(*this, name); }
    // Links the settings to the component class: an entity built from these settings holds a
    // CScriptedState, which is why the tests may cast to it.
    const qIMetaClass* GetCpntMetaClass() const override { return CScriptedState::s_pMetaClass; }
};

Q_META_CLASS_REGISTER(CScriptedState, qCEntityCpntEnhancedState, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CScriptedStateSettings, qCEntityCpntEnhancedStateSettings, MetaClassOption_NoCopy, nullptr)

namespace
{
// No state is spelled "null", so entering from nothing reads "null>s1 " and clearing reads
// "s1>null ", and a null pointer is never followed.
std::string StateName(const qCEntityCpntEnhancedState* state)
{
    return state ? state->GetSettings()->m_oName.GetNameString().CStr() : "null";
}

// "old>new " per call.
void RecordChange(std::string* log, qCEntityCpntEnhancedState* oldState, qCEntityCpntEnhancedState* newState)
{
    *log += StateName(oldState) + ">" + StateName(newState) + " ";
}

// An empty string returns early, so its pointer and length are not used at all.
std::string Text(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.CStr(), text.GetLength());
}

// Builds a picker from a component name alone. The name need not match anything: some tests list
// names such as "zz" or "nothing" to show that entries which do not resolve are dropped.
qCEntityCpntPicker Picker(const char* name)
{
    qCEntityCpntPicker picker;
    PickCpnt(picker, name);
    return picker;
}

// The first removes the second and adds a third each time it is called.
struct SEditingListeners
{
    // Not owned. The signal in turn keeps the address of this struct for its listeners, so the
    // struct has to outlive every call the signal can still make.
    qCEnhancedStateChangeSignal* signal = nullptr;
    std::string log;
    // Edits the signal from inside one of its calls. The removal counts at once, while the
    // addition waits for the next call, so the first change logs "first " and the second "first
    // third ". On the second change another Third is connected, which again is not heard in that
    // same call.
    static void First(SEditingListeners* self, qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState*)
    {
        self->log += "first ";
        // Removal works by comparing delegates, so the one built here has to name the same
        // function and the same object as the one that was connected.
        self->signal->Remove(qCEnhancedStateChangeSignal::Delegate::FromFunction<&Second>(self));
        self->signal->ConnectFunction<&Third>(self);
    }
    static void Second(SEditingListeners* self, qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState*)
    {
        self->log += "second ";
    }
    static void Third(SEditingListeners* self, qCEntityCpntEnhancedState*, qCEntityCpntEnhancedState*)
    {
        self->log += "third ";
    }
};

class EnhancedStateMachineTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oMachine, "sm");
    }

    // The entity of the source, a, b, c, the three scripted states and the machine listing the
    // named states; the machine is activated and the journal emptied.
    void Make(std::initializer_list<const char*> states)
    {
        // The order of the names is the order in which the machine considers candidates, so the
        // tests use it as a priority: with s1 and s2 both willing, s1 is taken first.
        for (const char* name : states)
            m_oMachine.m_vStates.Append(Picker(name));
        // All seven settings are added whatever the machine lists. A test that lists only s1 still
        // has s2 and s3 on the entity, and they stay out of the machine's choice.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oA, &m_oB, &m_oC, &m_oS1, &m_oS2,
                                                                                     &m_oS3, &m_oMachine})
            Add(*s);
        Build();
        // The recorders are connected before the machine is activated and before a test adds its
        // own listeners, so m_sBegin and m_sEnd cover every change. Clear then drops whatever the
        // set-up itself caused.
        Machine()->m_oChangeBeginSignal.ConnectFunction<&RecordChange>(&m_sBegin);
        Machine()->m_oChangeEndSignal.ConnectFunction<&RecordChange>(&m_sEnd);
        Machine()->Activate();
        Clear();
    }
    qCEntityCpntEnhancedStateMachine* Machine() const { return Get<qCEntityCpntEnhancedStateMachine>("sm"); }
    CScriptedState* S(const char* name) const { return Get<CScriptedState>(name); }
    // Runs just the step phase of the host, which is where the active machine updates its current
    // state and looks for the next one. The 0.1 is the time handed to that phase; the scripted
    // states ignore it.
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }
    // The journal is static and the signal logs append, so all three are emptied together.
    // Expectations after a Clear then describe only what has happened since.
    void Clear()
    {
        CJournalCpnt::s_sJournal.clear();
        m_sBegin.clear();
        m_sEnd.clear();
    }
    std::string Journal() const { return CJournalCpnt::s_sJournal; }
    std::string Current() const { return StateName(Machine()->GetCurrentState()); }

    // The tests go on editing these settings after Make, and the built components see the edits:
    // setting m_bCanReenter on m_oS1 changes the very next step without a rebuild. A changed flag
    // index is followed by resolving the machine's links again before the mask is read.
    qCEntityCpntEnhancedStateMachineSettings m_oMachine;
    CScriptedStateSettings m_oS1{"s1"}, m_oS2{"s2"}, m_oS3{"s3"};
    std::string m_sBegin, m_sEnd;
};
} // namespace

TEST_F(EnhancedStateMachineTest, DefaultMatrixNeverInterruptsAndAFinishedStateHandsOverInOrder)
{
    Make({"s1", "s2"});
    // The first step finds no current state, so the matrix has no say and the first willing state
    // in the list is entered. That step does not update the state it has just entered.
    Step();
    EXPECT_EQ(Journal(), "s1+ ");
    EXPECT_EQ(m_sBegin, "null>s1 ");
    EXPECT_EQ(m_sEnd, "null>s1 ");
    Clear();

    // One flag with mask 0: s2 wants in but s1 keeps running.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(Journal(), "");
    EXPECT_EQ(S("s1")->m_iUpdates, 3); // not called before it was entered
    EXPECT_EQ(S("s2")->m_iUpdates, 0);

    // Finished and first in the list: left and entered again in the same step.
    S("s1")->m_iResult = 1;
    // Starting a finished state again depends on CanEnter and not on m_bCanReenter, which is still
    // at its default of false here. The flag matters for a state that is still running, as the
    // next test shows.
    Step();
    EXPECT_EQ(Journal(), "s1- s1+ ");
    EXPECT_EQ(m_sBegin, "s1>s1 ");
    Clear();

    // Finished and no longer wanting in: the next wanting state, without the matrix.
    S("s1")->m_bWants = false;
    Step();
    EXPECT_EQ(Journal(), "s1- s2+ ");
    EXPECT_EQ(Current(), "s2");
    Clear();

    // Finished with nobody wanting in: no state.
    S("s2")->m_iResult = 1;
    S("s2")->m_bWants = false;
    Step();
    EXPECT_EQ(Journal(), "s2- ");
    EXPECT_EQ(m_sBegin, "s2>null ");
    EXPECT_EQ(m_sEnd, "s2>null ");
    EXPECT_EQ(Current(), "null");
    Clear();

    // No state and nobody wanting in: nothing happens.
    Step();
    // Both strings are joined so that one comparison proves there was neither an entry or exit nor
    // a signal.
    EXPECT_EQ(Journal() + m_sBegin, "");
}

TEST_F(EnhancedStateMachineTest, OwnBitHoldsTheStateAndReentryRestartsIt)
{
    // New machine settings start with one flag, so this adds the second row, index 1, with an
    // empty mask.
    m_oMachine.m_oMatrix.AddFlag();
    m_oMachine.m_oMatrix.m_vFlags[0].m_uAllowedMask = 0x3; // itself and flag 1
    // A flag is a group and not the identity of a state: s2 and s3 share flag 1 and so share both
    // its row and its column. List order decides between them.
    m_oS2.m_iFlagIndex = 1;
    m_oS3.m_iFlagIndex = 1;
    Make({"s1", "s2", "s3"});
    EXPECT_EQ(S("s1")->GetAllowedMask(), 0x3u);
    EXPECT_EQ(S("s2")->GetAllowedMask(), 0u);
    Step();
    Clear();

    // s1 takes itself again every step without restarting: s2 is never considered.
    Step();
    Step();
    EXPECT_EQ(Journal() + m_sBegin, "");
    EXPECT_EQ(Current(), "s1");

    // Set on the settings after the entity was built. From here on, choosing itself again makes s1
    // leave and enter each step instead of simply running on.
    m_oS1.m_bCanReenter = true;
    Step();
    EXPECT_EQ(Journal(), "s1- s1+ ");
    EXPECT_EQ(m_sEnd, "s1>s1 ");
    Clear();

    // Once s1 no longer wants in, its row lets s2 take over.
    S("s1")->m_bWants = false;
    // s1 refuses to be entered, so its own bit no longer holds it. s2 has flag 1, and 0x3 & (1 <<
    // 1) = 0x2 is not zero, so it may interrupt although s1 has not finished.
    Step();
    EXPECT_EQ(Journal(), "s1- s2+ ");
    Clear();
    // Flag 1's row is empty: s2 is never interrupted.
    S("s1")->m_bWants = true;
    Step();
    EXPECT_EQ(Journal(), "");
}

TEST_F(EnhancedStateMachineTest, TheRowPicksTheFirstAllowedCandidateAndUnknownFlagsGetNoRow)
{
    m_oMachine.m_oMatrix.AddFlag();
    m_oMachine.m_oMatrix.AddFlag();
    // s1's own bit 0 is clear, so it does not hold itself. s2 comes next in the list, but 0x4 & (1
    // << 1) = 0, so it is passed over; s3 has flag 2, and 0x4 & (1 << 2) = 0x4 lets it in.
    m_oMachine.m_oMatrix.m_vFlags[0].m_uAllowedMask = 0x4; // flag 2 only
    // Bits for flags that have no row may be set as well. The mask reaches the state unchanged and
    // is not cut down to the three flags that exist.
    m_oMachine.m_oMatrix.m_vFlags[2].m_uAllowedMask = 0xFFFFFFFFu;
    m_oS2.m_iFlagIndex = 1;
    m_oS3.m_iFlagIndex = 2;
    Make({"s1", "s2", "s3"});
    Step();
    Clear();
    Step();
    EXPECT_EQ(Journal(), "s1- s3+ ");
    EXPECT_EQ(S("s3")->GetAllowedMask(), 0xFFFFFFFFu);

    // A flag index past the matrix (or negative) names no row: mask 0.
    m_oS3.m_iFlagIndex = 7;
    // Dropping and resolving the links hands the states their masks anew, so the changed index is
    // tested without building another entity.
    Machine()->UnresolveLinks();
    Machine()->ResolveLinks();
    EXPECT_EQ(S("s3")->GetAllowedMask(), 0u);
    m_oS3.m_iFlagIndex = -1;
    Machine()->UnresolveLinks();
    Machine()->ResolveLinks();
    EXPECT_EQ(S("s3")->GetAllowedMask(), 0u);
}

TEST_F(EnhancedStateMachineTest, SetStateClearStateAndRequests)
{
    Make({"s1", "s2"});
    qCEntityCpntEnhancedStateMachine* machine = Machine();

    // The second argument asks for a restart when the new state equals the current one. With
    // false, setting none over none is no change and nobody is told; with true, the same call is
    // signalled as "null>null ".
    machine->SetState(nullptr, false);
    EXPECT_EQ(m_sBegin + m_sEnd, "");
    machine->SetState(nullptr, true);
    EXPECT_EQ(m_sBegin, "null>null ");
    EXPECT_EQ(m_sEnd, "null>null ");
    Clear();

    machine->SetState(S("s1"), false);
    machine->SetState(S("s1"), false); // no re-entry
    EXPECT_EQ(Journal(), "s1+ ");
    machine->SetState(S("s1"), true);
    EXPECT_EQ(Journal(), "s1+ s1- s1+ ");
    Clear();

    // The default row lets nothing in: a state switched on from outside is switched off again;
    // a refused request for the current state or for none changes nothing.
    EXPECT_FALSE(machine->IsTransitionAllowed(S("s2")));
    // Activated behind the machine's back, so s2 is on without being the current state. The
    // request that follows is refused and the machine turns it off, which leaves "s2+ s2- " in the
    // journal and s1 untouched.
    S("s2")->Activate();
    machine->RequestState(S("s2"));
    EXPECT_FALSE(S("s2")->IsActive());
    // The default mask of 0 refuses this request too, but a refusal must not switch off the state
    // the machine is in. The null request is likewise ignored and does not act as ClearState.
    machine->RequestState(S("s1"));
    machine->RequestState(nullptr);
    EXPECT_TRUE(S("s1")->IsActive());
    EXPECT_EQ(Current(), "s1");
    EXPECT_EQ(Journal(), "s2+ s2- ");
    Clear();

    machine->ClearState();
    EXPECT_EQ(m_sBegin, "s1>null ");
    EXPECT_EQ(Current(), "null");
    // Clearing again with no current state sends no signal. m_sBegin was not emptied in between,
    // so a second signal would show as extra text.
    machine->ClearState();
    EXPECT_EQ(m_sBegin, "s1>null ");
    // With no current state every request is allowed.
    machine->RequestState(S("s2"));
    EXPECT_EQ(Current(), "s2");
}

TEST_F(EnhancedStateMachineTest, AStateOfAnotherEntityIsRefusedAndLogged)
{
    Make({"s1"});
    // A second entity in the same scene and on the same host, so that what sets its state apart is
    // the owner and not a missing scene.
    qCEntity other(&m_oScene);
    other.SetSceneHost(&m_oHost);
    CScriptedStateSettings foreignSettings("foreign");
    qCTVector<qIEntityCpntSettings*> settings;
    settings.Append(&foreignSettings);
    other.Build(settings);
    auto* foreign = static_cast<CScriptedState*>(other.GetCpnts()[0]);

    CLogCapture log;
    // Passing true shows that forcing a restart does not get past the ownership check. The refusal
    // comes before any effect: no signal, no activation and no change of the current state.
    Machine()->SetState(foreign, true);
    EXPECT_TRUE(log.Contains({"sm", "foreign", "another entity"})) << log.Text();
    EXPECT_EQ(Current(), "null");
    EXPECT_FALSE(foreign->IsActive());
    EXPECT_EQ(m_sBegin, "");
}

TEST_F(EnhancedStateMachineTest, ChangeSignalsSurviveListenersThatEditThem)
{
    Make({"s1", "s2"});
    // A local, so it is destroyed before the fixture is. The signal keeps its address, which is
    // why the entity has to be taken down by hand at the end of the test.
    SEditingListeners listeners;
    listeners.signal = &Machine()->m_oChangeBeginSignal;
    listeners.signal->ConnectFunction<&SEditingListeners::First>(&listeners);
    listeners.signal->ConnectFunction<&SEditingListeners::Second>(&listeners);

    // All the listeners here hang on the begin signal. The recorder connected in Make comes before
    // them and goes on recording both changes while the list is being edited.
    Machine()->SetState(S("s1"), false);
    EXPECT_EQ(listeners.log, "first "); // second removed, third waits
    listeners.log.clear();
    Machine()->SetState(S("s2"), true);
    EXPECT_EQ(listeners.log, "first third ");
    EXPECT_EQ(m_sBegin, "null>s1 s1>s2 ");
    m_pEntity.reset(); // while the listeners live: leaving the state calls them
}

TEST_F(EnhancedStateMachineTest, DeactivationLeavesTheStateAndTheStepPhase)
{
    Make({"a", "zz", "s1", "s2"});
    // Only enhanced states of the entity are listed.
    ASSERT_EQ(Machine()->GetStates().GetCount(), 2u);
    Step();
    Clear();
    Machine()->Deactivate();
    EXPECT_EQ(Journal(), "s1- ");
    EXPECT_EQ(m_sBegin, "s1>null ");
    EXPECT_EQ(Current(), "null");
    // The count is compared before and after, because a step with the machine off must neither
    // update the state it has left nor enter a new one.
    const int updates = S("s1")->m_iUpdates;
    Step();
    EXPECT_EQ(S("s1")->m_iUpdates, updates);
    EXPECT_EQ(Journal(), "s1- ");

    // Game code may force a state while the machine is off.
    Machine()->SetState(S("s2"), true);
    EXPECT_TRUE(S("s2")->IsActive());
}

// ---------------------------------------------------------------------------------------------
// The enhanced state's lists and defaults

TEST_F(EntityLogicTest, EnhancedStateListsOnEnteringAndLeaving)
{
    using S = qCEntityCpntEnhancedStateSettings;
    CJournalCpntSettings d("D");
    qCEntityCpntEnhancedStateSettings state;
    NameSettings(state, "st");
    // The lists overlap on purpose so that the journal gives away their order. On entering, the
    // deactivations run first (A, D), then the enter activations (A), the ordinary ones (C), the
    // in-state list (B on) and last the out-of-state list (B off). That leaves A and C on, which
    // active() shows as "1010".
    state.m_avLists[qSEntityCpntStateLists::EnterActivations].Append(Picker("A"));
    state.m_avLists[qSEntityCpntStateLists::StartUpEnterActivations].Append(Picker("B"));
    state.m_avLists[qSEntityCpntStateLists::OrdinaryEnterActivations].Append(Picker("C"));
    state.m_avLists[qSEntityCpntStateLists::EnterDeactivations].Append(Picker("A"));
    state.m_avLists[qSEntityCpntStateLists::EnterDeactivations].Append(Picker("D"));
    state.m_avLists[qSEntityCpntStateLists::LeaveActivations].Append(Picker("D"));
    state.m_avLists[qSEntityCpntStateLists::LeaveDeactivations].Append(Picker("A"));
    state.m_avLists[qSEntityCpntStateLists::InState].Append(Picker("B"));
    state.m_avLists[S::List_OutOfState].Append(Picker("B"));
    // This name matches no component, so it is dropped when the list is resolved: two entries are
    // stored and GetList returns one.
    state.m_avLists[S::List_OutOfState].Append(Picker("nothing"));
    for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oA, &m_oB, &m_oC, &d, &state})
        Add(*s);
    Build();
    auto* st = Get<qCEntityCpntEnhancedState>("st");
    EXPECT_EQ(st->GetList(S::List_OutOfState).GetCount(), 1u);
    // One digit per component in the order A, B, C, D, with 1 for active.
    auto active = [this] {
        std::string out;
        for (const char* name : {"A", "B", "C", "D"})
            out += Find(name)->IsActive() ? "1" : "0";
        return out;
    };

    // A is in lists 3 and 0: off then on again; B is in-state but out-of-state comes last.
    Find("A")->Activate();
    // A and D have to be on beforehand, otherwise the enter deactivations would have nothing to
    // switch off and their place in the order would not show.
    Find("D")->Activate();
    CJournalCpnt::s_sJournal.clear();
    st->Activate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- D- A+ C+ B+ B- ");
    EXPECT_EQ(active(), "1010");

    CJournalCpnt::s_sJournal.clear();
    // On leaving, the leave deactivations switch A off, the leave activations switch D on, and B
    // comes back on through the out-of-state list. C stays on, since no list that applies on
    // leaving names it. The result is "0111".
    st->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A- D+ B+ ");
    EXPECT_EQ(active(), "0111");

    // Entered by the entity's start-up pass: list 1, never list 2. Left while the entity goes:
    // lists 6 and 5 only.
    m_pEntity.reset();
    // The old entity is gone before the settings change, and EnterScene is called by hand so that
    // the journal can be emptied just before the start-up pass. A and D are off at that point, so
    // the enter deactivations leave no mark. B is switched on once, though the start-up and
    // in-state lists both name it, and the out-of-state list then turns it off.
    state.m_bInitiallyActive = true;
    Build(false);
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->EnterScene();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ B+ B- ");
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->LeaveScene();
    // Searched for one mark and not compared as a whole, because leaving the scene also switches
    // off the entity's components. What counts is that the leave activations do not turn D back on
    // while the entity goes.
    EXPECT_EQ(CJournalCpnt::s_sJournal.find("D+"), std::string::npos) << CJournalCpnt::s_sJournal;
    EXPECT_EQ(active(), "0000");
}

TEST_F(EntityLogicTest, EnhancedStateDefaultsEntryConditionAndTransitionBits)
{
    qCEntityCpntEnhancedStateSettings plain, picked, other;
    NameSettings(plain, "plain");
    NameSettings(picked, "picked");
    NameSettings(other, "other");
    // Ties the condition to the boolean published by the source component. Until something is
    // published, the picker's default of true answers.
    PickSource(picked.m_oEntryCondition, qCEntityValueUnion::Type_Bool);
    Add(plain);
    Add(picked);
    Add(other);
    Build();
    auto* state = Get<qCEntityCpntEnhancedState>("plain");
    EXPECT_TRUE(state->CanEnter());
    EXPECT_FALSE(state->CanReenter());
    EXPECT_EQ(state->GetFlagIndex(), 0);
    EXPECT_EQ(state->GetAllowedMask(), 0u);
    EXPECT_FALSE(state->CanTransitionTo(state));
    EXPECT_FALSE(state->CanTransitionTo(nullptr));

    auto* follower = Get<qCEntityCpntEnhancedState>("picked");
    EXPECT_TRUE(follower->CanEnter()); // the default until the source publishes
    // A published value takes effect at the next CanEnter call; no step or link resolving lies in
    // between.
    Source()->Publish(qCEntityValueUnion(false));
    EXPECT_FALSE(follower->CanEnter());
    Source()->Publish(qCEntityValueUnion(true));
    EXPECT_TRUE(follower->CanEnter());

    // The other state's flag index, modulo 32.
    const struct
    {
        // The bit tested is the low five bits of the target's index. 33 gives bit 1, so mask 0x2
        // allows it and 0x1 does not; -1 and 0x7FFFFFFF both give bit 31; 2 gives bit 2, which 0x3
        // lacks. This wrap differs from the lookup of a state's own row, where an index outside
        // the matrix gives mask 0.
        i32 index;
        u32 mask;
        bool allowed;
    } cases[] = {{1, 0x2u, true}, {33, 0x2u, true}, {33, 0x1u, false}, {31, 0x80000000u, true},
                 {-1, 0x80000000u, true}, {0x7FFFFFFF, 0x80000000u, true}, {2, 0x3u, false}};
    auto* target = Get<qCEntityCpntEnhancedState>("other");
    for (const auto& c : cases)
    {
        other.m_iFlagIndex = c.index;
        // The mask is set on the state directly, so no machine or matrix is needed. The index is
        // read from the target's settings at each call.
        state->SetAllowedMask(c.mask);
        EXPECT_EQ(state->CanTransitionTo(target), c.allowed) << c.index << " " << c.mask;
    }
}

// ---------------------------------------------------------------------------------------------
// Move state

TEST_F(EntityLogicTest, MoveStatePhasesFollowTheSpeedWithHysteresisAndBraking)
{
    qCEntityCpntSimpleMoveSettings move;
    NameSettings(move, "move");
    qCEntityCpntEnhancedStateMoveSettings state;
    NameSettings(state, "walk");
    PickCpnt(state.m_oSimpleMoveCpnt, "move");
    PickSource(state.m_oMoveInput, qCEntityValueUnion::Type_Vec3);
    Add(move);
    Add(state);
    Build();
    auto* walk = Get<qCEntityCpntEnhancedStateMove>("walk");
    auto* simpleMove = Get<qCEntityCpntSimpleMove>("move");
    ASSERT_EQ(walk->GetSimpleMove(), simpleMove);
    // The move input doubles as an entry condition: without any input the state does not ask to be
    // entered.
    EXPECT_FALSE(walk->CanEnter()); // no input yet

    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const qCVec3 none(0.0f, 0.0f, 0.0f), ahead(0.0f, 0.0f, 1.0f);
    // The rows form one sequence, each starting from the phase and brake time the row before left,
    // so they cannot be reordered. Going up takes more speed than going down: running starts above
    // 5.5 and lasts at 4.6 but not at 4.4; moving starts between 2.9 and 3.1 and lasts at 2.1 but
    // not at 1.9. A NaN speed compares false both ways, so the phase stays.
    const struct
    {
        const char* what;
        bool restart;  // activate again first
        bool brakes;   // m_bBrakeEnabled
        f32 speed;
        qCVec3 lastInput; // the simple move's last input
        qCVec3 input;     // the state's move input
        // 0 is slow, 1 is move, 2 is run and 3 is brake.
        i32 phase;
        // 1 means finished. That takes both inputs at zero, and with the brake on also a brake
        // time past its duration; a stop while the move input is still given returns 0.
        i32 result;
        // Grows by 0.25 for each update spent braking and is not reset when the input comes back.
        // The first braking step gives 0.25, below the default duration of 0.3, so the state
        // carries on; the second reaches 0.5 and finishes it. Activating again sets it back to 0.
        f32 brakeTime;
    } steps[] = {
        {"5.5 is not above 5.5", true, false, 5.5f, ahead, ahead, 1, 0, 0.0f},
        {"5.51 runs", false, false, 5.51f, ahead, ahead, 2, 0, 0.0f},
        {"4.6 keeps running", false, false, 4.6f, ahead, ahead, 2, 0, 0.0f},
        {"4.4 moves", false, false, 4.4f, ahead, ahead, 1, 0, 0.0f},
        {"2.1 keeps moving", false, false, 2.1f, ahead, ahead, 1, 0, 0.0f},
        {"1.9 is slow", false, false, 1.9f, ahead, ahead, 0, 0, 0.0f},
        {"2.9 stays slow", false, false, 2.9f, ahead, ahead, 0, 0, 0.0f},
        {"NaN changes nothing", false, false, nan, ahead, ahead, 0, 0, 0.0f},
        {"3.1 moves", false, false, 3.1f, ahead, ahead, 1, 0, 0.0f},
        {"input still given", false, false, 0.0f, none, ahead, 0, 0, 0.0f},
        {"no brake: stops at once", false, false, 0.0f, none, none, 0, 1, 0.0f},
        {"run again", true, true, 6.0f, ahead, ahead, 2, 0, 0.0f},
        {"input released: stopped but still braking", false, true, 0.0f, none, none, 3, 0, 0.25f},
        {"input back: move, then slow", false, true, 0.0f, ahead, ahead, 0, 0, 0.25f},
        {"speeding up", false, true, 6.0f, ahead, ahead, 1, 0, 0.25f},
        {"run", false, true, 6.0f, ahead, ahead, 2, 0, 0.25f},
        {"brake time is kept: done", false, true, 0.0f, none, none, 3, 1, 0.5f},
        {"brake off: no brake phase", true, false, 6.0f, ahead, ahead, 2, 0, 0.0f},
        {"brake off: no brake phase", false, false, 6.0f, none, ahead, 2, 0, 0.0f},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.what);
        state.m_bBrakeEnabled = s.brakes;
        if (s.restart)
        {
            // Leaving and entering again starts the state afresh in phase 1 whatever the speed is.
            // That is why the first row, at exactly 5.5, ends in move.
            walk->Deactivate();
            walk->Activate();
            EXPECT_EQ(walk->GetMovePhase(), 1);
        }
        simpleMove->SetSpeed(s.speed);
        simpleMove->SetLastInput(s.lastInput);
        Source()->Publish(qCEntityValueUnion(s.input));
        // A new time for every row, so each update sees a step of exactly 0.25. That value is
        // exact in binary, so two of them add up to 0.5 without rounding.
        qSTime time;
        time.Advance(0.25f);
        EXPECT_EQ(walk->UpdateState(time), s.result);
        EXPECT_EQ(walk->GetMovePhase(), s.phase);
        EXPECT_FLOAT_EQ(walk->GetBrakeTime(), s.brakeTime);
    }

    // A NaN input component counts as an input; a false entry condition keeps the state out.
    Source()->Publish(qCEntityValueUnion(qCVec3(nan, 0.0f, 0.0f)));
    // Input is missing only when the components equal zero, and NaN does not compare equal to
    // zero.
    EXPECT_TRUE(walk->CanEnter());
}

TEST_F(EntityLogicTest, MoveStateWithoutSimpleMoveNeverFinishes)
{
    qCEntityCpntEnhancedStateMoveSettings state;
    NameSettings(state, "walk");
    PickCpnt(state.m_oSimpleMoveCpnt, "Source"); // not a simple move
    Add(state);
    Build();
    auto* walk = Get<qCEntityCpntEnhancedStateMove>("walk");
    EXPECT_EQ(walk->GetSimpleMove(), nullptr);
    // Activated directly, since CanEnter is false without a simple move and a machine would not
    // choose this state. Once active it stays in its first phase and reports 0, because there is
    // no speed or last input to judge by.
    walk->Activate();
    qSTime time;
    time.Advance(1.0f);
    EXPECT_EQ(walk->UpdateState(time), 0);
    EXPECT_EQ(walk->GetMovePhase(), 1);
    EXPECT_FALSE(walk->CanEnter());
}

// ---------------------------------------------------------------------------------------------
// Transition matrix

TEST(EnhancedStateMachineMatrix, AddRemoveAndSwapKeepRowsAndColumnsTogether)
{
    // The plain tests have no fixture to prepare the class registry, so each one starts it before
    // creating any settings.
    EnsureMetaStarted();
    qCEntityCpntEnhancedStateMachineSettings settings;
    qCEnhancedStateMachineMatrix& matrix = settings.m_oMatrix;
    ASSERT_EQ(matrix.m_vFlags.GetCount(), 1u);
    EXPECT_EQ(Text(matrix.m_vFlags[0].m_sName), "User Flag 1");
    EXPECT_EQ(matrix.m_vFlags[0].m_uAllowedMask, 0u);
    EXPECT_EQ(Text(qCEnhancedStateMachineFlag().m_sName), "Unnamed Flag");

    // The last flag cannot be removed without replacement: the matrix falls back to a single row
    // named "Default", so index 0 keeps naming a row.
    matrix.RemoveFlag(0);
    ASSERT_EQ(matrix.m_vFlags.GetCount(), 1u);
    EXPECT_EQ(Text(matrix.m_vFlags[0].m_sName), "Default");

    // A matrix on its own starts empty, unlike the one inside machine settings. Of the 40
    // additions 32 succeed, one for each bit of the 32-bit mask, and the rest are ignored.
    qCEnhancedStateMachineMatrix full;
    for (int i = 0; i < 40; ++i)
        full.AddFlag();
    ASSERT_EQ(full.m_vFlags.GetCount(), 32u);
    EXPECT_EQ(Text(full.m_vFlags[31].m_sName), "User Flag 32");
    // The last column's bit survives the removal of column 30.
    full.m_vFlags[0].m_uAllowedMask = 0xC0000000u;
    // Removing column 30 shifts bit 31 down to bit 30, while the top bit keeps its value.
    // 0xC0000000 has both set, so the mask looks the same afterwards although its columns have
    // moved.
    full.RemoveFlag(30);
    EXPECT_EQ(full.m_vFlags.GetCount(), 31u);
    EXPECT_EQ(full.m_vFlags[0].m_uAllowedMask, 0xC0000000u);

    qCEnhancedStateMachineMatrix three;
    for (int i = 0; i < 3; ++i)
        three.AddFlag();
    three.m_vFlags[0].m_uAllowedMask = 0x5; // columns 0 and 2
    three.m_vFlags[1].m_uAllowedMask = 0x2;
    three.m_vFlags[2].m_uAllowedMask = 0x6;
    // The row goes as well as the column, so the old row 2 is now row 1. Its mask 0x6 is binary
    // 110: bit 0 stays 0, bit 1 takes the old bit 2, and bit 2 stays, which gives 0x6 again.
    three.RemoveFlag(1);
    ASSERT_EQ(three.m_vFlags.GetCount(), 2u);
    EXPECT_EQ(three.m_vFlags[0].m_uAllowedMask, 0x7u); // bit 1 takes the old bit 2, bit 2 stays
    EXPECT_EQ(three.m_vFlags[1].m_uAllowedMask, 0x6u);
    EXPECT_EQ(Text(three.m_vFlags[1].m_sName), "User Flag 3");

    // An index without a flag is ignored, and the count stays at 2.
    three.RemoveFlag(5);
    EXPECT_EQ(three.m_vFlags.GetCount(), 2u);

    three.m_vFlags[0].m_uAllowedMask = 0x1; // row 0: itself
    three.m_vFlags[1].m_uAllowedMask = 0x1; // row 1: flag 0
    three.SwapFlags(0, 1);
    EXPECT_EQ(Text(three.m_vFlags[0].m_sName), "User Flag 3");
    EXPECT_EQ(three.m_vFlags[0].m_uAllowedMask, 0x2u); // the old row 1, pointing at the old flag 0
    EXPECT_EQ(three.m_vFlags[1].m_uAllowedMask, 0x2u); // the old row 0, pointing at itself
    // An index past the end and a swap with itself both leave the matrix as it was; GetMask
    // answers 0 outside it, below as well as above.
    three.SwapFlags(0, 9);
    three.SwapFlags(1, 1);
    EXPECT_EQ(three.m_vFlags[0].m_uAllowedMask, 0x2u);
    EXPECT_EQ(three.GetMask(1), 0x2u);
    EXPECT_EQ(three.GetMask(2), 0u);
    EXPECT_EQ(three.GetMask(-1), 0u);
}

// ---------------------------------------------------------------------------------------------
// Registration and stored forms

TEST(EnhancedStateRegistration, ClassesCategoriesMembersAndHelp)
{
    EnsureMetaStarted();
    const qSExpectedClass flags[] = {
        {"qCEnhancedStateMachineFlag", 0x1323B7C6u, "qISerializable", {1, 0}, nullptr},
        {"qCEnhancedStateMachineMatrix", 0x1327D4E3u, "qISerializable", {1, 0}, nullptr},
    };
    for (const qSExpectedClass& row : flags)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_uTypeId, false);
        ExpectRegisteredClass(meta, row);
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->HasFlags(MetaItem_Trait2)) << row.m_pName;
    }
    for (const qIMetaClass* meta :
         {qCEntityCpntEnhancedStateMachineSettings::s_pMetaClass, qCEntityCpntEnhancedStateSettings::s_pMetaClass,
          qCEntityCpntEnhancedStateMoveSettings::s_pMetaClass, qCEntityCpntSimpleMoveSettings::s_pMetaClass})
    {
        SCOPED_TRACE(meta->GetName().CStr());
        EXPECT_EQ(Text(GetCategory(meta).GetName()), "WIP Tiklins");
        EXPECT_EQ(Text(GetCategory(meta).GetIconPath()), "");
    }
    EXPECT_EQ(Text(qCEntityCpntEnhancedStateMachineSettings::s_pMetaClass->GetDescription()),
              "Activate adequate state considering states parameters");

    // The move state's members: two groups, two help texts.
    const struct
    {
        const char* name;
        const char* group;
        const char* help;
    } members[] = {
        {"m_oSimpleMoveCpnt", "0 - State Parameters", ""},
        {"m_oMoveInput", "0 - State Parameters", ""},
        {"m_fSpeedForRun", "1 - Animations Parameters", "Speed needed to change between move and run animation"},
        {"m_fAnimChangeOffset", "1 - Animations Parameters",
         "Offset to above change, to prevent changing several time between animation in a short time."},
        {"m_fBrakeDuration", "1 - Animations Parameters", ""},
        {"m_bBrakeEnabled", "1 - Animations Parameters", ""},
    };
    const auto* meta = static_cast<const qCMetaClass*>(qCEntityCpntEnhancedStateMoveSettings::s_pMetaClass);
    // Members are compared by position, so their order of declaration is part of what is tested.
    // The list holds the move state's own six members and none of those inherited from the
    // enhanced state.
    const auto attributes = meta->GetAttributes();
    // This has to stop the test on a mismatch, because the loop below indexes both arrays with the
    // same counter.
    ASSERT_EQ(attributes.GetCount(), std::size(members));
    for (u32 i = 0; i < std::size(members); ++i)
    {
        const qIMetaMember* member = attributes[i];
        EXPECT_EQ(Text(member->GetName()), members[i].name);
        EXPECT_EQ(Text(member->GetGroup()), members[i].group) << members[i].name;
        // The help text is kept in the member's subgroup, so that is where it is looked up.
        EXPECT_EQ(Text(member->GetSubGroup()), members[i].help) << members[i].name;
    }
}

namespace
{
// Gives every stored field a value that can be told from its default, and each list a name of its
// own, "a" for list 0 up to "h" for list 7. A field that is skipped or two lists that are swapped
// then show up on reading back.
void FillStored(qCEntityCpntEnhancedStateSettings& state)
{
    NameSettings(state, "stored");
    for (u32 i = 0; i < qCEntityCpntEnhancedStateSettings::List_Count; ++i)
        state.m_avLists[i].Append(Picker(std::string(1, char('a' + i)).c_str()));
    state.m_bCanReenter = true;
    state.m_iFlagIndex = 5;
    state.m_oEntryCondition.SetSource("Alarm"_qs, 0x0FD2832A);
}

// Text and binary: written, read, written again, the same bytes.
template <class T>
void ExpectByteIdenticalRoundTrips(T& source)
{
    // The first save is the reference and the object loaded from it has to save to the same text.
    // A failed ASSERT leaves just this helper, so the calling test goes on with its own checks.
    const std::string text = SaveToText(source);
    ASSERT_FALSE(text.empty());
    T fromText;
    ASSERT_TRUE(LoadFromText(text, fromText)) << text;
    EXPECT_EQ(SaveToText(fromText), text);
    const std::vector<u8> bytes = SaveBinaryBytes(source);
    ASSERT_FALSE(bytes.empty());
    T fromBinary;
    ASSERT_TRUE(LoadBinaryBytes(bytes, fromBinary));
    EXPECT_EQ(SaveBinaryBytes(fromBinary), bytes);
}
} // namespace

TEST(EnhancedStateStoredForm, SettingsRoundTripByteForByte)
{
    EnsureMetaStarted();
    qCEntityCpntEnhancedStateMachineSettings machine;
    NameSettings(machine, "machine");
    machine.m_vStates.Append(Picker("walk"));
    machine.m_vStates.Append(Picker("idle"));
    machine.m_oMatrix.AddFlag();
    machine.m_oMatrix.AddFlag();
    // Bits 0, 2 and 31. The top bit shows that the mask is stored over its full width and comes
    // back unsigned.
    machine.m_oMatrix.m_vFlags[1].m_uAllowedMask = 0x80000005u;
    machine.m_oMatrix.m_vFlags[2].m_sName.Assign("Air"_qs);
    ExpectByteIdenticalRoundTrips(machine);
    // Equal bytes would also result if a field were written in neither pass, so the values are
    // checked one by one on an object read separately.
    qCEntityCpntEnhancedStateMachineSettings machineBack;
    ASSERT_TRUE(LoadFromText(SaveToText(machine), machineBack));
    ASSERT_EQ(machineBack.m_oMatrix.m_vFlags.GetCount(), 3u);
    EXPECT_EQ(machineBack.m_oMatrix.m_vFlags[1].m_uAllowedMask, 0x80000005u);
    EXPECT_EQ(Text(machineBack.m_oMatrix.m_vFlags[2].m_sName), "Air");
    ASSERT_EQ(machineBack.m_vStates.GetCount(), 2u);

    qCEntityCpntEnhancedStateSettings state;
    FillStored(state);
    ExpectByteIdenticalRoundTrips(state);
    qCEntityCpntEnhancedStateSettings stateBack;
    ASSERT_TRUE(LoadFromText(SaveToText(state), stateBack));
    EXPECT_TRUE(stateBack.m_bCanReenter);
    EXPECT_EQ(stateBack.m_iFlagIndex, 5);
    EXPECT_EQ(stateBack.m_oEntryCondition.m_iValueId, 0x0FD2832A);
    for (u32 i = 0; i < qCEntityCpntEnhancedStateSettings::List_Count; ++i)
    {
        ASSERT_EQ(stateBack.m_avLists[i].GetCount(), 1u) << i;
        EXPECT_EQ(stateBack.m_avLists[i][0].m_oMainId.GetId(), state.m_avLists[i][0].m_oMainId.GetId()) << i;
    }

    qCEntityCpntEnhancedStateMoveSettings move;
    // The move settings derive from the enhanced state's settings, so the same helper fills the
    // inherited part, and the later check of the flag index covers it.
    FillStored(move);
    PickCpnt(move.m_oSimpleMoveCpnt, "move");
    move.m_oMoveInput.SetSource("Stick"_qs, 0x0FD2C968);
    move.m_fSpeedForRun = 7.0f;
    move.m_fAnimChangeOffset = 0.25f;
    move.m_fBrakeDuration = 1.5f;
    move.m_bBrakeEnabled = true;
    ExpectByteIdenticalRoundTrips(move);
    qCEntityCpntEnhancedStateMoveSettings moveBack;
    ASSERT_TRUE(LoadFromText(SaveToText(move), moveBack));
    EXPECT_EQ(moveBack.m_fSpeedForRun, 7.0f);
    EXPECT_EQ(moveBack.m_fAnimChangeOffset, 0.25f);
    EXPECT_EQ(moveBack.m_fBrakeDuration, 1.5f);
    EXPECT_TRUE(moveBack.m_bBrakeEnabled);
    EXPECT_EQ(moveBack.m_iFlagIndex, 5);
    EXPECT_EQ(moveBack.m_oSimpleMoveCpnt.m_oMainId.GetId(), move.m_oSimpleMoveCpnt.m_oMainId.GetId());
}

namespace
{
// The enhanced state's part as versions before 1.3 stored it: no entry condition.
void RecordOldStatePart(CRecordingSaver& saver, qCEntityCpntEnhancedStateSettings& state)
{
    // Stands for the component part that precedes the state's own fields. Written as the root, it
    // supplies the leading records that the state's reader expects.
    CJournalCpntSettings base("old");
    ASSERT_TRUE(saver.SerializeRoot(&base, "Root"));
    // The stored order is not the index order: list 3, the enter deactivations, is written second,
    // before lists 1 and 2. The file format rests on this sequence, while the numbering serves the
    // code.
    static constexpr u32 kOrder[] = {0, 3, 1, 2, 4, 5, 6, 7};
    for (u32 list : kOrder)
        ASSERT_TRUE(SerializeVector(saver, state.m_avLists[list]));
    ASSERT_TRUE(saver.SerializeBool(state.m_bCanReenter, "") && saver.SerializeInt(state.m_iFlagIndex, ""));
}
} // namespace

TEST(EnhancedStateStoredForm, OlderVersionsKeepTheirDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntEnhancedStateSettings source;
    FillStored(source);
    for (u16 minor : {u16(0), u16(1), u16(2)})
    {
        SCOPED_TRACE(minor);
        CRecords records;
        CRecordingSaver saver(records);
        RecordOldStatePart(saver, source);
        CRecordingLoader loader(records);
        // The version is given per class id, so the reader takes the path for 1.0, 1.1 or 1.2
        // while all other classes count as current.
        loader.m_FileVersions[qCEntityCpntEnhancedStateSettings::kTypeId] = {1, minor};
        qCEntityCpntEnhancedStateSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        // Every record has to be used up. A reader that still expected an entry condition would
        // run past the end, and one that skipped a field would stop short.
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_EQ(read.m_iFlagIndex, 5);
        // A missing entry condition has to come out as a true default with no source, so that
        // states from old files can still be entered.
        EXPECT_EQ(read.m_oEntryCondition.m_oDefault.GetType(), qCEntityValueUnion::Type_Bool);
        EXPECT_TRUE(read.m_oEntryCondition.m_oDefault.GetBool());
        EXPECT_EQ(read.m_oEntryCondition.m_iValueId, qCEntityCpntValuePicker::kNoValue);
        EXPECT_EQ(read.m_avLists[7].GetCount(), 1u);
    }

    // Move state 1.0: two retired pickers after the offset; 1.1: no brake switch.
    for (u16 minor : {u16(0), u16(1)})
    {
        SCOPED_TRACE(minor);
        qCEntityCpntEnhancedStateMoveSettings move;
        FillStored(move);
        CRecords records;
        CRecordingSaver saver(records);
        RecordOldStatePart(saver, move);
        // The version is lowered for the move class alone, so the enhanced state's part is read as
        // current and needs its entry condition. The helper leaves it out, hence it is written
        // here, between that part and the move fields.
        qCEntityCpntValuePicker entry;
        f32 run = 8.0f, offset = 1.0f, brake = 2.0f;
        qCEntityCpntPicker retired;
        PickCpnt(retired, "gone");
        ASSERT_TRUE(saver.SerializeObject(entry, "") && saver.SerializeObject(move.m_oSimpleMoveCpnt, "") &&
                    saver.SerializeObject(move.m_oMoveInput, "") && saver.SerializeFloat(run, "") &&
                    saver.SerializeFloat(offset, ""));
        if (minor == 0)
            ASSERT_TRUE(saver.SerializeObject(retired, "") && saver.SerializeObject(retired, ""));
        else
            ASSERT_TRUE(saver.SerializeFloat(brake, ""));
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCEntityCpntEnhancedStateMoveSettings::kTypeId] = {1, minor};
        qCEntityCpntEnhancedStateMoveSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_EQ(read.m_fSpeedForRun, 8.0f);
        EXPECT_EQ(read.m_fAnimChangeOffset, 1.0f);
        // 1.0 stores no brake duration, so the default of 0.3 stays; 1.1 stores the 2.0 written
        // above. The brake switch is in neither form and stays off.
        EXPECT_EQ(read.m_fBrakeDuration, minor == 0 ? 0.3f : 2.0f);
        EXPECT_FALSE(read.m_bBrakeEnabled);
    }
}

TEST(EnhancedStateStoredForm, OversizedMatricesAndForeignClassesFailNamingTheObject)
{
    EnsureMetaStarted();
    // 33 flags: more than a mask can tell apart (written past the matrix's own refusal).
    struct CFlags : qCEnhancedStateMachineMatrix
    {
        bool Serialize(qISerializer& s) override { return SerializeVector(s, m_vFlags); }
    } big;
    // AppendDefault works on the list itself and so gets past AddFlag, which stops at 32.
    for (int i = 0; i < 33; ++i)
        big.m_vFlags.AppendDefault();
    CRecords records;
    CRecordingSaver saver(records);
    CJournalCpntSettings base("big machine");
    qCTVector<qCEntityCpntPicker> states;
    // Written by hand in the order the machine's settings are read: component part, state list,
    // matrix. The name in the component part comes first, so the reader already knows it when the
    // matrix fails and can put it in the message.
    ASSERT_TRUE(saver.SerializeRoot(&base, "Root") && SerializeVector(saver, states) && saver.SerializeObject(big, ""));
    CLogCapture log;
    CRecordingLoader loader(records);
    qCEntityCpntEnhancedStateMachineSettings read;
    EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));
    EXPECT_TRUE(log.Contains({"big machine", "33 flags"}, qSLogLevel::Error)) << log.Text();
    // The load fails, yet the object is left usable with the first 32 flags. AddFlag is then
    // refused at the limit and removing index 31 gives 31; had the addition succeeded, 32 would be
    // left.
    EXPECT_EQ(read.m_oMatrix.m_vFlags.GetCount(), 32u);
    read.m_oMatrix.AddFlag();
    read.m_oMatrix.RemoveFlag(31);
    EXPECT_EQ(read.m_oMatrix.m_vFlags.GetCount(), 31u);

    // A state list whose element is stored as another class: the load fails and says so.
    qCEntityCpntEnhancedStateMachineSettings machine;
    NameSettings(machine, "machine");
    machine.m_vStates.Append(Picker("walk"));
    std::string text = SaveToText(machine);
    // The class name is swapped in the saved text. The expected count of 1 makes sure that exactly
    // the one state entry was hit and that the text does contain that spelling.
    ASSERT_EQ(ReplaceAllOf(text, "=qCEntityCpntPicker[", "=qCEnhancedStateMachineFlag["), 1) << text;
    // The error from the oversized matrix is still captured and must not satisfy the check that
    // follows.
    log.Clear();
    qCEntityCpntEnhancedStateMachineSettings foreign;
    EXPECT_FALSE(LoadFromText(text, foreign)) << text;
    EXPECT_TRUE(log.Contains("qCEntityCpntPicker", qSLogLevel::Error)) << log.Text();
}

// ---------------------------------------------------------------------------------------------
// Levels holding them

namespace
{
// A spawner whose entity holds a machine, a state and a move state.
void FillLogicLevel(qCGameLevel& level)
{
    // The spawner is handed to the level and the component settings to the entity settings;
    // nothing created here is deleted by this function.
    auto* spawner = new qCEntitySpawnerGo();
    spawner->SetName("logic"_qs);
    level.AddGameObject(spawner);
    qCEntitySettings& entity = spawner->GetSettings();
    auto* machine = new qCEntityCpntEnhancedStateMachineSettings();
    NameSettings(*machine, "machine");
    machine->m_bInitiallyActive = true;
    machine->m_vStates.Append(Picker("walk"));
    machine->m_vStates.Append(Picker("idle"));
    machine->m_oMatrix.AddFlag();
    machine->m_oMatrix.m_vFlags[0].m_uAllowedMask = 0x3;
    entity.AddCpntSettings(machine);
    auto* idle = new qCEntityCpntEnhancedStateSettings();
    FillStored(*idle);
    // Has to come after FillStored, which names the settings "stored"; the machine's list looks
    // for "idle".
    NameSettings(*idle, "idle");
    entity.AddCpntSettings(idle);
    auto* walk = new qCEntityCpntEnhancedStateMoveSettings();
    NameSettings(*walk, "walk");
    walk->m_iFlagIndex = 1;
    walk->m_bBrakeEnabled = true;
    // No component named "move" is added here. The level is written and read but no entity is
    // built from it, so the picker only has to survive storage.
    PickCpnt(walk->m_oSimpleMoveCpnt, "move");
    walk->m_oMoveInput.SetSource("stick"_qs, 0x0FD2C966);
    entity.AddCpntSettings(walk);
}

std::string TempPath(const char* name)
{
    // The process id keeps test runs that share a temporary directory from overwriting each
    // other's files.
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + std::to_string(getpid()) + "_" + name;
}

std::string ReadFile(const std::string& path)
{
    // Opened as binary so that no line ending is converted and the comparison is really byte for
    // byte. A file that cannot be opened reads as empty, which is why the tests assert that each
    // write succeeded first.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(EnhancedStateLevels, TextAndBinaryLevelsReadBackAndWriteTheSameBytes)
{
    EnsureMetaStarted();
    qCGameLevel level;
    FillLogicLevel(level);
    for (bool binary : {false, true})
    {
        SCOPED_TRACE(binary ? "binary" : "text");
        const std::string first = TempPath(binary ? "logic1.level.ob" : "logic1.level.ot");
        const std::string second = TempPath(binary ? "logic2.level.ob" : "logic2.level.ot");
        // Hides which format is in use, so that both runs of the loop go through the same steps.
        auto write = [binary](qCGameLevel& l, const std::string& path) {
            return binary ? WriteLevelBinaryFile(&l, path.c_str(), false, nullptr, nullptr)
                          : WriteLevelTextFile(&l, path.c_str(), false, nullptr, nullptr);
        };
        ASSERT_TRUE(write(level, first));
        qCGameLevel back;
        ASSERT_TRUE(binary ? ReadLevelBinaryFile(&back, first.c_str(), nullptr, nullptr)
                           : ReadLevelTextFile(&back, first.c_str(), nullptr, nullptr));
        ASSERT_EQ(back.GetGameObjects().GetCount(), 1u);
        auto* spawner = dynamic_cast<qCEntitySpawnerGo*>(back.GetGameObjects()[0]);
        ASSERT_NE(spawner, nullptr);
        // Components are found by the hash of their name, so this also shows that the name came
        // back intact.
        const u32 walkId = qCHashId("walk"_qs).GetId();
        auto* walk = dynamic_cast<qCEntityCpntEnhancedStateMoveSettings*>(
            spawner->GetSettings().FindCpntSettings(walkId, nullptr, false));
        ASSERT_NE(walk, nullptr);
        EXPECT_TRUE(walk->m_bBrakeEnabled);
        EXPECT_EQ(walk->m_iFlagIndex, 1);
        ASSERT_TRUE(write(back, second));
        // The second file is written from the level that was read, so a value lost or changed on
        // the way makes the two differ.
        EXPECT_EQ(ReadFile(first), ReadFile(second));
        std::remove(first.c_str());
        std::remove(second.c_str());
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: Enhanced_States.level.ot and
// Enhanced_States.level.ob are written there.
TEST(EnhancedStateLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Stops here when the variable is not set, before any path is built from it.
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    FillLogicLevel(level);
    // Unlike the round trip above, the seeds are written with an identifier and links, both left
    // as constructed, so the files contain those parts too.
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string base = std::string(dir) + "/Enhanced_States.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));
}

// The simple move's settings store their own fields: they read back what they wrote.
TEST(SimpleMoveSettings, StoredFieldsReadBack)
{
    EnsureMetaStarted();
    qCEntityCpntSimpleMoveSettings settings;
    NameSettings(settings, "move");
    // A value set on the picker's default, with no source attached, so that the number itself has
    // to be stored and read back.
    settings.m_oSpeedScalePicker.m_oDefault.SetFloat(3.0f);
    const std::string text = SaveToText(settings);
    qCEntityCpntSimpleMoveSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oSpeedScalePicker.m_oDefault.GetFloat(), 3.0f);
}

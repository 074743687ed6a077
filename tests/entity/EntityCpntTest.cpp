/*
 * Exercises the base behaviour shared by entity components: activation requests and gates,
 * published values, links, signals, persistent entries, phase steps and state records. Make builds
 * an entity from journal settings, and a test then enters the scene or spawns before it activates
 * anything, because activation is tied to being in a scene. Components write their transitions and
 * phase runs to one static journal, which most checks compare as text. Settings stay in the
 * fixture and are read by live components, so a test can change them after building. The closing
 * part checks the memory layout that phase steps depend on.
 */
#include "EntityTestSupport.h"

#include "entity/EntityCpntPersistentData.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Makes its requests once, from a signal.
struct CRequester
{
    CJournalCpnt* m_pCpnt;
    std::string m_sRequests;
    // Runs inside the deactivation, so its requests reach a component that is in the middle of a
    // transition and have to wait.
    void On(qIEntityCpnt*)
    {
        for (char r : m_sRequests)
            r == '+' ? m_pCpnt->Activate() : m_pCpnt->Deactivate();
        // A replayed deactivation raises the same signal again. With the string emptied, that
        // second call asks for nothing and the replay comes to an end.
        m_sRequests.clear();
    }
};

// Records every published bool of one value as "1" or "0".
struct CValueRecorder
{
    void OnValue(const qCEntityValueUnionArg& value)
    {
        // A failed ASSERT leaves only this function, so a value of another type is reported and
        // not recorded.
        ASSERT_EQ(value.GetValue().GetType(), qCEntityValueUnion::Type_Bool);
        m_sValues += value.GetValue().GetBool() ? "1" : "0";
    }
    void Listen(qCEntityValueListeners* listeners)
    {
        // Guards the next line against a null list. The calling test goes on after a failure here.
        ASSERT_NE(listeners, nullptr);
        // The listener keeps a pointer to this recorder, so the recorder must stay in place while
        // values may still be published.
        listeners->Append(qCEntityValueListener::FromMember<&CValueRecorder::OnValue>(this));
    }
    std::string m_sValues;
};

class EntityCpntTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
    }

    // An entity of the given settings, built, with the test host, not yet spawned.
    void Make(std::vector<CJournalCpntSettings*> settings)
    {
        m_vpSettings.Clear();
        for (CJournalCpntSettings* s : settings)
            m_vpSettings.Append(s);
        // Calling Make again replaces the entity of the earlier call, which is then destroyed.
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
    }
    CJournalCpnt* Cpnt(u32 i) const { return static_cast<CJournalCpnt*>(m_pEntity->GetCpnts()[i]); }
    std::string Journal() const { return CJournalCpnt::s_sJournal; }

    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"a"}, m_oB{"b"}, m_oC{"c"}, m_oD{"d"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    // Declared last and so destroyed before the settings and the host that it points to.
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(EntityCpntTest, RequestsDuringTransitionsAreReplayed)
{
    struct Case
    {
        const char* name;
        // Requests made from the deactivation-begin signal of a deactivation: '+' activate, '-' deactivate.
        const char* duringDeactivation;
        const char* journal;
        bool endsActive;
    };
    // Waiting requests are replayed alternately, activation first. For ++- the replay after a- is
    // a+, a-, a+, which uses up two activations and one deactivation. For +++ the first replay
    // switches a on and the other two have nothing left to do. A lone - finds the component
    // already off.
    const Case cases[] = {
        {"activate during deactivation", "+", "a+ a- a+ ", true},
        {"two activations and one deactivation alternate", "++-", "a+ a- a+ a- a+ ", true},
        {"a burst collapses into one", "+++", "a+ a- a+ ", true},
        {"a deactivation on an inactive component", "-", "a+ a- ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CJournalCpnt::s_sJournal.clear();
        Make({&m_oA});
        m_pEntity->EnterScene();
        CJournalCpnt* a = Cpnt(0);
        a->Activate();
        CRequester requester{a, c.duringDeactivation};
        // Connected after the first activation and just before the deactivation under test, with
        // the id kept for removal.
        const auto hook = a->m_oDeactivationBeginSignal.ConnectMember<&CRequester::On>(&requester);
        a->Deactivate();
        EXPECT_EQ(Journal(), c.journal);
        EXPECT_EQ(a->IsActive(), c.endsActive);
        // Requests with nothing to do must be dropped from the counters as well; a leftover one
        // would come into effect at some later transition.
        EXPECT_EQ(a->GetPendingActivations(), 0u);
        EXPECT_EQ(a->GetPendingDeactivations(), 0u);
        // The signal holds a pointer to requester, which goes out of scope at the end of this
        // pass.
        a->m_oDeactivationBeginSignal.Remove(hook);
        m_pEntity.reset();
    }
}

TEST_F(EntityCpntTest, RedundantRequestsAndGatesAreIgnored)
{
    Make({&m_oA});
    m_pEntity->EnterScene();
    CJournalCpnt* a = Cpnt(0);
    // Nothing is active yet, so this leaves no journal entry, and neither does the second Activate
    // below.
    a->Deactivate();
    a->Activate();
    a->Activate();
    EXPECT_EQ(Journal(), "a+ ");
    EXPECT_EQ(a->GetPendingActivations(), 0u);
    EXPECT_EQ(a->GetPendingDeactivations(), 0u);

    // The network-side gate refuses activation only; a deactivation passes.
    struct Gate
    {
        bool flag, whenFlagged, whenNotFlagged, activates;
    };
    // The setting that matches the entity's flag decides and the other is ignored. In the second
    // row the entity is not flagged and whenNotFlagged is false, so activation is refused although
    // whenFlagged is true.
    const Gate gates[] = {
        {false, true, true, true}, {false, true, false, false}, {true, false, true, false}, {true, true, false, true}};
    for (const Gate& g : gates)
    {
        // Puts the component back to inactive before the row is applied; otherwise Activate would
        // be redundant and the gate would not be tested.
        a->Deactivate();
        // Changing the settings of a built entity works here because the component looks at them
        // when it is asked to activate.
        m_oA.m_bActiveWhenEntityFlagged = g.whenFlagged;
        m_oA.m_bActiveWhenEntityNotFlagged = g.whenNotFlagged;
        m_pEntity->SetNetworkFlag(g.flag);
        a->Activate();
        EXPECT_EQ(a->IsActive(), g.activates) << g.flag << g.whenFlagged << g.whenNotFlagged;
    }
}

TEST_F(EntityCpntTest, PublishedValuesFollowActivation)
{
    m_oA.m_bAutoDeactivate = true;
    Make({&m_oA, &m_oB});
    CValueRecorder activeA, inactiveA, activeB;
    activeA.Listen(Cpnt(0)->GetValueListeners(qIEntityCpnt::kActiveValueId));
    inactiveA.Listen(Cpnt(0)->GetValueListeners(qIEntityCpnt::kInactiveValueId));
    activeB.Listen(Cpnt(1)->GetValueListeners(qIEntityCpnt::kActiveValueId));
    // An id that the component does not know gives null, not an empty list, so callers have to
    // check.
    EXPECT_EQ(Cpnt(0)->GetValueListeners(0x1234u), nullptr);

    // A component never activated still shows inactive when the entity enters the scene.
    m_pEntity->EnterScene();
    EXPECT_EQ(activeB.m_sValues, "0");

    // Auto-deactivation: on at once off, both values end inactive.
    Cpnt(0)->Activate();
    EXPECT_EQ(Journal(), "a+ a- ");
    // The first 0 comes from entering the scene, then 1 and 0 from the activation that ends
    // itself. The inactive value mirrors it with 101.
    EXPECT_EQ(activeA.m_sValues, "010");
    EXPECT_EQ(inactiveA.m_sValues, "101");

    // Init publishes inactive to listeners attached beforehand.
    CValueRecorder early;
    qIEntityCpnt fresh;
    // Listening before Init is possible because the list is part of the component and needs no
    // entity.
    early.Listen(fresh.GetValueListeners(qIEntityCpnt::kInactiveValueId));
    fresh.Init(nullptr);
    EXPECT_EQ(early.m_sValues, "1");

    // A bool value listener drives another component.
    Cpnt(0)->m_vActiveValueListeners.Append(
        qCEntityValueListener::FromFunction<&qIEntityCpnt::OnActivatedValue>(static_cast<qIEntityCpnt*>(Cpnt(1))));
    // Without auto-deactivation a stays on between the two calls, so the effect on b can be seen
    // for each direction.
    m_oA.m_bAutoDeactivate = false;
    CJournalCpnt::s_sJournal.clear();
    Cpnt(0)->Activate();
    Cpnt(0)->Deactivate();
    // Values are published before OnActivate and OnDeactivate run.
    EXPECT_EQ(Journal(), "b+ a+ b- a- ");
}

TEST_F(EntityCpntTest, LinksChainActivation)
{
    // a: link on activation b, link on deactivation d, child c.
    m_oA.m_aoLinkedCpnts[0].m_oMainId.SetNameString("b"_qs);
    m_oA.m_aoLinkedCpnts[1].m_oMainId.SetNameString("d"_qs);
    m_oA.m_aoLinkedCpnts[2].m_oMainId.SetNameString("c"_qs);
    Make({&m_oA, &m_oB, &m_oC, &m_oD});
    // The position in the array gives a link its role: 0 is followed on activation, 1 on
    // deactivation, and 2 is the child.
    EXPECT_EQ(Cpnt(0)->GetLinkOnActivation(), Cpnt(1));
    EXPECT_EQ(Cpnt(0)->GetLinkOnDeactivation(), Cpnt(3));
    EXPECT_EQ(Cpnt(0)->GetChildLink(), Cpnt(2));
    EXPECT_EQ(Cpnt(1)->GetChildLink(), nullptr);
    m_pEntity->EnterScene();
    Cpnt(0)->Activate();
    Cpnt(0)->Deactivate();
    // The child c follows a both ways. b is only switched on with a and stays on afterwards, and d
    // comes on when a goes off.
    EXPECT_EQ(Journal(), "a+ b+ c+ a- c- d+ ");
    EXPECT_TRUE(Cpnt(1)->IsActive());
    EXPECT_TRUE(Cpnt(3)->IsActive());

    // Leaving the scene deactivates all without following links or publishing.
    CValueRecorder values;
    values.Listen(Cpnt(1)->GetValueListeners(qIEntityCpnt::kActiveValueId));
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->LeaveScene();
    // Only b and d were on. Following links here would switch components on again while the entity
    // is being taken out of the scene.
    EXPECT_EQ(Journal(), "b- d- ");
    EXPECT_EQ(values.m_sValues, "");
}

TEST_F(EntityCpntTest, SignalListenerRemovingItselfSkipsNobody)
{
    Make({&m_oA});
    m_pEntity->EnterScene();
    struct Counter
    {
        qIEntityCpnt::Signal* signal = nullptr;
        int calls = 0;
        bool leave = false;
        void On(qIEntityCpnt*)
        {
            ++calls;
            // Removes the listener from the very list that is being run through, the case in which
            // a plain index loop would step over the next one.
            if (leave)
                signal->RemoveMember<&Counter::On>(this);
        }
    };
    Counter first, second;
    first.signal = second.signal = &Cpnt(0)->m_oActivationEndSignal;
    first.leave = true;
    // The order matters: the listener that leaves must stand before the other, or there would be
    // nobody to skip.
    Cpnt(0)->m_oActivationEndSignal.ConnectMember<&Counter::On>(&first);
    Cpnt(0)->m_oActivationEndSignal.ConnectMember<&Counter::On>(&second);
    Cpnt(0)->Activate();
    Cpnt(0)->Deactivate();
    Cpnt(0)->Activate();
    EXPECT_EQ(first.calls, 1);
    // Two activations took place, so second was reached in both, also in the run where first
    // removed itself.
    EXPECT_EQ(second.calls, 2);
}

TEST_F(EntityCpntTest, PersistentEntriesKeepActivationAcrossSpawns)
{
    // Made by the settings: b's name and starting activation.
    m_oB.m_bInitiallyActive = true;
    // The caller owns the entry made here, and the list below only points to it.
    std::unique_ptr<qCEntityCpntPersistentData> made(m_oB.CreatePersistentData());
    m_oB.FillPersistentData(*made);
    // Reset after filling, so that only the entry can bring b on at spawn and not the settings.
    m_oB.m_bInitiallyActive = false;
    qCEntityCpntPersistentData& entryB = *made;
    EXPECT_EQ(entryB.GetName().GetId(), qCHashId("b"_qs).GetId());
    qCEntityPersistentDataList entries;
    entries.Append(&entryB);
    qCEntitySpawnData data;
    // The provider refers to the list and does not take a copy: the change to entries further down
    // is seen by the next spawn with the same data.
    data.m_oPersistentDataProvider = MakePersistentDataProvider(&entries);

    m_oA.m_bInitiallyActive = true;
    Make({&m_oA, &m_oB});
    m_pEntity->Spawn(data);
    // The entry decides for b; a has none and follows its settings.
    EXPECT_EQ(Journal(), "a+ b+ ");
    EXPECT_EQ(Cpnt(1)->GetPersistentData(), &entryB);
    EXPECT_EQ(Cpnt(0)->GetPersistentData(), nullptr);
    EXPECT_TRUE(entryB.IsBound());

    // The entry follows the component; scripts switch the component through the entry.
    Cpnt(1)->Deactivate();
    EXPECT_FALSE(entryB.IsActive());
    // b is off at this point, so the two toggles add b+ and b- and leave it off.
    entryB.Sc_ToggleActivation();
    entryB.Sc_ToggleActivation();
    EXPECT_EQ(Journal(), "a+ b+ b- b+ b- ");
    EXPECT_FALSE(entryB.Sc_IsActivated());
    entryB.Sc_Activate();
    EXPECT_TRUE(Cpnt(1)->IsActive());

    // Leaving keeps the flag; a script change while despawned decides the next spawn.
    m_pEntity->Despawn();
    EXPECT_FALSE(entryB.IsBound());
    // Despawning switched the component off, yet the entry still says active: it keeps the state
    // from before leaving, for the next spawn.
    EXPECT_TRUE(entryB.IsActive());
    // With no component bound this only changes the flag. The next spawn then starts a and leaves
    // b off.
    entryB.Sc_Deactivate();
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->Spawn(data);
    EXPECT_EQ(Journal(), "a+ ");

    // An entry named 0 binds to every component.
    qCEntityCpntPersistentData any;
    entries.Clear();
    entries.Append(&any);
    m_pEntity->Despawn();
    m_pEntity->Spawn(data);
    EXPECT_EQ(Cpnt(0)->GetPersistentData(), &any);
    EXPECT_EQ(Cpnt(1)->GetPersistentData(), &any);
    // The entry is a local that ends with this test, while the entity lives on in the fixture.
    // Despawning unbinds it first.
    m_pEntity->Despawn();
}

TEST_F(EntityCpntTest, PhasesRunScaledAndShareOneStepPerPriority)
{
    COtherCpntSettings other("o");
    Make({&m_oA, &other});
    // Equal priorities are what lets the two components, though of different classes, share one
    // scheduler step.
    Cpnt(0)->m_iStepPriority = 10;
    Cpnt(1)->m_iStepPriority = 10;
    m_pEntity->EnterScene();
    Cpnt(0)->Activate();
    Cpnt(1)->Activate();
    qCScheduler& step = m_oHost.m_aoSchedulers[EntityPhase_Step];
    // The scheduler holds one step for both components, not one per component.
    EXPECT_EQ(step.GetStepCount(), 1u);
    EXPECT_TRUE(Cpnt(0)->IsPhaseRegistered(EntityPhase_Step));

    // The journal shows milliseconds, after @ for the step phase and # for the unscaled one. 0.04
    // s at factor 0.5 gives 20, while the unscaled phase gets the full 40.
    m_pEntity->SetTimeFactor(0.5f);
    CJournalCpnt::s_sJournal.clear();
    m_oHost.RunPhase(EntityPhase_Step, 0.04f);
    m_oHost.RunPhase(EntityPhase_Unscaled, 0.04f);
    EXPECT_EQ(Journal(), "a@20 o@20 a#40 o#40 ");
    // The phase that ran last was the unscaled one, so its unhalved time is what remains here.
    EXPECT_FLOAT_EQ(Cpnt(0)->GetLastPhaseTime().m_fElapsed, 0.04f);

    // A factor of 0 does not stop the phase. Components are still called, with an elapsed time of
    // 0, and must cope with that.
    m_pEntity->SetTimeFactor(0.0f);
    CJournalCpnt::s_sJournal.clear();
    m_oHost.RunPhase(EntityPhase_Step, 0.04f);
    EXPECT_EQ(Journal(), "a@0 o@0 ");

    m_pEntity->LeaveScene();
    // The shared step goes away once its last component has left, so the scheduler is not left
    // calling into an entity outside the scene.
    EXPECT_EQ(step.GetStepCount(), 0u);
    EXPECT_FALSE(Cpnt(0)->IsPhaseRegistered(EntityPhase_Step));
}

TEST_F(EntityCpntTest, StateRecordsRestoreActivation)
{
    m_oA.m_bSaveActivation = true;
    m_oB.m_bSaveActivation = true;
    Make({&m_oA, &m_oB});
    m_pEntity->EnterScene();
    Cpnt(0)->Activate();
    m_oHost.m_fSceneTime = 12.5f;

    CMemoryStateStream saved;
    // When saving, the snapshot comes first, because the values written afterwards are taken from
    // it.
    m_pEntity->SnapshotState(saved);
    m_pEntity->SerializeState(saved);
    // Two numbers per component, activation as 1 or 0 and then the scene time: a gives 1 and 12.5,
    // b gives 0 and 12.5.
    ASSERT_EQ(saved.m_vValues, (std::vector<f32>{1.0f, 12.5f, 0.0f, 12.5f}));

    // A fresh entity reads the save: a comes back active, b stays inactive.
    Make({&m_oA, &m_oB});
    m_pEntity->EnterScene();
    CJournalCpnt::s_sJournal.clear();
    // The same stream is turned round to reading. The order changes too: values are read first and
    // come into effect with ApplyState at the end.
    saved.m_bWriting = false;
    m_pEntity->SerializeState(saved);
    m_pEntity->SnapshotState(saved);
    m_pEntity->ApplyState(saved);
    // Nothing else activates a in the fresh entity, so this entry can only come from the restored
    // record.
    EXPECT_EQ(Journal(), "a+ ");
    EXPECT_FALSE(Cpnt(1)->IsActive());
    EXPECT_FLOAT_EQ(Cpnt(0)->GetRestoredRecord().m_fSceneTime, 12.5f);
}

namespace
{
// Offsets of the base part's fields, as a component class sees them.
struct CLayoutProbeCpnt : qIEntityCpnt
{
    // Distance in bytes from the start of the object to the field. Deriving from the component
    // class gives access to fields that a test could not name from outside.
    template <class T>
    size_t At(const T& field) const
    {
        return size_t(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(this));
    }
    // Returns the end of the listed field that reaches furthest. A field at offset 60 with 4
    // bytes, for instance, ends at 64. A field that a step newly depends on has to be added here
    // to be covered.
    size_t HotEnd() const
    {
        size_t end = 0;
        const auto extend = [&](size_t at, size_t bytes) { end = std::max(end, at + bytes); };
        extend(At(m_pEntity), sizeof(m_pEntity));
        extend(At(m_pSettings), sizeof(m_pSettings));
        extend(At(m_oLastPhaseTime), sizeof(m_oLastPhaseTime));
        extend(At(m_uPendingDeactivations), sizeof(m_uPendingDeactivations));
        extend(At(m_bActive), sizeof(m_bActive));
        extend(At(m_bDeactivating), sizeof(m_bDeactivating));
        extend(At(m_abPhaseRegistered), sizeof(m_abPhaseRegistered));
        return end;
    }
};
} // namespace

// What a phase step reads of a component and of its entity must lie in the bytes the phase steps
// warm ahead of the turn: a field moved past them costs a cold line per entity in a large scene.
TEST_F(EntityCpntTest, WhatAStepReadsLiesInTheBytesThePhaseStepsWarm)
{
    // The probe needs no Init and no entity, since only the addresses of its fields are used and
    // not their contents.
    CLayoutProbeCpnt probe;
    EXPECT_LE(probe.HotEnd(), size_t(qIEntityCpnt::kPrefetchHeadBytes));

    Make({&m_oA});
    const char* entity = reinterpret_cast<const char*>(m_pEntity.get());
    // Relies on the getters returning references into the entity. For a getter that returns by
    // value, the address would be that of a temporary and the distance meaningless.
    const auto end = [&](const auto& field) {
        return size_t(reinterpret_cast<const char*>(&field) - entity) + sizeof(field);
    };
    const struct
    {
        const char* m_pName;
        size_t m_uEnd;
    } fields[] = {
        {"position", end(m_pEntity->GetPosition())},
        {"rotation", end(m_pEntity->GetRotation())},
        {"scale", end(m_pEntity->GetScale())},
        {"node", end(m_pEntity->GetNode())},
    };
    for (const auto& field : fields)
        EXPECT_LE(field.m_uEnd, size_t(qIEntityCpnt::kPrefetchEntityBytes)) << field.m_pName;
}

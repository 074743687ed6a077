/*
 * Drives qCEntity through a fake scene host: spawning, building from settings, velocity steps,
 * transform and event listeners, look-ups, links between entities and arena placement, and then
 * the state machine template with a small owner of its own. The fixture makes one entity per test,
 * and the test components write their activations into one static string, so many checks compare a
 * text with an expected order of calls. Control runs from a test's call on the entity to its
 * components and listeners, while host phases and deferred calls run only when a test asks for
 * them.
 */
#include "EntityTestSupport.h"

#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityModifier.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameProbe.h"
#include "kernel/memory/SlabArena.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and outlives the fixture, so text left by an earlier test would
        // otherwise end up in this one's comparisons.
        CJournalCpnt::s_sJournal.clear();
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->OnCreated();
    }
    // Components are built in the order of this list, which the indexes given to Cpnt rely on.
    // Settings that make no component shift the later ones down.
    void SetSettings(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        qCTVector<qIEntityCpntSettings*> v;
        for (qIEntityCpntSettings* s : settings)
            v.Append(s);
        m_pEntity->SetCpntSettings(v);
    }
    CJournalCpnt* Cpnt(u32 i) const { return static_cast<CJournalCpnt*>(m_pEntity->GetCpnts()[i]); }
    std::string Journal() const { return CJournalCpnt::s_sJournal; }

    // Members are destroyed in reverse order, so the entity goes first, while the host and the
    // settings it was given still exist. Moving m_pEntity above them would break that.
    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"a"}, m_oB{"b"};
    std::unique_ptr<qCEntity> m_pEntity;
};

// Listener objects writing into one string.
struct CRecorder
{
    std::string m_sCalls;
    void OnEntity(qCEntity*) { m_sCalls += "entity "; }
    void OnPosition(const qCVec3& p) { m_sCalls += "pos" + std::to_string(int(p.m_fX)) + " "; }
    void OnRotation(const qCQuaternion&) { m_sCalls += "rot "; }
    void OnScale(const qCVec3&) { m_sCalls += "scale "; }
    void OnEnabled(bool e) { m_sCalls += e ? "on " : "off "; }
    void OnEvent(const qCGameNamedEvent& event) { m_sCalls += std::string(event.GetName().CStr()) + " "; }
};
// The string arrives as the delegate's bound first argument. A state that is neither in scene nor
// built is written as "other", so an unexpected change still shows in the comparison.
void RecordState(std::string* out, qCEntity::State, qCEntity::State next)
{
    *out += next == &qCEntity::_StateInScene ? "in " : next == &qCEntity::_StateBuilt ? "built " : "other ";
}

void RefuseNamedB(void*, qIEntityCpntSettings* settings, qCEntity*, bool& allow)
{
    if (settings->m_oName.GetNameString() == "b"_qs)
        allow = false;
}
} // namespace

// Being spawned and having ready settings are separate conditions, and the scene is entered once
// both hold. Spawn alone sets the position and the spawned flag and leaves the journal empty.
TEST_F(EntityTest, SpawnWaitsForTheSettingsAndStatesNotify)
{
    m_oA.m_bInitiallyActive = true;
    COtherCpntSettings disabled("x");
    disabled.m_bEnabled = false;
    SetSettings({&m_oA, &disabled, &m_oB});
    CRecorder before, activated;
    m_pEntity->m_vBeforeBuildListeners.Append(qCEntity::EntityListener::FromMember<&CRecorder::OnEntity>(&before));
    m_pEntity->m_oActivatedAllSignal.ConnectMember<&CRecorder::OnEntity>(&activated);
    std::string states;
    auto onState = qCTStateObject<qCEntity>::Listeners::Delegate::FromFunction<&RecordState>(&states);
    m_pEntity->m_oSpawnState.m_oListeners.Connect(onState);
    m_pEntity->m_oBuildState.m_oListeners.Connect(onState);

    qCEntitySpawnData data;
    data.m_v3Position = qCVec3(3.0f, 0.0f, 0.0f);
    m_pEntity->Spawn(data);
    EXPECT_TRUE(m_pEntity->IsSpawned());
    EXPECT_FALSE(m_pEntity->IsInScene());
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(Journal(), "");

    m_pEntity->OnSettingsStateChanged(true);
    EXPECT_TRUE(m_pEntity->IsInScene());
    ASSERT_EQ(m_pEntity->GetCpnts().GetCount(), 2u); // the disabled settings make none
    EXPECT_EQ(Journal(), "a+ ");
    EXPECT_EQ(before.m_sCalls, "entity ");
    EXPECT_EQ(activated.m_sCalls, "entity ");
    // The build state changed with listeners; the spawn state's first state is entered silently.
    EXPECT_EQ(states, "built ");
    EXPECT_EQ(m_oHost.m_iInScene, 1);

    // Settings no longer ready: out of the scene first, then the components go.
    m_pEntity->OnSettingsStateChanged(false);
    EXPECT_EQ(Journal(), "a+ a- ");
    EXPECT_TRUE(m_pEntity->GetCpnts().IsEmpty());
    EXPECT_EQ(m_oHost.m_iInScene, 0);
}

// A despawn requested from inside a component's activation must not tear the entity down while
// that activation is still running, so it waits in the host's queue until Flush.
TEST_F(EntityTest, DeferredNotifyDespawnsAfterThePhase)
{
    m_oA.m_bInitiallyActive = true;
    SetSettings({&m_oA, &m_oB});
    m_pEntity->OnSettingsStateChanged(true);
    CRecorder despawn;
    m_pEntity->m_oDespawnRequestSignal.ConnectMember<&CRecorder::OnEntity>(&despawn);
    // Asked from the component's own activation during the initial pass: nothing at once.
    m_pEntity->EnterScene();
    m_pEntity->LeaveScene();
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->EnterScene();
    // Set while a is already active, so the hook first fires on the third entry. The four journal
    // marks are the second entry, its exit, the third entry with the request, and the exit caused
    // by Flush.
    Cpnt(0)->m_fnOnActivate = [](CJournalCpnt* c) { c->GetEntity()->QueueDeferredNotify(); };
    m_pEntity->LeaveScene();
    m_pEntity->EnterScene();
    EXPECT_TRUE(m_pEntity->IsInScene());
    EXPECT_EQ(m_oHost.m_vCalls.size(), 1u);
    m_oHost.Flush();
    EXPECT_FALSE(m_pEntity->IsInScene());
    EXPECT_FALSE(m_pEntity->IsSpawned());
    EXPECT_EQ(despawn.m_sCalls, "entity ");
    EXPECT_EQ(Journal(), "a+ a- a+ a- ");

    // A queued notification dies with the entity.
    m_pEntity->QueueDeferredNotify();
    // The queued call refers to the entity, so it has to leave the host's queue with it; running
    // it later would reach a destroyed object.
    m_pEntity.reset();
    EXPECT_TRUE(m_oHost.m_vCalls.empty());
}

TEST_F(EntityTest, VelocityStepFollowsModifiers)
{
    qCEntityVec3Modifier push(qCVec3(1.5f, 0.0f, 0.0f)), wind(qCVec3(0.5f, 0.0f, 0.0f));
    qCEntityModifiersHolder& velocity = m_pEntity->GetVelocityModifiers();
    EXPECT_STREQ(velocity.GetName().CStr(), "Velocity");
    qCScheduler& step = m_oHost.m_aoSchedulers[EntityPhase_Step];
    velocity.AddModifier(&push);
    velocity.AddTempModifier(&wind, 10.0f);
    EXPECT_TRUE(m_pEntity->IsVelocityStepRegistered());
    // The step adds up the modifiers: 1.5 + 0.5 gives a velocity of 2, and 2 x 0.5 s moves the
    // entity by 1.
    m_oHost.RunPhase(EntityPhase_Step, 0.5f);
    EXPECT_EQ(m_pEntity->GetVelocity(), qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(1.0f, 0.0f, 0.0f));

    // Not a number, or a zero time factor: the position stays.
    push.m_v3Value = qCVec3(std::nanf(""), 0.0f, 0.0f);
    m_oHost.RunPhase(EntityPhase_Step, 0.5f);
    push.m_v3Value = qCVec3(2.0f, 0.0f, 0.0f);
    m_pEntity->SetTimeFactor(0.0f);
    m_oHost.RunPhase(EntityPhase_Step, 0.5f);
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(1.0f, 0.0f, 0.0f));

    // The last modifier gone: out of the step; one again: in once.
    velocity.RemoveModifier(&push);
    EXPECT_TRUE(m_pEntity->IsVelocityStepRegistered());
    velocity.RemoveTempModifier(&wind);
    EXPECT_FALSE(m_pEntity->IsVelocityStepRegistered());
    EXPECT_EQ(step.GetStepCount(), 0u);
    velocity.AddModifier(&push);
    velocity.AddModifier(&wind);
    EXPECT_EQ(step.GetStepCount(), 1u);
    // Destroyed with two modifiers still held. The host's scheduler outlives the entity, so the
    // entity has to take its step out itself.
    m_pEntity.reset();
    EXPECT_EQ(step.GetStepCount(), 0u);
}

TEST_F(EntityTest, TransformNotifiesOnlyChanges)
{
    CRecorder r;
    m_pEntity->m_vPositionListeners.Append(qCEntity::Vec3Listener::FromMember<&CRecorder::OnPosition>(&r));
    m_pEntity->m_vRotationListeners.Append(qCEntity::RotationListener::FromMember<&CRecorder::OnRotation>(&r));
    m_pEntity->m_vRotatedByListeners.Append(qCEntity::RotationListener::FromMember<&CRecorder::OnRotation>(&r));
    m_pEntity->m_vScaleListeners.Append(qCEntity::Vec3Listener::FromMember<&CRecorder::OnScale>(&r));
    m_pEntity->m_vTeleportListeners.Append(qCEntity::EntityListener::FromMember<&CRecorder::OnEntity>(&r));
    m_pEntity->m_vEnabledListeners.Append(qCEntity::BoolListener::FromMember<&CRecorder::OnEnabled>(&r));

    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "");
    m_pEntity->MoveBy(qCVec3(0.0f, 0.0f, 0.0f), "");
    m_pEntity->RotateBy(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    m_pEntity->SetScale(qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(r.m_sCalls, "");

    m_pEntity->MoveBy(qCVec3(2.0f, 0.0f, 0.0f), "");
    m_pEntity->Teleport(qCVec3(5.0f, 0.0f, 0.0f), qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    m_pEntity->RotateBy(qCQuaternion(0.0f, 1.0f, 0.0f, 0.0f));
    m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    m_pEntity->SetNodeEnabled(false);
    // OnRotation sits in two lists. Teleport writes "rot" once and RotateBy twice, so only
    // RotateBy reaches both; Teleport tells its own listeners last, after those of position and
    // rotation.
    EXPECT_EQ(r.m_sCalls, "pos2 pos5 rot entity rot rot scale off ");
    // Two half turns about y make a whole turn.
    EXPECT_FLOAT_EQ(std::abs(m_pEntity->GetRotation().m_fW), 1.0f);
}

TEST_F(EntityTest, MovedListenerLeavingDuringTheCallSkipsNobody)
{
    // With leave set it removes itself from inside its own callback, the case in which a list
    // walked by index would shift the next listener into the slot just handled.
    struct Mover
    {
        qCEntity::MovedListeners* list = nullptr;
        int calls = 0;
        bool leave = false;
        void On(const qCVec3&, qCVec3&)
        {
            ++calls;
            if (leave)
                list->RemoveMember<&Mover::On>(this);
        }
    };
    Mover first, second;
    first.list = second.list = &m_pEntity->m_oMovedListeners;
    first.leave = true;
    m_pEntity->m_oMovedListeners.ConnectMember<&Mover::On>(&first);
    m_pEntity->m_oMovedListeners.ConnectMember<&Mover::On>(&second);
    m_pEntity->MoveBy(qCVec3(1.0f, 0.0f, 0.0f), "");
    m_pEntity->MoveBy(qCVec3(1.0f, 0.0f, 0.0f), "");
    // first hears only the first move. Had its removal made the walk skip a neighbour, second
    // would have 1 call instead of 2.
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2);
}

TEST_F(EntityTest, LookUps)
{
    // Component 0 is a, 1 is b, and 2 is a COtherCpnt also named b. COtherCpnt derives from
    // CJournalCpnt, so a look-up by the base class can return it.
    COtherCpntSettings other("b");
    SetSettings({&m_oA, &m_oB, &other});
    m_pEntity->OnSettingsStateChanged(true);
    m_pEntity->EnterScene();
    const u32 b = qCHashId("b"_qs).GetId();
    const u32 none = 0;
    // Only component 2 is active. That separates the two look-ups for b below: the one whose last
    // argument is true passes over the inactive component 1.
    Cpnt(2)->Activate();

    EXPECT_EQ(m_pEntity->FindCpnt(CJournalCpnt::s_pMetaClass), Cpnt(0));
    EXPECT_EQ(m_pEntity->FindCpnt(CJournalCpnt::s_pMetaClass, &b), Cpnt(1));
    EXPECT_EQ(m_pEntity->FindCpnt(CJournalCpnt::s_pMetaClass, &b, true), Cpnt(2));
    // An id of 0 matches any name, here and in FindCpntByName, where it yields the first
    // component.
    EXPECT_EQ(m_pEntity->FindCpnt(COtherCpnt::s_pMetaClass, &none), Cpnt(2));
    EXPECT_EQ(m_pEntity->FindCpntByName(&b), Cpnt(1));
    EXPECT_EQ(m_pEntity->FindCpntByName(&none), Cpnt(0));
    EXPECT_EQ(m_pEntity->FindCpntBySettings(&other), Cpnt(2));
    qCTVector<qIEntityCpnt*> others;
    m_pEntity->GetCpntsOfType(others, COtherCpnt::s_pMetaClass);
    EXPECT_EQ(others.GetCount(), 1u);

    // Persistent entries: by kind and name, an entry named 0 matching any name.
    EXPECT_EQ(m_pEntity->FindPersistentData(qCEntityCpntPersistentData::s_pMetaClass, &b), nullptr);
    qCEntityCpntPersistentData named, any;
    named.SetName(qCHashId("b"_qs));
    qCEntityPersistentDataList entries;
    entries.Append(&named);
    entries.Append(&any);
    qCEntitySpawnData data;
    data.m_oPersistentDataProvider = MakePersistentDataProvider(&entries);
    m_pEntity->LeaveScene();
    m_pEntity->Spawn(data);
    const u32 a = qCHashId("a"_qs).GetId();
    EXPECT_EQ(m_pEntity->FindPersistentData(qCEntityCpntPersistentData::s_pMetaClass, &b), &named);
    EXPECT_EQ(m_pEntity->FindPersistentData(qCEntityCpntPersistentData::s_pMetaClass, &a), &any);
    // The provider points at entries, a local that dies before the fixture's entity, so the entity
    // is despawned while the list still exists.
    m_pEntity->Despawn();
}

TEST_F(EntityTest, NamedEventsPostedDuringDispatchAreQueued)
{
    struct Poster
    {
        qCEntity* entity = nullptr;
        std::string calls;
        void On(const qCGameNamedEvent& event)
        {
            calls += std::string(event.GetName().CStr()) + " ";
            // Comparing the whole string makes this post happen once: when "two" arrives, calls
            // already reads "one two ". A nested dispatch would give second the events in reverse
            // order.
            if (calls == "one ")
                entity->PostNamedEvent(qCGameNamedEvent("two"_qs));
        }
    };
    Poster first;
    CRecorder second;
    first.entity = m_pEntity.get();
    m_pEntity->m_oNamedEventListeners.ConnectMember<&Poster::On>(&first);
    m_pEntity->m_oNamedEventListeners.ConnectMember<&CRecorder::OnEvent>(&second);
    m_pEntity->PostNamedEvent(qCGameNamedEvent("one"_qs));
    EXPECT_EQ(first.calls, "one two ");
    EXPECT_EQ(second.m_sCalls, "one two ");
}

TEST_F(EntityTest, LinkedEntityIsForgottenWhenItLeaves)
{
    SetSettings({&m_oA});
    m_pEntity->OnSettingsStateChanged(true);
    qCEntity leader;
    leader.Build(qCTVector<qIEntityCpntSettings*>());
    leader.EnterScene();
    m_pEntity->SetLinkedEntity(&leader);
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), &leader);
    leader.LeaveScene();
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), nullptr);

    // Unlinking before it leaves: it no longer reaches this entity.
    leader.EnterScene();
    m_pEntity->SetLinkedEntity(&leader);
    m_pEntity->SetLinkedEntity(nullptr);
    EXPECT_TRUE(leader.m_oLeftSceneListeners.IsEmpty());

    // A leader destroyed out of the scene is forgotten too.
    auto gone = std::make_unique<qCEntity>();
    m_pEntity->SetLinkedEntity(gone.get());
    // Never built nor entered, so no scene exit announces its end. Its destruction has to clear
    // the link, or GetLinkedEntity would return a dangling pointer.
    gone.reset();
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), nullptr);
    m_pEntity->SetLinkedEntity(&leader);
    EXPECT_EQ(leader.m_oLeftSceneListeners.GetCount(), 1u);
}

// The link outlives a despawn of the follower: only the leader's leaving (or destruction) ends it.
TEST_F(EntityTest, LinkedEntityIsKeptAcrossADespawnOfTheFollower)
{
    SetSettings({&m_oA});
    m_pEntity->OnSettingsStateChanged(true);
    qCEntity leader;
    leader.Build(qCTVector<qIEntityCpntSettings*>());
    leader.EnterScene();
    m_pEntity->OnSpawn(qCEntitySpawnData());
    m_pEntity->SetLinkedEntity(&leader);
    m_pEntity->OnDespawn();
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), &leader);
    EXPECT_EQ(leader.m_oLeftSceneListeners.GetCount(), 1u);
    m_pEntity->OnSpawn(qCEntitySpawnData());
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), &leader);
    leader.LeaveScene();
    EXPECT_EQ(m_pEntity->GetLinkedEntity(), nullptr);
}

TEST_F(EntityTest, EntitySettingsDriveTheBuild)
{
    qCEntitySettings settings;
    auto* a = new CJournalCpntSettings("a");
    a->m_bInitiallyActive = true;
    settings.AddCpntSettings(a);
    settings.AddCpntSettings(new CJournalCpntSettings("b"));
    settings.m_oRequiredFlags.m_uMask = 0x5;
    settings.GetCreationFilters().ConnectFunction<&RefuseNamedB>(static_cast<void*>(nullptr));

    qCEntity entity;
    entity.SetSceneHost(&m_oHost);
    entity.SetEntitySettings(&settings);
    entity.OnCreated();
    entity.EnterScene();
    EXPECT_EQ(entity.IsBuilt(), settings.IsValid());
    // The check above accepts settings that are valid or not yet valid, as long as the entity is
    // built exactly when they are. From here no call on the entity is needed: valid settings are
    // enough to build it and complete the entry already asked for.
    settings.UpdateValidity();
    ASSERT_TRUE(settings.IsValid());
    ASSERT_TRUE(entity.IsBuilt());
    EXPECT_TRUE(entity.IsInScene());
    ASSERT_EQ(entity.GetCpnts().GetCount(), 1u); // b refused by the filter
    EXPECT_EQ(entity.GetRequiredFlags(), 0x5u);
    EXPECT_EQ(Journal(), "a+ ");
}

TEST_F(EntityTest, PartsComeFromTheEntityArenaInOrderAndGoBackWithTheEntity)
{
    qCSlabArena& arena = GetEntityArena();
    // The fixture's own entity may already be counted, so the end compares with this figure and
    // not with zero.
    const u64 before = arena.GetLiveBytes();
    auto entity = std::make_unique<qCEntity>();
    entity->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> v;
    v.Append(&m_oA);
    v.Append(&m_oB);
    for (int build = 0; build < 2; ++build)
    {
        entity->Build(v);
        ASSERT_EQ(entity->GetCpnts().GetCount(), 2u);
        EXPECT_EQ(static_cast<CJournalCpnt*>(entity->GetCpnts()[1])->Name(), "b");
        // The sanitized builds keep entities on the heap, where the sanitizers see every block.
        if (arena.GetSlabCount() != 0)
        {
            const void* e = entity.get();
            const void* a = entity->GetCpnts()[0];
            const void* b = entity->GetCpnts()[1];
            EXPECT_TRUE(arena.Owns(e) && arena.Owns(a) && arena.Owns(b));
            // Made together, so laid out together and forward (the second build reuses the
            // first one's blocks).
            EXPECT_LT(e, a);
            EXPECT_LT(a, b);
            EXPECT_LT(static_cast<const u8*>(b) - static_cast<const u8*>(e), 16384);
        }
        entity->Unbuild();
    }
    entity.reset();
    EXPECT_EQ(arena.GetLiveBytes(), before);
}

namespace
{
// An owner of a phase-function machine that writes each call and what the machine held during it.
struct CPhaseOwner
{
    using Machine = qCTStateObject<CPhaseOwner, int>;
    Machine m_oMachine;
    std::string m_sJournal;

    // Is is asked during the phase call, so the journal shows whether the machine held the running
    // function at that moment. The phase indexes the table, whose order has to follow
    // qEStatePhase.
    void Write(const char* name, qEStatePhase phase, void (CPhaseOwner::*self)(qEStatePhase, int))
    {
        static const char* const kPhases[] = {"enter", "leave", "update"};
        m_sJournal += std::string(name) + " " + kPhases[phase] + (m_oMachine.Is(self) ? " (current)" : "") + "; ";
    }
    void A(qEStatePhase phase, int) { Write("A", phase, &CPhaseOwner::A); }
    void B(qEStatePhase phase, int) { Write("B", phase, &CPhaseOwner::B); }
    void OnChange(Machine::State previous, Machine::State next)
    {
        // No state is written as a dash, so the first message, "told ->A", is the dash for none,
        // the separator and then A.
        auto name = [](Machine::State s) { return s == &CPhaseOwner::A ? "A" : s == &CPhaseOwner::B ? "B" : "-"; };
        m_sJournal += std::string("told ") + name(previous) + ">" + name(next) + "; ";
    }
};
} // namespace

// Setting a phase function leaves the old one, enters the new one and then tells the listeners,
// changed or not; resetting leaves the current one while it is still current, then clears it
// and tells nobody.
TEST(PhaseFunctionMachine, SetEntersAndTellsAndResetLeavesBeforeClearing)
{
    CPhaseOwner owner;
    owner.m_oMachine.m_oListeners.ConnectMember<&CPhaseOwner::OnChange>(&owner);
    owner.m_oMachine.Set(&owner, &CPhaseOwner::A, 0);
    // Setting the state already held runs neither leave nor enter but still tells the listeners,
    // as A>A.
    owner.m_oMachine.Set(&owner, &CPhaseOwner::A, 0);
    owner.m_oMachine.Set(&owner, &CPhaseOwner::B, 0);
    owner.m_oMachine.Clear(&owner, 0);
    EXPECT_EQ(owner.m_sJournal, "A enter (current); told ->A; told A>A; A leave (current); B enter (current); told A>B; "
                                "B leave (current); ");
    EXPECT_EQ(owner.m_oMachine.Get(), nullptr);
}

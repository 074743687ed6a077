// The point-network attacks over a scene's point networks: the projectile sweep (nearest first,
// one hit per entity, stopping nodes, physics obstacles), the target attack over a scripted target
// list and the zone attack over scripted traversers with its re-hit rules; their stored forms.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/BasicDamage.h"
#include "entity/gameplay/GameplayPhysicsTestSupport.h"
#include "entity/gameplay/GpnProjectileAttack.h"
#include "entity/gameplay/GpnQueries.h"
#include "entity/gameplay/GpnTargetAttack.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/ZoneAttack.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "meta/MetaClass.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The scene's network is registered under this id and the attack filters name it, so both sides
// must use the same number for a sweep to find the test nodes.
constexpr u32 kGpnNetwork = 7;

// Records hit events in four parallel vectors: index i in each of them belongs to the same hit.
// The hit listener holds this object's address, so it must not move while connected; resetting a
// log is done by assigning a fresh value to it.
struct CGpnHits
{
    void On(const qSEntityHitEvent& event)
    {
        m_vPositions.push_back(event.m_v3Position);
        m_vNormals.push_back(event.m_v3AttackDirection);
        // An event without damage is stored as -1, so the four vectors stay the same length and a
        // missing damage cannot pass for a real amount.
        m_vAmounts.push_back(event.m_pDamage ? event.m_pDamage->m_fAmount : -1.0f);
        // The fourth matrix row holds the translation, which is where the attack stood when it
        // hit.
        const f32(&row)[4] = event.m_oAttackTransform.m_af[3];
        m_vAttackers.push_back(qCVec3(row[0], row[1], row[2]));
    }
    std::vector<qCVec3> m_vAttackers; // the attack transforms' positions
    std::vector<qCVec3> m_vPositions;
    std::vector<qCVec3> m_vNormals;
    std::vector<f32> m_vAmounts;
};

// A hittable entity owning point-network nodes through its hittable component.
struct SGpnTarget
{
    std::unique_ptr<qCEntity> m_pEntity;
    std::vector<std::unique_ptr<qCGpn>> m_vNodes;
    CGpnHits m_oLog;

    // The owner is read from component 0, so the entity must be built before a node is added. With
    // a null network the node stays out of the scene's networks, which suits the target and zone
    // tests because they hand nodes to the attack directly. The returned reference survives
    // further calls, since the vector holds pointers and only those move when it grows.
    qCGpn& AddNode(const qCVec3& centre, f32 radius, qIPartitioning* network)
    {
        auto& node = m_vNodes.emplace_back(std::make_unique<qCGpn>());
        node->m_pOwner = m_pEntity->GetCpnts()[0];
        node->m_pOwnerMetaClass = qCEntityCpntHittable::s_pMetaClass;
        node->SetPosition(centre);
        node->SetRadius(radius);
        if (network)
        {
            // Position and radius are set before this point, so the node is inserted with its
            // final place and size.
            node->AddToWorld(network);
            node->InsertInWorld();
        }
        return *node;
    }
    // The nodes leave the network here, before the members are destroyed. Destruction then runs in
    // reverse declaration order: the log, the nodes, and last the entity whose component the nodes
    // point to.
    ~SGpnTarget()
    {
        for (auto& node : m_vNodes)
            node->LeaveWorld();
    }
};

// Builds the engine's vector from a braced list, so that filters and target lists can be written
// inline in the tests.
template <class T>
qCTVector<T> VectorOf(std::initializer_list<T> values)
{
    qCTVector<T> out;
    for (const T& value : values)
        out.Append(value);
    return out;
}

// A value listener that appends each published position to the vector bound as its first argument.
// That vector must outlive the entity carrying the listener.
void KeepVec3(std::vector<qCVec3>* out, const qCEntityValueUnionArg& value)
{
    out->push_back(value.GetValue().GetVec3());
}

::testing::AssertionResult Near(const qCVec3& a, const qCVec3& b)
{
    // The tolerance holds for each axis on its own, so a failure on a single axis is enough to
    // report both points.
    if (std::fabs(a.m_fX - b.m_fX) < 1e-4f && std::fabs(a.m_fY - b.m_fY) < 1e-4f && std::fabs(a.m_fZ - b.m_fZ) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.m_fX << ", " << a.m_fY << ", " << a.m_fZ << ") vs (" << b.m_fX
                                         << ", " << b.m_fY << ", " << b.m_fZ << ")";
}

// Sets up a scene with one point network, a physics world and a host that runs the step phase.
// Targets and the attacker are separate entities in that scene. Host, scene and world are declared
// before the entities, so they are also destroyed after them.
class GpnAttackTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and keeps its text between tests, so each test has to start by
        // emptying it.
        CJournalCpnt::s_sJournal.clear();
        m_oScene.SetPhysicWorld(&m_oWorld);
        m_pGpn = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pNetwork = m_pGpn->AddWorld(kGpnNetwork, "Test", 2, nullptr);
        m_oHittable.m_bInitiallyActive = true;
    }
    // Entities are dropped here rather than in the destructor. The component settings they were
    // built from are partly members of the derived fixtures, which are destroyed before the
    // members of this base, so an entity left alive would outlast its settings.
    void TearDown() override
    {
        m_vTargets.clear();
        m_pEntity.reset();
    }

    // Creates an entity whose only component is the hittable one, which is what makes the cast of
    // component 0 valid here and in AddNode. Each target has its own log, so a test can tell who
    // was hit. The reference stays valid while more targets are added, because the vector stores
    // pointers.
    SGpnTarget& AddTarget()
    {
        auto& target = m_vTargets.emplace_back(std::make_unique<SGpnTarget>());
        target->m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        target->m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oHittable);
        target->m_pEntity->Build(settings);
        target->m_pEntity->EnterScene();
        auto* hittable = static_cast<qCEntityCpntHittable*>(target->m_pEntity->GetCpnts()[0]);
        hittable->Activate();
        hittable->m_oHitListeners.ConnectMember<&CGpnHits::On>(&target->m_oLog);
        return *target;
    }
    // The attacking entity at position with the given component settings.
    void MakeEntity(const qCVec3& position, std::initializer_list<qIEntityCpntSettings*> cpnts)
    {
        // Components are created in the order of this list, and the tests fetch them by index from
        // GetCpnts(). Reordering the settings at a call site therefore breaks the casts that
        // follow it.
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : cpnts)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // The position is set before the build and the scene entry, so the components start from
        // the intended place instead of seeing a jump from the origin.
        m_pEntity->SetPositionRaw(position, "");
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    void Step(f32 dt = 0.1f) { m_oHost.RunPhase(EntityPhase_Step, dt); }

    CTestEntityHost m_oHost;
    qCGameScene m_oScene;
    CGameplayWorld m_oWorld;
    qCGpnSceneContext* m_pGpn = nullptr;
    qIPartitioning* m_pNetwork = nullptr;
    qCEntityCpntHittableSettings m_oHittable;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    std::vector<std::unique_ptr<SGpnTarget>> m_vTargets;
};

// ---------------------------------------------------------------------------------------------
// Projectile sweep

class GpnProjectileAttackTest : public GpnAttackTestBase
{
protected:
    void SetUp() override
    {
        GpnAttackTestBase::SetUp();
        // Both filters name the same network here. One test changes the collision filter to show
        // that stopping depends on this match.
        m_oAttack.m_oGpnFilter.m_iValue = i32(kGpnNetwork);
        m_oAttack.m_oGpnCollisionFilter.m_iValue = i32(kGpnNetwork);
        // Only nodes with flag bit 0 stop the projectile.
        m_oAttack.m_oGpnCollisionFilter.m_viFirstIds = VectorOf<i32>({2});
        m_oAttack.m_oGpnCollisionFilter.m_viSecondIds = VectorOf<i32>({1});
        // A width of 1 reaches 0.5 to each side of the swept segment; the node's own radius adds
        // to that.
        m_oAttack.m_oAttackWidth.m_oDefault.SetFloat(1.0f);
        m_oAttack.m_oPhysicCollisionFilter.m_uMask = CGameplayWorld::kGroundBit;
        // The pickers find their components by name, so these strings must match the names given
        // to the damage settings below and to the journal settings declared as members.
        m_oAttack.m_oDamageSettingsCpnt.m_oMainId.SetNameString("damage"_qs);
        m_oAttack.m_oCollisionDamageSettingsCpnt.m_oMainId.SetNameString("stop damage"_qs);
        m_oAttack.m_oActivateOnHitCpnt.m_oMainId.SetNameString("hit"_qs);
        m_oAttack.m_oActivateOnGpnCollisionCpnt.m_oMainId.SetNameString("gpn"_qs);
        m_oAttack.m_oActivateOnPhysicCollisionCpnt.m_oMainId.SetNameString("physic"_qs);
        m_oDamage.m_oName.SetNameString("damage"_qs);
        // The two amounts differ so that a logged hit shows which damage was used: 10 for an
        // ordinary hit, 50 for a stopping node.
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(10.0f);
        m_oStopDamage.m_oName.SetNameString("stop damage"_qs);
        m_oStopDamage.m_oAmountValuePicker.m_oDefault.SetFloat(50.0f);
        // Each journal component switches itself off after being activated, so that every
        // activation leaves its own "+" and "-" pair and repeated hits can be counted in the text.
        for (CJournalCpntSettings* journal : {&m_oHit, &m_oGpnStop, &m_oPhysicStop})
            journal->m_bAutoDeactivate = true;
    }
    // Builds the attacker and activates the attack at the given position, which becomes the start
    // of the first sweep. The attack settings come first in the list, so the attack is component
    // 0. The listener is attached before the activation so that no published position is missed.
    qCEntityCpntGpnProjectileAttack* Make(const qCVec3& position)
    {
        MakeEntity(position, {&m_oAttack, &m_oDamage, &m_oStopDamage, &m_oHit, &m_oGpnStop, &m_oPhysicStop});
        auto* attack = static_cast<qCEntityCpntGpnProjectileAttack*>(m_pEntity->GetCpnts()[0]);
        attack->GetValueListeners(qCEntityCpntGpnProjectileAttack::kHitPositionValueId)
            ->Append(qCEntityValueListener::FromFunction<&KeepVec3>(&m_vPublished));
        attack->Activate();
        return attack;
    }
    // Moves the projectile and runs one step.
    void MoveTo(const qCVec3& position)
    {
        // Setting the position sweeps nothing by itself. The step that follows sweeps from the
        // last position to this one.
        m_pEntity->SetPositionRaw(position, "");
        Step();
    }

    qCEntityCpntGpnProjectileAttackSettings m_oAttack;
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCEntityCpntBasicDamageSettings m_oStopDamage;
    CJournalCpntSettings m_oHit{"hit"};
    CJournalCpntSettings m_oGpnStop{"gpn"};
    CJournalCpntSettings m_oPhysicStop{"physic"};
    std::vector<qCVec3> m_vPublished;
};

// The far target is added before the near one, so the expected order can only come from the
// distance along the segment and not from the order of insertion.
TEST_F(GpnProjectileAttackTest, SweepHitsEntitiesNearestFirstOncePerActivation)
{
    SGpnTarget& far = AddTarget();
    far.AddNode({0.0f, 0.0f, 8.0f}, 1.0f, m_pNetwork);
    SGpnTarget& near = AddTarget();
    near.AddNode({0.0f, 0.0f, 4.0f}, 0.5f, m_pNetwork);
    // A second node of the near entity, and one beside the band.
    near.AddNode({0.3f, 0.0f, 6.0f}, 0.5f, m_pNetwork);
    SGpnTarget& aside = AddTarget();
    // At x = 5 this node is far outside the reach of 0.5 for the half width plus 0.5 for its
    // radius.
    aside.AddNode({5.0f, 0.0f, 5.0f}, 0.5f, m_pNetwork);

    qCEntityCpntGpnProjectileAttack* attack = Make({0.0f, 0.0f, 0.0f});
    // The attacker's own node is never hit.
    SGpnTarget self;
    // AddNode takes the owner from its own entity, so the attacker is lent to the helper for one
    // call. It is handed back before the sweep; otherwise the fixture would have no entity to move
    // and the helper would destroy it. The node at z = 2 would be the first one hit if the
    // attacker counted.
    self.m_pEntity.reset(m_pEntity.release());
    self.AddNode({0.0f, 0.0f, 2.0f}, 0.5f, m_pNetwork);
    m_pEntity.reset(self.m_pEntity.release());

    MoveTo({0.0f, 0.0f, 10.0f});
    ASSERT_EQ(near.m_oLog.m_vAmounts.size(), 1u) << "one hit per entity";
    ASSERT_EQ(far.m_oLog.m_vAmounts.size(), 1u);
    EXPECT_TRUE(aside.m_oLog.m_vAmounts.empty());
    EXPECT_EQ(near.m_oLog.m_vAmounts[0], 10.0f);
    // On the rim facing the point of the segment in front of the node: nearest first.
    ASSERT_EQ(m_vPublished.size(), 2u);
    // The near node at z = 4 with radius 0.5 gives z = 3.5, and the far one at z = 8 with radius 1
    // gives z = 7. The near entity's second node at z = 6 adds nothing, as its entity is already
    // hit.
    EXPECT_TRUE(Near(m_vPublished[0], {0.0f, 0.0f, 3.5f}));
    EXPECT_TRUE(Near(m_vPublished[1], {0.0f, 0.0f, 7.0f}));
    // The attack direction points from the node back towards the projectile, against its flight
    // along +z.
    EXPECT_TRUE(Near(near.m_oLog.m_vNormals[0], {0.0f, 0.0f, -1.0f}));
    // The attack transform stands at the contact in front of each node, not at the projectile's
    // position at the step's end.
    EXPECT_TRUE(Near(near.m_oLog.m_vAttackers[0], {0.0f, 0.0f, 3.5f}));
    EXPECT_TRUE(Near(far.m_oLog.m_vAttackers[0], {0.0f, 0.0f, 7.0f}));
    EXPECT_EQ(CJournalCpnt::s_sJournal, "hit+ hit- hit+ hit- ");

    // Back over the same nodes: no new hit until the next activation.
    MoveTo({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(near.m_oLog.m_vAmounts.size(), 1u);
    // The list of entities already hit belongs to one activation, so switching the attack off and
    // on makes both targets hittable again. The list then holds two entries, near and far, and not
    // the total of all hits.
    attack->Deactivate();
    attack->Activate();
    MoveTo({0.0f, 0.0f, 10.0f});
    EXPECT_EQ(near.m_oLog.m_vAmounts.size(), 2u);
    EXPECT_EQ(attack->GetHitEntities().size(), 2u);
    attack->Deactivate();
    self.m_vNodes.front()->LeaveWorld();
}

// Runs the same scene twice. With matching networks the flagged wall ends the flight; with the
// collision filter on network 0 the wall is an ordinary target, and the projectile flies on to the
// entity behind it.
TEST_F(GpnProjectileAttackTest, StoppingNodesOnlyOnTheSameNetwork)
{
    for (bool sameNetwork : {true, false})
    {
        SCOPED_TRACE(sameNetwork);
        CJournalCpnt::s_sJournal.clear();
        m_oAttack.m_oGpnCollisionFilter.m_iValue = sameNetwork ? i32(kGpnNetwork) : 0;
        SGpnTarget& wall = AddTarget();
        // Flag bit 0 is what the collision filter looks for, so this node can stop the projectile,
        // while the one behind it lacks the flag and cannot.
        wall.AddNode({0.0f, 0.0f, 4.0f}, 1.0f, m_pNetwork).SetFlag(0, true);
        SGpnTarget& behind = AddTarget();
        behind.AddNode({0.0f, 0.0f, 7.0f}, 1.0f, m_pNetwork);

        qCEntityCpntGpnProjectileAttack* attack = Make({0.0f, 0.0f, 0.0f});
        MoveTo({0.0f, 0.0f, 10.0f});
        ASSERT_EQ(wall.m_oLog.m_vAmounts.size(), 1u);
        if (sameNetwork)
        {
            EXPECT_EQ(wall.m_oLog.m_vAmounts[0], 50.0f) << "the collision damage";
            EXPECT_TRUE(behind.m_oLog.m_vAmounts.empty());
            // Placed on the segment in front of the node, not on its rim.
            EXPECT_TRUE(Near(m_pEntity->GetPosition(), {0.0f, 0.0f, 3.0f}));
            // A stopping node activates its own component in place of the ordinary hit component,
            // so no "hit" entry appears although the wall took damage.
            EXPECT_EQ(CJournalCpnt::s_sJournal, "gpn+ gpn- ");
        }
        else
        {
            EXPECT_EQ(wall.m_oLog.m_vAmounts[0], 10.0f);
            EXPECT_EQ(behind.m_oLog.m_vAmounts.size(), 1u);
            EXPECT_TRUE(Near(m_pEntity->GetPosition(), {0.0f, 0.0f, 10.0f}));
        }
        // The fixture's TearDown runs once per test, not once per pass. Without this cleanup the
        // first wall would still stand in the network during the second pass, and the published
        // positions would pile up.
        attack->Deactivate();
        m_vTargets.clear();
        m_pEntity.reset();
        m_vPublished.clear();
    }
}

// The flight from (0, 5, 0) to (0, -5, 10) meets the ground at y = 0 halfway, at (0, 0, 5).
// Targets before that point are hit, those after it are not, and the projectile is placed at the
// contact.
TEST_F(GpnProjectileAttackTest, PhysicsObstacleCutsTheSweep)
{
    m_oWorld.m_bGround = true;
    m_oWorld.m_fGroundY = 0.0f;
    SGpnTarget& before = AddTarget();
    // This node lies about 2.1 from the slanted path, more than its radius and the half width
    // together (1.0). It is hit all the same, because the path passes over it when seen from
    // above: height does not count here.
    before.AddNode({0.0f, 0.0f, 2.0f}, 0.5f, m_pNetwork);
    SGpnTarget& beyond = AddTarget();
    beyond.AddNode({0.0f, 0.0f, 8.0f}, 0.5f, m_pNetwork);

    qCEntityCpntGpnProjectileAttack* attack = Make({0.0f, 5.0f, 0.0f});
    // Down through the ground at z = 5.
    MoveTo({0.0f, -5.0f, 10.0f});
    EXPECT_EQ(before.m_oLog.m_vAmounts.size(), 1u);
    EXPECT_TRUE(beyond.m_oLog.m_vAmounts.empty()) << "beyond the obstacle";
    EXPECT_TRUE(Near(m_pEntity->GetPosition(), {0.0f, 0.0f, 5.0f}));
    // The stored segment is shortened as well, so its end agrees with the corrected position and
    // not with the point the entity was moved to.
    EXPECT_TRUE(Near(attack->GetTraverser().m_v3End, {0.0f, 0.0f, 5.0f}));
    EXPECT_EQ(CJournalCpnt::s_sJournal, "hit+ hit- physic+ physic- ");
    // The first position comes from the node hit, the second from the contact with the ground.
    ASSERT_EQ(m_vPublished.size(), 2u);
    EXPECT_TRUE(Near(m_vPublished[1], {0.0f, 0.0f, 5.0f}));

    // The entity beyond was remembered although not hit.
    m_oWorld.m_bGround = false;
    m_pEntity->SetPositionRaw({0.0f, 0.0f, 0.0f}, "");
    Step();
    MoveTo({0.0f, 0.0f, 10.0f});
    EXPECT_TRUE(beyond.m_oLog.m_vAmounts.empty());
    attack->Deactivate();
}

// Without movement the segment has no length, but its reach remains: half the width (0.5) plus the
// node's radius (0.5) makes 1.0. The node at distance 0.8 is inside, the one at 3.0 is not.
TEST_F(GpnProjectileAttackTest, AtRestTheSweepStillSearchesAroundThePoint)
{
    SGpnTarget& close = AddTarget();
    close.AddNode({0.8f, 0.0f, 0.0f}, 0.5f, m_pNetwork);
    SGpnTarget& away = AddTarget();
    away.AddNode({3.0f, 0.0f, 0.0f}, 0.5f, m_pNetwork);
    qCEntityCpntGpnProjectileAttack* attack = Make({0.0f, 0.0f, 0.0f});
    Step();
    EXPECT_EQ(close.m_oLog.m_vAmounts.size(), 1u);
    EXPECT_TRUE(away.m_oLog.m_vAmounts.empty());
    attack->Deactivate();

    // Detection off: nodes are not searched at all.
    m_oAttack.m_bActivateGpnDetection = false;
    // The old attacker and targets go first, so the new target stands in the same place as the one
    // hit before and the detection switch is the only difference.
    m_pEntity.reset();
    m_vTargets.clear();
    SGpnTarget& again = AddTarget();
    again.AddNode({0.8f, 0.0f, 0.0f}, 0.5f, m_pNetwork);
    attack = Make({0.0f, 0.0f, 0.0f});
    Step();
    EXPECT_TRUE(again.m_oLog.m_vAmounts.empty());
    attack->Deactivate();
}

// The projectile attack has no debug drawing of its own, whatever the settings' switch.
// With the debug switch the last swept segment shows in red: the outline of a strip of the
// width, or a line without width; without the switch nothing.
TEST_F(GpnProjectileAttackTest, DrawsTheSweptSegmentInRedWithTheDebugSwitch)
{
    // Physics and node detection are both turned off, so nothing can shorten the segment and the
    // expected corners follow from the movement alone.
    m_oAttack.m_oPhysicCollisionFilter.m_uMask = 0;
    m_oAttack.m_bActivateGpnDetection = false;
    qCEntityCpntGpnProjectileAttack* attack = Make(qCVec3(100.0f, 0.0f, 100.0f));
    MoveTo(qCVec3(100.0f, 0.0f, 104.0f));
    CImRecorder renderer;
    attack->DebugDraw(&renderer, nullptr);
    // A segment has already been swept at this point, so the empty result comes from the switch
    // and not from a lack of data.
    EXPECT_EQ(renderer.GetCount(), 0u);

    attack->GetSettings()->m_bDebugDraw = true;
    attack->DebugDraw(&renderer, nullptr);
    ASSERT_EQ(renderer.m_vLines.size(), 1u);
    // The width of 1 puts the long sides at x = 99.5 and x = 100.5. The outline has five points
    // because the first corner is repeated to close it.
    const std::vector<qCVec3> strip = {{99.5f, 0.0f, 100.0f}, {99.5f, 0.0f, 104.0f}, {100.5f, 0.0f, 104.0f},
                                       {100.5f, 0.0f, 100.0f}, {99.5f, 0.0f, 100.0f}};
    ASSERT_EQ(renderer.m_vLines[0].m_vPoints.size(), strip.size());
    for (size_t i = 0; i < strip.size(); ++i)
        EXPECT_TRUE(Near(renderer.m_vLines[0].m_vPoints[i], strip[i])) << i;
    EXPECT_EQ(renderer.m_vLines[0].m_oParams.m_oColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    attack->Deactivate();

    m_pEntity.reset();
    // With no width the two long sides would fall together, so a plain line of two points is
    // expected.
    m_oAttack.m_oAttackWidth.m_oDefault.SetFloat(0.0f);
    m_oAttack.m_bDebugDraw = true;
    attack = Make(qCVec3(100.0f, 0.0f, 104.0f));
    MoveTo(qCVec3(100.0f, 0.0f, 106.0f));
    // The recorder keeps what it was given earlier, so it is emptied before the lines are counted
    // again.
    renderer.Clear();
    attack->DebugDraw(&renderer, nullptr);
    ASSERT_EQ(renderer.m_vLines.size(), 1u);
    ASSERT_EQ(renderer.m_vLines[0].m_vPoints.size(), 2u);
    EXPECT_TRUE(Near(renderer.m_vLines[0].m_vPoints[0], {100.0f, 0.0f, 104.0f}));
    EXPECT_TRUE(Near(renderer.m_vLines[0].m_vPoints[1], {100.0f, 0.0f, 106.0f}));
    EXPECT_EQ(renderer.m_vLines[0].m_oParams.m_oColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    attack->Deactivate();
    m_oAttack.m_bDebugDraw = false;
}

TEST_F(GpnProjectileAttackTest, StoredForms)
{
    // The editor offers damage settings to the two damage pickers, and any class to the others.
    for (const qCEntityCpntPicker* picker : {&m_oAttack.m_oDamageSettingsCpnt, &m_oAttack.m_oCollisionDamageSettingsCpnt})
    {
        ASSERT_NE(picker->m_pRequiredClass, nullptr);
        EXPECT_STREQ(picker->m_pRequiredClass->GetName().CStr(), "qCEntityCpntBasicDamageSettings");
    }
    EXPECT_EQ(m_oAttack.m_oActivateOnHitCpnt.m_pRequiredClass, nullptr);

    // These values are set apart from what the fixture uses, so the fields can be followed through
    // saving and loading.
    m_oAttack.m_bIgnoreGpnRadius = true;
    m_oAttack.m_oPhysicCollisionFilter.m_uMask = 6;
    const std::string text = SaveToText(m_oAttack);
    qCEntityCpntGpnProjectileAttackSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_TRUE(read.m_bIgnoreGpnRadius);
    EXPECT_TRUE(read.m_bActivateGpnDetection);
    EXPECT_EQ(read.m_oGpnFilter.m_iValue, i32(kGpnNetwork));
    EXPECT_EQ(read.m_oGpnCollisionFilter.m_viSecondIds.GetCount(), 1u);
    EXPECT_EQ(read.m_oPhysicCollisionFilter.m_uMask, 6u);
    EXPECT_EQ(read.m_oActivateOnPhysicCollisionCpnt.m_oMainId.GetId(),
              m_oAttack.m_oActivateOnPhysicCollisionCpnt.m_oMainId.GetId());
    // Comparing the whole text also covers the stored fields that have no check of their own
    // above.
    EXPECT_EQ(SaveToText(read), text) << "written back the same";

    // Older data on network 0 loads with detection off; on another network it stays on.
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntGpnProjectileAttackSettings::GetStaticMetaClass());
    for (i32 network : {0, 3})
    {
        m_oAttack.m_oGpnFilter.m_iValue = network;
        // Saving follows the version held by the meta class, so lowering it writes the older
        // layout. The meta class is shared by the whole process: the current version has to be
        // back before the load, and before other tests use the class.
        meta->SetVersion(1, 4);
        const std::string older = SaveToText(m_oAttack);
        meta->SetVersion(1, 5);
        qCEntityCpntGpnProjectileAttackSettings old;
        ASSERT_TRUE(LoadFromText(older, old)) << older;
        // Both passes save with detection on, so the off state for network 0 is decided while
        // loading and is not read from the data.
        EXPECT_EQ(old.m_bActivateGpnDetection, network != 0);
    }
    // The first layout held a locator settings object before the width: read and dropped.
    m_oAttack.m_oGpnFilter.m_iValue = i32(kGpnNetwork);
    meta->SetVersion(1, 0);
    const std::string first = SaveToText(m_oAttack);
    meta->SetVersion(1, 5);
    EXPECT_NE(first.find("qCEntity3dLocatorSettings"), std::string::npos) << first;
    qCEntityCpntGpnProjectileAttackSettings firstRead;
    ASSERT_TRUE(LoadFromText(first, firstRead)) << first;
    EXPECT_TRUE(firstRead.m_bIgnoreGpnRadius);
    EXPECT_NE(firstRead.m_oPhysicCollisionFilter.m_uMask, 6u) << "minor 0 holds no physics filter";

    // The ray attack's files read as this class.
    qSClassInfoUpgrade record;
    // A file may still carry the former class name. The upgrade replaces both the name and the
    // type id in the record, so that the two agree on the class to be read.
    record.m_sFileName = "qCEntityCpntGpnRayAttackSettings";
    record.m_sExpectedName = "qCEntityCpntGpnProjectileAttackSettings";
    EXPECT_TRUE(read.UpgradeClassInfo(record));
    EXPECT_EQ(std::string(record.m_sFileName.GetData()), "qCEntityCpntGpnProjectileAttackSettings");
    EXPECT_EQ(record.m_uFileId, qCEntityCpntGpnProjectileAttackSettings::kTypeId);
}

// ---------------------------------------------------------------------------------------------
// Target attack

class CTargetComputerCpnt : public qIEntityCpnt, public qIEntityGpnTargetComputer
{
    Q_META_CLASS(CTargetComputerCpnt, 0x7E6C0D01u)

public:
    // Hands out the scripted list as it stands. The entries only point to targets, so the targets
    // must live as long as the component may be asked for them.
    const qCTVector<qSGpnTargetEntry>& GetTargets() const override { return m_vEntries; }
    qCTVector<qSGpnTargetEntry> m_vEntries;
};

// Carries no data; it exists so that building an entity from it creates the scripted computer
// component.
class CTargetComputerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTargetComputerSettings, 0x7E6C0D02u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTargetComputerCpnt::s_pMetaClass; }
};

// A traverser whose nodes the test sets, framed by its entity or by a given matrix.
class CZoneTraverserCpnt : public qIEntityCpnt, public qIEntityGpnTraverserCpnt
{
    Q_META_CLASS(CZoneTraverserCpnt, 0x7E6C0D03u)

public:
    // Appends to the caller's list without clearing it, so the nodes of several traversers can be
    // gathered into one.
    void TraverseGpn(qCTVector<qCGpn*>& out) override
    {
        for (qCGpn* node : m_vNodes)
            out.Append(node);
    }
    // When this is true the matrix below gives the viewpoint from which a hit is measured;
    // otherwise the entity's own position serves.
    bool IsFramedByLocator() const override { return m_bFramed; }
    qCMatrix4 GetLocatorMatrix() const override { return m_oFrame; }
    u32 GetDebugDrawFlagId() const override { return 0; }
    // Notes the colour instead of drawing, so a test can see for each zone how often it was asked
    // to draw and in which colour.
    void DebugDrawTraversals(qCImRenderer*, const qCColor& colour) override { m_vDrawColours.push_back(colour); }

    // The pointers are not owned. A test must take a node out of this list before the node goes
    // away.
    std::vector<qCGpn*> m_vNodes;
    std::vector<qCColor> m_vDrawColours;
    bool m_bFramed = false;
    qCMatrix4 m_oFrame = qCMatrix4::Identity;
};

class CZoneTraverserSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CZoneTraverserSettings, 0x7E6C0D04u)

public:
    // The name is what a zone's traverser picker looks for, so two traversers on one entity need
    // different names.
    explicit CZoneTraverserSettings(const char* name = "zone") { m_oName.SetNameString(qCTString<qChar>(name)); }
    const qIMetaClass* GetCpntMetaClass() const override { return CZoneTraverserCpnt::s_pMetaClass; }
};

Q_META_CLASS_REGISTER(CTargetComputerCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTargetComputerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CZoneTraverserCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CZoneTraverserSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

class GpnTargetAttackTest : public GpnAttackTestBase
{
protected:
    void SetUp() override
    {
        GpnAttackTestBase::SetUp();
        // Neither the damage settings nor the attack's pickers are given a name in this fixture,
        // and the attack still finds its damage.
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(5.0f);
    }

    qCEntityCpntGpnTargetAttackSettings m_oAttack;
    CTargetComputerSettings m_oComputer;
    qCEntityCpntBasicDamageSettings m_oDamage;
};

TEST_F(GpnTargetAttackTest, HitsTheTargetsUpToTheFirstInvalidEntry)
{
    SGpnTarget& a = AddTarget();
    SGpnTarget& b = AddTarget();
    SGpnTarget& c = AddTarget();
    // a twice, then one standing where the attacker stands; c after an invalid entry.
    const qSGpnTarget ta{a.m_pEntity.get(), &a.AddNode({3.0f, 0.0f, 0.0f}, 1.0f, nullptr)};
    const qSGpnTarget tb{b.m_pEntity.get(), &b.AddNode({0.0f, 2.0f, 0.0f}, 0.5f, nullptr)};
    // This target is valid and within the list, so a hit on it would show that the attack went on
    // past the invalid entry.
    const qSGpnTarget tc{c.m_pEntity.get(), &c.AddNode({0.0f, 0.0f, 4.0f}, 1.0f, nullptr)};
    MakeEntity({0.0f, 0.0f, 0.0f}, {&m_oAttack, &m_oComputer, &m_oDamage});
    auto* computer = static_cast<CTargetComputerCpnt*>(m_pEntity->GetCpnts()[1]);
    // A selected target whose node went has no entity: skipped, the next one still hit.
    const qSGpnTarget gone{};
    // Read in order: a is hit, a is hit again, the empty target is skipped, b is hit, and the
    // entry marked false ends the list. The valid entry for c after it is never reached, which
    // makes three hits.
    computer->m_vEntries =
        VectorOf<qSGpnTargetEntry>({{true, &ta}, {true, &ta}, {true, &gone}, {true, &tb}, {false, &tc}, {true, &tc}});
    auto* attack = static_cast<qCEntityCpntGpnTargetAttack*>(m_pEntity->GetCpnts()[0]);
    std::vector<qCVec3> published;
    attack->GetValueListeners(qCEntityCpntGpnTargetAttack::kHitPositionValueId)
        ->Append(qCEntityValueListener::FromFunction<&KeepVec3>(&published));

    // The activation does all the work and no step is run, so targets and listener have to be in
    // place before this call.
    attack->Activate();
    ASSERT_EQ(a.m_oLog.m_vAmounts.size(), 2u) << "listed twice, hit twice";
    // The node at x = 3 with radius 1 is touched on the side facing the attacker, at x = 2.
    EXPECT_TRUE(Near(a.m_oLog.m_vPositions[0], {2.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(Near(a.m_oLog.m_vNormals[0], {-1.0f, 0.0f, 0.0f}));
    ASSERT_EQ(b.m_oLog.m_vAmounts.size(), 1u);
    // b stands straight above the attacker, so there is no horizontal direction between them. The
    // direction falls back to -z: the contact lies one radius (0.5) along it, at the node's own
    // height of 2.
    EXPECT_TRUE(Near(b.m_oLog.m_vPositions[0], {0.0f, 2.0f, -0.5f}));
    EXPECT_TRUE(Near(b.m_oLog.m_vNormals[0], {0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(b.m_oLog.m_vAmounts[0], 5.0f);
    EXPECT_TRUE(c.m_oLog.m_vAmounts.empty());
    EXPECT_EQ(published.size(), 3u);

    // Every activation hits again; without a damage component nothing happens.
    attack->Deactivate();
    attack->Activate();
    EXPECT_EQ(a.m_oLog.m_vAmounts.size(), 4u);
    attack->Deactivate();
    // Destroying the entity also ends the attack and computer pointers taken above, so the second
    // attacker's components are fetched anew.
    m_pEntity.reset();
    MakeEntity({0.0f, 0.0f, 0.0f}, {&m_oAttack, &m_oComputer});
    static_cast<CTargetComputerCpnt*>(m_pEntity->GetCpnts()[1])->m_vEntries = VectorOf<qSGpnTargetEntry>({{true, &ta}});
    m_pEntity->GetCpnts()[0]->Activate();
    // The target is valid and listed, so the unchanged count of 4 is due to the missing damage
    // component alone.
    EXPECT_EQ(a.m_oLog.m_vAmounts.size(), 4u);
}

TEST_F(GpnTargetAttackTest, StoredForm)
{
    m_oAttack.m_oOnHitCpntPicker.m_oMainId.SetNameString("on hit"_qs);
    const std::string text = SaveToText(m_oAttack);
    qCEntityCpntGpnTargetAttackSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_oOnHitCpntPicker.m_oMainId.GetId(), m_oAttack.m_oOnHitCpntPicker.m_oMainId.GetId());
    EXPECT_EQ(SaveToText(read), text);
}

// ---------------------------------------------------------------------------------------------
// Zone attack

class GpnZoneAttackTest : public GpnAttackTestBase
{
protected:
    void SetUp() override
    {
        GpnAttackTestBase::SetUp();
        for (const char* name : {"zone", "zone 2"})
        {
            // The settings take over the zone and free it, so it must not be deleted here.
            auto* zone = new qCEntityGpnAttackSettings();
            zone->m_oTraverserCpntPicker.m_oMainId.SetNameString(qCTString<qChar>(name));
            // Each zone has its own damage, 1 for the first and 2 for the second, so a logged
            // amount tells which zone made the hit.
            zone->m_oDamageCpntPicker.m_oMainId.SetNameString(std::string(name) == "zone" ? "damage"_qs : "damage 2"_qs);
            m_oAttack.AddAttack(zone);
        }
        m_oAttack.m_oOnMissCpntPicker.m_oMainId.SetNameString("miss"_qs);
        m_oMiss.m_bAutoDeactivate = true;
        m_oDamage.m_oName.SetNameString("damage"_qs);
        m_oDamage.m_oAmountValuePicker.m_oDefault.SetFloat(1.0f);
        m_oDamage2.m_oName.SetNameString("damage 2"_qs);
        m_oDamage2.m_oAmountValuePicker.m_oDefault.SetFloat(2.0f);
        m_pTarget = &AddTarget();
        // The node joins no network, because the zones get their nodes from the scripted
        // traversers.
        m_pNode = &m_pTarget->AddNode({0.0f, 0.0f, 3.0f}, 1.0f, nullptr);
    }
    // Unlike the projectile fixture this does not activate the attack: the traversers exist only
    // after the build, and a test has to fill them before the activation already looks for hits.
    qCEntityCpntZoneAttack* Make()
    {
        MakeEntity({0.0f, 0.0f, 0.0f}, {&m_oAttack, &m_oZone, &m_oZone2, &m_oDamage, &m_oDamage2, &m_oMiss});
        return static_cast<qCEntityCpntZoneAttack*>(m_pEntity->GetCpnts()[0]);
    }
    // Relies on the order in Make, where the attack is component 0 and the two traversers follow
    // it. Valid for 0 and 1, and only while the entity exists.
    CZoneTraverserCpnt* Zone(u32 i) const { return static_cast<CZoneTraverserCpnt*>(m_pEntity->GetCpnts()[1 + i]); }
    size_t Hits() const { return m_pTarget->m_oLog.m_vAmounts.size(); }

    qCEntityCpntZoneAttackSettings m_oAttack;
    CZoneTraverserSettings m_oZone{"zone"};
    CZoneTraverserSettings m_oZone2{"zone 2"};
    qCEntityCpntBasicDamageSettings m_oDamage;
    qCEntityCpntBasicDamageSettings m_oDamage2;
    CJournalCpntSettings m_oMiss{"miss"};
    SGpnTarget* m_pTarget = nullptr;
    qCGpn* m_pNode = nullptr;
};

TEST_F(GpnZoneAttackTest, RehitRules)
{
    struct Case
    {
        const char* name;
        bool hitOnce;
        // A positive delay is the time until the next hit, zero allows a new hit only after the
        // node has left the zone, and a negative one forbids any further hit during the
        // activation.
        f32 delay;
        // Whether the node is in the zone at activation and at each of the six steps of 0.3 s.
        bool inZone[7];
        // Running totals after each of the seven moments, not hits per step.
        size_t hits[7];
    };
    // The re-entry row shows the difference from a delay: the node stays for moments 0 and 1, is
    // gone for 2 and 3, and is hit again at 4, giving 2. Staying at 5 adds nothing. In the last
    // row the node leaves and returns twice and the total remains 1.
    const Case cases[] = {
        {"once per activation", true, 0.0f, {1, 1, 1, 0, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        // Aged 0.3, 0.6 (expired, hit again at once), 0.3, 0.6 (again)...
        {"delay", false, 0.5f, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 2, 2, 3, 3, 4}},
        {"on re-entry", false, 0.0f, {1, 1, 0, 0, 1, 1, 0}, {1, 1, 1, 1, 2, 2, 2}},
        {"never again", false, -1.0f, {1, 1, 0, 1, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oAttack.m_bHitOncePerActivation = c.hitOnce;
        m_oAttack.m_oRehitDelayPicker.m_oDefault.SetFloat(c.delay);
        // Assigning to the log keeps the object at its address, so the listener connected in
        // AddTarget goes on writing to it.
        m_pTarget->m_oLog = CGpnHits();
        qCEntityCpntZoneAttack* attack = Make();
        for (u32 i = 0; i < 7; ++i)
        {
            Zone(0)->m_vNodes.clear();
            if (c.inZone[i])
                Zone(0)->m_vNodes.push_back(m_pNode);
            // Moment 0 is the activation itself, which already hits what is in the zone; the other
            // six are steps. The zone is filled before either call, as both read it at once.
            if (i == 0)
                attack->Activate();
            else
                Step(0.3f);
            EXPECT_EQ(Hits(), c.hits[i]) << "at " << i;
        }
        attack->Deactivate();
        // A new activation forgets whom it hit.
        Zone(0)->m_vNodes = {m_pNode};
        attack->Activate();
        // One more hit is due under each of the rules, even the one that never hits again, because
        // the memory of hits ends with the activation.
        EXPECT_EQ(Hits(), c.hits[6] + 1);
        attack->Deactivate();
        m_pEntity.reset();
    }
}

TEST_F(GpnZoneAttackTest, FirstZoneHitsOnTheRimAndMissesActivateOnMiss)
{
    qCEntityCpntZoneAttack* attack = Make();
    Zone(0)->m_vNodes = {m_pNode};
    // Both zones hold the same node, so the log shows whether the second one hits it again.
    Zone(1)->m_vNodes = {m_pNode};
    Zone(0)->m_bFramed = true;
    // The viewpoint moves to z = 6, beyond the node at z = 3. With radius 1 the near side is now z
    // = 4 and the direction +z; seen from the entity at the origin it would be z = 2 and -z.
    Zone(0)->m_oFrame.SetTranslation({0.0f, 0.0f, 6.0f});
    attack->Activate();
    ASSERT_EQ(Hits(), 1u) << "once, by the zone listed first";
    EXPECT_EQ(m_pTarget->m_oLog.m_vAmounts[0], 1.0f);
    // Seen from the traverser's locator frame, behind the node.
    EXPECT_TRUE(Near(m_pTarget->m_oLog.m_vPositions[0], {0.0f, 0.0f, 4.0f}));
    EXPECT_TRUE(Near(m_pTarget->m_oLog.m_vNormals[0], {0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(CJournalCpnt::s_sJournal, "") << "nodes were found";
    attack->Deactivate();

    // Nodes but nothing damageable: no miss; no node at all: a miss.
    qCGpn ownerless;
    ownerless.SetPosition({0.0f, 0.0f, 1.0f});
    // A miss depends on whether any node was found, not on whether anything was damaged. This node
    // has no owner to hurt, yet it is enough to keep the miss component quiet.
    Zone(0)->m_vNodes = {&ownerless};
    Zone(1)->m_vNodes.clear();
    attack->Activate();
    attack->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    Zone(0)->m_vNodes.clear();
    attack->Activate();
    attack->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "miss+ miss- ");
}

TEST_F(GpnZoneAttackTest, DebugDrawOnTheSettingsFlagOrEitherViewRequest)
{
    qCEntityCpntZoneAttack* attack = Make();
    qCImRenderer renderer;
    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* name;
        bool settingsFlag;
        bool view0;
        bool view1;
        bool drawn;
    };
    const Case cases[] = {
        {"nothing asked", false, false, false, false},
        {"settings flag", true, false, false, true},
        {"first view request", false, true, false, true},
        {"second view request", false, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The recorded colours would otherwise add up over the cases, and the check below expects
        // exactly one entry for each drawn zone.
        Zone(0)->m_vDrawColours.clear();
        Zone(1)->m_vDrawColours.clear();
        attack->GetSettings()->m_bDebugDraw = c.settingsFlag;
        qSEntityDebugDrawParams params;
        // Either view flag is enough by itself, with no need for the settings' switch.
        params.m_abViewFlags[0] = c.view0;
        params.m_abViewFlags[1] = c.view1;
        attack->DebugDraw(&renderer, &params);
        for (u32 zone = 0; zone < 2; ++zone)
            EXPECT_EQ(Zone(zone)->m_vDrawColours, c.drawn ? std::vector<qCColor>{red} : std::vector<qCColor>{});
    }
    attack->GetSettings()->m_bDebugDraw = false;
}

TEST_F(GpnZoneAttackTest, StoredForms)
{
    m_oAttack.m_bHitOncePerActivation = false;
    // 0.25 has an exact binary form, so the value read back can be compared without a tolerance.
    m_oAttack.m_oRehitDelayPicker.m_oDefault.SetFloat(0.25f);
    const std::string text = SaveToText(m_oAttack);
    qCEntityCpntZoneAttackSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FALSE(read.m_bHitOncePerActivation);
    EXPECT_EQ(read.m_oRehitDelayPicker.m_oDefault.GetFloat(), 0.25f);
    ASSERT_EQ(read.m_vAttacks.GetCount(), 2u);
    EXPECT_EQ(read.m_vAttacks[1]->m_oTraverserCpntPicker.m_oMainId.GetId(),
              m_oAttack.m_vAttacks[1]->m_oTraverserCpntPicker.m_oMainId.GetId());
    EXPECT_EQ(SaveToText(read), text);

    // Minor 5 held one zone of two pickers; minor 3 the auto-deactivate flag.
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntZoneAttackSettings::GetStaticMetaClass());
    m_oAttack.m_bAutoDeactivate = true;
    for (u16 minor : {u16(5), u16(3)})
    {
        SCOPED_TRACE(minor);
        // The version is lowered only for the save and put back before the load, since the meta
        // class is shared and the load must run as the current version.
        meta->SetVersion(1, minor);
        const std::string older = SaveToText(m_oAttack);
        meta->SetVersion(1, 8);
        qCEntityCpntZoneAttackSettings old;
        ASSERT_TRUE(LoadFromText(older, old)) << older;
        // The older layouts have room for a single zone, so of the two saved only the first comes
        // back, with both of its pickers.
        ASSERT_EQ(old.m_vAttacks.GetCount(), 1u);
        EXPECT_EQ(old.m_vAttacks[0]->m_oTraverserCpntPicker.m_oMainId.GetId(),
                  m_oAttack.m_vAttacks[0]->m_oTraverserCpntPicker.m_oMainId.GetId());
        EXPECT_EQ(old.m_vAttacks[0]->m_oDamageCpntPicker.m_oMainId.GetId(),
                  m_oAttack.m_vAttacks[0]->m_oDamageCpntPicker.m_oMainId.GetId());
        EXPECT_TRUE(old.m_bHitOncePerActivation) << "the default before minor 7";
        EXPECT_EQ(old.m_bAutoDeactivate, true);
    }

    // A zone list naming one zone twice keeps it once (each zone is freed once).
    std::string twice = text;
    const size_t first = twice.find("Vector[0]=&");
    const size_t second = twice.find("Vector[1]=&");
    ASSERT_NE(second, std::string::npos) << twice;
    // The offset 11 is the length of "Vector[0]=&", so this takes the reference written after it
    // up to the end of the line. Putting it in place of the second entry's reference makes both
    // entries name the same zone.
    const std::string reference = twice.substr(first + 11, twice.find_first_of("\r\n", first) - first - 11);
    twice.replace(second + 11, twice.find_first_of("\r\n", second) - second - 11, reference);
    {
        CLogCapture log;
        qCEntityCpntZoneAttackSettings repeated;
        ASSERT_TRUE(LoadFromText(twice, repeated)) << twice;
        EXPECT_EQ(repeated.m_vAttacks.GetCount(), 1u);
    }
    // A load that fails after the zones were read frees them once.
    {
        CLogCapture log;
        qCEntityCpntZoneAttackSettings broken;
        std::string longer = text;
        // The text announces three zones but holds two, so the load fails with two zones already
        // created. They are freed when the settings object goes at the end of the block.
        ASSERT_TRUE(ReplaceOnce(longer, "Vector.Length=2", "Vector.Length=3")) << text;
        EXPECT_FALSE(LoadFromText(longer, broken));
    }

    qSClassInfoUpgrade record;
    // Data stored under this other class name is read as a zone attack; the record must end up
    // with the zone attack's type id.
    record.m_sFileName = "qCEntityCpntSwipeAttackSettings";
    record.m_sExpectedName = "qCEntityCpntZoneAttackSettings";
    EXPECT_TRUE(read.UpgradeClassInfo(record));
    EXPECT_EQ(record.m_uFileId, qCEntityCpntZoneAttackSettings::kTypeId);
}
} // namespace

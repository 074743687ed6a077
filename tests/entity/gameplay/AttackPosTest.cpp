// The attack position computer: position on the rim, the in-range band, and reachability through
// a path-finding profile standing on a scripted navigation world.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/AttackPos.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "game_framework/navigation/DetourRequestTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Runs the attack position computer on an entity and checks the three values it publishes: the
// attack position, whether the entity is in range, and whether the target can be reached. Make
// builds the entity from settings filled in beforehand, puts it into a test scene and hooks a
// recorder to the values; the test then activates the computer, steps the host and reads the
// recorded lists. Where a path-finding profile is added, the navigation world given to that
// profile scripts how the search ends.
struct CAttackValues
{
    void OnPosition(const qCEntityValueUnionArg& value) { m_vPositions.push_back(value.GetValue().GetVec3()); }
    void OnInRange(const qCEntityValueUnionArg& value) { m_vbInRange.push_back(value.GetValue().GetBool()); }
    void OnReachable(const qCEntityValueUnionArg& value) { m_vbReachable.push_back(value.GetValue().GetBool()); }
    std::vector<qCVec3> m_vPositions;
    std::vector<bool> m_vbInRange;
    std::vector<bool> m_vbReachable;
};

class AttackPosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The target lies 3 above the entities, which shows that distances are measured in the
        // horizontal plane. An entity at (6, 0, 0) counts as 4 away; the slanted distance of 5
        // would put it 3 from the rim, outside the band.
        m_oSettings.m_oTargetPosPicker.m_oDefault.SetVec3(qCVec3(10.0f, 3.0f, 0.0f));
        m_oSettings.m_oTargetRadiusPicker.m_oDefault.SetFloat(2.0f);
        m_oProfile.m_oName.SetNameString("profile"_qs);
    }
    // The recorder is declared after the entity and would be destroyed before it. The entity,
    // whose listeners point at the recorder, is therefore released here.
    void TearDown() override { m_pEntity.reset(); }

    // Leaves activation to the test, so that the profile can be given a world before the first
    // computation. The returned pointer belongs to the entity and is dead after the next Make or
    // reset.
    qCEntityCpntAttackPosComputer* Make(const qCVec3& position, bool withProfile = false)
    {
        m_vpSettings.Clear();
        if (withProfile)
        {
            // The profile goes in first and so becomes component 0, with the computer at 1.
            // Profile() and the index used below rely on this order.
            m_vpSettings.Append(&m_oProfile);
            m_oSettings.m_oPathfindingProfilePicker.m_oMainId.SetNameString("profile"_qs);
        }
        m_vpSettings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetPositionRaw(position, "");
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        auto* computer = static_cast<qCEntityCpntAttackPosComputer*>(m_pEntity->GetCpnts()[withProfile ? 1 : 0]);
        // Emptied in place, because the listeners attached below keep the address of this member.
        // Anything recorded for an earlier entity is dropped.
        m_oValues = CAttackValues();
        computer->GetValueListeners(qCEntityCpntAttackPosComputer::kAttackPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&CAttackValues::OnPosition>(&m_oValues));
        computer->GetValueListeners(qCEntityCpntAttackPosComputer::kInRangeValueId)
            ->Append(qCEntityValueListener::FromMember<&CAttackValues::OnInRange>(&m_oValues));
        computer->GetValueListeners(qCEntityCpntAttackPosComputer::kReachableValueId)
            ->Append(qCEntityValueListener::FromMember<&CAttackValues::OnReachable>(&m_oValues));
        return computer;
    }
    qCEntityCpntPathfindingProfile* Profile() const
    {
        return static_cast<qCEntityCpntPathfindingProfile*>(m_pEntity->GetCpnts()[0]);
    }
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }

    CTestEntityHost m_oHost;
    qCEntityCpntAttackPosComputerSettings m_oSettings;
    qCEntityCpntPathfindingProfileSettings m_oProfile;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    CAttackValues m_oValues;
};
} // namespace

TEST_F(AttackPosTest, PositionOnTheRimAndTheInRangeBand)
{
    // Target (10, 3, 0) of radius 2; ideal 1, band [0, 2].
    struct Case
    {
        const char* name;
        qCVec3 entity;
        bool keep;
        bool inRange;
        qCVec3 attack;
    };
    // With the horizontal distance d, the rim distance is d - 2 and the attack position lies 2 + 1
    // = 3 from the centre towards the entity, so x = 10 - 3 = 7. From (6, 0, 0), d is 4 and the
    // rim distance 2: the bound itself is in range. Keeping its place returns the entity's own
    // position, height 0 included, but only in range; at (0, 0, 0) the computed position is used
    // despite the flag.
    const Case cases[] = {
        {"far: rim distance 8", {0.0f, 0.0f, 0.0f}, false, false, {7.0f, 3.0f, 0.0f}},
        {"on the rim", {8.0f, 0.0f, 0.0f}, false, true, {7.0f, 3.0f, 0.0f}},
        {"on the rim, keeping its place", {8.0f, 0.0f, 0.0f}, true, true, {8.0f, 0.0f, 0.0f}},
        {"at the band's outer bound", {6.0f, 0.0f, 0.0f}, false, true, {7.0f, 3.0f, 0.0f}},
        {"keeping its place out of range", {0.0f, 0.0f, 0.0f}, true, false, {7.0f, 3.0f, 0.0f}},
        // Standing on the target: no direction, the target itself.
        {"on the target", {10.0f, 0.0f, 0.0f}, false, true, {10.0f, 3.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oSettings.m_oKeepPositionPicker.m_oDefault.SetBool(c.keep);
        qCEntityCpntAttackPosComputer* computer = Make(c.entity);
        computer->Activate();
        ASSERT_EQ(m_oValues.m_vPositions.size(), 1u);
        EXPECT_NEAR(m_oValues.m_vPositions[0].m_fX, c.attack.m_fX, 1e-5f);
        EXPECT_EQ(m_oValues.m_vPositions[0].m_fY, c.attack.m_fY);
        EXPECT_EQ(m_oValues.m_vbInRange[0], c.inRange);
        EXPECT_TRUE(m_oValues.m_vbReachable[0]) << "no navigation: reachable";
        // Every step computes again.
        Step();
        // Nothing has moved since the activation, so the second entry shows that a step publishes
        // even when the inputs are the same.
        EXPECT_EQ(m_oValues.m_vPositions.size(), 2u);
        computer->Deactivate();
    }
}

TEST_F(AttackPosTest, ReachableFollowsThePathSearchOfTheNavigationWorld)
{
    struct Case
    {
        qSDetourRequestStatus::EType status;
        bool reachable;
    };
    const Case cases[] = {
        {qSDetourRequestStatus::PathNotFound, false},
        {qSDetourRequestStatus::PathFound, true},
        {qSDetourRequestStatus::PathFoundNearEndNode, true},
        {qSDetourRequestStatus::PathFoundCantReach, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        CScriptedRequestMesh world;
        world.m_eOutcome = c.status;
        qCEntityCpntAttackPosComputer* computer = Make(qCVec3(), true);
        Profile()->SetNavigationWorld(&world);
        computer->Activate();
        ASSERT_FALSE(m_oValues.m_vbReachable.empty());
        EXPECT_EQ(m_oValues.m_vbReachable.back(), c.reachable);
        // The search goes to the target, not to the attack position.
        EXPECT_EQ(world.m_vLookups.back(), qCVec3(10.0f, 3.0f, 0.0f));
        EXPECT_EQ(world.GetRequests().GetCount(), 1u);
        computer->Deactivate();
        EXPECT_EQ(computer->GetPathRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);
        EXPECT_TRUE(world.GetRequests().IsEmpty());
        // The profile was given the address of world, which ends with this iteration, so the
        // entity has to go first.
        m_pEntity.reset();
    }
}

TEST_F(AttackPosTest, NavigationChangesLinkAndUnlinkTheRequest)
{
    CScriptedRequestMesh world;
    world.m_eOutcome = qSDetourRequestStatus::PathNotFound;
    qCEntityCpntAttackPosComputer* computer = Make(qCVec3(), true);
    computer->Activate();
    EXPECT_TRUE(m_oValues.m_vbReachable.back()) << "no world yet";
    // A world appears: linked and computed at once.
    Profile()->SetNavigationWorld(&world);
    // One value comes from the activation and one from the arrival of the world, with no step
    // between them.
    EXPECT_EQ(m_oValues.m_vbReachable.size(), 2u);
    EXPECT_FALSE(m_oValues.m_vbReachable.back());
    // Lost: unlinked, nothing published until the next step, which finds it reachable again.
    Profile()->SetNavigationWorld(nullptr);
    EXPECT_EQ(m_oValues.m_vbReachable.size(), 2u);
    EXPECT_EQ(computer->GetPathRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);
    Step();
    EXPECT_TRUE(m_oValues.m_vbReachable.back());
    // Deactivated, it hears no change; activated again, it links to the profile's world.
    computer->Deactivate();
    Profile()->SetNavigationWorld(&world);
    EXPECT_EQ(computer->GetPathRequest().GetStatus(), qSDetourRequestStatus::NotAvailable);
    computer->Activate();
    EXPECT_EQ(computer->GetPathRequest().GetNavMesh(), &world);
    computer->Deactivate();
}

TEST_F(AttackPosTest, StoredForms)
{
    // Differs from the default ideal distance of 1, so a field lost on the way would be noticed.
    m_oSettings.m_fIdealDistance = 1.5f;
    m_oSettings.m_oKeepPositionPicker.m_oDefault.SetBool(true);
    qCEntityCpntAttackPosComputerSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(m_oSettings), read));
    EXPECT_EQ(read.m_fIdealDistance, 1.5f);
    EXPECT_TRUE(read.m_oKeepPositionPicker.m_oDefault.GetBool());
}

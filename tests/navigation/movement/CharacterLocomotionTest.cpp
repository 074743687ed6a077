// Character locomotion: when it starts and stops moving, how the ground speed and the direction of
// motion follow the steering, the heading and the entity's rotation, the published values and the
// linked components, teleports, impulses, stored settings and the synchronised state.
#include "navigation/movement/CharacterLocomotion.h"

#include "entity/EntityCpntNetwork.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/NetworkTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace CharacterLocomotionTest
{
// Seconds per step. With the fixture's settings one step changes the speed by up to 10 x 0.1 = 1
// and turns the motion by up to 2 x 0.1 = 0.2 radians.
constexpr f32 kStep = 0.1f;

// Steering enters as a value published by Source() and is used at the next Step(). The results are
// read from the component, from the two value logs, and from the links: A is active while idle, B
// while moving.
class CharacterLocomotion : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oSettings, "Walk");
        PickSource(m_oSettings.m_oSteeringValuePicker, qCEntityValueUnion::Type_Vec3);
        // Speeds run from 1 to 3, so the speed ratio is (speed - 1) / 2. The animation speeds 2
        // and 4 below belong to the two ends of that range.
        m_oSettings.m_oMinMoveSpeed.m_oDefault.SetFloat(1.0f);
        m_oSettings.m_oMaxMoveSpeed.m_oDefault.SetFloat(3.0f);
        m_oSettings.m_oMoveAcceleration.m_oDefault.SetFloat(10.0f);
        m_oSettings.m_oMoveTurningSpeed.m_oDefault.SetFloat(2.0f);
        m_oSettings.m_oSlowMoveAnimSpeed.m_oDefault.SetFloat(2.0f);
        m_oSettings.m_oFastMoveAnimSpeed.m_oDefault.SetFloat(4.0f);
        PickCpnt(m_oSettings.m_oLinkToIdleState, "A");
        PickCpnt(m_oSettings.m_oLinkToMoveState, "B");
    }
    // Kept apart from SetUp so that a test can still change the settings or add components before
    // the entity is built. The logs are attached before the activation, so they also hold what it
    // publishes.
    qCEntityCpntCharacterLocomotion* Start()
    {
        Add(m_oA);
        Add(m_oB);
        Add(m_oSettings);
        Build();
        Listen("Walk", qCEntityCpntCharacterLocomotion::kSpeedRatioValueId, m_oRatio);
        Listen("Walk", qCEntityCpntCharacterLocomotion::kAnimSpeedFactorValueId, m_oFactor);
        auto* walk = Get<qCEntityCpntCharacterLocomotion>("Walk");
        walk->Activate();
        return walk;
    }
    // Publishing moves nothing by itself. The value stays in force for later steps until another
    // one is published.
    void Steer(const qCVec3& s)
    {
        qCEntityValueUnion value;
        value.SetVec3(s);
        Source()->Publish(value);
    }
    void Step() { m_oHost.RunPhase(EntityPhase_Step, kStep); }

    qCEntityCpntCharacterLocomotionSettings m_oSettings;
    CValueLog m_oRatio, m_oFactor;
};

TEST_F(CharacterLocomotion, StartsAtTheThresholdSpeedsUpAndStopsOnlyBelowTheOther)
{
    qCEntityCpntCharacterLocomotion* walk = Start();
    EXPECT_TRUE(Get<qIEntityCpnt>("A")->IsActive()) << "idle activates its link";
    EXPECT_FALSE(walk->IsMoving());
    EXPECT_EQ(walk->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));

    // Just under the start threshold of 0.5, which itself is enough, as the next step shows.
    Steer(qCVec3(0.49f, 0.0f, 0.0f));
    Step();
    EXPECT_FALSE(walk->IsMoving());
    Steer(qCVec3(0.5f, 0.0f, 0.0f));
    Step();
    ASSERT_TRUE(walk->IsMoving()) << "exactly the start threshold";
    EXPECT_FALSE(Get<qIEntityCpnt>("A")->IsActive());
    EXPECT_TRUE(Get<qIEntityCpnt>("B")->IsActive());
    EXPECT_NEAR(walk->GetVelocity()[0], 1.0f, 1e-6f) << "along +x (heading +pi/2) at the minimum speed";
    // Headings are measured from +z toward +x, so +x is a quarter turn, pi / 2.
    EXPECT_NEAR(walk->GetHeading().m_fTarget, 1.5707964f, 1e-6f);

    // Forward steering 1 along the motion: 10 per second more, up to the maximum.
    Steer(qCVec3(1.0f, 0.0f, 0.0f));
    Step();
    EXPECT_NEAR(walk->GetGroundSpeed(), 2.0f, 1e-5f);
    // Speed 2 lies halfway between 1 and 3.
    EXPECT_NEAR(walk->GetSpeedRatio(), 0.5f, 1e-5f);
    // At ratio 0.5 the animation speed is halfway between 2 and 4, which is 3; the factor is
    // ground speed over animation speed, 2 / 3.
    EXPECT_NEAR(walk->GetAnimSpeedFactor(), 2.0f / 3.0f, 1e-5f);
    Step();
    EXPECT_NEAR(walk->GetGroundSpeed(), 3.0f, 1e-5f);
    // No steering: speed and direction stay.
    Steer(qCVec3(0.0f, 0.0f, 0.0f));
    Step();
    EXPECT_NEAR(walk->GetGroundSpeed(), 3.0f, 1e-5f);
    EXPECT_TRUE(walk->IsMoving());

    // Steering backwards brakes to the minimum, then stops there.
    Steer(qCVec3(-1.0f, 0.0f, 0.0f));
    // Each step of full backward steering takes off 1: from 3 to 2, still moving, then from 2 to
    // the minimum of 1, where the move ends within the same step.
    Step();
    EXPECT_TRUE(walk->IsMoving());
    EXPECT_NEAR(walk->GetGroundSpeed(), 2.0f, 1e-5f);
    Step();
    EXPECT_FALSE(walk->IsMoving());
    EXPECT_EQ(walk->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_oFactor.m_vValues.back(), "f:1") << "leaving the move publishes factor 1";
    EXPECT_EQ(m_oRatio.m_vValues.back(), "f:0");
    EXPECT_TRUE(Get<qIEntityCpnt>("A")->IsActive());
}

// The velocity turns first and at a limited rate; the heading and the entity's yaw catch up over
// later steps.
TEST_F(CharacterLocomotion, LateralSteeringTurnsTheMotionAndTheHeadingFollows)
{
    qCEntityCpntCharacterLocomotion* walk = Start();
    // Starting along +z gives heading 0, so the angles below are the turn itself.
    Steer(qCVec3(0.0f, 0.0f, 1.0f));
    Step();
    ASSERT_TRUE(walk->IsMoving());
    // Motion along +z; steering toward +x turns the motion toward +x by 2 x 0.1.
    Steer(qCVec3(1.0f, 0.0f, 0.0f));
    Step();
    EXPECT_NEAR(HeadingOf(walk->GetVelocity()), 0.2f, 1e-5f);
    // Three seconds without steering keep the direction of motion at 0.2 and give the heading time
    // to settle on it.
    for (int i = 0; i < 30; ++i)
    {
        Steer(qCVec3(0.0f, 0.0f, 0.0f));
        Step();
    }
    EXPECT_NEAR(walk->GetHeading().m_fCurrent, 0.2f, 1e-3f);
    EXPECT_NEAR(m_pEntity->GetRotation().GetYaw(), 0.2f, 1e-3f) << "the entity faces its heading";
}

// No step runs in this test, so each effect has to happen within the call that causes it.
TEST_F(CharacterLocomotion, TeleportsSnapTheHeadingAndImpulsesStartTheMove)
{
    qCEntityCpntCharacterLocomotion* walk = Start();
    // The move starts without any steering and takes the impulse's velocity as it is; its speed of
    // 2 lies within the range from 1 to 3.
    m_pEntity->NotifyImpulse(qCVec3(0.0f, 0.0f, 2.0f), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(walk->IsMoving());
    EXPECT_EQ(walk->GetVelocity(), qCVec3(0.0f, 0.0f, 2.0f));
    const f32 yaw = 1.0f;
    // A rotation by yaw about the vertical axis, written with the sine and cosine of half the
    // angle.
    m_pEntity->Teleport(qCVec3(5.0f, 0.0f, 5.0f), qCQuaternion(0.0f, std::sin(yaw / 2), 0.0f, std::cos(yaw / 2)));
    EXPECT_EQ(walk->GetGroundSpeed(), 0.0f);
    EXPECT_NEAR(walk->GetHeading().m_fCurrent, yaw, 1e-5f);
    // The target has to jump together with the current heading, or the entity would turn away from
    // the rotation it was teleported to.
    EXPECT_NEAR(walk->GetHeading().m_fTarget, yaw, 1e-5f);
    walk->Deactivate();
    EXPECT_FALSE(Get<qIEntityCpnt>("B")->IsActive());
    EXPECT_EQ(walk->GetVelocity(), qCVec3(0.0f, 0.0f, 0.0f));
}

// Saves the same settings at each minor version and reads them back. Where an older minor does not
// carry a field, the reader has to end up with a fixed fallback and not with the written value.
TEST_F(CharacterLocomotion, StoredSettingsReadAtEveryVersion)
{
    qCEntityCpntCharacterLocomotionSettings written;
    written.m_oMinMoveSpeed.m_oDefault.SetFloat(1.5f);
    written.m_oMoveAcceleration.m_oDefault.SetFloat(6.0f);
    written.m_oSlowMoveAnimSpeed.m_oDefault.SetFloat(3.0f);
    written.m_oFastMoveAnimSpeed.m_oDefault.SetFloat(3.5f);
    written.m_bStrafe = true;
    written.m_bOrientWithSpeed = false;
    written.m_fStaticToMoveSteering = 0.25f;
    for (u16 minor = 0; minor <= qCEntityCpntCharacterLocomotionSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            // Lives only while the bytes are saved. The load runs after its scope has ended, so it
            // has to go by the version found in the bytes.
            COlderMinor<qCEntityCpntCharacterLocomotionSettings> older(minor);
            bytes = SaveBinaryBytes(written);
        }
        qCEntityCpntCharacterLocomotionSettings read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        // Plain floats before minor 9 and pickers after both carry the speeds.
        EXPECT_FLOAT_EQ(read.m_oMinMoveSpeed.m_oDefault.GetFloat(), 1.5f);
        EXPECT_FLOAT_EQ(read.m_oMoveAcceleration.m_oDefault.GetFloat(), 6.0f);
        // Carried from minor 6 on; below that the reader gives 5, although the fast speed is
        // carried at all minors.
        EXPECT_FLOAT_EQ(read.m_oSlowMoveAnimSpeed.m_oDefault.GetFloat(), minor >= 6 ? 3.0f : 5.0f);
        EXPECT_FLOAT_EQ(read.m_oFastMoveAnimSpeed.m_oDefault.GetFloat(), 3.5f);
        EXPECT_EQ(read.m_bStrafe, minor >= 3);
        // Written as false, so true below minor 7 is the fallback and false from 7 on is the
        // stored value.
        EXPECT_EQ(read.m_bOrientWithSpeed, minor < 7);
        EXPECT_FLOAT_EQ(read.m_fStaticToMoveSteering, 0.25f);
    }
}

// Plays a component's saved state back into the same component, then sets the snapshots' stamps by
// hand, so the expected position does not depend on a clock.
TEST_F(CharacterLocomotion, AReplicaMovesBetweenItsTwoSnapshotsOnly)
{
    qCEntityCpntCharacterLocomotion* walk = Start();
    CMemoryStateStream out;
    walk->m_oCurrent.m_v3Position = qCVec3(0.0f, 0.0f, 0.0f);
    m_pEntity->SetPositionRaw(qCVec3(0.0f, 0.0f, 0.0f), "");
    ASSERT_TRUE(walk->SyncState(out));
    walk->UpdateReplica(0.0f);
    EXPECT_EQ(m_pEntity->GetPosition(), qCVec3(0.0f, 0.0f, 0.0f)) << "one snapshot: no move";

    // The second state is saved with the entity at x = 10, which makes that the position the
    // snapshot carries.
    m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 0.0f), "");
    CMemoryStateStream second;
    ASSERT_TRUE(walk->SyncState(second));
    CMemoryStateStream in;
    // Turns the stream round to reading and gives it the values just written.
    in.m_bWriting = false;
    in.m_vValues = second.m_vValues;
    // Back at the origin, so a move can come only from the snapshot.
    m_pEntity->SetPositionRaw(qCVec3(0.0f, 0.0f, 0.0f), "");
    walk->m_oPrevious.m_fStamp = -1.0f;
    ASSERT_TRUE(walk->SyncState(in));
    // The replica now goes from x = 0 at stamp 0 to x = 10 at stamp 1.
    walk->m_oPrevious.m_v3Position = qCVec3(0.0f, 0.0f, 0.0f);
    walk->m_oPrevious.m_fStamp = 0.0f;
    walk->m_oCurrent.m_fStamp = 1.0f;
    walk->UpdateReplica(0.5f);
    // The span is the stamps' difference of 1 plus a further 0.0333334, so at time 0.5 the entity
    // is at about 4.84 and not yet halfway.
    EXPECT_NEAR(m_pEntity->GetPosition()[0], 10.0f * 0.5f / 1.0333334f, 1e-3f);
}
} // namespace CharacterLocomotionTest

namespace CharacterLocomotionTest
{
// The step of a replica (its state synchronised, its network object driven elsewhere) follows the
// snapshots and leaves the steering alone; driven here, or not synchronised, it steers.
TEST_F(CharacterLocomotion, AReplicaStepFollowsItsSnapshots)
{
    // Only a state that is synchronised and driven elsewhere makes a replica; each other row
    // changes what is needed to lose that.
    const struct
    {
        bool synchronised, drivenHere, replica;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.synchronised) + std::to_string(c.drivenHere));
        // Each row needs a new entity and scene within one test. Tearing down first keeps the
        // calls paired with the framework's own SetUp before the test and TearDown after it.
        TearDown();
        SetUp();
        // Has to be set before Start() builds the entity from the settings.
        m_oSettings.m_bSaveCpntState = c.synchronised;
        qCEntityCpntNetworkSettings net;
        NameSettings(net, "Net");
        Add(net);
        qCEntityCpntCharacterLocomotion* walk = Start();
        CTestNetworkObject object(nullptr, nullptr, c.drivenHere, 7);
        Get<qCEntityCpntNetwork>("Net")->BindNetworkObject(&object);
        m_pEntity->SetPositionRaw(qCVec3(0.0f, 0.0f, 0.0f), "");
        // Both stamps lie before the start of the host's time, so the step is already past the
        // current snapshot and the replica takes its z of 10.
        walk->m_oPrevious.m_fStamp = -10.0f;
        walk->m_oCurrent.m_fStamp = -9.0f;
        walk->m_oCurrent.m_v3Position = qCVec3(0.0f, 0.0f, 10.0f);
        // Strong enough to start a move, and along x only: a steered entity keeps z = 0, while a
        // replica must not react at all.
        Steer(qCVec3(1.0f, 0.0f, 0.0f));
        Step();
        // Past the current snapshot: the replica stands on it.
        EXPECT_EQ(m_pEntity->GetPosition()[2], c.replica ? 10.0f : 0.0f);
        EXPECT_EQ(walk->IsMoving(), !c.replica);
        // The network object ends with this pass of the loop but the entity lives until the next
        // TearDown, so the link is cut first.
        Get<qCEntityCpntNetwork>("Net")->BindNetworkObject(nullptr);
    }
}
} // namespace CharacterLocomotionTest

// The force-based movement: fading impulses in sub-steps of at most 1/60 s and the exact stop after
// them, per-axis clamps of a non-negligible velocity, and the gravity take-over and hand-back.
#include "game/level_mechanics/TkForceBasedMovement.h"

#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkPlayerTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Drives one force-based movement component on a test entity and checks its velocity, carried
// force and resulting position. SetUp adds the named settings before Build, since the component is
// looked up by that name afterwards, and then activates it. Tests change the motion through
// impulses, stops, clamps or a gravity take-over, then let time pass with Frame, which runs the
// host's post-update phase, or call Integrate or Step directly for finer control. Velocity carries
// over between calls, so later checks in a test build on earlier ones.
class TkForceBasedMovementTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oSettings, "force");
        Add(m_oSettings);
        Build();
        Movement()->Activate();
    }
    qCTkEntityCpntForceBasedMovement* Movement() const { return Get<qCTkEntityCpntForceBasedMovement>("force"); }
    void Frame(f32 dt) { m_oHost.RunPhase(EntityPhase_PostUpdate, dt); }

    qCTkEntityCpntForceBasedMovementSettings m_oSettings;
};
} // namespace

TEST_F(TkForceBasedMovementTest, AFadingImpulseRisesAtOnceFallsLinearlyThenStopsExactly)
{
    Movement()->AddImpulse(qCVec3(0.0f, 10.0f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Movement()->GetVelocity().m_fY, 10.0f);
    for (int frame = 1; frame <= 5; ++frame)
    {
        Frame(0.1f);
        EXPECT_NEAR(Movement()->GetVelocity().m_fY, 10.0f - frame, 1e-3f) << frame;
    }
    // 10 t - 5 t^2 at t = 0.5, up to the step rounding.
    EXPECT_NEAR(m_pEntity->GetPosition().m_fY, 3.75f, 0.1f);
    // These six frames bring the total to 1.1 s, past the impulse's 1 s. A leftover of one 1/60 s
    // step at 10 per second is about 0.17, hence the 0.2 tolerance below.
    for (int frame = 0; frame < 6; ++frame)
        Frame(0.1f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fY, 0.0f, 0.2f) << "at most one step of fade more";
    Frame(0.1f);
    EXPECT_EQ(Movement()->GetVelocity().m_fY, 0.0f) << "no force and no time left: exactly still";
    EXPECT_EQ(Movement()->GetTimedImpulseCount(), 0u);
    const f32 rest = m_pEntity->GetPosition().m_fY;
    Frame(0.1f);
    EXPECT_EQ(m_pEntity->GetPosition().m_fY, rest);
}

TEST_F(TkForceBasedMovementTest, SubStepsNegligibleImpulsesAndStopOverTime)
{
    const struct
    {
        f32 m_fDt;
        // The step count is rounded up: 0.04 s is 2.4 steps of 1/60 s, so 3 shorter ones. A zero
        // frame takes none.
        u32 m_uSteps;
    } frames[] = {{0.04f, 3u}, {1.0f / 60.0f, 1u}, {0.001f, 1u}, {0.0f, 0u}};
    for (const auto& f : frames)
        EXPECT_EQ(Movement()->Integrate(f.m_fDt), f.m_uSteps) << f.m_fDt;
    Movement()->SetVelocity(qCVec3(0.0f, 0.0f, 0.0f));
    Movement()->AddImpulse(qCVec3(0.001f, 0.001f, 0.0f), 1.0f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.0f) << "squared length 2e-6 is negligible";
    EXPECT_EQ(Movement()->GetTimedImpulseCount(), 0u);
    // With no duration the 6 is applied at once and does not fade by itself, so the stop alone
    // accounts for the drop: 6 - 12 * 0.25 = 3.
    Movement()->AddImpulse(qCVec3(6.0f, 0.0f, 0.0f), 0.0f);
    Movement()->StopOverTime(0.5f);
    Frame(0.25f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fX, 3.0f, 1e-3f);
    // A stop over no time takes effect inside the call, without waiting for a frame.
    Movement()->StopOverTime(0.0f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.0f);
}

TEST_F(TkForceBasedMovementTest, ClampsActPerAxisOnlyOnANonNegligibleVelocity)
{
    Movement()->SetMaxVelocity(qCVec3(1.0f, 100.0f, 100.0f));
    Movement()->SetMinVelocity(qCVec3(-100.0f, -2.0f, -100.0f));
    Movement()->SetVelocity(qCVec3(5.0f, -7.0f, 3.0f));
    // Each axis is limited separately, so x drops from 5 to 1 and y rises from -7 to -2 while z
    // keeps its 3; the vector is not rescaled.
    Movement()->Step(0.01f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 1.0f);
    EXPECT_EQ(Movement()->GetVelocity().m_fY, -2.0f);
    EXPECT_EQ(Movement()->GetVelocity().m_fZ, 3.0f);
    Movement()->SetMaxVelocity(qCVec3(0.0001f, 100.0f, 100.0f));
    Movement()->SetVelocity(qCVec3(0.001f, 0.0f, 0.0f));
    Movement()->Step(0.01f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 0.001f) << "negligible: not clamped";
    Movement()->ResetMaxVelocity();
    Movement()->SetVelocity(qCVec3(500.0f, 0.0f, 0.0f));
    Movement()->Step(0.01f);
    EXPECT_EQ(Movement()->GetVelocity().m_fX, 500.0f);
}

TEST_F(TkForceBasedMovementTest, GravityIsTakenOverAndHandedBack)
{
    // The movement still acts on this character in later frames, so it must outlive them up to the
    // release.
    qCTkEntityCpntCharacterPhysic character;
    character.SetVerticalSpeedRaw(3.0f);
    Movement()->TakeOverGravity(&character, 0.0f);
    EXPECT_TRUE(Movement()->IsCarrying());
    EXPECT_FLOAT_EQ(Movement()->GetVelocity().m_fY, 3.0f);
    EXPECT_FLOAT_EQ(Movement()->GetCarriedForce().m_fY, -9.81f) << "the character's own gravity";
    EXPECT_FALSE(character.GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    Movement()->TakeOverGravity(&character, -2.0f);
    EXPECT_FLOAT_EQ(Movement()->GetCarriedForce().m_fY, -9.81f) << "its gravity switch is off: nothing";
    // The carried force pulls the entity down frame by frame.
    Frame(0.5f);
    EXPECT_NEAR(Movement()->GetVelocity().m_fY, 3.0f - 9.81f * 0.5f, 1e-3f);
    // Its owner switched gravity on again: taken over once more, its speed added again.
    character.SetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity, true);
    // Even a zero-length frame, which integrates no step, notices the switch and takes gravity
    // over.
    Frame(0.0f);
    EXPECT_FALSE(character.GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    // Read before the release, which clears the movement's own vertical velocity.
    const f32 vertical = Movement()->GetVelocity().m_fY;
    Movement()->ReleaseGravity(&character, true);
    EXPECT_FLOAT_EQ(character.GetVerticalSpeed(), vertical);
    EXPECT_TRUE(character.GetSwitch(qCTkEntityCpntCharacterPhysic::Switch_Gravity));
    EXPECT_FALSE(Movement()->IsCarrying());
    EXPECT_EQ(Movement()->GetVelocity().m_fY, 0.0f);
    // A value other than the movement's zero velocity, so an unwanted hand-back would show.
    character.SetVerticalSpeedRaw(1.0f);
    Movement()->ReleaseGravity(&character, true);
    EXPECT_EQ(character.GetVerticalSpeed(), 1.0f) << "nothing carried: nothing handed back";
}

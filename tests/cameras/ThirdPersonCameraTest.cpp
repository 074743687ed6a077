/*
 * Runs a third-person camera through real scene frames and checks its arm, the vector from the
 * pivot on the target to the eye. The fixture adds the target and the camera but does not enter
 * the scene, so a test first changes fields or adds boxes, then calls Start to enter and activate,
 * then Frame to step time and read the computed view. Held keys come from a fake input that the
 * tests rewrite between frames. Another group of checks covers the stored form, including an older
 * one made by editing saved bytes.
 */
#include "cameras/ThirdPersonCamera.h"

#include "cameras/CameraSceneTestSupport.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The midpoint of the two limits that the input test reaches, about 1.2435 rad. Pitch is measured
// from the upward vertical, so a smaller value puts the camera higher.
constexpr f32 kMeanPitch = (0.39269909f + 2.0943952f) * 0.5f;

class ThirdPersonCameraTest : public ::testing::Test
{
protected:
    ThirdPersonCameraTest()
    {
        m_pTarget = m_oScene.Add<qCPosRotGo>("Hero");
        m_pCamera = m_oScene.Add<qCCameraThirdPersonGo>("Tps");
        // The camera finds its target by this name, so it must match the one given to the object
        // above.
        m_pCamera->m_oTarget.SetPath("Hero"_qs);
        m_pCamera->m_bInputAtStart = true;
    }
    void Start()
    {
        m_oScene.Enter();
        m_pCamera->SetCameraActive(true);
    }
    // Steps the scene before asking for the view, so the result belongs to the new frame. The
    // camera passed in is a fresh default one, which lets a test see when ComputeCamera leaves it
    // alone.
    qCCamera Frame(f32 dt = 0.1f)
    {
        m_oScene.Frame(dt);
        qCCamera camera;
        m_pCamera->ComputeCamera(camera);
        return camera;
    }
    f32 Pitch() const { return qCCameraThirdPersonGo::GetArmPitch(m_pCamera->m_v3Arm); }

    // Declared before the scene, so it is constructed first and outlives it.
    CHeldInput m_oInput;
    CCameraScene m_oScene;
    qCPosRotGo* m_pTarget = nullptr;
    qCCameraThirdPersonGo* m_pCamera = nullptr;
};

TEST_F(ThirdPersonCameraTest, RoundTripsAndOldFilesTakeTheNewDefaults)
{
    qIMetaClass* meta = qCCameraThirdPersonGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x13311ABFu);
    EXPECT_EQ(meta->GetLabel(), "Camera TPS"_qs);
    // Shared by the round trip and the old-version load. Its filter, target height and radius
    // differ from the defaults checked below, so a default that comes back cannot be mistaken for
    // a stored value.
    const auto make = [](qCCameraThirdPersonGo& c) {
        c.m_oTarget.SetPath("Hero"_qs);
        c.m_fDistanceMin = 4.0f;
        c.m_fDistanceMax = 6.0f;
        c.m_bAutoAlign = true;
        c.m_oCollisionFilter = qCPhysicFilter(-1, 1u, 2u);
        c.m_fTargetHeight = 1.7f;
        c.m_fCollisionRadius = 0.25f;
        c.m_v3InitialPosition = qCVec3(1, 2, 3);
    };
    ExpectByteIdenticalRoundTrips<qCCameraThirdPersonGo>(make);

    // Version 11 lacks the eight values of 12 (two bools and six floats): the filter and the
    // target height take the new defaults.
    qCCameraThirdPersonGo original;
    make(original);
    std::vector<u8> bytes = SaveBinaryBytes(original);
    PutU32(bytes, FindClassEntry(bytes, "qCCameraThirdPersonGo") + 8, 11);
    // Two one-byte bools and six four-byte floats make 2 + 24 = 26 bytes. They sit just before the
    // last four bytes, which stay in place.
    bytes.erase(bytes.end() - 4 - 26, bytes.end() - 4);
    qCCameraThirdPersonGo read;
    ASSERT_TRUE(LoadBinaryBytes(bytes, read));
    EXPECT_EQ(read.m_fDistanceMax, 6.0f);
    EXPECT_EQ(read.m_oCollisionFilter.m_uGroup, 16u);
    EXPECT_EQ(read.m_oCollisionFilter.m_uMask, 2048u);
    EXPECT_EQ(read.m_fTargetHeight, 1.2f);
    EXPECT_EQ(read.m_fCollisionRadius, 0.4f);
    EXPECT_EQ(read.m_v3InitialPosition.m_fZ, 3.0f);
}

TEST_F(ThirdPersonCameraTest, ActivationPlacesTheCameraBehindTheTarget)
{
    // Off the origin, so the checks can tell the arm, which is relative to the target, from the
    // camera's world position: arm x is 0 while world x is 1.
    m_pTarget->SetPosition(qCVec3(1, 0, 1));
    Start();
    const qCVec3 arm = m_pCamera->m_v3Arm;
    EXPECT_NEAR(arm.GetNorm(), 2.5f, 1e-5f);
    EXPECT_NEAR(Pitch(), kMeanPitch, 1e-5f);
    EXPECT_LT(arm.m_fZ, 0.0f); // behind: the target faces +Z
    EXPECT_NEAR(arm.m_fX, 0.0f, 1e-5f);
    EXPECT_NEAR(m_pCamera->GetWorldPosition().m_fX, 1.0f, 1e-5f);
}

TEST_F(ThirdPersonCameraTest, ZeroSmoothingJumpsAndTheDistanceFollowsTheBand)
{
    m_pCamera->m_fPositionSmoothing = 0.0f;
    m_pCamera->m_fLookLagTime = 0.0f;
    Start();
    // Activation leaves the arm at 2.5, below the band of 2.8 to 3.2. With no smoothing one frame
    // brings it to the nearest edge, 2.8.
    const qCCamera camera = Frame();
    // The constant curve puts the band at the maximum distance, 3 +- 0.2.
    EXPECT_NEAR(m_pCamera->m_v3Arm.GetNorm(), 2.8f, 1e-4f);
    EXPECT_NEAR((camera.m_v3Eye - m_pCamera->m_v3Arm).GetNorm(), 0.0f, 1e-4f); // at pivot + arm
    // Looking at the target's head height from behind: forward points along +Z, slightly down.
    const qCVec3 view = camera.m_v3Target - camera.m_v3Eye;
    EXPECT_GT(view.m_fZ, 0.0f);
}

TEST_F(ThirdPersonCameraTest, InputTurnsWithinThePitchRange)
{
    Start();
    m_oInput.m_sHeld = {qSInputKeyCode::Down}; // y +1: the arm rises towards the vertical
    // Three seconds of held input, long enough to run into the limit and stay there.
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_NEAR(Pitch(), 0.39269909f, 1e-4f);
    m_oInput.m_sHeld = {qSInputKeyCode::Up};
    for (int i = 0; i < 30; ++i)
        Frame();
    // This limit is above a quarter turn (1.5708), so the arm may point below the horizontal.
    EXPECT_NEAR(Pitch(), 2.0943952f, 1e-4f);
    // Left and right turn the arm about the vertical.
    const f32 heading = std::atan2(m_pCamera->m_v3Arm.m_fX, m_pCamera->m_v3Arm.m_fZ);
    m_oInput.m_sHeld = {qSInputKeyCode::Right};
    Frame(0.1f);
    const f32 turned = std::atan2(m_pCamera->m_v3Arm.m_fX, m_pCamera->m_v3Arm.m_fZ);
    // One 0.1 s frame turns the arm by a tenth of pi. It starts behind the target, where atan2
    // jumps between pi and -pi, so the raw difference may be a full turn off: from 3.1 to -2.869
    // it is -5.969, which remainder brings back to 0.314.
    EXPECT_NEAR(std::remainder(turned - heading, 6.2831855f), 3.1415927f * 0.1f, 1e-3f);
    EXPECT_EQ(m_pCamera->m_fIdleTime, 0.0f);
}

TEST_F(ThirdPersonCameraTest, AutoPitchReturnsToThePreferredPitchAfterIdle)
{
    m_pCamera->m_bAutoPitch = true;
    m_pCamera->m_fPitchTime = 0.0f; // at once
    m_pCamera->m_fPitchIdleTime = 0.25f;
    Start();
    Frame();
    EXPECT_NEAR(Pitch(), kMeanPitch, 1e-4f); // still waiting for idle
    // Idle time is about 0.1 s after the first frame and 0.3 s after the third, which passes the
    // 0.25 s wait. With a pitch time of 0 the change is then complete at once.
    Frame();
    Frame();
    EXPECT_NEAR(Pitch(), 1.0471976f, 1e-4f);
}

TEST_F(ThirdPersonCameraTest, RayCollisionPutsTheCameraInFrontOfAWall)
{
    m_pCamera->m_bCollision = true;
    // With avoidance off, the ray test handles the collision instead of the sliding sphere.
    m_pCamera->m_bAvoidance = false;
    m_pCamera->m_fCollisionSmoothing = 0.0f;
    m_pCamera->m_oCollisionFilter = kPhysicFilterAll;
    m_oScene.AddBox({0, 1, -1.5f}, {5, 5, 0.1f}); // a wall behind the target
    Start();
    const qCCamera camera = Frame();
    // The wall's near face is at -1.5 + 0.1 = -1.4. An unobstructed arm of 2.5 at the mean pitch
    // would reach about z = -2.37, beyond the wall.
    EXPECT_NEAR(camera.m_v3Eye.m_fZ, -1.4f, 1e-3f);
}

TEST_F(ThirdPersonCameraTest, SphereAvoidanceSlidesAndCeilingsSlideTwice)
{
    m_pCamera->m_bCollision = true;
    m_pCamera->m_oCollisionFilter = kPhysicFilterAll;
    m_pCamera->m_fCollisionSmoothing = 0.0f;
    m_oScene.AddBox({0, 1, -1.5f}, {5, 5, 0.1f});
    Start();
    qCCamera camera = Frame();
    EXPECT_EQ(m_pCamera->m_uAvoidanceState, u32(qCCameraThirdPersonGo::kAvoidSlide));
    // The avoidance spring brings the camera to the target's side of the wall.
    for (int i = 0; i < 20; ++i)
        camera = Frame();
    EXPECT_GT(camera.m_v3Eye.m_fZ, -1.4f);
    EXPECT_TRUE(std::isfinite(camera.m_v3Target.m_fX));

    CCameraScene roofed;
    auto* target = roofed.Add<qCPosRotGo>("Hero");
    (void)target;
    auto* camera2 = roofed.Add<qCCameraThirdPersonGo>("Tps");
    camera2->m_oTarget.SetPath("Hero"_qs);
    camera2->m_bCollision = true;
    camera2->m_oCollisionFilter = kPhysicFilterAll;
    // Equal limits leave the pitch a single possible value.
    camera2->m_fPitchMin = camera2->m_fPitchMax = 0.39269909f; // almost straight above
    roofed.AddBox({0, 3.0f, 0}, {5, 0.1f, 5});                  // a ceiling
    roofed.Enter();
    camera2->SetCameraActive(true);
    roofed.Frame();
    qCCamera out;
    camera2->ComputeCamera(out);
    EXPECT_EQ(camera2->m_uAvoidanceState, u32(qCCameraThirdPersonGo::kAvoidSlideTwice));
    // The underside of the ceiling is at 3.0 - 0.1 = 2.9.
    EXPECT_LT(out.m_v3Eye.m_fY, 2.9f);
}

TEST_F(ThirdPersonCameraTest, WithoutATargetNothingMoves)
{
    m_pCamera->m_oTarget.SetPath(""_qs);
    m_pCamera->m_v3InitialPosition = qCVec3(3, 3, 3);
    Start();
    const qCCamera camera = Frame();
    EXPECT_EQ(m_pCamera->GetWorldPosition().m_fX, 3.0f);
    // ComputeCamera has left the default camera from Frame as it was, while the object itself
    // stands at its initial position.
    EXPECT_EQ(camera.m_v3Eye.m_fX, qCCamera().m_v3Eye.m_fX);
}
} // namespace

/*
 * Runs the follow camera in a small scene and reads the pose it leaves in its position modifier:
 * eye, target, field of view and weight. The fixture adds a target named "Hero" and a camera that
 * finds it by path. Each test sets the camera's fields, enters the scene and steps frames, since
 * the pose is brought up to date by the frames. Fixed time steps make smoothing, fading and
 * obstruction exact enough to compare with numbers worked out by hand. One test leaves the scene
 * aside and checks the saved form, including the shorter layout of version 1.0.
 */
#include "cameras/BasicCamGo.h"

#include "cameras/CameraSceneTestSupport.h"
#include "game_framework/AudioListener.h"
#include "game_objects/RoundTripTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Where the listener was last put.
class CListener : public qIAudioListener
{
public:
    // Installs itself as the global listener and remembers the one it replaces, which the
    // destructor puts back. Instances must therefore end in the reverse order of their creation,
    // as local variables do.
    CListener() { m_pPrevious = SetAudioListener(this); }
    ~CListener() override { SetAudioListener(m_pPrevious); }
    void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3&, const qCVec3&) override
    {
        m_v3Position = position;
        m_v3Forward = forward;
        ++m_uCalls;
    }
    qCVec3 m_v3Position, m_v3Forward;
    u32 m_uCalls = 0;

private:
    qIAudioListener* m_pPrevious = nullptr;
};

class BasicCamGoTest : public ::testing::Test
{
protected:
    // The scene is only filled here, not entered, so each test can still change fields before the
    // camera starts. The path "Hero" has to match the name given to the target.
    BasicCamGoTest()
    {
        m_pTarget = m_oScene.Add<CStandingGo>("Hero");
        m_pCam = m_oScene.Add<qCBasicCamGo>("Cam");
        m_pCam->m_pTarget.SetPath("Hero"_qs);
    }
    const qCPositionCameraModifier& Modifier() const { return m_pCam->m_oModifier; }

    CCameraScene m_oScene;
    CStandingGo* m_pTarget = nullptr;
    qCBasicCamGo* m_pCam = nullptr;
};

TEST_F(BasicCamGoTest, RoundTripsAndReadsOldVersions)
{
    qIMetaClass* meta = qCBasicCamGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x027C4F30u);
    EXPECT_EQ(meta->GetLabel(), "Basic cam"_qs);
    // Values that differ from the defaults are used, so a field lost in saving or loading cannot
    // pass unnoticed.
    const auto make = [](qCBasicCamGo& cam) {
        cam.m_v3CamPosOffset = qCVec3(1, 2, -5);
        cam.m_fCamHeightFov = 55.0f;
        cam.m_bMoveWithLeftPad = true;
        cam.m_bEnableManualOrientation = true;
        cam.m_fTargetRadius = 3.0f;
        cam.m_fSmoothIntensity = 2.0f;
        cam.m_bAssignAudioListener = false;
        cam.m_pTarget.SetPath("Hero"_qs);
    };
    ExpectByteIdenticalRoundTrips<qCBasicCamGo>(make);

    // Version 1.0 ends with the target pointer: everything after keeps its default.
    qCBasicCamGo original;
    make(original);
    std::vector<u8> bytes = SaveBinaryBytes(original);
    // Eight bytes into the class entry lies the minor version. Setting it to 0 makes the file
    // claim 1.0, and the data then has to be cut to the length of that version.
    PutU32(bytes, FindClassEntry(bytes, "qCBasicCamGo") + 8, 0);
    // The sum is 20 bytes. They sit directly before the 4 byte close tag, so in a file of N bytes
    // the range from N - 24 to N - 4 goes and the tag stays at the end.
    const size_t later = 4 + 1 + 1 + 4 + 1 + 4 + 4 + 1; // fov, left pad, manual, fade, physics, radius, smooth, audio
    bytes.erase(bytes.end() - 4 - std::ptrdiff_t(later), bytes.end() - 4);
    qCBasicCamGo read;
    ASSERT_TRUE(LoadBinaryBytes(bytes, read));
    EXPECT_EQ(read.m_v3CamPosOffset.m_fZ, -5.0f);
    EXPECT_EQ(read.m_pTarget.GetPath(), "Hero"_qs);
    EXPECT_EQ(read.m_fCamHeightFov, 70.0f);
    EXPECT_FALSE(read.m_bMoveWithLeftPad);
    EXPECT_EQ(read.m_fTargetRadius, 1.5f);
    EXPECT_TRUE(read.m_bAssignAudioListener);
}

TEST_F(BasicCamGoTest, FollowsTheTargetWithItsOffsetsAndPlacesTheListener)
{
    CListener listener;
    m_pCam->m_v3CamPosOffset = qCVec3(1, 2, -5);
    m_oScene.Enter();
    // Entering the scene hangs the modifier under the context's root modifier. Without that link
    // the pose would be computed but would not reach the context's camera.
    ASSERT_TRUE(m_oScene.m_pContext->GetRootModifier().HasChild(&m_pCam->m_oModifier));
    m_oScene.Frame();
    EXPECT_EQ(Modifier().m_v3Eye.m_fX, 1.0f);
    EXPECT_EQ(Modifier().m_v3Eye.m_fY, 2.0f);
    EXPECT_EQ(Modifier().m_v3Eye.m_fZ, -5.0f);
    EXPECT_EQ(Modifier().m_v3Target.m_fX, 0.0f);
    EXPECT_EQ(Modifier().m_fFov, 70.0f);
    EXPECT_EQ(Modifier().m_fWeight, 1.0f);

    // A quarter turn about y: x and z turn with the target, y stays up.
    m_pTarget->m_qTurn.SetFromAxisAngle(1.5707964f, qCVec3(0, 1, 0));
    m_oScene.Frame();
    qCVec3 x, y, z;
    // The expected eye is built from the axes of the same rotation, so the check does not depend
    // on which way a positive angle turns.
    m_pTarget->m_qTurn.GetAxes(x, y, z);
    const qCVec3 expected = x * 1.0f + z * -5.0f + qCVec3(0, 2, 0);
    EXPECT_NEAR(Modifier().m_v3Eye.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(Modifier().m_v3Eye.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(Modifier().m_v3Eye.m_fZ, expected.m_fZ, 1e-5f);
    // The listener faces along the target's X axis, not along the view.
    EXPECT_NEAR(listener.m_v3Forward.m_fX, x.m_fX, 1e-5f);
    EXPECT_NEAR(listener.m_v3Forward.m_fZ, x.m_fZ, 1e-5f);
    EXPECT_NEAR(listener.m_v3Position.m_fZ, expected.m_fZ, 1e-5f);

    // The modifier is a member of the camera object, so it must leave the root when the game
    // stops. Otherwise the root would keep a pointer into an object that may be deleted.
    m_oScene.m_oScene.StopGame();
    EXPECT_FALSE(m_oScene.m_pContext->GetRootModifier().HasChild(&m_pCam->m_oModifier));
}

TEST_F(BasicCamGoTest, SmoothingAndPresenceFade)
{
    // A smoothing speed of 2 over 0.1 s covers 2 * 0.1 = 0.2 of the remaining distance per frame.
    // The target jumps to x = 10 after the first frame has settled, so the eye moves to 2.
    m_pCam->m_fCamPosSmooth = 2.0f;
    m_pCam->m_fSmoothIntensity = 2.0f;
    m_oScene.Enter();
    m_oScene.Frame(0.1f);
    m_pTarget->m_v3At = qCVec3(10, 0, 0);
    m_oScene.Frame(0.1f);
    EXPECT_NEAR(Modifier().m_v3Eye.m_fX, 2.0f, 1e-5f); // 20 % of the way
    EXPECT_NEAR(Modifier().m_fWeight, 0.4f, 1e-5f);      // presence 2 per second
    // From 0.4, five more frames at 0.2 each would give 1.4. The exact comparison with 1 shows
    // that the weight is capped.
    for (int i = 0; i < 5; ++i)
        m_oScene.Frame(0.1f);
    EXPECT_EQ(Modifier().m_fWeight, 1.0f);

    // Switching off writes a weight of 0 immediately, but the presence behind it is still 1. The
    // next frame lowers the presence by 0.2 and writes 0.8, and four further frames bring it to 0.
    m_pCam->SetActive(false);
    EXPECT_EQ(Modifier().m_fWeight, 0.0f); // at once
    m_oScene.Frame(0.1f);
    EXPECT_NEAR(Modifier().m_fWeight, 0.8f, 1e-5f); // then the fading presence
    for (int i = 0; i < 4; ++i)
        m_oScene.Frame(0.1f);
    EXPECT_NEAR(Modifier().m_fWeight, 0.0f, 1e-6f);
}

TEST_F(BasicCamGoTest, ManualFreeLookIsBoundedAndDroppedWhenTheTargetTurns)
{
    CHeldInput input;
    m_pCam->m_v3CamPosOffset = qCVec3(0, 0, -5);
    m_pCam->m_bEnableManualOrientation = true;
    m_pCam->m_v2FreeLookPosAmplitude = qCVec2(1.0f, 0.3f);
    m_pCam->m_fManualOrientationFadeOutTime = 0.0f; // a finished fade: no 0/0
    m_pCam->m_fCamPosSmooth = 2.0f;
    m_oScene.Enter();
    // Full stick for ten frames is one second of input, enough to reach the vertical amplitude of
    // 0.3, where the pitch offset has to stop.
    input.m_v2RightStick = qCVec2(0.0f, 1.0f);
    for (int i = 0; i < 10; ++i)
        m_oScene.Frame(0.1f);
    EXPECT_NEAR(m_pCam->m_fPitchOffset, 0.3f, 1e-6f);
    EXPECT_TRUE(m_pCam->m_bManual);
    EXPECT_TRUE(std::isfinite(Modifier().m_v3Eye.m_fY));
    // The position offset has no height, so a positive y can only come from the pitch. The exact
    // height is not compared because the eye is still being smoothed towards it.
    EXPECT_GT(Modifier().m_v3Eye.m_fY, 0.0f); // the eye rose with the pitch offset

    input.m_v2RightStick = qCVec2(0.0f, 0.0f);
    // 0.5 radians are about 28.6 degrees, past the limit, and the stick has been released. Both
    // free look and its pitch offset must be gone after a single frame.
    m_pTarget->m_qTurn.SetFromAxisAngle(0.5f, qCVec3(0, 1, 0)); // more than 22.5 degrees
    m_oScene.Frame(0.1f);
    EXPECT_FALSE(m_pCam->m_bManual);
    EXPECT_EQ(m_pCam->m_fPitchOffset, 0.0f); // no free-look smoothing: back at once
    EXPECT_TRUE(std::isfinite(Modifier().m_v3Eye.m_fX));
}

TEST_F(BasicCamGoTest, GroundLiftsTheEyeAndAWallRaisesTheView)
{
    m_pCam->m_v3CamPosOffset = qCVec3(0, 0.5f, -5);
    m_oScene.AddBox({0, -1, 0}, {50, 1, 50}); // ground top at y = 0
    m_oScene.Enter();
    m_oScene.Frame(0.1f);
    // The offset alone would put the eye at 0.5. The ground top at 0 pushes it up to a clearance
    // of 1, and nothing stands between eye and target, so the obstruction stays 0.
    EXPECT_NEAR(Modifier().m_v3Eye.m_fY, 1.0f, 1e-4f);
    EXPECT_EQ(m_pCam->m_fObstruction, 0.0f);

    // A wall between eye and target, far from the target: D falls by 0.25 per second.
    m_pTarget->m_v3At = qCVec3(0, 3, 0);
    // The eye is now wanted at (0, 3, -10) with the target at (0, 3, 0). The wall at z = -5
    // reaches from y = -2 to 8 and so cuts the line in the middle; one second gives -0.25 * 1.
    m_pCam->m_v3CamPosOffset = qCVec3(0, 0, -10);
    m_oScene.AddBox({0, 3, -5}, {5, 5, 0.2f});
    m_oScene.Frame(1.0f);
    EXPECT_NEAR(m_pCam->m_fObstruction, -0.25f, 1e-5f);
}

TEST_F(BasicCamGoTest, SceneWithoutCameraContextAttachesNothing)
{
    // Passing false builds the scene without a camera context, so there is no root modifier to
    // attach to. Entering, running a frame and stopping must all cope with that.
    CCameraScene bare(false);
    auto* target = bare.Add<CStandingGo>("Hero");
    auto* cam = bare.Add<qCBasicCamGo>("Cam");
    cam->m_pTarget.SetPath("Hero"_qs);
    target->m_v3At = qCVec3(1, 0, 0);
    bare.Enter();
    bare.Frame();
    EXPECT_EQ(cam->m_oModifier.m_v3Eye.m_fX, 1.0f); // it still updates its pose
    bare.m_oScene.StopGame();
}
} // namespace

/*
 * Drives an orbiting camera through a small scene, checking its stored form, its start, its
 * steering and how walls pull it in. The fixture places the camera 10 units along +Z; a test then
 * adds walls or changes settings, starts the scene and steps frames. Each frame advances the scene
 * before the camera is computed, so the eye that is read reflects that frame's input.
 */
#include "cameras/SphericalCameraGo.h"

#include "cameras/CameraSceneTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Scalar.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class SphericalCameraGoTest : public ::testing::Test
{
protected:
    SphericalCameraGoTest()
    {
        m_pCamera = m_oScene.Add<qCSphericalCameraGo>("Orbit");
        m_pCamera->m_v3Position = qCVec3(0, 0, 10);
    }
    // Kept out of the constructor because game start derives the orbit from the camera's position
    // and radii, so a test can change the set-up first.
    void Start() { m_oScene.Enter(); }
    // A frame of dt seconds of scene time, then the camera computed.
    qCCamera Frame(f32 dt = 0.0f)
    {
        m_oScene.Frame(dt);
        qCCamera camera;
        m_pCamera->ComputeCamera(camera);
        return camera;
    }
    // A wall across the +Z axis between z0 and z1.
    void AddWall(f32 z0, f32 z1) { m_oScene.AddBox({0, 0, (z0 + z1) * 0.5f}, {5, 5, (z1 - z0) * 0.5f}); }

    CCameraScene m_oScene{false};
    qCSphericalCameraGo* m_pCamera = nullptr;
};

TEST_F(SphericalCameraGoTest, RegistersAndReadsEveryStoredVersion)
{
    qIMetaClass* meta = qCSphericalCameraGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x0314E9A1u);
    EXPECT_EQ(meta->GetLabel(), "Spherical camera"_qs);
    ExpectByteIdenticalRoundTrips<qCSphericalCameraGo>([](qCSphericalCameraGo& c) {
        c.m_fSphericalRadiusMin = 2.0f;
        c.m_fSphericalRadiusNormal = 6.0f;
        c.m_fSphericalSpeedX = 1.0f;
        c.m_fSphericalSpeedY = -1.0f;
        c.m_fLatitudeMinMax = 0.5f;
    });

    // Each older version stops earlier; what it lacks keeps its default.
    qCSphericalCameraGo original;
    original.m_fSphericalRadiusMin = 2.0f;
    original.m_fSphericalRadiusNormal = 6.0f;
    original.m_fSphericalSpeedX = 1.0f;
    original.m_fSphericalSpeedY = -1.0f;
    original.m_fLatitudeMinMax = 0.5f;
    // The missing bytes are 4-byte floats: minor 0 lacks the minimum radius, both speeds and the
    // latitude (16), minor 1 has the minimum (12), minor 2 adds the speeds (4) and minor 3 is
    // complete.
    const struct
    {
        u32 m_uMinor;
        size_t m_uMissingBytes; // stored after the normal radius by later versions
        f32 m_fMin, m_fSpeedY, m_fLatitude;
    } versions[] = {{0, 16, 1.0f, 1.5707964f, 0.19634955f},
                    {1, 12, 2.0f, 1.5707964f, 0.19634955f},
                    {2, 4, 2.0f, -1.0f, 0.19634955f},
                    {3, 0, 2.0f, -1.0f, 0.5f}};
    for (const auto& version : versions)
    {
        std::vector<u8> bytes = SaveBinaryBytes(original);
        // The stored minor version has to match the shortened data, since it tells the loader
        // which fields to expect.
        PutU32(bytes, FindClassEntry(bytes, "qCSphericalCameraGo") + 8, version.m_uMinor);
        // The root's close tag is the last word.
        bytes.erase(bytes.end() - 4 - std::ptrdiff_t(version.m_uMissingBytes), bytes.end() - 4);
        qCSphericalCameraGo read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read)) << "1." << version.m_uMinor;
        EXPECT_EQ(read.m_fSphericalRadiusNormal, 6.0f);
        EXPECT_EQ(read.m_fSphericalRadiusMin, version.m_fMin) << "1." << version.m_uMinor;
        EXPECT_EQ(read.m_fSphericalSpeedY, version.m_fSpeedY) << "1." << version.m_uMinor;
        EXPECT_EQ(read.m_fLatitudeMinMax, version.m_fLatitude) << "1." << version.m_uMinor;
    }
}

TEST_F(SphericalCameraGoTest, GameStartTakesTheOrbitFromThePosition)
{
    Start();
    // A position straight along +Z is the zero of both angles.
    EXPECT_EQ(m_pCamera->m_fYaw, 0.0f);
    EXPECT_EQ(m_pCamera->m_fPitch, 0.0f);
    EXPECT_EQ(m_pCamera->m_fRadius, 5.0f); // 10 clamped to the normal radius
    const qCCamera camera = Frame();
    EXPECT_NEAR(camera.m_v3Eye.m_fZ, 5.0f, 1e-5f);
    // Computing the camera also moves the object itself to the eye, from 10 to 5.
    EXPECT_EQ(m_pCamera->GetWorldPosition().m_fZ, camera.m_v3Eye.m_fZ);
}

TEST_F(SphericalCameraGoTest, KeysAndMouseTurnTheOrbitWithinItsLatitudes)
{
    CHeldInput keys;
    Start();
    keys.m_sHeld = {qSInputKeyCode::A + 3}; // D
    Frame(1.0f);
    EXPECT_NEAR(m_pCamera->m_fYaw, -kPi, 1e-5f); // half a turn, wrapped into [-pi, pi)
    // The tolerance above would also accept a value slightly below -pi; this check holds the bound
    // exactly.
    EXPECT_GE(m_pCamera->m_fYaw, -kPi);

    keys.m_sHeld = {qSInputKeyCode::Z};
    for (int i = 0; i < 4; ++i)
        Frame(1.0f);
    // The limit is a quarter turn less the default latitude margin: 1.5707964 - 0.1963496 =
    // 1.3744468. Four seconds of the key are enough to reach it.
    EXPECT_NEAR(m_pCamera->m_fPitch, 1.3744468f, 1e-5f);
    keys.m_sHeld = {qSInputKeyCode::A + 18}; // S
    for (int i = 0; i < 4; ++i)
        Frame(1.0f);
    EXPECT_NEAR(m_pCamera->m_fPitch, -1.3744468f, 1e-5f);

    // The mouse counts only with its right button, and is not scaled by time.
    keys.m_sHeld = {};
    keys.m_v2Mouse = qCVec2(0.25f, 0.0f);
    const f32 yaw = m_pCamera->m_fYaw;
    Frame(0.5f);
    EXPECT_EQ(m_pCamera->m_fYaw, yaw);
    keys.m_sHeld = {qSInputKeyCode::MouseRight};
    Frame(0.5f);
    // A mouse move of 0.25 turns a quarter of pi although the frame lasts 0.5 s. From a yaw near
    // -pi this passes the lower bound, so the expected value is wrapped too, to about 0.75 pi.
    EXPECT_NEAR(m_pCamera->m_fYaw, WrapAngle(yaw - 0.25f * kPi), 1e-5f);
}

TEST_F(SphericalCameraGoTest, ObstaclesShortenTheOrbitByEighths)
{
    // Radii 5, 4.5 and 4 see the wall; 3.5 is clear of it.
    AddWall(3.6f, 3.9f);
    Start();
    // An eighth of the range from normal 5 to minimum 1 is 0.5, so the third step inwards gives
    // 3.5.
    EXPECT_NEAR(Frame().m_v3Eye.m_fZ, 3.5f, 1e-4f);
    EXPECT_NEAR(m_pCamera->m_fRadius, 3.5f, 1e-5f);
}

TEST_F(SphericalCameraGoTest, FullyBlockedOrbitStopsAtTheMinimum)
{
    AddWall(0.3f, 0.6f);
    Start();
    EXPECT_NEAR(Frame().m_v3Eye.m_fZ, 1.0f, 1e-4f);
    // The stored radius ends one step of 0.5 below the minimum, while the eye itself is held at 1.
    EXPECT_NEAR(m_pCamera->m_fRadius, 0.5f, 1e-5f);
}

TEST_F(SphericalCameraGoTest, MinimumNotBelowNormalOrbitsAtTheNormalRadius)
{
    AddWall(0.3f, 0.6f);
    // Equal radii leave no range to divide into steps, so the eye stays at 5 despite the wall that
    // pulls it to 1 with the default minimum.
    m_pCamera->m_fSphericalRadiusMin = 5.0f;
    Start();
    const qCCamera camera = Frame();
    EXPECT_NEAR(camera.m_v3Eye.m_fZ, 5.0f, 1e-5f);
    EXPECT_NE(m_pCamera->GetWorldPosition().m_fZ, 0.0f);
}

TEST_F(SphericalCameraGoTest, NoPhysicsWorldMeansNoObstruction)
{
    Start();
    EXPECT_NEAR(Frame().m_v3Eye.m_fZ, 5.0f, 1e-5f);
}
} // namespace

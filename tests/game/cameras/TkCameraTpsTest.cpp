#include "game/cameras/TkCameraTps.h"

#include "app/PerformanceProfile.h"
#include "cameras/CameraSceneContext.h"
#include "game/player/TkPhysicLayers.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "physics/BulletWorld.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace
{
// A "file" of any stored minor: every float read is the next of 1, 2, 3..., every bool true and
// every count the given one, so a field that was read differs from its default and from its
// neighbours, and the upgrades show as the values they leave.
class CFillLoader : public qISerializer
{
public:
    CFillLoader(u32 minor, u32 count) : m_uMinor(minor), m_uCount(count) {}

    bool IsSaving() const override { return false; }
    bool Read(qCTkCameraTpsGo& camera)
    {
        if (!_EnterLevel())
            return false;
        if (qCTMap<u32, qSClassInfo>* map = _GetLevelMap())
            for (const qIMetaClass* meta = camera.GetMetaClass(); meta; meta = meta->GetBaseClass())
            {
                const qSClassVersion v = meta->GetVersion();
                const bool camera = meta->GetTypeId() == qCTkCameraTpsGo::kTypeId;
                *map->InsertKey(meta->GetTypeId()) = qSClassInfo{v.m_u16Major, camera ? m_uMinor : v.m_u16Minor};
            }
        const bool ok = camera.Serialize(*this);
        _LeaveLevel();
        return ok;
    }
    bool SerializeData(void*, u32, const char*) override { return false; }
    bool SerializeWideChars(qCharW* chars, u32 count, const char*) override { return count && !(chars[0] = 0); }
    bool SerializeChars(qChar* chars, u32 length, const char*) override { return length && !(chars[0] = 0); }
    bool SerializeWideString(qCTString<qCharW>& value, const char*) override { value.Clear(); return true; }
    bool SerializeString(qCTString<qChar>& value, const char*) override { value.Clear(); return true; }
    bool SerializeUChar(u8& v, const char*) override { v = 0; return true; }
    bool SerializeBool(bool& v, const char*) override { v = true; return true; }
    bool SerializeFloat(float& v, const char*) override { v = m_fNext++; return true; }
    bool SerializeUInt64(u64& v, const char*) override { v = 0; return true; }
    bool SerializeInt64(i64& v, const char*) override { v = 0; return true; }
    bool SerializeUInt(u32& v, const char*) override { v = m_uCount; return true; }
    bool SerializeInt(i32& v, const char*) override { v = 0; return true; }
    bool SerializeObject(qISerializable& object, const char*) override { return object.Serialize(*this); }
    bool SerializeReference(qISerializable** object, const char*) override { *object = nullptr; return true; }
    qSClassVersion GetVersion() const override { return {1, 16}; }

private:
    u32 m_uMinor;
    u32 m_uCount;
    f32 m_fNext = 1.0f;
};

constexpr f32 kDeg = 3.14159265f / 180.0f;

class TkCameraTpsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        qSTkPhysicLayers::DefineGamePhysicLayersAndFlags();
    }
};

bool AllFar(const qCFloatPerformanceProfileValue& far, f32 value)
{
    for (u32 p = 0; p < kPerformanceProfileCount; ++p)
        if (far.GetForProfile(p) != value)
            return false;
    return true;
}
} // namespace

TEST_F(TkCameraTpsTest, RegistrationDefaultsAndFullRoundTrip)
{
    qIMetaClass* meta = qCTkCameraTpsGo::GetStaticMetaClass();
    ASSERT_TRUE(IsMetaClassReady(meta));
    EXPECT_EQ(meta->GetTypeId(), 0x13FA7C2Au);
    EXPECT_EQ(meta->GetLabel(), "Tiklins Camera TPS"_qs);
    EXPECT_EQ(meta->GetVersion().m_u16Minor, 74);

    qCTkCameraTpsGo fresh;
    EXPECT_LT(fresh.m_fMinDistance, fresh.m_fMaxDistance);
    EXPECT_TRUE(AllFar(fresh.m_oFar, 150.0f));
    EXPECT_TRUE(AllFar(fresh.m_aoFarOverride[14], 150.0f));
    // Both filters come from the camera presets of the game's physics flags.
    EXPECT_EQ(fresh.m_oAvoidanceFilter.m_iPresetId, qCTkCameraTpsGo::kAvoidancePreset);
    EXPECT_EQ(fresh.m_oCollisionFilter.m_iPresetId, qCTkCameraTpsGo::kCollisionPreset);
    EXPECT_TRUE(fresh.CheckLensLimits().empty());

    ExpectByteIdenticalRoundTrips<qCTkCameraTpsGo>([](qCTkCameraTpsGo& c) {
        c.m_oTarget.SetPath("Player"_qs);
        c.m_v3LookAtOffsetLow = qCVec3(0, 0.5f, 0);
        c.m_fMaxDistance = 9.0f;
        c.m_eAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
        c.m_abFarOverride[3] = true;
        c.m_aoFarOverride[3].SetAll(80.0f);
        c.m_oFar.GetForProfile(2) = 200.0f;
        c.m_fStuckHeightMaxSide = 0.07f;
        c.m_bKeepHeightOnLanding = false;
        c.m_v3InitialPosition = qCVec3(1, 2, 3);
    });
}

// A copy made by the meta class takes the settings, the name and the transform; its pointers
// resolve through the copy, distances given the wrong way round are ordered, and the run-time
// state (activation, framing, focus, special move) starts afresh.
TEST_F(TkCameraTpsTest, ACopyTakesTheSettingsOwnsItsPointersAndStartsAfresh)
{
    qCPosRotGo chest;
    qCTkCameraTpsGo source;
    source.SetName("Camera 2"_qs);
    source.m_v3InitialPosition = qCVec3(1, 2, 3);
    source.m_oTarget.SetPath("Player"_qs);
    source.m_fMinDistance = 9.0f;
    source.m_fMaxDistance = 3.0f;
    source.m_fFov = 60.0f;
    source.m_eAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
    source.m_abFarOverride[3] = true;
    source.m_aoFarOverride[3].SetAll(80.0f);
    source.m_oDistanceCurve.ResetToEaseIn();
    source.m_fSpareFactor = 4.0f;
    source.m_bActive = true;
    source.m_bFocus = true;
    source.m_pFocusObject = &chest;
    source.m_eSpecialMove = 3;
    source.m_v3Offset = qCVec3(0, 0, 5);

    const qIMetaClass* meta = qCTkCameraTpsGo::GetStaticMetaClass();
    alignas(qCTkCameraTpsGo) unsigned char storage[sizeof(qCTkCameraTpsGo)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCTkCameraTpsGo*>(storage);
    EXPECT_EQ(copy->GetName(), "Camera 2"_qs);
    EXPECT_EQ(copy->m_v3InitialPosition.m_fZ, 3.0f);
    EXPECT_EQ(copy->m_fMinDistance, 3.0f);
    EXPECT_EQ(copy->m_fMaxDistance, 9.0f);
    EXPECT_EQ(copy->m_fFov, 60.0f);
    EXPECT_EQ(copy->m_eAtBehavior, qSTkCameraTpsAtBehavior::FixedAtXZ);
    EXPECT_TRUE(copy->m_abFarOverride[3]);
    EXPECT_TRUE(AllFar(copy->m_aoFarOverride[3], 80.0f));
    EXPECT_EQ(copy->m_oDistanceCurve.GetPointAt(0.25f).m_fY, source.m_oDistanceCurve.GetPointAt(0.25f).m_fY);
    EXPECT_NE(copy->m_oDistanceCurve.GetPointAt(0.25f).m_fY, 0.25f);
    EXPECT_EQ(copy->m_fSpareFactor, 4.0f);
    EXPECT_EQ(copy->m_oTarget.GetPath(), "Player"_qs);
    EXPECT_EQ(copy->m_oTarget.GetOwner(), static_cast<qIGoPtrOwner*>(copy));

    const qCTkCameraTpsGo fresh;
    EXPECT_EQ(copy->m_pFocusObject, nullptr);
    EXPECT_FALSE(copy->m_bActive);
    EXPECT_FALSE(copy->m_bFocus);
    EXPECT_EQ(copy->m_eSpecialMove, 0u);
    EXPECT_EQ(copy->m_v3Offset.m_fZ, fresh.m_v3Offset.m_fZ);
    EXPECT_EQ(copy->GetScene(), nullptr);
    copy->~qCTkCameraTpsGo();
    // The source still owns its own pointers.
    EXPECT_EQ(source.m_oTarget.GetOwner(), static_cast<qIGoPtrOwner*>(&source));
}

TEST_F(TkCameraTpsTest, OldFilesTakeTheirUpgrades)
{
    struct Case
    {
        u32 minor;
        const char* what;
        std::function<bool(const qCTkCameraTpsGo&)> holds;
    };
    const Case cases[] = {
        {11, "the pivot height of files before it existed",
         [](const qCTkCameraTpsGo& c) { return c.m_fPivotHeight == 1.2f; }},
        {24, "the focus speed near the goal is the far one",
         [](const qCTkCameraTpsGo& c) { return c.m_fFocusYawSpeedMin == c.m_fFocusYawSpeedMax; }},
        {30, "the low look-at offset copies the high one",
         [](const qCTkCameraTpsGo& c) {
             return c.m_v3LookAtOffsetLow.m_fY == c.m_v3LookAtOffsetHigh.m_fY && c.m_v3LookAtOffsetHigh.m_fY > 1.0f;
         }},
        {40, "the old far float fills every profile and every override",
         [](const qCTkCameraTpsGo& c) {
             const f32 far = c.m_oFar.GetForProfile(0);
             bool ok = far != 150.0f && AllFar(c.m_oFar, far);
             for (u32 i = 0; i < qCTkCameraTpsGo::kFarOverrideCount; ++i)
                 ok = ok && AllFar(c.m_aoFarOverride[i], far) && !c.m_abFarOverride[i];
             return ok;
         }},
        {47, "the flying band is 35 to 70 degrees",
         [](const qCTkCameraTpsGo& c) {
             return std::fabs(c.m_fFlyAutoPitchMinElevation - 35 * kDeg) < 1e-6f &&
                    std::fabs(c.m_fFlyAutoPitchMaxElevation - 70 * kDeg) < 1e-6f;
         }},
        {55, "the down obstruction height stays under the pivot less the radius",
         [](const qCTkCameraTpsGo& c) {
             return c.m_fDownObstructionHeight <= std::max(0.0f, c.m_fPivotHeight - c.m_fCameraRadius);
         }},
        {61, "the avoidance values get back their defaults",
         [](const qCTkCameraTpsGo& c) {
             return c.m_fPivotHeight == 1.2f && c.m_fCameraRadius == 0.4f && c.m_fStuckMaxTime == 4.0f &&
                    c.m_fCeilingNormalY == -0.939693f && c.m_fStuckFarFactor == 1.7f;
         }},
        {72, "the pull-back raise is off", [](const qCTkCameraTpsGo& c) { return !c.m_bSpeedPullBackRaise; }},
        {74, "every field read as stored",
         [](const qCTkCameraTpsGo& c) { return c.m_bSpeedPullBackRaise && c.m_fStuckHeightMaxSide > 10.0f; }},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        qCTkCameraTpsGo camera;
        CFillLoader file(k.minor, 0);
        ASSERT_TRUE(file.Read(camera)) << k.minor;
        EXPECT_TRUE(k.holds(camera)) << "version " << k.minor;
    }
}

TEST_F(TkCameraTpsTest, TheOverrideCountDecidesHowManyAreRead)
{
    for (const u32 count : {3u, 20u})
    {
        qCTkCameraTpsGo camera;
        CFillLoader file(74, count);
        ASSERT_TRUE(file.Read(camera));
        const u32 kept = std::min(count, qCTkCameraTpsGo::kFarOverrideCount);
        for (u32 i = 0; i < qCTkCameraTpsGo::kFarOverrideCount; ++i)
            EXPECT_EQ(camera.m_abFarOverride[i], i < kept) << count << " stored, entry " << i;
        // The entries after the first 15 were read into scratch: the fields after them still
        // come from their own entries.
        EXPECT_GT(camera.m_fStuckHeightMaxSide, 10.0f);
    }
}

TEST_F(TkCameraTpsTest, LensLimitsWarnAndChangeNothing)
{
    qCTkCameraTpsGo camera;
    camera.m_fFov = 50.0f;
    camera.m_fNear = 0.1f;
    camera.m_oFar.SetAll(2000.0f);
    const std::vector<std::string> warnings = camera.CheckLensLimits();
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0],
              "qCTkCameraTpsGo : the MAX FOV of a camera TPS for the Tiklins game is 45 degrees (current value : 50).");
    EXPECT_NE(warnings[1].find("Min NEAR"), std::string::npos);
    EXPECT_NE(warnings[2].find("MAX FAR"), std::string::npos);
    EXPECT_EQ(camera.m_fFov, 50.0f);
    EXPECT_EQ(qSTkCameraTpsAtBehavior::Label(2), std::string("Fixed Camera At XZ"));
}

TEST_F(TkCameraTpsTest, SpringsEndTheSameAtAnyFrameRate)
{
    // Three seconds towards a goal 5 m away, at 30, 60 and 144 frames per second.
    const auto run = [](f32 k, int fps) {
        qSTkCameraSpring spring;
        spring.SetStiffness(k);
        spring.ResetTo(qCVec3(0, 0, 0));
        for (int i = 0; i < 3 * fps; ++i)
            spring.Update(qCVec3(5, 0, 0), 1.0f / f32(fps));
        return spring.m_v3Position;
    };
    for (const f32 k : {70.0f, 500.0f, 2000.0f})
    {
        const qCVec3 at60 = run(k, 60);
        EXPECT_NEAR(at60.m_fX, 5.0f, 0.01f) << k;
        for (const int fps : {30, 144})
            EXPECT_LT((run(k, fps) - at60).GetNorm(), 0.001f) << k << " at " << fps;
    }
    // A stiff spring at a low frame rate stays stable: no overshoot past the goal.
    qSTkCameraSpring stiff;
    stiff.SetStiffness(5000.0f);
    stiff.ResetTo(qCVec3(0, 0, 0));
    stiff.Update(qCVec3(1, 0, 0), 0.25f);
    EXPECT_LE(stiff.m_v3Position.m_fX, 1.0f + 1e-4f);
}

TEST_F(TkCameraTpsTest, DistanceAndElevationFollowTheSettings)
{
    // The curve runs against 1 - the share of the elevation range: 8 m with the camera highest
    // (20 degrees), 2.4 m lowest (115 degrees), linear between.
    qCTkCameraTpsGo camera;
    EXPECT_NEAR(camera.DistanceForElevation(camera.m_fMinElevation), 8.0f, 1e-4f);
    EXPECT_NEAR(camera.DistanceForElevation(camera.m_fMaxElevation), 2.4f, 1e-4f);
    EXPECT_NEAR(camera.DistanceForElevation(3.0f), 2.4f, 1e-4f); // clamped past the range
    EXPECT_NEAR(camera.DistanceForElevation((camera.m_fMinElevation + camera.m_fMaxElevation) / 2), 5.2f, 1e-3f);
    // The world camera flag adds the extra distance, never more than the distance above the minimum.
    camera.m_bWorldCameraFlag = true;
    EXPECT_NEAR(camera.DistanceForElevation(camera.m_fMinElevation), 10.0f, 1e-4f);
    EXPECT_NEAR(camera.DistanceForElevation(camera.m_fMaxElevation), 2.4f, 1e-4f);
    camera.m_bWorldCameraFlag = false;

    // Straight above the pivot: clamped to the lowest elevation behind the target, length kept.
    qCVec3 offset(0, 3, 0);
    qCTkCameraTpsGo::ClampElevation(offset, camera.m_fMinElevation, camera.m_fMaxElevation);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(offset), camera.m_fMinElevation, 1e-5f);
    EXPECT_NEAR(offset.GetNorm(), 3.0f, 1e-5f);
    EXPECT_LT(offset.m_fZ, 0.0f);
    // Placed behind a target facing +x, at the middle of the automatic band, at its distance.
    const qCVec3 behind = camera.OffsetBehind(qCVec3(1, 0, 0));
    EXPECT_LT(behind.m_fX, 0.0f);
    EXPECT_NEAR(behind.m_fZ, 0.0f, 1e-5f);
    const f32 e = qCTkCameraTpsGo::ElevationOf(behind);
    EXPECT_NEAR(e, (camera.m_fAutoPitchMinElevation + camera.m_fAutoPitchMaxElevation) / 2, 1e-5f);
    EXPECT_NEAR(behind.GetNorm(), camera.DistanceForElevation(e), 1e-4f);

    // The look-at offset blends from the high one at the top to the low one at the bottom.
    camera.m_v3LookAtOffsetHigh = qCVec3(0, 2, 0);
    camera.m_v3LookAtOffsetLow = qCVec3(0, 1, 0);
    EXPECT_NEAR(camera.GetLookAtOffsetForElevation(camera.m_fMinElevation).m_fY, 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetLookAtOffsetForElevation(camera.m_fMaxElevation).m_fY, 1.0f, 1e-4f);
}

TEST_F(TkCameraTpsTest, AJumpLocksTheFramedHeightUntilTheTargetLandsHigher)
{
    using S = qSTkCameraTargetState;
    qCTkCameraTpsGo camera;
    camera.OnTargetStateChanged(0, S::kJump, true, 1.0f, 1.0f, false, 0.5f);
    EXPECT_TRUE(camera.m_bHeightLock);
    // Rising through the jump: the camera keeps framing the take-off height.
    camera.UpdateTargetHeight(false, 2.5f, 1.0f, false, false, 0.5f);
    EXPECT_NEAR(camera.SmoothTargetHeight(2.5f, 1.0f / 60, false), 1.0f, 1e-4f);
    // Falling stays locked; landing on the same ground too (the lock survives landings).
    camera.OnTargetStateChanged(S::kJump, S::kFall, false, 2.0f, 1.0f, false, 0.5f);
    camera.OnTargetStateChanged(S::kFall, 0, true, 1.0f, 1.0f, false, 0.5f);
    EXPECT_TRUE(camera.m_bHeightLock);
    // Standing on a ledge well above the lock: the lock height follows the ground up, and the
    // next state change on the ground ends the lock; the smoothing then catches up.
    camera.UpdateTargetHeight(true, 3.0f, 3.0f, false, false, 0.5f);
    EXPECT_EQ(camera.m_fLockHeight, 3.0f);
    camera.OnTargetStateChanged(0, 0, true, 3.6f, 3.6f, false, 0.5f);
    EXPECT_FALSE(camera.m_bHeightLock);
    for (int i = 0; i < 120; ++i)
        camera.SmoothTargetHeight(3.6f, 1.0f / 60, false);
    EXPECT_FALSE(camera.m_bHeightSmoothing);
    EXPECT_EQ(camera.SmoothTargetHeight(3.6f, 1.0f / 60, false), 3.6f);

    // A bump ends the lock with the fast catch-up; a sprint jump ends it once it rises 2.5 m.
    camera.OnTargetStateChanged(0, S::kJump, true, 0.0f, 0.0f, false, 0.5f);
    camera.OnTargetStateChanged(S::kJump, S::kBump, false, 1.0f, 0.0f, false, 0.5f);
    EXPECT_FALSE(camera.m_bHeightLock);
    EXPECT_TRUE(camera.m_bFastCatchUp);
    camera.OnTargetStateChanged(S::kSprint, S::kJump, true, 0.0f, 0.0f, false, 0.5f);
    camera.UpdateTargetHeight(false, 2.4f, 0.0f, false, false, 0.5f);
    EXPECT_TRUE(camera.m_bHeightLock);
    camera.UpdateTargetHeight(false, 2.6f, 0.0f, false, false, 0.5f);
    EXPECT_FALSE(camera.m_bHeightLock);
}

namespace
{
// A camera following a bare target facing +z from the origin.
struct CFollowed
{
    qCPosRotGo target;
    qCTkCameraTpsGo camera;
    qCCamera view;

    explicit CFollowed(u32 behavior)
    {
        camera.m_eAtBehavior = behavior;
        camera.m_pTargetObject = &target;
        camera.SetCameraActive(true);
    }
    void Walk(const qCVec3& step, int frames, f32 dt)
    {
        for (int i = 0; i < frames; ++i)
        {
            target.SetPosition(target.GetPosition() + step);
            camera.ComputeFrame(view, dt);
        }
    }
};
} // namespace

// The follow line comes once per settle: a second still logs it, standing on logs nothing more, and
// a target that walks again is logged again only after it has stood still a second once more.
TEST_F(TkCameraTpsTest, FollowLineComesOncePerSettle)
{
    CLogCapture log;
    const auto follows = [&log] {
        int count = 0;
        for (const CLogCapture::SLine& line : log.Lines())
            count += line.m_sText.find(": following ") != std::string::npos;
        return count;
    };
    CFollowed followed(qSTkCameraTpsAtBehavior::FixedAtXZ);
    followed.Walk(qCVec3(0, 0, 0), 50, 1.0f / 60);
    EXPECT_EQ(follows(), 0) << log.Text();
    followed.Walk(qCVec3(0, 0, 0), 20, 1.0f / 60);
    EXPECT_EQ(follows(), 1) << log.Text();
    followed.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
    EXPECT_EQ(follows(), 1) << log.Text();
    followed.Walk(qCVec3(0.05f, 0, 0), 30, 1.0f / 60);
    followed.Walk(qCVec3(0, 0, 0), 50, 1.0f / 60);
    EXPECT_EQ(follows(), 1) << log.Text();
    followed.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
    EXPECT_EQ(follows(), 2) << log.Text();
}

TEST_F(TkCameraTpsTest, ActivationPlacesTheCameraBehindAndFramesFollowTheTarget)
{
    CFollowed fixed(qSTkCameraTpsAtBehavior::FixedAtXZ);
    const qCVec3 start = fixed.camera.GetWorldPosition();
    EXPECT_LT(start.m_fZ, 0.0f);
    EXPECT_NEAR(start.m_fX, 0.0f, 1e-5f);
    fixed.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    EXPECT_NEAR((fixed.view.m_v3Eye - start).GetNorm(), 0.0f, 1e-4f); // already settled
    EXPECT_GT(fixed.view.m_v3Target.m_fZ, fixed.view.m_v3Eye.m_fZ);   // looking at the target
    const f32 distance = fixed.view.m_v3Eye.GetNorm();
    EXPECT_GE(distance, fixed.camera.m_fMinDistance);
    EXPECT_LE(distance, fixed.camera.m_fMaxDistance);

    // Fixed at XZ: a sideways walk carries the camera along, its offset untouched.
    fixed.Walk(qCVec3(0.05f, 0, 0), 60, 1.0f / 60);
    fixed.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
    // Within the 5 mm that the collision step lets the eye rest short of its wished place.
    EXPECT_NEAR((fixed.view.m_v3Eye - start - qCVec3(3, 0, 0)).GetNorm(), 0.0f, 5e-3f);

    // Dragged: the eye stays put and turns towards the target, which ends up off to one side.
    CFollowed dragged(qSTkCameraTpsAtBehavior::DraggedAlways);
    dragged.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    dragged.Walk(qCVec3(0.05f, 0, 0), 60, 1.0f / 60);
    dragged.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
    EXPECT_LT(dragged.view.m_v3Eye.m_fX, 1.5f);
    const qCVec3 offset = dragged.view.m_v3Eye - dragged.camera.GetPivot();
    EXPECT_LT(offset.m_fX, -0.5f);
    EXPECT_NEAR(offset.GetNorm(), (fixed.view.m_v3Eye - fixed.camera.GetPivot()).GetNorm(), 5e-3f);
}

TEST_F(TkCameraTpsTest, FramesEndTheSameAtAnyFrameRateAndTeleportsDoNotSmooth)
{
    // Two seconds walking at 2 m/s, then two standing. (Dragging is a chase whose path depends
    // on the frame steps; the springs do not.)
    const auto run = [](int fps) {
        CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
        f.Walk(qCVec3(2.0f / f32(fps), 0, 1.0f / f32(fps)), 2 * fps, 1.0f / f32(fps));
        f.Walk(qCVec3(0, 0, 0), 2 * fps, 1.0f / f32(fps));
        return f.view.m_v3Eye;
    };
    const qCVec3 at60 = run(60);
    for (const int fps : {30, 144})
        EXPECT_LT((run(fps) - at60).GetNorm(), 0.001f) << fps;

    CFollowed f(qSTkCameraTpsAtBehavior::DraggedAlways);
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    const qCVec3 before = f.view.m_v3Eye;
    f.target.SetPosition(qCVec3(100, 0, 0));
    f.camera.ShiftByTeleport(qCVec3(100, 0, 0));
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    EXPECT_NEAR((f.view.m_v3Eye - before - qCVec3(100, 0, 0)).GetNorm(), 0.0f, 1e-3f);

    // Without a target the view is left as it was.
    qCTkCameraTpsGo lonely;
    qCCamera view;
    view.SetEye(qCVec3(7, 7, 7));
    lonely.ComputeFrame(view, 1.0f / 60);
    EXPECT_EQ(view.m_v3Eye.m_fX, 7.0f);
}

namespace
{
// A level holding one camera with values that differ from the defaults, written at the stored
// layout minor in both formats.
void WriteCameraLevels(const std::string& base, u32 minor)
{
    qCGameLevel level;
    auto* camera = new qCTkCameraTpsGo;
    camera->SetName("PlayerCamera"_qs);
    camera->m_oTarget.SetPath("level:Player"_qs);
    camera->m_fMaxDistance = 9.0f;
    camera->m_fStuckHeightMaxSide = 0.07f;
    camera->m_bKeepHeightOnLanding = false;
    level.AddGameObject(camera);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const qIMetaClass* const classes[] = {qCTkCameraTpsGo::GetStaticMetaClass()};
    const CMetaOlderVersions older(classes, 1, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}
} // namespace

// Every stored layout, written and read back in both level formats, keeps every entry in its place:
// the first entries, the last one of the layout and one from the end of the list.
TEST_F(TkCameraTpsTest, EveryLayoutReadsBackFromLevelsInBothFormats)
{
    const std::string base = ::testing::TempDir() + "Camera_Tps";
    for (u32 minor = 0; minor <= qCTkCameraTpsGo::kVersionMinor; ++minor)
    {
        WriteCameraLevels(base, minor);
        for (const bool binary : {false, true})
        {
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            qCGameLevel read;
            qCGameLevelIdentifier identifier;
            qCGameLevelLinks links;
            const std::string file = base + (binary ? ".level.ob" : ".level.ot");
            ASSERT_TRUE(binary ? ReadLevelBinaryFile(&read, file.c_str(), &identifier, &links)
                               : ReadLevelTextFile(&read, file.c_str(), &identifier, &links));
            auto* camera = static_cast<qCTkCameraTpsGo*>(read.FindGo("PlayerCamera"_qs));
            ASSERT_NE(camera, nullptr);
            ASSERT_EQ(camera->GetTypeId(), qCTkCameraTpsGo::kTypeId);
            EXPECT_EQ(camera->m_fMaxDistance, 9.0f);
            EXPECT_EQ(camera->m_fStuckHeightMaxSide, minor >= 66 ? 0.07f : 0.05f);
            EXPECT_EQ(camera->m_bKeepHeightOnLanding, minor < 74);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Camera_Tps (the current layout) and Camera_Tps_1_<minor> for every older one.
TEST_F(TkCameraTpsTest, DISABLED_WriteFuzzSeeds)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= qCTkCameraTpsGo::kVersionMinor; ++minor)
    {
        const std::string name =
            minor == qCTkCameraTpsGo::kVersionMinor ? "Camera_Tps" : "Camera_Tps_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteCameraLevels(text, minor);
        WriteCameraLevels(binary, minor);
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}

TEST_F(TkCameraTpsTest, AutomaticTurnsStopAtTheirBounds)
{
    qCPosRotGo target;
    qCTkCameraTpsGo camera;
    camera.m_pTargetObject = &target;
    const qCVec3 forward(0, 0, 1), right(1, 0, 0);
    // From 90 degrees off to the right side, the turn ends 30 degrees off directly behind, on the
    // right, the offset's height and horizontal length kept.
    qCVec3 offset(4, 2, 0);
    for (int i = 0; i < 600; ++i)
        camera.TurnBehindTarget(offset, forward, right, camera.m_fAutoAlignMinAngle, camera.m_fAutoAlignMaxAngle,
                                camera.m_fAutoAlignSpeedMin, camera.m_fAutoAlignSpeedMax, 1.0f / 30);
    EXPECT_NEAR(std::atan2(offset.m_fX, -offset.m_fZ), camera.m_fAutoAlignMinAngle, 0.002f);
    EXPECT_NEAR(offset.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(std::hypot(offset.m_fX, offset.m_fZ), 4.0f, 1e-4f);
    // Within the angle nothing turns.
    qCVec3 behind(0.5f, 1, -4);
    EXPECT_FALSE(camera.TurnBehindTarget(behind, forward, right, camera.m_fAutoAlignMinAngle, 2.0f, 0.3f, 0.9f, 0.1f));
    EXPECT_EQ(behind.m_fX, 0.5f);

    // A splash jump of level 2 raises the camera to at most 48 degrees; length and yaw kept.
    qCVec3 low(0, 1, -5);
    const f32 bound = camera.m_fSplashJump2MaxElevation;
    for (int i = 0; i < 120 && camera.BringElevationIntoRange(low, camera.m_fMinElevation, bound,
                                                              camera.m_fSplashJumpSpeedMin,
                                                              camera.m_fSplashJumpSpeedMax, 1.0f / 60);
         ++i)
    {
    }
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(low), bound, 0.002f);
    EXPECT_NEAR(low.GetNorm(), std::sqrt(26.0f), 1e-4f);
    EXPECT_NEAR(low.m_fX, 0.0f, 1e-5f);
    // Without a target nothing moves.
    qCTkCameraTpsGo lonely;
    EXPECT_FALSE(lonely.BringElevationIntoRange(low, 0.0f, 0.1f, 1.0f, 2.0f, 1.0f));
}

TEST_F(TkCameraTpsTest, StickAndMouseTurnTheOffsetPastTheirDeadZones)
{
    // From behind a target facing +z: the yaw turned (x of the offset) and the elevation change
    // after one frame of each input.
    struct Case
    {
        const char* name;
        qSTkCameraInput input;
        bool turnsYaw;
        f32 yawSign; // sign of the offset's x afterwards
        bool turnsPitch;
    };
    qSTkCameraInput stickRight, stickIgnored, mouseRight, mouseRightInverted, stickUp, mouseDown;
    stickRight.m_v2Stick = qCVec2(0.11f, 0.0f);
    stickIgnored.m_v2Stick = qCVec2(0.1f, 0.1f);
    mouseRight.m_bMouseMode = true;
    mouseRight.m_v2Mouse = qCVec2(0.05f, 0.0f);
    mouseRightInverted = mouseRight;
    mouseRightInverted.m_bInvertHorizontal = true;
    stickUp.m_v2Stick = qCVec2(0.0f, -1.0f);
    mouseDown.m_bMouseMode = true;
    mouseDown.m_v2Mouse = qCVec2(0.0f, 0.05f);
    const Case cases[] = {
        {"a stick past 0.1 turns", stickRight, true, 1.0f, false},
        {"0.1 on either axis is ignored", stickIgnored, false, 0.0f, false},
        // The mouse's x is negated against the stick, whose yaw speed is negative: right turns
        // the view right either way, unless inverted.
        {"the mouse turns as the stick", mouseRight, true, 1.0f, false},
        {"inverted, the mouse turns the other way", mouseRightInverted, true, -1.0f, false},
        {"the stick pitches", stickUp, false, 0.0f, true},
        {"the mouse pitches", mouseDown, false, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        qCPosRotGo target;
        qCTkCameraTpsGo camera;
        // The dead zone applies after the response curve: linear here, so the stick's own value.
        camera.m_oStickResponseCurve.ResetToLinear();
        camera.m_pTargetObject = &target;
        camera.SetCameraActive(true);
        const qCVec3 before = camera.m_v3Offset;
        camera.ApplyInput(c.input, 1.0f / 30, 5.0f);
        const qCVec3& after = camera.m_v3Offset;
        EXPECT_NEAR(after.GetNorm(), before.GetNorm(), 1e-4f) << c.name;
        EXPECT_EQ(camera.m_oInput.m_bHorizontal, c.turnsYaw) << c.name;
        EXPECT_EQ(camera.m_oInput.m_bVertical, c.turnsPitch) << c.name;
        EXPECT_EQ(camera.m_oInput.m_bAny, c.turnsYaw || c.turnsPitch) << c.name;
        if (c.turnsYaw)
        {
            EXPECT_GT(after.m_fX * c.yawSign, 0.01f) << c.name;
            EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(after), qCTkCameraTpsGo::ElevationOf(before), 1e-4f) << c.name;
            EXPECT_EQ(camera.m_fLastHorizontalInputTime, 5.0f) << c.name;
        }
        else
        {
            EXPECT_NEAR(after.m_fX, before.m_fX, 1e-5f) << c.name;
        }
        const f32 pitched = std::fabs(qCTkCameraTpsGo::ElevationOf(after) - qCTkCameraTpsGo::ElevationOf(before));
        EXPECT_EQ(pitched > 0.01f, c.turnsPitch) << c.name;
    }

    // Pitching never leaves the elevation range; the reset button snaps back behind the target.
    qCPosRotGo target;
    qCTkCameraTpsGo camera;
    camera.m_pTargetObject = &target;
    camera.SetCameraActive(true);
    const qCVec3 behind = camera.m_v3Offset;
    qSTkCameraInput hard;
    hard.m_bMouseMode = true;
    hard.m_v2Mouse = qCVec2(0.3f, -5.0f);
    camera.ApplyInput(hard, 1.0f / 60, 0.0f);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(camera.m_v3Offset), camera.m_fMaxElevation, 1e-4f);
    qSTkCameraInput reset;
    reset.m_bResetPressed = true;
    camera.ApplyInput(reset, 1.0f / 60, 0.0f);
    EXPECT_TRUE(camera.m_oInput.m_bReset);
    EXPECT_NEAR((camera.m_v3Offset - behind).GetNorm(), 0.0f, 1e-4f);
    // A skipped frame reads nothing, once.
    camera.m_bSkipInputNextFrame = true;
    camera.ApplyInput(hard, 1.0f / 60, 0.0f);
    EXPECT_FALSE(camera.m_oInput.m_bAny);
    EXPECT_FALSE(camera.m_bSkipInputNextFrame);
}

namespace
{
// A camera following a target at the origin (facing +z) in a physics world of static boxes; the
// camera's queries see every box.
struct CWalled
{
    qCBulletWorld world;
    qCPosRotGo target;
    qCTkCameraTpsGo camera;
    qCCamera view;
    struct SBox
    {
        qCVec3 centre, half;
    };
    std::vector<SBox> boxes;
    std::vector<qIStaticBox*> made;

    CWalled()
    {
        camera.m_oAvoidanceFilter = kPhysicFilterAll;
        camera.m_oCollisionFilter = kPhysicFilterAll;
        camera.m_pTargetObject = &target;
    }
    ~CWalled()
    {
        camera.DestroyCollisionSphere();
        for (qIStaticBox* box : made)
            world.DestroyStaticBox(box);
    }
    void Box(const qCVec3& centre, const qCVec3& half)
    {
        qSPhysicPlacement at;
        at.m_mTransform.m_af[3][0] = centre.m_fX, at.m_mTransform.m_af[3][1] = centre.m_fY;
        at.m_mTransform.m_af[3][2] = centre.m_fZ;
        made.push_back(world.CreateStaticBox(kPhysicFilterAll, half, at));
        made.back()->SetActive(true);
        boxes.push_back({centre, half});
    }
    void Start()
    {
        camera.CreateCollisionSphere(&world);
        camera.SetCameraActive(true);
    }
    // How far the eye's sphere is from entering the nearest box (negative: inside).
    f32 Clearance(const qCVec3& eye) const
    {
        f32 least = 1e9f;
        for (const SBox& b : boxes)
        {
            f32 squared = 0.0f;
            for (u32 i = 0; i < 3; ++i)
            {
                const f32 d = std::max(std::fabs(eye[i] - b.centre[i]) - b.half[i], 0.0f);
                squared += d * d;
            }
            least = std::min(least, std::sqrt(squared) - camera.m_fCameraRadius);
        }
        return least;
    }
    void Walk(const qCVec3& step, int frames, f32& leastClearance)
    {
        for (int i = 0; i < frames; ++i)
        {
            target.SetPosition(target.GetPosition() + step);
            camera.ComputeFrame(view, 1.0f / 60);
            leastClearance = std::min(leastClearance, Clearance(view.m_v3Eye));
        }
    }
};
} // namespace

TEST_F(TkCameraTpsTest, ObstructionsAreClassifiedAndTheEyeStaysOutOfThem)
{
    using O = qSTkCameraObstruction;
    using A = qSTkCameraAvoidance;
    struct Case
    {
        const char* name;
        qCVec3 centre, half, eye;
        u32 obstruction, avoidance;
        bool sightHeld; // the sweep runs even though the sight ray is clear
    };
    const Case cases[] = {
        {"a clear view", {0, -5, 0}, {1, 1, 1}, {0, 3, -4}, O::None, A::None, false},
        {"a clear view, held", {0, -5, 0}, {1, 1, 1}, {0, 3, -4}, O::None, A::None, true},
        {"a wall between target and eye", {0, 2, -2.2f}, {3, 2, 0.2f}, {0, 3, -4}, O::LeftRight, A::LeftRight, false},
        {"a ceiling above the pivot", {0, 3, -2}, {3, 0.2f, 3}, {0, 4, -4}, O::Up, A::Ceiling, false},
        // A wall that only the sphere touches: the sight ray passes, the held sweep does not.
        {"a low wall under the sight line, held", {0, 0.975f, -2.2f}, {3, 0.975f, 0.2f}, {0, 3, -4}, O::LeftRight,
         A::LeftRight, true},
    };
    for (const Case& c : cases)
    {
        CWalled w;
        w.Box(c.centre, c.half);
        w.camera.CreateCollisionSphere(&w.world);
        w.camera.m_v3Offset = c.eye - w.camera.GetPivot();
        w.camera.m_bSightHold = c.sightHeld;
        qCVec3 eye = c.eye;
        const bool hit = w.camera.TestObstruction(eye, 1.0f / 60, false);
        EXPECT_EQ(hit, c.obstruction != O::None) << c.name;
        EXPECT_EQ(w.camera.m_eObstruction, c.obstruction) << c.name << ": " << O::Label(w.camera.m_eObstruction);
        EXPECT_EQ(w.camera.m_eAvoidance, c.avoidance) << c.name << ": " << A::Label(w.camera.m_eAvoidance);
        EXPECT_GT(w.Clearance(eye), -0.005f) << c.name;
    }
}

// A move of the eye within 5 mm of the last one keeps the last one; a side slide keeps the eye's
// horizontal distance from the stop, along the wall.
TEST_F(TkCameraTpsTest, SmallMovesKeepTheEyeAndSideSlidesKeepTheirDistance)
{
    CWalled w;
    w.Start();
    w.camera.m_bObstructionAvoidance = true;
    w.camera.m_v3PreviousEye = qCVec3(0.0f, 0.0f, 0.0f);
    qCVec3 eye(0.003f, 0.0f, 0.0f);
    w.camera.CollideOnMove(eye, 1.0f / 60);
    EXPECT_EQ(eye, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(w.camera.m_bHeldBack);

    qCTkCameraTpsGo::SSweepHit hit;
    hit.m_v3Stop = qCVec3(0.0f, 0.0f, 0.0f);
    hit.m_v3Normal = qCVec3(0.0f, 0.0f, 1.0f);
    w.camera.m_bSideHold = false;
    const qCVec3 slid = w.camera.Slide(qSTkCameraAvoidance::LeftRight, qCVec3(0.0f, 0.0f, 5.0f), hit, qCVec3(1.0f, 0.0f, -1.0f));
    EXPECT_NEAR(slid.m_fX, 1.41421f, 1e-4f);
    EXPECT_NEAR(slid.m_fY, 0.0f, 1e-5f);
    EXPECT_NEAR(slid.m_fZ, 0.0f, 1e-5f);
    // Squarely behind a wall facing the pivot, the eye stays at the stop instead of passing
    // through the pivot to the far side.
    const qCVec3 square = w.camera.Slide(qSTkCameraAvoidance::LeftRight, qCVec3(0.0f, 0.0f, 5.0f), hit, qCVec3(0.0f, 0.0f, -4.0f));
    EXPECT_EQ(square, hit.m_v3Stop);
}

TEST_F(TkCameraTpsTest, AWallBetweenTargetAndCameraIsAvoidedAndTheCameraRecoversPastIt)
{
    // The wall stands between the target and where the camera would be, across its whole way;
    // the camera moves with the target, its offset kept.
    CWalled w;
    w.Box(qCVec3(0, 2, -2.2f), qCVec3(8, 2, 0.2f));
    w.camera.m_eAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
    w.Start();
    f32 clearance = 1e9f;
    w.Walk(qCVec3(0, 0, 0), 30, clearance);
    // Placed behind at once: moved in front of the wall as if by the player's reset.
    EXPECT_EQ(w.camera.m_eObstruction, qSTkCameraObstruction::PlayerInput);
    EXPECT_GT(w.view.m_v3Eye.m_fZ, -2.0f);
    // Walking along the wall past the kind's rearm distance, the eye slides along it.
    w.Walk(qCVec3(0.05f, 0, 0), 100, clearance);
    EXPECT_EQ(w.camera.m_eAvoidance, qSTkCameraAvoidance::LeftRight);
    EXPECT_TRUE(w.camera.m_bSightHold);
    // Walking away from the wall past the sight hold's rearm distance, then standing: the view
    // clears and the recoveries bring the eye back to the wished offset.
    w.Walk(qCVec3(0, 0, 0.05f), 260, clearance);
    w.Walk(qCVec3(0, 0, 0), 300, clearance);
    EXPECT_EQ(w.camera.m_eObstruction, qSTkCameraObstruction::None);
    EXPECT_FALSE(w.camera.m_bSightHold);
    EXPECT_FALSE(w.camera.m_bYawRecovery || w.camera.m_bElevationRecovery || w.camera.m_bDistanceRecovery);
    EXPECT_NEAR((w.view.m_v3Eye - w.camera.GetPivot() - w.camera.m_v3Offset).GetNorm(), 0.0f, 0.01f);
    // Never inside the wall on the way (the sweeps stop 2 cm short).
    EXPECT_GT(clearance, -0.005f);
}

TEST_F(TkCameraTpsTest, TheEyeNeverEntersCollisionWhileTheTargetWalksThroughARoom)
{
    // A room of four walls and a pillar; the target walks a loop inside it, turning the camera
    // with the stick now and then. No frame may put the eye's sphere into a box.
    CWalled w;
    w.Box(qCVec3(0, 2, 6.2f), qCVec3(6, 2, 0.2f));
    w.Box(qCVec3(0, 2, -6.2f), qCVec3(6, 2, 0.2f));
    w.Box(qCVec3(6.2f, 2, 0), qCVec3(0.2f, 2, 6));
    w.Box(qCVec3(-6.2f, 2, 0), qCVec3(0.2f, 2, 6));
    w.Box(qCVec3(2, 1.5f, 2), qCVec3(0.5f, 1.5f, 0.5f));
    w.Box(qCVec3(0, 4.4f, 0), qCVec3(6, 0.2f, 6));
    w.Start();
    f32 clearance = 1e9f;
    const qCVec3 legs[] = {{0.04f, 0, 0}, {0, 0, 0.04f}, {-0.04f, 0, 0}, {0, 0, -0.04f}};
    for (int lap = 0; lap < 2; ++lap)
        for (const qCVec3& leg : legs)
        {
            w.Walk(leg, 100, clearance);
            qSTkCameraInput turn;
            turn.m_v2Stick = qCVec2(1.0f, -0.5f);
            for (int i = 0; i < 30; ++i)
            {
                w.camera.ApplyInput(turn, 1.0f / 60, 0.0f);
                w.Walk(qCVec3(0, 0, 0), 1, clearance);
            }
        }
    EXPECT_GT(clearance, -0.005f);
}

namespace
{
f32 DegreesOffBehind(const qCVec3& offset, const qCVec3& forward)
{
    qCVec3 view(-offset.m_fX, 0.0f, -offset.m_fZ);
    view.Normalize();
    return std::acos(std::clamp(view.Dot(forward), -1.0f, 1.0f)) * 57.29578f;
}
} // namespace

TEST_F(TkCameraTpsTest, TheCameraTurnsBehindAWalkingTargetAfterItsRearmDistanceAndTheSprintDelay)
{
    // The target turns to walk along +x at 2 m/s with the dragged camera behind it along -z, 90
    // degrees off. Dragging turns the view too, so each walk is compared with the same walk
    // without the automatic turn.
    const qCQuaternion facingX(0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f));
    const auto walk = [&](bool autoAlign, u32 state, int frames) {
        CFollowed f(qSTkCameraTpsAtBehavior::DraggedAlways);
        f.camera.m_bAutoAlign = autoAlign;
        f.target.SetRotation(facingX);
        if (state)
            f.camera.OnTargetStateChanged(0, state, true, 0.0f, 0.0f, false, 1.0f);
        f.Walk(qCVec3(2.0f / 60, 0, 0), frames, 1.0f / 60);
        return DegreesOffBehind(f.camera.m_v3Offset, qCVec3(1, 0, 0));
    };
    struct Case
    {
        const char* name;
        u32 state;
        int frames;
        bool turns;
    };
    const Case cases[] = {
        {"within the rearm distance nothing turns", 0, 80, false},
        {"past it the camera turns", 0, 150, true},
        {"the sprint delay holds the turn", qSTkCameraTargetState::kSprint, 40, false},
        {"after the delay a sprint turns within the rearm distance", qSTkCameraTargetState::kSprint, 80, true},
    };
    for (const Case& c : cases)
    {
        const f32 dragged = walk(false, c.state, c.frames), turned = walk(true, c.state, c.frames);
        if (c.turns)
            EXPECT_LT(turned, dragged - 3.0f) << c.name;
        else
            EXPECT_NEAR(turned, dragged, 0.05f) << c.name;
    }
}

TEST_F(TkCameraTpsTest, SpecialMovesRaiseTheCameraUntilThePlayerPitchesIt)
{
    using S = qSTkCameraTargetState;
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    // Low behind the target: 80 degrees from the up axis.
    qCTkCameraTpsGo::SetElevation(f.camera.m_v3Offset, 1.396f);
    f.camera.m_uSplashJumpVariant = 2;
    f.camera.OnTargetStateChanged(S::kJump, S::kSplashJump, false, 1.0f, 0.0f, false, 1.0f);
    f.Walk(qCVec3(0, 0, 0), 60, 1.0f / 60);
    EXPECT_EQ(f.camera.m_eSpecialMove, 6u);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(f.camera.m_v3Offset), f.camera.m_fSplashJump2MaxElevation, 0.003f);

    // Pitched by the player: the move's framing is off for the rest of it, and ends with it.
    qCTkCameraTpsGo::SetElevation(f.camera.m_v3Offset, 1.396f);
    qSTkCameraInput pitch;
    pitch.m_v2Stick = qCVec2(0.0f, 0.5f);
    f.camera.m_pInputSource = &pitch;
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    f.camera.m_pInputSource = nullptr;
    const f32 pitched = qCTkCameraTpsGo::ElevationOf(f.camera.m_v3Offset);
    f.Walk(qCVec3(0, 0, 0), 60, 1.0f / 60);
    EXPECT_EQ(f.camera.m_eSpecialMove, 1u);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(f.camera.m_v3Offset), pitched, 1e-3f);
    f.camera.OnTargetStateChanged(S::kSplashJump, S::kFall, false, 1.0f, 0.0f, false, 1.0f);
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    EXPECT_EQ(f.camera.m_eSpecialMove, 0u);
}

TEST_F(TkCameraTpsTest, TurningTheCameraFixesItAboutASlowTargetUntilItStandsStill)
{
    CFollowed f(qSTkCameraTpsAtBehavior::DraggedAlways);
    f.Walk(qCVec3(0, 0, 0), 12, 1.0f / 60);
    qSTkCameraInput turn;
    turn.m_bMouseMode = true;
    turn.m_v2Mouse = qCVec2(0.02f, 0.0f);
    f.camera.m_pInputSource = &turn;
    f.Walk(qCVec3(0, 0, 0), 2, 1.0f / 60);
    f.camera.m_pInputSource = nullptr;
    // The turn of the frame before switches a slow camera to fixed: a walk carries it along.
    f.Walk(qCVec3(0.02f, 0, 0), 30, 1.0f / 60);
    EXPECT_EQ(f.camera.m_eEffectiveAtBehavior, qSTkCameraTpsAtBehavior::FixedAtXZ);
    EXPECT_TRUE(f.camera.m_bDragSwitched);
    // Standing still with no input for the hold time, it is dragged again.
    f.Walk(qCVec3(0, 0, 0), 60 * 3, 1.0f / 60);
    EXPECT_EQ(f.camera.m_eEffectiveAtBehavior, qSTkCameraTpsAtBehavior::DraggedAlways);
    EXPECT_FALSE(f.camera.m_bDragSwitched);
}

TEST_F(TkCameraTpsTest, AFastTargetBringsTheElevationIntoItsBand)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    f.camera.m_bAutoAlign = false;
    // High above: 25 degrees from the up axis, below the band's 25 to 80.
    qCTkCameraTpsGo::SetElevation(f.camera.m_v3Offset, 0.3f);
    f.camera.m_fMinElevation = 0.2f;
    f.Walk(qCVec3(0, 0, 6.0f / 60), 30, 1.0f / 60);
    EXPECT_LT(qCTkCameraTpsGo::ElevationOf(f.camera.m_v3Offset), 0.31f); // within the rearm distance
    f.Walk(qCVec3(0, 0, 6.0f / 60), 120, 1.0f / 60);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(f.camera.m_v3Offset), f.camera.m_fAutoPitchMinElevation, 0.003f);
    // A slow one leaves it where it is.
    CFollowed slow(qSTkCameraTpsAtBehavior::FixedAtXZ);
    slow.camera.m_fMinElevation = 0.2f;
    qCTkCameraTpsGo::SetElevation(slow.camera.m_v3Offset, 0.3f);
    slow.Walk(qCVec3(0, 0, 2.0f / 60), 240, 1.0f / 60);
    EXPECT_NEAR(qCTkCameraTpsGo::ElevationOf(slow.camera.m_v3Offset), 0.3f, 0.003f);
}

// The automatic elevation measures the offset with the speed pull-back added: an offset 0.35 rad
// from the up axis, below the band's 0.436332, lies at 0.55 once lengthened horizontally by the
// pull-back, inside the band: a fast target leaves it there.
TEST_F(TkCameraTpsTest, TheAutomaticElevationMeasuresWithTheSpeedPullBack)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    f.camera.m_bAutoAlign = false;
    f.camera.m_fMinElevation = 0.2f;
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60); // the first frame resets the pull-back
    qCTkCameraTpsGo::SetElevation(f.camera.m_v3Offset, 0.35f);
    const qCVec3 start = f.camera.m_v3Offset;
    const f32 pull = start.m_fY * std::tan(0.55f) - std::hypot(start.m_fX, start.m_fZ);
    f.camera.m_fSpeedPullBack = pull;
    // Held where it is: on (no decay), with its maximum, while the target runs at the camera.
    f.camera.m_bSpeedPullBack = true;
    f.camera.m_fSpeedPullBackMax = pull;
    const auto extended = [&f, pull] {
        const qCVec3& o = f.camera.m_v3Offset;
        const f32 h = std::hypot(o.m_fX, o.m_fZ);
        return std::atan2(h + pull, o.m_fY);
    };
    ASSERT_NEAR(extended(), 0.55f, 1e-4f);
    f.Walk(qCVec3(0, 0, -6.0f / 60), 150, 1.0f / 60);
    EXPECT_FLOAT_EQ(f.camera.GetSpeedPullBack(), pull);
    EXPECT_NEAR(extended(), 0.55f, 0.003f);
}

// Any game object with a world position can be focused, in no level or sharing its name with
// another; its destruction ends the focus at once.
TEST_F(TkCameraTpsTest, FocusTakesAnyObjectAndEndsWhenItIsDestroyed)
{
    qCTkCameraTpsGo camera;
    qCPosRotGo target;
    camera.m_pTargetObject = &target;
    camera.SetCameraActive(true);
    auto lamp = std::make_unique<qCPosRotGo>();
    lamp->SetPosition(qCVec3(0, 0, -1.5f));
    ASSERT_TRUE(camera.StartFocus(lamp.get(), false));
    EXPECT_TRUE(camera.m_bFocus);
    EXPECT_EQ(camera.GetFocusObject(), lamp.get());
    lamp.reset();
    EXPECT_FALSE(camera.m_bFocus);
    EXPECT_EQ(camera.GetFocusObject(), nullptr);

    qCGameLevel level;
    auto* first = new qCPosRotGo;
    auto* second = new qCPosRotGo;
    first->SetName("Lamp"_qs);
    second->SetName("Lamp"_qs);
    level.AddGameObject(first);
    level.AddGameObject(second);
    ASSERT_TRUE(camera.StartFocus(second, false));
    EXPECT_EQ(camera.GetFocusObject(), second);
    camera.m_pTargetObject = nullptr;
}

TEST_F(TkCameraTpsTest, FocusHoldsTheCameraNearItsObjectUntilThePlayerTurnsItOrWalksAway)
{
    // The camera and the focused lamp in one level; the target stands in front of the lamp,
    // facing away from it (in reach: within 2.5 m, and the way from the lamp to the target
    // within 90 degrees of the target's forward).
    qCGameLevel level;
    auto* camera = new qCTkCameraTpsGo;
    camera->SetName("PlayerCamera"_qs);
    auto* lamp = new qCPosRotGo;
    lamp->SetName("Lamp"_qs);
    lamp->SetPosition(qCVec3(0, 0, -1.5f));
    level.AddGameObject(camera);
    level.AddGameObject(lamp);
    qCPosRotGo target;
    qCCamera view;
    camera->m_pTargetObject = &target;
    camera->SetCameraActive(true);
    const auto frames = [&](int n, const qCVec3& step) {
        for (int i = 0; i < n; ++i)
        {
            target.SetPosition(target.GetPosition() + step);
            camera->ComputeFrame(view, 1.0f / 60);
        }
    };
    ASSERT_TRUE(camera->StartFocus(lamp, true));
    EXPECT_EQ(camera->GetFocusObject(), lamp);
    EXPECT_FALSE(camera->StartFocus(lamp, true)); // already focused
    frames(30, qCVec3(0, 0, 0));
    EXPECT_TRUE(camera->m_bFocus);
    // A light push is not enough in focus; a firm one ends it.
    qSTkCameraInput push;
    push.m_v2Stick = qCVec2(0.4f, 0.0f);
    camera->m_oStickResponseCurve.ResetToLinear();
    camera->m_pInputSource = &push;
    frames(1, qCVec3(0, 0, 0));
    EXPECT_TRUE(camera->m_bFocus);
    push.m_v2Stick = qCVec2(0.9f, 0.0f);
    frames(1, qCVec3(0, 0, 0));
    camera->m_pInputSource = nullptr;
    EXPECT_FALSE(camera->m_bFocus);
    EXPECT_EQ(camera->GetFocusObject(), nullptr);

    // Not while the player turns the camera; walking out of reach ends it too; a player's
    // request needs the player's option.
    EXPECT_FALSE(camera->StartFocus(lamp, false));
    frames(1, qCVec3(0, 0, 0));
    ASSERT_TRUE(camera->StartFocus(lamp, false));
    frames(20, qCVec3(0, 0, 0.05f));
    EXPECT_TRUE(camera->m_bFocus);
    frames(100, qCVec3(0, 0, 0.05f));
    EXPECT_FALSE(camera->m_bFocus);
    camera->m_bAllowPlayerFocus = false;
    EXPECT_FALSE(camera->StartFocus(lamp, true));
    EXPECT_TRUE(camera->StartFocus(lamp, false));
    // The lamp taken out of its level: the focus ends with the next frame.
    level.RemoveGameObject(lamp);
    frames(1, qCVec3(0, 0, 0));
    EXPECT_FALSE(camera->m_bFocus);
    delete lamp;
    camera->m_pTargetObject = nullptr;
}

TEST_F(TkCameraTpsTest, AnEyeHeldBackByCollisionIsReleasedToWhereItShouldBe)
{
    // A post that only the collision sweeps see stands in the eye's way while the camera moves
    // with its target along +x: the eye is held back at the post, then, not advancing, released
    // past it in one frame - never inside it.
    CWalled w;
    w.camera.m_oAvoidanceFilter = qCPhysicFilter(-1, 0, 0);
    w.camera.m_eAtBehavior = qSTkCameraTpsAtBehavior::FixedAtXZ;
    w.Start();
    f32 clearance = 1e9f;
    w.Walk(qCVec3(0, 0, 0), 10, clearance);
    const qCVec3 eye = w.view.m_v3Eye;
    w.Box(qCVec3(eye.m_fX + 1.0f, eye.m_fY, eye.m_fZ), qCVec3(0.1f, 2.0f, 1.0f));
    int heldAt = -1, releasedAt = -1;
    for (int i = 0; i < 180 && releasedAt < 0; ++i)
    {
        w.Walk(qCVec3(0.03f, 0, 0), 1, clearance);
        if (heldAt < 0 && w.camera.m_bHeldBack)
            heldAt = i;
        if (w.view.m_v3Eye.m_fX > eye.m_fX + 1.0f)
            releasedAt = i;
    }
    ASSERT_GE(heldAt, 0);
    // Held for at least the half second of no advance before the release.
    EXPECT_GE(releasedAt, heldAt + 30);
    EXPECT_GT(clearance, -0.005f);
    // Released onto the eye it should have.
    EXPECT_NEAR((w.view.m_v3Eye - w.camera.GetPivot() - w.camera.m_v3Offset).GetNorm(), 0.0f, 0.05f);
}

TEST_F(TkCameraTpsTest, AFrozenWorldKeepsTheLastViewUntilItThaws)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    f.Walk(qCVec3(0, 0, 0), 2, 1.0f / 60);
    const qCVec3 before = f.view.m_v3Eye;
    f.camera.m_bWorldFreeze = true;
    f.Walk(qCVec3(0.05f, 0, 0), 30, 1.0f / 60);
    EXPECT_EQ((f.view.m_v3Eye - before).GetNorm(), 0.0f);
    f.camera.m_bWorldFreeze = false;
    f.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
    EXPECT_NEAR((f.view.m_v3Eye - before - qCVec3(1.5f, 0, 0)).GetNorm(), 0.0f, 5e-3f); // the 5 mm rest
}

// The far plane follows the world state value's override where one is set, else the settings'.
TEST_F(TkCameraTpsTest, TheFarPlaneFollowsTheWorldStateValuesOverride)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    f.camera.m_abFarOverride[3] = true;
    for (u32 p = 0; p < 4; ++p)
        f.camera.m_aoFarOverride[3].GetForProfile(p) = 40.0f;
    const struct
    {
        u32 m_uValue;
        f32 m_fFar;
    } cases[] = {{0, 150.0f}, {3, 40.0f}, {4, 150.0f}, {15, 150.0f}, {~0u, 150.0f}};
    for (const auto& c : cases)
    {
        f.camera.m_uWorldStateValue = c.m_uValue;
        f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
        EXPECT_FLOAT_EQ(f.view.m_fFar, c.m_fFar) << c.m_uValue;
    }
}

// Player input is dropped while the world locks it, and for one frame after a notice to an
// active camera; an inactive camera keeps no notice.
TEST_F(TkCameraTpsTest, LockedInputAndSkipNoticesLeaveTheOffsetAlone)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    f.Walk(qCVec3(0, 0, 0), 2, 1.0f / 60);
    qSTkCameraInput right;
    right.m_v2Stick = qCVec2(1.0f, 0.0f);
    f.camera.m_pInputSource = &right;
    const auto turned = [&f] {
        const f32 before = f.camera.m_v3Offset.m_fX;
        f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
        return std::fabs(f.camera.m_v3Offset.m_fX - before) > 1e-4f;
    };
    EXPECT_TRUE(turned());
    f.camera.m_bInputLocked = true;
    EXPECT_FALSE(turned());
    f.camera.m_bInputLocked = false;
    f.camera._OnSkipInputNotice(true);
    EXPECT_FALSE(turned());
    EXPECT_TRUE(turned()) << "the notice holds for one frame only";
    f.camera._OnSkipInputNotice(false);
    EXPECT_TRUE(turned());
    f.camera.SetCameraActive(false);
    f.camera._OnSkipInputNotice(true);
    EXPECT_FALSE(f.camera.IsSkippingNextInput());
}

// Only a free bump that keeps the bumper framing raises the camera as a special move.
TEST_F(TkCameraTpsTest, TargetedBumpsAndThoseSkippingTheBumperCameraAreNoSpecialMove)
{
    using S = qSTkCameraTargetState;
    for (bool standard : {true, false})
    {
        CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
        f.camera.SetStandardBump(standard);
        f.camera.OnTargetStateChanged(S::kJump, S::kBump, false, 1.0f, 0.0f, false, 1.0f);
        f.Walk(qCVec3(0, 0, 0), 2, 1.0f / 60);
        EXPECT_EQ(f.camera.m_eSpecialMove, standard ? 2u : 0u) << standard;
    }
}

// A jump held at its take-off height keeps the lock while the target stays in view; rising out
// of the top of the view ends it, whatever the frame rate.
TEST_F(TkCameraTpsTest, AHeightLockEndsOnceTheTargetLeavesTheView)
{
    using S = qSTkCameraTargetState;
    for (f32 rate : {30.0f, 60.0f, 144.0f})
    {
        CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
        f.Walk(qCVec3(0, 0, 0), 2, 1.0f / rate);
        f.camera.OnTargetStateChanged(0, S::kJump, true, 0.0f, 0.0f, false, 100.0f);
        // A small hop stays in view.
        f.Walk(qCVec3(0, 0.5f / rate, 0), int(rate), 1.0f / rate);
        EXPECT_TRUE(f.camera.m_bHeightLock) << rate;
        f.Walk(qCVec3(0, 20.0f / rate, 0), int(rate), 1.0f / rate);
        EXPECT_FALSE(f.camera.m_bHeightLock) << rate;
        EXPECT_FALSE(f.camera.m_bFastCatchUp) << rate;
    }
}

// A cut asked through the camera context starts the camera over behind its target at once
// instead of springing there.
TEST_F(TkCameraTpsTest, ACutRequestResetsTheCameraBehindItsTarget)
{
    CFollowed f(qSTkCameraTpsAtBehavior::FixedAtXZ);
    qCCameraSceneContext context;
    f.camera.m_pCameraContext = &context;
    f.Walk(qCVec3(0, 0, 0), 30, 1.0f / 60);
    const qCVec3 rest = f.view.m_v3Eye;
    f.target.SetPosition(qCVec3(30.0f, 0.0f, 0.0f));
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    EXPECT_GT((f.view.m_v3Eye - rest - qCVec3(30.0f, 0.0f, 0.0f)).GetNorm(), 1.0f) << "springs lag a jump";
    f.target.SetPosition(qCVec3(60.0f, 0.0f, 0.0f));
    context.RequestCut();
    f.Walk(qCVec3(0, 0, 0), 1, 1.0f / 60);
    EXPECT_LT((f.view.m_v3Eye - rest - qCVec3(60.0f, 0.0f, 0.0f)).GetNorm(), 0.05f);
    f.camera.m_pCameraContext = nullptr;
    // The request lasts the context's few frames.
    qSTime frame;
    frame.m_fElapsed = 1.0f / 60;
    for (u32 i = 0; i < qCCameraSceneContext::kCutFrames; ++i)
    {
        EXPECT_TRUE(context.IsCutRequested()) << i;
        context._FinalCameraUpdate(frame);
    }
    EXPECT_FALSE(context.IsCutRequested());
}

// A dragged camera gives way to a target running at it; with the pull-back it holds its place
// instead, up to the margin, and takes the slack back as the target runs off again or once the
// feature is switched off.
TEST_F(TkCameraTpsTest, TheSpeedPullBackLetsATargetRunAtTheCamera)
{
    for (bool pullBack : {false, true})
    {
        CFollowed f(qSTkCameraTpsAtBehavior::DraggedAlways);
        f.camera.m_bSpeedPullBack = pullBack;
        f.Walk(qCVec3(0, 0, 0), 30, 1.0f / 60);
        const qCVec3 rest = f.view.m_v3Eye;
        const auto horizontal = [&f] { return std::hypot(f.camera.m_v3Offset.m_fX, f.camera.m_v3Offset.m_fZ); };
        const f32 length = horizontal();
        ASSERT_LT(rest.m_fZ, -1.5f) << "behind the target, towards -z";
        // Towards the camera by one metre over a second.
        f.Walk(qCVec3(0, 0, -1.0f / 60), 60, 1.0f / 60);
        f.Walk(qCVec3(0, 0, 0), 60, 1.0f / 60);
        if (!pullBack)
        {
            EXPECT_NEAR(f.view.m_v3Eye.m_fZ, rest.m_fZ - 1.0f, 0.05f);
            EXPECT_EQ(f.camera.GetSpeedPullBack(), 0.0f);
            continue;
        }
        EXPECT_NEAR(f.view.m_v3Eye.m_fZ, rest.m_fZ, 0.05f);
        EXPECT_NEAR(f.camera.GetSpeedPullBack(), 1.0f, 0.02f);
        EXPECT_NEAR(horizontal(), length - 1.0f, 0.1f);
        // The raise, when asked for, lifts the look-at point by the slack times the slope the
        // extended eye looks down at, in full at the eye's own place.
        const qCVec3 eye = f.camera.GetPivot() + f.camera.m_v3Offset;
        EXPECT_EQ(f.camera.SpeedPullBackRaise(eye), 0.0f);
        f.camera.m_bSpeedPullBackRaise = true;
        const f32 raise = f.camera.SpeedPullBackRaise(eye);
        EXPECT_GT(raise, 0.0f);
        EXPECT_NEAR((f.camera.GetLookAtPoint(eye) - f.camera.GetPlainLookAtPoint(eye)).m_fY,
                    raise * f.camera.m_fViewKeepFactor * f.camera.m_fViewKeepFactor, 1e-5f);
        EXPECT_LT(f.camera.SpeedPullBackRaise(f.camera.GetPivot() + f.camera.m_v3Offset * 0.5f), raise)
            << "an eye held in closer gets less of it";
        f.camera.m_bSpeedPullBackRaise = false;
        // Away again: the slack is taken back first.
        f.Walk(qCVec3(0, 0, 0.5f / 60), 60, 1.0f / 60);
        EXPECT_NEAR(f.camera.GetSpeedPullBack(), 0.5f, 0.02f);
        f.camera.m_bSpeedPullBack = false;
        f.Walk(qCVec3(0, 0, 0), 120, 1.0f / 60);
        EXPECT_EQ(f.camera.GetSpeedPullBack(), 0.0f);
        EXPECT_GT(horizontal(), length - 0.3f) << "back out to its distance";
    }
}

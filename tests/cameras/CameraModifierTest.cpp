/*
 * Checks how camera modifiers fade, how their tree is walked, and what edit each kind makes to a
 * camera. The early tests set the fade fields directly and call one method at a time. The tree
 * tests drive a root modifier through Update with hand-made time steps, and a recording subclass
 * notes the weights that reach Apply. The last test calls Apply on the concrete modifiers, mostly
 * on fresh copies of one base camera, so an expected value can be worked out from that pose, the
 * weight and the modifier's fields. Serialization is tested by writing to a value tape, rewinding
 * it and reading it back.
 */
#include "cameras/CameraModifier.h"
#include "cameras/CameraViewRecord.h"

#include "app/Scheduler.h"
#include "maths/ValueTapeTestSupport.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
// An activation is complete at once when it is immediate or when the duration is zero or close to
// it. Completing sets the fade time to the full duration and the weight to 1; otherwise both stay
// as they were, so a modifier caught part-way continues without a jump.
TEST(CameraModifier, ActivationCompletesOnlyImmediateOrInstantFades)
{
    struct SCase
    {
        f32 m_fDuration;
        bool m_bImmediate;
        // The fade time expected after activation, not a time step. With duration 0.5 it is 0.5
        // for an immediate start, but stays at the preset 0.2 for a blended one.
        f32 m_fElapsed;
        f32 m_fWeight;
    };
    const SCase cases[] = {
        {0.5f, false, 0.2f, 0.3f}, // blends in from where it is
        {0.5f, true, 0.5f, 1.0f},
        {0.0f, false, 0.0f, 1.0f},
        {1e-7f, false, 1e-7f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        qCCameraModifier parent, modifier;
        modifier.m_fFadeDuration = c.m_fDuration;
        // Time and weight start at values that match neither end of the fade, so a kept value can
        // be told from a completed one.
        modifier.m_fFadeTime = 0.2f;
        modifier.m_fWeight = 0.3f;
        modifier.m_bActive = false;
        modifier.AttachAndActivate(parent, c.m_bImmediate);
        EXPECT_TRUE(modifier.m_bActive);
        EXPECT_FALSE(modifier.m_bRemoveWhenFaded);
        EXPECT_FLOAT_EQ(modifier.m_fFadeTime, c.m_fElapsed) << c.m_fDuration << c.m_bImmediate;
        EXPECT_FLOAT_EQ(modifier.m_fWeight, c.m_fWeight) << c.m_fDuration << c.m_bImmediate;
    }
}

TEST(CameraModifier, ReactivationMovesToTheEnd)
{
    qCCameraModifier parent, a, b;
    a.AttachAndActivate(parent, true);
    b.AttachAndActivate(parent, true);
    // With a taken out, the list is just b, and attaching a again appends it: the order goes from
    // a, b to b, a.
    parent.RemoveChild(&a);
    a.AttachAndActivate(parent, true);
    ASSERT_EQ(parent.m_vpChildren.GetCount(), 2u);
    EXPECT_EQ(parent.m_vpChildren[0], &b);
    EXPECT_EQ(parent.m_vpChildren[1], &a);
    // Removal works on the caller's own children: a is a child of parent, not the reverse, so
    // nothing is found and the result is false.
    EXPECT_FALSE(a.RemoveChild(&parent));
}

TEST(CameraModifier, FadeDurationKeepsTheFractionAndInstantLeaves)
{
    qCCameraModifier modifier;
    modifier.m_fFadeDuration = 2.0f;
    modifier.m_fFadeTime = 1.0f;
    // The elapsed share is kept: 1 of 2 seconds is one half, which is 0.5 of the new 1 second.
    modifier.SetFadeDuration(1.0f);
    EXPECT_FLOAT_EQ(modifier.m_fFadeTime, 0.5f);
    modifier.m_fFadeDuration = 0.0f;
    // A zero old duration gives no share to scale by, so the stored time of 0.5 has to come
    // through unchanged.
    modifier.SetFadeDuration(1.0f);
    EXPECT_FLOAT_EQ(modifier.m_fFadeTime, 0.5f);

    // A blended leave: a new duration of 0.5 keeps the scaled time and the weight; 0 ends it.
    modifier.m_fWeight = 0.7f;
    // Half of the way through 1 second becomes 0.25 of 0.5. The duration is not zero, so the reset
    // that follows must leave time and weight alone.
    modifier.SetFadeDuration(0.5f);
    modifier.ResetIfNoFade();
    EXPECT_FLOAT_EQ(modifier.m_fFadeTime, 0.25f);
    EXPECT_FLOAT_EQ(modifier.m_fWeight, 0.7f);
    // Setting the duration and ending the fade are two steps: ResetIfNoFade is what clears the
    // weight once the duration is zero.
    modifier.SetFadeDuration(0.0f);
    modifier.ResetIfNoFade();
    EXPECT_EQ(modifier.m_fFadeTime, 0.0f);
    EXPECT_EQ(modifier.m_fWeight, 0.0f);
}

// The angle rolls the up vector from world up towards minus right, in the plane across the view
// direction. Where from and to coincide or the direction is vertical, no right can be derived from
// world up, so x stands in and the result is still a unit vector.
TEST(RollUpVector, AnglesDirectionsAndDegenerateCases)
{
    struct SCase
    {
        f32 m_fAngle;
        qCVec3 m_From;
        qCVec3 m_To;
        qCVec3 m_Expected;
    };
    // Half of pi, a quarter turn: it carries up all the way onto minus right.
    const f32 half = std::numbers::pi_v<f32> / 2.0f;
    const SCase cases[] = {
        {0.0f, {0, 0, 0}, {0, 5, 1}, {0, 1, 0}},    // angle 0: world up whatever the direction
        {half, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}},   // along +z: minus right
        {0.3f, {0, 0, 0}, {0, 0, 1}, {-std::sin(0.3f), std::cos(0.3f), 0}},
        {half, {1, 2, 3}, {1, 2, 3}, {-1, 0, 0}},   // no direction: world up rolled around x
        {half, {0, 0, 0}, {0, 4, 0}, {-1, 0, 0}},   // vertical: right is x
    };
    for (const SCase& c : cases)
    {
        const qCVec3 v = RollUpVector(c.m_fAngle, c.m_From, c.m_To);
        EXPECT_NEAR(v.m_fX, c.m_Expected.m_fX, 1e-5f) << c.m_fAngle;
        EXPECT_NEAR(v.m_fY, c.m_Expected.m_fY, 1e-5f) << c.m_fAngle;
        EXPECT_NEAR(v.m_fZ, c.m_Expected.m_fZ, 1e-5f) << c.m_fAngle;
        // Unit length must hold whatever the distance between the points, such as 4 in the
        // vertical case.
        EXPECT_NEAR(v.GetSquaredNorm(), 1.0f, 1e-5f);
    }
}

TEST(CameraRecords, ViewRecordAndNoiseParameters)
{
    qSCameraViewRecord record;
    record.m_afValue[2] = 3.0f;
    record.m_fSecond = 7.0f;
    record.m_bFlag = true;
    CValueTape tape;
    ASSERT_TRUE(SerializeCameraViewRecord(record, tape));
    // Eight items: the version first, then the values, with the flag last.
    ASSERT_EQ(tape.m_aItems.size(), 8u);
    EXPECT_EQ(tape.m_aItems[0].m_eKind, CValueTape::UInt);
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 0u);
    EXPECT_EQ(tape.m_aItems[7].m_eKind, CValueTape::Bool);
    tape.m_aItems[0].m_uBits = 9; // a reader ignores the version it finds
    // One function both writes and reads; after the rewind the tape hands back its stored items
    // instead of taking new ones.
    tape.Rewind();
    qSCameraViewRecord read;
    ASSERT_TRUE(SerializeCameraViewRecord(read, tape));
    EXPECT_EQ(read.m_afValue[2], 3.0f);
    EXPECT_EQ(read.m_fSecond, 7.0f);
    EXPECT_TRUE(read.m_bFlag);

    // Old data: flag, two floats, four floats.
    CValueTape old;
    qSCameraViewRecord oldRecord;
    ASSERT_TRUE(ReadOldCameraViewRecord(record, old)); // written in the old order
    old.Rewind();
    ASSERT_TRUE(ReadOldCameraViewRecord(oldRecord, old));
    EXPECT_EQ(oldRecord.m_afValue[2], 3.0f);
    EXPECT_TRUE(oldRecord.m_bFlag);

    qCNoiseCameraModifier noise;
    noise.m_v3RotFrequency.m_fZ = 4.5f;
    CValueTape noiseTape;
    ASSERT_TRUE(noise.SerializeNoise(noiseTape));
    EXPECT_EQ(noiseTape.m_aItems.size(), 12u);
    // A failure part-way through the 12 items has to reach the caller as false.
    noiseTape.m_iFailAt = 5;
    noiseTape.Rewind();
    EXPECT_FALSE(noise.SerializeNoise(noiseTape));
}

// Records the weights it is applied with.
class CRecordingModifier : public qCCameraModifier
{
public:
    // Gets one entry for each Apply call, so its size counts the calls and its values are the
    // final weights after the parents' share.
    std::vector<f32> m_afApplied;
    void Apply(const qSTime&, qCCamera&, f32 weight) override { m_afApplied.push_back(weight); }
};

// Fills the time directly: elapsed advances the fades, while total is what the noise modifier
// samples.
qSTime Step(f32 elapsed, f32 total = 0.0f)
{
    qSTime time;
    time.m_fElapsed = elapsed;
    time.m_fTotal = total;
    return time;
}

// An eps of 0 demands equal components, used where a value should be copied or left untouched
// instead of computed.
void ExpectVecNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

TEST(CameraModifierTree, WeightsMultiplyDownAndParentsApplyFirst)
{
    qCCameraModifier root;
    CRecordingModifier child, grandchild;
    // With 1 passed in at the root, the child gets 1 * 0.5 = 0.5 and the grandchild 0.5 * 0.5 =
    // 0.25.
    child.m_fWeight = grandchild.m_fWeight = 0.5f;
    root.AddChild(&child);
    child.AddChild(&grandchild);
    qCCamera camera;
    root.Update(Step(0.1f), camera, 1.0f);
    EXPECT_EQ(child.m_afApplied, std::vector<f32>({0.5f}));
    EXPECT_EQ(grandchild.m_afApplied, std::vector<f32>({0.25f}));
    // A zero weight skips the edit but still updates the children (their fades keep running).
    child.m_fWeight = 0.0f;
    // A curve and a timer at 0 make the grandchild's update visible although it is not applied:
    // one 0.25 step must bring the timer to 0.25.
    grandchild.m_eFadeCurve = qCCameraModifier::FadeCurve_Linear;
    grandchild.m_fFadeTime = 0.0f;
    root.Update(Step(0.25f), camera, 1.0f);
    EXPECT_EQ(child.m_afApplied.size(), 1u);
    EXPECT_EQ(grandchild.m_afApplied.size(), 1u);
    EXPECT_FLOAT_EQ(grandchild.m_fFadeTime, 0.25f);
    EXPECT_TRUE(child.HasChild(&grandchild));
    // HasChild looks at direct children and does not search further down.
    EXPECT_FALSE(root.HasChild(&grandchild));
}

TEST(CameraModifierTree, LinearFadeInOutAndDetach)
{
    qCCameraModifier root;
    CRecordingModifier child;
    child.m_eFadeCurve = qCCameraModifier::FadeCurve_Linear;
    child.m_fFadeDuration = 2.0f;
    root.AddChild(&child);
    qCCamera camera;
    for (f32 expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f})
    {
        // Each 0.5 second step is a quarter of the 2 second fade; the fifth finds it complete and
        // the weight holds at 1.
        root.Update(Step(0.5f), camera, 1.0f);
        EXPECT_FLOAT_EQ(child.m_fWeight, expected);
    }
    // Clearing the flag runs the same timer backwards from 2 seconds: 1.5 / 2 gives 0.75, and the
    // child stays attached until the weight reaches 0.
    child.m_bActive = false;
    for (f32 expected : {0.75f, 0.5f, 0.25f})
    {
        root.Update(Step(0.5f), camera, 1.0f);
        EXPECT_FLOAT_EQ(child.m_fWeight, expected);
        EXPECT_TRUE(root.HasChild(&child));
    }
    const size_t applied = child.m_afApplied.size();
    root.Update(Step(0.5f), camera, 1.0f);
    EXPECT_EQ(child.m_fWeight, 0.0f);
    EXPECT_FALSE(root.HasChild(&child)); // detached, and not applied at weight 0
    EXPECT_EQ(child.m_afApplied.size(), applied);
}

// Without a curve, time does not change the weight, so an inactive modifier has no fade-out to
// wait for. It is applied once more at its current weight and then leaves the tree, but only if
// m_bRemoveWhenFaded is set.
TEST(CameraModifierTree, NoCurveKeepsItsTimerAndIsDroppedAfterOneMoreApply)
{
    for (bool removeWhenFaded : {true, false})
    {
        SCOPED_TRACE(removeWhenFaded);
        qCCameraModifier root;
        CRecordingModifier child, sibling;
        child.m_fWeight = 0.5f;
        child.m_bActive = false;
        child.m_bRemoveWhenFaded = removeWhenFaded;
        // The child goes in before the sibling so that its removal shifts the list while the root
        // is still walking it. A walk that stepped on regardless would skip the sibling for that
        // frame.
        root.AddChild(&child);
        root.AddChild(&sibling);
        qCCamera camera;
        root.Update(Step(0.5f), camera, 1.0f);
        EXPECT_EQ(child.m_afApplied, std::vector<f32>({0.5f}));
        EXPECT_EQ(root.HasChild(&child), !removeWhenFaded);
        EXPECT_EQ(sibling.m_afApplied.size(), 1u); // moved into the freed place and still updated
        root.Update(Step(0.5f), camera, 1.0f);
        // The second update adds an entry only for a child that stayed: 1 if it was removed, 2 if
        // not.
        EXPECT_EQ(child.m_afApplied.size(), removeWhenFaded ? 1u : 2u);
    }
}

TEST(CameraModifierTree, FadeCurves)
{
    struct SCase
    {
        u32 m_uCurve;
        f32 m_fT, m_fWeight;
    };
    // The middle values tell the curves apart: at 0.5 ease-in equals 1 - cos(pi/4) and ease-out
    // sin(pi/4), mirror images that add up to 1.
    const SCase cases[] = {
        {qCCameraModifier::FadeCurve_Linear, 0.3f, 0.3f},
        {qCCameraModifier::FadeCurve_EaseIn, 0.5f, 0.29289322f},
        {qCCameraModifier::FadeCurve_EaseOut, 0.5f, 0.70710677f},
        {qCCameraModifier::FadeCurve_EaseInOut, 0.5f, 0.5f},
        {qCCameraModifier::FadeCurve_EaseInOut, 0.0f, 0.0f},
        {qCCameraModifier::FadeCurve_EaseIn, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
        EXPECT_NEAR(qCCameraModifier::EvaluateFadeCurve(c.m_uCurve, c.m_fT), c.m_fWeight, 1e-6f) << c.m_uCurve;
}

TEST(CameraModifierKinds, EditsOfEachKind)
{
    const qSTime time = Step(0.1f, 3.7f);
    qCCamera base;
    base.m_v3Eye = qCVec3(0, 0, 0);
    base.m_v3Target = qCVec3(0, 0, 10);
    // Matrix mode starts switched on so that the checks can see an edit turn it off; while it is
    // on, the camera is not described by eye and target alone.
    base.m_bUseViewMatrix = true;

    qCZoomCameraModifier zoom;
    zoom.m_fZoom = 0.5f;
    // The weight blends the zoom factor from 1: at half weight it is 0.75, so the distance of 10
    // becomes 7.5.
    for (auto [weight, distance] : {std::pair{1.0f, 5.0f}, std::pair{0.5f, 7.5f}})
    {
        qCCamera camera = base;
        zoom.Apply(time, camera, weight);
        EXPECT_NEAR((camera.m_v3Target - camera.m_v3Eye).GetNorm(), distance, 1e-5f);
        EXPECT_FALSE(camera.m_bUseViewMatrix);
    }

    qCPositionCameraModifier position;
    position.m_v3Eye = qCVec3(1, 2, 3);
    position.m_v3Target = qCVec3(4, 5, 6);
    position.m_v3Up = qCVec3(0, 0, 1);
    position.m_fFov = 30.0f;
    qCCamera camera = base;
    position.Apply(time, camera, 1.0f);
    ExpectVecNear(camera.m_v3Eye, position.m_v3Eye, 0.0f);
    ExpectVecNear(camera.m_v3Target, position.m_v3Target, 0.0f);
    ExpectVecNear(camera.m_v3Up, position.m_v3Up, 0.0f);
    EXPECT_EQ(camera.m_fFov, 30.0f);
    EXPECT_FALSE(camera.m_bUseViewMatrix);
    camera = base;
    position.Apply(time, camera, 0.5f);
    ExpectVecNear(camera.m_v3Eye, qCVec3(0.5f, 1, 1.5f));
    // Half-way from the default field of view of 70 to 30.
    EXPECT_FLOAT_EQ(camera.m_fFov, 50.0f);

    // Pan to look-at keeps the eye-to-target offset for every weight.
    qCPanToLookAtCameraModifier pan;
    pan.m_v3LookAt = qCVec3(4, -2, 8);
    for (f32 weight : {0.25f, 1.0f})
    {
        camera = base;
        pan.Apply(time, camera, weight);
        ExpectVecNear(camera.m_v3Target - camera.m_v3Eye, qCVec3(0, 0, 10));
        // At weight 0.25 the target is (0, 0, 10) * 0.75 + (4, -2, 8) * 0.25 = (1, -0.5, 9.5), and
        // the eye follows to (1, -0.5, -0.5).
        ExpectVecNear(camera.m_v3Target, qCVec3(0, 0, 10) * (1.0f - weight) + pan.m_v3LookAt * weight);
    }

    qCNearFarCameraModifier planes;
    planes.m_fNear = 1.0f;
    planes.m_fFar = 100.0f;
    qCFovCameraModifier fov;
    fov.m_fFov = 90.0f;
    qCDecalCameraModifier decal;
    decal.m_v3Offset = qCVec3(2, 0, 0);
    camera = base;
    // These three share one camera because they edit separate fields, so no result disturbs
    // another. At half weight the near plane goes from 0.1 to 0.55, the far plane from 5000 to
    // 2550, and the decal offset of 2 moves eye and target by 1.
    planes.Apply(time, camera, 0.5f);
    fov.Apply(time, camera, 0.5f);
    decal.Apply(time, camera, 0.5f);
    EXPECT_FLOAT_EQ(camera.m_fNear, 0.55f);
    EXPECT_FLOAT_EQ(camera.m_fFar, 2550.0f);
    EXPECT_FLOAT_EQ(camera.m_fFov, 80.0f);
    ExpectVecNear(camera.m_v3Eye, qCVec3(1, 0, 0));
    ExpectVecNear(camera.m_v3Target, qCVec3(1, 0, 10));

    // Transform: right, down and forward along the camera's own axes (looking along +z the
    // camera's right is the world's -x), then a wider view.
    qCTransformCameraModifier transform;
    transform.m_v3Offset = qCVec3(1, 2, 3);
    transform.m_fFovOffset = 10.0f;
    camera = base;
    // Offset (1, 2, 3) is one to the right, two down and three forward, hence (-1, -2, 3) in the
    // world; the target takes the same shift, so the view direction is kept.
    transform.Apply(time, camera, 1.0f);
    ExpectVecNear(camera.m_v3Eye, qCVec3(-1, -2, 3));
    ExpectVecNear(camera.m_v3Target, qCVec3(-1, -2, 13));
    EXPECT_FLOAT_EQ(camera.m_fFov, 80.0f);
    // A half-turn roll turns the up vector upside down.
    transform = qCTransformCameraModifier();
    transform.m_fRoll = std::numbers::pi_v<f32>;
    camera = base;
    transform.Apply(time, camera, 1.0f);
    ExpectVecNear(camera.m_v3Up, qCVec3(0, -1, 0));

    // Noise without amplitudes changes nothing but leaves matrix mode; with some it moves eye and
    // target together along the camera's axes.
    qCNoiseCameraModifier noise;
    camera = base;
    noise.Apply(time, camera, 1.0f);
    ExpectVecNear(camera.m_v3Eye, base.m_v3Eye, 0.0f);
    ExpectVecNear(camera.m_v3Target, base.m_v3Target, 0.0f);
    ExpectVecNear(camera.m_v3Up, base.m_v3Up, 0.0f);
    EXPECT_FALSE(camera.m_bUseViewMatrix);
    noise.m_v3PosAmplitude = qCVec3(0, 1, 0);
    noise.m_v3PosFrequency = qCVec3(0, 2, 0);
    camera = base;
    noise.Apply(time, camera, 0.5f);
    const f32 expected = 0.5f * qCNoiseCameraModifier::Noise(3.7f, 2.0f, 0.0f);
    // Guards the checks below: if the noise happened to be 0 here, they would pass even with a
    // camera that never moved.
    EXPECT_NE(expected, 0.0f);
    // Looking along +z with world up, the camera's vertical axis is the world's y, so the y
    // amplitude must show up there and nowhere else.
    ExpectVecNear(camera.m_v3Eye, qCVec3(0, expected, 0));
    ExpectVecNear(camera.m_v3Target, qCVec3(0, expected, 10));
}
} // namespace

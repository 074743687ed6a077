#include "cameras/CameraModifier.h"
#include "cameras/CameraViewRecord.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
TEST(CameraModifier, ActivationCompletesOnlyImmediateOrInstantBlends)
{
    struct SCase
    {
        f32 m_fDuration;
        bool m_bImmediate;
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
        modifier.m_fBlendDuration = c.m_fDuration;
        modifier.m_fBlendElapsed = 0.2f;
        modifier.m_fWeight = 0.3f;
        modifier.m_bEnabled = false;
        qCCameraModifier::ActivateIn(modifier, parent, c.m_bImmediate);
        EXPECT_TRUE(modifier.m_bEnabled);
        EXPECT_FALSE(modifier.m_bLeaving);
        EXPECT_FLOAT_EQ(modifier.m_fBlendElapsed, c.m_fElapsed) << c.m_fDuration << c.m_bImmediate;
        EXPECT_FLOAT_EQ(modifier.m_fWeight, c.m_fWeight) << c.m_fDuration << c.m_bImmediate;
    }
}

TEST(CameraModifier, ReactivationMovesToTheEnd)
{
    qCCameraModifier parent, a, b;
    qCCameraModifier::ActivateIn(a, parent, true);
    qCCameraModifier::ActivateIn(b, parent, true);
    qCCameraModifier::RemoveFrom(a, parent);
    qCCameraModifier::ActivateIn(a, parent, true);
    ASSERT_EQ(parent.m_vpChildren.GetCount(), 2u);
    EXPECT_EQ(parent.m_vpChildren[0], &b);
    EXPECT_EQ(parent.m_vpChildren[1], &a);
    EXPECT_FALSE(qCCameraModifier::RemoveFrom(parent, a));
}

TEST(CameraModifier, BlendDurationKeepsTheFractionAndInstantLeaves)
{
    qCCameraModifier modifier;
    modifier.m_fBlendDuration = 2.0f;
    modifier.m_fBlendElapsed = 1.0f;
    modifier.SetBlendDuration(1.0f);
    EXPECT_FLOAT_EQ(modifier.m_fBlendElapsed, 0.5f);
    modifier.m_fBlendDuration = 0.0f;
    modifier.SetBlendDuration(1.0f);
    EXPECT_FLOAT_EQ(modifier.m_fBlendElapsed, 0.5f);

    // A blended leave: a new duration of 0.5 keeps the scaled time and the weight; 0 ends it.
    modifier.m_fWeight = 0.7f;
    modifier.SetBlendDuration(0.5f);
    modifier.CompleteLeaveIfInstant();
    EXPECT_FLOAT_EQ(modifier.m_fBlendElapsed, 0.25f);
    EXPECT_FLOAT_EQ(modifier.m_fWeight, 0.7f);
    modifier.SetBlendDuration(0.0f);
    modifier.CompleteLeaveIfInstant();
    EXPECT_EQ(modifier.m_fBlendElapsed, 0.0f);
    EXPECT_EQ(modifier.m_fWeight, 0.0f);
}

TEST(RollUpVector, AnglesDirectionsAndDegenerateCases)
{
    struct SCase
    {
        f32 m_fAngle;
        qCVec3 m_From;
        qCVec3 m_To;
        qCVec3 m_Expected;
    };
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
    ASSERT_EQ(tape.m_aItems.size(), 8u);
    EXPECT_EQ(tape.m_aItems[0].m_eKind, CValueTape::UInt);
    EXPECT_EQ(tape.m_aItems[0].m_uBits, 0u);
    EXPECT_EQ(tape.m_aItems[7].m_eKind, CValueTape::Bool);
    tape.m_aItems[0].m_uBits = 9; // a reader ignores the version it finds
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
    noise.m_afParameters[11] = 4.5f;
    CValueTape noiseTape;
    ASSERT_TRUE(noise.SerializeParameters(noiseTape));
    EXPECT_EQ(noiseTape.m_aItems.size(), 12u);
    noiseTape.m_iFailAt = 5;
    noiseTape.Rewind();
    EXPECT_FALSE(noise.SerializeParameters(noiseTape));
}
} // namespace

// The direct beam emitter: adaptive sampling of the curve between the transforms, the handle
// spring, and its settings' older layout.
#include "effects/beams/BeamEmitter.h"

#include "app/Scheduler.h"
#include "effects/StoredVersionsTestSupport.h"
#include "maths/Matrix.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// GoogleTest builds a new fixture for each test, so settings changed in one test never reach
// another. Within one test they persist from one Play call to the next.
class BeamEmitter : public ::testing::Test
{
protected:
    // Starts the emitter at start towards target and runs one update of dt.
    const qSBeam& Play(const qCVec3& start, const qCVec3& target, f32 dt = 0.1f)
    {
        // Both frames are reset to identity before being placed, so neither end carries a rotation
        // and only the two positions shape the beam.
        m_oStart.SetIdentity();
        m_oStart.SetTranslation(start);
        m_oTarget.SetIdentity();
        m_oTarget.SetTranslation(target);
        m_oContext.m_pGraphic = &m_oObject;
        m_oContext.m_pStart = &m_oStart;
        m_oContext.m_pTarget = &m_oTarget;
        // Settings and context are complete before Start, and Update follows Start, so the one
        // step of dt works on a started emitter.
        m_oEmitter.SetSettings(&m_oSettings);
        m_oEmitter.Start(m_oContext);
        qSTime time;
        time.m_fElapsed = dt;
        m_oEmitter.Update(m_oContext, time);
        // m_uBeam is the emitter's index into the object's segments. The returned reference points
        // into that object, so finish reading it before ClearBeams or another Play.
        return m_oObject.m_vSegments[m_oEmitter.m_uBeam];
    }

    qC3dBeamEmitterSettings m_oSettings;
    qC3dBeamEmitter m_oEmitter;
    qCBeamGraphic3dObject m_oObject;
    qCMatrix4 m_oStart, m_oTarget;
    // Holds raw pointers to the members above, which live as long as the fixture.
    qSBeamUpdateContext m_oContext;
};
} // namespace

TEST_F(BeamEmitter, AStraightBeamIsSampledIntoSegmentsOfAtMostTheLimit)
{
    m_oSettings.m_fPointSize = 0.5f;
    m_oSettings.m_oColor = qCColor(1, 0, 0, 1);
    m_oSettings.m_uTextureMode = 1;
    const qSBeam& beam = Play(qCVec3(0, 0, 0), qCVec3(3, 0, 0));
    EXPECT_TRUE(beam.m_bTextureLengthMode);
    const u32 n = beam.m_vPoints.GetCount();
    // Three units cut into steps of at most 1 need at least three segments, hence four points.
    ASSERT_GE(n, 4u);
    EXPECT_EQ(beam.m_vPoints[0].m_v3Position, qCVec3(0, 0, 0));
    EXPECT_EQ(beam.m_vPoints[n - 1].m_v3Position, qCVec3(3, 0, 0));
    EXPECT_NEAR(beam.m_vPoints[n - 1].m_fDistance, 3.0f, 1e-4f);
    for (u32 i = 0; i < n; ++i)
    {
        const qCBeamPoint& p = beam.m_vPoints[i];
        EXPECT_NEAR(p.m_v3Position.m_fY, 0.0f, 1e-5f);
        EXPECT_NEAR(p.m_v3Tangent.m_fX, 1.0f, 1e-4f);
        EXPECT_EQ(p.m_fSize, 0.5f);
        EXPECT_EQ(p.m_oColor.m_fG, 0.0f);
        // The first point has no predecessor to measure a step from.
        if (i > 0)
        {
            EXPECT_LE(p.m_fDistance - beam.m_vPoints[i - 1].m_fDistance, 1.0f + 1e-5f);
        }
    }
}

TEST_F(BeamEmitter, EdgeShapesSampleToTheirEndPoints)
{
    m_oSettings.m_fMaxSegmentLength = 0.0f; // no limit: a straight beam is flat at once
    const qSBeam& open = Play(qCVec3(0, 0, 0), qCVec3(10, 0, 0));
    EXPECT_EQ(open.m_vPoints.GetCount(), 2u);

    // The object still holds the first beam, so the emitter is stopped and the beams are cleared
    // before Play runs again.
    m_oEmitter.Stop();
    m_oObject.ClearBeams();
    const qSBeam& same = Play(qCVec3(2, 2, 2), qCVec3(2, 2, 2)); // length 0: handles on the ends
    ASSERT_EQ(same.m_vPoints.GetCount(), 2u);
    EXPECT_EQ(same.m_vPoints[1].m_v3Position, qCVec3(2, 2, 2));
    EXPECT_EQ(same.m_vPoints[1].m_fDistance, 0.0f);

    m_oEmitter.Stop();
    m_oObject.ClearBeams();
    m_oSettings.m_fMaxSegmentLength = 1.0f;
    m_oSettings.m_v3StartTangent = qCVec3(0.5f, 0, 0.5f); // bowed sideways
    const qSBeam& above = Play(qCVec3(0, 0, 0), qCVec3(0, 4, 0)); // the up hint turns to X
    // Finite values show that a beam straight up, and its turned up hint, bring no NaN or infinity
    // into positions or tangents.
    for (const qCBeamPoint& p : above.m_vPoints)
        EXPECT_TRUE(std::isfinite(p.m_v3Position.m_fX) && std::isfinite(p.m_v3Tangent.m_fY));
    // The ends are 4 apart, so a limit of 1 needs four segments and five points even before the
    // bow lengthens the curve.
    EXPECT_GT(above.m_vPoints.GetCount(), 4u);
}

TEST(BeamHandleSpring, StepsSnapsAndStopsWhenDragWins)
{
    // With 30 as pull and 10 as drag, the first row fits 30 * 1 * 0.01 = 0.3, damped by 1 - 10 *
    // 0.01 to 0.27, which moves the handle 0.0027. At dt 0.1 the damping factor is 0, so nothing
    // moves. The last row has that same dt and still ends at 1, which only the snap explains.
    struct Case
    {
        qCVec3 position, velocity;
        f32 dt;
        qCVec3 wantPosition, wantVelocity;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0.01f, {0.0027f, 0, 0}, {0.27f, 0, 0}}, // pulled and damped
        {{0, 0, 0}, {0, 0, 0}, 0.1f, {0, 0, 0}, {0, 0, 0}},           // drag as large as the pull
        {{0.98f, 0, 0}, {0.01f, 0, 0}, 0.1f, {1, 0, 0}, {0, 0, 0}},   // close and slow: snaps
    };
    for (const Case& c : cases)
    {
        // The step changes position and velocity in place, so it works on copies of the constant
        // row.
        qCVec3 p = c.position, v = c.velocity;
        StepBeamHandle(p, v, qCVec3(1, 0, 0), 30.0f, 10.0f, c.dt);
        EXPECT_NEAR(p.m_fX, c.wantPosition.m_fX, 1e-6f);
        EXPECT_NEAR(v.m_fX, c.wantVelocity.m_fX, 1e-6f);
    }
}

TEST(BeamEmitterSettings, OlderFilesLeaveTheEndFrameAlongTheBeam)
{
    EnsureMetaStarted();
    qC3dBeamEmitterSettings written;
    written.m_bEndFollowsOrientation = true;
    written.m_fMaxSegmentLength = 2.5f;
    for (u32 minor : {0u, 1u})
    {
        qC3dBeamEmitterSettings read;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        EXPECT_EQ(read.m_fMaxSegmentLength, 2.5f);
        // Minor 0 reads back false although true was written, while minor 1 keeps it. The segment
        // length survives in both.
        EXPECT_EQ(read.m_bEndFollowsOrientation, minor == 1);
    }
}

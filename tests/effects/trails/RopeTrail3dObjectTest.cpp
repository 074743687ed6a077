// Ropes: pinned ends, the first interior layout, and relaxation that straightens a taut rope in
// one step and a slack one slowly.
#include "effects/trails/RopeTrail3dObject.h"

#include <gtest/gtest.h>

namespace
{
TEST(RopeTrail, AddRopeLaysItsPointsNextToTheEnd)
{
    qCRopeTrail3dObject ropes;
    qCRopeTrail3dObject::_qSRope* rope = ropes.AddRope(qCVec3(0, 0, 0), qCVec3(10, 0, 0), 4);
    ASSERT_EQ(rope->m_pTrail->m_oPoints.GetCount(), 4u);
    EXPECT_EQ(rope->m_pTrail->m_fLifetime, 2.0f);
    EXPECT_EQ(rope->m_fRestLength, 10.0f);
    const f32 x[] = {0.0f, 8.75f, 7.5f, 10.0f};
    const f32 life[] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(rope->m_pTrail->m_oPoints[i].m_v3Position.m_fX, x[i]) << i;
        EXPECT_FLOAT_EQ(rope->m_pTrail->m_oPoints[i].m_fLife, life[i]) << i;
    }
    // Two points: straight, and a step only pins them.
    qCRopeTrail3dObject::_qSRope* pair = ropes.AddRope(qCVec3(0, 1, 0), qCVec3(0, 3, 0), 2);
    pair->m_v3End = qCVec3(0, 5, 0);
    ropes.Simulate(0.1f);
    EXPECT_EQ(pair->m_pTrail->m_oPoints[1].m_v3Position, qCVec3(0, 5, 0));
    EXPECT_EQ(pair->m_pTrail->m_oPoints[0].m_v3Direction, qCVec3(0, 1, 0));
    EXPECT_FALSE(ropes.m_oTank.m_bLocked);

    ropes.RemoveRope(pair);
    EXPECT_EQ(ropes.m_vpRopes.GetCount(), 1u);
    EXPECT_EQ(ropes.m_oTank.m_vpTrails.GetCount(), 1u);
    ropes.ClearRopes();
    EXPECT_TRUE(ropes.m_oTank.m_vpTrails.IsEmpty());
}

TEST(RopeTrail, TautRopesStraightenAtOnceSlackOnesSlowly)
{
    struct Case
    {
        f32 m_fEnd, m_fDt, m_fWeight;
    };
    // Weight = dt 3 (1 - D / rest) + (D / rest) min(1, 50 dt).
    const Case cases[] = {{10.0f, 0.02f, 1.0f}, {2.0f, 0.1f, 0.1f * 3.0f * 0.8f + 0.2f}, {20.0f, 0.02f, -0.06f + 2.0f}};
    for (const Case& c : cases)
    {
        qCRopeTrail3dObject ropes;
        qCRopeTrail3dObject::_qSRope* rope = ropes.AddRope(qCVec3(0, 0, 0), qCVec3(c.m_fEnd, 0, 0), 4);
        qCTVector<qSTrailPoint>& p = rope->m_pTrail->m_oPoints;
        const f32 p1 = p[1].m_v3Position.m_fX, p2 = p[2].m_v3Position.m_fX;
        ropes.Simulate(c.m_fDt);
        const f32 w = c.m_fWeight;
        const f32 moved1 = (1.0f - w) * p1 + w * (0.0f + p2) * 0.5f;
        const f32 moved2 = (1.0f - w) * p2 + w * (moved1 + c.m_fEnd) * 0.5f;
        EXPECT_NEAR(p[1].m_v3Position.m_fX, moved1, 1e-4f) << c.m_fEnd;
        EXPECT_NEAR(p[2].m_v3Position.m_fX, moved2, 1e-4f) << c.m_fEnd;
        // Along X the side direction is (0, -1), copied to the ends.
        EXPECT_EQ(p[1].m_v3Direction, qCVec3(0, -1, 0));
        EXPECT_EQ(p[0].m_v3Direction, qCVec3(0, -1, 0));
        EXPECT_EQ(p[3].m_v3Direction, qCVec3(0, -1, 0));
        EXPECT_EQ(rope->m_pTrail->m_oBounds.m_v3Max.m_fX, c.m_fEnd + 0.5f);
    }
}
} // namespace

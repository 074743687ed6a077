/*
 * Checks the view, projection, quaternion and quad tree helpers against hand-computed values. The
 * cases build a matrix or rotation, pass points through it and compare components within a
 * tolerance, which fixes the sign and order conventions: the view looks down -z, screen y runs
 * down, and orthographic depth goes from 0 to 1.
 */
#include "render/ViewUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
void ExpectVecNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}
} // namespace

TEST(ViewUtils, LookAtCases)
{
    struct SCase
    {
        const char* m_pName;
        qCVec3 m_v3Eye, m_v3Target, m_v3Up;
        qCVec3 m_v3Side, m_v3Back;
    };
    // Back points from the target to the eye, and side is up cross back: in the first row (0, 0,
    // 5) / 5 = (0, 0, 1), which gives side (1, 0, 0). In the last two rows the distance or the
    // cross product is zero, so the expected axes are fallbacks.
    const SCase cases[] = {
        {"looking down -z", {0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"looking along +x", {0, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"eye on the target", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {"up along the view", {0, 5, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCMatrix4 view;
        SetLookAt(view, c.m_v3Eye, c.m_v3Target, c.m_v3Up);
        // The second index picks the view axis: 0 is side, 2 is back.
        ExpectVecNear(qCVec3(view.m_af[0][0], view.m_af[1][0], view.m_af[2][0]), c.m_v3Side);
        ExpectVecNear(qCVec3(view.m_af[0][2], view.m_af[1][2], view.m_af[2][2]), c.m_v3Back);
        // The eye goes to the origin of the view.
        ExpectVecNear(TransformPointAffine(view, c.m_v3Eye), qCVec3(0, 0, 0), 1e-5f);
    }
    // The target lies in front: on -z at its distance.
    qCMatrix4 view;
    SetLookAt(view, qCVec3(3, 4, 5), qCVec3(3, 4, -5), qCVec3(0, 1, 0));
    ExpectVecNear(TransformPointAffine(view, qCVec3(3, 4, -5)), qCVec3(0, 0, -10));
}

TEST(ViewUtils, ProjectionCases)
{
    qCMatrix4 view, projection, viewProjection;
    SetLookAt(view, qCVec3(0, 0, 10), qCVec3(0, 0, 0), qCVec3(0, 1, 0));
    projection.SetPerspective(1.0f, 320.0f / 180.0f, 0.5f, 100.0f);
    viewProjection.SetProduct(projection, view);
    qSViewportProjection vp;
    vp.Set(viewProjection, 320.0f, 180.0f);

    const qCVec3 centre = ProjectToScreen(vp, qCVec3(0, 0, 0));
    EXPECT_NEAR(centre.m_fX, 160.0f, 1e-3f);
    EXPECT_NEAR(centre.m_fY, 90.0f, 1e-3f);
    // Up in the world is up on the screen, whose y runs down.
    EXPECT_LT(ProjectToScreen(vp, qCVec3(0, 1, 0)).m_fY, 90.0f);
    EXPECT_GT(ProjectToScreen(vp, qCVec3(1, 0, 0)).m_fX, 160.0f);
    // Back from the screen to the same point.
    for (const qCVec3 p : {qCVec3(1, 2, -3), qCVec3(-2, 0.5f, 4)})
        ExpectVecNear(UnprojectFromScreen(vp, ProjectToScreen(vp, p)), p, 2e-3f);
    ExpectVecNear(ProjectPoint(vp, qCVec3(0, 0, 0)), TransformPointProjective(viewProjection, qCVec3(0, 0, 0)));

    qCMatrix4 ortho;
    SetOrthographic(ortho, 4.0f, 2.0f, 1.0f, 11.0f);
    // Width 4 and height 2 put the edges at x = 2 and y = 1; z = -1 is the near plane with depth
    // 0, z = -11 the far one with depth 1.
    ExpectVecNear(TransformPointProjective(ortho, qCVec3(2, 1, -1)), qCVec3(1, 1, 0));
    ExpectVecNear(TransformPointProjective(ortho, qCVec3(-2, -1, -11)), qCVec3(-1, -1, 1));

    // The affine product transforms by the second matrix, then the first.
    qCMatrix4 scale, move, both;
    scale.SetRow(0, qCVec3(2, 0, 0));
    move.SetTranslation(qCVec3(1, 0, 0));
    SetProductAffine(scale, move, both);
    // Moving first gives 1 + 1 = 2, then scaling gives 4; the other order would give 1 * 2 + 1 =
    // 3.
    ExpectVecNear(TransformPointAffine(both, qCVec3(1, 0, 0)), qCVec3(4, 0, 0));
}

TEST(ViewUtils, QuaternionAxesAnglesAndQuadTreeDepth)
{
    const f32 h = 0.70710677f; // a quarter turn about y
    const qCQuaternion q(0.0f, h, 0.0f, h);
    ExpectVecNear(AxisX(q), qCVec3(0, 0, -1));
    ExpectVecNear(AxisY(q), qCVec3(0, 1, 0));
    ExpectVecNear(AxisZ(q), qCVec3(1, 0, 0));
    ExpectVecNear(RotateByInverse(q, qCVec3(0, 0, -1)), qCVec3(1, 0, 0));
    EXPECT_NEAR(AngleBetween(q, q), 0.0f, 1e-3f);
    // q and -q are the same rotation, yet the angle is not folded: a dot product of -1 gives 2 *
    // acos(-1), a full turn.
    EXPECT_NEAR(AngleBetween(q, qCQuaternion(-q.m_fX, -q.m_fY, -q.m_fZ, -q.m_fW)), 6.2831855f, 1e-3f);

    qCMatrix4 m;
    m.SetRow(0, AxisX(q));
    m.SetRow(1, AxisY(q));
    m.SetRow(2, AxisZ(q));
    qCQuaternion back;
    FromMatrixRows(back, m);
    // Compares the magnitude because either sign of the quaternion stands for this rotation.
    EXPECT_NEAR(std::fabs(back.m_fY), h, 1e-5f);

    EXPECT_EQ(QuadTreeDepth(100.0f, 40.0f, 5.0f), 2u); // 20 -> 10 -> 5
    // Halving starts from half the smaller side: 10 / 2 = 5 is already within 6, so the depth is
    // 0. With a limit of zero, the cap of 64 ends the count.
    EXPECT_EQ(QuadTreeDepth(10.0f, 10.0f, 6.0f), 0u);
    EXPECT_EQ(QuadTreeDepth(1e30f, 1e30f, 0.0f), 64u);
}

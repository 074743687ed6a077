/*
 * Checks spheres, oriented boxes and oriented extents against values worked out by hand. The
 * matrices are written as three axis rows and a translation, so scale sits in the rows and lengths
 * differ between world and local space; many cases turn on which of the two a method uses. Storage
 * is tested by saving to a value tape, rewinding it and reading into a fresh object.
 */
#include "maths/Box.h"
#include "maths/OBox.h"
#include "maths/Random.h"
#include "maths/Rect.h"
#include "maths/Scalar.h"
#include "maths/Sphere.h"
#include "maths/ValueTapeTestSupport.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SphereVolumes, SphereBuildersRandomPointsAndStorage)
{
    qCSphere s;
    s.SetFromSegment({0, 0, 0}, {2, 0, 0});
    ExpectVec3Eq({1, 0, 0}, s.m_v3Center);
    EXPECT_EQ(s.m_fRadius, 1.0f);
    // Apex at the origin, axis along y, half-angle 45 degrees, height 1: the rim has radius 1
    // around (0, 1, 0). The sphere around that point with radius 1 passes through the apex and the
    // rim.
    s.SetFromCone({0, 0, 0}, {0, 1, 0}, kPi / 4.0f, 1.0f);
    EXPECT_NEAR(s.m_fRadius, 1.0f, 1e-6f);
    ExpectNear({0, 1, 0}, s.m_v3Center);
    EXPECT_NEAR(s.m_fSquaredRadius, 1.0f, 1e-6f);

    qSRand(1);
    const qCSphere ball({10, 0, 0}, 2.0f);
    for (int i = 0; i < 50; ++i)
    {
        qCVec3 p;
        EXPECT_EQ(ball.GetRandomPoint(&p), &p);
        EXPECT_LE((p - ball.m_v3Center).GetNorm(), 2.0f + 1e-5f);
    }
    // With radius 0 the only possible point is the centre.
    const qCSphere point({3, 4, 5}, 0.0f);
    qCVec3 p;
    point.GetRandomPoint(&p);
    ExpectVec3Eq({3, 4, 5}, p);

    CValueTape tape;
    qCSphere stored({1, 2, 3}, 4.0f);
    ASSERT_TRUE(stored.Serialize(tape));
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3, 4, 16}));
    tape.Rewind();
    qCSphere back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_fSquaredRadius, 16.0f);
}

TEST(SphereVolumes, OrientedBoxDistancesAndClosestPoints)
{
    const qCOBox3 unit(qCMatrix4::Identity, qCBox3(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(unit.GetSquaredDistance({0.5f, 0, 0}), 0.0f);
    // The nearest point of the box is (1, 0.5, 0), 2 away, so the squared distance is 4.
    EXPECT_EQ(unit.GetSquaredDistance({3, 0.5f, 0}), 4.0f);
    EXPECT_EQ(unit.GetDistance({3, 0.5f, 0}), 2.0f);
    qCVec3 c;
    unit.GetClosestPoint({0.5f, 0.25f, 0}, &c);
    ExpectVec3Eq({0.5f, 0.25f, 0}, c);
    unit.GetClosestPoint({5, -5, 0}, &c);
    ExpectVec3Eq({1, -1, 0}, c);

    // Scaled x by 2 around (10, 0, 0): the box reaches x = 12, distances in world units.
    const qCOBox3 wide(qCMatrix4({2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {10, 0, 0}), qCBox3(-1, -1, -1, 1, 1, 1));
    EXPECT_FLOAT_EQ(wide.GetSquaredDistance({15, 0, 0}), 9.0f);
    wide.GetClosestPoint({15, 0, 0}, &c);
    ExpectVec3Eq({12, 0, 0}, c);
    EXPECT_TRUE(wide.IntersectsSphereWorld({13, 0, 0}, 1.0f));
    EXPECT_FALSE(wide.IntersectsSphereWorld({13.5f, 0, 0}, 1.0f));
    // The centre lies 1 beyond the box in x and 0.8 in y. Each is within the radius, but 1 + 0.64
    // = 1.64 exceeds the squared radius of 1.
    EXPECT_FALSE(wide.IntersectsSphereWorld({13, 1.8f, 0}, 1.0f)); // both axes within, sum beyond

    // Uniform scale 2: the radius counts half in local units.
    const qCOBox3 big(qCMatrix4({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}), qCBox3(-1, -1, -1, 1, 1, 1));
    EXPECT_TRUE(big.ContainsSphere({0, 0, 0}, 2.0f));
    EXPECT_FALSE(big.ContainsSphere({0, 0, 0}, 2.1f));
    // In local units the centre is at 0.5 and the radius is 0.75, so the sphere reaches 1.25, past
    // the face at 1.
    EXPECT_FALSE(big.ContainsSphere({1, 0, 0}, 1.5f));

    f32 t = 0.0f;
    ASSERT_TRUE(wide.IntersectsSegment({0, 0, 0}, {20, 0, 0}, &t));
    // The box begins at x = 8, and 8 of the segment's 20 units give 0.4.
    EXPECT_FLOAT_EQ(t, 0.4f);
    EXPECT_FALSE(wide.IntersectsSegment({0, 2, 0}, {20, 2, 0}, &t));
}

TEST(SphereVolumes, OrientedBoxShapeOperations)
{
    // Local x runs along world -z and local z along world +x. The box of size (1, 2, 3) thus
    // covers x 10 to 13, y 0 to 2 and z -1 to 0, from which the centre and bounds below follow.
    const qCMatrix4 quarter({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 0, 0});
    qCOBox3 o(quarter, qCBox3(0, 0, 0, 1, 2, 3));
    qCVec3 centre;
    EXPECT_EQ(o.GetCentre(&centre), &centre);
    ExpectVec3Eq({11.5f, 1, -0.5f}, centre);
    qCVec3 corners[8], faces[6];
    o.GetCorners(corners);
    o.GetFaceCentres(faces);
    qCBox3 bounds, fromCorners;
    o.GetWorldBounds(&bounds);
    fromCorners.SetFromPoints(corners, 8);
    EXPECT_EQ(bounds, fromCorners);
    for (const qCVec3& f : faces)
        EXPECT_TRUE(bounds.Contains(f));
    qCVec3 diagonal;
    o.GetWorldDiagonal(&diagonal);
    // These are the sizes of the world bounds. Turning the local diagonal (1, 2, 3) through the
    // matrix would give z = -1 instead.
    ExpectVec3Eq({3, 2, 1}, diagonal);
    qCBox2 xz;
    o.GetBoundsXZ(&xz);
    EXPECT_EQ(xz, qCBox2({10, -1}, {13, 0}));

    EXPECT_TRUE(o.IntersectsBox(qCBox3(13, 2, 0, 14, 3, 1))); // touching corner
    EXPECT_FALSE(o.IntersectsBox(qCBox3(13.1f, 0, 0, 14, 1, 1)));
    EXPECT_TRUE(o.IntersectsOBox(qCOBox3(qCMatrix4::Identity, qCBox3(12, 0, -2, 20, 1, 2))));

    o.Translate({0, 5, 0});
    ExpectVec3Eq({10, 5, 0}, o.m_m4Transform.GetTranslation());
    // Inflating a frame scaled by 2 grows the local box by half the world amount.
    qCOBox3 scaled(qCMatrix4({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}), qCBox3(-1, -1, -1, 1, 1, 1));
    scaled.Inflate(1.0f);
    EXPECT_EQ(scaled.m_b3Box, qCBox3(-1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f));
    qCOBox3 flipped(qCMatrix4::Identity, qCBox3(1, 0, 0, -1, 1, 1));
    flipped.SortMinMax();
    EXPECT_EQ(flipped.m_b3Box, qCBox3(-1, 0, 0, 1, 1, 1));
}

TEST(SphereVolumes, OrientedExtents)
{
    qCMatrix4 m({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {10, 0, 0});
    const qCOExtentUnion e(qCExtentUnion(qCVec3(1, 2, 3)), m);

    // GetOBox keeps what the box already holds.
    qCOBox3 o(qCMatrix4::Identity, qCBox3(0, 0, 0, 5, 5, 5));
    e.GetOBox(&o);
    // The extent spans -1 to 1, -2 to 2 and -3 to 3. Joined with the old 0 to 5 box, it lowers the
    // minimum and leaves the maximum at 5.
    EXPECT_EQ(o.m_b3Box, qCBox3(-1, -2, -3, 5, 5, 5));
    EXPECT_EQ(o.m_m4Transform, m);

    // World point (10, 0, -0.5) is local (0.5, 0, 0): nearest face +x at 0.5, normal along row 0.
    qCVec3 n;
    EXPECT_FLOAT_EQ(e.GetSignedDistance({10, 0, -0.5f}, &n), 0.5f);
    ExpectVec3Eq({0, 0, -1}, n);
    EXPECT_FLOAT_EQ(e.GetSignedDistanceUnscaled({10, 0, -0.5f}, &n), 0.5f);
    ExpectVec3Eq({0, 0, -1}, n);
    const qCOExtentUnion scaled(qCExtentUnion(qCVec3(1, 1, 1)), qCMatrix4({2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 0}));
    // World x = 1 is local 0.5, which leaves 0.5 to the face at 1. Inside counts as positive.
    EXPECT_FLOAT_EQ(scaled.GetSignedDistance({1, 0, 0}, &n), 0.5f);    // local units
    ExpectVec3Eq({2, 0, 0}, n);                                        // not renormalised
    // Here the point is projected on the row (2, 0, 0) without dividing by the scale: 1 * 2 = 2,
    // which is 1 beyond the half size of 1 and so gives -1.
    EXPECT_FLOAT_EQ(scaled.GetSignedDistanceUnscaled({1, 0, 0}, &n), -1.0f); // projected unscaled
    ExpectVec3Eq({1, 0, 0}, n);

    // The extent's point carried into the world, the seed advanced as there.
    u32 seedA = 5, seedB = 5;
    qCVec3 world, local;
    e.GetRandomPoint(&world, &seedA);
    e.m_oExtent.GetRandomPoint(&local, &seedB);
    // Equal seeds show that both calls drew the same number of random values, so the two points
    // can be compared.
    EXPECT_EQ(seedA, seedB);
    ExpectVec3Eq(m.TransformPoint(local), world);
    qCOExtentUnion cone(e);
    cone.m_oExtent.SetCone(0.5f, 1.0f);
    qCVec3 untouched(7, 7, 7);
    // For a cone no point is written and the seed is not advanced, so a caller must not rely on
    // the output being set.
    cone.GetRandomPoint(&untouched, &seedA);
    ExpectVec3Eq({7, 7, 7}, untouched);
    EXPECT_EQ(seedA, seedB);

    CValueTape tape;
    qCOExtentUnion stored(e);
    ASSERT_TRUE(stored.Serialize(tape));
    ASSERT_EQ(tape.m_aItems.size(), 2u + 3u + 16u);
    EXPECT_EQ(tape.Labels().back(), "value[]");
    tape.Rewind();
    qCOExtentUnion back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_m4Transform, m);
    EXPECT_EQ(back.m_oExtent.m_v3BoxHalfSize, qCVec3(1, 2, 3));
}

/*
 * Checks the upright cylinder's containment, bounds, growth and serialization, then plane and
 * segment tests and points on an arc. Expected values are small enough to work out by hand. The
 * growth checks start from a fresh copy of one cylinder, so one extension cannot hide the effect
 * of another.
 */
#include "maths/Arc.h"
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/Matrix.h"
#include "maths/Plane.h"
#include "maths/Scalar.h"
#include "maths/Sphere.h"
#include "maths/ValueTapeTestSupport.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Cylinder, ContainmentBoundsAndGrowth)
{
    // The arguments are centre, radius, top and bottom, so the height runs from -1 to 2.
    const qCCylinder c({0, 0, 0}, 1.0f, 2.0f, -1.0f);
    EXPECT_TRUE(c.Contains({0, 2, 1}));    // faces inclusive
    EXPECT_TRUE(c.Contains({0, -1, -1}));
    EXPECT_FALSE(c.Contains({0.8f, 0, 0.8f})); // outside the disc
    EXPECT_FALSE(c.Contains({0, 2.01f, 0}));
    // A margin of 0.2 lowers the top to 1.8 and narrows the radius to 0.8, so a height of 1.9
    // falls out.
    EXPECT_FALSE(c.ContainsInner({0, 1.9f, 0}, 0.2f));
    EXPECT_TRUE(c.ContainsInner({0, 1.7f, 0.7f}, 0.2f));
    EXPECT_TRUE(c.ContainsOuter({0, 2.1f, 0}, 0.2f));
    EXPECT_TRUE(c.ContainsOuter({1.1f, 0, 0}, 0.2f));
    // The radius shrinks to -0.5. Comparing squares alone would accept this point on the axis,
    // since 0 is below 0.25.
    EXPECT_FALSE(c.ContainsInner({0, 0.5f, 0}, 1.5f)); // shrunk past nothing

    qCSphere s;
    c.GetBoundingSphere(&s);
    ExpectVec3Eq({0, 0.5f, 0}, s.m_v3Center);
    // Half the height is 1.5 and the radius 1, so the sphere reaches the rims at sqrt(2.25 + 1).
    EXPECT_FLOAT_EQ(s.m_fRadius, 1.802776f);
    EXPECT_FLOAT_EQ(s.m_fSquaredRadius, 3.25f);
    qCBox3 b;
    c.GetBounds(&b);
    EXPECT_EQ(b, qCBox3(-1, -1, -1, 1, 2, 1));
    // Swapped ends and a negative radius still give an ordered box.
    qCCylinder(qCVec3(0, 0, 0), -1.0f, -1.0f, 2.0f).GetBounds(&b);
    EXPECT_EQ(b, qCBox3(-1, -1, -1, 1, 2, 1));

    qCCylinder grown = c;
    grown.ExtendByPoint({3, 5, 4});
    EXPECT_EQ(grown.m_fTop, 5.0f);
    EXPECT_EQ(grown.m_fBottom, -1.0f);
    // The radius grows to the horizontal distance, sqrt(9 + 16) = 5.
    EXPECT_EQ(grown.m_fRadius, 5.0f);
    grown = c;
    grown.ExtendBySphere({0, -3, 2}, 1.0f);
    EXPECT_EQ(grown.m_fBottom, -4.0f);
    // Horizontal distance 2 plus sphere radius 1.
    EXPECT_EQ(grown.m_fRadius, 3.0f);
    grown = c;
    grown.ExtendByBox(qCBox3(-3, 0, 0, 0, 4, 0));
    EXPECT_EQ(grown.m_fTop, 4.0f);
    EXPECT_EQ(grown.m_fRadius, 3.0f);
    grown = c;
    qCMatrix4 shift;
    shift.SetTranslation({0, 10, 0});
    grown.ExtendByTransformedBox(shift, qCBox3(0, 0, 0, 0.5f, 1, 0.5f));
    EXPECT_EQ(grown.m_fTop, 11.0f);
    grown = c;
    grown.ExtendByTransformedBounds(shift, {0, 0, 0}, {0.5f, 1, 0.5f});
    EXPECT_EQ(grown.m_fTop, 11.0f);
    EXPECT_EQ(grown.m_fRadius, 1.0f);
}

TEST(Cylinder, SerializeWritesSixFloats)
{
    qCCylinder c({1, 2, 3}, 4.0f, 5.0f, -6.0f);
    CValueTape tape;
    ASSERT_TRUE(c.Serialize(tape));
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3, 4, 5, -6}));
    tape.Rewind();
    qCCylinder back;
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.m_v3Center, qCVec3(1, 2, 3));
    EXPECT_EQ(back.m_fBottom, -6.0f);
    tape.Rewind();
    // A failure partway through the six values must reach the caller.
    tape.m_iFailAt = 4;
    EXPECT_FALSE(back.Serialize(tape));
}

TEST(Cylinder, PlaneSegmentTests)
{
    const qCVec4 plane(0, 1, 0, 2);
    qCVec3 p;
    ASSERT_TRUE(IntersectSegmentPoint(plane, {0, 0, 0}, {0, 4, 0}, &p));
    ExpectVec3Eq({0, 2, 0}, p);
    EXPECT_FALSE(IntersectSegmentPoint(plane, {0, 0, 0}, {4, 0, 0}, &p));
    f32 t = 0.0f;
    ASSERT_TRUE(IntersectSegmentParam(plane, {0, 0, 0}, {0, 1, 0}, &t));
    // The height rises by 1 per unit of t, so the plane at height 2 is met at t = 2.
    EXPECT_EQ(t, 2.0f); // not limited to the segment
    EXPECT_TRUE(IsSphereOutside(plane, {0, 3.5f, 0, 1}));
    EXPECT_FALSE(IsSphereOutside(plane, {0, 3, 0, 1})); // touching
}

TEST(Cylinder, ArcPoints)
{
    // Angle 0 points along +Z and pi/2 along +X. The start and end getters take a factor on the
    // radius, so 1.5 gives 2 x 1.5 = 3.
    const qSArc arc(2.0f, 0.0f, kHalfPi);
    ExpectNear({0, 0, 2}, arc.GetPoint(0.0f));
    ExpectNear({2, 0, 0}, arc.GetPoint(1.0f));
    ExpectNear({0, 0, 1}, arc.GetStartPoint(0.5f));
    ExpectNear({3, 0, 0}, arc.GetEndPoint(1.5f));
    ExpectNear({std::sqrt(2.0f), 0, std::sqrt(2.0f)}, arc.GetPointRadius(0.5f, 1.0f));
}

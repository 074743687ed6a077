/*
 * Checks the 3D box, the 2D box and the oriented box against values worked out by hand. Most tests
 * walk a table of cases, run one operation on a copy of the starting box and compare the result
 * exactly; a tolerance is used where rounding may differ. Several rules recur: bounds belong to
 * the box, an all-zero box counts as no box in some operations but not in others, and an output
 * may be the same object as an input. The serialization tests write to a value tape, rewind it and
 * read it back, then make it fail at a chosen item.
 */
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Matrix2d.h"
#include "maths/OBox.h"
#include "maths/Random.h"
#include "maths/Rect.h"
#include "kernel/serialize/Serializer.h"

#include "maths/ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Shared by many tests, so it is const; a test that changes a box works on a copy.
const qCBox3 kUnit(0, 0, 0, 1, 1, 1);

// Turns a box into a std::string for comparisons and failure messages. ToText appends, so it needs
// the fresh string made here.
std::string Text(const qCBox3& b)
{
    qCTString<qChar> s;
    b.ToText(s);
    return std::string(s.CStr(), s.GetLength());
}

::testing::AssertionResult Near(const qCBox3& expected, const qCBox3& actual, f32 tolerance)
{
    for (u32 i = 0; i < 3; ++i)
    {
        // Written as !(difference <= tolerance) so that a NaN counts as a failure; difference >
        // tolerance would be false for NaN and let it pass.
        if (!(std::fabs(expected.m_v3Min[i] - actual.m_v3Min[i]) <= tolerance) ||
            !(std::fabs(expected.m_v3Max[i] - actual.m_v3Max[i]) <= tolerance))
            return ::testing::AssertionFailure() << Text(actual) << " is not near " << Text(expected);
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(BoxTest, DefaultIsZeroAndEmptyIsInverted)
{
    // A default box is the point at the origin, not the empty box.
    const qCBox3 b;
    EXPECT_TRUE(b.IsZero());
    // Empty has its bounds crossed at the float limits, so the first point added replaces both of
    // them, and no point passes the containment test.
    EXPECT_EQ(qCBox3::Empty.m_v3Min, qCVec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(qCBox3::Empty.m_v3Max, qCVec3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    EXPECT_FALSE(qCBox3::Empty.Contains(qCVec3::Zero));
}

TEST(BoxTest, SettersKeepOrMoveTheRightBounds)
{
    // One operation and its expected box. The operation is stored as a function, so setters with
    // different parameters fit in one table.
    struct Case
    {
        const char* name;
        qCBox3 start;
        std::function<void(qCBox3&)> op;
        qCBox3 expected;
    };
    // Centre 1 and half size 1 on each axis. Extent setters keep the centre, so SetExtentX(4)
    // gives 1 - 2 = -1 to 1 + 2 = 3. Centre setters keep the size, so SetCenterX(10) gives 9 to
    // 11. The axes that are not named must stay at 0 to 2.
    const qCBox3 two(0, 0, 0, 2, 2, 2);
    const Case cases[] = {
        {"SetFromCorners", {}, [](qCBox3& b) { b.SetFromCorners({1, 5, 0}, {3, 2, 0}); }, {1, 2, 0, 3, 5, 0}},
        {"SortMinMax", {2, 0, 5, 1, 1, 4}, [](qCBox3& b) { b.SortMinMax(); }, {1, 0, 4, 2, 1, 5}},
        {"SetExtentX", two, [](qCBox3& b) { b.SetExtentX(4); }, {-1, 0, 0, 3, 2, 2}},
        {"SetExtentY", two, [](qCBox3& b) { b.SetExtentY(1); }, {0, 0.5f, 0, 2, 1.5f, 2}},
        {"SetExtentZ", two, [](qCBox3& b) { b.SetExtentZ(0); }, {0, 0, 1, 2, 2, 1}},
        {"SetCenterX", two, [](qCBox3& b) { b.SetCenterX(10); }, {9, 0, 0, 11, 2, 2}},
        {"SetCenterY", two, [](qCBox3& b) { b.SetCenterY(-1); }, {0, -2, 0, 2, 0, 2}},
        {"SetCenterZ", two, [](qCBox3& b) { b.SetCenterZ(5); }, {0, 0, 4, 2, 2, 6}},
        {"SetExtent then SetCenter", two,
         [](qCBox3& b) {
             // Checked halfway because the second call builds on the first: the extent 4 grows
             // about centre 1 to -1..3, and that size then moves to the origin as -2..2.
             b.SetExtent({4, 4, 4});
             EXPECT_EQ(b, qCBox3(-1, -1, -1, 3, 3, 3));
             b.SetCenter({0, 0, 0});
         },
         {-2, -2, -2, 2, 2, 2}},
        {"SetHalfExtents scalar", two, [](qCBox3& b) { b.SetHalfExtents(3.0f); }, {-2, -2, -2, 4, 4, 4}},
        {"SetHalfExtents vector", two, [](qCBox3& b) { b.SetHalfExtents(qCVec3(1, 2, 3)); }, {0, -1, -2, 2, 3, 4}},
        {"SetCenterHalfSize", {}, [](qCBox3& b) { b.SetCenterHalfSize({1, 2, 3}, 0.5f); }, {0.5f, 1.5f, 2.5f, 1.5f, 2.5f, 3.5f}},
        {"SetCenterHalfExtents", {}, [](qCBox3& b) { b.SetCenterHalfExtents({1, 2, 3}, {1, 2, 3}); }, {0, 0, 0, 2, 4, 6}},
        {"SetPoint", two, [](qCBox3& b) { b.SetPoint({7, 8, 9}); }, {7, 8, 9, 7, 8, 9}},
        {"SetMax", two, [](qCBox3& b) { b.SetMax({5, 5, 5}); }, {0, 0, 0, 5, 5, 5}},
        {"InflateBy", two, [](qCBox3& b) { b.InflateBy(1); }, {-1, -1, -1, 3, 3, 3}},
        {"Translate", two, [](qCBox3& b) { b.Translate({1, -1, 2}); }, {1, -1, 2, 3, 1, 4}},
        {"ScaleAboutCentre", two, [](qCBox3& b) { b.ScaleAboutCentre(2.0f); }, {-1, -1, -1, 3, 3, 3}},
        {"ScaleAboutCentre per axis", two, [](qCBox3& b) { b.Scale(qCVec3(2, 1, 0.5f)); }, {-1, 0, 0.5f, 3, 2, 1.5f}},
        {"ScaleFromMin", two, [](qCBox3& b) { b.ScaleFromMin({2, 1, 1}); }, {0, 0, 0, 4, 2, 2}},
        {"ExtendByCorners", {},
         [](qCBox3& b) { b.ExtendByCorners({2, -1, 3}, {-2, 1, 0}); }, {-2, -1, 0, 2, 1, 3}},
    };
    for (const Case& c : cases)
    {
        qCBox3 b = c.start;
        c.op(b);
        EXPECT_EQ(b, c.expected) << c.name << ": " << Text(b);
    }
}

TEST(BoxTest, ShrinkingPastZeroInvertsUntilSorted)
{
    qCBox3 b = kUnit;
    // A negative amount moves both bounds inwards: min becomes 0 + 2 = 2 and max 1 - 2 = -1.
    // Nothing clamps them when they cross.
    b.Inflate({-2, -2, -2});
    EXPECT_EQ(b, qCBox3(2, 2, 2, -1, -1, -1));
    EXPECT_FALSE(b.IsValid());
    // Sorting swaps the crossed bounds and so gives a valid box again, but one of size 3, not the
    // unit box it started from.
    b.SortMinMax();
    EXPECT_EQ(b, qCBox3(-1, -1, -1, 2, 2, 2));
}

TEST(BoxTest, AllZeroBoxStandsForNoBoxWhenAdding)
{
    const qCBox3 other(1, 1, 1, 2, 2, 2);
    qCBox3 b;
    // The result is exactly the added box. A plain union would have kept the origin and given
    // 0..2.
    b.AddBox(other);
    EXPECT_EQ(b, other);
    b = kUnit;
    b.AddBox(other);
    EXPECT_EQ(b, qCBox3(0, 0, 0, 2, 2, 2));
    b = qCBox3();
    b.Merge(other); // a box at the origin with no size is replaced, not merged
    EXPECT_EQ(b, other);
    b = qCBox3();
    b.ExtendByBox(other); // the plain union has no such rule
    EXPECT_EQ(b, qCBox3(0, 0, 0, 2, 2, 2));
}

TEST(BoxTest, ShapePredicates)
{
    // The expected answer of the five predicates for one box. In these rows inverted is the
    // opposite of valid, and volume the opposite of flat. One axis without a positive size is
    // enough to make a box flat, so inverted boxes are flat as well.
    struct Case
    {
        qCBox3 box;
        bool valid, inverted, flat, volume, zero;
    };
    const Case cases[] = {
        {kUnit, true, false, false, true, false},
        {{1, 1, 1, 1, 1, 1}, true, false, true, false, false}, // degenerate: valid but flat
        {{0, 0, 0, 1, 0, 1}, true, false, true, false, false},
        {{0, 0, 0, 1, -1, 1}, false, true, true, false, false},
        {qCBox3::Empty, false, true, true, false, false},
        {{}, true, false, true, false, true},
        {{-0.0f, 0, 0, 0, 0, -0.0f}, true, false, true, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.box.IsValid(), c.valid) << Text(c.box);
        EXPECT_EQ(c.box.IsInverted(), c.inverted) << Text(c.box);
        EXPECT_EQ(c.box.IsFlat(), c.flat) << Text(c.box);
        EXPECT_EQ(c.box.HasVolume(), c.volume) << Text(c.box);
        EXPECT_EQ(c.box.IsZero(), c.zero) << Text(c.box);
    }
}

TEST(BoxTest, EqualityIsExactAndNaNIsNeverEqual)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // One NaN bound is enough to make a box differ from itself, so equality has to compare values
    // and not bytes.
    const qCBox3 a(0, 0, 0, 1, 1, nan);
    EXPECT_TRUE(a != a);
    EXPECT_FALSE(kUnit != qCBox3(0, 0, 0, 1, 1, 1));
    // 1.0000001f is the next float above 1, so the smallest possible difference already counts.
    EXPECT_TRUE(kUnit != qCBox3(0, 0, 0, 1, 1, 1.0000001f));
}

TEST(BoxTest, ContainmentAndOverlapIncludeTheBounds)
{
    EXPECT_TRUE(kUnit.Contains({1, 0.5f, 0}));
    EXPECT_FALSE(kUnit.Contains({1.0000001f, 0.5f, 0.5f}));
    // The static form takes the point between the two bounds: here (0, 1, 0.5) is tested against
    // 0..1.
    EXPECT_TRUE(qCBox3::Contains({0, 0, 0}, {0, 1, 0.5f}, {1, 1, 1}));
    EXPECT_TRUE(kUnit.Intersects({1, 0, 0, 2, 1, 1}));   // shared face
    EXPECT_FALSE(kUnit.Intersects({1.5f, 0, 0, 2, 1, 1}));
    EXPECT_FALSE(kUnit.Intersects({0, 0, 1.5f, 1, 1, 2})); // apart on z only
    EXPECT_TRUE(kUnit.ContainsBox(kUnit));
    EXPECT_FALSE(kUnit.ContainsBox({0, 0, 0, 1, 1.5f, 1}));

    // The margin moves the bounds inwards to 0.25..0.75, which still belong to the box. 0.25 and
    // 0.75 are exact floats, so rounding does not blur the edge.
    EXPECT_TRUE(kUnit.ContainsWithMargin({0.25f, 0.5f, 0.75f}, 0.25f));
    EXPECT_FALSE(kUnit.ContainsWithMargin({0.2f, 0.5f, 0.5f}, 0.25f));
    EXPECT_TRUE(kUnit.ContainsWithMargin({-0.1f, 1.1f, 0.5f}, -0.25f)); // a negative margin grows the box

    // A point is on the surface when it lies in the box and touches at least one face, so a corner
    // counts and the centre does not.
    EXPECT_TRUE(kUnit.IsOnSurface({0.5f, 1, 0.5f}));
    EXPECT_TRUE(kUnit.IsOnSurface({0, 0, 0}));
    EXPECT_FALSE(kUnit.IsOnSurface({0.5f, 0.5f, 0.5f}));
    EXPECT_FALSE(kUnit.IsOnSurface({1, 2, 0.5f})); // on a face plane but outside
}

TEST(BoxTest, SphereTestIsInclusiveAndRejectsPerAxis)
{
    // A sphere and whether it touches the unit box. A radius of 0 reduces the test to whether the
    // box contains the centre.
    struct Case
    {
        qCVec3 centre;
        f32 radius;
        bool hit;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, 0.0f, true},  // centre inside
        {{4, 5, 0.5f}, 5.0f, true},        // closest point (1, 1, 0.5) exactly 5 away
        {{4, 5, 0.5f}, 4.99f, false},
        {{3, 0.5f, 0.5f}, 2.0f, true},     // touches a face
        {{3, 0.5f, 0.5f}, 1.99f, false},
        {{-2, -2, -2}, 3.4f, false},       // every axis within r, the distance (sqrt 12) is not
        {{-2, -2, -2}, 3.5f, true},
    };
    // For the centre (-2, -2, -2) the closest point is the min corner, at a squared distance of 4
    // + 4 + 4 = 12. Radius 3.4 squares to 11.56 and misses; 3.5 squares to 12.25 and hits. A test
    // per axis alone would accept both, as each offset is just 2.
    for (const Case& c : cases)
    {
        EXPECT_EQ(kUnit.IntersectsSphere(c.centre, c.radius), c.hit)
            << c.centre.m_fX << "," << c.centre.m_fY << "," << c.centre.m_fZ << " r " << c.radius;
    }
}

TEST(BoxTest, ClampHelpers)
{
    qCVec3 p(-1, 0.5f, 2);
    // Changes the point in place, each axis on its own: -1 rises to 0, 2 drops to 1, and 0.5 is
    // already inside.
    kUnit.ClampPoint(p);
    EXPECT_EQ(p, qCVec3(0, 0.5f, 1));
    qCVec3 out;
    qCBox3::ClampPoint(out, {3, -3, 0.25f}, {0, 0, 0}, {2, 2, 2});
    EXPECT_EQ(out, qCVec3(2, 0, 0.25f));

    // Limits each axis to the range from -h to +h. Values exactly on a limit, as in the next call,
    // stay unchanged.
    ClampToHalfExtents(&out, {-3, 0.5f, 3}, {2, 2, 2});
    EXPECT_EQ(out, qCVec3(-2, 0.5f, 2));
    ClampToHalfExtents(&out, {-2, 2, 0}, {2, 2, 2});
    EXPECT_EQ(out, qCVec3(-2, 2, 0));

    qCVec3 lo, hi;
    // The smaller and the larger value are picked per axis, so lo and hi may each mix both inputs:
    // lo takes x from the first and y from the second.
    SplitMinMax({1, 5, 2}, {3, 2, 2}, lo, hi);
    EXPECT_EQ(lo, qCVec3(1, 2, 2));
    EXPECT_EQ(hi, qCVec3(3, 5, 2));
}

TEST(BoxTest, CornersFaceCentresAndSizes)
{
    const qCBox3 b(1, 2, 3, 4, 5, 6);
    qCVec3 c;
    // In this numbering a set bit selects the min bound, so 0 is the max corner and 7 the min
    // corner. Index 5 has bits 0 and 2 set: x and z come from min, y from max, giving (1, 5, 3).
    b.GetCorner(&c, 0);
    EXPECT_EQ(c, b.m_v3Max);
    b.GetCorner(&c, 7);
    EXPECT_EQ(c, b.m_v3Min);
    b.GetCorner(&c, 5);
    EXPECT_EQ(c, qCVec3(1, 5, 3));

    // The sign bit decides, so -0 counts as negative.
    qCVec3 far, near;
    // The far corner takes max on an axis with a positive direction and min on a negative one; the
    // near corner takes the opposite bound. Here x goes to 4, y to 2 and z, because of the -0, to
    // 3.
    b.GetFarNearCorners({1, -1, -0.0f}, &far, &near);
    EXPECT_EQ(far, qCVec3(4, 2, 3));
    EXPECT_EQ(near, qCVec3(1, 5, 6));
    // A plain zero has a clear sign bit and counts as positive, so the far corner is max on all
    // three axes.
    EXPECT_EQ(b.GetFarCorner({0, 0, 0}), b.m_v3Max);
    EXPECT_EQ(b.GetNearCorner({0, 0, 0}), b.m_v3Min);

    qCVec3 corners[8], cornersYZ[8];
    // These arrays number the corners the other way round from GetCorner: a set bit selects max.
    // In GetCorners bit 0 is z, bit 1 is y and bit 2 is x. GetCornersYZ exchanges the first two
    // bits, so entries 1 and 2 (and 5 and 6) trade places while 3 and 4 agree. An index from one
    // numbering must not be used with another.
    b.GetCorners(corners);
    b.GetCornersYZ(cornersYZ);
    EXPECT_EQ(corners[0], b.m_v3Min);
    EXPECT_EQ(corners[7], b.m_v3Max);
    EXPECT_EQ(corners[1], qCVec3(1, 2, 6));
    EXPECT_EQ(corners[2], qCVec3(1, 5, 3));
    EXPECT_EQ(corners[4], qCVec3(4, 2, 3));
    EXPECT_EQ(cornersYZ[1], qCVec3(1, 5, 3));
    EXPECT_EQ(cornersYZ[2], qCVec3(1, 2, 6));
    EXPECT_EQ(cornersYZ[3], corners[3]);
    EXPECT_EQ(cornersYZ[4], corners[4]);
    for (u32 i = 0; i < 8; ++i) // the same eight corners, each once
        for (u32 j = 0; j < 8; ++j)
            EXPECT_EQ(corners[i] == corners[j], i == j);

    // The order is min face then max face, for x, then y, then z. Code that indexes the six
    // entries depends on it.
    qCVec3 faces[6];
    qCBox3(0, 0, 0, 2, 4, 6).GetFaceCentres(faces);
    const qCVec3 expected[6] = {{0, 2, 3}, {2, 2, 3}, {1, 0, 3}, {1, 4, 3}, {1, 2, 0}, {1, 2, 6}};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(faces[i], expected[i]) << i;

    // The half extents are 1, 2 and 2, so the half diagonal is the square root of 1 + 4 + 4,
    // exactly 3, and the volume is 2 * 4 * 4 = 32.
    const qCBox3 s(0, 0, 0, 2, 4, 4);
    EXPECT_EQ(s.GetHalfDiagonal(), 3.0f);
    EXPECT_EQ(s.GetVolume(), 32.0f);
    EXPECT_EQ(s.GetHalfExtent(), qCVec3(1, 2, 2));
    EXPECT_EQ(s.GetCenter(), qCVec3(1, 2, 2));
    EXPECT_EQ(s.GetExtent(), qCVec3(2, 4, 4));
}

TEST(BoxTest, RandomPointDrawsZThenYThenX)
{
    const qCBox3 b(1, 2, 3, 11, 12, 13);
    u32 seed = 0;
    // The point takes three draws from the seed, z first. Another order would give different
    // points for the same seed. A draw is bits 16 to 30 of the state: 2531011 / 65536 gives 38,
    // and 3539360597 / 65536 gives 54006, less 32768, which is 21238.
    const qCVec3 p = b.GetRandomPoint(&seed);
    // Generator states 2531011, 505908858, 3539360597 give 38, 7719, 21238.
    EXPECT_EQ(p.m_fZ, 3.0f + 38.0f * kRandomUnitScale * 10.0f);
    EXPECT_EQ(p.m_fY, 2.0f + 7719.0f * kRandomUnitScale * 10.0f);
    EXPECT_EQ(p.m_fX, 1.0f + 21238.0f * kRandomUnitScale * 10.0f);
    // The seed is left at the last state, so the next call carries on the sequence instead of
    // repeating the point.
    EXPECT_EQ(seed, 3539360597u);
    for (u32 i = 0; i < 200; ++i)
        EXPECT_TRUE(b.Contains(b.GetRandomPoint(&seed)));
}

TEST(BoxTest, CornerRegionXZReadsTheZBounds)
{
    // The y bounds lie far from the z bounds, so a comparison with the wrong pair changes the
    // region.
    const qCBox3 b(0, 100, 0, 2, 200, 4);
    struct Case
    {
        // The second component of this point is a z coordinate, not a y.
        qCVec2 p;
        u32 region;
    };
    const Case cases[] = {
        {{-1, -1}, 3}, {{3, 5}, 0}, {{3, -1}, 1}, {{-1, 5}, 2}, {{1, 1}, 4},
        {{-1, 150}, 2}, // beyond the z bounds, inside the y bounds
        {{0, 0}, 3},    // min edges belong to the outside region
        {{2, 4}, 4},    // max edges belong to the inside
    };
    // In the corner rows the region adds 2 when x is at or below min and 1 when z is at or below
    // min: (-1, 5) gives 2 and (3, -1) gives 1. A point inside gives 4.
    for (const Case& c : cases)
        EXPECT_EQ(b.GetCornerRegionXZ(c.p), c.region) << c.p.m_fX << "," << c.p.m_fY;
}

TEST(BoxTest, TransformedBoundsFollowRowVectors)
{
    const qCBox3 src(0, 0, 0, 1, 2, 3);
    qCBox3 out;
    out.SetTransformed(qCMatrix4::Identity, src.m_v3Min, src.m_v3Max);
    EXPECT_EQ(out, src);

    // A quarter turn about y: x maps to -z, z maps to x, so the x and z extents swap.
    const qCMatrix4 rotY({0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0});
    out.SetTransformed(rotY, src);
    // The new x range is the old z range, 0..3, and the new z range is the negated x range, -1..0.
    // The bounds come out sorted although the sign turned them round.
    EXPECT_EQ(out, qCBox3(0, 0, -1, 3, 2, 0));

    // The negative y scale swaps the y bounds: 20 - 3 = 17 and 20 - 1 = 19. x becomes 2 * 1 + 10 =
    // 12 to 2 * 2 + 10 = 14.
    const qCMatrix4 scaled({2, 0, 0}, {0, -1, 0}, {0, 0, 1}, {10, 20, 30});
    out.SetTransformed(scaled, qCBox3(1, 1, 1, 2, 3, 4));
    EXPECT_EQ(out, qCBox3(12, 17, 31, 14, 19, 34));

    // A sheared, rotated frame: the bounds of the eight transformed corners.
    const qCMatrix4 m({0.8f, 0.6f, 0.1f}, {-0.6f, 0.8f, 0.3f}, {0.2f, -0.4f, 1.5f}, {-3, 4, 5});
    const qCBox3 b(-1, 2, -3, 4, 5, 0.5f);
    qCVec3 corners[8];
    b.GetCorners(corners);
    qCBox3 expected;
    // Starts from the first corner, because a default box holds the origin and would keep it in
    // the union.
    expected.SetPoint(m.TransformPoint(corners[0]));
    for (const qCVec3& c : corners)
        expected.ExtendByPoint(m.TransformPoint(c));
    out.SetTransformed(m, b);
    // Compared with a tolerance, since transforming the corners one by one may round differently
    // from computing the bounds directly.
    EXPECT_TRUE(Near(expected, out, 1e-5f));

    // The corners may be the output's own fields.
    qCBox3 inPlace = b;
    // The inputs refer to the fields being written, so the bounds must be read before the first
    // result is stored, or later axes would use changed values.
    inPlace.SetTransformed(m, inPlace.m_v3Min, inPlace.m_v3Max);
    EXPECT_EQ(inPlace, out);
    qCBox3 free;
    SetTransformed(free, m, b.m_v3Min, b.m_v3Max);
    EXPECT_EQ(free, out);

    // Extending keeps what the box held (no all-zero rule).
    qCBox3 grown;
    // The default box contributes the origin, so min stays at 0 and only max grows to (14, 19,
    // 34).
    grown.ExtendByTransformed(scaled, qCBox3(1, 1, 1, 2, 3, 4));
    EXPECT_EQ(grown, qCBox3(0, 0, 0, 14, 19, 34));
}

TEST(BoxTest, PointBoundsAndIntersection)
{
    qCBox3 b;
    // A null array is allowed with a count of 0, and the result is Empty rather than the all-zero
    // box. That matters for the next step: extending Empty gives just the new point, without the
    // origin.
    b.SetFromPoints(nullptr, 0);
    EXPECT_EQ(b, qCBox3::Empty);
    b.ExtendByPoint({1, 2, 3});
    EXPECT_EQ(b, qCBox3(1, 2, 3, 1, 2, 3));
    const qCVec3 points[] = {{1, -2, 3}, {-4, 5, 0}, {2, 0, -1}};
    b.SetFromPoints(points, 3);
    EXPECT_EQ(b, qCBox3(-4, -2, -1, 2, 5, 3));

    const qCBox3 sentinel(9, 9, 9, 9, 9, 9);
    qCBox3 out = sentinel;
    // Unlike Intersects, which accepts a shared face, Intersect needs a common part with positive
    // size on all three axes. When there is none, it returns false and leaves the output
    // untouched, which the sentinel shows.
    EXPECT_FALSE(kUnit.Intersect({1, 0, 0, 2, 1, 1}, &out)); // touching
    EXPECT_FALSE(kUnit.Intersect({0.5f, 0.5f, 1, 2, 2, 2}, &out)); // overlapping on x and y only
    EXPECT_EQ(out, sentinel);
    EXPECT_TRUE(qCBox3(0, 0, 0, 2, 2, 2).Intersect({1, -1, 0.5f, 3, 1, 1}, &out));
    // The result takes the larger of the mins and the smaller of the maxes: x from 1 to 2, y from
    // 0 to 1, z from 0.5 to 1.
    EXPECT_EQ(out, qCBox3(1, 0, 0.5f, 2, 1, 1));
    qCBox3 a(0, 0, 0, 2, 2, 2);
    // The output is the box being cut, so its old bounds must not be overwritten while they are
    // still needed.
    EXPECT_TRUE(a.GetIntersection({1, 1, 1, 3, 3, 3}, &a));
    EXPECT_EQ(a, qCBox3(1, 1, 1, 2, 2, 2));
}

TEST(BoxTest, XZBoxes)
{
    const qCBox3 b(1, 2, 3, 4, 5, 6);
    // The y component of the 2D box holds the z bounds of the 3D box; the 3D y bounds are dropped.
    const qCBox2 xz = b.GetXZ();
    EXPECT_EQ(xz, qCBox2({1, 3}, {4, 6}));
    EXPECT_TRUE(xz.EqualsXZ(b));
    // These are the x and y bounds of b, so a comparison that picked y in place of z would wrongly
    // succeed.
    EXPECT_FALSE(qCBox2({1, 2}, {4, 5}).EqualsXZ(b));
    qCBox2 set;
    set.SetXZ(b);
    EXPECT_EQ(set, xz);

    qCBox2 grown;
    grown.ExtendByCircle({5, 100, 7}, 1); // all-zero: becomes the square
    EXPECT_EQ(grown, qCBox2({4, 6}, {6, 8}));
    // The height 0 plays no part. x reaches down to 0 - 0.5 = -0.5, while z covers 6.5..7.5,
    // already inside 6..8. The box is no longer all zero, so this call extends it instead of
    // replacing it.
    grown.ExtendByCircle({0, 0, 7}, 0.5f);
    EXPECT_EQ(grown, qCBox2({-0.5f, 6}, {6, 8}));
}

TEST(BoxTest, TextForm)
{
    // The exact text matters, including the two spaces before Max. Numbers use the short form, so
    // 1e6 comes out as 1e+06 below.
    EXPECT_EQ(Text(qCBox3(0, 0, 0, 1, 2, 3)), "Min[0|0|0]  Max[1|2|3]");
    qCTString<qChar> s("box ");
    qCBox3::ToText(s, {-1.5f, 0.25f, 1e6f}, {2, 2, 2}); // appends
    EXPECT_STREQ(s.CStr(), "box Min[-1.5|0.25|1e+06]  Max[2|2|2]");
    qCTString<qCharW> w;
    qCBox3(0, 0, 0, 1, 2, 3).ToText(w);
    EXPECT_EQ(std::u16string(w.CStr(), w.GetLength()), u"Min[0|0|0]  Max[1|2|3]");
}

TEST(BoxSerializeTest, SixUnlabelledFloatsRoundTrip)
{
    CValueTape tape;
    qCBox3 b(1, 2, 3, 4, 5, 6);
    ASSERT_TRUE(b.Serialize(tape));
    // The min corner comes first, then the max corner, with empty labels. Stored data depends on
    // this order.
    EXPECT_EQ(tape.Floats(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(tape.Labels(), std::vector<std::string>(6, ""));
    tape.Rewind();
    qCBox3 read;
    ASSERT_TRUE(Serialize(tape, read));
    EXPECT_EQ(read, b);

    for (int failAt = 0; failAt < 6; ++failAt)
    {
        // Rewinding also starts the operation count again, so the fail position, counted from 0,
        // means the same item in each round. With failAt 2, two floats are read and the third
        // operation fails, which makes three.
        tape.Rewind();
        tape.m_iFailAt = failAt;
        qCBox3 partial;
        EXPECT_FALSE(partial.Serialize(tape)) << failAt;
        EXPECT_EQ(tape.m_iOps, failAt + 1) << "stops at the first failure";
    }
}

TEST(BoxSerializeTest, OrientedBoxWritesLabelledMatrixThenBox)
{
    CValueTape tape;
    qCOBox3 o(qCMatrix4({0, 0, -1}, {0, 2, 0}, {1, 0, 0}, {7, 8, 9}), qCBox3(-1, -2, -3, 1, 2, 3));
    ASSERT_TRUE(o.Serialize(tape));
    // 16 matrix floats and 6 box floats. The box has to follow the matrix, because reading takes
    // them back in the same order.
    ASSERT_EQ(tape.Floats().size(), 22u);
    for (u32 i = 0; i < 16; ++i)
    {
        EXPECT_EQ(tape.Labels()[i], "value[]");
        EXPECT_EQ(tape.Floats()[i], o.m_m4Transform.GetData()[i]);
    }
    EXPECT_EQ(tape.Labels()[16], "");
    EXPECT_EQ(tape.Floats()[16], -1.0f);

    tape.Rewind();
    qCOBox3 read;
    ASSERT_TRUE(read.Serialize(tape));
    EXPECT_EQ(read.m_m4Transform, o.m_m4Transform);
    EXPECT_EQ(read.m_b3Box, o.m_b3Box);

    tape.Rewind();
    // Item 17 is the second float of the box, after the 16 of the matrix, so the failure arises in
    // the nested box and has to reach the caller.
    tape.m_iFailAt = 17;
    EXPECT_FALSE(read.Serialize(tape));
}

// --- the 2D box's clipping and triangle test ---------------------------------------------------

TEST(Box2OpsTest, Outcodes)
{
    // The code is a set of bits: 1 for left of the box, 2 for right, 4 for above and 8 for below.
    // (3, -1) is right and below, so 2 + 8 = 10. A point on an edge gets 0.
    const qCBox2 b({0, 0}, {2, 2});
    struct Case
    {
        qCVec2 p;
        u8 code;
    };
    const Case cases[] = {
        {{1, 1}, 0}, {{0, 2}, 0}, {{-1, 1}, 1}, {{3, 1}, 2}, {{1, -1}, 8},
        {{1, 3}, 4}, {{-1, -1}, 9}, {{3, 3}, 6}, {{-1, 3}, 5}, {{3, -1}, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.GetOutcode(c.p), c.code) << c.p.m_fX << "," << c.p.m_fY;
}

TEST(Box2OpsTest, ClipSegment)
{
    const qCBox2 box({0, 0}, {2, 2});
    // A segment, whether a part of it is kept, and the clipped ends. For rejected segments the end
    // points are not checked.
    struct Case
    {
        qCVec2 a, b;
        bool kept;
        qCVec2 clippedA, clippedB; // checked when kept
    };
    const Case cases[] = {
        {{-3, 0.5f}, {-1, 1.5f}, false, {}, {}},          // entirely left
        {{-1, 1}, {3, 1}, true, {0, 1}, {2, 1}},          // left to right: ends on the vertical sides
        {{3, 1}, {-1, 1}, true, {2, 1}, {0, 1}},          // right to left
        {{1, -1}, {1, 3}, true, {1, 0}, {1, 2}},          // bottom to top
        {{-1, -1}, {3, 3}, true, {0, 0}, {2, 2}},         // through two corners
        {{1, 1}, {5, 1}, true, {1, 1}, {2, 1}},           // from inside
        {{0.5f, 0.5f}, {1.5f, 1}, true, {0.5f, 0.5f}, {1.5f, 1}}, // inside: unchanged
        {{-1, 1.5f}, {0.5f, 3}, false, {}, {}},           // passes the corner outside
        {{-1, 3}, {3, 5}, false, {}, {}},                 // above, different outcodes
    };
    for (const Case& c : cases)
    {
        // ClipSegment moves the end points in place, so it works on copies and the table row stays
        // usable in the message.
        qCVec2 a = c.a, b = c.b;
        // Two outside ends do not settle the answer unless their outcodes share a bit. From (-1,
        // 1.5), code 1, to (0.5, 3), code 4, nothing is shared; the line reaches x = 0 at y = 2.5,
        // above the box, and only that calculation rejects it. (-1, 3) and (3, 5) have codes 5 and
        // 6, which share bit 4.
        EXPECT_EQ(box.ClipSegment(a, b), c.kept) << c.a.m_fX << "," << c.a.m_fY << " - " << c.b.m_fX << "," << c.b.m_fY;
        if (c.kept)
        {
            EXPECT_EQ(a, c.clippedA);
            EXPECT_EQ(b, c.clippedB);
        }
    }
}

TEST(Box2OpsTest, TriangleOverlap)
{
    const qCBox2 box({0, 0}, {2, 2});
    // A triangle and whether it overlaps the box. Some rows have no triangle vertex in the box and
    // no box corner in the triangle, so testing points alone does not settle them.
    struct Case
    {
        const char* name;
        qCVec2 a, b, c;
        bool hit;
    };
    const Case cases[] = {
        {"encloses the box", {-10, -10}, {10, -10}, {0, 10}, true},
        {"inside the box", {0.5f, 0.5f}, {1.5f, 0.5f}, {1, 1.5f}, true},
        {"crosses without corners or vertices inside", {-1, 1}, {3, 1.1f}, {3, 0.9f}, true},
        {"covers one corner", {3, 0}, {0, 3}, {3, 3}, true},
        {"near miss past a corner", {5, 0}, {0, 5}, {5, 5}, false},
        {"far away", {5, 5}, {6, 5}, {5, 6}, false},
        {"degenerate line through the box", {-1, 1}, {3, 1}, {1, 1}, true},
        {"degenerate line outside", {-1, 3}, {3, 3}, {1, 3}, false},
    };
    for (const Case& c : cases)
    {
        // In the near miss the long edge is x + y = 5 and the nearest box corner (2, 2) adds up to
        // 4, so it stays outside although the bounding boxes overlap. With the edge x + y = 3 the
        // same corner is covered.
        EXPECT_EQ(box.IntersectsTriangle(c.a, c.b, c.c), c.hit) << c.name;
        // Reversing the vertices flips the sign of the edge tests, and the answer must not depend
        // on it.
        EXPECT_EQ(box.IntersectsTriangle(c.c, c.b, c.a), c.hit) << c.name << " (other winding)";
    }
}

TEST(Box2OpsTest, TransformedBounds)
{
    qCBox2 b;
    // A default transform is the identity, so the bounds come back unchanged.
    b.SetTransformed(qC2dTransform(), {1, 2}, {3, 4});
    EXPECT_EQ(b, qCBox2({1, 2}, {3, 4}));
    // A quarter turn, (x, y) -> (-y, x), then a move by (10, 20).
    b.SetTransformed(qC2dTransform(0, 1, -1, 0, 10, 20), {0, 0}, {1, 2});
    // x is 10 - y, from 8 to 10, and y is 20 + x, from 20 to 21.
    EXPECT_EQ(b, qCBox2({8, 20}, {10, 21}));
    // The inputs are the box's own fields, so both corners must be read before either is written.
    // The y scale of -1 turns 20..21 into -20..-21, which has to be sorted to -21..-20.
    b.SetTransformed(qC2dTransform(2, 0, 0, -1, 0, 0), b.m_v2Min, b.m_v2Max); // in place
    EXPECT_EQ(b, qCBox2({16, -21}, {20, -20}));
}

TEST(BoxTest, HalfSizeKeepsTheCentreOnEachAxis)
{
    qCBox3 box(1.0f, -2.0f, 0.0f, 3.0f, 2.0f, 0.0f);
    // The centre is (2, 0, 0), so x becomes 1.5..2.5 and y becomes -4..4. z had no size and still
    // grows about its centre to -1..1, which scaling the old extent could not do.
    box.SetHalfSizeKeepCentre(qCVec3(0.5f, 4.0f, 1.0f));
    EXPECT_EQ(box.m_v3Min, qCVec3(1.5f, -4.0f, -1.0f));
    EXPECT_EQ(box.m_v3Max, qCVec3(2.5f, 4.0f, 1.0f));
    // An inverted box keeps its centre too: only the extent is replaced.
    qCBox3 inverted(2.0f, 2.0f, 2.0f, 0.0f, 0.0f, 0.0f);
    // The centre (2 + 0) / 2 = 1 is the same with crossed bounds. The new bounds are 1 - 1 and 1 +
    // 1, so a positive half size leaves the box valid.
    inverted.SetHalfSizeKeepCentre(qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(inverted.m_v3Min, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(inverted.m_v3Max, qCVec3(2.0f, 2.0f, 2.0f));
}

/*
 * Pins down the edge rules of the rectangle types, which store a top-left corner and a size, and
 * of qCBox2, which stores a minimum and a maximum corner. The two families differ at their borders
 * and in what counts as empty, so code moved from one to the other can change its answers. Several
 * tests keep changing one object, so an expected value there builds on the calls before it. The
 * signed, unsigned and float rectangles are held to the same union and intersection rules.
 */
#include "maths/Rect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

// A rectangle is empty when both its sizes are zero, and a union then returns the other operand.
// Without that rule, a default rectangle would drag the result to the origin: (5, 5, 2, 2) would
// become (0, 0, 7, 7).
TEST(Rect, UnionHonoursTheEmptyRule)
{
    const qCIntRect r(5, 5, 2, 2);
    qCIntRect out;
    qCIntRect::Union(out, qCIntRect(), r);
    EXPECT_EQ(out, r);
    qCIntRect::Union(out, r, qCIntRect());
    EXPECT_EQ(out, r);
    // One zero dimension is not empty.
    qCIntRect::Union(out, qCIntRect(0, 0, 0, 3), qCIntRect(5, 5, 1, 1));
    EXPECT_EQ(out, qCIntRect(0, 0, 6, 6));

    qCFloatRect f;
    qCFloatRect::Union(f, qCFloatRect(0, 0, 0, 3), qCFloatRect(5, 5, 1, 1));
    EXPECT_EQ(f, qCFloatRect(0, 0, 6, 6));

    // Unsigned comparisons.
    qCUIntRect u;
    // The right edges are 4000000001 and 1. Compared as signed values, 4000000000 would be
    // negative and would become the left edge instead of 0.
    qCUIntRect::Union(u, qCUIntRect(4000000000u, 0, 1, 1), qCUIntRect(0, 0, 1, 1));
    EXPECT_EQ(u, qCUIntRect(0, 0, 4000000001u, 1));
}

TEST(Rect, Intersect)
{
    // A miss has two outcomes: rectangles that lie apart zero the output, while an empty operand
    // leaves it alone. The marker tells them apart. Touching counts as a hit with zero width: the
    // left edge is max(0, 2) = 2 and the right edge min(2, 4) = 2.
    struct Case
    {
        qCIntRect a, b;
        bool hit;
        qCIntRect expected;
    };
    const qCIntRect marker(9, 9, 9, 9);
    const Case cases[] = {
        {{0, 0, 2, 2}, {2, 0, 2, 2}, true, {2, 0, 0, 2}},   // touching
        {{0, 0, 4, 4}, {1, 2, 5, 5}, true, {1, 2, 3, 2}},
        {{0, 0, 2, 2}, {3, 0, 1, 1}, false, {0, 0, 0, 0}},  // apart: zeroed
        {{0, 0, 0, 0}, {0, 0, 5, 5}, false, marker},        // empty input: untouched
        {{0, 0, 5, 5}, {1, 1, 0, 0}, false, marker},
    };
    for (const Case& c : cases)
    {
        qCIntRect out = marker;
        EXPECT_EQ(qCIntRect::Intersect(out, c.a, c.b), c.hit);
        EXPECT_EQ(out, c.expected);

        // Starts with the marker's values so that the width check also covers the untouched cases,
        // where 9 must survive.
        qCFloatRect fa, fb, fout(9, 9, 9, 9);
        fa = qCFloatRect(float(c.a.m_i2TopLeft.m_iX), float(c.a.m_i2TopLeft.m_iY), float(c.a.m_i2Size.m_iX), float(c.a.m_i2Size.m_iY));
        fb = qCFloatRect(float(c.b.m_i2TopLeft.m_iX), float(c.b.m_i2TopLeft.m_iY), float(c.b.m_i2Size.m_iX), float(c.b.m_i2Size.m_iY));
        EXPECT_EQ(qCFloatRect::Intersect(fout, fa, fb), c.hit);
        EXPECT_EQ(fout.m_v2Size.m_fX, float(c.expected.m_i2Size.m_iX));
    }
    // Unsigned: a rectangle at 4e9 lies right of one at 0.
    qCUIntRect u(1, 1, 1, 1);
    EXPECT_FALSE(qCUIntRect::Intersect(u, qCUIntRect(4000000000u, 0, 5, 5), qCUIntRect(0, 0, 5, 5)));
    EXPECT_EQ(u, qCUIntRect());
}

TEST(Rect, IntegerOperations)
{
    qCIntRect r;
    // Halfway gives 0.5 for the corner and 10.5 for the size; dropping the fractions returns the
    // first rectangle.
    qCIntRect::Lerp(r, qCIntRect(0, 0, 10, 10), qCIntRect(1, 1, 11, 11), 0.5f);
    EXPECT_EQ(r, qCIntRect(0, 0, 10, 10)); // truncation

    r = qCIntRect(0, 0, 10, 10);
    r.AddPoint(qCInt2(-5, 3));
    // The right edge stays at 10 while the left moves to -5, hence width 15. Growing has to adjust
    // the size along with the corner.
    EXPECT_EQ(r, qCIntRect(-5, 0, 15, 10));
    r.Add(qCIntRect(20, -2, 1, 1)); // union without the empty rule
    EXPECT_EQ(r, qCIntRect(-5, -2, 26, 12));
    r.Inset10();
    // Each side moves in by 10, so a size shrinks by 20: 26 becomes 6 and 12 becomes -8. Negative
    // sizes are kept, not clamped.
    EXPECT_EQ(r, qCIntRect(5, 8, 6, -8));
    r.Inflate(2, -1);
    // The corner moves by the amount and the size by twice its opposite: x 5 - 2 = 3, width 6 + 4
    // = 10; y 8 + 1 = 9, height -8 - 2 = -10.
    EXPECT_EQ(r, qCIntRect(3, 9, 10, -10));

    r.FromFloatRect(qCFloatRect(-1.5f, 2.5f, 3.9f, -0.2f));
    EXPECT_EQ(r, qCIntRect(-1, 2, 3, 0));

    // Unsigned rectangles convert and lerp as signed values.
    qCUIntRect u;
    u.FromFloatRect(qCFloatRect(-1.5f, 2.5f, 3.9f, 0.0f));
    EXPECT_EQ(u, qCUIntRect(0xFFFFFFFFu, 2, 3, 0));
    // 0xFFFFFFF6 is -10 as a signed value, so halfway to 10 is 0. Blending the unsigned values
    // would give about 2^31.
    qCUIntRect::Lerp(u, qCUIntRect(0xFFFFFFF6u, 0, 0, 0), qCUIntRect(10, 0, 0, 0), 0.5f);
    EXPECT_EQ(u.m_u2TopLeft.m_uX, 0u);

    // Edges wrap as 32-bit values instead of overflowing.
    EXPECT_EQ(qCIntRect(std::numeric_limits<i32>::max(), 0, 1, 0).GetRight(), std::numeric_limits<i32>::min());
}

TEST(Rect, FloatRect)
{
    qCFloatRect r(10, 20, 5, 5);
    EXPECT_EQ(r.GetBottomRight(), qCVec2(15, 25));
    // The top-left corner stays and the size is recomputed: 12 - 10 = 2 and 30 - 20 = 10.
    r.Ui_SetBootomRight(qCVec2(12, 30));
    EXPECT_EQ(r, qCFloatRect(10, 20, 2, 10));
    EXPECT_TRUE(r.Contains(qCVec2(11, 25)));
    EXPECT_FALSE(r.Contains(qCVec2(10, 25))); // edge is outside
    EXPECT_FALSE(qCFloatRect(0, 0, 0, 1).IsEmpty());
    EXPECT_TRUE(qCFloatRect(3, 4, 0, 0).IsEmpty());
    r.Inflate(1.0f);
    EXPECT_EQ(r, qCFloatRect(9, 19, 4, 12));
    qCFloatRect::Lerp(r, qCFloatRect(0, 0, 2, 2), qCFloatRect(2, 4, 6, 8), 0.5f);
    EXPECT_EQ(r, qCFloatRect(1, 2, 4, 5));
}

// The extent is the full size, not half of it. Setting the extent keeps the centre and setting the
// centre keeps the extent: centre (2, 1) with extent 6 gives x from -1 to 5.
TEST(Box2, CentreAndExtentProperties)
{
    qCBox2 b(qCVec2(0, 0), qCVec2(4, 2));
    EXPECT_EQ(b.GetCenter(), qCVec2(2, 1));
    EXPECT_EQ(b.GetExtent(), qCVec2(4, 2));
    b.SetExtent(qCVec2(6, 2));
    EXPECT_EQ(b, qCBox2(qCVec2(-1, 0), qCVec2(5, 2)));
    b.SetCenter(qCVec2(0, 0));
    EXPECT_EQ(b, qCBox2(qCVec2(-3, -1), qCVec2(3, 1)));
    b.SetCenterX(1.0f);
    b.SetExtentY(4.0f);
    EXPECT_EQ(b, qCBox2(qCVec2(-2, -2), qCVec2(4, 2)));
    // Around centre x = 1 the half extent is -1, which puts the minimum at 2 and the maximum at 0.
    b.SetExtentX(-2.0f); // accepted: min ends above max
    EXPECT_TRUE(b.IsInvalid());
    EXPECT_FALSE(b.IsValid());
}

TEST(Box2, TestsAndGrowth)
{
    qCBox2 b;
    EXPECT_TRUE(b.IsZero());
    // An all-zero box counts as unset, so the first circle replaces it; a plain union would have
    // kept the origin inside.
    b.AddCircle(qCVec2(5, 5), 1.0f);
    EXPECT_EQ(b, qCBox2(qCVec2(4, 4), qCVec2(6, 6)));
    b.AddCircle(qCVec2(0, 0), 1.0f);
    EXPECT_EQ(b, qCBox2(qCVec2(-1, -1), qCVec2(6, 6)));

    // Unlike qCFloatRect::Contains, which refuses a point on the left edge, the box includes these
    // edges.
    EXPECT_TRUE(b.Contains(qCVec2(6, -1)));            // edge inside
    EXPECT_TRUE(b.Intersects(qCBox2(qCVec2(6, 6), qCVec2(7, 7)))); // touching
    EXPECT_FALSE(b.Intersects(qCBox2(qCVec2(6.5f, 0), qCVec2(7, 1))));
    EXPECT_TRUE(b.Contains(qCBox2(qCVec2(-1, 0), qCVec2(6, 1))));
    EXPECT_FALSE(b.Contains(qCBox2(qCVec2(-2, 0), qCVec2(6, 1))));
    EXPECT_FALSE(qCBox2(qCVec2(0, 0), qCVec2(0, 1)).IsValid());

    qCBox2 nan(qCVec2(std::numeric_limits<f32>::quiet_NaN(), 0), qCVec2(0, 0));
    EXPECT_FALSE(nan.IsZero());
    // The second argument is a half size, in contrast to SetExtent: 1 - 0.5 to 1 + 0.5.
    b.SetFromCenter(qCVec2(1, 2), 0.5f);
    EXPECT_EQ(b, qCBox2(qCVec2(0.5f, 1.5f), qCVec2(1.5f, 2.5f)));
}

TEST(Box2, EmptyFormMaxCornerAndCircleOverlap)
{
    qCBox2 b(qCVec2(1, 2), qCVec2(3, 4));
    b.MakeEmpty();
    EXPECT_EQ(b.m_v2Min, qCVec2(FLT_MAX, FLT_MAX));
    EXPECT_EQ(b.m_v2Max, qCVec2(-FLT_MAX, -FLT_MAX));
    // In f32 both 1e30 squared and the squared distance to FLT_MAX overflow to infinity, so
    // comparing squares alone would report a hit here.
    EXPECT_FALSE(b.CircleIntersectsRect(qCVec2(0, 0), 1e30f)); // nothing meets the empty box

    b = qCBox2(qCVec2(0, 0), qCVec2(4, 2));
    b.SetMax(qCVec2(7, 8));
    EXPECT_EQ(b, qCBox2(qCVec2(0, 0), qCVec2(7, 8)));

    // What counts is the distance to the nearest point of the box. From (5, 3) that is the corner
    // (4, 2), squared distance 2: radius 1.5 reaches it (2.25), radius 1.2 does not (1.44).
    const qCBox2 r(qCVec2(0, 0), qCVec2(4, 2));
    const struct
    {
        qCVec2 centre;
        f32 radius;
        bool meets;
    } cases[] = {
        {{2, 1}, 0.0f, true},    // centre inside
        {{5, 1}, 1.0f, true},    // touching the right edge
        {{5, 1}, 0.99f, false},  // just short of it
        {{5, 3}, 1.5f, true},    // beyond the corner, distance sqrt 2
        {{5, 3}, 1.2f, false},   // both axis distances within the radius, the corner not
        {{-3, 1}, 2.0f, false},  // left, three away
        {{2, -2.5f}, 2.5f, true} // below, touching
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.CircleIntersectsRect(c.centre, c.radius), c.meets) << c.centre.m_fX << ", " << c.centre.m_fY;
}

TEST(Box2, CornerRegions)
{
    const qCBox2 b(qCVec2(0, 0), qCVec2(10, 10));
    struct Case
    {
        f32 x, y;
        // Bit 1 is set on the low x side and bit 0 on the low y side, so (-1, 11) gives 2. The
        // value 4 means that at least one axis lies between the edges.
        u32 region;
    };
    const Case cases[] = {
        {-1, -1, 3}, {-1, 11, 2}, {11, -1, 1}, {11, 11, 0}, {-1, 5, 4}, {5, -1, 4}, {5, 5, 4},
        {0, 0, 3},   // the minimum edges belong to the outside region
        {10, 11, 4}, // x on the maximum edge is not beyond it
        {11, 10, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.GetCornerRegion(qCVec2(c.x, c.y)), c.region) << c.x << "," << c.y;

    // The maximum edges are accepted (corner 1 at y = 10, corner 2 at x = 10) and the minimum
    // edges refused (corner 0 at x = 0, corner 2 at y = 0), matching the half-open edges of
    // GetCornerRegion.
    EXPECT_TRUE(b.IsInsideCorner(0, qCVec2(0.5f, 0.5f)));
    EXPECT_FALSE(b.IsInsideCorner(0, qCVec2(0, 5)));
    EXPECT_TRUE(b.IsInsideCorner(1, qCVec2(5, 10)));
    EXPECT_FALSE(b.IsInsideCorner(1, qCVec2(5, 10.5f)));
    EXPECT_TRUE(b.IsInsideCorner(2, qCVec2(10, 0.5f)));
    EXPECT_FALSE(b.IsInsideCorner(2, qCVec2(10, 0)));
    EXPECT_TRUE(b.IsInsideCorner(3, qCVec2(10, 10)));
    EXPECT_FALSE(b.IsInsideCorner(7, qCVec2(10.5f, 10)));
}

TEST(Box2, RectOverlapsTriangle)
{
    const qCBox2 unit(qCVec2(0, 0), qCVec2(1, 1));
    struct Case
    {
        const char* what;
        qCVec2 a, b, c;
        bool overlaps;
    };
    // Overlapping bounding boxes are not enough. The long edge lies on x + y = 2.5 while the unit
    // box reaches only 1 + 1 = 2, so that edge separates them; at x + y = 2 it touches. Repeated
    // vertices give zero-length edges, which must not count as separating.
    const Case cases[] = {
        {"inside", {0.2f, 0.2f}, {0.8f, 0.2f}, {0.5f, 0.8f}, true},
        {"around the rectangle", {-5, -5}, {5, -5}, {0, 5}, true},
        {"boxes apart", {2, 2}, {3, 2}, {2, 3}, false},
        {"boxes meet, the long edge separates", {2.5f, 0}, {0, 2.5f}, {2.5f, 2.5f}, false},
        {"the same, wound the other way", {0, 2.5f}, {2.5f, 0}, {2.5f, 2.5f}, false},
        {"the long edge touches a corner", {2, 0}, {0, 2}, {2, 2}, true},
        {"a segment across", {-1, 0.5f}, {2, 0.5f}, {-1, 0.5f}, true},
        {"a segment beside a corner", {3, -0.5f}, {-0.5f, 3}, {3, -0.5f}, false},
        {"a point inside", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RectOverlapsTriangle(unit, c.a, c.b, c.c), c.overlaps) << c.what;
}

TEST(Rect, PlacementTables)
{
    EXPECT_STREQ(GetGfxExpandEntry(3).m_pszName, "Max Multilines");
    EXPECT_STREQ(GetGfxExpandEntry(4).m_pszName, "Both");
    EXPECT_STREQ(GetGfxAlignEntryH(0).m_pszName, "Left");
    EXPECT_STREQ(GetGfxAlignEntryH(2).m_pszName, "Right");
    EXPECT_STREQ(GetGfxAlignEntryV(1).m_pszName, "Center");
    EXPECT_STREQ(GetGfxAlignEntryV(2).m_pszName, "Bottom");
    EXPECT_EQ(GetGfxAlignFactor(1), 0.5f);
    EXPECT_EQ(GetGfxAlignFactor(2), 1.0f);
    // Values outside the tables get defined answers.
    EXPECT_STREQ(GetGfxExpandEntry(5).m_pszName, "");
    // The largest u32 is what -1 becomes when passed as an index, so the bounds check has to cover
    // it.
    EXPECT_STREQ(GetGfxAlignEntryV(0xFFFFFFFFu).m_pszName, "");
    EXPECT_EQ(GetGfxAlignFactor(3), 0.0f);
}

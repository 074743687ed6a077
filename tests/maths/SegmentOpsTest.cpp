#include "maths/Earcut.h"
#include "maths/Scalar.h"
#include "maths/SegmentOps.h"
#include "maths/SmallTypes.h"
#include "MathsTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

namespace
{
qCTVector<qCVec2> Ring(std::initializer_list<qCVec2> points)
{
    qCTVector<qCVec2> ring;
    for (const qCVec2& p : points)
        ring.Append(p);
    return ring;
}

// Twice the summed absolute areas of the triangles.
f64 TriangleArea(const qCTVector<u32>& indices, const std::vector<qCVec2>& all)
{
    f64 sum = 0.0;
    for (u32 i = 0; i + 2 < indices.GetCount(); i += 3)
    {
        const qCVec2 &a = all[indices[i]], &b = all[indices[i + 1]], &c = all[indices[i + 2]];
        sum += std::fabs(f64(b.m_fX - a.m_fX) * (c.m_fY - a.m_fY) - f64(c.m_fX - a.m_fX) * (b.m_fY - a.m_fY));
    }
    return sum / 2.0;
}
} // namespace

TEST(SegmentOps, ClosestPointsOfSegments)
{
    f32 d = -1.0f;
    qCVec3 p(9, 9, 9), q(9, 9, 9);
    EXPECT_FALSE(ClosestPointsOfSegments({0, 0, 0}, {0.001f, 0, 0}, {0, 1, 0}, {1, 1, 0}, &d, &p, &q));
    EXPECT_EQ(d, -1.0f);
    ExpectVec3Eq({9, 9, 9}, p);

    // Collinear and overlapping: false, both points zero, the lines' distance.
    EXPECT_FALSE(ClosestPointsOfSegments({0, 0, 0}, {4, 0, 0}, {2, 0, 0}, {6, 0, 0}, &d, &p, &q));
    ExpectVec3Eq({0, 0, 0}, p);
    ExpectVec3Eq({0, 0, 0}, q);
    EXPECT_EQ(d, 0.0f);
    // One after the other on the same line: the facing ends.
    ASSERT_TRUE(ClosestPointsOfSegments({0, 0, 0}, {4, 0, 0}, {9, 0, 0}, {6, 0, 0}, &d, &p, &q));
    ExpectVec3Eq({4, 0, 0}, p);
    ExpectVec3Eq({6, 0, 0}, q);
    EXPECT_EQ(d, 2.0f);
    ASSERT_TRUE(ClosestPointsOfSegments({0, 0, 0}, {4, 0, 0}, {-3, 1, 0}, {-1, 1, 0}, &d, &p, &q));
    ExpectVec3Eq({0, 0, 0}, p);
    ExpectVec3Eq({-1, 1, 0}, q);

    // Crossing skew segments, and ones whose closest line points lie past an end.
    ASSERT_TRUE(ClosestPointsOfSegments({-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, &d, &p, &q));
    ExpectNear({0, 0, 0}, p);
    ExpectNear({0, 0, 2}, q);
    EXPECT_NEAR(d, 2.0f, 1e-6f);
    ASSERT_TRUE(ClosestPointsOfSegments({0, 0, 0}, {1, 0, 0}, {3, -1, 1}, {3, 1, 1}, &d, &p, &q));
    ExpectNear({1, 0, 0}, p);
    ExpectNear({3, 0, 1}, q);
    ASSERT_TRUE(ClosestPointsOfSegments({0, 0, 0}, {1, 0, 0}, {3, 2, 0}, {5, 4, 0}, &d, &p, &q));
    ExpectNear({1, 0, 0}, p);
    ExpectNear({3, 2, 0}, q);
}

TEST(SegmentOps, Crossings2dAndAngles)
{
    const f32 a[2] = {0, 0}, b[2] = {2, 0}, c[2] = {2, 0}, d[2] = {2, 5};
    f32 out[2] = {9, 9};
    ASSERT_TRUE(FindSegmentCrossing2d(a, b, c, d, out)); // end to end
    EXPECT_FLOAT_EQ(out[0], 2.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    const f32 e[2] = {0, 1}, f[2] = {2, 1};
    out[0] = 9;
    EXPECT_FALSE(FindSegmentCrossing2d(a, b, e, f, out)); // parallel
    EXPECT_EQ(out[0], 9.0f);
    const f32 g[2] = {1, -1}, h[2] = {1, 1};
    ASSERT_TRUE(FindSegmentCrossing2d(a, b, g, h, out));
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    const f32 i[2] = {3, -1}, j[2] = {3, 1};
    EXPECT_FALSE(FindSegmentCrossing2d(a, b, i, j, out));

    EXPECT_FLOAT_EQ(AngleBetween2d(1, 0, 0, 1), kHalfPi);
    EXPECT_FLOAT_EQ(AngleBetween2d(0, 1, 1, 0), -kHalfPi);
    EXPECT_NEAR(AngleBetween2d(1, 0, -1, -0.0001f), -kPi, 1e-3f);
    EXPECT_FLOAT_EQ(AngleBetween2d(0, -1, 0, 1), kPi); // exactly pi stays
}

TEST(SegmentOps, TriangulatePolygonReversesTheWinding)
{
    const qCTVector<qCVec2> square = Ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    qCTVector<qSTriangle> out;
    out.AppendDefault()->m_auIndex[0] = 99; // kept: out is not cleared
    TriangulatePolygon(square, &out);
    ASSERT_EQ(out.GetCount(), 3u);
    EXPECT_EQ(out[0].m_auIndex[0], 99u);

    qCTVector<qCTVector<qCVec2>> rings;
    *rings.AppendDefault() = square;
    const qCTVector<u32> raw = TriangulateRings(rings);
    ASSERT_EQ(raw.GetCount(), 6u);
    for (u32 t = 0; t < 2; ++t)
        for (u32 k = 0; k < 3; ++k)
        {
            EXPECT_EQ(out[1 + t].m_auIndex[k], raw[3 * t + 2 - k]);
            EXPECT_LT(out[1 + t].m_auIndex[k], 4u);
        }
}

TEST(SegmentOps, TriangulatorCoversOutlinesWithHoles)
{
    // A 4 x 4 square with a 2 x 2 hole: 12 units of area in 8 triangles.
    const qCTVector<qCVec2> outline = Ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const qCTVector<qCVec2> hole = Ring({{1, 1}, {1, 3}, {3, 3}, {3, 1}});
    qCTVector<qCTVector<qCVec2>> rings;
    *rings.AppendDefault() = outline;
    *rings.AppendDefault() = hole;
    const qCTVector<u32> indices = TriangulateRings(rings);
    std::vector<qCVec2> all(outline.begin(), outline.end());
    all.insert(all.end(), hole.begin(), hole.end());
    EXPECT_EQ(indices.GetCount(), 8u * 3u);
    EXPECT_NEAR(TriangleArea(indices, all), 12.0, 1e-9);

    // A concave comb of more than 80 points takes the hashed ear search; the area must add up.
    qCTVector<qCVec2> comb;
    std::vector<qCVec2> combPoints;
    for (u32 k = 0; k < 30; ++k)
    {
        comb.Append({f32(2 * k), 0});
        comb.Append({f32(2 * k) + 1, 0});
        comb.Append({f32(2 * k) + 1, -5});
    }
    comb.Append({60, -10});
    comb.Append({0, -10});
    for (const qCVec2& p : comb)
        combPoints.push_back(p);
    qCTVector<qCTVector<qCVec2>> combRings;
    *combRings.AppendDefault() = comb;
    const qCTVector<u32> combIndices = TriangulateRings(combRings);
    EXPECT_EQ(combIndices.GetCount(), (comb.GetCount() - 2) * 3);
    // Each tooth: 1 x 5 rectangle plus a triangle of area 2.5 between teeth, over a 60 x 5 base.
    f64 expected = 0.0;
    for (u32 i = 0, j = comb.GetCount() - 1; i < comb.GetCount(); j = i++)
        expected += f64(comb[j].m_fX) * comb[i].m_fY - f64(comb[i].m_fX) * comb[j].m_fY;
    EXPECT_NEAR(TriangleArea(combIndices, combPoints), std::fabs(expected) / 2.0, 1e-6);
}

TEST(SegmentOps, TriangulatorRefusesDegenerateInput)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const qCTVector<qCVec2> cases[] = {
        Ring({}),
        Ring({{0, 0}, {1, 1}}),
        Ring({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), // collinear
        Ring({{0, 0}, {0, 0}, {0, 0}}),         // one point thrice
        Ring({{0, 0}, {1, 0}, {nan, 1}, {0, 1}}),
    };
    for (const qCTVector<qCVec2>& c : cases)
    {
        qCTVector<qCTVector<qCVec2>> rings;
        *rings.AppendDefault() = c;
        EXPECT_EQ(TriangulateRings(rings).GetCount(), 0u) << c.GetCount();
    }
    EXPECT_EQ(TriangulateRings(qCTVector<qCTVector<qCVec2>>()).GetCount(), 0u);
    // A self-intersecting bow tie still gives triangles inside its bounds and terminates.
    qCTVector<qCTVector<qCVec2>> bowTie;
    *bowTie.AppendDefault() = Ring({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    const qCTVector<u32> tie = TriangulateRings(bowTie);
    for (u32 i : tie)
        EXPECT_LT(i, 4u);
}

// Random rings (self-intersecting, repeated and collinear points, holes outside the outline, more
// than 80 points) must end with whole triangles naming existing vertices.
TEST(SegmentOps, TriangulatorSurvivesRandomRings)
{
    u32 seed = 12345;
    const auto next = [&seed](u32 n) {
        seed = seed * 214013u + 2531011u;
        return ((seed >> 16) & 0x7FFFu) % n;
    };
    for (u32 round = 0; round < 300; ++round)
    {
        qCTVector<qCTVector<qCVec2>> rings;
        const u32 ringCount = 1 + next(3);
        u32 total = 0;
        for (u32 r = 0; r < ringCount; ++r)
        {
            qCTVector<qCVec2>* ring = rings.AppendDefault();
            const u32 n = next(round % 4 == 0 ? 120 : 12);
            for (u32 i = 0; i < n; ++i)
            {
                // A coarse grid makes repeats and collinear runs common.
                ring->Append({f32(next(8)) - (r ? 0.0f : 2.0f), f32(next(8)) - (r ? 0.0f : 2.0f)});
            }
            total += n;
        }
        const qCTVector<u32> indices = TriangulateRings(rings);
        ASSERT_EQ(indices.GetCount() % 3, 0u) << round;
        for (u32 i : indices)
            ASSERT_LT(i, total) << round;
    }
}

// Found by fuzzing: a sliver outline of tiny and subnormal coordinates with a hole reaching far
// outside it. Filtering after the hole's bridge ran round the whole ring and unlinked the bridge
// node, and the next filter, started from it, never came back (a hang).
TEST(SegmentOps, TriangulatorFiltersFromALinkedNodeAfterBridging)
{
    const auto f = [](u32 bits) { return std::bit_cast<f32>(bits); };
    qCTVector<qCTVector<qCVec2>> rings;
    *rings.AppendDefault() = Ring({{0, 0}, {f(0x20000000u), f(0x800u)}, {f(0x40100u), 0}, {0, 0}});
    rings.AppendDefault();
    *rings.AppendDefault() = Ring({{f(0x800u), 0}, {8.0f, f(0x412000B8u)}, {f(0xFB00u), 0}});
    const qCTVector<u32> indices = TriangulateRings(rings);
    EXPECT_EQ(indices.GetCount() % 3, 0u);
    for (u32 i : indices)
        EXPECT_LT(i, 7u);
}

#include "maths/Earcut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
struct STriPoint
{
    float x = 0.0f;
    float y = 0.0f;
};
using TriRing = std::vector<STriPoint>;
using TriPolygon = std::vector<TriRing>;

std::vector<uint32_t> TriTriangulate(const TriPolygon& polygon)
{
    EarcutPolygon rings;
    for (const TriRing& ring : polygon)
    {
        EarcutRing& to = *rings.Append(EarcutRing());
        for (const STriPoint& p : ring)
            to.Append(qCVec2(p.x, p.y));
    }
    const qCTVector<u32> indices = earcut(rings);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

std::vector<STriPoint> TriAllPoints(const TriPolygon& polygon)
{
    std::vector<STriPoint> all;
    for (const TriRing& ring : polygon)
        all.insert(all.end(), ring.begin(), ring.end());
    return all;
}

// Signed area in the triangulator's own convention: negative runs counter-clockwise, y up.
double TriWorkingArea(const STriPoint& p, const STriPoint& q, const STriPoint& r)
{
    return (double(q.y) - p.y) * (double(r.x) - q.x) - (double(q.x) - p.x) * (double(r.y) - q.y);
}

double TriRingArea(const TriRing& ring)
{
    double sum = 0.0;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += double(ring[j].x) * ring[i].y - double(ring[i].x) * ring[j].y;
    return std::fabs(sum) / 2.0;
}

// Sum of the triangles' areas; every index must name a point.
double TriTriangleArea(const std::vector<uint32_t>& indices, const TriPolygon& polygon)
{
    const std::vector<STriPoint> all = TriAllPoints(polygon);
    EXPECT_EQ(indices.size() % 3, 0u);
    double sum = 0.0;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_LT(indices[i + k], all.size());
        if (indices[i] < all.size() && indices[i + 1] < all.size() && indices[i + 2] < all.size())
            sum += std::fabs(TriWorkingArea(all[indices[i]], all[indices[i + 1]], all[indices[i + 2]])) / 2.0;
    }
    return sum;
}

TriRing TriSquare(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}
} // namespace

TEST(Earcut, SmallAndDegenerateRings)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        const char* name;
        TriPolygon polygon;
        size_t triangles;
    };
    const SCase cases[] = {
        {"no rings", {}, 0},
        {"empty outline", {{}}, 0},
        {"two points", {{{0, 0}, {1, 0}}}, 0},
        {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}, 1},
        {"triangle with two equal points", {{{0, 0}, {1, 0}, {1, 0}}}, 0},
        {"closing point repeated", {{{0, 0}, {1, 0}, {0, 1}, {0, 0}}}, 1},
        {"collinear", {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, 0},
        {"square with square hole", {TriSquare(0, 0, 4, 4), TriSquare(1, 1, 3, 3)}, 8},
        {"square with empty hole", {TriSquare(0, 0, 4, 4), {}}, 2},
        {"NaN", {{{0, 0}, {1, 0}, {nan, 1}, {0, 1}}}, 0},
        {"infinity in a hole", {TriSquare(0, 0, 4, 4), {{1, 1}, {inf, 1}, {1, 2}}}, 0},
    };
    for (const SCase& c : cases)
    {
        const std::vector<uint32_t> indices = TriTriangulate(c.polygon);
        EXPECT_EQ(indices.size(), 3 * c.triangles) << c.name;
        TriTriangleArea(indices, c.polygon);
    }
}

TEST(Earcut, SquareWithHoleUsesEveryVertexAndCoversTheArea)
{
    const TriPolygon polygon = {TriSquare(0, 0, 4, 4), TriSquare(1, 1, 3, 3)};
    const std::vector<uint32_t> indices = TriTriangulate(polygon);
    std::vector<bool> used(8, false);
    for (uint32_t i : indices)
        used[i] = true;
    for (size_t v = 0; v < used.size(); ++v)
        EXPECT_TRUE(used[v]) << v;
    EXPECT_DOUBLE_EQ(TriTriangleArea(indices, polygon), 12.0);
}

TEST(Earcut, OutlineWindingDoesNotChangeTriangleOrientation)
{
    // A concave arrow: ears are clipped, no repair needed.
    TriRing ring = {{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}};
    for (int flip = 0; flip < 2; ++flip)
    {
        const TriPolygon polygon = {ring};
        const std::vector<uint32_t> indices = TriTriangulate(polygon);
        ASSERT_EQ(indices.size(), 9u);
        for (size_t i = 0; i < indices.size(); i += 3)
            EXPECT_LT(TriWorkingArea(ring[indices[i]], ring[indices[i + 1]], ring[indices[i + 2]]), 0.0) << flip;
        EXPECT_DOUBLE_EQ(TriTriangleArea(indices, polygon), TriRingArea(ring));
        std::reverse(ring.begin(), ring.end());
    }
}

TEST(Earcut, HolesTouchingTheOutline)
{
    // A one-point hole becomes a vertex of the triangulation.
    {
        const TriPolygon polygon = {TriSquare(0, 0, 4, 4), {{2, 2}}};
        const std::vector<uint32_t> indices = TriTriangulate(polygon);
        EXPECT_EQ(indices.size(), 4u * 3u);
        EXPECT_NE(std::find(indices.begin(), indices.end(), 4u), indices.end());
        EXPECT_DOUBLE_EQ(TriTriangleArea(indices, polygon), 16.0);
    }
    // A hole whose leftmost point is a (reflex) vertex of the outline is bridged there.
    {
        const TriPolygon polygon = {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}}, {{1, 2}, {3, 1}, {3, 3}}};
        const std::vector<uint32_t> indices = TriTriangulate(polygon);
        EXPECT_DOUBLE_EQ(TriTriangleArea(indices, polygon), 14.0 - 2.0);
    }
    // Two holes with the same leftmost x: both are bridged, and the result repeats.
    {
        const TriPolygon polygon = {TriSquare(0, 0, 10, 10), TriSquare(2, 6, 4, 8), TriSquare(2, 2, 4, 4)};
        const std::vector<uint32_t> indices = TriTriangulate(polygon);
        EXPECT_DOUBLE_EQ(TriTriangleArea(indices, polygon), 100.0 - 8.0);
        EXPECT_EQ(TriTriangulate(polygon), indices);
    }
}

// Random star-shaped outlines (simple by construction) around the 80-point threshold of the keyed
// ear search, some with square holes inside the inner radius: the triangles must tile the area.
TEST(Earcut, RandomSimplePolygonsAreTiled)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const size_t sizes[] = {3, 5, 17, 79, 80, 81, 200, 1000};
    for (size_t n : sizes)
    {
        for (int holes = 0; holes < (n >= 17 ? 3 : 1); ++holes)
        {
            TriPolygon polygon(1);
            for (size_t i = 0; i < n; ++i)
            {
                const double angle = 2.0 * M_PI * (double(i) + 0.8 * unit(random)) / double(n);
                const double radius = 5.0 + 5.0 * unit(random);
                polygon[0].push_back({float(radius * std::cos(angle)), float(radius * std::sin(angle))});
            }
            // Squares of side 1 inside a radius of 5, not level with each other (no collinear bridges).
            for (int h = 0; h < holes; ++h)
                polygon.push_back(TriSquare(-3.0f + 2.0f * float(h), -0.5f + 0.3f * float(h), -2.0f + 2.0f * float(h), 0.5f + 0.3f * float(h)));
            double expected = TriRingArea(polygon[0]);
            for (size_t r = 1; r < polygon.size(); ++r)
                expected -= TriRingArea(polygon[r]);
            const std::vector<uint32_t> indices = TriTriangulate(polygon);
            EXPECT_EQ(indices.size(), 3 * (n - 2 + 6 * size_t(holes))) << n << " " << holes;
            EXPECT_NEAR(TriTriangleArea(indices, polygon), expected, 1e-9 * expected) << n << " " << holes;
        }
    }
}

// Inputs that once hung or faulted: the triangulation ends with whole triangles naming existing
// vertices.
TEST(Earcut, SelfTouchingRingsEnd)
{
    const TriPolygon cases[] = {
        // Bridging collapses the outline to a lone node that a later hole starts from.
        {{{-4, -4}, {0, -4}, {-4, -4}, {8, -2}, {-4, -4}, {6, 0}, {-4, -4}, {3, 8}},
         {{-4, -4}, {-4, -4}, {-4, -4}, {7, 8}},
         {{0, -1}, {-1, 1}, {0, 0}, {-4, 8}, {4, -4}, {-4, -4}, {7, 8}, {7, 8}, {7, 8}, {7, 8}, {7, 9}, {7, 8}, {7, 0},
          {-2, 8}, {3, -4}}},
    };
    for (const TriPolygon& polygon : cases)
        TriTriangleArea(TriTriangulate(polygon), polygon);
}

TEST(Earcut, RingsAreLinkedInTheAskedWindingAndNumberedOnFromTheLast)
{
    const auto ring = [](std::initializer_list<qCVec2> points) {
        EarcutRing r;
        for (const qCVec2& p : points)
            r.Append(p);
        return r;
    };
    // Winding sum 32 (> 0): clockwise links in ring order, the other way in reverse.
    const EarcutRing square = ring({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    Earcut triangulator;
    const EarcutNode* inOrder = triangulator.BuildRing(square, true);
    ASSERT_TRUE(inOrder);
    EXPECT_EQ(inOrder->m_uIndex, 3u);
    EXPECT_EQ(inOrder->m_pNext->m_uIndex, 0u);
    EXPECT_EQ(inOrder->m_pNext->m_pNext->m_uIndex, 1u);
    EXPECT_EQ(inOrder->m_dX, 0.0);
    EXPECT_EQ(inOrder->m_dY, 4.0);
    const EarcutNode* reversed = triangulator.BuildRing(square, false);
    EXPECT_EQ(reversed->m_uIndex, 4u);
    EXPECT_EQ(reversed->m_pNext->m_uIndex, 7u);
    EXPECT_EQ(reversed->m_pPrev->m_uIndex, 5u);

    // A last point equal to the first is taken out; its next is the result.
    const EarcutNode* closed = triangulator.BuildRing(ring({{0, 0}, {1, 0}, {0, 1}, {0, 0}}), true);
    EXPECT_EQ(closed->m_uIndex, 8u);
    EXPECT_EQ(closed->m_pPrev->m_uIndex, 10u);
    EXPECT_EQ(closed->m_pPrev->m_pPrev->m_pPrev, closed);
    EXPECT_EQ(triangulator.BuildRing(EarcutRing(), true), nullptr);
}

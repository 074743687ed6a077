/*
 * Checks the convex hull builder in single and double precision, from the tetrahedron it starts
 * with to the finished triangle list and half-edge mesh. Random clouds are judged by geometry,
 * through one helper that tests closedness, convexity and facing, while degenerate clouds are
 * compared with exact indices. Most tests reuse one builder for several hulls, so they also depend
 * on a run leaving nothing behind for the next. The flag passed as keep decides whether a hull
 * views the caller's points under their own indices or holds a compact vertex buffer of its own;
 * in the first case the points must outlive the hull.
 */
#include "partitioning/hull/QuickHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace
{
template <typename T>
using Points = std::vector<HullVec3<T>>;

template <typename T>
HullVec3<T> V(double x, double y, double z)
{
    return {T(x), T(y), T(z)};
}

// Gives repeatable points on the unit sphere, or filling the unit ball, for a given seed.
template <typename T>
Points<T> Cloud(size_t n, bool onSphere, uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Points<T> points;
    for (size_t i = 0; i < n; ++i)
    {
        // Three independent normal values form a vector with no preferred direction, so dividing
        // by its length spreads the points evenly over the sphere.
        const double x = normal(random), y = normal(random), z = normal(random);
        const double length = std::sqrt(x * x + y * y + z * z);
        // Volume grows with the cube of the radius, so the cube root of a uniform value fills the
        // ball evenly instead of crowding the centre.
        const double r = onSphere ? 1.0 : std::cbrt(unit(random));
        points.push_back(V<T>(x / length * r, y / length * r, z / length * r));
    }
    return points;
}

// The tetrahedron a working mesh was started with: faces (b, c, a) and (c, d, a) give a to d.
template <typename T>
std::array<size_t, 4> Tetrahedron(const WorkingMesh<T>& mesh)
{
    // Holds only while faces 0 and 1 are still those of the starting tetrahedron. Face 0 yields b,
    // c and a in that order, hence slots 2, 0 and 1; d is the middle vertex of face 1.
    const std::array<size_t, 3> f0 = mesh.faceVertices(0), f1 = mesh.faceVertices(1);
    return {f0[2], f0[0], f0[1], f1[1]};
}

// Checks a triangle list as a closed convex surface around all the points: every directed edge
// meets its reverse exactly once, every point lies on the inner side of every triangle's plane
// (within epsilon relative to the cloud's scale), and the normals point away from the centre.
template <typename T>
void ExpectClosedConvexHull(const ConvexHull<T>& hull, const Points<T>& points, bool flipped, double epsilon)
{
    const PointView<T>& vertices = hull.getVertexBuffer();
    const std::vector<size_t>& indices = hull.getIndexBuffer();
    ASSERT_EQ(indices.size() % 3, 0u);
    // Four triangles are the fewest that can enclose a volume. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    ASSERT_GE(indices.size(), 12u);
    // Counts how often each directed edge is used; the edge's direction is part of the key.
    std::map<std::pair<size_t, size_t>, int> edges;
    double cx = 0, cy = 0, cz = 0;
    for (size_t i : indices)
    {
        ASSERT_LT(i, vertices.size());
        cx += vertices[i].x;
        cy += vertices[i].y;
        cz += vertices[i].z;
    }
    const double count = double(indices.size());
    // The mean of the triangle corners, weighted by how many triangles use them. It lies strictly
    // inside a hull that has volume, which is enough to tell inwards from outwards.
    const HullVec3<double> centre{cx / count, cy / count, cz / count};
    double scale = 0;
    for (const HullVec3<T>& p : points)
        scale = std::max({scale, std::fabs(double(p.x)), std::fabs(double(p.y)), std::fabs(double(p.z))});
    // The largest absolute coordinate in the cloud. It grows with the distance from the origin and
    // not just with the cloud's size, as rounding errors do.
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        size_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Undoes the flipped winding, so the same edge and facing checks serve both orientations.
        if (flipped)
            std::swap(b, c);
        ++edges[{a, b}];
        ++edges[{b, c}];
        ++edges[{c, a}];
        // The checks run in double even for float hulls, to keep their own rounding well below the
        // tolerance.
        const auto d = [&](size_t i) { return HullVec3<double>{vertices[i].x, vertices[i].y, vertices[i].z}; };
        const HullVec3<double> n = HullTriangleNormal(d(a), d(b), d(c));
        const double length = std::sqrt(n.squaredLength());
        // A triangle without area has no usable normal and would make the division below
        // meaningless.
        ASSERT_GT(length, 0.0);
        const HullPlane<double> plane(n, d(a));
        EXPECT_LT(plane.value(centre), 0.0) << "triangle " << t / 3 << " faces inwards";
        // The normal is not of unit length, so the plane value is divided by its length to give a
        // distance.
        for (const HullVec3<T>& p : points)
            ASSERT_LE(plane.value({p.x, p.y, p.z}) / length, epsilon * scale) << "triangle " << t / 3;
    }
    for (const auto& [edge, uses] : edges)
    {
        // One use per direction together with an existing reverse means exactly two triangles meet
        // at the edge, with matching winding. A hole would lack the reverse, and a doubled face
        // would count 2.
        EXPECT_EQ(uses, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u);
    }
}
} // namespace

template <typename T>
class ConvexHullTyped : public ::testing::Test
{
};
using HullPrecisions = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once for float and once for double.
TYPED_TEST_SUITE(ConvexHullTyped, HullPrecisions);

TYPED_TEST(ConvexHullTyped, DegenerateCloudsStartFromTheirTetrahedron)
{
    using T = TypeParam;
    struct SCase
    {
        const char* name;
        Points<T> points;
        // Expected point indices in the order a, b, c, d, as Tetrahedron returns them.
        std::array<size_t, 4> tetrahedron;
    };
    const HullVec3<T> p = V<T>(1, 2, 3);
    // With fewer than four points the last index is repeated: two points begin as 0, 1, 1, 1, and
    // the swap of the first two gives 1, 0, 1, 1. In the longer collinear case index 2 is passed
    // over because it repeats point 0, so the fourth vertex is 4. With two distinct values no
    // further point exists, and index 2 is used again.
    const SCase cases[] = {
        {"one point", {p}, {0, 0, 0, 0}},
        // The zero normal puts the fourth point on the positive side.
        {"two points", {p, V<T>(4, 5, 6)}, {1, 0, 1, 1}},
        // (1,0,0) lies on the positive side of the first three: the first two swap.
        {"four points", {V<T>(0, 0, 0), V<T>(0, 1, 0), V<T>(0, 0, 1), V<T>(1, 0, 0)}, {1, 0, 2, 3}},
        {"four points kept", {V<T>(0, 0, 0), V<T>(0, 1, 0), V<T>(0, 0, 1), V<T>(-1, 0, 0)}, {0, 1, 2, 3}},
        {"five copies", {p, p, p, p, p}, {0, 1, 2, 3}},
        // Extreme pair: max x (3) and min x (1); then the first points different from both.
        {"collinear", {V<T>(1, 1, 1), V<T>(-5, -5, -5), V<T>(1, 1, 1), V<T>(7, 7, 7), V<T>(2, 2, 2), V<T>(0, 0, 0)},
         {3, 1, 0, 4}},
        {"collinear, two distinct", {V<T>(0, 0, 0), V<T>(0, 0, 0), V<T>(2, 0, 0), V<T>(0, 0, 0), V<T>(2, 0, 0)},
         {2, 0, 2, 2}},
    };
    for (const SCase& c : cases)
    {
        QuickHull<T> builder;
        builder.buildHullMesh(PointView<T>(c.points), defaultHullEpsilon<T>());
        const WorkingMesh<T>& mesh = builder.getMesh();
        // None of these clouds has a point left to add, so the mesh still consists of the four
        // starting faces, which Tetrahedron needs.
        ASSERT_EQ(mesh.m_faces.size(), 4u) << c.name;
        EXPECT_EQ(Tetrahedron(mesh), c.tetrahedron) << c.name;
    }
    QuickHull<T> builder;
    // An empty cloud gets no starting tetrahedron at all.
    builder.buildHullMesh(PointView<T>(), defaultHullEpsilon<T>());
    EXPECT_TRUE(builder.getMesh().m_faces.empty());
}

TYPED_TEST(ConvexHullTyped, SmallResults)
{
    using T = TypeParam;
    QuickHull<T> builder;
    for (bool keep : {false, true})
    {
        const ConvexHull<T> none = builder.computeConvexHull(Points<T>(), false, keep);
        EXPECT_TRUE(none.getIndexBuffer().empty());
        EXPECT_EQ(none.getVertexBuffer().size(), 0u);
        // Without points the view is null in both modes, so callers must go by the size.
        EXPECT_EQ(none.getVertexBuffer().data(), nullptr);
    }
    const Points<T> one = {V<T>(1, 2, 3)};
    const ConvexHull<T> single = builder.computeConvexHull(one, false, false);
    // Four faces of three corners, all naming the single point; the equal corners are stored once.
    EXPECT_EQ(single.getIndexBuffer(), std::vector<size_t>(12, 0));
    ASSERT_EQ(single.getVertexBuffer().size(), 1u);
    EXPECT_EQ(single.getVertexBuffer()[0], one[0]);

    // A tetrahedron with points inside it and duplicated corners.
    const Points<T> points = {V<T>(0.1, 0.1, 0.1), V<T>(0, 0, 0),       V<T>(4, 0, 0),       V<T>(0.2, 0.3, 0.1),
                              V<T>(0, 4, 0),       V<T>(4, 0, 0),       V<T>(0, 0, 4),       V<T>(0, 0, 0)};
    // The corners are points 1, 2, 4 and 6. Points 5 and 7 repeat two of them, and 0 and 3 lie
    // inside.
    for (bool keep : {false, true})
    {
        const ConvexHull<T> hull = builder.computeConvexHull(points, false, keep);
        ASSERT_EQ(hull.getIndexBuffer().size(), 12u) << keep;
        std::set<size_t> used(hull.getIndexBuffer().begin(), hull.getIndexBuffer().end());
        if (keep)
        {
            // The hull views the input array itself, without copying it.
            EXPECT_EQ(hull.getVertexBuffer().data(), points.data());
            for (size_t i : used)
                EXPECT_TRUE(i == 1 || i == 2 || i == 4 || i == 6) << i;
        }
        else
        {
            EXPECT_EQ(hull.getVertexBuffer().size(), 4u);
            // Own vertices are numbered in order of first use.
            size_t next = 0;
            for (size_t i : hull.getIndexBuffer())
            {
                // An index may be at most one above the highest seen so far: 0, 1, 2, 0, 3 passes,
                // while 0, 2 fails.
                EXPECT_LE(i, next);
                next = std::max(next, i + 1);
            }
        }
        EXPECT_EQ(used.size(), 4u);
        ExpectClosedConvexHull(hull, points, false, 1e-6);
    }
}

TYPED_TEST(ConvexHullTyped, RandomCloudsGiveClosedConvexHulls)
{
    using T = TypeParam;
    QuickHull<T> builder;
    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        for (bool onSphere : {false, true})
        {
            // The clouds grow from 150 to 900 points, and each size has its own random sequence.
            Points<T> points = Cloud<T>(seed * 150, onSphere, seed);
            // Scaled and moved away from the origin, with some exact duplicates.
            for (HullVec3<T>& p : points)
                p = V<T>(p.x * 50.0 + 200.0, p.y * 50.0, p.z * 50.0 - 30.0);
            // The highest index copied is 19 * 7 = 133, which exists even in the smallest cloud of
            // 150 points.
            for (size_t i = 0; i < 20; ++i)
                points.push_back(points[i * 7]);
            const ConvexHull<T> hull = builder.computeConvexHull(points, false, false);
            // Twice the builder's own relative epsilon leaves room for a point the builder
            // accepted as lying on a face, plus the rounding of the check itself.
            ExpectClosedConvexHull(hull, points, false, 2 * double(defaultHullEpsilon<T>()));
            // Winding flipped: the same triangles in the same order, second and third swapped.
            const ConvexHull<T> flipped = builder.computeConvexHull(points, true, false);
            // Must match before the loop reads both lists with the same index.
            ASSERT_EQ(flipped.getIndexBuffer().size(), hull.getIndexBuffer().size());
            for (size_t t = 0; t < hull.getIndexBuffer().size(); t += 3)
            {
                EXPECT_EQ(flipped.getIndexBuffer()[t], hull.getIndexBuffer()[t]);
                EXPECT_EQ(flipped.getIndexBuffer()[t + 1], hull.getIndexBuffer()[t + 2]);
                EXPECT_EQ(flipped.getIndexBuffer()[t + 2], hull.getIndexBuffer()[t + 1]);
            }
            // A builder reused gives what a fresh one gives.
            QuickHull<T> fresh;
            // By now the shared builder has already made other hulls, so leftovers from them would
            // show up as a difference here.
            EXPECT_EQ(fresh.computeConvexHull(points, false, false).getIndexBuffer(), hull.getIndexBuffer());
            if (onSphere && std::is_same_v<T, double>)
            {
                // Every point of a sphere is on its hull, apart from the duplicates (in single
                // precision the epsilon is near the points' bulge over their neighbours).
                std::set<size_t> used(hull.getIndexBuffer().begin(), hull.getIndexBuffer().end());
                // The 20 duplicates add no corners: with seed 1 there are 170 points and 150 of
                // them are used.
                EXPECT_EQ(used.size(), points.size() - 20);
            }
        }
    }
}

TYPED_TEST(ConvexHullTyped, HalfEdgeMeshIsCompactAndConsistent)
{
    using T = TypeParam;
    const Points<T> points = Cloud<T>(500, false, 99);
    QuickHull<T> builder;
    const HalfEdgeMesh<T> mesh = builder.computeConvexHullMesh(points.data(), points.size());
    const ConvexHull<T> hull = builder.computeConvexHull(points, false, false);
    // The two ways of asking for a hull must agree: three list indices per face, and as many
    // vertices as the compact buffer holds.
    EXPECT_EQ(mesh.m_faces.size() * 3, hull.getIndexBuffer().size());
    EXPECT_EQ(mesh.m_vertexPositions.size(), hull.getVertexBuffer().size());
    // Equality leaves no room for half-edges of faces dropped during building. Each edge is a pair
    // of half-edges, so a tetrahedron with 12 of them has 6 edges and satisfies 4 + 4 = 6 + 2 in
    // the next check.
    EXPECT_EQ(mesh.m_halfEdges.size(), mesh.m_faces.size() * 3);
    // Euler: V - E + F = 2 for a closed surface of genus 0.
    EXPECT_EQ(mesh.m_vertexPositions.size() + mesh.m_faces.size(), mesh.m_halfEdges.size() / 2 + 2);
    for (size_t f = 0; f < mesh.m_faces.size(); ++f)
    {
        size_t h = mesh.m_faces[f].m_halfEdgeIndex;
        // Three steps along the next links must stay within the face and return to the start,
        // which proves that the face is a triangle and its loop is closed.
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_LT(h, mesh.m_halfEdges.size());
            EXPECT_EQ(mesh.m_halfEdges[h].m_ownerFace, f);
            h = mesh.m_halfEdges[h].m_nextInFace;
        }
        EXPECT_EQ(h, mesh.m_faces[f].m_halfEdgeIndex);
    }
    for (size_t h = 0; h < mesh.m_halfEdges.size(); ++h)
    {
        const HullHalfEdge& e = mesh.m_halfEdges[h];
        ASSERT_LT(e.m_opp, mesh.m_halfEdges.size());
        ASSERT_LT(e.m_endVertex, mesh.m_vertexPositions.size());
        // Opposites must point back at each other. They run along the same edge in opposite
        // directions, so they cannot end at the same vertex.
        EXPECT_EQ(mesh.m_halfEdges[e.m_opp].m_opp, h);
        EXPECT_NE(mesh.m_halfEdges[e.m_opp].m_endVertex, e.m_endVertex);
    }
}

TYPED_TEST(ConvexHullTyped, CoplanarPointsNeverUseTheExtraPoint)
{
    using T = TypeParam;
    // A 5 x 5 grid in the plane z = 2 (point 0 is an inner point).
    Points<T> points = {V<T>(2, 2, 2)};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            points.push_back(V<T>(i, j, 2));
    QuickHull<T> builder;
    // Indices are kept so that one naming a point beyond the caller's 26 would be caught.
    const ConvexHull<T> hull = builder.computeConvexHull(points, false, true);
    EXPECT_EQ(hull.getVertexBuffer().data(), points.data());
    ASSERT_FALSE(hull.getIndexBuffer().empty());
    bool endsAtZero = false;
    for (size_t i : hull.getIndexBuffer())
    {
        ASSERT_LT(i, points.size());
        // Nothing off the plane may appear, although a flat cloud needs a point outside it to span
        // a volume while the hull is built.
        EXPECT_EQ(points[i].z, T(2));
        endsAtZero = endsAtZero || i == 0;
    }
    // Point 0 lies in the middle of the grid and cannot be a corner of its outline. Its presence
    // shows that the result refers to it where the extra point was used.
    EXPECT_TRUE(endsAtZero);
    // The half-edge mesh has its own positions, so the extra point must be kept out of them as
    // well.
    const HalfEdgeMesh<T> mesh = builder.computeConvexHullMesh(points.data(), points.size());
    for (const HullVec3<T>& p : mesh.m_vertexPositions)
        EXPECT_EQ(p.z, T(2));
}

TYPED_TEST(ConvexHullTyped, NonFinitePointsAreLeftOut)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    Points<T> finite = Cloud<T>(200, true, 5);
    Points<T> mixed;
    // Maps an index in the finite cloud to the index of the same point in the mixed one.
    std::vector<size_t> place;
    for (size_t i = 0; i < finite.size(); ++i)
    {
        // A bad point goes in before every tenth finite one, alternating between infinity and NaN
        // and starting at index 0. Finite point 0 therefore lands at 1, and point 10 at 12.
        if (i % 10 == 0)
            mixed.push_back(i % 20 ? HullVec3<T>{nan, 0, 0} : HullVec3<T>{0, -inf, 1});
        place.push_back(mixed.size());
        mixed.push_back(finite[i]);
    }
    QuickHull<T> builder;
    const ConvexHull<T> expected = builder.computeConvexHull(finite, false, true);
    const ConvexHull<T> hull = builder.computeConvexHull(mixed, false, true);
    ASSERT_EQ(hull.getIndexBuffer().size(), expected.getIndexBuffer().size());
    // The triangles must come in the same order too, with indices that count the skipped points,
    // so that they remain valid for the caller's array.
    for (size_t i = 0; i < hull.getIndexBuffer().size(); ++i)
        EXPECT_EQ(hull.getIndexBuffer()[i], place[expected.getIndexBuffer()[i]]);
    const HalfEdgeMesh<T> mesh = builder.computeConvexHullMesh(mixed.data(), mixed.size());
    for (const HullVec3<T>& p : mesh.m_vertexPositions)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // One bad coordinate is enough to drop a point. With no point left the result is that of an
    // empty cloud.
    const Points<T> allBad = {{nan, nan, nan}, {inf, 0, 0}};
    EXPECT_TRUE(builder.computeConvexHull(allBad, false, true).getIndexBuffer().empty());
}

TYPED_TEST(ConvexHullTyped, CopiesAndMovesViewTheirOwnVertices)
{
    using T = TypeParam;
    const Points<T> points = Cloud<T>(50, true, 3);
    QuickHull<T> builder;
    ConvexHull<T> original = builder.computeConvexHull(points, false, false);
    // Indices and vertices are saved before the original is moved from, as the reference for the
    // comparisons below.
    const std::vector<size_t> indices = original.getIndexBuffer();
    const Points<T> vertices(original.getVertexBuffer().data(),
                             original.getVertexBuffer().data() + original.getVertexBuffer().size());

    const auto expectSame = [&](const ConvexHull<T>& hull) {
        EXPECT_EQ(hull.getIndexBuffer(), indices);
        ASSERT_EQ(hull.getVertexBuffer().size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            EXPECT_EQ(hull.getVertexBuffer()[i], vertices[i]);
    };
    ConvexHull<T> copy(original);
    // A hull with its own vertices must view its own storage after a copy; equal pointers would
    // tie the copy to the lifetime of its source.
    EXPECT_NE(copy.getVertexBuffer().data(), original.getVertexBuffer().data());
    ConvexHull<T> assigned;
    assigned = copy;
    EXPECT_NE(assigned.getVertexBuffer().data(), copy.getVertexBuffer().data());
    ConvexHull<T> moved(std::move(original));
    original = ConvexHull<T>(); // the moved-from hull is emptied and reusable
    ConvexHull<T> moveAssigned;
    moveAssigned = std::move(copy);
    // Compared only after both sources have been moved from, so a view still pointing into one of
    // them would be noticed.
    expectSame(assigned);
    expectSame(moved);
    expectSame(moveAssigned);
    EXPECT_EQ(original.getVertexBuffer().size(), 0u);

    // Kept input indices still view the caller's points after a copy.
    const ConvexHull<T> kept = builder.computeConvexHull(points, false, true);
    // This hull owns no vertices, so its copy also depends on the caller's points staying alive.
    const ConvexHull<T> keptCopy(kept);
    EXPECT_EQ(keptCopy.getVertexBuffer().data(), points.data());
}

// Clouds that once broke the builder's own checks: every result index names a point.
TEST(ConvexHull, RoundingNeverMakesABasePointItsOwnThird)
{
    // With a zero epsilon, rounding puts the pair's second point off their line.
    const std::vector<HullVec3<double>> points = {
        {5.5696e-320, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4.727359877545056e-270, 1.4083962352231841e-96, 3.785795993871948e-270}};
    QuickHull<double> builder;
    for (bool keep : {false, true})
    {
        // The last argument replaces the default epsilon. Only the indices are checked, since
        // values this small with no tolerance leave no shape worth comparing.
        const ConvexHull<double> hull = builder.computeConvexHull(points, true, keep, 0.0);
        for (size_t i : hull.getIndexBuffer())
            EXPECT_LT(i, hull.getVertexBuffer().size());
    }
}

// Extreme magnitudes with a zero epsilon leave a horizon that cannot be chained into a loop: the
// builder says so on the standard error stream, drops that point and still hands out a hull
// whose indices name points.
TEST(ConvexHull, UnchainableHorizonDropsThePoint)
{
    const std::vector<HullVec3<double>> points = {
        {3.793161071897221e-270, -2.877616622681848e+76, -2.8777739825156522e+76},
        {-2.818054551726143e+76, -5.802626230484809e-50, 4e-323},
        {-5.802519778458978e-50, -1.9744951643195804e-11, -2.7049442424493675e-11},
        {-5.810904922647502e-50, -5.802519778458978e-50, -5.802519778458978e-50},
        {3.85584654497e-312, 0.0, 0.0},
        {-2.3033111081647696e-156, -2.364806108628641e-159, -2.7049442424493578e-11},
        {2.181445088329e-311, 0, 0}};
    QuickHull<double> builder;
    // The capture must start before the hull is built and be ended by the matching call below,
    // which also restores the stream.
    testing::internal::CaptureStderr();
    const ConvexHull<double> hull = builder.computeConvexHull(points, true, false, 0.0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Failed to solve horizon edge.\n"), std::string::npos);
    // Only the point that could not be added is lost; the faces built up to then still form the
    // result.
    ASSERT_FALSE(hull.getIndexBuffer().empty());
    for (size_t i : hull.getIndexBuffer())
        EXPECT_LT(i, hull.getVertexBuffer().size());
}

/*
 * Builds shapes through one manual mesh and checks the triangle mesh that results: positions,
 * texture coordinates, colours, index order and counts. The fixture hangs the mesh under a root
 * node before each test, and the tests read the latest build back through `Tri()` and `V()`. A
 * successful build replaces the former shape, while a refused one leaves it in place, so several
 * tests use the vertex count of the previous shape as their marker. The last tests cover
 * visibility, bounds, release and the meta class.
 */
#include "render/ManualMesh.h"

#include "kernel/system/LogTestSupport.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The root node is declared before the mesh, so it is destroyed after it and the mesh never
// outlives its parent.
class ManualMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // GoogleTest makes a new fixture for each test, so no shape carries over from one test to the
    // next. The material reference is empty, as no check here needs a real one.
    void SetUp() override { m_Mesh.Create(&m_Root, qCMaterialRef()); }

    // Valid only between `Create` and `Release`: after a release `GetTriangleMesh` returns null
    // and this would dereference it.
    const qSTriangleMesh& Tri() const { return *m_Mesh.GetTriangleMesh(); }
    // Looks the vertex up anew at each call, so after another build the same index gives a vertex
    // of the new shape.
    const qSVertex& V(u32 i) const { return Tri().m_vVertices[i]; }

    qCBasic3dGraphNode m_Root;
    qCManualMesh m_Mesh;
};

// Callers widen the tolerance to 1e-4 for points that come from a sine and cosine times a radius,
// where the float error exceeds the default.
void ExpectVec3(const qCVec3& v, f32 x, f32 y, f32 z, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(v.m_fX, x, tolerance);
    EXPECT_NEAR(v.m_fY, y, tolerance);
    EXPECT_NEAR(v.m_fZ, z, tolerance);
}

// `tv` is the expected v coordinate; the name `v` is taken by the vertex.
void ExpectUv(const qSVertex& v, f32 u, f32 tv)
{
    EXPECT_NEAR(v.m_v2TexCoord.m_fX, u, 1e-5f);
    EXPECT_NEAR(v.m_v2TexCoord.m_fY, tv, 1e-5f);
}

// Compares the indices in their exact order, so a triangle with the same winding that starts at
// another corner fails as well.
void ExpectTriangle(const qSTriangle& t, u32 a, u32 b, u32 c)
{
    EXPECT_EQ(t.m_auIndex[0], a);
    EXPECT_EQ(t.m_auIndex[1], b);
    EXPECT_EQ(t.m_auIndex[2], c);
}

// Looks at position, texture coordinates and alpha, the values in which a division by a zero
// length or a zero fade would show up as NaN or infinity.
bool AllFinite(const qSTriangleMesh& mesh)
{
    for (const qSVertex& v : mesh.m_vVertices)
        for (f32 f : {v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ, v.m_v2TexCoord.m_fX,
                      v.m_v2TexCoord.m_fY, v.m_cColor.m_fA})
            if (!std::isfinite(f))
                return false;
    return true;
}
} // namespace

TEST_F(ManualMeshTest, PolygonIsAFanAroundTheNodeOrigin)
{
    qCTVector<qCVec2> points;
    points.Append(qCVec2(2.0f, 0.0f));
    points.Append(qCVec2(0.0f, 2.0f));
    points.Append(qCVec2(-2.0f, 0.0f));
    m_Mesh.BuildPolygon(points, 2.0f);
    ASSERT_EQ(Tri().GetNbVertices(), 4u);
    ASSERT_EQ(Tri().GetNbTriangles(), 3u);
    // The centre follows the three outline points, so its index equals their count, 3. The last
    // triangle wraps from point 2 to point 0 and closes the outline.
    ExpectTriangle(Tri().m_vTriangles[0], 3, 0, 1);
    ExpectTriangle(Tri().m_vTriangles[1], 3, 1, 2);
    ExpectTriangle(Tri().m_vTriangles[2], 3, 2, 0);
    // The second component of a 2D point becomes Z; the polygon lies flat at y = 0.
    ExpectVec3(V(1).m_v3Position, 0.0f, 0.0f, 2.0f);
    // The texture is centred on the node and scaled by the radius: u = 0.5 + x / (2 * radius), so
    // x = 2 gives 0.5 + 2 / 4 = 1 and x = -2 gives 0.
    ExpectUv(V(0), 1.0f, 0.5f); // at (radius, 0)
    ExpectUv(V(2), 0.0f, 0.5f); // at (-radius, 0)
    ExpectUv(V(3), 0.5f, 0.5f);
    ExpectVec3(V(3).m_v3Position, 0.0f, 0.0f, 0.0f);
    for (const qSVertex& v : Tri().m_vVertices)
    {
        ExpectVec3(v.m_v3Normal, 0.0f, 1.0f, 0.0f);
        EXPECT_TRUE(v.m_cColor == qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

TEST_F(ManualMeshTest, RibbonTurnShiftsTheInnerPairByTheFullWidth)
{
    const f32 width = 2.0f;
    struct SCase
    {
        f32 m_fTurnX;        // the third point's x: +10 turns towards +X, -10 away
        // Both shifts run along the first segment, which is +Z. For a turn to +X the inner vertex
        // is the first one: it moves back from z 10 to 8 while the second moves on to 12. A turn
        // to -X swaps the two.
        f32 m_fFirstShift;   // z of the first vertex of the middle pair relative to the corner
        f32 m_fSecondShift;
    } const cases[] = {{10.0f, -width, width}, {-10.0f, width, -width}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fTurnX);
        qCTVector<qCVec3> points;
        points.Append(qCVec3(0.0f, 0.0f, 0.0f));
        points.Append(qCVec3(0.0f, 0.0f, 10.0f));
        points.Append(qCVec3(c.m_fTurnX, 0.0f, 10.0f));
        m_Mesh.BuildRibbon(points, width, 20.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f), false);
        ASSERT_EQ(Tri().GetNbVertices(), 6u);
        ASSERT_EQ(Tri().GetNbTriangles(), 4u);
        // Pair i and the next pair give the triangles (2i, 2i+1, 2i+2) and (2i+2, 2i+1, 2i+3);
        // these two are the quad of the second segment, i = 1.
        ExpectTriangle(Tri().m_vTriangles[2], 2, 3, 4);
        ExpectTriangle(Tri().m_vTriangles[3], 4, 3, 5);
        // Even vertices lie half the width to +X of a path that runs along +Z, odd ones to -X. The
        // end pairs get no shift.
        ExpectVec3(V(0).m_v3Position, 1.0f, 0.0f, 0.0f);
        ExpectVec3(V(1).m_v3Position, -1.0f, 0.0f, 0.0f);
        ExpectVec3(V(2).m_v3Position, 1.0f, 0.0f, 10.0f + c.m_fFirstShift);
        ExpectVec3(V(3).m_v3Position, -1.0f, 0.0f, 10.0f + c.m_fSecondShift);
        // u runs with the distance travelled over uLength.
        ExpectUv(V(0), 0.0f, 1.0f);
        // The distance is measured along the given points and not along the shifted corners: 10 /
        // 20 = 0.5 at the turn and 20 / 20 = 1 at the end.
        ExpectUv(V(3), 0.5f, 0.0f);
        ExpectUv(V(4), 1.0f, 1.0f);
        EXPECT_TRUE(V(5).m_cColor == qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    }

    qCTVector<qCVec3> two;
    two.Append(qCVec3(0.0f, 0.0f, 0.0f));
    two.Append(qCVec3(0.0f, 0.0f, 4.0f));
    // The length and the u length are both 4, so t is 1 at the second pair, and the last argument
    // puts t into v instead of u.
    m_Mesh.BuildRibbon(two, width, 4.0f, qCColor(), true);
    ASSERT_EQ(Tri().GetNbVertices(), 4u);
    ExpectUv(V(2), 1.0f, 1.0f); // swapped: (1, t), (0, t)
    ExpectUv(V(3), 0.0f, 1.0f);

    // A single point builds nothing: the former ribbon stays.
    qCTVector<qCVec3> one;
    one.Append(qCVec3(5.0f, 0.0f, 5.0f));
    m_Mesh.BuildRibbon(one, width, 4.0f, qCColor(), false);
    // Still the four vertices of the two-point ribbon; a lone pair would have left two and a
    // cleared mesh none.
    EXPECT_EQ(Tri().GetNbVertices(), 4u);
    m_Mesh.BuildRibbon(qCTVector<qCVec3>(), width, 4.0f, qCColor(), false);
    EXPECT_EQ(Tri().GetNbVertices(), 4u);
}

TEST_F(ManualMeshTest, ArcWithoutDirectionTakesTheShortWayMirrored)
{
    const f32 r = 4.0f;
    // Angle 0 points to +Z and pi/2 to +X. From 0 to 1.5 pi the short way is -pi/2, hence an end
    // at -X.
    m_Mesh.BuildArc(qCVec3(0.0f, 0.0f, 0.0f), r, 0.0f, 1.5f * kPi, 1.0f, 8, 0.0f, 0.0f, 0.0f, 0.0f, qCColor());
    // Span pi/2 at 8 divisions per circle: 3 quads.
    ASSERT_EQ(Tri().GetNbVertices(), 8u);
    // Mirrored: the first row lies outside and has v = 0, the last pair ends at -X.
    ExpectVec3(V(0).m_v3Position, 0.0f, 0.0f, r + 0.5f);
    ExpectUv(V(0), 0.0f, 0.0f);
    ExpectUv(V(1), 0.0f, 1.0f);
    ExpectVec3(V(6).m_v3Position, -(r + 0.5f), 0.0f, 0.0f, 1e-4f);
    ExpectVec3(V(7).m_v3Position, -(r - 0.5f), 0.0f, 0.0f, 1e-4f);
    EXPECT_NEAR(V(6).m_v2TexCoord.m_fX, 1.0f, 1e-5f); // no u length: u = a / span

    // End zones: u reaches capU at the zone's end and 1 - capU where the last zone starts.
    m_Mesh.BuildArc(qCVec3(0.0f, 0.0f, 0.0f), r, 0.0f, kPi, 1.0f, 16, 1.0f, 0.0f, 1.0f, 0.2f, qCColor());
    // The number of pairs is read back rather than fixed. It must be at least four: the two ends
    // plus the inner border of each end zone. The assertion also keeps `pairs - 2` from wrapping
    // below zero.
    const u32 pairs = Tri().GetNbVertices() / 2;
    ASSERT_GE(pairs, 4u);
    // A span of exactly pi is not mirrored: the even vertices are now the inner ones and have v =
    // 1.
    ExpectUv(V(2), 0.2f, 1.0f);
    EXPECT_NEAR(V(2 * (pairs - 2)).m_v2TexCoord.m_fX, 0.8f, 1e-5f);
    EXPECT_NEAR(V(2 * (pairs - 1)).m_v2TexCoord.m_fX, 1.0f, 1e-5f);
    // A zone of length 1 on radius 4 covers 1 / 4 = 0.25 radians, which is where the second pair
    // stands.
    ExpectVec3(V(2).m_v3Position, (r - 0.5f) * std::sin(0.25f), 0.0f, (r - 0.5f) * std::cos(0.25f));
}

TEST_F(ManualMeshTest, ArcWithBorderSpokesAndBand)
{
    qCArcMeshWithBorderSettings settings;
    m_Mesh.BuildArcWithBorder(qCVec3(0.0f, 0.0f, 0.0f), 1.0f, 5.0f, 0.0f, 0.5f * kPi, settings);
    const u32 n = Tri().GetNbVertices();
    // `c` is the index of the band's last pair; the eight vertices after it belong to the two
    // caps, four each.
    const u32 c = n - 10;
    // The band has c + 2 vertices and so c triangles; the caps add eight.
    EXPECT_EQ(Tri().GetNbTriangles(), c + 8);
    ExpectUv(V(0), 0.25f, 0.75f);   // band starts after the start spoke, inner edge v = 1 - V
    ExpectUv(V(c + 1), 0.75f, 1.0f); // and ends before the end spoke
    ExpectUv(V(c + 5), 0.25f, 0.0f);
    ExpectUv(V(c + 9), 0.75f, 0.0f);

    // No border: both caps fall on the band's ends and the spokes have no width.
    m_Mesh.BuildArcWithBorder(qCVec3(0.0f, 0.0f, 0.0f), 1.0f, 5.0f, 0.0f, 0.5f * kPi, 2.0f, 0.25f, 0.0f, 0.25f, 16,
                              qCColor());
    const u32 c0 = Tri().GetNbVertices() - 10;
    // Radius 5 with a band width of 2 puts the band's edges at 6 and 4, and the spokes run inwards
    // to radius 1. The start cap lies on +Z.
    ExpectVec3(V(c0 + 2).m_v3Position, 0.0f, 0.0f, 6.0f);
    ExpectVec3(V(1).m_v3Position, 0.0f, 0.0f, 6.0f);
    ExpectVec3(V(c0 + 3).m_v3Position, 0.0f, 0.0f, 4.0f);
    ExpectVec3(V(c0 + 4).m_v3Position, 0.0f, 0.0f, 1.0f);
    // Same place as the vertex before it: with no border the two inner corners of the spoke
    // coincide.
    ExpectVec3(V(c0 + 5).m_v3Position, 0.0f, 0.0f, 1.0f);
    // The end angle of pi/2 points to +X, so the same radii now show up in x.
    ExpectVec3(V(c0 + 6).m_v3Position, 6.0f, 0.0f, 0.0f, 1e-4f);
    ExpectVec3(V(c0 + 1).m_v3Position, 6.0f, 0.0f, 0.0f, 1e-4f);
    ExpectVec3(V(c0 + 9).m_v3Position, 1.0f, 0.0f, 0.0f, 1e-4f);
}

TEST_F(ManualMeshTest, BandedAndFadedSegments)
{
    const qCColor color(0.2f, 0.4f, 0.6f, 0.8f);
    m_Mesh.BuildBandedSegment(qCVec3(0.0f, 1.0f, 0.0f), qCVec3(0.0f, 1.0f, 10.0f), 2.0f, 1.0f, 3.0f, 6.0f, color,
                              0.5f, 0.0f, 1.0f);
    ASSERT_EQ(Tri().GetNbVertices(), 12u);
    ASSERT_EQ(Tri().GetNbTriangles(), 10u);
    // The band covers 3 to 6 and a transition of length 1 lies on each side, which gives pairs at
    // 3 - 1 = 2 and 6 + 1 = 7 besides the two ends.
    const f32 z[6] = {0.0f, 2.0f, 3.0f, 6.0f, 7.0f, 10.0f};
    for (u32 i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        ExpectVec3(V(2 * i).m_v3Position, 1.0f, 1.0f, z[i]);
        ExpectVec3(V(2 * i + 1).m_v3Position, -1.0f, 1.0f, z[i]);
        ExpectUv(V(2 * i), 0.0f, z[i] / 10.0f);
        ExpectUv(V(2 * i + 1), 1.0f, z[i] / 10.0f);
        // Only the pairs at 3 and 6 keep the colour's alpha of 0.8; the others have it scaled by
        // 0.5, giving 0.4.
        EXPECT_FLOAT_EQ(V(2 * i).m_cColor.m_fA, i == 2 || i == 3 ? 0.8f : 0.4f);
        // This is the colour's own green, not the dimmed alpha: the band changes alpha alone.
        EXPECT_FLOAT_EQ(V(2 * i + 1).m_cColor.m_fG, 0.4f);
    }

    struct SCase
    {
        f32 m_fLength;
        u32 m_uPairs;
        // One entry for each pair. The fade sets alpha outright instead of scaling the colour's
        // 0.8, so the middle reaches 1. With length 1 and fade 2 the two fades meet at 0.5, where
        // alpha peaks at 0.5 / 2 = 0.25 and a single middle pair is enough.
        std::vector<f32> m_vAlpha;
        std::vector<f32> m_vV;
    } const cases[] = {
        {1.0f, 3, {0.0f, 0.25f, 0.0f}, {0.0f, 0.5f, 1.0f}},          // shorter than twice the fade
        {8.0f, 4, {0.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 0.25f, 0.75f, 1.0f}},
        {0.0f, 4, {0.0f, 1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}, // no fade, no length
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_fLength);
        // The zero-length case takes a zero fade too, so that both possible divisors are zero at
        // once. Length 8 with fade 2 puts its pairs at 0, 2, 6 and 8.
        const f32 fade = c.m_fLength == 0.0f ? 0.0f : 2.0f;
        m_Mesh.BuildFadedSegment(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(c.m_fLength, 0.0f, 0.0f), 1.0f, fade, color, 0.0f,
                                 1.0f);
        ASSERT_EQ(Tri().GetNbVertices(), 2 * c.m_uPairs);
        ASSERT_EQ(Tri().GetNbTriangles(), 2 * (c.m_uPairs - 1));
        EXPECT_TRUE(AllFinite(Tri()));
        for (u32 i = 0; i < c.m_uPairs; ++i)
        {
            EXPECT_FLOAT_EQ(V(2 * i).m_cColor.m_fA, c.m_vAlpha[i]) << i;
            EXPECT_FLOAT_EQ(V(2 * i + 1).m_cColor.m_fR, 0.2f) << i;
            EXPECT_FLOAT_EQ(V(2 * i).m_v2TexCoord.m_fY, c.m_vV[i]) << i;
        }
    }

    // A zero-length banded segment: u/v stay at the start values inside, no NaN.
    m_Mesh.BuildBandedSegment(qCVec3(3.0f, 0.0f, 3.0f), qCVec3(3.0f, 0.0f, 3.0f), 1.0f, 1.0f, 2.0f, 3.0f, color,
                              1.0f, 0.5f, 1.0f);
    EXPECT_TRUE(AllFinite(Tri()));
    // `V(4)` belongs to an inner pair and keeps the start value 0.5; only the last pair, at
    // `V(10)`, gets the end value.
    EXPECT_FLOAT_EQ(V(4).m_v2TexCoord.m_fY, 0.5f);
    EXPECT_FLOAT_EQ(V(10).m_v2TexCoord.m_fY, 1.0f);
}

TEST_F(ManualMeshTest, StraightShapesCountsAndTextureRows)
{
    const qCColor color(0.0f, 1.0f, 0.0f, 1.0f);
    struct SCase
    {
        const char* m_pName;
        u32 m_uVertices;
        std::vector<f32> m_vV; // v of each pair
    };
    // `near` is half as far away as the shapes are wide, which makes the arrow and the capped
    // segment fall back to fewer pairs.
    const qCVec3 p0(0.0f, 0.0f, 0.0f), p1(0.0f, 0.0f, 4.0f), near(0.0f, 0.0f, 0.5f);
    // The build runs inside the trace scope, so a failure names its shape. A failed `ASSERT`
    // leaves only this lambda, and the test goes on with the next line.
    auto run = [&](const SCase& c, auto build) {
        SCOPED_TRACE(c.m_pName);
        build();
        ASSERT_EQ(Tri().GetNbVertices(), c.m_uVertices);
        // A strip of n vertices has n / 2 - 1 quads, hence n - 2 triangles.
        ASSERT_EQ(Tri().GetNbTriangles(), c.m_uVertices - 2);
        for (u32 i = 0; i < c.m_vV.size(); ++i)
            EXPECT_FLOAT_EQ(V(2 * i).m_v2TexCoord.m_fY, c.m_vV[i]) << i;
    };
    run({"arrow", 6, {0.0f, 0.5f, 1.0f}}, [&] { m_Mesh.BuildArrow(p0, p1, 1.0f); });
    // The arrow reaches half its width past both given points: from z -0.5 to 4.5 for a segment of
    // 0 to 4.
    ExpectVec3(V(0).m_v3Position, 0.5f, 0.0f, -0.5f);
    ExpectVec3(V(5).m_v3Position, -0.5f, 0.0f, 4.5f);
    // The short arrow drops its first pair and begins at v 0.5.
    run({"short arrow", 4, {0.5f, 1.0f}}, [&] { m_Mesh.BuildArrow(p0, near, 1.0f); });
    run({"capped", 8, {0.25f, 0.5f, 0.75f, 1.0f}}, [&] { m_Mesh.BuildCappedSegment(p0, p1, 1.0f, color); });
    EXPECT_TRUE(V(7).m_cColor == color);
    run({"short capped", 4, {0.0f, 0.25f}}, [&] { m_Mesh.BuildCappedSegment(p0, near, 1.0f, color); });
    run({"segment", 4, {0.25f, 0.75f}}, [&] { m_Mesh.BuildSegment(p0, p1, 1.0f, 0.25f, 0.75f); });
    run({"square", 4, {0.0f, 1.0f}}, [&] { m_Mesh.BuildSquare(p0, qCVec3(1.0f, 0.0f, 0.0f), 2.0f, color); });
    // The square is centred on the point. Along +X the first side vertex lies towards -Z, just as
    // it lies towards +X for a direction of +Z.
    ExpectVec3(V(0).m_v3Position, -1.0f, 0.0f, -1.0f);
    ExpectVec3(V(3).m_v3Position, 1.0f, 0.0f, 1.0f);

    // A rising segment: its side is scaled by the XZ share of the 3D length.
    m_Mesh.BuildSegment(p0, qCVec3(0.0f, 3.0f, 4.0f), 2.0f, 0.0f, 1.0f);
    // The length is 5 and its XZ part is 4, so the half width of 1 shrinks to 4 / 5 = 0.8.
    ExpectVec3(V(0).m_v3Position, 0.8f, 0.0f, 0.0f);
    // A degenerate direction falls back to +Z.
    m_Mesh.BuildColoredSegment(p0, p0, 2.0f, color, 0.0f, 1.0f);
    ExpectVec3(V(0).m_v3Position, 1.0f, 0.0f, 0.0f);
    // Here u runs along the segment and v across it, whereas `BuildSegment` above changed v from
    // pair to pair.
    ExpectUv(V(1), 0.0f, 1.0f);
    ExpectUv(V(2), 1.0f, 0.0f);
}

TEST_F(ManualMeshTest, RingsAndFlatCircles)
{
    qCFlatCircleMeshSettings settings;
    m_Mesh.BuildFlatCircle(qCVec3(0.0f, 0.0f, 0.0f), 3.0f, settings);
    // 64 divisions need 65 pairs, because the last pair repeats the first angle with the other end
    // of the u range.
    ASSERT_EQ(Tri().GetNbVertices(), 130u);
    ASSERT_EQ(Tri().GetNbTriangles(), 128u);
    ExpectUv(V(0), 1.0f, 1.0f);
    ExpectUv(V(1), 1.0f, 0.0f);
    // Pair 32 of 64 is halfway round, and u falls from 1 to 0 on the way.
    ExpectUv(V(64), 0.5f, 1.0f);
    EXPECT_NEAR(V(128).m_v2TexCoord.m_fX, 0.0f, 1e-5f);
    ExpectVec3(V(128).m_v3Position, 0.0f, 0.0f, 2.5f, 1e-4f); // closes on the first angle
    ExpectVec3(V(1).m_v3Position, 0.0f, 0.0f, 3.5f);

    settings.m_uMatCycleCount = 0;
    settings.m_ColorInt = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    m_Mesh.BuildFlatCircle(qCVec3(0.0f, 0.0f, 0.0f), 3.0f, settings);
    // With no cycles u does not move at all, so it stays at its start value of exactly 1 all
    // round.
    for (const qSVertex& v : Tri().m_vVertices)
        EXPECT_EQ(v.m_v2TexCoord.m_fX, 1.0f);
    // Even vertices are the inner edge and odd ones the outer edge.
    EXPECT_TRUE(V(2).m_cColor == settings.m_ColorInt);
    EXPECT_TRUE(V(3).m_cColor == settings.m_ColorExt);

    // No division and absurd counts build nothing.
    m_Mesh.BuildRing(qCVec3(0.0f, 0.0f, 0.0f), 3.0f, 1.0f, 0, 0.0f, 1.0f, false, 0.0f, qCColor(), qCColor());
    // 130 is the flat circle from above, still untouched. The next two calls are refused in the
    // same way: one for its huge division count, the other for a step of 0.
    EXPECT_EQ(Tri().GetNbVertices(), 130u);
    m_Mesh.BuildArc(qCVec3(0.0f, 0.0f, 0.0f), 1.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0.0f, 0.0f, qCColor());
    EXPECT_EQ(Tri().GetNbVertices(), 130u);
    m_Mesh.BuildCurve(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f,
                      qCColor());
    EXPECT_EQ(Tri().GetNbVertices(), 130u);
}

TEST_F(ManualMeshTest, CurveWalksBackFromSpanTowardsTheStart)
{
    m_Mesh.BuildCurve(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 8.0f), 2.0f, 0.0f, 0.0f, 1.0f, 8.0f, 0.25f,
                      qCColor());
    // A span of 1 in steps of 0.25 gives 4 quads, hence 5 pairs.
    ASSERT_EQ(Tri().GetNbVertices(), 10u);
    // The first pair sits at the far end, B(1) - h.s first.
    ExpectVec3(V(0).m_v3Position, -1.0f, 0.0f, 8.0f);
    ExpectVec3(V(1).m_v3Position, 1.0f, 0.0f, 8.0f);
    ExpectVec3(V(8).m_v3Position, -1.0f, 0.0f, 0.0f);
    ExpectUv(V(0), 0.0f, 1.0f);
    // u grows with the distance walked from the far end: 8 / 8 = 1 once the curve's start is
    // reached.
    EXPECT_NEAR(V(8).m_v2TexCoord.m_fX, 1.0f, 1e-5f);
}

TEST_F(ManualMeshTest, FractionalNegativeCountsTruncateToZeroAndStillBuild)
{
    // span -0.5: trunc gives no quad, one pair at t = 0 replaces the previous shape.
    m_Mesh.BuildCurve(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 8.0f), 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.25f,
                      qCColor());
    // Ten vertices now, so that the next build can be seen to replace them.
    ASSERT_EQ(Tri().GetNbVertices(), 10u);
    m_Mesh.BuildCurve(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 8.0f), 1.0f, 0.0f, 0.0f, -0.5f, 1.0f, 1.0f,
                      qCColor());
    // -0.5 / 1 truncates to 0 quads, which still leaves one pair. A refused build would have kept
    // the ten vertices.
    ASSERT_EQ(Tri().GetNbVertices(), 2u);
    EXPECT_EQ(Tri().GetNbTriangles(), 0u);
    ExpectVec3(V(0).m_v3Position, -0.5f, 0.0f, 0.0f);
    ExpectVec3(V(1).m_v3Position, 0.5f, 0.0f, 0.0f);

    // The border eats more than the span (-0.51 quads): one band quad plus the caps.
    m_Mesh.BuildArcWithBorder(qCVec3(0.0f, 0.0f, 0.0f), 0.5f, 1.0f, 0.0f, 0.1f, 0.2f, 0.5f, 0.2f, 0.1f, 32,
                              qCColor());
    // The span of 0.1 less a border of 0.2 leaves -0.1 radians, and -0.1 * 32 / (2 pi) is about
    // -0.51. That truncates to 0, and the arc's extra quad gives a band of 4 vertices plus 8 for
    // the caps.
    EXPECT_EQ(Tri().GetNbVertices(), 12u);
    EXPECT_EQ(Tri().GetNbTriangles(), 10u);
    EXPECT_TRUE(AllFinite(Tri()));
}

TEST_F(ManualMeshTest, ShowHideAndBounds)
{
    qCGraphic3dObject* object = m_Mesh.GetGraphicObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetOwner(), &m_Mesh);
    EXPECT_EQ(object->GetOwnerClass(), qCManualMesh::GetStaticMetaClass());
    EXPECT_EQ(m_Mesh.GetNode()->GetParent(), &m_Root);
    // `Create` leaves the node disabled; a mesh appears only after `Show`.
    EXPECT_FALSE(m_Mesh.GetNode()->IsEnabled());

    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
    m_Mesh.BuildSquare(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 2.0f, white);
    // Taken by value, so it keeps the old bounds for the comparison after `Show`.
    const qCBox3 stale = object->GetLocalBounds(); // hidden: not refreshed
    m_Mesh.Show();
    EXPECT_TRUE(m_Mesh.GetNode()->IsEnabled());
    ExpectVec3(object->GetLocalBounds().m_v3Max, 1.0f, 0.0f, 1.0f);
    EXPECT_FALSE(stale.m_v3Max == object->GetLocalBounds().m_v3Max);

    // Visible: builders refresh the bounds.
    m_Mesh.BuildSquare(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 4.0f, white);
    ExpectVec3(object->GetLocalBounds().m_v3Max, 2.0f, 0.0f, 2.0f);

    // Show on a shown mesh changes nothing; Hide then Show catches up.
    qCMeshBuffer* buffer = m_Mesh.GetMeshBuffer();
    buffer->Lock();
    // Moves a vertex behind the builders' back. The bounds do not follow by themselves, which lets
    // the checks below tell whether a given `Show` refreshed them.
    buffer->m_oMeshSet.GetFirstMesh()->m_vVertices[0].m_v3Position = qCVec3(9.0f, 0.0f, 9.0f);
    buffer->MarkDirty(MeshChannel_All);
    buffer->Unlock();
    m_Mesh.Show();
    ExpectVec3(object->GetLocalBounds().m_v3Max, 2.0f, 0.0f, 2.0f);
    m_Mesh.Hide();
    EXPECT_FALSE(m_Mesh.GetNode()->IsEnabled());
    m_Mesh.Show();
    ExpectVec3(object->GetLocalBounds().m_v3Max, 9.0f, 0.0f, 9.0f);

    // Recolours the shape already built, with no rebuild needed.
    m_Mesh.SetColor(qCColor(0.0f, 0.0f, 1.0f, 0.5f));
    for (const qSVertex& v : Tri().m_vVertices)
        EXPECT_TRUE(v.m_cColor == qCColor(0.0f, 0.0f, 1.0f, 0.5f));
}

TEST_F(ManualMeshTest, MaterialColourAndRelease)
{
    qCMaterial* before = m_Mesh.GetMesh()->m_pMaterial.Get();
    m_Mesh.SetMaterial(qCMaterialRef());
    // An empty reference does not clear the material: the mesh keeps the one it had.
    EXPECT_EQ(m_Mesh.GetMesh()->m_pMaterial.Get(), before);

    m_Mesh.Release();
    EXPECT_EQ(m_Mesh.GetNode(), nullptr);
    EXPECT_EQ(m_Mesh.GetGraphicObject(), nullptr);
    EXPECT_EQ(m_Mesh.GetMeshBuffer(), nullptr);
    // The release also takes the node out of its parent, so the root is left with no child.
    EXPECT_TRUE(m_Root.GetChildren().IsEmpty());
    // A second release must be harmless.
    m_Mesh.Release();

    // Builders after Release do nothing and say so once.
    CLogCapture log;
    m_Mesh.BuildSquare(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 1.0f, qCColor());
    m_Mesh.BuildArrow(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), 1.0f);
    m_Mesh.SetColor(qCColor());
    m_Mesh.Show();
    EXPECT_EQ(m_Mesh.GetTriangleMesh(), nullptr);
    // Four calls came after the release, yet the log holds a single line for all of them.
    EXPECT_EQ(log.Lines().size(), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("before Create"));
}

TEST_F(ManualMeshTest, MetaClassRefusesCopies)
{
    const qIMetaClass* meta = qCManualMesh::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x0C61C713u);
    EXPECT_EQ(std::string(meta->GetLabel().CStr()), "Sr Manual Mesh");
    // Raw aligned memory: the copy is refused, so no object ever lives here and nothing needs
    // destroying.
    alignas(qCManualMesh) unsigned char storage[sizeof(qCManualMesh)];
    EXPECT_FALSE(meta->CopyConstruct(storage, &m_Mesh));
}

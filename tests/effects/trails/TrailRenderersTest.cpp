// The ribbons the trail renderers lay down: vertex pairs against hand-computed positions, U, V and
// alpha (fixed axes, leading dead points, zero-crossing), windings, side references, smooth strips
// through the points and Casteljau resampling.
#include "effects/trails/TrailRenderers.h"

#include "effects/trails/TrailCountingCollector.h"
#include "effects/trails/TrailGraphic3dObject.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "partitioning/TriangleMesh.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using Trail = qCTrailTank::_qCTrail;

// A point on the X axis moving along +X. The size is the full width, so the default of 2 puts the
// strip's edges 1 to either side.
qSTrailPoint Point(f32 x, f32 life, f32 size = 2.0f)
{
    qSTrailPoint p;
    p.m_v3Position = qCVec3(x, 0.0f, 0.0f);
    p.m_v3Direction = qCVec3(1.0f, 0.0f, 0.0f);
    p.m_fLife = life;
    p.m_fSize = size;
    return p;
}

struct Pair
{
    qCVec3 m_v3Left;
    qCVec3 m_v3Right;
    f32 m_fU;
    f32 m_fV; // of the right vertex; the left one has V + 1
    f32 m_fAlpha;
};

// Checks a mesh as left and right vertices in turn, one pair for each cross-section of the strip.
// The assertion on the count returns from this helper only: the calling test carries on, while the
// loop is kept from reading past the vertices.
void ExpectPairs(const qSTriangleMesh& mesh, const std::vector<Pair>& pairs, const char* name)
{
    ASSERT_EQ(mesh.GetNbVertices(), 2 * pairs.size()) << name;
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        const qSVertex& l = mesh.m_vVertices[u32(2 * i)];
        const qSVertex& r = mesh.m_vVertices[u32(2 * i + 1)];
        EXPECT_EQ(l.m_v3Position, pairs[i].m_v3Left) << name << " pair " << i;
        EXPECT_EQ(r.m_v3Position, pairs[i].m_v3Right) << name << " pair " << i;
        EXPECT_FLOAT_EQ(l.m_v2TexCoord.m_fX, pairs[i].m_fU) << name << " pair " << i;
        EXPECT_FLOAT_EQ(r.m_v2TexCoord.m_fX, pairs[i].m_fU) << name << " pair " << i;
        EXPECT_FLOAT_EQ(l.m_v2TexCoord.m_fY, pairs[i].m_fV + 1.0f) << name << " pair " << i;
        EXPECT_FLOAT_EQ(r.m_v2TexCoord.m_fY, pairs[i].m_fV) << name << " pair " << i;
        EXPECT_FLOAT_EQ(l.m_cColor.m_fA, pairs[i].m_fAlpha) << name << " pair " << i;
        // The strip builder leaves normals at zero.
        EXPECT_EQ(l.m_v3Normal, qCVec3(0, 0, 0)) << name;
    }
}

TEST(TrailRenderers, SimpleStripsMatchHandComputedPairs)
{
    EnsureMetaStarted();
    // Declared before the renderer, which keeps a pointer to it, so the settings outlive their
    // user.
    qC3dSimpleTrailRendererSetting settings;
    settings.m_bCameraFacing = false;
    settings.m_v3Axis = qCVec3(0, 0, 5); // normalised to +Z: the side of +X motion is +Y
    qC3dSimpleTrailRenderer renderer;
    renderer.SetSettings(&settings);

    struct Case
    {
        const char* m_pName;
        std::vector<qSTrailPoint> m_vPoints;
        f32 m_fLifetime;
        bool m_bUvByDistance;
        std::vector<Pair> m_vPairs;
    };
    // Exercises each factor at once: U = 1 / 2 + 0.25 = 0.75, V starts at the offset 2, and alpha
    // is 0.5 (colour) x 0.5 (factor) x 0.5 (trail) = 0.125.
    qSTrailPoint faded = Point(2, 1.0f);
    faded.m_fAlphaFactor = 0.5f;
    faded.m_oColor.m_fA = 0.5f;
    faded.m_v2UvOffset = qCVec2(0.25f, 2.0f);
    // The cross product of axis and direction vanishes here, so the width runs along X instead: 3
    // + 1 = 4 on the left and 3 - 1 = 2 on the right.
    qSTrailPoint alongAxis = Point(3, 2.0f);
    alongAxis.m_v3Direction = qCVec3(0, 0, -1); // parallel: the side reference (+X) is used
    qSTrailPoint byDistance[3] = {Point(0, 0.5f), Point(1, 0.5f), Point(2, 0.5f)};
    // U is read from this stored distance and not worked out from the positions: the points are 1
    // apart, yet the middle pair expects 3 and its neighbours 0. Life has no influence in this
    // mode.
    byDistance[1].m_fDistanceU = 3.0f;
    // In the case with every point dead, lives -2 and -1 would put the crossing at t = -2 / (-2 +
    // 1) = 2, beyond the segment; t is held at 1, so both pairs land on the newest point and the
    // strip has no length. Its second pair keeps the plain quotient of life and lifetime, hence U
    // = -1.
    const Case cases[] = {
        {"live points, U from life, alpha from colour x factor x trail",
         {Point(0, 0.5f), Point(1, 1.0f), faded},
         2.0f,
         false,
         {{qCVec3(0, 1, 0), qCVec3(0, -1, 0), 0.25f, 0.0f, 0.5f},
          {qCVec3(1, 1, 0), qCVec3(1, -1, 0), 0.5f, 0.0f, 0.5f},
          {qCVec3(2, 1, 0), qCVec3(2, -1, 0), 0.75f, 2.0f, 0.125f}}},
        {"three dead points collapse into one pair where life crosses zero",
         {Point(-3, -3.0f), Point(-2, -2.0f), Point(0, -1.0f, 4.0f), Point(2, 1.0f, 2.0f)},
         1.0f,
         false,
         // t = -1 / (-1 - 1) = 0.5: halfway in position and width; U and V of the dead point.
         {{qCVec3(1, 1.5f, 0), qCVec3(1, -1.5f, 0), 0.0f, 0.0f, 0.5f},
          {qCVec3(2, 1, 0), qCVec3(2, -1, 0), 1.0f, 0.0f, 0.5f}}},
        {"every point dead: the crossing stays on the segment, at the newest point",
         {Point(0, -2.0f), Point(1, -1.0f)},
         1.0f,
         false,
         {{qCVec3(1, 1, 0), qCVec3(1, -1, 0), 0.0f, 0.0f, 0.5f},
          {qCVec3(1, 1, 0), qCVec3(1, -1, 0), -1.0f, 0.0f, 0.5f}}},
        {"a lifetime of 0 gives U 0, a point along the axis takes the side reference",
         {Point(0, 1.0f), alongAxis},
         0.0f,
         false,
         {{qCVec3(0, 1, 0), qCVec3(0, -1, 0), 0.0f, 0.0f, 0.5f},
          {qCVec3(4, 0, 0), qCVec3(2, 0, 0), 0.0f, 0.0f, 0.5f}}},
        {"U by distance",
         {byDistance[0], byDistance[1], byDistance[2]},
         1.0f,
         true,
         {{qCVec3(0, 1, 0), qCVec3(0, -1, 0), 0.0f, 0.0f, 0.5f},
          {qCVec3(1, 1, 0), qCVec3(1, -1, 0), 3.0f, 0.0f, 0.5f},
          {qCVec3(2, 1, 0), qCVec3(2, -1, 0), 0.0f, 0.0f, 0.5f}}},
    };
    for (const Case& c : cases)
    {
        qCTrailTank tank;
        Trail* trail = tank.AddTrail();
        trail->m_fLifetime = c.m_fLifetime;
        // Halves every alpha, which is why pairs with an opaque colour and a factor of 1 expect
        // 0.5.
        trail->m_fAlpha = 0.5f;
        trail->m_bUvByDistance = c.m_bUvByDistance;
        for (const qSTrailPoint& p : c.m_vPoints)
            trail->m_oPoints.Append(p);
        // A single point and an empty trail add nothing.
        tank.AddTrail()->m_oPoints.Append(Point(9, 1.0f));
        tank.AddTrail();
        qSTriangleMesh mesh;
        // Leftover geometry from an earlier build; if it were kept, the vertex count would not
        // match.
        mesh.AddQuadStrip(3, false); // emptied first
        renderer._BuildGeometry(mesh, tank);
        ExpectPairs(mesh, c.m_vPairs, c.m_pName);
        // The settings keep their default of two-sided strips: two triangles for each quad between
        // neighbouring pairs, and each of them again with reversed winding.
        EXPECT_EQ(mesh.GetNbTriangles(), 4 * (c.m_vPairs.size() - 1)) << c.m_pName;
    }
}

TEST(TrailRenderers, StripWindingsOneOrTwoSided)
{
    EnsureMetaStarted();
    qC3dSimpleTrailRendererSetting settings;
    qC3dSimpleTrailRenderer renderer;
    renderer.SetSettings(&settings);
    qCTrailTank tank;
    Trail* trail = tank.AddTrail();
    // Three points make three pairs, vertices 0 to 5, and so two quads.
    for (f32 x : {0.0f, 1.0f, 2.0f})
        trail->m_oPoints.Append(Point(x, 1.0f));
    qSTriangleMesh mesh;
    for (bool doubleSided : {false, true})
    {
        // Changed after SetSettings without applying the settings again: the renderer reads the
        // flag through its pointer at each build.
        settings.m_bDoubleSided = doubleSided;
        renderer._BuildGeometry(mesh, tank);
        // The quad from vertex b is {b, b + 1, b + 2} and {b + 2, b + 1, b + 3}. Two-sided strips
        // put the reversed twin directly after each triangle, as {2, 1, 0} after {0, 1, 2}, rather
        // than after the whole strip.
        const std::vector<std::array<u32, 3>> expected =
            doubleSided ? std::vector<std::array<u32, 3>>{{0, 1, 2}, {2, 1, 0}, {2, 1, 3}, {3, 1, 2},
                                                          {2, 3, 4}, {4, 3, 2}, {4, 3, 5}, {5, 3, 4}}
                        : std::vector<std::array<u32, 3>>{{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}};
        ASSERT_EQ(mesh.GetNbTriangles(), expected.size());
        for (u32 i = 0; i < expected.size(); ++i)
        {
            const qSTriangle& t = mesh.m_vTriangles[i];
            EXPECT_EQ((std::array<u32, 3>{u32(t.m_auIndex[0]), u32(t.m_auIndex[1]), u32(t.m_auIndex[2])}),
                      expected[i])
                << "triangle " << i << (doubleSided ? " double-sided" : " one-sided");
        }
    }
}

TEST(TrailRenderers, FixedAxesFromSettings)
{
    EnsureMetaStarted();
    struct Case
    {
        qCVec3 m_v3Setting;
        bool m_bCameraFacing;
        qCVec3 m_v3Axis;
        qCVec3 m_v3Side;
    };
    // The side reference must not be parallel to the axis, or a point moving along the axis could
    // end up with a side along its own motion. An axis along X therefore moves the reference from
    // +X to +Z. The sign of the setting is kept: (-3, 0, 0) becomes (-1, 0, 0).
    const Case cases[] = {
        {qCVec3(0, 0, 0), false, qCVec3(0, 1, 0), qCVec3(1, 0, 0)},  // too short: kept
        {qCVec3(0, 0, 2), false, qCVec3(0, 0, 1), qCVec3(1, 0, 0)},
        {qCVec3(-3, 0, 0), false, qCVec3(-1, 0, 0), qCVec3(0, 0, 1)}, // parallel to the side
        {qCVec3(0, 0, 2), true, qCVec3(0, 1, 0), qCVec3(1, 0, 0)},   // camera-facing: untouched
    };
    for (const Case& c : cases)
    {
        qC3dCasteljauTrailRendererSetting settings;
        settings.m_v3Axis = c.m_v3Setting;
        settings.m_bCameraFacing = c.m_bCameraFacing;
        // A new renderer for each case, because settings that are too short or camera-facing leave
        // the axes as they were; a shared one would still carry the axis of the case before.
        qC3dCasteljauTrailRenderer renderer;
        renderer.SetSettings(&settings);
        EXPECT_EQ(renderer.m_v3Axis, c.m_v3Axis);
        EXPECT_EQ(renderer.m_v3SideReference, c.m_v3Side);
        renderer.SetSettings(nullptr);
    }
}

TEST(TrailRenderers, SmoothStripsRunThroughThePoints)
{
    EnsureMetaStarted();
    qC3dSmoothTrailRendererSetting settings;
    settings.m_bCameraFacing = false;
    settings.m_v3Axis = qCVec3(0, 0, 1);
    qC3dSmoothTrailRenderer smooth;
    smooth.SetSettings(&settings);
    qC3dSimpleTrailRenderer simple;
    // Both renderers share one settings object, so any difference between their strips comes from
    // the smoothing alone.
    simple.SetSettings(&settings);

    // A straight trail flattens to its own points: the same strip as the simple renderer's.
    qCTrailTank straight;
    Trail* line = straight.AddTrail();
    // Unevenly spaced, so the match does not depend on equal segments.
    for (f32 x : {0.0f, 1.0f, 3.0f})
        line->m_oPoints.Append(Point(x, x + 1.0f));
    // Has to come before _BuildGeometry: it flattens the segments into samples stored with the
    // trail, and the smooth strip is built from those. The simple renderer needs no such step.
    smooth.UpdateSplines(straight);
    qSTriangleMesh a, b;
    smooth._BuildGeometry(a, straight);
    simple._BuildGeometry(b, straight);
    // Three pairs for three points: straight segments gain no samples in between.
    ASSERT_EQ(a.GetNbVertices(), 6u);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(a.m_vVertices[i], b.m_vVertices[i]) << i;

    // A bend is resampled: more pairs, the strip still starts and ends on the points, and life
    // (so U) runs monotonically between them.
    qCTrailTank bent;
    Trail* corner = bent.AddTrail();
    corner->m_oPoints.Append(Point(0, 0.0f));
    qSTrailPoint up = Point(2, 0.5f);
    corner->m_oPoints.Append(up);
    // The same local point is reused for the end of the bend. The direction turns along with the
    // position, because the strip's side is taken from it.
    up.m_v3Position = qCVec3(2, 2, 0);
    up.m_v3Direction = qCVec3(0, 1, 0);
    up.m_fLife = 1.0f;
    corner->m_oPoints.Append(up);
    smooth.UpdateSplines(bent);
    smooth._BuildGeometry(a, bent);
    const u32 pairs = a.GetNbVertices() / 2;
    ASSERT_GT(pairs, 3u);
    EXPECT_EQ(a.m_vVertices[0].m_v3Position, qCVec3(0, 1, 0));
    // The left vertex of the last pair. With axis +Z and motion +Y the left side is -X, so the
    // edge lies at 2 - 1 = 1.
    EXPECT_EQ(a.m_vVertices[2 * pairs - 2].m_v3Position, qCVec3(1, 2, 0));
    for (u32 i = 1; i < pairs; ++i)
        EXPECT_GE(a.m_vVertices[2 * i].m_v2TexCoord.m_fX, a.m_vVertices[2 * i - 2].m_v2TexCoord.m_fX) << i;
    // Unchanged points leave the flattened segments as they are.
    const u32 samples = corner->m_oSplines[0].m_v3Samples.GetCount();
    smooth.UpdateSplines(bent);
    EXPECT_TRUE(corner->m_oSplines[0].m_bSamplesValid);
    EXPECT_EQ(corner->m_oSplines[0].m_v3Samples.GetCount(), samples);
}

TEST(TrailRenderers, CasteljauResamplesTheTrailAsOneCurve)
{
    EnsureMetaStarted();
    qC3dCasteljauTrailRendererSetting settings;
    settings.m_bCameraFacing = false;
    settings.m_v3Axis = qCVec3(0, 0, 1);
    qC3dCasteljauTrailRenderer renderer;
    renderer.SetSettings(&settings);

    // Evenly spaced collinear points: the curve of 0, 1, 2 is x = 2t.
    qCTrailTank tank;
    Trail* trail = tank.AddTrail();
    trail->m_fLifetime = 2.0f;
    // Life equals x and the lifetime is 2, so U should be x / 2 wherever the attributes are
    // sampled. The points are the control points of a single curve: x = 2t(1 - t) x 1 + t x t x 2
    // = 2t.
    for (f32 x : {0.0f, 1.0f, 2.0f})
        trail->m_oPoints.Append(Point(x, x));
    qSTriangleMesh mesh;
    renderer._BuildGeometry(mesh, tank);
    // With n = 3 points this is 6 x 2 = 12 pairs, well under the limit of 200.
    ASSERT_EQ(mesh.GetNbVertices(), 2u * 12u); // min(6 (n - 1), 200) pairs
    EXPECT_EQ(mesh.GetNbTriangles(), 4u * 11u);
    // Pair 6: t = 6 / 12; attributes at x = 6 x 2 / 11 between points 1 and 2.
    const qSVertex& left = mesh.m_vVertices[12];
    EXPECT_FLOAT_EQ(left.m_v3Position.m_fX, 1.0f);
    EXPECT_FLOAT_EQ(left.m_v3Position.m_fY, 1.0f);
    // Positions step by 1 / 12 of the curve, but attributes by 1 / 11 of the trail, so the two
    // drift apart along the strip. Here x is 1 while the attributes are read at 12 / 11, which is
    // 1 / 11 of the way from point 1 to point 2; U is 6 / 11.
    const f32 f = 12.0f / 11.0f - 1.0f;
    EXPECT_FLOAT_EQ(left.m_v2TexCoord.m_fX, (1.0f - f) * 0.5f + f * 1.0f);
    // The first pair counts the oldest point as life 0; the last lies short of the newest point.
    EXPECT_FLOAT_EQ(mesh.m_vVertices[0].m_v2TexCoord.m_fX, 0.0f);
    EXPECT_FLOAT_EQ(mesh.m_vVertices[2].m_v2TexCoord.m_fX, (2.0f / 11.0f) * 0.5f);
    // The last pair, number 11, shows the gap at its widest: the position stops at t = 11 / 12,
    // about x = 1.83, while U has already reached 1.
    EXPECT_FLOAT_EQ(mesh.m_vVertices[22].m_v3Position.m_fX, 2.0f * 11.0f / 12.0f);
    EXPECT_FLOAT_EQ(mesh.m_vVertices[22].m_v2TexCoord.m_fX, 1.0f);

    struct Case
    {
        u32 m_uPoints, m_uSubdivisions, m_uMaxSamples, m_uPairs;
    };
    // Pairs are (subdivisions + 1) x (points - 1), cut to the maximum: 6 x 40 = 240 becomes 200
    // and 3 x 4 = 12 becomes 7. A maximum of 1 or 0 does not limit anything, so 6 x 2 stays 12.
    // Two points without subdivisions leave a single pair.
    const Case cases[] = {{2, 0, 200, 1}, {41, 5, 200, 200}, {3, 5, 1, 12}, {3, 5, 0, 12}, {5, 2, 7, 7}};
    for (const Case& c : cases)
    {
        settings.m_uSubdivisions = c.m_uSubdivisions;
        settings.m_uMaxSamples = c.m_uMaxSamples;
        // The trail is refilled rather than replaced, so the tank holds one trail throughout and
        // the counts belong to it alone.
        trail->m_oPoints.Clear();
        for (u32 i = 0; i < c.m_uPoints; ++i)
            trail->m_oPoints.Append(Point(f32(i), 1.0f));
        renderer._BuildGeometry(mesh, tank);
        EXPECT_EQ(mesh.GetNbVertices(), 2 * c.m_uPairs) << c.m_uPoints << " points";
        // A single pair has no neighbour to join, so the first case expects no triangles.
        EXPECT_EQ(mesh.GetNbTriangles(), 4 * (c.m_uPairs - 1)) << c.m_uPoints << " points";
    }
}
// A rebuilt strip buffer uploads positions, normals, texture coordinates and triangles (45, as the
// beams' buffers): the colours travel in the same vertex record.
TEST(TrailRenderers, RebuiltBuffersCarryTheEffectVertexContent)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    // Handed over to the graph, as the trail object is to the node; the test deletes neither. The
    // object is attached before drawing, so Draw finds it on a node.
    auto* node = new qCBasic3dGraphNode;
    graph.GetRoot().AddChild(node);
    auto* object = new qCTrailGraphic3dObject;
    node->Attach3dObject(object);
    Trail* trail = object->m_oTank.AddTrail();
    trail->m_oPoints.Append(Point(0.0f, 1.0f));
    trail->m_oPoints.Append(Point(1.0f, 1.0f));

    // No settings are applied, so the strip is drawn with what the renderer has from construction.
    qC3dSimpleTrailRenderer renderer;
    renderer.m_pMaterial = CreateDynamicMaterial();
    CCountingCollector collector;
    EXPECT_TRUE(renderer.Draw(collector, *object));
    // One trail gives one submission, and Draw itself builds the buffer checked below.
    EXPECT_EQ(collector.m_iSubmitted, 1);
    ASSERT_NE(renderer.m_pMeshBuffer.Get(), nullptr);
    EXPECT_EQ(renderer.m_pMeshBuffer->m_uChannelMask, 45u);
    // Two points make two pairs, hence four vertices.
    EXPECT_EQ(renderer.m_pMeshBuffer->GetVertexCount(), 4u);
}
} // namespace

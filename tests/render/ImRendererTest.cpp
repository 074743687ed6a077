/*
 * Draws through the immediate-mode renderer and reads back the line vertices, triangles, points
 * and mesh instances collected in its batches. Composite shapes break down into these elementary
 * pieces, so many checks count vertices or measure the box around them. Draws of like state share
 * a batch, because colour and transform go into the vertices instead of the batch state;
 * FlushBatches then empties the shared batches and drops the frame ones. The submitted and culled
 * counters are global and carry over between tests, so each test that uses them notes their values
 * first and compares differences.
 */
#include "maths/Cone.h"
#include "maths/Frustum.h"
#include "meta/MetaItem.h"
#include "meta/MetaTestSupport.h"
#include "render/ImRenderer.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "render/TextLayout.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <cstring>
#include <vector>

namespace
{
// Writes only the translation and relies on a default-constructed matrix being the identity.
qCMatrix4 ImTranslation(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

// Covers shared and frame batches. A segment has two vertices, so the result is twice the number
// of segments.
u32 LineVertexCount(const qIRenderImRenderer& r)
{
    u32 n = 0;
    for (const qSImBatch* b : r.GetSharedBatches())
        n += b->m_oLines.m_vVertices.GetCount();
    for (const qSImBatch* b : r.GetFrameBatches())
        n += b->m_oLines.m_vVertices.GetCount();
    return n;
}

// Looks at the shared batches only; triangles drawn with m_bSharedBatch off are not in this count.
u32 TriangleCount(const qIRenderImRenderer& r)
{
    u32 n = 0;
    for (const qSImBatch* b : r.GetSharedBatches())
        n += b->m_oTriangles.GetNbTriangles();
    return n;
}

// The box of every line, triangle and point vertex drawn so far.
qCBox3 DrawnBox(const qIRenderImRenderer& r)
{
    // Starting from the empty box lets the first vertex set both corners. Line and triangle
    // vertices of the shared batches are visited; the frame batches and m_vPoints are not.
    qCBox3 box = qCBox3::Empty;
    for (const qSImBatch* b : r.GetSharedBatches())
    {
        for (const qSVertex& v : b->m_oLines.m_vVertices)
            box.ExtendByPoint(v.m_v3Position);
        for (const qSVertex& v : b->m_oTriangles.m_vVertices)
            box.ExtendByPoint(v.m_v3Position);
    }
    return box;
}

void ExpectNear(const qCVec3& a, const qCVec3& b, f32 eps = 1e-4f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, eps);
    EXPECT_NEAR(a.m_fY, b.m_fY, eps);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, eps);
}

// Inside a template a missing member makes the requires expression false instead of stopping the
// build, so a test can assert that the field does not exist.
template <class T>
constexpr bool MeshInstanceRecordsAColour = requires(T t) { t.m_oColor; };

// Parameters start out as wireframe, so a test that expects triangles has to switch that off.
qSImDrawParams Filled()
{
    qSImDrawParams p;
    p.m_bWireframe = 0;
    return p;
}

// Culls everything on the +x side of x = 0.
class ImCulling
{
public:
    explicit ImCulling(qCImRenderer& r)
    {
        r.m_bCulling = true;
        // The renderer receives a pointer to this object's own plane, not a copy. The object must
        // therefore stay in place until the last culled draw of that renderer.
        r.m_oCullPlanes = qSPlaneList{&m_v4Plane, 1};
    }
    // The normal is +x and the distance 0: a shape with positive x throughout is outside, one with
    // negative x is kept.
    qCVec4 m_v4Plane{1.0f, 0.0f, 0.0f, 0.0f};
};
} // namespace

TEST(ImDrawParams, FieldsInTheirOrderWithTheirDefaults)
{
    // The record is copied by value into batches; its fields keep this order.
    const size_t offsets[] = {offsetof(qSImDrawParams, m_pFont),        offsetof(qSImDrawParams, m_pMaterial),
                              offsetof(qSImDrawParams, m_pTexture),     offsetof(qSImDrawParams, m_uCullMode),
                              offsetof(qSImDrawParams, m_bDepthWrite),  offsetof(qSImDrawParams, m_bDepthTest),
                              offsetof(qSImDrawParams, m_bAlphaBlend),  offsetof(qSImDrawParams, m_bAlphaTest),
                              offsetof(qSImDrawParams, m_bWireframe),   offsetof(qSImDrawParams, m_bAdditive),
                              offsetof(qSImDrawParams, m_fSize),        offsetof(qSImDrawParams, m_oColor),
                              offsetof(qSImDrawParams, m_m4Transform),  offsetof(qSImDrawParams, m_bSharedBatch)};
    // Strictly rising offsets pin down the order of the fields without fixing their sizes or the
    // padding between them.
    for (size_t i = 1; i < std::size(offsets); ++i)
        EXPECT_LT(offsets[i - 1], offsets[i]) << "field " << i;

    const qSImDrawParams p;
    EXPECT_EQ(p.m_pFont, nullptr);
    EXPECT_EQ(p.m_uCullMode, 0u);
    EXPECT_TRUE(p.m_bDepthWrite && p.m_bDepthTest && p.m_bWireframe && p.m_bSharedBatch);
    EXPECT_FALSE(p.m_bAlphaBlend || p.m_bAlphaTest || p.m_bAdditive);
    EXPECT_EQ(p.m_fSize, 1.0f);
    EXPECT_EQ(p.m_oColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(p.m_m4Transform, qCMatrix4::Identity);
}

// The eight corners go to the box drawing in the style the parameters choose, whatever the fill.
TEST(ImRendererComposites, FrustumStyleFollowsTheParametersNotTheFill)
{
    const qSImFrustum view(qCVec3(), qCVec3(0, 0, 1), 1.0f, 0.0f, 1.0f, 10.0f);
    for (f32 fill : {0.0f, 0.5f})
    {
        qIRenderImRenderer outline;
        outline.DrawFrustum(view, fill, qSImDrawParams());
        EXPECT_EQ(TriangleCount(outline), 0u) << fill;
        EXPECT_GT(LineVertexCount(outline), 0u) << fill;
        qIRenderImRenderer solid;
        solid.DrawFrustum(view, fill, Filled());
        // Six faces of two triangles each, for both fill values.
        EXPECT_EQ(TriangleCount(solid), 12u) << fill;
        EXPECT_EQ(LineVertexCount(solid), 0u) << fill;
    }
}

TEST(ImRendererComposites, ArrowHeadSizeCameraDistanceAndDegenerateShaft)
{
    const qSImDrawParams p;
    struct SCase
    {
        const char* m_pName;
        qCVec3 m_v3From, m_v3To;
        f32 m_fHead;
        u32 m_uSegments;
    };
    const SCase cases[] = {
        {"no head: a plain line", {0, 0, 0}, {0, 0, 5}, 0.0f, 1},
        {"shaft, four spokes and the base's edges and diagonals", {0, 0, 0}, {0, 0, 5}, 1.0f, 21},
        {"from equal to to", {0, 0, 5}, {0, 0, 5}, 1.0f, 0},
        {"camera closer than 0.1 to the tip", {0, 0, 0}, {0, 0, 100.05f}, 1.0f, 0},
    };
    for (const SCase& c : cases)
    {
        qIRenderImRenderer r;
        // From z = 100 the tip at z = 5 is 95 away, while the last case puts its tip only 0.05
        // from the camera. In that case not even the shaft is drawn.
        r.m_v3CameraPosition = qCVec3(0, 0, 100);
        r.DrawArrow(c.m_v3From, c.m_v3To, c.m_fHead, p);
        EXPECT_EQ(LineVertexCount(r), 2 * c.m_uSegments) << c.m_pName;
    }
    // The head keeps its size on screen: twice as far, twice as long.
    qIRenderImRenderer near, far;
    // Both cameras are level with the tip at z = 5, so their distances to it are simply 10 and 20.
    near.m_v3CameraPosition = qCVec3(10, 0, 5);
    far.m_v3CameraPosition = qCVec3(20, 0, 5);
    near.DrawArrow(qCVec3(0, 0, 0), qCVec3(0, 0, 5), 1.0f, p);
    far.DrawArrow(qCVec3(0, 0, 0), qCVec3(0, 0, 5), 1.0f, p);
    EXPECT_NEAR(5.0f - DrawnBox(near).m_v3Min.m_fZ, 5.0f, 1e-5f);
    // Vertex 4 lies on the base of the head, so its distance from the tip along z is the head's
    // length. That length is the size times 0.02 times the camera distance: 0.2 for the near
    // camera and 0.4 for the far one.
    const f32 nearBase = 5.0f - near.GetSharedBatches()[0]->m_oLines.m_vVertices[4].m_v3Position.m_fZ;
    const f32 farBase = 5.0f - far.GetSharedBatches()[0]->m_oLines.m_vVertices[4].m_v3Position.m_fZ;
    EXPECT_NEAR(nearBase, 10.0f * 0.02f, 1e-5f);
    EXPECT_NEAR(farBase, 2.0f * nearBase, 1e-5f);
}

TEST(ImRendererComposites, AxesAreColouredAndAZeroAxisDrawsNone)
{
    qIRenderImRenderer r;
    r.m_v3CameraPosition = qCVec3(50, 50, 50);
    qCMatrix4 m = ImTranslation(1, 2, 3);
    // Head size 0 leaves three plain lines, hence six vertices in the order x, y, z. The odd
    // indices are the ends: from the origin (1, 2, 3), each axis adds 2 to its own coordinate.
    r.DrawAxes(m, 2.0f, 0.0f, qSImDrawParams());
    ASSERT_EQ(LineVertexCount(r), 6u);
    const qCTVector<qSVertex>& v = r.GetSharedBatches()[0]->m_oLines.m_vVertices;
    EXPECT_EQ(v[1].m_v3Position, qCVec3(3, 2, 3));
    EXPECT_EQ(v[1].m_cColor.m_fR, 1.0f);
    EXPECT_EQ(v[3].m_v3Position, qCVec3(1, 4, 3));
    EXPECT_EQ(v[3].m_cColor.m_fG, 1.0f);
    EXPECT_EQ(v[5].m_v3Position, qCVec3(1, 2, 5));
    EXPECT_EQ(v[5].m_cColor.m_fB, 1.0f);
    EXPECT_EQ(v[5].m_cColor.m_fR, 0.0f);

    qIRenderImRenderer none;
    // Only the y axis is zeroed, yet the x and z axes must vanish with it.
    m.SetRow(1, qCVec3(0, 0, 0));
    none.DrawAxes(m, 2.0f, 1.0f, qSImDrawParams());
    EXPECT_EQ(LineVertexCount(none), 0u);
}

TEST(ImRendererComposites, CapsuleDomesCloseBothEndsAndFollowTheTransform)
{
    // The second offset would expose a dome that is placed without the transform, which an
    // untransformed capsule cannot show. With height 4 the domes are centred at y = 2 and y = -2,
    // so radius 1 takes the box to 3 and -3.
    for (const qCVec3 t : {qCVec3(0, 0, 0), qCVec3(10, -4, 2)})
    {
        qIRenderImRenderer r;
        qSImDrawParams p;
        p.m_m4Transform = ImTranslation(t.m_fX, t.m_fY, t.m_fZ);
        r.DrawCapsule(1.0f, 4.0f, p);
        const qCBox3 box = DrawnBox(r);
        // Domes over (0, 2, 0) and under (0, -2, 0), radius 1.
        ExpectNear(box.m_v3Min, t + qCVec3(-1, -3, -1));
        ExpectNear(box.m_v3Max, t + qCVec3(1, 3, 1));
    }
}

TEST(ImRendererComposites, InvertedBoxesDrawNothing)
{
    qIRenderImRenderer r;
    const qSImDrawParams p;
    // One inverted axis is enough: here the maximum y of -1 is below the minimum 0, and in the
    // next call the maximum x of 1 is below the minimum 2.
    r.DrawTransformedBox(qSImTransformedBox{ImTranslation(1, 0, 0), qCBox3(0, 0, 0, 1, -1, 1)}, p);
    r.DrawBox(qCBox3(2, 0, 0, 1, 1, 1), qCMatrix4(), p);
    EXPECT_EQ(LineVertexCount(r), 0u);
    r.DrawTransformedBox(qSImTransformedBox{ImTranslation(1, 0, 0), qCBox3(0, 0, 0, 1, 1, 1)}, p);
    EXPECT_EQ(LineVertexCount(r), 24u) << "twelve edges";
    // The unit box is moved by 1 along x, so its far corner goes from (1, 1, 1) to (2, 1, 1).
    EXPECT_EQ(DrawnBox(r).m_v3Max, qCVec3(2, 1, 1));
}

TEST(ImRendererComposites, SectorConeAndNullRenderer)
{
    // Angle 0: two coincident lines and 16 zero-length arc lines.
    qIRenderImRenderer sector;
    sector.DrawSector(qCVec3(0, 0, 0), qCVec3(0, 0, 1), qCColor(1, 0, 0, 1), 2.0f, 0.0f);
    // Eighteen lines make 36 vertices: 0 and 1 are the first side, 2 to 33 the sixteen arc lines,
    // 34 and 35 the second side. The second side starts at the rim, which is why vertex 34 equals
    // vertex 1.
    ASSERT_EQ(LineVertexCount(sector), 36u);
    const qCTVector<qSVertex>& s = sector.GetSharedBatches()[0]->m_oLines.m_vVertices;
    EXPECT_EQ(s[1].m_v3Position, qCVec3(0, 0, 2));
    EXPECT_EQ(s[34].m_v3Position, qCVec3(0, 0, 2));
    EXPECT_EQ(s[2].m_v3Position, s[3].m_v3Position);

    // A cone along +y from the origin, height 2, half angle 45 degrees.
    const qCCone cone(qCVec3(0, 0, 0), qCVec3(0, 1, 0), 2.0f, 0.7853982f);
    for (bool spokes : {false, true})
    {
        qIRenderImRenderer r;
        r.DrawCone(cone, qSImDrawParams(), spokes);
        const qCTVector<qSVertex>& v = r.GetSharedBatches()[0]->m_oLines.m_vVertices;
        // The nine-point polyline: eight segments, then the base circle.
        u32 atApex = 0, atBaseCentre = 0;
        for (u32 i = 0; i < 16; ++i)
        {
            atApex += v[i].m_v3Position == qCVec3(0, 0, 0) ? 1 : 0;
            atBaseCentre += v[i].m_v3Position == qCVec3(0, 2, 0) ? 1 : 0;
        }
        // With spokes the polyline alternates between rim and apex, so four of its nine points are
        // the apex. Without them it goes rim, apex, rim, base centre and so on, visiting each
        // twice. An inner point belongs to two segments and is counted twice, which gives 8, or 4
        // and 4.
        EXPECT_EQ(atApex, spokes ? 8u : 4u);
        EXPECT_EQ(atBaseCentre, spokes ? 0u : 4u);
        // At 45 degrees the base radius equals the height, 2.
        EXPECT_NEAR(DrawnBox(r).m_v3Max.m_fX, 2.0f, 1e-5f);
    }
    qIRenderImRenderer filled;
    filled.DrawCone(cone, Filled(), false);
    EXPECT_EQ(TriangleCount(filled), 32u) << "sixteen wedges of two triangles";

    // The null renderer runs every composite and draws nothing: no primitive reaches a batch, and
    // the same composites on a renderer that counts its primitives reach them.
    struct CCounting : qCImRenderer
    {
        // Overriding the elementary primitives is enough to observe the composites, because the
        // base class builds them out of these calls.
        u32 m_uCalls = 0;
        void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) override { ++m_uCalls; }
        void DrawPolyline(const qSImPointView&, bool, const qSImDrawParams&) override { ++m_uCalls; }
        void DrawTriangle(const qCVec3&, const qCVec3&, const qCVec3&, const qSImDrawParams&) override { ++m_uCalls; }
        void DrawTriangleMesh(const qSTriangleMesh&, const qSImDrawParams&) override { ++m_uCalls; }
        void DrawQuad(const qSImQuad&, const qSImDrawParams&) override { ++m_uCalls; }
        void DrawBoxRecord(const qSImBox&, const qSImDrawParams&) override { ++m_uCalls; }
    };
    CCounting counting;
    counting.m_v3CameraPosition = qCVec3(0, 0, 50);
    const qSImDrawParams p;
    counting.DrawArrow(qCVec3(), qCVec3(1, 2, 3), 1.0f, p);
    counting.DrawBox(qCBox3(0, 0, 0, 1, 1, 1), qCMatrix4(), p);
    counting.DrawFlatArrow(qCVec3(), qCVec3(0, 0, 1), qCVec3(0, 1, 0), p, 0.1f, 0.2f, 0.3f);
    EXPECT_GT(counting.m_uCalls, 0u);
    const u32 submitted = gImPrimitivesSubmitted;
    qCNullImRenderer& null = qCNullImRenderer::Get();
    // Keeps the camera well away from the arrow tips; closer than 0.1 an arrow would be dropped
    // before it reached a primitive, and the check would show nothing.
    null.m_v3CameraPosition = qCVec3(0, 0, 50);
    null.DrawArrow(qCVec3(), qCVec3(1, 2, 3), 1.0f, p);
    null.DrawAxes(qCMatrix4(), 1.0f, 1.0f, p);
    null.DrawCapsule(1.0f, 2.0f, p);
    null.DrawBox(qCBox3(0, 0, 0, 1, 1, 1), qCMatrix4(), p);
    null.DrawCone(cone, Filled(), true);
    null.DrawTruncatedCone(qCTruncatedCone(qCVec3(), qCVec3(0, 1, 0), 1.0f, 2.0f, 0.3f), p);
    null.DrawStar(qCVec3(), nullptr, 1.0f, 2.0f, p);
    null.DrawHemisphere(qCVec3(), 1.0f, p);
    null.DrawFrustum(qSImFrustum(qCVec3(), qCVec3(0, 0, 1), 1.0f, 0.0f), 1.0f, p);
    null.DrawSector(qCVec3(), qCVec3(1, 0, 0), qCColor(), 1.0f, 1.0f);
    null.DrawRect2d(qCVec2(0, 0), qCVec2(1, 1), 0.0f, p);
    null.DrawFlatArrow(qCVec3(), qCVec3(0, 0, 1), qCVec3(0, 1, 0), p, 0.1f, 0.2f, 0.3f);
    // Only the half circles count: the base's own routine, four in the capsule's two hemispheres
    // and two in the hemisphere; every elementary primitive of the null renderer is empty.
    EXPECT_EQ(gImPrimitivesSubmitted, submitted + 6);
    // Get returns a shared object, so the camera set above is still in it, and none of the
    // composites may have changed it.
    EXPECT_EQ(null.m_v3CameraPosition, qCVec3(0, 0, 50));
}

TEST(ImRendererBatches, StatesShareBatchesAndTheFlushLeavesNone)
{
    qIRenderImRenderer r;
    qSImDrawParams red(qCColor(1, 0, 0, 1));
    qSImDrawParams moved(qCColor(0, 0, 1, 1));
    moved.m_m4Transform = ImTranslation(0, 5, 0);
    r.DrawLine(qCVec3(0, 0, 0), qCVec3(1, 0, 0), red);
    r.DrawBoxRecord(qSImBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1)), moved);
    ASSERT_EQ(r.GetSharedBatches().GetCount(), 1u) << "colour and transform do not split batches";
    const qSImBatch& shared = *r.GetSharedBatches()[0];
    EXPECT_EQ(shared.m_oState.m_oColor.m_fG, 1.0f) << "the batch colour stays white";
    EXPECT_EQ(shared.m_oState.m_m4Transform, qCMatrix4::Identity);
    EXPECT_EQ(shared.m_oLines.m_vVertices[0].m_cColor.m_fG, 0.0f) << "the colour is in the vertices";

    qSImDrawParams thick;
    // Unlike colour and transform, the size is part of the batch state, so this line needs a
    // second shared batch.
    thick.m_fSize = 2.0f;
    r.DrawLine(qCVec3(), qCVec3(1, 1, 1), thick);
    qSImDrawParams own;
    // Outside the shared batches nothing is merged: two equal draws give two frame batches.
    own.m_bSharedBatch = false;
    r.DrawLine(qCVec3(), qCVec3(1, 1, 1), own);
    r.DrawLine(qCVec3(), qCVec3(1, 1, 1), own);
    EXPECT_EQ(r.GetSharedBatches().GetCount(), 2u);
    EXPECT_EQ(r.GetFrameBatches().GetCount(), 2u);

    r.FlushBatches();
    EXPECT_EQ(r.GetFrameBatches().GetCount(), 0u);
    // The shared batches stay in the list with their contents removed, so the next frame can fill
    // them again.
    ASSERT_EQ(r.GetSharedBatches().GetCount(), 2u);
    for (const qSImBatch* b : r.GetSharedBatches())
        EXPECT_TRUE(b->IsEmpty());
}

TEST(ImRendererBatches, CountsCullingAndSkippedPrimitives)
{
    qIRenderImRenderer r;
    ImCulling culling(r);
    qSImDrawParams solid = Filled();
    const u32 submitted = gImPrimitivesSubmitted, culled = gImPrimitivesCulled;
    // The line is on the kept side of the plane, so it is the missing wireframe flag and not the
    // culling that stops it, and this happens before the counter moves.
    r.DrawLine(qCVec3(-2, 0, 0), qCVec3(-1, 0, 0), solid);
    EXPECT_EQ(gImPrimitivesSubmitted, submitted) << "a filled line is neither drawn nor counted";

    // The two pairs of points lie entirely on opposite sides of x = 0. Both calls count as
    // submitted, but only the first one's two points reach the batch.
    const qCVec3 inside[2] = {{-3, 0, 0}, {-1, 1, 1}};
    const qCVec3 outside[2] = {{1, 0, 0}, {3, 1, 1}};
    r.DrawPoints(qSImPointView{2, inside}, qSImDrawParams());
    r.DrawPoints(qSImPointView{2, outside}, qSImDrawParams());
    EXPECT_EQ(gImPrimitivesSubmitted, submitted + 2);
    EXPECT_EQ(gImPrimitivesCulled, culled + 1);
    ASSERT_EQ(r.GetSharedBatches().GetCount(), 1u);
    EXPECT_EQ(r.GetSharedBatches()[0]->m_vPoints.GetCount(), 2u);

    // A mesh with a material is counted but not batched.
    qSTriangleMesh mesh;
    mesh.AddBox(qCVec3(-2, 0, 0), qCVec3(-1, 1, 1), qCColor());
    qSImDrawParams material = solid;
    // This only has to be a non-null pointer. The object behind it is a mesh, so the renderer must
    // not read it as a material here.
    material.m_pMaterial = reinterpret_cast<qCMaterial*>(&mesh);
    r.DrawTriangleMesh(mesh, material);
    EXPECT_EQ(gImPrimitivesSubmitted, submitted + 3);
    EXPECT_EQ(TriangleCount(r), 0u);

    // Circles are culled where their transform puts them.
    qSImDrawParams moved;
    moved.m_m4Transform = ImTranslation(-10, 0, 0);
    r.DrawCircleAxes(qCVec3(5, 0, 0), 1.0f, qCVec3(1, 0, 0), qCVec3(0, 0, 1), moved);
    r.DrawSphereCircles(qCVec3(5, 0, 0), 1.0f, moved);
    EXPECT_EQ(gImPrimitivesCulled, culled + 1);
    // The centre goes from x = 5 to -5, and radius 1 puts the largest x at -4. Testing the
    // untransformed centre would have culled both shapes.
    ExpectNear(DrawnBox(r).m_v3Max, qCVec3(-4, 1, 1));
    moved.m_m4Transform = ImTranslation(0, 0, 0);
    r.DrawCircleAxes(qCVec3(5, 0, 0), 1.0f, qCVec3(1, 0, 0), qCVec3(0, 0, 1), moved);
    r.DrawSphereCircles(qCVec3(5, 0, 0), 1.0f, moved);
    // Back at x = 4 to 6 both shapes are outside. The three circles of a sphere count as one
    // primitive, so two calls add two.
    EXPECT_EQ(gImPrimitivesCulled, culled + 3);
}

// Mesh buffers become instances under the parameters' transform: a null or vertexless buffer is not
// even counted, one outside the planes is counted and culled, a material without a shader gives way
// to the module's wireframe material (none without a module), and the flush lets the buffer go.
TEST(ImRendererBatches, MeshBuffersQueueCulledAndCountedInstances)
{
    qIRenderImRenderer r;
    ImCulling culling(r);
    const u32 submitted = gImPrimitivesSubmitted, culled = gImPrimitivesCulled;
    qCMeshBuffer empty;
    r.DrawMeshBuffer(nullptr, qSImDrawParams());
    r.DrawMeshBuffer(&empty, qSImDrawParams());
    EXPECT_EQ(gImPrimitivesSubmitted, submitted);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());

    qCMeshBuffer buffer;
    // The box spans x = 1 to 2, on the culled side, until the transform below moves it by -5 to -4
    // and -3.
    buffer.m_oMeshSet.GetFirstMesh()->AddBox(qCVec3(1, 0, 0), qCVec3(2, 1, 1), qCColor());
    // Must follow the change to the mesh: the culling and the instance's world box are worked out
    // from the buffer's bounds.
    buffer.UpdateBounds();
    r.DrawMeshBuffer(&buffer, qSImDrawParams());
    EXPECT_EQ(gImPrimitivesSubmitted, submitted + 1);
    EXPECT_EQ(gImPrimitivesCulled, culled + 1);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());

    // Moved to the inner side of the plane.
    qSImDrawParams moved;
    moved.m_m4Transform = ImTranslation(-5, 0, 0);
    moved.m_oColor = qCColor(1, 0, 0, 1);
    qCMaterial shaderless;
    moved.m_pMaterial = &shaderless;
    r.DrawMeshBuffer(&buffer, moved);
    EXPECT_EQ(gImPrimitivesSubmitted, submitted + 2);
    EXPECT_EQ(gImPrimitivesCulled, culled + 1);
    ASSERT_EQ(r.GetSharedBatches().GetCount(), 1u);
    const qSImBatch& batch = *r.GetSharedBatches()[0];
    ASSERT_EQ(batch.m_vMeshInstances.GetCount(), 1u);
    EXPECT_FALSE(batch.IsEmpty());
    const qSImMeshInstance& instance = batch.m_vMeshInstances[0];
    EXPECT_EQ(instance.m_pMeshBuffer.Get(), &buffer);
    EXPECT_EQ(instance.m_pMaterial.Get(), nullptr);
    EXPECT_EQ(instance.m_m4World, moved.m_m4Transform);
    // The parameters' red is not recorded: the material's colours stand.
    EXPECT_FALSE(MeshInstanceRecordsAColour<qSImMeshInstance>);
    ExpectNear(instance.m_b3WorldBox.m_v3Min, qCVec3(-4, 0, 0));
    ExpectNear(instance.m_b3WorldBox.m_v3Max, qCVec3(-3, 1, 1));
    // The single reference is the instance's own; the test holds the buffer as a plain local.
    EXPECT_EQ(buffer.GetReferenceCount(), 1);

    // The buffer is declared after the renderer and so is destroyed before it. The flush has to
    // let go of the buffer first, or the batch would keep a handle to a dead object.
    r.FlushBatches();
    EXPECT_TRUE(r.GetSharedBatches()[0]->IsEmpty());
    EXPECT_EQ(buffer.GetReferenceCount(), 0);
}

// With the module's defaults holding a wireframe material, an instance whose material is missing,
// has no shader or is a placeholder takes that one.
TEST(ImRendererBatches, MeshBuffersWithoutAShaderTakeTheWireframeMaterial)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    ASSERT_NE(module->GetDefaults(), nullptr);
    qCMaterialPtr wire = CreateDynamicMaterial();
    // The defaults are read-only from outside, so the test writes the wireframe slot through a
    // cast. Being a reference, slot also lets the test empty that same handle at the end.
    qCMaterialPtr& slot = const_cast<qCRenderDefaults*>(module->GetDefaults())->m_pWireframeMaterial;
    slot = wire;
    {
        // This block ends the renderer and its batches before the materials and the module's
        // resources are released below.
        qIRenderImRenderer r;
        r.m_bCulling = false;
        qCMeshBuffer buffer;
        buffer.m_oMeshSet.GetFirstMesh()->AddBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCColor());
        buffer.UpdateBounds();
        qCMaterial shaderless, placeholder;
        placeholder.m_bPlaceholder = true;
        // The three ways to be without a usable material: none at all, one without a shader, and
        // one marked as a placeholder.
        for (qCMaterial* material : {static_cast<qCMaterial*>(nullptr), &shaderless, &placeholder})
        {
            qSImDrawParams params;
            params.m_pMaterial = material;
            r.DrawMeshBuffer(&buffer, params);
        }
        u32 instances = 0;
        // Walks all shared batches, so the check does not depend on how the three instances are
        // spread over them.
        for (const qSImBatch* batch : r.GetSharedBatches())
            for (const qSImMeshInstance& instance : batch->m_vMeshInstances)
            {
                EXPECT_EQ(instance.m_pMaterial.Get(), wire.Get());
                ++instances;
            }
        // Without this count the loop above would also pass if nothing had been queued.
        EXPECT_EQ(instances, 3u);
    }
    // Both handles to the wireframe material, the slot and the local one, go before the defaults
    // are released. The limit is then raised to the largest 64-bit value so that it does not hold
    // back the final release.
    slot.Release();
    wire.Release();
    module->ReleaseDefaultResources();
    module->SetReleaseLimit(~0ull);
    module->ReleaseGpuObjects();
}

// Preloading asks the object for the texture of the kind and lets it go at once; nothing is drawn.
TEST(ImRendererBatches, PreloadedObjectTexturesAreTakenAndLetGo)
{
    class CHolder : public qIImTextureHolder
    {
    public:
        void GetTexture(u32 kind, qCTexturePtr& out) override
        {
            m_vKinds.push_back(kind);
            // Kinds past the array are recorded, but the handle is left as it came, so the
            // renderer also has to cope with getting no texture for kind 7.
            if (kind < 4)
                out = &m_aTextures[kind];
        }
        qCTexture m_aTextures[4];
        std::vector<u32> m_vKinds;
    };
    qIRenderImRenderer r;
    CHolder holder;
    r.PreloadObjectTexture(nullptr, 0.0f, 0);
    for (u32 kind : {0u, 3u, 7u})
        r.PreloadObjectTexture(&holder, 1.0f, kind);
    EXPECT_EQ(holder.m_vKinds, (std::vector<u32>{0, 3, 7}));
    // The textures are members of a local object, so a reference kept by the renderer would
    // outlast them.
    for (const qCTexture& texture : holder.m_aTextures)
        EXPECT_EQ(texture.GetReferenceCount(), 0);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
    EXPECT_TRUE(r.GetFrameBatches().IsEmpty());
}

// Icon silhouettes keep the picture's alpha: grey by the integer weights, black, and red for any
// other variant; each is made once, and only from a picture whose pixels are on the CPU.
TEST(ImRendererIcons, SilhouettesOfAnIconPicture)
{
    EnsureMetaStarted();
    const u8 picture[8] = {255, 0, 0, 200, 10, 200, 30, 0};
    struct SCase
    {
        i32 m_iVariant;
        u8 m_auPixels[8];
    };
    // The picture has two pixels of four bytes, red with alpha 200 and a greenish one with alpha
    // 0. Grey turns them into 54 and 147, as green weighs far more than red. Alpha passes through
    // unchanged, and the colour is computed even where alpha is 0. The negative number takes the
    // same path as 3.
    const SCase cases[] = {
        {1, {54, 54, 54, 200, 147, 147, 147, 0}},
        {2, {0, 0, 0, 200, 0, 0, 0, 0}},
        {3, {255, 0, 0, 200, 255, 0, 0, 0}},
        {-4, {255, 0, 0, 200, 255, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        u8 out[8] = {};
        MakeIconVariantPixels(picture, 2, c.m_iVariant, out);
        EXPECT_EQ(std::vector<u8>(out, out + 8), std::vector<u8>(c.m_auPixels, c.m_auPixels + 8)) << c.m_iVariant;
    }

    qCTexture source;
    source.SetFormat(TextureFormat_RGBA8);
    source.SetSize(qCUInt2(2, 1));
    std::memcpy(source.GetPixelsForWrite(8, 4), picture, 8);
    qIRenderImRenderer r;
    qSImIconPictures icon;
    icon.m_pPicture = &source;
    // Variant 0 is the picture itself, not a copy.
    EXPECT_EQ(r.GetIconVariant(icon, 0), &source);
    qCTexture* grey = r.GetIconVariant(icon, 1);
    ASSERT_NE(grey, nullptr);
    // The second request must return the stored texture instead of making another one.
    EXPECT_EQ(r.GetIconVariant(icon, 1), grey);
    ASSERT_EQ(grey->GetWidth(), 2u);
    // Byte 4 is the red channel of the second pixel and byte 3 the alpha of the first.
    EXPECT_EQ(grey->m_pPixels[4], 147);
    EXPECT_EQ(grey->m_pPixels[3], 200);
    qCTexture* red = r.GetIconVariant(icon, 9);
    ASSERT_NE(red, nullptr);
    // 9 and 3 share one stored red silhouette, since the variants that are neither grey nor black
    // are not told apart.
    EXPECT_EQ(r.GetIconVariant(icon, 3), red);

    // No CPU pixels: no silhouette. A class without icon draws nothing.
    qCTexture bare;
    bare.SetFormat(TextureFormat_RGBA8);
    bare.SetSize(qCUInt2(2, 1));
    qSImIconPictures bareIcon;
    bareIcon.m_pPicture = &bare;
    EXPECT_EQ(r.GetIconVariant(bareIcon, 2), nullptr);
    r.DrawClassIcon(nullptr, qCVec3(), 0.0f, 0, false);
    r.DrawClassIcon(qCTexture::GetStaticMetaClass(), qCVec3(), 0.0f, 1, false);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
    EXPECT_TRUE(r.GetFrameBatches().IsEmpty());
    // Grey is kept in slot 0 and red in slot 2. The handles are emptied while the local textures
    // they refer to still exist.
    icon.m_apVariants[0].Release();
    icon.m_apVariants[2].Release();
    icon.m_pPicture.Release();
    bareIcon.m_pPicture.Release();
}

// The render module draws no icon: a path's picture is only loaded, and a class icon only gets
// the requested variant ready (here the grey one), even while the picture is at hand.
TEST(ImRendererIcons, IconRequestsDrawNothingAndMakeTheVariant)
{
    EnsureMetaStarted();
    const u8 pixels[8] = {255, 0, 0, 200, 10, 200, 30, 0};
    qCTexture source;
    source.SetFormat(TextureFormat_RGBA8);
    source.SetSize(qCUInt2(2, 1));
    std::memcpy(source.GetPixelsForWrite(8, 4), pixels, 8);
    const qCTStringRef<qChar> path = "Editor\\Icon\\probe-class-icon.png"_qs;
    qIRenderImRenderer r;
    // A camera looking at the icon's position, so a sprite would not be culled.
    r.m_v3CameraPosition = qCVec3(1, 2, 13);
    r.m_v3CameraUp = qCVec3(0, 1, 0);
    r.m_v3CameraBack = qCVec3(0, 0, 1);
    qSImIconPictures* icon = r.GetIconPictures(path);
    ASSERT_NE(icon, nullptr);
    // Places the picture directly in the renderer's entry for this path, so the requests below
    // find it without a file having to be loaded.
    icon->m_pPicture = &source;

    r.DrawIcon(path, qCVec3(1, 2, 3), qSImDrawParams());
    qIMetaClass* meta = qCTexture::GetStaticMetaClass();
    auto* record = new qCIconMetaItemUserDataBase;
    record->SetIconPath(path);
    meta->AddUserData(record);
    // The first call makes the grey variant. The second asks for the plain picture, which needs no
    // new texture.
    r.DrawClassIcon(meta, qCVec3(1, 2, 3), 0.0f, 1, false);
    r.DrawClassIcon(meta, qCVec3(1, 2, 3), 0.0f, 0, false);
    // The meta class is shared by the whole program, so the record has to come off again. The
    // silhouette test above, for one, relies on this class having no icon.
    EXPECT_TRUE(meta->RemoveUserData(MetaUserData_Icon));

    EXPECT_EQ(TriangleCount(r), 0u);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
    EXPECT_TRUE(r.GetFrameBatches().IsEmpty());
    ASSERT_NE(icon->m_apVariants[0].Get(), nullptr);
    EXPECT_EQ(icon->m_apVariants[0]->m_pPixels[0], 54);
    EXPECT_EQ(icon->m_apVariants[1].Get(), nullptr);
    icon->m_apVariants[0].Release();
    icon->m_pPicture.Release();
}

TEST(ImRendererBatches, SegmentCountsOfCirclesSpheresAndArcs)
{
    struct SCase
    {
        const char* m_pName;
        // The radius for circles and spheres, the requested number of segments for arcs.
        f32 m_fValue;
        u32 m_uLineVertices;
    };
    // Larger circles get more segments: 24 at radius 5, 34 at 100 and 48 at 500, each with two
    // vertices.
    const SCase circles[] = {{"circle r 5", 5, 2 * 24}, {"circle r 100", 100, 2 * 34}, {"circle r 500", 500, 2 * 48}};
    for (const SCase& c : circles)
    {
        qIRenderImRenderer r;
        r.DrawCircleAxes(qCVec3(), c.m_fValue, qCVec3(1, 0, 0), qCVec3(0, 1, 0), qSImDrawParams());
        EXPECT_EQ(LineVertexCount(r), c.m_uLineVertices) << c.m_pName;
    }
    // The two radii lie on either side of a step at which a larger sphere gets coarser circles, 24
    // segments instead of 48. The factor 3 is for the three circles.
    const SCase spheres[] = {{"three circles r 9.9", 9.9f, 3 * 2 * 48}, {"three circles r 10", 10, 3 * 2 * 24}};
    for (const SCase& c : spheres)
    {
        qIRenderImRenderer r;
        r.DrawSphereCircles(qCVec3(), c.m_fValue, qSImDrawParams());
        EXPECT_EQ(LineVertexCount(r), c.m_uLineVertices) << c.m_pName;
    }
    // The requested count is limited at both ends: 2 is raised to 3 and 100 is cut to 64.
    const SCase arcs[] = {{"arc of 2 segments", 2, 2 * 3}, {"arc of 100 segments", 100, 2 * 64}};
    for (const SCase& c : arcs)
    {
        qIRenderImRenderer r;
        qSImArc arc;
        arc.m_fRadius = 1.0f;
        arc.m_fEndAngle = 1.0f;
        arc.m_uSegments = u32(c.m_fValue);
        r.DrawArc(arc, qSImDrawParams());
        EXPECT_EQ(LineVertexCount(r), c.m_uLineVertices) << c.m_pName;
        // Closing the arc adds the two straight sides, hence four more vertices.
        arc.m_uClosed = 1;
        qIRenderImRenderer pie;
        pie.DrawArc(arc, qSImDrawParams());
        EXPECT_EQ(LineVertexCount(pie), c.m_uLineVertices + 4) << c.m_pName << " closed";
    }
    // Open and closed polylines of n points, under the transform.
    const qCVec3 points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    qSImDrawParams moved;
    moved.m_m4Transform = ImTranslation(0, 0, 7);
    qIRenderImRenderer open, closed;
    open.DrawPolyline(qSImPointView{4, points}, false, moved);
    closed.DrawPolyline(qSImPointView{4, points}, true, moved);
    // Four points give three segments when open; closing adds the one from the last point back to
    // the first, so 6 and 8 vertices.
    EXPECT_EQ(LineVertexCount(open), 6u);
    EXPECT_EQ(LineVertexCount(closed), 8u);
    EXPECT_EQ(DrawnBox(closed).m_v3Min, qCVec3(0, 0, 7));
}

TEST(ImRendererBatches, SpritesSpheresAndMeshColours)
{
    qIRenderImRenderer r;
    r.m_v3CameraPosition = qCVec3(0, 0, 10);
    r.m_v3CameraUp = qCVec3(0, 1, 0);
    r.m_v3CameraBack = qCVec3(0, 0, 1);
    // The back vector is +z, so the camera at z = 10 looks towards smaller z and a sprite at z =
    // 20 is behind it.
    r.DrawSprite(nullptr, qCVec3(0, 0, 20), 1.0f, qCColor(), true);
    EXPECT_EQ(TriangleCount(r), 0u) << "behind the camera";
    r.DrawSprite(nullptr, qCVec3(0, 0, 0), 2.0f, qCColor(), true);
    ASSERT_EQ(TriangleCount(r), 2u);
    // The size is the full width: 2 reaches 1 to each side of the position, in the plane facing
    // the camera.
    EXPECT_EQ(DrawnBox(r).m_v3Max, qCVec3(1, 1, 0));
    EXPECT_TRUE(r.GetSharedBatches()[0]->m_oState.m_bAlphaTest);

    // A sphere record's centre, under the identity and under a translation, filled and wire.
    for (u8 wire : {0, 1})
        for (f32 y : {0.0f, 2.0f})
        {
            qIRenderImRenderer s;
            qSImDrawParams p;
            p.m_bWireframe = wire;
            p.m_m4Transform = ImTranslation(0, y, 0);
            s.DrawSphere(qSImSphere(qCVec3(5, 0, 0), 1.0f, 1.0f), p);
            const qCBox3 box = DrawnBox(s);
            // The middle of the drawn box serves as the centre. It must have moved by y alone, and
            // the tolerance leaves room for the rounding of the generated vertices.
            ExpectNear((box.m_v3Min + box.m_v3Max) * 0.5f, qCVec3(5, y, 0), 1e-3f);
            EXPECT_NEAR(box.m_v3Max.m_fY - box.m_v3Min.m_fY, 2.0f, 1e-3f);
        }

    // An index past the mesh's vertices never reaches another primitive's vertices.
    {
        qSTriangleMesh broken;
        broken.AddBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCColor());
        broken.m_vTriangles[0].m_auIndex[1] = 1000;
        qIRenderImRenderer b;
        // Drawn first so that the mesh's vertices do not start at 0 in the batch; an index that
        // was not shifted by that start would then show up.
        b.DrawBoxRecord(qSImBox(qCVec3(5, 5, 5), qCVec3(6, 6, 6)), Filled());
        b.DrawTriangleMesh(broken, Filled());
        const qSTriangleMesh& drawn = b.GetSharedBatches()[0]->m_oTriangles;
        const u32 first = drawn.GetNbVertices() - broken.GetNbVertices();
        for (const qSTriangle& t : drawn.m_vTriangles)
            for (u32 index : t.m_auIndex)
                EXPECT_LT(index, drawn.GetNbVertices());
        // The box record fills triangles 0 to 11, so the mesh's triangle 0 is number 12. Its index
        // of 1000 has been replaced by the first vertex of the mesh itself.
        EXPECT_EQ(drawn.m_vTriangles[12].m_auIndex[1], first);
    }

    // White keeps the mesh's vertex colours; another colour replaces them.
    qSTriangleMesh mesh;
    mesh.AddBox(qCVec3(0, 0, 0), qCVec3(1, 1, 1), qCColor(0, 1, 0, 1));
    for (const qCColor& colour : {qCColor(1, 1, 1, 1), qCColor(1, 0, 0, 1)})
    {
        qIRenderImRenderer m;
        qSImDrawParams p = Filled();
        p.m_oColor = colour;
        m.DrawTriangleMesh(mesh, p);
        const qSVertex& v = m.GetSharedBatches()[0]->m_oTriangles.m_vVertices[0];
        // The mesh is green. White leaves it so, with green 1 and red 0, while red overwrites it,
        // with green 0 and red 1.
        EXPECT_EQ(v.m_cColor.m_fG, colour.m_fG == 1.0f ? 1.0f : 0.0f);
        EXPECT_EQ(v.m_cColor.m_fR, colour.m_fG == 1.0f ? 0.0f : 1.0f);
    }
}

namespace
{
// Glyphs 'A' and 'B': 8 x 12 at offsets (1, -2), advance 10, line height 16.
void MakeImFont(qCFont& font)
{
    const char text[] = "info face=\"Im\" size=16\n"
                        "common lineHeight=16 base=13 scaleW=128 scaleH=64 pages=1 packed=0\n"
                        "page id=0 file=\"Im_0.png\"\nchars count=2\n"
                        "char id=65 x=0 y=2 width=8 height=12 xoffset=1 yoffset=-2 xadvance=10 page=0 chnl=15\n"
                        "char id=66 x=8 y=2 width=8 height=12 xoffset=1 yoffset=-2 xadvance=10 page=0 chnl=15\n";
    // The length leaves out the terminating zero of the literal. A failed assertion here only
    // returns from this helper, and the calling test goes on.
    ASSERT_TRUE(ParseTextFont(font.m_oData, text, sizeof(text) - 1, "Im.fnt"));
    font.m_oData.ComputeTexCoords(128, 64);
}

const qSImBatch* OnlyBatch(const qIRenderImRenderer& r)
{
    // Gives null for no batch as well as for several, so an unexpected split of the text fails the
    // caller's check for null.
    return r.GetSharedBatches().GetCount() == 1 ? r.GetSharedBatches()[0] : nullptr;
}
} // namespace

TEST(ImRendererText, TextMeshIsUprightGlyphQuadsFacingPlusZ)
{
    qCFont font;
    MakeImFont(font);
    qSTriangleMesh mesh;
    qSTextDrawStyle style;
    style.m_cColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    qCFont::BuildTextMesh(font, mesh, "AB\nA"_qs, style);
    // Three glyphs with four vertices and two triangles each; the line break makes no quad.
    ASSERT_EQ(mesh.GetNbVertices(), 12u);
    ASSERT_EQ(mesh.GetNbTriangles(), 6u);
    qCBox3 box;
    mesh.ComputeBox(box);
    // The second line lies below the first: y goes down the page.
    EXPECT_LT(box.m_v3Min.m_fY, -16.0f);
    // Since y is turned upwards, the glyphs' offset of -2 places the top of the first line at y =
    // 2.
    EXPECT_LE(box.m_v3Max.m_fY, 2.0f);
    for (u32 t = 0; t < mesh.GetNbTriangles(); ++t)
    {
        const u32* i = mesh.m_vTriangles[t].m_auIndex;
        // The cross product of two edges is the triangle's facing direction; a positive z means
        // counter-clockwise as seen from +z.
        const qCVec3 n = (mesh.m_vVertices[i[1]].m_v3Position - mesh.m_vVertices[i[0]].m_v3Position)
                             .Cross(mesh.m_vVertices[i[2]].m_v3Position - mesh.m_vVertices[i[0]].m_v3Position);
        EXPECT_GT(n.m_fZ, 0.0f) << "triangle " << t;
    }
    for (const qSVertex& v : mesh.m_vVertices)
    {
        EXPECT_EQ(v.m_v3Position.m_fZ, 0.0f);
        EXPECT_EQ(v.m_cColor, style.m_cColor);
    }
    // The mesh still holds the earlier text, and building an empty one must clear it.
    qCFont::BuildTextMesh(font, mesh, ""_qs, style);
    EXPECT_EQ(mesh.GetNbVertices(), 0u);
}

TEST(ImRendererText, TextFacesTheCameraKeepsItsScreenSizeAndIsBlended)
{
    qCFont font;
    MakeImFont(font);
    qSImDrawParams p(qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    p.m_pFont = &font;
    f32 widths[2] = {};
    const f32 distances[2] = {10.0f, 20.0f};
    for (u32 k = 0; k < 2; ++k)
    {
        qIRenderImRenderer r;
        r.m_bCulling = false;
        r.m_v3CameraPosition = qCVec3(0.0f, 0.0f, distances[k]);
        r.m_v3CameraUp = qCVec3(0.0f, 1.0f, 0.0f);
        r.m_v3CameraBack = qCVec3(0.0f, 0.0f, 1.0f);
        r.DrawText3d(""_qs, qCVec3(), 1.0f, p);
        EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
        // The text sits 3 units to the side, but its scale follows the depth along the camera's
        // back axis, 10 or 20, and not the slightly longer straight distance.
        r.DrawText3d("AB"_qs, qCVec3(3.0f, 0.0f, 0.0f), 1.0f, p);
        const qSImBatch* batch = OnlyBatch(r);
        ASSERT_NE(batch, nullptr);
        EXPECT_TRUE(batch->m_oState.m_bAlphaBlend);
        EXPECT_FALSE(batch->m_oState.m_bDepthWrite);
        // The parameters still say wireframe; text overrides that, along with blending and depth
        // writing.
        EXPECT_EQ(batch->m_oState.m_bWireframe, 0);
        ASSERT_EQ(batch->m_oTriangles.GetNbTriangles(), 4u);
        EXPECT_EQ(batch->m_oTriangles.m_vVertices[0].m_cColor, p.m_oColor);
        const qCBox3 box = DrawnBox(r);
        // The text's half extents are centred on the position (the glyph offsets (1, -2) stay), in
        // the plane facing the camera.
        const f32 s = distances[k] * 0.0025f;
        // In font units the quads span 1 to 19 in x. Moved back by half their width of 18 they run
        // from -8 to 10, with the middle at 1. In y they span 2 down to -10 and are moved up by 6,
        // so the middle is at 2. Multiplying by s gives the offsets expected here.
        EXPECT_NEAR((box.m_v3Min.m_fX + box.m_v3Max.m_fX) * 0.5f, 3.0f + s, 1e-4f);
        EXPECT_NEAR((box.m_v3Min.m_fY + box.m_v3Max.m_fY) * 0.5f, 2.0f * s, 1e-4f);
        EXPECT_NEAR(box.m_v3Max.m_fZ - box.m_v3Min.m_fZ, 0.0f, 1e-5f);
        widths[k] = box.m_v3Max.m_fX - box.m_v3Min.m_fX;
    }
    // 18 font units at 0.0025 per unit of distance.
    EXPECT_NEAR(widths[0], 18.0f * 10.0f * 0.0025f, 1e-4f);
    // 0.45 units wide at distance 10 and 0.9 at 20: the width in the world grows with the
    // distance, so it looks the same on the screen.
    EXPECT_NEAR(widths[1], 2.0f * widths[0], 1e-4f);
}

// The parameters' transform turns the text with it: a quarter turn about z stands "AB" upright.
TEST(ImRendererText, TextTurnsWithTheParametersTransform)
{
    qCFont font;
    MakeImFont(font);
    qSImDrawParams p(qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    p.m_pFont = &font;
    p.m_m4Transform.SetIdentity();
    // The rows say where each axis goes: x to +y and y to -x, a quarter turn in the plane facing
    // the camera.
    p.m_m4Transform.SetRow(0, qCVec3(0.0f, 1.0f, 0.0f));
    p.m_m4Transform.SetRow(1, qCVec3(-1.0f, 0.0f, 0.0f));
    qIRenderImRenderer r;
    r.m_bCulling = false;
    r.m_v3CameraPosition = qCVec3(0.0f, 0.0f, 10.0f);
    r.m_v3CameraUp = qCVec3(0.0f, 1.0f, 0.0f);
    r.m_v3CameraBack = qCVec3(0.0f, 0.0f, 1.0f);
    r.DrawText3d("AB"_qs, qCVec3(), 1.0f, p);
    ASSERT_NE(OnlyBatch(r), nullptr);
    const qCBox3 box = DrawnBox(r);
    // 18 font units at 0.025 per unit, now along y.
    EXPECT_NEAR(box.m_v3Max.m_fY - box.m_v3Min.m_fY, 18.0f * 0.025f, 1e-4f);
    EXPECT_NEAR(box.m_v3Max.m_fZ - box.m_v3Min.m_fZ, 0.0f, 1e-5f);
}

TEST(ImRendererText, TextInARectangleSitsAtItsAlignedCorner)
{
    qCFont font;
    MakeImFont(font);
    struct SCase
    {
        u32 hAlign;
        f32 left; // where the first glyph's left edge lands
    };
    // Box 100 wide from x = 10; "AB" is 19 units wide (advance 10, then 1 + 8).
    const SCase cases[] = {{0, 11.0f}, {2, 110.0f - 20.0f + 1.0f}};
    // At the left the first quad starts at 10 plus its offset of 1. At the right the two advances
    // of 10 end at x = 110, so the quad starts at 110 - 20 + 1 = 91; the full advance counts
    // there, not the visible width.
    for (const SCase& c : cases)
    {
        qIRenderImRenderer r;
        r.m_bCulling = false;
        qSImDrawParams p(qCColor(0.0f, 0.0f, 1.0f, 1.0f));
        p.m_pFont = &font;
        r.DrawText2d("AB"_qs, qCVec2(110.0f, 60.0f), qCVec2(10.0f, 20.0f), c.hAlign, 0, 0.0f, 1.0f, false, p);
        const qSImBatch* batch = OnlyBatch(r);
        ASSERT_NE(batch, nullptr);
        // The colour rides on the vertices; the batch state stays white.
        EXPECT_EQ(batch->m_oState.m_oColor, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(batch->m_oTriangles.m_vVertices[0].m_cColor, p.m_oColor);
        EXPECT_FALSE(batch->m_oState.m_bDepthWrite);
        EXPECT_NEAR(DrawnBox(r).m_v3Min.m_fX, c.left, 1e-3f) << "alignment " << c.hAlign;
    }
    // No font at all (none given, none published): nothing, no crash. Preloading draws nothing,
    // whatever the path.
    qIRenderImRenderer r;
    r.PreloadTexture(""_qs);
    r.PreloadTexture("..\\x.dds"_qs);
    EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
    // Another test in the same program may have published a font, and in that case the path
    // without one cannot be reached from here.
    if (!GetRenderSystemFont())
    {
        r.DrawText2d("AB"_qs, qCVec2(), qCVec2(10.0f, 10.0f), 0, 0, 0.0f, 1.0f, false, qSImDrawParams());
        r.DrawText3d("AB"_qs, qCVec3(), 1.0f, qSImDrawParams());
        EXPECT_TRUE(r.GetSharedBatches().IsEmpty());
    }
}

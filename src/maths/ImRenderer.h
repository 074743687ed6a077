// The immediate-mode renderer's base: what debug drawing below the render layer calls. The base
// draws nothing; the graphics back end derives from it and draws.
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/PlaneList.h"
#include "maths/ShapeRecords.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"

class qCFont;
class qIMetaClass;
class qIImTextureHolder;
class qCMaterial;
class qCMeshBuffer;
class qCTexture;

// How a shape is drawn. Callers copy the global defaults and replace what they need. Colour and
// transform are baked into the vertices; the other fields are the render state that batches share.
struct qSImDrawParams
{
    qCFont* m_pFont = nullptr;         // null: the engine's system font
    qCMaterial* m_pMaterial = nullptr; // a triangle mesh with a material is not batched
    qCTexture* m_pTexture = nullptr;   // bound while the batch draws; null: no texturing
    u32 m_uCullMode = 0;               // 0 none, 1 front faces, 2 back faces
    bool m_bDepthWrite = true;
    bool m_bDepthTest = true;          // less or equal
    bool m_bAlphaBlend = false;
    bool m_bAlphaTest = false;         // alpha above 0.5
    bool m_bWireframe = true;          // outlines, and lines are drawn; clear: filled shapes, no lines
    bool m_bAdditive = false;          // takes precedence over alpha blending
    f32 m_fSize = 1.0f;                // line width and point size
    qCColor m_oColor;                  // white
    qCMatrix4 m_m4Transform;           // local to world
    bool m_bSharedBatch = true;        // clear: a batch of its own for one flush
    qCVec3 m_v3CullPosition;           // where the half circles are tested against the culling planes

    qSImDrawParams() = default;
    explicit qSImDrawParams(const qCColor& colour) : m_oColor(colour) {}
    qSImDrawParams(const qSImDrawParams&) = default;
    qSImDrawParams(const qSImDrawParams& other, const qCColor& colour) : qSImDrawParams(other) { m_oColor = colour; }
    qSImDrawParams& operator=(const qSImDrawParams&) = default;

    // Material, texture, cull mode, the six flags and the line width: what decides whether two
    // primitives share a batch.
    bool HasSameRenderState(const qSImDrawParams& other) const;

    // The global default set.
    static const qSImDrawParams& GetDefault();
};

// A box to draw: corners, a size value (0.25 by default) and the corner-marks flag.
using qSImBoxDesc = qSImBox;

// A borrowed run of points.
struct qSImPointView
{
    u32 m_uCount = 0;
    const qCVec3* m_pPoints = nullptr;
};

struct qSTriangleMesh;
struct qSImFrustum;
class qCBox3;
class qCOBox3;
class qCCone;
class qCTruncatedCone;

// params with its transform replaced by params' transform then m: the shape is placed by params'
// transform first and then by m.
void TransformShape(qSImDrawParams& out, const qSImDrawParams& params, const qCMatrix4& m);

// What a 3D editing view hands an element's drawing: whether the element is selected or
// highlighted, the view's colour for it, and the parameters to draw with.
struct qSDraw3dState
{
    u8 m_uSelected = 0;
    u8 m_uHighlighted = 0;
    qCColor m_oColor;
    qSImDrawParams m_oParams;
};

// Segments to draw: each consecutive pair of vertices is one segment.
struct qSImLineList
{
    qCTVector<qSVertex> m_vVertices;

    // Wire builders (partitioning/WireShapes.cpp): they only append, never cull or clip. Appended
    // vertices are zeroed, then take positions and colours (normals and texture coordinates stay
    // zero except in the mesh wireframe, which copies whole vertices). Shapes come in the
    // renderer's own records (maths/ShapeRecords.h); the capsule reads no flag byte.
    void AddCircle(const qCVec3& centre, f32 radius, const qCVec3& axisA, const qCVec3& axisB, const qCColor& colour, u32 n);
    void AddQuadOutline(const qSImQuad& quad, const qSImDrawParams& params);
    void AddPolyline(const qSImPointView& points, const qCColor& colour);
    void AddTransformedPolyline(const qCMatrix4& m, const qSImPointView& points, const qCColor& colour);
    void AddWireCapsule(const qSImRoundShape& capsule, const qSImDrawParams& params);
    void AddWireCylinder(const qSImCylinder& cylinder, const qSImDrawParams& params);
    void AddWireSphere(const qSImSphere& sphere, const qSImDrawParams& params);
    void AddWireBox(const qSImBoxDesc& box, const qSImDrawParams& params);
    void AddMeshWireframe(const qSTriangleMesh& mesh, const qSImDrawParams& params);
    qSVertex* AddSegments(u32 n);
    qSVertex* AddSegment(const qCVec3& a, const qCVec3& b, const qCColor& colour);
};

// A box in a frame: what game objects return as their debug box.
struct qSImTransformedBox
{
    qCMatrix4 m_m4Transform;
    qCBox3 m_b3Box;
};

// The root of immediate drawing. The elementary primitives are empty here; the batching renderer
// implements them. The composite primitives are built here from the elementary ones, so every
// renderer (the null one included) runs them.
class qCImRenderer
{
public:
    // Camera data, filled by the renderer's owner before the frame's drawing; read by the
    // primitives that keep their size on screen (sprites, arrows).
    qCVec3 m_v3CameraPosition;
    qCVec3 m_v3CameraUp;
    qCVec3 m_v3CameraBack;        // the view's z axis, pointing away from what the camera sees
    bool m_bCulling = true;       // shapes outside m_oCullPlanes are skipped by renderers that cull
    qSPlaneList m_oCullPlanes;    // borrowed

    qCImRenderer() = default;
    qCImRenderer(const qCImRenderer&) = delete;
    qCImRenderer& operator=(const qCImRenderer&) = delete;
    virtual ~qCImRenderer() = default;

    // --- Elementary primitives: empty here ---------------------------------------------------------
    // A camera-facing textured square; world: size is the side in world units, else on screen.
    virtual void DrawSprite(qCTexture*, const qCVec3& /*position*/, f32 /*size*/, const qCColor&, bool /*world*/) {}
    virtual void DrawCylinder(const qSImCylinder&, const qSImDrawParams&) {}
    // Outline only.
    virtual void DrawTube(const qSImTube&, const qSImDrawParams&) {}
    // A box in the frame m (combined with the parameters' transform).
    virtual void DrawBoxMinMax(const qCVec3& /*min*/, const qCVec3& /*max*/, const qCMatrix4& /*m*/, const qSImDrawParams&) {}
    virtual void DrawBoxRecord(const qSImBox&, const qSImDrawParams&) {}
    // An arc, or a pie when the record is closed.
    virtual void DrawArc(const qSImArc&, const qSImDrawParams&) {}
    virtual void DrawSphere(const qSImSphere&, const qSImDrawParams&) {}
    // Three great circles, outline only.
    virtual void DrawSphereCircles(const qCVec3& /*centre*/, f32 /*r*/, const qSImDrawParams&) {}
    // A circle of radius r around centre in the plane of the two axes (normalised by the drawing).
    virtual void DrawCircleAxes(const qCVec3& /*centre*/, f32 /*r*/, const qCVec3& /*axis1*/,
                                const qCVec3& /*axis2*/, const qSImDrawParams&)
    {
    }
    virtual void DrawQuad(const qSImQuad&, const qSImDrawParams&) {}
    virtual void DrawTriangle(const qCVec3&, const qCVec3&, const qCVec3&, const qSImDrawParams&) {}
    // A convex polygon as a fan over the points, or its closed outline.
    virtual void DrawPolygon(const qSImPointView&, const qSImDrawParams&) {}
    // Drawn only when the parameters' enabled and wire flags are set.
    virtual void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) {}
    virtual void DrawPolyline(const qSImPointView&, bool /*closed*/, const qSImDrawParams&) {}
    // Independent segments from consecutive pairs; the value and the pointer are not read.
    virtual void DrawLines(const qSImPointView&, f32, const void*, const qSImDrawParams&) {}
    virtual void DrawTriangleMesh(const qSTriangleMesh&, const qSImDrawParams&) {}
    virtual void DrawPoints(const qSImPointView&, const qSImDrawParams&) {}
    // A textured rectangle in the plane z = 0 (texture coordinates (0,0) (1,0) (1,1) (0,1), or
    // the four given in that corner order).
    virtual void DrawTexturedRect2dUv(const qCVec2& /*a*/, const qCVec2& /*b*/, qCTexture*, const qCVec2* /*uv4*/,
                                      const qSImDrawParams&)
    {
    }
    // Text facing the camera at a 3D position, its size kept on screen; nothing for an empty text.
    virtual void DrawText3d(const qCTString<>& /*text*/, const qCVec3& /*position*/, f32 /*size*/,
                            const qSImDrawParams&)
    {
    }
    // Text inside the rectangle a-b with the alignments (0 left/top, 1 centre, other right/bottom);
    // justify breaks lines to the width itself, otherwise the text is word-wrapped first.
    virtual void DrawText2d(const qCTString<>& /*text*/, const qCVec2& /*a*/, const qCVec2& /*b*/, u32 /*hAlign*/,
                            u32 /*vAlign*/, f32 /*unused*/, f32 /*size*/, bool /*justify*/, const qSImDrawParams&)
    {
    }
    // A mesh buffer drawn with the parameters' material (or the wireframe material) under their transform.
    virtual void DrawMeshBuffer(qCMeshBuffer*, const qSImDrawParams&) {}
    // An editor icon picture (a resource path) at a world position.
    virtual void DrawIcon(const qCTStringRef<qChar>& /*path*/, const qCVec3& /*position*/, const qSImDrawParams&) {}
    // The editor icon of a class (its own, else its nearest base's) at a world position, in a
    // variant: 0 the picture, 1 grey, 2 black and 3 red silhouettes; the value and the flag are
    // not read.
    virtual void DrawClassIcon(const qIMetaClass* /*meta*/, const qCVec3& /*position*/, f32, i32 /*variant*/, bool) {}
    // Loads the texture of a resource path ahead of its first draw; draws nothing.
    virtual void PreloadTexture(const qCTString<>& /*path*/) {}
    // Has a particle object make its texture of a kind ahead of its first draw; the value is not
    // read; draws nothing.
    virtual void PreloadObjectTexture(qIImTextureHolder* /*object*/, f32 /*unused*/, u32 /*kind*/) {}
    // Sends the frame's batches and empties them; the graphics back end implements it.
    virtual void FlushBatches() {}

    // Joined segments through the points.
    virtual void DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params);
    // A box record, wire or solid as the parameters say.
    virtual void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params);
    // A point marker of two sizes (the second 0 when the caller has none); the base draws nothing.
    virtual void DrawMarker(const qCVec3&, f32 /*size*/, f32 /*secondSize*/, const qSImDrawParams&) {}
    // An arrow from one point to another with its head's length, width and base size; the base
    // draws nothing.
    virtual void DrawArrow(const qCVec3&, const qCVec3&, f32 /*headLength*/, f32 /*headWidth*/, f32 /*headBase*/,
                           const qSImDrawParams&)
    {
    }
    virtual void DrawRoundShape(const qSImRoundShape&, const qSImDrawParams&) {}
    virtual void DrawSolidBox(const qSImBox&, const qSImDrawParams&) {}
    // Corners 0-3 on the near plane, 4-7 the same on the far plane.
    virtual void DrawFrustumCorners(const qCVec3* /*corners8*/, const qSImDrawParams&) {}

    // --- Composite primitives: built from the elementary ones -------------------------------------
    // A capsule along the local y axis: domes over (0, h/2, 0) and under (0, -h/2, 0).
    virtual void DrawCapsule(f32 radius, f32 height, const qSImDrawParams& params);
    // Nothing for an inverted box.
    virtual void DrawTransformedBox(const qSImTransformedBox& box, const qSImDrawParams& params);
    virtual void DrawBox(const qCBox3& box, const qCMatrix4& m, const qSImDrawParams& params);
    // The oriented box goes to DrawBox under its transform (nothing for an inverted or non-finite
    // box).
    virtual void DrawOBox(const qCOBox3& box, const qSImDrawParams& params);
    // An arrow whose pyramid head keeps its size on screen; a plain line when headSize <= 0.
    virtual void DrawArrow(const qCVec3& from, const qCVec3& to, f32 headSize, const qSImDrawParams& params);
    // A half circle around the normal.
    virtual void DrawHalfCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params);
    // Three arrows along m's axes (red x, green y, blue z); nothing when one axis is degenerate.
    virtual void DrawAxes(const qCMatrix4& m, f32 length, f32 headSize, const qSImDrawParams& params);
    // A sphere and 18 rays.
    virtual void DrawStar(const qCVec3& centre, const void* ptr, f32 radius, f32 rayLength, const qSImDrawParams& params);
    virtual void DrawCross(const qCVec3& centre, f32 size, f32 value, const void* ptr, const qSImDrawParams& params);
    // A horizontal circle and two upright half circles over it.
    virtual void DrawHemisphere(const qCVec3& centre, f32 r, const qSImDrawParams& params);
    // Corners 0-3 one face in order, corner 4 + i opposite corner i.
    virtual void DrawBoxCorners(const qCVec3* corners8, const qSImDrawParams& params);
    // A camera frustum: its outline when fill is 0, else filled.
    virtual void DrawFrustum(const qSImFrustum& frustum, f32 fill, const qSImDrawParams& params);
    virtual void DrawCone(const qCCone& cone, const qSImDrawParams& params, bool apexSpokes);
    // Outline only.
    virtual void DrawTruncatedCone(const qCTruncatedCone& cone, const qSImDrawParams& params);
    virtual void DrawRect2d(const qCVec2& a, const qCVec2& b, f32 value, const qSImDrawParams& params);
    virtual void DrawLine2d(const qCVec2& a, const qCVec2& b, f32 value, const qSImDrawParams& params);
    virtual void DrawArrow2d(const qCVec2& a, const qCVec2& b, f32 headSize, const qSImDrawParams& params);

    void DrawTexturedRect2d(const qCVec2& a, const qCVec2& b, qCTexture* texture, const qSImDrawParams& params)
    {
        DrawTexturedRect2dUv(a, b, texture, nullptr, params);
    }
    void DrawPolyline(const qCTVector<qCVec3>& points, bool closed, const qSImDrawParams& params)
    {
        DrawPolyline(qSImPointView{points.GetCount(), points.GetData()}, closed, params);
    }
    // A circle around the normal: the in-plane axes are built from x when the normal runs along
    // y, else from y.
    void DrawCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params);
    void DrawHorizontalCircle(const qCVec3& centre, f32 r, const qSImDrawParams& params)
    {
        DrawCircleAxes(centre, r, qCVec3(1.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 1.0f), params);
    }
    void DrawTriangleReversed(const qCVec3& a, const qCVec3& b, const qCVec3& c, const qSImDrawParams& params)
    {
        DrawTriangle(c, b, a, params);
    }
    // A flat pie sector of the given angle in the horizontal plane, centred on dir's heading.
    void DrawSector(const qCVec3& centre, const qCVec3& dir, const qCColor& colour, f32 radius, f32 angle);
    // A flat arrow outline: shaft width ws, head width wh, head length lh.
    void DrawFlatArrow(const qCVec3& from, const qCVec3& to, const qCVec3& up, const qSImDrawParams& params, f32 ws,
                       f32 wh, f32 lh);

    // A half circle of radius r from centre + v through centre + u to centre - v (u and v scaled to
    // r), as a line strip of 24 to 48 segments by radius; culled as the sphere around the draw
    // parameters' cull position (partitioning/ShapeList.cpp).
    void DrawHalfCircle(const qCVec3& centre, f32 r, const qCVec3& u, const qCVec3& v, const qSImDrawParams& params);
};

// Draws nothing, but runs the composite primitives' arithmetic.
class qCNullImRenderer : public qCImRenderer
{
public:
    // The program's one null renderer.
    static qCNullImRenderer& Get();
};

// Primitives submitted and culled (all renderers, the half circles among them), reset by the
// engine after every frame.
extern u32 gImPrimitivesSubmitted;
extern u32 gImPrimitivesCulled;

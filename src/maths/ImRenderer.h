// The immediate-mode renderer's base: what debug drawing below the render layer calls. The base
// draws nothing; the graphics back end derives from it and draws.
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/PlaneList.h"
#include "maths/ShapeRecords.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"

// How a shape is drawn. Callers copy the global defaults and replace what they need.
struct qSImDrawParams
{
    qCColor m_oColor;          // white
    u8 m_uEnabled = 1;         // lines are drawn only when set
    f32 m_fSize = 1.0f;        // line or point size
    u8 m_uWire = 1;            // set: wire shapes; clear: filled shapes
    qCMatrix4 m_m4Transform;   // local to world
    qCVec3 m_v3CullPosition;   // tested against the culling planes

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
    // zero except in the mesh wireframe, which copies whole vertices).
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

class qCImRenderer
{
public:
    bool m_bCulling = false;      // shapes outside m_oCullPlanes are skipped by renderers that cull
    qSPlaneList m_oCullPlanes;    // borrowed

    qCImRenderer() = default;
    qCImRenderer(const qCImRenderer&) = delete;
    qCImRenderer& operator=(const qCImRenderer&) = delete;
    virtual ~qCImRenderer() = default;

    // Joined segments through the points.
    virtual void DrawLineStrip(const qSImPointView& points, const qSImDrawParams& params);
    // Wire or solid as the parameters say.
    virtual void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params);
    // The debug shapes' volumes, wire or solid as the parameters say; the base draws nothing.
    virtual void DrawSphere(const qSImSphere&, const qSImDrawParams&) {}
    virtual void DrawCylinder(const qSImCylinder&, const qSImDrawParams&) {}
    virtual void DrawTriangleMesh(const qSTriangleMesh&, const qSImDrawParams&) {}
    // A point marker of the given size; the base draws nothing.
    virtual void DrawMarker(const qCVec3&, f32 /*size*/, const qSImDrawParams&) {}
    // An arrow from one point to another with its head's length, width and base size; the base
    // draws nothing.
    virtual void DrawArrow(const qCVec3&, const qCVec3&, f32 /*headLength*/, f32 /*headWidth*/, f32 /*headBase*/,
                           const qSImDrawParams&)
    {
    }
    // A camera frustum: its outline when fill is 0, else the filled style carrying fill; the base
    // draws nothing.
    virtual void DrawFrustum(const qSImFrustum&, f32 /*fill*/, const qSImDrawParams&) {}

    // The shapes the maths types draw with. The base draws nothing, except the oriented box,
    // which goes to DrawBox under its transform (nothing for an inverted or non-finite box).
    virtual void DrawCapsule(f32 /*radius*/, f32 /*height*/, const qSImDrawParams&) {}
    virtual void DrawRoundShape(const qSImRoundShape&, const qSImDrawParams&) {}
    virtual void DrawOBox(const qCOBox3& box, const qSImDrawParams& params);
    virtual void DrawSolidBox(const qSImBox&, const qSImDrawParams&) {}
    // Drawn only when the parameters' enabled flag is set.
    virtual void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) {}
    virtual void DrawPolyline(const qSImPointView&, bool /*closed*/, const qSImDrawParams&) {}
    // A circle of radius r around centre in the plane of the two axes (normalised by the drawing).
    virtual void DrawCircleAxes(const qCVec3& /*centre*/, f32 /*r*/, const qCVec3& /*axis1*/,
                                const qCVec3& /*axis2*/, const qSImDrawParams&)
    {
    }
    // Corners 0-3 on the near plane, 4-7 the same on the far plane.
    virtual void DrawFrustumCorners(const qCVec3* /*corners8*/, const qSImDrawParams&) {}
    virtual void DrawCone(const qCCone&, const qSImDrawParams&, bool /*apexSpokes*/) {}
    virtual void DrawTruncatedCone(const qCTruncatedCone&, const qSImDrawParams&) {}

    void DrawPolyline(const qCTVector<qCVec3>& points, bool closed, const qSImDrawParams& params)
    {
        DrawPolyline(qSImPointView{points.GetCount(), points.GetData()}, closed, params);
    }
    // A circle around the normal: the in-plane axes are built from x when the normal runs along
    // y, else from y.
    void DrawCircle(const qCVec3& centre, f32 r, const qCVec3& normal, const qSImDrawParams& params);

    // A half circle of radius r from centre + v through centre + u to centre - v (u and v scaled to
    // r), as a line strip of 24 to 48 segments by radius; culled as the sphere around the draw
    // parameters' cull position (partitioning/ShapeList.cpp).
    void DrawHalfCircle(const qCVec3& centre, f32 r, const qCVec3& u, const qCVec3& v, const qSImDrawParams& params);
};

// Process-wide counts of DrawHalfCircle calls and of those culled.
extern u32 gImHalfCircleCalls;
extern u32 gImHalfCircleCulled;

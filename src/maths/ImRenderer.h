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

// Segments to draw: each consecutive pair of vertices is one segment.
struct qSImLineList
{
    qCTVector<qSVertex> m_vVertices;
};

// A borrowed run of points.
struct qSImPointView
{
    u32 m_uCount = 0;
    const qCVec3* m_pPoints = nullptr;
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
};

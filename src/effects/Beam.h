// The beams of a beam effect's graphic object and their bounds: each frame, once the effectors
// have moved and sized the points, every beam's box is recomputed and the boxes are united into
// the object's box.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"

struct qSBeamPoint
{
    qCVec3 m_v3Position;
    // World units.
    f32 m_fSize = 0.0f;
};

struct qSBeam
{
    qCBox3 m_oBox;
    qCTVector<qSBeamPoint> m_vPoints;
};
template <>
struct qSIsRelocatable<qSBeam> : std::true_type
{
};

// The box of the points' positions, grown on every side by half the largest point size (never
// below 0). A beam without points gets the inverted box (min FLT_MAX, max -FLT_MAX).
void UpdateBeamBounds(qSBeam& beam);

// Updates each beam's box and unites them, starting from the inverted box; box takes the union
// only when one of its six values differs. True when box changed.
bool UpdateBeamObjectBounds(qSBeam* beams, u32 count, qCBox3& box);

#include "render/scenegraph/3dObject.h"

// The 3D object of a beam effect: its local box is the union of its segments' boxes.
class qCBeamGraphic3dObject : public qI3dObject
{
    Q_META_CLASS(qCBeamGraphic3dObject, 0x124FBE08)

public:
    qCBeamGraphic3dObject() = default;

    // Drawn by the beam renderer from the segments.
    void Render(qIRenderCollector&) override {}

    // Each segment recomputes its box; the union becomes the local box when it differs.
    void UpdateBounds();
    // Every segment's box becomes the zero box.
    void ResetSegmentBoxes();

    qCTVector<qSBeam> m_vSegments;
};

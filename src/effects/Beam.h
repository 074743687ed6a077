// The beams of a beam effect's graphic object and their bounds: each frame, once the effectors
// have moved and sized the points, every beam's box is recomputed and the boxes are united into
// the object's box.
#pragma once

#include "effects/framework/RsSettingsGroup.h"
#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

// One sample of a beam; a reflected value class without members.
struct qCBeamPoint
{
    Q_META_VALUE_CLASS(qCBeamPoint, 0x124272F8u)

public:
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    // Unit direction of the beam here.
    qCVec3 m_v3Tangent{0.0f, 0.0f, 1.0f};
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    // World units.
    f32 m_fSize = 1.0f;
    // Added to the texture coordinates the renderers compute.
    qCVec2 m_v2TextureOffset{0.0f, 0.0f};
    // Length of the beam from its first point to this one.
    f32 m_fDistance = 0.0f;
};
// The name the bounds update and the effectors use for a beam sample.
using qSBeamPoint = qCBeamPoint;

struct qSBeam
{
    qCBox3 m_oBox;
    qCTVector<qCBeamPoint> m_vPoints;
    // True: one texture repeat per texture length; false: stretched once over the beam.
    bool m_bTextureLengthMode = false;
    f32 m_fTextureLength = 1.0f;
    // Extra handle displacements the effectors add each update, as fractions of the beam length
    // in the start and end frames; the emitter applies them on its next update.
    qCVec3 m_v3StartOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3EndOffset{0.0f, 0.0f, 0.0f};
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

class qCMatrix4;
class qIGameScene;
class qCBeamGraphic3dObject;
class qI3dBeamRenderer;

// What a beam effect hands its emitters, effectors and renderers for a start or an update.
struct qSBeamUpdateContext
{
    qIGameScene* m_pScene = nullptr;
    qCBeamGraphic3dObject* m_pGraphic = nullptr;
    // A copy of the attach node's world transform, taken once per call.
    const qCMatrix4* m_pStart = nullptr;
    const qCMatrix4* m_pTarget = nullptr;
};

// The 3D object of a beam effect: its local box is the union of its segments' boxes.
class qCBeamGraphic3dObject : public qI3dObject
{
    Q_META_CLASS(qCBeamGraphic3dObject, 0x124FBE08)

public:
    qCBeamGraphic3dObject() = default;

    // Every active renderer of the list draws; nothing without a list.
    void Render(qIRenderCollector& collector) override;
    void SetRendererList(qCTRsRuntimePool<qI3dBeamRenderer>* renderers) { m_pRenderers = renderers; }

    // Each segment recomputes its box; the union becomes the local box when it differs.
    void UpdateBounds();
    // Every segment's box becomes the zero box.
    void ResetSegmentBoxes();

    // Appends a default beam and returns its index (emitters hold beams by index: the list moves
    // when it grows). The local box becomes the zero box until the next update.
    u32 AddBeam();
    // Frees every beam; the local box becomes empty.
    void ClearBeams();
    // Zeroes every beam's start and end offsets before the effectors add theirs.
    void BeginUpdate();
    // Recomputes the beams' boxes and the local box.
    void EndUpdate() { UpdateBounds(); }

    qCTVector<qSBeam> m_vSegments;
    // The effect's renderer pool while it is attached.
    qCTRsRuntimePool<qI3dBeamRenderer>* m_pRenderers = nullptr;
};

// Camera lines: open polylines on the ground plane that fence the arena camera's look-at point.
// Each segment allows the side its normal points to (the segment's direction turned a quarter
// about +y); a point on the other side, within the line's widened bounds, is moved onto the line.
// Lines act while they are in the game scene's list, the last to enter first.
#pragma once

#include "game_objects/PosRotGo.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Line.h"

class qCTkCameraLimitGo : public qCPosRotGo
{
    Q_META_CLASS(qCTkCameraLimitGo, 0x1404F320u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkCameraLimitGo();

    // The positioned object's part, the line, the bounds, the four margins. A line with two equal
    // points in a row is refused, naming the object.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // A line with fewer than two points is reported in the data pass.
    void Check(u32 pass, qCCheckReport& report) override;
    // The line shows its points as editable handles with the flag.
    void SetShowDebug(bool show) override;
    // The points move and turn with the object.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // Selected, or with the "Camera" debug flag on: an arrow a unit long from each segment's middle
    // toward its allowed side, and the bounds.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // The line's bounding box widened by the margins.
    void UpdateBounds();
    // Moves p onto the line when it lies on a forbidden side within the bounds; whether it moved.
    bool Constrain(qCVec3& p) const;
    // The normal of segment i on the ground plane; false when it has no horizontal extent.
    bool GetSegmentNormal(u32 i, qCVec3& out) const;

    qCLine3d m_oLine;
    f32 m_fMarginPosX = 0.0f;
    f32 m_fMarginNegX = 0.0f;
    f32 m_fMarginPosZ = 0.0f;
    f32 m_fMarginNegZ = 0.0f;
    qCBox3 m_oBounds;
};

// The lines in order (the last to enter the scene first) constrain p; whether any moved it.
bool TkConstrainByCameraLines(const qCTVector<qCTkCameraLimitGo*>& lines, qCVec3& p);

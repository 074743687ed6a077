// The curve object: a positioned object carrying a smooth 3D curve that rails, paths and
// cinematics follow. It keeps the edited control line and the curve sampled from it, both in world
// space and moved and turned with the object.
#pragma once

#include "game_objects/PosRotGo.h"
#include "maths/Line.h"

class qCCurve3dGo : public qCPosRotGo
{
    Q_META_CLASS(qCCurve3dGo, 0x110CA3CEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // Stored sample counts above this are refused: the curve would take memory out of all proportion.
    static constexpr u32 kMaxPointsPerSegment = 1024;

    using RemovalListeners = qCDelegateList<void(qCCurve3dGo*)>;

    // A control line from (1, 0, 0) to (-1, 0, 0) and its sampled curve.
    qCCurve3dGo();
    // Tells the removal listeners, which drop their pointers into the lines.
    ~qCCurve3dGo() override;

    // The positioned part, the control line, the sample count, the sampled curve. Both lines come
    // from the file; a sample count above the limit or a point that is not finite fails the read.
    bool Serialize(qISerializer& s) override;
    // The sampled curve in green, when either draw request is set or "3d Lines" is on.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // Both lines move and turn with the object.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;

    // Points and directions at a fraction (0 first point, 1 last) of either line's stored length.
    // An empty line answers the origin and (0, 0, 1).
    qCVec3 GetControlPoint(f32 fraction) const;
    qCVec3 GetControlDirection(f32 fraction) const;
    qCVec3 GetPoint(f32 fraction) const;
    qCVec3 GetDirection(f32 fraction) const;
    // The sampled curve again from the control line (points per segment, then its length).
    void RebuildSampledLine();

    qCLine3d m_oControlLine;
    qCLine3d m_oCurve;
    // The sample count: samples per control segment, as the line's smooth resampling takes it, so
    // an open line of n control points gives (n - 1) x count + 1 sampled points (stored curves
    // were sampled so), not count points in all.
    u32 m_uPointsPerSegment = 10;
    // Who reads the lines and must let go when the object goes; a listener may leave the list
    // while it is called.
    RemovalListeners m_oRemovalListeners;

    static void _RegisterMembers(qIMetaClass* meta);
};

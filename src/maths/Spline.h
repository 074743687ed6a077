// Curve pieces: the cubic polynomial of one Catmull-Rom segment (used to smooth polylines) and a
// single cubic Bezier segment placed at an origin, with cached uniform samples.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

// p(t) = c0 + c1 t + c2 t^2 + c3 t^3 for t in [0, 1].
struct qSCubicSegment
{
    qCVec3 m_v3C0;
    qCVec3 m_v3C1;
    qCVec3 m_v3C2;
    qCVec3 m_v3C3;

    // Uniform Catmull-Rom piece from p1 (t = 0) to p2 (t = 1).
    void SetCatmullRom(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3);
    void Evaluate(f32 t, qCVec3* out) const;
    // Writes count points from t = 0 in steps of 1 / count; t = 1 is left to the next segment.
    // With count < 2 only out[0] is written.
    void Sample(qCVec3* out, u32 count) const;
};

class qCBezierSpline
{
public:
    static constexpr u32 kTypeId = 0x0FA8805B;

    qCVec3 m_v3Origin;
    // Relative to the origin; four of them.
    qCTVector<qCVec3> m_v3ControlPoints;
    u32 m_uSampleCount = 40;
    qCTVector<qCVec3> m_v3Samples;
    qCTVector<qCVec3> m_v3SampleDirections;
    qCTVector<f32> m_vfSampleDistances;
    bool m_bSamplesValid = false;
    // Adaptive subdivision splits a piece while its squared chord exceeds this (0 = no limit).
    f32 m_fMaxSquaredSegmentLength = 1.0f;

    qCBezierSpline();
    qCBezierSpline(const qCBezierSpline&) = default;
    qCBezierSpline& operator=(const qCBezierSpline&) = default;
    ~qCBezierSpline() = default;

    // Back to (0,0,0), (1,0,0), (2,0,0), (3,0,0).
    void ResetControlPoints();
    // Samples t = i / m_uSampleCount for i = 1 .. m_uSampleCount.
    void Sample();
    // Resamples, then sums the distances between consecutive samples.
    f32 GetLength();
    void Refresh() { GetLength(); }

    bool HasControlPoints() const { return m_v3ControlPoints.GetCount() == 4; }

    qCVec3 Ui_GetWorldTargetPos0() const { return GetWorldTargetPos(0); }
    qCVec3 Ui_GetWorldTargetPos1() const { return GetWorldTargetPos(1); }
    qCVec3 Ui_GetWorldTargetPos2() const { return GetWorldTargetPos(2); }
    qCVec3 Ui_GetWorldTargetPos3() const { return GetWorldTargetPos(3); }
    void Ui_SetWorldTargetPos0(const qCVec3& p) { SetWorldTargetPos(0, p); }
    void Ui_SetWorldTargetPos1(const qCVec3& p) { SetWorldTargetPos(1, p); }
    void Ui_SetWorldTargetPos2(const qCVec3& p) { SetWorldTargetPos(2, p); }
    void Ui_SetWorldTargetPos3(const qCVec3& p) { SetWorldTargetPos(3, p); }

private:
    qCVec3 GetWorldTargetPos(u32 k) const;
    void SetWorldTargetPos(u32 k, const qCVec3& p);
};

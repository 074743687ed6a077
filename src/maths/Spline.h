// Curve pieces: the cubic polynomial of one Catmull-Rom segment (used to smooth polylines) and a
// single cubic Bezier segment placed at an origin, with cached uniform samples.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qCImRenderer;
class qISerializer;
struct qSImDrawParams;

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

// (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3, t clamped to [0, 1].
qCVec3 BezierPoint(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t);
// 3(1-t)^2 (P1 - P0) + 6(1-t) t (P2 - P1) + 3 t^2 (P3 - P2), t clamped to [0, 1].
qCVec3 BezierDerivative(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t);
// 2(1-t)(P1 - P0) + 2 t (P2 - P1), t not clamped.
qCVec3 QuadraticBezierDerivative(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, f32 t);

class qCBezierSpline
{
public:
    static constexpr u32 kTypeId = 0x0FA8805B;
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // Stored sample counts above this are refused.
    static constexpr u32 kMaxSampleCount = 100000;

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

    // Curve queries relative to the origin; t clamped to [0, 1]. A spline without its four
    // control points answers the origin-relative zero vector (and 0 for parameters).
    qCVec3 Evaluate(f32 t) const;
    qCVec3 GetPointAt(f32 t) const;
    qCVec3 GetDerivative(f32 t) const;
    // The derivative normalised; zero when its squared length is 3e-6 or less.
    qCVec3 GetDirection(f32 t) const;
    // Parameter of p projected on the chord offset + P0 -> offset + P3, clamped to [0, 1].
    f32 GetChordParameter(const qCVec3& p, const qCVec3& offset) const;
    // The interior sample of [a, b] (m_uSampleCount intervals) nearest to p; 0 with fewer than two.
    f32 FindClosestParameter(const qCVec3& p, f32 a, f32 b) const;
    // FindClosestParameter over [0, 1], then four passes over shrinking windows.
    f32 RefineClosestParameter(const qCVec3& p) const;

    // Stores p as control point i when it differs, and marks the samples out of date. Indices
    // past the control points are ignored.
    void SetControlPoint(u32 i, const qCVec3& p);
    void ClearControlPoints() { m_v3ControlPoints.Clear(); }
    // Empties the samples (storage kept) and marks them out of date.
    void Invalidate();
    void Resample() { Sample(); }
    f32 GetSampledLength() { return GetLength(); }
    // Adaptive sampling (points, unit tangents, running lengths) unless the samples are valid.
    void Build();

    // The control points as a vector of 3D points.
    bool SerializeControlPoints(qISerializer& s);
    // Origin, control points, sample count and squared chord limit; reading refuses anything but
    // four control points and sample counts of 0 or above kMaxSampleCount, then resamples.
    bool Serialize(qISerializer& s);

    // Editing views, drawn at offset. The curve, once its samples are built: the samples joined by
    // lines, and a line of length 1 along the curve from every sample but the first. A handle: a
    // sphere of radius 0.75 around a control point. Nothing where a point is not finite.
    void DrawCurve(qCImRenderer& renderer, const qCVec3& offset, const qSImDrawParams& params) const;
    void DrawHandle(qCImRenderer& renderer, u32 i, const qCVec3& offset, const qSImDrawParams& params) const;
    void DrawHandles(qCImRenderer& renderer, const qCVec3& offset, const qSImDrawParams& params) const;

    qCVec3 Ui_GetWorldTargetPos0() const { return GetWorldTargetPos(0); }
    qCVec3 Ui_GetWorldTargetPos1() const { return GetWorldTargetPos(1); }
    qCVec3 Ui_GetWorldTargetPos2() const { return GetWorldTargetPos(2); }
    qCVec3 Ui_GetWorldTargetPos3() const { return GetWorldTargetPos(3); }
    void Ui_SetWorldTargetPos0(const qCVec3& p) { SetWorldTargetPos(0, p); }
    void Ui_SetWorldTargetPos1(const qCVec3& p) { SetWorldTargetPos(1, p); }
    void Ui_SetWorldTargetPos2(const qCVec3& p) { SetWorldTargetPos(2, p); }
    void Ui_SetWorldTargetPos3(const qCVec3& p) { SetWorldTargetPos(3, p); }

private:
    void Subdivide(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, u32 depth);
    qCVec3 GetWorldTargetPos(u32 k) const;
    void SetWorldTargetPos(u32 k, const qCVec3& p);
};

template <>
struct qSIsRelocatable<qCBezierSpline> : std::true_type
{
};

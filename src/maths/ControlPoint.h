// Control-point curves: y as a function of x over a range, given by control points sorted by x.
// The segment from a point to the next takes its shape from the point's control type: a cubic
// Bezier steered by tangent handles, a straight line or a held value. For constant-time reads the
// curve keeps a table of samples at a fixed x step, rebuilt by every operation that changes the
// points, the range or the step (editing operations leave the rebuild to their caller, who ends an
// edit with RebuildSamples).
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qISerializer;
class qCControlPointCurve;
class qCFloatRamp;
class qCBezierSpline;

struct qSControlPointControl
{
    enum EType : u32
    {
        Manual = 0,   // cubic Bezier through this point's out handle and the next point's in handle
        Linear = 1,   // straight line to the next point
        Constant = 2, // this point's y held until the next point
        Count
    };
};

// The value's name ("Manual", "Linear", "Constant"); no range check.
const char* GetControlPointControlText(u32 value);
inline const char* GetControlTypeName(u32 value) { return GetControlPointControlText(value); }

class qCControlPoint
{
public:
    qCVec2 m_v2Position;
    qCVec2 m_v2InHandle{-0.1f, 0.0f};  // absolute; shapes the segment arriving at the point
    qCVec2 m_v2OutHandle{0.1f, 0.0f};  // absolute; shapes the segment leaving the point
    f32 m_fSegmentStep = 0.0f;         // x step of the segment table, once built
    qCTVector<qCVec2> m_v2SegmentTable; // samples of the Manual segment starting here (optional)
    bool m_bLinked = true;             // the handles stay mirror images through the position
    qSControlPointControl::EType m_eType = qSControlPointControl::Manual;
    qCControlPointCurve* m_pOwner = nullptr; // clamps moves into its range; not owned
    bool m_bSelected = false;               // editors' selection mark

    qCControlPoint() = default;
    // A default point moved to position (unclamped: it has no owner yet).
    explicit qCControlPoint(const qCVec2& position);
    // Copies everything but the owner and the selection mark (the copy has neither).
    qCControlPoint(const qCControlPoint& o);
    // Copies the same fields; the owner and the selection mark stay as they were.
    qCControlPoint& operator=(const qCControlPoint& o);

    // Moves the point, x clamped into the owner's range; the handles are translated with it (a
    // linked out handle re-mirrored).
    void MoveTo(const qCVec2& p);
    // Sets the in or the out handle; when linked the other becomes its mirror.
    void SetHandle(const qCVec2& p, bool inHandle);
    void MirrorOutHandle() { m_v2OutHandle = m_v2Position * 2.0f - m_v2InHandle; }
    void MirrorInHandle() { m_v2InHandle = m_v2Position * 2.0f - m_v2OutHandle; }

    // Extent with the handles for a Manual point, of the position alone otherwise.
    f32 GetMinX() const;
    f32 GetMaxX() const;
    f32 GetMinY() const;
    f32 GetMaxY() const;

    // Position, in handle, out handle (six unlabelled floats), linked, type. Reading a type above 2
    // fails and leaves the type unchanged.
    bool Serialize(qISerializer& s);

    // A default point of a's type placed on the segment a -> b at parameter t.
    static qCControlPoint Interpolate(const qCControlPoint& a, const qCControlPoint& b, f32 t);
    void _SetInterpolated(const qCControlPoint& a, const qCControlPoint& b, f32 t);

    // The segment table of this point towards next (Manual points only; others free it).
    void BuildSegmentTable(const qCControlPoint& next, f32 step, bool clamp);
    // The point of the segment towards next at x.
    qCVec2 EvaluateSegmentAt(const qCControlPoint& next, f32 x) const;
};

// Bezier parameter at which the x coordinate of the cubic x0..x3 equals x (clamped results as
// described with the solver); -1 when the curve is constant in x.
f32 SolveBezierX(f32 x0, f32 x1, f32 x2, f32 x3, f32 x);
// Cube root keeping the sign.
f32 CubeRoot(f32 v);
// (1-t)^3 P0 + 3 (1-t)^2 t P1 + 3 (1-t) t^2 P2 + t^3 P3 per component, t not clamped.
void CubicBezierPoint(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t);
void CubicBezierPoint(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t);
// The Bezier point and tangent (derivative) formulas, t not clamped.
void BezierPoint2(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t);
void BezierTangent2(qCVec2& out, const qCVec2& p0, const qCVec2& p1, const qCVec2& p2, const qCVec2& p3, f32 t);
void BezierPoint3(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t);
void BezierTangent3(qCVec3& out, const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& p3, f32 t);
// count points of the segment whose four control points are given, at u = i / count for
// i = 0 .. count - 1. Fewer than four control points give nothing.
qCTVector<qCVec2> SampleBezier(u32 count, const qCTVector<qCVec2>& controlPoints);

// Order by x, then by y: -1, 0 or 1.
i32 CompareControlPoints(const qCControlPoint& a, const qCControlPoint& b);
bool LessX(const qCControlPoint& a, const qCControlPoint& b);

// Operations on a list of control points.
using qCControlPointVector = qCTVector<qCControlPoint>;
// 0 when the list is empty or its first x exceeds point's; else one past the last point whose x
// is not above point's (equal x go after).
u32 GetInsertionIndex(const qCControlPointVector& points, const qCControlPoint& point);
// By x, then y, ascending (not stable).
void SortControlPoints(qCControlPointVector& points);
// Common prefix assigned point by point, missing points copied, surplus ones destroyed.
void AssignControlPoints(qCControlPointVector& points, const qCControlPoint* source, u32 count);
// Appends n default points, or copies of n points (points may not lie in the list itself).
inline void AddDefault(qCControlPointVector& points, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        points.AppendDefault();
}
inline void AddCopies(qCControlPointVector& points, const qCControlPoint* source, u32 n)
{
    for (u32 i = 0; i < n; ++i)
        points.Append(source[i]);
}
// A default point with first's type, placed on the segment first -> next at t.
qCControlPoint MakeSegmentPoint(const qCControlPoint& first, const qCControlPoint& next, f32 t);
// "Vector.Length" then each point; reading replaces the points (older tagged form accepted).
bool SerializeControlPoints(qISerializer& s, qCControlPointVector& points);

class qCControlPointCurve
{
public:
    static constexpr f32 kDefaultSampleStep = 1.0f / 60.0f; // 0.016666668
    static constexpr u32 kVersion = 2;
    // Tables are limited to this many samples: a range and step read from data never make more.
    static constexpr u32 kMaxSamples = 1u << 20;

    qCVec2 m_v2Range{0.0f, 1.0f}; // start x, end x
    bool m_bClampHandles = true;  // a handle never reaches past the other end of its segment
    bool m_bLoop = false;         // moving one end point moves the other end's y too
    qCControlPointVector m_aPoints;
    qCTVector<qCVec2> m_v2Samples;
    qCTVector<qCVec2> m_v2Polyline;
    f32 m_fSampleStep = kDefaultSampleStep;

    qCControlPointCurve() = default;
    qCControlPointCurve(const qCControlPointCurve& o);
    qCControlPointCurve& operator=(const qCControlPointCurve& o);

    u32 GetPointCount() const { return m_aPoints.GetCount(); }
    qCControlPoint& GetControlPoint(u32 index) { return m_aPoints[index]; }
    const qCControlPoint& GetControlPoint(u32 index) const { return m_aPoints[index]; }

    // The curve at x by the sample table: (0, 0) without points, the first point at or before the
    // start, the last at or after the end.
    qCVec2 GetPointAt(f32 x) const;
    // Remaps the points linearly into the new range (handles translated, not scaled); rebuilds.
    void SetRange(const qCVec2& range);
    // Rebuilds when there is at least one point; _RebuildSamples always.
    void RebuildSamples();
    void _RebuildSamples();

    // Presets: two points at the range ends, loop cleared, samples rebuilt.
    void ResetToOne();
    void ResetToZero();
    void ResetToLinear();
    void ResetToLinearDown();
    void ResetToEaseInOut();
    void ResetToEaseInOutDown();
    void ResetToEaseIn();
    void ResetToEaseOutDown();

    // Version word (2), points, clamp flag, loop flag, range (from 1), step (from 2). Reading
    // refuses a range or step that makes no table, then owns the points and rebuilds.
    bool Serialize(qISerializer& s);

    // Editing (no rebuild unless stated).
    qCControlPoint* InsertPoint(u32 index, const qCControlPoint& point);
    qCControlPoint* AddPoint(const qCControlPoint& point);
    void RemovePoint(u32 index);
    // The first point exactly at position; 0xFFFFFFFF / null when none.
    u32 IndexOfPoint(const qCVec2& position) const;
    qCControlPoint* FindPointAt(const qCVec2& position);
    void RemovePointAt(const qCVec2& position);
    bool HasPointAt(const qCVec2& position) const;
    void SetPointPosition(u32 index, const qCVec2& position);
    bool FitEndsToRange();
    void SortControlPoints() { ::SortControlPoints(m_aPoints); }

    bool HitTest(const qCVec2& position, f32 toleranceX, f32 toleranceY, u32* index, bool* onPoint,
                 bool* inHandle) const;
    qCTVector<qCControlPoint*> SelectPointsInRect(const qCVec2& a, const qCVec2& b);
    void GetBounds(qCVec2* min, qCVec2* max, const qCTVector<u32>& listed) const;
    void GetValueRange(f32* minY, f32* maxY) const;
    qCVec2 ClampHandle(const qCVec2& handle, const qCVec2& point, f32 boundX, bool lower) const;
    static qCVec2 ClampHandle(const qCVec2& handle, const qCVec2& point, f32 boundX, bool lower, bool clamp);
    void AutoSmooth(u32 index);
    void AutoSmoothPointAt(const qCVec2& position);
    void AutoSmoothAll();

    void BuildPolyline();
    void BuildSegmentTables();

    qCFloatRamp ToFloatRamp() const;
    void SetFromFloatRamp(const qCFloatRamp& ramp);
    void ToBezierSplines(qCTVector<qCBezierSpline>& out) const;

private:
    void AdoptPoints();
    void ResetToPreset(const qCVec2& first, const qCVec2& firstIn, const qCVec2& firstOut, const qCVec2& second,
                       const qCVec2& secondIn, const qCVec2& secondOut, qSControlPointControl::EType type);
    u32 GetSampleCount() const;
};

// Walks the vertices of a curve as a polyline (Constant segments as steps, Manual segments through
// their tables when built).
class qCControlPointCurvePointIterator
{
public:
    explicit qCControlPointCurvePointIterator(const qCControlPointVector& points) : m_pPoints(&points) {}

    bool HasNext() const { return m_uIndex < m_pPoints->GetCount(); }
    qCVec2 Next();

private:
    const qCControlPointVector* m_pPoints;
    u32 m_uIndex = 0;
    u32 m_uSubIndex = 0;
};

// Points and curves hold no pointer into themselves (a point's owner is another object).
template <>
struct qSIsRelocatable<qCControlPoint> : std::true_type
{
};
template <>
struct qSIsRelocatable<qCControlPointCurve> : std::true_type
{
};

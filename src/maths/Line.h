// Polylines: qCLine3d keeps its points and a cached length; qCThickLine3d adds one thickness per
// point, kept in step with the points by its overrides.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Vector.h"

class qCMatrix4;
class qCQuaternion;
class qIMetaClass;
class qISerializer;

// A position on a polyline: segment i (points i to i + 1) and the fraction along it.
struct qSLine3dCursor
{
    u32 m_uSegment = 0;
    f32 m_fFraction = 0.0f;

    constexpr void Reset()
    {
        m_uSegment = 0;
        m_fFraction = 0.0f;
    }
};

class qCLine3d
{
public:
    static constexpr u32 kTypeId = 0x002442C7;

    qCTVector<qCVec3> m_v3Points;
    bool m_bVisible = true;
    bool m_bClosed = false;
    bool m_bOption = true;
    f32 m_fLength = 0.0f;

    qCLine3d() = default;
    qCLine3d(const qCLine3d& other);
    qCLine3d& operator=(const qCLine3d&) = delete;

    // The class's meta class (kept with the maths reflection).
    virtual qIMetaClass* GetMetaClass() const;
    virtual u32 GetTypeId() const { return kTypeId; }
    virtual ~qCLine3d() = default;
    // The points (vector form), then the length is recomputed; the flags are not stored.
    virtual bool Serialize(qISerializer& s);
    // Copies the points and the cached length; the flags stay as they are.
    virtual void CopyFrom(const qCLine3d& other);
    virtual void Clear();
    virtual void SetShown(bool shown) { m_bVisible = shown; }
    virtual bool IsShown() const { return m_bVisible; }
    // Neither recomputes the length: callers adding many points update it once at the end.
    virtual qCVec3* AddPoint(const qCVec3& p);
    // Inserts before index; an index past the end appends. Returns the stored point.
    virtual qCVec3* InsertPoint(u32 index, const qCVec3& p);
    // Out-of-range indices are ignored (the length is still recomputed).
    virtual void RemovePoint(u32 index);
    // An empty line gives the all-zero box.
    virtual void GetBounds(qCBox3* out) const;

    u32 GetPointCount() const { return m_v3Points.GetCount(); }
    // The caller makes sure the line is not empty.
    const qCVec3& GetLastPoint() const { return m_v3Points.GetData()[m_v3Points.GetCount() - 1]; }
    f32 GetLength() const { return m_fLength; }

    void UpdateLength();
    // The first point at or below 0, the last point beyond the end, linear in between. An empty
    // line gives the zero vector.
    void GetPointAtDistance(qCVec3* out, f32 distance) const;
    void Translate(const qCVec3& offset);
    void Rotate(const qCVec3& centre, const qCQuaternion& rotation);

    // Catmull-Rom resampling. Closed lines wrap their neighbours and skip the ghosts; open lines
    // use the ghosts beyond either end and end on the last point. samplesPerSegment 0 acts as 1.
    void ResampleCatmullRom(const qCVec3& startGhost, const qCVec3& endGhost, u32 samplesPerSegment,
                            qCTVector<qCVec3>* out) const;
    // As above with ghosts a short step beyond either end.
    void ResampleSmooth(u32 samplesPerSegment, qCTVector<qCVec3>* out) const;
    // The direction of the segment reached at fraction of the stored length: a point exactly at a
    // segment's end takes the next segment, beyond the end the last one. (0, 0, 1) when nothing
    // normalises (a negative fraction, one point, a zero-length segment).
    qCVec3 GetDirectionAtFraction(f32 fraction) const;

    // --- Segments and positions (LineQueries.cpp) ----------------------------------------------------
    // Segment indices are not checked: callers keep them below the segment count.

    // Appends every segment's length to out and returns their sum (0, nothing appended, below two
    // points).
    f32 GetSegmentLengths(qCTVector<f32>* out) const;
    f32 GetSegmentLength(u32 i) const;
    f32 GetSegmentSquaredLength(u32 i) const;
    // points[(i + 1) mod count] - points[i].
    void GetSegmentVector(u32 i, qCVec3* out) const;
    void ReversePoints();
    qCVec3 GetPoint(const qSLine3dCursor& c) const;
    // Length along the line up to the cursor; 0 with one point.
    f32 GetDistance(const qSLine3dCursor& c) const;
    // The distance of vertex index over the cached length; 1 from the last vertex on.
    f32 GetRatioAtPoint(u32 index) const;
    qCVec3* GetPointAtRatio(qCVec3* out, f32 ratio) const;
    qCVec3 GetPointAtDistance(f32 distance) const
    {
        qCVec3 p;
        GetPointAtDistance(&p, distance);
        return p;
    }
    // Point and unit direction at a distance; lengths (one per segment) may be given to save work.
    void GetPointAndDirectionAtDistance(f32 distance, qCVec3* point, qCVec3* direction,
                                        const qCTVector<f32>* segmentLengths) const;
    // Vertex tangents (central differences, one-sided at the ends) blended along the segment.
    qCVec3 GetTangent(const qSLine3dCursor& c) const;
    // The zero vector beyond the length or with one point.
    qCVec3 GetTangentAtRatio(f32 ratio) const;
    // The direction of the segment reached; (0, 0, 1) when there is none.
    qCVec3 GetDirectionAtRatio(f32 ratio) const;

    // Cursor moves: true when an end of the line was reached.
    bool MoveCursor(qSLine3dCursor* c, f32 distance) const;
    bool MoveCursorForward(qSLine3dCursor* c, f32 distance) const;
    bool MoveCursorBackward(qSLine3dCursor* c, f32 distance) const;

    // --- Closest points (kFloatHighest with fewer than two points, nothing written) ---------------------

    f32 GetClosestPoint(const qCVec3& p, qCVec3* out) const;
    // On the line flattened to y = 0; the squared distance measured from p in 3D.
    f32 GetClosestPointXZ(const qCVec3& p, qCVec3* out, u32* segment, f32* fraction) const;
    f32 GetClosestCursor(const qCVec3& p, qSLine3dCursor* out) const;
    // Squared distance of vertex index (the first of equal ones).
    f32 FindNearestVertex(const qCVec3& p, u32* index) const;
    // The line point nearest the segment (from, to): out, and its distance along the line.
    bool ProjectSegment(const qCVec3& from, const qCVec3& to, qCVec3* out, f32* distance) const;

    // --- The closed outline in the XZ plane ------------------------------------------------------------

    // Winding test: the angles to the vertices turn a full circle around an inside point.
    bool IsInsideXZ(const qCVec3& p) const;
    bool GetEdgeNormalXZ(u32 i, qCVec3* out) const;
    // Outward normal at a vertex (needs two points); the result of the last normalisation.
    bool GetVertexNormalXZ(u32 i, qCVec3* out) const;
    // kFloatHighest with no point.
    f32 GetSquaredDistanceXZ(const qCVec3& p) const;
    f32 GetDistanceToOutlineXZ(const qCVec3& p) const;
    f32 GetSignedAreaXZ() const;
    // The first crossing (nearest from) of the ground segment with the open line, heights ignored.
    bool IntersectSegmentXZ(const qCVec3& from, const qCVec3& to, qCVec3* hit, f32* distance, u32* segment) const;

    // --- Building ------------------------------------------------------------------------------------

    // segments + 1 points from from to to; the length is updated.
    void SetStraight(const qCVec3& from, const qCVec3& to, u32 segments);
    // count points around centre (axes of unit length), then the first again when close is set.
    void AddCircle(f32 radius, u32 count, const qCVec3& centre, const qCVec3& axisB, const qCVec3& axisA, bool close);
    void AddCircleAroundNormal(f32 radius, u32 count, const qCVec3& centre, const qCVec3& normal, bool close);
    void AddCircleXZ(f32 radius);

    // --- Picking boxes (editor) ----------------------------------------------------------------------

    void GetPointBox(u32 i, qCBox3* out) const;
    bool PickPoint(u32 i, const qCVec3& from, const qCVec3& to, f32* t) const;
    void GetSegmentBox(u32 i, qCBox3* out) const;
    // Segment i (wrapping) as a square tube of side 1; vertices take precedence.
    bool PickSegment(u32 i, const qCVec3& from, const qCVec3& to, f32* t) const;
};

// The segment walk of the closest point: point, segment and fraction of the nearest (kFloatHighest,
// nothing written, with fewer than two points).
f32 FindClosestPoint(const qCLine3d& line, const qCVec3& p, qCVec3* point, u32* segment, f32* fraction);
// The line point nearest the segment (from, to), heights dropped when flattenY is set.
bool FindClosestPointToSegment(const qCLine3d& line, const qCVec3& from, const qCVec3& to, qCVec3* pointOnLine,
                               bool flattenY, qSLine3dCursor* cursor, qCVec3* pointOnSegment, f32* distance);
bool FindClosestPointToSegmentAlong(const qCLine3d& line, const qCVec3& from, const qCVec3& to, qCVec3* pointOnLine,
                                    f32* distanceAlong, qCVec3* pointOnSegment, f32* distance);
// Squared XZ distance to the closed outline; the line holds at least one point.
f32 GetSquaredDistanceToOutlineXZ(const qCLine3d& line, const qCVec3& p);
bool IsAnyBoxCornerInsideXZ(const qCLine3d& line, const qCBox3& box);
// The source points transformed by m; the length is not updated.
void SetTransformedPoints(qCLine3d* line, const qCTVector<qCVec3>& source, const qCMatrix4& m);

class qCThickLine3d : public qCLine3d
{
public:
    static constexpr u32 kTypeId = 0x01CCE393;

    qCTVector<f32> m_vfThickness;

    qCThickLine3d() = default;
    qCThickLine3d(const qCThickLine3d& other) : qCLine3d(other), m_vfThickness(other.m_vfThickness) {}

    qIMetaClass* GetMetaClass() const override;
    u32 GetTypeId() const override { return kTypeId; }
    ~qCThickLine3d() override = default;
    // The line, then the thicknesses.
    bool Serialize(qISerializer& s) override;
    // Copies the thicknesses too when other is a thick line.
    void CopyFrom(const qCLine3d& other) override;
    void Clear() override;
    qCVec3* AddPoint(const qCVec3& p) override;
    qCVec3* InsertPoint(u32 index, const qCVec3& p) override;
    void RemovePoint(u32 index) override;
    void GetBounds(qCBox3* out) const override;

    // (1 - f) * thickness[segment] + f * thickness[segment + 1]; 0 when either is missing.
    f32 GetThickness(u32 segment, f32 fraction) const;
    f32 GetThickness(const qSLine3dCursor& c) const { return GetThickness(c.m_uSegment, c.m_fFraction); }
};

// Polylines: qCLine3d keeps its points and a cached length; qCThickLine3d adds one thickness per
// point, kept in step with the points by its overrides.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Vector.h"

class qCQuaternion;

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
    virtual ~qCLine3d() = default;

    virtual u32 GetTypeId() const { return kTypeId; }
    // Copies the points and the cached length; the flags stay as they are.
    virtual void CopyFrom(const qCLine3d& other);
    virtual void Clear();
    virtual void SetVisible(bool visible) { m_bVisible = visible; }
    virtual bool IsVisible() const { return m_bVisible; }
    // Neither recomputes the length: callers adding many points update it once at the end.
    virtual qCVec3* AddPoint(const qCVec3& p);
    // Inserts before index; an index past the end appends. Returns the stored point.
    virtual qCVec3* InsertPoint(u32 index, const qCVec3& p);
    // Out-of-range indices are ignored (the length is still recomputed).
    virtual void RemovePoint(u32 index);
    // An empty line gives the all-zero box.
    virtual void GetBoundingBox(qCBox3* out) const;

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
};

class qCThickLine3d : public qCLine3d
{
public:
    static constexpr u32 kTypeId = 0x01CCE393;

    qCTVector<f32> m_vfThickness;

    qCThickLine3d() = default;
    qCThickLine3d(const qCThickLine3d& other) : qCLine3d(other), m_vfThickness(other.m_vfThickness) {}
    ~qCThickLine3d() override = default;

    u32 GetTypeId() const override { return kTypeId; }
    // Copies the thicknesses too when other is a thick line.
    void CopyFrom(const qCLine3d& other) override;
    void Clear() override;
    qCVec3* AddPoint(const qCVec3& p) override;
    qCVec3* InsertPoint(u32 index, const qCVec3& p) override;
    void RemovePoint(u32 index) override;
    void GetBoundingBox(qCBox3* out) const override;

    // (1 - f) * thickness[segment] + f * thickness[segment + 1]; 0 when either is missing.
    f32 GetThickness(u32 segment, f32 fraction) const;
};

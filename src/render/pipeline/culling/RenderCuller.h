// Render cullers: for one point of view and one frame, whether a bounding volume can be skipped
// (true: culled), and the walk of a spatial partition that hands each surviving object to a
// visitor. Queries only read the culler, so several threads may ask at once after Prepare.
#pragma once

#include "maths/Cone.h"
#include "maths/Matrix.h"
#include "maths/PlaneList.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

class qCBox3;
class qIPartitioning;
class qIPartitioningTraverser;
struct qSPartitioningVisitor;

// Planes stored inline; copies take the count and the planes, never the pointer.
template <u32 N>
struct qSTInlinePlaneList : qSPlaneList
{
    qSTInlinePlaneList()
    {
        m_pPlanes = m_av4Storage;
        m_uCount = N;
    }
    qSTInlinePlaneList(const qSTInlinePlaneList& other) : qSTInlinePlaneList() { *this = other; }
    qSTInlinePlaneList& operator=(const qSTInlinePlaneList& other)
    {
        m_pPlanes = m_av4Storage;
        m_uCount = other.m_uCount;
        for (u32 i = 0; i < N; ++i)
            m_av4Storage[i] = other.m_av4Storage[i];
        return *this;
    }
    // Takes at most N planes of list.
    void Assign(const qSPlaneList& list)
    {
        m_pPlanes = m_av4Storage;
        m_uCount = list.m_uCount < N ? list.m_uCount : N;
        for (u32 i = 0; i < m_uCount; ++i)
            m_av4Storage[i] = list.m_pPlanes[i];
    }

    qCVec4 m_av4Storage[N] = {};
};
using qSFrustumPlaneList = qSTInlinePlaneList<6>;

// The frustum tests the cullers share (planes in order, the first deciding one ends the test).
// A box is outside a plane when its innermost corner is more than 0.001 beyond it.
bool IsBoxCulledByPlanes(const qSPlaneList& planes, const qCVec3& boxMin, const qCVec3& boxMax);
// n . centre > w + radius for some plane.
bool IsSphereCulledByPlanes(const qSPlaneList& planes, const qCVec3& centre, f32 radius);
// The whole cone beyond some plane.
bool IsConeCulledByPlanes(const qSPlaneList& planes, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle);

class qIRenderCuller
{
    Q_META_CLASS(qIRenderCuller, 0x135B35C2u)

public:
    qIRenderCuller() = default;
    virtual ~qIRenderCuller() = default;

    // Once per frame and point of view, before any query. view's third row is the view direction.
    virtual void Prepare(const qCMatrix4& view, const qSPlaneList& frustum, const qCVec3& eye, f32 nearDistance,
                         f32 farDistance, bool orthographic) = 0;
    virtual bool IsBoxCulled(const qCBox3& box) const = 0;
    // axis is a unit vector; the base is the disc of radius height x tan(halfAngle) at apex + axis x height.
    virtual bool IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const = 0;
    virtual bool IsSphereCulled(const qCVec3& centre, f32 radius) const = 0;
    // Walks partition through traverser, visitor getting every object that survives.
    virtual bool VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                              qSPartitioningVisitor* visitor) = 0;
};

class qCFrustumRenderCuller : public qIRenderCuller
{
public:
    qCFrustumRenderCuller();

    // Copies the frustum's planes (at most six); the other arguments are not used.
    void Prepare(const qCMatrix4& view, const qSPlaneList& frustum, const qCVec3& eye, f32 nearDistance,
                 f32 farDistance, bool orthographic) override;
    bool IsBoxCulled(const qCBox3& box) const override;
    bool IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const override;
    bool IsSphereCulled(const qCVec3& centre, f32 radius) const override;
    // The traverser's plane query with this frustum; false without partition or traverser.
    bool VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                      qSPartitioningVisitor* visitor) override;

    const qSFrustumPlaneList& GetFrustum() const { return m_oFrustum; }

protected:
    qSFrustumPlaneList m_oFrustum;
};

// Keeps what touches one sphere; its owner writes the sphere.
class qCSphereRenderCuller : public qIRenderCuller
{
public:
    void Prepare(const qCMatrix4&, const qSPlaneList&, const qCVec3&, f32, f32, bool) override {}
    bool IsBoxCulled(const qCBox3& box) const override;
    bool IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const override;
    bool IsSphereCulled(const qCVec3& centre, f32 radius) const override;
    // The traverser's sphere query (its box about the sphere).
    bool VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                      qSPartitioningVisitor* visitor) override;

    qCVec3 m_v3Centre{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 0.0f;
};

// Keeps what touches one cone; its owner writes the cone (m_v3At is the unit axis).
class qCConeRenderCuller : public qIRenderCuller
{
public:
    void Prepare(const qCMatrix4&, const qSPlaneList&, const qCVec3&, f32, f32, bool) override {}
    bool IsBoxCulled(const qCBox3& box) const override;
    // Never culled.
    bool IsConeCulled(const qCVec3&, const qCVec3&, f32, f32) const override { return false; }
    bool IsSphereCulled(const qCVec3& centre, f32 radius) const override;
    // Not defined for this culler: nothing is visited.
    bool VisitVisible(qIPartitioning*, qIPartitioningTraverser*, qSPartitioningVisitor*) override { return false; }

    qCCone m_oCone;
};

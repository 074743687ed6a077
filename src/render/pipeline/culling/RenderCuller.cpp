/*
 * Decides whether a box, sphere or cone can be skipped for one view, tested against a set of
 * planes, one sphere or one cone. The plane tests take n . p > w as outside, so normals point out
 * of the kept region, and they err towards keeping: a volume outside the frustum but not beyond
 * any single plane survives. The frustum culler runs them on the planes its last Prepare copied,
 * while the sphere and cone cullers read the shape held in their own fields. The two partition
 * walks hand that same shape to the traverser.
 */
#include "render/pipeline/culling/RenderCuller.h"

#include "maths/Box.h"
#include "maths/PartitioningInterfaces.h"
#include "maths/ShapeTests.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qIRenderCuller, qCNullClass, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetLabel("qIRenderCuller"_qs);
})

namespace
{
f32 CullDot(const qCVec4& plane, const qCVec3& p)
{
    return plane.m_fX * p.m_fX + plane.m_fY * p.m_fY + plane.m_fZ * p.m_fZ;
}
} // namespace

bool IsBoxCulledByPlanes(const qSPlaneList& planes, const qCVec3& boxMin, const qCVec3& boxMax)
{
    for (u32 i = 0; i < planes.m_uCount; ++i)
    {
        const qCVec4& p = planes.m_pPlanes[i];
        // The innermost corner: the sign bit picks the side (-0.0 counts as negative).
        const qCVec3 corner(std::signbit(p.m_fX) ? boxMax.m_fX : boxMin.m_fX,
                            std::signbit(p.m_fY) ? boxMax.m_fY : boxMin.m_fY,
                            std::signbit(p.m_fZ) ? boxMax.m_fZ : boxMin.m_fZ);
        // This corner has the smallest n . p of the whole box, so when it is beyond the plane the
        // other seven are too. With n = (1, 0, 0) and w = 10, a box starting at x = 10.0005 is
        // kept and one starting at x = 10.002 is culled.
        if (CullDot(p, corner) > p.m_fW + 0.001f)
            return true;
    }
    return false;
}

bool IsSphereCulledByPlanes(const qSPlaneList& planes, const qCVec3& centre, f32 radius)
{
    // The radius is compared with n . centre as it is, so the normals must have unit length. A
    // sphere that only touches a plane from outside is kept.
    for (u32 i = 0; i < planes.m_uCount; ++i)
        if (CullDot(planes.m_pPlanes[i], centre) > planes.m_pPlanes[i].m_fW + radius)
            return true;
    return false;
}

bool IsConeCulledByPlanes(const qSPlaneList& planes, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    for (u32 i = 0; i < planes.m_uCount; ++i)
    {
        const qCVec4& p = planes.m_pPlanes[i];
        const f32 a = CullDot(p, apex);
        // An apex on or inside the plane is already a point of the cone that is not beyond it, so
        // this plane cannot cull.
        if (a <= p.m_fW)
            continue;
        const f32 na = CullDot(p, axis);
        // t is n . p at the centre of the base and s is the radius of the base.
        const f32 t = a + na * height;
        const f32 s = height * std::tan(halfAngle);
        // No point of the base has n . p below t - s, so this settles clear cases without the
        // square root.
        if (t - s > p.m_fW)
            return true;
        // The exact reach of the tilted disc towards the plane. With w = 0, an apex at 3, the axis
        // pointing straight at the plane, height 2 and a tangent of 1, t is 1 and s is 2: the test
        // above gives -1 and fails, while here the root is 0 and 1 >= 0 culls. Rounding can lift
        // na * na above 1, and the max keeps the root from becoming NaN.
        if (t - s * std::sqrt(std::max(0.0f, 1.0f - na * na)) >= p.m_fW)
            return true;
    }
    return false;
}

qCFrustumRenderCuller::qCFrustumRenderCuller() = default;

void qCFrustumRenderCuller::Prepare(const qCMatrix4&, const qSPlaneList& frustum, const qCVec3&, f32, f32, bool)
{
    // The planes are copied, so the caller's list may go away afterwards. Until the first call the
    // six planes are all zero and cull nothing.
    m_oFrustum.Assign(frustum);
}

bool qCFrustumRenderCuller::IsBoxCulled(const qCBox3& box) const
{
    return IsBoxCulledByPlanes(m_oFrustum, box.m_v3Min, box.m_v3Max);
}

bool qCFrustumRenderCuller::IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const
{
    return IsConeCulledByPlanes(m_oFrustum, apex, axis, height, halfAngle);
}

bool qCFrustumRenderCuller::IsSphereCulled(const qCVec3& centre, f32 radius) const
{
    return IsSphereCulledByPlanes(m_oFrustum, centre, radius);
}

bool qCFrustumRenderCuller::VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                                         qSPartitioningVisitor* visitor)
{
    if (!partition || !traverser || !visitor)
        return false;
    traverser->TraversePlanes(partition, visitor, m_oFrustum);
    // True says that the walk was run, not that the visitor received anything.
    return true;
}

bool qCSphereRenderCuller::IsBoxCulled(const qCBox3& box) const
{
    const f32 c[3] = {m_v3Centre.m_fX, m_v3Centre.m_fY, m_v3Centre.m_fZ};
    const f32 lo[3] = {box.m_v3Min.m_fX, box.m_v3Min.m_fY, box.m_v3Min.m_fZ};
    const f32 hi[3] = {box.m_v3Max.m_fX, box.m_v3Max.m_fY, box.m_v3Max.m_fZ};
    f32 squared = 0.0f;
    for (u32 a = 0; a < 3; ++a)
    {
        // Distance along this axis from the centre to the nearest point of the box, zero when the
        // centre lies between the two sides. The box needs min <= max on each axis, as std::clamp
        // requires.
        const f32 d = c[a] - std::clamp(c[a], lo[a], hi[a]);
        if (std::fabs(d) > m_fRadius)
            return true;
        squared += d * d;
    }
    // Catches boxes near a corner that pass each axis alone. For radius 1 at the origin and a box
    // from (0.8, 0.8, 0) to (2, 2, 1), the sum is 0.64 + 0.64 = 1.28, above 1, so it is culled.
    return squared > m_fRadius * m_fRadius;
}

bool qCSphereRenderCuller::IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const
{
    return !SphereIntersectsCone(m_v3Centre, m_fRadius, apex, axis, height, halfAngle);
}

bool qCSphereRenderCuller::IsSphereCulled(const qCVec3& centre, f32 radius) const
{
    const qCVec3 d = m_v3Centre - centre;
    const f32 sum = radius + m_fRadius;
    // Squares are compared to avoid a root. Spheres that just touch are kept: radii 1 and 2 at
    // distance 3 give 9 < 9, which is false.
    return sum * sum < d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
}

bool qCSphereRenderCuller::VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                                        qSPartitioningVisitor* visitor)
{
    if (!partition || !traverser || !visitor)
        return false;
    traverser->TraverseSphere(partition, visitor, m_v3Centre, m_fRadius);
    return true;
}

bool qCConeRenderCuller::IsBoxCulled(const qCBox3& box) const
{
    return !BoxIntersectsCone(box.m_v3Min, box.m_v3Max, m_oCone.m_v3Apex, m_oCone.m_v3At, m_oCone.m_fHeight,
                              m_oCone.m_fHalfAngle);
}

bool qCConeRenderCuller::IsSphereCulled(const qCVec3& centre, f32 radius) const
{
    return !SphereIntersectsCone(centre, radius, m_oCone.m_v3Apex, m_oCone.m_v3At, m_oCone.m_fHeight,
                                 m_oCone.m_fHalfAngle);
}

/*
 * Turns occluder shapes into volumes of planes and tests boxes, spheres and cones against the view
 * frustum and those volumes. Prepare runs first for a view: it copies the frustum, walks the
 * linked list of occluders, builds a volume for each candidate and keeps the best-scoring ones in
 * m_vVolumes, strongest first. The cull queries then read that state, so their answers belong to
 * the last Prepare. VisitVisible puts the box query between a partition traversal and the caller's
 * visitor. Occluder list upkeep, shape serialisation and debug drawing are here as well.
 */
#include "render/pipeline/culling/OcclusionCuller.h"

#include "app/ApplicationSettings.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/PartitioningInterfaces.h"
#include "maths/Plane.h"
#include "meta/MetaClass.h"
#include "render/RenderSettings.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/scenegraph/3dObject.h"

#include <algorithm>
#include <cmath>

const char* GetRenderOccluderShapeName(u32 shape)
{
    // The names are indexed by shape value, so their order must follow the enum; a value out of
    // range gives an empty string, not null.
    static const char* const kNames[RenderOccluderShape_Count] = {"Quad", "Quad with window", "Cylinder",
                                                                  "Plane with window"};
    return shape < RenderOccluderShape_Count ? kNames[shape] : "";
}

namespace
{
void FillRenderOccluderShape(qIMetaClass* meta)
{
    qSMetaEnumValueDesc values[RenderOccluderShape_Count];
    for (u32 shape = 0; shape < RenderOccluderShape_Count; ++shape)
        values[shape] = {shape, GetRenderOccluderShapeName(shape), nullptr};
    FillEnumMetaClass(meta, "qSRenderOccluderShape", "Occluder shape", values, RenderOccluderShape_Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSRenderOccluderShape, &FillRenderOccluderShape)
Q_META_CLASS_REGISTER(qIOccludersRenderCuller, qIRenderCuller, MetaClassOption_Abstract, nullptr)

bool SerializeRenderOccluderShape(qISerializer& s, u32& shape, const char* label, bool asSigned)
{
    // Sixty-four bits hold both readings without overlap: a signed -1 stays negative and an
    // unsigned 4294967295 stays large, so the range test rejects either.
    i64 value = shape;
    if (asSigned)
    {
        i32 word = i32(shape);
        if (!s.SerializeInt(word, label))
            return false;
        value = word;
    }
    else
    {
        u32 word = shape;
        if (!s.SerializeUInt(word, label))
            return false;
        value = word;
    }
    // The range is checked on loading alone, and shape is assigned after the check, so a failed
    // read leaves the caller's value as it was.
    if (!s.IsSaving())
    {
        if (value < 0 || value >= RenderOccluderShape_Count)
        {
            qLogWarn("Occluder shape %lld is not one of the four shapes: the object is not read", (long long)value);
            return false;
        }
        shape = u32(value);
    }
    return true;
}

qSRenderOccluder::~qSRenderOccluder()
{
    // An occluder leaves its list when destroyed, so the list holds no pointer to a dead one.
    if (m_pList)
        m_pList->Unlink(*this);
}

qSRenderOccluderList::~qSRenderOccluderList()
{
    // Unlink moves m_pFirst on, which ends the loop. It also clears each occluder's m_pList, so
    // occluders that outlive the list do not reach back into it.
    while (m_pFirst)
        Unlink(*m_pFirst);
}

// Adds at the front. An occluder has one pair of links and can be in one list at a time, so it is
// taken out of another list first; linking it again to the same list keeps its place.
void qSRenderOccluderList::Link(qSRenderOccluder& occluder)
{
    if (occluder.m_pList == this)
        return;
    if (occluder.m_pList)
        occluder.m_pList->Unlink(occluder);
    occluder.m_pList = this;
    occluder.m_pPrevious = nullptr;
    occluder.m_pNext = m_pFirst;
    if (m_pFirst)
        m_pFirst->m_pPrevious = &occluder;
    else
        m_pLast = &occluder;
    m_pFirst = &occluder;
    ++m_uCount;
}

// Each conditional below picks the pointer that leads to the occluder, either the neighbour's link
// or the list's own end, so the first, last and sole element need no separate branch. An occluder
// of another list, or of none, is left alone.
void qSRenderOccluderList::Unlink(qSRenderOccluder& occluder)
{
    if (occluder.m_pList != this)
        return;
    (occluder.m_pPrevious ? occluder.m_pPrevious->m_pNext : m_pFirst) = occluder.m_pNext;
    (occluder.m_pNext ? occluder.m_pNext->m_pPrevious : m_pLast) = occluder.m_pPrevious;
    occluder.m_pNext = occluder.m_pPrevious = nullptr;
    occluder.m_pList = nullptr;
    --m_uCount;
}

namespace
{
f32 OccDot(const qCVec3& a, const qCVec3& b)
{
    return a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ;
}

// Leaves w out: a plane here is the set of points with dot(n, p) = w, and callers compare the
// result with w themselves. A point is inside when the dot product is below w.
f32 OccDot(const qCVec4& plane, const qCVec3& p)
{
    return plane.m_fX * p.m_fX + plane.m_fY * p.m_fY + plane.m_fZ * p.m_fZ;
}

// Rows 0 to 2 are the axes, with any scale still in their length, and row 3 is the position.
qCVec3 OccRow(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

f32 OccLength(const qCVec3& v)
{
    return std::sqrt(OccDot(v, v));
}

qCVec4 OccNegated(const qCVec4& p)
{
    return qCVec4(-p.m_fX, -p.m_fY, -p.m_fZ, -p.m_fW);
}

// Four edge planes of the rectangle (left, right, top, bottom) of the frame (x, y, t) seen from
// eye (or along direction when orthographic) into list; negate flips them all.
template <u32 N>
void BuildEdgePlanes(qSTInlinePlaneList<N>& list, const qCVec3& x, const qCVec3& y, const qCVec3& t, f32 left,
                     f32 right, f32 top, f32 bottom, const qCVec3& eye, const qCVec3& direction, bool orthographic,
                     bool negate)
{
    // Corners in the order left-top, right-top, right-bottom, left-bottom. The axes are not
    // normalised, so the transform's scale reaches the corners: an x axis of length 2 puts a half
    // width of 3 six units out.
    const qCVec3 c[4] = {t + x * left + y * top, t + x * right + y * top, t + x * right + y * bottom,
                         t + x * left + y * bottom};
    // In perspective the edge planes meet at the eye. An orthographic view has no such point, so
    // the corner moved along the view direction serves as the third point and the plane runs
    // parallel to the view.
    auto apex = [&](u32 i) { return orthographic ? c[i] + direction : eye; };
    // The edges go round the rectangle in one direction (0-3, 3-2, 2-1, 1-0), so the planes face
    // consistently and a single negate flag suits all four.
    const u32 triples[4][3] = {{0, 3, 0}, {2, 1, 2}, {1, 0, 1}, {3, 2, 3}};
    for (const auto& t3 : triples)
    {
        qCVec4 plane;
        // An edge whose three points define no plane is left out.
        if (!SetPlaneFromPoints(&plane, c[t3[0]], c[t3[1]], apex(t3[2])))
            continue;
        if (list.m_uCount < N)
            list.m_av4Storage[list.m_uCount++] = negate ? OccNegated(plane) : plane;
    }
}

// Box inside every plane: its most outside corner is strictly inside.
bool BoxInsidePlanes(const qSPlaneList& planes, const qCVec3& lo, const qCVec3& hi)
{
    // A list without planes gives true; BuildOcclusionVolume puts the face plane in before it can
    // succeed, so main lists are not empty.
    for (u32 i = 0; i < planes.m_uCount; ++i)
    {
        const qCVec4& p = planes.m_pPlanes[i];
        // Taking the high bound where the normal component is positive and the low one where it is
        // negative gives the corner with the largest dot product. For normal (1, 0, 0) and w = 5,
        // a box from x 1 to 4 passes with 4 < 5, one from 1 to 6 does not.
        const qCVec3 corner(std::signbit(p.m_fX) ? lo.m_fX : hi.m_fX, std::signbit(p.m_fY) ? lo.m_fY : hi.m_fY,
                            std::signbit(p.m_fZ) ? lo.m_fZ : hi.m_fZ);
        // Written as a negated less-than so that a NaN counts as not inside, and the box stays
        // visible.
        if (!(OccDot(p, corner) < p.m_fW))
            return false;
    }
    return true;
}

bool SphereInsidePlanes(const qSPlaneList& planes, const qCVec3& c, f32 r)
{
    // The sphere's farthest point along the normal is its centre's distance plus r, which needs
    // planes with unit normals.
    for (u32 i = 0; i < planes.m_uCount; ++i)
        if (!(OccDot(planes.m_pPlanes[i], c) + r < planes.m_pPlanes[i].m_fW))
            return false;
    return true;
}

bool ConeInsidePlanes(const qSPlaneList& planes, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    for (u32 i = 0; i < planes.m_uCount; ++i)
    {
        // No part reaches the outer side: the cone lies beyond the negated plane.
        qCVec4 negated = OccNegated(planes.m_pPlanes[i]);
        // One plane per call, because the cone has to pass every plane rather than some plane of
        // the list.
        const qSPlaneList one{&negated, 1};
        if (!IsConeCulledByPlanes(one, apex, axis, height, halfAngle))
            return false;
    }
    return true;
}

// Decides by shape, with the tests for box, sphere and cone passed in. Hiding needs the volume to
// be wholly inside the main planes; with a window it must also be wholly outside the window's
// planes, or it might be seen through the opening. A windowed quad without window planes hides
// nothing, and neither does a shape not listed.
template <class TInside, class TOutside>
bool Occluded(const qSOcclusionVolume& volume, TInside inside, TOutside outside)
{
    switch (volume.m_eShape)
    {
    case RenderOccluderShape_Quad:
    case RenderOccluderShape_Cylinder:
        return inside(volume.m_oMainPlanes);
    case RenderOccluderShape_QuadWithWindow:
        return inside(volume.m_oMainPlanes) && volume.m_oWindowPlanes.m_uCount > 0 && outside(volume.m_oWindowPlanes);
    default:
        return false;
    }
}
} // namespace

bool IsBoxOccluded(const qSOcclusionVolume& volume, const qCVec3& lo, const qCVec3& hi)
{
    return Occluded(
        volume, [&](const qSPlaneList& p) { return BoxInsidePlanes(p, lo, hi); },
        [&](const qSPlaneList& p) { return IsBoxCulledByPlanes(p, lo, hi); });
}

bool IsSphereOccluded(const qSOcclusionVolume& volume, const qCVec3& centre, f32 radius)
{
    return Occluded(
        volume, [&](const qSPlaneList& p) { return SphereInsidePlanes(p, centre, radius); },
        [&](const qSPlaneList& p) { return IsSphereCulledByPlanes(p, centre, radius); });
}

bool IsConeOccluded(const qSOcclusionVolume& volume, const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle)
{
    return Occluded(
        volume, [&](const qSPlaneList& p) { return ConeInsidePlanes(p, apex, axis, height, halfAngle); },
        [&](const qSPlaneList& p) { return IsConeCulledByPlanes(p, apex, axis, height, halfAngle); });
}

bool BuildOcclusionVolume(const qSRenderOccluder& occluder, const qSPlaneList& frustum, const qCVec3& eye,
                          const qCVec3& viewDirection, bool orthographic, qSOcclusionVolume& out)
{
    // out is written before the early returns, so its content means something only when the result
    // is true.
    out.m_eShape = occluder.m_eShape;
    out.m_oMainPlanes.m_uCount = 0;
    out.m_oWindowPlanes.m_uCount = 0;
    qCVec3 x = OccRow(occluder.m_mTransform, 0), y = OccRow(occluder.m_mTransform, 1), z = OccRow(occluder.m_mTransform, 2);
    const qCVec3 t = OccRow(occluder.m_mTransform, 3);
    f32 left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    switch (occluder.m_eShape)
    {
    case RenderOccluderShape_Quad:
    case RenderOccluderShape_QuadWithWindow:
        left = -occluder.m_fQuadHalfWidth;
        right = occluder.m_fQuadHalfWidth;
        top = occluder.m_fQuadTop;
        bottom = occluder.m_fQuadBottom;
        break;
    case RenderOccluderShape_Cylinder:
    {
        // Turned about its y axis to face the viewer.
        qCVec3 s = y.Cross(viewDirection);
        // Looking along the cylinder's axis makes the cross product vanish; the world x axis then
        // stands in for the side direction.
        s = OccDot(s, s) <= 3e-6f ? qCVec3(1.0f, 0.0f, 0.0f) : s * (1.0f / OccLength(s));
        qCVec3 n = s.Cross(y);
        n = n * (1.0f / std::max(OccLength(n), 1e-30f));
        const f32 lx = OccLength(x), lz = OccLength(z);
        // Rebuilds direction d from the occluder's x and z axes so that their scale is kept. With
        // x = (2, 0, 0) and d = (1, 0, 0), the dot product 2 over the length 2 gives 1, and the
        // result is (2, 0, 0). An axis of no length is skipped to avoid dividing by zero.
        auto along = [&](const qCVec3& d) {
            qCVec3 r(0.0f, 0.0f, 0.0f);
            if (lx > 1e-7f)
                r = r + x * (OccDot(x, d) / lx);
            if (lz > 1e-7f)
                r = r + z * (OccDot(z, d) / lz);
            return r;
        };
        // Both results are computed before x and z change, since the lambda reads those two by
        // reference.
        const qCVec3 newX = along(s), newZ = along(n);
        x = newX;
        z = newZ;
        left = -occluder.m_fCylinderRadius;
        right = occluder.m_fCylinderRadius;
        top = occluder.m_fCylinderTop;
        bottom = occluder.m_fCylinderBottom;
        break;
    }
    default:
        return false;
    }
    // An occluder whose box lies outside the frustum is dropped before the costlier plane setup.
    if (IsBoxCulledByPlanes(frustum, occluder.m_oWorldBox.m_v3Min, occluder.m_oWorldBox.m_v3Max))
        return false;
    const f32 zLength = OccLength(z);
    if (zLength <= 3e-6f)
        return false;
    qCVec3 normal = z * (1.0f / zLength);
    f32 w = OccDot(normal, t);
    bool negated = false;
    // The normal is turned to the eye's side, so points behind the face have a dot product below
    // w. With the face at z = 10, normal (0, 0, 1) and the eye at the origin, 10 > 0 flips it to
    // (0, 0, -1) with w = -10; a point at z = 20 gives -20 and counts as behind, one at z = 5
    // gives -5 and does not.
    if (w > OccDot(normal, eye))
    {
        normal = normal * -1.0f;
        w = -w;
        negated = true;
    }
    out.m_oMainPlanes.m_av4Storage[0] = qCVec4(normal.m_fX, normal.m_fY, normal.m_fZ, w);
    // The count is set before the edges are built, as BuildEdgePlanes appends after the planes
    // already there.
    out.m_oMainPlanes.m_uCount = 1;
    // Swapping left with right, or top with bottom, reverses the winding of the corners; swapping
    // both restores it. The edge planes need flipping when exactly one of this and the turned
    // normal applies.
    const bool mirrored = (bottom > top) != (left > right);
    const bool flip = negated != mirrored;
    BuildEdgePlanes(out.m_oMainPlanes, x, y, t, left, right, top, bottom, eye, viewDirection, orthographic, flip);
    const qCVec3 centre = (occluder.m_oWorldBox.m_v3Min + occluder.m_oWorldBox.m_v3Max) * 0.5f;
    const f32 distance = OccLength(eye - centre);
    const f32 facing = std::fabs(OccDot(viewDirection, z));
    // Approximates how much of the view the face covers. A 4 x 2 quad seen head-on with a unit z
    // axis from 10 units away scores 1 x 2 x 1 / 10 = 0.2.
    auto score = [&](f32 halfWidth, f32 halfHeight) { return facing * halfWidth * halfHeight / distance; };
    // With the eye at the centre the division is avoided and the largest float puts the occluder
    // first.
    if (distance < 1e-7f)
        out.m_fScore = 3.4028235e38f;
    else
        out.m_fScore = score(std::fabs(right - left) * 0.5f, std::fabs(top - bottom) * 0.5f);
    if (occluder.m_eShape == RenderOccluderShape_QuadWithWindow)
    {
        const f32 wl = occluder.m_fWindowLeft, wr = occluder.m_fWindowRight;
        const f32 wt = occluder.m_fWindowTop, wb = occluder.m_fWindowBottom;
        // Four zero bounds mean that no window was set.
        const bool empty = std::fabs(wl) < 1e-7f && std::fabs(wr) < 1e-7f && std::fabs(wt) < 1e-7f &&
                           std::fabs(wb) < 1e-7f;
        if (!empty)
        {
            const bool windowMirrored = (wb > wt) != (wl > wr);
            BuildEdgePlanes(out.m_oWindowPlanes, x, y, t, wl, wr, wt, wb, eye, viewDirection, false,
                            negated != windowMirrored);
            // The opening hides nothing, so its share comes off: a 2 x 1 window in the 4 x 2 quad
            // above costs 0.05 and leaves 0.15.
            if (distance >= 1e-7f)
                out.m_fScore -= score(std::fabs(wr - wl) * 0.5f, std::fabs(wt - wb) * 0.5f);
        }
    }
    out.m_oBox = occluder.m_oWorldBox;
    return true;
}

qIOccludersRenderCuller::qIOccludersRenderCuller()
{
    m_pRenderSettings = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>();
}

void qIOccludersRenderCuller::Prepare(const qCMatrix4& view, const qSPlaneList& frustum, const qCVec3& eye, f32, f32,
                                      bool orthographic)
{
    // The frustum is stored before the list is looked up, so frustum culling works without any
    // occluders.
    m_oFrustum.Assign(frustum);
    m_vVolumes.clear();
    // Without a settings section the limits already in the members stay in force.
    if (m_pRenderSettings)
    {
        // The section's occluder count, score and distance limits.
        m_uMaxVolumes = m_pRenderSettings->m_uCameraAngle;
        m_fMinScore = m_pRenderSettings->m_fNearDistance;
        m_fMaxDistanceSquared = m_pRenderSettings->m_fFarDistance * m_pRenderSettings->m_fFarDistance;
    }
    const qSRenderOccluderList* list = GetOccluderList();
    if (!list)
        return;
    const qCVec3 direction = OccRow(view, 2);
    for (const qSRenderOccluder* occluder = list->m_pFirst; occluder; occluder = occluder->m_pNext)
    {
        // A culler that needs both camera and shadow occluders accepts those flagged for both.
        if ((m_bNeedsCamera && !occluder->m_bOccludesCamera) || (m_bNeedsShadow && !occluder->m_bOccludesShadows))
            continue;
        qSOcclusionVolume volume;
        if (!BuildOcclusionVolume(*occluder, m_oFrustum, eye, direction, orthographic, volume))
            continue;
        if (m_fMinScore > volume.m_fScore)
            continue;
        const qCVec3 centre = (occluder->m_oWorldBox.m_v3Min + occluder->m_oWorldBox.m_v3Max) * 0.5f;
        const qCVec3 d = eye - centre;
        if (OccDot(d, d) > m_fMaxDistanceSquared)
            continue;
        const u32 kept = u32(m_vVolumes.size());
        // With the list full, an occluder weaker than the last entry is rejected before the
        // pairwise tests. This relies on the descending order, and the test for kept above 0
        // protects back() when the limit is 0.
        if (kept > 0 && kept >= m_uMaxVolumes && m_vVolumes.back().m_fScore > volume.m_fScore)
            continue;
        bool hidden = false;
        // An occluder hidden by a kept one adds nothing and is dropped; a kept one hidden by the
        // newcomer is removed. Going backwards lets erase shift entries that have already been
        // tested, so no index is skipped.
        for (size_t i = m_vVolumes.size(); i-- > 0;)
        {
            if (IsBoxOccluded(m_vVolumes[i], volume.m_oBox.m_v3Min, volume.m_oBox.m_v3Max))
            {
                hidden = true;
                break;
            }
            if (IsBoxOccluded(volume, m_vVolumes[i].m_oBox.m_v3Min, m_vVolumes[i].m_oBox.m_v3Max))
                m_vVolumes.erase(m_vVolumes.begin() + i);
        }
        if (hidden)
            continue;
        // Inserting before the first lower score keeps the order descending, with equal scores in
        // order of arrival: a new 3 among 5, 3, 1 goes between 3 and 1.
        auto at = std::find_if(m_vVolumes.begin(), m_vVolumes.end(),
                               [&](const qSOcclusionVolume& v) { return v.m_fScore < volume.m_fScore; });
        m_vVolumes.insert(at, volume);
        // Cutting from the back removes the weakest volumes.
        while (m_vVolumes.size() > m_uMaxVolumes)
            m_vVolumes.pop_back();
    }
}

bool qIOccludersRenderCuller::IsBoxCulled(const qCBox3& box) const
{
    if (IsBoxCulledByPlanes(m_oFrustum, box.m_v3Min, box.m_v3Max))
        return true;
    // Volumes are not combined: the box must be hidden entirely by one of them, so a box covered
    // half by one and half by another is not culled.
    for (const qSOcclusionVolume& volume : m_vVolumes)
        if (IsBoxOccluded(volume, box.m_v3Min, box.m_v3Max))
            return true;
    return false;
}

bool qIOccludersRenderCuller::IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const
{
    if (IsConeCulledByPlanes(m_oFrustum, apex, axis, height, halfAngle))
        return true;
    for (const qSOcclusionVolume& volume : m_vVolumes)
        if (IsConeOccluded(volume, apex, axis, height, halfAngle))
            return true;
    return false;
}

bool qIOccludersRenderCuller::IsSphereCulled(const qCVec3& centre, f32 radius) const
{
    if (IsSphereCulledByPlanes(m_oFrustum, centre, radius))
        return true;
    for (const qSOcclusionVolume& volume : m_vVolumes)
        if (IsSphereOccluded(volume, centre, radius))
            return true;
    return false;
}

const qSRenderOccluderList* qCOcclusionRenderCuller::GetOccluderList() const
{
    // Without a pipeline there is no list, and Prepare then leaves frustum culling alone in
    // effect.
    return m_pPipeline ? m_pPipeline->GetOccluderList() : nullptr;
}

void qCOcclusionRenderCuller::OnCandidate(void* culler, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent)
{
    auto* self = static_cast<qCOcclusionRenderCuller*>(culler);
    const auto* object = agent ? static_cast<const qI3dObject*>(agent->m_pUser) : nullptr;
    // A candidate without an agent or user object has no box to test and is passed on to the
    // visitor.
    if (object && self->IsBoxCulled(object->GetWorldBox()))
        return;
    self->m_pVisitor->m_pfnCallback(self->m_pVisitor->m_pContext, traverser, agent);
}

bool qCOcclusionRenderCuller::VisitVisible(qIPartitioning* partition, qIPartitioningTraverser* traverser,
                                           qSPartitioningVisitor* visitor)
{
    if (!partition || !traverser || !visitor || !visitor->m_pfnCallback)
        return false;
    // Set for the duration of the traversal, where OnCandidate finds the caller's visitor. The
    // callback must not start another VisitVisible on the same culler, because the inner call
    // clears this pointer when it ends.
    m_pVisitor = visitor;
    qSPartitioningVisitor wrap;
    wrap.m_pContext = this;
    wrap.m_pfnCallback = &qCOcclusionRenderCuller::OnCandidate;
    traverser->TraversePlanes(partition, &wrap, m_oFrustum);
    m_pVisitor = nullptr;
    return true;
}

void DrawRenderOccluder(qCImRenderer& renderer, const qSRenderOccluder& occluder, const qCColor& colour, bool requested)
{
    // This shape hides nothing in the tests above, so it is drawn in a fixed green instead of the
    // caller's colour.
    const bool inert = occluder.m_eShape == RenderOccluderShape_PlaneWithWindow;
    qSImDrawParams draw(inert ? qCColor(0.0f, 0.75f, 0.0f, 1.0f) : colour);
    draw.m_m4Transform = occluder.m_mTransform;
    // Filled and see-through first so the faces show, then the wires over them.
    qSImDrawParams fill(draw);
    fill.m_bWireframe = 0;
    fill.m_bAlphaBlend = true;
    fill.m_bDepthWrite = false;
    fill.m_oColor.m_fA *= 0.25f;
    qSImDrawParams wire(draw);
    // A requested occluder has its wires drawn without the depth test, so they show through
    // whatever stands in front.
    wire.m_bDepthTest = !requested;
    if (occluder.m_eShape == RenderOccluderShape_Cylinder)
    {
        const qSImCylinder cylinder(qCVec3(0.0f, 0.0f, 0.0f), occluder.m_fCylinderRadius, occluder.m_fCylinderTop,
                                    occluder.m_fCylinderBottom, true, 16, 4);
        renderer.DrawCylinder(cylinder, fill);
        renderer.DrawCylinder(cylinder, wire);
        return;
    }
    // The quad is drawn as a box 0.02 thick in local units; the transform in the draw parameters
    // places it.
    const qSImBoxDesc box(qCVec3(-occluder.m_fQuadHalfWidth, occluder.m_fQuadBottom, -0.01f),
                          qCVec3(occluder.m_fQuadHalfWidth, occluder.m_fQuadTop, 0.01f));
    renderer.DrawBox(box, fill);
    renderer.DrawBox(box, wire);
    if (occluder.m_eShape != RenderOccluderShape_QuadWithWindow)
        return;
    // The first corner is repeated at the end to close the strip.
    const qCVec3 local[5] = {
        {occluder.m_fWindowLeft, occluder.m_fWindowTop, 0.0f}, {occluder.m_fWindowRight, occluder.m_fWindowTop, 0.0f},
        {occluder.m_fWindowRight, occluder.m_fWindowBottom, 0.0f}, {occluder.m_fWindowLeft, occluder.m_fWindowBottom, 0.0f},
        {occluder.m_fWindowLeft, occluder.m_fWindowTop, 0.0f}};
    qCVec3 world[5];
    occluder.m_mTransform.TransformPoints(local, world, 5);
    qSImDrawParams outline(wire);
    // The points are already in world space, so the occluder's transform must not be applied a
    // second time.
    outline.m_m4Transform = qCMatrix4::Identity;
    renderer.DrawLineStrip(qSImPointView{5, world}, outline);
}

/*
 * Keeps the ribbons of one object, reads and writes them, and measures their box. m_vpTrails owns
 * a trail from AddTrail until DeleteTrail or Clear; the released list merely links it for reuse,
 * so AcquireTrail hands it out again without a change of owner. A trail grown by AppendPoint has
 * one spline per segment, and RemoveOldestPoint keeps it that way.
 */
#include "effects/trails/TrailTank.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/ResourceRefMetaClass.h"
#include "render/RenderModule.h"

#include <algorithm>
#include <cfloat>

namespace
{
qCTLibrary<qCTrailTank> gTrailTankLibrary;

void FillTrailTank(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("RenderTarget"_qs);
    // Tanks own render data of the render module, as render targets do.
    gTrailTankLibrary.m_uKind = 1;
}

// Position, direction, colour and life: all a stored point keeps.
bool SerializeTrailPoint(qISerializer& s, qSTrailPoint& point, const char*)
{
    // These eleven floats, in this order, are the stored form for reading and writing alike;
    // another order or count would no longer match data already stored.
    f32* words[] = {&point.m_v3Position.m_fX,  &point.m_v3Position.m_fY,  &point.m_v3Position.m_fZ,
                    &point.m_v3Direction.m_fX, &point.m_v3Direction.m_fY, &point.m_v3Direction.m_fZ,
                    &point.m_oColor.m_fR,      &point.m_oColor.m_fG,      &point.m_oColor.m_fB,
                    &point.m_oColor.m_fA,      &point.m_fLife};
    for (f32* word : words)
        if (!s.SerializeFloat(*word, nullptr))
            return false;
    return true;
}

qIRenderModule* FindTrailRenderModule()
{
    return qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTrailTank, qIResource, MetaClassOption_None, &FillTrailTank)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCTrailTank>)

qCTLibrary<qCTrailTank>& GetTrailTankLibrary()
{
    return gTrailTankLibrary;
}

void qCTrailTank::_qCTrail::UpdateBounds()
{
    qCVec3 min(FLT_MAX, FLT_MAX, FLT_MAX);
    qCVec3 max(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    f32 widest = 0.0f;
    for (const qSTrailPoint& point : m_oPoints)
    {
        const qCVec3& p = point.m_v3Position;
        min.Set(std::min(min.m_fX, p.m_fX), std::min(min.m_fY, p.m_fY), std::min(min.m_fZ, p.m_fZ));
        max.Set(std::max(max.m_fX, p.m_fX), std::max(max.m_fY, p.m_fY), std::max(max.m_fZ, p.m_fZ));
        widest = std::max(widest, point.m_fSize);
    }
    // Points at x 0 and 10 with sizes 1 and 4 give a growth of 2 and a box from -2 to 12. An empty
    // trail grows by 0 and keeps the inverted start values.
    const qCVec3 grow(0.5f * widest, 0.5f * widest, 0.5f * widest);
    m_oBounds = qCBox3(min - grow, max + grow);
}

void qCTrailTank::_qCTrail::RemoveOldestPoint()
{
    if (m_oPoints.IsEmpty())
        return;
    m_oPoints.RemoveAt(0);
    if (!m_oSplines.IsEmpty())
        m_oSplines.RemoveAt(0);
}

void qCTrailTank::_qCTrail::AppendPoint(const qSTrailPoint& point)
{
    // Tested before the point goes in: the first point adds no spline, the second adds one and the
    // third another, so splines stay one short of points.
    if (m_oSplines.GetCount() < m_oPoints.GetCount())
        m_oSplines.AppendDefault();
    m_oPoints.Append(point);
}

void qCTrailTank::_qCTrail::ShiftAppendPoint(const qSTrailPoint& point)
{
    // On a trail that has points both counts stay as they were, but the splines were computed for
    // the earlier points and need a refresh before they are used.
    if (!m_oPoints.IsEmpty())
        m_oPoints.RemoveAt(0);
    m_oPoints.Append(point);
}

void qCTrailTank::_qCTrail::FreeContent()
{
    m_oPoints.Clear();
    m_oSplines.Clear();
}

qCTrailTank::_qCTrail* qCTrailTank::AcquireTrail()
{
    for (_qCTrail* trail : m_oReleasedTrails)
    {
        // A released trail that still has points is fading out and cannot be reused yet.
        if (!trail->m_oPoints.IsEmpty())
            continue;
        // Unlinking inside the loop works because the function returns before the iteration would
        // step on from this node.
        qCTNodeList<_qCTrail>::Unlink(trail);
        trail->m_fLifetime = 1.0f;
        trail->m_fDamping = 1.0f;
        trail->m_fAge = 0.0f;
        return trail;
    }
    return AddTrail();
}

qCTrailTank::_qCTrail* qCTrailTank::AddTrail()
{
    _qCTrail* trail = new _qCTrail;
    m_vpTrails.Append(trail);
    return trail;
}

void qCTrailTank::DeleteTrail(_qCTrail* trail)
{
    m_vpTrails.Remove(trail);
    if (trail->IsLinked())
        qCTNodeList<_qCTrail>::Unlink(trail);
    delete trail;
}

void qCTrailTank::Clear()
{
    // The list nodes are part of the trails, so they are unlinked while the trails still exist.
    m_oReleasedTrails.UnlinkAll();
    for (_qCTrail* trail : m_vpTrails)
        delete trail;
    m_vpTrails.Clear();
}

bool qCTrailTank::Serialize(qISerializer& s)
{
    u32 count = m_vpTrails.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (!s.IsSaving())
    {
        Clear();
        // Each stored trail costs at least its four-byte point count: a count the input cannot
        // hold ends the read at its first missing trail rather than in a huge allocation.
        for (u32 i = 0; i < count; ++i)
        {
            if (!SerializeVectorWith(s, AddTrail()->m_oPoints, SerializeTrailPoint))
                return false;
        }
        // Reached only when every trail was read; a failed read keeps the trails read so far and
        // leaves the revision as it was.
        ++m_uRevision;
        return true;
    }
    for (_qCTrail* trail : m_vpTrails)
        if (!SerializeVectorWith(s, trail->m_oPoints, SerializeTrailPoint))
            return false;
    return true;
}

bool qCTrailTank::CreateApiObject()
{
    qIRenderModule* module = FindTrailRenderModule();
    // Running without a render module counts as success.
    return !module || module->CreateTrailTankGpuObject(*this);
}

bool qCTrailTank::ReleaseApiObject()
{
    qIRenderModule* module = FindTrailRenderModule();
    return !module || module->DestroyTrailTankGpuObject(*this);
}

qCBox3 qCTrailTank::ComputeBounds()
{
    qCBox3 united = qCBox3::Empty;
    bool any = false;
    for (_qCTrail* trail : m_vpTrails)
    {
        trail->UpdateBounds();
        if (trail->m_oPoints.IsEmpty())
            continue;
        if (!any)
            united = trail->m_oBounds;
        else
            united.ExtendByBox(trail->m_oBounds);
        any = true;
    }
    return united;
}

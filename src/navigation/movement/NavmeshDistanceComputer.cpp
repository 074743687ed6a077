/*
 * Measures how far a located point lies from a pathfinding profile's mesh and publishes whether it
 * is on the mesh, the nearest mesh point and the distance. ResolveLinks picks the profile and
 * follows its navigation, and the callback keeps m_pNavMesh up to date from then on. _Compute does
 * the measuring: once on activation, then in every post-update unless the settings ask for
 * automatic deactivation. Unfollow ends the subscription and drops both pointers, for
 * UnresolveLinks and the destructor alike.
 */
#include "navigation/movement/NavmeshDistanceComputer.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"

#include <DetourNavMesh.h>

namespace
{
void FillNavmeshDistanceComputerSettings(qIMetaClass* meta)
{
    using C = qCEntityCpntNavmeshDistanceComputerSettings;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Navmesh distance computer"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}

using NavigationChanged = qCEntityCpntPathfindingProfile::NavigationChanged;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNavmeshDistanceComputerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillNavmeshDistanceComputerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNavmeshDistanceComputer, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntNavmeshDistanceComputerSettings::qCEntityCpntNavmeshDistanceComputerSettings()
{
    m_oProfilePicker.m_pRequiredClass = qCEntityCpntPathfindingProfile::s_pMetaClass;
    // No name: the entity's first pathfinding profile.
    m_oProfilePicker.m_bAcceptAny = true;
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntNavmeshDistanceComputerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oProfilePicker, nullptr) &&
           s.SerializeObject(m_oExtents, nullptr) && s.SerializeObject(m_oLocator, nullptr);
}

const qIMetaClass* qCEntityCpntNavmeshDistanceComputerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNavmeshDistanceComputer::s_pMetaClass;
}

void qCEntityCpntNavmeshDistanceComputerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The value resources are acquired once however often loading is repeated, while the base part
    // runs on each call.
    if (m_bResourcesLoaded)
        return;
    m_bResourcesLoaded = true;
    m_oExtents.AcquireValueResources();
    m_oLocator.AcquireValueResources();
}

void qCEntityCpntNavmeshDistanceComputerSettings::UnloadResources()
{
    // Releases only what LoadResources acquired, in reverse order, so an unload without a load
    // leaves the values alone.
    if (m_bResourcesLoaded)
    {
        m_bResourcesLoaded = false;
        m_oLocator.ReleaseValueResources();
        m_oExtents.ReleaseValueResources();
    }
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntNavmeshDistanceComputer::qCEntityCpntNavmeshDistanceComputer(
    const qCEntityCpntNavmeshDistanceComputer& other)
    : qIEntityCpnt(other)
{
}

qCEntityCpntNavmeshDistanceComputer::~qCEntityCpntNavmeshDistanceComputer()
{
    // The subscription holds a pointer to this object and must not outlive it.
    Unfollow();
}

void qCEntityCpntNavmeshDistanceComputer::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntNavmeshDistanceComputerSettings* settings = Settings();
    if (!settings || !m_pEntity)
        return;
    // Has to be set before FollowNavigation, whose immediate call arrives in
    // _OnProfileNavMeshChanged and reads this pointer.
    m_pProfile = static_cast<qCEntityCpntPathfindingProfile*>(
        settings->m_oProfilePicker.PickOfType(m_pEntity, qCEntityCpntPathfindingProfile::s_pMetaClass));
    m_oExtentsRt.Bind(m_pEntity, settings->m_oExtents);
    m_oLocatorRt.Bind(m_pEntity, settings->m_oLocator);
    // Told of the current mesh at once, then of every change while the links stay resolved.
    if (m_pProfile)
        m_pProfile->FollowNavigation(
            NavigationChanged::FromMember<&qCEntityCpntNavmeshDistanceComputer::_OnProfileNavMeshChanged>(this));
}

// May run twice, as when UnresolveLinks is followed by the destructor: the first pass clears
// m_pProfile, and the second finds nothing to unfollow. The delegate is built from the same method
// and object as in ResolveLinks, to name the same subscription.
void qCEntityCpntNavmeshDistanceComputer::Unfollow()
{
    if (m_pProfile)
        m_pProfile->UnfollowNavigation(
            NavigationChanged::FromMember<&qCEntityCpntNavmeshDistanceComputer::_OnProfileNavMeshChanged>(this));
    m_pNavMesh = nullptr;
    m_pProfile = nullptr;
}

void qCEntityCpntNavmeshDistanceComputer::UnresolveLinks()
{
    Unfollow();
    m_oExtentsRt.Unbind();
    m_oLocatorRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Ignores the mesh it is handed and asks the profile for its navigation world instead. Any other
// kind of world leaves m_pNavMesh null, and _Compute then reports off the mesh.
void qCEntityCpntNavmeshDistanceComputer::_OnProfileNavMeshChanged(qIDetourRequestMesh*)
{
    // Only tiled meshes answer the nearest-polygon query.
    m_pNavMesh = m_pProfile ? dynamic_cast<qCDetourNavMeshByTiles*>(m_pProfile->GetNavigationWorld()) : nullptr;
}

qCEntityValueListeners* qCEntityCpntNavmeshDistanceComputer::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kOnMeshValueId:
        return &m_vpOnMeshListeners;
    case kNearestPointValueId:
        return &m_vpNearestPointListeners;
    case kDistanceValueId:
        return &m_vpDistanceListeners;
    default:
        return qIEntityCpnt::GetValueListeners(valueId);
    }
}

void qCEntityCpntNavmeshDistanceComputer::OnActivate()
{
    if (!m_pProfile)
    {
        // Nothing to measure against: the activation ends in a deactivation.
        ++m_uPendingDeactivations;
        return;
    }
    // Measured at once, so listeners need not wait for the first post-update.
    _Compute();
    const qCEntityCpntNavmeshDistanceComputerSettings* settings = Settings();
    if (settings && settings->m_bAutoDeactivate)
        return;
    if (!m_bInPostUpdate)
    {
        RegisterPostUpdate(kPostUpdatePriority);
        m_bInPostUpdate = true;
    }
}

void qCEntityCpntNavmeshDistanceComputer::OnDeactivate()
{
    // After a single measurement, or an activation without a profile, nothing was registered, and
    // the flag keeps this from unregistering it.
    if (m_bInPostUpdate)
    {
        m_bInPostUpdate = false;
        UnregisterPostUpdate(kPostUpdatePriority);
    }
}

void qCEntityCpntNavmeshDistanceComputer::PostUpdate(const qSTime&)
{
    _Compute();
}

void qCEntityCpntNavmeshDistanceComputer::_Compute()
{
    qCVec3 point(0.0f, 0.0f, 0.0f);
    if (m_oLocatorRt.IsBound())
        m_oLocatorRt.ComputePosition(point);
    // Searches around the entity, not around the located point. The result is not taken from the
    // call: m_pNavMesh is set only by the profile's callback, so the request is repeated on each
    // run until a tiled mesh is there.
    if (!m_pNavMesh && m_pProfile && m_pEntity)
        m_pProfile->FindNavMesh(m_pProfile->GetAgentRadius(), m_pEntity->GetPosition(),
                                m_pProfile->GetQueryProfile().m_v3ExtendMaxStartPoint);

    bool onMesh = false;
    u32 ref = 0;
    qCVec3 nearest = point;
    // In Detour a polygon reference of 0 means none, so a query that succeeds without finding a
    // polygon still counts as off the mesh.
    if (m_pNavMesh && m_pProfile && m_pNavMesh->m_pDetourMesh &&
        m_pNavMesh->FindNearestPoly(point, m_oExtentsRt.GetValue().GetVec3(), ref, nearest) && ref != 0)
    {
        unsigned short flags = 0;
        if (dtStatusSucceed(m_pNavMesh->m_pDetourMesh->getPolyFlags(ref, &flags)))
        {
            const qSDetourQueryFilter& filter = m_pProfile->GetQueryProfile().m_oFilter;
            // Only the low eight flag bits take part. Flags 0x0103 give 0x03: with include 0x01
            // and exclude 0x04 the point is on the mesh, with exclude 0x02 it is not. The filter
            // is applied to the polygon already found, and no other is tried when it is refused.
            const u32 low = flags & 0xFFu;
            onMesh = (low & (filter.m_includeFlags & 0xFFu)) != 0 && (low & (filter.m_excludeFlags & 0xFFu)) == 0;
        }
    }
    PublishEntityValue(m_vpOnMeshListeners, qCEntityValueUnionArg(onMesh));
    // Off the mesh the nearest point and distance are not published, so a listener has to go by
    // the on-mesh value before using them.
    if (!onMesh)
        return;
    PublishEntityValue(m_vpNearestPointListeners, qCEntityValueUnionArg(nearest));
    // A distance in space, height included: a point 1.5 straight above the mesh gives 1.5.
    PublishEntityValue(m_vpDistanceListeners, qCEntityValueUnionArg((nearest - point).GetNorm()));
}

void qCEntityCpntNavmeshDistanceComputer::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCEntityCpntNavmeshDistanceComputerSettings* settings = Settings();
    if (!renderer || !settings || !settings->m_bDebugDraw || !m_oLocatorRt.IsBound())
        return;
    const qCVec3 extents = m_oExtentsRt.GetValue().GetVec3();
    // A negative extent describes no box; zero is still drawn.
    if (extents.m_fX < 0.0f || extents.m_fY < 0.0f || extents.m_fZ < 0.0f)
        return;
    qCMatrix4 frame;
    m_oLocatorRt.ComputeMatrix(frame, true);
    // Keeps the locator's position but drops its rotation, since Detour searches a box aligned to
    // the world axes.
    frame.SetRotationFromQuaternion(qCQuaternion(0.0f, 0.0f, 0.0f, 1.0f));
    // The extents are half sizes: (1, 2, 1) draws a box of 2 by 4 by 2.
    renderer->DrawBox(qCBox3(extents * -1.0f, extents), frame, qSImDrawParams());
}

/*
 * Keeps a navigation mesh chosen for an entity and tells listeners when the choice changes. The
 * settings supply the radius, search box, flags and area costs; FillRequestProfile turns them into
 * a request profile, and its start extents then feed the mesh searches. Binding, a changed mesh
 * list, a changed radius and EnsureNavMesh all end in FindNavMesh, which hands its result to
 * SetNavigationWorld, the one place that stores the mesh and notifies. Links must be resolved
 * before persistent data is bound, because the first search reads the radius through the bound
 * picker.
 */
#include "entity/gameplay/PathfindingProfile.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/navigation/DetourMeshWorld.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
void FillPathfindingProfileSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pathfinding Profile"_qs);
    metaClass->SetVersion(qCEntityCpntPathfindingProfileSettings::kVersionMajor,
                          qCEntityCpntPathfindingProfileSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}

// DebugDraw asks the debug draw flags for this id, so it has to match the id the flag is
// registered under.
constexpr u32 kPathFindersFlagId = 0x10441E57u;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntPathfindingProfileSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillPathfindingProfileSettings)
Q_META_CLASS_REGISTER(qCEntityCpntPathfindingProfile, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntPathfindingProfileSettings::Serialize(qISerializer& s)
{
    // The order of the calls is the stored layout, and the chain stops at the first part that
    // fails, leaving the later members as they were.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oAgentRadius, nullptr) &&
           s.SerializeFloat(m_fSearchSize, nullptr) && m_oIncludeFlags.Serialize(s) && m_oExcludeFlags.Serialize(s) &&
           SerializeArray(s, m_afAreaCosts);
}

const qIMetaClass* qCEntityCpntPathfindingProfileSettings::GetCpntMetaClass() const
{
    return qCEntityCpntPathfindingProfile::s_pMetaClass;
}

void qCEntityCpntPathfindingProfileSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass != 0)
        return;
    const qIBase* subject = owner ? owner->GetOwnerGo() : nullptr;
    const qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    // The two results start at opposite values because one is an "or" over the visible flags and
    // the other an "and". With no visible flag the loop changes neither, and both warnings below
    // are given.
    bool anyIncluded = false, allExcluded = true;
    for (u32 n = 0; n < qCDetourFlagsMgr::kFlagCount; ++n)
    {
        // Hidden flags count for neither result, so an include set made up of hidden flags alone
        // still gives the warning that no path will be found.
        if (!flags.IsVisible(n))
            continue;
        const bool included = (m_oIncludeFlags.m_u8Flags >> n) & 1u;
        const bool excluded = (m_oExcludeFlags.m_u8Flags >> n) & 1u;
        anyIncluded = anyIncluded || included;
        allExcluded = allExcluded && excluded;
        // Include bits 0101 with exclude bits 0100 share flag 2: that flag is reported by name,
        // while flag 0 is included alone and passes.
        if (included && excluded)
        {
            qCTString<qChar> message;
            FormatText(message, "{} flag is in included and excluded flag lists", flags.GetFlagName(n));
            report.AddWarning(message, subject);
        }
    }
    if (!anyIncluded)
        report.AddWarning("All Include Flags are false, no path will be found"_qs, subject);
    if (allExcluded)
        report.AddWarning("All Exclude Flags are true, no path will be found"_qs, subject);
}

qCEntityCpntPathfindingProfile::qCEntityCpntPathfindingProfile(const qCEntityCpntPathfindingProfile& other)
    : qIEntityCpnt(other), m_oAgentRadiusRt(other.m_oAgentRadiusRt), m_oRequestProfile(other.m_oRequestProfile),
      m_vNavigationChangedListeners(other.m_vNavigationChangedListeners), m_pNavMesh(other.m_pNavMesh)
{
}

void qCEntityCpntPathfindingProfile::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // The cast relies on the pairing made by GetCpntMetaClass: this component belongs to that
    // settings class. Without settings the picker stays unbound.
    if (const auto* settings = static_cast<const qCEntityCpntPathfindingProfileSettings*>(m_pSettings))
        m_oAgentRadiusRt.Bind(m_pEntity, settings->m_oAgentRadius);
}

void qCEntityCpntPathfindingProfile::UnresolveLinks()
{
    m_oAgentRadiusRt.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntPathfindingProfile::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_oAgentRadiusRt.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntPathfindingProfile::_OnAgentRadiusChanged>(
            this));
    // A scene without a navigation world is accepted: nothing is listened to, and FindNavMesh
    // below returns without a change.
    if (qIDetourMeshWorld* world = FindDetourMeshWorld(m_pEntity ? m_pEntity->GetScene() : nullptr))
    {
        world->m_vNavMeshAddedListeners.Append({this, &_OnNavMeshListChanged});
        world->m_vNavMeshRemovedListeners.Append({this, &_OnNavMeshListChanged});
    }
    // Has to come before the search, which takes its box from the start extents written here.
    FillRequestProfile();
    if (m_pEntity)
        FindNavMesh(GetAgentRadius(), m_pEntity->GetPosition(), m_oRequestProfile.m_v3ExtendMaxStartPoint);
}

void qCEntityCpntPathfindingProfile::UnbindPersistentData()
{
    // Done while the listeners are still in the list, so they hear the null mesh and can drop
    // their pointer to the old one.
    SetNavigationWorld(nullptr);
    if (qIDetourMeshWorld* world = FindDetourMeshWorld(m_pEntity ? m_pEntity->GetScene() : nullptr))
    {
        // The entry is matched by the same pair of object and function that was appended. The
        // world holds a bare pointer to this component, so an entry left behind would outlive it.
        world->m_vNavMeshAddedListeners.Remove({this, &_OnNavMeshListChanged});
        world->m_vNavMeshRemovedListeners.Remove({this, &_OnNavMeshListChanged});
    }
    m_oAgentRadiusRt.SetChangeCallback({});
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntPathfindingProfile::FillRequestProfile()
{
    const auto* settings = static_cast<const qCEntityCpntPathfindingProfileSettings*>(m_pSettings);
    if (!settings)
        return;
    // The size is a full edge length and the profile wants half extents: the default 25 becomes
    // 12.5 to each side of the point.
    const f32 s = settings->m_fSearchSize * 0.5f;
    m_oRequestProfile.SetStartHalfExtents(qCVec3(s, s, s));
    m_oRequestProfile.SetEndHalfExtents(qCVec3(s, s, s));
    m_oRequestProfile.m_oFilter.setIncludeFlags(settings->m_oIncludeFlags.m_u8Flags);
    m_oRequestProfile.m_oFilter.setExcludeFlags(settings->m_oExcludeFlags.m_u8Flags);
    for (u32 i = 0; i < qCEntityCpntPathfindingProfileSettings::kAreaCostCount; ++i)
        m_oRequestProfile.SetAreaCost(i32(i), settings->m_afAreaCosts[i]);
}

f32 qCEntityCpntPathfindingProfile::GetAgentRadius() const
{
    return m_oAgentRadiusRt.GetFloat();
}

void qCEntityCpntPathfindingProfile::FindNavMesh(f32 radius, const qCVec3& point, const qCVec3& halfExtents)
{
    const qIDetourMeshWorld* world = FindDetourMeshWorld(m_pEntity ? m_pEntity->GetScene() : nullptr);
    if (!world)
        return;
    // A search that finds nothing passes null on, which clears the current mesh and is notified
    // like any other change.
    SetNavigationWorld(world->FindMeshForRadius(radius, point, halfExtents));
}

bool qCEntityCpntPathfindingProfile::EnsureNavMesh(const qCVec3& point)
{
    const qCVec3& half = m_oRequestProfile.m_v3ExtendMaxStartPoint;
    const qIDetourMeshWorld* world = FindDetourMeshWorld(m_pEntity ? m_pEntity->GetScene() : nullptr);
    // The test covers place, not radius: a changed radius is dealt with by _OnAgentRadiusChanged,
    // so a mesh that still overlaps can be kept here.
    if (m_pNavMesh && world && world->MeshOverlapsBox(*m_pNavMesh, point, half))
        return true;
    FindNavMesh(GetAgentRadius(), point, half);
    return m_pNavMesh != nullptr;
}

void qCEntityCpntPathfindingProfile::SetNavigationWorld(qIDetourRequestMesh* mesh)
{
    // Searches run often and mostly return the mesh already held; without this test listeners
    // would be told of changes that did not happen.
    if (mesh == m_pNavMesh)
        return;
    m_pNavMesh = mesh;
    // A copy: a listener may leave the list while it is told.
    const qCTVector<qSDelegate> listeners = m_vNavigationChangedListeners;
    for (const qSDelegate& listener : listeners)
        NavigationChanged::Call(listener, mesh);
}

void qCEntityCpntPathfindingProfile::FollowNavigation(const qSDelegate& listener)
{
    // The first call is made before the listener joins the list. With no mesh yet it is skipped,
    // and the listener first hears of one through SetNavigationWorld.
    if (m_pNavMesh)
        NavigationChanged::Call(listener, m_pNavMesh);
    m_vNavigationChangedListeners.Append(listener);
}

void qCEntityCpntPathfindingProfile::UnfollowNavigation(const qSDelegate& listener)
{
    m_vNavigationChangedListeners.Remove(listener);
}

// Which mesh came or went is ignored. The search is simply repeated from the entity's current
// position, and SetNavigationWorld filters out an unchanged result.
void qCEntityCpntPathfindingProfile::_OnNavMeshListChanged(void* self, qIDetourRequestMesh*)
{
    auto* profile = static_cast<qCEntityCpntPathfindingProfile*>(self);
    if (profile->m_pEntity)
        profile->FindNavMesh(profile->GetAgentRadius(), profile->m_pEntity->GetPosition(),
                             profile->m_oRequestProfile.m_v3ExtendMaxStartPoint);
}

void qCEntityCpntPathfindingProfile::_OnAgentRadiusChanged(const qCEntityValueUnion& value)
{
    // Uses the value handed to the callback, so the search does not depend on what the picker
    // returns at this moment.
    if (m_pEntity)
        FindNavMesh(value.GetFloat(), m_pEntity->GetPosition(), m_oRequestProfile.m_v3ExtendMaxStartPoint);
}

void qCEntityCpntPathfindingProfile::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pEntity)
        return;
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    // Any one of the three switches is enough, and each pointer is tested first because the flags,
    // settings and parameters may all be absent.
    const bool on = (flags && flags->IsFlagActive(kPathFindersFlagId)) || (m_pSettings && m_pSettings->m_bDebugDraw) ||
                    (params && params->IsRequested());
    if (!on)
        return;
    qSImDrawParams draw;
    draw.m_oColor = qCColor(1.0f, 0.6f, 0.0f, 1.0f);
    // The X and Z axes lay the circle flat around the entity's position.
    renderer->DrawCircleAxes(m_pEntity->GetPosition(), GetAgentRadius(), qCVec3(1.0f, 0.0f, 0.0f),
                             qCVec3(0.0f, 0.0f, 1.0f), draw);
}

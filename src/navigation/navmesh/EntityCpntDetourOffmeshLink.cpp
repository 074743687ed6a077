/*
 * Creates off-mesh links between two picked points in the meshes collected for the picked radius,
 * and owns them until they are destroyed. Activation makes the links and then listens to the three
 * inputs; a change tears all links down and builds them again from the current values, and
 * deactivation stops listening before it destroys. CreateLinks fills the link and mesh lists and
 * DestroyLinks empties them, so a create must be followed by a destroy before the next create.
 */
#include "navigation/navmesh/EntityCpntDetourOffmeshLink.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourOffMeshLink.h"
#include "navigation/navmesh/DetourSceneContext.h"

namespace
{
void FillOffmeshLinkSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Detour Offmesh Link"_qs);
    metaClass->SetVersion(qCEntityCpntDetourOffmeshLinkSettings::kVersionMajor,
                          qCEntityCpntDetourOffmeshLinkSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDetourOffmeshLinkSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillOffmeshLinkSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDetourOffmeshLink, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCEntityCpntDetourOffmeshLinkSettings::Serialize(qISerializer& s)
{
    // The chain stops at the first failure and leaves the later fields untouched. Its order is the
    // stored layout.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oStart, nullptr) &&
           s.SerializeObject(m_oEnd, nullptr) && s.SerializeObject(m_oRadius, nullptr) &&
           s.SerializeBool(m_bBidirectional, nullptr) && s.SerializeBool(m_bUseOwnRadius, nullptr) &&
           m_oFlags.Serialize(s);
}

const qIMetaClass* qCEntityCpntDetourOffmeshLinkSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDetourOffmeshLink::s_pMetaClass;
}

// Only the inputs are copied. With the link pointers copied too, two components would delete the
// same links.
qCEntityCpntDetourOffmeshLink::qCEntityCpntDetourOffmeshLink(const qCEntityCpntDetourOffmeshLink& other)
    : qIEntityCpnt(other), m_oStartInput(other.m_oStartInput), m_oEndInput(other.m_oEndInput),
      m_oRadiusInput(other.m_oRadiusInput)
{
}

qCEntityCpntDetourOffmeshLink::~qCEntityCpntDetourOffmeshLink()
{
    SetCallbacks(false);
    DestroyLinks();
}

void qCEntityCpntDetourOffmeshLink::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntDetourOffmeshLinkSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oStartInput.Bind(m_pEntity, settings->m_oStart);
    m_oEndInput.Bind(m_pEntity, settings->m_oEnd);
    m_oRadiusInput.Bind(m_pEntity, settings->m_oRadius);
}

void qCEntityCpntDetourOffmeshLink::UnresolveLinks()
{
    qIEntityCpnt::UnresolveLinks();
    m_oStartInput.Unbind();
    m_oEndInput.Unbind();
    m_oRadiusInput.Unbind();
}

// Switching off stores an empty callback in each input, so none keeps a pointer to this component.
void qCEntityCpntDetourOffmeshLink::SetCallbacks(bool set)
{
    const qCEntityCpntValuePickerRt::ChangeCallback callback =
        set ? qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntDetourOffmeshLink::_OnInputChanged>(this)
            : qCEntityCpntValuePickerRt::ChangeCallback();
    m_oStartInput.SetChangeCallback(callback);
    m_oEndInput.SetChangeCallback(callback);
    m_oRadiusInput.SetChangeCallback(callback);
}

// Links first, callbacks second: a change reported before this CreateLinks would already make
// links, and the call would then add a second set.
void qCEntityCpntDetourOffmeshLink::OnActivate()
{
    CreateLinks();
    SetCallbacks(true);
}

// With the callbacks still set, a late input change could make links again on an inactive
// component.
void qCEntityCpntDetourOffmeshLink::OnDeactivate()
{
    SetCallbacks(false);
    DestroyLinks();
}

// The passed value is not used, since CreateLinks reads all three inputs again. If start and end
// each report a change, the links are rebuilt twice.
void qCEntityCpntDetourOffmeshLink::_OnInputChanged(const qCEntityValueUnion&)
{
    DestroyLinks();
    CreateLinks();
}

void qCEntityCpntDetourOffmeshLink::CreateLinks()
{
    const auto* settings = static_cast<const qCEntityCpntDetourOffmeshLinkSettings*>(m_pSettings);
    qCDetourSceneContext* context = FindDetourSceneContextOfSameType(m_pEntity ? m_pEntity->GetScene() : nullptr);
    if (context && settings)
    {
        const f32 radius = m_oRadiusInput.GetFloat();
        context->m_oWorld.CollectNavMeshesForRadius(radius, m_vpNavMeshes);
        // Runs from the back because a refused mesh is removed by index, which must not disturb
        // entries still to visit. With meshes A, B, C and B refused, the mesh list ends as A, C
        // and the link list as C, A.
        for (u32 i = m_vpNavMeshes.GetCount(); i-- > 0;)
        {
            qCDetourNavMeshByTiles* mesh = m_vpNavMeshes[i];
            auto* link = new qCDetourOffMeshLink();
            link->m_fRadius = radius;
            link->m_bUseRadius = settings->m_bUseOwnRadius;
            link->m_bBidirectional = settings->m_bBidirectional;
            link->m_oFlags = settings->m_oFlags;
            link->SetEnds(m_oStartInput.GetValue().GetVec3(), m_oEndInput.GetValue().GetVec3());
            // A link that fails the grid test is never offered to the mesh. After either refusal
            // nothing else holds the link, so it is freed below and its mesh leaves the list.
            if (link->IsInsideGrid(*mesh) && mesh->AddOffMeshLink(*link))
            {
                m_vpLinks.Append(link);
                // Enabled only once the mesh has accepted the link; the update call then carries
                // that state into the mesh.
                link->m_bEnabled = true;
                link->UpdateFlagsInNavMesh();
            }
            else
            {
                delete link;
                m_vpNavMeshes.RemoveAt(i);
            }
        }
    }
    // Set even when no context, settings or mesh was found: it says that creation ran, not that
    // links exist.
    m_bLinksMade = true;
}

void qCEntityCpntDetourOffmeshLink::DestroyLinks()
{
    for (qCDetourOffMeshLink* link : m_vpLinks)
    {
        // Closing has to come before leaving, while the link still belongs to a mesh whose flags
        // it can update. A link that is no longer registered is just freed.
        if (link->IsRegistered())
        {
            link->m_bEnabled = false;
            link->UpdateFlagsInNavMesh();
            link->LeaveNavMesh();
        }
        delete link;
    }
    // With both lists empty, the destructor can call this again after a deactivation without
    // deleting a link twice.
    m_vpLinks.Clear();
    m_vpNavMeshes.Clear();
    m_bLinksMade = false;
}

void qCEntityCpntDetourOffmeshLink::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    if (!renderer || (!(m_pSettings && m_pSettings->m_bDebugDraw) &&
                      !(flags && flags->IsFlagActive(qCDetourSceneContext::kPathFindersFlagId))))
        return;
    // The first link against the first mesh of the list (the links run in the other order).
    if (!m_vpNavMeshes.IsEmpty() && !m_vpLinks.IsEmpty())
        m_vpLinks[0]->DebugDraw(*renderer, *m_vpNavMeshes[0]);
}

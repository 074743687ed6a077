/*
 * Queues a rebuild of the navigation tiles under a box when its component is activated. The box
 * takes its half extents from the settings and its place from ComputeBoxMatrix, which joins a
 * located node with a picked transform, both set up in ResolveLinks. ComputeWorldBox turns that
 * into the world box OnActivate hands to the Detour world. Debug drawing uses the same two
 * methods, so it shows the box an activation at that moment would use.
 */
#include "navigation/navmesh/NavMeshRebuilder.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourSceneContext.h"

namespace
{
void FillRebuilderSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("NavMesh Rebuilder"_qs);
    metaClass->SetVersion(qCEntityCpntNavMeshRebuilderSettings::kVersionMajor,
                          qCEntityCpntNavMeshRebuilderSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntNavMeshRebuilderSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRebuilderSettings)
Q_META_CLASS_REGISTER(qCEntityCpntNavMeshRebuilder, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntNavMeshRebuilderSettings::qCEntityCpntNavMeshRebuilderSettings()
{
    m_oLocator.SetOwner(this);
    m_oTransform.SetOwner(this);
    m_oOldData.SetOwner(this);
}

bool qCEntityCpntNavMeshRebuilderSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Minor 0 is the old layout (registering it writes that layout: old-file seeds and tests).
    if (StoredMinor(s, *s_pMetaClass) == 0)
    {
        // Saving returns before the lines below, so writing the old layout changes neither the
        // half extents nor the flag.
        if (s.IsSaving())
            return s.SerializeObject(m_oOldData, nullptr);
        // The old layout holds no half extents, so loading sets them to 1, a box 2 units wide,
        // instead of the 0.5 default. The locator and the transform picker are not read and keep
        // what they held.
        m_v3HalfExtents = qCVec3(1.0f, 1.0f, 1.0f);
        m_bReadOldData = true;
        return s.SerializeObject(m_oOldData, nullptr);
    }
    return s.SerializeFloat(m_v3HalfExtents.m_fX, nullptr) && s.SerializeFloat(m_v3HalfExtents.m_fY, nullptr) &&
           s.SerializeFloat(m_v3HalfExtents.m_fZ, nullptr) && s.SerializeObject(m_oLocator, nullptr) &&
           s.SerializeObject(m_oTransform, nullptr);
}

const qIMetaClass* qCEntityCpntNavMeshRebuilderSettings::GetCpntMetaClass() const
{
    return qCEntityCpntNavMeshRebuilder::s_pMetaClass;
}

void qCEntityCpntNavMeshRebuilderSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oTransform.AcquireValueResources();
}

// Runs LoadResources backwards: the picker lets go of its resources before the base class unloads.
void qCEntityCpntNavMeshRebuilderSettings::UnloadResources()
{
    m_oTransform.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// The transform listener is not copied and starts fresh; ResolveLinks binds it for this component.
qCEntityCpntNavMeshRebuilder::qCEntityCpntNavMeshRebuilder(const qCEntityCpntNavMeshRebuilder& other)
    : qIEntityCpnt(other), m_oNode(other.m_oNode)
{
}

void qCEntityCpntNavMeshRebuilder::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntNavMeshRebuilderSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_oNode.Resolve(m_pEntity, settings->m_oLocator);
    m_oTransform.Bind(m_pEntity, settings->m_oTransform);
}

void qCEntityCpntNavMeshRebuilder::UnresolveLinks()
{
    m_oNode.Clear();
    m_oTransform.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Argument order matters, since matrix products do not commute: the picked transform goes first
// and the node's world matrix second.
void qCEntityCpntNavMeshRebuilder::ComputeBoxMatrix(qCMatrix4& out) const
{
    qCMatrix4 node;
    m_oNode.ComputeWorldMatrix(m_pEntity, node);
    out.SetProduct(m_oTransform.GetMatrix(), node);
}

// The result is aligned to the world axes, so a turned box grows: half extents of (1, 1, 1) turned
// 45 degrees about Y reach about 1.41 along X and Z, and the area queued grows with them. Without
// settings the half extents are 0.5, a box 1 unit wide.
qCBox3 qCEntityCpntNavMeshRebuilder::ComputeWorldBox() const
{
    const auto* settings = static_cast<const qCEntityCpntNavMeshRebuilderSettings*>(m_pSettings);
    const qCVec3 half = settings ? settings->m_v3HalfExtents : qCVec3(0.5f, 0.5f, 0.5f);
    qCMatrix4 m;
    ComputeBoxMatrix(m);
    qCBox3 box;
    box.SetTransformed(m, qCVec3(0.0f, 0.0f, 0.0f) - half, half);
    return box;
}

// The box is worked out once, at activation; if the entity moves later, nothing more is queued
// until it is activated again.
void qCEntityCpntNavMeshRebuilder::OnActivate()
{
    qCDetourSceneContext* context = FindDetourSceneContextOfSameType(m_pEntity ? m_pEntity->GetScene() : nullptr);
    if (context)
        context->m_oWorld.QueueRebuildInBox(ComputeWorldBox());
}

void qCEntityCpntNavMeshRebuilder::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pEntity)
        return;
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    const bool requested = params && params->IsRequested();
    if (!(m_pSettings && m_pSettings->m_bDebugDraw) && !requested &&
        !(flags && flags->IsFlagActive(qCDetourSceneContext::kEnvironmentFlagId)))
        return;
    const auto* settings = static_cast<const qCEntityCpntNavMeshRebuilderSettings*>(m_pSettings);
    const qCVec3 half = settings ? settings->m_v3HalfExtents : qCVec3(0.5f, 0.5f, 0.5f);
    qCMatrix4 m;
    ComputeBoxMatrix(m);
    qSImDrawParams draw;
    // Without view parameters the draw keeps its default colour.
    if (params)
        draw.m_oColor = params->m_cColor;
    draw.m_fSize = 2.0f;
    renderer->DrawAxes(m, 1.0f, 0.0f, draw);
    renderer->DrawBox(qCBox3(qCVec3(0.0f, 0.0f, 0.0f) - half, half), m, draw);
    // Only a view's request adds the world box. It is drawn with the identity matrix because its
    // corners are already in world space.
    if (requested)
        renderer->DrawBox(ComputeWorldBox(), qCMatrix4::Identity, draw);
}

/*
 * Keeps a 3D node at the position and rotation of a linked dummy object, or of its own entity when
 * there is no dummy. The settings store and resolve the link, ResolveLinks() caches its target in
 * m_pDummy, and UpdateTransform() copies the transform to the node and tells the listeners.
 * Whether a dummy was found is published on activation, so the links must be resolved by then.
 */
#include "entity/gameplay/DummyLocator.h"

#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillDummyLocatorSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Dummy Locator"_qs);
    metaClass->SetVersion(qCEntityCpntDummyLocatorSettings::kVersionMajor,
                          qCEntityCpntDummyLocatorSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDummyLocatorSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_NoCopy,
                      &FillDummyLocatorSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDummyLocator, qCEntityCpnt3dNode, MetaClassOption_NoCopy, nullptr)

bool qCEntityCpntDummyLocatorSettings::Serialize(qISerializer& s)
{
    return qCEntityCpnt3dNodeSettings::Serialize(s) && m_oDummy.Serialize(s);
}

const qIMetaClass* qCEntityCpntDummyLocatorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDummyLocator::s_pMetaClass;
}

// The attach mode is set after the base has loaded and replaces whatever value it had before.
void qCEntityCpntDummyLocatorSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpnt3dNodeSettings::LoadResources(owner);
    m_oDummy.Get(2);
    // The node is placed in the world every frame, wherever the entity's node is.
    m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
}

void qCEntityCpntDummyLocatorSettings::UnloadResources()
{
    m_oDummy.Unresolve();
    qCEntityCpnt3dNodeSettings::UnloadResources();
}

void qCEntityCpntDummyLocator::ResolveLinks()
{
    qCEntityCpnt3dNode::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntDummyLocatorSettings*>(m_pSettings);
    // Null when there are no settings or the link has no target; UpdateTransform() then falls back
    // to the entity.
    m_pDummy = settings ? static_cast<qCDummyGo*>(settings->m_oDummy.GetTarget()) : nullptr;
}

void qCEntityCpntDummyLocator::UnresolveLinks()
{
    m_pDummy = nullptr;
    qCEntityCpnt3dNode::UnresolveLinks();
}

qCEntityValueListeners* qCEntityCpntDummyLocator::GetValueListeners(u32 valueId)
{
    // Its own ids are tested first, and the rest go to the node class.
    if (valueId == kDummyFoundValueId)
        return &m_vDummyFoundListeners;
    if (valueId == kUnusedValueId)
        return &m_vUnusedListeners;
    return qCEntityCpnt3dNode::GetValueListeners(valueId);
}

void qCEntityCpntDummyLocator::OnActivate()
{
    qCEntityCpnt3dNode::OnActivate();
    PublishEntityValue(m_vDummyFoundListeners, qCEntityValueUnionArg::FromBool(m_pDummy != nullptr));
}

// With neither dummy nor entity the node keeps its transform, but the listeners are still called.
// They run last, after the node has its new position and rotation.
void qCEntityCpntDummyLocator::UpdateTransform()
{
    qCBasic3dGraphNode& node = GetNode();
    if (m_pDummy)
    {
        node.SetPosition(m_pDummy->GetWorldPosition());
        node.SetRotation(m_pDummy->GetWorldRotation());
    }
    else if (m_pEntity)
    {
        node.SetPosition(m_pEntity->GetPosition());
        node.SetRotation(m_pEntity->GetRotation());
    }
    // Without a parent the scene graph's own update places it.
    if (node.GetParent())
        node.UpdateTransformNow();
    // The count is taken once, so a listener added during the calls waits for the next update;
    // comparing with the current count as well keeps the index valid if listeners are removed
    // meanwhile.
    const u32 count = m_vTransformListeners.GetCount();
    for (u32 i = 0; i < count && i < m_vTransformListeners.GetCount(); ++i)
        TransformListener::Call(m_vTransformListeners[i], this);
}

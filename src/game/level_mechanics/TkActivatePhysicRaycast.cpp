/*
 * Lends two distances and a flag to a character physic of the same entity for as long as the
 * component is active. The settings hold one component picker and three value pickers;
 * ResolveLinks turns them into a target pointer and bound runtime pickers. OnActivate passes the
 * current values on in one call, and OnDeactivate clears them on the same target. Both do nothing
 * when no target was resolved.
 */
#include "game/level_mechanics/TkActivatePhysicRaycast.h"

#include "entity/Entity.h"
#include "game/player/TkCharacterPhysic.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillActivatePhysicRaycastSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Activate Physic Raycast"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntActivatePhysicRaycastSettings::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntActivatePhysicRaycastSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillActivatePhysicRaycastSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntActivatePhysicRaycast, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntActivatePhysicRaycastSettings::qCTkEntityCpntActivatePhysicRaycastSettings()
    : m_oFirstDistance(this, qCEntityValueUnion(0.0f), true), m_oExtendedProbe(this, qCEntityValueUnion(false), true),
      m_oSecondDistance(this, qCEntityValueUnion(0.0f), true)
{
    // The picker is limited by settings class, while ResolveLinks picks by the runtime component
    // class; change the two together.
    m_oCharacterPhysic.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::GetStaticMetaClass();
}

// The fields have a fixed order and no version gate, and the chain stops at the first failure. A
// new field needs a higher kVersionMinor and a gate, or data stored before it no longer lines up.
bool qCTkEntityCpntActivatePhysicRaycastSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oCharacterPhysic, "") &&
           s.SerializeObject(m_oFirstDistance, "") && s.SerializeObject(m_oExtendedProbe, "") &&
           s.SerializeObject(m_oSecondDistance, "");
}

const qIMetaClass* qCTkEntityCpntActivatePhysicRaycastSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntActivatePhysicRaycast::s_pMetaClass;
}

void qCTkEntityCpntActivatePhysicRaycastSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oFirstDistance.AcquireValueResources();
    m_oExtendedProbe.AcquireValueResources();
    m_oSecondDistance.AcquireValueResources();
}

void qCTkEntityCpntActivatePhysicRaycastSettings::UnloadResources()
{
    m_oFirstDistance.ReleaseValueResources();
    m_oExtendedProbe.ReleaseValueResources();
    m_oSecondDistance.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCTkEntityCpntActivatePhysicRaycast::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCTkEntityCpntActivatePhysicRaycastSettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    // The downcast is valid only because PickOfType is given the runtime class of the target.
    m_pTarget = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysic.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_oFirstDistance.Bind(m_pEntity, settings->m_oFirstDistance);
    m_oExtendedProbe.Bind(m_pEntity, settings->m_oExtendedProbe);
    m_oSecondDistance.Bind(m_pEntity, settings->m_oSecondDistance);
}

void qCTkEntityCpntActivatePhysicRaycast::UnresolveLinks()
{
    m_pTarget = nullptr;
    m_oFirstDistance.Unbind();
    m_oExtendedProbe.Unbind();
    m_oSecondDistance.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntActivatePhysicRaycast::OnActivate()
{
    // The physic keeps distances above its own minimum.
    if (m_pTarget)
        m_pTarget->SetWallKeepDistance(m_oFirstDistance.GetFloat(), m_oExtendedProbe.GetValue().GetBool(),
                                       m_oSecondDistance.GetFloat());
}

void qCTkEntityCpntActivatePhysicRaycast::OnDeactivate()
{
    // Needs the target from ResolveLinks, so deactivation has to come before UnresolveLinks; with
    // a null target the physic would keep the distances.
    if (m_pTarget)
        m_pTarget->ClearWallKeepDistance();
}

/*
 * Writes a picked value into a constant-value component of each entity that a chosen spawner
 * reports while this component is active. ResolveLinks finds the spawner on the same entity and
 * binds the value, OnActivate adds a listener to the spawner's list, and _OnSpawned does the
 * writing. Deactivation, unlinking and destruction all remove the listener through StopListening.
 */
#include "entity/EntityCpntSpawnerValue.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillSpawnerValueSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spawner Value"_qs);
    metaClass->SetVersion(qCEntityCpntSpawnerValueSettings::kVersionMajor,
                          qCEntityCpntSpawnerValueSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryValue());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntSpawnerValueSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillSpawnerValueSettings)
Q_META_CLASS_REGISTER(qCEntityCpntSpawnerValue, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntSpawnerValueSettings::qCEntityCpntSpawnerValueSettings()
{
    m_oSpawner.m_pRequiredClass = qCEntityCpntEntitySpawnerSettings::s_pMetaClass;
    // An unnamed picker therefore takes the first spawner component of the entity.
    m_oSpawner.m_bAcceptAny = true;
}

bool qCEntityCpntSpawnerValueSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oSpawner, "") &&
           s.SerializeString(m_sTargetName, "") && s.SerializeObject(m_oValue, "");
}

const qIMetaClass* qCEntityCpntSpawnerValueSettings::GetCpntMetaClass() const
{
    return qCEntityCpntSpawnerValue::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntSpawnerValue::~qCEntityCpntSpawnerValue()
{
    StopListening();
}

void qCEntityCpntSpawnerValue::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntSpawnerValueSettings*>(m_pSettings);
    if (!settings)
        return;
    m_oValue.Bind(m_pEntity, settings->m_oValue);
    m_pSpawner = static_cast<qCEntityCpntEntitySpawner*>(
        settings->m_oSpawner.PickOfType(m_pEntity, qCEntityCpntEntitySpawner::s_pMetaClass));
}

void qCEntityCpntSpawnerValue::UnresolveLinks()
{
    // The spawner must not keep calling a component that no longer knows it.
    StopListening();
    m_pSpawner = nullptr;
    m_oValue.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qSDelegate qCEntityCpntSpawnerValue::GetListener()
{
    // Add and remove both build the delegate here, so that Remove looks for the same member and
    // object that Append stored.
    return qCEntityCpntEntitySpawner::SpawnedListener::FromMember<&qCEntityCpntSpawnerValue::_OnSpawned>(this);
}

void qCEntityCpntSpawnerValue::OnActivate()
{
    // Without a spawner the listening flag stays false, and the later StopListening has nothing to
    // undo.
    if (!m_pSpawner)
        return;
    m_pSpawner->m_vSpawnedListeners.Append(GetListener());
    m_bListening = true;
}

void qCEntityCpntSpawnerValue::OnDeactivate()
{
    StopListening();
}

void qCEntityCpntSpawnerValue::StopListening()
{
    // The flag lets the several teardown paths call this in any order; only the first call after
    // an activation removes the listener.
    if (!m_bListening)
        return;
    m_bListening = false;
    if (m_pSpawner)
        m_pSpawner->m_vSpawnedListeners.Remove(GetListener());
}

void qCEntityCpntSpawnerValue::_OnSpawned(qCEntity* entity)
{
    const auto* settings = static_cast<const qCEntityCpntSpawnerValueSettings*>(m_pSettings);
    if (!entity || !settings)
        return;
    // An id of 0 accepts the first constant-value component whatever its name.
    const u32 targetId = MakeHashId(settings->m_sTargetName, 0);
    for (qIEntityCpnt* cpnt : entity->GetCpnts())
    {
        if (!cpnt || !cpnt->GetMetaClass()->IsKindOf(qCEntityCpntConstantValue::s_pMetaClass))
            continue;
        const qIEntityCpntSettings* targetSettings = cpnt->GetSettings();
        if (targetId != 0 && (!targetSettings || targetSettings->m_oName.GetId() != targetId))
            continue;
        const auto* constantSettings = static_cast<const qCEntityCpntConstantValueSettings*>(targetSettings);
        // The type is compared with that of the picker's default, not of the value it currently
        // yields. On a mismatch nothing is written.
        if (constantSettings && constantSettings->m_oValue.GetType() == settings->m_oValue.m_oDefault.GetType())
            static_cast<qCEntityCpntConstantValue*>(cpnt)->SetValue(m_oValue.GetValue());
        // The search ends at the first component that passes the class and name tests, even when
        // its type did not match, so at most one is written per spawned entity.
        return;
    }
}

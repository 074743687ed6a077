#include "entity/Entity.h"

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCEntity, qCNullClass, MetaClassOption_NoCopy, nullptr)

qCEntity::~qCEntity()
{
    LeaveScene();
    Unbuild();
}

void qCEntity::Build(const qCTVector<qIEntityCpntSettings*>& settings)
{
    for (qIEntityCpntSettings* cpntSettings : settings)
    {
        if (!cpntSettings || !cpntSettings->IsEnabled())
            continue;
        if (qIEntityCpnt* cpnt = cpntSettings->CreateCpnt())
        {
            m_vpCpnts.Append(cpnt);
            cpnt->Init(this);
        }
    }
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        cpnt->ResolveLinks();
}

void qCEntity::Unbuild()
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        cpnt->UnresolveLinks();
    for (qIEntityCpnt* cpnt : m_vpCpnts)
    {
        cpnt->Uninit();
        // Made by their settings through their meta class: released the same way.
        if (const qIMetaClass* meta = cpnt->GetMetaClass())
            meta->DeleteInstance(cpnt);
        else
            delete cpnt;
    }
    m_vpCpnts.Clear();
}

void qCEntity::EnterScene()
{
    if (m_bInScene)
        return;
    m_bInScene = true;
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        cpnt->BindPersistentData();
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (cpnt->GetSettings() && cpnt->GetSettings()->m_bInitiallyActive)
            cpnt->Activate();
}

void qCEntity::LeaveScene()
{
    if (!m_bInScene)
        return;
    m_bDeactivatingAll = true;
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (cpnt->IsActive())
            cpnt->_Deactivate();
    m_bDeactivatingAll = false;
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        cpnt->UnbindPersistentData();
    m_bInScene = false;
}

qIEntityCpnt* qCEntity::FindCpnt(const qIMetaClass* meta) const
{
    for (qIEntityCpnt* cpnt : m_vpCpnts)
        if (const qIMetaClass* cpntMeta = cpnt->GetMetaClass(); cpntMeta && meta && cpntMeta->IsKindOf(meta))
            return cpnt;
    return nullptr;
}

// No component class of this build replicates itself yet: the entity has nothing to stream.
void qCEntity::SetReplicationValue(u32) {}
void qCEntity::StreamReplication(qINetworkStateStream*) {}
void qCEntity::ApplyReplication(qINetworkStateStream*) {}

// ---------------------------------------------------------------------------------------------

qCSpawner::~qCSpawner()
{
    while (!m_vpSpawned.IsEmpty())
        Despawn(m_vpSpawned[m_vpSpawned.GetCount() - 1]);
}

qCEntity* qCSpawner::Spawn(const qCEntitySpawnData& data, qIGameScene* scene)
{
    auto* entity = new qCEntity(scene);
    entity->m_oSpawnData = data;
    entity->Build(m_vpSettings);
    m_vpSpawned.Append(entity);
    m_pEntity = entity;
    entity->EnterScene();
    return entity;
}

void qCSpawner::Despawn(qCEntity* entity)
{
    if (!m_vpSpawned.Remove(entity))
        return;
    if (m_pEntity == entity)
        m_pEntity = m_vpSpawned.IsEmpty() ? nullptr : m_vpSpawned[m_vpSpawned.GetCount() - 1];
    delete entity;
}

qIEntityCpntSettings* qCSpawner::FindSettings(const qIMetaClass* meta) const
{
    for (qIEntityCpntSettings* settings : m_vpSettings)
        if (settings && settings->GetMetaClass() && settings->GetMetaClass()->IsKindOf(meta))
            return settings;
    return nullptr;
}

qCSpawner* qCSpawnerRegistry::Find(const qCTStringRef<qChar>& name) const
{
    for (qCSpawner* spawner : m_vpSpawners)
        if (qCTStringRef<qChar>(spawner->GetName()) == name)
            return spawner;
    return nullptr;
}

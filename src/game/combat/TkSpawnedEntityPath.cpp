/*
 * Keeps a pointer to the entity one spawner spawned last. Watch connects to the spawner and takes
 * an entity already there; later spawns reach TakeEntity through OnSpawnerSpawned. When the entity
 * leaves its scene, its listener calls ReleaseEntity, and OnDrivenChanged tells the subclass of
 * both events.
 */
#include "game/combat/TkSpawnedEntityPath.h"

#include "entity/Entity.h"
#include "entity/EntitySpawnerGo.h"

void qCTkSpawnedEntityPath::UnbindPersistentData()
{
    Forget();
    qIEntityCpnt::UnbindPersistentData();
}

void qCTkSpawnedEntityPath::Watch(qCEntitySpawnerGo* spawner)
{
    if (!spawner)
        return;
    Forget();
    m_pSpawner = spawner;
    spawner->GetAfterSpawnListeners().ConnectMember<&qCTkSpawnedEntityPath::OnSpawnerSpawned>(this);
    if (spawner->GetEntity())
        OnSpawnerSpawned(spawner);
}

void qCTkSpawnedEntityPath::Forget()
{
    if (m_pSpawner)
        m_pSpawner->GetAfterSpawnListeners().RemoveMember<&qCTkSpawnedEntityPath::OnSpawnerSpawned>(this);
    m_pSpawner = nullptr;
    if (m_pDriven)
        ReleaseEntity(m_pDriven);
}

void qCTkSpawnedEntityPath::OnSpawnerSpawned(qCEntitySpawnerGo* spawner)
{
    TakeEntity(spawner ? spawner->GetEntity() : nullptr);
}

void qCTkSpawnedEntityPath::TakeEntity(qCEntity* entity)
{
    if (!entity)
        return;
    // A replaced entity is released first, so OnDrivenChanged runs twice: once with m_pDriven
    // null, then with the new entity.
    if (m_pDriven && m_pDriven != entity)
        ReleaseEntity(m_pDriven);
    m_pDriven = entity;
    // One listener however often the same entity is taken.
    entity->m_oLeftSceneListeners.RemoveMember<&qCTkSpawnedEntityPath::ReleaseEntity>(this);
    entity->m_oLeftSceneListeners.ConnectMember<&qCTkSpawnedEntityPath::ReleaseEntity>(this);
    OnDrivenChanged();
}

void qCTkSpawnedEntityPath::ReleaseEntity(qCEntity* entity)
{
    if (entity)
        entity->m_oLeftSceneListeners.RemoveMember<&qCTkSpawnedEntityPath::ReleaseEntity>(this);
    m_pDriven = nullptr;
    OnDrivenChanged();
}

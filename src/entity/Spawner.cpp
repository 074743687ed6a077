#include "entity/Spawner.h"

#include "entity/SpawnData.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCSpawner, qCNullClass, MetaClassOption_NoCopy, nullptr)

qCSpawner::~qCSpawner()
{
    // Despawns nothing, but what it spawned must not keep a pointer to it.
    while (qCSpawnable* spawnable = m_oSpawned.PopFirst())
        spawnable->SetSpawner(nullptr);
}

qCSpawnable* qCSpawner::Spawn(qCSpawnableSettings& settings, const qCSpawnData& data)
{
    qCSpawnable* spawnable = settings.GetSpawnable();
    if (!spawnable)
        return nullptr;
    m_oSpawned.Prepend(spawnable);
    spawnable->SetSpawner(this);
    spawnable->OnSpawn(data);
    return spawnable;
}

void qCSpawner::_Despawn(qCSpawnable* spawnable)
{
    spawnable->SetSpawner(nullptr);
    qCSpawnable::SpawnerList::Unlink(spawnable);
    // The despawn may destroy the object (pool over size): it is touched no more.
    spawnable->OnDespawn();
}

void qCSpawner::RequestDespawn(qCSpawnable* spawnable, bool immediate)
{
    if (!spawnable || spawnable->GetSpawner() != this)
        return;
    if (immediate)
    {
        // A pending entry would despawn it a second time, possibly after the pool destroyed it.
        m_vpPending.Remove(spawnable);
        _Despawn(spawnable);
        return;
    }
    if (m_vpPending.Contains(spawnable))
        return;
    m_vpPending.Append(spawnable);
    m_oListeners.Invoke(spawnable);
}

void qCSpawner::DespawnAll()
{
    m_vpPending.Clear();
    while (!m_oSpawned.IsEmpty())
        _Despawn(m_oSpawned.GetFirst());
}

void qCSpawner::FlushPendingDespawns()
{
    // Taken one by one from the live vector: a despawn that despawns another pending object at once
    // (which may destroy it) removes that entry, and deferred requests made meanwhile are flushed
    // in the same call.
    while (!m_vpPending.IsEmpty())
    {
        qCSpawnable* spawnable = m_vpPending[0];
        m_vpPending.RemoveAt(0);
        _Despawn(spawnable);
    }
    m_vpPending.Clear();
}

// The owner of a group of spawned objects: it spawns from spawnable settings, keeps what it
// spawned (newest first) and despawns them one by one, all together, or at the end of the frame.
// Spawners are embedded by value in their owners and linked into the entity scene context's list.
#pragma once

#include "entity/Spawnable.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"

class qIGameScene;

class qCSpawner : public qCTNodeListNode<qCSpawner>
{
    Q_META_CLASS(qCSpawner, 0x0C3BAA69u)

public:
    // Called with a spawnable when it newly joins the pending despawns.
    using PendingListeners = qCDelegateList<void(qCSpawnable*)>;
    using ContextList = qCTNodeList<qCSpawner>;

    qCSpawner() = default;
    qCSpawner(const qCSpawner&) = delete;
    qCSpawner& operator=(const qCSpawner&) = delete;
    // Despawns nothing (the owner empties the spawner first); objects still spawned forget it.
    virtual ~qCSpawner();

    // A spawnable of settings (from its pool) placed by data, at the front of the spawned list;
    // null when the settings can make none.
    qCSpawnable* Spawn(qCSpawnableSettings& settings, const qCSpawnData& data);
    // Immediate: out of the spawned list and despawned now. Otherwise listed once for the end of
    // the frame, telling the listeners. A spawnable of another spawner is refused.
    void RequestDespawn(qCSpawnable* spawnable, bool immediate);
    // Despawns every spawned object now and forgets the pending despawns.
    void DespawnAll();
    // Despawns the pending objects now, in the order of the requests.
    void FlushPendingDespawns();

    qIGameScene* GetScene() const { return m_pScene; }
    void SetScene(qIGameScene* scene) { m_pScene = scene; }
    const qCSpawnable::SpawnerList& GetSpawned() const { return m_oSpawned; }
    const qCTVector<qCSpawnable*>& GetPendingDespawns() const { return m_vpPending; }
    bool HasPendingDespawns() const { return !m_vpPending.IsEmpty(); }
    PendingListeners& GetPendingListeners() { return m_oListeners; }

private:
    void _Despawn(qCSpawnable* spawnable);

    qIGameScene* m_pScene = nullptr;
    qCSpawnable::SpawnerList m_oSpawned;
    qCTVector<qCSpawnable*> m_vpPending;
    PendingListeners m_oListeners;
};

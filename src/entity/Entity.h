// Entities and their spawners: an entity owns the components its component settings make, runs
// their life cycle (build, enter the scene, leave it, unbuild) and carries the network-side flag
// that gates their activation. A spawner makes entities from its component settings and keeps the
// list of those it spawned; the spawner registry finds spawners by name.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

class qIEntityCpnt;
class qIEntityCpntSettings;
class qIGameScene;
class qINetworkStateStream;

struct qCEntitySpawnData
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
};

class qCEntity
{
    Q_META_CLASS(qCEntity, 0x05146457u)

public:
    explicit qCEntity(qIGameScene* scene = nullptr) : m_pScene(scene) {}
    qCEntity(const qCEntity&) = delete;
    qCEntity& operator=(const qCEntity&) = delete;
    // Leaves the scene and unbuilds first.
    virtual ~qCEntity();

    // Makes one component per enabled settings object (Init on each), then resolves their links.
    void Build(const qCTVector<qIEntityCpntSettings*>& settings);
    // Uninit and deletes the components after unresolving their links.
    void Unbuild();
    // Binds the components' persistent data, then activates those whose settings start active.
    void EnterScene();
    // Deactivates every component (no links), then unbinds their persistent data.
    void LeaveScene();

    const qCTVector<qIEntityCpnt*>& GetCpnts() const { return m_vpCpnts; }
    // The first component of class meta (or of a class derived from it).
    qIEntityCpnt* FindCpnt(const qIMetaClass* meta) const;
    qIGameScene* GetScene() const { return m_pScene; }
    bool IsInScene() const { return m_bInScene; }
    bool IsDeactivatingAll() const { return m_bDeactivatingAll; }

    // Written by the network component when it binds its persistent data.
    bool GetNetworkFlag() const { return m_bNetworkFlag; }
    void SetNetworkFlag(bool flag) { m_bNetworkFlag = flag; }

    // Asks, after the current update phase, for this entity's despawn.
    void QueueDeferredNotify() { ++m_uDeferredNotifies; }
    u32 GetDeferredNotifyCount() const { return m_uDeferredNotifies; }

    // Replication, in the order a replicated object drives it: tell the replicated components the
    // value, stream their activation states and data, then apply what was streamed.
    virtual void SetReplicationValue(u32 value);
    virtual void StreamReplication(qINetworkStateStream* stream);
    virtual void ApplyReplication(qINetworkStateStream* stream);

    qCEntitySpawnData m_oSpawnData;

private:
    qCTVector<qIEntityCpnt*> m_vpCpnts;
    qIGameScene* m_pScene = nullptr;
    u32 m_uDeferredNotifies = 0;
    bool m_bInScene = false;
    bool m_bDeactivatingAll = false;
    bool m_bNetworkFlag = false;
};

// Makes entities from its component settings (not owned) and owns the entities it spawned.
class qCSpawner
{
public:
    explicit qCSpawner(const qCTStringRef<qChar>& name) : m_sName(name) {}
    qCSpawner(const qCSpawner&) = delete;
    qCSpawner& operator=(const qCSpawner&) = delete;
    virtual ~qCSpawner();

    // A new entity built from the settings, placed by data and entered into scene; listed among
    // the spawned entities and the spawner's current entity.
    virtual qCEntity* Spawn(const qCEntitySpawnData& data, qIGameScene* scene);
    // Takes entity out of the spawned list, out of its scene, and deletes it.
    void Despawn(qCEntity* entity);

    const qCTString<qChar>& GetName() const { return m_sName; }
    qCEntity* GetEntity() const { return m_pEntity; }
    const qCTVector<qCEntity*>& GetSpawned() const { return m_vpSpawned; }
    // The first settings object of class meta (or derived) among the entity's settings.
    qIEntityCpntSettings* FindSettings(const qIMetaClass* meta) const;

    qCTVector<qIEntityCpntSettings*> m_vpSettings;

private:
    qCTString<qChar> m_sName;
    qCEntity* m_pEntity = nullptr;
    qCTVector<qCEntity*> m_vpSpawned;
};

// The spawners of a scene, by name (not owned).
class qCSpawnerRegistry
{
public:
    void Add(qCSpawner* spawner) { m_vpSpawners.Append(spawner); }
    void Remove(qCSpawner* spawner) { m_vpSpawners.Remove(spawner); }
    qCSpawner* Find(const qCTStringRef<qChar>& name) const;

private:
    qCTVector<qCSpawner*> m_vpSpawners;
};

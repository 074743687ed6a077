// The network component: binds its entity to a replicated network object of the scene's
// replication manager, creates one when the session connects and gives it back when the session
// drops or the component deactivates, and tells the entity on which side it is driven. Replicated
// spawn binds remote objects to the entities of the spawners they name.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "kernel/text/String.h"

class qCSpawnerRegistry;
class qCEntity;
class qIGameScene;
class qINetworkObject;
class qINetworkP2PSessionSceneContext;
class qINetworkReplicationManagerSceneContext;
class qINetworkStateStream;

class qCEntityCpntNetworkSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNetworkSettings, 0x154FCDABu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The base, then m_bStatic (files of minor 0 keep the default).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // After every other component settings of the entity.
    i32 GetOrderPriority() const override { return -200; }

    // The entity exists in the level and is bound to a replicated object rather than spawned for it.
    bool m_bStatic = true;
};

class qCEntityCpntNetwork : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNetwork, 0x154FCE5Cu)

public:
    qCEntityCpntNetwork() = default;
    qCEntityCpntNetwork(const qCEntityCpntNetwork&) = delete;
    ~qCEntityCpntNetwork() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The base step, then the entity's network-side flag: true without an object, else whether the
    // object is driven here.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Forgets the previous object's callbacks and makes this component the target of object's.
    void BindNetworkObject(qINetworkObject* object);
    qINetworkObject* GetNetworkObject() const { return m_pNetworkObject; }
    qINetworkP2PSessionSceneContext* GetSession() const { return m_pSession; }
    qINetworkReplicationManagerSceneContext* GetReplicationManager() const { return m_pReplicationManager; }

    // The session's listener: 1 connected, 2 disconnected; other events are ignored.
    static void OnSessionEvent(void* cpnt, u32 event);

private:
    static void OnObjectGone(void* cpnt, qINetworkObject* object);
    static void OnObjectReplicate(void* cpnt, u32 value, qINetworkStateStream* stream);
    void CreateBoundObject();
    // Unbinds and destroys the object when it is driven here.
    void DestroyBoundObjectIfDrivenHere();

    qINetworkObject* m_pNetworkObject = nullptr;
    qINetworkP2PSessionSceneContext* m_pSession = nullptr;
    qINetworkReplicationManagerSceneContext* m_pReplicationManager = nullptr;
};

// A remote object announced with a spawner name and no parent: binds it to the network component
// of the named spawner's entity when its network settings say static and that entity exists, else
// spawns an entity from the spawner (default spawn data) and binds it to that one's component.
// Returns the entity bound, null when the spawner is unknown, refuses to spawn, or the entity has
// no network component (each reported with the spawner's name).
qCEntity* SpawnReplicatedObject(qCSpawnerRegistry& registry, qINetworkObject* object,
                                const qCTStringRef<qChar>& spawnerName, qCEntity* parent, qIGameScene* scene);

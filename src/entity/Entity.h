// Entities and their spawners. An entity is a transform with a time factor and a velocity, the
// components its component settings make, and the notification lists those components talk
// through. Two state machines drive it: the build state (components exist or not) and the spawn
// state (in the scene or out of it). A spawner makes entities from its component settings and
// keeps those it spawned; the spawner registry finds spawners by name.
#pragma once

#include "app/Scheduler.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntitySceneHost.h"
#include "entity/ModifiersHolder.h"
#include "entity/SpawnData.h"
#include "entity/Spawnable.h"
#include "entity/StateObject.h"
#include "game_framework/GameProbe.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/memory/SlabArena.h"
#include "kernel/text/String.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "render/scenegraph/SceneGraph.h"

#include <cstddef>

class qCEntity;
class qCEntityCpntPersistentData;
class qCEntitySettings;
class qIEntityCpnt;
class qIEntityCpntSettings;
class qIEntityStateStream;
class qIGameScene;
class qINetworkStateStream;
struct qSEntityHitEvent;

// Entities and their components come from the entity arena, each entity's parts together.
class qCEntity : public qCSpawnable, public qSEntityArenaObject
{
    Q_META_CLASS(qCEntity, 0x05146457u)

public:
    static constexpr u32 kClassVersion = 1;
    // The key of the velocity step in the step phase.
    static constexpr i32 kVelocityStepPriority = 500;
    static constexpr u32 kVelocityStepTypeId = 0x05146457u;

    using State = qCTStateObject<qCEntity>::State;
    using EntitySignal = qCDelegateList<void(qCEntity*)>;
    // A listener may correct next (after placing the entity there itself): later listeners see
    // the corrected position.
    using MovedListeners = qCDelegateList<void(const qCVec3& previous, qCVec3& next)>;
    using NamedEventListeners = qCGameNamedEventQueue::Listeners;
    // Listener vectors called in order without a cursor.
    using ListenerVector = qCTVector<qSDelegate>;
    using BoolListener = qCTDelegate<void(bool)>;
    using Vec3Listener = qCTDelegate<void(const qCVec3&)>;
    using RotationListener = qCTDelegate<void(const qCQuaternion&)>;
    using EntityListener = qCTDelegate<void(qCEntity*)>;
    // Called with the launch velocity and the point it applies at.
    using ImpulseListener = qCTDelegate<void(const qCVec3& velocity, const qCVec3& origin)>;
    using ContactListener = qCTDelegate<void(const qCVec3& normal, void* sender)>;
    // Called after a collision volume pushed the entity out of something, with its new position
    // and the unit direction of the push.
    using ExtractionListener = qCTDelegate<void(const qCVec3& position, const qCVec3& direction)>;
    // The second spawn-time notification: called with the spawn data while the entity spawns.
    using SpawnNotifyListener = qCTDelegate<void(const qCSpawnData&)>;
    // Called with each hit sent to the entity; a hit sent while they are being called is dropped.
    using HitListeners = qCDelegateList<void(const qSEntityHitEvent&)>;

    explicit qCEntity(qIGameScene* scene = nullptr)
    {
        m_oNode.SetHeldByOwner(true);
        SetScene(scene);
    }
    // A pooled entity of settings (its components come from them).
    qCEntity(qCEntitySettings* settings, qIGameScene* scene);
    qCEntity(const qCEntity&) = delete;
    qCEntity& operator=(const qCEntity&) = delete;
    // Leaves every state first.
    virtual ~qCEntity();
    // Pool life: after construction and before destruction. OnCreated sets the velocity holder up
    // and follows the entity settings' validity (built while valid).
    virtual void OnCreated();
    virtual void OnDestroy();
    // The pool's calls: created, about to be destroyed, spawned by a spawner (placed by the
    // entity spawn data, defaults for any other), despawned (back to the pool last).
    void Init() override { OnCreated(); }
    void Uninit() override { OnDestroy(); }
    void OnSpawn(const qCSpawnData& data) override;
    void OnDespawn() override;
    // Places the entity, takes the persistent-data provider and enters the scene when built.
    virtual void Spawn(const qCEntitySpawnData& data);
    // Leaves the scene (when built) and forgets the provider.
    virtual void Despawn();

    virtual const qCVec3& GetPosition() const { return m_v3Position; }
    // Stores a differing position and tells the position listeners.
    virtual void SetPositionRaw(const qCVec3& position, const char* reason);
    virtual const qCQuaternion& GetRotation() const { return m_qRotation; }
    virtual void SetRotation(const qCQuaternion& rotation);
    virtual const qCVec3& GetScale() const { return m_v3Scale; }
    virtual void SetScale(const qCVec3& scale);
    // The state save of the components whose settings save activation or state.
    virtual void SnapshotState(qIEntityStateStream& stream);
    virtual void SerializeState(qIEntityStateStream& stream);
    virtual void ApplyState(qIEntityStateStream& stream);

    // The component settings are ready (true: build) or not (false: unbuild).
    void OnSettingsStateChanged(bool ready);
    // The entity settings the components come from (not owned); set before OnCreated.
    // They are also the spawnable settings whose pool the entity returns to.
    void SetEntitySettings(qCEntitySettings* settings);
    qCEntitySettings* GetEntitySettings() const { return m_pEntitySettings; }
    // Without entity settings: the component settings to build from.
    void SetCpntSettings(const qCTVector<qIEntityCpntSettings*>& settings) { m_vpCpntSettings = settings; }
    // Shorthands of entities made without a pool: settings given and ready / no longer ready.
    void Build(const qCTVector<qIEntityCpntSettings*>& settings);
    void Unbuild();
    // Spawned in place / despawned, without placing it.
    void EnterScene();
    void LeaveScene();

    // Moves and notifies the moved listeners; nothing when the position is equal.
    void SetPosition(const qCVec3& position, const char* reason);
    void Teleport(const qCVec3& position, const qCQuaternion& rotation);
    // Calls the repositioned listeners (the second teleport list) with the entity.
    void NotifyRepositioned();
    void RotateBy(const qCQuaternion& rotation);
    void MoveBy(const qCVec3& offset, const char* reason);
    void SetNodeEnabled(bool enabled);
    bool IsNodeEnabled() const { return m_oNode.IsEnabled(); }
    bool IsNodeInScene() const { return m_bNodeInScene; }
    // The entity's node: its transform, hung under the scene graph's root while in the scene.
    qCBasic3dGraphNode& GetNode() { return m_oNode; }
    const qCBasic3dGraphNode& GetNode() const { return m_oNode; }

    // The first component of that kind whose settings carry the name id (null or 0: any), active
    // ones only when activeOnly is set.
    qIEntityCpnt* FindCpnt(const qIMetaClass* meta, const u32* nameId = nullptr, bool activeOnly = false) const;
    void GetCpntsOfType(qCTVector<qIEntityCpnt*>& out, const qIMetaClass* meta) const;
    qIEntityCpnt* FindCpntByName(const u32* nameId) const;
    qIEntityCpnt* FindCpntBySettings(const qIEntityCpntSettings* settings) const;
    qCEntityCpntPersistentData* FindPersistentData(const qIMetaClass* meta, const u32* nameId) const;
    // The provider's entries; null without a provider.
    const qCEntityPersistentDataList* GetPersistentDataList() const;

    void NotifyImpulse(const qCVec3& velocity, const qCVec3& origin);
    void NotifyContact(const qCVec3& normal, void* sender);
    void NotifyExtraction(const qCVec3& position, const qCVec3& direction);

    // Asks, after the running phase, for this entity's despawn (through the message relay).
    void QueueDeferredNotify();
    u32 GetDeferredNotifyCount() const { return m_uDeferredNotifies; }

    // Joins the runtime value pickers, listening at once while the entity is in its scene.
    void AddRuntimePicker(qCEntityCpntValuePickerRt* picker);
    const qCTNodeList<qCEntityCpntValuePickerRt>& GetRuntimePickers() const { return m_lRuntimePickers; }

    // The owner entity (the one that spawned this one through a component, or any link a
    // component sets); forgotten when it leaves its scene or this one despawns.
    void SetLinkedEntity(qCEntity* entity);
    qCEntity* GetLinkedEntity() const { return m_pLinkedEntity; }
    // Queues a copy of the event and, unless the listeners are being called, hands out the queue.
    void PostNamedEvent(const qCGameNamedEvent& event);

    // The velocity step: the sum of the velocity modifiers times the scaled elapsed time added to
    // the position.
    void _VelocityUpdate(const qSTime& time);
    // Told by the velocity holder whenever a modifier is added or removed: the entity is in the
    // velocity step while the holder has any.
    void _OnVelocityModifiersChanged(qCEntityModifiersHolder* holder);
    qCEntityModifiersHolder& GetVelocityModifiers() { return m_oVelocityModifiers; }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    bool IsVelocityStepRegistered() const { return m_bVelocityStepRegistered; }

    // Replication, in the order a replicated object drives it: tell the replicated components the
    // value, stream their activation states and data, then apply what was streamed.
    virtual void SetReplicationValue(u32 value);
    virtual void StreamReplication(qINetworkStateStream* stream);
    virtual void ApplyReplication(qINetworkStateStream* stream);

    const qCTVector<qIEntityCpnt*>& GetCpnts() const { return m_vpCpnts; }
    qIEntitySceneHost* GetSceneHost() const { return m_pSceneHost; }
    void SetSceneHost(qIEntitySceneHost* host) { m_pSceneHost = host; }
    bool IsBuilt() const { return m_oBuildState.Is(&qCEntity::_StateBuilt); }
    bool IsInScene() const { return m_oSpawnState.Is(&qCEntity::_StateInScene); }
    bool IsSpawned() const { return m_bSpawned; }
    bool AreCpntsActive() const { return m_bCpntsActive; }
    bool IsActivatingAtStart() const { return m_bInitialActivation; }
    bool IsDeactivatingAll() const { return m_bDeactivatingAll; }
    f32 GetTimeFactor() const { return m_fTimeFactor; }
    void SetTimeFactor(f32 factor) { m_fTimeFactor = factor; }
    u64 GetRequiredFlags() const { return m_uRequiredFlags; }
    void SetRequiredFlags(u64 flags) { m_uRequiredFlags = flags; }

    // Written by the network component when it binds its persistent data.
    bool GetNetworkFlag() const { return m_bNetworkFlag; }
    void SetNetworkFlag(bool flag) { m_bNetworkFlag = flag; }

private:
    // What the component steps read of their entity comes first, right after the spawnable part:
    // the scene host, the transform, the time factor, the flags and the node (whose world matrix
    // the locators read). The phase steps warm these lines, and only these, ahead of the turn.
    qIEntitySceneHost* m_pSceneHost = nullptr;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    f32 m_fTimeFactor = 1.0f;
    bool m_bInitialActivation = false;
    bool m_bDeactivatingAll = false;
    bool m_bNetworkFlag = false;
    bool m_bNodeInScene = false;
    qCBasic3dGraphNode m_oNode;

public:
    // The state objects (their listeners are public).
    qCTStateObject<qCEntity> m_oBuildState;
    qCTStateObject<qCEntity> m_oSpawnState;

    qCEntitySpawnData m_oSpawnData;

    ListenerVector m_vEnabledListeners;
    MovedListeners m_oMovedListeners;
    ListenerVector m_vPositionListeners;
    ListenerVector m_vRotationListeners;
    ListenerVector m_vRotatedByListeners;
    ListenerVector m_vScaleListeners;
    ListenerVector m_vTeleportListeners;
    ListenerVector m_vRepositionedListeners;
    ListenerVector m_vImpulseListeners;
    ListenerVector m_vContactListeners;
    ListenerVector m_vExtractionListeners;
    EntitySignal m_oSignal;
    NamedEventListeners m_oNamedEventListeners;
    ListenerVector m_vBeforeBuildListeners;
    EntitySignal m_oDeactivatedAllSignal;
    EntitySignal m_oActivatedAllSignal;
    ListenerVector m_vEnteredSceneListeners;
    EntitySignal m_oLeftSceneListeners;
    EntitySignal m_oDespawnRequestSignal;
    HitListeners m_oHitListeners;
    // Called with the entity when it despawns, before it leaves its scene.
    EntitySignal m_oDespawnListeners;
    // The two spawn-time notifications, raised by OnSpawn once the entity is placed: the first with
    // the entity, the second with the spawn data.
    EntitySignal m_oSpawnedNotifyListeners;
    ListenerVector m_vSpawnNotifyListeners;
    // Free for components.
    bool m_bUserFlag0 = false;
    bool m_bUserFlag1 = false;

    // The states.
    void _StateUnbuilt(bool leave);
    void _StateBuilt(bool leave);
    void _StateInScene(bool leave);
    void _StateOutOfScene(bool leave);

private:
    // What the message relay reaches while the entity is unbuilt or built.
    void _OnDespawnRequest();
    void _OnRelayMessage();
    void _OnLinkedEntityLeft(qCEntity* entity);
    void _OnSettingsValidity(qCEntitySettings* settings, bool valid);
    void CreateCpnts();
    void DestroyCpnts();

    qCTVector<qIEntityCpnt*> m_vpCpnts;
    qCTVector<qIEntityCpntSettings*> m_vpCpntSettings;
    qCEntitySettings* m_pEntitySettings = nullptr;
    bool m_bCreated = false;
    u64 m_uRequiredFlags = 0;
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCEntityModifiersHolder m_oVelocityModifiers;
    bool m_bVelocityStepRegistered = false;
    qCGameNamedEventQueue m_oNamedEventQueue;
    bool m_bCpntsActive = false;
    bool m_bSpawned = false;
    qCTNodeList<qCEntityCpntValuePickerRt> m_lRuntimePickers;
    qCEntity* m_pLinkedEntity = nullptr;
    // The message relay's target: the despawn-request handler while the entity has a build state.
    bool m_bRelayBound = false;
    u32 m_uDeferredNotifies = 0;
};

// Makes entities from its component settings (not owned) and owns the entities it spawned; found
// by name by replicated objects.
class qCNamedEntitySpawner
{
public:
    explicit qCNamedEntitySpawner(const qCTStringRef<qChar>& name) : m_sName(name) {}
    qCNamedEntitySpawner(const qCNamedEntitySpawner&) = delete;
    qCNamedEntitySpawner& operator=(const qCNamedEntitySpawner&) = delete;
    virtual ~qCNamedEntitySpawner();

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
    void Add(qCNamedEntitySpawner* spawner) { m_vpSpawners.Append(spawner); }
    void Remove(qCNamedEntitySpawner* spawner) { m_vpSpawners.Remove(spawner); }
    qCNamedEntitySpawner* Find(const qCTStringRef<qChar>& name) const;

private:
    qCTVector<qCNamedEntitySpawner*> m_vpSpawners;
};

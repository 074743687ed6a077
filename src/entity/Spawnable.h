// Pooled spawning. Spawnable settings are the reusable description a game object in a scene owns:
// they create spawnable objects and keep them in a pool (free and in-use lists) sized by the owner.
// A spawnable is created once, then spawned and despawned any number of times; despawning returns
// it to its settings' pool, which keeps or destroys it by the pool size.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qCGameObject;
class qCSpawnData;
class qCSpawnableSettings;
class qCSpawner;
class qIGameScene;

// Link indices of a spawnable: in its spawner's spawned list and in one of its settings' lists.
inline constexpr int kSpawnerLink = 0;
inline constexpr int kPoolLink = 1;

class qCSpawnable : public qCTNodeListNode<qCSpawnable, kSpawnerLink>, public qCTNodeListNode<qCSpawnable, kPoolLink>
{
    Q_META_CLASS(qCSpawnable, 0x0C3A5FAAu)

public:
    using SpawnerList = qCTNodeList<qCSpawnable, kSpawnerLink>;
    using PoolList = qCTNodeList<qCSpawnable, kPoolLink>;

    // Joins the settings' spawnable delegates (null settings: an object made outside any pool).
    explicit qCSpawnable(qCSpawnableSettings* settings = nullptr);
    qCSpawnable(const qCSpawnable&) = delete;
    qCSpawnable& operator=(const qCSpawnable&) = delete;
    // Leaves the settings' spawnable delegates; a running dispatch over them stays consistent.
    virtual ~qCSpawnable();

    // Right after the pool created the object (scene set) / right before it destroys it.
    virtual void Init() {}
    virtual void Uninit() {}
    // Asks the spawner for a despawn, now or at the end of the frame; nothing without a spawner.
    virtual void RequestDespawn(bool immediate);
    // Debug drawing of a spawned object, for the holder of its spawner; nothing by default.
    virtual void SpawnableDebugDraw() {}
    // Joins the end of the settings' in-use list.
    virtual void OnSpawn(const qCSpawnData& data);
    // Joins the end of the free list, then lets the pool adjust: the object may be destroyed
    // before this returns, so overrides call it last.
    virtual void OnDespawn();

    qIGameScene* GetScene() const { return m_pScene; }
    void SetScene(qIGameScene* scene) { m_pScene = scene; }
    qCSpawner* GetSpawner() const { return m_pSpawner; }
    void SetSpawner(qCSpawner* spawner) { m_pSpawner = spawner; }
    qCSpawnableSettings* GetSettings() const { return m_pSettings; }
    bool IsInSpawnerList() const { return qCTNodeListNode<qCSpawnable, kSpawnerLink>::IsLinked(); }
    bool IsInPoolList() const { return qCTNodeListNode<qCSpawnable, kPoolLink>::IsLinked(); }

protected:
    // Moves the object to other settings' delegates (before it enters any pool list).
    void SetSpawnableSettings(qCSpawnableSettings* settings);

private:
    friend class qCSpawnableSettings;
    static void _ForcedDespawn(qCSpawnable* self, qCSpawnableSettings* settings);

    qIGameScene* m_pScene = nullptr;
    qCSpawner* m_pSpawner = nullptr;
    qCSpawnableSettings* m_pSettings = nullptr;
};

class qCSpawnableSettings : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCSpawnableSettings, 0x0C3A5FB0u)

public:
    // One entry per live spawnable of these settings, called with the settings on release.
    using ReleaseListeners = qCDelegateList<void(qCSpawnableSettings*)>;

    qCSpawnableSettings() = default;
    qCSpawnableSettings(const qCSpawnableSettings&) = delete;
    qCSpawnableSettings& operator=(const qCSpawnableSettings&) = delete;
    // Destroys what the pool still holds and detaches the spawnables that outlive the settings.
    ~qCSpawnableSettings() override;

    // Stores the owner; pointers inside resolve through it from now on.
    virtual void SetOwner(qCGameObject* owner);
    // A new spawn request of the kind these settings spawn from.
    virtual qCSpawnData* CreateSpawnData();
    virtual void OnOwnerEnterScene() {}
    // Despawns the objects in use, destroys the pool, then has every remaining spawnable despawn.
    virtual void Release();
    // A new spawnable of these settings (a plain one here); derived settings may return null
    // when none can be made.
    virtual qCSpawnable* CreateSpawnable();

    // The first free object, or a new one added to the free list; null when none can be made.
    qCSpawnable* GetSpawnable();
    // A new object (scene set, Init) in neither list.
    qCSpawnable* CreateUnpooled();
    // Stores the size and adjusts the pool.
    void SetPoolSize(u32 size);
    // Creates objects up to the pool size or, when trimming, destroys free ones down to it.
    void AdjustPool();
    // A spawnable of these settings goes from the free list to the end of the in-use list; back
    // to the end of the free list, then the pool adjusts (the object may be destroyed there).
    void TakeFromPool(qCSpawnable* spawnable);
    void ReturnToPool(qCSpawnable* spawnable);

    qCGameObject* GetOwner() const { return m_pOwner; }
    u32 GetPoolSize() const { return m_uPoolSize; }
    bool GetTrimPool() const { return m_bTrimPool; }
    void SetTrimPool(bool trim) { m_bTrimPool = trim; }
    ReleaseListeners& GetReleaseListeners() { return m_oReleaseListeners; }
    const qCSpawnable::PoolList& GetFreeList() const { return m_oFreeList; }
    const qCSpawnable::PoolList& GetInUseList() const { return m_oInUseList; }

protected:
    qCGameObject* m_pOwner = nullptr;
    u32 m_uPoolSize = 0;
    bool m_bTrimPool = true;
    ReleaseListeners m_oReleaseListeners;

    // The first two steps of Release: despawn what is in use, destroy the free objects. Derived
    // destructors run it while the spawnables may still reach their derived settings.
    void ReleasePool();

private:
    friend class qCSpawnable;
    qCSpawnable* _CreatePooled();
    void _DestroyPooled(qCSpawnable* spawnable);

    qCSpawnable::PoolList m_oFreeList;
    qCSpawnable::PoolList m_oInUseList;
};

/*
 * Pools spawnable objects per settings object, so that spawning can reuse an initialised instance.
 * GetSpawnable offers a free object or makes one, OnSpawn moves it to the in-use list, and
 * OnDespawn returns it to the free list, where the pool may be trimmed. Each spawnable also
 * listens for the release of its settings, which forces it to despawn through its spawner. That
 * link is cut from whichever side dies first.
 */
#include "entity/Spawnable.h"

#include "entity/SpawnData.h"
#include "entity/Spawner.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillSpawnableSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Spawnable Settings"_qs);
    metaClass->SetVersion(1, 0);
}

qIGameScene* OwnerScene(const qCGameObject* owner)
{
    return owner ? owner->GetScene() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCSpawnable, qCNullClass, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCSpawnableSettings, qISerializable, MetaClassOption_NoCopy, &FillSpawnableSettings)

// ---------------------------------------------------------------------------------------------
// qCSpawnable

qCSpawnable::qCSpawnable(qCSpawnableSettings* settings)
{
    SetSpawnableSettings(settings);
}

qCSpawnable::~qCSpawnable()
{
    SetSpawnableSettings(nullptr);
}

void qCSpawnable::SetSpawnableSettings(qCSpawnableSettings* settings)
{
    if (settings == m_pSettings)
        return;
    // The delegate is rebuilt from the same function and object as when it was connected, which is
    // how its entry is found. Without this step the old settings would keep calling this object.
    if (m_pSettings)
        m_pSettings->m_oReleaseListeners.Remove(
            qCSpawnableSettings::ReleaseListeners::Delegate::FromFunction<&qCSpawnable::_ForcedDespawn>(this));
    m_pSettings = settings;
    if (m_pSettings)
        m_pSettings->m_oReleaseListeners.ConnectFunction<&qCSpawnable::_ForcedDespawn>(this);
}

void qCSpawnable::_ForcedDespawn(qCSpawnable* self, qCSpawnableSettings*)
{
    self->RequestDespawn(true);
}

void qCSpawnable::RequestDespawn(bool immediate)
{
    if (m_pSpawner)
        m_pSpawner->RequestDespawn(this, immediate);
}

void qCSpawnable::OnSpawn(const qCSpawnData&)
{
    if (m_pSettings)
        m_pSettings->TakeFromPool(this);
}

void qCSpawnable::OnDespawn()
{
    // Trimming may delete this object inside the call, so nothing may touch its members
    // afterwards.
    if (m_pSettings)
        m_pSettings->ReturnToPool(this);
}

// ---------------------------------------------------------------------------------------------
// qCSpawnableSettings

qCSpawnableSettings::~qCSpawnableSettings()
{
    ReleasePool();
    // Objects made outside the pool may outlive the settings: they must not reach back.
    while (!m_oReleaseListeners.IsEmpty())
    {
        // ReleasePool has destroyed the pooled objects, whose destructors disconnected them. The
        // cast holds only while every listener on this list is a spawnable. Nulling m_pSettings
        // makes the later destructor skip the dead settings.
        auto* spawnable = static_cast<qCSpawnable*>(m_oReleaseListeners[0].m_pObject);
        m_oReleaseListeners.Remove(m_oReleaseListeners[0]);
        spawnable->m_pSettings = nullptr;
    }
}

void qCSpawnableSettings::SetOwner(qCGameObject* owner)
{
    m_pOwner = owner;
    SetRelayTarget(owner);
}

qCSpawnData* qCSpawnableSettings::CreateSpawnData()
{
    return new qCSpawnData();
}

qCSpawnable* qCSpawnableSettings::CreateSpawnable()
{
    return new qCSpawnable(this);
}

qCSpawnable* qCSpawnableSettings::_CreatePooled()
{
    qCSpawnable* spawnable = CreateUnpooled();
    if (spawnable)
        m_oFreeList.Append(spawnable);
    return spawnable;
}

void qCSpawnableSettings::_DestroyPooled(qCSpawnable* spawnable)
{
    spawnable->Uninit();
    // Unlinked before deletion so that no pool list keeps a pointer to freed memory.
    qCSpawnable::PoolList::Unlink(spawnable);
    delete spawnable;
}

qCSpawnable* qCSpawnableSettings::CreateUnpooled()
{
    qCSpawnable* spawnable = CreateSpawnable();
    if (!spawnable)
        return nullptr;
    // The scene is set before Init, so Init can already use it; without an owner it is null.
    spawnable->SetScene(OwnerScene(m_pOwner));
    spawnable->Init();
    return spawnable;
}

qCSpawnable* qCSpawnableSettings::GetSpawnable()
{
    // The object stays in the free list until OnSpawn takes it: two calls with no spawn between
    // them return the same one.
    if (!m_oFreeList.IsEmpty())
        return m_oFreeList.GetFirst();
    return _CreatePooled();
}

void qCSpawnableSettings::TakeFromPool(qCSpawnable* spawnable)
{
    // Nothing here unlinks the object from the free list: that is left to Append. An object from
    // CreateUnpooled also enters the pool this way once it is spawned.
    m_oInUseList.Append(spawnable);
}

void qCSpawnableSettings::ReturnToPool(qCSpawnable* spawnable)
{
    m_oFreeList.Append(spawnable);
    AdjustPool();
}

void qCSpawnableSettings::SetPoolSize(u32 size)
{
    m_uPoolSize = size;
    AdjustPool();
}

void qCSpawnableSettings::AdjustPool()
{
    const u32 free = m_oFreeList.GetCount();
    const u32 target = m_uPoolSize;
    const u32 total = free + m_oInUseList.GetCount();
    // Objects in use count towards the size. With size 4, three free and three in use, two free
    // ones are destroyed; with one free and five in use, only that one goes, and the rest is
    // trimmed as objects return.
    if (total < target)
    {
        // Stops at the first failed creation, leaving the pool below its size.
        for (u32 i = total; i < target; ++i)
            if (!_CreatePooled())
                return;
        return;
    }
    if (!m_bTrimPool || total == target)
        return;
    // The most recently freed objects go first; objects in use stay.
    for (u32 n = std::min(total - target, free); n > 0; --n)
        _DestroyPooled(m_oFreeList.GetLast());
}

void qCSpawnableSettings::ReleasePool()
{
    // Each despawn may destroy the object (pool over size): read the next one first.
    for (qCSpawnable* spawnable = m_oInUseList.GetFirst(); spawnable != m_oInUseList.GetEnd();)
    {
        qCSpawnable* next = qCSpawnable::PoolList::Next(spawnable);
        if (spawnable->GetSpawner())
            spawnable->RequestDespawn(true);
        else
            // Spawned by hand, without a spawner: despawned here so the pool can destroy it.
            spawnable->OnDespawn();
        spawnable = next;
    }
    // Despawned objects have landed in the free list by now, so this loop destroys them along with
    // those that were idle.
    while (!m_oFreeList.IsEmpty())
        _DestroyPooled(m_oFreeList.GetFirst());
}

void qCSpawnableSettings::Release()
{
    // The pool goes first, and its objects disconnect as they are destroyed, so the call below
    // reaches only spawnables that were outside it.
    ReleasePool();
    m_oReleaseListeners.Invoke(this);
}

// The reusable description that spawnable objects (entities) are made from: owned by a game object
// in a scene, it relays game-object pointer look-ups to that object and keeps the wanted pool size.
#pragma once

#include "kernel/containers/Delegate.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"

class qCGameObject;
class qCSpawnable;

class qCSpawnableSettings : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCSpawnableSettings, 0x0C3A5FB0u)

public:
    using ReleaseListeners = qCDelegateList<void(qCSpawnableSettings*)>;

    qCSpawnableSettings() = default;
    qCSpawnableSettings(const qCSpawnableSettings&) = delete;
    qCSpawnableSettings& operator=(const qCSpawnableSettings&) = delete;

    // Stores the owner; pointers inside resolve through it from now on.
    virtual void SetOwner(qCGameObject* owner);
    virtual void OnOwnerEnterScene() {}
    // Gives up what the settings made, then tells the release listeners.
    virtual void Release();
    // A new spawnable of these settings; null when none can be made here.
    virtual qCSpawnable* CreateSpawnable() { return nullptr; }

    qCGameObject* GetOwner() const { return m_pOwner; }
    void SetPoolSize(u32 size) { m_uPoolSize = size; }
    u32 GetPoolSize() const { return m_uPoolSize; }
    ReleaseListeners& GetReleaseListeners() { return m_oReleaseListeners; }

protected:
    qCGameObject* m_pOwner = nullptr;
    u32 m_uPoolSize = 0;
    bool m_bTrimPool = true;
    ReleaseListeners m_oReleaseListeners;
};

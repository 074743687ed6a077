// The entity spawner component, as far as other components use it: the listeners told of every
// entity it spawns and the entities it spawned that are alive. Spawning itself comes with the
// spawner's own settings (entity settings, locators, impulse).
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntEntitySpawnerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEntitySpawnerSettings, 0x0FF3B3ABu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    // The spawner's own fields are not kept yet: storing or reading them fails with a message
    // rather than writing or reading a short form.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntEntitySpawner : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEntitySpawner, 0x0FF3B3A8u)

public:
    using SpawnedListener = qCTDelegate<void(qCEntity*)>;

    qCEntityCpntEntitySpawner() = default;
    qCEntityCpntEntitySpawner(const qCEntityCpntEntitySpawner&) = delete;

    // Tracks entity and calls every spawned listener with it, in order; listeners must not leave
    // the list during the call.
    void NotifySpawned(qCEntity* entity);

    // Listeners append their pair and remove it again (first equal pair).
    qCTVector<qSDelegate> m_vSpawnedListeners;
    // In spawn order.
    qCTVector<qCEntity*> m_vpSpawnedEntities;
};

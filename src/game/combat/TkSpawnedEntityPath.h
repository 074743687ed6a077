// The base of the paths that drive the one entity a spawner spawns (the Morvask, the beast): it
// follows the spawner's spawns and forgets the entity as it leaves its scene.
#pragma once

#include "entity/EntityCpnt.h"

class qCEntity;
class qCEntitySpawnerGo;

class qCTkSpawnedEntityPath : public qIEntityCpnt
{
public:
    qCTkSpawnedEntityPath() = default;
    // A copy drives nobody.
    qCTkSpawnedEntityPath(const qCTkSpawnedEntityPath& other) : qIEntityCpnt(other) {}
    ~qCTkSpawnedEntityPath() override { Forget(); }

    void UnbindPersistentData() override;

    // The spawner's current entity is taken.
    virtual void OnSpawnerSpawned(qCEntitySpawnerGo* spawner);
    // The entity is forgotten.
    virtual void ReleaseEntity(qCEntity* entity);
    // The entity becomes the driven one at once (null is ignored).
    void TakeEntity(qCEntity* entity);
    qCEntity* GetDriven() const { return m_pDriven; }

protected:
    // Listens to the spawner (none: nothing), taking its entity at once when it has one.
    void Watch(qCEntitySpawnerGo* spawner);
    void Forget();
    // After an entity was taken, or with null after it was released.
    virtual void OnDrivenChanged() {}

    qCEntity* m_pDriven = nullptr;

private:
    qCEntitySpawnerGo* m_pSpawner = nullptr;
};

// The base of the paths that drive the one entity a spawner spawns (the Morvask, the beast): it
// follows the spawner's spawns and forgets the entity as it leaves its scene.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"

class qCEntity;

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

// What the settings of those paths share: the points they own, whether the path loops, its speed,
// and the spawner of the entity it drives, resolved with the settings' resources.
template <class TPoint>
class qTTkSpawnedEntityPathSettings : public qIEntityCpntSettings
{
public:
    qTTkSpawnedEntityPathSettings() = default;
    qTTkSpawnedEntityPathSettings(const qTTkSpawnedEntityPathSettings&) = delete;
    qTTkSpawnedEntityPathSettings& operator=(const qTTkSpawnedEntityPathSettings&) = delete;
    ~qTTkSpawnedEntityPathSettings() override { ClearPoints(); }

    void LoadResources(qCEntitySettings* owner) override
    {
        qIEntityCpntSettings::LoadResources(owner);
        m_oSpawner.Get(GoPtrReason_Other);
    }
    void Reresolve() override { m_oSpawner._Reresolve(); }
    void UnloadResources() override
    {
        m_oSpawner.Unresolve();
        qIEntityCpntSettings::UnloadResources();
    }
    // Nothing to check for these classes.
    void ClearPoints()
    {
        for (TPoint* point : m_vpPoints)
            delete point;
        m_vpPoints.Clear();
    }

    qCTVector<TPoint*> m_vpPoints;
    bool m_bLoop = false;
    f32 m_fSpeed = 10.0f;
    qCTGoPtr<qCEntitySpawnerGo> m_oSpawner{this, 3};
};

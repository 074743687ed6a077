// Entity components that ask the scene's physics world for the closest hit on a ray: the
// collision raycast casts between two locators and publishes the hit; the entity move raycast
// casts along each move of its entity and stops it in front of what it hits.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "game_framework/physics/PhysicFlags.h"

class qIPhysicWorld;

class qCEntityCpntCollisionRaycastSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionRaycastSettings, 0x129E6951u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntCollisionRaycastSettings();
    // The two locators, the filter, the picker.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntity3dLocatorSettings m_oStart;
    qCEntity3dLocatorSettings m_oEnd;
    qCPhysicFilter m_oFilter{-1, 0, 0};
    qCEntityCpntPicker m_oOnHit{this};
};

class qCEntityCpntCollisionRaycast : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionRaycast, 0x129E6954u)

public:
    static constexpr i32 kStepPriority = 50;
    static constexpr u32 kHitPositionValueId = 0x0FD28686u;
    static constexpr u32 kHitNormalValueId = 0x0FD28688u;
    static constexpr u32 kHitValueId = 0x0FD28685u;

    qCEntityCpntCollisionRaycast() = default;
    qCEntityCpntCollisionRaycast(const qCEntityCpntCollisionRaycast& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // One cast and its publication.
    void Cast();

    qCEntityValueListeners m_vHitPositionListeners;
    qCEntityValueListeners m_vHitNormalListeners;
    qCEntityValueListeners m_vHitListeners;

private:
    qCEntity3dLocator m_oStart;
    qCEntity3dLocator m_oEnd;
    qIEntityCpnt* m_pOnHit = nullptr;
    bool m_bStepRegistered = false;
};

class qCEntityCpntCollisionEntityRaycastSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCollisionEntityRaycastSettings, 0x10EB6B98u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    // Minimum move, back-off (1.2), filter, picker (1.1), height offset (1.3).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fMinimumMove = 0.0f;
    f32 m_fBackOff = 0.0f;
    qCPhysicFilter m_oFilter{-1, 0, 0};
    qCEntityCpntPicker m_oOnHit{this};
    f32 m_fHeightOffset = 0.0f;
};

class qCEntityCpntCollisionEntityRaycast : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCollisionEntityRaycast, 0x10EB6C9Bu)

public:
    qCEntityCpntCollisionEntityRaycast() = default;
    qCEntityCpntCollisionEntityRaycast(const qCEntityCpntCollisionEntityRaycast& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // A move of the entity from previous to next: a hit on the way puts it back in front of it.
    // Stops the move in front of what the ray hits, correcting next for the later listeners.
    void _OnEntityMove(const qCVec3& previous, qCVec3& next);

private:
    qIEntityCpnt* m_pOnHit = nullptr;
};

// The closest hit from start to end: true with the fraction and normal when something was hit.
bool qCastClosestRay(qIPhysicWorld* world, const qCPhysicFilter& filter, const qCVec3& start, const qCVec3& end,
                     f32& fraction, qCVec3& normal);

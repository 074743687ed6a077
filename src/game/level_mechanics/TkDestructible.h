// The destructible: an interactible destroyed at once by a contact of its type when the touching
// entity is in a move it lets through (a splash jump of a chosen level, a sprint) or is the
// companion. The destruction is kept in its persistent data and published as a bool; the object's
// other components break it. After a load or respawn the saved flag is published again.
#pragma once

#include "entity/EntityCpntPersistentData.h"
#include "game/level_mechanics/TkInteractible.h"

class qCTkEntityCpntDestructibleSettings : public qCTkEntityCpntInteractibleSettings
{
    Q_META_CLASS(qCTkEntityCpntDestructibleSettings, 0x1507A181u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntDestructibleSettings() { m_bKeepsPersistentData = true; }
    // Always switches the persistent-data flag on: every destructible keeps a record.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    bool GetDefaultKeepsPersistentData() const override { return true; }

    bool m_bSplashJump1 = false;
    bool m_bSplashJump2 = false;
    bool m_bSprint = false;
    bool m_bSplashJump0 = false;
    bool m_bSplashJump3 = false;
};

class qCTkEntityCpntDestructiblePersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCTkEntityCpntDestructiblePersistentData, 0x1507A182u)

public:
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;

    bool m_bDestroyed = false;
};

class qCTkEntityCpntDestructible : public qCTkEntityCpntInteractible
{
    Q_META_CLASS(qCTkEntityCpntDestructible, 0x1507A183u)

public:
    static constexpr u32 kDestroyedValueId = 0x1507A18Cu;

    qCTkEntityCpntDestructible() = default;
    qCTkEntityCpntDestructible(const qCTkEntityCpntDestructible& other) : qCTkEntityCpntInteractible(other) {}

    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The filter first (it marks the destruction even inside the delay), then the delay test.
    bool OnInteract(qITkInteractor& interactor) override;
    // Whether the entity's current moves (or its being the companion) let it through.
    bool LetsThrough(const qCEntity& entity) const;
    bool IsDestroyed() const;

private:
    qCEntityValueListeners m_oDestroyedListeners;
};

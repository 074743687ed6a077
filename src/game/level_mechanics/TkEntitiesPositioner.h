// The entities positioner: on each activation, teleports the current entity of each listed
// spawner onto its entry's target object. Moving the player's character records the
// cutscene teleport in the world state.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "meta/GoPtr.h"

class qCTkEntityPositioner : public qISerializable, public qCGoPtrOwnerGoRelay
{
    Q_META_CLASS(qCTkEntityPositioner, 0x1556D101u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityPositioner() = default;
    qCTkEntityPositioner(const qCTkEntityPositioner&) = delete;
    qCTkEntityPositioner& operator=(const qCTkEntityPositioner&) = delete;
    bool Serialize(qISerializer& s) override { return m_oSpawnerGo.Serialize(s) && m_oTarget.Serialize(s); }

    qCTGoPtr<qCEntitySpawnerGo> m_oSpawnerGo{this, 3};
    qCTGoPtr<qCGameObject> m_oTarget{this, 3};
};

class qCTkEntityCpntEntitiesPositionerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntEntitiesPositionerSettings, 0x1556D102u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntEntitiesPositionerSettings() = default;
    ~qCTkEntityCpntEntitiesPositionerSettings() override;
    // The entries, from 1.1.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The entries answer to the same object.
    void SetRelayGo(qCGameObject* object) override;
    // Takes ownership.
    qCTkEntityPositioner& AddEntry(const qCTStringRef<qChar>& spawner, const qCTStringRef<qChar>& target);

    qCTVector<qCTkEntityPositioner*> m_vpPositioners;
};

class qCTkEntityCpntEntitiesPositioner : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntEntitiesPositioner, 0x1556D103u)

public:
    qCTkEntityCpntEntitiesPositioner() = default;
    qCTkEntityCpntEntitiesPositioner(const qCTkEntityCpntEntitiesPositioner& other) : qIEntityCpnt(other) {}

    // Positions every entry whose spawner holds an entity now.
    void OnActivate() override;
};

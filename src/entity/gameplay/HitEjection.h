// The hit ejection computer: listens to entity spawner components of its entity and throws each
// newly spawned entity out of a locator's origin, with a speed along the locator's axis that fades
// away from the axis line and a speed away from the origin that fades with the distance. The
// velocity goes once to the spawned entity's impulse listeners.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"

class qCEntityCpntHitEjectionSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntHitEjectionSettings, 0x12215DF6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntHitEjectionSettings();
    ~qCEntityCpntHitEjectionSettings() override;

    // Positional; minor 0 had an older locator and a float (both dropped), no radial speed and no
    // spawner list.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // Takes a spawner picker (owned).
    void AddSpawnerPicker(qCEntityCpntPicker* picker);

    // Origin and axis (the z axis) of the ejection.
    qCEntity3dLocatorSettings m_oLocator;
    // Speeds and falloff radius; not in the value-picker list: these settings load them.
    qCEntityCpntValuePicker m_oAxialSpeedValuePicker;
    qCEntityCpntValuePicker m_oRadialSpeedValuePicker;
    qCEntityCpntValuePicker m_oRadiusValuePicker;
    f32 m_fSpeedScale = 1.0f;
    // The entity spawner components listened to (owned).
    qCTVector<qCEntityCpntPicker*> m_vpSpawnerCpnts;

private:
    void SetUpSpawnerPickers();
};

class qCEntityCpntHitEjection : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntHitEjection, 0x12215DFAu)

public:
    qCEntityCpntHitEjection() = default;
    // The copy is unbound: a bound locator sits in its entity's lists.
    qCEntityCpntHitEjection(const qCEntityCpntHitEjection& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // A spawner's spawned listener.
    void _OnEntitySpawned(qCEntity* spawned);
    // The velocity an entity at position is thrown with; false when nothing is thrown.
    bool ComputeEjection(const qCVec3& position, qCVec3& velocity, qCVec3& origin) const;

private:
    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oAxialSpeed;
    qCEntityCpntValuePickerRt m_oRadialSpeed;
    qCEntityCpntValuePickerRt m_oRadius;
    // One slot per settings picker; null where nothing was picked.
    qCTVector<qIEntityCpnt*> m_vpSpawners;
};

// A mortar enemy lobs shells at a point: the attack asks the entity's spawner for a shell, drops
// the aimed point onto the ground and hands the shell its arc; the shell flies two parabola
// halves meeting at the apex, probing its path, and activates its impact component on a hit or
// when the flight time is over.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "maths/Vector.h"

class qCEntity;
class qCEntityCpntEntitySpawner;

class qCTkEntityCpntMortarAttackSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntMortarAttackSettings, 0x142B9FE0u)

public:
    qCTkEntityCpntMortarAttackSettings();
    qCTkEntityCpntMortarAttackSettings(const qCTkEntityCpntMortarAttackSettings&) = delete;
    qCTkEntityCpntMortarAttackSettings& operator=(const qCTkEntityCpntMortarAttackSettings&) = delete;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetBoolQuery() const override { return true; }
    // Nothing to check for this class.

    qCEntityCpntPicker m_oSpawnerCpnt{this};
    qCEntityCpntValuePicker m_oTargetPositionValuePicker{this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true};
    qCTEntityCpntValuePicker<f32> m_oFlightTimeValuePicker{this, 3.0f};
    qCTEntityCpntValuePicker<f32> m_oArcHeightValuePicker{this, 5.0f};
};

class qCTkEntityCpntMortarAttack : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntMortarAttack, 0x142B9FDFu)

public:
    qCTkEntityCpntMortarAttack() = default;
    qCTkEntityCpntMortarAttack(const qCTkEntityCpntMortarAttack& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Fires one shell.
    void OnActivate() override;

private:
    void _Launch(qCEntity* shell);

    qCEntityCpntEntitySpawner* m_pSpawner = nullptr;
    qCEntityCpntValuePickerRt m_oTargetPosition;
    qCEntityCpntValuePickerRt m_oArcHeight;
    qCEntityCpntValuePickerRt m_oFlightTime;
};

class qCTkEntityCpntMortarProjectileSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntMortarProjectileSettings, 0x142B9FDEu)

public:
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    bool GetBoolQuery() const override { return true; }
    // Nothing to check for this class.

    qCEntityCpntPicker m_oActivateOnImpactCpnt{this};
};

class qCTkEntityCpntMortarProjectile : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntMortarProjectile, 0x142B9FDDu)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr u32 kTargetValueId = 0x0FD28685u;

    qCTkEntityCpntMortarProjectile() = default;
    qCTkEntityCpntMortarProjectile(const qCTkEntityCpntMortarProjectile& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void SetStart(const qCVec3& start) { m_v3Start = start; }
    // Stores the end and publishes it.
    void SetTarget(const qCVec3& end);
    void SetApexHeight(f32 height) { m_fApexHeight = height; }
    void SetFlightTime(f32 time) { m_fFlightTime = time; }
    // The point of the arc at fraction d of the flight.
    qCVec3 ArcPoint(f32 d) const;
    // One flight step of dt seconds.
    void Fly(f32 dt);

    const qCVec3& GetStart() const { return m_v3Start; }
    const qCVec3& GetEnd() const { return m_v3End; }
    f32 GetApexHeight() const { return m_fApexHeight; }
    f32 GetFlightTime() const { return m_fFlightTime; }
    f32 GetElapsed() const { return m_fElapsed; }

private:
    qIEntityCpnt* m_pImpactCpnt = nullptr;
    qCVec3 m_v3Start{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3End{0.0f, 0.0f, 0.0f};
    f32 m_fApexHeight = 0.0f;
    f32 m_fFlightTime = 0.0f;
    f32 m_fElapsed = 0.0f;
    qCEntityValueListeners m_vTargetListeners;
    bool m_bStepping = false;
};

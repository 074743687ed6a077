// The non-player character controller as the patrol paths drive it: three output values (speed,
// target position, target direction) that the entity's movement components follow. The body,
// state machines, character type and gravity hold of the full villager controller come later.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"
#include "maths/Vector.h"

class qCTkEntityCpntPnjControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPnjControllerSettings, 0x7F140101u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntPnjController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPnjController, 0x7F140102u)

public:
    static constexpr u32 kSpeedValueId = 0x13C9F76Eu;
    static constexpr u32 kTargetPositionValueId = 0x13C9F76Fu;
    static constexpr u32 kTargetDirectionValueId = 0x13C9F770u;

    qCTkEntityCpntPnjController() = default;
    qCTkEntityCpntPnjController(const qCTkEntityCpntPnjController& other) : qIEntityCpnt(other) {}

    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Speed 5 is published (not stored), the entity's position as target and its facing as direction.
    void OnActivate() override;

    // Stores the speed and publishes it.
    void SetSpeed(f32 speed);
    // Published only: nothing keeps the position.
    void SetTargetPosition(const qCVec3& position);
    // Stores and publishes (x, 0, z).
    void SetTargetDirection(const qCVec3& direction);

    f32 GetSpeed() const { return m_fSpeed; }
    const qCVec3& GetTargetDirection() const { return m_v3TargetDirection; }

    // The local z axis of the rotation (x, y, z, w).
    static qCVec3 Facing(const qCQuaternion& rotation);

private:
    qCEntityValueListeners m_vSpeedListeners;
    qCEntityValueListeners m_vTargetPositionListeners;
    qCEntityValueListeners m_vTargetDirectionListeners;
    qCVec3 m_v3TargetDirection{0.0f, 0.0f, 0.0f};
    f32 m_fSpeed = 0.0f;
};

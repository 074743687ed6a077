// The villager controller: a base controller (the body of its character type, the camera fade)
// with a character type the manager may change, the main and top-body state machines that interest
// points play their animations on, three output values (speed, target position, target direction)
// that the entity's movement components follow, a turn measure, and a hold count that keeps the
// character physic's gravity off while the villager stands on a spot or has no ground below.
#pragma once

#include "entity/EntityValue.h"
#include "game/player/TkCharacterController.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntPnjControllerSettings : public qCTkEntityCpntBaseControllerSettings
{
    Q_META_CLASS(qCTkEntityCpntPnjControllerSettings, 0x7F140101u)

public:
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntPnjControllerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Empty: the entity's first enhanced state machine.
    qCEntityCpntPicker m_oMainStateMachine{this};
    // Empty: none.
    qCEntityCpntPicker m_oTopBodyStateMachine{this};
};

class qCTkEntityCpntPnjController : public qCTkEntityCpntBaseController
{
    Q_META_CLASS(qCTkEntityCpntPnjController, 0x7F140102u)

public:
    static constexpr u32 kSpeedValueId = 0x13C9F76Eu;
    static constexpr u32 kTargetPositionValueId = 0x13C9F76Fu;
    static constexpr u32 kTargetDirectionValueId = 0x13C9F770u;
    // Turning faster than this (radians per second) counts as turning.
    static constexpr f32 kTurningSpeed = 0.3926991f;

    qCTkEntityCpntPnjController() = default;
    qCTkEntityCpntPnjController(const qCTkEntityCpntPnjController& other) : qCTkEntityCpntBaseController(other) {}
    ~qCTkEntityCpntPnjController() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Spawns the body, joins the scene's villagers, publishes speed 5 (not stored), the entity's
    // position as target and its facing as direction.
    void OnActivate() override;
    void OnDeactivate() override;

    qCEntityCpntEnhancedStateMachine* GetMainStateMachine() const override { return m_pMainStateMachine; }
    qCEntityCpntEnhancedStateMachine* GetSecondStateMachine() const override { return m_pTopBodyStateMachine; }
    u32 GetCharacterType() const override { return m_eCurrentCharacterType; }
    bool IsTurning() const override;

    // Stores the speed and publishes it.
    void SetSpeed(f32 speed);
    // Published only: nothing keeps the position.
    void SetTargetPosition(const qCVec3& position);
    // Stores and publishes (x, 0, z).
    void SetTargetDirection(const qCVec3& direction);
    // A new type replaces the body at once; without a body it is only stored.
    void SetCharacterType(u32 type);
    // One reason less (release) or more to keep gravity off.
    void ChangeHold(bool release);
    void OnPnjTeleported(qCEntity* entity);

    f32 GetSpeed() const { return m_fSpeed; }
    const qCVec3& GetTargetDirection() const { return m_v3TargetDirection; }
    i32 GetHoldCount() const { return m_iHoldCount; }
    f32 GetAngularSpeed() const { return m_fAngularSpeed; }
    qCTkEntityCpntCharacterPhysic* GetCharacterPhysic() const { return m_pCharacterPhysic; }

    // The local z axis of the rotation (x, y, z, w).
    static qCVec3 Facing(const qCQuaternion& rotation);

private:
    void UpdateGravity();
    void LeaveTeleports();

    qCEntityCpntEnhancedStateMachine* m_pMainStateMachine = nullptr;
    qCEntityCpntEnhancedStateMachine* m_pTopBodyStateMachine = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pCharacterPhysic = nullptr;
    qCEntityValueListeners m_vSpeedListeners;
    qCEntityValueListeners m_vTargetPositionListeners;
    qCEntityValueListeners m_vTargetDirectionListeners;
    qCVec3 m_v3TargetDirection{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    f32 m_fSpeed = 0.0f;
    u32 m_eCurrentCharacterType = 14;
    i32 m_iHoldCount = 0;
    bool m_bGrounded = true;
    bool m_bTeleportJoined = false;
    bool m_bListed = false;
    qCQuaternion m_qLastRotation{0.0f, 0.0f, 0.0f, 1.0f};
    f32 m_fAngularSpeed = 0.0f;
};

// The Morvask: his controller relays a move direction and speed as entity values and holds two
// action components; his patrol path walks the entity one spawner spawns from point to point,
// firing an action at the points marked for one. The controller and its listeners do the walking.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/EntityValue.h"
#include "game/combat/TkSpawnedEntityPath.h"
#include "kernel/containers/Vector.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"

class qCEntity;

class qCTkEntityCpntMorvaskControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntMorvaskControllerSettings, 0x15289FA5u)

public:
    qCTkEntityCpntMorvaskControllerSettings() = default;
    qCTkEntityCpntMorvaskControllerSettings(const qCTkEntityCpntMorvaskControllerSettings&) = delete;
    qCTkEntityCpntMorvaskControllerSettings& operator=(const qCTkEntityCpntMorvaskControllerSettings&) = delete;

    // The second action's picker is stored first.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    // Nothing to check for this class.

    qCEntityCpntPicker m_oFirstActionCpnt{this};
    qCEntityCpntPicker m_oSecondActionCpnt{this};
};

class qCTkEntityCpntMorvaskController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntMorvaskController, 0x15287C9Eu)

public:
    static constexpr u32 kDirectionValueId = 0x132F6449u;
    static constexpr u32 kSpeedValueId = 0x132F644Au;

    qCTkEntityCpntMorvaskController() = default;
    qCTkEntityCpntMorvaskController(const qCTkEntityCpntMorvaskController& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Both published values back to zero.
    void OnActivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    void SetMoveDirection(const qCVec3& direction);
    void SetMoveSpeed(f32 speed);
    // Activation requests to the picked action components (nothing when unresolved).
    void ActivateFirstAction();
    void ActivateSecondAction();

    qIEntityCpnt* GetFirstAction() const { return m_pFirstAction; }
    qIEntityCpnt* GetSecondAction() const { return m_pSecondAction; }

private:
    qIEntityCpnt* m_pFirstAction = nullptr;
    qIEntityCpnt* m_pSecondAction = nullptr;
    qCEntityValueListeners m_vDirectionListeners;
    qCEntityValueListeners m_vSpeedListeners;
};

class qCTkMvkPathPoint : public qISerializable
{
    Q_META_CLASS(qCTkMvkPathPoint, 0x15188744u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // Rotation, position, then both action flags (minor 1), nameless.
    bool Serialize(qISerializer& s) override;

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bFirstAction = false;
    bool m_bSecondAction = false;
};

class qCTkEntityCpntMorvaskPatrolPathSettings : public qTTkSpawnedEntityPathSettings<qCTkMvkPathPoint>
{
    Q_META_CLASS(qCTkEntityCpntMorvaskPatrolPathSettings, 0x15188746u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_uStartPoint = 0;
};

class qCTkEntityCpntMorvaskPatrolPath : public qCTkSpawnedEntityPath
{
    Q_META_CLASS(qCTkEntityCpntMorvaskPatrolPath, 0x15188745u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntMorvaskPatrolPath() = default;
    qCTkEntityCpntMorvaskPatrolPath(const qCTkEntityCpntMorvaskPatrolPath& other) : qCTkSpawnedEntityPath(other) {}

    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    u32 GetCurrentIndex() const { return m_uCurrentIndex; }
    const qCVec3& GetTarget() const { return m_v3Target; }
    qCEntity* GetMorvask() const { return m_pDriven; }
    qCTkEntityCpntMorvaskController* GetController() const { return m_pController; }

protected:
    // The controller: the Morvask's first one, or null.
    void OnDrivenChanged() override;

private:
    const qCTkEntityCpntMorvaskPatrolPathSettings* GetPathSettings() const
    {
        return static_cast<const qCTkEntityCpntMorvaskPatrolPathSettings*>(m_pSettings);
    }

    u32 m_uCurrentIndex = 0;
    bool m_bForward = true;
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
    qCTkEntityCpntMorvaskController* m_pController = nullptr;
};

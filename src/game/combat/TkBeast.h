// The beast: its controller keeps one of two linked components active (waiting or moving) and
// relays its speed; its patrol path places the beast itself every step, waiting at a point until
// the player or the companion comes near (or a wait runs out), rising, travelling the segment with
// a smooth wobble, settling onto the next point and waiting again.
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

class qCTkEntityCpntBeastControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntBeastControllerSettings, 0x155031BAu)

public:
    qCTkEntityCpntBeastControllerSettings() = default;
    qCTkEntityCpntBeastControllerSettings(const qCTkEntityCpntBeastControllerSettings&) = delete;
    qCTkEntityCpntBeastControllerSettings& operator=(const qCTkEntityCpntBeastControllerSettings&) = delete;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    // Nothing to check for this class.

    qCEntityCpntPicker m_oFirstStateCpnt{this};
    qCEntityCpntPicker m_oSecondStateCpnt{this};
};

class qCTkEntityCpntBeastController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntBeastController, 0x155031BBu)

public:
    static constexpr u32 kSpeedValueId = 0x155031B9u;

    qCTkEntityCpntBeastController() = default;
    qCTkEntityCpntBeastController(const qCTkEntityCpntBeastController& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Starts in the first state and publishes a zero vector as the speed.
    void OnActivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // Each switches only when leaving the other state; the flag is set in every case.
    void EnterFirstState();
    void EnterSecondState();
    void SetSpeed(f32 speed);
    bool IsInFirstState() const { return m_bInFirstState; }

private:
    qIEntityCpnt* m_pFirstLink = nullptr;
    qIEntityCpnt* m_pSecondLink = nullptr;
    bool m_bInFirstState = false;
    qCEntityValueListeners m_vSpeedListeners;
};

class qCTkBeastPathPoint : public qISerializable
{
    Q_META_CLASS(qCTkBeastPathPoint, 0x1549813Eu)

public:
    // Rotation, then position, nameless.
    bool Serialize(qISerializer& s) override;

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
};

class qCTkEntityCpntBeastPatrolPathSettings : public qTTkSpawnedEntityPathSettings<qCTkBeastPathPoint>
{
    Q_META_CLASS(qCTkEntityCpntBeastPatrolPathSettings, 0x15498141u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCVec2 m_v2NoiseAmplitude{1.0f, 1.0f};
    f32 m_fNoiseFrequency = 1.0f;
    f32 m_fHeight = 2.0f;
    f32 m_fTurnSpeed = 3.0f;
    bool m_bFaceMovement = false;
    f32 m_fFleeDistance = 6.0f;
    bool m_bUseWaitTime = false;
    f32 m_fWaitTime = 12.0f;
    bool m_bLeaveAtLastPoint = false;
    f32 m_fEaseDistance = 1.0f;
    bool m_bBlendHeightAtPoints = false;
};

class qCTkEntityCpntBeastPatrolPath : public qCTkSpawnedEntityPath
{
    Q_META_CLASS(qCTkEntityCpntBeastPatrolPath, 0x15498140u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    enum EState : u32
    {
        State_Waiting = 0,
        State_Rising = 1,
        State_Settling = 2,
        State_Travelling = 3,
    };

    qCTkEntityCpntBeastPatrolPath() = default;
    qCTkEntityCpntBeastPatrolPath(const qCTkEntityCpntBeastPatrolPath& other) : qCTkSpawnedEntityPath(other) {}

    void BindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The wobble at distance s along the path, in the segment's frame.
    qCVec3 Noise(f32 s) const;
    // The point at parameter t of the segment from point i to the next; up receives the path's up.
    qCVec3 PathPosition(u32 i, f32 t, qCVec3& up) const;
    // The movement step for dt seconds.
    void Move(f32 dt);

    EState GetState() const { return m_eState; }
    u32 GetCurrentIndex() const { return m_uCurrentIndex; }
    u32 GetPreviousIndex() const { return m_uPreviousIndex; }
    f32 GetParameter() const { return m_fParameter; }
    f32 GetWaitTime() const { return m_fWaitTime; }
    qCEntity* GetBeast() const { return m_pDriven; }

protected:
    // A new beast is placed at the first point; its controller is its first one, or null.
    void OnDrivenChanged() override;

private:
    const qCTkEntityCpntBeastPatrolPathSettings* GetPathSettings() const
    {
        return static_cast<const qCTkEntityCpntBeastPatrolPathSettings*>(m_pSettings);
    }
    bool ShouldLeave(const qCVec3& point) const;
    void Leave();

    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    EState m_eState = State_Waiting;
    u32 m_uPointCount = 0;
    u32 m_uCurrentIndex = 0;
    u32 m_uPreviousIndex = 0;
    bool m_bForward = true;
    f32 m_fParameter = 0.0f;
    f32 m_fWaitTime = 0.0f;
    qCTkEntityCpntBeastController* m_pController = nullptr;
};

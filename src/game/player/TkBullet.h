// The bullet: the short-lived projectile the weapon spawns. It flies along its spawn orientation
// at a randomised speed, loses speed through damping, drifts vertically, changes size along a
// curve over its randomised life and asks to go when that life ends. It publishes its size.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/ControlPoint.h"

class qCTkEntityCpntBulletSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntBulletSettings, 0x137A7BAAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntBulletSettings();
    // Data of 0 (when the class derived from the interactor settings) holds the interactor's
    // members first, read and dropped.
    bool Serialize(qISerializer& s) override;
    // Files of 0 record the interactor settings between this class and the settings base.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 0; }

    f32 m_fLifeMin = 4.0f;
    f32 m_fLifeMax = 5.0f;
    f32 m_fSpeedMin = 5.0f;
    f32 m_fSpeedMax = 6.0f;
    f32 m_fDamping = 1.5f;
    f32 m_fVerticalAcceleration = 1.0f;
    qCControlPointCurve m_oSizeCurve;
    qCControlPointCurve m_oMotionCurve;
    bool m_bDampVertical = false;
};

class qCTkEntityCpntBullet : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntBullet, 0x137A7BABu)

public:
    static constexpr u32 kSizeValueId = 0x1365B435u;
    static constexpr i32 kPostUpdatePriority = 950;
    // (r mod 1000) * 0.001 * (max - min) + min, r from the engine's generator.
    static f32 RandomInRange(f32 min, f32 max);

    qCTkEntityCpntBullet() = default;
    qCTkEntityCpntBullet(const qCTkEntityCpntBullet&) = default;

    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    virtual f32 GetSize() const { return m_fSize; }
    virtual void AddVelocity(const qCVec3& v) { m_v3Velocity = m_v3Velocity + v; }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    void SetVelocity(const qCVec3& v) { m_v3Velocity = v; }
    f32 GetTotalLife() const { return m_fTotalLife; }
    f32 GetRemainingLife() const { return m_fRemainingLife; }

private:
    const qCTkEntityCpntBulletSettings* GetBulletSettings() const
    {
        return static_cast<const qCTkEntityCpntBulletSettings*>(m_pSettings);
    }

    f32 m_fTotalLife = 0.0f;
    f32 m_fRemainingLife = 0.0f;
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    f32 m_fSize = 1.0f;
    qCEntityValueListeners m_vSizeListeners;
};

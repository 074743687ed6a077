// Hit points: a current and a maximum number of hit points fed by the hits a linked hittable
// accepts, with death, published ratio, rounded numbers and "current/maximum" text, kept across
// saves and respawns as a ratio in the component's persistent data.
#pragma once

#include "entity/gameplay/BasicDamage.h"
#include "entity/EntityCpntPersistentData.h"
#include "meta/EnumMetaClass.h"

class qCEntityCpntHittable;

// What a new maximum does to the current hit points.
struct qSEntityCpntHitPointChangeMaxBhv
{
    enum EType : u32
    {
        FixRatio = 0,
        FixHitPoint = 1,
        // Also what any unknown stored value does.
        FillHitPoint = 2,
    };
};
Q_META_ENUM(qSEntityCpntHitPointChangeMaxBhv::EType, 0x124A07D3u)

class qCEntityCpntHitPointPersistentData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(qCEntityCpntHitPointPersistentData, 0x0FDFFBF6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    using ResetCallback = qCTDelegate<void()>;

    qCEntityCpntHitPointPersistentData() = default;
    // A copy has no reset callback.
    qCEntityCpntHitPointPersistentData(const qCEntityCpntHitPointPersistentData& other);

    // The base, the ratio, then the use-initial flag; older files hold hit points and a maximum.
    bool Serialize(qISerializer& s) override;
    void CopyFrom(const qCEntityCpntPersistentData& other) override;
    // The ratio, then the use-initial flag as one byte.
    void GetPayload(u8 (&out)[kPayloadSize]) const override;

    // Refills the bound component to its maximum; nothing without one.
    void Sc_ResetHitPoint();

    bool m_bUseInitialHitPoint = false;
    f32 m_fRatio = 1.0f;
    ResetCallback m_pResetCallback; // not stored
};

class qCEntityCpntHitPointSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntHitPointSettings, 0x0FDFFBF3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCEntityCpntHitPointSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 700; }
    qCEntityCpntPersistentData* CreatePersistentData() const override;
    void FillPersistentData(qCEntityCpntPersistentData& data) const override;

    // Restricted to hittables.
    qCEntityCpntPicker m_oHittableCpnt{this};
    qCEntityCpntPicker m_oActivateOnDeadCpnt{this};
    qCEntityCpntPicker m_oActivateOnDamageCpnt{this};
    qCEntityCpntPicker m_oActivateOnHealCpnt{this};
    // Both value pickers are registered: their defaults' resources follow the settings'.
    qCTEntityCpntValuePicker<f32> m_oMaxHitPointValuePicker{this, 100.0f};
    qSEntityCpntHitPointChangeMaxBhv::EType m_eChangeMaxBhv = qSEntityCpntHitPointChangeMaxBhv::FixRatio;
    // Used at the first activation when greater than 0.
    qCTEntityCpntValuePicker<f32> m_oInitialHitPointValuePicker{this, 0.0f};
};

class qCEntityCpntHitPoint : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntHitPoint, 0x0FDFFBF9u)

public:
    static constexpr u32 kRatioValueId = 0x0FDFE0E1u;
    static constexpr u32 kShownHitPointsValueId = 0x0FDFE0E2u;
    static constexpr u32 kShownMaxValueId = 0x0FDFE0E3u;
    static constexpr u32 kTextValueId = 0x0FDFE0E4u;
    static constexpr u32 kDamageTakenValueId = 0x117F4494u;
    static constexpr u32 kHealReceivedValueId = 0x117F449Eu;

    using HitPointSignal = qCDelegateList<void(qCEntityCpntHitPoint*)>;

    qCEntityCpntHitPoint() = default;
    qCEntityCpntHitPoint(const qCEntityCpntHitPoint& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The base binding, then both values at 0 so that the next activation restores the stored ratio.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // The hittable's hit listener: damage or heal by the damage's amount, then the feedback.
    virtual void OnHit(const qSEntityHitEvent& event);
    virtual void Refill();
    virtual void SetMaxHitPoints(f32 maxHitPoints);
    // The one place the hit points change; publishes every time.
    virtual void SetHitPoints(f32 hitPoints);

    // The hit points actually removed / restored.
    f32 ApplyDamage(f32 amount);
    f32 Heal(f32 amount);

    f32 GetHitPoints() const { return m_fHitPoints; }
    f32 GetMaxHitPoints() const { return m_fMaxHitPoints; }
    // Bound to persistent data of this class: only then is the ratio kept.
    bool HasHitPointPersistentData() const;
    qCEntityCpntHittable* GetHittable() const { return m_pHittable; }

    // The maximum rounded (a fraction of exactly .5 rounds down) and the hit points rounded up,
    // never above that maximum.
    static i32 ShownMaxHitPoints(f32 maxHitPoints);
    static f32 ShownHitPoints(f32 hitPoints, f32 maxHitPoints);

    HitPointSignal m_oOnHitPointChanged;
    HitPointSignal m_oOnDeath;

protected:
    const qCEntityCpntHitPointSettings* GetHitPointSettings() const
    {
        return static_cast<const qCEntityCpntHitPointSettings*>(m_pSettings);
    }
    qCEntityCpntHitPointPersistentData* GetHitPointData() const;
    void _OnMaxValueChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oMaxHitPointValue;
    qCEntityCpntValuePickerRt m_oInitialHitPointValue;
    f32 m_fHitPoints = 0.0f;
    f32 m_fMaxHitPoints = 0.0f;
    qCEntityCpntHittable* m_pHittable = nullptr;
    qIEntityCpnt* m_pOnDeadCpnt = nullptr;
    qIEntityCpnt* m_pOnDamageCpnt = nullptr;
    qIEntityCpnt* m_pOnHealCpnt = nullptr;
    qCEntityValueListeners m_vRatioListeners;
    qCEntityValueListeners m_vShownHitPointsListeners;
    qCEntityValueListeners m_vShownMaxListeners;
    qCEntityValueListeners m_vTextListeners;
    qCEntityValueListeners m_vDamageTakenListeners;
    qCEntityValueListeners m_vHealReceivedListeners;
};

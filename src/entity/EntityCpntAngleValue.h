// The angle value component: while active, turns an angle (radians, kept in [0, 2 pi)) at a picked
// angular speed every frame and publishes the angle, its sine and cosine, and both remapped to 0..1.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntAngleValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntAngleValueSettings, 0x134F7878u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, then the initial-angle and speed pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Runs in the unscaled phase instead of the pre-update phase; not stored.
    bool m_bUnscaled = false;
    qCTEntityCpntValuePicker<f32> m_oInitialAngle{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oSpeed{this, 3.1415927f};
};

class qCEntityCpntAngleValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntAngleValue, 0x134F7877u)

public:
    static constexpr u32 kAngleId = 0x0FD2825Au;
    static constexpr u32 kSineId = 0x0FD28264u;
    static constexpr u32 kCosineId = 0x0FD2826Eu;
    static constexpr u32 kSineRatioId = 0x0FD28278u;
    static constexpr u32 kCosineRatioId = 0x0FD28282u;
    static constexpr i32 kPreUpdatePriority = 900;
    static constexpr i32 kUnscaledPriority = 2000;

    qCEntityCpntAngleValue() = default;
    // A copy keeps the configuration and its listeners; its pickers listen to nothing.
    qCEntityCpntAngleValue(const qCEntityCpntAngleValue&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PreUpdate(const qSTime& time) override { Step(time.m_fElapsed); }
    void UnscaledUpdate(const qSTime& time) override { Step(time.m_fElapsed); }
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Starts from the initial angle, unwrapped, and publishes it.
    void OnActivate() override;
    void OnDeactivate() override;

    void Step(f32 dt);
    f32 GetAngle() const { return m_fAngle; }

    qCEntityValueListeners m_vAngleListeners;
    qCEntityValueListeners m_vSineListeners;
    qCEntityValueListeners m_vCosineListeners;
    qCEntityValueListeners m_vSineRatioListeners;
    qCEntityValueListeners m_vCosineRatioListeners;

private:
    void Publish() const;

    f32 m_fAngle = 0.0f;
    qCEntityCpntValuePickerRt m_oInitialAngle;
    qCEntityCpntValuePickerRt m_oSpeed;
};

// angle + speed * dt brought into [0, 2 pi).
f32 AdvanceAngle(f32 angle, f32 speed, f32 dt);

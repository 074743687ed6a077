// Components that change how fast time runs: the entity time freeze fades its own entity's time
// factor toward a target while active and back to 1 afterwards; the time scale holds a scene
// time-scale modifier for a while of unscaled time, ramps it back to 1 and drops it.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityModifier.h"

class qCEntityCpntEntityTimeFreezeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntEntityTimeFreezeSettings, 0x11088110u)

public:
    // The base, then the three floats.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fTargetScale = 0.2f;
    // Seconds per unit of factor change; 0 or less switches at once.
    f32 m_fFadeInTime = 0.5f;
    f32 m_fFadeOutTime = 0.5f;
};

class qCEntityCpntEntityTimeFreeze : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntEntityTimeFreeze, 0x11088111u)

public:
    static constexpr i32 kPreUpdatePriority = 1100;

    qCEntityCpntEntityTimeFreeze() = default;
    qCEntityCpntEntityTimeFreeze(const qCEntityCpntEntityTimeFreeze&) = default;

    // Both only join the phase: the phase decides the direction from the active flag.
    void OnActivate() override;
    void OnDeactivate() override;
    // Works on the raw frame time: the factor it writes must not slow its own fade.
    void PreUpdate(const qSTime& time) override;
    // Leaves the phase and gives the entity its normal time back at once.
    void UnbindPersistentData() override;

    f32 GetCurrentScale() const { return m_fCurrentScale; }

private:
    void JoinPhase();

    f32 m_fCurrentScale = 1.0f;
};

class qCEntityCpntTimeScaleSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTimeScaleSettings, 0x10821894u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The base; files of minor 0 and 1 keep the auto-deactivate flag here; scale (from minor 1),
    // hold, ramp.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fScale = 0.2f;
    // Seconds of unscaled time.
    f32 m_fHoldTime = 0.2f;
    f32 m_fRampTime = 0.2f;
};

class qCEntityCpntTimeScale : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTimeScale, 0x10821890u)

public:
    static constexpr i32 kUnscaledPriority = 1000;

    qCEntityCpntTimeScale() = default;
    // A copy holds its own modifier and is in no holder.
    qCEntityCpntTimeScale(const qCEntityCpntTimeScale& other);

    // Starts (or restarts) the hold; the effect outlives the deactivation.
    void OnActivate() override;
    void UnscaledUpdate(const qSTime& time) override;
    void Uninit() override;

    const qCEntityFloatModifier& GetModifier() const { return m_oScaleModifier; }

private:
    void Finish();

    f32 m_fStartTime = 0.0f;
    qCEntityFloatModifier m_oScaleModifier{0.0f};
};

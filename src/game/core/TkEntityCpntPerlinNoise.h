// A smoothly wandering float: one-dimensional lattice noise of the scene time, cosine-blended
// between lattice points, scaled and offset by the settings, published every pre-update for level
// data to wire into lights, wobbles and flickers.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"

class qCTkEntityCpntPerlinNoiseSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPerlinNoiseSettings, 0x144C2921u)

public:
    // The base settings, then base, amplitude, frequency and phase as floats.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fBase = 0.5f;
    f32 m_fAmplitude = 0.5f;
    f32 m_fFrequency = 0.5f;
    f32 m_fPhase = 50.0f;
};

class qCTkEntityCpntPerlinNoise : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPerlinNoise, 0x144C2922u)

public:
    static constexpr u32 kValueId = 0x140FD843u;
    static constexpr i32 kPreUpdatePriority = 1000;

    // The value at total scene time t (seconds) for settings.
    static f32 ComputeValue(const qCTkEntityCpntPerlinNoiseSettings& settings, f32 t);

    void OnActivate() override;
    void OnDeactivate() override;
    void PreUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    bool IsRegistered() const { return m_bRegistered; }

private:
    qCEntityValueListeners m_vValueListeners;
    bool m_bRegistered = false;
};

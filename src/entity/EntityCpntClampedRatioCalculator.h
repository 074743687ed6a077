// The clamped ratio calculator: where a value lies between a minimum (0) and a maximum (1),
// clamped to [0, 1], recomputed at activation and whenever an input changes while active.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

// (value - min) / (max - min) clamped to [0, 1] (NaN stays NaN); false when the bounds are equal,
// which leaves no ratio to give.
bool ComputeClampedRatio(f32 min, f32 max, f32 value, f32& ratio);

class qCEntityCpntClampedRatioCalculatorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntClampedRatioCalculatorSettings, 0x14A77F6Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The base, then the minimum, maximum and value pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<f32> m_oMin{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oMax{this, 0.0f};
    qCTEntityCpntValuePicker<f32> m_oValue{this, 0.0f};
};

class qCEntityCpntClampedRatioCalculator : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntClampedRatioCalculator, 0x14A77F6Du)

public:
    static constexpr u32 kRatioId = 0x14A7816Fu;

    qCEntityCpntClampedRatioCalculator() = default;
    // A copy keeps the configuration and its listeners; its pickers listen to nothing.
    qCEntityCpntClampedRatioCalculator(const qCEntityCpntClampedRatioCalculator&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Equal bounds publish nothing: listeners keep the last ratio.
    void Recompute();

    qCEntityValueListeners m_vRatioListeners;

private:
    void _OnInputChanged(const qCEntityValueUnion& value);

    qCEntityCpntValuePickerRt m_oMin;
    qCEntityCpntValuePickerRt m_oMax;
    qCEntityCpntValuePickerRt m_oValue;
};

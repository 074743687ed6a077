// The float performance-profile constant value: publishes, at each activation, the float that its
// settings hold for the performance profile the program runs under.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntFloatPerformanceProfileConstantValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFloatPerformanceProfileConstantValueSettings, 0x14F39A3Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The base, then the per-profile value as an embedded object.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCFloatPerformanceProfileValue m_oValue;
};

class qCEntityCpntFloatPerformanceProfileConstantValue : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFloatPerformanceProfileConstantValue, 0x14F39A3Eu)

public:
    static constexpr u32 kValueId = 0x0FD2C964u;

    qCEntityCpntFloatPerformanceProfileConstantValue() = default;
    qCEntityCpntFloatPerformanceProfileConstantValue(const qCEntityCpntFloatPerformanceProfileConstantValue&) = default;

    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;

private:
    qCEntityValueListeners m_vListeners;
};

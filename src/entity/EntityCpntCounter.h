// The counter component: counts named events of its entity between 0 and a picked maximum,
// activating a component at either end, and publishes the count, the maximum, the filling ratio
// and a "count/maximum" text.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCGameNamedEvent;

class qCEntityCpntCounterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCounterSettings, 0x1163B2A3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCEntityCpntCounterSettings();

    // The base, loop, start value (1.2), the former u32 maximum (1.0 only), on-maximum, on-zero
    // (1.2), maximum (1.1), the two event names (1.2).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }

    qCEntityCpntValuePicker m_oStartValue;
    qCEntityCpntValuePicker m_oMaximum;
    bool m_bLoop = false;
    qCEntityCpntPicker m_oOnMaximum;
    qCEntityCpntPicker m_oOnZero;
    qCTString<qChar> m_sIncrementEvent;
    qCTString<qChar> m_sDecrementEvent;
};

class qCEntityCpntCounter : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCounter, 0x1163B2A4u)

public:
    static constexpr u32 kCountValueId = 0x1163B1E9u;
    static constexpr u32 kMaximumValueId = 0x11ED9B6Eu;
    static constexpr u32 kRatioValueId = 0x11ED9B70u;
    static constexpr u32 kTextValueId = 0x11ED9B72u;

    qCEntityCpntCounter() = default;
    qCEntityCpntCounter(const qCEntityCpntCounter&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    i32 GetCount() const { return m_iCount; }
    i32 GetMaximum() const { return m_oMaximum.GetValue().GetInt(); }

    void _OnNamedEvent(const qCGameNamedEvent& event);
    void _OnMaximumChanged(const qCEntityValueUnion& value);

private:
    const qCEntityCpntCounterSettings* GetCounterSettings() const;
    void PublishValues();

    i32 m_iCount = 0;
    qCEntityCpntValuePickerRt m_oMaximum;
    qCEntityCpntValuePickerRt m_oStartValue;
    qCEntityValueListeners m_vCountListeners;
    qCEntityValueListeners m_vMaximumListeners;
    qCEntityValueListeners m_vRatioListeners;
    qCEntityValueListeners m_vTextListeners;
    qIEntityCpnt* m_pOnMaximum = nullptr;
    qIEntityCpnt* m_pOnZero = nullptr;
};

// The gauge UI component: one or two float values written as they are into the fills of a linear
// and a circular gauge of the entity's screen, which hide when full or empty if told to.
#pragma once

#include "ui/entity_ui/EntityCpntGameUi.h"

class qCUIGauge;
class qCUICircularGauge;

class qCEntityCpntGaugeUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntGaugeUiSettings, 266406524u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntGaugeUiSettings();

    // Data below 1.4 holds, in place of the window base, the component base, the window name and
    // the game UI picker.
    bool Serialize(qISerializer& s) override;
    // The window UI base's rule, then files from before that base (AdoptWindowUiBase).
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The second value's default only while it is used.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oValue;
    bool m_bVisibleWhenFull = true;
    qCEntityCpntValuePicker m_oSecondValue;
    bool m_bVisibleWhenEmpty = true;
    bool m_bUseSecondValue = false;

private:
    bool m_bSecondLoaded = false;
};

class qCEntityCpntGaugeUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntGaugeUi, 266406521u)

public:
    qCEntityCpntGaugeUi() = default;
    qCEntityCpntGaugeUi(const qCEntityCpntGaugeUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Fills the bound gauges; while active, shows or hides them by the deciding value.
    void UpdateGauges(f32 value, f32 second);

    const qCEntityCpntGaugeUiSettings* GetGaugeSettings() const
    {
        return static_cast<const qCEntityCpntGaugeUiSettings*>(m_pSettings);
    }
    qCUIGauge* GetGauge() const { return m_pGauge; }
    qCUICircularGauge* GetCircularGauge() const { return m_pCircularGauge; }
    const qCEntityCpntValuePickerRt& GetSecondValue() const { return m_oSecondValue; }

private:
    void OnValue(const qCEntityValueUnion&);

    qCEntityCpntValuePickerRt m_oValue;
    qCEntityCpntValuePickerRt m_oSecondValue;
    qCUIGauge* m_pGauge = nullptr;
    qCUICircularGauge* m_pCircularGauge = nullptr;
};

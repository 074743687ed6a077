// The scroll panel UI component: a float value in [0, 1] is the scroll position of a scroll panel
// of the entity's screen; the content jumps there.
#pragma once

#include "ui/entity_ui/EntityCpntGameUi.h"

class qCUIScrollPanel;

class qCEntityCpntScrollPanelUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntScrollPanelUiSettings, 312365793u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntScrollPanelUiSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    bool m_bUseScroll = false;
    qCEntityCpntValuePicker m_oScroll;
};

class qCEntityCpntScrollPanelUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntScrollPanelUi, 312365796u)

public:
    qCEntityCpntScrollPanelUi() = default;
    qCEntityCpntScrollPanelUi(const qCEntityCpntScrollPanelUi& other) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Clamped to [0, 1]; nothing without a panel.
    void SetScroll(const qCEntityValueUnion& value);
    qCUIScrollPanel* GetScrollPanel() const { return m_pScrollPanel; }

private:
    qCEntityCpntValuePickerRt m_oScroll;
    qCUIScrollPanel* m_pScrollPanel = nullptr;
};

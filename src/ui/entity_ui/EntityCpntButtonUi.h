// The button UI component: a game button of the entity's screen turned into entity logic. Its state
// goes out as five Bool values and drives up to five linked components, its activation activates
// one more and fires a signal; entity values enable it and set its title and text colour.
#pragma once

#include "ui/elements/GameButton.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

class qCEntityCpntButtonUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntButtonUiSettings, 0x11D9F9CDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    // The six component pickers in the order of the component's table.
    enum ECpnt : u32
    {
        Cpnt_Activated,
        Cpnt_Hovered,
        Cpnt_Pressed,
        Cpnt_Active,
        Cpnt_Enabled,
        Cpnt_Disabled,
        Cpnt_Count
    };

    qCEntityCpntButtonUiSettings();

    // After the whole window base; each picker from the minor version that brought it.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    const qCEntityCpntPicker& GetCpntPicker(u32 which) const;

    bool m_bOverrideTitle = false;
    qCEntityCpntValuePicker m_oTitle;
    bool m_bOverrideTitleColor = false;
    qCEntityCpntValuePicker m_oTitleColor;
    qCEntityCpntPicker m_oActivatedCpnt;
    qCEntityCpntPicker m_oHoveredCpnt;
    qCEntityCpntPicker m_oPressedCpnt;
    qCEntityCpntPicker m_oEnabledCpnt;
    qCEntityCpntPicker m_oActiveCpnt;
    qCEntityCpntPicker m_oDisabledCpnt;
    qCEntityCpntValuePicker m_oEnabled;
};

class qCEntityCpntButtonUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntButtonUi, 0x11D9F9CEu)

public:
    static constexpr u32 kHoveredValueId = 299498566u;
    static constexpr u32 kPressedValueId = 299498567u;
    static constexpr u32 kActiveValueId = 310465198u;
    static constexpr u32 kEnabledValueId = 299498568u;
    static constexpr u32 kDisabledValueId = 299498569u;

    using ButtonSignal = qCDelegateList<void(qCUIGameButton*)>;

    qCEntityCpntButtonUi() = default;
    // A copy takes the links, pickers and listeners but joins none of the button's lists.
    qCEntityCpntButtonUi(const qCEntityCpntButtonUi& other)
        : qCEntityCpntWindowUi(other), m_oActivatedSignal(other.m_oActivatedSignal),
          m_oStateChangedSignal(other.m_oStateChangedSignal), m_oTitle(other.m_oTitle),
          m_oTitleColor(other.m_oTitleColor), m_oEnabled(other.m_oEnabled),
          m_oHoveredListeners(other.m_oHoveredListeners), m_oPressedListeners(other.m_oPressedListeners),
          m_oActiveListeners(other.m_oActiveListeners),
          m_oEnabledListeners(other.m_oEnabledListeners), m_oDisabledListeners(other.m_oDisabledListeners),
          m_pButton(other.m_pButton)
    {
        for (u32 i = 0; i < qCEntityCpntButtonUiSettings::Cpnt_Count; ++i)
            m_apCpnts[i] = other.m_apCpnts[i];
    }
    // Leaves the button's lists when it goes while active.
    ~qCEntityCpntButtonUi() override;

    // The window part, then the game button of the settings' name (or the first one) below the
    // game UI root, the three pickers and the six components.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Only while active.
    void Press();
    void SetEnabled(bool enabled);

    // The five state values and activation requests, then the state-changed signal.
    void PublishState(qCUIGameButton* button);
    // The activated signal, then the Activated component's activation request.
    void OnButtonActivated(const qCUIGameButton::SEvent& event);

    const qCEntityCpntButtonUiSettings* GetButtonSettings() const
    {
        return static_cast<const qCEntityCpntButtonUiSettings*>(m_pSettings);
    }
    qCUIGameButton* GetButton() const { return m_pButton; }
    qIEntityCpnt* GetPickedCpnt(u32 which) const
    {
        return which < qCEntityCpntButtonUiSettings::Cpnt_Count ? m_apCpnts[which] : nullptr;
    }

    ButtonSignal m_oActivatedSignal;
    ButtonSignal m_oStateChangedSignal;

private:
    void OnEnabledValue(const qCEntityValueUnion& value) { SetEnabled(value.GetBool()); }
    void OnTitleValue(const qCEntityValueUnion& value);
    void OnTitleColorValue(const qCEntityValueUnion& value);
    void LeaveButton();

    qCEntityCpntValuePickerRt m_oTitle;
    qCEntityCpntValuePickerRt m_oTitleColor;
    qCEntityCpntValuePickerRt m_oEnabled;
    qCEntityValueListeners m_oHoveredListeners;
    qCEntityValueListeners m_oPressedListeners;
    qCEntityValueListeners m_oActiveListeners;
    qCEntityValueListeners m_oEnabledListeners;
    qCEntityValueListeners m_oDisabledListeners;
    qIEntityCpnt* m_apCpnts[qCEntityCpntButtonUiSettings::Cpnt_Count] = {};
    qCUIGameButton* m_pButton = nullptr;
    // The button whose lists hold this component's listeners; null when none.
    qCUIGameButton* m_pListened = nullptr;
};

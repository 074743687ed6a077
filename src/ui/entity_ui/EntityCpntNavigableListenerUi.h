// The navigable listener UI component: listens to the nearest navigable at or above its window and
// turns its enabled, hover, focus and validate notifications into Bool values, component
// activations and calls for program code.
#pragma once

#include "ui/elements/Navigation.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

class qCEntityCpntNavigableListenerUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntNavigableListenerUiSettings, 311178986u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntNavigableListenerUiSettings();

    // After the whole window base, the four pickers.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oEnabledCpnt;
    qCEntityCpntPicker m_oHoverCpnt;
    qCEntityCpntPicker m_oFocusCpnt;
    qCEntityCpntPicker m_oValidateCpnt;
};

class qCEntityCpntNavigableListenerUi : public qCEntityCpntWindowUi, public qINavigableListener
{
    Q_META_CLASS(qCEntityCpntNavigableListenerUi, 311178976u)

public:
    static constexpr u32 kEnabledValueId = 311179027u;
    static constexpr u32 kDisabledValueId = 311179028u;
    static constexpr u32 kHoveredValueId = 311179029u;
    static constexpr u32 kFocusedValueId = 311179030u;

    using StateDelegates = qCDelegateList<void(qCEntityCpntNavigableListenerUi*, bool)>;
    using ValidateDelegates = qCDelegateList<void(qCEntityCpntNavigableListenerUi*)>;

    qCEntityCpntNavigableListenerUi() = default;
    // The window base and the four targets; the copy listens to no navigable, and no picker or
    // program code listens to it yet.
    qCEntityCpntNavigableListenerUi(const qCEntityCpntNavigableListenerUi& other);
    ~qCEntityCpntNavigableListenerUi() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Attached from here to unbinding: notifications count whether the component is active or not.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Pushes the navigable's focus (by code) and its enabled state.
    void OnActivate() override;

    void OnEnabledChanged(bool enabled) override;
    void OnHoverChanged(bool hovered) override;
    void OnFocusChanged(bool focused, bool byCode) override;
    void OnValidate() override;

    // To the first navigable at or above the bound window; detached when there is none.
    void Attach();
    void Detach();

    qIEntityCpnt* GetTarget(u32 which) const { return which < 4 ? m_apTargets[which] : nullptr; }

    StateDelegates m_oHoverDelegates;
    StateDelegates m_oFocusDelegates;
    ValidateDelegates m_oValidateDelegates;

private:
    enum ETarget : u32
    {
        Target_Enabled,
        Target_Hover,
        Target_Focus,
        Target_Validate,
    };

    // The bound window's refresh: it may hang under another navigable now.
    void OnWindowRefreshed(qCUIWindow*) { Attach(); }

    // The window whose refresh list holds the re-attach handler.
    qCUIWindow* m_pRefreshedWindow = nullptr;
    qCEntityValueListeners m_oEnabledListeners;
    qCEntityValueListeners m_oDisabledListeners;
    qCEntityValueListeners m_oHoveredListeners;
    qCEntityValueListeners m_oFocusedListeners;
    qIEntityCpnt* m_apTargets[4] = {};
};

// The option rows that edit one game-owned value each: an on/off toggle, a ratio with a slider, a
// choice among texts, the display monitor, the display resolution, the language, and a button
// that asks for confirmation before it reports. None of them applies or saves settings.
#pragma once

#include "app/Monitor.h"
#include "kernel/text/Language.h"
#include "ui/LocalText.h"
#include "ui/game_states/OptionsMenuGs.h"

class qCModalSystemMessageGs;
class qCUIScrollBar;

class qCOptionsMenuToggleElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    void Setup(const qCTString<>& title, bool* value, const qCTString<>& onText, const qCTString<>& offText);
    void SetValue(bool value);
    void OnLoaded(qCUIWindow* window) override;
    void OnUnload() override;
    bool CanSelectPrevious() const override;
    bool CanSelectNext() const override;
    void SelectPrevious() override { Flip(); }
    void SelectNext() override { Flip(); }
    void RefreshValue() override;
    void Flip();

    bool* m_pValue = nullptr;
    qCTString<> m_sOnText;
    qCTString<> m_sOffText;
    bool m_bWrap = true;

private:
    void OnMain(const qCUIGameButton::SEvent&) { Flip(); }
};

class qCOptionsMenuRatioElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    // a = v / step: floor(a) x step when a - floor(a) < 0.5, else ceil(a) x step.
    static f32 Snap(f32 value, f32 step);

    void Setup(const qCTString<>& title, f32* value, f32 min, f32 max, f32 step);
    void SetValue(f32 value);
    f32 GetValue() const { return m_pValue ? *m_pValue : 0.0f; }
    void OnLoaded(qCUIWindow* window) override;
    void OnUnload() override;
    bool CanSelectPrevious() const override { return m_pValue && *m_pValue > m_fMin; }
    bool CanSelectNext() const override { return m_pValue && m_fMax > *m_pValue; }
    void SelectPrevious() override;
    void SelectNext() override;
    void RefreshValue() override;
    // The slider moving (not snapped) and the end of its move (snapped).
    void OnSliderMoved(f32 position);
    void OnSliderMoveEnded(f32 position);
    // The shown integer for the value.
    i32 GetShownNumber() const;

    f32* m_pValue = nullptr;
    qCUIScrollBar* m_pSlider = nullptr;
    f32 m_fMin = 0.0f;
    f32 m_fMax = 1.0f;
    f32 m_fStep = 0.05f;
    bool m_bPercent = true;

private:
    qCUIWindow* OnSliderChange(const qSUIChangeEvent& event);
};

class qCOptionsMenuMultiChoiceElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    void Setup(const qCTString<>& title, i32* value, const qCTString<>* choices, u32 count);
    void SetIndex(i32 index);
    void ShowCustom();
    bool CanSelectPrevious() const override;
    bool CanSelectNext() const override;
    void SelectPrevious() override;
    void SelectNext() override;
    void RefreshValue() override;

    i32* m_pValue = nullptr;
    qCTVector<qCTString<>> m_vChoices;
    bool* m_pCustom = nullptr;
    qCTString<> m_sCustomText;
};

class qCOptionsMenuDisplayScreenElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    void Setup(const qCTString<>& title, qCTString<>* value, const qCTString<>& defaultText);
    void SelectFromValue(const qCTString<>& name);
    // The index, or 0 for the default choice.
    i32 GetIndex() const { return m_iIndex < 0 ? 0 : m_iIndex; }
    i32 GetRawIndex() const { return m_iIndex; }
    bool CanSelectPrevious() const override { return m_iIndex >= 0; }
    bool CanSelectNext() const override { return m_iIndex < i32(m_vMonitors.GetCount()) - 1; }
    void SelectPrevious() override;
    void SelectNext() override;
    void RefreshValue() override;

    qCTString<>* m_pValue = nullptr;
    i32 m_iIndex = -1;
    qCTVector<qSMonitorInfo> m_vMonitors;
    qCTString<> m_sDefaultText;

protected:
    virtual void ListMonitors(qCTVector<qSMonitorInfo>& out) { EnumerateMonitors(out); }
};

class qCOptionsMenuDisplayResolutionElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    ~qCOptionsMenuDisplayResolutionElementGameUi() override;

    void Setup(const qCTString<>& title, i32* value, qCOptionsMenuDisplayScreenElementGameUi* screen,
               const qCTString<>& defaultText);
    void SelectFromValue(i32 width, i32 height);
    void OnScreenChanged(qCOptionsMenuElementGameUi*);
    i32 GetIndex() const { return m_iIndex < 0 ? 0 : m_iIndex; }
    i32 GetRawIndex() const { return m_iIndex; }
    // Towards smaller resolutions / towards larger ones and past the largest to the default.
    bool CanSelectPrevious() const override { return m_iIndex < i32(m_vResolutions.GetCount()) - 1; }
    bool CanSelectNext() const override { return m_iIndex >= 0; }
    void SelectPrevious() override;
    void SelectNext() override;
    void RefreshValue() override;

    // Width and height; (0, 0) is the default.
    i32* m_pValue = nullptr;
    i32 m_iIndex = -1;
    qCTVector<qSMonitorInfo> m_vMonitors;
    qCTVector<qSDisplayMode> m_vResolutions;
    qCOptionsMenuDisplayScreenElementGameUi* m_pScreen = nullptr;
    qCTString<> m_sDefaultText;

protected:
    virtual void ListMonitors(qCTVector<qSMonitorInfo>& out) { EnumerateMonitors(out); }
    virtual void ListModes(const qSMonitorInfo& monitor, qCTVector<qSDisplayMode>& out)
    {
        EnumerateDisplayModes(monitor, out);
    }
};

class qCOptionsMenuLanguageElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    // ids: the languages offered (the slot's allowed languages when null).
    void Setup(const qCTString<>& title, u32 unused, u32* value, const qCLocalTextPtr& names,
               const qCTString<>& defaultText, const qCTVector<u32>* ids = nullptr);
    bool CanSelectPrevious() const override { return m_iIndex != 0; }
    bool CanSelectNext() const override { return m_iIndex < i32(m_uCount); }
    void SelectPrevious() override;
    void SelectNext() override;
    // Also calls both listener lists (every refresh notifies).
    void RefreshValue() override;

    qCTString<> m_sSlotName = "GAM";
    qCTString<> m_sDefaultText;
    qCTVector<u32> m_vIds;
    i32 m_iIndex = -1;
    u32* m_pValue = nullptr;
    u32 m_uCount = 0;
    qCLocalTextPtr m_pNames;

private:
    void StoreFromIndex();
};

class qCOptionsMenuConfirmationButtonElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    using ResultListeners = qCDelegateList<void(qCOptionsMenuConfirmationButtonElementGameUi*, bool)>;

    void Setup(const qCTString<>& title, const qCTString<>& confirmationTitle, const qCTString<>& confirmationMessage);
    void OnLoaded(qCUIWindow* window) override;
    void OnUnload() override;
    bool CanSelectPrevious() const override { return false; }
    bool CanSelectNext() const override { return false; }
    void RefreshValue() override {}
    // A two-button message over the menu.
    void AskConfirmation();
    void OnConfirmationResult(qCModalSystemMessageGs* message, bool confirmed);

    qCTString<> m_sConfirmationTitle;
    qCTString<> m_sConfirmationMessage;
    ResultListeners m_dResultListeners;

private:
    void OnMain(const qCUIGameButton::SEvent&) { AskConfirmation(); }
};

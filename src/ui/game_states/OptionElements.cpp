/*
 * Implements the rows of an options menu, each editing a value owned by the caller through a raw
 * pointer that must outlive the row. Setup stores the pointer and the choices, a step or slider
 * move writes the new value through it, and RefreshValue turns it into text and updates the
 * arrows. Steps end in the base class's SelectPrevious or SelectNext, called by qualified name so
 * the override does not call itself. Rows with window handlers attach them in OnLoaded after the
 * base and detach them in OnUnload before it. The confirmation row holds no value and opens a
 * modal message instead.
 */
#include "ui/game_states/OptionElements.h"

#include "kernel/text/Format.h"
#include "ui/game_states/ModalMessageGs.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <cmath>
#include <cstdio>

namespace
{
qCTString<> Number(i64 value)
{
    // The longest i64 takes 20 characters with its sign, plus the terminator, so 24 is enough.
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return qCTString<>(text);
}

bool Differs(f32 a, f32 b)
{
    // NaN counts as different from everything, itself included, so a NaN is never mistaken for an
    // unchanged value.
    return a != b || std::isnan(a) || std::isnan(b);
}
} // namespace

// ---- toggle

void qCOptionsMenuToggleElementGameUi::Setup(const qCTString<>& title, bool* value, const qCTString<>& onText,
                                             const qCTString<>& offText)
{
    m_pValue = value;
    m_sOnText = onText;
    m_sOffText = offText;
    // Wrapping is switched off by each Setup, so a row that should wrap needs the flag set
    // afterwards.
    m_bWrap = false;
    SetTitle(title);
}

void qCOptionsMenuToggleElementGameUi::SetValue(bool value)
{
    if (m_pValue)
        *m_pValue = value;
    // A value set from code is reported through NotifyValue, whereas slider edits in the ratio row
    // go through NotifyChange.
    NotifyValue();
    RefreshValue();
}

void qCOptionsMenuToggleElementGameUi::OnLoaded(qCUIWindow* window)
{
    qCOptionsMenuElementGameUi::OnLoaded(window);
    if (m_pMainButton)
        m_pMainButton->m_dActivated.ConnectMember<&qCOptionsMenuToggleElementGameUi::OnMain>(this);
}

void qCOptionsMenuToggleElementGameUi::OnUnload()
{
    // Detached while the button pointer is still valid, before the base unloads.
    if (m_pMainButton)
        m_pMainButton->m_dActivated.RemoveMember<&qCOptionsMenuToggleElementGameUi::OnMain>(this);
    qCOptionsMenuElementGameUi::OnUnload();
}

bool qCOptionsMenuToggleElementGameUi::CanSelectPrevious() const
{
    // The choices read on, then off, from left to right. Without wrapping the left arrow is open
    // only while the value is off, and the right one only while it is on.
    return m_pLeftButton && (m_bWrap || (m_pValue && !*m_pValue));
}

bool qCOptionsMenuToggleElementGameUi::CanSelectNext() const
{
    return m_pRightButton && (m_bWrap || (m_pValue && *m_pValue));
}

void qCOptionsMenuToggleElementGameUi::Flip()
{
    // With two values a step in either direction is the same flip, so one base call serves both.
    if (m_pValue)
        *m_pValue = !*m_pValue;
    qCOptionsMenuElementGameUi::SelectNext();
}

void qCOptionsMenuToggleElementGameUi::RefreshValue()
{
    // A row without a value shows the off text.
    SetValueText(m_pValue && *m_pValue ? m_sOnText : m_sOffText);
    UpdateArrows();
}

// ---- ratio

f32 qCOptionsMenuRatioElementGameUi::Snap(f32 value, f32 step)
{
    // Rounds to the nearest multiple of step, halves upward: 0.37 with step 0.05 gives 7.4 and so
    // 0.35, while 0.38 gives 7.6 and so 0.40. Multiples count from zero, not from the row's
    // minimum, and step must not be zero.
    const f32 a = value / step;
    const f32 f = std::floor(a);
    return a - f < 0.5f ? f * step : std::ceil(a) * step;
}

void qCOptionsMenuRatioElementGameUi::Setup(const qCTString<>& title, f32* value, f32 min, f32 max, f32 step)
{
    m_pValue = value;
    m_fMin = min;
    m_fMax = max;
    m_fStep = step;
    // Percent is the default after each Setup; a row that shows plain numbers needs it cleared
    // afterwards.
    m_bPercent = true;
    SetTitle(title);
}

void qCOptionsMenuRatioElementGameUi::SetValue(f32 value)
{
    if (m_pValue)
        *m_pValue = value;
    NotifyValue();
    RefreshValue();
}

void qCOptionsMenuRatioElementGameUi::OnLoaded(qCUIWindow* window)
{
    qCOptionsMenuElementGameUi::OnLoaded(window);
    // The slider is optional; without it the row still works by steps.
    m_pSlider = window->FindDescendantOf<qCUIScrollBar>(qCTString<>("VALUE_SCROLLBAR"));
    if (m_pSlider)
        m_pSlider->m_dChange =
            qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&qCOptionsMenuRatioElementGameUi::OnSliderChange>(
                this);
}

void qCOptionsMenuRatioElementGameUi::OnUnload()
{
    if (m_pSlider)
        m_pSlider->m_dChange.Clear();
    m_pSlider = nullptr;
    qCOptionsMenuElementGameUi::OnUnload();
}

qCUIWindow* qCOptionsMenuRatioElementGameUi::OnSliderChange(const qSUIChangeEvent& event)
{
    // A drag reports while the thumb is held, and once more when it is let go.
    if (m_pSlider->m_bDragging)
        OnSliderMoved(m_pSlider->m_fPosition);
    else
        OnSliderMoveEnded(m_pSlider->m_fPosition);
    return event.m_pSender;
}

void qCOptionsMenuRatioElementGameUi::OnSliderMoved(f32 position)
{
    if (!m_pValue)
        return;
    // Position 0 is the minimum and 1 the maximum: a range of 0.5 to 1.5 at position 0.25 gives
    // 0.375 + 0.375 = 0.75. The value is not snapped during a drag, so the position RefreshValue
    // writes back matches the thumb.
    const f32 v = (1.0f - position) * m_fMin + position * m_fMax;
    if (!Differs(v, *m_pValue))
        return;
    *m_pValue = v;
    NotifyChange();
    RefreshValue();
}

void qCOptionsMenuRatioElementGameUi::OnSliderMoveEnded(f32 position)
{
    // Letting go snaps the value to a step, and RefreshValue then moves the thumb onto it. There
    // is no test for an unchanged value, so a release always notifies.
    if (!m_pValue)
        return;
    *m_pValue = Snap((1.0f - position) * m_fMin + position * m_fMax, m_fStep);
    NotifyChange();
    RefreshValue();
}

void qCOptionsMenuRatioElementGameUi::SelectPrevious()
{
    // The value is clamped first and snapped second, so the range ends should be multiples of the
    // step for the result to stay inside them.
    if (m_pValue)
        *m_pValue = Snap(std::max(m_fMin, *m_pValue - m_fStep), m_fStep);
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qCOptionsMenuRatioElementGameUi::SelectNext()
{
    if (m_pValue)
        *m_pValue = Snap(std::min(m_fMax, *m_pValue + m_fStep), m_fStep);
    qCOptionsMenuElementGameUi::SelectNext();
}

i32 qCOptionsMenuRatioElementGameUi::GetShownNumber() const
{
    f32 s = Snap(GetValue(), m_fStep);
    // The product can land just beside a whole number, so the code below rounds instead of
    // truncating: 34.99999 has a fraction above 0.5 and shows as 35.
    if (m_bPercent)
        s *= 100.0f;
    return i32(s - std::trunc(s) > 0.5f ? std::ceil(s) : std::floor(s));
}

void qCOptionsMenuRatioElementGameUi::RefreshValue()
{
    // An empty range would divide by zero, so the thumb is left where it is.
    if (m_pSlider && m_fMax != m_fMin)
        m_pSlider->SetPosition((GetValue() - m_fMin) / (m_fMax - m_fMin));
    qCTString<> text = Number(GetShownNumber());
    if (m_bPercent)
        text.AppendChar('%');
    SetValueText(text);
    UpdateArrows();
}

// ---- multiple choice

void qCOptionsMenuMultiChoiceElementGameUi::Setup(const qCTString<>& title, i32* value, const qCTString<>* choices,
                                                  u32 count)
{
    m_pValue = value;
    m_vChoices.Clear();
    for (u32 i = 0; i < count; ++i)
        m_vChoices.Append(choices[i]);
    // Setup drops the custom state, so a row that offers one has to attach its flag and text after
    // this call.
    m_pCustom = nullptr;
    m_sCustomText.Clear();
    SetTitle(title);
}

void qCOptionsMenuMultiChoiceElementGameUi::SetIndex(i32 index)
{
    // Picking an index ends the custom state, which would otherwise hide the choice in
    // RefreshValue.
    if (m_pCustom)
        *m_pCustom = false;
    if (m_pValue)
        *m_pValue = index;
    NotifyValue();
    RefreshValue();
}

void qCOptionsMenuMultiChoiceElementGameUi::ShowCustom()
{
    // The index is left alone, so the first step out of the custom state returns to the choice
    // held before it.
    if (m_pCustom)
        *m_pCustom = true;
    RefreshValue();
}

bool qCOptionsMenuMultiChoiceElementGameUi::CanSelectPrevious() const
{
    // Both arrows are open in the custom state, because either one leads back to the stored
    // choice.
    if (m_pCustom && *m_pCustom)
        return true;
    return m_pValue && *m_pValue != 0;
}

bool qCOptionsMenuMultiChoiceElementGameUi::CanSelectNext() const
{
    if (m_pCustom && *m_pCustom)
        return true;
    // The count is made signed before subtracting, so an empty list gives -1 and the arrow stays
    // closed. With three choices, index 2 is the last.
    return m_pValue && *m_pValue < i32(m_vChoices.GetCount()) - 1;
}

void qCOptionsMenuMultiChoiceElementGameUi::SelectPrevious()
{
    if (m_pCustom && *m_pCustom)
        *m_pCustom = false;
    else if (m_pValue)
        --*m_pValue;
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qCOptionsMenuMultiChoiceElementGameUi::SelectNext()
{
    // Leaving the custom state uses up the step: with index 1 stored, the row shows choice 1, not
    // 2. Otherwise the index moves without a range check, so CanSelectNext has to hold beforehand.
    if (m_pCustom && *m_pCustom)
        *m_pCustom = false;
    else if (m_pValue)
        ++*m_pValue;
    qCOptionsMenuElementGameUi::SelectNext();
}

void qCOptionsMenuMultiChoiceElementGameUi::RefreshValue()
{
    // An index outside the list writes no text, so the previous text stays.
    if (m_pCustom && *m_pCustom)
        SetValueText(m_sCustomText);
    else if (m_pValue && *m_pValue >= 0 && u32(*m_pValue) < m_vChoices.GetCount())
        SetValueText(m_vChoices[u32(*m_pValue)]);
    UpdateArrows();
}

// ---- display screen

void qCOptionsMenuDisplayScreenElementGameUi::Setup(const qCTString<>& title, qCTString<>* value,
                                                    const qCTString<>& defaultText)
{
    m_pValue = value;
    m_sDefaultText = defaultText;
    m_vMonitors.Clear();
    ListMonitors(m_vMonitors);
    // A copy is passed because SelectFromValue writes to or clears the very string that value
    // points to.
    SelectFromValue(value ? qCTString<>(*value) : qCTString<>());
    SetTitle(title);
}

void qCOptionsMenuDisplayScreenElementGameUi::SelectFromValue(const qCTString<>& name)
{
    // An empty name, or one that no listed monitor has, ends at index -1 with the stored name
    // cleared, which stands for the default. Only a match notifies and refreshes.
    if (!name.IsEmpty())
    {
        for (u32 i = 0; i < m_vMonitors.GetCount(); ++i)
        {
            if (m_vMonitors[i].m_sDeviceName != name)
                continue;
            m_iIndex = i32(i);
            if (m_pValue)
                *m_pValue = name;
            NotifyValue();
            RefreshValue();
            return;
        }
    }
    m_iIndex = -1;
    if (m_pValue)
        m_pValue->Clear();
}

void qCOptionsMenuDisplayScreenElementGameUi::SelectPrevious()
{
    // Stepping back from monitor 0 reaches -1, the default, stored as an empty name. A further
    // step back would leave the valid range.
    --m_iIndex;
    if (m_pValue)
        *m_pValue = m_iIndex >= 0 ? m_vMonitors[u32(m_iIndex)].m_sDeviceName : qCTString<>();
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qCOptionsMenuDisplayScreenElementGameUi::SelectNext()
{
    // From the default at -1 this reaches monitor 0. The entry is read without a range check, so a
    // next monitor must exist.
    ++m_iIndex;
    if (m_pValue)
        *m_pValue = m_vMonitors[u32(m_iIndex)].m_sDeviceName;
    qCOptionsMenuElementGameUi::SelectNext();
}

void qCOptionsMenuDisplayScreenElementGameUi::RefreshValue()
{
    if (m_iIndex < 0 || u32(m_iIndex) >= m_vMonitors.GetCount())
        SetValueText(m_sDefaultText);
    else
    {
        // Monitors are numbered from 1 for the player: index 0 shows as "1:" followed by its
        // description.
        qCTString<> text = Number(m_iIndex + 1);
        text.AppendChar(':');
        text.Append(m_vMonitors[u32(m_iIndex)].m_sDescription);
        SetValueText(text);
    }
    UpdateArrows();
}

// ---- display resolution

qCOptionsMenuDisplayResolutionElementGameUi::~qCOptionsMenuDisplayResolutionElementGameUi()
{
    // The screen row may go first (the menu deletes rows in creation order): nothing is removed then.
    m_pScreen = nullptr;
}

void qCOptionsMenuDisplayResolutionElementGameUi::Setup(const qCTString<>& title, i32* value,
                                                        qCOptionsMenuDisplayScreenElementGameUi* screen,
                                                        const qCTString<>& defaultText)
{
    // The pointer refers to two adjacent integers, width and then height, with 0 and 0 standing
    // for the default.
    m_pValue = value;
    m_sDefaultText = defaultText;
    m_vMonitors.Clear();
    ListMonitors(m_vMonitors);
    m_pScreen = screen;
    // The modes depend on the chosen screen, so the row listens for changes there and builds its
    // list again.
    if (screen)
        screen->m_dChangeListeners.ConnectMember<&qCOptionsMenuDisplayResolutionElementGameUi::OnScreenChanged>(this);
    SelectFromValue(value ? value[0] : 0, value ? value[1] : 0);
    SetTitle(title);
}

void qCOptionsMenuDisplayResolutionElementGameUi::SelectFromValue(i32 width, i32 height)
{
    const i32 screen = m_pScreen ? m_pScreen->GetRawIndex() : -1;
    // With no screen row, or one set to its default, the modes of monitor 0 are listed. The index
    // comes from the screen row but is used in this row's own list, so both lists must have the
    // same order.
    const u32 monitor = screen < 0 ? 0u : u32(screen);
    m_vResolutions.Clear();
    if (monitor < m_vMonitors.GetCount())
        ListModes(m_vMonitors[monitor], m_vResolutions);
    if (width != 0 || height != 0)
    {
        for (u32 i = 0; i < m_vResolutions.GetCount(); ++i)
        {
            // A size chosen on one monitor survives a change of screen if the new monitor offers
            // it; otherwise the row falls back to the default below.
            if (i32(m_vResolutions[i].m_uWidth) != width || i32(m_vResolutions[i].m_uHeight) != height)
                continue;
            m_iIndex = i32(i);
            if (m_pValue)
            {
                m_pValue[0] = width;
                m_pValue[1] = height;
            }
            NotifyValue();
            RefreshValue();
            return;
        }
    }
    m_iIndex = -1;
    if (m_pValue)
        m_pValue[0] = m_pValue[1] = 0;
}

void qCOptionsMenuDisplayResolutionElementGameUi::OnScreenChanged(qCOptionsMenuElementGameUi*)
{
    SelectFromValue(m_pValue ? m_pValue[0] : 0, m_pValue ? m_pValue[1] : 0);
    // SelectFromValue does not refresh when it falls back to the default, so the text is brought
    // up to date here.
    RefreshValue();
}

void qCOptionsMenuDisplayResolutionElementGameUi::SelectPrevious()
{
    // The directions run against the list: previous raises the index and next lowers it to -1, the
    // default. A higher entry must exist before this step.
    ++m_iIndex;
    if (m_pValue)
    {
        m_pValue[0] = i32(m_vResolutions[u32(m_iIndex)].m_uWidth);
        m_pValue[1] = i32(m_vResolutions[u32(m_iIndex)].m_uHeight);
    }
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qCOptionsMenuDisplayResolutionElementGameUi::SelectNext()
{
    --m_iIndex;
    if (m_pValue)
    {
        // Index -1 has no entry to read, so the default is stored as 0 by 0.
        const bool isDefault = m_iIndex < 0;
        m_pValue[0] = isDefault ? 0 : i32(m_vResolutions[u32(m_iIndex)].m_uWidth);
        m_pValue[1] = isDefault ? 0 : i32(m_vResolutions[u32(m_iIndex)].m_uHeight);
    }
    qCOptionsMenuElementGameUi::SelectNext();
}

void qCOptionsMenuDisplayResolutionElementGameUi::RefreshValue()
{
    if (m_iIndex < 0 || u32(m_iIndex) >= m_vResolutions.GetCount())
        SetValueText(m_sDefaultText);
    else
    {
        qCTString<> text = Number(m_vResolutions[u32(m_iIndex)].m_uWidth);
        text.AppendChar('x');
        text.Append(Number(m_vResolutions[u32(m_iIndex)].m_uHeight));
        SetValueText(text);
    }
    UpdateArrows();
}

// ---- language

void qCOptionsMenuLanguageElementGameUi::Setup(const qCTString<>& title, u32, u32* value,
                                               const qCLocalTextPtr& names, const qCTString<>& defaultText,
                                               const qCTVector<u32>* ids)
{
    m_sSlotName = "GAM";
    m_pValue = value;
    m_pNames = names;
    m_sDefaultText = defaultText;
    m_vIds.Clear();
    // A list given by the caller replaces the allowed languages of the slot entirely.
    if (ids)
        m_vIds = *ids;
    else
        GetAllowedLanguages(qCTStringRef<qChar>(m_sSlotName), m_vIds);
    m_uCount = m_vIds.GetCount();
    // The index one past the last language stands for the default. It stays there when there is no
    // value or its language is not in the list.
    m_iIndex = i32(m_uCount);
    for (u32 i = 0; value && i < m_uCount; ++i)
        if (m_vIds[i] == *value)
            m_iIndex = i32(i);
    SetTitle(title);
}

void qCOptionsMenuLanguageElementGameUi::StoreFromIndex()
{
    // The index must lie between 0 and m_uCount, both included; the upper end has no list entry
    // and stores qLanguageNone.
    if (m_pValue)
        *m_pValue = m_iIndex == i32(m_uCount) ? qLanguageNone : m_vIds[u32(m_iIndex)];
}

void qCOptionsMenuLanguageElementGameUi::SelectNext()
{
    // The choices form a ring with the default as its last place: with three languages the index
    // goes 0, 1, 2, 3 and back to 0. An empty list stays on the default.
    m_iIndex = m_iIndex == i32(m_uCount) ? 0 : m_iIndex + 1;
    // Stored before the refresh, because RefreshValue picks its text from the value and not from
    // the index.
    StoreFromIndex();
    RefreshValue();
    qCOptionsMenuElementGameUi::SelectNext();
}

void qCOptionsMenuLanguageElementGameUi::SelectPrevious()
{
    m_iIndex = m_iIndex == 0 ? i32(m_uCount) : m_iIndex - 1;
    StoreFromIndex();
    RefreshValue();
    qCOptionsMenuElementGameUi::SelectPrevious();
}

void qCOptionsMenuLanguageElementGameUi::RefreshValue()
{
    if (m_iIndex > i32(m_uCount) || m_iIndex < 0)
    {
        SetValueText(qCTString<>("# ERROR #"));
        UpdateArrows();
        return;
    }
    const u32 language = m_pValue ? *m_pValue : qLanguageNone;
    if (language == qLanguageNone)
    {
        SetValueText(m_sDefaultText);
        // Puts the index back on the default place in case the value was reset without a step.
        m_iIndex = i32(m_uCount);
    }
    else
    {
        const qCTString<> code(GetLanguageCode(language));
        // The names text is searched by language code. Without a matching sentence the bare code
        // is shown with a marker, so a missing name is visible in the menu.
        const i32 sentence = m_pNames ? m_pNames->FindSentence(code) : -1;
        if (m_pNames && sentence >= 0)
            SetValueText(m_pNames->GetSentence(u32(sentence)));
        else
        {
            qCTString<> text = code;
            text.Append(" *!*"_qs);
            SetValueText(text);
        }
    }
    // A refresh that passes the range check notifies even when no step was made, so listeners must
    // accept repeated calls for the same language.
    NotifyChange();
    UpdateArrows();
}

// ---- confirmation button

void qCOptionsMenuConfirmationButtonElementGameUi::Setup(const qCTString<>& title, const qCTString<>& confirmationTitle,
                                                         const qCTString<>& confirmationMessage)
{
    m_sConfirmationTitle = confirmationTitle;
    m_sConfirmationMessage = confirmationMessage;
    SetTitle(title);
}

void qCOptionsMenuConfirmationButtonElementGameUi::OnLoaded(qCUIWindow* window)
{
    qCOptionsMenuElementGameUi::OnLoaded(window);
    if (m_pMainButton)
    {
        // The row acts through its main button: a row description with arrows must not lock it.
        m_pMainButton->SetLocked(false);
        m_pMainButton->m_dActivated.ConnectMember<&qCOptionsMenuConfirmationButtonElementGameUi::OnMain>(this);
    }
}

void qCOptionsMenuConfirmationButtonElementGameUi::OnUnload()
{
    if (m_pMainButton)
        m_pMainButton->m_dActivated.RemoveMember<&qCOptionsMenuConfirmationButtonElementGameUi::OnMain>(this);
    qCOptionsMenuElementGameUi::OnUnload();
}

void qCOptionsMenuConfirmationButtonElementGameUi::AskConfirmation()
{
    // The message is shown through the menu as its pending child, so a row without a menu cannot
    // ask.
    if (!m_pMenu)
        return;
    auto* message = new qCModalSystemMessageGs();
    message->m_sTitle = m_sConfirmationTitle;
    message->m_sMessage = m_sConfirmationMessage;
    message->m_uKind = qCModalSystemMessageGs::Kind_OkCancel;
    message->m_uResultMode = qCModalSystemMessageGs::Result_OnLeave;
    // The delegate keeps a raw pointer to this row, so the row has to stay alive until the message
    // has left.
    message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<
        &qCOptionsMenuConfirmationButtonElementGameUi::OnConfirmationResult>(this);
    // A message already waiting is replaced, not leaked.
    delete m_pMenu->GetPendingChild();
    m_pMenu->SetPendingChild(message);
}

void qCOptionsMenuConfirmationButtonElementGameUi::OnConfirmationResult(qCModalSystemMessageGs*, bool confirmed)
{
    // Change listeners hear only a confirmation, and hear it first; result listeners hear both
    // answers.
    if (confirmed)
        NotifyChange();
    m_dResultListeners.Invoke(this, confirmed);
}

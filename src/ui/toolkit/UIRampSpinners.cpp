// The float and 2D-vector ramp editors' key value editors: spinners opened as modal windows at
// the pointer, living until they lose the focus.
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIRamp.h"

#include <cstdlib>

namespace
{
constexpr u32 kKeyEscape = 73;
constexpr u32 kKeyReturn = 74;

f32 ReadValue(const qCUIWindow* field)
{
    // Text that is not a number sets the key to 0.
    return field ? f32(std::strtod(field->GetText().CStr(), nullptr)) : 0.0f;
}

void ReturnFocus(qCUIWindow* ramp, qSUIKeyEvent& event)
{
    // Both keys end the editing by moving the focus, which makes DropOnFocusLoss queue the editor
    // for deletion. Escape does not restore the earlier value: changes already reported stay in
    // the ramp.
    if (!event.m_bReleased && (event.m_uKeyCode == kKeyEscape || event.m_uKeyCode == kKeyReturn))
        ramp->SetFocus();
}

// The editor goes once the focus leaves it (moving between its own fields keeps it).
void DropOnFocusLoss(qCUIWindow* editor, qSUIWindowEvent& event)
{
    if (event.m_bGained || (event.m_pOther && (event.m_pOther == editor || event.m_pOther->IsDescendantOf(editor))))
        return;
    if (qCUIManager* manager = GetUIManager())
        manager->QueueForDeletion(editor);
}

qCUIWindow* OnFloatValue(qCUIFloatRamp* ramp, const qSUIChangeEvent& event)
{
    ramp->SetSelectedValue(ReadValue(event.m_pSender), event.m_bFinal);
    return ramp;
}

qCUIWindow* OnVec2Value(qCUIVec2Ramp* ramp, const qSUIChangeEvent& event)
{
    // The event comes from one spinner, but a key holds both components, so the pair is read from
    // the shared parent. The names must match those given in OpenValueEditor; a field that is not
    // found reads as 0.
    qCUIWindow* editor = event.m_pSender ? event.m_pSender->GetParent() : nullptr;
    if (!editor)
        return ramp;
    const qCVec2 value(ReadValue(editor->FindChild("X")), ReadValue(editor->FindChild("Y")));
    ramp->SetSelectedValue(value, event.m_bFinal);
    return ramp;
}

qCUISpinner* MakeSpinner(qCUIWindow* ramp, qCUIWindow* dropped, f32 value)
{
    auto* spinner = new qCUISpinner();
    spinner->SetSize(100, 20);
    spinner->SetText(qCTString<>::FromFormat("%g", double(value)));
    spinner->m_dKeyFirst = qCTDelegate<void(qSUIKeyEvent&)>::FromFunction<&ReturnFocus>(ramp);
    // A spinner inside a container has to drop the whole container, not just itself.
    spinner->m_dFocus = qCTDelegate<void(qSUIWindowEvent&)>::FromFunction<&DropOnFocusLoss>(dropped ? dropped : spinner);
    return spinner;
}
} // namespace

void qCUIFloatRamp::OpenValueEditor()
{
    if (!HasSelectedKey())
        return;
    qCUISpinner* spinner = MakeSpinner(this, nullptr, m_oRamp.Evaluate(m_fSelectedKey));
    spinner->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnFloatValue>(this);
    // On failure the spinner is already deleted, so neither tracking nor focus may follow.
    if (!ShowEditor(spinner))
        return;
    TrackEditor(spinner);
    spinner->SetFocus();
}

void qCUIVec2Ramp::OpenValueEditor()
{
    if (!HasSelectedKey())
        return;
    auto* editor = new qCUIWindow();
    // Without margins the two spinners of 100 by 20, placed at x = 0 and x = 100, fill the 200 by
    // 20 editor exactly.
    editor->SetMargins(0, 0, 0, 0);
    editor->SetSize(200, 20);
    const qCVec2 value = m_oRamp.Evaluate(m_fSelectedKey);
    const char* const names[2] = {"X", "Y"};
    qCUISpinner* spinners[2] = {};
    for (u32 i = 0; i < 2; ++i)
    {
        spinners[i] = MakeSpinner(this, editor, i == 0 ? value.m_fX : value.m_fY);
        spinners[i]->SetName(names[i]);
        spinners[i]->SetPosition(i32(i) * 100, 0);
        spinners[i]->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromFunction<&OnVec2Value>(this);
        editor->AddChild(spinners[i]);
    }
    // The container is gone after a failure, so the code below must not run.
    if (!ShowEditor(editor))
        return;
    TrackEditor(editor);
    spinners[0]->SetFocus();
}

/*
 * Keeps check boxes in step with the bools they stand for. The address of a bool is stored as its
 * box's user value: a click writes through it, and a refresh run from the root desktop's update
 * list reads it back, so the bool must outlive its row. Rows are also listed in the order they
 * were added, which is the order the arrow keys walk.
 */
#include "ui/toolkit/UIEngineSettingsWindow.h"

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

Q_META_CLASS_REGISTER(qCUIEngineSettingsWindow, qCUILayoutWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
const qCColor kHighlight(0.5f, 0.5f, 1.0f, 1.0f);
const qCColor kPlain(1.0f, 1.0f, 1.0f, 1.0f);

bool* BoundValue(const qCUICheckBox* box)
{
    return reinterpret_cast<bool*>(static_cast<std::uintptr_t>(box->GetUserValue()));
}

void Tint(qCUICheckBox* box, const qCColor& colour)
{
    if (box && box->m_pBox)
        box->m_pBox->m_cColor = colour;
}
} // namespace

qCUIEngineSettingsWindow::qCUIEngineSettingsWindow()
{
    SetLayouter(&qCUILayouterVertMini::Instance());
}

qCUIEngineSettingsWindow::~qCUIEngineSettingsWindow()
{
    // The desktop's list holds a raw pointer to this window; left connected, the next update would
    // call into freed memory.
    if (qCUIDesktop* root = GetRoot())
        root->m_vUpdates.Remove(qCTDelegate<void(f32)>::FromFunction<&OnFrame>(this));
}

qCUICheckBox* qCUIEngineSettingsWindow::AddRow(qCUIWindow* parent, const qCTString<>& label)
{
    qCUICheckBox* box = (parent ? parent : this)->AddCheckBox(label);
    box->m_dToggle = {};
    box->m_iMinWidth = 210;
    box->SetMargins(10, 0, 0, 0);
    box->ApplyContentSize();
    m_vpRows.Append(box);
    return box;
}

void qCUIEngineSettingsWindow::AddSettingRow(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& label, bool* value)
{
    row = AddRow(parent, label);
    // Bound to the box, not the window, because the handler needs the box to find its bool.
    row->m_dToggle = qCTDelegate<void(qSUIMouseEvent&)>::FromFunction<&OnRowChanged>(row);
    // The box shows its bool from the next refresh on, while the window is in a tree.
    row->SetUserValue(static_cast<u64>(reinterpret_cast<std::uintptr_t>(value)));
}

void qCUIEngineSettingsWindow::AddSettingRowWithKey(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& name,
                                                    bool* value, const qCInputKeyAction& key)
{
    qCTString<> label = name;
    label.Append(" ("_qs);
    key.AppendShortcutText(label);
    label.AppendChar(')');
    AddSettingRow(parent, row, label, value);
}

void qCUIEngineSettingsWindow::AddActionRow(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& label,
                                            const qCTDelegate<void(qSUIMouseEvent&)>& change)
{
    row = AddRow(parent, label);
    row->m_dToggle = change;
}

void qCUIEngineSettingsWindow::OnRowChanged(qCUICheckBox* box, qSUIMouseEvent&)
{
    if (bool* value = BoundValue(box))
        *value = box->m_uChecked == 1;
}

void qCUIEngineSettingsWindow::RefreshRows()
{
    // Walks the whole subtree, not m_vpRows, so a check box placed inside by other means must not
    // carry a non-zero user value that isn't a bool's address.
    VisitDescendants([](qCUIWindow* window) -> u32 {
        auto* box = dynamic_cast<qCUICheckBox*>(window);
        if (!box)
            return 0;
        if (const bool* value = BoundValue(box))
            box->SetChecked(*value);
        return 1;
    });
}

void qCUIEngineSettingsWindow::OnFrame(qCUIEngineSettingsWindow* self, f32)
{
    self->RefreshRows();
}

void qCUIEngineSettingsWindow::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUILayoutWindow::OnRootChanged(oldRoot);
    // Built from the same function and object as at connection, so it matches the entry to remove
    // from the old root.
    const auto frame = qCTDelegate<void(f32)>::FromFunction<&OnFrame>(this);
    if (oldRoot)
        oldRoot->m_vUpdates.Remove(frame);
    if (qCUIDesktop* root = GetRoot())
        root->m_vUpdates.Connect(frame);
}

void qCUIEngineSettingsWindow::OnKey(qSUIKeyEvent& event)
{
    if (event.m_uCodePoint != 0 || event.m_uCharacter != 0 || !event.m_bReleased)
        return;
    const u32 count = m_vpRows.GetCount();
    if (event.m_uKeyCode == qSInputKeyCode::Left || event.m_uKeyCode == qSInputKeyCode::Right)
    {
        // Without rows the modulo below would divide by zero.
        if (count == 0)
            return;
        if (m_uSelected < count)
            Tint(m_vpRows[m_uSelected], kPlain);
        const u32 step = event.m_uKeyCode == qSInputKeyCode::Right ? 1u : 0xFFFFFFFFu;
        const u32 t = m_uSelected + step;
        // Wraps at both ends. With 3 rows, Right from 2 gives 3 % 3 = 0; Left from 0 underflows,
        // is capped at 5, and 5 % 3 = 2. From kNoRow, Right overflows to row 0 and Left picks the
        // last row.
        m_uSelected = t == 0 ? 0 : std::min(t, 2 * count - 1) % count;
        Tint(m_vpRows[m_uSelected], kHighlight);
        m_vpRows[m_uSelected]->SetFocus();
        event.m_bHandled = true;
        return;
    }
    // kNoRow fails this test, so Return stays unhandled until a row has been chosen.
    if (event.m_uKeyCode == qSInputKeyCode::Return && m_uSelected < count)
    {
        m_vpRows[m_uSelected]->Toggle(nullptr);
        event.m_bHandled = true;
    }
}

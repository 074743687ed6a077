// The engine settings window: one check-box row per boolean engine setting, each bound to a bool
// of the code that added it. While the window is in a tree every box follows its bool; a click
// writes it. Left and Right (on release) move a highlight between rows, Return clicks it.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCInputKeyAction;
class qCUICheckBox;

class qCUIEngineSettingsWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUIEngineSettingsWindow, 0x2D001u)

public:
    static constexpr u32 kNoRow = 0xFFFFFFFFu;

    qCUIEngineSettingsWindow();
    ~qCUIEngineSettingsWindow() override;

    // A row in parent (this window or one inside it) bound to value.
    void AddSettingRow(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& label, bool* value);
    // The same labelled "name (keys)".
    void AddSettingRowWithKey(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& name, bool* value,
                              const qCInputKeyAction& key);
    // A row that calls change instead of writing a bool.
    void AddActionRow(qCUIWindow* parent, qCUICheckBox*& row, const qCTString<>& label,
                      const qCTDelegate<void(qSUIMouseEvent&)>& change);

    // Every bound box of the subtree takes its bool's state.
    void RefreshRows();
    void OnKey(qSUIKeyEvent& event) override;
    void OnRootChanged(qCUIDesktop* oldRoot) override;

    const qCTVector<qCUICheckBox*>& GetRows() const { return m_vpRows; }
    u32 GetSelectedRow() const { return m_uSelected; }

private:
    static void OnRowChanged(qCUICheckBox* box, qSUIMouseEvent& event);
    static void OnFrame(qCUIEngineSettingsWindow* self, f32 dt);
    qCUICheckBox* AddRow(qCUIWindow* parent, const qCTString<>& label);

    qCTVector<qCUICheckBox*> m_vpRows;
    u32 m_uSelected = kNoRow;
};

// The drop-down list: one choice out of a list of entries (label, icon, colours, tooltip, value),
// opened as a popup menu under the control; disabled entries are listed but cannot be chosen.
// Made editable, an edit field covers it so that a label outside the list can be typed.
#pragma once

#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCUIEdit;
class qCUIMenu;
struct qSUIMenuEvent;

// What an entry is made from besides its value.
struct qSUIDropDownEntryDesc
{
    qSUIDropDownEntryDesc();

    qCTString<> m_sLabel;
    qCColor m_cTextColor;
    qCTString<> m_sTooltip;
    qCTexturePtr m_oIcon;
    qCColor m_cIconTint = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 m_iExtraWidth = 0;
    bool m_bEnabled = true;
};

struct qSUIDropDownEntry : qSUIDropDownEntryDesc
{
    i32 m_iValue = 0;
};

template <>
struct qSIsRelocatable<qSUIDropDownEntry> : std::true_type
{
};

class qCUIDropDown : public qCUIWindow
{
    Q_META_CLASS(qCUIDropDown, 0x1680u)

public:
    // The selected index meaning "none".
    static constexpr i32 kNoSelection = -16;

    qCUIDropDown();
    ~qCUIDropDown() override;

    void OnKey(qSUIKeyEvent& event) override;
    void UpdateContent() override;
    void SetText(const qCTString<>& text) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void DrawContent(qCUiDrawer& drawer) override;
    void OnClose() override;

    i32 AddEntry(const qSUIDropDownEntry& entry);
    i32 AddEntry(const qCTString<>& label, i32 value, const qCTexturePtr& icon = {}, i32 extraWidth = 0,
                 const qCTString<>& tooltip = {});
    i32 AddEntry(const qSUIDropDownEntryDesc& desc, i32 value);
    // Labelled with the value's decimal text.
    i32 AddEntry(i32 value);

    // An enabled entry becomes the choice and a final change is sent; anything else is ignored.
    void Select(i32 index);
    // The choice without a change notification; the tooltip follows the entry.
    void SetSelectedIndex(i32 index);
    void SelectValue(i32 value);
    void SelectLabel(const qCTString<>& label);
    i32 FindLabel(const qCTString<>& label) const;
    bool HasLabel(const qCTString<>& label) const { return FindLabel(label) >= 0; }
    void ClearSelection();
    // The entries go; the text stays.
    void Clear();
    // By label in byte order; the selection follows its value.
    void Sort();
    void SetEditable(bool editable);
    void OpenList();

    i32 GetSelectedIndex() const { return m_iSelected; }
    // The selected entry, or null when none (or a stale index) is selected.
    const qSUIDropDownEntry* GetSelectedEntry() const;
    // The selected entry's value; 0 without a selection.
    i32 GetSelectedValue() const;
    u32 GetEntryCount() const { return m_vEntries.GetCount(); }
    const qSUIDropDownEntry& GetEntry(u32 index) const { return m_vEntries[index]; }
    bool IsListOpen() const { return m_bListOpen; }
    qCUIMenu* GetMenu() const { return m_pMenu; }
    qCUIEdit* GetEdit() const { return m_pEdit; }

    i32 m_iSelected = kNoSelection;
    bool m_bListOpen = false;
    qCTVector<qSUIDropDownEntry> m_vEntries;
    qCTexturePtr m_oArrowIcon;
    // Told before the list opens: {window, a zeroed block, flag 1}.
    qCTDelegate<void(qCUIWindow*, void*, bool)> m_dOpen;
    bool m_bEditable = false;
    qCUIEdit* m_pEdit = nullptr;

private:
    bool IsValidIndex(i32 index) const { return index >= 0 && u32(index) < m_vEntries.GetCount(); }
    const qCFont* GetDropDownFont() const;
    // The open menu lets go of this drop-down: no callback of it reaches here any more.
    void CutMenu();
    static void OnMenuClosed(qCUIDropDown* self, qSUIMenuEvent& event);
    static void OnItemChosen(qCUIDropDown* self, qSUIMenuEvent& event);
    static qCUIWindow* OnEditChanged(qCUIDropDown* self, const qSUIChangeEvent& event);
    static void DrawEditPart(qCUIDropDown* self, qCUiDrawer& drawer);

    qCUIMenu* m_pMenu = nullptr;
};

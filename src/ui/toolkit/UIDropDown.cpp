/*
 * Shows one chosen entry of a list and opens the whole list as a popup menu beneath itself.
 * OpenList builds a new menu from the entries, binds delegates to this control and remembers the
 * menu in m_pMenu; a choice comes back through OnItemChosen to Select, and closing comes back
 * through OnMenuClosed. Because those delegates hold a plain pointer to the control, CutMenu has
 * to unbind them before the control goes away. In editable mode a child edit sits over the
 * content, and the two texts are kept equal in both directions.
 */
#include "ui/toolkit/UIDropDown.h"

#include "kernel/color/ColorConvert.h"
#include "render/RenderDefaults.h"
#include "render/TextLayout.h"
#include "resources/Library.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIKeyState.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <algorithm>
#include <cstring>

Q_META_CLASS_REGISTER(qCUIDropDown, qCUIWindow, MetaClassOption_NoCopy, nullptr)

namespace
{
bool SameLabel(const qCTString<>& a, const qCTString<>& b)
{
    // The lengths decide first, so memcmp is not called for two empty labels.
    return a.GetLength() == b.GetLength() && (a.GetLength() == 0 || std::memcmp(a.CStr(), b.CStr(), a.GetLength()) == 0);
}

// The longest prefix of text that measures at most width.
qCTString<> CutToWidth(const qCFont& font, const qCTString<>& text, f32 width)
{
    const u32 length = text.GetLength();
    // Text that fits as a whole is returned without looking at single glyphs.
    if (qCFont::MeasureText(font, text.CStr(), 1.0f).m_fX <= width)
        return text;
    u32 keep = 0;
    f32 used = 0.0f;
    for (; keep < length; ++keep)
    {
        // Text is walked byte by byte, and the cast keeps bytes above 127 from turning into
        // negative codes. A character without a glyph adds no width. With advances of 10 and a
        // width of 25, two characters are kept, as the third would reach 30.
        const qSGlyph* glyph = font.FindLayoutGlyph(u8(text.CStr()[keep]));
        const f32 next = used + (glyph ? glyph->m_fXAdvance : 0.0f);
        if (next > width)
            break;
        used = next;
    }
    qCTString<> cut;
    cut.AppendSub(text, 0, keep);
    return cut;
}
} // namespace

qSUIDropDownEntryDesc::qSUIDropDownEntryDesc() : m_cTextColor(GetSchemeColor(18)) {}

qCUIDropDown::qCUIDropDown()
{
    SetMargins(2, 2, 2, 2);
    m_iAnchorLeft = m_iAnchorTop = m_iAnchorRight = m_iAnchorBottom = 1;
    // The editor's shared arrow, loaded on first need into its global reference.
    static bool asked = false;
    m_oArrowIcon = TakeEditorTexture(g_oEditorArrowDown, asked);
}

qCUIDropDown::~qCUIDropDown()
{
    // A menu still open would otherwise keep delegates pointing at a destroyed control.
    CutMenu();
}

void qCUIDropDown::OnClose()
{
    // The menu is cut before the base class closes the window, so its closing cannot call back
    // into a control that is halfway through closing itself.
    CutMenu();
    qCUIWindow::OnClose();
}

void qCUIDropDown::CutMenu()
{
    qCUIMenu* menu = m_pMenu;
    if (!menu)
        return;
    // The member is cleared and the delegates are emptied before CloseAll. Otherwise closing would
    // run OnMenuClosed, which asks for the focus on a control that may be in its destructor.
    m_pMenu = nullptr;
    m_bListOpen = false;
    menu->m_vCloseDelegates.Clear();
    for (qSUIMenuItem* item : menu->m_vItems)
        item->m_vSelection.Clear();
    // Closing lets go of its owner too.
    menu->CloseAll();
}

const qCFont* qCUIDropDown::GetDropDownFont() const
{
    if (const qCFontPtr& font = GetFontSettings())
        return font.Get();
    return GetRenderSystemFont();
}

// ---------------------------------------------------------------------------------------- entries

i32 qCUIDropDown::AddEntry(const qSUIDropDownEntry& entry)
{
    m_vEntries.Append(entry);
    // The index is the entry's position now; Sort can move it and Clear makes it invalid.
    return i32(m_vEntries.GetCount() - 1);
}

i32 qCUIDropDown::AddEntry(const qCTString<>& label, i32 value, const qCTexturePtr& icon, i32 extraWidth,
                           const qCTString<>& tooltip)
{
    qSUIDropDownEntry entry;
    entry.m_sLabel = label;
    entry.m_iValue = value;
    entry.m_oIcon = icon;
    entry.m_iExtraWidth = extraWidth;
    entry.m_sTooltip = tooltip;
    return AddEntry(entry);
}

i32 qCUIDropDown::AddEntry(const qSUIDropDownEntryDesc& desc, i32 value)
{
    qSUIDropDownEntry entry;
    // Just the description part of the entry is assigned; the value is not in it and is set
    // separately.
    static_cast<qSUIDropDownEntryDesc&>(entry) = desc;
    entry.m_iValue = value;
    return AddEntry(entry);
}

i32 qCUIDropDown::AddEntry(i32 value)
{
    qCTString<> label;
    label.AppendFormat("%d", value);
    return AddEntry(label, value);
}

const qSUIDropDownEntry* qCUIDropDown::GetSelectedEntry() const
{
    // The pointer leads into m_vEntries, so it must not be kept across Sort, Clear or other
    // changes to the list.
    return IsValidIndex(m_iSelected) ? &m_vEntries[u32(m_iSelected)] : nullptr;
}

i32 qCUIDropDown::GetSelectedValue() const
{
    const qSUIDropDownEntry* entry = GetSelectedEntry();
    // 0 also stands for no selection; where an entry can have the value 0, GetSelectedEntry tells
    // the two apart.
    return entry ? entry->m_iValue : 0;
}

void qCUIDropDown::Select(i32 index)
{
    // This is the path for choices made by key or menu: it refuses disabled entries and reports
    // through OnChange, even when the index is the one already selected.
    if (!IsValidIndex(index) || !m_vEntries[u32(index)].m_bEnabled)
        return;
    m_iSelected = index;
    SetText(m_vEntries[u32(index)].m_sLabel);
    OnChange({this, true});
}

void qCUIDropDown::SetSelectedIndex(i32 index)
{
    // Unlike Select, this raises no OnChange of its own and accepts a disabled entry. An index out
    // of range is stored too, which makes GetSelectedEntry return null while the text stays as it
    // was.
    m_iSelected = index;
    // Only a real entry has a label and a tooltip to show.
    if (!IsValidIndex(index))
        return;
    const qSUIDropDownEntry& entry = m_vEntries[u32(index)];
    SetText(entry.m_sLabel);
    SetTooltip(entry.m_sTooltip.IsEmpty() ? entry.m_sLabel : entry.m_sTooltip);
}

void qCUIDropDown::SelectValue(i32 value)
{
    // The first entry with the value wins when several share it; without a match the selection is
    // left alone.
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_iValue == value)
        {
            SetSelectedIndex(i32(i));
            return;
        }
}

void qCUIDropDown::SelectLabel(const qCTString<>& label)
{
    const i32 index = FindLabel(label);
    if (index >= 0)
        SetSelectedIndex(index);
}

i32 qCUIDropDown::FindLabel(const qCTString<>& label) const
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (SameLabel(m_vEntries[i].m_sLabel, label))
            return i32(i);
    return -1;
}

void qCUIDropDown::ClearSelection()
{
    m_iSelected = kNoSelection;
    SetText(qCTString<>());
}

void qCUIDropDown::Clear()
{
    m_vEntries.Clear();
    // The shown text is not touched here; ClearSelection is the call that blanks it.
    m_iSelected = kNoSelection;
}

void qCUIDropDown::Sort()
{
    const qSUIDropDownEntry* selected = GetSelectedEntry();
    const bool had = selected != nullptr;
    // The value is taken before sorting, since afterwards both the index and the pointer mean
    // whatever entry has moved to that place.
    const i32 value = had ? selected->m_iValue : 0;
    // Labels compare by byte, so "Z" comes before "a" and "10" before "9"; entries with equal
    // labels keep their order.
    std::stable_sort(m_vEntries.begin(), m_vEntries.end(), [](const qSUIDropDownEntry& a, const qSUIDropDownEntry& b) {
        return std::strcmp(a.m_sLabel.CStr(), b.m_sLabel.CStr()) < 0;
    });
    if (had)
        SelectValue(value);
}

// ------------------------------------------------------------------------------------ overrides

void qCUIDropDown::OnKey(qSUIKeyEvent& event)
{
    // Just plain key presses pass: events that carry a character and key releases are left alone.
    if (event.m_bHandled || event.m_uCodePoint != 0 || event.m_uCharacter != 0 || event.m_bReleased)
        return;
    if (event.m_uKeyCode == qUiKey::Up)
    {
        // The move goes one entry at a time, and Select refuses a disabled neighbour, so the
        // selection stops there instead of skipping it.
        if (m_iSelected != 0 && m_iSelected != kNoSelection && IsValidIndex(m_iSelected - 1))
            Select(m_iSelected - 1);
    }
    else if (event.m_uKeyCode == qUiKey::Down)
    {
        // With three entries, index 1 moves to 2 and index 2 stays. On an empty list the unsigned
        // count - 1 wraps to the largest number, which is why the count is tested as well.
        if (u32(m_iSelected) < m_vEntries.GetCount() - 1 && m_vEntries.GetCount() > 0)
            Select(m_iSelected + 1);
    }
}

void qCUIDropDown::UpdateContent()
{
    const qCFont* font = GetDropDownFont();
    const i32 line = font ? i32(font->GetLineHeight()) : 0;
    i32 width = 20;
    for (const qSUIDropDownEntry& entry : m_vEntries)
    {
        // The measured width is that of the widest line.
        qCVec2 size;
        if (font)
            qCFont::MeasureText(size, *font, entry.m_sLabel.CStr(), 1.0f);
        const i32 widest = i32(size.m_fX);
        // Room is added for the arrow, one line height wide, and for an icon of the same width.
        // With a line height of 16, a label 50 wide needs 66, or 82 with an icon; 20 is the least.
        width = std::max(width, widest + line + (entry.m_oIcon ? line : 0));
    }
    SetContentSize(width, line);
}

void qCUIDropDown::SetText(const qCTString<>& text)
{
    qCUIWindow::SetText(text);
    if (m_pEdit)
        m_pEdit->SetText(text);
}

void qCUIDropDown::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    // A press while the list is open closes it (the menu loses the focus) and opens none.
    const bool wasOpen = m_bListOpen;
    qCUIWindow::OnMouse(point, state);
    // Both states are needed: wasOpen remembers a list that this press has just closed in the base
    // handler, and m_bListOpen covers one that is open by now.
    if (state.m_aButtons[qSUIMouseState::Left].m_uPressed && IsEnabledInTree() && !wasOpen && !m_bListOpen)
        OpenList();
}

// --------------------------------------------------------------------------------------- the list

void qCUIDropDown::OnMenuClosed(qCUIDropDown* self, qSUIMenuEvent&)
{
    self->m_bListOpen = false;
    // The menu is on its way out by itself, so it is forgotten here and CutMenu will not touch it
    // later.
    self->m_pMenu = nullptr;
    self->SetFocus();
}

void qCUIDropDown::OnItemChosen(qCUIDropDown* self, qSUIMenuEvent& event)
{
    if (event.m_pItem)
        self->Select(i32(event.m_pItem->m_uUserValue));
}

void qCUIDropDown::OpenList()
{
    if (m_bListOpen)
        return;
    u8 block[16] = {};
    // The open delegate runs before the test for an empty list, so its handler can fill or refresh
    // the entries just in time.
    m_dOpen(this, block, true);
    if (m_vEntries.IsEmpty())
        return;
    qCUIWindow* root = GetTopAncestor();
    if (!root)
        root = this;
    auto* menu = new qCUIMenu();
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
    {
        const qSUIDropDownEntry& entry = m_vEntries[i];
        qSUIMenuItem* item = menu->AddItem(entry.m_sLabel);
        if (!item)
            continue;
        if (!entry.m_sTooltip.IsEmpty())
            item->m_sTooltip = entry.m_sTooltip;
        else if (entry.m_sLabel.GetLength() > 10)
            item->m_sTooltip = entry.m_sLabel;
        item->m_oIcon = entry.m_oIcon;
        item->m_cIconTint = entry.m_cIconTint;
        item->m_cText = entry.m_cTextColor;
        item->m_iExtraWidth = entry.m_iExtraWidth;
        // The index is stored instead of the entry's value, because values may repeat.
        item->m_uUserValue = i;
        item->AddSelectionDelegate(qTUIMenuItemDelegate::FromFunction<&OnItemChosen>(this));
        item->m_bDisabled = !entry.m_bEnabled;
    }
    menu->m_vCloseDelegates.Append(qTUIMenuDelegate::FromFunction<&OnMenuClosed>(this));
    qCUIWindow* focusOwner = this;
    if (m_bEditable && m_pEdit)
    {
        // The edit gets the focus and is named as the menu's focus owner, so that typing can go on
        // while the list is open.
        m_pEdit->SetFocus();
        focusOwner = m_pEdit;
    }
    // These are set before OpenPopup because the menu can close during that call. OnMenuClosed
    // then clears m_pMenu, and the comparison below shows that the local pointer must no longer be
    // used.
    m_pMenu = menu;
    m_bListOpen = true;
    menu->OpenPopup(root, focusOwner);
    if (m_pMenu != menu)
        return; // closed while it opened
    if (IsValidIndex(m_iSelected))
        menu->SetCurrentItem(m_iSelected);
    const qSUIPoint at = GetPositionInRoot();
    // The list starts at the control's bottom edge, in root coordinates, before it is clamped to
    // its parent.
    menu->SetPosition(at.m_iX, at.m_iY + m_iHeight);
    menu->ClampToParent(false);
}

// -------------------------------------------------------------------------------------- editable

qCUIWindow* qCUIDropDown::OnEditChanged(qCUIDropDown* self, const qSUIChangeEvent& event)
{
    if (self->m_pEdit)
        self->qCUIWindow::SetText(self->m_pEdit->GetText());
    return event.m_pSender;
}

void qCUIDropDown::DrawEditPart(qCUIDropDown* self, qCUiDrawer& drawer)
{
    // The edit draws itself while it has the focus or the list is open; at other times the text
    // drawn by DrawContent stands alone.
    if (self->m_pEdit && (self->m_pEdit->HasFocus() || self->m_bListOpen))
        self->m_pEdit->DrawEdit(drawer, false);
}

void qCUIDropDown::SetEditable(bool editable)
{
    if (editable == m_bEditable)
        return;
    m_bEditable = editable;
    if (!editable)
    {
        if (qCUIEdit* edit = m_pEdit)
        {
            // The member is cleared first, so a callback raised while the edit closes finds no
            // edit to use.
            m_pEdit = nullptr;
            edit->CloseAndDelete();
        }
        return;
    }
    auto* edit = new qCUIEdit();
    AddChild(edit);
    edit->SetMargins(0, 0, 0, 0);
    edit->m_iAnchorLeft = edit->m_iAnchorTop = edit->m_iAnchorRight = edit->m_iAnchorBottom = 0;
    edit->SetPosition(0, 0);
    // The edit fills the area inside the control's margins, the same one DrawContent works in.
    edit->SetSize(m_iWidth - m_iMarginLeft - m_iMarginRight, m_iHeight - m_iMarginTop - m_iMarginBottom);
    edit->SetAutoWidth(false);
    edit->SetAutoHeight(false);
    edit->SetAnchor(15);
    edit->m_dChange = decltype(edit->m_dChange)::FromFunction<&OnEditChanged>(this);
    edit->m_dDraw = decltype(edit->m_dDraw)::FromFunction<&DrawEditPart>(this);
    edit->SetText(m_sText);
    // This comes last on purpose: a change event raised by the SetText above finds m_pEdit still
    // null, and OnEditChanged ignores it.
    m_pEdit = edit;
}

// ---------------------------------------------------------------------------------------- drawing

void qCUIDropDown::DrawContent(qCUiDrawer& drawer)
{
    DrawFrame(drawer, 6, 0.0f);
    // This dimming goes to the icon and the arrow; the text below has its own, from the global
    // alpha and the open list.
    const f32 a = (!IsEnabledInTree() || !IsInputAllowed()) ? 0.5f : 1.0f;
    const qSUIPoint o = drawer.m_oContentOrigin;
    const i32 c = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 h = m_iHeight - m_iMarginTop - m_iMarginBottom;
    if (HasFocus())
    {
        drawer.UiFillRect({o.m_iX, o.m_iY, c, h}, GetSchemeColor(13));
        drawer.UiOutlineRect({o.m_iX, o.m_iY, c, h}, 1.0f, qCColor{1.0f, 1.0f, 1.0f, 1.0f});
    }
    i32 offset = 2;
    if (const qSUIDropDownEntry* entry = GetSelectedEntry(); entry && entry->m_oIcon && entry->m_oIcon->IsLoaded())
    {
        // The whole icon: the drawer takes the texture part as fractions of the texture.
        static constexpr f32 part[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        qCColor tint = entry->m_cIconTint;
        tint.m_fA *= a;
        drawer.UiDrawPicture(entry->m_oIcon, part, {o.m_iX + 1, o.m_iY + 1, h - 2, h - 2}, tint);
        // The icon is a square of the content height, so the text starts 2 pixels after that
        // square.
        offset = h + 2;
    }
    const qCFont* font = GetDropDownFont();
    if (font && !m_sText.IsEmpty())
    {
        // The arrow's square is kept free just while the list is closed, as no arrow is drawn over
        // an open one. With a content of 120 x 20 and an icon, the text gets 120 - 22 - 20 = 78
        // pixels closed and 98 open. Very narrow controls can make this negative, hence the limits
        // to 0 below.
        const i32 room = c - offset - (m_bListOpen ? 0 : h);
        const qCTString<> shown = CutToWidth(*font, m_sText, f32(std::max(room, 0)));
        qSTextDrawStyle style;
        style.m_cColor = m_cTextColor;
        style.m_cColor.m_fA *= GetGlobalAlpha() * (m_bListOpen ? 0.5f : 1.0f);
        style.m_fSize = drawer.GetScale();
        style.m_fBoxWidth = f32(std::max(room, 0));
        style.m_eVerticalAlign = 1;
        drawer.UiDrawText(shown, {o.m_iX + offset, o.m_iY, std::max(room, 0), h}, qCFontPtr(const_cast<qCFont*>(font)),
                          style);
    }
    if (!m_bListOpen && m_oArrowIcon && m_oArrowIcon->IsLoaded() && m_oArrowIcon->HasSize())
    {
        static constexpr f32 part[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        drawer.UiDrawPicture(m_oArrowIcon, part, {o.m_iX + c - h + 1, o.m_iY + 1, h, h}, qCColor{1.0f, 1.0f, 1.0f, a});
    }
}

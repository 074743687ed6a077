/*
 * Implements a text field, and a number field built on it whose value changes while the mouse is
 * dragged sideways. Keys and mouse events go through HandleKey and HandleMouse to a cursor object
 * that works directly on the window's own text. Edits then pass through NotifyEdited, which
 * records the text for undo, marks it modified and tells listeners of a provisional change; Commit
 * tells the final one. Gaining the focus starts a new undo history, and losing it commits a
 * modified text. Clipboard and mouse cursor are reached through replaceable function tables kept
 * in file-level variables, so a replacement applies to all fields at once.
 */
#include "ui/toolkit/UIEdit.h"

#include "game_framework/InputKeyAction.h"
#include "kernel/color/ColorConvert.h"
#include "kernel/system/Clipboard.h"
#include "render/RenderDefaults.h"
#include "render/TextLayout.h"
#include "resources/Library.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIEditWnd.h"
#include "ui/toolkit/UIKeyState.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

Q_META_CLASS_REGISTER(qCUIEdit, qCUIWindow, MetaClassOption_NoCopy, nullptr)

bool IsUiKeyHeld(u32 code)
{
    // Without input services no key state is read, and the key counts as up.
    return GetInputServices() && GetInputKeyState(code).IsDown();
}

namespace
{
bool DesktopClipboardSet(const qCTString<>& text)
{
    return SetClipboardText(text);
}

bool DesktopClipboardGet(qCTString<>& out)
{
    return GetClipboardText(out);
}

qSUIClipboardCalls gClipboard = {&DesktopClipboardSet, &DesktopClipboardGet};

bool IsPrintable(u32 codePoint)
{
    // Space (32) up to tilde (126) passes. Tab, line feed and bytes from 128 up do not, which
    // limits both typing and pasting to plain ASCII.
    return codePoint >= 32 && codePoint <= 126;
}

// Seconds on the clock the caret blinks and the clicks are timed by: the root's update time.
f64 UiClock(const qCUIWindow& window)
{
    const qCUIDesktop* root = window.GetRoot();
    // A window outside a tree gets a clock that stands at 0.
    return root ? f64(root->m_fTotalTime) : 0.0;
}

bool SameText(const qCTString<>& a, const qCTString<>& b)
{
    // The lengths are compared first, so memcmp never reads past the shorter text; two empty texts
    // are equal without looking at their pointers.
    return a.GetLength() == b.GetLength() && (a.GetLength() == 0 || std::memcmp(a.CStr(), b.CStr(), a.GetLength()) == 0);
}

// The index in one line (from start, up to a line feed or the end) of the character whose advance
// passes x; -1 when x lies past the line.
i32 IndexInLine(const qCFont& font, const char* text, i32 start, i32 end, f32 x)
{
    // A press in the left margin can give a negative x; it counts as the start of the line, even
    // when the line is empty.
    if (x < 1.0f)
        return start;
    f32 left = 0.0f;
    for (i32 i = start; i < end && text[i] != '\n'; ++i)
    {
        // The cast to u8 keeps bytes above 127 from turning into negative character codes. A
        // character without a glyph has no width here, so a click never lands on it.
        const qSGlyph* glyph = font.FindLayoutGlyph(u8(text[i]));
        const f32 right = left + (glyph ? glyph->m_fXAdvance : 0.0f);
        // With two characters 8 wide and x = 10, the first right edge (8) is not past x but the
        // second (16) is, so the result is start + 1.
        if (right > x)
            return i;
        left = right;
    }
    return -1;
}
} // namespace

// Returns the table in use until now, so that a caller can put it back later. Null restores the
// desktop functions. Either pointer in a given table may be null: Copy and Paste test theirs
// before the call.
qSUIClipboardCalls SetUIClipboardCalls(const qSUIClipboardCalls* calls)
{
    const qSUIClipboardCalls previous = gClipboard;
    gClipboard = calls ? *calls : qSUIClipboardCalls{&DesktopClipboardSet, &DesktopClipboardGet};
    return previous;
}

// The cursor gets the address of this object's own m_sText, so what it inserts or erases changes
// the window's text in place.
qCUIEdit::qCUIEdit() : m_cDisplayTextColor(GetSchemeColor(18)), m_oCursor(&m_sText)
{
    SetMargins(2, 2, 2, 2);
    SetFlag(Flag_ClipChildren, true);
    SetFlag(Flag_TabStop, true);
    // The scheme's normal text, as the display text: the window's white would not show on the
    // light scheme's pale field.
    m_cTextColor = GetSchemeColor(18);
}

qCUIEdit::~qCUIEdit() = default;

// The window's own font comes first, then the system font. The result can still be null, which the
// callers here check before measuring or drawing.
const qCFont* qCUIEdit::GetEditFont() const
{
    if (const qCFontPtr& font = GetFontSettings())
        return font.Get();
    return GetRenderSystemFont();
}

bool qCUIEdit::CanEdit() const
{
    return m_bEditable && IsEnabledInTree();
}

// ----------------------------------------------------------------------------------- overrides

void qCUIEdit::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIWindow::OnMouseEvent(event);
    HandleMouse(event);
}

void qCUIEdit::OnKey(qSUIKeyEvent& event)
{
    HandleKey(event);
}

void qCUIEdit::UpdateContent()
{
    const qCFont* font = GetEditFont();
    i32 width = 0;
    // An empty field still asks for the height of one line, so it does not collapse; its width is
    // 0.
    i32 height = font ? i32(font->GetLineHeight()) : 0;
    if (font && !m_sText.IsEmpty())
    {
        qCVec2 size;
        qCFont::MeasureText(size, *font, m_sText.CStr(), 1.0f);
        width = i32(size.m_fX);
        height = i32(size.m_fY);
    }
    SetContentSize(width, height);
}

void qCUIEdit::SetText(const qCTString<>& text)
{
    qCUIWindow::SetText(text);
    m_oCursor.m_pText = &m_sText;
    // The old caret position may lie beyond the new text, so the caret moves to the end with
    // nothing selected. Code that wants listeners told calls OnChange itself afterwards, as Undo
    // and the spinner's drag do.
    m_oCursor.Set(i32(m_sText.GetLength()), 0);
}

void qCUIEdit::OnFocusGained()
{
    qSUIWindowEvent event;
    event.m_pWindow = this;
    event.m_pOther = this;
    event.m_bGained = true;
    // The delegate runs before the history is started, so a text it sets becomes the state that
    // undo leads back to.
    m_dFocus(event);
    if (m_bSelectAllOnFocus)
        SelectAll();
    ClearUndo();
    RecordUndo();
    // Cleared last, so that leaving the field without an edit commits nothing.
    m_bModified = false;
}

void qCUIEdit::OnFocusLost(qCUIWindow* newFocus)
{
    qCUIWindow::OnFocusLost(newFocus);
    if (m_bModified && IsEnabledInTree())
        Commit();
}

void qCUIEdit::DrawContent(qCUiDrawer& drawer)
{
    DrawEdit(drawer, true);
}

// ------------------------------------------------------------------------------------- editing

void qCUIEdit::Copy()
{
    if (gClipboard.m_pSet)
        gClipboard.m_pSet(m_oCursor.GetSelectedText());
}

void qCUIEdit::Cut()
{
    // The copy must be taken while the selection still exists, because the insertion after it
    // replaces the selected text.
    Copy();
    m_oCursor.InsertText(qCTStringRef<>(""));
    NotifyEdited(false);
}

void qCUIEdit::Paste()
{
    qCTString<> clip;
    // If the clipboard gives nothing, the text, the selection and the undo history stay as they
    // were.
    if (!gClipboard.m_pGet || !gClipboard.m_pGet(clip))
        return;
    qCTString<> text;
    for (u32 i = 0; i < clip.GetLength(); ++i)
        if (IsPrintable(u8(clip.CStr()[i])))
            text.AppendChar(clip.CStr()[i]);
    m_oCursor.InsertText(text);
    NotifyEdited(false);
}

void qCUIEdit::Undo()
{
    // RecordUndo stores the text after an edit, so the newest entry usually equals what is shown
    // and must go first. With history "a", "ab", "abc" and text "abc", this drops "abc", then "ab"
    // is restored and removed. The next call restores "a", and a third finds the history empty and
    // does nothing.
    while (!m_vUndo.IsEmpty() && SameText(m_vUndo[m_vUndo.GetCount() - 1], m_sText))
        m_vUndo.RemoveAt(m_vUndo.GetCount() - 1);
    if (m_vUndo.IsEmpty())
        return;
    const qCTString<> entry = m_vUndo[m_vUndo.GetCount() - 1];
    SetText(entry);
    m_bModified = true;
    // The owner may close the field from its change delegate: the history is trimmed first.
    m_vUndo.RemoveAt(m_vUndo.GetCount() - 1);
    OnChange({this, false});
}

void qCUIEdit::RecordUndo()
{
    // A text equal to the newest entry is not stored twice, so an edit that changes nothing costs
    // no undo step.
    if (!m_vUndo.IsEmpty() && SameText(m_vUndo[m_vUndo.GetCount() - 1], m_sText))
        return;
    m_vUndo.Append(m_sText);
    // The oldest entry makes room, so after many edits the text from the moment of focus may no
    // longer be reachable.
    if (m_vUndo.GetCount() > kMaxUndo)
        m_vUndo.RemoveAt(0);
}

void qCUIEdit::Commit()
{
    m_bModified = false;
    // Emptied before the change is told: the owner's delegate may delete the field.
    ClearUndo();
    OnChange({this, true});
}

void qCUIEdit::NotifyEdited(bool skipRecord)
{
    if (!skipRecord)
        RecordUndo();
    m_bModified = true;
    // Told last, with false for a change that is not final: a listener may close the field, so
    // nothing here may touch it afterwards.
    OnChange({this, false});
}

// ------------------------------------------------------------------------------------ keyboard

void qCUIEdit::HandleKey(qSUIKeyEvent& event)
{
    // An event that was already handled is left alone, without being marked as stopped here.
    if (event.m_bHandled)
        return;
    const bool shift = IsUiShiftHeld();
    const bool ctrl = IsUiCtrlHeld();
    const bool enabled = IsEnabledInTree();
    // Commands are key presses that carry no character. Typed characters and Tab take the branches
    // below, so one event cannot both run a command and insert text; a key release falls through
    // to the end.
    if (event.m_uKeyCode != 0 && event.m_uCharacter == 0 && event.m_uCodePoint == 0 && !event.m_bReleased)
    {
        // Only the commands that change the text ask for an enabled field. Selecting, copying and
        // moving the caret also work in a disabled one.
        switch (event.m_uKeyCode)
        {
        case qUiKey::A:
            if (ctrl)
                SelectAll();
            break;
        case qUiKey::C:
            if (ctrl)
                Copy();
            break;
        case qUiKey::V:
            if (ctrl && enabled)
                Paste();
            break;
        case qUiKey::X:
            if (ctrl && enabled)
                Cut();
            break;
        case qUiKey::Z:
            if (ctrl && enabled)
                Undo();
            break;
        case qUiKey::Insert:
            if (shift && enabled)
                Paste();
            break;
        case qUiKey::Left:
            // Without word selection, Ctrl with an arrow jumps to the end of the line that Home
            // and End use instead of moving by words. Shift extends the selection either way.
            if (ctrl && !m_bWordSelection)
                m_oCursor.Home(shift);
            else
                m_oCursor.MoveLeft(shift, ctrl);
            break;
        case qUiKey::Right:
            if (ctrl && !m_bWordSelection)
                m_oCursor.End(shift);
            else
                m_oCursor.MoveRight(shift, ctrl);
            break;
        case qUiKey::Begin:
            m_oCursor.Home(shift);
            break;
        case qUiKey::End:
            m_oCursor.End(shift);
            break;
        case qUiKey::Delete:
            if (!enabled)
                break;
            // Shift with Delete cuts. Otherwise listeners are told only when Erase reports that
            // something was removed, so a press with nothing to erase adds no change.
            if (shift)
                Cut();
            else if (m_oCursor.Erase(false, ctrl))
                NotifyEdited(false);
            break;
        case qUiKey::Backspace:
            if (enabled && m_oCursor.Erase(true, ctrl))
                NotifyEdited(false);
            break;
        case qUiKey::Escape:
            // Escape does not restore the old text: it only hands the focus on, and a modified
            // text is then committed by OnFocusLost.
            if (qCUIWindow* parent = GetParent())
                parent->SetFocus();
            break;
        case qUiKey::Return:
            if (!enabled)
                break;
            if (m_bMultiLine)
            {
                m_oCursor.InsertText(qCTStringRef<>("\n"));
                NotifyEdited(false);
            }
            else if (qCUIWindow* parent = GetParent())
                parent->SetFocus();
            else if (m_bModified)
                Commit();
            break;
        default:
            break;
        }
    }
    else if (event.m_uCharacter == '\t')
    {
        // Tab arrives as a character. It moves the focus and never enters the text.
        if (enabled && GetParent())
            FocusNextTabStop(GetParent(), this, shift);
    }
    else if (IsPrintable(event.m_uCodePoint) && !event.m_bReleased)
    {
        if (enabled)
        {
            // The cast loses nothing, since IsPrintable has already limited the code point to 126.
            m_oCursor.InsertChar(char(event.m_uCodePoint));
            NotifyEdited(false);
        }
    }
    // Keys the field has no use for are stopped as well. A listener may have deleted the field by
    // now, so only the event is touched here.
    event.m_bStop = true;
}

// --------------------------------------------------------------------------------------- mouse

i32 qCUIEdit::GetCharIndexAt(qSUIPoint point) const
{
    const i32 length = i32(m_sText.GetLength());
    const qCFont* font = GetEditFont();
    // Without a font nothing can be measured, and the caret goes to the end of the text.
    if (!font)
        return length;
    const char* text = m_sText.CStr();
    i32 start = 0;
    if (m_bMultiLine)
    {
        // The line under y, then the character on it.
        const i32 lineHeight = std::max<i32>(1, i32(font->GetLineHeight()));
        i32 line = point.m_iY > 0 ? point.m_iY / lineHeight : 0;
        while (line > 0)
        {
            const char* feed = static_cast<const char*>(std::memchr(text + start, '\n', size_t(length - start)));
            // The point lies below the last line, so the end of the text is taken.
            if (!feed)
                return length;
            start = i32(feed - text) + 1;
            --line;
        }
    }
    const i32 index = IndexInLine(*font, text, start, length, f32(point.m_iX));
    if (index >= 0)
        return index;
    if (!m_bMultiLine)
        return length;
    // Past the end of a line: before its line feed.
    const char* feed = static_cast<const char*>(std::memchr(text + start, '\n', size_t(length - start)));
    return feed ? i32(feed - text) : length;
}

void qCUIEdit::HandleMouse(qSUIMouseEvent& event)
{
    const qSUIMouseState::Button& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    const qSUIMouseState::Button& right = event.m_oState.m_aButtons[qSUIMouseState::Right];
    if (left.m_uPressed)
    {
        const i32 index = GetCharIndexAt({event.m_iX, event.m_iY});
        const f64 now = UiClock(*this);
        bool word = false;
        bool all = false;
        // The order sets the priority: Shift selects all, then Ctrl and a double click select a
        // word, or all when word selection is off. A further press less than 0.2 seconds after a
        // double click selects all: after one at 5.0, a press at 5.15 does so, while one at 5.3
        // just places the caret.
        if (IsUiShiftHeld())
            all = true;
        else if (IsUiCtrlHeld())
            (m_bWordSelection ? word : all) = true;
        else if (left.m_uDoubleClicked)
        {
            m_fDoubleClickTime = now;
            (m_bWordSelection ? word : all) = true;
        }
        else if (now - m_fDoubleClickTime < 0.2)
            all = true;
        if (all)
            SelectAll();
        else if (word)
            m_oCursor.SelectWordAt(index, true);
        else
            m_oCursor.Set(index, 0);
    }
    if (left.m_uReleased)
    {
        if (!IsEnabledInTree())
            return;
        // Until the icon is loaded, 16 stands in for its width, so the clear button already
        // reacts.
        const i32 iconWidth = m_pClearIcon && m_pClearIcon->IsLoaded() ? i32(m_pClearIcon->GetWidth()) : 16;
        // With a width of 200, a 16 wide icon and side margins of 2, a release at x above 180
        // clears the text. An empty field has no active button.
        if (m_bClearButton && !m_sText.IsEmpty() && event.m_iX > m_iWidth - iconWidth - m_iMarginRight - m_iMarginLeft)
        {
            SetText(qCTString<>());
            Commit();
            if (qCUIWindow* parent = GetParent())
                parent->SetFocus();
        }
    }
    else if (right.m_uReleased && IsEnabledInTree() && m_bLongTextWindow && GetRoot())
    {
        auto* window = new qCUIEditWnd();
        window->SetFont(GetFontSettings());
        window->Open(this);
    }
}

// ------------------------------------------------------------------------------------- drawing

void qCUIEdit::DrawEdit(qCUiDrawer& drawer, bool withFrame)
{
    // The icon is fetched on the first draw that needs it and then kept.
    if (m_bClearButton && !m_pClearIcon)
        GetTextureLibrary().GetResourceByPath(m_pClearIcon, qCTStringRef<>("Editor\\Icon\\16-clear-X.png"), nullptr);
    if (withFrame)
        DrawFrame(drawer, HasFocus() ? 5 : 6, 0.0f);
    const qCFont* font = GetEditFont();
    const qSUIPoint origin = drawer.m_oContentOrigin;
    const i32 contentWidth = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 contentHeight = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const f32 alpha = GetGlobalAlpha();
    i32 textWidth = contentWidth;
    if (m_bClearButton && !m_sText.IsEmpty() && m_pClearIcon && m_pClearIcon->IsLoaded() && m_pClearIcon->HasSize())
    {
        const i32 w = i32(m_pClearIcon->GetWidth());
        const i32 h = i32(m_pClearIcon->GetHeight());
        // The whole icon at its texel size: the drawer takes the part as fractions of the texture.
        static constexpr f32 part[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Set against the right edge and centred in height: an icon 16 high in a content height of
        // 20 starts 2 below the top.
        drawer.UiDrawPicture(m_pClearIcon, part, {origin.m_iX + contentWidth - w, origin.m_iY + (contentHeight - h) / 2, w, h},
                             qCColor{1.0f, 1.0f, 1.0f, alpha});
        textWidth -= w;
    }
    if (!font)
        return;
    const qCFontPtr fontPtr(const_cast<qCFont*>(font));
    qSTextDrawStyle style;
    style.m_fSize = drawer.GetScale();
    style.m_fBoxWidth = f32(textWidth);
    style.m_eVerticalAlign = m_bMultiLine ? 0u : 1u;
    const qSUIRect box = {origin.m_iX, origin.m_iY, textWidth, contentHeight};
    const bool focused = HasFocus();
    // The display text stands in for the real one while the field lacks the focus, even if the
    // real text is not empty. The early return also leaves out selection and caret.
    if (!focused && !m_sDisplayText.IsEmpty())
    {
        style.m_cColor = {m_cDisplayTextColor.m_fR, m_cDisplayTextColor.m_fG, m_cDisplayTextColor.m_fB, alpha};
        drawer.UiDrawText(m_sDisplayText, box, fontPtr, style);
        return;
    }
    qCTString<> wrapped;
    qCTString<qCharW> work;
    // The result may refer to wrapped or to m_sText itself, so both have to live until the text is
    // drawn at the end.
    const qCTString<>& text = qCFont::WrapText(wrapped, *font, m_sText, work, f32(contentWidth), 1.0f);
    if (focused)
    {
        i32 h = i32(font->GetLineHeight());
        // Keeps the bar inside a low field: with a height of 20, margins of 2 and a line height of
        // 18, the limit is 20 - 2 - 4 - 1 = 13.
        if (!m_bMultiLine)
            h = std::min(h, m_iHeight - m_iMarginBottom - 2 * m_iMarginTop - 1);
        const char* bytes = m_sText.CStr();
        // The selection and the caret measure from the client origin moved by the margins once more.
        const qSUIPoint at = {origin.m_iX + m_iMarginLeft, origin.m_iY + m_iMarginTop};
        if (m_oCursor.GetSelection() != 0)
        {
            const i32 start = m_oCursor.GetSelectionStart();
            const i32 count = m_oCursor.GetSelectionLength();
            // The width of the text before the selection gives its left edge. With 30.6 before it
            // and 20.4 selected, the bar starts at 28 and is 21 wide.
            const f32 x0 = qCFont::MeasureText(*font, bytes, 1.0f, u32(start)).m_fX;
            const f32 w = qCFont::MeasureText(*font, bytes + start, 1.0f, u32(count)).m_fX;
            const qSUIRect mark = {at.m_iX + i32(x0) - 2, at.m_iY - 1, i32(w) + 1, h};
            drawer.UiFillRect(mark, GetSchemeColor(13));
            drawer.UiOutlineRect(mark, 1.0f, qCColor{1.0f, 1.0f, 1.0f, 1.0f});
        }
        const f64 clock = UiClock(*this);
        // The caret shows for the last 0.6 of each second: hidden at 12.3, visible at 12.5.
        // Without a root the clock stays at 0 and no caret appears.
        if (clock - std::floor(clock) > 0.4)
        {
            qCVec2 size;
            f32 last = 0.0f;
            qCFont::MeasureText(size, *font, bytes, 1.0f, u32(m_oCursor.GetCursor()), &last);
            const i32 x = at.m_iX + i32(last) - 1;
            // An empty prefix still stands on the first line.
            const i32 bottom = at.m_iY + std::max(i32(size.m_fY), i32(font->GetLineHeight())) - 1;
            drawer.UiFillRect({x, bottom - h, 1, h}, qCColor{1.0f, 1.0f, 1.0f, alpha});
        }
    }
    // The colour's own alpha is replaced by the window's global alpha, so the text fades together
    // with the window.
    style.m_cColor = {m_cTextColor.m_fR, m_cTextColor.m_fG, m_cTextColor.m_fB, alpha};
    style.m_fBoxWidth = f32(contentWidth);
    drawer.UiDrawText(text, {origin.m_iX, origin.m_iY, contentWidth, contentHeight}, fontPtr, style);
}

// ------------------------------------------------------------------------------------- spinner

Q_META_CLASS_REGISTER(qCUISpinner, qCUIEdit, MetaClassOption_NoCopy, nullptr)

namespace
{
qSPlatformWindow* CursorWindow()
{
    // The window under the mouse is preferred, then the one with the focus. With neither the
    // result is null, and reading or moving the cursor does nothing more.
    qSPlatformWindow* window = GetPlatformMouseWindow();
    return window ? window : GetPlatformFocusWindow();
}

void PlatformCursorGet(i32& outX, i32& outY)
{
    // Set first, so the caller gets 0, 0 rather than leftover values when there is no window.
    outX = outY = 0;
    if (qSPlatformWindow* window = CursorWindow())
        GetPlatformCursorPosition(window, outX, outY);
}

void PlatformCursorSet(i32 x, i32 y)
{
    if (qSPlatformWindow* window = CursorWindow())
        WarpPlatformCursor(window, x, y);
}

qSUICursorCalls gCursor = {&PlatformCursorGet, &PlatformCursorSet};
} // namespace

// Works like SetUIClipboardCalls: null restores the platform functions, and the returned table
// lets the caller undo the replacement.
qSUICursorCalls SetUICursorCalls(const qSUICursorCalls* calls)
{
    const qSUICursorCalls previous = gCursor;
    gCursor = calls ? *calls : qSUICursorCalls{&PlatformCursorGet, &PlatformCursorSet};
    return previous;
}

qCUIEdit* qCUIWindow::AddEdit()
{
    auto* edit = new qCUIEdit();
    AddChild(edit);
    return edit;
}

qCUISpinner* qCUIWindow::AddSpinner()
{
    auto* spinner = new qCUISpinner();
    AddChild(spinner);
    return spinner;
}

void qCUISpinner::SetValue(f32 x)
{
    qCTString<> text;
    // Byte mode shows a fraction on a scale of 0 to 255 and cuts off the rest: 0.5 gives 127.5 and
    // so "127". Otherwise two decimals are shown, 0.256 as "0.26".
    if (m_bByteMode)
        text.AppendFormat("%d", i32(x * 255.0f));
    else
        text.AppendFormat("%0.2f", f64(x));
    SetText(text);
}

void qCUISpinner::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIWindow::OnMouseEvent(event);
    // The press is handled as in a plain text field too, so it also places the caret or selects
    // before a drag starts.
    HandleMouse(event);
    const qSUIMouseState::Button& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    if (left.m_uPressed)
    {
        m_oLastPoint = {event.m_iX, event.m_iY};
        if (gCursor.m_pGet)
            gCursor.m_pGet(m_oCursorAnchor.m_iX, m_oCursorAnchor.m_iY);
        m_bDragging = true;
        // The capture keeps mouse events coming to the spinner when the pointer leaves it during
        // the drag; the release gives it back.
        SetCapture();
    }
    if (!m_bDragging)
        return;
    if (left.m_uReleased)
    {
        m_bDragging = false;
        m_bDragged = false;
        ReleaseCapture();
        return;
    }
    if (!left.m_uHeld)
        return;
    const i32 dx = event.m_iX - m_oLastPoint.m_iX;
    const i32 dy = event.m_iY - m_oLastPoint.m_iY;
    // Blocked is read up the chain: a modal window marks only the desktop's own children.
    if (dx != 0 && IsEnabled() && IsInputAllowed())
    {
        m_bDragged = true;
        // The text is the only store of the value. A leading number is read and the rest ignored;
        // text without one counts as 0.
        const f32 current = f32(std::strtod(m_sText.CStr(), nullptr));
        // The step for one pixel: Ctrl wins over Shift, and byte mode moves by whole numbers
        // whatever is held. From "0.50", a move of 4 pixels adds 0.2 and gives "0.7".
        const f32 step = IsUiCtrlHeld() || m_bByteMode ? 1.0f : IsUiShiftHeld() ? 0.01f : 0.05f;
        const f32 value = current + f32(dx) * step;
        qCTString<> text;
        text.AppendFormat("%g", f64(value));
        SetText(text);
        // Each horizontal move is told as a final change, so listeners follow the drag live and
        // the release sends none of its own.
        OnChange({this, true});
    }
    // The cursor goes back to the anchor, so the next event measures from the same point. Only
    // after a move: the event's point is the one read at the frame's start, and a put-back with
    // nothing to undo would also undo a move made since then, which no event would ever show.
    m_oLastPoint = {event.m_iX, event.m_iY};
    // Taking the step off again restores the earlier point: from x = 100, an event at 107 gives dx
    // = 7 and the point returns to 100, matching the cursor that is put back below.
    if (dx != 0)
        m_oLastPoint = {m_oLastPoint.m_iX - dx, m_oLastPoint.m_iY - dy};
    if ((dx != 0 || dy != 0) && gCursor.m_pSet)
        gCursor.m_pSet(m_oCursorAnchor.m_iX, m_oCursorAnchor.m_iY);
}

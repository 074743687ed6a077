// Arbitrary key, character, clipboard and mouse streams through the tool UI manager into an edit
// field, a spinner and a drop-down list (with its menu): after every step the texts hold printable
// ASCII only, no undo history passes 20 entries, cursors stay inside their texts and the
// drop-down's selection and its menu's current item stay inside their lists.
#include "FuzzSupport.h"

#include "game_framework/InputKeyAction.h"
#include "ui/toolkit/UIDropDown.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIMenu.h"
#include "ui/toolkit/UiFontTestSupport.h"

#include <string>

namespace
{
std::string g_sClip;
// Kept apart from the string so that an empty text and a clipboard without text are different
// states.
bool g_bClipText = false;

bool ClipSet(const qCTString<>& text)
{
    g_sClip.assign(text.CStr(), text.GetLength());
    g_bClipText = true;
    return true;
}

// Leaves the output untouched when there is no text. The text is read as a C string, so it ends at
// the first zero byte.
bool ClipGet(qCTString<>& out)
{
    if (!g_bClipText)
        return false;
    out = qCTString<>(g_sClip.c_str());
    return true;
}

// Stands in for the system mouse position, so a run neither depends on the real cursor nor moves
// it.
qSUIPoint g_oCursor;
void CursorGet(i32& x, i32& y)
{
    x = g_oCursor.m_iX;
    y = g_oCursor.m_iY;
}
void CursorSet(i32 x, i32 y)
{
    g_oCursor = {x, y};
}

// Reports only Shift and Ctrl as held, from flags set anew at each step; other keys read as idle
// here, even while DispatchKey sends them as events. The returned references point at members, so
// they stay valid as long as the object does.
struct FuzzKeys : qIInputServices
{
    bool m_bShift = false;
    bool m_bCtrl = false;
    qSInputKeyState m_oDown;
    qSInputKeyState m_oIdle;
    FuzzKeys() { m_oDown.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown; }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const bool held = (code == qSInputKeyCode::Shift && m_bShift) || (code == qSInputKeyCode::Ctrl && m_bCtrl);
        return held ? m_oDown : m_oIdle;
    }
};

// Accepts codes 32 to 126, plus line feeds when the field allows several lines.
bool IsPrintableText(const qCTString<>& text, bool lineFeeds)
{
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const u8 c = u8(text.CStr()[i]);
        if (!((c >= 32 && c <= 126) || (lineFeeds && c == '\n')))
            return false;
    }
    return true;
}

// Null is accepted because the drop-down's edit is passed straight from GetEdit. The undo entries
// are held to the same character rule as the live text, since an undo can bring them back.
void CheckEdit(const qCUIEdit* edit)
{
    if (!edit)
        return;
    Q_FUZZ_CHECK(IsPrintableText(edit->GetText(), edit->m_bMultiLine));
    Q_FUZZ_CHECK(edit->GetUndo().GetCount() <= qCUIEdit::kMaxUndo);
    for (const qCTString<>& entry : edit->GetUndo())
        Q_FUZZ_CHECK(IsPrintableText(entry, edit->m_bMultiLine));
    const i32 length = i32(edit->GetText().GetLength());
    const qSUITextCursor& cursor = edit->m_oCursor;
    Q_FUZZ_CHECK(cursor.GetCursor() >= 0 && cursor.GetCursor() <= length);
    Q_FUZZ_CHECK(cursor.GetSelectionStart() >= 0 && cursor.GetSelectionEnd() <= length);
}

// Labels of printable ASCII, as the program's own entries are.
qCTString<> Label(qCFuzzInput& in)
{
    qCTString<> label;
    // 0 to 23 characters, so empty labels occur too. Adding a remainder of 95 to 32 gives 32 to
    // 126, the range IsPrintableText accepts.
    const u32 length = in.Byte() % 24;
    for (u32 i = 0; i < length; ++i)
        label.AppendChar(char(32 + in.Byte() % 95));
    return label;
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    qCFuzzInput in(data, size);
    FuzzKeys keys;
    qIInputServices* previousKeys = SetInputServices(&keys);
    const qSUIClipboardCalls clip = {&ClipSet, &ClipGet};
    const qSUIClipboardCalls previousClip = SetUIClipboardCalls(&clip);
    const qSUICursorCalls cursor = {&CursorGet, &CursorSet};
    const qSUICursorCalls previousCursor = SetUICursorCalls(&cursor);
    // The globals outlive a call, so they are reset here to make an input behave the same whatever
    // ran before it.
    g_sClip.clear();
    g_bClipText = false;
    g_oCursor = {300, 200};
    {
        // Declared before the manager, and so destroyed after it: the widgets never outlive the
        // font they draw with.
        qCFont font;
        MakeTestUiFont(font);
        qCUIManager manager;
        qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(400, 300);
        desktop->SetFont(qCFontPtr(&font));
        qCUIWindow* panel = desktop->AddWindow();
        panel->SetSize(400, 300);
        auto* edit = new qCUIEdit();
        panel->AddChild(edit);
        edit->SetPosition(10, 10);
        edit->SetSize(200, 20);
        auto* spinner = new qCUISpinner();
        panel->AddChild(spinner);
        spinner->SetPosition(10, 40);
        spinner->SetSize(100, 20);
        auto* drop = new qCUIDropDown();
        panel->AddChild(drop);
        drop->SetPosition(10, 70);
        drop->SetSize(150, 20);
        // The null entry lets a step take the focus away; the modulus in the focus step must match
        // this count.
        qCUIWindow* targets[] = {edit, spinner, drop, panel, nullptr};

        u32 steps = 0;
        // Stops after 1,999 steps even if bytes remain; each step uses up at least one byte.
        while (!in.IsEmpty() && ++steps < 2000)
        {
            // The low four bits pick the action, 0x10 and 0x20 hold Shift and Ctrl, and 0x40 and
            // 0x80 choose variants. For example, 0x52 sends a two-byte character with Shift held.
            const u8 op = in.Byte();
            keys.m_bShift = (op & 0x10) != 0;
            keys.m_bCtrl = (op & 0x20) != 0;
            switch (op & 0x0F)
            {
            case 0:
            case 1: manager.DispatchKey(in.Byte() % 100, (op & 0x40) != 0); break;
            case 2:
            case 3:
            {
                // Mostly ASCII, sometimes any code point.
                const u8 b = in.Byte();
                // The first byte is the high one: 0x20 then 0xAC gives code point 0x20AC, which
                // the fields must not let into their texts.
                const u32 codePoint = (op & 0x40) ? (u32(b) << 8 | in.Byte()) : b;
                manager.DispatchChar(nullptr, codePoint, 0);
                break;
            }
            case 4:
            {
                const u32 length = in.Byte();
                g_sClip.clear();
                for (u32 i = 0; i < length; ++i)
                    g_sClip.push_back(char(in.Byte() | 1)); // no zero byte: the clipboard ends there
                // With 0x40 set the bytes are stored but the clipboard reports no text, so a paste
                // finds nothing to read.
                g_bClipText = (op & 0x40) == 0;
                break;
            }
            case 5:
            case 6:
            {
                qSUIMouseState state;
                // One byte drives all buttons: the low four bits go to the left one, the next
                // three to the right one, and the top bit turns the wheel, with 0x40 of the action
                // byte giving its direction.
                const u8 buttons = in.Byte();
                state.m_aButtons[qSUIMouseState::Left] = {u8(buttons & 1), u8((buttons >> 1) & 1), u8((buttons >> 2) & 1),
                                                          u8((buttons >> 3) & 1)};
                state.m_aButtons[qSUIMouseState::Right] = {u8((buttons >> 4) & 1), u8((buttons >> 5) & 1),
                                                           u8((buttons >> 6) & 1), 0};
                state.m_iWheel = i8((buttons >> 7) ? ((op & 0x40) ? 1 : -1) : 0);
                // x runs from -50 to 460 and y from -20 to 235, so on the 400 x 300 desktop the
                // mouse also lands beyond the left, right and top edges.
                const i32 x = i32(in.Byte()) * 2 - 50;
                const i32 y = i32(in.Byte()) - 20;
                manager.DispatchMouse(desktop, {x, y}, state);
                break;
            }
            case 7: manager.SetFocus(targets[in.Byte() % 5]); break;
            case 8: manager.Update(f32(in.Byte()) / 64.0f); break;
            case 9:
            {
                const qCTString<> label = Label(in);
                drop->AddEntry(label, i32(in.Byte()));
                if (op & 0x40)
                    drop->AddEntry(i32(in.U32()));
                break;
            }
            case 10:
            {
                const i32 index = i32(in.U32());
                // The remainder keeps the sign of the index, so the argument runs from -59 to 19:
                // 25 gives 5 and -1 gives -21. Negative positions and ones past the end of a short
                // list are both tried.
                if (op & 0x40)
                    drop->Select(index % 40 - 20);
                else
                    drop->SetSelectedIndex(index % 40 - 20);
                break;
            }
            case 11:
                switch (in.Byte() % 6)
                {
                case 0: drop->Sort(); break;
                case 1: drop->Clear(); break;
                case 2: drop->ClearSelection(); break;
                case 3: drop->SetEditable(!drop->m_bEditable); break;
                case 4: drop->OpenList(); break;
                default: drop->SelectLabel(Label(in)); break;
                }
                break;
            case 12:
                if (qCUIMenu* menu = drop->GetMenu())
                {
                    // The index can lie past the last item, so the result is tested before its
                    // delegates run.
                    qSUIMenuItem* item = menu->GetItem(in.Byte() % 24);
                    qSUIMenuEvent event{menu, true, item};
                    // The loop walks a copy of the delegate list, so it stays valid if a delegate
                    // changes the item or its list.
                    if (item)
                        for (const qTUIMenuItemDelegate& d : qCTVector<qTUIMenuItemDelegate>(item->m_vSelection))
                            d(event);
                    if (op & 0x40)
                        menu->CloseAll();
                }
                break;
            case 13: edit->m_bWordSelection = !edit->m_bWordSelection; break;
            case 14:
                edit->m_bClearButton = (op & 0x40) != 0;
                edit->SetEnabled((op & 0x80) == 0);
                break;
            // The cast gives both branches of the choice the same base type; 0x40 picks the
            // spinner, otherwise the edit field gets the text.
            default:
            {
                // Owners set texts of their own (printable, as the program's are).
                qCTString<> text = Label(in);
                (op & 0x40 ? static_cast<qCUIWindow*>(spinner) : edit)->SetText(text);
                break;
            }
            }
            // Checked after every action, including those aimed at another widget, so a broken
            // rule shows at the step that caused it.
            CheckEdit(edit);
            CheckEdit(spinner);
            CheckEdit(drop->GetEdit());
            const i32 selected = drop->GetSelectedIndex();
            // The index has to lie in the list only while an entry is selected; without one, its
            // value is left free.
            Q_FUZZ_CHECK(drop->GetSelectedEntry() == nullptr ||
                         (selected >= 0 && u32(selected) < drop->GetEntryCount()));
            if (qCUIMenu* menu = drop->GetMenu())
                Q_FUZZ_CHECK(menu->GetCurrentIndex() >= -1 && menu->GetCurrentIndex() < i32(menu->GetItemCount()));
            // The menu exists exactly while the list is open, which is why the menu action above
            // does nothing on a closed list.
            Q_FUZZ_CHECK(drop->IsListOpen() == (drop->GetMenu() != nullptr));
        }
        // Focus is released and one update of zero length runs while the widgets and the font
        // still exist.
        manager.SetFocus(nullptr);
        manager.Update(0.0f);
        // Drops the desktop's pointer to the font, which is a local of this block.
        desktop->SetFont(qCFontPtr());
    }
    SetUICursorCalls(&previousCursor);
    SetUIClipboardCalls(&previousClip);
    SetInputServices(previousKeys);
    return 0;
}

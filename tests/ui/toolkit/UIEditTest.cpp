#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEditWnd.h"

#include "UiDrawTestSupport.h"
#include "UiInputTestSupport.h"
#include "kernel/color/ColorConvert.h"
#include "ui/toolkit/UIKeyState.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIScrollPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::string gClip;
bool gClipHasText = true;

bool ClipSet(const qCTString<>& text)
{
    gClip.assign(text.CStr(), text.GetLength());
    gClipHasText = true;
    return true;
}

bool ClipGet(qCTString<>& out)
{
    if (!gClipHasText)
        return false;
    out = qCTString<>(gClip.c_str());
    return true;
}

struct Changes
{
    std::vector<bool> finals;
    std::vector<std::string> texts;
    static qCUIWindow* On(Changes* self, const qSUIChangeEvent& event)
    {
        self->finals.push_back(event.m_bFinal);
        self->texts.emplace_back(event.m_pSender->GetText().CStr());
        return event.m_pSender;
    }
};

// Deletes the field from its change delegate, on the final change or on a live one.
struct FieldDeleter
{
    bool onFinal = true;
    u32 deleted = 0;
    static qCUIWindow* On(FieldDeleter* self, const qSUIChangeEvent& event)
    {
        if (event.m_bFinal != self->onFinal)
            return event.m_pSender;
        ++self->deleted;
        event.m_pSender->CloseAndDelete();
        return nullptr;
    }
};

void CountKey(u32* count, qSUIKeyEvent&)
{
    ++*count;
}

qSUIMouseState LeftPress(bool doubleClick = false)
{
    qSUIMouseState state;
    state.m_aButtons[qSUIMouseState::Left] = {1, 1, 0, u8(doubleClick)};
    return state;
}

qSUIMouseState LeftHeld()
{
    qSUIMouseState state;
    state.m_aButtons[qSUIMouseState::Left] = {1, 0, 0, 0};
    return state;
}

qSUIMouseState LeftRelease()
{
    qSUIMouseState state;
    state.m_aButtons[qSUIMouseState::Left] = {0, 0, 1, 0};
    return state;
}

struct EditFixture : UiFontFixture
{
    TestModifierKeys keys;
    qSUIClipboardCalls previousClip;
    Changes changes;
    qCUIWindow* panel = nullptr;
    qCUIEdit* edit = nullptr;

    void SetUp() override
    {
        UiFontFixture::SetUp();
        const qSUIClipboardCalls calls = {&ClipSet, &ClipGet};
        previousClip = SetUIClipboardCalls(&calls);
        gClip.clear();
        gClipHasText = true;
        panel = desktop->AddWindow();
        panel->SetSize(300, 200);
        edit = Make<qCUIEdit>();
    }
    void TearDown() override
    {
        SetUIClipboardCalls(&previousClip);
        UiFontFixture::TearDown();
    }
    template <class T>
    T* Make()
    {
        T* window = new T();
        panel->AddChild(window);
        window->SetPosition(10, 10);
        window->SetSize(200, 20);
        window->m_dChange = decltype(window->m_dChange)::template FromFunction<&Changes::On>(&changes);
        return window;
    }
    // Focused with the text, the caret where the test puts it.
    void Focus(const char* text, i32 caret, i32 selection = 0)
    {
        edit->SetText(qCTString<>(text));
        edit->SetFocus();
        edit->m_oCursor.Set(caret, selection);
        changes = {};
    }
    void Key(u32 code, bool shift = false, bool ctrl = false)
    {
        keys.shift = shift;
        keys.ctrl = ctrl;
        manager.DispatchKey(code, false);
        keys.shift = keys.ctrl = false;
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            manager.DispatchChar(nullptr, u8(*c), 0);
    }
    // A mouse event at a point of the edit's client area.
    void Mouse(qCUIWindow* window, i32 x, i32 y, const qSUIMouseState& state)
    {
        const qSUIPoint at = window->GetClientOriginInRoot();
        manager.DispatchMouse(desktop, {at.m_iX + x, at.m_iY + y}, state);
    }
    std::string Text() const { return edit->GetText().CStr(); }
};
} // namespace

TEST_F(EditFixture, TypingAndKeysEditTheTextAroundTheCursor)
{
    struct Case
    {
        const char* text;
        i32 caret;
        i32 selection;
        std::vector<std::pair<u32, u32>> keys; // code, modifiers (1 Shift, 2 Ctrl)
        const char* typed;
        const char* expected;
        i32 expectedCaret;
        i32 expectedSelection;
    };
    const Case cases[] = {
        // The typed letter replaces the selected second and third characters.
        {"abcd", 3, -2, {}, "x", "axd", 2, 0},
        // Shift+End selects the rest without moving the caret; Delete then leaves the first two.
        {"abcdef", 2, 0, {{qUiKey::End, 1}}, "", "abcdef", 2, 4},
        {"abcdef", 2, 0, {{qUiKey::End, 1}, {qUiKey::Delete, 0}}, "", "ab", 2, 0},
        {"abcdef", 4, 0, {{qUiKey::Begin, 1}}, "", "abcdef", 4, -4},
        {"ab cd", 5, 0, {{qUiKey::Left, 2}}, "", "ab cd", 3, 0},
        {"ab cd", 5, 0, {{qUiKey::Backspace, 2}}, "", "ab ", 3, 0},
        {"ab cd", 1, 0, {{qUiKey::Delete, 0}}, "", "a cd", 1, 0},
        {"ab cd", 3, 0, {{qUiKey::Right, 3}}, "", "ab cd", 5, -2},
        {"abc", 1, 0, {{qUiKey::A, 2}}, "Z", "Z", 1, 0},
        // Other code points than printable ASCII are not inserted.
        {"ab", 2, 0, {}, "\x01\x7f", "ab", 2, 0},
    };
    for (const Case& c : cases)
    {
        Focus(c.text, c.caret, c.selection);
        for (const auto& [code, mods] : c.keys)
            Key(code, mods & 1, mods & 2);
        Type(c.typed);
        EXPECT_EQ(Text(), c.expected) << c.text;
        EXPECT_EQ(edit->m_oCursor.GetCursor(), c.expectedCaret) << c.text;
        EXPECT_EQ(edit->m_oCursor.GetSelection(), c.expectedSelection) << c.text;
    }
    // A code point beyond ASCII never enters the field.
    Focus("ab", 2);
    manager.DispatchChar(nullptr, 0xE9, 0);
    EXPECT_EQ(Text(), "ab");
}

TEST_F(EditFixture, CtrlArrowsJumpToTheEndsWithoutWordSelection)
{
    edit->m_bWordSelection = false;
    Focus("ab cd", 4);
    Key(qUiKey::Left, false, true);
    EXPECT_EQ(edit->m_oCursor.GetCursor(), 0);
    Key(qUiKey::Right, false, true);
    EXPECT_EQ(edit->m_oCursor.GetCursor(), 5);
}

TEST_F(EditFixture, ClipboardCutCopyAndFilteredPaste)
{
    Focus("hello", 5, -3);
    Key(qUiKey::C, false, true);
    EXPECT_EQ(gClip, "llo");
    Key(qUiKey::X, false, true);
    EXPECT_EQ(Text(), "he");
    // Tab and line feed are dropped from pasted text.
    gClip = "a\tb\nc";
    Key(qUiKey::V, false, true);
    EXPECT_EQ(Text(), "heabc");
    Key(qUiKey::Insert, true);
    EXPECT_EQ(Text(), "heabcabc");
    // A clipboard without text leaves the field as it is.
    gClipHasText = false;
    edit->m_oCursor.SelectAll();
    Key(qUiKey::V, false, true);
    EXPECT_EQ(Text(), "heabcabc");
    EXPECT_EQ(changes.finals, (std::vector<bool>{false, false, false}));
}

TEST_F(EditFixture, UndoKeepsTwentyEntriesAndNothingAfterFocus)
{
    Focus("", 0);
    Key(qUiKey::Z, false, true);
    EXPECT_TRUE(changes.finals.empty());
    EXPECT_EQ(Text(), "");
    Type("abcdefghijklmnopqrstu");
    EXPECT_EQ(edit->GetUndo().GetCount(), qCUIEdit::kMaxUndo);
    for (u32 i = 0; i < 30; ++i)
        Key(qUiKey::Z, false, true);
    // The oldest kept entry is "ab": the empty text of the focus period is gone.
    EXPECT_EQ(Text(), "ab");
    EXPECT_TRUE(edit->GetUndo().IsEmpty());
    EXPECT_TRUE(edit->m_bModified);
}

TEST_F(EditFixture, CommitsOnReturnAndFocusLossWithFinalEvents)
{
    // Without a parent, Return commits only a change.
    desktop->RemoveChild(panel);
    qCUIEdit* lone = new qCUIEdit();
    lone->m_dChange = decltype(lone->m_dChange)::FromFunction<&Changes::On>(&changes);
    manager.SetFocus(lone);
    Key(qUiKey::Return);
    EXPECT_TRUE(changes.finals.empty());
    Type("x");
    Key(qUiKey::Return);
    EXPECT_EQ(changes.finals, (std::vector<bool>{false, true}));
    EXPECT_FALSE(lone->m_bModified);
    manager.SetFocus(nullptr);
    delete lone;
    desktop->AddChild(panel);

    // With a parent, Return moves the focus there and the loss commits.
    Focus("ab", 2);
    Type("c");
    Key(qUiKey::Return);
    EXPECT_EQ(manager.GetFocus(), panel);
    EXPECT_EQ(changes.finals, (std::vector<bool>{false, true}));
    EXPECT_EQ(changes.texts.back(), "abc");

    // Focus loss without a change sends nothing; a multi-line field takes a line feed.
    Focus("ab", 2);
    Key(qUiKey::Escape);
    EXPECT_TRUE(changes.finals.empty());
    edit->SetMultiLine(true);
    Focus("ab", 1);
    Key(qUiKey::Return);
    EXPECT_EQ(Text(), "a\nb");
}

// An owner may delete the field from its change delegate: a commit (final) and an undo (live)
// have trimmed the history before they tell it.
TEST_F(EditFixture, AnOwnerMayDeleteTheFieldFromItsChangeDelegate)
{
    desktop->RemoveChild(panel);
    for (const bool commit : {true, false})
    {
        FieldDeleter deleter{commit, 0};
        auto* lone = new qCUIEdit();
        manager.SetFocus(lone);
        Type(commit ? "x" : "xy");
        lone->m_dChange = decltype(lone->m_dChange)::FromFunction<&FieldDeleter::On>(&deleter);
        if (commit)
            Key(qUiKey::Return);
        else
            Key(qUiKey::Z, false, true);
        EXPECT_EQ(deleter.deleted, 1u) << (commit ? "commit" : "undo");
        EXPECT_EQ(manager.GetFocus(), nullptr);
    }
    desktop->AddChild(panel);
}

TEST_F(EditFixture, DisabledFieldKeepsItsTextButSelectsAndCopies)
{
    panel->SetEnabled(false);
    Focus("abc", 3);
    Type("d");
    Key(qUiKey::Backspace);
    Key(qUiKey::V, false, true);
    EXPECT_EQ(Text(), "abc");
    Key(qUiKey::A, false, true);
    Key(qUiKey::C, false, true);
    EXPECT_EQ(gClip, "abc");
    EXPECT_TRUE(changes.finals.empty());
}

TEST_F(EditFixture, KeysDoNotBubblePastTheField)
{
    u32 seen = 0;
    panel->m_dKeyLast = decltype(panel->m_dKeyLast)::FromFunction<&CountKey>(&seen);
    Focus("ab", 2);
    Key(qSInputKeyCode::F1);
    Type("c");
    EXPECT_EQ(seen, 0u);
}

TEST_F(EditFixture, ClicksPlaceTheCaretAndSelect)
{
    Focus("ab cd", 0);
    // Glyphs advance 10: x 15 is over "b"; right of the text is the end.
    Mouse(edit, 15, 5, LeftPress());
    Mouse(edit, 15, 5, LeftRelease());
    EXPECT_EQ(edit->m_oCursor.GetCursor(), 1);
    Mouse(edit, 150, 5, LeftPress());
    EXPECT_EQ(edit->m_oCursor.GetCursor(), 5);
    Mouse(edit, 150, 5, LeftRelease());
    // A double click selects the word; a third click soon after selects everything.
    Mouse(edit, 35, 5, LeftPress(true));
    Mouse(edit, 35, 5, LeftRelease());
    EXPECT_EQ(edit->m_oCursor.GetSelectionStart(), 3);
    EXPECT_EQ(edit->m_oCursor.GetSelectionEnd(), 5);
    Mouse(edit, 35, 5, LeftPress());
    EXPECT_EQ(edit->m_oCursor.GetSelectionLength(), 5);
    Mouse(edit, 35, 5, LeftRelease());
    manager.Update(0.5f);
    Mouse(edit, 35, 5, LeftPress());
    EXPECT_EQ(edit->m_oCursor.GetSelection(), 0);
    Mouse(edit, 35, 5, LeftRelease());
    keys.shift = true;
    Mouse(edit, 5, 5, LeftPress());
    EXPECT_EQ(edit->m_oCursor.GetSelectionLength(), 5);
}

TEST_F(EditFixture, ClearButtonEmptiesANonEmptyField)
{
    edit->m_bClearButton = true;
    Focus("", 0);
    Mouse(edit, 190, 5, LeftPress());
    Mouse(edit, 190, 5, LeftRelease());
    EXPECT_TRUE(changes.finals.empty());
    Focus("abc", 3);
    Mouse(edit, 190, 5, LeftPress());
    Mouse(edit, 190, 5, LeftRelease());
    EXPECT_EQ(Text(), "");
    ASSERT_FALSE(changes.finals.empty());
    EXPECT_TRUE(changes.finals.back());
}

// The clear icon is drawn whole, at its 16 x 16 texel size, right-aligned in the 196 x 16 content box.
TEST_F(EditFixture, TheClearIconIsDrawnWholeAtItsTextureSize)
{
    qCTexture icon;
    icon.m_uWidth = 16;
    icon.m_uHeight = 16;
    icon.m_uLoaded = 1;
    edit->m_bClearButton = true;
    edit->m_pClearIcon = qCTexturePtr(&icon);
    Focus("abc", 3);
    const qSUIPoint client = edit->GetClientOriginInRoot();
    DrawRecorder drawer;
    Draw(drawer);
    edit->m_pClearIcon.Release();
    ASSERT_EQ(drawer.pictures.size(), 1u);
    EXPECT_EQ(drawer.pictures[0], (qSUIRect{client.m_iX + 196 - 16, client.m_iY, 16, 16}));
    EXPECT_EQ(drawer.pictureParts[0], (std::array<f32, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(drawer.pictureColours[0], (qCColor{1.0f, 1.0f, 1.0f, 1.0f}));
}

// Typed text takes the scheme's "Text Normal": on the light scheme's pale field (0.94) the window's
// white would not show.
TEST_F(EditFixture, TypedTextTakesTheSchemesNormalText)
{
    const qCColor previous = GetSchemeColor(18);
    SetSchemeColor(18, {0.15f, 0.15f, 0.15f, 1.0f});
    qCUIEdit* field = Make<qCUIEdit>();
    SetSchemeColor(18, previous);
    field->SetText(qCTString<>("abc"));
    EXPECT_EQ(field->m_cTextColor, (qCColor{0.15f, 0.15f, 0.15f, 1.0f}));
    EXPECT_EQ(field->m_cDisplayTextColor, (qCColor{0.15f, 0.15f, 0.15f, 1.0f}));
    DrawRecorder drawer;
    Draw(drawer);
    bool drawn = false;
    for (const DrawRecorder::Text& t : drawer.texts)
        if (t.text == "abc")
        {
            drawn = true;
            EXPECT_EQ(t.colour, (qCColor{0.15f, 0.15f, 0.15f, 1.0f}));
        }
    EXPECT_TRUE(drawn);
}

TEST_F(EditFixture, DrawsTheSelectionAndTheDisplayTextWithoutFocus)
{
    Focus("abcd", 3, -2);
    DrawRecorder drawer;
    Draw(drawer);
    bool selection = false;
    for (const DrawRecorder::Fill& fill : drawer.fills)
        selection = selection || (fill.rect.m_iWidth == 21 && fill.rect.m_iHeight == 13);
    EXPECT_TRUE(selection);
    ASSERT_FALSE(drawer.texts.empty());
    EXPECT_EQ(drawer.texts.back().text, "abcd");

    edit->m_sDisplayText = qCTString<>("shown");
    manager.SetFocus(nullptr);
    DrawRecorder unfocused;
    Draw(unfocused);
    ASSERT_FALSE(unfocused.texts.empty());
    EXPECT_EQ(unfocused.texts.back().text, "shown");
}

// The selection and the caret stand at the client origin plus the margins (2, 2): with "abcd",
// caret 3 and "bc" selected, glyphs 10 wide and a 16-high line limited to 20 - 2 - 4 - 1 = 13.
TEST_F(EditFixture, TheSelectionAndTheCaretStartInsideTheMargins)
{
    Focus("abcd", 3, -2);
    desktop->m_fTotalTime = 0.5f;
    const qSUIPoint client = edit->GetClientOriginInRoot();
    DrawRecorder drawer;
    Draw(drawer);
    bool selection = false;
    bool caret = false;
    for (const DrawRecorder::Fill& fill : drawer.fills)
    {
        const qSUIRect& r = fill.rect;
        selection = selection || (r.m_iX == client.m_iX + 2 + 10 - 2 && r.m_iY == client.m_iY + 2 - 1 &&
                                  r.m_iWidth == 21 && r.m_iHeight == 13);
        // x = origin + 30 - 1; from origin y + 16 - 1 up by 13.
        caret = caret || (r.m_iX == client.m_iX + 2 + 30 - 1 && r.m_iY == client.m_iY + 2 + 16 - 1 - 13 &&
                          r.m_iWidth == 1 && r.m_iHeight == 13);
    }
    EXPECT_TRUE(selection);
    EXPECT_TRUE(caret);
}

TEST_F(EditFixture, RightClickEditsTheTextInTheLongTextWindow)
{
    Focus("short", 5);
    qSUIMouseState right;
    right.m_aButtons[qSUIMouseState::Right] = {1, 1, 0, 0};
    Mouse(edit, 5, 5, right);
    right.m_aButtons[qSUIMouseState::Right] = {0, 0, 1, 0};
    Mouse(edit, 5, 5, right);
    auto* window = dynamic_cast<qCUIEditWnd*>(manager.GetTopModal());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pEdit, nullptr);
    EXPECT_EQ(manager.GetFocus(), window->m_pEdit);
    EXPECT_GE(window->m_pEdit->m_iWidth, 400);
    EXPECT_EQ(std::string(window->m_pEdit->GetText().CStr()), "short");
    window->m_pEdit->SetText(qCTString<>("a\nlonger text"));
    changes = {};
    qSUIMouseEvent click;
    window->OnOk(click);
    EXPECT_EQ(Text(), "a\nlonger text");
    EXPECT_EQ(changes.finals, (std::vector<bool>{true}));
    EXPECT_EQ(manager.GetTopModal(), nullptr);
    EXPECT_TRUE(manager.IsQueuedForDeletion(window));
    manager.Update(0.0f);

    // Ended another way, the window still goes.
    Mouse(edit, 5, 5, right);
    qCUIWindow* second = manager.GetTopModal();
    ASSERT_NE(second, nullptr);
    manager.EndTopModal();
    EXPECT_TRUE(manager.IsQueuedForDeletion(second));
}

// ------------------------------------------------------------------------------------- spinner

namespace
{
qSUIPoint gCursor;
u32 gWarps = 0;
void CursorGet(i32& x, i32& y)
{
    x = gCursor.m_iX;
    y = gCursor.m_iY;
}
void CursorSet(i32 x, i32 y)
{
    gCursor = {x, y};
    ++gWarps;
}

struct SpinnerFixture : EditFixture
{
    qSUICursorCalls previousCursor;
    qCUISpinner* spinner = nullptr;
    void SetUp() override
    {
        EditFixture::SetUp();
        const qSUICursorCalls calls = {&CursorGet, &CursorSet};
        previousCursor = SetUICursorCalls(&calls);
        gCursor = {500, 400};
        gWarps = 0;
        spinner = Make<qCUISpinner>();
    }
    void TearDown() override
    {
        SetUICursorCalls(&previousCursor);
        EditFixture::TearDown();
    }
    std::string Drag(const char* from, i32 dx, bool shift, bool ctrl)
    {
        spinner->SetText(qCTString<>(from));
        keys.shift = shift;
        keys.ctrl = ctrl;
        Mouse(spinner, 20, 5, LeftPress());
        Mouse(spinner, 20 + dx, 5, LeftHeld());
        Mouse(spinner, 20, 5, LeftRelease());
        keys.shift = keys.ctrl = false;
        return spinner->GetText().CStr();
    }
};
} // namespace

TEST_F(SpinnerFixture, DragRatesFollowTheModifiers)
{
    EXPECT_EQ(Drag("1", 10, false, false), "1.5");
    EXPECT_EQ(Drag("1", 10, true, false), "1.1");
    EXPECT_EQ(Drag("1", 10, false, true), "11");
    EXPECT_EQ(Drag("1", -40, false, false), "-1");
    EXPECT_EQ(Drag("text", 4, false, false), "0.2");
    spinner->SetByteMode();
    EXPECT_EQ(Drag("10", 3, true, false), "13");
}

TEST_F(SpinnerFixture, HoldsTheCursorAndSendsAFinalChangePerMove)
{
    spinner->SetText(qCTString<>("0"));
    Mouse(spinner, 20, 5, LeftPress());
    EXPECT_EQ(manager.GetCapture(), spinner);
    gCursor = {520, 400};
    Mouse(spinner, 22, 5, LeftHeld());
    EXPECT_EQ(gCursor.m_iX, 500);
    // The cursor went back: the next event comes from the anchor again, and moves on from there.
    Mouse(spinner, 20, 5, LeftHeld());
    Mouse(spinner, 24, 9, LeftHeld());
    EXPECT_EQ(std::string(spinner->GetText().CStr()), "0.3");
    EXPECT_EQ(changes.finals, (std::vector<bool>{true, true}));
    // Released outside it, the drag still ends.
    Mouse(spinner, 250, 100, LeftRelease());
    EXPECT_EQ(manager.GetCapture(), nullptr);
    EXPECT_FALSE(spinner->m_bDragging);
}

// Events carry the point read at the start of their frame; the system may move the cursor after
// that. A frame without a move must leave the cursor alone, or that move would be lost.
TEST_F(SpinnerFixture, AFrameWithoutAMoveLeavesTheCursorWhereItIs)
{
    spinner->SetText(qCTString<>("1"));
    Mouse(spinner, 20, 5, LeftPress());
    gCursor = {530, 400};
    const u32 warps = gWarps;
    Mouse(spinner, 20, 5, LeftHeld());
    EXPECT_EQ(gWarps, warps);
    EXPECT_EQ(gCursor.m_iX, 530);
    // The next frame sees the move, and only then is the cursor put back.
    Mouse(spinner, 50, 5, LeftHeld());
    EXPECT_EQ(std::string(spinner->GetText().CStr()), "2.5");
    EXPECT_EQ(gCursor.m_iX, 500);
    Mouse(spinner, 20, 5, LeftRelease());
}

TEST_F(SpinnerFixture, DisabledOrBlockedSpinnerKeepsItsValue)
{
    spinner->SetEnabled(false);
    EXPECT_EQ(Drag("2", 10, false, false), "2");
    EXPECT_GE(gWarps, 1u);
    spinner->SetEnabled(true);
    // Under a modal window only the desktop's children are marked blocked.
    panel->SetState(qCUIWindow::State_Blocked, true);
    EXPECT_EQ(Drag("2", 10, false, false), "2");
    panel->SetState(qCUIWindow::State_Blocked, false);
    qCUISpinner* added = panel->AddSpinner();
    EXPECT_EQ(added->GetParent(), panel);
    qCUIEdit* edit = panel->AddEdit();
    EXPECT_EQ(edit->GetParent(), panel);
    EXPECT_EQ(edit->GetText().GetLength(), 0u);
    qCUIScrollBar* bar = panel->AddScrollBar();
    EXPECT_EQ(bar->GetParent(), panel);
    EXPECT_EQ(bar->GetTypeId(), 0xA114E7u);
}

TEST_F(SpinnerFixture, SetValueFormats)
{
    spinner->SetValue(0.5f);
    EXPECT_EQ(std::string(spinner->GetText().CStr()), "0.50");
    spinner->SetByteMode();
    spinner->SetValue(0.5f);
    EXPECT_EQ(std::string(spinner->GetText().CStr()), "127");
    EXPECT_TRUE(changes.finals.empty());
}

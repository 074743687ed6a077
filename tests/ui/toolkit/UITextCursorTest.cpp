/*
 * Checks the text cursor's moves, selections and edits against a string it points to but does not
 * own. The first two tests are tables: each row sets a cursor and a selection, runs one operation
 * and compares the text, cursor and selection afterwards. The remaining tests cover a text changed
 * behind the cursor's back, line and line break queries, and the choice of a property's text
 * colour.
 */
#include "ui/toolkit/UITextCursor.h"

#include "kernel/color/ColorConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// One table row. The selection is a signed distance from the cursor to the other end of the
// selected range, so cursor 3 with selection -2 covers bytes 1 to 3. The operation is a plain
// function pointer, so the lambdas in the tables cannot capture anything.
struct TextCursorCase
{
    const char* name;
    const char* text;
    i32 cursor, selection;
    void (*op)(qSUITextCursor&);
    const char* textAfter;
    i32 cursorAfter, selectionAfter;
};

// The case name goes into each failure message, since all rows fail at the same lines.
void CheckTextCursorCase(const TextCursorCase& c)
{
    qCTString<> text(c.text);
    qSUITextCursor cursor(&text);
    cursor.Set(c.cursor, c.selection);
    c.op(cursor);
    EXPECT_STREQ(text.CStr(), c.textAfter) << c.name;
    EXPECT_EQ(cursor.GetCursor(), c.cursorAfter) << c.name;
    EXPECT_EQ(cursor.GetSelection(), c.selectionAfter) << c.name;
}
} // namespace

TEST(UiTextCursor, MovesByByteAndRunWithAndWithoutExtending)
{
    // A plain move first gives up the selection: right from 1 with selection 2 lands on 3, left
    // from 3 with selection -2 lands on 1. Extending right moves the cursor and keeps the other
    // end, so 1 becomes 2 with selection -1. Extending with Home or End leaves the cursor where it
    // is and stretches the selection instead: End from 1 in four bytes gives selection 3.
    // Selecting a word puts the cursor at its end, but at its start when the position given is
    // already the end.
    const TextCursorCase cases[] = {
        {"right one byte", "ab cd", 0, 0, [](qSUITextCursor& t) { t.MoveRight(false, false); }, "ab cd", 1, 0},
        {"right by run", "ab cd", 0, 0, [](qSUITextCursor& t) { t.MoveRight(false, true); }, "ab cd", 2, 0},
        {"right extend keeps anchor", "ab cd", 1, 0, [](qSUITextCursor& t) { t.MoveRight(true, true); }, "ab cd", 2, -1},
        {"right extend at end", "ab", 2, -1, [](qSUITextCursor& t) { t.MoveRight(true, false); }, "ab", 2, -1},
        {"right drops negative selection", "abcd", 3, -2, [](qSUITextCursor& t) { t.MoveRight(false, false); }, "abcd", 3, 0},
        {"right jumps to selection end", "abcd", 1, 2, [](qSUITextCursor& t) { t.MoveRight(false, true); }, "abcd", 3, 0},
        {"left by run of the byte before", "ab  cd", 4, 0, [](qSUITextCursor& t) { t.MoveLeft(false, true); }, "ab  cd", 2, 0},
        {"left extend grows", "ab cd", 5, 0, [](qSUITextCursor& t) { t.MoveLeft(true, true); }, "ab cd", 3, 2},
        {"left at 0", "ab", 0, 0, [](qSUITextCursor& t) { t.MoveLeft(false, false); }, "ab", 0, 0},
        {"left collapses to start", "abcd", 3, -2, [](qSUITextCursor& t) { t.MoveLeft(false, false); }, "abcd", 1, 0},
        {"end extend", "abcd", 1, 0, [](qSUITextCursor& t) { t.End(true); }, "abcd", 1, 3},
        {"end", "abcd", 1, 2, [](qSUITextCursor& t) { t.End(false); }, "abcd", 4, 0},
        {"home extend", "abcd", 3, 0, [](qSUITextCursor& t) { t.Home(true); }, "abcd", 3, -3},
        {"home", "abcd", 3, -1, [](qSUITextCursor& t) { t.Home(false); }, "abcd", 0, 0},
        {"select all", "abcd", 1, 0, [](qSUITextCursor& t) { t.SelectAll(); }, "abcd", 4, -4},
        {"word at inside", "ab cde f", 4, 0, [](qSUITextCursor& t) { t.SelectWordAt(4, true); }, "ab cde f", 6, -3},
        {"word at end", "ab cde", 6, 0, [](qSUITextCursor& t) { t.SelectWordAt(6, true); }, "ab cde", 3, 3},
        {"word at, no word", "ab cde", 0, 0, [](qSUITextCursor& t) { t.SelectWordAt(4, false); }, "ab cde", 4, 0},
        {"word at past the end clamps", "ab", 0, 0, [](qSUITextCursor& t) { t.SelectWordAt(9, false); }, "ab", 2, 0},
    };
    for (const TextCursorCase& c : cases)
        CheckTextCursorCase(c);
}

TEST(UiTextCursor, ErasesAndInsertsOverTheSelection)
{
    // With a selection, Backspace and Delete remove just that range, whatever the run flag says:
    // cursor 4 with selection -3 removes bytes 1 to 4 of "abcdef" and leaves "aef" with the cursor
    // at 1. They return false when there is nothing to remove. Inserting replaces the selection
    // and ends behind the new text; a zero byte is ignored.
    const TextCursorCase cases[] = {
        {"word backspace after letters", "ab cde", 6, 0, [](qSUITextCursor& t) { EXPECT_TRUE(t.Backspace(true)); }, "ab ", 3, 0},
        {"word backspace after a space", "abc ", 4, 0, [](qSUITextCursor& t) { EXPECT_TRUE(t.Backspace(true)); }, "abc", 3, 0},
        {"backspace at 0", "abc", 0, 0, [](qSUITextCursor& t) { EXPECT_FALSE(t.Backspace(false)); }, "abc", 0, 0},
        {"delete by run", "ab cd", 0, 0, [](qSUITextCursor& t) { EXPECT_TRUE(t.Delete(true)); }, " cd", 0, 0},
        {"delete at end", "abc", 3, 0, [](qSUITextCursor& t) { EXPECT_FALSE(t.Delete(false)); }, "abc", 3, 0},
        {"empty text", "", 0, 0, [](qSUITextCursor& t) { EXPECT_FALSE(t.Backspace(false)); }, "", 0, 0},
        {"erase positive whole selection", "abc", 0, 3, [](qSUITextCursor& t) { EXPECT_TRUE(t.Delete(false)); }, "", 0, 0},
        {"erase after select all", "abc", 0, 0,
         [](qSUITextCursor& t) {
             t.SelectAll();
             EXPECT_TRUE(t.Backspace(false));
         },
         "", 0, 0},
        {"erase middle selection", "abcdef", 4, -3, [](qSUITextCursor& t) { EXPECT_TRUE(t.Delete(true)); }, "aef", 1, 0},
        {"insert over selection", "abcdef", 1, 2, [](qSUITextCursor& t) { t.InsertText("XY"); }, "aXYdef", 3, 0},
        {"insert replaces all", "abc", 3, -3, [](qSUITextCursor& t) { t.InsertText("zz"); }, "zz", 2, 0},
        {"insert at cursor", "ac", 1, 0, [](qSUITextCursor& t) { t.InsertChar('b'); }, "abc", 2, 0},
        {"insert zero byte", "ac", 1, 0, [](qSUITextCursor& t) { t.InsertChar(0); }, "ac", 1, 0},
        {"insert into empty", "", 0, 0, [](qSUITextCursor& t) { t.InsertText("hi"); }, "hi", 2, 0},
    };
    for (const TextCursorCase& c : cases)
        CheckTextCursorCase(c);
}

TEST(UiTextCursor, StaysInsideATextShortenedByItsOwner)
{
    qCTString<> text("abcdef");
    qSUITextCursor cursor(&text);
    cursor.Set(5, -3);
    // The text shrinks without the cursor being told. Cursor 5 is limited to 2; the distance -3
    // would then reach -1 and is limited to 0, so the whole "ab" is selected although the old
    // range was 2 to 5.
    text.Assign("ab");
    EXPECT_STREQ(cursor.GetSelectedText().CStr(), "ab");
    cursor.MoveRight(true, false);
    EXPECT_EQ(cursor.GetCursor(), 2);
    EXPECT_EQ(cursor.GetSelection(), -2);
    EXPECT_TRUE(cursor.Backspace(false));
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(cursor.GetCursor(), 0);
}

TEST(UiTextCursor, SelectionTextLinesAndLineBreakCounts)
{
    qCTString<> text("one\ntwo\n\nfour");
    qSUITextCursor cursor(&text);
    // The ends are given in reverse; start and end still come back in ascending order.
    cursor.SetRange(6, 4);
    EXPECT_EQ(cursor.GetSelectionStart(), 4);
    EXPECT_EQ(cursor.GetSelectionEnd(), 6);
    EXPECT_EQ(cursor.GetSelectionLength(), 2);
    EXPECT_STREQ(cursor.GetSelectedText().CStr(), "tw");
    const struct
    {
        i32 line;
        // Line numbers outside the text, here 4 and -1, fall back to the first line.
        const char* bytes;
    } lines[] = {{0, "one"}, {1, "two"}, {2, ""}, {3, "four"}, {4, "one"}, {-1, "one"}};
    for (const auto& l : lines)
        EXPECT_STREQ(cursor.GetLine(l.line).CStr(), l.bytes) << l.line;
    const struct
    {
        // Each line break within the limit counts as two: the first 4 bytes hold one break and
        // give 5, the first 9 hold three and give 12. The limit 100 is cut to the 13 bytes of the
        // text, giving 16.
        i32 limit, length, breaks;
    } counts[] = {{-1, 0, 0}, {0, 0, 0}, {4, 5, 1}, {9, 12, 3}, {100, 16, 3}};
    for (const auto& c : counts)
    {
        const qSUITextCursor::LineBreakCount n = cursor.CountWithLineBreaks(c.limit);
        EXPECT_EQ(n.m_iLength, c.length) << c.limit;
        EXPECT_EQ(n.m_iBreaks, c.breaks) << c.limit;
    }
}

TEST(UiTextCursor, PropertyTextColourFollowsTheState)
{
    const auto scheme = [](const char* name) -> const qCColor*
    {
        for (u32 i = 0; i < kSchemeColorCount; ++i)
            if (std::strcmp(GetSchemeColorName(i), name) == 0)
                return &GetSchemeColor(i);
        // An unknown name gives null, which cannot equal the address of a returned colour, so a
        // misspelt name fails the test.
        return nullptr;
    };
    // Addresses are compared, not values, so two scheme entries of equal colour are still told
    // apart.
    EXPECT_EQ(&GetPropertyTextColor(false, true, true), scheme("Text Hidden"));
    // With the second and third flags both false, the second decides.
    EXPECT_EQ(&GetPropertyTextColor(true, false, false), scheme("Text Error"));
    EXPECT_EQ(&GetPropertyTextColor(true, true, false), scheme("Text Important"));
    EXPECT_EQ(&GetPropertyTextColor(true, true, true), scheme("Text Normal"));
}

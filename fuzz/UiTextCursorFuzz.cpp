// Arbitrary bytes as an edit field's edit stream: the first byte gives the length of the starting
// text that follows, then each byte is one edit (moves, word moves, extending, home, end, select
// all, erases, inserts, word selection, line lookups). Cursor and selection stay inside the text.
#include "FuzzSupport.h"

#include "ui/toolkit/UITextCursor.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    if (size < 1)
        return 0;
    size_t start = size_t(data[0]) + 1;
    if (start > size)
        start = size;
    const std::string initial(reinterpret_cast<const char*>(data + 1), start - 1);
    qCTString<> text(initial.c_str());
    qSUITextCursor cursor(&text);
    // Set while the text was shortened under the cursor and no edit has brought it back in.
    bool stale = false;
    for (size_t i = start; i < size; ++i)
    {
        const u8 op = data[i];
        const bool extend = (op & 0x10) != 0;
        const bool word = (op & 0x20) != 0;
        switch (op & 0x0F)
        {
        case 0: cursor.MoveRight(extend, word); break;
        case 1: cursor.MoveLeft(extend, word); break;
        case 2: cursor.End(extend); break;
        case 3: cursor.Home(extend); break;
        case 4: cursor.SelectAll(); break;
        case 5: cursor.Backspace(word); break;
        case 6: cursor.Delete(word); break;
        case 7: cursor.InsertChar(char(op >> 6 == 0 ? 'a' : op)); break;
        case 8: cursor.InsertText(qCTStringRef<>(op & 0x40 ? " \n" : "w0 ")); break;
        case 9: cursor.SelectWordAt(i32(op >> 4) - 2, word); break;
        case 10: cursor.Set(cursor.GetCursor() + i32(op >> 4) - 8, i32(op >> 4) - 4); break;
        case 11: cursor.SetRange(i32(op >> 4) - 3, i32(text.GetLength()) - i32(op >> 5)); break;
        case 12: Q_FUZZ_CHECK(cursor.GetLine(i32(op >> 4)).GetLength() <= text.GetLength()); break;
        case 13:
        {
            const qSUITextCursor::LineBreakCount n = cursor.CountWithLineBreaks(i32(op >> 4) - 1);
            Q_FUZZ_CHECK(n.m_iLength >= 0 && n.m_iBreaks >= 0 && n.m_iLength <= 2 * i32(text.GetLength()));
            break;
        }
        case 14:
            // The owner shortens the text under the cursor.
            text.TruncateBy(text.GetLength() < u32(op >> 4) ? text.GetLength() : u32(op >> 4));
            break;
        default: Q_FUZZ_CHECK(cursor.GetSelectedText().GetLength() <= text.GetLength()); break;
        }
        const i32 length = i32(text.GetLength());
        if ((op & 0x0F) == 14)
            stale = true;
        else if ((op & 0x0F) < 12)
            stale = false;
        if (!stale)
        {
            Q_FUZZ_CHECK(cursor.GetCursor() >= 0 && cursor.GetCursor() <= length);
            Q_FUZZ_CHECK(cursor.GetSelectionStart() >= 0 && cursor.GetSelectionEnd() <= length);
        }
        // Keeps the text small enough that the run stays quick.
        if (length > 4096)
        {
            text.TruncateTo(4096);
            stale = true;
        }
    }
    return 0;
}

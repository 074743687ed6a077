/*
 * Moves, selects and edits in a borrowed byte string with one cursor and a signed distance from it
 * to the selection's anchor. Most operations first call Clamp, because the owner may have changed
 * the text since the last call, then work out a range from the normalised selection start and end.
 * Moving the cursor while extending changes both fields by opposite amounts, so the anchor stays
 * put. Word steps share two run scans, and insertion and removal leave the selection empty. A
 * separate function picks a property line's text colour from the colour scheme.
 */
#include "ui/toolkit/UITextCursor.h"

#include "kernel/color/ColorConvert.h"
#include "platform/CharClass.h"

#include <cstring>

namespace
{
bool IsWordByte(char c)
{
    // Each byte is judged by its own value, 0 to 255, so the parts of a multi-byte character are
    // classified one by one.
    return IsAlphaNumericCodePoint(u8(c));
}

// The scheme entry of that name; the first entry when absent.
u32 SchemeIndex(const char* name)
{
    for (u32 i = 0; i < kSchemeColorCount; ++i)
        if (std::strcmp(GetSchemeColorName(i), name) == 0)
            return i;
    // The fallback is a valid index, so callers can pass the result straight to GetSchemeColor.
    return 0;
}
} // namespace

i32 qSUITextCursor::Length() const
{
    // Without a text the length is 0, which makes Clamp bring both cursor and selection to 0.
    return m_pText ? i32(m_pText->GetLength()) : 0;
}

// The cursor is settled first, because the anchor is stored relative to it. With 5 bytes, cursor 2
// and selection 6, the anchor would be 8, so the selection becomes 3. The sum is 64-bit since the
// two stored values may overflow 32 bits together.
void qSUITextCursor::Clamp()
{
    const i32 length = Length();
    if (m_iCursor < 0)
        m_iCursor = 0;
    if (m_iCursor > length)
        m_iCursor = length;
    // The anchor too: the text may have shrunk under the selection.
    const i64 anchor = i64(m_iCursor) + m_iSelection;
    if (anchor < 0)
        m_iSelection = -m_iCursor;
    else if (anchor > length)
        m_iSelection = length - m_iCursor;
}

// Needs a text and a position below its length, as the byte there decides which class the run has.
i32 qSUITextCursor::RunEndFrom(i32 at) const
{
    const char* bytes = m_pText->CStr();
    const i32 length = Length();
    const bool word = IsWordByte(bytes[at]);
    i32 end = at + 1;
    while (end < length && IsWordByte(bytes[end]) == word)
        ++end;
    return end;
}

// Needs a position above 0: the byte before it sets the class, and the scan goes left while the
// class stays the same.
i32 qSUITextCursor::RunStartBefore(i32 at) const
{
    const char* bytes = m_pText->CStr();
    const bool word = IsWordByte(bytes[at - 1]);
    i32 start = at - 1;
    while (start > 0 && IsWordByte(bytes[start - 1]) == word)
        --start;
    return start;
}

// Expects 0 <= start <= end <= length. The new string is complete before the swap, so the old
// bytes remain readable while it is put together.
void qSUITextCursor::Replace(i32 start, i32 end, const qCTStringRef<>& with)
{
    qCTString<> result;
    result.AppendSub(*m_pText, 0, u32(start));
    result.Append(with);
    result.AppendSub(*m_pText, u32(end), u32(Length() - end));
    m_pText->Swap(result);
}

void qSUITextCursor::MoveRight(bool extend, bool word)
{
    Clamp();
    const i32 length = Length();
    // A plain move with a selection only drops it and lands on its right edge; no further step is
    // taken.
    if (!extend && m_iSelection != 0)
    {
        m_iCursor = GetSelectionEnd();
        m_iSelection = 0;
        return;
    }
    if (m_iCursor >= length)
        return;
    const i32 step = (word ? RunEndFrom(m_iCursor) : m_iCursor + 1) - m_iCursor;
    m_iCursor += step;
    // Subtracting the step keeps the anchor fixed. From cursor 3 without selection, a step of 2
    // gives cursor 5 and selection -2, so the anchor is still 3.
    if (extend)
        m_iSelection -= step;
}

void qSUITextCursor::MoveLeft(bool extend, bool word)
{
    Clamp();
    if (!extend && m_iSelection != 0)
    {
        m_iCursor = GetSelectionStart();
        m_iSelection = 0;
        return;
    }
    if (m_iCursor <= 0)
        return;
    const i32 step = m_iCursor - (word ? RunStartBefore(m_iCursor) : m_iCursor - 1);
    m_iCursor -= step;
    if (extend)
        m_iSelection += step;
}

void qSUITextCursor::End(bool extend)
{
    Clamp();
    const i32 length = Length();
    if (extend)
        m_iSelection = length - m_iCursor;
    else
    {
        m_iCursor = length;
        m_iSelection = 0;
    }
}

void qSUITextCursor::Home(bool extend)
{
    Clamp();
    if (extend)
        m_iSelection = -m_iCursor;
    else
    {
        m_iCursor = 0;
        m_iSelection = 0;
    }
}

void qSUITextCursor::SelectAll()
{
    m_iCursor = Length();
    m_iSelection = -m_iCursor;
}

bool qSUITextCursor::Erase(bool backward, bool word)
{
    Clamp();
    const i32 length = Length();
    if (length == 0)
        return false;
    if (m_iSelection != 0)
    {
        // This holds only with the cursor at 0 and the anchor at the end. A whole selection made
        // by SelectAll has a negative distance and takes the range branch, with the same empty
        // result.
        if (m_iSelection == length)
        {
            m_pText->Clear();
            m_iCursor = 0;
        }
        else
        {
            const i32 start = GetSelectionStart();
            m_pText->RemoveRange(u32(start), u32(GetSelectionLength()));
            m_iCursor = start;
        }
        m_iSelection = 0;
        return true;
    }
    if (backward)
    {
        if (m_iCursor <= 0)
            return false;
        const i32 start = word ? RunStartBefore(m_iCursor) : m_iCursor - 1;
        m_pText->RemoveRange(u32(start), u32(m_iCursor - start));
        m_iCursor = start;
        return true;
    }
    if (m_iCursor >= length)
        return false;
    const i32 end = word ? RunEndFrom(m_iCursor) : m_iCursor + 1;
    m_pText->RemoveRange(u32(m_iCursor), u32(end - m_iCursor));
    return true;
}

void qSUITextCursor::InsertText(const qCTStringRef<>& text)
{
    if (!m_pText)
        return;
    Clamp();
    // Keep the length within what a cursor can address.
    const u32 room = u32(0x7FFFFFFF) - u32(Length() - GetSelectionLength());
    const qCTStringRef<> inserted(text.GetData(), text.GetLength() < room ? text.GetLength() : room);
    // True for a fully selected text and also for an empty one, where both lengths are 0.
    if (GetSelectionLength() == Length())
    {
        m_pText->Assign(inserted);
        m_iCursor = Length();
    }
    else
    {
        const i32 start = GetSelectionStart();
        Replace(start, GetSelectionEnd(), inserted);
        m_iCursor = start + i32(inserted.GetLength());
    }
    m_iSelection = 0;
}

void qSUITextCursor::InsertChar(char c)
{
    if (c == 0)
        return;
    const char one[2] = {c, 0};
    InsertText(qCTStringRef<>(one, 1));
}

void qSUITextCursor::SelectWordAt(i32 position, bool word)
{
    m_iCursor = position;
    m_iSelection = 0;
    Clamp();
    if (!word)
        return;
    const i32 length = Length();
    if (m_iCursor < length)
    {
        const char* bytes = m_pText->CStr();
        const bool kind = IsWordByte(bytes[m_iCursor]);
        i32 start = m_iCursor;
        while (start > 0 && IsWordByte(bytes[start - 1]) == kind)
            --start;
        const i32 end = RunEndFrom(m_iCursor);
        // In "ab  cd", position 2 lies in the run of spaces from 2 to 4, so the cursor becomes 4
        // and the selection -2.
        m_iCursor = end;
        m_iSelection = start - end;
    }
    else if (length > 0)
    {
        const i32 start = RunStartBefore(length);
        m_iCursor = start;
        m_iSelection = length - start;
    }
}

qCTString<> qSUITextCursor::GetSelectedText() const
{
    qCTString<> out;
    if (!m_pText || m_iSelection == 0)
        return out;
    // The method is const, so a copy is clamped and the stored cursor stays as it was.
    qSUITextCursor clamped = *this;
    clamped.Clamp();
    out.AppendSub(*m_pText, u32(clamped.GetSelectionStart()), u32(clamped.GetSelectionLength()));
    return out;
}

void qSUITextCursor::Set(i32 cursor, i32 selection)
{
    m_iCursor = cursor;
    m_iSelection = selection;
    Clamp();
}

qSUITextCursor::LineBreakCount qSUITextCursor::CountWithLineBreaks(i32 limit) const
{
    LineBreakCount count;
    if (limit < 0 || !m_pText)
        return count;
    const i32 length = Length();
    const i32 n = limit < length ? limit : length;
    const char* bytes = m_pText->CStr();
    for (i32 i = 0; i < n; ++i)
        if (bytes[i] == '\n')
            ++count.m_iBreaks;
    // Each break adds one extra byte: for "a\nb" and a limit of 3 the length is 4 and the break
    // count 1.
    count.m_iLength = n + count.m_iBreaks;
    return count;
}

qCTString<> qSUITextCursor::GetLine(i32 n) const
{
    qCTString<> out;
    if (!m_pText)
        return out;
    const char* bytes = m_pText->CStr();
    const i32 length = Length();
    i32 start = 0;
    for (i32 line = 0; line < n && start <= length; ++line)
    {
        while (start < length && bytes[start] != '\n')
            ++start;
        ++start;
    }
    if (n < 0 || start > length)
        start = 0;
    i32 end = start;
    while (end < length && bytes[end] != '\n')
        ++end;
    out.AppendSub(*m_pText, u32(start), u32(end - start));
    return out;
}

const qCColor& GetPropertyTextColor(bool available, bool valid, bool normal)
{
    // The names are looked up once, at the first call; the colour itself is fetched from the
    // scheme on each call. The tests below run in order of priority, so an unavailable line is
    // hidden even if it is also invalid.
    static const u32 hidden = SchemeIndex("Text Hidden");
    static const u32 error = SchemeIndex("Text Error");
    static const u32 important = SchemeIndex("Text Important");
    static const u32 plain = SchemeIndex("Text Normal");
    if (!available)
        return GetSchemeColor(hidden);
    if (!valid)
        return GetSchemeColor(error);
    if (!normal)
        return GetSchemeColor(important);
    return GetSchemeColor(plain);
}

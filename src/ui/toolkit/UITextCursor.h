// The cursor and selection an edit field keeps over its text. Positions are byte indices into
// the UTF-8 text; word steps go by runs of bytes of one class (alphanumeric or not).
#pragma once

#include "kernel/color/Color.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSUITextCursor
{
    // Active end, 0 to the text's length.
    i32 m_iCursor = 0;
    // Anchor minus cursor; 0 without a selection.
    i32 m_iSelection = 0;
    // The edited text, owned by the edit field.
    qCTString<>* m_pText = nullptr;

    qSUITextCursor() = default;
    explicit qSUITextCursor(qCTString<>* text) : m_pText(text) {}

    void MoveRight(bool extend, bool word);
    void MoveLeft(bool extend, bool word);
    // With extend the range from the cursor to that end is selected and the cursor stays.
    void End(bool extend);
    void Home(bool extend);
    void SelectAll();

    // Removes the selection, else the run or byte before (backward) or at the cursor; false when
    // nothing was removed.
    bool Erase(bool backward, bool word);
    bool Backspace(bool word) { return Erase(true, word); }
    bool Delete(bool word) { return Erase(false, word); }
    // Replaces the selection (or nothing) by the text; the cursor goes right after it.
    void InsertText(const qCTStringRef<>& text);
    // One byte; 0 inserts nothing.
    void InsertChar(char c);

    // Cursor at the position; with word, inside the text the run there is selected with the
    // cursor at its end, at the end the last run with the cursor at its start.
    void SelectWordAt(i32 position, bool word);

    qCTString<> GetSelectedText() const;
    i32 GetCursor() const { return m_iCursor; }
    i32 GetSelection() const { return m_iSelection; }
    i32 GetSelectionLength() const { return m_iSelection < 0 ? -m_iSelection : m_iSelection; }
    i32 GetSelectionStart() const { return m_iSelection < 0 ? m_iCursor + m_iSelection : m_iCursor; }
    i32 GetSelectionEnd() const { return m_iSelection < 0 ? m_iCursor : m_iCursor + m_iSelection; }
    // Both ends are kept inside the text.
    void Set(i32 cursor, i32 selection);
    void SetRange(i32 start, i32 end) { Set(start, end - start); }

    // Over the first limit bytes: their length when every "\n" takes two bytes, and the number of
    // "\n". A limit of -1 gives (0, 0).
    struct LineBreakCount
    {
        i32 m_iLength = 0;
        i32 m_iBreaks = 0;
    };
    LineBreakCount CountWithLineBreaks(i32 limit) const;
    // The bytes of line n up to its "\n"; line 0 when the text has fewer lines.
    qCTString<> GetLine(i32 n) const;

private:
    i32 Length() const;
    // Brings both ends back inside the text (it may have been changed by its owner).
    void Clamp();
    i32 RunEndFrom(i32 at) const;
    i32 RunStartBefore(i32 at) const;
    void Replace(i32 start, i32 end, const qCTStringRef<>& with);
};

// The colour of a property line's text by its state: hidden when not available, the error colour
// when not valid, important when not normal, else normal (entries of the colour scheme).
const qCColor& GetPropertyTextColor(bool available, bool valid, bool normal);

// Typography rules: per-language corrections of localised wide texts after loading (the space
// before "!", "?", ":", ";" and the ellipsis, dots to ellipsis, trailing and repeated spaces).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Space-before fields: -1 leaves the punctuation alone, 0 removes a space before it, any other
// value is the space character that must stand before it.
struct qSTypographyRules
{
    i32 m_iOpeningQuote = -1;
    i32 m_iClosingQuote = -1;
    // Two further characters of the quote conventions; no correction reads them.
    i32 m_iQuoteExtra1 = -1;
    i32 m_iQuoteExtra2 = -1;
    i32 m_iBeforeExclamation = -1;
    i32 m_iBeforeQuestion = -1;
    i32 m_iBeforeColon = -1;
    i32 m_iBeforeSemicolon = -1;
    i32 m_iBeforeEllipsis = -1;
    bool m_bTwoDotsToEllipsis = false;
    bool m_bThreeDotsToEllipsis = false;
    bool m_bTrimTrailingSpaces = false;
    bool m_bCollapseSpaces = false;

    void SetOpeningQuote(i32 c = -1) { m_iOpeningQuote = c; }
    void SetClosingQuote(i32 c = -1) { m_iClosingQuote = c; }
    void SetQuoteExtra1(i32 c = -1) { m_iQuoteExtra1 = c; }
    void SetQuoteExtra2(i32 c = -1) { m_iQuoteExtra2 = c; }
    void SetBeforeExclamation(i32 space = -1) { m_iBeforeExclamation = space; }
    void SetBeforeQuestion(i32 space = -1) { m_iBeforeQuestion = space; }
    void SetBeforeColon(i32 space = -1) { m_iBeforeColon = space; }
    void SetBeforeSemicolon(i32 space = -1) { m_iBeforeSemicolon = space; }
    void SetBeforeEllipsis(i32 space = -1) { m_iBeforeEllipsis = space; }
    void SetTwoDotsToEllipsis(bool on) { m_bTwoDotsToEllipsis = on; }
    void SetThreeDotsToEllipsis(bool on) { m_bThreeDotsToEllipsis = on; }
    void SetTrimTrailingSpaces(bool on) { m_bTrimTrailingSpaces = on; }
    void SetCollapseSpaces(bool on) { m_bCollapseSpaces = on; }
    void CopyFrom(const qSTypographyRules& other) { *this = other; }
};

inline constexpr qCharW kEllipsis = 0x2026;

// U+0020, U+00A0, U+2002 to U+200B and U+202F.
bool IsTypographySpace(u32 c);

// The language's record; an index beyond the table gives a record that changes nothing.
const qSTypographyRules& GetTypographyRules(u32 language);

// All corrections of the record, in a fixed order; an empty text is left alone.
void ApplyTypography(const qSTypographyRules& rules, qCTString<qCharW>& text);

// The single corrections.
void SetSpaceBefore(qCTString<qCharW>& text, qCharW punctuation, i32 space);
void ReplaceTwoDots(qCTString<qCharW>& text);
void ReplaceThreeDots(qCTString<qCharW>& text);
void TrimTrailingSpaces(qCTString<qCharW>& text);
void CollapseSpaces(qCTString<qCharW>& text);
// Rewrites quote marks, alternately opening and closing, and adjusts the space inside each pair
// (space -1: left alone). A quote character of 0 or below keeps the marks as they are.
void ApplyQuotes(qCTString<qCharW>& text, i32 opening, i32 closing, i32 space);

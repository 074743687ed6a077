/*
 * Corrects spacing, dots and quote marks in wide texts according to one record of rules per
 * language. A table built at compile time holds the records; GetTypographyRules picks one, and
 * ApplyTypography runs the corrections it asks for, one after another on the same text.
 * Corrections that insert or erase inside the text work on a std::u16string copy and assign it
 * back. Their order matters: dots become an ellipsis before the space in front of the ellipsis is
 * set. ApplyQuotes stands apart and is not run by ApplyTypography.
 */
#include "kernel/text/Typography.h"

#include "kernel/text/Language.h"

#include <array>
#include <string>

namespace
{
using Rules = qSTypographyRules;

constexpr i32 kNarrowNoBreakSpace = 0x202F;

// One space value serves all four marks "!", "?", ":" and ";". Trimming and collapsing are
// switched on in each record made here, whatever the arguments.
constexpr Rules MakeRules(i32 open, i32 close, i32 extra1, i32 extra2, i32 beforePunctuation, i32 beforeEllipsis,
                          bool dots)
{
    Rules rules;
    rules.m_iOpeningQuote = open;
    rules.m_iClosingQuote = close;
    rules.m_iQuoteExtra1 = extra1;
    rules.m_iQuoteExtra2 = extra2;
    rules.m_iBeforeExclamation = beforePunctuation;
    rules.m_iBeforeQuestion = beforePunctuation;
    rules.m_iBeforeColon = beforePunctuation;
    rules.m_iBeforeSemicolon = beforePunctuation;
    rules.m_iBeforeEllipsis = beforeEllipsis;
    rules.m_bTwoDotsToEllipsis = dots;
    rules.m_bThreeDotsToEllipsis = dots;
    rules.m_bTrimTrailingSpaces = true;
    rules.m_bCollapseSpaces = true;
    return rules;
}

constexpr std::array<Rules, qLanguageCount> MakeTable()
{
    std::array<Rules, qLanguageCount> table{};
    // A language without its own row below keeps this record. Its space fields are 0, not -1, so
    // spaces before punctuation are still removed.
    for (Rules& rules : table)
        rules = MakeRules(0, 0, 0, 0, 0, 0, false);
    const Rules english = MakeRules(0x201C, 0x201D, 0, 0, 0, 0, true);
    table[qLanguageEN] = english;
    table[qLanguageNL] = english;
    table[qLanguagePT_BR] = english;
    table[qLanguageFR] = MakeRules(0xAB, 0xBB, kNarrowNoBreakSpace, kNarrowNoBreakSpace, kNarrowNoBreakSpace, 0, true);
    table[qLanguageDE] = MakeRules(0xBB, 0xAB, 0, 0, 0, 0xA0, true);
    table[qLanguageES] = MakeRules(0xAB, 0xBB, kNarrowNoBreakSpace, 0, kNarrowNoBreakSpace, 0, true);
    table[qLanguageIT] = MakeRules(0xAB, 0xBB, kNarrowNoBreakSpace, 0, 0, 0, true);
    table[qLanguagePT] = MakeRules(0xAB, 0xBB, 0, 0, 0, 0, true);
    const Rules nordic = MakeRules(0x201D, 0x201D, 0, 0, 0, 0, true);
    table[qLanguageNO] = nordic;
    table[qLanguageSV] = nordic;
    table[qLanguageFI] = nordic;
    table[qLanguageZH_S] = MakeRules(0, 0, 0, 0, 0, 0, true);
    table[qLanguageZH_T] = table[qLanguageZH_S];
    return table;
}

constexpr std::array<Rules, qLanguageCount> kTypographyTable = MakeTable();
// The member defaults (-1 and false) make each correction return at once or not be called.
constexpr Rules kNoRules{};

// No space is inserted behind one of these, so "?!" stays together. A space that already stands
// there is still replaced.
bool IsAfterPunctuation(char16_t c)
{
    switch (c)
    {
    case u'!': case u',': case u'.': case u':': case u';': case u'?': case 0xA1: case 0xBF: case kEllipsis:
        return true;
    default:
        return false;
    }
}

// 0x27, 0x2018 and 0x2019 are left out, so the apostrophe in "don't" does not flip ApplyQuotes
// between opening and closing.
bool IsQuoteMark(char16_t c)
{
    return c == 0x22 || c == 0x60 || c == 0xAB || c == 0xBB || (c >= 0x201A && c <= 0x201F) ||
           (c >= 0x2032 && c <= 0x2037) || c == 0x2039 || c == 0x203A || (c >= 0x300C && c <= 0x300F);
}

std::u16string ToWork(const qCTString<qCharW>& text)
{
    return std::u16string(text.GetData(), text.GetLength());
}

void FromWork(const std::u16string& work, qCTString<qCharW>& text)
{
    text.Assign(qCTStringRef<qCharW>(work.data(), u32(work.size())));
}

// Every run of exactly n dots becomes one ellipsis; scanned from the end.
void ReplaceDots(qCTString<qCharW>& text, u32 n)
{
    std::u16string work = ToWork(text);
    bool changed = false;
    u64 end = work.size();
    while (end > 0)
    {
        if (work[end - 1] != u'.')
        {
            --end;
            continue;
        }
        // The whole run is measured before it is judged: with n = 2, "a..." has a run of three and
        // stays as it is.
        u64 start = end - 1;
        while (start > 0 && work[start - 1] == u'.')
            --start;
        if (end - start == n)
        {
            work.replace(start, n, 1, kEllipsis);
            changed = true;
        }
        // Only characters from start on have moved, and those are done, so the smaller indices
        // still hold.
        end = start;
    }
    if (changed)
        FromWork(work, text);
}
} // namespace

bool IsTypographySpace(u32 c)
{
    return c == 0x20 || c == 0xA0 || (c >= 0x2002 && c <= 0x200B) || c == 0x202F;
}

const qSTypographyRules& GetTypographyRules(u32 language)
{
    return language < qLanguageCount ? kTypographyTable[language] : kNoRules;
}

void SetSpaceBefore(qCTString<qCharW>& text, qCharW punctuation, i32 space)
{
    if (space < 0 || text.GetLength() < 2)
        return;
    std::u16string work = ToWork(text);
    const char16_t wanted = char16_t(space);
    // Going backwards keeps the indices still to visit valid after an insert or erase. Index 0 is
    // not visited: a mark that begins the text has nothing before it to correct.
    for (u64 i = work.size() - 1; i >= 1; --i)
    {
        if (work[i] != punctuation)
            continue;
        const char16_t previous = work[i - 1];
        if (space == 0)
        {
            // The erase moves the mark to i - 1, which the loop visits next, so a whole run of
            // spaces goes: "a  !" becomes "a !", then "a!".
            if (IsTypographySpace(previous))
                work.erase(i - 1, 1);
        }
        else if (IsTypographySpace(previous))
            work[i - 1] = wanted;
        else if (!IsAfterPunctuation(previous))
            work.insert(i, 1, wanted);
    }
    FromWork(work, text);
}

void ReplaceTwoDots(qCTString<qCharW>& text)
{
    ReplaceDots(text, 2);
}

void ReplaceThreeDots(qCTString<qCharW>& text)
{
    ReplaceDots(text, 3);
}

void TrimTrailingSpaces(qCTString<qCharW>& text)
{
    u32 length = text.GetLength();
    while (length > 0 && IsTypographySpace(text[length - 1]))
        --length;
    if (length != text.GetLength())
        text.TruncateTo(length);
}

void CollapseSpaces(qCTString<qCharW>& text)
{
    const u32 length = text.GetLength();
    std::u16string work;
    work.reserve(length);
    // Keeps the first space of each run, whatever its kind, and drops the others.
    for (u32 i = 0; i < length; ++i)
        if (!(i > 0 && IsTypographySpace(text[i]) && IsTypographySpace(text[i - 1])))
            work.push_back(text[i]);
    if (work.size() != length)
        FromWork(work, text);
}

void ApplyQuotes(qCTString<qCharW>& text, i32 opening, i32 closing, i32 space)
{
    std::u16string work = ToWork(text);
    // Marks are paired by count alone: the first is opening, the second closing, and so on. The
    // shape of the mark found plays no part.
    bool open = true;
    for (u64 i = 0; i < work.size(); ++i)
    {
        if (!IsQuoteMark(work[i]))
            continue;
        const bool isOpening = open;
        open = !open;
        const i32 replacement = isOpening ? opening : closing;
        if (replacement > 0)
            work[i] = char16_t(replacement);
        if (space < 0)
            continue;
        if (isOpening)
        {
            if (i + 1 >= work.size())
                continue;
            const char16_t next = work[i + 1];
            if (IsTypographySpace(next))
            {
                if (space == 0)
                    work.erase(i + 1, 1);
                else
                    work[i + 1] = char16_t(space);
            }
            else if (space != 0)
                work.insert(i + 1, 1, char16_t(space));
            // The character after the mark is settled; the mark scan goes on behind it.
            if (space != 0)
                ++i;
        }
        else
        {
            if (i == 0)
                continue;
            const char16_t previous = work[i - 1];
            if (IsTypographySpace(previous))
            {
                if (space == 0)
                {
                    work.erase(i - 1, 1);
                    --i;
                }
                else
                    work[i - 1] = char16_t(space);
            }
            else if (space != 0)
            {
                work.insert(i, 1, char16_t(space));
                // Steps back onto the closing mark, which the insert moved one place on; otherwise
                // it would be met again and taken for an opening one. With space 0x202F, a quoted
                // "a" grows from three characters to five.
                ++i;
            }
        }
    }
    FromWork(work, text);
}

void ApplyTypography(const qSTypographyRules& rules, qCTString<qCharW>& text)
{
    if (text.IsEmpty())
        return;
    SetSpaceBefore(text, u'!', rules.m_iBeforeExclamation);
    SetSpaceBefore(text, u'?', rules.m_iBeforeQuestion);
    SetSpaceBefore(text, u':', rules.m_iBeforeColon);
    SetSpaceBefore(text, u';', rules.m_iBeforeSemicolon);
    if (rules.m_bTwoDotsToEllipsis)
        ReplaceTwoDots(text);
    if (rules.m_bThreeDotsToEllipsis)
        ReplaceThreeDots(text);
    // Runs after the dot replacements so that a new ellipsis is spaced too: with 0xA0, "Hm..."
    // becomes "Hm", 0xA0, ellipsis.
    SetSpaceBefore(text, kEllipsis, rules.m_iBeforeEllipsis);
    if (rules.m_bTrimTrailingSpaces)
        TrimTrailingSpaces(text);
    if (rules.m_bCollapseSpaces)
        CollapseSpaces(text);
}

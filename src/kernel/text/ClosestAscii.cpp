#include "kernel/text/ClosestAscii.h"

#include "kernel/system/MessageBox.h"
#include "kernel/text/Unicode.h"

namespace
{
// Closest characters of U+00C0-U+017F; '_' marks a letter without one.
constexpr char kLatinLetters[] =
    "AAAAAA_CEEEEIIII" // 00C0
    "_NOOOOOxOUUUUY_B" // 00D0
    "aaaaaa_ceeeeiiii" // 00E0
    "_nooooo/ouuuuy_y" // 00F0
    "AaAaAaCcCcCcCcDd" // 0100
    "DdEeEeEeEeEeGgGg" // 0110
    "GgGgHhHhIiIiIiIi" // 0120
    "Ii__JjKk_LlLlLlL" // 0130
    "lLlNnNnNnn__OoOo" // 0140
    "Oo__RrRrRrSsSsSs" // 0150
    "SsTtTtTtUuUuUuUu" // 0160
    "UuUuWwYyYZzZzZzs"; // 0170
static_assert(sizeof(kLatinLetters) == 0xC0 + 1);

// Russian letters U+0410-U+042F; the small letters U+0430-U+044F take the small forms.
constexpr u16 kCyrillicCapitals[32] = {
    'A', 'B', 'V', 'G', 'D', 'E', 0x017D, 'Z', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'R', 'S', 'T', 'U', 'F', 'H', 'C', 0x010C, 0x0160, 0x015C, '"', 'Y', '\'', 0x00C8, 0x00DB, 0x00C2,
};
constexpr u16 kCyrillicSmall[32] = {
    'a', 'b', 'v', 'g', 'd', 'e', 0x017E, 'z', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
    'r', 's', 't', 'u', 'f', 'h', 'c', 0x010D, 0x0161, 0x015D, '"', 'y', '\'', 0x00E8, 0x00FB, 0x00E2,
};

// Decompositions that differ from the single-character map.
struct Decomposition
{
    u32 codePoint;
    u32 count;
    u32 parts[4];
};

constexpr Decomposition kDecompositions[] = {
    {0x0022, 2, {'\'', '\''}},
    {0x00A9, 3, {'(', 'c', ')'}},
    {0x00AB, 2, {'<', '<'}},
    {0x00AE, 3, {'(', 'r', ')'}},
    {0x00B1, 2, {'+', '-'}},
    {0x00B2, 2, {'^', '2'}},
    {0x00B3, 2, {'^', '3'}},
    {0x00B9, 2, {'^', '1'}},
    {0x00BB, 2, {'>', '>'}},
    {0x00BC, 3, {'1', '/', '4'}},
    {0x00BD, 3, {'1', '/', '2'}},
    {0x00BE, 3, {'3', '/', '4'}},
    {0x00C6, 2, {'A', 'E'}},
    {0x00DF, 2, {'s', 's'}},
    {0x00E6, 2, {'a', 'e'}},
    {0x0132, 2, {'I', 'J'}},
    {0x0133, 2, {'i', 'j'}},
    {0x0152, 2, {'O', 'E'}},
    {0x0153, 2, {'o', 'e'}},
    {0x2020, 1, {'+'}},
    {0x2021, 2, {'+', '+'}},
    {0x2025, 2, {'.', '.'}},
    {0x2026, 3, {'.', '.', '.'}},
    {0x2030, 4, {0x00B0, '/', 'o', 'o'}},
    {0x2039, 1, {'<'}},
    {0x203A, 1, {'>'}},
    {0x202F, 1, {' '}},
};

bool IsPrintableAscii(u32 c)
{
    return c >= 0x20 && c <= 0x7E;
}

// No chain of the tables is longer than three steps; the bound only guards the loops.
constexpr u32 kMaxChain = 8;

// Appends the ASCII form of a decomposition part (decomposed again when needed); the number of
// characters appended.
u32 AppendAsciiPart(qCTString<qChar>& out, u32 part, u32 depth)
{
    if (part < 127)
    {
        out.AppendChar(qChar(part));
        return 1;
    }
    if (depth >= kMaxChain)
        return 0;
    u32 parts[4];
    const u32 count = qSUnicode::Decompose(part, parts);
    u32 appended = 0;
    for (u32 i = 0; i < count; ++i)
        appended += AppendAsciiPart(out, parts[i], depth + 1);
    return appended;
}

bool AppendClosestAsciiAt(qCTString<qChar>& out, u32 codePoint, char fallback, u32 depth)
{
    if (IsPrintableAscii(codePoint))
    {
        out.AppendChar(qChar(codePoint));
        return false;
    }
    u32 parts[4];
    const u32 count = depth < kMaxChain ? qSUnicode::Decompose(codePoint, parts) : 0;
    if (count == 0)
    {
        if (fallback)
            out.AppendChar(fallback);
        return true;
    }
    for (u32 i = 0; i < count; ++i)
        AppendClosestAsciiAt(out, parts[i], fallback, depth + 1);
    return true;
}

template <class T>
bool MakeAsciiT(qCTString<T>& s)
{
    const u32 length = s.GetLength();
    bool replaced = false;
    for (u32 i = 0; i < length; ++i)
    {
        const u32 c = std::make_unsigned_t<T>(s[i]);
        if (IsPrintableAscii(c))
            continue;
        s.Unshare()[i] = T(u8(qSUnicode::ToPrintableAscii(c)));
        replaced = true;
    }
    return replaced;
}

// The message shows the whole input, so that the bad text can be found.
void ReportConversionError(const qCTStringRef<qChar>& utf8)
{
    qCTString<qChar> message("Error in qSUnicode::FallbackNonLatinPrintable with string:\n"_qs);
    message.Append(utf8);
    ShowMessageBox(message.CStr(), "Text conversion error", qMessageBoxInformation);
}
} // namespace

u32 ToClosestAsciiChar(u32 c)
{
    if (c >= 0xC0 && c <= 0x17F)
    {
        const char letter = kLatinLetters[c - 0xC0];
        return letter == '_' ? 0 : u32(u8(letter));
    }
    if (c < 0xC0)
    {
        switch (c)
        {
        case 0x0022: case 0x0060: case 0x00B4: return '\'';
        case 0x00A0: return ' ';
        case 0x00A1: return '!';
        case 0x00A2: case 0x00A9: return 'c';
        case 0x00A3: return 'L';
        case 0x00A5: return 'Y';
        case 0x00AB: case 0x00BB: return '"';
        case 0x00AE: return 'r';
        case 0x00AF: case 0x00B0: return 'o';
        case 0x00B2: return '2';
        case 0x00B3: return '3';
        case 0x00B5: return 'u';
        case 0x00B9: return '1';
        case 0x00BF: return '?';
        default: return 0;
        }
    }
    switch (c)
    {
    case 0x0180: return 'b';
    case 0x0218: return 'S';
    case 0x0219: return 's';
    case 0x021A: return 'T';
    case 0x021B: return 't';
    case 0x2009: return ' ';
    case 0x202F: return 0x00A0;
    case 0x2033: return '"';
    case 0x2032: case 0x2039: case 0x203A: return '\'';
    default: break;
    }
    if (c == 0x0401 || c == 0x0451 || (c >= 0x0410 && c <= 0x044F))
        return qSUnicode::TransliterateCyrillic(c);
    if (c >= 0x2002 && c <= 0x2006)
        return ' ';
    if (c >= 0x2012 && c <= 0x2015)
        return '-';
    if (c >= 0x2018 && c <= 0x201B)
        return '\'';
    if (c >= 0x201C && c <= 0x201F)
        return '"';
    if (c >= 0x2022 && c <= 0x2024)
        return '.';
    return 0;
}

u32 qSUnicode::TransliterateCyrillic(u32 c)
{
    if (c == 0x0401)
        return 0x00CB;
    if (c == 0x0451)
        return 0x00EB;
    if (c >= 0x0410 && c <= 0x042F)
        return kCyrillicCapitals[c - 0x0410];
    if (c >= 0x0430 && c <= 0x044F)
        return kCyrillicSmall[c - 0x0430];
    return 0;
}

u32 qSUnicode::Decompose(u32 codePoint, u32 out[4])
{
    for (const Decomposition& d : kDecompositions)
        if (d.codePoint == codePoint)
        {
            for (u32 i = 0; i < d.count; ++i)
                out[i] = d.parts[i];
            return d.count;
        }
    const u32 c = ToClosestAsciiChar(codePoint);
    if (c == 0)
        return 0;
    out[0] = c;
    return 1;
}

char qSUnicode::ToPrintableAscii(u32 codePoint)
{
    u32 c = codePoint;
    for (u32 step = 0; !IsPrintableAscii(c); ++step)
    {
        if (step == kMaxChain)
            return '-';
        c = ToClosestAsciiChar(c);
        if (c == 0)
            return '-';
    }
    return char(c);
}

bool qSUnicode::AppendClosestAscii(qCTString<qChar>& out, u32 codePoint, char fallback)
{
    return AppendClosestAsciiAt(out, codePoint, fallback, 0);
}

void qSUnicode::WideToAscii(const qCharW* wide, i32* firstReplaced, i32* replacedCount, i32* firstFailed,
                            i32* failedCount, qCTString<qChar>& out)
{
    i32 replaced = 0, failed = 0, firstReplacedAt = -1, firstFailedAt = -1;
    for (i32 i = 0; wide && wide[i]; ++i)
    {
        const u32 u = wide[i];
        if (u < 127)
        {
            out.AppendChar(qChar(u));
            continue;
        }
        u32 parts[4];
        const u32 count = Decompose(u, parts);
        u32 appended = 0;
        for (u32 k = 0; k < count; ++k)
            appended += AppendAsciiPart(out, parts[k], 1);
        if (appended)
        {
            if (firstReplacedAt == -1)
                firstReplacedAt = i;
            ++replaced;
        }
        else
        {
            if (firstFailedAt == -1)
                firstFailedAt = i;
            ++failed;
            out.AppendChar('?');
        }
    }
    if (firstReplaced)
        *firstReplaced = firstReplacedAt;
    if (replacedCount)
        *replacedCount = replaced;
    if (firstFailed)
        *firstFailed = firstFailedAt;
    if (failedCount)
        *failedCount = failed;
}

bool qSUnicode::FallbackNonLatinPrintable(qCTString<qChar>& out, const qCTStringRef<qChar>& utf8)
{
    const u8* text = reinterpret_cast<const u8*>(utf8.GetData());
    const u32 length = utf8.GetLength();
    bool replaced = false;
    u32 state = kAccept;
    u32 codePoint = 0;
    for (u32 i = 0; i < length && text[i]; ++i)
    {
        state = DecodeStep(state, codePoint, text[i]);
        if (state == kReject)
        {
            ReportConversionError(utf8);
            return true;
        }
        if (state == kAccept && AppendClosestAscii(out, codePoint, '?'))
            replaced = true;
    }
    return replaced;
}

bool MakeAscii(qCTString<qChar>& s)
{
    return MakeAsciiT(s);
}

bool MakeAscii(qCTString<qCharW>& s)
{
    return MakeAsciiT(s);
}

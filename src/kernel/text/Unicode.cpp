/*
 * Decodes UTF-8 one byte at a time through a state table and builds conversion, counting, case
 * mapping and searching on top of it. Two loops drive the decoder: Walk hands complete code points
 * to a function, and Convert feeds a sink and applies a policy to code points the target cannot
 * hold. Both stop at a zero byte, and neither delivers code points after a malformed sequence. The
 * sinks either append or only count, so a length and the matching conversion come from the same
 * loop. Encoding to UTF-8 is left to the utf8 library. The searches for zero-terminated strings
 * near the end do not decode at all and fold only ASCII letters.
 */
#include "kernel/text/Unicode.h"

#include <utf8.h>

// clang-format off
const u8 qSUnicode::s_aDecoderTables[256 + 144] = {
    // Byte classes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 20
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 30
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 50
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 60
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 70
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80
    9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9,  // 90
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // A0
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,  // B0
    8, 8, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // C0
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // D0
    10, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, // E0
    11, 6, 6, 6, 5, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, // F0
    // Transitions: state x 16 + class
    0, 1, 2, 3, 5, 8, 7, 1, 1, 1, 4, 6, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1,
    1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1,
    1, 3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1, 1, 1, 1, 1,
    1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

namespace
{
// A UTF-8 text: zero-terminated, and also bounded when end is set.
struct Utf8Text
{
    // Must stay declared before end: members are initialised in declaration order, and the second
    // constructor computes end from p.
    const u8* p;
    const u8* end;

    // Null becomes the empty text, so p can be read without a test. A null end means that only the
    // zero byte stops the text.
    explicit Utf8Text(const char* text) : p(reinterpret_cast<const u8*>(text ? text : "")), end(nullptr) {}
    explicit Utf8Text(const qCTStringRef<qChar>& text)
        : p(reinterpret_cast<const u8*>(text.GetData())), end(p + text.GetLength())
    {
    }

    // The bound is tested before the byte is read, so nothing at or past end is touched. A zero
    // byte inside a bounded text ends it early. Callers advance i one by one, since a jump could
    // pass the terminator.
    bool More(u32 i) const { return (!end || p + i < end) && p[i] != 0; }
    bool IsEmpty() const { return !More(0); }
};

// The Latin-1 form of a code point into form; its length, -1 when there is none.
i32 Latin1Form(u32 c, char form[4])
{
    // Returns n so that a case can fill and return in one step. The form gets no terminating zero,
    // and the longest one takes all four characters.
    auto fill = [form](char ch, i32 n) {
        for (i32 i = 0; i < n; ++i)
            form[i] = ch;
        return n;
    };
    if (c <= 0xFF)
        return fill(char(u8(c)), 1);
    switch (c)
    {
    case 0x0152: form[0] = 'O'; form[1] = 'E'; return 2;
    case 0x0153: form[0] = 'o'; form[1] = 'e'; return 2;
    case 0x202F: return fill(' ', 1);
    case 0x2032: case 0x2039: case 0x203A: return fill('\'', 1);
    case 0x2033: return fill('"', 1);
    case 0x2025: return fill('.', 2);
    case 0x2026: return fill('.', 3);
    case 0x2030: form[0] = 'o'; form[1] = '/'; form[2] = 'o'; form[3] = 'o'; return 4;
    case 0x2034: case 0x2037: return fill('\'', 3);
    case 0x2057: return fill('.', 4);
    default: break;
    }
    if (c >= 0x2002 && c <= 0x200A)
        return fill(' ', 1);
    // Zero-width characters have an empty form. That 0 is a success, unlike the -1 at the end:
    // they vanish from the output and are not counted as bad.
    if (c >= 0x200B && c <= 0x200D)
        return 0;
    if (c >= 0x2012 && c <= 0x2015)
        return fill('-', 1);
    if (c >= 0x2018 && c <= 0x201B)
        return fill('\'', 1);
    if (c >= 0x201C && c <= 0x201F)
        return fill('"', 1);
    if (c >= 0x2022 && c <= 0x2024)
        return fill('.', 1);
    return -1;
}

// Output sinks of the conversion walk: Append takes a code point's form (false when there is
// none), Unit appends one raw output unit.
struct Latin1Appender
{
    // A reference to the caller's string: output is added behind what it already holds, and
    // nothing here clears it.
    qCTString<qChar>& out;
    bool Append(u32 c) { return qSUnicode::AppendLatin1(c, out); }
    void Unit(u32 v) { out.AppendChar(qChar(u8(v))); }
};
struct WideAppender
{
    qCTString<qCharW>& out;
    bool Append(u32 c) { return qSUnicode::AppendCodePointUtf16(c, out); }
    void Unit(u32 v) { out.AppendChar(qCharW(u16(v))); }
};
struct Latin1Counter
{
    u32 length = 0;
    bool Append(u32 c)
    {
        // Asks the same mapping that AppendLatin1 uses, so the counted length matches the
        // characters appended. U+2026, for instance, counts as 3.
        const i32 n = qSUnicode::GetLatin1CharCount(c);
        if (n < 0)
            return false;
        length += u32(n);
        return true;
    }
    void Unit(u32) { ++length; }
};
struct WideCounter
{
    u32 length = 0;
    bool Append(u32 c)
    {
        // Must keep the same limit as AppendCodePointUtf16, or the counted length and the
        // converted text would differ.
        if (c > 0xFFFF)
            return false;
        ++length;
        return true;
    }
    void Unit(u32) { ++length; }
};

template <class Sink>
void Convert(const Utf8Text& text, u32 policy, i32* firstBadPos, u32* badCount, Sink& sink)
{
    // -1 tells the caller that nothing was bad. Positions are byte indices, not character counts.
    i32 firstBad = -1;
    u32 bad = 0;
    u32 state = qSUnicode::kAccept;
    u32 codePoint = 0;
    for (u32 i = 0; text.More(i); ++i)
    {
        state = qSUnicode::DecodeStep(state, codePoint, text.p[i]);
        if (state == qSUnicode::kReject)
        {
            // A malformed sequence ends the conversion under each policy; the policies only govern
            // well-formed code points without a form in the target.
            ++bad;
            firstBad = i32(i);
            break;
        }
        // The sink is called only once a sequence is complete, because the first test cuts the
        // condition short. A sequence cut off by the end of the text therefore yields no output
        // and no bad count.
        if (state != qSUnicode::kAccept || sink.Append(codePoint))
            continue;
        // i is at the last byte of the sequence here. For "a" followed by U+20AC (bytes 61 E2 82
        // AC) converted to Latin-1, the position is 3.
        if (firstBad == -1)
            firstBad = i32(i);
        ++bad;
        if (policy == qSUnicode::kPolicyStop)
            break;
        // The sink keeps the low bits that fit its unit: U+20AC gives 0xAC in Latin-1, and U+1F600
        // gives 0xF600 in a wide text.
        if (policy == qSUnicode::kPolicyTruncate)
            sink.Unit(codePoint);
        else if (policy != qSUnicode::kPolicySkip && policy != qSUnicode::kPolicySkipAlso)
            sink.Unit(policy);
    }
    if (firstBadPos)
        *firstBadPos = firstBad;
    if (badCount)
        *badCount = bad;
}

// Calls f(codePoint) for each complete code point; the byte index where the walk stopped and
// the final state.
template <class F>
u32 Walk(const Utf8Text& text, u32& state, F&& f)
{
    u32 codePoint = 0;
    u32 i = 0;
    for (; text.More(i); ++i)
    {
        state = qSUnicode::DecodeStep(state, codePoint, text.p[i]);
        if (state == qSUnicode::kAccept)
        {
            // f ends the walk by returning false. The result then includes all bytes of the code
            // point just delivered.
            if (!f(codePoint, i))
                return i + 1;
        }
        else if (state == qSUnicode::kReject)
        {
            // Rejection is final: no code point follows, only the length is still wanted.
            while (text.More(i + 1))
                ++i;
            return i + 1;
        }
    }
    return i;
}

// Counts down in the callback and stops on the last wanted code point. For the bytes 61 C3 A9,
// count 1 gives 1 and count 2 gives 3. If the text has fewer code points or is malformed before
// the count is reached, the result is the length of the whole text.
u32 CharsByteLength(const Utf8Text& text, u32 count)
{
    // Needed because the callback decrements first: a count of 0 would wrap and run through the
    // whole text.
    if (count == 0)
        return 0;
    u32 state = qSUnicode::kAccept;
    return Walk(text, state, [&count](u32, u32) { return --count != 0; });
}

struct BlockRow
{
    u32 first;
    u32 last;
    qCTStringRef<qChar> name;
};

// A row's index is its block number, so moving or inserting a row renumbers the blocks. Both ends
// of a range belong to it, and the ranges do not overlap, so at most one row fits a code point.
constexpr BlockRow kBlocks[qSUnicode::kBlockCount] = {
    {0x0020, 0x007F, "LatinPrintable"_qs},
    {0x00A0, 0x00FF, "LatinSupplement"_qs},
    {0x0100, 0x017F, "LatinExtendedA"_qs},
    {0x0180, 0x024F, "LatinExtendedB"_qs},
    {0x0250, 0x02AF, "IpaExtensions"_qs},
    {0x02B0, 0x02FF, "SpacingModifierLetters"_qs},
    {0x0300, 0x036F, "CombiningDiacriticalMarks"_qs},
    {0x0370, 0x03FF, "GreekAndCoptic"_qs},
    {0x0400, 0x04FF, "Cyrillic"_qs},
    {0x0500, 0x052F, "CyrillicSupplementary"_qs},
    {0x1100, 0x11FF, "HangulJamo"_qs},
    {0x1E00, 0x1EFF, "LatinExtendedAdditional"_qs},
    {0x1F00, 0x1FFF, "GreekExtended"_qs},
    {0x2000, 0x206F, "GeneralPunctuation"_qs},
    {0x2070, 0x209F, "SuperscriptsAndSubscripts"_qs},
    {0x20A0, 0x20CF, "CurrencySymbols"_qs},
    {0x3000, 0x303F, "CjkSymbolsAndPunctuation"_qs},
    {0x3040, 0x309F, "Hiragana"_qs},
    {0x30A0, 0x30FF, "Katakana"_qs},
};

// Folds ASCII letters only; accented letters must match exactly in the searches below.
template <class T>
T FoldUpper(T c)
{
    return (c >= T('a') && c <= T('z')) ? T(c - ('a' - 'A')) : c;
}

template <class T>
T FoldLower(T c)
{
    return (c >= T('A') && c <= T('Z')) ? T(c + ('a' - 'A')) : c;
}

// Tries each start position in turn and compares at most n characters of what. A null what counts
// as empty and matches at once.
template <class T>
const T* FindNoCase(const T* text, const T* what, u64 n)
{
    if (!text)
        return nullptr;
    if (!what)
        return text;
    for (; ; ++text)
    {
        u64 i = 0;
        // Stays inside text without knowing its length: at the terminator, 0 differs from the
        // nonzero what[i] and the comparison stops.
        while (i < n && what[i] && FoldUpper(text[i]) == FoldUpper(what[i]))
            ++i;
        // Tested before the end of text, so an empty what or n = 0 is found even in an empty text.
        // "LLO" in "Hello" gives the pointer to index 2.
        if (i == n || !what[i])
            return text;
        if (!*text)
            return nullptr;
    }
}

template <class T>
const T* FindCharNoCaseT(const T* s, T c)
{
    if (!s)
        return nullptr;
    const T lower = FoldLower(c);
    for (; *s; ++s)
        if (FoldLower(*s) == lower)
            return s;
    // As with strchr, searching for the zero character finds the terminator.
    return c == 0 ? s : nullptr;
}

// max does not include the terminator, so dst needs room for max + 1 characters: "hello" with max
// 3 writes "hel" and a zero. A null src gives an empty text.
template <class T>
void CopyBoundedT(T* dst, const T* src, u32 max)
{
    if (!dst)
        return;
    u32 i = 0;
    if (src)
        for (; i < max && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Decoding and counting

void qSUnicode::ForEachCodePoint(const char* utf8, CodePointCallback callback, void* user)
{
    u32 state = kAccept;
    Walk(Utf8Text(utf8), state, [&](u32 c, u32) {
        if (callback)
            callback(c, user);
        return true;
    });
}

void qSUnicode::ForEachCodePointChecked(const char* utf8, CodePointCallback callback, void* user, i32* incompletePos)
{
    if (incompletePos)
        *incompletePos = -1;
    u32 state = kAccept;
    const u32 length = Walk(Utf8Text(utf8), state, [&](u32 c, u32) {
        if (callback)
            callback(c, user);
        return true;
    });
    // Reached for a text cut inside a sequence as well as for a malformed one. The value is the
    // length Walk returns, which is the end of the text: 3 for the bytes 61 E2 82.
    if (state != kAccept && incompletePos)
        *incompletePos = i32(length);
}

u32 qSUnicode::GetCharsByteLength(const char* utf8, u32 count)
{
    return CharsByteLength(Utf8Text(utf8), count);
}

bool qSUnicode::HasNonAscii(const char* s)
{
    // The cast matters where char is signed; there, bytes from 0x80 up would be negative. Null
    // counts as empty.
    if (s)
        for (; *s; ++s)
            if (u8(*s) & 0x80)
                return true;
    return false;
}

bool qSUnicode::HasNonPrintableAscii(const char* s)
{
    // Tabs and line breaks lie below 32 and count as non-printable.
    if (s)
        for (; *s; ++s)
            if (u8(*s) < 32 || u8(*s) > 126)
                return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Latin-1 and wide forms

i32 qSUnicode::GetLatin1CharCount(u32 codePoint)
{
    char form[4];
    return Latin1Form(codePoint, form);
}

bool qSUnicode::AppendLatin1(u32 codePoint, qCTString<qChar>& out)
{
    char form[5] = {};
    const i32 n = Latin1Form(codePoint, form);
    if (n < 0)
        return false;
    for (i32 i = 0; i < n; ++i)
        out.AppendChar(form[i]);
    return true;
}

bool qSUnicode::AppendCodePointUtf16(u32 codePoint, qCTString<qCharW>& out)
{
    if (codePoint > 0xFFFF)
        return false;
    out.AppendChar(qCharW(codePoint));
    return true;
}

u32 qSUnicode::GetLatin1Length(const char* utf8)
{
    u32 length = 0;
    u32 state = kAccept;
    Walk(Utf8Text(utf8), state, [&length](u32 c, u32) {
        const i32 n = GetLatin1CharCount(c);
        // A code point without a Latin-1 form counts as one character, as if a single replacement
        // stood for it.
        length += n < 0 ? 1u : u32(n);
        return true;
    });
    return length;
}

u32 qSUnicode::GetLatin1LengthChecked(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount)
{
    Latin1Counter counter;
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, counter);
    return counter.length;
}

u32 qSUnicode::GetWideLengthChecked(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount)
{
    WideCounter counter;
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, counter);
    return counter.length;
}

void qSUnicode::Utf8ToLatin1(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount, qCTString<qChar>& out)
{
    Latin1Appender sink{out};
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, sink);
}

void qSUnicode::Utf8ToWide(const char* utf8, u32 policy, i32* firstBadPos, u32* badCount, qCTString<qCharW>& out)
{
    WideAppender sink{out};
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, sink);
}

void qSUnicode::Utf8ToLatin1(const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos, u32* badCount,
                             qCTString<qChar>& out)
{
    Latin1Appender sink{out};
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, sink);
}

void qSUnicode::Utf8ToWide(const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos, u32* badCount,
                           qCTString<qCharW>& out)
{
    WideAppender sink{out};
    Convert(Utf8Text(utf8), policy, firstBadPos, badCount, sink);
}

// ---------------------------------------------------------------------------------------------
// UTF-8 encoding

bool qSUnicode::AppendCodePointUtf8(qCTString<qChar>& out, u32 codePoint)
{
    // Checked first so that the encoder never has to report an invalid code point.
    if (!IsValidCodePoint(codePoint))
        return false;
    // Four bytes are enough for the longest UTF-8 sequence. No terminator is written, so the
    // length is passed along.
    char bytes[4];
    const char* end = utf8::append(codePoint, bytes);
    out.Append(qCTStringRef<qChar>(bytes, u32(end - bytes)));
    return true;
}

bool qSUnicode::WideToUtf8(qCTString<qChar>& out, const qCTStringRef<qCharW>& wide)
{
    const u32 length = wide.GetLength();
    const qCharW* units = wide.GetData();
    // This pass measures and checks before out is touched, so a refused text leaves out unchanged.
    // The sum is 64 bits wide because up to three bytes per unit could exceed 32 bits.
    u64 bytes = 0;
    for (u32 i = 0; i < length; ++i)
    {
        // Surrogates are refused, not paired, so each remaining unit is one code point of at most
        // three bytes.
        if (IsSurrogate(units[i]))
            return false;
        bytes += units[i] < 0x80 ? 1 : units[i] < 0x800 ? 2 : 3;
    }
    if (length == 0)
        return true;
    if (bytes + out.GetLength() > qCTString<qChar>::kMaxLength)
        return false;
    const u32 start = out.GetLength();
    out.Resize(start + u32(bytes));
    // Taken after Resize so that it points into the buffer of the final size. The second pass then
    // fills exactly the measured bytes: 0x61 and 0x20AC need 1 + 3 = 4.
    char* p = out.Unshare() + start;
    for (u32 i = 0; i < length; ++i)
        p = utf8::append(u32(units[i]), p);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Case mapping and classes

u32 qSUnicode::ToLower(u32 c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    // 0xD7 is the multiplication sign, which lies among the capital letters and has no lower case.
    if (c <= 0xFF)
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    if (c <= 0x17F)
    {
        // In these ranges capitals are even and the small letter follows: 0x100 gives 0x101. In
        // the next ranges capitals are odd: 0x179 gives 0x17A. Swapping the parity would map
        // letters to their neighbours.
        if (c <= 0x137 || (c >= 0x14A && c <= 0x177))
            return (c & 1) ? c : c + 1;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c & 1) ? c + 1 : c;
        // The small form of 0x178 lies in Latin-1, outside this block. ToUpper holds the reverse
        // step for 0xFF.
        return c == 0x178 ? 0xFF : c;
    }
    if (c == 0x218 || c == 0x21A)
        return c + 1;
    if (c == 0x401)
        return 0x451;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    return c;
}

// Maps one code point to one, so 0xDF, whose capital form is usually two letters, stays as it is.
// Changes to the ranges here belong in ToLower too.
u32 qSUnicode::ToUpper(u32 c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if (c <= 0xFF)
    {
        if (c == 0xFF)
            return 0x178;
        return (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 0x20 : c;
    }
    if (c <= 0x17F)
    {
        if (c <= 0x137 || (c >= 0x14B && c <= 0x177))
            return (c & 1) ? c - 1 : c;
        if ((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E))
            return (c & 1) ? c : c - 1;
        return c;
    }
    if (c == 0x219 || c == 0x21B)
        return c - 1;
    if (c == 0x451)
        return 0x401;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    return c;
}

bool qSUnicode::IsQuote(u32 c)
{
    // Adds primes and CJK corner brackets to the marks of IsQuoteMark.
    return IsQuoteMark(c) || (c >= 0x2032 && c <= 0x2037) || (c >= 0x300C && c <= 0x300F);
}

bool qSUnicode::IsQuoteMark(u32 c)
{
    switch (c)
    {
    // Includes 0x27, and the range below includes 0x2019, so apostrophes count as quote marks
    // here.
    case 0x0022: case 0x0027: case 0x0060: case 0x00AB: case 0x00BB: case 0x2039: case 0x203A:
        return true;
    default:
        return c >= 0x2018 && c <= 0x201F;
    }
}

bool qSUnicode::IsSpacedPunctuation(u32 c)
{
    switch (c)
    {
    case 0x0021: case 0x002C: case 0x002E: case 0x003A: case 0x003B: case 0x003F:
    case 0x00A1: case 0x00BF: case 0x2026:
        return true;
    default:
        return false;
    }
}

bool qSUnicode::IsSpace(u32 c)
{
    // The two no-break spaces are added to the breaking ones. Tabs and line breaks are not spaces
    // in this sense.
    return c == 0x00A0 || c == 0x202F || IsBreakingSpace(c);
}

bool qSUnicode::IsBreakingSpace(u32 c)
{
    return c == 0x0020 || (c >= 0x2002 && c <= 0x200B);
}

u32 qSUnicode::GetBlock(u32 c)
{
    // The first row that fits wins. Code points in the gaps between rows, such as 0x80 to 0x9F,
    // get kNoBlock.
    for (u32 i = 0; i < kBlockCount; ++i)
        if (c >= kBlocks[i].first && c <= kBlocks[i].last)
            return i;
    return kNoBlock;
}

bool qSUnicode::IsInBlock(u32 c, u32 block)
{
    if (block < kBlockCount)
        return c >= kBlocks[block].first && c <= kBlocks[block].last;
    // kNoBlock can be asked for like a block and holds for code points outside all rows. Other
    // numbers past the table give false.
    return block == kNoBlock && GetBlock(c) == kNoBlock;
}

qCTStringRef<qChar> qSUnicode::GetBlockName(u32 block)
{
    return block < kBlockCount ? kBlocks[block].name : "<unknown>"_qs;
}

// ---------------------------------------------------------------------------------------------
// String operations

u32 GetCharsByteLength(const qCTStringRef<qChar>& s, u32 count)
{
    return CharsByteLength(Utf8Text(s), count);
}

void TruncateChars(qCTString<qChar>& s, u32 count)
{
    // The cut falls behind a complete code point, so no sequence is split. A text with count
    // characters or fewer keeps its length.
    s.TruncateTo(GetCharsByteLength(s, count));
}

bool HasMoreCharsThan(const qCTStringRef<qChar>& s, u32 count)
{
    // Stops decoding after count characters, so a long text is not walked to its end just to
    // answer this.
    return GetCharsByteLength(s, count) < s.GetLength();
}

void MakeUpper(qCTString<qChar>& s)
{
    // Built in a second string because Walk is still reading s. Only code points that Walk
    // delivers reach the result, so what follows a malformed byte is dropped.
    qCTString<qChar> upper;
    u32 state = qSUnicode::kAccept;
    Walk(Utf8Text(s), state, [&upper](u32 c, u32) {
        qSUnicode::AppendCodePointUtf8(upper, qSUnicode::ToUpper(c));
        return true;
    });
    s = static_cast<qCTString<qChar>&&>(upper);
}

void MakeUpper(qCTString<qCharW>& s)
{
    const u32 length = s.GetLength();
    for (u32 i = 0; i < length; ++i)
    {
        const qCharW upper = qCharW(qSUnicode::ToUpper(s[i]));
        // Unshare is called only when a character really changes, so a text without small letters
        // is not written to at all.
        if (upper != s[i])
            s.Unshare()[i] = upper;
    }
}

u32 AppendUtf8AsLatin1(qCTString<qChar>& out, const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos)
{
    // An empty text returns before the conversion, so *firstBadPos is not written; the caller must
    // set it beforehand if it reads it afterwards.
    if (utf8.IsEmpty())
        return 0;
    u32 bad = 0;
    qSUnicode::Utf8ToLatin1(utf8, policy, firstBadPos, &bad, out);
    return bad;
}

u32 AppendUtf8AsWide(qCTString<qCharW>& out, const qCTStringRef<qChar>& utf8, u32 policy, i32* firstBadPos)
{
    if (utf8.IsEmpty())
        return 0;
    u32 bad = 0;
    qSUnicode::Utf8ToWide(utf8, policy, firstBadPos, &bad, out);
    return bad;
}

// ---------------------------------------------------------------------------------------------
// Zero-terminated string routines

const char* FindStringNoCase(const char* text, const char* what)
{
    // The all-ones count sets no limit, so what is compared up to its terminator.
    return FindNoCase(text, what, ~u64(0));
}

const qCharW* FindStringNoCase(const qCharW* text, const qCharW* what)
{
    return FindNoCase(text, what, ~u64(0));
}

const char* FindStringNoCaseN(const char* text, const char* what, u32 n)
{
    return FindNoCase(text, what, n);
}

const qCharW* FindStringNoCaseN(const qCharW* text, const qCharW* what, u32 n)
{
    return FindNoCase(text, what, n);
}

const char* FindCharNoCase(const char* s, char c)
{
    return FindCharNoCaseT(s, c);
}

const qCharW* FindCharNoCase(const qCharW* s, qCharW c)
{
    return FindCharNoCaseT(s, c);
}

const char* EndsWith(const char* s, const char* suffix)
{
    if (!s)
        return nullptr;
    const u64 length = std::strlen(s);
    const u64 n = suffix ? std::strlen(suffix) : 0;
    // The length test comes first, so s + length - n cannot point before s. Testing n keeps a null
    // suffix away from memcmp.
    if (n > length || (n && std::memcmp(s + length - n, suffix, n) != 0))
        return nullptr;
    // Points to where the suffix begins in s; for an empty or null suffix that is the terminator,
    // not null.
    return s + length - n;
}

void CopyBounded(char* dst, const char* src, u32 max)
{
    CopyBoundedT(dst, src, max);
}

void CopyBounded(qCharW* dst, const qCharW* src, u32 max)
{
    CopyBoundedT(dst, src, max);
}

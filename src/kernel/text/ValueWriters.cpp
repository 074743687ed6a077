/*
 * Turns argument values, handed over as untyped addresses, into text appended to a narrow or wide
 * string, as a format spec directs. Each FormatArg function reads its address back as one fixed
 * type, so the caller must pair function and value correctly. A spec is either printf-like, taken
 * apart by ParseConversion, or a short letter code that the writers test themselves. Text values
 * meet in WriteText and floating-point values in WriteFloat; when input and output widths differ,
 * AppendAcross converts between UTF-8 and 16-bit units. A printf spec that does not suit the value
 * is not passed on to printf: the writer uses its own default form instead.
 */
#include "kernel/text/ValueWriters.h"

#include "kernel/text/AsciiCase.h"
#include "kernel/text/FormatSupport.h"
#include "kernel/text/Unicode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
using qFormatDetail::AppendAscii;
using qFormatDetail::AppendPrintf;
using qFormatDetail::DefaultSpec;
using qFormatDetail::IsPrintfSpec;
using qFormatDetail::SpecHas;
using qFormatDetail::SpecText;

// One printf conversion taken from a spec: "%", flags, width, precision, length letters and the
// conversion letter, which must end the spec. The head keeps all but the length letters, so that
// the caller can put the ones that fit the value it passes.
struct qSConversion
{
    // ParseConversion accepts at most 5 units and stores the final letter apart, so at most 4
    // characters land here and the zero fill terminates them. Raising that limit means checking
    // this size and the 24-byte format buffers.
    char m_aHead[16] = {};
    char m_cLetter = 0;
    bool m_bLeft = false;
    u32 m_uWidth = 0;
    // -1 means that no precision was given. 0 is a real precision, as in "%.0f", and so is a dot
    // without digits.
    i32 m_iPrecision = -1;
};

// Reads the spec from left to right in printf order. "%-8s" gives head "%-8", m_bLeft, width 8 and
// letter s; "%.3f" gives head "%.3", precision 3 and letter f. conv must be freshly constructed,
// because the digits add to what its fields hold, and it may be half filled when the result is
// false, so callers read it only after true.
template <class C>
bool ParseConversion(const qCTStringRef<C>& spec, qSConversion& conv)
{
    const u32 n = spec.GetLength();
    if (n < 2 || n > 5 || spec[0] != C('%'))
        return false;
    u32 i = 1, o = 0;
    conv.m_aHead[o++] = '%';
    auto at = [&](const char* set) {
        // The range test comes before the narrowing to char: without it the wide unit 0x0164 would
        // be cut to 0x64 and pass for the letter d.
        if (i >= n || spec[i] > C(127))
            return false;
        return std::strchr(set, char(spec[i])) != nullptr;
    };
    // Flags are taken before the width, so in "%05d" the 0 is a flag and the width is 5, while in
    // "%10d" the 0 belongs to the width.
    while (at("-+ #0"))
    {
        if (spec[i] == C('-'))
            conv.m_bLeft = true;
        conv.m_aHead[o++] = char(spec[i++]);
    }
    while (at("0123456789"))
    {
        conv.m_uWidth = conv.m_uWidth * 10 + u32(spec[i] - C('0'));
        conv.m_aHead[o++] = char(spec[i++]);
    }
    if (at("."))
    {
        conv.m_aHead[o++] = char(spec[i++]);
        conv.m_iPrecision = 0;
        while (at("0123456789"))
        {
            conv.m_iPrecision = conv.m_iPrecision * 10 + i32(spec[i] - C('0'));
            conv.m_aHead[o++] = char(spec[i++]);
        }
    }
    // Length letters are stepped over and not stored: "%lu" and "%u" both leave the head "%" and
    // the letter u.
    while (at("hlLjztqwI36"))
        ++i;
    // Exactly one unit must remain, and it must be a known letter. "%dx" fails because x follows
    // the d, and "%c" and "%n" fail because their letters are not in the set.
    if (i + 1 != n || !at("diuoxXeEfFgGaAsSp"))
        return false;
    conv.m_cLetter = char(spec[i]);
    return true;
}

bool IsIntegerLetter(char c)
{
    // strchr also finds the terminator of the set, so without the zero test a conversion with no
    // letter would count as an integer one.
    return c != 0 && std::strchr("diuoxX", c) != nullptr;
}

bool IsFloatLetter(char c)
{
    return c != 0 && std::strchr("eEfFgGaA", c) != nullptr;
}

// An integer conversion with the length modifier that fits a value of 32 (int) or 64 bits
// (long long).
bool BuildIntegerFormat(const qSConversion& conv, bool is64, char (&format)[24])
{
    if (!IsIntegerLetter(conv.m_cLetter))
        return false;
    // A variadic argument must have the size that the format names. The modifier therefore comes
    // from the caller's value, not from the spec: "%x" becomes "%llx" for a 64-bit value, and
    // "%lld" becomes "%d" for an int.
    std::snprintf(format, sizeof(format), "%s%s%c", conv.m_aHead, is64 ? "ll" : "", conv.m_cLetter);
    return true;
}

// Needs no length modifier, because variadic floating-point arguments arrive as double. An L
// written in the spec has been dropped by the parser; kept, it would make printf read a long
// double.
bool BuildFloatFormat(const qSConversion& conv, char (&format)[24])
{
    if (!IsFloatLetter(conv.m_cLetter))
        return false;
    std::snprintf(format, sizeof(format), "%s%c", conv.m_aHead, conv.m_cLetter);
    return true;
}

// Width padding of a finished piece of text, as printf pads a conversion.
template <class C>
void AppendPadded(qCTString<C>& out, const qCTStringRef<C>& text, const qSConversion& conv)
{
    const u32 length = text.GetLength();
    // The comparison avoids unsigned wrap-around when the text is longer than the width. Width 8
    // with "abc" gives 5 spaces; width 2 gives none, and the text is not cut. Padding is spaces
    // even when the spec has the 0 flag.
    const u32 pad = conv.m_uWidth > length ? conv.m_uWidth - length : 0;
    if (!conv.m_bLeft)
        for (u32 i = 0; i < pad; ++i)
            out.AppendChar(C(' '));
    out.Append(text);
    if (conv.m_bLeft)
        for (u32 i = 0; i < pad; ++i)
            out.AppendChar(C(' '));
}

// One character into the other width: a narrow one as a signed byte, a wide one as its low 8 bits.
template <class COut, class CIn>
COut CharAcross(CIn c)
{
    // ASCII keeps its value in both directions. Beyond it, the narrow byte 0xE9 is -23 as a signed
    // byte and widens to 0xFFE9, and the wide unit 0x0141 narrows to 0x41.
    if constexpr (sizeof(CIn) == sizeof(COut))
        return c;
    else if constexpr (sizeof(CIn) == 1)
        return COut(u16(i16(i8(c))));
    else
        return COut(u8(c & 0xFF));
}

// Text into the other width: UTF-8 decoded into 16-bit units (a code point beyond them, or a
// broken sequence, becomes "?"), or 16-bit units (surrogate pairs joined) encoded as UTF-8 (a lone
// surrogate becomes "?"). Not through the C runtime's "%S": it widens byte by byte, which garbles
// every non-ASCII letter of UTF-8 text.
template <class CIn, class COut>
void AppendAcross(qCTString<COut>& out, const CIn* data, u32 length)
{
    if (length == 0)
        return;
    if constexpr (sizeof(CIn) == sizeof(COut))
        out.Append(qCTStringRef<COut>(data, length));
    else if constexpr (sizeof(CIn) == 1)
    {
        u32 state = qSUnicode::kAccept, codePoint = 0;
        for (u32 i = 0; i < length; ++i)
        {
            const u32 previous = state;
            state = qSUnicode::DecodeStep(state, codePoint, u8(data[i]));
            if (state == qSUnicode::kAccept)
                out.AppendChar(COut(codePoint <= 0xFFFF ? codePoint : '?'));
            else if (state == qSUnicode::kReject)
            {
                // Each rejection writes one "?" and restarts the decoder, since kReject is final.
                // The bytes C3 41 give "?A": 41 breaks the sequence opened by C3 and is then read
                // again as a letter. Stepping back only when a sequence was open prevents an
                // endless loop, as the second reading starts from kAccept, and keeps i from going
                // below 0, as the first byte also starts there.
                out.AppendChar(COut('?'));
                state = qSUnicode::kAccept;
                // The byte that broke a sequence may start the next one.
                if (previous != qSUnicode::kAccept)
                    --i;
            }
        }
        // Input that ends inside a sequence still leaves a mark, unlike the qSUnicode conversions,
        // which drop such a tail.
        if (state != qSUnicode::kAccept)
            out.AppendChar(COut('?'));
    }
    else
    {
        for (u32 i = 0; i < length; ++i)
        {
            u32 c = u16(data[i]);
            // Joins a high and a low surrogate and steps over the second unit. D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The length test keeps a high surrogate in
            // last place from reading past the end; it stays alone, the encoder refuses it and "?"
            // is written.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && u16(data[i + 1]) >= 0xDC00 && u16(data[i + 1]) <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (u16(data[++i]) - 0xDC00);
            if (!qSUnicode::AppendCodePointUtf8(out, c))
                out.AppendChar('?');
        }
    }
}

// The string writers' rules on (data, length); data null is a null C string.
template <class CIn, class COut>
void WriteText(const CIn* data, u32 length, qCTString<COut>& out, const qSTFormatSpec<COut>& spec)
{
    const qCTStringRef<COut>& st = SpecText(spec);
    if (IsPrintfSpec(st))
    {
        qCTString<COut> text;
        qSConversion conv;
        // Both s and S are accepted with the same meaning, because the width of the input is known
        // from CIn and need not be told by the letter.
        const bool padded = ParseConversion(st, conv) && (conv.m_cLetter == 's' || conv.m_cLetter == 'S');
        if (!data)
            AppendAscii(text, padded ? "(null)" : "NULL");
        else
            AppendAcross(text, data, length);
        if (!padded)
        {
            // Not a string conversion: the text itself.
            out.Append(text);
            return;
        }
        // Precision is applied before padding and after conversion, so it counts output units.
        // "%.3s" turns "abcdef" into "abc", and a null string into "(nu".
        if (conv.m_iPrecision >= 0 && u32(conv.m_iPrecision) < text.GetLength())
            text.TruncateTo(u32(conv.m_iPrecision));
        AppendPadded(out, text, conv);
        return;
    }
    // The letters combine: f adds quotes around whatever the case letters produce, a null
    // included, and U wins when both U and u are present.
    const bool quote = SpecHas(st, 'f');
    const bool upper = SpecHas(st, 'U');
    const bool lower = !upper && SpecHas(st, 'u');
    if (quote)
        out.AppendChar(COut('\''));
    if (!data)
        AppendAscii(out, lower ? "null" : "NULL");
    else if (upper || lower)
        for (u32 i = 0; i < length; ++i)
        {
            // Going through the unsigned type keeps a byte of 0x80 or more from being
            // sign-extended into a huge u32 before the case mapping.
            const u32 c = sizeof(CIn) == 1 ? u8(data[i]) : u16(data[i]);
            out.AppendChar(CharAcross<COut>(CIn(upper ? ToUpperAscii(c) : ToLowerAscii(c))));
        }
    else
        AppendAcross(out, data, length);
    if (quote)
        out.AppendChar(COut('\''));
}

// The text must be non-null and zero-terminated; WriteCStr tests for null before it calls this.
template <class CIn>
u32 Measure(const CIn* text)
{
    u32 n = 0;
    while (text[n])
        ++n;
    return n;
}

template <class CIn, class COut>
void WriteCStr(const CIn* text, qCTString<COut>& out, const qSTFormatSpec<COut>& spec)
{
    // A null pointer is passed on as null with length 0, which lets WriteText tell it from an
    // empty string and write its null word.
    WriteText(text, text ? Measure(text) : 0, out, spec);
}

template <class CIn, class COut>
void WriteView(const void* value, qCTString<COut>& out, const qSTFormatSpec<COut>& spec)
{
    const auto& view = *static_cast<const std::basic_string_view<CIn>*>(value);
    // An empty view is the empty text, whatever its pointer.
    if (view.empty())
        WriteText(qCTStringRef<CIn>::s_aEmpty, 0, out, spec);
    else
        WriteText(view.data(), u32(view.size() > qCTStringRef<CIn>::kMaxLength ? qCTStringRef<CIn>::kMaxLength : view.size()),
                  out, spec);
}

template <class C, class T>
void WriteFloat(T value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const qCTStringRef<C>& st = SpecText(spec);
    // Widening to double is exact for f32, so both floating-point types can share one path.
    const double v = double(value);
    if (IsPrintfSpec(st))
    {
        qSConversion conv;
        char format[24];
        // Only a conversion with a floating-point letter may receive v. "%d" parses but is refused
        // by BuildFloatFormat, and the value is then written with "%g".
        if (ParseConversion(st, conv) && BuildFloatFormat(conv, format))
            AppendPrintf(out, format, v);
        else
            AppendPrintf(out, "%g", v);
        return;
    }
    const u32 n = st.GetLength();
    if (n == 0)
        AppendPrintf(out, "%g", v);
    else if (n == 1)
        AppendPrintf(out, st[0] == C('f') ? "%g" : "%a", v);
}

template <class C>
void AppendPointerDigits(qCTString<C>& out, u64 bits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Writes all 16 digits from the highest nibble down, so 0x1F becomes fourteen zeros and "1F".
    // shift has to be signed, as the loop ends when it drops below 0.
    for (i32 shift = 60; shift >= 0; shift -= 4)
        out.AppendChar(C(kDigits[(bits >> shift) & 15]));
}
} // namespace

// A printf spec with an integer letter prints 1 or 0. One that fails to parse or has another
// letter, such as "%s", falls through to the words at the end, as do an empty spec and the letter
// l.
template <class C>
void FormatArgBool(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const bool v = *static_cast<const bool*>(value);
    const qCTStringRef<C>& st = SpecText(spec);
    if (IsPrintfSpec(st))
    {
        qSConversion conv;
        char format[24];
        if (ParseConversion(st, conv) && BuildIntegerFormat(conv, false, format))
        {
            // The int passed here matches the false given to BuildIntegerFormat, which leaves out
            // the 64-bit modifier.
            AppendPrintf(out, format, v ? 1 : 0);
            return;
        }
    }
    else if (st.GetLength() == 1 && st[0] == C('x'))
    {
        AppendAscii(out, v ? "01" : "00");
        return;
    }
    else if (st.GetLength() == 1 && st[0] != C('l'))
    {
        out.AppendChar(C(v ? '1' : '0'));
        return;
    }
    AppendAscii(out, v ? "true" : "false");
}

template <class C>
void FormatArgFloat(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteFloat(*static_cast<const f32*>(value), out, spec);
}

template <class C>
void FormatArgDouble(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteFloat(*static_cast<const f64*>(value), out, spec);
}

// value is the address of a pointer variable, not the pointer itself. An integer letter prints the
// address as a 64-bit number, p prints bare digits with padding, and everything else ends in the
// "0x" form below.
template <class C>
void FormatArgPointer(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const void* pointer;
    std::memcpy(&pointer, value, sizeof(pointer));
    const u64 bits = u64(reinterpret_cast<std::uintptr_t>(pointer));
    const qCTStringRef<C>& st = SpecText(spec);
    if (IsPrintfSpec(st))
    {
        qSConversion conv;
        char format[24];
        if (ParseConversion(st, conv))
        {
            if (conv.m_cLetter == 'p')
            {
                // The digits go into a temporary string first, because the padding depends on the
                // finished length: "%20p" puts 4 spaces before the 16 digits.
                qCTString<C> digits;
                AppendPointerDigits(digits, bits);
                AppendPadded(out, digits, conv);
                return;
            }
            if (BuildIntegerFormat(conv, true, format))
            {
                AppendPrintf(out, format, static_cast<unsigned long long>(bits));
                return;
            }
        }
    }
    out.AppendChar(C('0'));
    out.AppendChar(C('x'));
    AppendPointerDigits(out, bits);
}

// The spec is ignored: each component is written in the default form, so 1, 0.5, 0, 2 becomes
// "[1|0.5|0|2]". The four floats are copied out bytewise, so value need not be aligned.
template <class C>
void FormatArgFloat4(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    f32 v[4];
    std::memcpy(v, value, sizeof(v));
    out.AppendChar(C('['));
    for (u32 i = 0; i < 4; ++i)
    {
        if (i)
            out.AppendChar(C('|'));
        WriteFloat(v[i], out, DefaultSpec<C>());
    }
    out.AppendChar(C(']'));
}

template <class C>
void FormatArgChar(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    out.AppendChar(CharAcross<C>(*static_cast<const qChar*>(value)));
}

template <class C>
void FormatArgCharW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    // A single unit takes the text path: 0x00E9 becomes the two bytes C3 A9 in narrow output, and
    // half of a surrogate pair becomes "?", since its partner cannot be seen here.
    AppendAcross(out, static_cast<const qCharW*>(value), 1);
}

// Takes the length from the string and does not search for a terminator, as the C string writers
// do.
void FormatArgString(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec)
{
    const auto& s = *static_cast<const qCTString<qChar>*>(value);
    WriteText(s.GetData(), s.GetLength(), out, spec);
}

void FormatArgStringRef(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec)
{
    const auto& s = *static_cast<const qCTStringRef<qChar>*>(value);
    WriteText(s.GetData(), s.GetLength(), out, spec);
}

void FormatArgCStr(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec)
{
    // value points to the variable holding the text pointer, hence the extra dereference. For an
    // array, as in FormatArgCharArray, value is already the address of the first character; mixing
    // the two up would read characters as an address.
    WriteCStr(*static_cast<const qChar* const*>(value), out, spec);
}

void FormatArgCharArray(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec)
{
    WriteCStr(static_cast<const qChar*>(value), out, spec);
}

template <class C>
void FormatArgStringW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const auto& s = *static_cast<const qCTString<qCharW>*>(value);
    WriteText(s.GetData(), s.GetLength(), out, spec);
}

template <class C>
void FormatArgStringRefW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    const auto& s = *static_cast<const qCTStringRef<qCharW>*>(value);
    WriteText(s.GetData(), s.GetLength(), out, spec);
}

template <class C>
void FormatArgCStrW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteCStr(*static_cast<const qCharW* const*>(value), out, spec);
}

template <class C>
void FormatArgCharArrayW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteCStr(static_cast<const qCharW*>(value), out, spec);
}

template <class C>
void FormatArgStringView(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteView<qChar>(value, out, spec);
}

template <class C>
void FormatArgStringViewW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteView<qCharW>(value, out, spec);
}

template <class C>
void FormatArgGfxId(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    const GfxId& id = *static_cast<const GfxId*>(value);
    // An id of 0 is tested first, so a name is not printed for it even if one is set.
    if (id.m_uId == 0)
    {
        AppendAscii(out, "<empty GfxId>");
        return;
    }
    // The name goes straight to AppendAcross, without the quoting and case rules of WriteText.
    // Name "rock" with id 7 gives "rock(7)".
    AppendAcross(out, id.m_sName.GetData(), id.m_sName.GetLength());
    out.AppendChar(C('('));
    FormatArgU32<C>(&id.m_uId, out, DefaultSpec<C>());
    out.AppendChar(C(')'));
}

template <class C>
void FormatArgEnum(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    const qSEnumValue& e = *static_cast<const qSEnumValue*>(value);
    // The range test must precede the table access. With 3 names, value 1 gives its name and
    // "(1)", value 3 gives "_Count(3)" and value 5 gives "?(5)". A value in range without a name
    // table also gives "?".
    if (e.m_uValue < e.m_uCount && e.m_pNames)
    {
        const qCTStringRef<qChar>& name = e.m_pNames[e.m_uValue];
        AppendAcross(out, name.GetData(), name.GetLength());
    }
    else if (e.m_uValue == e.m_uCount)
        AppendAscii(out, "_Count");
    else
        out.AppendChar(C('?'));
    out.AppendChar(C('('));
    FormatArgU32<C>(&e.m_uValue, out, DefaultSpec<C>());
    out.AppendChar(C(')'));
}

// The templates are defined in a source file, so other translation units can link only to the
// instantiations listed here. A new writer template needs its own line; the narrow-text writers
// above are plain functions and need none.
#define Q_VALUE_WRITERS_INSTANTIATE(C)                                                                                \
    template void FormatArgBool<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                             \
    template void FormatArgFloat<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                            \
    template void FormatArgDouble<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                           \
    template void FormatArgPointer<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                          \
    template void FormatArgFloat4<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                           \
    template void FormatArgChar<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                             \
    template void FormatArgCharW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                            \
    template void FormatArgStringW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                          \
    template void FormatArgStringRefW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                       \
    template void FormatArgCStrW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                            \
    template void FormatArgCharArrayW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                       \
    template void FormatArgStringView<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                       \
    template void FormatArgStringViewW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                      \
    template void FormatArgGfxId<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                            \
    template void FormatArgEnum<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);

Q_VALUE_WRITERS_INSTANTIATE(qChar)
Q_VALUE_WRITERS_INSTANTIATE(qCharW)
#undef Q_VALUE_WRITERS_INSTANTIATE

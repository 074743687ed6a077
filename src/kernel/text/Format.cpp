#include "kernel/text/Format.h"

#include "kernel/text/AsciiCase.h"
#include "kernel/text/FormatSupport.h"

namespace
{
using qFormatDetail::AppendPrintf;
using qFormatDetail::EmptySpecText;
using qFormatDetail::IsPrintfSpec;
using qFormatDetail::SpecHas;
using qFormatDetail::SpecText;

template <class C>
const C* ParseSpec(const C* text, C (&buffer)[6], u32& length)
{
    buffer[0] = 0;
    length = 0;
    if (!text)
        return nullptr;
    if (*text == C('}'))
        return text + 1;
    if (*text != C(':'))
        return nullptr;
    const C* p = text + 1;
    u32 n = 0;
    while (p[n] != C('}'))
    {
        if (p[n] == 0 || n >= 5)
            return nullptr;
        ++n;
    }
    for (u32 i = 0; i < n; ++i)
        buffer[i] = p[i];
    buffer[n] = 0;
    length = n;
    return p + n + 1;
}

template <class C, class W>
void Expand(qCTString<C>& out, const C* format, const void* const* args, const W* writers, u32 count,
            const qSFormatHook* hook)
{
    if (!format)
        return;
    if (!args || !writers)
        count = 0;
    // A hook without a callback has nothing to call.
    const bool hooked = hook && hook->m_pCallback;
    u32 expanded = 0;
    const C* p = format;
    while (*p)
    {
        if (*p != C('{'))
        {
            out.AppendChar(*p++);
            continue;
        }
        const C c = p[1];
        u32 index;
        const C* specStart;
        if (c >= C('0') && c <= C('9'))
        {
            index = u32(c - C('0'));
            specStart = p + 2;
        }
        else if (c == C(':') || c == C('}'))
        {
            index = expanded;
            specStart = p + 1;
        }
        else
        {
            // Not a placeholder: the "{" is ordinary text and scanning goes on with c.
            out.AppendChar(*p++);
            continue;
        }
        C buffer[6];
        u32 length;
        const C* after = ParseSpec(specStart, buffer, length);
        if (!after)
        {
            out.AppendChar(*p++);
            continue;
        }
        ++expanded;
        p = after;
        // The arrays hold count entries: a placeholder beyond them writes nothing.
        if (index >= count || !writers[index])
            continue;
        const qCTStringRef<C> text = length ? qCTStringRef<C>(buffer, length) : EmptySpecText<C>();
        const qSTFormatSpec<C> spec{0, &text};
        if (hooked)
            hook->m_pCallback(hook->m_pContext, true);
        writers[index](args[index], out, spec);
        if (hooked)
            hook->m_pCallback(hook->m_pContext, false);
    }
}

// Checks a data-supplied printf spec for one integer conversion and rewrites its length modifier
// to fit the value: none (or h/hh) for 32 bits and below, ll for 64 bits. Anything else (another
// conversion, '*', trailing text) is refused, so the value can never be read as the wrong type.
template <class C>
bool FitIntegerConversion(const qCTStringRef<C>& spec, bool is64, char (&fmt)[16])
{
    const u32 n = spec.GetLength();
    u32 i = 0, o = 0;
    if (n == 0 || spec[0] != C('%'))
        return false;
    fmt[o++] = '%';
    ++i;
    auto is = [&](const char* set) {
        if (i >= n)
            return false;
        for (const char* s = set; *s; ++s)
            if (spec[i] == C(*s))
                return true;
        return false;
    };
    while (is("-+ #0"))
        fmt[o++] = char(spec[i++]);
    while (is("0123456789"))
        fmt[o++] = char(spec[i++]);
    if (is("."))
    {
        fmt[o++] = char(spec[i++]);
        while (is("0123456789"))
            fmt[o++] = char(spec[i++]);
    }
    u32 shorts = 0;
    for (;;)
    {
        if (is("h"))
        {
            ++shorts;
            ++i;
        }
        else if (is("lLjztq"))
            ++i;
        else if (is("I") && i + 2 < n && ((spec[i + 1] == C('6') && spec[i + 2] == C('4')) ||
                                          (spec[i + 1] == C('3') && spec[i + 2] == C('2'))))
            i += 3;
        else
            break;
    }
    if (i + 1 != n || !is("diuoxX"))
        return false;
    if (is64)
    {
        fmt[o++] = 'l';
        fmt[o++] = 'l';
    }
    else
        for (u32 k = 0; k < shorts && k < 2; ++k)
            fmt[o++] = 'h';
    fmt[o++] = char(spec[i]);
    fmt[o] = 0;
    return true;
}

// The same for a string: only "%s" with flags, width and precision.
bool FitStringConversion(const qCTStringRef<qChar>& spec, char (&fmt)[16])
{
    const u32 n = spec.GetLength();
    u32 i = 1;
    if (n < 2 || spec[0] != '%' || spec[n - 1] != 's')
        return false;
    for (; i + 1 < n; ++i)
    {
        const char c = spec[i];
        if (!(c == '-' || c == '.' || c == '0' || c == ' ' || c == '+' || c == '#' || (c >= '1' && c <= '9')))
            return false;
    }
    for (i = 0; i < n; ++i)
        fmt[i] = spec[i];
    fmt[n] = 0;
    return true;
}

template <class C, class T>
void AppendHexOf(T value, qCTString<C>& out)
{
    if constexpr (sizeof(T) == 1)
        AppendHex8<C>(u8(value), out);
    else if constexpr (sizeof(T) == 2)
        AppendHex16<C>(u16(value), out);
    else if constexpr (sizeof(T) == 4)
        AppendHex32<C>(u32(value), out);
    else
        AppendHex64<C>(u64(value), out);
}

template <class C, class T>
void WriteInteger(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec, const char* defaultFormat)
{
    const T v = *static_cast<const T*>(value);
    const qCTStringRef<C>& text = SpecText(spec);
    // Values below 32 bits travel widened to int, keeping their sign; 64-bit ones as long long.
    using Wide = std::conditional_t<sizeof(T) == 8, std::conditional_t<std::is_signed_v<T>, long long, unsigned long long>,
                                    std::conditional_t<std::is_signed_v<T>, int, unsigned>>;
    if (IsPrintfSpec(text))
    {
        char fmt[16];
        if (FitIntegerConversion(text, sizeof(T) == 8, fmt))
        {
            AppendPrintf(out, fmt, Wide(v));
            return;
        }
    }
    else if (SpecHas(text, 'x'))
    {
        AppendHexOf<C>(v, out);
        return;
    }
    else if (SpecHas(text, 's'))
    {
        AppendByteSize<C>(std::is_signed_v<T> ? u64(i64(v)) : u64(v), out);
        return;
    }
    AppendPrintf(out, defaultFormat, Wide(v));
}

// text is null for a null C string.
void WriteText(const qCTStringRef<qChar>* text, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    const qCTStringRef<qChar>& st = SpecText(spec);
    if (IsPrintfSpec(st))
    {
        char fmt[16];
        if (FitStringConversion(st, fmt))
        {
            AppendPrintf(out, fmt, text ? text->GetData() : "(null)");
            return;
        }
        // A spec that is not a plain string conversion falls back to the text itself.
        if (text)
            out.Append(*text);
        else
            out.Append("NULL"_qs);
        return;
    }
    const bool quote = SpecHas(st, 'f');
    const bool upper = SpecHas(st, 'U');
    const bool lower = !upper && SpecHas(st, 'u');
    if (quote)
        out.AppendChar('\'');
    if (!text)
        out.Append(lower ? "null"_qs : "NULL"_qs);
    else if (upper)
        for (qChar c : *text)
            out.AppendChar(ToUpperAscii(c));
    else if (lower)
        for (qChar c : *text)
            out.AppendChar(ToLowerAscii(c));
    else
        out.Append(*text);
    if (quote)
        out.AppendChar('\'');
}
} // namespace

const qSFormatSpec& GetDefaultFormatSpec()
{
    static const qSFormatSpec s_Spec{0, &EmptySpecText<qChar>()};
    return s_Spec;
}

const qSFormatSpecW& GetDefaultFormatSpecW()
{
    static const qSFormatSpecW s_Spec{0, &EmptySpecText<qCharW>()};
    return s_Spec;
}

qSFormatHook& GetFormatHook()
{
    static qSFormatHook s_Hook;
    return s_Hook;
}

void FormatArgs(qCTString<qChar>& out, const qChar* format, const void* const* args, const FormatArgWriter* writers,
                u32 count, const qSFormatHook* hook)
{
    Expand(out, format, args, writers, count, hook);
}

void FormatArgsW(qCTString<qCharW>& out, const qCharW* format, const void* const* args,
                 const FormatArgWriterW* writers, u32 count)
{
    Expand(out, format, args, writers, count, &GetFormatHook());
}

const qChar* ParseFormatSpec(const qChar* text, qChar (&buffer)[6], u32& length)
{
    return ParseSpec(text, buffer, length);
}

const qCharW* ParseFormatSpecW(const qCharW* text, qCharW (&buffer)[6], u32& length)
{
    return ParseSpec(text, buffer, length);
}

template <class C>
void FormatArgU8(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, u8>(value, out, spec, "%u");
}
template <class C>
void FormatArgI8(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, i8>(value, out, spec, "%d");
}
template <class C>
void FormatArgU16(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, u16>(value, out, spec, "%hu");
}
template <class C>
void FormatArgI16(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, i16>(value, out, spec, "%hd");
}
template <class C>
void FormatArgU32(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, u32>(value, out, spec, "%u");
}
template <class C>
void FormatArgI32(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, i32>(value, out, spec, "%d");
}
template <class C>
void FormatArgU64(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, u64>(value, out, spec, "%llu");
}
template <class C>
void FormatArgI64(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec)
{
    WriteInteger<C, i64>(value, out, spec, "%lld");
}

void FormatArgString(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    WriteText(static_cast<const qCTString<qChar>*>(value), out, spec);
}

void FormatArgStringRef(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    WriteText(static_cast<const qCTStringRef<qChar>*>(value), out, spec);
}

void FormatArgCStr(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    const qChar* text = *static_cast<const qChar* const*>(value);
    if (!text)
    {
        WriteText(nullptr, out, spec);
        return;
    }
    const qCTStringRef<qChar> ref(text);
    WriteText(&ref, out, spec);
}

void FormatArgCharArray(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    const qCTStringRef<qChar> ref(static_cast<const qChar*>(value));
    WriteText(&ref, out, spec);
}

template <class C>
void AppendByteSize(u64 count, qCTString<C>& out)
{
    u64 whole = count, rest = 0;
    char unit = 0;
    if (count >= (u64(1) << 30))
    {
        whole = count >> 30;
        rest = (count >> 20) & 1023;
        unit = 'G';
    }
    else if (count >= (u64(1) << 20))
    {
        whole = count >> 20;
        rest = (count >> 10) & 1023;
        unit = 'M';
    }
    else if (count >= 1024)
    {
        whole = count >> 10;
        rest = count & 1023;
        unit = 'K';
    }
    AppendPrintf(out, "%llu", static_cast<unsigned long long>(whole));
    if (rest)
        AppendPrintf(out, ".%04u", static_cast<unsigned>(rest));
    if (unit)
        out.AppendChar(C(unit));
    out.AppendChar(C('B'));
}

#define Q_FORMAT_INSTANTIATE(C)                                                                                       \
    template void FormatArgU8<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                               \
    template void FormatArgI8<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                               \
    template void FormatArgU16<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void FormatArgI16<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void FormatArgU32<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void FormatArgI32<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void FormatArgU64<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void FormatArgI64<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                              \
    template void AppendByteSize<C>(u64, qCTString<C>&);

Q_FORMAT_INSTANTIATE(qChar)
Q_FORMAT_INSTANTIATE(qCharW)
#undef Q_FORMAT_INSTANTIATE

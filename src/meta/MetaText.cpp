/*
 * Turns ids, type keys and reflection items into text, mostly by appending to a string the caller
 * passes in. Item texts write their ids in one shared global format, while type keys bring their
 * own; both end in AppendMetaIdFormatted, which picks the notation. A format starting with '%' is
 * parsed and rebuilt before it reaches snprintf. The wide variants build narrow text first and
 * convert it at the end, so the rules exist once. The two identifier helpers use no shared state.
 */
#include "meta/MetaText.h"

#include "kernel/text/Format.h"

#include <cstdio>
#include <cstring>

namespace
{
// Constant-initialised, so static initialisers elsewhere can already set or read it.
constinit qCTString<qChar> gIdFormat;

bool IsUpper(qChar c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsDigit(qChar c)
{
    return c >= '0' && c <= '9';
}

// A printf format: its first conversion, when an integer one, formats value (as a 64-bit
// integer whatever length modifier the text gives); the rest is copied ("%%" as '%').
void AppendPrintfInteger(u64 value, const qCTStringRef<qChar>& format, qCTString<qChar>& out)
{
    // With value 255, "%08X!" is rebuilt as "%08llX" and gives "000000FF!".
    const qChar* p = format.GetData();
    const qChar* end = p + format.GetLength();
    bool converted = false;
    while (p < end)
    {
        if (*p != '%')
        {
            out.AppendChar(*p++);
            continue;
        }
        if (p + 1 < end && p[1] == '%')
        {
            out.AppendChar('%');
            p += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        const qChar* start = p++;
        char conv[32] = "%";
        u32 n = 1;
        auto keep = [&](qChar c) {
            // n stops at 28, which leaves room for 'l', 'l', the conversion and the terminator in
            // conv[31].
            if (n + 1 < sizeof(conv) - 3)
                conv[n++] = c;
        };
        // strchr also finds the terminating zero, so a zero character must be ruled out
        // separately.
        while (p < end && std::strchr("-+ #0", *p) && *p)
            keep(*p++);
        // Widths and precisions keep at most three digits: the output stays small.
        for (u32 digits = 0; p < end && IsDigit(*p); ++digits, ++p)
            if (digits < 3)
                keep(*p);
        if (p < end && *p == '.')
        {
            keep(*p++);
            for (u32 digits = 0; p < end && IsDigit(*p); ++digits, ++p)
                if (digits < 3)
                    keep(*p);
        }
        // The text's own length modifier is dropped, because "ll" is added below to match the
        // 64-bit argument.
        while (p < end && *p && std::strchr("hlLqjzt", *p))
            ++p;
        const qChar conversion = p < end ? *p : 0;
        // A '*' width ends here too: "%*d" is copied as text, so snprintf never looks for an
        // argument that is not passed.
        if (converted || !conversion || !std::strchr("diouxX", conversion))
        {
            // Not an integer conversion (or a second one): kept as text.
            out.AppendSub(format, u32(start - format.GetData()), u32((p < end ? p + 1 : p) - start));
            p = p < end ? p + 1 : p;
            continue;
        }
        ++p;
        conv[n++] = 'l';
        conv[n++] = 'l';
        conv[n++] = conversion;
        conv[n] = 0;
        char text[96] = {};
        // Signed conversions print a value with all 64 bits set as -1. snprintf cuts the result to
        // 95 characters, for example at width 200.
        if (conversion == 'd' || conversion == 'i')
            std::snprintf(text, sizeof(text), conv, static_cast<long long>(value));
        else
            std::snprintf(text, sizeof(text), conv, static_cast<unsigned long long>(value));
        out.Append(qCTStringRef<qChar>(text));
        converted = true;
    }
}

template <class C>
void AppendNarrowTo(const qCTString<qChar>& text, qCTString<C>& out)
{
    // Chosen at compile time; in a template the branch not taken is not instantiated for C.
    if constexpr (sizeof(C) == 1)
        out.Append(text);
    else
        out.AppendNarrow(text);
}
} // namespace

void SetMetaIdFormat(const qCTStringRef<qChar>& format)
{
    gIdFormat.Assign(format);
}

// Returns the global itself, so a kept reference shows later changes of the format.
const qCTString<qChar>& GetMetaIdFormat()
{
    return gIdFormat;
}

void AppendMetaIdFormatted(u64 value, const qCTStringRef<qChar>& format, qCTString<qChar>& out)
{
    // Only a leading '%' selects printf: "id %u" has neither 'x' nor 's' and gives the bare
    // decimal number.
    if (!format.IsEmpty() && format[0] == '%')
    {
        AppendPrintfInteger(value, format, out);
        return;
    }
    // Tested before 's', so a format with both letters gives hexadecimal. The upper 32 bits are
    // dropped: 0x100000005 gives 00000005.
    if (format.IndexOf('x') >= 0)
    {
        AppendHex32(u32(value), out);
        return;
    }
    if (format.IndexOf('s') >= 0)
    {
        AppendByteSize(value, out);
        return;
    }
    char text[24];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(value));
    out.Append(qCTStringRef<qChar>(text));
}

void AppendMetaId(u64 value, qCTString<qChar>& out)
{
    AppendMetaIdFormatted(value, gIdFormat, out);
}

void AppendMetaItemText(const qIMetaItem* item, const qCTStringRef<qChar>& pattern, qCTString<qChar>& out)
{
    const qCTStringRef<qChar> used = pattern.IsEmpty() ? "l(i)"_qs : pattern;
    // There is no escape: an 'i' inside a word is replaced too. A null item has id 0 and no names,
    // so "l(i)" gives "(0)" in decimal.
    for (qChar c : used)
    {
        switch (c)
        {
        case 'i':
            AppendMetaId(item ? item->GetId() : 0, out);
            break;
        case 'l':
            if (item)
                out.Append(item->GetDisplayName());
            break;
        case 'n':
            if (item)
                out.Append(item->GetName());
            break;
        case 'x':
            AppendHex64(u64(reinterpret_cast<std::uintptr_t>(item)), out);
            break;
        default:
            out.AppendChar(c);
            break;
        }
    }
}

void AppendMetaItemTextW(const qIMetaItem* item, const qCTStringRef<qChar>& pattern, qCTString<qCharW>& out)
{
    qCTString<qChar> text;
    AppendMetaItemText(item, pattern, text);
    AppendNarrowTo(text, out);
}

void AppendTypeKeyText(const qSMetaTypeKey& key, const qCTStringRef<qChar>& format, qCTString<qChar>& out)
{
    // Clamped so that no index reaches kMaxIds, whatever m_uCount holds.
    const u32 count = key.m_uCount < qSMetaTypeKey::kMaxIds ? key.m_uCount : qSMetaTypeKey::kMaxIds;
    for (u32 i = 0; i < count; ++i)
    {
        if (i)
            out.AppendChar(' ');
        AppendMetaIdFormatted(key.m_aIds[i], format, out);
    }
}

void AppendTypeKeyTextW(const qSMetaTypeKey& key, const qCTStringRef<qChar>& format, qCTString<qCharW>& out)
{
    qCTString<qChar> text;
    AppendTypeKeyText(key, format, text);
    AppendNarrowTo(text, out);
}

void MakeDisplayLabel(const qCTStringRef<qChar>& identifier, qCTString<qChar>& out)
{
    const u32 length = identifier.GetLength();
    if (length == 0)
        return;
    const qChar first = identifier[0];
    // The first character gets no blank before it, even as a digit, and a leading '_' stays.
    out.AppendChar(first >= 'a' && first <= 'z' ? qChar(first - 'a' + 'A') : first);
    for (u32 i = 1; i < length; ++i)
    {
        const qChar c = identifier[i];
        // Digits are split one by one: "speed10" gives "Speed 1 0".
        if (IsDigit(c))
        {
            out.AppendChar(' ');
            out.AppendChar(c);
        }
        else if (IsUpper(c))
        {
            out.AppendChar(' ');
            out.AppendChar(qChar(c - 'A' + 'a'));
        }
        else if (c == '_')
            out.AppendChar(' ');
        else
            out.AppendChar(c);
    }
}

qCTStringRef<qChar> StripCallPrefix(const qCTStringRef<qChar>& name)
{
    const qChar* p = name.GetData();
    u32 length = name.GetLength();
    auto skipUnderscores = [&] {
        while (length && *p == '_')
        {
            ++p;
            --length;
        }
    };
    skipUnderscores();
    // Each prefix is tried once on what the earlier ones left: "UiScReset" gives "Reset", but
    // "ScUiReset" gives "UiReset".
    for (const char* prefix : {"Ui", "UI", "Sc", "SC"})
        if (length >= 2 && p[0] == prefix[0] && p[1] == prefix[1])
        {
            p += 2;
            length -= 2;
        }
    skipUnderscores();
    return qCTStringRef<qChar>(p, length, qCTStringRef<qChar>::kView);
}

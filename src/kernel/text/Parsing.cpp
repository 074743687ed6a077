/*
 * Turns text into numbers and values into bounded text by way of the C library's strto, scanf and
 * printf families. Wide parsers and the wide scanner first pass their text through Narrow, so the
 * narrow code holds the conversion rules for both widths. The printf-style functions collect their
 * arguments and hand them to FormatInto or FormatIntoW, which apply one truncation rule. Nothing
 * is kept between calls, and the success pointer may be null throughout.
 */
#include "kernel/text/Parsing.h"

#include "kernel/text/String.h"
#include "kernel/text/TextView.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// ASCII units as they are, any other unit as DEL, which no conversion accepts.
qCTString<qChar> Narrow(const qCharW* text)
{
    // Null gives an empty text, so the wide parsers report it as having no digits.
    qCTString<qChar> out;
    for (; text && *text; ++text)
        out.AppendChar(*text < 128 ? qChar(*text) : qChar(0x7F));
    return out;
}

void SetSuccess(bool* success, bool value)
{
    if (success)
        *success = value;
}

// The wide scanner reads narrow text: a text conversion would write narrow characters where
// the caller expects wide ones.
bool HasTextConversion(const char* format)
{
    for (const char* p = format; *p; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // Skips suppression, width and length modifiers to reach the conversion letter: "%*10ls"
        // stops at "s". The test of *p must come first, because strchr also finds the terminating
        // zero and the scan would run past the end.
        while (*p && std::strchr("*0123456789hlLjztqI", *p))
            ++p;
        if (!*p)
            return false;
        if (std::strchr("sScC[", *p))
            return true;
    }
    return false;
}

u32 FormatInto(qChar* buffer, i32 size, const char* format, va_list args, bool& cut)
{
    cut = false;
    // vsnprintf consumes the list it is given, so it works on a copy and the caller's list stays
    // intact.
    va_list attempt;
    va_copy(attempt, args);
    // A size of zero or less only measures the result and leaves the buffer untouched. Testing the
    // sign first keeps a negative size from becoming a huge size_t.
    const int n = size > 0 ? std::vsnprintf(buffer, size_t(size), format, attempt) : std::vsnprintf(nullptr, 0, format, attempt);
    va_end(attempt);
    if (n < 0)
    {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    // A length equal to size is already too long, since the terminator needs a place: 8 characters
    // into size 8 keep 7.
    if (n >= size)
    {
        // Nothing fits in no room; only a non-empty result counts as cut there.
        cut = size > 0 || n > 0;
        return size > 0 ? u32(size - 1) : 0;
    }
    return u32(n);
}

u32 FormatIntoW(qCharW* buffer, i32 size, const qCharW* format, va_list args, bool& cut)
{
    // The whole result is built in a growing string first, so its full length is known before
    // anything is cut.
    qCTString<qCharW> text;
    va_list attempt;
    va_copy(attempt, args);
    text.AppendFormatV(format, attempt);
    va_end(attempt);
    const u32 n = text.GetLength();
    cut = size > 0 ? n >= u32(size) : n > 0;
    if (size <= 0)
        return 0;
    const u32 kept = cut ? u32(size - 1) : n;
    if (kept)
        std::memcpy(buffer, text.GetData(), kept * sizeof(qCharW));
    buffer[kept] = 0;
    return kept;
}
} // namespace

u16 ParseU16(const qChar* text, bool* success)
{
    char* end = nullptr;
    const unsigned long value = text ? std::strtoul(text, &end, 10) : 0;
    SetSuccess(success, text && end != text);
    // Only the low 16 bits remain, and success stays true: "65537" gives 1 and "-1" gives 65535.
    return text && end != text ? u16(value) : 0;
}

u16 ParseU16(const qCharW* text, bool* success)
{
    return ParseU16(Narrow(text).CStr(), success);
}

u32 ParseHex32(const qChar* text, bool* success)
{
    char* end = nullptr;
    const unsigned long long value = text ? std::strtoull(text, &end, 16) : 0;
    SetSuccess(success, text && end != text);
    // Digits beyond 32 bits are dropped from the top: "1FFFFFFFF" gives 0xFFFFFFFF.
    return text && end != text ? u32(value) : 0;
}

u32 ParseHex32(const qCharW* text, bool* success)
{
    return ParseHex32(Narrow(text).CStr(), success);
}

void* ParsePointer(const qChar* text, bool* success)
{
    // Failure is stored first so that each early return reports it. Only success tells a parsed
    // "0x0" from a failure, as both give null.
    SetSuccess(success, false);
    if (!text || text[0] != '0' || text[1] != 'x')
        return nullptr;
    const char* p = text + 2;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The field is at most 16 characters wide, as "%016x" reads it.
    char field[17];
    u32 n = 0;
    for (; n < 16 && p[n]; ++n)
        field[n] = p[n];
    field[n] = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(field, &end, 16);
    if (end == field)
        return nullptr;
    SetSuccess(success, true);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

void* ParsePointer(const qCharW* text, bool* success)
{
    return ParsePointer(Narrow(text).CStr(), success);
}

i64 ParseI64(const qChar* text, bool* success)
{
    SetSuccess(success, false);
    if (!text)
        return 0;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an older ERANGE would fail a good
    // number. Out of range, the nearest limit is still returned, with success false.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    SetSuccess(success, end != text && errno != ERANGE);
    return value;
}

i64 ParseI64(const qCharW* text, bool* success)
{
    return ParseI64(Narrow(text).CStr(), success);
}

u64 ParseU64(const qChar* text, bool* success)
{
    SetSuccess(success, false);
    if (!text)
        return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Only missing digits count as failure; a number too large gives the highest 64-bit value with
    // success true.
    SetSuccess(success, end != text);
    return value;
}

u64 ParseU64(const qCharW* text, bool* success)
{
    return ParseU64(Narrow(text).CStr(), success);
}

u32 ParseU32(const qCharW* text, bool* success)
{
    return ParseU32(Narrow(text).CStr(), success);
}

i32 ParseI32(const qChar* text, bool* success)
{
    SetSuccess(success, false);
    if (!text)
        return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    SetSuccess(success, end != text);
    // long may be 64 bits wide, so the clamp comes before the cast: "3000000000" gives 2147483647,
    // and success stays true.
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : i32(value);
}

i32 ParseI32(const qCharW* text, bool* success)
{
    return ParseI32(Narrow(text).CStr(), success);
}

f32 IsNotInfinite(f32 x, bool& ok)
{
    // NaN is not infinite, so it passes as ok.
    ok = !std::isinf(x);
    return x;
}

int ScanFormatted(const qChar* text, const qChar* format, ...)
{
    if (!text || !format)
        return 0;
    va_list args;
    va_start(args, format);
    // Text that ends before the first conversion gives EOF, which is negative, not 0.
    const int fields = std::vsscanf(text, format, args);
    va_end(args);
    return fields;
}

int ScanFormatted(const qCharW* text, const qCharW* format, ...)
{
    if (!text || !format)
        return 0;
    // Non-ASCII units become the same DEL in format and text, so any such literal in the format
    // matches any other in the text.
    const qCTString<qChar> narrowFormat = Narrow(format);
    if (HasTextConversion(narrowFormat.CStr()))
        return 0;
    const qCTString<qChar> narrowText = Narrow(text);
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(narrowText.CStr(), narrowFormat.CStr(), args);
    va_end(args);
    return fields;
}

u32 FormatBounded(qChar* buffer, i32 size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool cut;
    const u32 written = FormatInto(buffer, size, format, args, cut);
    va_end(args);
    return written;
}

u32 FormatBounded(qCharW* buffer, i32 size, const qCharW* format, ...)
{
    va_list args;
    va_start(args, format);
    bool cut;
    const u32 written = FormatIntoW(buffer, size, format, args, cut);
    va_end(args);
    return written;
}

bool FormatBoundedChecked(u32& written, qChar* buffer, i32 size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool cut;
    // With a size of zero or less, written is 0 and the return value tells whether there was any
    // text to write.
    written = FormatInto(buffer, size, format, args, cut);
    va_end(args);
    return cut;
}

bool FormatBoundedChecked(u32& written, qCharW* buffer, i32 size, const qCharW* format, ...)
{
    va_list args;
    va_start(args, format);
    bool cut;
    written = FormatIntoW(buffer, size, format, args, cut);
    va_end(args);
    return cut;
}

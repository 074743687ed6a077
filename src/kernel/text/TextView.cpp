/*
 * Compares, searches and parses zero-terminated narrow and wide text, and builds lists of strings
 * separated by zeros. The comparisons go through CompareN, which takes null as empty text and
 * differs per caller in its limit and its character mapping. The view's number parsers first pass
 * their text through NarrowForParse, so one narrow parser serves both character types. The list
 * functions keep a vector in the form of strings that each end in a zero, followed by one more
 * zero that closes the list.
 */
#include "kernel/text/TextView.h"

#include "kernel/text/AsciiCase.h"
#include "kernel/containers/Vector.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Comparing as unsigned puts characters from 0x80 up after ASCII even where the character type is
// signed: as a signed 8-bit value 0xE9 is -23, but here it orders as 233.
template <class T>
using Unit = std::make_unsigned_t<T>;

template <class T>
const T* OrEmpty(const T* text)
{
    return text ? text : qCTStringRef<T>::s_aEmpty;
}

template <class T>
i32 Sign(T a, T b)
{
    return Unit<T>(a) < Unit<T>(b) ? -1 : (Unit<T>(a) > Unit<T>(b) ? 1 : 0);
}

// Up to n characters; stops after a terminator. fold maps each character before comparing.
template <class T, class F>
i32 CompareN(const T* a, const T* b, u64 n, F fold)
{
    // Null is replaced by the shared empty text, so a null and an empty text compare equal.
    a = OrEmpty(a);
    b = OrEmpty(b);
    for (u64 i = 0; i < n; ++i)
    {
        const T ca = fold(a[i]);
        const T cb = fold(b[i]);
        if (ca != cb)
            return Sign(ca, cb);
        // Both characters are zero here, so both texts ended together. If one text ends first, its
        // zero differs from the other's character and the shorter text sorts first: "ab" against
        // "abc" gives -1.
        if (ca == 0)
            return 0;
    }
    return 0;
}

template <class T>
T Same(T c)
{
    return c;
}

// Numbers are ASCII: wide text is narrowed first, up to its first other unit (which ends the
// number), however long it is, so that it reads as the same narrow text would.
template <class T>
const char* NarrowForParse(const T* text, qCTString<qChar>& buffer)
{
    // Narrow text is returned as it is and buffer stays unused. For wide text the result points
    // into buffer, so the caller must keep buffer alive while it parses.
    if constexpr (sizeof(T) == 1)
        return text;
    else
    {
        u32 n = 0;
        while (text[n] != 0 && text[n] < 0x80)
            ++n;
        qChar* out = buffer.PrepareBuffer(n);
        // Without a buffer the parser gets empty text, which it treats as text without a number.
        if (!out)
            return "";
        for (u32 i = 0; i < n; ++i)
            out[i] = char(text[i]);
        buffer.SetLength(n);
        return buffer.CStr();
    }
}

bool IsBlank(char c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

i32 HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Zero-terminated texts

i32 CompareText(const qChar* a, const qChar* b)
{
    // The largest u64 serves as "no limit", so the comparison ends at a difference or a shared
    // terminator.
    return CompareN(a, b, ~u64(0), Same<qChar>);
}

i32 CompareWide(const qCharW* a, const qCharW* b)
{
    return CompareN(a, b, ~u64(0), Same<qCharW>);
}

bool EqualsWide(const qCharW* a, const qCharW* b)
{
    return CompareWide(a, b) == 0;
}

i32 CompareWideN(const qCharW* a, const qCharW* b, u32 n)
{
    return CompareN(a, b, n, Same<qCharW>);
}

bool EqualsWideN(const qCharW* a, const qCharW* b, u32 n)
{
    return CompareWideN(a, b, n) == 0;
}

i32 CompareNoCaseN(const qCharW* a, const qCharW* b, u32 n)
{
    return CompareN(a, b, n, ToLowerAscii<qCharW>);
}

bool EqualsNoCaseN(const qCharW* a, const qCharW* b, u32 n)
{
    return CompareNoCaseN(a, b, n) == 0;
}

u32 ParseU32(const qChar* text, bool* success)
{
    // Failure is stored first, so the early returns below need not touch success again.
    if (success)
        *success = false;
    if (!text)
        return 0;
    // A 64-bit conversion, so that a value above 32 bits (or a negated one) is seen.
    char* end = nullptr;
    // strtoull does not reset errno when it succeeds, so an ERANGE left by an earlier call would
    // otherwise look like an overflow here.
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // end == text means no digits were read. Characters after the number are not checked: "12abc"
    // gives 12 and success.
    if (end == text || errno == ERANGE || value > 0xFFFFFFFFull)
        return 0;
    if (success)
        *success = true;
    return u32(value);
}

int ScanFormat(const qChar* text, const qChar* format, ...)
{
    if (!text || !format)
        return 0;
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(text, format, args);
    va_end(args);
    return fields;
}

// ---------------------------------------------------------------------------------------------
// qCTTextView

template <class T>
u32 qCTTextView<T>::GetLength() const
{
    u32 n = 0;
    while (m_pText[n])
        ++n;
    return n;
}

template <class T>
i32 qCTTextView<T>::Compare(qCTTextView other) const
{
    return CompareN(m_pText, other.m_pText, ~u64(0), Same<T>);
}

template <class T>
i32 qCTTextView<T>::CompareNoCase(qCTTextView other) const
{
    return CompareN(m_pText, other.m_pText, ~u64(0), ToLowerAscii<T>);
}

// The test for zero matters when the prefix itself holds a zero: without it the text's terminator
// would match and the loop would read past the end. An empty prefix matches.
template <class T>
bool qCTTextView<T>::StartsWith(Ref prefix) const
{
    const u32 n = prefix.GetLength();
    for (u32 i = 0; i < n; ++i)
        if (m_pText[i] == 0 || m_pText[i] != prefix[i])
            return false;
    return true;
}

// Compares like strncmp with a limit of count. If prefix ends before count, the text must end
// there too: "abc" against "ab" fails with a count of 3 but passes with 2.
template <class T>
bool qCTTextView<T>::StartsWith(const T* prefix, u32 count) const
{
    prefix = OrEmpty(prefix);
    for (u32 i = 0; i < count; ++i)
    {
        if (m_pText[i] != prefix[i])
            return false;
        if (m_pText[i] == 0)
            return true;
    }
    return true;
}

template <class T>
bool qCTTextView<T>::StartsWithNoCase(Ref prefix) const
{
    const u32 n = prefix.GetLength();
    for (u32 i = 0; i < n; ++i)
        if (m_pText[i] == 0 || ToLowerAscii(m_pText[i]) != ToLowerAscii(prefix[i]))
            return false;
    return true;
}

template <class T>
bool qCTTextView<T>::StartsWithNoCase(const T* prefix, u32 count) const
{
    prefix = OrEmpty(prefix);
    for (u32 i = 0; i < count; ++i)
    {
        if (ToLowerAscii(m_pText[i]) != ToLowerAscii(prefix[i]))
            return false;
        if (m_pText[i] == 0)
            return true;
    }
    return true;
}

template <class T>
qCTTextView<T> qCTTextView<T>::Mid(u32 index) const
{
    // Walks instead of jumping to index, because the length is unknown and index may lie beyond
    // the terminator. An index equal to the length also gives the default view.
    for (u32 i = 0; i < index; ++i)
        if (m_pText[i] == 0)
            return qCTTextView();
    return m_pText[index] ? qCTTextView(m_pText + index) : qCTTextView();
}

template <class T>
qCTTextView<T> qCTTextView<T>::Find(T c) const
{
    // The terminator is not part of the searched text, so looking for zero finds nothing.
    if (c == 0)
        return qCTTextView();
    for (const T* p = m_pText; *p; ++p)
        if (*p == c)
            return qCTTextView(p);
    return qCTTextView();
}

template <class T>
bool qCTTextView<T>::FirstEqualsNoCase(T c) const
{
    return m_pText[0] != 0 && ToLowerAscii(m_pText[0]) == ToLowerAscii(c);
}

template <class T>
bool qCTTextView<T>::ContainsNoCase(T c) const
{
    const T lower = ToLowerAscii(c);
    for (const T* p = m_pText; *p; ++p)
        if (ToLowerAscii(*p) == lower)
            return true;
    return false;
}

// True for empty text, since no character differs.
template <class T>
bool qCTTextView<T>::ConsistsOf(T c) const
{
    for (const T* p = m_pText; *p; ++p)
        if (*p != c)
            return false;
    return true;
}

// Words are separated by spaces and may occur in any order, also inside longer words: "red car" is
// satisfied by "Scarred". Null, empty or blank words give true.
template <class T>
bool qCTTextView<T>::ContainsAllWords(const T* words) const
{
    const Ref haystack(m_pText);
    const T* p = OrEmpty(words);
    while (*p)
    {
        while (*p == T(' '))
            ++p;
        const T* word = p;
        while (*p && *p != T(' '))
            ++p;
        // Trailing spaces leave p equal to word, and that empty word is skipped.
        if (p > word && haystack.IndexOfNoCase(Ref(word, u32(p - word))) < 0)
            return false;
    }
    return true;
}

// Walks the parts of the text between underscores. The returned view starts at the matching part
// and runs to the end of the whole text, not to the next underscore.
template <class T>
qCTTextView<T> qCTTextView<T>::FindToken(const T* text) const
{
    text = OrEmpty(text);
    const T* token = m_pText;
    for (;;)
    {
        u32 n = 0;
        while (token[n] && token[n] != T('_'))
            ++n;
        // Must be known before moving on: after the last part, n + 1 would step over the
        // terminator.
        const bool last = token[n] == 0;
        u32 i = 0;
        while (i < n && text[i] == token[i])
            ++i;
        if (i == n && (!last || text[n] == 0))
            return qCTTextView(token);
        if (last)
            return qCTTextView();
        token += n + 1;
    }
}

template <class T>
i32 qCTTextView<T>::FirstNonPrintable() const
{
    // Where the character type is signed, bytes from 0x80 up are negative and caught by the first
    // test; where it is unsigned, the second test catches them.
    for (i32 i = 0; m_pText[i]; ++i)
        if (m_pText[i] < 32 || m_pText[i] > 126)
            return i;
    return -1;
}

template <class T>
void* qCTTextView<T>::ParseHexPointer(bool* success) const
{
    qCTString<qChar> buffer;
    const char* p = NarrowForParse(m_pText, buffer);
    u64 value = 0;
    u32 digits = 0;
    // The prefix is required, in lower case and at the very start. Without it no digit is read,
    // and the result is null with success false.
    if (p[0] == '0' && p[1] == 'x')
    {
        p += 2;
        while (IsBlank(*p))
            ++p;
        // Sixteen digits fill the 64 bits of value, so reading stops there and further digits are
        // ignored. "0x1F" gives 1 * 16 + 15 = 31.
        for (i32 d; digits < 16 && (d = HexDigit(*p)) >= 0; ++p, ++digits)
            value = value * 16 + u64(d);
    }
    if (success)
        *success = digits > 0;
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

template <class T>
i32 qCTTextView<T>::ParseInt(bool* success) const
{
    qCTString<qChar> buffer;
    const char* text = NarrowForParse(m_pText, buffer);
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    // long can be wider than 32 bits, so the value is clamped before the cast: "3000000000" gives
    // 2147483647. Clamping still counts as success, since that depends just on whether digits were
    // read.
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    if (success)
        *success = end != text;
    return i32(value);
}

template <class T>
u32 qCTTextView<T>::ParseU32() const
{
    qCTString<qChar> buffer;
    return ::ParseU32(NarrowForParse(m_pText, buffer));
}

template <class T>
f32 qCTTextView<T>::ParseFloat(bool* success) const
{
    qCTString<qChar> buffer;
    const char* text = NarrowForParse(m_pText, buffer);
    char* end = nullptr;
    const f32 value = std::strtof(text, &end);
    // strtof returns infinity for a number too large for f32. That is reported as failure, yet the
    // infinite value is still returned.
    if (success)
        *success = end != text && !std::isinf(value);
    return value;
}

// Accepts leading blanks, a sign and an optional "0x" or "0X" before the digits, and stops at the
// first character that is no hex digit.
template <class T>
u32 qCTTextView<T>::ParseHex(bool* success) const
{
    qCTString<qChar> buffer;
    const char* p = NarrowForParse(m_pText, buffer);
    while (IsBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    bool any = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        any = true; // "0x" alone still reads the zero
        p += 2;
    }
    u32 value = 0;
    // Unsigned arithmetic keeps the low 32 bits: "123456789" gives 0x23456789.
    for (i32 d; (d = HexDigit(*p)) >= 0; ++p, any = true)
        value = value * 16 + u32(d);
    // Negation wraps around in 32 bits, so "-1" gives 0xFFFFFFFF.
    if (negative)
        value = 0u - value;
    if (success)
        *success = any;
    return any ? value : 0;
}

template class qCTTextView<qChar>;
template class qCTTextView<qCharW>;

// Narrow only; after the class instantiations, which would otherwise instantiate it for wide
// text too under clang 14 (it ignores the constraint there).
template <class T>
int qCTTextView<T>::ScanFormat(const char* format, ...) const
    requires(sizeof(T) == 1)
{
    if (!format)
        return 0;
    va_list args;
    va_start(args, format);
    const int fields = std::vsscanf(m_pText, format, args);
    va_end(args);
    return fields;
}
template int qCTTextView<qChar>::ScanFormat(const char*, ...) const;

// ---------------------------------------------------------------------------------------------
// Zero-separated string lists

template <class T>
u32 MultiStringLength(const T* list)
{
    if (!list)
        return 0;
    const T* p = list;
    while (*p)
    {
        while (*p)
            ++p;
        // Steps over the zero that ends this string. If another zero follows, the list is over.
        ++p;
    }
    return u32(p - list) + 1;
}

template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const T* list)
{
    const u32 length = MultiStringLength(list);
    // The closing zero is left out of the count because the counted overload writes its own. An
    // empty list thus becomes a count of 0 and changes nothing.
    AppendMultiString(vector, list, length ? length - 1 : 0);
}

template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const T* list, u32 count)
{
    if (!list || count == 0)
        return;
    const auto address = reinterpret_cast<std::uintptr_t>(list);
    const auto first = reinterpret_cast<std::uintptr_t>(vector.GetData());
    // The upper bound is inclusive, and the test on first skips the check for a vector that has no
    // storage yet.
    if (first && address >= first && address <= first + u64(vector.GetCapacity()) * sizeof(T))
    {
        // Appending a vector's own list to itself: the vector may move while it grows.
        qCTVector<T, qCBasicVectorAllocator, 0> copy;
        copy.Assign(list, count);
        AppendMultiString(vector, copy.GetData(), count);
        return;
    }
    // Brings the end of the vector into shape before the list is added. A closed list loses its
    // closing zero, an unfinished string gets a zero, and a single zero after a string stays. So
    // "x", zero, zero shrinks to "x", zero, and the new strings follow directly.
    u32 n = vector.GetCount();
    if (n != 0)
    {
        const T* data = vector.GetData();
        // The list's first character takes the place of the final zero.
        if (data[n - 1] == 0 && (n == 1 || data[n - 2] == 0))
            vector.SetCountGrow(--n);
        else if (data[n - 1] != 0)
            *vector.InsertRangeAt(n++, 1) = 0;
    }
    // After the copy, the last string gets its zero if the list did not bring one, and then the
    // list gets its closing zero. Both "a" with a count of 1 and "a", zero with a count of 2 end
    // up as "a", zero, zero.
    std::memcpy(vector.InsertRangeAt(n, count), list, u64(count) * sizeof(T));
    if (list[count - 1] != 0)
        *vector.InsertRangeAt(vector.GetCount(), 1) = 0;
    *vector.InsertRangeAt(vector.GetCount(), 1) = 0;
}

template <class T>
void AppendMultiString(qCTVector<T, qCBasicVectorAllocator, 0>& vector, const qCTStringRef<T>& list)
{
    AppendMultiString(vector, list.GetData(), list.GetLength());
}

template u32 MultiStringLength(const qChar*);
template u32 MultiStringLength(const qCharW*);
template void AppendMultiString(qCTVector<qChar>&, const qChar*);
template void AppendMultiString(qCTVector<qCharW>&, const qCharW*);
template void AppendMultiString(qCTVector<qChar>&, const qChar*, u32);
template void AppendMultiString(qCTVector<qCharW>&, const qCharW*, u32);
template void AppendMultiString(qCTVector<qChar>&, const qCTStringRef<qChar>&);
template void AppendMultiString(qCTVector<qCharW>&, const qCTStringRef<qCharW>&);

// Value writers of the brace formatter beyond integers and narrow strings: bool, float, double,
// pointers, characters, wide and cross-width strings, string views, four-float values, graphics
// ids and enumeration values; the printf texts the writers stand for; and the number appends that
// behave as a placeholder without a spec.
//
// Spec convention shared by every writer: a spec beginning with "%" is a printf conversion of the
// value (checked against the value's type; one that does not fit falls back to the default),
// otherwise single letters select variants, and the empty spec selects the default.
#pragma once

#include "kernel/text/Format.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <string_view>
#include <type_traits>

// Bool: "true"/"false"; a one-letter spec "x" gives "01"/"00", any other one letter but "l" gives
// "1"/"0"; a "%" spec is an integer conversion of 0 or 1.
template <class C>
void FormatArgBool(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
// Float and double: "%g"; the one letter "f" gives "%g", any other one letter "%a"; two or more
// letters not starting with "%" append nothing.
template <class C>
void FormatArgFloat(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgDouble(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
// Any pointer (value points at the pointer): "0x" and sixteen upper-case hexadecimal digits.
template <class C>
void FormatArgPointer(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
// Four consecutive floats (a 4-vector): "[a|b|c|d]", each as a float under the empty spec.
template <class C>
void FormatArgFloat4(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

// Characters; the spec is ignored. A narrow character goes into wide text as a signed byte
// (bytes 128 to 255 become 0xFF80 to 0xFFFF); a wide one into narrow text as UTF-8.
template <class C>
void FormatArgChar(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec); // qChar
template <class C>
void FormatArgCharW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec); // qCharW

// String writers into the other width and wide strings into either width. Letters as for the
// narrow writers of Format.h: "f" quotes in "'", "U" upper-cases, else "u" lower-cases (A to Z);
// a character that changes width under "U"/"u" goes as a signed byte (narrow to wide) or as its
// low 8 bits (wide to narrow). Without those letters the text changes width as UTF-8 <-> UTF-16.
// A "%" spec takes flags, width and precision of an "s" conversion. A null C string is "NULL"
// ("null" with "u" but not "U").
void FormatArgString(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);    // qCTString<qChar>
void FormatArgStringRef(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec); // qCTStringRef<qChar>
void FormatArgCStr(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);      // const qChar*
void FormatArgCharArray(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);
template <class C>
void FormatArgStringW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec); // qCTString<qCharW>
template <class C>
void FormatArgStringRefW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgCStrW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec); // const qCharW*
template <class C>
void FormatArgCharArrayW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
// A (pointer, length) view: std::basic_string_view of either width, written as a string.
template <class C>
void FormatArgStringView(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgStringViewW(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

// A graphics id: a 32-bit id and a name; id 0 is empty.
struct GfxId
{
    u32 m_uId = 0;
    qCTString<qChar> m_sName;
};
// "<empty GfxId>" for id 0, otherwise the name and the id in brackets: "Mesh(5)".
template <class C>
void FormatArgGfxId(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

// An enumerator with its enumeration's name table (one name per enumerator).
struct qSEnumValue
{
    u32 m_uValue = 0;
    const qCTStringRef<qChar>* m_pNames = nullptr;
    u32 m_uCount = 0;
};
// The enumerator's name and its value in brackets: "60 FPS(1)"; the value equal to the count is
// "_Count", a value beyond it "?".
template <class C>
void FormatArgEnum(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

// The printf texts the writers stand for, in the system's own dialect, where "l" marks 32 bits:
// texts to show or compare, never to hand to the C library (the writers fit them to the value).
// The default decimal text of an integer type ("%u", "%d", "%hu", "%hd", "%lu", "%ld", "%llu",
// "%lld"), its hexadecimal text ("%02x", "%04x", "%08lx", "%016llx") and the pointer text.
template <class T, class C = qChar>
    requires(std::is_integral_v<T>)
constexpr qCTStringRef<C> GetDefaultFormatText()
{
    constexpr u32 index = (sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3) * 2 + (std::is_signed_v<T> ? 1 : 0);
    constexpr const char* narrow[] = {"%u", "%d", "%hu", "%hd", "%lu", "%ld", "%llu", "%lld"};
    constexpr const char16_t* wide[] = {u"%u", u"%d", u"%hu", u"%hd", u"%lu", u"%ld", u"%llu", u"%lld"};
    constexpr u32 length = 2 + (index >= 2) + (index >= 6);
    if constexpr (sizeof(C) == 1)
        return qCTStringRef<C>::Literal(narrow[index], length);
    else
        return qCTStringRef<C>::Literal(wide[index], length);
}
template <class T, class C = qChar>
    requires(std::is_integral_v<T>)
constexpr qCTStringRef<C> GetHexFormatText()
{
    constexpr u32 index = sizeof(T) == 1 ? 0 : sizeof(T) == 2 ? 1 : sizeof(T) == 4 ? 2 : 3;
    constexpr const char* narrow[] = {"%02x", "%04x", "%08lx", "%016llx"};
    constexpr const char16_t* wide[] = {u"%02x", u"%04x", u"%08lx", u"%016llx"};
    constexpr u32 lengths[] = {4, 4, 5, 7};
    if constexpr (sizeof(C) == 1)
        return qCTStringRef<C>::Literal(narrow[index], lengths[index]);
    else
        return qCTStringRef<C>::Literal(wide[index], lengths[index]);
}
template <class C = qChar>
constexpr qCTStringRef<C> GetPointerFormatText()
{
    if constexpr (sizeof(C) == 1)
        return "0x%016p"_qs;
    else
        return u"0x%016p"_qs;
}

// Number appends bound to the default spec: exactly the writer under an empty placeholder, so an
// unsigned 32-bit value appends its decimal digits and a float its "%g" text.
template <class C, class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t>)
void AppendNumber(qCTString<C>& out, T value);

// Writer selection for the types above.
template <class C>
struct qSFormatArgWriterOf<bool, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgBool<C>;
};
template <class C>
struct qSFormatArgWriterOf<float, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgFloat<C>;
};
template <class C>
struct qSFormatArgWriterOf<double, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgDouble<C>;
};
template <class C>
struct qSFormatArgWriterOf<qChar, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgChar<C>;
};
template <class C>
struct qSFormatArgWriterOf<qCharW, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCharW<C>;
};

namespace qFormatDetail
{
template <class T>
inline constexpr bool IsTextPointee = std::is_same_v<std::remove_cv_t<T>, qChar> || std::is_same_v<std::remove_cv_t<T>, qCharW>;
}
// Every pointer that is not text.
template <class T, class C>
struct qSFormatArgWriterOf<T*, C, std::enable_if_t<!qFormatDetail::IsTextPointee<T>>>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgPointer<C>;
};

// Narrow strings into either width: the overload for the output width (Format.h or above).
template <class C>
struct qSFormatArgWriterOf<qCTString<qChar>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgString;
};
template <class C>
struct qSFormatArgWriterOf<qCTStringRef<qChar>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgStringRef;
};
template <class C>
struct qSFormatArgWriterOf<const qChar*, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCStr;
};
template <class C>
struct qSFormatArgWriterOf<qChar*, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCStr;
};
template <std::size_t N, class C>
struct qSFormatArgWriterOf<qChar[N], C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCharArray;
};
template <class C>
struct qSFormatArgWriterOf<qCTString<qCharW>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgStringW<C>;
};
template <class C>
struct qSFormatArgWriterOf<qCTStringRef<qCharW>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgStringRefW<C>;
};
template <class C>
struct qSFormatArgWriterOf<const qCharW*, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCStrW<C>;
};
template <class C>
struct qSFormatArgWriterOf<qCharW*, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCStrW<C>;
};
template <std::size_t N, class C>
struct qSFormatArgWriterOf<qCharW[N], C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgCharArrayW<C>;
};
template <class C>
struct qSFormatArgWriterOf<std::basic_string_view<qChar>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgStringView<C>;
};
template <class C>
struct qSFormatArgWriterOf<std::basic_string_view<qCharW>, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgStringViewW<C>;
};
template <class C>
struct qSFormatArgWriterOf<GfxId, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgGfxId<C>;
};
template <class C>
struct qSFormatArgWriterOf<qSEnumValue, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgEnum<C>;
};

template <class C, class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
             !std::is_same_v<T, char16_t>)
void AppendNumber(qCTString<C>& out, T value)
{
    const qSTFormatSpec<C>* spec;
    if constexpr (sizeof(C) == 1)
        spec = &GetDefaultFormatSpec();
    else
        spec = &GetDefaultFormatSpecW();
    qSFormatArgWriterOf<T, C>::Writer(&value, out, *spec);
}

#define Q_VALUE_WRITERS_EXTERN(C)                                                                                     \
    extern template void FormatArgBool<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                      \
    extern template void FormatArgFloat<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                     \
    extern template void FormatArgDouble<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                    \
    extern template void FormatArgPointer<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                   \
    extern template void FormatArgFloat4<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                    \
    extern template void FormatArgChar<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                      \
    extern template void FormatArgCharW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                     \
    extern template void FormatArgStringW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                   \
    extern template void FormatArgStringRefW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                \
    extern template void FormatArgCStrW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                     \
    extern template void FormatArgCharArrayW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                \
    extern template void FormatArgStringView<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                \
    extern template void FormatArgStringViewW<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);               \
    extern template void FormatArgGfxId<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);                     \
    extern template void FormatArgEnum<C>(const void*, qCTString<C>&, const qSTFormatSpec<C>&);
Q_VALUE_WRITERS_EXTERN(qChar)
Q_VALUE_WRITERS_EXTERN(qCharW)
#undef Q_VALUE_WRITERS_EXTERN

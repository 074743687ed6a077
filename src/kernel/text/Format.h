// The brace formatter: expands "{0}"-style placeholders into an engine string. A call site hands
// the format, one pointer per argument and one writer per argument (chosen from the argument's
// static type); the formatter copies the text and, per placeholder, calls the selected writer
// with the output string and the placeholder's spec (the at most 5 characters after ':').
//
//   qCTString<> s;
//   FormatText(s, "{0} Vx {1} Tri", vertexCount, triangleCount);
//
// A type gets a writer by specialising qSFormatArgWriterOf<T, C> (C the output character type)
// with a static member Writer of type qTFormatArgWriter<C>.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <type_traits>

// The spec record handed to each writer: a word (always 0 from the formatter) and the spec text,
// zero-terminated. The text borrows the formatter's buffer: a writer must not keep it.
template <class C>
struct qSTFormatSpec
{
    u32 m_uWord = 0;
    const qCTStringRef<C>* m_pText = nullptr;

    const qCTStringRef<C>& GetText() const { return *m_pText; }
};
using qSFormatSpec = qSTFormatSpec<qChar>;
using qSFormatSpecW = qSTFormatSpec<qCharW>;

// The spec with the empty text, which writers called outside the formatter are bound to.
const qSFormatSpec& GetDefaultFormatSpec();
const qSFormatSpecW& GetDefaultFormatSpecW();

// Appends the text of *value under spec to out; never clears out.
template <class C>
using qTFormatArgWriter = void (*)(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
using FormatArgWriter = qTFormatArgWriter<qChar>;
using FormatArgWriterW = qTFormatArgWriter<qCharW>;

// The formatting hook: when it has a context or a callback, callback(context, true) runs before
// and callback(context, false) after each writer. One global hook exists; nothing sets it.
struct qSFormatHook
{
    void* m_pContext = nullptr;
    void (*m_pCallback)(void* context, bool begin) = nullptr;
};
qSFormatHook& GetFormatHook();

// Appends the expansion of format to out. args[i] and writers[i] describe argument i, for i below
// count; a placeholder whose index is count or more writes nothing. hook must not be null.
void FormatArgs(qCTString<qChar>& out, const qChar* format, const void* const* args, const FormatArgWriter* writers,
                u32 count, const qSFormatHook* hook);
// The wide twin; the hook is always the global one.
void FormatArgsW(qCTString<qCharW>& out, const qCharW* format, const void* const* args,
                 const FormatArgWriterW* writers, u32 count);

// The spec scanner. text points just after the index digit (or after "{"). On ":" it scans to the
// next "}" and takes the 0 to 5 characters between; on "}" the spec is empty. Returns the position
// after "}", or null when the text is not a spec (no "}" before the end, more than 5 characters, or
// any other first character). buffer receives the zero-terminated spec.
const qChar* ParseFormatSpec(const qChar* text, qChar (&buffer)[6], u32& length);
const qCharW* ParseFormatSpecW(const qCharW* text, qCharW (&buffer)[6], u32& length);

// Writers of integers: a spec beginning with "%" is a printf conversion of the value (its length
// modifier is fitted to the value's width); otherwise "x" anywhere gives full-width lower-case
// hexadecimal, else "s" a byte size (AppendByteSize), else the decimal default.
template <class C>
void FormatArgU8(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgI8(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgU16(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgI16(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgU32(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgI32(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgU64(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgI64(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

// Narrow string writers: "%" spec is a printf "%s" conversion of the text; "f" quotes the text in
// "'"; "U" upper-cases, else "u" lower-cases (A to Z); a null C string is "NULL" ("null" with "u"
// but not "U").
void FormatArgString(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec); // qCTString<qChar>
void FormatArgStringRef(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec); // qCTStringRef<qChar>
void FormatArgCStr(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec); // const qChar*

// Text of a byte count in binary units: 1536 gives "1.0512KB" (the remainder is the count of the
// next smaller unit in four digits), 1024 "1KB", 500 "500B".
template <class C>
void AppendByteSize(u64 count, qCTString<C>& out);

// Writer selection by static type and output character type.
template <class T, class C, class = void>
struct qSFormatArgWriterOf;

namespace qFormatDetail
{
template <class T>
inline constexpr bool IsFormatInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, char8_t> &&
    !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;

template <class T, class C>
constexpr qTFormatArgWriter<C> IntegerWriter()
{
    constexpr bool s = std::is_signed_v<T>;
    if constexpr (sizeof(T) == 1)
        return s ? &FormatArgI8<C> : &FormatArgU8<C>;
    else if constexpr (sizeof(T) == 2)
        return s ? &FormatArgI16<C> : &FormatArgU16<C>;
    else if constexpr (sizeof(T) == 4)
        return s ? &FormatArgI32<C> : &FormatArgU32<C>;
    else
        return s ? &FormatArgI64<C> : &FormatArgU64<C>;
}
} // namespace qFormatDetail

template <class T, class C>
struct qSFormatArgWriterOf<T, C, std::enable_if_t<qFormatDetail::IsFormatInteger<T>>>
{
    static constexpr qTFormatArgWriter<C> Writer = qFormatDetail::IntegerWriter<T, C>();
};

// A character array (a string literal) is passed by its own address: its writer reads the text there.
// The string writers are selected for both output widths in ValueWriters.h.
void FormatArgCharArray(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec);

// The writer of a type that appends its own text with ToText(out), whatever the spec; such a type
// selects it by deriving its qSFormatArgWriterOf<T, C> from qSFormatArgToTextWriter<T, C>.
template <class T, class C>
void FormatArgToText(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    static_cast<const T*>(value)->ToText(out);
}
template <class T, class C>
struct qSFormatArgToTextWriter
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgToText<T, C>;
};

// The variadic front end: builds the argument and writer arrays on the stack.
template <class... TArgs>
void FormatText(qCTString<qChar>& out, const qChar* format, const TArgs&... args)
{
    if constexpr (sizeof...(TArgs) == 0)
        FormatArgs(out, format, nullptr, nullptr, 0, &GetFormatHook());
    else
    {
        const void* const ptrs[] = {static_cast<const void*>(&args)...};
        const FormatArgWriter writers[] = {qSFormatArgWriterOf<TArgs, qChar>::Writer...};
        FormatArgs(out, format, ptrs, writers, sizeof...(TArgs), &GetFormatHook());
    }
}

template <class... TArgs>
void FormatTextW(qCTString<qCharW>& out, const qCharW* format, const TArgs&... args)
{
    if constexpr (sizeof...(TArgs) == 0)
        FormatArgsW(out, format, nullptr, nullptr, 0);
    else
    {
        const void* const ptrs[] = {static_cast<const void*>(&args)...};
        const FormatArgWriterW writers[] = {qSFormatArgWriterOf<TArgs, qCharW>::Writer...};
        FormatArgsW(out, format, ptrs, writers, sizeof...(TArgs));
    }
}

extern template void FormatArgU8<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgI8<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgU16<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgI16<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgU32<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgI32<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgU64<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgI64<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgU8<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgI8<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgU16<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgI16<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgU32<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgI32<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgU64<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgI64<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void AppendByteSize<qChar>(u64, qCTString<qChar>&);
extern template void AppendByteSize<qCharW>(u64, qCTString<qCharW>&);

// The writers of the other value types, so that every call site can format them.
#include "kernel/text/ValueWriters.h"

// Helpers shared by the writers of the brace formatter (Format.cpp, ValueWriters.cpp and the
// writers of other value types): reading a spec, and ASCII and printf appends on either output
// width. Call sites of the formatter do not need them.
#pragma once

#include "kernel/text/Format.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <cstdarg>

namespace qFormatDetail
{
// The empty spec text (one object per width, shared by every writer).
template <class C>
const qCTStringRef<C>& EmptySpecText()
{
    static constexpr qCTStringRef<C> s_Text = qCTStringRef<C>::Literal(qCTStringRef<C>::s_aEmpty, 0);
    return s_Text;
}

// A spec's text; the empty text when the spec carries none.
template <class C>
const qCTStringRef<C>& SpecText(const qSTFormatSpec<C>& spec)
{
    return spec.m_pText ? *spec.m_pText : EmptySpecText<C>();
}

template <class C>
bool SpecHas(const qCTStringRef<C>& text, char letter)
{
    for (C c : text)
        if (c == C(letter))
            return true;
    return false;
}

// A spec beginning with "%" asks for a printf conversion.
template <class C>
bool IsPrintfSpec(const qCTStringRef<C>& text)
{
    return !text.IsEmpty() && text[0] == C('%');
}

// The spec with the empty text, for writers that call other writers.
template <class C>
const qSTFormatSpec<C>& DefaultSpec()
{
    if constexpr (sizeof(C) == 1)
        return GetDefaultFormatSpec();
    else
        return GetDefaultFormatSpecW();
}

// ASCII text on either width.
template <class C>
void AppendAscii(qCTString<C>& out, const char* text)
{
    for (; *text; ++text)
        out.AppendChar(C(u8(*text)));
}

// printf with a checked narrow format (at most 31 characters) on either width, through the
// string's own printf append (the result is ASCII).
template <class C>
void AppendPrintf(qCTString<C>& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if constexpr (sizeof(C) == 1)
        out.AppendFormatV(format, args);
    else
    {
        C wide[32];
        u32 i = 0;
        for (; format[i] && i + 1 < 32; ++i)
            wide[i] = C(u8(format[i]));
        wide[i] = 0;
        out.AppendFormatV(wide, args);
    }
    va_end(args);
}
} // namespace qFormatDetail

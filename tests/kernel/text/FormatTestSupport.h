// Shared helpers of the formatter tests: engine strings as std strings, and one writer run under a
// spec text as the formatter would run it.
#pragma once

#include "kernel/text/Format.h"

#include <string>

template <class C>
std::basic_string<C> StdText(const qCTString<C>& s)
{
    return std::basic_string<C>(s.CStr(), s.GetLength());
}

inline std::string Narrow(const qCTString<qChar>& s)
{
    return StdText(s);
}

inline std::u16string Wide(const qCTString<qCharW>& s)
{
    return StdText(s);
}

template <class C, class T>
std::basic_string<C> WriteAs(qTFormatArgWriter<C> writer, const T& value, const C* specText)
{
    const qCTStringRef<C> text(specText);
    const qSTFormatSpec<C> spec{0, &text};
    qCTString<C> out;
    writer(&value, out, spec);
    return StdText(out);
}

template <class T>
std::string Write(FormatArgWriter writer, const T& value, const char* specText)
{
    return WriteAs<qChar>(writer, value, specText);
}

template <class T>
std::u16string WriteW(FormatArgWriterW writer, const T& value, const char16_t* specText)
{
    return WriteAs<qCharW>(writer, value, specText);
}

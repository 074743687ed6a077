// Text forms of the integer vectors as brace-formatter arguments: "[x,y]" and "[x,y,z]" with
// decimal components whatever the placeholder's spec.
#pragma once

#include "kernel/Format.h"
#include "maths/IntVector.h"

template <class C>
void FormatArgInt2(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgUInt2(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);
template <class C>
void FormatArgInt3(const void* value, qCTString<C>& out, const qSTFormatSpec<C>& spec);

template <class C>
struct qSFormatArgWriterOf<qCInt2, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgInt2<C>;
};
template <class C>
struct qSFormatArgWriterOf<qCUInt2, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgUInt2<C>;
};
template <class C>
struct qSFormatArgWriterOf<qCInt3, C>
{
    static constexpr qTFormatArgWriter<C> Writer = &FormatArgInt3<C>;
};

extern template void FormatArgInt2<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgInt2<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgUInt2<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgUInt2<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);
extern template void FormatArgInt3<qChar>(const void*, qCTString<qChar>&, const qSFormatSpec&);
extern template void FormatArgInt3<qCharW>(const void*, qCTString<qCharW>&, const qSFormatSpecW&);

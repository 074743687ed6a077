// Text forms of the float vectors as brace-formatter arguments: a qCVec3 appends "[x|y|z]" with
// "%g" components whatever the placeholder's spec.
#pragma once

#include "kernel/Format.h"
#include "maths/Vector.h"

void FormatArgVec3(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec);
void FormatArgVec3W(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);

template <>
struct qSFormatArgWriterOf<qCVec3, qChar>
{
    static constexpr FormatArgWriter Writer = &FormatArgVec3;
};
template <>
struct qSFormatArgWriterOf<qCVec3, qCharW>
{
    static constexpr FormatArgWriterW Writer = &FormatArgVec3W;
};

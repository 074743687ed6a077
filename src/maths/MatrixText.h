// Text forms of matrices and quaternions as brace-formatter arguments: a qCMatrix4 appends its four
// rows "[[x|y|z]|...|[x|y|z]]" and a qCQuaternion its Euler angles "[x|y|z]", whatever the spec.
#pragma once

#include "kernel/Format.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

void FormatArgMatrix4(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec);
void FormatArgMatrix4W(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);
void FormatArgQuaternion(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec);
void FormatArgQuaternionW(const void* value, qCTString<qCharW>& out, const qSFormatSpecW& spec);

template <>
struct qSFormatArgWriterOf<qCMatrix4, qChar>
{
    static constexpr FormatArgWriter Writer = &FormatArgMatrix4;
};
template <>
struct qSFormatArgWriterOf<qCMatrix4, qCharW>
{
    static constexpr FormatArgWriterW Writer = &FormatArgMatrix4W;
};
template <>
struct qSFormatArgWriterOf<qCQuaternion, qChar>
{
    static constexpr FormatArgWriter Writer = &FormatArgQuaternion;
};
template <>
struct qSFormatArgWriterOf<qCQuaternion, qCharW>
{
    static constexpr FormatArgWriterW Writer = &FormatArgQuaternionW;
};

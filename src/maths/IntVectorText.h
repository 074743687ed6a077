// Text forms of the integer vectors as brace-formatter arguments: "[x,y]" and "[x,y,z]" with
// decimal components whatever the placeholder's spec.
#pragma once

#include "kernel/text/Format.h"
#include "maths/IntVector.h"

template <class C>
struct qSFormatArgWriterOf<qCInt2, C> : qSFormatArgToTextWriter<qCInt2, C>
{
};
template <class C>
struct qSFormatArgWriterOf<qCUInt2, C> : qSFormatArgToTextWriter<qCUInt2, C>
{
};
template <class C>
struct qSFormatArgWriterOf<qCInt3, C> : qSFormatArgToTextWriter<qCInt3, C>
{
};

// Text forms of the float vectors as brace-formatter arguments: a qCVec3 appends "[x|y|z]" with
// "%g" components whatever the placeholder's spec.
#pragma once

#include "kernel/text/Format.h"
#include "maths/Vector.h"

template <class C>
struct qSFormatArgWriterOf<qCVec3, C> : qSFormatArgToTextWriter<qCVec3, C>
{
};

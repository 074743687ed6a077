// Text forms of matrices and quaternions as brace-formatter arguments: a qCMatrix4 appends its four
// rows "[[x|y|z]|...|[x|y|z]]" and a qCQuaternion its Euler angles "[x|y|z]", whatever the spec.
#pragma once

#include "kernel/text/Format.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

template <class C>
struct qSFormatArgWriterOf<qCMatrix4, C> : qSFormatArgToTextWriter<qCMatrix4, C>
{
};
template <class C>
struct qSFormatArgWriterOf<qCQuaternion, C> : qSFormatArgToTextWriter<qCQuaternion, C>
{
};

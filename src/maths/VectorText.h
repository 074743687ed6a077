// Text forms of the float vectors as brace-formatter arguments: a qCVec3 appends "[x|y|z]" with
// "%g" components whatever the placeholder's spec. Beside them, the comma forms "[x,y,z]" and
// "[x,y]", each component a float argument of the brace formatter.
#pragma once

#include "kernel/text/Format.h"
#include "maths/Vector.h"

template <class C>
struct qSFormatArgWriterOf<qCVec3, C> : qSFormatArgToTextWriter<qCVec3, C>
{
};

// Append "[x,y,z]" or "[x,y]", or the caller's format with the components as {0}, {1} (and {2}).
void FormatVec3Text(qCTString<qChar>& out, const qCVec3& v);
void FormatVec3Text(qCTString<qCharW>& out, const qCVec3& v);
void FormatVec3Text(qCTString<qChar>& out, const qChar* format, const qCVec3& v);
void FormatVec3Text(qCTString<qCharW>& out, const qCharW* format, const qCVec3& v);
void FormatVec2Text(qCTString<qChar>& out, const qCVec2& v);
void FormatVec2Text(qCTString<qCharW>& out, const qCVec2& v);
void FormatVec2Text(qCTString<qChar>& out, const qChar* format, const qCVec2& v);
void FormatVec2Text(qCTString<qCharW>& out, const qCharW* format, const qCVec2& v);

// The fixed text of the HTML pages written by the documentation and report writers, and the SVG
// snippets their charts are made of. Each writer appends one brace-formatted piece; colours come
// as hexadecimal text without the "#", which the snippets supply.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Charset, style sheet, end of the head, the heading click handler "oc" (it toggles the block
// after the clicked heading) and the opening of the body.
extern const qCTStringRef<qChar> HtmlPageHead;

// Width of chart segment strokes.
inline constexpr f32 kChartStrokeWidth = 3.0f;
// Centre coordinate of a chart's central label: set by the chart layout before it writes the label.
extern f32 g_fChartCenter;

void AppendChartStroke(qCTString<qChar>& out, const qCTStringRef<qChar>& color);
void AppendChartDot(qCTString<qChar>& out, f32 x, u32 y, const qCTStringRef<qChar>& fill,
                    const qCTStringRef<qChar>& stroke);
void AppendChartLegend(qCTString<qChar>& out, f32 x, f32 y, f32 value, const qCTStringRef<qChar>& caption);
// The label sits at the chart centre (g_fChartCenter as both x and y).
void AppendChartLabel(qCTString<qChar>& out, const qCTStringRef<qChar>& caption);
void AppendFloats3(qCTString<qChar>& out, const qChar* format, f32 a, f32 b, f32 c);
void AppendFloats4(qCTString<qChar>& out, const qChar* format, f32 a, f32 b, f32 c, f32 d);

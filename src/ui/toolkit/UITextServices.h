// Small text services of the tool UI: the largest scale at which a word-wrapped text fits a box,
// and the draw scale a label's fit mode gives.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// The largest scale up to maxScale at which the text, wrapped at spaces into lines of the box's
// width, fits the box's height; unitWidth and unitLineHeight are the text's width and line height
// at scale 1. A scale of 0 or less is returned as it is; a zero box, an empty text or a
// non-finite input give the lowest scale tried (0).
f32 FitTextScale(f32 boxWidth, f32 boxHeight, f32 unitWidth, f32 unitLineHeight, f32 maxScale, const qCTString<>& text);

// The draw scale of a label at base scale c whose text measures (w, h) there, in a client area of
// (W, H): 0 keeps c, 1 grows to the width, 2 shrinks to it, 3 fits the box, others scale to the
// width. A text of width 0 keeps c.
f32 ComputeLabelScale(i32 fitMode, f32 c, f32 w, f32 h, f32 W, f32 H, const qCTString<>& text);

// A label's base scale is kept in [0.001, 1000].
f32 ClampLabelScale(f32 scale);

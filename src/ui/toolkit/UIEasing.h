// The easing curve the toolkit's animations share.
#pragma once

#include "platform/Types.h"

// From low at x = low (flat start) to high at x = high along a cosine quarter, clamped to the
// bounds (x outside the range gives its bound); a range of zero width gives low.
f32 EaseInRange(f32 x, f32 low, f32 high);

#include "ui/toolkit/UIEasing.h"

#include <cmath>
#include <numbers>

f32 EaseInRange(f32 x, f32 low, f32 high)
{
    // A zero-width or reversed-empty range would divide by zero: nothing to ease.
    if (!(high != low))
        return low;
    // The cosine rises again on either side of the range, so x is held inside it first.
    f64 t = (f64(x) - low) / (f64(high) - low);
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    const f64 halfPi = std::numbers::pi / 2.0;
    const f64 c = std::cos(-t * halfPi - (1.0 - t) * std::numbers::pi) + 1.0;
    const f32 result = f32((1.0 - c) * low + c * high);
    if (!(result > low))
        return low;
    return result < high ? result : high;
}

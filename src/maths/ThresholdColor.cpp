/*
 * Grades a value by walking one ladder of limits, from worst to best, in the direction set by
 * which threshold is larger.
 */
#include "maths/ThresholdColor.h"

namespace
{
constexpr qCColor kMagenta(1, 0, 1, 1);
constexpr qCColor kRed(1, 0, 0, 1);
constexpr qCColor kOrange(1, 0.6f, 0, 1);
constexpr qCColor kYellow(1, 1, 0, 1);
constexpr qCColor kGreen(0, 1, 0, 1);
constexpr qCColor kCyan(0, 1, 1, 1);

// Computed in double so that the unsigned form neither wraps nor rounds.
qCColor Threshold(double value, double first, double second)
{
    // With 30 and 60: below 15 magenta, below 30 red, below 45 orange, below 60 yellow, below 120
    // green, otherwise cyan.
    if (first < second)
    {
        if (value < first * 0.5)
            return kMagenta;
        if (value < first)
            return kRed;
        if (value < first + (second - first) * 0.5)
            return kOrange;
        if (value < second)
            return kYellow;
        if (value < second * 2.0)
            return kGreen;
        return kCyan;
    }
    // With 100 and 60: above 140 magenta, above 100 red, above 80 orange, above 60 yellow, above
    // 30 green, otherwise cyan. Equal thresholds also come here.
    if (value > first * 2.0 - second)
        return kMagenta;
    if (value > first)
        return kRed;
    if (value > (first + second) * 0.5)
        return kOrange;
    if (value > second)
        return kYellow;
    if (value > second * 0.5)
        return kGreen;
    return kCyan;
}
} // namespace

qCColor GetThresholdColor(f32 value, f32 first, f32 second)
{
    return Threshold(value, first, second);
}

qCColor GetThresholdColor(u32 value, u32 first, u32 second)
{
    return Threshold(value, first, second);
}

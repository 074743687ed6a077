/*
 * Stateless arithmetic on single-precision numbers: angle wrapping and blending, periodic
 * wrapping, rounding, truncation, and steps or ramps between values. Several angle functions
 * correct by at most one turn, so they rely on inputs already near the range, while WrapAngle
 * accepts any finite angle and reduces it fully. Float to integer conversion goes through
 * TruncToI32, which gives a defined answer even for values that do not fit. Results come back as
 * return values, except that StepValueTowards also updates its record and WrapPeriodicCounted its
 * counter.
 */
#include "maths/Scalar.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
// Beyond this magnitude the step-by-step wrap would take too many steps (and above 2^27 a step
// of 2 pi no longer changes the value at all): such angles are first reduced by a remainder.
constexpr f32 kAngleLoopLimit = 1.0e6f;

// Powers of ten for RoundToDecimals, as single-precision values.
constexpr f32 kPow10[6] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f};
// The same index must mean the same power in both tables. Most of these reciprocals are inexact in
// f32, so multiplying by one can differ in the last bit from dividing by the power.
constexpr f32 kInvPow10[6] = {1.0f, 0.1f, 0.01f, 0.001f, 0.0001f, 0.00001f};

// Maps [-3 pi, 3 pi) into [-pi, pi) with one turn at most; pi itself becomes -pi. Angles further
// out stay out of range, and NaN passes through.
f32 CorrectOnce(f32 a)
{
    if (a >= kPi)
        return a - kTwoPi;
    if (a < -kPi)
        return a + kTwoPi;
    return a;
}
} // namespace

f32 WrapAngle(f32 a)
{
    // An infinite angle would never leave the loops below.
    if (!std::isfinite(a))
        return std::numeric_limits<f32>::quiet_NaN();
    if (std::fabs(a) > kAngleLoopLimit)
        a = static_cast<f32>(std::fmod(static_cast<f64>(a), static_cast<f64>(kTwoPi)));
    // After the remainder less than one turn is left, so the loops then take at most one step.
    while (a >= kPi)
        a -= kTwoPi;
    while (a < -kPi)
        a += kTwoPi;
    return a;
}

f32 WrapAngleOnce(f32 a)
{
    return CorrectOnce(a);
}

f32 AngleDelta(f32 a, f32 b)
{
    return CorrectOnce(a - b);
}

f32 AbsAngleDelta(f32 a, f32 b)
{
    const f32 d = std::fabs(b - a);
    // Past half a turn the other way round is shorter: 3 and -3 differ by 6, which gives 0.283.
    // The inputs must be at most one turn apart, or the result turns negative.
    return d >= kPi ? kTwoPi - d : d;
}

bool AnglesNear(f32 a, f32 b, f32 tolerance)
{
    const f32 d = std::fabs(a - b);
    // A difference close to a full turn is near as well: with tolerance 0.1, the angles 3.1 and
    // -3.1 differ by 6.2, above 6.183.
    return !(tolerance < d && d < kTwoPi - tolerance);
}

f32 LerpAngle(f32 a, f32 b, f32 t)
{
    f32 r;
    // When the angles are more than half a turn apart, the lower one is raised by a turn so that
    // the blend follows the shorter arc. From 3 to -3 at t = 0.75 the blend is 3.212, corrected to
    // -3.071.
    if (a > b + kPi)
        r = (b + kTwoPi) * t + a * (1.0f - t);
    else if (b > a + kPi)
        r = (a + kTwoPi) * (1.0f - t) + b * t;
    else
        r = a * (1.0f - t) + b * t;
    r = CorrectOnce(r);
    // Inputs several turns out can still be out of range after one correction; they are pinned to
    // the nearer end.
    if (r < -kPi)
        r = -kPi;
    else if (r > kPi)
        r = kPi;
    return r;
}

// Adds to count rather than resetting it: plus one for a period added, minus one for a period
// removed. The upper end is kept, so with min 0 and period 10, x = 10 stays and x = 25 becomes 5
// with count lowered by 2.
f32 WrapPeriodicCounted(f32 x, f32 period, f32 min, i32& count)
{
    // A period that is not positive (or a value that is not finite) would never bring x into
    // range: leave it as it is rather than loop forever.
    if (!(period > 0.0f) || !std::isfinite(period) || !std::isfinite(x) || !std::isfinite(min))
        return x;
    if (x < min)
    {
        while (x < min)
        {
            const f32 next = x + period;
            // For a large x the period can vanish in rounding; without this stop the loop would
            // never end.
            if (next == x)
                break;
            x = next;
            ++count;
        }
    }
    else
    {
        while (x > min + period)
        {
            const f32 next = x - period;
            if (next == x)
                break;
            x = next;
            --count;
        }
    }
    return x;
}

f32 WrapPeriodic(f32 x, f32 period, f32 min)
{
    i32 count = 0;
    return WrapPeriodicCounted(x, period, min, count);
}

i32 TruncToI32(f32 x)
{
    // Both limits are exact in f32, and NaN fails the comparison, so the cast sees values that
    // fit.
    if (x >= -2147483648.0f && x < 2147483648.0f)
        return static_cast<i32>(x);
    return std::numeric_limits<i32>::min();
}

i32 TruncToI32(f64 x)
{
    // A double can hold fractions below the smallest integer: -2147483648.5 still truncates to a
    // value that fits, hence the lower, exclusive bound.
    if (x > -2147483649.0 && x < 2147483648.0)
        return static_cast<i32>(x);
    return std::numeric_limits<i32>::min();
}

f32 RoundHalfDownF(f32 x)
{
    return (x - std::trunc(x) > 0.5f) ? std::ceil(x) : std::floor(x);
}

i32 RoundHalfDown(f32 x)
{
    return TruncToI32(RoundHalfDownF(x));
}

f32 RoundToMultiple(f32 x, f32 step)
{
    const f32 q = x / step;
    const f32 f = std::floor(q);
    // Halves go up: 7.5 with step 5 has quotient 1.5 and gives 10. A zero step gives NaN.
    return (q - f < 0.5f) ? f * step : std::ceil(q) * step;
}

f32 RoundToDecimals(f32 x, i32 decimals)
{
    // Only six powers exist; other counts use the nearest end of the table.
    if (decimals < 0)
        decimals = 0;
    else if (decimals > 5)
        decimals = 5;
    // The product of the two f32 values is exact in double: 1.005f * 100 is 100.4999995, which
    // rounds down, where a rounded f32 product (100.5) would round up.
    const f64 y = static_cast<f64>(x) * static_cast<f64>(kPow10[decimals]);
    f64 f = std::floor(y);
    if (y - f >= 0.5)
        f = std::ceil(y);
    return static_cast<f32>(f) * kInvPow10[decimals];
}

f32 SmoothTowards(f32 current, f32 target, f32 rate, f32 dt, f32 epsilon)
{
    // A zero rate means arrival at once, not standing still.
    if (rate == 0.0f || std::fabs(current - target) < epsilon)
        return target;
    // The share is not clamped: rate x dt must stay within 0 to 1 for the result to lie between
    // current and target.
    const f32 k = rate * dt;
    return current * (1.0f - k) + target * k;
}

f32 TrapezoidEnvelope(f32 x, f32 start, f32 fullStart, f32 fullEnd, f32 end, f32 outside, f32 inside)
{
    if (x <= start || x >= end)
        return outside;
    // A vertical edge (start equal to fullStart, or end to fullEnd) divides by zero here, but with
    // fullStart <= fullEnd the comparisons below then never select that ramp.
    const f32 rising = outside + (inside - outside) * (x - start) / (fullStart - start);
    const f32 falling = inside + (outside - inside) * (x - fullEnd) / (end - fullEnd);
    // The ramps cross before reaching the plateau, so the lower one counts; this assumes inside is
    // above outside.
    if (fullStart > fullEnd)
        return rising < falling ? rising : falling;
    if (x <= fullStart)
        return rising;
    if (x >= fullEnd)
        return falling;
    return inside;
}

f32 Bilerp(f32 a00, f32 a10, f32 a01, f32 a11, f32 fx, f32 fy)
{
    return (a00 * (1.0f - fx) + a10 * fx) * (1.0f - fy) + (a01 * (1.0f - fx) + a11 * fx) * fy;
}

f32 Gaussian(f32 x, f32 mean, f32 sigma)
{
    const f32 d = x - mean;
    // Dividing by the root of twice sigma squared times pi gives the curve unit area; sigma must
    // not be zero.
    const f32 twoSigma2 = 2.0f * (sigma * sigma);
    return std::exp(-(d * d) / twoSigma2) / std::sqrt(twoSigma2 * kPi);
}

f32 CosineWindow(f32 x, f32 period, f32 amplitude)
{
    if (x < 0.0f || x > period)
        return 0.0f;
    // Full amplitude at both ends of the period and its negative in the middle.
    return amplitude * std::cos(kTwoPi * x / period);
}

f32 CosineWindow(f32 x, f32 period)
{
    return CosineWindow(x, period, 1.0f);
}

f32 StepAngleTowards(f32 rate, f32 target, f32 current, f32 elapsed)
{
    if (current == target)
        return current;
    f32 d = target - current;
    if (d >= kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    f32 step = rate * elapsed;
    // The shorter arc between wrapped angles is at most pi, so a longer step has no use.
    step = step < -kPi ? -kPi : (step > kPi ? kPi : step);
    // Arrival returns target exactly, which stops the angle from swinging around it on later
    // calls.
    if (step >= std::fabs(d))
        return target;
    f32 result = d >= 0.0f ? current + step : current - step;
    if (result > kPi)
        result -= kTwoPi;
    else if (result < -kPi)
        result += kTwoPi;
    return result;
}

f32 StepValueTowards(qSValueTowards& value, f32 elapsed)
{
    if (value.m_fCurrent == value.m_fTarget)
        return value.m_fCurrent;
    const f32 step = elapsed * value.m_fRate;
    const f32 diff = value.m_fTarget - value.m_fCurrent;
    // Landing exactly on the target lets the equality test above end the motion on the next call.
    if (step >= std::fabs(diff))
        value.m_fCurrent = value.m_fTarget;
    else
        value.m_fCurrent += diff > 0.0f ? step : -step;
    return value.m_fCurrent;
}

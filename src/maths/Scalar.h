// Scalar functions shared by gameplay, cameras, UI and maths code: angle wrapping and
// interpolation, periodic wrapping, rounding, smoothing towards a target and a few windows.
#pragma once

#include "platform/Types.h"

// Single-precision constants; results that are exact in f32 depend on these exact values.
inline constexpr f32 kPi = 3.1415927f;
inline constexpr f32 kTwoPi = 6.2831855f;
inline constexpr f32 kHalfPi = 1.5707964f;

// Angles (radians).
f32 WrapAngle(f32 a);
f32 WrapAngleOnce(f32 a);
f32 AngleDelta(f32 a, f32 b);
f32 AbsAngleDelta(f32 a, f32 b);
bool AnglesNear(f32 a, f32 b, f32 tolerance);
f32 LerpAngle(f32 a, f32 b, f32 t);

// Periodic values and rounding.
f32 WrapPeriodic(f32 x, f32 period, f32 min);
f32 WrapPeriodicCounted(f32 x, f32 period, f32 min, i32& count);
i32 RoundHalfDown(f32 x);
f32 RoundHalfDownF(f32 x);
f32 RoundToMultiple(f32 x, f32 step);
f32 RoundToDecimals(f32 x, i32 decimals);

// Truncation toward zero with the x86 conversion's answer for values that do not fit (and NaN):
// the "integer indefinite" 0x80000000, instead of undefined behaviour.
i32 TruncToI32(f32 x);
i32 TruncToI32(f64 x);

// Steps current toward target along the shorter arc by at most rate x elapsed (clamped to pi),
// the result wrapped back into [-pi, pi].
f32 StepAngleTowards(f32 rate, f32 target, f32 current, f32 elapsed);
// A value that moves toward its target at a fixed rate.
struct qSValueTowards
{
    f32 m_fTarget = 0.0f;
    f32 m_fCurrent = 0.0f;
    f32 m_fRate = 0.0f;
};
// Moves the record's current value toward its target by at most elapsed x rate; returns it.
f32 StepValueTowards(qSValueTowards& value, f32 elapsed);

// Smoothing and windows.
f32 SmoothTowards(f32 current, f32 target, f32 rate, f32 dt, f32 epsilon);
// The kernel's name for the same exponential approach.
inline f32 ApproachValue(f32 current, f32 target, f32 speed, f32 dt, f32 epsilon)
{
    return SmoothTowards(current, target, speed, dt, epsilon);
}
f32 TrapezoidEnvelope(f32 x, f32 start, f32 fullStart, f32 fullEnd, f32 end, f32 outside, f32 inside);
f32 Bilerp(f32 a00, f32 a10, f32 a01, f32 a11, f32 fx, f32 fy);
f32 Gaussian(f32 x, f32 mean, f32 sigma);
f32 CosineWindow(f32 x, f32 period, f32 amplitude);
f32 CosineWindow(f32 x, f32 period);

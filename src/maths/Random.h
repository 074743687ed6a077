// Pseudo-random numbers: the caller-owned linear congruential generator and the process-wide
// generator that stands in for the C runtime's rand().
#pragma once

#include "platform/Types.h"

// One step of the seeded generator: the caller owns the 32-bit state, so every system keeps its
// own reproducible sequence.
inline constexpr u32 kRandomMultiplier = 214013u;
inline constexpr u32 kRandomIncrement = 2531011u;
// Three steps composed into one, for vector draws that take z, y, x in a row.
inline constexpr u32 kRandomMultiplier3 = 1170746341u;
inline constexpr u32 kRandomIncrement3 = 3539360597u;
// The float nearest 1/32767: a 15-bit draw times this lies in [0, 1], both ends reachable.
inline constexpr f32 kRandomUnitScale = 3.0518509e-05f;

inline u32 RandomStep(u32& state)
{
    state = state * kRandomMultiplier + kRandomIncrement;
    return (state >> 16) & 0x7FFFu;
}

inline f32 RandomUnit(u32& state)
{
    return static_cast<f32>(RandomStep(state)) * kRandomUnitScale;
}

// The engine's seeded generator as the application shell offers it: the state is passed by pointer.
class qCRandom
{
public:
    static u32 NextRandom15(u32* state) { return RandomStep(*state); }
    static f32 NextRandomUnit(u32* state) { return RandomUnit(*state); }
    static f32 NextRandomScaled(u32* state, f32 x) { return RandomUnit(*state) * x; }
};

// Range forms of the seeded generator (first argument the state).
i32 RandomInt(u32& state, i32 lo, i32 hi);
i32 RandomIntTo(u32& state, i32 max);
f32 RandomRange(u32& state, f32 lo, f32 hi);
f32 RandomSymmetric(u32& state, f32 x);
f32 RandomAround(u32& state, f32 centre, f32 halfWidth);
f32 RandomSigned(u32& state);
bool RandomBool(u32& state);

// The process-wide generator behind every "rand()" of the engine: the Windows runtime's constants
// and 15-bit results, so sequences and distributions match the original runtime. Starts at seed 1.
inline constexpr u32 kRandMax = 0x7FFF;
u32 qRand();
void qSRand(u32 seed);
// A fraction in [0, 0.999] in steps of 0.001, the engine's usual "(rand() % 1000) * 0.001".
f32 qRandFraction1000();

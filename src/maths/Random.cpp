#include "maths/Random.h"

#include <atomic>

i32 RandomInt(u32& state, i32 lo, i32 hi)
{
    const u32 r = RandomStep(state);
    // An empty or inverted range has no value to pick: its lower bound is the answer. The width is
    // taken in 64 bits so the full i32 range neither overflows nor divides by zero.
    if (hi < lo)
        return lo;
    const i64 width = static_cast<i64>(hi) - static_cast<i64>(lo) + 1;
    return static_cast<i32>(static_cast<i64>(lo) + static_cast<i64>(r) % width);
}

i32 RandomIntTo(u32& state, i32 max)
{
    const u32 r = RandomStep(state);
    if (max < 0)
        return 0;
    return static_cast<i32>(static_cast<i64>(r) % (static_cast<i64>(max) + 1));
}

f32 RandomRange(u32& state, f32 lo, f32 hi)
{
    return lo + RandomUnit(state) * (hi - lo);
}

f32 RandomSymmetric(u32& state, f32 x)
{
    return -x + RandomUnit(state) * (2.0f * x);
}

f32 RandomAround(u32& state, f32 centre, f32 halfWidth)
{
    return (centre - halfWidth) + RandomUnit(state) * (2.0f * halfWidth);
}

f32 RandomSigned(u32& state)
{
    return RandomUnit(state) * 2.0f - 1.0f;
}

bool RandomBool(u32& state)
{
    RandomStep(state);
    return (state & 0x10000u) != 0;
}

namespace
{
// One state for the whole process, as the runtime's generator; updated atomically so that
// worker threads drawing at the same time never lose or repeat a step.
std::atomic<u32> gRandState{1};
}

u32 qRand()
{
    u32 state = gRandState.load(std::memory_order_relaxed);
    u32 next;
    do
        next = state * kRandomMultiplier + kRandomIncrement;
    while (!gRandState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return (next >> 16) & 0x7FFFu;
}

void qSRand(u32 seed)
{
    gRandState.store(seed, std::memory_order_relaxed);
}

f32 qRandFraction1000()
{
    return static_cast<f32>(qRand() % 1000u) * 0.001f;
}

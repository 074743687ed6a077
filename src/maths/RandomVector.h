// Random points and vectors drawn from a caller-owned seed, so that an effect replays the same
// sequence. Each draw takes one generator step; vector draws take z first, then y, then x.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

// A point in the box centre +- halfExtents.
qCVec3 RandomPointInBox(u32& state, const qCVec3& centre, const qCVec3& halfExtents);
// Each coordinate a + r (b - a).
qCVec3 RandomPointBetween(u32& state, const qCVec3& a, const qCVec3& b);

// A random range with its own state.
struct qSRandomRange
{
    u32 m_uSeed = 1;
    f32 m_fMin = 0.0f;
    f32 m_fMax = 1.0f;

    explicit qSRandomRange(u32 seed) : m_uSeed(seed) {}
    qSRandomRange(f32 min, f32 max) : m_fMin(min), m_fMax(max) {}

    qCVec3 NextVec3();
    qCVec2 NextVec2();
};
// The generator object of the particle emitters.
using qCRandomRange = qSRandomRange;

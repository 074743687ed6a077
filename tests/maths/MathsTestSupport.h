// Shared helpers of the maths tests: component-wise checks of 3-vectors.
#pragma once

#include "maths/Vector.h"

#include <gtest/gtest.h>

#include <limits>

// NaN is unequal even to itself, so results holding it need another check than equality.
inline constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Exact by value: 0 equals -0, and a NaN component fails.
inline void ExpectVec3Eq(const qCVec3& expected, const qCVec3& actual)
{
    EXPECT_EQ(expected.m_fX, actual.m_fX);
    EXPECT_EQ(expected.m_fY, actual.m_fY);
    EXPECT_EQ(expected.m_fZ, actual.m_fZ);
}

// The tolerance applies to each component, not to the distance.
inline void ExpectNear(const qCVec3& expected, const qCVec3& actual, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.m_fX, actual.m_fX, tolerance);
    EXPECT_NEAR(expected.m_fY, actual.m_fY, tolerance);
    EXPECT_NEAR(expected.m_fZ, actual.m_fZ, tolerance);
}

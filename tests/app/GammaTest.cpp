/*
 * Checks the table a gamma value is turned into, and that without a display ramp the calls report
 * failure and the gamma stays -1.
 */
#include "app/Gamma.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Gamma, RampStepsFollowTheGamma)
{
    u16 ramp[3 * kGammaRampSize];
    BuildGammaRamp(1.0f, ramp); // step 383
    // Entry i is i times the step, cut to 65535: 171 * 383 = 65493 still fits, 172 * 383 = 65876
    // does not.
    EXPECT_EQ(ramp[1], 383u);
    EXPECT_EQ(ramp[171], 171u * 383u);
    EXPECT_EQ(ramp[172], 65535u);
    EXPECT_EQ(ramp[255], 65535u);
    EXPECT_EQ(ramp[kGammaRampSize + 171], ramp[171]);
    EXPECT_EQ(ramp[2 * kGammaRampSize + 172], 65535u);

    BuildGammaRamp(0.0f, ramp); // step 128
    EXPECT_EQ(ramp[0], 0u);
    EXPECT_EQ(ramp[255], 32640u);
    EXPECT_EQ(ramp[2 * kGammaRampSize + 255], 32640u);
    // NaN must end in the same ramp as 0.0.
    BuildGammaRamp(std::numeric_limits<f32>::quiet_NaN(), ramp);
    EXPECT_EQ(ramp[255], 32640u);
}

TEST(Gamma, WithoutADisplayRampEveryCallFailsAndChangesNothing)
{
    // No shown window: the display has no ramp to set.
    if (FindPlatformMainWindow())
        GTEST_SKIP() << "a window of another test is shown";
    EXPECT_EQ(GetGamma(), -1.0f);
    EXPECT_FALSE(RestoreGammaRamp()); // nothing saved
    const u32 writes = GetGammaRampWriteCount();
    EXPECT_FALSE(RestoreGammaRamp());
    EXPECT_EQ(GetGammaRampWriteCount(), writes);
    EXPECT_FALSE(SaveGammaRamp());
    EXPECT_FALSE(SetGamma(1.0f));
    EXPECT_EQ(GetGamma(), -1.0f);
    // The write count rises by one although SetGamma failed, so a refused attempt counts too.
    EXPECT_EQ(GetGammaRampWriteCount(), writes + 1);
    EXPECT_TRUE(SetGamma(-1.0f)); // the one in effect: the display is not touched
    EXPECT_EQ(GetGammaRampWriteCount(), writes + 1);
}

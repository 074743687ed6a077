#include "kernel/system/SplashScreen.h"

#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Process.h"
#include "platform/BitmapTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>


TEST(SplashScreenTest, BitmapsAndHeadlessRuns)
{
    const bool headless = IsHeadless();
    qSSplashScreen splash;
    const std::string path = WriteTestBitmap(3, 2, [](u32, u32) { return 0x102030u; });
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(LoadSplashBitmap(splash, qCTStringRef<qChar>(path.c_str())));
    std::remove(path.c_str());
    EXPECT_NE(splash.m_pBitmap, nullptr);
    EXPECT_EQ(splash.m_uWidth, 3u);
    EXPECT_EQ(splash.m_uHeight, 2u);

    // A file that is no bitmap replaces the old one by none, is reported, and still answers true.
    CLogCapture capture;
    EXPECT_TRUE(LoadSplashBitmap(splash, "\\proc\\self\\status"_qs));
    EXPECT_EQ(splash.m_pBitmap, nullptr);
    EXPECT_EQ(splash.m_uWidth, 0u);
    EXPECT_TRUE(capture.Contains({"Splash screen", "/proc/self/status"}, qSLogLevel::Warn)) << capture.Text();

    // Headless runs show no splash window.
    SetHeadless(true);
    EXPECT_EQ(ShowSplashScreen(splash), nullptr);
    EXPECT_EQ(splash.m_pWindow, nullptr);
    SetHeadless(headless);
    CloseSplashScreen(splash);
    DeleteSplashBitmap(splash);
    EXPECT_EQ(GetSplashScreen().m_pWindow, nullptr);
}

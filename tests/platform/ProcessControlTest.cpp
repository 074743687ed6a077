#include "platform/ProcessControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace
{
std::atomic<int> gFirstCalls{0};
std::atomic<int> gSecondCalls{0};
void First()
{
    ++gFirstCalls;
}
void Second()
{
    ++gSecondCalls;
}
} // namespace

TEST(PlatformProcessControl, StopSignalsReachTheCallbackUntilRestored)
{
    struct sigaction before[2];
    sigaction(SIGINT, nullptr, &before[0]);
    sigaction(SIGTERM, nullptr, &before[1]);

    InstallPlatformStopHandlers(&First);
    EXPECT_TRUE(ArePlatformStopHandlersInstalled());
    std::raise(SIGINT); // the handler runs before raise returns
    std::raise(SIGTERM);
    EXPECT_EQ(gFirstCalls.load(), 2);

    // Installing again only changes the callback; the kept handlers stay the original ones.
    InstallPlatformStopHandlers(&Second);
    std::raise(SIGTERM);
    EXPECT_EQ(gFirstCalls.load(), 2);
    EXPECT_EQ(gSecondCalls.load(), 1);

    // Without a callback the signals are swallowed while installed.
    InstallPlatformStopHandlers(nullptr);
    std::raise(SIGINT);
    EXPECT_EQ(gSecondCalls.load(), 1);

    RestorePlatformStopHandlers();
    EXPECT_FALSE(ArePlatformStopHandlersInstalled());
    struct sigaction after[2];
    sigaction(SIGINT, nullptr, &after[0]);
    sigaction(SIGTERM, nullptr, &after[1]);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(after[i].sa_handler, before[i].sa_handler) << i;
    RestorePlatformStopHandlers(); // nothing installed: nothing happens
}

TEST(PlatformProcessControl, DebugTrapReturnsWhenIgnored)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous;
    sigaction(SIGTRAP, &ignore, &previous);
    RaisePlatformDebugTrap();
    sigaction(SIGTRAP, &previous, nullptr);
    SUCCEED();
}

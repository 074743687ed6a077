/*
 * Checks the process-wide helpers of app/Process.h: the recorded main thread, the argument list
 * that registers itself as the current instance, the matching of command line switches and the
 * headless flag. The argument list lasts as long as its object, while the thread id and the flag
 * outlive a test. The tests therefore save those two and put them back.
 */
#include "app/Process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(ProcessTest, MainThreadIsTheOneThatRanStaticInitialisation)
{
    EXPECT_TRUE(IsMainThread());
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = IsMainThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);

    const std::thread::id main = GetMainThreadId();
    // A default-constructed id stands for no thread, so even the recorded main thread is refused
    // until the saved id returns.
    SetMainThreadId(std::thread::id());
    EXPECT_FALSE(IsMainThread());
    SetMainThreadId(main);
    EXPECT_TRUE(IsMainThread());
}

TEST(ProcessTest, ArgumentListPublishesItselfAndKeepsTwelveArguments)
{
    EXPECT_FALSE(qSApplicationArgs::HasInstance());
    {
        qSApplicationArgs args;
        EXPECT_EQ(qSApplicationArgs::GetInstance(), &args);
        EXPECT_EQ(args.m_uCount, 0u);
        for (const char* arg : args.m_apArgs)
            EXPECT_STREQ(arg, "");

        // Fourteen arguments meet twelve slots: "k" at index 11 is the last one kept, and asking
        // for index 12 gives an empty string.
        const char* argv[14] = {"game", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
        args.Set(14, argv);
        EXPECT_EQ(args.m_uCount, 12u);
        EXPECT_EQ(args.m_apArgs[11], argv[11]); // not copied
        EXPECT_STREQ(args.GetArgument(12), "");

        const char* withNull[2] = {"game", nullptr};
        args.Set(2, withNull);
        EXPECT_EQ(args.m_uCount, 2u);
        EXPECT_STREQ(args.GetArgument(1), "");
        EXPECT_STREQ(args.GetArgument(2), ""); // slots beyond the count are emptied again
    }
    EXPECT_FALSE(qSApplicationArgs::HasInstance());
}

TEST(ProcessTest, CommandLineSwitchMatching)
{
    struct Case
    {
        const char* argument;
        const char* name;
        bool expected;
    };
    // A name matches the whole argument or the part before '='. A name that itself ends in '='
    // accepts what follows.
    const Case cases[] = {
        {"-cmdline", "-cmdline", true},  {"-cmdline=0", "-cmdline", true}, {"-cmdlinex", "-cmdline", false},
        {"-cmd", "-cmdline", false},     {"-tam=7", "-tam=", true},        {"-tam=", "-tam=", true},
        {"-pt", "-pt=", false},          {"x-dev", "-dev", false},         {"-DEV", "-dev", false},
    };
    for (const Case& c : cases)
    {
        qSApplicationArgs args;
        const char* argv[2] = {"game.exe", c.argument};
        args.Set(2, argv);
        EXPECT_EQ(HasCommandLineSwitch(&args, c.name), c.expected) << c.argument << " / " << c.name;
    }
    qSApplicationArgs later;
    const char* argv[3] = {"game.exe", "-devx", "-dev=1"};
    later.Set(3, argv);
    EXPECT_TRUE(HasCommandLineSwitch(&later, "-dev")); // a later argument can still match
    EXPECT_FALSE(HasCommandLineSwitch(nullptr, "-dev"));

    const bool headless = IsHeadless();
    SetHeadless(!headless);
    EXPECT_EQ(IsHeadless(), !headless);
    SetHeadless(headless);
}

/*
 * These tests cover the process-wide state of a program: its main thread, argument list, headless
 * flag, name and stop request. Each of these outlives a test, so the tests save or reset what they
 * change. The argument list publishes itself when constructed and withdraws when destroyed, and
 * switch matching reads the list it is given.
 */
#include "kernel/system/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>

TEST(ProcessTest, MainThreadIsTheOneThatRanStaticInitialisation)
{
    EXPECT_TRUE(IsMainThread());
    // Starts as true, so the check below fails if the worker never stores its result.
    bool onWorker = true;
    std::thread worker([&onWorker] { onWorker = IsMainThread(); });
    worker.join();
    EXPECT_FALSE(onWorker);

    const std::thread::id main = GetMainThreadId();
    // A default-constructed id belongs to no running thread, so not even this one counts as the
    // main thread.
    SetMainThreadId(std::thread::id());
    EXPECT_FALSE(IsMainThread());
    SetMainThreadId(main);
    EXPECT_TRUE(IsMainThread());
}

TEST(ProcessTest, ArgumentListPublishesItselfAndKeepsTwelveArguments)
{
    // The program's application publishes its own list: set it aside for the test.
    qSApplicationArgs* const programList = qSApplicationArgs::GetInstance();
    // Withdraws the program's list so that the one constructed below can publish itself. It is put
    // back at the end.
    qSApplicationArgs::ResetInstance();
    {
        qSApplicationArgs args;
        EXPECT_EQ(qSApplicationArgs::GetInstance(), &args);
        EXPECT_EQ(args.m_uCount, 0u);
        for (const char* arg : args.m_apArgs)
            EXPECT_STREQ(arg, "");

        const char* argv[14] = {"game", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};
        args.Set(14, argv);
        EXPECT_EQ(args.m_uCount, 12u);
        // The pointers are compared, not the characters. Index 11 holds "k", the last argument
        // kept; "l" and "m" are dropped.
        EXPECT_EQ(args.m_apArgs[11], argv[11]); // not copied
        EXPECT_STREQ(args.GetArgument(12), "");

        const char* withNull[2] = {"game", nullptr};
        args.Set(2, withNull);
        EXPECT_EQ(args.m_uCount, 2u);
        // A null argument reads as an empty string, yet it still counts as an argument.
        EXPECT_STREQ(args.GetArgument(1), "");
        // Slot 2 held "b" from the first Set.
        EXPECT_STREQ(args.GetArgument(2), ""); // slots beyond the count are emptied again
    }
    EXPECT_FALSE(qSApplicationArgs::HasInstance());
    if (programList)
        programList->SetInstance();
}

TEST(ProcessTest, CommandLineSwitchMatching)
{
    struct Case
    {
        const char* argument;
        const char* name;
        bool expected;
    };
    // An argument matches when it starts with the name and then ends or goes on with '='. A name
    // that itself ends in '=' accepts any value after it. So "-cmdlinex" fails on the 'x', and
    // "-pt" is too short for "-pt=". Case matters.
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

TEST(ProcessTest, ApplicationNameDefaultsSharesLiteralsAndCutsCopies)
{
    SetApplicationName(qCTStringRef<>());
    EXPECT_EQ(GetApplicationName(), "Lumeth application"_qs);

    const qCTStringRef<> literal = "A literal title"_qs;
    SetApplicationName(literal);
    EXPECT_EQ(GetApplicationName().GetData(), literal.GetData()); // used in place

    struct Case
    {
        std::string name;
        std::string kept;
    };
    // The limit is 64 bytes. In the straddling name the two-byte character takes bytes 64 and 65,
    // so the cut moves back to 63. After 62 letters the same character just fits and only the 'z'
    // is lost.
    const std::string exact(64, 'x');
    // "\xC3\xA9" (two bytes) straddling the 64-byte limit must not be split.
    const std::string straddling = std::string(63, 'y') + "\xC3\xA9z";
    const Case cases[] = {
        {"Short", "Short"},
        {exact, exact},
        {exact + "tail", exact},
        {straddling, std::string(63, 'y')},
        {std::string(62, 'w') + "\xC3\xA9z", std::string(62, 'w') + "\xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        qCTString<> owned(c.name.c_str());
        SetApplicationName(owned);
        // Changing the source string afterwards shows that the name was copied, unlike the literal
        // above.
        owned.Assign("changed afterwards"_qs);
        const qCTStringRef<>& name = GetApplicationName();
        EXPECT_EQ(std::string(name.GetData(), name.GetLength()), c.kept) << c.name;
        EXPECT_EQ(name.GetData()[name.GetLength()], '\0');
    }
    SetApplicationName(qCTStringRef<>());
}

TEST(ProcessTest, StopSignalsOnlyRaiseTheRequestWhileInstalled)
{
    struct sigaction before;
    sigaction(SIGTERM, nullptr, &before);
    for (const int signal : {SIGINT, SIGTERM})
    {
        InstallStopSignalHandlers();
        EXPECT_FALSE(IsProcessStopRequested());
        std::raise(signal); // the handler runs before raise returns
        EXPECT_TRUE(IsProcessStopRequested()) << signal;
        // Installs a second time without a restore in between. The single restore below must still
        // bring back the handler from before the first install, which the comparison after the
        // loop checks for SIGTERM.
        InstallStopSignalHandlers(); // a new start procedure clears the request
        EXPECT_FALSE(IsProcessStopRequested());
        RestoreStopSignalHandlers();
    }
    struct sigaction after;
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    RestoreStopSignalHandlers(); // nothing installed: nothing happens
}

/*
 * Tests the splitting of argument strings, running a program while capturing its output, and
 * opening a file without waiting for it. The programs are real shell commands or small scripts
 * written into the fixture's fresh folder, and they print their arguments or working folder so
 * that the tests can compare what the child received. Paths go in as engine paths with backslashes
 * and come back as POSIX text. The opening calls depend on the process-wide headless switch, so
 * those tests set it for their own duration.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <string>

#include "kernel/files/DocumentOpening.h"
#include "kernel/files/DesktopTestSupport.h"

namespace
{
using DocumentOpeningTest = DesktopFolderFixture;

TEST(DocumentOpeningArguments, SplitAtBlanksWithQuotesGrouping)
{
    qCTVector<qCTString<qChar>> args;
    // Runs of blanks, also at either end, yield no argument. Quotes group without ending a word,
    // so x"y z" becomes xy z, while an empty pair of quotes still counts as an argument.
    SplitArguments("  -a \"two words\" x\"y z\" \"\"  "_qs, args);
    ASSERT_EQ(args.GetCount(), 4u);
    EXPECT_EQ(DesktopStr(args[0]), "-a");
    EXPECT_EQ(DesktopStr(args[1]), "two words");
    EXPECT_EQ(DesktopStr(args[2]), "xy z");
    EXPECT_EQ(DesktopStr(args[3]), "");
}

TEST_F(DocumentOpeningTest, RunCapturesOutputsAndExitCode)
{
    i32 code = -1;
    qCTString<qChar> out;
    qCTString<qChar> err;
    // The result is false although the program ran, because it exited with 1; the code and both
    // outputs are filled in all the same.
    EXPECT_FALSE(RunOrOpenDocument("\\bin\\sh"_qs, "-c \"echo out; echo err >&2; exit 1\""_qs, true, ""_qs, 0,
                                   &code, &out, &err));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(DesktopStr(out), "out\n");
    EXPECT_EQ(DesktopStr(err), "err\n");

    // The child gets the working folder; the caller's own folder does not change.
    const std::filesystem::path before = std::filesystem::current_path();
    qCTString<qChar> folder(m_Root);
    // The name sh has no folder and is looked up on PATH. The output of pwd -P has links resolved,
    // which matches m_Posix because the fixture stores the real path.
    EXPECT_TRUE(RunOrOpenDocument("sh"_qs, "-c \"pwd -P\""_qs, true, folder, 0, &code, &out, nullptr));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(DesktopStr(out), m_Posix + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);

    // Arguments are never read by a shell.
    EXPECT_TRUE(RunOrOpenDocument("echo"_qs, "\"a; exit 3\" $HOME"_qs, true, ""_qs, 0, &code, &out, nullptr));
    EXPECT_EQ(DesktopStr(out), "a; exit 3 $HOME\n");

    const auto start = std::chrono::steady_clock::now();
    // The sleep would take 20 seconds, so returning in under 15 shows that the limit ended the
    // wait, with room for a slow machine.
    EXPECT_FALSE(RunOrOpenDocument("sh"_qs, "-c \"sleep 20\""_qs, true, ""_qs, 100000, &code, nullptr, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << "the time limit holds";

    EXPECT_FALSE(RunOrOpenDocument(qCTStringRef<qChar>(Engine("missing-program").c_str()), ""_qs, true, ""_qs, 0,
                                   &code, nullptr, nullptr));
    // An empty program name fails, and the code and output pointers may all be null.
    EXPECT_FALSE(RunOrOpenDocument(""_qs, ""_qs, true, ""_qs, 0, nullptr, nullptr, nullptr));
}

// A program is run in its own folder unless a working folder is given; the caller's current folder
// is never changed (it is process-wide: every relative path of every thread would move with it).
TEST_F(DocumentOpeningTest, RunUsesTheProgramsFolderAndLeavesTheCallersFolderAlone)
{
    std::filesystem::create_directory(m_Posix + "/tools");
    std::filesystem::create_directory(m_Posix + "/work");
    const std::string script = m_Posix + "/tools/where.sh";
    {
        // The block closes the stream before the script is run: its text is then written out, and
        // the system refuses to execute a file still open for writing.
        std::ofstream out(script);
        out << "#!/bin/sh\npwd -P\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Engine returns a temporary that ends with this statement, so the path needs a string of its
    // own for the two runs below.
    const qCTString<qChar> program(qCTStringRef<qChar>(Engine("tools\\where.sh").c_str()));
    const std::filesystem::path before = std::filesystem::current_path();
    i32 code = -1;
    qCTString<qChar> out;

    EXPECT_TRUE(RunOrOpenDocument(program, ""_qs, true, ""_qs, 0, &code, &out, nullptr));
    EXPECT_EQ(DesktopStr(out), m_Posix + "/tools\n");
    EXPECT_EQ(std::filesystem::current_path(), before);

    const qCTString<qChar> work(qCTStringRef<qChar>(Engine("work\\").c_str()));
    EXPECT_TRUE(RunOrOpenDocument(program, ""_qs, true, work, 0, &code, &out, nullptr));
    EXPECT_EQ(DesktopStr(out), m_Posix + "/work\n");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(DocumentOpeningTest, ShellOpenStartsAProgramInItsFolderWithItsArgumentsAndDoesNotWait)
{
    // ShellOpen refuses to start anything while headless, so the switch is turned off here; its
    // old value returns at the end of the scope.
    ScopedHeadless headless(false);
    const std::string script = m_Posix + "/opened.sh";
    {
        std::ofstream out(script);
        // The one-second sleep lets the check after ShellOpen prove that it did not wait. Writing
        // to args.tmp and renaming keeps the polling loop from reading a half-written result, and
        // the relative names land in the script's folder only if that is the working folder.
        out << "#!/bin/sh\nsleep 1\n{ printf '%s|' \"$@\"; pwd -P; } > args.tmp\nmv args.tmp args.out\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ShellOpen(qCTString<qChar>(qCTStringRef<qChar>(Engine("opened.sh").c_str())), "one \"two words\" $HOME;x"));
    EXPECT_FALSE(std::filesystem::exists(m_Posix + "/args.out")) << "started, not waited for";
    const std::string result = m_Posix + "/args.out";
    while (!std::filesystem::exists(result) && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(result);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each argument ends in a bar: the quoted words stay together, and $HOME;x arrives as written
    // because no shell has read it.
    EXPECT_EQ(text, "one|two words|$HOME;x|" + m_Posix + "\n");

    EXPECT_FALSE(ShellOpen(qCTString<qChar>(), "x"));
}

TEST_F(DocumentOpeningTest, NothingIsOpenedWhenHeadless)
{
    ScopedHeadless headless(true);
    EXPECT_FALSE(ShellOpen(qCTString<qChar>(qCTStringRef<qChar>(Engine("doc.txt").c_str())), nullptr));
    EXPECT_FALSE(RunOrOpenDocument(qCTStringRef<qChar>(Engine("doc.txt").c_str()), ""_qs, false, ""_qs, 0, nullptr,
                                   nullptr, nullptr));
    EXPECT_FALSE(ShowInExplorer(qCTStringRef<qChar>(Engine("doc.txt").c_str())));
}
} // namespace

/*
 * Checks the console's colour stacks, the escape codes made from them, the cursor moves and the
 * pause prompt. Pushing, popping or setting a colour changes only a stack; ApplyConsoleColors or
 * the next write turns a change into an escape code if the colour mode allows it. Stacks and mode
 * are shared by the whole process, so the fixture resets them before and after each test. Written
 * text is caught by gtest's capture, and the pause test swaps descriptor 0 for a pipe and then for
 * a pseudo-terminal.
 */
#include "kernel/system/Console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace
{
std::string Text(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}

std::string Escape(u16 attribute)
{
    qCTString<qChar> out;
    AppendConsoleAttributeEscape(attribute, out);
    return Text(out);
}

// Colours forced on or off for one test, with the console brought back to its base colours.
class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override { Settle(); }
    void TearDown() override { Settle(); }

    // Pops each stack until only its last entry is left, which a pop refuses to remove, and then
    // overwrites that entry with the base colour.
    static void Settle()
    {
        while (PopConsoleForeground())
        {
        }
        while (PopConsoleBackground())
        {
        }
        SetConsoleForeground(qCColor::White);
        SetConsoleBackground(qCColor(0, 0, 0, 0));
        // Applied with colours off, so that going back to the base colours writes no escape code.
        // A test may have left the mode at Always.
        SetConsoleColorMode(qEConsoleColorMode::Never);
        ApplyConsoleColors();
        SetConsoleColorMode(qEConsoleColorMode::Terminal);
    }

    // gtest allows one capture of standard output at a time, so the callable must not start
    // another.
    template <class F>
    static std::string Captured(F&& write)
    {
        ::testing::internal::CaptureStdout();
        write();
        return ::testing::internal::GetCapturedStdout();
    }
};

// Standard input replaced by fd for the life of the object.
class CStdinSwap
{
public:
    // The duplicate keeps the real input open while fd takes its place; the destructor puts it
    // back and closes the duplicate. The caller still owns fd and closes it.
    explicit CStdinSwap(int fd) : m_iSaved(::dup(0)) { ::dup2(fd, 0); }
    ~CStdinSwap()
    {
        ::dup2(m_iSaved, 0);
        ::close(m_iSaved);
    }

private:
    int m_iSaved;
};
} // namespace

TEST_F(ConsoleTest, AttributesAndEscapes)
{
    const qCColor clear(0, 0, 0, 0);
    // The low four bits are the text colour (1 blue, 2 green, 4 red, 8 bright), the next four the
    // same for the background. 0.6 switches a component on and 0.4 does not, so this is 4 + 1 + 8
    // = 13.
    EXPECT_EQ(GetConsoleTextAttribute(qCColor(0.6f, 0.4f, 0.6f, 1), clear), 13);
    EXPECT_EQ(GetConsoleTextAttribute(qCColor::White, clear), 15);
    // Exactly 0.5 is still off, for components and for alpha, so only the background's four bits
    // remain.
    EXPECT_EQ(GetConsoleTextAttribute(qCColor(0.5f, 0.5f, 0.5f, 0.5f), qCColor(1, 1, 1, 1)), 0xF0);
    // Alpha decides the bright bit: green with alpha 0 is plain 2, red with alpha 1 is 64 + 128.
    EXPECT_EQ(GetConsoleTextAttribute(qCColor(0, 1, 0, 0), qCColor(1, 0, 0, 1)), 2 | 64 | 128);

    struct Case
    {
        u16 attribute;
        const char* want;
    };
    // Red and blue swap places between the two numberings: attribute 4 becomes 31 and attribute 1
    // becomes 34. The bright bit adds 60, so 12 = 8 + 4 gives 91. Plain white text beside a
    // coloured background becomes 39, the terminal's default.
    const Case cases[] = {
        {15, "\033[0m"},          // the base colours: the terminal's own
        {12, "\033[0;91m"},       // bright red
        {4, "\033[0;31m"},        // red
        {1, "\033[0;34m"},        // blue
        {6, "\033[0;33m"},        // yellow
        {0, "\033[0;30m"},        // black text
        {15 | 16, "\033[0;39;44m"}, // plain text on blue
        {14 | 0xF0, "\033[0;93;107m"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Escape(k.attribute), k.want) << k.attribute;
}

TEST_F(ConsoleTest, AnsiColorCodes)
{
    struct Case
    {
        qCColor color;
        const char* want;
    };
    // Only components of exactly 0 or 1 with alpha 1 have a code: 30 + red + 2 * green + 4 * blue,
    // so yellow is 33. Near misses such as 0.9 give an empty text.
    const Case cases[] = {
        {{0, 0, 0, 1}, "\033[30m"}, {{1, 0, 0, 1}, "\033[31m"}, {{0, 1, 0, 1}, "\033[32m"},
        {{1, 1, 0, 1}, "\033[33m"}, {{0, 0, 1, 1}, "\033[34m"}, {{1, 0, 1, 1}, "\033[35m"},
        {{0, 1, 1, 1}, "\033[36m"}, {{1, 1, 1, 1}, "\033[37m"}, {{1, 0, 0, 0.5f}, ""},
        {{0.9f, 0, 0, 1}, ""},      {{0, 0, 0, 0}, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Text(GetAnsiColorCode(k.color)), k.want);
}

TEST_F(ConsoleTest, StacksKeepTheirLimits)
{
    const qCColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
    EXPECT_EQ(GetConsoleForegroundStack().Top(), qCColor::White);
    EXPECT_EQ(GetConsoleBackgroundStack().Top(), qCColor(0, 0, 0, 0));
    EXPECT_FALSE(PopConsoleColors());
    EXPECT_FALSE(PopConsoleForeground());

    EXPECT_TRUE(PushConsoleColors(red, blue));
    EXPECT_EQ(GetConsoleForegroundStack().Top(), red);
    EXPECT_EQ(GetConsoleBackgroundStack().Top(), blue);
    // Setting replaces the top entry and adds none, so one pop still leads back to the base.
    SetConsoleBackground(red);
    EXPECT_EQ(GetConsoleBackgroundStack().Top(), red);
    EXPECT_TRUE(PopConsoleColors());
    EXPECT_EQ(GetConsoleForegroundStack().GetDepth(), 1u);

    // A pair is pushed or popped on both stacks or on neither.
    for (u32 i = 1; i < qSConsoleColorStack::kCapacity; ++i)
        EXPECT_TRUE(PushConsoleForeground(red));
    // The base entry and 19 pushes fill the 20 places.
    EXPECT_FALSE(PushConsoleForeground(blue));
    EXPECT_FALSE(PushConsoleColors(blue, blue));
    EXPECT_EQ(GetConsoleBackgroundStack().GetDepth(), 1u);
    // The foreground has 20 entries to give, but the background is down to its last, so neither is
    // popped.
    EXPECT_FALSE(PopConsoleColors());
    EXPECT_EQ(GetConsoleForegroundStack().GetDepth(), 20u);
    EXPECT_TRUE(PushConsoleBackground(blue));
    EXPECT_TRUE(PopConsoleColors());
    EXPECT_EQ(GetConsoleForegroundStack().GetDepth(), 19u);
    EXPECT_EQ(GetConsoleBackgroundStack().GetDepth(), 1u);
}

TEST_F(ConsoleTest, ColoursAreAppliedOnlyWhenTheyChange)
{
    SetConsoleColorMode(qEConsoleColorMode::Always);
    const std::string out = Captured([] {
        WriteConsoleText("a");
        WriteConsoleText("b");
        PushConsoleForeground(qCColor(0.6f, 0.4f, 0.6f, 1));
        EXPECT_TRUE(ApplyConsoleColors());
        EXPECT_FALSE(ApplyConsoleColors());
        WriteConsoleText("c");
        PopConsoleForeground();
        WriteConsoleText("d");
    });
    // The base colours are already in force, so "a" and "b" need no code. Colour 13 is bright
    // magenta, 95. The pop writes nothing itself; its reset comes with the next text.
    EXPECT_EQ(out, "ab\033[0;95mc\033[0md");

    // Without a terminal (or with colours off) only the text is written.
    SetConsoleColorMode(qEConsoleColorMode::Never);
    const std::string plain = Captured([] {
        PushConsoleColors(qCColor(1, 0, 0, 1), qCColor(0, 0, 1, 1));
        WriteConsoleText("x");
        PopConsoleColors();
        WriteConsoleText("y");
        PrintCursorForward(3);
    });
    EXPECT_EQ(plain, "xy");

    // Standard output is captured into a file here, which is no terminal.
    SetConsoleColorMode(qEConsoleColorMode::Terminal);
    EXPECT_EQ(Captured([] { EXPECT_FALSE(IsConsoleColored()); }), "");
}

TEST_F(ConsoleTest, WritingInColourLeavesTheStacksAsTheyWere)
{
    SetConsoleColorMode(qEConsoleColorMode::Always);
    const qCColor green(0, 1, 0, 1);
    const std::string out = Captured([&] {
        WriteConsoleTextInColor(green, "ok");
        WriteConsoleText(" plain");
    });
    // Green for the text, then the console gets its base colours back at once.
    EXPECT_EQ(out, "\033[0;92mok\033[0m plain");
    EXPECT_EQ(GetConsoleForegroundStack().GetDepth(), 1u);
    EXPECT_EQ(GetConsoleForegroundStack().Top(), qCColor::White);

    // On a full stack the write borrows the top colour and gives it back.
    const qCColor blue(0, 0, 1, 1);
    for (u32 i = 1; i < qSConsoleColorStack::kCapacity; ++i)
        PushConsoleForeground(blue);
    const std::string full = Captured([&] { WriteConsoleTextInColor(green, "!"); });
    // The pushed blue was not applied before the write, so green comes first. Afterwards the top
    // is blue, hence 94 instead of the reset.
    EXPECT_EQ(full, "\033[0;92m!\033[0;94m");
    EXPECT_EQ(GetConsoleForegroundStack().GetDepth(), 20u);
    EXPECT_EQ(GetConsoleForegroundStack().Top(), blue);
}

TEST_F(ConsoleTest, CursorMovesAndWindowlessCalls)
{
    SetConsoleColorMode(qEConsoleColorMode::Always);
    EXPECT_EQ(Captured([] {
                  PrintCursorForward(5);
                  PrintCursorBack(12);
              }),
              "\033[5C\033[12D");

    for (const char* path : {"icon.ico", "ICON.ICO", "picture.Bmp", "a.png", ".ic", "", "ico"})
        EXPECT_FALSE(SetConsoleIcon(qCTStringRef<qChar>(path))) << path;
    SetConsoleBufferSize(120, 9000);
}

TEST_F(ConsoleTest, PauseWaitsForEnterOnlyOnATerminal)
{
    // A pipe on standard input is left unread.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ASSERT_EQ(::write(pipeFds[1], "keep\n", 5), 5);
    ::close(pipeFds[1]);
    {
        CStdinSwap swap(pipeFds[0]);
        EXPECT_EQ(Captured([] { PauseConsole(); }), "");
    }
    char kept[8] = {};
    // All five bytes are still in the pipe, so the pause took none of them.
    EXPECT_EQ(::read(pipeFds[0], kept, sizeof(kept)), 5);
    EXPECT_STREQ(kept, "keep\n");
    ::close(pipeFds[0]);

    // A terminal: one typed line ends the pause, and the next line stays for its reader.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // The terminal side can be opened only after grantpt and unlockpt. O_NOCTTY keeps it from
    // becoming the test program's controlling terminal.
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::write(master, "\nnext\n", 6), 6);
    {
        CStdinSwap swap(terminal);
        EXPECT_EQ(Captured([] { PauseConsole(); }), "Press Enter to continue . . . ");
        char line[8] = {};
        // A terminal in line mode hands over at most one line per read. Had the pause taken both
        // lines, this read would block.
        EXPECT_EQ(::read(0, line, sizeof(line)), 5);
        EXPECT_STREQ(line, "next\n");
    }
    ::close(terminal);
    ::close(master);
}

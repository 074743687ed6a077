/*
 * These tests pin down the lookup tables for log levels and line endings, and the bounded stack of
 * console colours. Each level is looked up by value for its name, tag and colour, and then found
 * again from its name. Values outside a table give empty text, and an unknown name gives Count.
 */
#include "kernel/system/LogLevel.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Builds the string from pointer and length, so a wrong length fails the comparison too.
std::string Text(const qCTStringRef<qChar>& s)
{
    return std::string(s.GetData(), s.GetLength());
}
} // namespace

TEST(LogLevel, NamesTagsAndColours)
{
    struct Case
    {
        qSLogLevel::EType level;
        const char* name;
        const char* tag;
        qCColor color;
    };
    // Tags are padded with spaces to eight characters, so that messages written after them line
    // up. Error and Fatal share one colour and differ only in name and tag.
    const Case cases[] = {
        {qSLogLevel::Trace, "Trace", "TRACE   ", {1, 1, 1, 1}},
        {qSLogLevel::Debug, "Debug", "DEBUG   ", {0, 1, 1, 1}},
        {qSLogLevel::Info, "Info", "INFO    ", {0, 1, 0, 1}},
        {qSLogLevel::Warn, "Warn", "WARN *  ", {1, 1, 0, 1}},
        {qSLogLevel::Error, "Error", "ERROR **", {1, 0, 0, 1}},
        {qSLogLevel::Fatal, "Fatal", "FATAL *!", {1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Text(GetLogLevelName(c.level)), c.name);
        EXPECT_EQ(Text(GetLogLevelTag(c.level)), c.tag);
        EXPECT_EQ(GetLogLevelTag(c.level).GetLength(), 8u);
        EXPECT_EQ(GetLogLevelColor(c.level), c.color) << c.name;
        EXPECT_EQ(LogLevelFromName(qCTStringRef<qChar>(c.name)), c.level);
    }
    EXPECT_EQ(u32(qSLogLevel::Count), 6u);
    EXPECT_EQ(Text(GetLogLevelName(qSLogLevel::Count)), "");
    EXPECT_EQ(Text(GetLogLevelTag(99)), "");
}

TEST(LogLevel, FromNameIsExact)
{
    EXPECT_EQ(LogLevelFromName("Warn"_qs), qSLogLevel::Warn);
    // Each name is a near miss. "War" and "Warning" would get through a comparison that looked
    // only at a common prefix.
    for (const char* name : {"warn", "Warning", "War", "WARN", "", "Info "})
        EXPECT_EQ(LogLevelFromName(qCTStringRef<qChar>(name)), qSLogLevel::Count) << name;
}

TEST(LogLevel, LineEndings)
{
    EXPECT_EQ(Text(GetLineEndingText(qSLineEnding::None)), "");
    EXPECT_EQ(Text(GetLineEndingText(qSLineEnding::CarriageReturn)), "\r");
    EXPECT_EQ(Text(GetLineEndingText(qSLineEnding::CarriageReturnLineFeed)), "\r\n");
    EXPECT_EQ(Text(GetLineEndingText(qSLineEnding::LineFeed)), "\n");
    EXPECT_EQ(Text(GetLineEndingText(4)), "");
}

TEST(LogLevel, ColorStackPushAndPop)
{
    const qCColor red(1, 0, 0, 1), blue(0, 0, 1, 1);
    qSConsoleColorStack stack(qCColor::White);
    EXPECT_EQ(stack.GetDepth(), 1u);
    EXPECT_TRUE(stack.Push(red));
    EXPECT_EQ(stack.Top(), red);
    EXPECT_TRUE(stack.Pop());
    EXPECT_EQ(stack.Top(), qCColor::White);
    EXPECT_EQ(stack.m_aColors[1], qCColor::White); // the freed slot is reset

    // The first colour stays, and the stack never grows past its 20 slots.
    qSConsoleColorStack dark(qCColor(0, 0, 0, 0));
    EXPECT_FALSE(dark.Pop());
    EXPECT_EQ(dark.Top(), qCColor(0, 0, 0, 0));
    // Adds 19 colours to the first one. The last push has i = 19, which is odd, so red ends up on
    // top.
    for (u32 i = 1; i < qSConsoleColorStack::kCapacity; ++i)
        EXPECT_TRUE(dark.Push(i % 2 ? red : blue));
    EXPECT_FALSE(dark.Push(qCColor::White));
    EXPECT_EQ(dark.GetDepth(), 20u);
    // The refused push changed neither the depth nor the top colour.
    EXPECT_EQ(dark.Top(), red);
    while (dark.Pop())
    {
    }
    EXPECT_EQ(dark.GetDepth(), 1u);
    EXPECT_EQ(dark.Top(), qCColor(0, 0, 0, 0));
}

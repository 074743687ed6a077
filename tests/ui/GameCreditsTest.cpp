#include "ui/GameCredits.h"

#include "app/SettingsTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// The lines come back in order with their kinds and sentences; files of line version 1.0 hold the
// kind as its number, which becomes its name.
TEST(GameCredits, LinesReadBackAndOldKindNumbersBecomeNames)
{
    EnsureMetaStarted();
    qCGameCredits written;
    written.m_oTextFile.Set(qCTStringRef<>("Texts"), qCTStringRef<>("Credits.txt"));
    const char* kinds[3] = {"BigTitle", "Name", "Secret_Name"};
    for (const char* kind : kinds)
    {
        auto* line = new qCGameCreditsLine();
        line->m_sKind = qCTString<>(kind);
        line->m_oText.Set(qCTStringRef<>("Texts"), qCTStringRef<>("Credits.txt"), qCTStringRef<>(kind));
        written.m_vpLines.Append(line);
    }
    const std::string text = SaveToText(written);
    qCGameCredits read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    ASSERT_EQ(read.m_vpLines.GetCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read.m_vpLines[i]->m_sKind, qCTString<>(kinds[i]));
        EXPECT_EQ(read.m_vpLines[i]->m_oText, written.m_vpLines[i]->m_oText);
    }
    EXPECT_EQ(read.m_oTextFile, written.m_oTextFile);

    // Reading again replaces the lines rather than adding to them.
    ASSERT_TRUE(LoadFromText(text, read));
    EXPECT_EQ(read.m_vpLines.GetCount(), 3u);

    struct SCase
    {
        u32 number;
        const char* name;
    };
    for (const SCase& c : {SCase{0, "BigTitle"}, SCase{1, "Title"}, SCase{2, "Name"}, SCase{7, ""}})
    {
        SCOPED_TRACE(c.number);
        qCGameCreditsLine line;
        line.m_sKind = qCTString<>("X");
        std::string old = SaveToText(line);
        ASSERT_TRUE(SetRecordedVersion(old, "qCGameCreditsLine", "1.0")) << old;
        // The old layout: the kind's number where the name stands now.
        const std::string from = "s|(null)=X";
        const size_t at = old.find(from);
        ASSERT_NE(at, std::string::npos) << old;
        old.replace(at, from.size(), "u|(null)=" + std::to_string(c.number));
        qCGameCreditsLine oldLine;
        ASSERT_TRUE(LoadFromText(old, oldLine)) << old;
        EXPECT_EQ(oldLine.m_sKind, qCTString<>(c.name));
    }
}

TEST(GameCredits, ALineWithoutTextShowsThePlaceholders)
{
    EnsureMetaStarted();
    qCGameCreditsLine line;
    EXPECT_EQ(line.GetDisplayText(), qCTString<>("<local sentence index invalid>"));
    line.m_oText.m_iIndex = 0;
    EXPECT_EQ(line.GetDisplayText(), qCTString<>("<local sentence text not loaded>"));
}

// The credits delete their lines: data listing one line twice gives it once (deleting it twice was
// a use after free), with a warning.
TEST(GameCredits, ALineListedTwiceIsKeptOnce)
{
    EnsureMetaStarted();
    qCGameCredits written;
    for (const char* kind : {"Title", "Name"})
    {
        auto* line = new qCGameCreditsLine();
        line->m_sKind = qCTString<>(kind);
        written.m_vpLines.Append(line);
    }
    std::string text = SaveToText(written);
    const size_t first = text.find("Vector[0]=&");
    const size_t second = text.find("Vector[1]=&");
    ASSERT_TRUE(first != std::string::npos && second != std::string::npos) << text;
    const std::string firstTarget = text.substr(first + 11, text.find('\r', first) - first - 11);
    text.replace(second + 11, text.find('\r', second) - second - 11, firstTarget);
    qCGameCredits read;
    CLogCapture log;
    LoadFromText(text, read);
    ASSERT_EQ(read.m_vpLines.GetCount(), 1u) << text;
    EXPECT_EQ(read.m_vpLines[0]->m_sKind, qCTString<>("Title"));
    EXPECT_TRUE(log.Contains("listed more than once", qSLogLevel::Warn));
}

/*
 * Polls folder watches and a single-file change check against a real temporary directory, and
 * tests what each poll reports after files are written, made or removed. The fixture keeps that
 * directory in two spellings: a POSIX path for the standard library calls that change the disk,
 * and a backslash path for the engine calls that observe it. Tests change the disk first and poll
 * afterwards, without sleeping. Where timing matters they pass in invented clock values, which
 * must rise from call to call.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/text/AsciiCase.h"
#include "kernel/files/File.h"
#include "kernel/files/FileWatch.h"

namespace
{
class FileWatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp replaces the six X characters in place; both
        // path members then copy the finished name.
        char pattern[] = "/tmp/qFileWatchTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_Posix = pattern;
        m_Root = FromPosixPath(pattern);
        // P() appends a relative name directly, so the separator has to be here already, while
        // Write() and MakeFolder() add their own slash.
        m_Root.AppendChar('\\');
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_Posix, error);
    }
    qCTString<qChar> P(const char* relative) const
    {
        qCTString<qChar> path(m_Root);
        path.AppendCStr(relative);
        return path;
    }
    void Write(const char* relative, const char* text)
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the next poll.
        std::ofstream(m_Posix + "/" + relative) << text;
    }
    void MakeFolder(const char* relative) { ASSERT_TRUE(std::filesystem::create_directory(m_Posix + "/" + relative)); }

    std::string m_Posix;
    qCTString<qChar> m_Root;
};

TEST_F(FileWatchTest, WatchesAreFoundWithoutCaseAndKeptWhenTheyCannotOpen)
{
    qCFolderWatcher watcher;
    qCFolderWatch* watch = watcher.Add(m_Root);
    ASSERT_NE(watch, nullptr);
    EXPECT_TRUE(watch->IsWatching());

    qCTString<qChar> upper(m_Root);
    // Upper-casing the whole path, "/tmp" part included, means the same watch can come back only
    // if names are compared without case.
    for (u32 i = 0; i < upper.GetLength(); ++i)
        upper.SetCharAt(i, ToUpperAscii(upper[i]));
    EXPECT_EQ(watcher.Add(upper), watch);
    EXPECT_EQ(watcher.GetCount(), 1u);

    qCFolderWatch* missing = watcher.Add(P("missing\\"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->WasOpened());
    EXPECT_FALSE(missing->IsWatching());
    EXPECT_EQ(watcher.GetCount(), 2u);
    EXPECT_FALSE(watcher.Poll());

    watcher.Remove(upper);
    watcher.Remove(P("never added\\"));
    EXPECT_EQ(watcher.GetCount(), 1u);
    Write("a.txt", "x");
    EXPECT_FALSE(watcher.Poll()) << "a removed watch must not report";
}

TEST_F(FileWatchTest, EveryPollReportsNewChangesOnceInTheWholeTree)
{
    // Made before the watch is added, so its creation is not a change to report.
    MakeFolder("old");
    qCFolderWatcher watcher;
    watcher.Add(m_Root);
    EXPECT_FALSE(watcher.Poll());

    Write("a.txt", "1");
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Poll());

    Write("old/b.txt", "2"); // a folder that existed when the watch opened
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Poll());

    MakeFolder("new");
    EXPECT_TRUE(watcher.Poll());
    MakeFolder("new/deeper");
    EXPECT_TRUE(watcher.Poll());
    Write("new/deeper/c.txt", "3"); // folders made after the watch opened are watched too
    EXPECT_TRUE(watcher.Poll());
    EXPECT_FALSE(watcher.Poll());

    std::filesystem::remove(m_Posix + "/a.txt");
    EXPECT_TRUE(watcher.Poll());

    watcher.Clear();
    EXPECT_EQ(watcher.GetCount(), 0u);
    Write("d.txt", "4");
    EXPECT_FALSE(watcher.Poll());
}

TEST_F(FileWatchTest, DelayReportsABurstOnceAQuarterSecondAfterItsLastChange)
{
    qCFolderWatcher watcher;
    watcher.SetDelay(true);
    watcher.Add(m_Root);

    Write("a.txt", "1");
    // The first poll to see a change returns false and makes the report due 250000 later, here at
    // 1250000.
    EXPECT_FALSE(watcher.PollAt(1000000));
    Write("a.txt", "2");
    EXPECT_FALSE(watcher.PollAt(1100000)); // pushes the report to 1350000
    // Already past the first due time of 1250000, so false here proves that the second write moved
    // it.
    EXPECT_FALSE(watcher.PollAt(1300000));
    EXPECT_FALSE(watcher.PollAt(1349999));
    EXPECT_TRUE(watcher.PollAt(1350000));
    EXPECT_FALSE(watcher.PollAt(2000000));

    // A change arriving in the reporting poll is part of that report.
    Write("a.txt", "3");
    EXPECT_FALSE(watcher.PollAt(3000000));
    Write("a.txt", "4");
    EXPECT_TRUE(watcher.PollAt(3250000));
    EXPECT_FALSE(watcher.PollAt(4000000));

    watcher.SetDelay(false);
    Write("a.txt", "5");
    EXPECT_TRUE(watcher.Poll());
}

TEST_F(FileWatchTest, ClearingTheWatchesKeepsAPendingDelayedReport)
{
    MakeFolder("other");
    qCFolderWatcher watcher;
    watcher.SetDelay(true);
    watcher.Add(m_Root);
    Write("a.txt", "1");
    EXPECT_FALSE(watcher.PollAt(1000000)); // the report is due at 1250000

    watcher.Clear();
    // Nothing is ever written in this folder, so the later report can come only from the change
    // seen before Clear().
    watcher.Add(P("other\\"));
    EXPECT_FALSE(watcher.PollAt(1200000));
    EXPECT_TRUE(watcher.PollAt(1300000)) << "the change seen before the clear is still reported";
    EXPECT_FALSE(watcher.PollAt(2000000));
}

TEST_F(FileWatchTest, FilePollReadsTheDiskAtMostOncePerSecond)
{
    qSFileChangePoll poll;
    poll.SetPath(P("settings.ini"));
    EXPECT_FALSE(poll.HasChanged(100)) << "a missing file is no change";
    Write("settings.ini", "x");
    // The last disk read was at 100; a difference of 1 is too small, and 102 is the first time
    // that reads again.
    EXPECT_FALSE(poll.HasChanged(101)) << "within the interval the disk is not read";
    EXPECT_TRUE(poll.HasChanged(102));
    EXPECT_FALSE(poll.HasChanged(104));

    // A time far ahead is sure to differ from the one already recorded, which a second write
    // within the same second might not.
    const i64 later = i64(std::time(nullptr)) + 100000;
    ASSERT_TRUE(SetFileModificationTime(P("settings.ini"), later));
    EXPECT_FALSE(poll.HasChanged(105));
    EXPECT_TRUE(poll.HasChanged(106));
    EXPECT_EQ(poll.m_iLastFileTime, later);

    std::filesystem::remove(m_Posix + "/settings.ini");
    EXPECT_FALSE(poll.HasChanged(110)) << "a file that disappears is no change";
    Write("settings.ini", "y");
    EXPECT_TRUE(poll.HasChanged(112));

    // Setting a path forgets both times: an existing file reports at the first check.
    poll.SetPath(P("settings.ini"));
    // Only 1 after the check at 112, so the interval must have been forgotten along with the file
    // time.
    EXPECT_TRUE(poll.HasChanged(113));
    poll.Reset();
    EXPECT_TRUE(poll.m_sPath.IsEmpty());
    EXPECT_FALSE(poll.HasChanged(200));
}

TEST_F(FileWatchTest, GlobalFilePollReportsAnExistingFileFirst)
{
    Write("EngineSettings.ini", "x");
    FileChangePollSetPath(P("EngineSettings.ini"));
    EXPECT_TRUE(FileChangePollHasChanged());
    EXPECT_FALSE(FileChangePollHasChanged());
    // This poll object is shared by the whole process, so it is emptied for whatever runs next.
    FileChangePollReset();
    EXPECT_TRUE(GetFileChangePoll().m_sPath.IsEmpty());
    EXPECT_EQ(GetFileChangePoll().m_iLastCheck, 0);
}
} // namespace

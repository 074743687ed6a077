// The desktop's recently-used list under a private $XDG_DATA_HOME: one entry per file, a second
// use updating it in place, nothing when headless, and a list that does not parse left untouched.
#include "kernel/files/DesktopTestSupport.h"
#include "kernel/system/Desktop.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
class RecentDocuments : public DesktopFolderFixture
{
protected:
    // The tests point XDG_DATA_HOME at m_Posix, so the list sits directly in the test's own
    // folder.
    std::string List() const { return m_Posix + "/recently-used.xbel"; }

    // Counts matches that do not overlap, since the search resumes after the end of the last
    // match. The searched text must not be empty: find would then return the same position again
    // and the loop would never end.
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
            ++count;
        return count;
    }
};

TEST_F(RecentDocuments, EachFileHasOneEntryAndASecondUseUpdatesIt)
{
    ScopedEnv data("XDG_DATA_HOME", m_Posix.c_str());
    ScopedHeadless windowed(false);
    const std::string first = m_Posix + "/level one.ot";
    const std::string second = m_Posix + "/other.ob";
    std::ofstream(first) << "x";
    std::ofstream(second) << "y";

    AddToRecentDocuments(FromPosixPath(first.c_str()));
    const std::string once = ReadPosixFile(List());
    ASSERT_NE(once, "<missing>");
    // The space in "level one.ot" must be stored as %20. The closing quote is part of the searched
    // text, so a longer file name cannot match.
    const std::string href = "href=\"file://" + m_Posix + "/level%20one.ot\"";
    EXPECT_EQ(Count(once, href), 1u) << once;
    EXPECT_EQ(Count(once, "count=\"1\""), 1u) << once;

    AddToRecentDocuments(FromPosixPath(first.c_str()));
    AddToRecentDocuments(FromPosixPath(second.c_str()));
    const std::string later = ReadPosixFile(List());
    EXPECT_EQ(Count(later, href), 1u) << later;
    // The first file has now been used twice and has one entry whose count rose from 1 to 2; the
    // other file brings the total to two entries. The space in "<bookmark " keeps out longer tag
    // names that begin the same way.
    EXPECT_EQ(Count(later, "count=\"2\""), 1u) << later;
    EXPECT_EQ(Count(later, "<bookmark "), 2u) << later;
}

TEST_F(RecentDocuments, HeadlessRunsAddNothing)
{
    ScopedEnv data("XDG_DATA_HOME", m_Posix.c_str());
    ScopedHeadless headless(true);
    AddToRecentDocuments(FromPosixPath((m_Posix + "/a.ot").c_str()));
    EXPECT_EQ(ReadPosixFile(List()), "<missing>");
}

TEST_F(RecentDocuments, AListThatDoesNotParseIsLeftAsItIsAndLogged)
{
    ScopedEnv data("XDG_DATA_HOME", m_Posix.c_str());
    ScopedHeadless windowed(false);
    const std::string damaged = "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark href=";
    // The temporary stream closes at the end of this statement, so the text, cut off inside an
    // attribute, is on disk before the list is read.
    std::ofstream(List()) << damaged;
    CLogCapture log;
    AddToRecentDocuments(FromPosixPath((m_Posix + "/a.ot").c_str()));
    EXPECT_EQ(ReadPosixFile(List()), damaged);
    EXPECT_TRUE(log.Contains("recently-used.xbel")) << "no report naming the list";
}
} // namespace

/*
 * Checks the output-file helpers end to end on a real disk. Expected names are rebuilt from the
 * running program's own path, and files are written through engine paths and read back through
 * Posix ones. Launches are observed through a small script that leaves a record in the scratch
 * folder. Each fixture test runs after that script is in place, and the tests that expect a launch
 * first select its folder and switch headless mode off. Absence of a launch is checked after a
 * short sleep, because the script runs on its own.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "kernel/files/OutputFiles.h"
#include "kernel/files/Path.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/files/DesktopTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

namespace
{
// The program's own path in engine form.
std::string ProgramPath()
{
    // The link gives a Posix path; converting it lets the tests compare it directly with the
    // backslash names the helpers return.
    return DesktopStr(FromPosixPath(std::filesystem::read_symlink("/proc/self/exe").c_str()));
}

bool WriteLines(void* context, qCTString<qChar>& text)
{
    // The context must point to a u32 that outlives the call; the tests pass the address of a
    // local.
    const u32 count = *static_cast<const u32*>(context);
    for (u32 i = 0; i < count; ++i)
        text.AppendFormat("line %u\n", i);
    return true;
}

// Writer callback that fails after it has already added text, so a test can tell whether partial
// output reaches the file.
bool GiveUp(void*, qCTString<qChar>& text)
{
    text.AppendCStr("half written");
    return false;
}

// The desktop's handler is a stand-in xdg-open that records its arguments and the content of the
// file it was handed.
class OutputFilesTest : public DesktopFolderFixture
{
protected:
    void SetUp() override
    {
        DesktopFolderFixture::SetUp();
        // The record is built under another name and then renamed in the same folder. A reader
        // that waits for the final name therefore never sees it half written.
        const std::string part = "'" + Opened() + ".part'";
        // printf repeats its format for each argument, so the count and the path each get a line
        // of their own before the file's content.
        WriteStandInProgram(m_Posix + "/bin", "xdg-open",
                            "{ printf '%s\\n' \"$#\" \"$1\"; cat \"$1\"; } > " + part + " && mv " + part + " '" +
                                Opened() + "'\n");
    }
    std::string Opened() const { return m_Posix + "/opened"; }
    // What the handler was given: "<argument count>\n<path>\n<content>"; "<missing>" when it did
    // not run.
    std::string WaitOpened(double seconds = 10) const
    {
        WaitForPosixFile(Opened(), seconds);
        return ReadPosixFile(Opened());
    }
    // A folder that does not exist gives an empty list, since the error_code overload does not
    // throw. The order is unspecified, so callers compare only the number of names.
    std::vector<std::string> Names(const std::string& folder) const
    {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST(OutputFileNames, ProgramOutputFolderAndTimeStamps)
{
    const std::string program = ProgramPath();
    // The expected folders are the whole program path plus a suffix, which relies on a last
    // component without a dot. The search starts at the last backslash, so dots in parent folders
    // do not matter.
    ASSERT_EQ(program.find('.', program.rfind('\\')), std::string::npos) << "the test program has no extension";
    // Starting from old content shows that the result replaces the string instead of being
    // appended to it.
    qCTString<qChar> folder("stale");
    ASSERT_TRUE(GetExeOutputFolder(folder, "Reports"_qs));
    EXPECT_EQ(DesktopStr(folder), program + "_Reports\\");
    // An empty folder name selects the "_Out" suffix.
    ASSERT_TRUE(GetExeOutputFolder(folder, ""_qs));
    EXPECT_EQ(DesktopStr(folder), program + "_Out\\");

    qSTextOutputOptions options;
    qCTString<qChar> name;
    ASSERT_TRUE(BuildOutputFileName(name, "Reports"_qs, "Orphans"_qs, options));
    EXPECT_EQ(DesktopStr(name), program + "_Reports\\Orphans.txt");

    options.m_sExtension = ".csv"_qs;
    options.m_bTimestamp = true;
    // The wall clock the name reads: std::time may read a coarser clock, a few milliseconds behind
    // at a second's turn.
    const auto wallSeconds = [] {
        return i64(std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count());
    };
    // The name's second must lie between two readings of the same clock, so the test also holds
    // when a second turns during the call.
    const i64 before = wallSeconds();
    ASSERT_TRUE(BuildOutputFileName(name, "Reports"_qs, "Orphans"_qs, options));
    const i64 after = wallSeconds();
    const std::string text = DesktopStr(name);
    const std::string prefix = program + "_Reports\\Orphans_";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    std::smatch match;
    const std::string tail = text.substr(prefix.size());
    // The first group is the readable date and the second the epoch seconds, both taken from one
    // name so they can be checked against each other.
    ASSERT_TRUE(std::regex_match(tail, match, std::regex(R"((\d{4}-\d\d-\d\d_\d\dh-\d\dm-\d\ds)_(\d+)\.csv)"))) << tail;
    const i64 seconds = std::stoll(match[2].str());
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    // The date is the local time of those same seconds.
    const time_t stamp = time_t(seconds);
    tm local{};
    // The conversion uses the machine's own time zone, so the expected date is right wherever the
    // test runs.
    ASSERT_NE(::localtime_r(&stamp, &local), nullptr);
    char expected[64];
    std::strftime(expected, sizeof expected, "%Y-%m-%d_%Hh-%Mm-%Ss", &local);
    EXPECT_EQ(match[1].str(), expected);
}

TEST_F(OutputFilesTest, WriterFillsTheFileWhichIsOpenedWhenAsked)
{
    ScopedProgramPath path(m_Posix + "/bin");
    ScopedHeadless headless(false);
    const qCTString<qChar> folder(Engine("reports\\").c_str());

    // Nothing to write: true without touching the disk.
    qSTextFileWriter none;
    // A context without a function does not count as something to write, even though the open flag
    // is set.
    u32 count = 3;
    none.m_pContext = &count;
    EXPECT_TRUE(WriteTextFileWith(folder, "a.txt"_qs, none, true));
    EXPECT_FALSE(std::filesystem::exists(m_Posix + "/reports"));

    const qSTextFileWriter lines{&count, &WriteLines};
    ASSERT_TRUE(WriteTextFileWith(folder, "a.txt"_qs, lines, false));
    EXPECT_EQ(ReadPosixFile(m_Posix + "/reports/a.txt"), "line 0\nline 1\nline 2\n");

    // A writer that gives up leaves the file as it was.
    EXPECT_FALSE(WriteTextFileWith(folder, "a.txt"_qs, qSTextFileWriter{nullptr, &GiveUp}, true));
    EXPECT_EQ(ReadPosixFile(m_Posix + "/reports/a.txt"), "line 0\nline 1\nline 2\n");
    EXPECT_FALSE(std::filesystem::exists(Opened()));

    // The percent signs show that the text is written as it stands and not used as a format.
    ASSERT_TRUE(WriteTextFileWithCallback(folder, "b.txt"_qs, "as it is: %s %d\n"_qs, true));
    // The handler gets exactly one argument, and it is the Posix form of the path although the
    // folder was given with backslashes.
    EXPECT_EQ(WaitOpened(), "1\n" + m_Posix + "/reports/b.txt\nas it is: %s %d\n");
    // Without this removal the later checks for a missing record would see this launch.
    std::filesystem::remove(Opened());

    // Headless: written, never opened.
    {
        ScopedHeadless on(true);
        EXPECT_TRUE(WriteTextFileWithCallback(folder, "c.txt"_qs, u"caf\u00E9 \U0001F600"_qs, true));
    }
    // The UTF-16 input arrives as UTF-8: U+00E9 takes two bytes, and the surrogate pair of U+1F600
    // becomes one sequence of four.
    EXPECT_EQ(ReadPosixFile(m_Posix + "/reports/c.txt"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // A launched handler would run in its own process, so it gets time to leave its record before
    // absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Opened()));

    CLogCapture capture;
    // A high surrogate with no partner has no UTF-8 form, so the whole write fails and no file
    // appears. The length of 2 counts UTF-16 units.
    EXPECT_FALSE(WriteTextFileWithCallback(folder, "d.txt"_qs, qCTStringRef<qCharW>(u"x\xD800", 2), false));
    EXPECT_TRUE(capture.Contains({"reports\\d.txt", "UTF-16"}, qSLogLevel::Error)) << capture.Text();
    EXPECT_FALSE(std::filesystem::exists(m_Posix + "/reports/d.txt"));
}

TEST_F(OutputFilesTest, FailedWritesAreReportedAndNothingIsOpened)
{
    ScopedProgramPath path(m_Posix + "/bin");
    ScopedHeadless headless(false);
    std::ofstream(m_Posix + "/taken") << "a file where the folder should be";
    // Each row fails for a different reason; the last one depends on the bin folder that SetUp
    // filled with the script.
    const struct
    {
        const char* folder;
        const char* name;
    } cases[] = {
        {"taken\\", "a.txt"},
        {"missing\\deeper\\", "a.txt"}, // the folder is made, not its parents
        {"", "bin"},                     // a folder in the file's place
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + c.name);
        // A new capture for each row keeps the count of one line from including messages of
        // earlier rows.
        CLogCapture capture;
        EXPECT_FALSE(WriteTextFileWithCallback(qCTStringRef<qChar>(Engine(c.folder).c_str()),
                                               qCTStringRef<qChar>(c.name), "text"_qs, true));
        EXPECT_TRUE(capture.Contains({"Could not write", Engine(c.folder) + c.name}, qSLogLevel::Error))
            << capture.Text();
        EXPECT_EQ(capture.Lines().size(), 1u) << "reported once";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Opened()));
    EXPECT_FALSE(std::filesystem::exists(m_Posix + "/missing"));
}

TEST_F(OutputFilesTest, TimestampedFileGoesToTheProgramsOutputFolder)
{
    // This folder is made beside the program and not in the scratch folder, so the process id
    // keeps simultaneous runs apart.
    const std::string folderName = "OutputFilesTest" + std::to_string(::getpid());
    u32 count = 2;
    qSTextOutputOptions options;
    options.m_sExtension = ".log"_qs;
    qCTString<qChar> written;
    CLogCapture capture;
    // The result is checked with EXPECT later on: an ASSERT would leave the test early and skip
    // the removal of the folder at the end.
    const bool ok = WriteTimestampedTextFile(qCTStringRef<qChar>(folderName.c_str()), "Report"_qs,
                                             qSTextFileWriter{&count, &WriteLines}, options, &written);
    const std::string posixFolder = std::filesystem::read_symlink("/proc/self/exe").string() + "_" + folderName;
    EXPECT_TRUE(ok) << capture.Text();
    EXPECT_EQ(DesktopStr(written), ProgramPath() + "_" + folderName + "\\Report.log");
    EXPECT_EQ(ReadPosixFile(posixFolder + "/Report.log"), "line 0\nline 1\n");

    options.m_bTimestamp = true;
    EXPECT_TRUE(WriteTimestampedTextFile(qCTStringRef<qChar>(folderName.c_str()), "Report"_qs,
                                         qSTextFileWriter{&count, &WriteLines}, options, &written));
    // The stamped name cannot be known beforehand, so it is taken from the path the call handed
    // back.
    EXPECT_EQ(ReadPosixFile(posixFolder + "/" + DesktopStr(GetFileNameRef(written))), "line 0\nline 1\n");
    // Two names mean that the stamped file was added next to Report.log and did not replace it.
    EXPECT_EQ(Names(posixFolder).size(), 2u);
    std::error_code error;
    std::filesystem::remove_all(posixFolder, error);
}

TEST_F(OutputFilesTest, TextInEditorIsAPrivateTemporaryFile)
{
    ScopedProgramPath path(m_Posix + "/bin");
    ScopedHeadless headless(false);
    ScopedEnv tmp("TMPDIR", m_Posix.c_str());
    const std::string temp = m_Posix + "/qProject-" + std::to_string(unsigned(::geteuid()));

    ASSERT_TRUE(OpenTextInEditor("first line\nsecond line\n"_qs));
    const std::string opened = WaitOpened();
    std::smatch match;
    // In this regex syntax a dot does not match a line feed, so the content is matched with [\s\S]
    // instead.
    ASSERT_TRUE(std::regex_match(opened, match, std::regex("1\n(.*/tmp[^/]{6}\\.txt)\n([\\s\\S]*)"))) << opened;
    EXPECT_EQ(match[1].str().compare(0, temp.size() + 1, temp + "/"), 0) << match[1].str();
    EXPECT_EQ(match[2].str(), "first line\nsecond line\n");
    struct stat st;
    ASSERT_EQ(::stat(match[1].str().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove(Opened());
    // The opened file is still in the folder, so the later checks compare with this count and not
    // with zero.
    const size_t files = Names(temp).size();

    // Headless: nothing is made, nothing is opened.
    {
        ScopedHeadless on(true);
        // Unlike the named-file call, which still writes and returns true when headless, this one
        // returns false.
        EXPECT_FALSE(OpenTextInEditor("x"_qs));
    }
    EXPECT_EQ(Names(temp).size(), files);

    // A write the disk refuses is reported; no file is left and nothing is opened.
    {
        CLogCapture capture;
        const std::string big(4096, 'x');
        // With 4096 bytes to write and room for 16, the write fails after the file has been
        // created, which exercises the removal of a partial file.
        ScopedFileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(OpenTextInEditor(qCTStringRef<qChar>(big.c_str())));
        EXPECT_TRUE(capture.Contains({"Could not write", "for the editor"}, qSLogLevel::Error)) << capture.Text();
    }
    EXPECT_EQ(Names(temp).size(), files);

    // A temporary folder others could write into is refused.
    ASSERT_EQ(::chmod(temp.c_str(), 0777), 0);
    {
        CLogCapture capture;
        EXPECT_FALSE(OpenTextInEditor("x"_qs));
        EXPECT_TRUE(capture.Contains("temporary folder", qSLogLevel::Error)) << capture.Text();
    }
    ASSERT_EQ(::chmod(temp.c_str(), 0700), 0);
    // One wait serves the headless, failed and refused calls above, as the record was removed
    // before them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(Opened()));
}
} // namespace

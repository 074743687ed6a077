#include "resources/BuildInformation.h"
#include "resources/ResourceTestSupport.h"

#include "kernel/system/BuildInfo.h"
#include "kernel/system/LogTestSupport.h"

#include <sys/stat.h>

#include <filesystem>

namespace
{
class BuildInformationTest : public ResourceFolderTest
{
protected:
    void TearDown() override
    {
        ResetBuildInfo();
        ResourceFolderTest::TearDown();
    }
    // The values the program starts with.
    static void ResetBuildInfo()
    {
        SetBuildBranch("Dev"_qs);
        SetBuildNumber(0);
        SetBuildLabel(""_qs, 0);
    }
    static std::string Version()
    {
        qCTString<> text;
        FormatBuildVersion(text);
        return text.CStr();
    }
};
} // namespace

TEST_F(BuildInformationTest, VersionTextFromTheFileInTheRoot)
{
    struct Case
    {
        const char* m_pText;
        const char* m_pVersion;
    };
    const Case cases[] = {
        {"Q_BUILD_LABEL 2.1   \r\nQ_BUILD_CODE_VERSION 345\r\nQ_BUILD_JOB_NAME Nightly\r\nQ_BUILD_JOB_NUMBER 77\r\n",
         "2.1.345  Master Nightly 77"},
        {"Q_BUILD_LABEL 2.1\nQ_BUILD_CODE_VERSION 345", "2.1.345  Master"},
        // Later lines win; other lines are ignored.
        {"Q_BUILD_LABEL 1\nQ_BUILD_LABEL 3\n# note\nQ_BUILD_CODE_VERSION 7 extra\n", "3.7  Master"},
        // The label line needs its blank; the number lines read as "%d" after their names.
        {"Q_BUILD_LABEL\nQ_BUILD_CODE_VERSION9\n", "Dev.9  Master"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pText);
        ResetBuildInfo();
        Write("Root/qBuild.nfo", c.m_pText);
        EXPECT_TRUE(ReadBuildInfo());
        EXPECT_EQ(Version(), c.m_pVersion);
    }
}

TEST_F(BuildInformationTest, NoFileChangesNothing)
{
    EXPECT_FALSE(ReadBuildInfo());
    EXPECT_EQ(Version(), "Dev.0  Master");
    SetBuildLabel("Old"_qs, 4);
    EXPECT_FALSE(ReadBuildInfo());
    EXPECT_EQ(Version(), "Dev.0  Master Old 4");
}

TEST_F(BuildInformationTest, NumbersReadAsIntsAndLongLinesAsTheirFirst256Characters)
{
    // "%d" takes a sign: negative numbers are kept and shown as such.
    Write("Root/qBuild.nfo", "Q_BUILD_LABEL 5\nQ_BUILD_CODE_VERSION -3\nQ_BUILD_JOB_NAME N\nQ_BUILD_JOB_NUMBER -1\n");
    EXPECT_TRUE(ReadBuildInfo());
    EXPECT_EQ(Version(), "5.-3  Master N -1");
    EXPECT_EQ(GetBuildCodeVersion(), -3);
    EXPECT_EQ(GetBuildJobNumber(), -1);

    // A line of 270 characters: its first 256 are read, the rest of it is no line of its own.
    ResetBuildInfo();
    const std::string longLabel = "Q_BUILD_LABEL " + std::string(242, 'y') + "Q_BUILD_CODE_VERSION 9";
    ASSERT_EQ(longLabel.size(), 278u);
    EXPECT_EQ(ApplyBuildInfoText(reinterpret_cast<const u8*>(longLabel.data()), longLabel.size(), "t"_qs), 0u);
    EXPECT_EQ(std::string(GetBuildLabel().CStr()), std::string(242, 'y'));
    EXPECT_EQ(GetBuildCodeVersion(), 0);

    // Numbers that do not read, or would not fit an int, and a null byte skip their lines.
    ResetBuildInfo();
    Write("Root/qBuild.nfo", "Q_BUILD_LABEL 5\nQ_BUILD_CODE_VERSION 99999999999\nQ_BUILD_JOB_NUMBER x\n"
                             "Q_BUILD_CODE_VERSION 8\n" + std::string("Q_BUILD_JOB_NAME a\0b\n", 21));
    CLogCapture log;
    EXPECT_TRUE(ReadBuildInfo());
    EXPECT_EQ(Version(), "5.8  Master");
    EXPECT_TRUE(log.Contains({"qBuild.nfo", "3 lines skipped"}, qSLogLevel::Warn)) << log.Text();
}

// A pipe in place of the file would block the start for ever; it is refused and named.
TEST_F(BuildInformationTest, AFileThatCannotBeReadIsNamed)
{
    Write("Root/Other.txt", "x");
    ASSERT_EQ(::mkfifo((m_sTemp + "/Root/qBuild.nfo").c_str(), 0600), 0);
    CLogCapture log;
    EXPECT_FALSE(ReadBuildInfo());
    EXPECT_TRUE(log.Contains("qBuild.nfo", qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(Version(), "Dev.0  Master");
}

TEST_F(BuildInformationTest, AFolderOrALoopingLinkInTheFilesPlaceIsNamed)
{
    Write("Root/Other.txt", "x");
    ASSERT_TRUE(std::filesystem::create_directory(m_sTemp + "/Root/qBuild.nfo"));
    {
        CLogCapture log;
        EXPECT_FALSE(ReadBuildInfo());
        EXPECT_TRUE(log.Contains({"qBuild.nfo", "is not a regular file", "a folder"}, qSLogLevel::Error)) << log.Text();
    }
    std::filesystem::remove(m_sTemp + "/Root/qBuild.nfo");
    std::filesystem::create_symlink("qBuild.nfo", m_sTemp + "/Root/qBuild.nfo");
    CLogCapture log;
    EXPECT_FALSE(ReadBuildInfo());
    EXPECT_TRUE(log.Contains({"qBuild.nfo", "is not a regular file", "loop"}, qSLogLevel::Error)) << log.Text();
}

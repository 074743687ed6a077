/*
 * These tests compare the machine, build and desktop queries with what the operating system
 * reports and with the values set through the build setters. The build values are shared state
 * that a test has to put back.
 */
#include "kernel/system/MachineInfo.h"

#include "kernel/system/BuildInfo.h"
#include "kernel/system/Clipboard.h"
#include "kernel/system/Desktop.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string>

TEST(MachineInfoTest, NamesAndDescription)
{
    // One byte less than the buffer is offered, so the zeroed last byte ends the name even if it
    // is cut.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    // The bracket shows that the name is appended to the text.
    qCTString<qChar> name("[");
    GetComputerNameText(name);
    EXPECT_EQ(std::string(name.CStr()), std::string("[") + std::string(host).substr(0, kMaxComputerNameLength));

    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    ASSERT_TRUE(DescribeOperatingSystem());
    const std::string description = GetOperatingSystemDescription();
    EXPECT_LE(description.size(), kMaxOperatingSystemTextLength);
    EXPECT_NE(description.find(system.release), std::string::npos) << description;
    qCTString<qChar> text("[");
    ASSERT_TRUE(GetOperatingSystemText(text));
    EXPECT_EQ(std::string(text.CStr()), "[" + description);
    EXPECT_FALSE(IsWindowsVersion5());
}

TEST(MachineInfoTest, BuildJobGettersAndRelease)
{
    EXPECT_TRUE(GetBuildJobName().IsEmpty());
    EXPECT_EQ(GetBuildJobNumber(), 0);
    // The label is the build branch, "Dev" until one is read.
    EXPECT_EQ(std::string(GetBuildLabel().CStr()), "Dev");
    EXPECT_EQ(GetBuildCodeVersion(), 0);

    SetBuildBranch("Nightly"_qs);
    SetBuildNumber(412);
    SetBuildLabel("RC"_qs, 3);
    // SetBuildLabel does not change what GetBuildLabel returns. The label follows the branch,
    // while "RC" and 3 come back as the job's name and number.
    EXPECT_EQ(std::string(GetBuildLabel().CStr()), "Nightly");
    EXPECT_EQ(GetBuildCodeVersion(), 412);
    EXPECT_EQ(std::string(GetBuildJobName().CStr()), "RC");
    EXPECT_EQ(GetBuildJobNumber(), 3);

    // The stop pass releases the texts only.
    ReleaseBuildStrings();
    EXPECT_TRUE(GetBuildJobName().IsEmpty());
    EXPECT_TRUE(GetBuildLabel().IsEmpty());
    EXPECT_EQ(GetBuildJobNumber(), 3);
    EXPECT_EQ(GetBuildCodeVersion(), 412);

    // After the release the label is empty and does not fall back to "Dev", so the starting values
    // are set again by hand.
    SetBuildBranch("Dev"_qs);
    SetBuildNumber(0);
    SetBuildLabel(""_qs, 0);
}

TEST(MachineInfoTest, DesktopWithoutVideo)
{
    // The kernel's tests never start the video system: nothing to find, nothing to ask.
    EXPECT_EQ(FindMainWindow(), nullptr);
    EXPECT_FALSE(IsScreenSaverActive());
    AddToRecentDocuments("\\tmp\\file.txt"_qs);
    EXPECT_FALSE(SetClipboardText("text"_qs));
    EXPECT_FALSE(HasClipboardText());
    qCTString<qChar> text("kept");
    EXPECT_FALSE(GetClipboardText(text));
    // A failed read leaves the caller's text as it was.
    EXPECT_EQ(std::string(text.CStr()), "kept");
}

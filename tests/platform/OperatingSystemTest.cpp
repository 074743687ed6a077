/*
 * Checks how the system's name is taken from os-release text, using fixed samples, and that the
 * full description ends its kernel part as uname reports it.
 */
#include "platform/OperatingSystem.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

TEST(PlatformOperatingSystem, OsReleaseNames)
{
    struct Case
    {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
         "Debian GNU/Linux 12 (bookworm)"},
        // Without PRETTY_NAME: NAME and VERSION, else NAME alone.
        {"NAME=Fedora\nVERSION='39 (Workstation)'\n", "Fedora 39 (Workstation)"},
        {"NAME=Arch\n", "Arch"},
        // Escapes in double quotes, comments, blanks and CR LF line ends.
        {"# a comment\r\n  PRETTY_NAME=\"My \\\"Best\\\" \\$OS\"\r\n", "My \"Best\" $OS"},
        {"PRETTY_NAME=Plain # trailing comment\n", "Plain"},
        {"ID=debian\n\nnot a line\n", ""},
        {"", ""},
    };
    // Text without any usable name gives an empty string, as the ID-only sample shows.
    for (const Case& c : cases)
        EXPECT_EQ(ParseOsReleaseName(c.text), c.name) << c.text;
}

TEST(PlatformOperatingSystem, DescriptionNamesTheKernel)
{
    // The expected part is built from the running kernel, in the form "(Linux 6.1.0, x86_64)", so
    // the test holds on any machine.
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    std::string text;
    ASSERT_TRUE(GetPlatformOsDescription(text));
    EXPECT_NE(text.find(std::string("(") + system.sysname + " " + system.release + ", " + system.machine + ")"),
              std::string::npos)
        << text;
}

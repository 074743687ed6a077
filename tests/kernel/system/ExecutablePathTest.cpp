/*
 * Checks the program's own path and folder, the base path for settings, and immediate exit. Paths
 * are expected in the engine's form, with backslashes and a leading one for absolute paths.
 */
#include "kernel/system/ExecutablePath.h"

#include "kernel/system/Process.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}
} // namespace

TEST(ExecutablePathTest, PathAndFolderInEngineForm)
{
    qCTString<qChar> path;
    GetExecutablePath(path);
    const std::string p = Narrow(path);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0], '\\');
    EXPECT_EQ(p.find('/'), std::string::npos);
    EXPECT_NE(p.find("test_kernel"), std::string::npos);

    qCTString<qChar> folder("x");
    AppendExecutableFolder(folder);
    const std::string f = Narrow(folder);
    EXPECT_EQ(f.back(), '\\');
    // The "x" put in front is skipped with substr(1), and the rest must be the start of the
    // program's path.
    EXPECT_EQ(p.rfind(f.substr(1), 0), 0u);
    // The search starts right after the folder's closing backslash, so finding none proves that
    // only the file name remains.
    EXPECT_EQ(p.find('\\', f.size() - 1), std::string::npos);
}

TEST(ExecutablePathTest, SettingsBaseAndEditorTest)
{
    struct Case
    {
        const char* path;
        const char* base;
    };
    const Case cases[] = {
        {"\\games\\Tiklins.exe", "\\games\\Tiklins"},
        {"\\games\\Tiklins.v2.exe", "\\games\\Tiklins.v2"},
        // A dot in a folder name is no extension: programs here seldom have one.
        {"\\home\\me\\build.dev\\qTiklins", "\\home\\me\\build.dev\\qTiklins"},
        {"/opt/dots.d/tool", "/opt/dots.d/tool"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        qCTString<qChar> out("[");
        AppendPathWithoutExtension(out, qCTStringRef<qChar>(c.path));
        EXPECT_EQ(Narrow(out), std::string("[") + c.base) << c.path;
    }

    // Without an engine settings path: the program's path without extension; with one: that path.
    ASSERT_TRUE(HasNoSettingsPath());
    qCTString<qChar> program;
    GetExecutablePath(program);
    qCTString<qChar> base;
    AppendSettingsBase(base);
    // The two are equal because the test program's file name has no extension to remove.
    EXPECT_EQ(Narrow(base), Narrow(program));
    SetEngineSettingsPath("Res\\EngineSettings.ini"_qs);
    base.Clear();
    AppendSettingsBase(base);
    EXPECT_EQ(Narrow(base), "Res\\EngineSettings.ini");
    SetEngineSettingsPath(""_qs);

    // The test program is no editor.
    EXPECT_FALSE(IsEditorExecutable());
}

TEST(ExecutablePathDeathTest, ExitNowEndsAtOnceWithItsStatus)
{
    // EXPECT_EXIT runs the call in a child process, so ending at once does not end the test
    // program.
    EXPECT_EXIT(ExitNow(), ::testing::ExitedWithCode(kExitNowStatus), "");
    // An exit status keeps only its low 8 bits, so 1000 arrives as 232.
    static_assert(kExitNowStatus == (1000 & 0xFF));
}

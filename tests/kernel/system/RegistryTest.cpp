#include "kernel/system/Registry.h"

#include "platform/EnvironmentTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string Narrow(const qCTString<qChar>& s)
{
    return std::string(s.CStr(), s.GetLength());
}

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qRegistryXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        m_pConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", m_Folder.c_str());
    }
    void TearDown() override
    {
        m_pConfig.reset();
        std::filesystem::remove_all(m_Folder);
    }
    std::string Read(u32 root, const char* key, const char* name)
    {
        qCTString<qChar> out;
        return ReadRegistryString(root, key, name, out) ? Narrow(out) : std::string("<none>");
    }

    std::string m_Folder;
    std::unique_ptr<ScopedEnv> m_pConfig;
};
} // namespace

TEST_F(RegistryTest, StringsKeptInTheUsersConfiguration)
{
    EXPECT_EQ(Read(qRegistryCurrentUser, "Software\\Tiklins", "Answer"), "<none>");
    ASSERT_TRUE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", "Answer", "yes; really \"sure\""));
    ASSERT_TRUE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", nullptr, "default"));
    ASSERT_TRUE(WriteRegistryString(qRegistryLocalMachine, "Software\\Tiklins", "Answer", "  padded  "));
    ASSERT_TRUE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", "Empty", ""));

    // Key paths and value names compare without case; roots are kept apart.
    EXPECT_EQ(Read(qRegistryCurrentUser, "software\\TIKLINS", "answer"), "yes; really \"sure\"");
    EXPECT_EQ(Read(qRegistryCurrentUser, "Software\\Tiklins", ""), "default");
    EXPECT_EQ(Read(qRegistryLocalMachine, "Software\\Tiklins", "Answer"), "  padded  ");
    // An empty value is kept: it reads as empty, not as none.
    EXPECT_EQ(Read(qRegistryCurrentUser, "Software\\Tiklins", "Empty"), "");
    EXPECT_EQ(Read(qRegistryUsers, "Software\\Tiklins", "Answer"), "<none>");
    // A second write replaces the value.
    ASSERT_TRUE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", "Answer", "no"));
    EXPECT_EQ(Read(qRegistryCurrentUser, "Software\\Tiklins", "Answer"), "no");

    std::string path;
    ASSERT_TRUE(GetRegistryFilePath(path));
    EXPECT_EQ(path, m_Folder + "/Lumeth/Registry.ini");
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[HKEY_CURRENT_USER\\Software\\Tiklins]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("@=default"), std::string::npos) << text.str();
}

TEST_F(RegistryTest, WhatTheFileCannotHoldIsRefused)
{
    struct Case
    {
        const char* key;
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"Software\\Bad]Key", "Name", "v"}, {"Software\\Line\nBreak", "Name", "v"}, {"Software", "A=B", "v"},
        {"Software", "[Section", "v"},      {"Software", "; comment", "v"},         {"Software", " blank", "v"},
        {"Software", "Name", "two\nlines"}, {"Software", "Name", std::string(600, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WriteRegistryString(qRegistryCurrentUser, c.key, c.name, c.value.c_str())) << c.key << c.name;
    EXPECT_FALSE(std::filesystem::exists(m_Folder + "/Lumeth/Registry.ini"));
}

TEST_F(RegistryTest, InstallFoldersAndNames)
{
    qCTString<qChar> folder("[");
    EXPECT_FALSE(ReadInstallDir("Software\\Tool", folder));
    ASSERT_TRUE(WriteRegistryString(qRegistryLocalMachine, "Software\\Tool", "InstallDir", "\\opt\\tool\\"));
    EXPECT_TRUE(ReadInstallDir("Software\\Tool", folder));
    EXPECT_EQ(Narrow(folder), "[\\opt\\tool\\");
    ASSERT_TRUE(WriteRegistryString(qRegistryLocalMachine, "Software\\Long", "InstallDir", std::string(261, 'd').c_str()));
    EXPECT_FALSE(ReadInstallDir("Software\\Long", folder));

    EXPECT_STREQ(GetRegistryRootName(qRegistryClassesRoot), "HKEY_CLASSES_ROOT");
    EXPECT_STREQ(GetRegistryRootName(qRegistryCurrentUser), "HKEY_CURRENT_USER");
    EXPECT_STREQ(GetRegistryRootName(qRegistryLocalMachine), "HKEY_LOCAL_MACHINE");
    EXPECT_STREQ(GetRegistryRootName(qRegistryCurrentConfig), "HKEY_CURRENT_CONFIG");
    EXPECT_STREQ(GetRegistryRootName(qRegistryUsers), "HKEY_USERS");
    EXPECT_STREQ(GetRegistryRootName(7), "HKEY_USERS");

    qCTString<qChar> key;
    GetVisualStudioStepOverKey(qSVisualStudioVersion{9, 0}, key);
    EXPECT_EQ(Narrow(key), "Software\\Wow6432Node\\Microsoft\\VisualStudio\\9.0\\NativeDE\\StepOver");
}

TEST_F(RegistryTest, VisualStudioFolderFromVariableKeyOrDefault)
{
    // Nothing known: the default folder of the version.
    ScopedEnv noTools("VS160COMNTOOLS", nullptr);
    ScopedEnv noOlderTools("VS150COMNTOOLS", nullptr);
    ScopedEnv noNewerTools("VS170COMNTOOLS", nullptr);
    qCTString<qChar> folder;
    GetVisualStudioFolder(qSVisualStudioVersion{16, 0}, folder);
    EXPECT_EQ(Narrow(folder), "C:\\Program Files (x86)\\Microsoft Visual Studio 16.0");
    EXPECT_TRUE(FindInstalledVisualStudio().IsNone());

    // The key's "InstallDir" comes next.
    ASSERT_TRUE(WriteRegistryString(qRegistryLocalMachine, "Software\\Wow6432Node\\Microsoft\\VisualStudio\\16.0",
                                    "InstallDir", "D:\\VS\\IDE\\"));
    folder.Clear();
    GetVisualStudioFolder(qSVisualStudioVersion{16, 0}, folder);
    EXPECT_EQ(Narrow(folder), "D:\\VS\\IDE\\");
    EXPECT_EQ(FindInstalledVisualStudio().m_uMajor, 16);

    // The variable wins, its tools tail cut but one backslash kept.
    ScopedEnv tools("VS150COMNTOOLS", "E:\\VS15\\Common7\\Tools\\");
    folder.Clear();
    GetVisualStudioFolder(qSVisualStudioVersion{15, 0}, folder);
    EXPECT_EQ(Narrow(folder), "E:\\VS15\\");
}

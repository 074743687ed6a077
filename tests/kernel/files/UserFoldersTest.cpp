#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kernel/hashing/UniqueId.h"
#include "kernel/files/UserFolders.h"
#include "kernel/files/DesktopTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/system/Registry.h"

namespace
{
class UserFoldersTest : public DesktopFolderFixture
{
protected:
    void TearDown() override
    {
        SetUserDataFolderProvider(nullptr);
        DesktopFolderFixture::TearDown();
    }
};

TEST_F(UserFoldersTest, FollowTheBaseDirectoryRules)
{
    ScopedEnv data("XDG_DATA_HOME", (m_Posix + "/data/share").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_Posix + "/config").c_str());
    const qCTString<qChar> saved = GetSavedGamesFolder();
    EXPECT_EQ(DesktopStr(saved), Engine("data\\share\\"));
    EXPECT_TRUE(std::filesystem::is_directory(m_Posix + "/data/share")) << "the saved-games folder is created";
    EXPECT_EQ(DesktopStr(GetUserDataFolder()), DesktopStr(saved));

    qCTString<qChar> roaming("x:"_qs);
    EXPECT_TRUE(GetAppDataFolder(roaming));
    EXPECT_EQ(DesktopStr(roaming), "x:" + Engine("config"));
    EXPECT_EQ(DesktopStr(GetAppDataFolder()), Engine("config\\"));

    qCTString<qChar> other;
    qCUniqueId unknown;
    EXPECT_FALSE(GetKnownFolder(unknown, other));
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_EQ(GetSavedGamesFolderId().GetData1(), 0x4C5C32FFu);
    EXPECT_EQ(GetSavedGamesFolderId().GetData4(7), 0xA4u);

    // Relative or root-only values are not used; the home folder's defaults are.
    ScopedEnv home("HOME", m_Posix.c_str());
    ScopedEnv relative("XDG_DATA_HOME", "relative/share");
    ScopedEnv root("XDG_CONFIG_HOME", "/");
    EXPECT_EQ(DesktopStr(GetSavedGamesFolder()), Engine(".local\\share\\"));
    EXPECT_EQ(DesktopStr(GetAppDataFolder()), Engine(".config\\"));
}

TEST_F(UserFoldersTest, SavedGamesFallBackToTheRoamingFolder)
{
    // The data folder cannot be made (a file stands in its way): the roaming folder is used.
    std::ofstream(m_Posix + "/file") << "x";
    ScopedEnv data("XDG_DATA_HOME", (m_Posix + "/file/share").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_Posix + "/config").c_str());
    qCTString<qChar> known;
    EXPECT_FALSE(GetKnownFolder(GetSavedGamesFolderId(), known));
    EXPECT_EQ(DesktopStr(GetSavedGamesFolder()), Engine("config\\"));
}

void TestProvider(qCTString<qChar>& out)
{
    out = "\\custom\\saves";
}

TEST_F(UserFoldersTest, ProviderSuppliesTheUserDataFolder)
{
    EXPECT_EQ(GetUserDataFolderProvider(), nullptr);
    SetUserDataFolderProvider(&TestProvider);
    EXPECT_EQ(GetUserDataFolderProvider(), &TestProvider);
    EXPECT_EQ(DesktopStr(GetUserDataFolder()), "\\custom\\saves\\");
}
} // namespace

// Two instances on one user's data would each replace the other's settings and saves: the second
// is told, and writes none of them while the first runs.
TEST_F(UserFoldersTest, ASecondInstanceOnTheSameDataWritesNoUserFile)
{
    ScopedEnv data("XDG_DATA_HOME", (m_Posix + "/data").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (m_Posix + "/config").c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", m_Posix.c_str());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    if (first == 0)
    {
        const char answer = ClaimUserFiles() ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');

    CLogCapture log;
    EXPECT_FALSE(ClaimUserFiles());
    EXPECT_FALSE(AreUserFilesWritable());
    EXPECT_FALSE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", "Answer", "6"));
    EXPECT_FALSE(std::filesystem::exists(m_Posix + "/config")) << "nothing written to the user's folders";
    EXPECT_TRUE(log.Contains("another instance", qSLogLevel::Warn)) << log.Text();

    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    SetUserFilesWritable(true);
    // Once the first has ended, the data is free again.
    EXPECT_TRUE(ClaimUserFiles());
    EXPECT_TRUE(AreUserFilesWritable());
    EXPECT_TRUE(WriteRegistryString(qRegistryCurrentUser, "Software\\Tiklins", "Answer", "6"));
    // Other data folders have a lock of their own.
    const std::string name = GetUserFilesLockName();
    {
        ScopedEnv otherData("XDG_DATA_HOME", (m_Posix + "/other").c_str());
        EXPECT_NE(GetUserFilesLockName(), name);
    }

    // The same folders spelled through a link, or with "." and "..", share the lock, whether the
    // folder below the link exists yet or not.
    std::filesystem::create_symlink(m_Posix, m_Posix + "/via");
    for (const std::string& spelling : {m_Posix + "/via/data", m_Posix + "/./x/../data/", m_Posix + "//via/data"})
    {
        ScopedEnv linked("XDG_DATA_HOME", spelling.c_str());
        EXPECT_EQ(GetUserFilesLockName(), name) << spelling;
    }
    {
        ScopedEnv linkedConfig("XDG_CONFIG_HOME", (m_Posix + "/via/config").c_str());
        EXPECT_EQ(GetUserFilesLockName(), name);
    }
    std::filesystem::create_directory(m_Posix + "/data");
    std::filesystem::create_symlink(m_Posix + "/data", m_Posix + "/data-link");
    {
        ScopedEnv linked("XDG_DATA_HOME", (m_Posix + "/data-link").c_str());
        EXPECT_EQ(GetUserFilesLockName(), name);
    }
}

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/hashing/UniqueId.h"
#include "kernel/files/UserFolders.h"
#include "kernel/files/DesktopTestSupport.h"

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

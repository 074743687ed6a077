#include "game_framework/StoreConnection.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// The local store with a language the test sets.
class CScriptedStore : public qCLocalStore
{
public:
    void GetCurrentGameLanguage(char* buffer, u32 size) override
    {
        std::snprintf(buffer, size, "%s", m_sLanguage.c_str());
    }
    std::string m_sLanguage;
};

// Points the connection at a scripted store in a temporary data folder, with a store manager
// installed, and puts everything back afterwards.
class StoreConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        char pattern[] = "/tmp/qStoreConnXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
        m_Manager.SetInstance();
        m_pPreviousBackend = Api().GetBackend();
        Api().SetBackend(&m_Store);
        Api().SetDataFolder(qCTString<qChar>(m_sFolder.c_str()));
    }
    void TearDown() override
    {
        Api().Stop();
        Api().SetBackend(m_pPreviousBackend);
        if (m_pPreviousManager)
            m_pPreviousManager->SetInstance();
        std::remove((m_sFolder + "/achievements.ob").c_str());
        ::rmdir(m_sFolder.c_str());
    }
    static qCDovelApi& Api() { return GetDovelApi(); }

    std::string m_sFolder;
    CScriptedStore m_Store;
    // Taken before the manager below publishes itself.
    qIAchievementsManager* m_pPreviousManager = qIAchievementsManager::GetInstance();
    qCDovelAchievementsManager m_Manager;
    qIStoreBackend* m_pPreviousBackend = nullptr;
};

TEST_F(StoreConnectionTest, UnlockNeedsSignInAndIsKeptAcrossRuns)
{
    m_Store.SetSignInOutcome(qCLocalStore::ESignIn::Fail);
    Api().Start();
    EXPECT_FALSE(Api().IsSignedIn());
    qCAchievement achievement("ACH_WIN"_qs);
    m_Manager.Register(achievement);
    EXPECT_FALSE(achievement.Unlock());
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unknown); // the store cannot tell
    EXPECT_FALSE(m_Manager.ResetAll());
    Api().Stop();

    m_Store.SetSignInOutcome(qCLocalStore::ESignIn::Succeed);
    Api().Start();
    EXPECT_TRUE(Api().IsSignedIn()); // Start processes the store once
    // An error of the store makes the unlock fail; the next attempt goes through.
    m_Store.FailNextCalls(StoreError_RuntimeError, 1);
    EXPECT_FALSE(achievement.Unlock());
    EXPECT_TRUE(Api().HasError());
    EXPECT_TRUE(achievement.Unlock());
    EXPECT_EQ(achievement.GetState(), qCAchievement::State_Unlocked);
    Api().Stop();

    // A second run reads the unlock back from the data folder.
    CScriptedStore second;
    Api().SetBackend(&second);
    Api().Start();
    bool unlocked = false;
    EXPECT_TRUE(Api().GetStoreAchievement("ACH_WIN"_qs, unlocked));
    EXPECT_TRUE(unlocked);
    EXPECT_TRUE(m_Manager.ResetAll());
    EXPECT_TRUE(Api().GetStoreAchievement("ACH_WIN"_qs, unlocked));
    EXPECT_FALSE(unlocked);
    Api().Stop();
}

TEST_F(StoreConnectionTest, LanguageIndexFromTheTable)
{
    const std::pair<const char*, u32> cases[] = {
        {"english", 0}, {"brazilian", 23}, {"turkish", 26}, {"", 12}, {"klingon", 33}, {"French", 33},
    };
    for (const auto& c : cases)
    {
        m_Store.m_sLanguage = c.first;
        EXPECT_EQ(Api().GetStoreLanguageIndex(), c.second) << c.first;
    }
    EXPECT_STREQ(qCDovelApi::GetLanguageName(22), "koreana");
    EXPECT_STREQ(qCDovelApi::GetLanguageName(29), "");
}

TEST_F(StoreConnectionTest, RichPresenceGoesThroughTheHandlerWhileStarted)
{
    qSRichPresence record;
    record.m_sKey = "RICH_PRESENCE_MENU"_qs;
    record.m_sStatus = "In the menu"_qs;
    PublishRichPresence(record);
    EXPECT_EQ(m_Store.GetRichPresence("status"), ""); // not started: no handler
    Api().Start();
    EXPECT_TRUE(HasRichPresenceHandler());
    CLogCapture log;
    PublishRichPresence(record);
    EXPECT_EQ(m_Store.GetRichPresence("status"), "In the menu");
    EXPECT_STREQ(GetPublishedRichPresence().m_sKey.CStr(), "RICH_PRESENCE_MENU");
    // An empty status changes nothing.
    record.m_sStatus = qCTString<qChar>();
    PublishRichPresence(record);
    EXPECT_EQ(m_Store.GetRichPresence("status"), "In the menu");
    Api().Stop();
    EXPECT_FALSE(HasRichPresenceHandler());
}

TEST_F(StoreConnectionTest, DamagedStoreFileIsReported)
{
    {
        FILE* file = std::fopen((m_sFolder + "/achievements.ob").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a store\n", file);
        std::fclose(file);
    }
    CLogCapture log;
    Api().Start();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].m_eLevel, qSLogLevel::Warn);
    EXPECT_NE(log.Lines()[0].m_sText.find("achievements.ob"), std::string::npos);
    EXPECT_TRUE(Api().IsSignedIn());
    Api().Stop();
    std::remove((m_sFolder + "/achievements.ob.bad").c_str());
}

TEST(StoreConnection, ErrorNamesAndHooks)
{
    const std::pair<i32, const char*> cases[] = {
        {0, "UNAUTHORIZED_ACCESS"}, {1, "INVALID_ARGUMENT"}, {2, "INVALID_STATE"},
        {3, "RUNTIME_ERROR"},       {4, "UNKNOWN_ERROR"},    {-1, "UNKNOWN_ERROR"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(qCDovelApi::ErrorTypeName(c.first), c.second);
    // The store's manager registered itself during static initialisation.
    EXPECT_NE(dynamic_cast<qCDovelAchievementsManager*>(qIAchievementsManager::GetInstance()), nullptr);
    EXPECT_TRUE(qIAchievementsManager::GetInstance()->IsAvailable());
}
} // namespace

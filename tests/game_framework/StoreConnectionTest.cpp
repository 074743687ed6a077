#include "game_framework/StoreConnection.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// Each new unlock is logged once, a repeated one not at all; the next run names what it kept.
TEST_F(StoreConnectionTest, AnUnlockIsLoggedOnceAndTheNextRunNamesWhatItKept)
{
    {
        CLogCapture log;
        Api().Start();
        EXPECT_FALSE(log.Contains("achievements kept")) << log.Text(); // no file yet
    }
    qCAchievement first("ACH_ONE"_qs);
    qCAchievement second("ACH_TWO"_qs);
    m_Manager.Register(first);
    m_Manager.Register(second);
    {
        CLogCapture log;
        EXPECT_TRUE(first.Unlock());
        EXPECT_TRUE(Api().SetStoreAchievement("ACH_ONE"_qs));
        EXPECT_TRUE(second.Unlock());
        for (const char* name : {"ACH_ONE", "ACH_TWO"})
        {
            const std::string line = std::string("Local store: achievement \"") + name + "\" unlocked";
            EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                                    [&line](const CLogCapture::SLine& l) { return l.m_sText == line; }),
                      1)
                << log.Text();
        }
    }
    Api().Stop();
    CScriptedStore next;
    Api().SetBackend(&next);
    CLogCapture log;
    Api().Start();
    EXPECT_TRUE(log.Contains("Local store: 2 achievements kept: \"ACH_ONE\", \"ACH_TWO\"")) << log.Text();
    EXPECT_TRUE(Api().SetStoreAchievement("ACH_ONE"_qs));
    EXPECT_FALSE(log.Contains("unlocked")) << log.Text();
    Api().Stop();
}

TEST_F(StoreConnectionTest, AStoreFileThatCannotBeWrittenIsNamed)
{
    Api().Start();
    ASSERT_TRUE(Api().IsSignedIn());
    qCAchievement achievement("ACH_FULL"_qs);
    m_Manager.Register(achievement);
    {
        // A full disk or a file-size limit refuses the write part-way.
        ScopedFileSizeLimit limit(2);
        ASSERT_TRUE(limit.IsSet());
        CLogCapture log;
        EXPECT_FALSE(achievement.Unlock());
        EXPECT_TRUE(log.Contains({m_Store.GetFilePath(), "cannot be written", "File too large"}, qSLogLevel::Error))
            << log.Text();
    }
    // The unlock is kept and written by the next store.
    qCAchievement next("ACH_NEXT"_qs);
    m_Manager.Register(next);
    CLogCapture log;
    EXPECT_TRUE(next.Unlock());
    EXPECT_FALSE(log.Contains("cannot be written")) << log.Text();
    std::ifstream in(m_Store.GetFilePath());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ACH_FULL"), std::string::npos) << text;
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

namespace
{
// Whether bytes hold a run of 64 or more hexadecimal digits with letters and digits mixed (the form
// of a client secret; tables of decimal digit pairs are not one), or, when decimalRuns is set, a
// run of exactly 17 decimal digits (the form of a client identifier).
// Kept out of the sanitizers and optimised: the program is large.
[[gnu::optimize("O2"), gnu::no_sanitize("address", "undefined")]] bool HoldsCredentialText(const std::string& bytes,
                                                                                           bool decimalRuns)
{
    u32 hex = 0, decimal = 0;
    bool letter = false, digit = false;
    const char* data = bytes.data();
    const size_t size = bytes.size();
    for (size_t i = 0; i <= size; ++i)
    {
        const char c = i < size ? data[i] : '\0';
        const bool isDigit = c >= '0' && c <= '9';
        const bool isLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (isDigit || isLetter)
        {
            ++hex;
            letter |= isLetter;
            digit |= isDigit;
            if (hex >= 64 && letter && digit)
                return true;
        }
        else
        {
            hex = 0;
            letter = digit = false;
        }
        if (isDigit)
        {
            ++decimal;
            continue;
        }
        // Exactly 17 digits, not part of a decimal fraction.
        if (decimalRuns && decimal == 17 && c != '.' && (i == 17 || data[i - 18] != '.'))
            return true;
        decimal = 0;
    }
    return false;
}

std::string ReadWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}
} // namespace

TEST(StoreConnection, NoCredentialTextInTheSourcesOrTheProgram)
{
    EXPECT_TRUE(HoldsCredentialText("x0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdefx", false));
    EXPECT_FALSE(HoldsCredentialText("00010203040506070809101112131415161718192021222324252627282930313233", false));
    EXPECT_TRUE(HoldsCredentialText("id = \"12345678901234567\";", true));
    EXPECT_FALSE(HoldsCredentialText("1.23456789012345678 and 123456789012345678", true));

    // The test program lives in <build>/tests; the program in <build>, the sources above the build.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path build = exe.parent_path().parent_path();
    std::filesystem::path sources;
    for (std::filesystem::path p = build; !p.empty() && p != p.parent_path(); p = p.parent_path())
    {
        if (std::filesystem::exists(p / "src/game_framework/StoreConnection.cpp"))
        {
            sources = p / "src";
            break;
        }
    }
    if (sources.empty())
        GTEST_SKIP() << "no source tree above " << build;
    u32 scanned = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sources))
        if (entry.is_regular_file())
        {
            ++scanned;
            EXPECT_FALSE(HoldsCredentialText(ReadWhole(entry.path()), true)) << entry.path();
        }
    EXPECT_GT(scanned, 100u);
    const std::filesystem::path program = build / "qTiklinsGameDovel";
    if (std::filesystem::exists(program))
    {
        EXPECT_FALSE(HoldsCredentialText(ReadWhole(program), false)) << program;
    }
}

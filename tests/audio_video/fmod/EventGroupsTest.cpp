// Event groups: the list loads only with a loaded bank set and a named group; the preload object
// loads on its first request, unloads at its last release, game stop and saved counts included;
// the bank-set cooker takes its banks from the platform's folder, copies what is missing or old
// and tells a set up to date by the same rules.
#include "audio_video/fmod/EventGroups.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/files/File.h"
#include "resources/ResourceDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace EventGroupsTest
{
TEST_F(EventBankFixture, TheListLoadsOnlyWithALoadedSetAndANamedGroup)
{
    qCFModEventGroupsList list;
    list.AddGroup(""_qs);
    EXPECT_TRUE(list.RequestLoad()); // no set: only the request
    EXPECT_TRUE(list.IsLoadRequested());
    EXPECT_FALSE(list.AreGroupsLoaded());
    list.m_rProject.GetPointer() = &m_oProject;
    m_oProject.m_uLoaded = 1;
    list.RequestLoad();
    EXPECT_FALSE(list.AreGroupsLoaded()); // no named group
    list.AddGroup("Music"_qs);
    list.RequestLoad();
    EXPECT_TRUE(list.AreGroupsLoaded());

    // A copy keeps flags and names, its groups owned by the copy.
    qCFModEventGroupsList copy(list);
    EXPECT_TRUE(copy.AreGroupsLoaded());
    ASSERT_EQ(copy.m_vGroups.GetCount(), 2u);
    EXPECT_EQ(copy.m_vGroups[1].m_pOwner, &copy);
    list.RequestUnload();
    EXPECT_FALSE(list.AreGroupsLoaded());
    EXPECT_FALSE(list.IsLoadRequested());
    list.m_rProject.GetPointer() = nullptr;
    copy.m_rProject.GetPointer() = nullptr;

    qCFModEventGroupsList stored;
    stored.m_rProject.Set("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
    stored.AddGroup("Ambience"_qs);
    qCFModEventGroupsList read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(stored)));
    EXPECT_EQ(read.m_rProject.GetName(), "Bank\\Tiklins.bankset"_qs);
    ASSERT_EQ(read.m_vGroups.GetCount(), 1u);
    EXPECT_EQ(read.m_vGroups[0].m_sName, "Ambience"_qs);
    EXPECT_EQ(read.m_vGroups[0].m_pOwner, &read);
}

TEST_F(EventBankFixture, ThePreloadObjectLoadsOnItsFirstRequestAndUnloadsAtItsLast)
{
    qCFModEventGroupsPreloadGo go;
    go.m_oGroups.AddGroup("Music"_qs);
    go.m_oGroups.m_rProject.GetPointer() = &m_oProject;
    m_oProject.m_uLoaded = 1;
    go.Sc_RequestSyncUnloadData(); // nothing to release
    EXPECT_EQ(go.GetLoadRequestCount(), 0u);
    go.Sc_RequestSyncLoadData();
    go.Sc_RequestSyncLoadData();
    go.Sc_RequestSyncUnloadData();
    EXPECT_EQ(go.GetLoadRequestCount(), 1u);
    EXPECT_TRUE(go.m_oGroups.AreGroupsLoaded());
    go.Sc_RequestSyncUnloadData();
    EXPECT_FALSE(go.m_oGroups.AreGroupsLoaded());

    // Load on start and a script load: game stop unloads once and leaves 0.
    go.m_bLoadOnStart = true;
    go.OnGameStart();
    go.Sc_RequestSyncLoadData();
    EXPECT_EQ(go.GetLoadRequestCount(), 2u);
    go.OnGameStop();
    EXPECT_EQ(go.GetLoadRequestCount(), 0u);
    EXPECT_FALSE(go.m_oGroups.AreGroupsLoaded());

    // Saved counts: loading or unloading once as the two counts differ in being 0.
    struct SCase
    {
        u32 m_uBefore, m_uSaved;
        bool m_bLoaded;
    };
    for (const SCase c : {SCase{0, 3, true}, SCase{2, 0, false}, SCase{1, 4, true}, SCase{0, 0, false}})
    {
        SCOPED_TRACE(std::to_string(c.m_uBefore) + "->" + std::to_string(c.m_uSaved));
        while (go.GetLoadRequestCount() > 0)
            go.Sc_RequestSyncUnloadData();
        for (u32 i = 0; i < c.m_uBefore; ++i)
            go.Sc_RequestSyncLoadData();
        qCFModEventPreloadGoState state;
        state.m_uLoadRequestsCount = c.m_uSaved;
        qCFModEventPreloadGoState read;
        ASSERT_TRUE(LoadFromText(read, SaveAsText(state)));
        go.LoadState(&read);
        EXPECT_EQ(go.GetLoadRequestCount(), c.m_uSaved);
        EXPECT_EQ(go.m_oGroups.AreGroupsLoaded(), c.m_bLoaded);
        qCFModEventPreloadGoState saved;
        go.SaveState(&saved);
        EXPECT_EQ(saved.m_uLoadRequestsCount, c.m_uSaved);
    }
    go.m_oGroups.m_rProject.GetPointer() = nullptr;
}

class BankCookFixture : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        m_sRoot = GetResourceRoot();
        SetResourceRoots(qCTStringRef<>((EnginePath(m_sFolder) + "\\").c_str()));
    }
    void TearDown() override
    {
        SetResourceRoots(m_sRoot);
        AudioFolderTest::TearDown();
    }
    static qCTString<> Path(const std::string& enginePath) { return qCTString<>(qCTStringRef<>(enginePath.c_str())); }
    std::string Read(const std::string& name) const
    {
        qCTString<qChar> text;
        ReadTextFile(qCFilePath(Path(EnginePath(m_sFolder + "/" + name))), text);
        return text.CStr();
    }

    qCTString<> m_sRoot;
};

TEST_F(BankCookFixture, BanksComeFromThePlatformsFolderElseTheDefaultsElseBesideTheSet)
{
    const qCTString<> set = Path(EnginePath(m_sFolder + "/Audio/Game.bankset"));
    const std::string beside = EnginePath(m_sFolder + "/Audio/");
    EXPECT_EQ(std::string(qCFModEventCooker::GetBanksFolder(set, "PC"_qs).CStr()), beside); // no ini
    Make("qCookingPlatforms.ini", "[Default]\r\nFModBanksDir=Desktop\r\n[Console]\r\nFModBanksDir=..\\Console\r\n");
    EXPECT_EQ(std::string(qCFModEventCooker::GetBanksFolder(set, "PC"_qs).CStr()), beside + "Desktop\\");
    EXPECT_EQ(std::string(qCFModEventCooker::GetBanksFolder(set, "Console"_qs).CStr()), beside + "..\\Console\\");
    Make("qCookingPlatforms.ini", "[Console]\r\nFModBanksDir=Console\r\n");
    EXPECT_EQ(std::string(qCFModEventCooker::GetBanksFolder(set, "PC"_qs).CStr()), beside);
}

TEST_F(BankCookFixture, TheCookCopiesWhatIsMissingOrOldAndTheSameRulesTellItUpToDate)
{
    Make("qCookingPlatforms.ini", "[Default]\r\nFModBanksDir=Desktop\r\n");
    const qCTString<> set = Path(Make("Audio/Game.bankset", "[BANKSET]\r\nLOCSYMBOL=_EN_\r\n; banks\r\n\r\nB=Master.bank\r\nB=Sub/../Voice_[LOC].bank\r\n"));
    Make("Audio/Desktop/Master.bank", "master");
    Make("Audio/Desktop/Voice_[LOC].bank", "voice");
    const qCTString<> cooked = Path(EnginePath(m_sFolder + "/_Cooking/Audio/Game.bankset"));
    EXPECT_FALSE(qCFModEventCooker::IsBankSetUpToDate(set, cooked, "PC"_qs, 0));
    ASSERT_TRUE(qCFModEventCooker::CookBankSet(set, cooked, "PC"_qs, 0));
    EXPECT_EQ(Read("_Cooking/Audio/Master.bank"), "master");
    EXPECT_EQ(Read("_Cooking/Audio/Voice_[LOC].bank"), "voice"); // the name as written
    EXPECT_EQ(Read("_Cooking/Audio/Game.bankset"), Read("Audio/Game.bankset"));
    EXPECT_TRUE(qCFModEventCooker::IsBankSetUpToDate(set, cooked, "PC"_qs, 0));

    // A newer source bank, or a cooked one older than the reference time, is copied again.
    Make("Audio/Desktop/Master.bank", "master 2");
    EXPECT_FALSE(qCFModEventCooker::IsBankSetUpToDate(set, cooked, "PC"_qs, 0));
    ASSERT_TRUE(qCFModEventCooker::CookBankSet(set, cooked, "PC"_qs, 0));
    EXPECT_EQ(Read("_Cooking/Audio/Master.bank"), "master 2");
    // (File times are the later of change and modification: the reference is a file made now.)
    i64 now = 0;
    ASSERT_TRUE(GetCookFileTime(Path(Make("Audio/Reference", "")), now));
    EXPECT_FALSE(qCFModEventCooker::IsBankSetUpToDate(set, cooked, "PC"_qs, now));
    // A read-only cooked bank is replaced.
    std::filesystem::permissions(m_sFolder + "/_Cooking/Audio/Voice_[LOC].bank", std::filesystem::perms::owner_read);
    ASSERT_TRUE(qCFModEventCooker::CookBankSet(set, cooked, "PC"_qs, now));
    EXPECT_TRUE(qCFModEventCooker::IsBankSetUpToDate(set, cooked, "PC"_qs, now));

    // A line of another kind: never up to date and no cook; a missing bank fails the cook, and so
    // does one whose cooked copy would land outside _Cooking (here on its own source).
    Make("Master.bank", "outside");
    struct SCase
    {
        const char* m_pSet;
        const char* m_pWhy;
    };
    for (const SCase c : {SCase{"[BANKSET]\r\nX=1\r\n", "another kind of line"}, SCase{"B=Master.bank\r\n", "no header"},
                          SCase{"[BANKSET]\r\nB=Gone.bank\r\n", "a missing bank"},
                          SCase{"[BANKSET]\r\nB=..\\..\\Master.bank\r\n", "a bank leaving the cooked tree"}})
    {
        SCOPED_TRACE(c.m_pWhy);
        const qCTString<> bad = Path(Make("Audio/Bad.bankset", c.m_pSet));
        const qCTString<> badCooked = Path(EnginePath(m_sFolder + "/_Cooking/Audio/Bad.bankset"));
        EXPECT_FALSE(qCFModEventCooker::CookBankSet(bad, badCooked, "PC"_qs, 0));
        EXPECT_FALSE(qCFModEventCooker::IsBankSetUpToDate(bad, badCooked, "PC"_qs, 0));
    }
    EXPECT_EQ(Read("Master.bank"), "outside");
    EXPECT_FALSE(qCFModEventCooker::CookBankSet(Path(EnginePath(m_sFolder + "/Audio/None.bankset")), cooked, "PC"_qs, 0));
}
// A job's reference time is the newest of its import settings files: a settings file changed after
// the cook makes the cooked set old.
TEST_F(BankCookFixture, AJobIsOldOnceAnImportSettingsFileIsNewerThanItsCookedSet)
{
    qSResourceDbEntry entry;
    entry.m_sFullPath = Path(Make("Audio/Game.bankset", "[BANKSET]\r\nB=Master.bank\r\n"));
    Make("Audio/Master.bank", "master");
    qCIniFileList settings;
    qSCookJob job;
    job.m_pEntry = &entry;
    job.m_sOutputPath = Path(EnginePath(m_sFolder + "/_Cooking/Audio/Game.bankset"));
    job.m_pImportSettings = &settings;
    qCFModEventCooker cooker;
    ASSERT_TRUE(cooker.Cook(job));
    EXPECT_TRUE(cooker.IsJobUpToDate(job));
    qCIniFile ini;
    ASSERT_TRUE(ini.Open(Path(Make("Audio/qImport.ini", "[Default]\r\n"))));
    settings.m_Files.Append(ini);
    EXPECT_FALSE(cooker.IsJobUpToDate(job));
    ASSERT_TRUE(cooker.Cook(job));
    EXPECT_TRUE(cooker.IsJobUpToDate(job));
}
} // namespace EventGroupsTest

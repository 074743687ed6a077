/*
 * Drives the local achievement store from its text parser up to whole runs against a file in a
 * temporary folder. A store is set up with Init, which loads the file, then SignIn, whose outcome
 * arrives only in ProcessData; after that, unlocks are changed in memory and written by
 * StoreStatsAndAchievements. The tests follow what each load result (missing, loaded, damaged,
 * unreadable) means for the file on disk: a damaged one is moved aside and replaced, an unreadable
 * one is left alone and makes the store read-only. Errors are read back with GetError after the
 * call they belong to.
 */
#include "platform/LocalStore.h"

#include "EnvironmentTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Appends one letter per callback, so a single string comparison checks which events came, how
// often and in which order: "SL" is a sign-in followed by its loss.
class CCountingListener : public qIStoreAuthListener
{
public:
    void OnSignInSucceeded() override { m_sEvents += 'S'; }
    void OnSignInFailed() override { m_sEvents += 'F'; }
    void OnSignInLost() override { m_sEvents += 'L'; }
    std::string m_sEvents;
};

// Gives each test a folder of its own, so a file or a set-aside copy left by one test cannot
// change the load result of another.
class LocalStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qLocalStoreXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw for a failed removal, so cleaning up
        // cannot fail a test that passed.
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }
    std::string FilePath() const { return m_sFolder + "/achievements.ob"; }
    void WriteFile(const std::string& text) const { std::ofstream(FilePath(), std::ios::binary) << text; }
    std::string ReadFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Both calls are needed: SignIn alone leaves the store signed out, and SetAchievement then
    // gives StoreError_UnauthorizedAccess.
    static void SignIn(qCLocalStore& store)
    {
        store.SignIn();
        store.ProcessData();
    }

    std::string m_sFolder;
};

TEST(LocalStoreText, ParsesAndRefuses)
{
    struct SCase
    {
        const char* m_pText;
        bool m_bOk;
        size_t m_uCount;
    };
    // A refused text must leave no entries, not even those read before the bad line: the last case
    // has a good first line and still counts 0. The time limit is tested at 4294967296, which is
    // 2^32, one more than a u32 holds.
    const SCase cases[] = {
        {"QLOCALSTORE 1\n", true, 0},
        {"QLOCALSTORE 1\nA 17 ACH_ONE\nA 0 two words\n", true, 2},
        {"", false, 0},
        {"QLOCALSTORE 2\n", false, 0},
        {"QLOCALSTORE 1", false, 0},                   // no line end
        {"QLOCALSTORE 1\nA 1 X", false, 0},            // last line cut
        {"QLOCALSTORE 1\nB 1 X\n", false, 0},          // unknown entry
        {"QLOCALSTORE 1\nA X\n", false, 0},            // no time
        {"QLOCALSTORE 1\nA 4294967296 X\n", false, 0}, // time beyond u32
        {"QLOCALSTORE 1\nA 1 \n", false, 0},           // empty name
        {"QLOCALSTORE 1\nA 1 a\tb\n", false, 0},       // control character
        {"QLOCALSTORE 1\nA 1 X\nA 2 X\n", false, 0},   // listed twice
    };
    for (const SCase& c : cases)
    {
        std::vector<qSLocalStoreEntry> entries;
        std::string problem;
        const std::string text = c.m_pText;
        EXPECT_EQ(ParseLocalStoreText(text.data(), text.size(), entries, problem), c.m_bOk) << c.m_pText;
        EXPECT_EQ(entries.size(), c.m_uCount) << c.m_pText;
        // The problem text is filled exactly when parsing fails, so callers can show it without a
        // further check.
        EXPECT_EQ(problem.empty(), c.m_bOk) << c.m_pText;
    }
    // A name of 256 characters is too long, even though its line is otherwise well formed.
    const std::string longName = "QLOCALSTORE 1\nA 1 " + std::string(256, 'n') + "\n";
    std::vector<qSLocalStoreEntry> entries;
    std::string problem;
    EXPECT_FALSE(ParseLocalStoreText(longName.data(), longName.size(), entries, problem));
}

TEST(LocalStoreText, LanguageFromLocale)
{
    // The country matters where one language code has two results: pt_BR and pt_PT differ, as do
    // zh_CN and zh_TW. An encoding suffix and upper case make no difference, and a locale without
    // a known language gives an empty string, not a default.
    const char* const cases[][2] = {
        {"fr_FR.UTF-8", "french"}, {"pt_BR", "brazilian"}, {"pt_PT.UTF-8", "portuguese"}, {"zh_CN", "schinese"},
        {"zh_TW.UTF-8", "tchinese"}, {"ko_KR", "koreana"}, {"de", "german"}, {"FR", "french"},
        {"nb_NO", "norwegian"}, {"C", ""}, {"", ""}, {"xx_YY", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreLanguageFromLocale(c[0]), c[1]) << c[0];
    EXPECT_EQ(StoreLanguageFromLocale(nullptr), "");
}

TEST_F(LocalStoreTest, SignInOutcomesArriveAtProcessData)
{
    struct SCase
    {
        qCLocalStore::ESignIn m_eOutcome;
        const char* m_pEvents;
        bool m_bSignedIn;
    };
    const SCase cases[] = {
        {qCLocalStore::ESignIn::Succeed, "S", true},
        {qCLocalStore::ESignIn::Fail, "F", false},
        {qCLocalStore::ESignIn::Lose, "SL", false},
    };
    for (const SCase& c : cases)
    {
        qCLocalStore store;
        CCountingListener listener;
        store.SetSignInOutcome(c.m_eOutcome);
        store.Init("", "", "");
        store.RegisterAuthListener(&listener);
        store.SignIn();
        // SignIn only queues the outcome. No state may change before ProcessData, so listeners are
        // called at a point the caller chooses.
        EXPECT_FALSE(store.IsSignedIn());
        store.ProcessData();
        // Losing the sign-in needs more than the success event, so ProcessData runs several times.
        // The extra rounds also show that "S" and "F" are reported once and not again.
        store.ProcessData();
        store.ProcessData();
        EXPECT_EQ(listener.m_sEvents, c.m_pEvents);
        EXPECT_EQ(store.IsSignedIn(), c.m_bSignedIn);
    }
}

TEST_F(LocalStoreTest, UnlocksAreKeptAcrossRuns)
{
    {
        // The inner scope is the first run: its store is shut down and destroyed before the second
        // one loads the same folder, so what the second sees can only come from the file.
        qCLocalStore store;
        store.Init("", "", m_sFolder.c_str());
        EXPECT_EQ(store.GetLoadResult(), qCLocalStore::ELoad::Missing);
        store.SetAchievement("ACH_A");
        EXPECT_EQ(store.GetError(), StoreError_UnauthorizedAccess); // not signed in yet
        SignIn(store);
        store.SetAchievement("ACH_A");
        store.SetAchievement("ACH_B");
        // Set and cleared before the write, ACH_B must not reach the file as an unlock.
        store.ClearAchievement("ACH_B");
        store.StoreStatsAndAchievements();
        EXPECT_EQ(store.GetError(), kStoreNoError);
        store.Shutdown();
    }
    qCLocalStore store;
    store.Init("", "", m_sFolder.c_str());
    EXPECT_EQ(store.GetLoadResult(), qCLocalStore::ELoad::Loaded);
    SignIn(store);
    bool unlocked = false;
    u32 time = 0;
    store.GetAchievement("ACH_A", unlocked, time);
    EXPECT_TRUE(unlocked);
    EXPECT_GT(time, 0u);
    // Asking for an achievement that is not unlocked is an ordinary answer, false, and leaves no
    // error behind.
    store.GetAchievement("ACH_B", unlocked, time);
    EXPECT_FALSE(unlocked);
    EXPECT_EQ(store.GetError(), kStoreNoError);
}

TEST_F(LocalStoreTest, DamagedFileIsSetAsideAndStoreStartsEmpty)
{
    const std::string damaged = "QLOCALSTORE 1\nA 12 ACH_A\ngarbage\n";
    WriteFile(damaged);
    qCLocalStore store;
    store.Init("", "", m_sFolder.c_str());
    EXPECT_EQ(store.GetLoadResult(), qCLocalStore::ELoad::Damaged);
    EXPECT_NE(store.GetLoadProblem().find("line 3"), std::string::npos);
    EXPECT_TRUE(store.GetEntries().empty());
    EXPECT_EQ(ReadFile(FilePath() + ".bad"), damaged);
    EXPECT_NE(::access(FilePath().c_str(), F_OK), 0);

    // A new store writes a fresh file, leaving the set-aside copy alone.
    SignIn(store);
    store.SetAchievement("ACH_B");
    store.StoreStatsAndAchievements();
    // rfind with position 0 matches only at the start of the text, so this checks that the file
    // begins with the header and an entry.
    EXPECT_EQ(ReadFile(FilePath()).rfind("QLOCALSTORE 1\nA ", 0), 0u);
    EXPECT_EQ(ReadFile(FilePath() + ".bad"), damaged);
}

TEST_F(LocalStoreTest, ErrorsAndInjectedFailures)
{
    qCLocalStore store;
    store.Init("", "", m_sFolder.c_str());
    SignIn(store);
    store.SetAchievement("");
    EXPECT_EQ(store.GetError(), StoreError_InvalidArgument);
    store.SetAchievement("bad\nname");
    EXPECT_EQ(store.GetError(), StoreError_InvalidArgument);
    // The injected error is used up by one call: the first SetAchievement fails with it and the
    // same call then succeeds.
    store.FailNextCalls(StoreError_RuntimeError, 1);
    store.SetAchievement("ACH_A");
    EXPECT_EQ(store.GetError(), StoreError_RuntimeError);
    store.SetAchievement("ACH_A");
    EXPECT_EQ(store.GetError(), kStoreNoError);

    // A store that cannot write reports it and tries again next time.
    ASSERT_EQ(::chmod(m_sFolder.c_str(), 0500), 0);
    // Without write permission on the folder no file can be created in it. Root ignores the
    // permission bits, so the retry below is tested only if the write was really refused.
    store.StoreStatsAndAchievements();
    const bool refused = store.GetError() == StoreError_RuntimeError; // root may write anyway
    // Write permission has to come back before the retry, and also for TearDown, which could not
    // delete the folder's content without it.
    ASSERT_EQ(::chmod(m_sFolder.c_str(), 0700), 0);
    if (refused)
    {
        // No achievement is set in between: the failed write must have left the store with its
        // changes still pending, or this call would have nothing to write.
        store.StoreStatsAndAchievements();
        EXPECT_EQ(store.GetError(), kStoreNoError);
    }
    EXPECT_NE(ReadFile(FilePath()).find("ACH_A"), std::string::npos);
}

TEST_F(LocalStoreTest, LanguageOverrideLocaleAndDefault)
{
    qCLocalStore store;
    char buffer[64];
    {
        // LC_ALL and LC_MESSAGES outrank LANG in the POSIX order, so they are cleared for LANG to
        // decide.
        ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "pt_BR.UTF-8");
        store.GetCurrentGameLanguage(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, "brazilian");
        store.SetLanguageOverride("FR");
        store.GetCurrentGameLanguage(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, "french");
        // An empty override hands the choice back to the locale; otherwise the next block would
        // still read "french".
        store.SetLanguageOverride("");
    }
    {
        ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", nullptr);
        store.GetCurrentGameLanguage(buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, "english");
        // Four bytes hold three letters and the terminator, so "english" is cut to "eng" and the
        // buffer still ends in a null.
        char small[4];
        store.GetCurrentGameLanguage(small, sizeof(small));
        EXPECT_STREQ(small, "eng");
    }
}

TEST_F(LocalStoreTest, RichPresenceIsKeptAndCredentialsAreNot)
{
    qCLocalStore store;
    const char secret[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
    store.Init("12345678901234567", secret, m_sFolder.c_str());
    SignIn(store);
    store.SetRichPresence("status", "In the menu");
    EXPECT_EQ(store.GetRichPresence("status"), "In the menu");
    store.SetAchievement("ACH_A");
    store.StoreStatsAndAchievements();
    EXPECT_EQ(ReadFile(FilePath()).find(secret), std::string::npos);
    EXPECT_EQ(ReadFile(FilePath()).find("12345678901234567"), std::string::npos);
}
} // namespace

TEST_F(LocalStoreTest, EveryDamagedFileKeepsItsOwnSetAsideCopy)
{
    // Every round uses a new store, so the next free suffix has to be found from the files already
    // in the folder: .bad, then .bad.2, then .bad.3. Reusing .bad would overwrite the first copy.
    for (const std::string damaged : {"first damage\n", "second damage\n", "third damage\n"})
    {
        WriteFile(damaged);
        qCLocalStore store;
        store.Init("", "", m_sFolder.c_str());
        EXPECT_EQ(store.GetLoadResult(), qCLocalStore::ELoad::Damaged);
        EXPECT_EQ(ReadFile(store.GetSetAsidePath()), damaged);
        EXPECT_FALSE(store.IsReadOnly()) << "a fresh file may be written once the old one is safe";
    }
    EXPECT_EQ(ReadFile(FilePath() + ".bad"), "first damage\n");
    EXPECT_EQ(ReadFile(FilePath() + ".bad.2"), "second damage\n");
    EXPECT_EQ(ReadFile(FilePath() + ".bad.3"), "third damage\n");
}

// A file the store cannot open (not a regular file; for another user, one without read
// permission) is not damaged: it stays where it is, untouched by this run.
TEST_F(LocalStoreTest, AFileThatCannotBeOpenedIsNeitherMovedNorWritten)
{
    ASSERT_EQ(::mkfifo(FilePath().c_str(), 0600), 0);
    qCLocalStore store;
    store.Init("", "", m_sFolder.c_str()); // would wait for a writer for ever without the check
    EXPECT_EQ(store.GetLoadResult(), qCLocalStore::ELoad::Unreadable);
    EXPECT_EQ(store.GetLoadProblem(), "not a regular file");
    EXPECT_TRUE(store.IsReadOnly());
    SignIn(store);
    store.SetAchievement("ACH_A");
    store.StoreStatsAndAchievements();
    // Writing in read-only mode is skipped without an error, so the game runs on as usual with its
    // unlocks only in memory.
    EXPECT_EQ(store.GetError(), kStoreNoError);
    struct stat st;
    // lstat looks at the entry itself, to show that the pipe was not replaced by a regular file.
    ASSERT_EQ(::lstat(FilePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_NE(::access((FilePath() + ".bad").c_str(), F_OK), 0);

    ::unlink(FilePath().c_str());
    // A folder in the file's place is the second kind of entry that is not a regular file, and it
    // must not be renamed either.
    ASSERT_EQ(::mkdir(FilePath().c_str(), 0700), 0);
    qCLocalStore folder;
    folder.Init("", "", m_sFolder.c_str());
    EXPECT_EQ(folder.GetLoadResult(), qCLocalStore::ELoad::Unreadable);
    EXPECT_NE(::access((FilePath() + ".bad").c_str(), F_OK), 0);
}

TEST_F(LocalStoreTest, WritesCanBeRefusedForAnotherInstance)
{
    qCLocalStore store;
    // Refusing comes before Init here, and Init must not reset it. The folder is empty, so the
    // check at the end finds a file only if the store wrote one.
    store.RefuseWrites(true);
    store.Init("", "", m_sFolder.c_str());
    EXPECT_TRUE(store.IsReadOnly());
    SignIn(store);
    store.SetAchievement("ACH_A");
    store.StoreStatsAndAchievements();
    EXPECT_NE(::access(FilePath().c_str(), F_OK), 0);
}

// A store file of the largest size read, ninety thousand names: the duplicate check must not
// be quadratic (it took over half a minute, and many under the sanitizers).
TEST_F(LocalStoreTest, ALargeFileIsCheckedForDuplicatesInLinearTime)
{
    std::string text = "QLOCALSTORE 1\n";
    u32 count = 0;
    // Stopping 64 bytes below 1 MiB leaves room: the last line can pass the limit by at most 11
    // bytes ("A 1 N" with five digits and a line end), and the duplicate added later takes 7.
    for (; text.size() < (1u << 20) - 64; ++count)
        text += "A 1 N" + std::to_string(count) + "\n";
    std::vector<qSLocalStoreEntry> entries;
    std::string problem;
    ASSERT_TRUE(ParseLocalStoreText(text.data(), text.size(), entries, problem)) << problem;
    EXPECT_EQ(entries.size(), count);
    EXPECT_GT(count, 80000u);
    // N7 is in the list already with time 1. The other time does not make it a different entry,
    // since names alone are compared.
    text += "A 2 N7\n";
    EXPECT_FALSE(ParseLocalStoreText(text.data(), text.size(), entries, problem));
    EXPECT_NE(problem.find("name listed twice"), std::string::npos) << problem;
}

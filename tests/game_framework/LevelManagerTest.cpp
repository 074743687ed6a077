/*
 * Checks which levels a scene holds after levels are loaded, unloaded, acquired, streamed in or
 * requested as master level. The tests write small level files that link to each other, build the
 * database with Open, and then drive the scene's level manager. Each record counts its holds in
 * three ways: direct, as a neighbour and as a sub-level. After each step the tests compare one
 * string with these counts and the number of levels in the scene, so a hold that is lost or left
 * over shows up at once.
 */
#include "game_framework/LevelManager.h"

#include "LevelTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class LevelManagerTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        m_pScene = std::make_unique<qCGameScene>();
    }
    // The scene goes first, while the resources its levels came from are still loaded; the base
    // class unloads them afterwards.
    void TearDown() override
    {
        m_pScene.reset();
        LevelFolderTest::TearDown();
    }
    qCLevelManager& Manager() { return m_pScene->GetLevelManager(); }
    bool Load(const char* name) { return Manager().LoadLevel(LevelPath(name), nullptr, false); }
    void Unload(const char* name) { Manager().UnloadLevel(LevelPath(name)); }

    // "name:direct/neighbours/sub-levels" of every record, by name, with whether its level is in
    // the scene and active ("+a", "+", "-").
    std::string State()
    {
        // The map sorts by name, so the result does not depend on the order in which the manager
        // keeps its records.
        std::map<std::string, std::string> records;
        for (qCLevelRecord* record : Manager().GetRecords())
        {
            const qCGameLevel& level = record->m_oLevel;
            records[record->m_oPath.m_sName.CStr()] =
                std::to_string(record->m_iDirect) + "/" + std::to_string(record->m_iNeighbours) + "/" +
                std::to_string(record->m_iSubLevels) +
                (level.GetScene() == m_pScene.get() ? (level.IsActive() ? "+a" : "+") : "-");
        }
        std::string out;
        for (const auto& [name, state] : records)
            out += name + ":" + state + " ";
        // Levels are counted from the scene itself and not from the records, so a level that stays
        // in the scene without a record still changes the string.
        u32 levels = 0;
        for (qCGameLevel* level : m_pScene->GetLevels())
        {
            (void)level;
            ++levels;
        }
        return out + "scene=" + std::to_string(levels);
    }

    std::unique_ptr<qCGameScene> m_pScene;
};
} // namespace

TEST_F(LevelManagerTest, SubLevelsAndNeighboursLoadAndLeaveWithTheirLevel)
{
    WriteLevel("Root", {Link("Sub")}, {Link("Next")});
    WriteLevel("Sub", {Link("Deep")});
    WriteLevel("Next", {Link("NextSub")}, {Link("Far")}); // a neighbour's neighbours are not followed
    WriteLevel("Deep");
    WriteLevel("NextSub");
    WriteLevel("Far");
    Open();
    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(Manager().LoadLevel(LevelPath("Root"), &record, false));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_oPath, LevelPath("Root"));
    EXPECT_EQ(State(), "Deep:0/0/1+ Next:0/1/0+ NextSub:0/0/1+ Root:1/0/0+a Sub:0/0/1+ scene=5");
    // Both levels have a sub-level count of 1, but only Sub hangs under the directly loaded Root.
    // NextSub is reached through a neighbour, and its flagged count stays 0.
    EXPECT_EQ(Manager().FindRecord(LevelPath("Sub"))->m_iFlaggedSubLevels, 1);
    EXPECT_EQ(Manager().FindRecord(LevelPath("NextSub"))->m_iFlaggedSubLevels, 0);
    // Only the requested path is listed, not the four levels that came with it.
    ASSERT_EQ(Manager().GetLoadedPaths().GetCount(), 1u);

    Unload("Root");
    EXPECT_EQ(State(), "scene=0");
    EXPECT_TRUE(Manager().GetLoadedPaths().IsEmpty());
    Unload("Root"); // not loaded: nothing happens
    Unload("Deep");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, SharedLevelsStayWhileAnythingHoldsThem)
{
    WriteLevel("A", {Link("S")});
    WriteLevel("B", {Link("S")}, {Link("A")});
    WriteLevel("S");
    Open();
    ASSERT_TRUE(Load("A"));
    ASSERT_TRUE(Load("B"));
    // S is held three times: by A as loaded directly, by B, and by A again as B's neighbour.
    // Unloading A takes back only the first of these, which leaves 2.
    EXPECT_EQ(State(), "A:1/1/0+a B:1/0/0+a S:0/0/3+ scene=3");
    Unload("A"); // still B's neighbour: stays, inactive
    EXPECT_EQ(State(), "A:0/1/0+ B:1/0/0+a S:0/0/2+ scene=3");
    // Unloading a level that is loaded only as a neighbour takes nothing away.
    Unload("A");
    EXPECT_EQ(State(), "A:0/1/0+ B:1/0/0+a S:0/0/2+ scene=3");
    Unload("B");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, LinksAreFollowedWhenTheirFlagsMeetTheMask)
{
    WriteLevel("Root", {Link("One", 1), Link("Two", 2), Link("Zero", 0)});
    WriteLevel("One");
    WriteLevel("Two");
    WriteLevel("Zero");
    Open();
    ASSERT_TRUE(Load("Root"));
    // The default mask meets flags 1 and 2. Flags of 0 share no bit with it, so Zero stays out
    // without an error.
    EXPECT_EQ(State(), "One:0/0/1+ Root:1/0/0+a Two:0/0/1+ scene=3");
    // Root leaves before the mask changes, so the next load follows its links afresh: with mask 2,
    // flags 1 no longer match and One stays out.
    Unload("Root");
    Manager().SetLinkMask(2);
    ASSERT_TRUE(Load("Root"));
    EXPECT_EQ(State(), "Root:1/0/0+a Two:0/0/1+ scene=2");
    Unload("Root");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, AFailedRequestLeavesNothingOfItAndKeepsThePreviousSet)
{
    WriteLevel("Kept", {Link("Shared")});
    WriteLevel("Shared");
    WriteLevel("Bad", {Link("Shared"), Link("Missing")}, {Link("Near")});
    WriteLevel("BadNeighbour", {}, {Link("Shared"), Link("Missing")});
    WriteLevel("Near", {Link("NearSub")});
    WriteLevel("NearSub");
    WriteLevel("Later");
    Write("Root/Levels/Broken", "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\nu|(null)=x\n");
    Open();
    ASSERT_TRUE(Load("Kept"));
    const std::string before = State();
    for (const char* name : {"Bad", "BadNeighbour", "Missing", "Broken"})
    {
        SCOPED_TRACE(name);
        CLogCapture log;
        // The pointer starts as a junk value that is not null, so finding null afterwards proves
        // that the failed call cleared it. It is never dereferenced.
        qCLevelRecord* record = reinterpret_cast<qCLevelRecord*>(1);
        EXPECT_FALSE(Manager().LoadLevel(LevelPath(name), &record, false));
        EXPECT_EQ(record, nullptr);
        // Bad and BadNeighbour also link to Shared, which Kept already holds. An unchanged state
        // means that any hold taken on Shared before the failure was given back, leaving its count
        // at 1.
        EXPECT_EQ(State(), before);
        EXPECT_EQ(Manager().GetLoadedPaths().GetCount(), 1u);
        EXPECT_TRUE(log.Contains("Levels/", qSLogLevel::Error)) << log.Text();
    }
    // Force keeps what loads.
    Manager().SetForce(true);
    {
        CLogCapture log;
        EXPECT_TRUE(Load("Bad"));
    }
    // Missing gets no record, while the rest of Bad's links are kept. Shared now counts 2, one for
    // Kept and one for Bad.
    EXPECT_EQ(State(), "Bad:1/0/0+a Kept:1/0/0+a Near:0/1/0+ NearSub:0/0/1+ Shared:0/0/2+ scene=5");
    Unload("Bad");
    Manager().SetForce(false);
    // Unloading a level that was only partly loaded takes back just the holds it has, so Kept and
    // Shared end where they began.
    EXPECT_EQ(State(), before);

    // Mid-request: what loaded before the failure stays, the rest is not tried.
    qCLevelManager::Paths set;
    set.Append(LevelPath("Kept"));
    set.Append(LevelPath("Near"));
    set.Append(LevelPath("Missing"));
    set.Append(LevelPath("Later"));
    CLogCapture log;
    EXPECT_FALSE(Manager().SetRequestedLevels(set, false));
    // Near is now requested itself, so it is direct and active, unlike its earlier stay as a
    // neighbour. Later comes after Missing in the set and is absent.
    EXPECT_EQ(State(), "Kept:1/0/0+a Near:1/0/0+a NearSub:0/0/1+ Shared:0/0/1+ scene=4");
}

TEST_F(LevelManagerTest, SubLevelCyclesAreRefusedNamingTheCycle)
{
    WriteLevel("A", {Link("B")});
    WriteLevel("B", {Link("C")});
    WriteLevel("C", {Link("A")});
    WriteLevel("Self", {Link("Self")});
    WriteLevel("Hub", {Link("Spoke")});
    WriteLevel("Spoke", {}, {Link("Hub")}); // a sub-level whose neighbour is its parent is no cycle
    Open();
    for (const char* name : {"A", "Self"})
    {
        CLogCapture log;
        EXPECT_FALSE(Load(name));
        EXPECT_EQ(State(), "scene=0");
        // Both names share this check, so either chain will do. A chain starts at the requested
        // level and ends where it meets that level again.
        EXPECT_TRUE(log.Contains({"cycle", "Levels/A -> Levels/B -> Levels/C -> Levels/A"}, qSLogLevel::Error) ||
                    log.Contains({"cycle", "Levels/Self -> Levels/Self"}, qSLogLevel::Error))
            << log.Text();
    }
    ASSERT_TRUE(Load("Hub"));
    // Hub's neighbour count of 1 comes from its own sub-level Spoke.
    EXPECT_EQ(State(), "Hub:1/1/0+a Spoke:0/0/1+ scene=2");
    Unload("Hub");
    // Hub's last hold comes from a level that Hub itself keeps loaded. Unloading must release
    // Spoke and that hold with it, or the two would keep each other in the scene.
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, AcquireRecordCountsWithoutListingThePathAndGivesBackOnFailure)
{
    WriteLevel("Ui", {Link("UiSub", 1), Link("Missing", 2)});
    WriteLevel("UiSub");
    Open();
    // With mask 1 the link to Missing, flags 2, is not followed, so Ui loads although that level
    // does not exist.
    Manager().SetLinkMask(1);
    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(Manager().AcquireRecord(LevelPath("Ui"), &record));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(Manager().GetLoadedPaths().IsEmpty());
    EXPECT_EQ(State(), "Ui:1/0/0+a UiSub:0/0/1+ scene=2");
    qCLevelRecord* again = nullptr;
    ASSERT_TRUE(Manager().AcquireRecord(LevelPath("Ui"), &again));
    EXPECT_EQ(again, record);
    // A second acquire returns the same record but counts again all the way down, so UiSub rises
    // to 2 as well.
    EXPECT_EQ(State(), "Ui:2/0/0+a UiSub:0/0/2+ scene=2");

    // With the mask widened the second sub-level is wanted and missing: nothing is taken.
    Manager().SetLinkMask(3);
    {
        CLogCapture log;
        EXPECT_FALSE(Manager().AcquireRecord(LevelPath("Ui"), &again));
        EXPECT_EQ(again, nullptr);
    }
    // The mask 3 also meets flags 2, so Missing is now wanted and the call fails. The counts are
    // still 2, so the failed third acquire left no hold behind.
    EXPECT_EQ(State(), "Ui:2/0/0+a UiSub:0/0/2+ scene=2");
    // The mask returns to the value the two holds were taken with before they are released.
    Manager().SetLinkMask(1);
    Manager().ReleaseRecord(record);
    // One release is needed for each successful acquire. This one gives up the last hold, after
    // which the manager lists no record for Ui.
    Manager().ReleaseRecord(record);
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, EmptyLevelsAndLevelsFromStreamsJoinTheScene)
{
    WriteLevel("Sub");
    Open();
    qCLevelRecord* empty = Manager().CreateEmptyLevel();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_oLevel.GetScene(), m_pScene.get());
    EXPECT_TRUE(empty->m_oLevel.IsActive());

    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    identifier.UiSetShortId("Streamed"_qs);
    qCGameLevelLinks links;
    links.m_vSubLevels.Append(Link("Sub"));
    qCMemoryBinaryStream stream;
    // Mem exists only in this stream, while its sub-level Sub comes from the level folder. Loading
    // therefore has to follow links from the stream into the database.
    ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, true, &identifier, &links));
    qCLevelRecord* streamed = nullptr;
    ASSERT_TRUE(Manager().LoadLevelFromStream(LevelPath("Mem"), stream, &streamed));
    // The empty level has no name, so its entry starts with the colon. It counts as loaded
    // directly, just like the streamed one.
    EXPECT_EQ(State(), ":1/0/0+a Mem:1/0/0+a Sub:0/0/1+ scene=3");
    EXPECT_EQ(Manager().FindLevelByShortId("Streamed"_qs), &streamed->m_oLevel);
    qCTString<qChar> name;
    EXPECT_TRUE(Manager().GetLevelShortId(&streamed->m_oLevel, name));
    EXPECT_EQ(name, "Streamed"_qs);
    // The stream name comes from the path given at loading, the short id from the identifier
    // written into the stream.
    EXPECT_TRUE(Manager().GetLevelStreamName(&streamed->m_oLevel, name));
    EXPECT_EQ(name, "Mem"_qs);
    Manager().UnloadAll();
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(LevelManagerTest, MasterLevelRequestsChangeTheLevelSetAtTheNextUpdate)
{
    WriteLevel("First", {Link("Shared")});
    WriteLevel("Second", {Link("Shared")});
    WriteLevel("Shared");
    WriteLevel("Extra");
    Open();
    std::vector<std::string> changed;
    struct SRecorder
    {
        std::vector<std::string>* m_pLines;
        void OnChanged(const qSResourcePath* path) { m_pLines->push_back(path->m_sName.CStr()); }
    } recorder{&changed};
    // The listener keeps the recorder's address, so the recorder has to stay alive through every
    // Update that can report a change.
    m_pScene->GetMasterLevelChangedListeners().ConnectMember<&SRecorder::OnChanged>(&recorder);
    ASSERT_TRUE(Load("Extra")); // loaded beside the master level, kept across changes

    m_pScene->RequestMasterLevel(LevelPath("First"));
    // A request alone changes nothing; the set of levels is still the old one until Update runs.
    EXPECT_EQ(State(), "Extra:1/0/0+a scene=1");
    m_pScene->Update(qSTime());
    EXPECT_EQ(State(), "Extra:1/0/0+a First:1/0/0+a Shared:0/0/1+ scene=3");
    EXPECT_EQ(m_pScene->GetMasterLevel(), LevelPath("First"));
    EXPECT_TRUE(m_pScene->GetRequestedMasterLevel().IsEmpty());

    m_pScene->RequestMasterLevel(LevelPath("First"));
    m_pScene->Update(qSTime());
    // Asking for the current master level again leaves the counts as they are, with no second
    // hold, yet listeners are told once more. That is why "First" is recorded twice.
    EXPECT_EQ(State(), "Extra:1/0/0+a First:1/0/0+a Shared:0/0/1+ scene=3");

    m_pScene->RequestMasterLevel(LevelPath("Second"));
    m_pScene->Update(qSTime());
    // First leaves and Second takes its place. Shared belongs to both and ends with a count of 1,
    // while Extra, loaded apart from the master level, is untouched.
    EXPECT_EQ(State(), "Extra:1/0/0+a Second:1/0/0+a Shared:0/0/1+ scene=3");
    EXPECT_EQ(changed, (std::vector<std::string>{"First", "First", "Second"}));
    m_pScene->Update(qSTime()); // nothing requested
    EXPECT_EQ(changed.size(), 3u);
}

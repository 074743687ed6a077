/*
 * Tests a scene's set of levels, where each record counts why its level is loaded: requested
 * directly, as a neighbour, or as a sub-level of another. Loading follows the links whose flags
 * meet the mask and raises these counts; unloading lowers them along the same links, and a level
 * leaves the scene when nothing holds it. The tests write small level files, act on the set and
 * compare a text picture of all records and counts. Other paths into the set are covered too:
 * streams, reloads, acquired records and master level changes. The last test loads the built
 * sample data.
 */
#include "game_framework/SceneLevelSet.h"

#include "LevelTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/GameDetourFlagsTestSupport.h"
#include "app/Application.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
class SceneLevelSetTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        // Made only after the base has set up its folder.
        m_pScene = std::make_unique<qCGameScene>();
    }
    void TearDown() override
    {
        // The scene and its levels go first, while the folder they were loaded from still stands.
        m_pScene.reset();
        LevelFolderTest::TearDown();
    }
    qCSceneLevelSet& Manager() { return m_pScene->GetLevelSet(); }
    // A plain request that ignores the record; tests that need the record call LoadLevel
    // themselves.
    bool Load(const char* name) { return Manager().LoadLevel(LevelPath(name), nullptr, false); }
    void Unload(const char* name) { Manager().UnloadLevel(LevelPath(name)); }

    // "name:direct/neighbours/sub-levels" of every record, by name, with whether its level is in
    // the scene and active ("+a", "+", "-").
    std::string State()
    {
        // The map sorts by name, so the text does not depend on the order in which the set keeps
        // its records.
        std::map<std::string, std::string> records;
        for (qCLevelRecord* record : Manager().GetRecords())
        {
            const qCGameLevel& level = record->m_oLevel;
            // Only the name is used as the key, without the folder, so names within a test must
            // differ.
            records[record->m_oPath.m_sName.CStr()] =
                std::to_string(record->m_iDirect) + "/" + std::to_string(record->m_iNeighbours) + "/" +
                std::to_string(record->m_iSubLevels) +
                (level.GetScene() == m_pScene.get() ? (level.IsActive() ? "+a" : "+") : "-");
        }
        std::string out;
        for (const auto& [name, state] : records)
            out += name + ":" + state + " ";
        // Counted from the scene itself and not from the records, so a level left behind in the
        // scene without a record would show.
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

TEST_F(SceneLevelSetTest, SubLevelsAndNeighboursLoadAndLeaveWithTheirLevel)
{
    // The first list holds sub-levels, the second neighbours; a fourth argument, where given, is
    // the short id.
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
    // Root is requested (1/0/0), Next is its neighbour (0/1/0), and Sub, Deep and NextSub each
    // hang on one parent (0/0/1). Far has no record at all. Only the requested level is active.
    EXPECT_EQ(State(), "Deep:0/0/1+ Next:0/1/0+ NextSub:0/0/1+ Root:1/0/0+a Sub:0/0/1+ scene=5");
    // Sub hangs below the requested level and carries a flagged reference; NextSub was reached
    // through a neighbour and carries a plain one.
    EXPECT_EQ(Manager().FindRecord(LevelPath("Sub"))->m_iFlaggedSubLevels, 1);
    EXPECT_EQ(Manager().FindRecord(LevelPath("NextSub"))->m_iFlaggedSubLevels, 0);
    // Lists requested paths only, so the four levels that came along are not in it.
    ASSERT_EQ(Manager().GetLoadedPaths().GetCount(), 1u);

    Unload("Root");
    EXPECT_EQ(State(), "scene=0");
    EXPECT_TRUE(Manager().GetLoadedPaths().IsEmpty());
    Unload("Root"); // not loaded: nothing happens
    Unload("Deep");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, SharedLevelsStayWhileAnythingHoldsThem)
{
    WriteLevel("A", {Link("S")});
    WriteLevel("B", {Link("S")}, {Link("A")});
    WriteLevel("S");
    Open();
    ASSERT_TRUE(Load("A"));
    ASSERT_TRUE(Load("B"));
    // S counts 3: once for A as requested, once for B, and once more for A as B's neighbour. It is
    // still one level in the scene.
    EXPECT_EQ(State(), "A:1/1/0+a B:1/0/0+a S:0/0/3+ scene=3");
    Unload("A"); // still B's neighbour: stays, inactive
    // A gives up its direct count and one reference to S, so S drops from 3 to 2. A turns inactive
    // because nothing requests it any more.
    EXPECT_EQ(State(), "A:0/1/0+ B:1/0/0+a S:0/0/2+ scene=3");
    // Unloading a level that is loaded only as a neighbour takes nothing away.
    Unload("A");
    EXPECT_EQ(State(), "A:0/1/0+ B:1/0/0+a S:0/0/2+ scene=3");
    Unload("B");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, LinksAreFollowedWhenTheirFlagsMeetTheMask)
{
    WriteLevel("Root", {Link("One", 1), Link("Two", 2), Link("Zero", 0)});
    WriteLevel("One");
    WriteLevel("Two");
    WriteLevel("Zero");
    Open();
    ASSERT_TRUE(Load("Root"));
    // Under the mask in force at the start both One and Two are followed. Flags of 0 share no bit
    // with any mask, so Zero never loads.
    EXPECT_EQ(State(), "One:0/0/1+ Root:1/0/0+a Two:0/0/1+ scene=3");
    Unload("Root");
    // Changed while nothing is loaded, so no reference is taken under one mask and dropped under
    // another.
    Manager().SetLinkMask(2);
    ASSERT_TRUE(Load("Root"));
    // 1 & 2 is 0, so One is skipped; 2 & 2 is not, so Two loads.
    EXPECT_EQ(State(), "Root:1/0/0+a Two:0/0/1+ scene=2");
    Unload("Root");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, AFailedRequestLeavesNothingOfItAndKeepsThePreviousSet)
{
    WriteLevel("Kept", {Link("Shared")});
    WriteLevel("Shared");
    // Fails after part of it could already load: Shared exists, Missing does not, and Near would
    // bring NearSub along.
    WriteLevel("Bad", {Link("Shared"), Link("Missing")}, {Link("Near")});
    WriteLevel("BadNeighbour", {}, {Link("Shared"), Link("Missing")});
    WriteLevel("Near", {Link("NearSub")});
    WriteLevel("NearSub");
    WriteLevel("Later");
    // This file exists but its content does not load, unlike Missing, which has no file.
    Write("Root/Levels/Broken", "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\nu|(null)=x\n");
    Open();
    ASSERT_TRUE(Load("Kept"));
    // Each failing request must lead back to exactly this picture, including the count of Shared.
    const std::string before = State();
    for (const char* name : {"Bad", "BadNeighbour", "Missing", "Broken"})
    {
        SCOPED_TRACE(name);
        CLogCapture log;
        // Starts as a pointer that is not null, so the check below proves that a failed load
        // writes null.
        qCLevelRecord* record = reinterpret_cast<qCLevelRecord*>(1);
        EXPECT_FALSE(Manager().LoadLevel(LevelPath(name), &record, false));
        EXPECT_EQ(record, nullptr);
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
    // Shared is now held by Kept and by Bad. Near came as Bad's neighbour with its own sub-level,
    // and Missing simply has no record.
    EXPECT_EQ(State(), "Bad:1/0/0+a Kept:1/0/0+a Near:0/1/0+ NearSub:0/0/1+ Shared:0/0/2+ scene=5");
    Unload("Bad");
    Manager().SetForce(false);
    EXPECT_EQ(State(), before);

    // Mid-request: what loaded before the failure stays, the rest is not tried.
    qCSceneLevelSet::Paths set;
    set.Append(LevelPath("Kept"));
    // Near must be loaded before Missing is reached and Later comes after it, which shows where
    // the request stops.
    set.Append(LevelPath("Near"));
    set.Append(LevelPath("Missing"));
    set.Append(LevelPath("Later"));
    CLogCapture log;
    EXPECT_FALSE(Manager().SetRequestedLevels(set, false));
    // Kept was in the set before and keeps its count of 1. Near is now a direct request and
    // therefore active, not a neighbour as above.
    EXPECT_EQ(State(), "Kept:1/0/0+a Near:1/0/0+a NearSub:0/0/1+ Shared:0/0/1+ scene=4");
}

TEST_F(SceneLevelSetTest, SubLevelCyclesAreRefusedNamingTheCycle)
{
    WriteLevel("A", {Link("B")});
    WriteLevel("B", {Link("C")});
    WriteLevel("C", {Link("A")});
    // The shortest cycle: a level that is its own sub-level.
    WriteLevel("Self", {Link("Self")});
    WriteLevel("Hub", {Link("Spoke")});
    WriteLevel("Spoke", {}, {Link("Hub")}); // a sub-level whose neighbour is its parent is no cycle
    Open();
    for (const char* name : {"A", "Self"})
    {
        CLogCapture log;
        EXPECT_FALSE(Load(name));
        EXPECT_EQ(State(), "scene=0");
        // One expected text per name; the path starts at the requested level and ends where it
        // closes.
        EXPECT_TRUE(log.Contains({"cycle", "Levels/A -> Levels/B -> Levels/C -> Levels/A"}, qSLogLevel::Error) ||
                    log.Contains({"cycle", "Levels/Self -> Levels/Self"}, qSLogLevel::Error))
            << log.Text();
    }
    ASSERT_TRUE(Load("Hub"));
    // Hub has a neighbour count of 1 from its own sub-level Spoke, besides the direct request.
    EXPECT_EQ(State(), "Hub:1/1/0+a Spoke:0/0/1+ scene=2");
    // Hub and Spoke hold each other, yet dropping the one request has to free both.
    Unload("Hub");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, AcquireRecordCountsWithoutListingThePathAndGivesBackOnFailure)
{
    WriteLevel("Ui", {Link("UiSub", 1), Link("Missing", 2)});
    WriteLevel("UiSub");
    Open();
    // Leaves out the link with flags 2, so the missing file does not matter yet.
    Manager().SetLinkMask(1);
    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(Manager().AcquireLevel(LevelPath("Ui"), &record));
    ASSERT_NE(record, nullptr);
    // An acquired level is counted as direct and is active, but it is not part of the requested
    // paths.
    EXPECT_TRUE(Manager().GetLoadedPaths().IsEmpty());
    EXPECT_EQ(State(), "Ui:1/0/0+a UiSub:0/0/1+ scene=2");
    qCLevelRecord* again = nullptr;
    // The second call hands out the same record and raises its count, and that of its sub-level,
    // to 2.
    ASSERT_TRUE(Manager().AcquireLevel(LevelPath("Ui"), &again));
    EXPECT_EQ(again, record);
    EXPECT_EQ(State(), "Ui:2/0/0+a UiSub:0/0/2+ scene=2");

    // With the mask widened the second sub-level is wanted and missing: nothing is taken.
    Manager().SetLinkMask(3);
    {
        CLogCapture log;
        EXPECT_FALSE(Manager().AcquireLevel(LevelPath("Ui"), &again));
        EXPECT_EQ(again, nullptr);
    }
    // The failure took back whatever it had raised: both counts are still 2.
    EXPECT_EQ(State(), "Ui:2/0/0+a UiSub:0/0/2+ scene=2");
    // Back to the mask under which the references were taken, so that the releases follow the same
    // links.
    Manager().SetLinkMask(1);
    // Two acquires need two releases; the level stays until the second one.
    Manager().ReleaseLevel(record);
    Manager().ReleaseLevel(record);
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, EmptyLevelsAndLevelsFromStreamsJoinTheScene)
{
    WriteLevel("Sub");
    Open();
    // This level has no path, so its record appears in the picture under an empty name.
    qCLevelRecord* empty = Manager().CreateEmptyLevel();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_oLevel.GetScene(), m_pScene.get());
    EXPECT_TRUE(empty->m_oLevel.IsActive());

    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    identifier.UiSetShortId("Streamed"_qs);
    qCGameLevelLinks links;
    // The link travels inside the stream and must be followed on loading just like one read from a
    // file.
    links.m_vSubLevels.Append(Link("Sub"));
    qCMemoryBinaryStream stream;
    ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, true, &identifier, &links));
    qCLevelRecord* streamed = nullptr;
    ASSERT_TRUE(Manager().LoadLevelFromStream(LevelPath("Mem"), stream, &streamed));
    // Both the empty level and the streamed one count as direct and are active; Sub came through
    // the stream's link.
    EXPECT_EQ(State(), ":1/0/0+a Mem:1/0/0+a Sub:0/0/1+ scene=3");
    // Finds the level inside the record, not a copy of it.
    EXPECT_EQ(Manager().FindLevelByShortId("Streamed"_qs), &streamed->m_oLevel);
    qCTString<qChar> name;
    EXPECT_TRUE(Manager().GetLevelShortId(&streamed->m_oLevel, name));
    EXPECT_EQ(name, "Streamed"_qs);
    // The name is that of the path given to LoadLevelFromStream, separate from the short id stored
    // in the stream.
    EXPECT_TRUE(Manager().GetLevelStreamName(&streamed->m_oLevel, name));
    EXPECT_EQ(name, "Mem"_qs);
    // Also clears the level without a path, which no Unload by path could name.
    Manager().UnloadAll();
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, MasterLevelRequestsChangeTheLevelSetAtTheNextUpdate)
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
    // The recorder lives on the stack and is connected by pointer, so it must stay alive for the
    // updates below.
    m_pScene->GetMasterLevelChangedListeners().ConnectMember<&SRecorder::OnChanged>(&recorder);
    ASSERT_TRUE(Load("Extra")); // loaded beside the master level, kept across changes

    m_pScene->RequestMasterLevel(LevelPath("First"));
    // The request is only noted; the set stays as it was until the scene updates.
    EXPECT_EQ(State(), "Extra:1/0/0+a scene=1");
    m_pScene->Update(qSTime());
    EXPECT_EQ(State(), "Extra:1/0/0+a First:1/0/0+a Shared:0/0/1+ scene=3");
    EXPECT_EQ(m_pScene->GetMasterLevel(), LevelPath("First"));
    // The pending request is used up by the update, which keeps later updates from repeating the
    // change.
    EXPECT_TRUE(m_pScene->GetRequestedMasterLevel().IsEmpty());

    // Asking for the level that is already master leaves the counts as they are but still calls
    // the listeners, hence "First" twice in the list.
    m_pScene->RequestMasterLevel(LevelPath("First"));
    m_pScene->Update(qSTime());
    EXPECT_EQ(State(), "Extra:1/0/0+a First:1/0/0+a Shared:0/0/1+ scene=3");

    m_pScene->RequestMasterLevel(LevelPath("Second"));
    m_pScene->Update(qSTime());
    // First is replaced, while Shared ends with a single reference and Extra, requested
    // separately, is untouched.
    EXPECT_EQ(State(), "Extra:1/0/0+a Second:1/0/0+a Shared:0/0/1+ scene=3");
    EXPECT_EQ(changed, (std::vector<std::string>{"First", "First", "Second"}));
    m_pScene->Update(qSTime()); // nothing requested
    EXPECT_EQ(changed.size(), 3u);
}

TEST_F(SceneLevelSetTest, RecordsReadAgainKeepTheirCountsAndTheScene)
{
    // The short ids "R" and "O" tell afterwards which file's content the record holds.
    WriteLevel("Root", {Link("Sub")}, {}, "R");
    WriteLevel("Sub");
    WriteLevel("Other", {}, {}, "O");
    Open();
    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(Manager().LoadLevel(LevelPath("Root"), &record, false));
    const std::string loaded = "Root:1/0/0+a Sub:0/0/1+ scene=2";
    ASSERT_EQ(State(), loaded);

    EXPECT_TRUE(Manager().ReloadRecord(record));
    // Reading again must not take the references a second time.
    EXPECT_EQ(State(), loaded);
    EXPECT_EQ(record->m_oLinks.m_vSubLevels.GetCount(), 1u); // read anew, not appended
    EXPECT_EQ(record->m_oIdentifier.GetShortId(), "R"_qs);

    EXPECT_TRUE(Manager().ReloadRecordFromPath(record, LevelPath("Other"), 1));
    EXPECT_EQ(record->m_oPath, LevelPath("Other"));
    EXPECT_EQ(record->m_oIdentifier.GetShortId(), "O"_qs);
    EXPECT_TRUE(record->m_oLinks.m_vSubLevels.IsEmpty());
    EXPECT_EQ(record->m_oStream.Get(), nullptr); // the stream is not held afterwards
    // The record has moved to Other and has no links now, yet Sub keeps its reference: a reload
    // replaces the content and leaves the counts alone.
    EXPECT_EQ(State(), "Other:1/0/0+a Sub:0/0/1+ scene=2");

    qCGameLevelIdentifier identifier;
    identifier.UiSetShortId("Mem"_qs);
    qCGameLevelLinks links;
    // Puts the link to Sub back, so that the record's links fit the reference Sub still carries
    // and the final Unload frees both.
    links.m_vSubLevels.Append(Link("Sub"));
    qCMemoryBinaryStream stream;
    ASSERT_TRUE(WriteLevelBinaryStream(&record->m_oLevel, stream, false, &identifier, &links));
    // Writing left the position at the end; the reload reads from m_uReadPos.
    stream.m_uReadPos = 0;
    EXPECT_TRUE(Manager().ReloadRecord(record, LevelPath("Root"), stream));
    EXPECT_EQ(record->m_oIdentifier.GetShortId(), "Mem"_qs);
    EXPECT_EQ(State(), loaded);

    // Failures name the level and leave the counts alone.
    {
        CLogCapture log;
        // An empty path is refused as well as a missing file.
        EXPECT_FALSE(Manager().ReloadRecordFromPath(record, qSResourcePath(), 1));
        EXPECT_FALSE(Manager().ReloadRecordFromPath(record, LevelPath("Missing"), 1));
        EXPECT_TRUE(log.Contains("Levels/Missing", qSLogLevel::Error)) << log.Text();
        qCMemoryBinaryStream junk;
        // Four bytes that do not begin a level, enough to make the read fail.
        const u32 bad = 0xAABB1111u;
        junk.Write(&bad, sizeof(bad));
        junk.m_uReadPos = 0;
        EXPECT_FALSE(Manager().ReloadRecord(record, LevelPath("Root"), junk));
    }
    // The path is unchanged too: the record still goes by Root after the failed reload from
    // Missing.
    EXPECT_EQ(State(), loaded);
    Unload("Root");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, SubLevelReferencesAreRaisedAndDroppedAlongTheSameLinks)
{
    WriteLevel("Top", {Link("Mid")});
    WriteLevel("Mid", {Link("Leaf"), Link("Masked", 2)});
    WriteLevel("Leaf");
    WriteLevel("Masked");
    Open();
    // Keeps Masked out of the load and out of the reference walks below.
    Manager().SetLinkMask(1);
    ASSERT_TRUE(Load("Top"));
    const std::string loaded = "Leaf:0/0/1+ Mid:0/0/1+ Top:1/0/0+a scene=3";
    ASSERT_EQ(State(), loaded);
    qCLevelRecord* top = Manager().FindRecord(LevelPath("Top"));
    qCLevelRecord* mid = Manager().FindRecord(LevelPath("Mid"));
    qCLevelRecord* leaf = Manager().FindRecord(LevelPath("Leaf"));

    // The single call raises only the count of top itself; the plural one walks its links and
    // raises the levels below. Together they add one whole reference, so Mid and Leaf go from 1 to
    // 2.
    Manager().AddSubLevelReference(top, true);
    Manager().AddSubLevelReferences(top);
    EXPECT_EQ(State(), "Leaf:0/0/2+ Mid:0/0/2+ Top:1/0/1+a scene=3");
    EXPECT_EQ(top->m_iFlaggedSubLevels, 1);
    // The plural drop covers the record itself as well as its links, so it undoes both calls above
    // on its own.
    Manager().DropSubLevelReferences(top);
    {
        CLogCapture log;
        Manager().DropSubLevelReference(top, false); // already zero: reported, nothing lowered
        EXPECT_TRUE(log.Contains({"Levels/Top", "sub-level"}, qSLogLevel::Warn)) << log.Text();
    }
    EXPECT_EQ(State(), loaded);

    // The last sub-level reference of a level nothing requests takes it out of the scene; adding
    // it back puts it in again. The records stay.
    Manager().DropSubLevelReferences(mid);
    // Both counts reach 0 and both levels leave the scene, but their records remain, so the
    // pointers held here stay valid.
    EXPECT_EQ(State(), "Leaf:0/0/0- Mid:0/0/0- Top:1/0/0+a scene=1");
    Manager().AddSubLevelReference(mid, false);
    Manager().AddSubLevelReferences(mid);
    EXPECT_EQ(State(), loaded);

    // Links among loaded levels may form a cycle: both walks end and stay symmetric.
    leaf->m_oLinks.m_vSubLevels.Append(Link("Mid"));
    // mid goes from 1 to 2 by the single call. The walk then raises leaf to 2, follows its new
    // link back and raises mid to 3, and stops there because mid has been walked already.
    Manager().AddSubLevelReference(mid, false);
    Manager().AddSubLevelReferences(mid);
    EXPECT_EQ(State(), "Leaf:0/0/2+ Mid:0/0/3+ Top:1/0/0+a scene=3");
    Manager().DropSubLevelReferences(mid);
    EXPECT_EQ(State(), loaded);
    // The added link is taken out again, so the final unload follows the links the levels were
    // loaded with.
    leaf->m_oLinks.m_vSubLevels.Clear();

    // Neighbour counter; never below zero.
    {
        CLogCapture log;
        Manager().AddNeighbourReference(leaf);
        Manager().DropNeighbourReference(leaf);
        // One drop too many: the count stays at 0 and a warning names the level.
        Manager().DropNeighbourReference(leaf);
        EXPECT_EQ(leaf->m_iNeighbours, 0);
        EXPECT_TRUE(log.Contains({"Levels/Leaf", "zero"}, qSLogLevel::Warn)) << log.Text();
    }
    Unload("Top");
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, ShortIdLookUpsListNamedLevelsOnly)
{
    WriteLevel("Named", {Link("Anonymous")}, {}, "N");
    // Written without a short id, so the enumeration must pass over it although it is loaded.
    WriteLevel("Anonymous");
    Open();
    ASSERT_TRUE(Load("Named"));
    std::vector<std::string> names;
    Manager().EnumerateLevelNames([&](const qCTString<qChar>& name) { names.emplace_back(name.CStr()); });
    EXPECT_EQ(names, std::vector<std::string>{"N"});
    const qCLevelRecord* named = Manager().FindRecord(LevelPath("Named"));
    // The addresses are compared, so the look-up has to return the level's own list and not a
    // copy.
    EXPECT_EQ(&Manager().GetLevelObjects("N"_qs), &named->m_oLevel.GetGameObjects());
    // An unknown name gives an empty list to refer to, so the caller has no null to check for.
    EXPECT_TRUE(Manager().GetLevelObjects("Nobody"_qs).IsEmpty());

    // File names are cut after the last backslash of the stream's name.
    qCGameLevel level;
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    qCMemoryBinaryStream stream;
    ASSERT_TRUE(WriteLevelBinaryStream(&level, stream, false, &identifier, &links));
    stream.m_uReadPos = 0;
    qCLevelRecord* streamed = nullptr;
    ASSERT_TRUE(Manager().LoadLevelFromStream(qSResourcePath("Levels"_qs, "Game\\Sub\\Deep.level.ot"_qs), stream,
                                              &streamed));
    qCTString<qChar> text("File: ");
    Manager().AppendLevelFileName(&streamed->m_oLevel, text);
    Manager().AppendLevelFileName(&level, text); // no record: nothing appended
    // "Game\\Sub\\Deep.level.ot" leaves "Deep.level.ot", added behind the text that was already
    // there.
    EXPECT_EQ(text, "File: Deep.level.ot"_qs);
    Manager().UnloadAll();
}

TEST_F(SceneLevelSetTest, LevelsWhoseCookedDataWasDroppedLoadAgainWithoutTheirTextFiles)
{
    WriteLevel("A", {Link("Shared")});
    WriteLevel("B", {Link("Shared")});
    WriteLevel("Shared");
    Open();
    // Only the cooked copies are usable: the text files would not read.
    for (const char* name : {"A", "B", "Shared"})
        Write(std::string("Root/Levels/") + name, "not a level");
    // The test depends on this flag: it makes a read drop the cooked data afterwards, which is the
    // state the second load has to cope with.
    ASSERT_EQ(Manager().GetLoadFlags() & LevelFile::kReleaseDataFlag, LevelFile::kReleaseDataFlag);
    ASSERT_TRUE(Manager().LoadSingleLevel(LevelPath("A"), false));
    // The switch keeps the shared stream in its library (nothing is purged on the way) while its
    // record goes and comes back.
    CLogCapture log;
    ASSERT_TRUE(Manager().LoadSingleLevel(LevelPath("B"), false)) << log.Text();
    // A single load replaces the whole set: A is gone, and Shared is back with one reference, now
    // from B.
    EXPECT_EQ(State(), "B:1/0/0+a Shared:0/0/1+ scene=2");
    qCLevelRecord* shared = Manager().FindRecord(LevelPath("Shared"));
    // The record does not hold its stream after loading, so the test points it at the path again
    // to look at the resource.
    shared->m_oStream = shared->m_oPath;
    u32 flags = Manager().GetLoadFlags();
    shared->m_oStream.Resolve(&flags); // held: its data was dropped by the read above
    ASSERT_NE(shared->m_oStream.Get(), nullptr);
    // The stream object is there but its buffer is empty, so the reload below has to fetch the
    // data anew.
    EXPECT_EQ(shared->m_oStream.Get()->GetBuffer().GetSize(), 0u);
    // Succeeds only if the cooked copy is read again, since the text file no longer holds a level.
    EXPECT_TRUE(Manager().ReloadRecord(shared)) << log.Text();
    EXPECT_FALSE(log.Contains("", qSLogLevel::Error)) << log.Text();
    Manager().UnloadAll();
    EXPECT_EQ(State(), "scene=0");
}

TEST_F(SceneLevelSetTest, TheSampleRootLevelKeepsPlayOutAndTheSamplesComeBesideIt)
{
    const CGameDetourFlagsForm gameForm;
    // data/TiklinsResources of the source tree, cooked by the build, from build/<preset>/tests/.
    qCTString<> root;
    // The data folder is found from the executable's place and not from the working directory, so
    // the test may be started from anywhere.
    AppendExecutableFolder(root);
    root.Append("..\\..\\..\\data\\TiklinsResources\\"_qs);
    NormalisePath(root, true);
    // Checked first, so that a missing build step gives this message and not a puzzling load error
    // later.
    ASSERT_TRUE(std::filesystem::is_regular_file(
        std::string(ToPosixPath(root).c_str()) + "/_Cooking/Levels/Game/Game_Root.level.ot.GameStream.gen"))
        << "the build's sample-data step makes the cooked levels";
    SetResourceRoots(root);
    qCIniFile settings;
    // The settings path is built from the resource root, so the root must be set before this, and
    // the settings opened before the database.
    ASSERT_TRUE(settings.Open(BuildEngineSettingsPath(GetResourceRoot())));
    ASSERT_TRUE(OpenResourceDatabase(settings));

    // The entity context and the partitions have to be in the scene before the first level joins
    // it.
    AddEntitySceneContext(*m_pScene);
    // The sample levels show meshes: the scene files them as the root state would.
    ASSERT_TRUE(m_pScene->InstallScenePartitions());
    const qSResourcePath path("Levels"_qs, "Game\\Game_Root.level.ot"_qs);
    qCLevelRecord* record = nullptr;
    CLogCapture log;
    ASSERT_TRUE(Manager().LoadLevel(path, &record, true)) << log.Text();
    // The root level runs under the menus: its sub-level and neighbour are empty, the samples'
    // level and play's level 0 are not among them.
    EXPECT_EQ(State(), "Game\\Game_Neighbour.level.ot:0/1/0+ Game\\Game_Root.level.ot:1/0/0+a "
                       "Game\\Game_Sub.level.ot:0/0/1+ scene=3");
    // The identifier stored in the level refers to the level's own path.
    EXPECT_EQ(record->m_oIdentifier.m_oIdentifier.m_oRef, path);
    // A run without the menus loads the samples beside it; play's level 0 brings its own sub-levels.
    ASSERT_TRUE(Manager().LoadLevel(qSResourcePath("Levels"_qs, "Game\\Game_Samples.level.ot"_qs), nullptr, true))
        << log.Text();
    // Seventeen levels join the three already there, which makes 20. Sample_Lit and
    // Sample_RenderSettings are reached by two links each, so they count 2 but are in the scene
    // once.
    EXPECT_EQ(State(), "Game\\Game_Neighbour.level.ot:0/1/0+ Game\\Game_Root.level.ot:1/0/0+a "
                       "Game\\Game_Samples.level.ot:1/0/0+a "
                       "Game\\Game_Sub.level.ot:0/0/1+ Game\\Sample_Adventure.level.ot:0/0/1+ "
                       "Game\\Sample_Animation.level.ot:0/0/1+ "
                       "Game\\Sample_CameraCopies.level.ot:0/0/1+ "
                       "Game\\Sample_Cameras.level.ot:0/0/1+ Game\\Sample_Combat.level.ot:0/0/1+ "
                       "Game\\Sample_EntityAnim.level.ot:0/0/1+ "
                       "Game\\Sample_EntityLogic.level.ot:0/0/1+ Game\\Sample_EntityPhysics.level.ot:0/0/1+ "
                       "Game\\Sample_Gameplay.level.ot:0/0/1+ Game\\Sample_Hero.level.ot:0/0/1+ "
                       "Game\\Sample_Lit.level.ot:0/0/2+ Game\\Sample_Navigation.level.ot:0/0/1+ "
                       "Game\\Sample_Physics.level.ot:0/0/1+ Game\\Sample_Player.level.ot:0/0/1+ "
                       "Game\\Sample_Quests.level.ot:0/0/1+ Game\\Sample_RenderSettings.level.ot:0/0/2+ scene=20");
    EXPECT_FALSE(log.Contains("", qSLogLevel::Error)) << log.Text();
    // Clears both direct requests at once, and with them every level they brought along.
    Manager().UnloadAll();
    EXPECT_EQ(State(), "scene=0");
}

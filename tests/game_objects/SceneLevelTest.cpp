#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameObject.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gJournal;

// Records the scene's calls; a multi object reports the multi-object type id. It keeps the game
// object's meta class: only its type id stands in for another class.
class qCSceneLevelTestGo : public qCGameObject
{
public:
    void OnEnterScene() override { Log("enter"); }
    void OnExitScene() override { Log("exit"); }
    void OnSceneChanged() override { Log("changed"); }
    void OnGameStart() override { Log("start"); }
    void OnGameStop() override { Log("stop"); }
    void OnGameReset() override { Log("reset"); }
    void GameUpdate(const qSTime&) override
    {
        Log("update");
        if (m_fnOnUpdate)
            m_fnOnUpdate();
    }
    u32 GetTypeId() const override { return m_bMulti ? qCGameScene::kMultiGameObjectTypeId : qCGameObject::kTypeId; }

    bool m_bMulti = false;
    std::function<void()> m_fnOnUpdate;

private:
    void Log(const char* what) { gJournal.push_back(std::string(GetName().CStr()) + ":" + what); }
};
class SceneLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        gJournal.clear();
    }
    qCSceneLevelTestGo* Go(qCGameLevel& level, const char* name, bool multi = false, bool update = false)
    {
        auto* object = new qCSceneLevelTestGo();
        object->SetName(qCTStringRef<qChar>(name));
        object->m_bMulti = multi;
        object->SetHasGameUpdate(update);
        level.AddGameObject(object);
        return object;
    }
};
} // namespace

TEST_F(SceneLevelTest, ALevelBringsItsObjectsInAndTakesThemOut)
{
    qCGameScene scene;
    int gameStorage = 0;
    scene.SetGame(reinterpret_cast<qIGame*>(&gameStorage));
    qCGameLevel first;
    qCGameLevel level;
    Go(level, "a");
    Go(level, "m", true);
    qCSceneLevelTestGo* b = Go(level, "b", false, true);
    scene.AddLevel(&first, false);
    scene.StartGame();
    gJournal.clear();

    scene.AddLevel(&level, true);
    EXPECT_EQ(scene.GetLevels().GetFirst(), &level);
    EXPECT_EQ(level.GetScene(), &scene);
    EXPECT_EQ(b->GetScene(), &scene);
    EXPECT_EQ(b->GetGame(), scene.GetGame());
    EXPECT_EQ(scene.GetGameObjects().GetCount(), 3u);
    EXPECT_EQ(scene.GetUpdateList().GetCount(), 1u);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"m:enter", "a:enter", "b:enter", "a:changed", "m:changed",
                                                  "b:changed", "a:start", "m:start", "b:start"}));
    gJournal.clear();

    scene.RemoveLevel(&level);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"a:stop", "m:stop", "b:stop", "a:exit", "m:exit", "b:exit"}));
    EXPECT_EQ(level.GetScene(), nullptr);
    EXPECT_EQ(b->GetScene(), nullptr);
    EXPECT_TRUE(scene.GetGameObjects().IsEmpty());
    EXPECT_TRUE(scene.GetUpdateList().IsEmpty());
    EXPECT_EQ(scene.GetLevels().GetFirst(), &first);
    scene.StopGame();
    scene.RemoveLevel(&first);
}

// Levels leave the scene's lists in one pass each: the objects of the other levels keep their order,
// and an update pass in progress goes on with the object that followed.
TEST_F(SceneLevelTest, LevelsLeavingMidPassKeepTheOthersInOrder)
{
    qCGameScene scene;
    qCGameLevel first;
    qCGameLevel second;
    qCGameLevel third;
    Go(first, "a1", false, true);
    Go(first, "a2");
    Go(first, "a3", false, true);
    qCSceneLevelTestGo* b1 = Go(second, "b1", false, true);
    Go(second, "b2", false, true);
    Go(third, "c1", false, true);
    Go(third, "c2", false, true);
    for (qCGameLevel* level : {&first, &second, &third})
        scene.AddLevel(level, false);
    scene.StartGame();
    ASSERT_EQ(scene.GetUpdateList().GetCount(), 6u);

    // Started levels update newest first: c1 c2 b1 b2 a1 a3. b1 takes out the level updated after
    // it and the one updated before it: b2 still updates, a1 and a3 do not.
    b1->m_fnOnUpdate = [&] {
        scene.RemoveLevel(&first);
        scene.RemoveLevel(&third);
    };
    gJournal.clear();
    const bool flags[2] = {false, false};
    qSTime time;
    time.m_fElapsed = 0.1f;
    time.m_fTotal = 0.1f;
    scene.Frame(time, flags);
    EXPECT_EQ(gJournal, (std::vector<std::string>{"c1:update", "c2:update", "b1:update", "a1:stop", "a2:stop",
                                                  "a3:stop", "a1:exit", "a2:exit", "a3:exit", "c1:stop", "c2:stop",
                                                  "c1:exit", "c2:exit", "b2:update"}));
    std::vector<std::string> names;
    for (qIGameSceneObject* object : scene.GetGameObjects())
        names.push_back(object->GetName().GetData());
    EXPECT_EQ(names, (std::vector<std::string>{"b1", "b2"}));
    ASSERT_EQ(scene.GetUpdateList().GetCount(), 2u);
    EXPECT_EQ(scene.GetUpdateList()[0], b1);

    // A level joins again as a whole: none of its objects is counted twice.
    b1->m_fnOnUpdate = nullptr;
    scene.AddLevel(&first, false);
    EXPECT_EQ(scene.GetGameObjects().GetCount(), 5u);
    EXPECT_EQ(scene.GetUpdateList().GetCount(), 4u);
    scene.StopGame();
    scene.RemoveLevel(&first);
    scene.RemoveLevel(&second);
    EXPECT_TRUE(scene.GetGameObjects().IsEmpty());
    EXPECT_TRUE(scene.GetUpdateList().IsEmpty());
}

TEST_F(SceneLevelTest, RecordListenersHearOfLevelsInTheScene)
{
    qCGameScene scene;
    qCSceneLevelSet& manager = scene.GetLevelSet();
    struct SListener
    {
        std::vector<std::string> m_vLines;
        void Added(qCLevelRecord* record)
        {
            m_vLines.push_back(std::string("added ") + (record->m_oLevel.GetScene() ? "in" : "out"));
        }
        void Removed(qCLevelRecord* record)
        {
            m_vLines.push_back(std::string("removed ") + (record->m_oLevel.GetScene() ? "in" : "out"));
        }
    } listener;
    manager.GetRecordAddedListeners().ConnectMember<&SListener::Added>(&listener);
    manager.GetRecordRemovedListeners().ConnectMember<&SListener::Removed>(&listener);
    qCLevelRecord* record = manager.CreateEmptyLevel();
    Go(record->m_oLevel, "x");
    manager.UnloadRecord(record);
    EXPECT_EQ(listener.m_vLines, (std::vector<std::string>{"added in", "removed in"}));
    EXPECT_EQ(gJournal, (std::vector<std::string>{"x:enter", "x:exit"}));
    EXPECT_TRUE(scene.GetLevels().IsEmpty());
}

// A request that fails part-way still tells the scene's objects that the scene changed: the levels
// that joined before the failure must hear of it like any other.
TEST_F(SceneLevelTest, AFailedRequestStillTellsTheSceneItChanged)
{
    qCGameScene scene;
    qCSceneLevelSet& manager = scene.GetLevelSet();
    qCLevelRecord* record = manager.CreateEmptyLevel();
    Go(record->m_oLevel, "x");
    gJournal.clear();
    qCSceneLevelSet::Paths set;
    set.Append(record->m_oPath);
    set.Append(qSResourcePath("Levels"_qs, "Missing.level.ot"_qs));
    CLogCapture log;
    EXPECT_FALSE(manager.SetRequestedLevels(set, false));
    EXPECT_EQ(gJournal, (std::vector<std::string>{"x:changed"}));
    EXPECT_EQ(record->m_oLevel.GetScene(), &scene);
    manager.UnloadRecord(record);
}

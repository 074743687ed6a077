#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelManager.h"
#include "game_objects/GameObject.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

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
    u32 GetTypeId() const override { return m_bMulti ? qCGameScene::kMultiGameObjectTypeId : qCGameObject::kTypeId; }

    bool m_bMulti = false;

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

TEST_F(SceneLevelTest, RecordListenersHearOfLevelsInTheScene)
{
    qCGameScene scene;
    qCLevelManager& manager = scene.GetLevelManager();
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

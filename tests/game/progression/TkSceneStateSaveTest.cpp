// A save slot's scene state: what the scene's stores list is captured into the slot, goes through
// the slot's stored form, and is given back to the objects of a level loaded again.
#include "game/progression/TkPlayerSaveData.h"

#include "game_framework/GameScene.h"
#include "game_framework/LevelTestSupport.h"
#include "game_framework/SavesManager.h"
#include "game_framework/StateSave.h"
#include "game_objects/Counter.h"
#include "game_objects/StateStore.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// A level "Saved.level.ot" (short id "Saved") whose store lists its counter.
class TkSceneStateSaveTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        qCGameLevel level;
        auto* counter = new qCCounterGo();
        counter->SetName("SavedCounter"_qs);
        level.AddGameObject(counter);
        auto* store = new qCMonoStateStoreGo();
        store->SetName("SavedStore"_qs);
        store->AddEntryPath("Saved:SavedCounter"_qs);
        level.AddGameObject(store);
        WriteLevelWith("Saved.level.ot", level, {}, {}, "Saved");
        Open();
    }
    void TearDown() override
    {
        m_oScene.GetLevelSet().UnloadAll();
        LevelFolderTest::TearDown();
    }

    // The level loaded (again) and started; its counter.
    qCCounterGo* Load()
    {
        qCSceneLevelSet& levels = m_oScene.GetLevelSet();
        if (m_oScene.IsStarted())
            m_oScene.StopGame();
        levels.UnloadAll();
        EXPECT_TRUE(levels.LoadLevel(LevelPath("Saved.level.ot"), nullptr, true));
        m_oScene.StartGame();
        qCStateSave finder;
        finder.AttachScene(&m_oScene);
        auto* counter = dynamic_cast<qCCounterGo*>(finder.FindGo("SavedCounter"_qs, "Saved"_qs));
        finder.DetachScene();
        EXPECT_NE(counter, nullptr);
        return counter;
    }

    qCGameScene m_oScene;
};

bool SlotRoundTrip(qCTkPlayerSaveData& in, qCTkPlayerSaveData& out)
{
    qCMemoryBinaryStream stream;
    qCTVector<const qIMetaClass*> allowed;
    allowed.Append(qCTkPlayerProgressionData::GetStaticMetaClass());
    return WriteSaveImage(&in, stream) && LoadSaveImageSafely(&out, stream.m_Buffer.GetData(), stream.GetSize(),
                                                              &allowed, nullptr, nullptr, "test slot") == SaveResult_Ok;
}
} // namespace

TEST_F(TkSceneStateSaveTest, ASlotReadFromItsFileGivesTheLevelsObjectsTheirSavedStates)
{
    qCCounterGo* counter = Load();
    ASSERT_NE(counter, nullptr);
    counter->Sc_SetCurrent(7);
    qCTkPlayerSaveData slot;
    ASSERT_TRUE(slot.CaptureSceneState(m_oScene));
    EXPECT_EQ(slot.GetBoundScene(), nullptr);

    // The level comes again with its own counter at its start; a capture after that replaces the
    // earlier one's object (no pointer was kept to the one unloaded) instead of adding a second.
    counter = Load();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Sc_GetCurrent(), 0);
    counter->Sc_SetCurrent(3);
    ASSERT_TRUE(slot.CaptureSceneState(m_oScene));
    counter->Sc_SetCurrent(0);

    qCTkPlayerSaveData read;
    ASSERT_TRUE(SlotRoundTrip(slot, read));
    counter = Load();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(read.ApplySceneState(m_oScene), 1u);
    EXPECT_EQ(counter->Sc_GetCurrent(), 3);
    EXPECT_EQ(read.GetBoundScene(), nullptr);

    // After a reset (a new game) nothing is applied.
    counter->Sc_SetCurrent(5);
    read.Reset();
    EXPECT_EQ(read.ApplySceneState(m_oScene), 0u);
    EXPECT_EQ(counter->Sc_GetCurrent(), 5);
    m_oScene.StopGame();
}

TEST_F(TkSceneStateSaveTest, WithoutLoadedLevelsTheLastCaptureIsKeptAndMissingObjectsKeepTheirOwn)
{
    qCCounterGo* counter = Load();
    ASSERT_NE(counter, nullptr);
    counter->Sc_SetCurrent(4);
    qCTkPlayerSaveData slot;
    ASSERT_TRUE(slot.CaptureSceneState(m_oScene));
    m_oScene.StopGame();
    m_oScene.GetLevelSet().UnloadAll();
    EXPECT_FALSE(slot.CaptureSceneState(m_oScene));
    // No level holds the counter: nothing is given a state, nothing breaks.
    EXPECT_EQ(slot.ApplySceneState(m_oScene), 0u);
    counter = Load();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(slot.ApplySceneState(m_oScene), 1u);
    EXPECT_EQ(counter->Sc_GetCurrent(), 4);
    m_oScene.StopGame();
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to the fuzz corpus folder:
// a slot holding a scene state (one store, one counter's state).
TEST_F(TkSceneStateSaveTest, DISABLED_WriteSceneStateSeed)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCCounterGo* counter = Load();
    ASSERT_NE(counter, nullptr);
    counter->Sc_SetCurrent(7);
    qCTkPlayerSaveData slot;
    ASSERT_TRUE(slot.CaptureSceneState(m_oScene));
    qCMemoryBinaryStream stream;
    ASSERT_TRUE(WriteSaveImage(&slot, stream));
    std::ofstream out(std::string(dir) + "/SaveSlotFuzz/Scene_State.ob", std::ios::binary);
    out.write(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), std::streamsize(stream.GetSize()));
    ASSERT_TRUE(bool(out));
    m_oScene.StopGame();
}

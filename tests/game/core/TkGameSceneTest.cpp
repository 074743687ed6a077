// The game scene: its 28 build steps and their reverse, its global values, level requests,
// difficulty, save requests and cooldown, level events, frustum and respawn countdown, and the
// wind it hands to the game pipeline.
#include "game/core/TkGameScene.h"
#include "game/core/TkGameSceneTestSupport.h"

#include "app/Engine.h"
#include "cameras/CameraSceneContext.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/menus/TkRootGs.h"
#include "game/cameras/TkCameraTps.h"
#include "game/core/TkGame.h"
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRenderPipeline.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameLevel.h"
#include "game_objects/PosRotGo.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "render/Material.h"
#include "render/RenderModuleTestSupport.h"
#include "resources/Library.h"
#include "world/WeatherSceneContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Adds a lookup of the scene's published global values to the root state fixture. Its tests drive
// the scene directly, and those that need the root state on the stack call Push themselves.
class TkGameSceneTest : public TkRootStateFixture
{
protected:
    // A missing id is recorded as a failure, with the id in hex, and the test goes on with a
    // default value. That default is static because a reference is returned. A found value is read
    // in place in the context, so the reference must not be kept across DestroyContexts.
    const qCEntityValueUnion& Value(i32 id)
    {
        const qCGlobalEntityValue* value = GetGlobalValueContext(&Scene())->FindValue(id);
        EXPECT_NE(value, nullptr) << std::hex << id;
        static const qCEntityValueUnion s_oNone;
        return value ? value->m_oValue : s_oNone;
    }
};
} // namespace

TEST_F(TkGameSceneTest, TheContextsAreBuiltAndTornDownInTheGamesOrders)
{
    const std::vector<std::string> order = {
        "camera",        "point networks", "physics",     "interaction", "weather",       "occlusion",
        "tile builder",  "Detour",         "entity",      "aggro",       "input",         "quest",
        "corruption",    "debug lines",    "collectible", "LOD",         "checkpoint",    "global values",
        "world state",   "cutscene",       "progression", "saves",       "dialog",        "entity render",
        "loading screen", "input actions", "level listeners", "final state"};
    // Copied, because DestroyContexts empties the scene's own list and the size is needed again
    // for the teardown order.
    std::vector<std::string> built(Scene().GetBuiltSteps().begin(), Scene().GetBuiltSteps().end());
    // Without a physics module its step is skipped (and reported); every other follows in order.
    std::vector<std::string> expected = order;
    // One step short is taken to mean that physics, index 2, was skipped. If another step were the
    // missing one, the comparison would still fail.
    if (built.size() == order.size() - 1)
        expected.erase(expected.begin() + 2);
    EXPECT_EQ(built, expected);
    ASSERT_NE(Scene().GetInputSceneContext(), nullptr);
    EXPECT_EQ(Scene().GetInputSceneContext()->GetActionCount(), 49u);
    EXPECT_NE(Scene().GetInteractionSceneContext(), nullptr);
    EXPECT_NE(Scene().GetSavesSceneContext(), nullptr);
    EXPECT_NE(Scene().GetDetourSceneContext(), nullptr);
    // The builder inside the Detour world must point back at this scene.
    EXPECT_EQ(Scene().GetDetourSceneContext()->m_oWorld.GetTileTriangleBuilder().m_pScene, &Scene());
    EXPECT_TRUE(Scene().GetLoadingScreen().IsShown());
    // The scene's list holds the newest context first: dialog and entity render were the last.
    const qIGameSceneContext* first = *Scene().GetContexts().begin();
    // The steps built after entity render put no context at the front of this list. The cast makes
    // both sides base pointers, so the same object compares equal.
    EXPECT_EQ(first, static_cast<const qIGameSceneContext*>(GetRenderContext(&Scene())));

    // Teardown has its own order and is not the build order reversed: camera, the first step
    // built, goes third, and dialog goes after the saves and entity render.
    Scene().DestroyContexts();
    // Teardown: global values and entity first, the engine's contexts, the game's, dialog last.
    std::vector<std::string> teardown = {
        "global values", "entity",      "camera",      "point networks", "physics",      "occlusion",
        "tile builder",  "weather",     "interaction", "Detour",         "aggro",        "input",
        "quest",         "corruption",  "collectible", "LOD",            "checkpoint",   "world state",
        "cutscene",      "progression", "saves",       "entity render",  "level listeners", "loading screen",
        "dialog",        "debug lines", "input actions", "final state"};
    // Physics is index 4 in this list, against index 2 in the build order.
    if (built.size() == order.size() - 1)
        teardown.erase(teardown.begin() + 4);
    EXPECT_EQ(std::vector<std::string>(Scene().GetTornDownSteps().begin(), Scene().GetTornDownSteps().end()), teardown);
    EXPECT_TRUE(Scene().GetContexts().IsEmpty());
    EXPECT_TRUE(Scene().GetBuiltSteps().empty());
    EXPECT_EQ(Scene().GetInputSceneContext(), nullptr);
    EXPECT_EQ(Scene().GetWorldStateSceneContext(), nullptr);
    EXPECT_FALSE(Scene().GetLoadingScreen().IsSetUp());
    CLogCapture log;
    // Building again shows that teardown left nothing in the way, and gives the fixture a complete
    // scene to take down. The capture starts just before, so the line must come from this second
    // build.
    Scene().CreateContexts();
    EXPECT_TRUE(log.Contains("Game: scene built, 49 input actions", qSLogLevel::Info)) << log.Text();
}

// With the developer features on, the eight debug lines are watermarks on their own rows; play
// shows them, its stop hides all but the difficulty's (line 4).
TEST_F(TkGameSceneTest, TheDebugLinesKeepTheirRowsAndOnlyTheDifficultyStaysAfterPlay)
{
    // The contexts are rebuilt so that the debug lines step runs with the flag already on. The
    // flag is static and outlives this scene, so it has to be switched off again before the test
    // ends.
    Scene().DestroyContexts();
    qCTkGameScene::SetDeveloperFeatures(true);
    Scene().CreateContexts();
    const i32 rows[] = {180, 200, 220, 160, 340, 240, 280, 300};
    for (u32 i = 0; i < 8; ++i)
    {
        ASSERT_NE(Scene().GetDebugWatermark(i), nullptr);
        EXPECT_EQ(Scene().GetDebugWatermark(i)->m_aBox[1], rows[i]) << "line " << i + 1;
        EXPECT_FALSE(Scene().GetDebugWatermark(i)->m_bShown);
    }
    // Index 8 is one past the last line and gives null.
    EXPECT_EQ(Scene().GetDebugWatermark(8), nullptr);
    Scene().StartGame();
    for (u32 i = 0; i < 8; ++i)
        EXPECT_TRUE(Scene().GetDebugWatermark(i)->m_bShown) << "line " << i + 1;
    // Play is stopped while the flag is still on, so the shown states checked below come from
    // StopGame.
    Scene().StopGame();
    qCTkGameScene::SetDeveloperFeatures(false);
    for (u32 i = 0; i < 8; ++i)
        EXPECT_EQ(Scene().GetDebugWatermark(i)->m_bShown, i == 3) << "line " << i + 1;
}

// The flag may come on after the scene is made (the program reads it from its internal settings
// later): the lines shown then still stand on their own rows, not over one another at 0,0.
TEST_F(TkGameSceneTest, DebugLinesShownByALateFlagStandOnTheirRows)
{
    Scene().DestroyContexts();
    // The flag is off while the contexts are built and comes on before play, so StartGame meets
    // lines that were made without it.
    qCTkGameScene::SetDeveloperFeatures(false);
    Scene().CreateContexts();
    qCTkGameScene::SetDeveloperFeatures(true);
    Scene().StartGame();
    const i32 rows[] = {180, 200, 220, 160, 340, 240, 280, 300};
    for (u32 i = 0; i < 8; ++i)
    {
        const qC2dWatermark* line = Scene().GetDebugWatermark(i);
        EXPECT_TRUE(line->m_bShown) << "line " << i + 1;
        EXPECT_EQ(line->m_aBox[0], 10) << "line " << i + 1;
        EXPECT_EQ(line->m_aBox[1], rows[i]) << "line " << i + 1;
    }
    Scene().StopGame();
    qCTkGameScene::SetDeveloperFeatures(false);
}

TEST_F(TkGameSceneTest, GlobalValuesAndDifficulty)
{
    // This is the value before any camera has been published; its length is 10, whereas the
    // published directions have length 1.
    EXPECT_EQ(Value(qCTkGameScene::ValueNegativeCameraAt).GetVec3(), qCVec3(0.0f, 0.0f, 10.0f));
    EXPECT_TRUE(Value(qCTkGameScene::ValueIsHard).GetBool());
    EXPECT_FALSE(Value(qCTkGameScene::ValueIsEasy).GetBool());
    // The scene's own 17, the world state's 43 and the progression's 45.
    EXPECT_EQ(GetGlobalValueContext(&Scene())->GetValues().GetCount(), 105u);

    // The listeners are told the new difficulty.
    struct SListener
    {
        std::vector<u32> told;
        void On(u32 difficulty) { told.push_back(difficulty); }
    } listener;
    Scene().GetDifficultyListeners().ConnectMember<&SListener::On>(&listener);
    Scene().SetDifficulty(0);
    // The listener is a local object, so it is removed before it goes out of scope; the list would
    // otherwise call into a dead object.
    Scene().GetDifficultyListeners().RemoveMember<&SListener::On>(&listener);
    EXPECT_EQ(listener.told, std::vector<u32>{0u});
    EXPECT_TRUE(Value(qCTkGameScene::ValueIsEasy).GetBool());
    EXPECT_FALSE(Value(qCTkGameScene::ValueIsHard).GetBool());
    Scene().SetDifficulty(2);
    EXPECT_EQ(Scene().GetDifficulty(), 2u);
    // The lowest follows the difficulty down to 0 and stays there when the difficulty rises to 2.
    // ApplyDifficulty is what lifts it to the current one.
    EXPECT_EQ(Scene().GetLowestDifficulty(), 0u);
    EXPECT_TRUE(Value(qCTkGameScene::ValueIsHard).GetBool());
    // Applied, the difficulty becomes the save's and its lowest.
    Scene().ApplyDifficulty();
    EXPECT_EQ(Scene().GetLowestDifficulty(), 2u);
    const qCTkSavesSceneContext* saves = Scene().GetSavesSceneContext();
    ASSERT_NE(saves, nullptr);
    ASSERT_NE(saves->GetSaveData(saves->GetCurrentSlot()), nullptr);
    EXPECT_EQ(saves->GetSaveData(saves->GetCurrentSlot())->m_oPlayerProgression.m_eDifficulty, 2u);
}

TEST_F(TkGameSceneTest, LevelRequestsNeedTheRootStateSettingsAndAStream)
{
    // The scene is handed the address of this local, so the pointer is cleared again at the end of
    // the test.
    qCTkRootSettingsGo settings;
    Scene().SetRootSettings(&settings);
    // The conditions are met one at a time: first no root state, then a root state but no stream,
    // then both. A refused request leaves the current level unset.
    Scene().RequestLevel(0);
    EXPECT_FALSE(Scene().HasCurrentLevel()) << "no root state on the stack";
    Push();
    Scene().RequestLevel(0);
    EXPECT_FALSE(Scene().HasCurrentLevel()) << "the record has no stream";
    settings.GetLevel(0).m_oLevelRef.Set("Levels"_qs, "Game\\Sample_Player.level.ot"_qs);
    CLogCapture log;
    // 22 is the value that stands for no level, so asking for it must not set one.
    Scene().RequestLevel(22);
    EXPECT_FALSE(Scene().HasCurrentLevel());
    Scene().RequestLevel(12);
    EXPECT_FALSE(Scene().HasCurrentLevel()) << "level 12 has no stream";
    Scene().RequestLevel(0);
    EXPECT_EQ(Scene().GetCurrentLevel(), 0u);
    // The refused requests left no trace: the level before 0 is still 22, none.
    EXPECT_EQ(Scene().GetPreviousLevel(), 22u);
    EXPECT_TRUE(Scene().IsLevelRequestPending());
    EXPECT_EQ(Scene().GetRequestedLevelPath().GetName(), "Game\\Sample_Player.level.ot"_qs);
    EXPECT_TRUE(log.Contains("Game: play level 0 requested", qSLogLevel::Info)) << log.Text();
    settings.GetLevel(12).m_oLevelRef.Set("Levels"_qs, "Lab.level.ot"_qs);
    // Requesting level 12 starts the undetected state and OnPlayerCaught ends it. The end event
    // then adds to achievement 21 only if the state still holds, so this first run scores nothing.
    Scene().RequestLevel(12);
    EXPECT_TRUE(Scene().IsVillainLevelUndetected());
    Scene().OnPlayerCaught();
    EXPECT_FALSE(Scene().IsVillainLevelUndetected());
    Scene().OnLevelEvent("END_MVK_LEVEL"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(21), 0u);
    ASSERT_NE(Scene().GetAchievementProgression(), nullptr);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(21));
    // Undetected to the end: the unlock achievement is reached.
    Scene().RequestLevel(12);
    Scene().OnLevelEvent("END_MVK_LEVEL"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(21), 1u);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(21));
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkGameSceneTest, SavesWaitForLoadingAndStartTheCooldown)
{
    // The save log is a developer feature; its lines start with the engine's frame number.
    Scene().RequestSave(qCTkGameScene::SaveCheckpoint);
    EXPECT_TRUE(Scene().GetSaveLog().empty());
    qCTkGameScene::SetDeveloperFeatures(true);
    Scene().RequestSave(qCTkGameScene::SaveForced);
    qCTkGameScene::SetDeveloperFeatures(false);
    ASSERT_TRUE(Scene().IsSaveRequested());
    ASSERT_EQ(Scene().GetSaveLog().size(), 1u);
    // Without an engine the log counts from frame 0, so the expected prefix falls back the same
    // way.
    const i32 frame = qIEngine::GetInstance() ? qIEngine::GetInstance()->GetFrameCounter() : 0;
    EXPECT_EQ(Scene().GetSaveLog()[0], std::to_string(frame) + "\t| Save Requested - REASON : Forced Save");
    // This line is written with the developer features off and carries no frame prefix. It is the
    // second entry, which is why the next request is checked at index 2.
    Scene().NoteSaveFileSwitch("Slot_2.sav"_qs);
    EXPECT_EQ(Scene().GetSaveLog().back(), "Switch save file Slot_2.sav");
    // A later line starts with the frame too, not with its place in the log.
    qCTkGameScene::SetDeveloperFeatures(true);
    Scene().RequestSave(qCTkGameScene::SaveCheckpoint);
    qCTkGameScene::SetDeveloperFeatures(false);
    ASSERT_EQ(Scene().GetSaveLog().size(), 3u);
    EXPECT_EQ(Scene().GetSaveLog()[2], std::to_string(frame) + "\t| Save Requested - REASON : Checkpoint");
    // A level is loading: the request stays for the next frame; the cooldown starts anyway.
    Scene().GetMasterLevelRequestedListeners().Invoke(nullptr);
    ASSERT_TRUE(Scene().AreLevelsLoading());
    // Only the write is put off. The request survives for a later call, yet the cooldown is
    // already at its full 20 seconds.
    Scene().PerformPendingSave();
    EXPECT_TRUE(Scene().IsSaveRequested());
    EXPECT_FLOAT_EQ(Scene().GetCheckpointCooldownLeft(), 20.0f);
    Scene().GetMasterLevelChangedListeners().Invoke(nullptr);
    EXPECT_FALSE(Scene().AreLevelsLoading());
    Scene().PerformPendingSave();
    EXPECT_FALSE(Scene().IsSaveRequested());
    // The cooldown runs down with the frames and is published.
    Scene().Update(qSTime{0.5f, 1.0f});
    EXPECT_FLOAT_EQ(Scene().GetCheckpointCooldownLeft(), 19.5f);
    EXPECT_FLOAT_EQ(Value(qCTkGameScene::ValueCheckpointCooldown).GetFloat(), 19.5f);
    // It runs down past 0 by the last frame's rest, then stays.
    Scene().Update(qSTime{20.0f, 21.0f});
    EXPECT_FLOAT_EQ(Scene().GetCheckpointCooldownLeft(), -0.5f);
    Scene().Update(qSTime{0.5f, 21.5f});
    EXPECT_FLOAT_EQ(Value(qCTkGameScene::ValueCheckpointCooldown).GetFloat(), -0.5f);
}

TEST_F(TkGameSceneTest, LevelEventsRespawnCountdownFrustumAndCameraDirection)
{
    ASSERT_NE(Scene().GetAchievementProgression(), nullptr);
    // The first two jumps earn no progress. The third reaches the achievement, and the fourth
    // brings the count to 2, so jumps count from the third on.
    for (int i = 0; i < 2; ++i)
        Scene().OnLevelEvent("ARTICHOKE_JUMP"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(20), 0u);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(20));
    Scene().OnLevelEvent("ARTICHOKE_JUMP"_qs);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(20)) << "an unlock achievement";
    Scene().OnLevelEvent("ARTICHOKE_JUMP"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(20), 2u);
    // After the reset the next jump is a first one again. The progress already earned stays at 2.
    Scene().ResetEventCounter();
    Scene().OnLevelEvent("ARTICHOKE_JUMP"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(20), 2u);
    // Events without a visible effect here must simply be accepted; nothing is checked after them.
    Scene().OnLevelEvent("SOMETHING_ELSE"_qs);
    Scene().OnLevelEvent("TUTORIAL_4"_qs);
    // The third sleeper awake completes the trio.
    Scene().OnLevelEvent("WAKE_SLEEPY_1"_qs);
    Scene().OnLevelEvent("WAKE_SLEEPY_3"_qs);
    Scene().OnLevelEvent("WAKE_SLEEPY_4"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(27), 0u);
    EXPECT_FALSE(Scene().GetAchievementProgression()->IsReached(27));
    Scene().OnLevelEvent("WAKE_SLEEPY_2"_qs);
    EXPECT_EQ(Scene().GetAchievementProgressCount(27), 1u);
    EXPECT_TRUE(Scene().GetAchievementProgression()->IsReached(27));
    // A village sub-zone heals at the root settings' step count and asks for one save (the save
    // log shows it to developers).
    qCTkGameScene::SetDeveloperFeatures(true);
    qCTkRootSettingsGo settings;
    // The event's number is one above the array index, so VILLAGE_CORRUPTION_2 reads entry 1. With
    // 2 steps, the first event asks for nothing and the second asks for the save.
    settings.m_aVillageZoneHealSteps[1] = 2;
    Scene().SetRootSettings(&settings);
    Scene().OnLevelEvent("VILLAGE_CORRUPTION_2"_qs);
    EXPECT_FALSE(Scene().IsSaveRequested());
    Scene().OnLevelEvent("VILLAGE_CORRUPTION_2"_qs);
    EXPECT_TRUE(Scene().IsSaveRequested());
    EXPECT_NE(Scene().GetSaveLog().back().find("Village Subzone Healed"), std::string::npos);
    // A further step of the healed zone and an event for zone 5 must both leave the log at this
    // length, so the healing is reported once.
    const size_t saves = Scene().GetSaveLog().size();
    Scene().OnLevelEvent("VILLAGE_CORRUPTION_2"_qs);
    Scene().OnLevelEvent("VILLAGE_CORRUPTION_5"_qs);
    EXPECT_EQ(Scene().GetSaveLog().size(), saves);
    Scene().SetRootSettings(nullptr);
    qCTkGameScene::SetDeveloperFeatures(false);

    Scene().StartDeathTimer();
    // Without in-game settings the countdown falls back to 5 seconds; with them, the settings
    // object's default of 6 is used.
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), 5.0f);
    qCTkInGameSettingsGo inGame;
    Scene().SetInGameSettings(&inGame);
    Scene().StartDeathTimer();
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), 6.0f);
    Scene().SetInGameSettings(nullptr);

    // With no planes set, nothing is cut off, even a million units away.
    EXPECT_TRUE(Scene().IsPointInFrustum(qCVec3(1e6f, 0.0f, 0.0f)));
    const qCVec4 plane(1.0f, 0.0f, 0.0f, 2.0f); // keeps x <= 2
    Scene().SetFrustumPlanes(&plane, 1);
    // 2.5 lies 0.5 past the plane, so the point is out but a sphere of radius 1 still reaches in.
    // At 3.5 the distance is 1.5, more than the radius, and the sphere is out too.
    EXPECT_FALSE(Scene().IsPointInFrustum(qCVec3(2.5f, 0.0f, 0.0f)));
    EXPECT_TRUE(Scene().IsSphereInFrustum(qCVec3(2.5f, 0.0f, 0.0f), 1.0f));
    EXPECT_FALSE(Scene().IsSphereInFrustum(qCVec3(3.5f, 0.0f, 0.0f), 1.0f));

    const qCVec3 tiny(0.001f, 0.0f, 0.0f);
    Scene().SetCameraDirection(&tiny);
    // The result is preset because a direction that is too short still returns true and leaves the
    // output untouched. A caller must therefore initialise it.
    qCVec3 direction(9.0f, 9.0f, 9.0f);
    EXPECT_TRUE(Scene().GetCameraDirection(direction));
    EXPECT_EQ(direction, qCVec3(9.0f, 9.0f, 9.0f)) << "too short: no direction";
    const qCVec3 back(0.0f, 0.0f, -4.0f);
    Scene().SetCameraDirection(&back);
    Scene().GetCameraDirection(direction);
    // The stored vector has length 4 and comes back normalised.
    EXPECT_EQ(direction, qCVec3(0.0f, 0.0f, -1.0f));

    EXPECT_FALSE(Scene().GetIndexedFlag(14));
    Scene().SetIndexedFlag(14, true);
    EXPECT_TRUE(Scene().GetIndexedFlag(14));
    // Setting flag 14 must not spill into its neighbour.
    EXPECT_FALSE(Scene().GetIndexedFlag(15));
}

TEST_F(TkGameSceneTest, TheGamePublishesTheCameraEachFrame)
{
    qSTime time;
    // False means that there was no state to update, so no camera values were written.
    EXPECT_FALSE(m_oGame.Update(time)) << "an empty stack publishes nothing";
    Push();
    qCCamera& camera = m_oGame.GetGameCamera();
    camera.SetEye(qCVec3(1.0f, 2.0f, 3.0f));
    // Eye and target coincide, so there is no direction to normalise, and (0, 0, -1) is published
    // in its place.
    camera.SetTarget(qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(m_oGame.Update(time));
    EXPECT_EQ(Value(qCTkGameScene::ValueNegativeCameraAt).GetVec3(), qCVec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(Value(qCTkGameScene::ValueCameraPosition).GetVec3(), qCVec3(1.0f, 2.0f, 3.0f));
    camera.SetTarget(qCVec3(1.0f, 2.0f, 7.0f));
    EXPECT_TRUE(m_oGame.Update(time));
    // The value points from target to eye: z is 3 - 7 = -4, normalised to -1. That equals the
    // fallback above, so the next case, 3 - (-1) = 4 giving +1, is the one that shows the value
    // following the camera.
    EXPECT_EQ(Value(qCTkGameScene::ValueNegativeCameraAt).GetVec3(), qCVec3(0.0f, 0.0f, -1.0f));
    camera.SetTarget(qCVec3(1.0f, 2.0f, -1.0f));
    EXPECT_TRUE(m_oGame.Update(time));
    EXPECT_EQ(Value(qCTkGameScene::ValueNegativeCameraAt).GetVec3(), qCVec3(0.0f, 0.0f, 1.0f));
}

TEST_F(TkGameSceneTest, PlayStartsAndStops)
{
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_oLevelRef.Set("Levels"_qs, "Forest.level.ot"_qs);
    Scene().SetRootSettings(&settings);
    Push(); // the root state starts the scene
    // The edition value is the opposite of playing: false from the push on, true after StopGame,
    // and false again after StartGame.
    EXPECT_FALSE(Value(qCTkGameScene::ValueIsEdition).GetBool());
    EXPECT_TRUE(Scene().GetHud().IsInitialised());
    Scene().RequestLevel(3);
    ASSERT_EQ(Scene().GetCurrentLevel(), 3u);
    // The play time runs with the frames once play started.
    Scene().Update(qSTime{0.25f, 1.0f});
    Scene().StopGame();
    EXPECT_TRUE(Value(qCTkGameScene::ValueIsEdition).GetBool());
    EXPECT_FALSE(Scene().GetHud().IsInitialised());
    // Stopping clears the current level to 22, none, and keeps the level just left as the previous
    // one.
    EXPECT_EQ(Scene().GetCurrentLevel(), 22u);
    EXPECT_EQ(Scene().GetPreviousLevel(), 3u);
    Scene().StartGame();
    EXPECT_FALSE(Value(qCTkGameScene::ValueIsEdition).GetBool());
    // -1 marks a countdown that is not running; StartDeathTimer would have set 5 or more.
    EXPECT_FLOAT_EQ(Scene().GetRespawnCountdown(), -1.0f);
    Scene().SetRootSettings(nullptr);
}

// A level set applied between two play levels of a started game releases unused resources; one
// that leads to a cutscene level keeps them.
TEST_F(TkGameSceneTest, AppliedPlayLevelsReleaseUnusedResources)
{
    qCTkRootSettingsGo settings;
    for (u32 level : {3u, 4u, 15u})
        settings.GetLevel(level).m_oLevelRef.Set("Levels"_qs, "Forest.level.ot"_qs);
    Scene().SetRootSettings(&settings);
    RegisterLibraries();
    Push();
    ASSERT_TRUE(Scene().IsStarted());
    // Counts the materials that have lost their last reference but still wait in the library's
    // unused list.
    const auto unusedMaterials = [] { return GetMaterialLibrary().GetUnusedList().GetCount(); };
    // Releasing the sole reference puts a material on the unused list, so there is something to
    // purge. Invoking the changed listeners then stands in for the level set being applied.
    const auto applyWithUnusedMaterial = [&](u32 level) {
        Scene().RequestLevel(level);
        qCMaterialPtr material = CreateDynamicMaterial();
        material.Release();
        ASSERT_GT(unusedMaterials(), 0u);
        Scene().GetMasterLevelChangedListeners().Invoke(nullptr);
    };
    // Going from no level to level 3 is not a change between two play levels, so the material
    // stays. The step from 3 to 4 is one and empties the list; the step to 15, a cutscene level,
    // keeps it again.
    applyWithUnusedMaterial(3); // from no level
    EXPECT_GT(unusedMaterials(), 0u);
    applyWithUnusedMaterial(4);
    EXPECT_EQ(unusedMaterials(), 0u);
    applyWithUnusedMaterial(15);
    EXPECT_GT(unusedMaterials(), 0u);
    // The last case leaves its material unused on purpose, so it is purged here and not left
    // behind in the shared library.
    PurgeUnusedResources();
    Scene().StopGame();
    Scene().SetRootSettings(nullptr);
}

TEST_F(TkGameSceneTest, TheFrustumFollowsTheGameCamera)
{
    Push();
    qCCamera& camera = m_oGame.GetGameCamera();
    camera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, 10.0f));
    // The planes are rebuilt from the camera during Update, so moving the camera alone would not
    // change the answers below.
    Scene().Update(qSTime{0.02f, 1.0f});
    EXPECT_TRUE(Scene().IsPointInFrustum(qCVec3(0.0f, 0.0f, 10.0f)));
    EXPECT_FALSE(Scene().IsPointInFrustum(qCVec3(0.0f, 0.0f, -10.0f)));
    EXPECT_FALSE(Scene().IsPointInFrustum(qCVec3(0.0f, 0.0f, 1000.0f))) << "past the far plane";
    // The centre is 0.5 behind the eye, but a radius of 1 reaches 0.5 in front of it.
    EXPECT_TRUE(Scene().IsSphereInFrustum(qCVec3(0.0f, 0.0f, -0.5f), 1.0f));
}

TEST_F(TkGameSceneTest, EachUpdateHandsTheActiveWindToTheGamePipeline)
{
    // Declared before the pipeline so that it is destroyed after it; the pipeline lives within the
    // recording module's scope.
    qCRecordingRenderModuleScope module;
    auto pipeline = std::make_unique<qCTkRenderPipeline>();
    // Kept for the end of the test, because the main view's pipeline is shared beyond this scene.
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(pipeline.get());
    qCWeatherSceneContext* weather = Scene().GetWeatherSceneContext();
    ASSERT_NE(weather, nullptr);
    qSWeatherWind wind;
    wind.m_bWindEnabled = true;
    wind.m_fWindSpeed = 4.0f;

    Scene().Update(qSTime{0.02f, 1.0f});
    EXPECT_EQ(pipeline->GetWind(), nullptr) << "no weather settings pushed yet";
    weather->Push(wind, true);
    Scene().Update(qSTime{0.02f, 1.0f});
    // The address is compared, not just the values: the pipeline points at the weather context's
    // own wind and holds no copy.
    ASSERT_EQ(pipeline->GetWind(), &weather->GetWind());
    EXPECT_FLOAT_EQ(pipeline->GetWind()->m_fWindSpeed, 4.0f);
    weather->Push(wind, false);
    Scene().Update(qSTime{0.02f, 1.0f});
    // The pointer is handed over on each update, so it goes back to null and the old wind does not
    // linger.
    EXPECT_EQ(pipeline->GetWind(), nullptr) << "inactive settings give no wind";

    // Another pipeline class on the main view is left alone.
    SetMainViewPipeline(previous);
    Scene().Update(qSTime{0.02f, 1.0f});
}

// After a teleport or a new level set the game camera starts over behind the player, wherever it
// was, and no blend carries it from there.
TEST_F(TkGameSceneTest, TheCameraSnapsBehindThePlayer)
{
    qCCameraSceneContext* cameras = Scene().GetCameraSceneContext();
    ASSERT_NE(cameras, nullptr);
    // Called before a third-person camera exists, this has to return without touching anything.
    Scene().SnapCameraBehindPlayer(); // no third-person camera: nothing to place
    qCGameLevel level;
    qCPosRotGo target;
    target.SetWorldPosition(qCVec3(10.0f, 0.0f, 0.0f));
    qCTkCameraTpsGo* camera = TkUseThirdPersonCamera(*cameras, level, target);
    ASSERT_EQ(qCTkCameraTpsGo::FindActive(&Scene()), camera);
    // About 72 units from the target and on its +z side, so neither check below could pass had the
    // camera stayed here.
    camera->SetWorldPosition(qCVec3(-50.0f, 3.0f, 40.0f));
    Scene().SnapCameraBehindPlayer();
    const qCVec3 offset = camera->GetWorldPosition() - target.GetWorldPosition();
    // The extra unit leaves some room above the camera's own maximum distance.
    EXPECT_LT(offset.GetNorm(), camera->m_fMaxDistance + 1.0f);
    EXPECT_LT(offset.m_fZ, 0.0f) << "behind the target, which faces +z";
    EXPECT_TRUE(cameras->IsSnapping());
    EXPECT_FALSE(cameras->IsBlending());
    // The target is a local object, so the camera is unbound and its pointer to the target cleared
    // before the test's objects go away.
    cameras->UnbindCamera(camera);
    camera->m_pTargetObject = nullptr;
}

TEST_F(TkGameSceneTest, ALevelsExtraStreamsLoadWithItAndTheOldLevelsGoOnceTheNewSetIsApplied)
{
    const qSResourcePath sub("Levels"_qs, "Game\\Game_Sub.level.ot"_qs);
    const qSResourcePath neighbour("Levels"_qs, "Game\\Game_Neighbour.level.ot"_qs);
    const qSResourcePath beams("Levels"_qs, "Game\\Sample_Beams.level.ot"_qs);
    const qSResourcePath video("Levels"_qs, "Game\\Sample_Video.level.ot"_qs);
    // Level 3 lists two extra streams, beams and video, and level 4 lists just video. The shared
    // one shows what is kept across the change.
    qCTkRootSettingsGo settings;
    settings.GetLevel(3).m_oLevelRef = sub;
    settings.GetLevel(3).m_vLevelToPreload.Append(beams);
    settings.GetLevel(3).m_vLevelToPreload.Append(video);
    settings.GetLevel(4).m_oLevelRef = neighbour;
    settings.GetLevel(4).m_vLevelToPreload.Append(video);
    TkSampleLevelFiles files(Scene());
    ASSERT_TRUE(files.IsOpen());
    Push();
    // Over the sample root level's own settings.
    Scene().SetRootSettings(&settings);
    // RequestLevel picks the level and its path, RequestMasterLevel asks for that path, and the
    // update applies the set. The path has to be read after the first call, since that call sets
    // it.
    const auto enter = [&](u32 level) {
        Scene().RequestLevel(level);
        Scene().RequestMasterLevel(Scene().GetRequestedLevelPath());
        m_oTime.Advance(0.1f);
        Scene().Update(m_oTime); // applies the requested set first
    };

    enter(3);
    EXPECT_EQ(files.Count(sub), 1u);
    EXPECT_EQ(files.Count(beams), 1u);
    EXPECT_EQ(files.Count(video), 1u);
    EXPECT_NE(Scene().GetPendingStream(beams), nullptr);
    // The level's own stream is loaded but not listed here; these two are the extra ones.
    EXPECT_EQ(Scene().GetPendingStreams().GetCount(), 2u);

    // The next level keeps the stream both list and drops the other once its set is applied.
    enter(4);
    EXPECT_EQ(files.Count(neighbour), 1u);
    EXPECT_EQ(files.Count(sub), 0u);
    EXPECT_EQ(files.Count(beams), 0u);
    EXPECT_EQ(Scene().GetPendingStream(beams), nullptr);
    // Level 4 asks for the video again while it is already loaded. A count of 2 would mean a
    // second load, or a reference that is not given back later.
    EXPECT_EQ(files.Count(video), 1u) << "kept, with one reference";
    ASSERT_EQ(Scene().GetPendingStreams().GetCount(), 1u);
    EXPECT_EQ(Scene().GetPendingStreams()[0], video);

    // Back to the first: its streams come again; a stream that cannot be read is named.
    settings.GetLevel(3).m_vLevelToPreload.Append(qSResourcePath("Levels"_qs, "Game\\Missing.level.ot"_qs));
    CLogCapture log;
    enter(3);
    EXPECT_EQ(files.Count(beams), 1u);
    EXPECT_EQ(files.Count(video), 1u);
    EXPECT_EQ(Scene().GetPendingStreams().GetCount(), 2u);
    EXPECT_TRUE(log.Contains({"Missing.level.ot", "extra stream"}, qSLogLevel::Error)) << log.Text();
    // Stopping the game lets go of the extra streams; the scene's pointer to the local settings is
    // then cleared before they are destroyed.
    Scene().StopGame();
    EXPECT_TRUE(Scene().GetPendingStreams().IsEmpty());
    Scene().SetRootSettings(nullptr);
}

/*
 * Drives the game object and its root state directly, with no window or resources, and checks what
 * the rest of the engine sees of them. The fixture starts the meta system and redirects the saves;
 * each test then builds its own game or root state through reflection or on the stack. Much of
 * what is checked is shared by the process, such as the root state's instance pointer, the saves
 * manager, the main view pipeline, the presence descriptors and the profile listeners. Tests
 * therefore compare with a starting value or reset that state first, and tear down in a fixed
 * order.
 */
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRenderPipeline.h"
#include "game/menus/TkRootGs.h"

#include "app/Application.h"
#include "app/PerformanceProfile.h"
#include "entity/EntityRenderSceneContext.h"
#include "entity/EntitySceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/Checkpoint.h"
#include "app/Engine.h"
#include "game_framework/SavesTestSupport.h"
#include "game_objects/GameObject.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "world/WeatherSceneContext.h"

#include <gtest/gtest.h>

namespace
{
// Game objects of the game's own classes ("qCTk...") are filed under the game's title.
class qCTkTestMarkerGo : public qCGameObject
{
    Q_META_CLASS(qCTkTestMarkerGo, 0x7E5A6101u)
};
// Carries the game's prefix too, but its registration hook gives it a category, which must win
// over the title.
class qCTkTestFiledGo : public qCGameObject
{
    Q_META_CLASS(qCTkTestFiledGo, 0x7E5A6102u)
};
// Lacks the "qCTk" prefix, so the game's start has to leave it in the default category.
class qCOtherTestGo : public qCGameObject
{
    Q_META_CLASS(qCOtherTestGo, 0x7E5A6103u)
};

// Registration hook, passed as the last argument of Q_META_CLASS_REGISTER for qCTkTestFiledGo.
void FileElsewhere(qIMetaClass* meta)
{
    AddCategory(meta, qCMetaClassCategory("Markers"_qs, ""_qs));
}

// gtest constructs the members before SetUp and destroys them after TearDown, so the private saves
// root covers the whole test body.
class TkGameTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
    // The game's start reads the settings profile from a private saves root.
    ScopedSavesRoot m_oSavesRoot;
};
} // namespace

Q_META_CLASS_REGISTER(qCTkTestMarkerGo, qCGameObject, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTkTestFiledGo, qCGameObject, MetaClassOption_None, &FileElsewhere)
Q_META_CLASS_REGISTER(qCOtherTestGo, qCGameObject, MetaClassOption_None, nullptr)

TEST_F(TkGameTest, TheProgramFindsTheGameAndItsRootStateByReflection)
{
    EXPECT_EQ(qCEngineApplication::FindGameMetaClass(0), qCTkGame::GetStaticMetaClass());
    // The root state is looked up by a numeric type id, so the id given to qCTkRootGs and
    // kRootGameStateTypeId have to change together.
    EXPECT_EQ(FindMetaClassById(qCEngineApplication::kRootGameStateTypeId), qCTkRootGs::GetStaticMetaClass());

    qCTkGame game;
    EXPECT_EQ(game.GetRootStateClass(), qCTkRootGs::GetStaticMetaClass());
    EXPECT_EQ(game.GetStartStateClass(), qCTkRootGs::GetStaticMetaClass());
    EXPECT_EQ(game.GetSceneClass(), qCTkGameScene::GetStaticMetaClass());
    // The literal ends in one escaped backslash: the folder name carries its own trailing
    // separator.
    EXPECT_STREQ(game.GetResourcesFolder().CStr(), "TiklinsResources\\");
    EXPECT_TRUE(game.IsGameClass());
    // The engine reaches the game through its call table.
    const qSEngineGameCalls& calls = GetEngineGameCalls();
    // ASSERT rather than EXPECT, because the next line calls through this pointer.
    ASSERT_NE(calls.m_pGetName, nullptr);
    EXPECT_STREQ(calls.m_pGetName(&game), "qTiklinsGame"); // the default application name
    EXPECT_STREQ(game.GetGameName(), "Tiklins");
    ASSERT_NE(calls.m_pGetFirstStateMetaClass, nullptr);
    EXPECT_EQ(calls.m_pGetFirstStateMetaClass(&game), qCTkRootGs::GetStaticMetaClass());
}

TEST_F(TkGameTest, StartFilesTheGamesOwnObjectClassesUnderItsTitle)
{
    qCTkGame game;
    // The qualified name switches virtual dispatch off, so qCTkGame's own Start does not run here.
    game.qIGame::Start(); // the engine's part only: no user profiles
    EXPECT_STREQ(GetCategory(qCTkTestMarkerGo::GetStaticMetaClass()).GetName().CStr(), "Tiklins game");
    EXPECT_STREQ(GetCategory(qCTkTestFiledGo::GetStaticMetaClass()).GetName().CStr(), "Markers");
    EXPECT_EQ(GetCategory(qCOtherTestGo::GetStaticMetaClass()), DefaultCategory());
}

TEST_F(TkGameTest, TheRootStateStartsItsSceneOnEnterAndStopsItOnLeave)
{
    qCTkGame game;
    const qSTime time{0.02f, 1.0f};
    // Reflection creates an object in two steps: Allocate returns storage, and Construct must
    // succeed before any member is used.
    auto* root = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
    ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(root));
    // Construction alone publishes the instance; the state has not been pushed yet.
    EXPECT_EQ(qCTkRootGs::GetInstance(), root);
    EXPECT_STREQ(root->GetScene().GetSceneName().CStr(), "Tk Root Settings");
    EXPECT_EQ(root->GetScene().GetSceneFloat(), 50.0f);
    EXPECT_FALSE(root->GetScene().IsStarted());

    // Has to exist before PushState, since the failed level load is logged while the state is
    // entered.
    CLogCapture log;
    // From here the game holds the state: the test does not delete it, and no longer uses the
    // pointer after PopAllStates.
    game.PushState(time, root);
    EXPECT_TRUE(root->GetScene().IsStarted());
    EXPECT_EQ(root->GetScene().GetGame(), &game);
    // Without resources the root level cannot load: the scene then runs no frames.
    EXPECT_EQ(root->GetRootLevel(), nullptr);
    EXPECT_TRUE(log.Contains({"Game\\Game_Root.level.ot"}));
    EXPECT_TRUE(game.Update(time));
    EXPECT_TRUE(game.Update(time));
    // The root state counts updates itself, so the two calls count even without a level. The same
    // 2 appears in the log line written on leaving.
    EXPECT_EQ(root->GetFrameCount(), 2u);

    // Initialized by hand so that leaving the root state has a running saves manager to shut down.
    GetSavesManager().Init(game, ""_qs);
    ASSERT_TRUE(GetSavesManager().IsInitialized());
    game.PopAllStates(time);
    EXPECT_FALSE(GetSavesManager().IsInitialized()) << "the saves manager is no longer enabled";
    EXPECT_TRUE(log.Contains({"Tk Root Settings", "2 frames"}, qSLogLevel::Info));
    EXPECT_EQ(qCTkRootGs::GetInstance(), nullptr);
    // Update reports whether a state is left to run: true twice above, false now that the stack is
    // empty.
    EXPECT_FALSE(game.Update(time));
}

TEST_F(TkGameTest, TheGameSceneRunsWithAnEntitySceneContext)
{
    // This root state is never pushed, which shows that the scene's contexts exist from
    // construction, before the scene starts.
    auto* root = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
    ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(root));
    qCTkGameScene& scene = root->GetScene();
    ASSERT_NE(scene.GetEntitySceneContext(), nullptr);
    EXPECT_EQ(GetEntitySceneContext(&scene), scene.GetEntitySceneContext());
    EXPECT_EQ(scene.GetEntitySceneContext()->GetScene(), &scene);
    // With its global entity values and its entity render context.
    EXPECT_NE(GetGlobalValueContext(&scene), nullptr);
    EXPECT_NE(GetRenderContext(&scene), nullptr);
    EXPECT_NE(scene.GetOcclusionSceneContext(), nullptr) << "occluders have a list to join";
    // Wind reaches grass and particles through it; no settings object has pushed any yet.
    const qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(&scene);
    ASSERT_NE(weather, nullptr);
    EXPECT_FALSE(weather->m_bSettingsActive);

    scene.DestroyContexts();
    // Both ways to a context must be cleared, the scene's own getters and the lookup by scene; a
    // stale pointer in either would outlive its context.
    EXPECT_EQ(scene.GetOcclusionSceneContext(), nullptr);
    EXPECT_EQ(scene.GetEntitySceneContext(), nullptr);
    EXPECT_EQ(GetEntitySceneContext(&scene), nullptr);
    EXPECT_EQ(GetGlobalValueContext(&scene), nullptr);
    // The same scene must be able to build its contexts again after dropping them.
    scene.CreateContexts();
    EXPECT_NE(GetEntitySceneContext(&scene), nullptr);
    EXPECT_NE(GetRenderContext(&scene), nullptr);
    // No game took this state over, so the test destroys it, as the counterpart of Allocate and
    // Construct.
    qCTkRootGs::GetStaticMetaClass()->DeleteInstance(root);
}

TEST_F(TkGameTest, TheGameSceneKeepsTheCurrentCheckpointsName)
{
    auto* root = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
    ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(root));
    qCTkGameScene& scene = root->GetScene();
    qCCheckpointSceneContext* checkpoints = scene.GetCheckpointSceneContext();
    ASSERT_NE(checkpoints, nullptr);
    EXPECT_EQ(FindSceneContextOfSameType<qCCheckpointSceneContext>(&scene), checkpoints);
    // With no checkpoint current, the getter returns this placeholder text rather than an empty
    // name.
    EXPECT_STREQ(scene.GetCheckpointName().CStr(), "NO_CHECKPOINT_ERROR");
    CLogCapture log;
    checkpoints->ResetCurrentCheckpoint();
    EXPECT_STREQ(scene.GetCheckpointName().CStr(), "NO_CHECKPOINT_ERROR");
    EXPECT_TRUE(log.Contains("checkpoint: none is current", qSLogLevel::Info)) << log.Text();
    scene.DestroyContexts();
    EXPECT_EQ(scene.GetCheckpointSceneContext(), nullptr);
    qCTkRootGs::GetStaticMetaClass()->DeleteInstance(root);
}

TEST_F(TkGameTest, MainViewGetsTheGamesPipelineAndTheCamerasEachFrame)
{
    // Declared first so that it is destroyed last, after the view and the game that use the render
    // module.
    qCRecordingRenderModuleScope module;
    qCRenderView view;
    view.Init(CreateDynamicRenderTarget());
    view.m_pTarget->m_uWidth = 320;
    view.m_pTarget->m_uHeight = 180;
    {
        qCTkGame game;
        EXPECT_EQ(game.GetRenderPipelineClass(), qCTkRenderPipeline::GetStaticMetaClass());
        const qCCamera& camera = game.GetGameCamera();
        EXPECT_EQ(camera.m_v3Eye, qCVec3(0.0f, 3.0f, -8.0f));
        EXPECT_EQ(camera.m_v3Target, qCVec3(0.0f, 0.5f, 0.0f));
        EXPECT_EQ(camera.m_fFov, 70.0f);
        EXPECT_EQ(camera.m_fNear, 0.1f);
        EXPECT_EQ(camera.m_fFar, 500.0f);

        // No pipeline yet: the camera step does nothing.
        game.Render();
        game.CreateRenderPipeline(&view, 0);
        auto* pipeline = dynamic_cast<qCTkRenderPipeline*>(game.GetMainPipeline());
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->GetView(), &view);
        // The layer keeps the camera's address, not a copy, so the game has to outlive its
        // pipeline's use.
        EXPECT_EQ(pipeline->GetGeometryLayer()->m_pCamera, &game.GetGameCamera());

        game.SetFreeCamera(true, true, false);
        // Eye and far plane differ from the game camera's (far 50 against 500), so the checks
        // below can tell which camera was used.
        game.GetFreeCamera().SetEye(qCVec3(4.0f, 2.0f, -4.0f));
        game.GetFreeCamera().SetFar(50.0f);
        game.Render();
        // The frame renders from the free camera and culls from the game camera.
        EXPECT_FLOAT_EQ(pipeline->GetCullFar(), 500.0f);
        EXPECT_EQ(pipeline->GetGeometryLayer()->m_pCamera, &game.GetFreeCamera());
        EXPECT_EQ(pipeline->GetGeometryLayer()->m_pCullCamera, &game.GetGameCamera());
        qCMatrix4 viewProjection;
        // Builds the expected matrix from the size set on the target; another size would change
        // the aspect ratio and the projection.
        game.GetFreeCamera().GetViewProjMatrix(qCUInt2(320, 180), viewProjection);
        const auto* param = dynamic_cast<qCMatrix4ShaderParam*>(
            pipeline->GetParamSet().FindParam(qCHashId("g_ViewProjMat"_qs)));
        // Fails both when the parameter is missing and when it has another type, as dynamic_cast
        // gives null in either case.
        ASSERT_NE(param, nullptr);
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                EXPECT_NEAR(param->GetValue().m_af[r][c], viewProjection.m_af[r][c], 1e-4f);

        // The view draws through it and the level's render settings feed it, until play stops
        // (while the view and the render module still exist).
        EXPECT_EQ(view.m_pPipeline, pipeline);
        EXPECT_EQ(GetMainViewPipeline(), pipeline);
        // StopPlay alone must undo all three links: the game's, the view's and the global one. It
        // works here without a StartPlay before it.
        game.StopPlay(qSTime{});
        EXPECT_EQ(game.GetMainPipeline(), nullptr);
        EXPECT_EQ(view.m_pPipeline, nullptr);
        EXPECT_EQ(GetMainViewPipeline(), nullptr);
    }
    view.Release();
}

TEST_F(TkGameTest, RichPresenceGuidsParseInEitherFormOrNotAtAll)
{
    // Non-zero start values show whether a rejected text still writes to the output.
    i32 words[4] = {1, 2, 3, 4};
    EXPECT_FALSE(qCTkGame::ParseGuidText("", words));
    EXPECT_FALSE(qCTkGame::ParseGuidText("0123abcd-0001-0002-0304", words)) << "five fields";
    EXPECT_FALSE(qCTkGame::ParseGuidText("0123abcd-0001_0002_0304_05060708090a", words)) << "mixed";
    EXPECT_EQ(words[0], 1);
    ASSERT_TRUE(qCTkGame::ParseGuidText("0123abcd-0001-0002-0304-05060708090a", words));
    EXPECT_EQ(u32(words[0]), 0x0123ABCDu);
    // The words follow a GUID's memory layout on a little-endian machine. Fields "0001" and "0002"
    // are 16-bit numbers, the first in the low half: 0x00020001. The rest are single bytes in text
    // order, so 03 04 05 06 reads as 0x06050403.
    EXPECT_EQ(u32(words[1]), 0x00020001u);
    EXPECT_EQ(u32(words[2]), 0x06050403u);
    EXPECT_EQ(u32(words[3]), 0x0A090807u);
    ASSERT_TRUE(qCTkGame::ParseGuidText("ffffffff_0001_0002_0304_05060708090b", words));
    EXPECT_EQ(u32(words[0]), 0xFFFFFFFFu);
    EXPECT_EQ(u32(words[3]), 0x0B090807u);

    qCTkGame game;
    game.Start();
    EXPECT_EQ(qCTkGame::GetMenuPresence().m_sKey, "RICH_PRESENCE_MENU"_qs);
    EXPECT_EQ(qCTkGame::GetPlayPresence().m_sStatus, "RICH_PRESENCE_PLAY"_qs);
}

// The dev build gives the menu activity "0123abcd-0001-0002-0304-05060708090a" and the play
// activity "89abcdef_0102_0304_0506_0708090a0b0c": the game's start parses them into its two
// descriptors.
TEST_F(TkGameTest, RichPresenceGuidsComeFromTheBuildConfiguration)
{
    if (std::string_view(Q_MENU_ACTIVITY_GUID) != "0123abcd-0001-0002-0304-05060708090a" ||
        std::string_view(Q_PLAY_ACTIVITY_GUID) != "89abcdef_0102_0304_0506_0708090a0b0c")
        GTEST_SKIP() << "this build gives other activity GUIDs";
    // The descriptors are static and an earlier Start may have filled them; zeroing proves that
    // the values come from the Start below.
    for (i32* words : {qCTkGame::GetMenuPresence().m_aiValues, qCTkGame::GetPlayPresence().m_aiValues})
        for (u32 i = 0; i < 4; ++i)
            words[i] = 0;
    qCTkGame game;
    game.Start();
    const i32* menu = qCTkGame::GetMenuPresence().m_aiValues;
    EXPECT_EQ(u32(menu[0]), 0x0123ABCDu);
    EXPECT_EQ(u32(menu[1]), 0x00020001u);
    EXPECT_EQ(u32(menu[2]), 0x06050403u);
    EXPECT_EQ(u32(menu[3]), 0x0A090807u);
    const i32* play = qCTkGame::GetPlayPresence().m_aiValues;
    EXPECT_EQ(u32(play[0]), 0x89ABCDEFu);
    // Same layout as the menu GUID: "0102" is the low half and "0304" the high half, giving
    // 0x03040102.
    EXPECT_EQ(u32(play[1]), 0x03040102u);
    EXPECT_EQ(u32(play[2]), 0x08070605u);
    EXPECT_EQ(u32(play[3]), 0x0C0B0A09u);
}

TEST_F(TkGameTest, TheGameIsAPerformanceProfileListenerWhilePlaying)
{
    CLogCapture log; // no texts or sound banks here: their warnings are expected
    // The listener list is shared, so the test compares with the count found here instead of
    // assuming zero.
    const u32 before = GetPerformanceProfileListenerCount();
    {
        qCTkGame game;
        EXPECT_EQ(GetPerformanceProfileListenerCount(), before);
        game.StartPlay(qSTime{});
        EXPECT_EQ(GetPerformanceProfileListenerCount(), before + 1);
        game.StartPlay(qSTime{}); // once, however often play starts
        EXPECT_EQ(GetPerformanceProfileListenerCount(), before + 1);
        const u32 profile = GetPerformanceProfile();
        // Picks a value that surely differs from the current one (2 becomes 3, anything else
        // becomes 2), so a change takes place while the game listens. The next call restores the
        // old profile for later tests.
        SetPerformanceProfile(profile == 2 ? 3 : 2);
        SetPerformanceProfile(profile);
        game.StopPlay(qSTime{});
        EXPECT_EQ(GetPerformanceProfileListenerCount(), before);
        // Left playing on purpose: the block ends without StopPlay, so the game's destruction has
        // to remove the listener.
        game.StartPlay(qSTime{});
    }
    // Dropped while playing: no longer listed.
    EXPECT_EQ(GetPerformanceProfileListenerCount(), before);
}

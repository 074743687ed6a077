// The camera sample level in a headless game scene of a game: what reads the game camera in the
// middle of a frame sees the camera the zones show, camera A before the switch, camera B once the
// blend has ended, and never the orbit camera that moves beside them.
#include "cameras/CameraSceneTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(SampleCameras, GameCameraReadMidFrameIsTheShownCamera)
{
    EnsureMetaStarted();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    CCameraTestGame game;
    CGameCameraReader reader(game);
    {
        qCGameScene scene;
        scene.SetGame(&game);
        AddEntitySceneContext(scene);
        scene.CreateContext<qCCameraSceneContext>();
        CLogCapture log;
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(scene.GetLevelSet().LoadLevel(qSResourcePath("Levels"_qs, "Game\\Sample_Cameras.level.ot"_qs),
                                                      &record, true))
            << log.Text();
        scene.GetScaledSteps().AddStep(&reader.m_oStep);
        scene.StartGame();
        const bool noFlags[2] = {false, false};
        // 3 s of scene time: the switch comes after 1 s, its blend lasts 1 s.
        for (int i = 0; i < 60; ++i)
            scene.Frame(qSTime{0.05f, 0.05f * f32(i + 1)}, noFlags);
        scene.GetScaledSteps().UnlinkStep(&reader.m_oStep);
        EXPECT_TRUE(log.Contains("camera: blend ended on SampleCameraB")) << log.Text();
    }
    ASSERT_EQ(reader.m_vEyes.size(), 60u);
    EXPECT_TRUE(reader.m_vEyes[10].IsNear(qCVec3(0.0f, 3.0f, -8.0f), 1e-3f));
    EXPECT_TRUE(reader.m_vEyes[55].IsNear(qCVec3(8.0f, 3.0f, 0.0f), 1e-3f));
    // Both shown cameras stand 3 m high, the orbit camera 1 m; the first frame reads before any
    // camera was shown.
    for (size_t i = 1; i < reader.m_vEyes.size(); ++i)
        EXPECT_NEAR(reader.m_vEyes[i].m_fY, 3.0f, 1e-3f) << "frame " << i;
}
} // namespace

// Fuzz seeds of the level and object loaders: one level holding every camera class (camera,
// staging, spherical, third-person and basic cam objects, and spawners with the entity camera
// settings), and the shake call and memo cameras as roots of their own.
#include "cameras/BasicCamGo.h"
#include "cameras/CameraGameObject.h"
#include "cameras/CameraShakeCall.h"
#include "cameras/EditorMemoCamera.h"
#include "cameras/EntityCameraCpnts.h"
#include "cameras/SphericalCameraGo.h"
#include "cameras/ThirdPersonCamera.h"
#include "cameras/ToolFreeCamera.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: Camera_Objects.level.ot
// and .level.ob, CameraShakeCall.ot and EditorMemoCamera.ot are written there.
TEST(CameraSeeds, DISABLED_WriteFuzzSeeds)
{
    // The meta classes have to be up before the first object below is built and before the static
    // meta classes are asked for.
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // std::getenv gives null when the variable is unset, and std::string(dir) further down needs a
    // real pointer, so the test ends here before a level is built or a file is written.
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* camera = new qCCameraGameObject;
    camera->SetName("Camera"_qs);
    // Links are given as path strings. The level never joins a scene in this test and holds no
    // object named Hero, Lamp or Outer, so those names are stored without a matching object;
    // Camera, which the staging below refers to, does name an object of this level.
    camera->m_oTarget.SetPath("Hero"_qs);
    camera->m_aLightsToShow[0].SetPath("Lamp"_qs);
    camera->m_fFollowSpeed = 1.0f;
    level.AddGameObject(camera);
    auto* staging = new qCCameraStagingGO;
    staging->SetName("Staging"_qs);
    staging->m_oCameraPtr.SetPath("Camera"_qs);
    staging->m_oActivatorPtr.SetPath("Hero"_qs);
    staging->m_oParentStagingPtr.SetPath("Outer"_qs);
    staging->m_fBlendTime = 1.0f;
    staging->m_bLevelGate = true;
    level.AddGameObject(staging);
    auto* spherical = new qCSphericalCameraGo;
    spherical->SetName("Spherical"_qs);
    level.AddGameObject(spherical);
    auto* tps = new qCCameraThirdPersonGo;
    tps->SetName("Tps"_qs);
    tps->m_oTarget.SetPath("Hero"_qs);
    tps->m_bCollision = true;
    level.AddGameObject(tps);
    auto* basicCam = new qCBasicCamGo;
    basicCam->SetName("BasicCam"_qs);
    basicCam->m_pTarget.SetPath("Hero"_qs);
    level.AddGameObject(basicCam);
    // One spawner is made per settings class, so the level ends up with ten objects: the five
    // added above and these five.
    const qIMetaClass* settings[] = {
        qCEntityCpntCameraSettings::GetStaticMetaClass(),        qCEntityCpntBasicCameraSettings::GetStaticMetaClass(),
        qCEntityCpntTopDownCameraSettings::GetStaticMetaClass(), qCEntityCpntFollowCameraSettings::GetStaticMetaClass(),
        qCEntityCpntToolFreeCameraSettings::GetStaticMetaClass(),
    };
    for (const qIMetaClass* meta : settings)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(meta->GetName());
        // The settings are made inside the spawner before it joins the level; a class that cannot
        // be created ends the test before a file is written.
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(meta), nullptr) << meta->GetName().CStr();
        level.AddGameObject(spawner);
    }
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The base ends in a dot, so adding ot or ob completes the two file names.
    const std::string base = std::string(dir) + "/Camera_Objects.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));

    qCCameraShakeCall shake;
    // Binary mode keeps the line ends as SaveAsText made them. The stream is a temporary, so the
    // file is flushed and closed when this statement ends.
    std::ofstream(std::string(dir) + "/CameraShakeCall.ot", std::ios::binary) << SaveAsText(shake);
    qCEditorMemoCamera memo;
    std::ofstream(std::string(dir) + "/EditorMemoCamera.ot", std::ios::binary) << SaveAsText(memo);
}
} // namespace

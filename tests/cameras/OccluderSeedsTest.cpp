// Fuzz seeds of the level loaders for the render objects placed in levels: a quad occluder (one
// per stored version) and a spot light shadow mask with its light and camera.
#include "cameras/CameraGameObject.h"
#include "cameras/SpotLightShadowMaskGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/render/QuadOccluderGo.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: Render_Occluders.level.ot
// (and its copies recorded as versions 1.0 to 1.2 of the quad occluder) and .level.ob.
TEST(OccluderSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* quad = new qCQuadOccluderGo;
    quad->SetName("Quad"_qs);
    quad->SetPosition(qCVec3(0.0f, 1.0f, -5.0f));
    quad->_UiSetSize(qCVec2(3.0f, 1.5f));
    quad->_UiSetShadowCulling(false);
    level.AddGameObject(quad);
    auto* reversed = new qCQuadOccluderGo;
    reversed->SetName("Reversed"_qs);
    reversed->_UiSetReverse(true);
    level.AddGameObject(reversed);
    auto* lamp = new qCSpotLightGo;
    lamp->SetName("Lamp"_qs);
    level.AddGameObject(lamp);
    auto* camera = new qCCameraGameObject;
    camera->SetName("Cam"_qs);
    level.AddGameObject(camera);
    auto* mask = new qCSpotLightShadowMaskGo;
    mask->SetName("Mask"_qs);
    mask->SetPosition(qCVec3(0.0f, 0.0f, 10.0f));
    mask->m_oLight.SetPath("Lamp"_qs);
    mask->m_oCamera.SetPath("Cam"_qs);
    mask->m_bActivateAtStart = true;
    mask->m_v3HalfSize = qCVec3(2.0f, 1.0f, 3.0f);
    level.AddGameObject(mask);

    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string base = std::string(dir) + "/Render_Occluders.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));
    std::ifstream in(base + "ot", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const char* const versions[][2] = {{"1.0", "1_0"}, {"1.1", "1_1"}, {"1.2", "1_2"}};
    for (const auto& [version, suffix] : versions)
    {
        std::string old = text.str();
        const std::string current = "qCQuadOccluderGo[199702632](1.3)";
        const size_t at = old.find(current);
        ASSERT_NE(at, std::string::npos);
        old.replace(at, current.size(), std::string("qCQuadOccluderGo[199702632](") + version + ")");
        std::ofstream(std::string(dir) + "/Render_Occluders_" + suffix + ".level.ot", std::ios::binary) << old;
    }
}
} // namespace

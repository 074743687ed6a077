// The game pipeline's sample look, "Game\Sample_TkLook.level.ot", a sub-level of the root: render
// settings applied at game start with a dark height fog in a thin band over the ground, thickening
// from 11 to 30 units from the camera (the far ground darkens beyond the prop), and a LOD manager
// measuring from the main camera with one category "SampleProps" of three levels (0, 6, 20 units).
#include "game/core/TkFogSettings.h"
#include "game/core/TkLod.h"
#include "game_framework/GameLevel.h"
#include "game_objects/render/RenderSettingsGo.h"

void AddTkLookSampleObjects(qCGameLevel& level);

void AddTkLookSampleObjects(qCGameLevel& level)
{
    auto* settings = new qCRenderSettingsGo();
    settings->SetName("SampleTkLook"_qs);
    settings->m_bAutoApply = true;
    auto* height = new qCTkHeightFogSettings;
    // The demo run compares the far and near ground with this colour.
    height->m_oFogColor = qCColor(0.0f, 0.0f, 0.05f, 1.0f);
    height->m_fHeightStart = 0.0f;
    height->m_fHeightEnd = 0.5f;
    height->m_v2DepthRange = qCVec2(11.0f, 30.0f);
    settings->AddSettings(height);
    level.AddGameObject(settings);

    auto* manager = new qCTkLodManagerGo();
    manager->SetName("SampleLodManager"_qs);
    manager->m_uComputerClassId = qCTkLodComputerCameraDistance::kTypeId;
    manager->m_pComputer = new qCTkLodComputerCameraDistance;
    auto* category = new qCTkLODCategory;
    category->m_oName = qCHashId("SampleProps"_qs);
    for (f32 distance : {0.0f, 6.0f, 20.0f})
    {
        auto* lod = new qCTkLODSettings;
        lod->m_oDistance.SetAll(distance);
        lod->m_uSpreadSteps = 2;
        category->m_vLevels.Append(lod);
    }
    manager->m_vCategories.Append(category);
    level.AddGameObject(manager);
}

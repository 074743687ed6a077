// qrsc mklossample <data folder> <output folder>: makes the line-of-sight sample's roots in the
// output folder: a copy of the data folder's roots whose "Levels" archive holds one level,
// "Game\Game_Root.level.ot", with a wall that occludes sight, a watcher whose line-of-sight fan
// is drawn in a flat yellow, and the sample's view object looking down at them.
#include "SampleEntities.h"
#include "SampleRoot.h"

#include "navigation/los/LineOfSight.h"
#include "navigation/los/LosOccluder.h"
#include "samples/LosSampleGo.h"
#include "game_objects/BaseLightGo.h"

#include <cstdio>

int MakeLosSample(int argc, char** argv);

int MakeLosSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mklossample <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mklossample"))
        return 1;
    qCGameLevel level;
    const qCVec3 at(0.0f, 0.0f, 0.0f);
    qCEntitySettings& wall = AddEntity(level, "SampleLosWall", at + qCVec3(0.0f, 0.0f, qCLosSampleGo::kWallZ));
    auto* occluder = AddCpnt<qCEntityCpntLosOccluderSettings>(wall, "Occluder", true);
    occluder->m_eShape = qSLosOccluderShape::Rectangle;
    occluder->m_v2RectangleSize = qCVec2(2.0f * qCLosSampleGo::kWallHalfWidth, 0.2f);
    occluder->BuildShape();

    qCEntitySettings& watcher = AddEntity(level, "SampleLosWatcher", at);
    auto* sight = AddCpnt<qCEntityCpntLineOfSightSettings>(watcher, "Sight", true);
    sight->m_oRadius.m_oDefault.SetFloat(qCLosSampleGo::kRadius);
    sight->m_bUpdateEveryFrame = true;
    sight->m_rMaterial.Set("Materials"_qs, "SampleLosFan.mat.ot"_qs);

    // The fan is lit like any surface: a white sky light alone shows its colour as it is.
    auto* sky = new qCAmbientLightGo();
    sky->SetName("SampleLosSky"_qs);
    sky->GetAmbient().m_cColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    level.AddGameObject(sky);
    auto* view = new qCLosSampleGo();
    view->SetName("LosSample"_qs);
    view->m_v3Watcher = at;
    view->m_sWatcher = "SampleLosWatcher"_qs;
    level.AddGameObject(view);
    return WriteSampleRootLevel(out / kSampleRoots[0], "Levels", "Game\\Game_Root.level.ot", level,
                                "line of sight sample", "LosRoot", "Game", "mklossample")
               ? 0
               : 1;
}

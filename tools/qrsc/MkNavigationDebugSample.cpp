// qrsc mknavdebug <data folder> <output folder>: makes the path finders' sample roots in the
// output folder: a copy of the data folder's roots whose "Levels" archive holds one level,
// "Game\Game_Root.level.ot", with the navigation sample's objects (those of
// "Game\Sample_Navigation.level.ot") and the path finders' sample object. The program run from the
// output folder draws the request test object's path with "Path finders" on.
#include "SampleRoot.h"

#include "game_framework/GameLevel.h"
#include "samples/PathFindersSampleGo.h"

#include <cstdio>

void AddNavigationSampleObjects(qCGameLevel& level);
bool NavigationSampleBuilt();
int MakeNavigationDebugSample(int argc, char** argv);

int MakeNavigationDebugSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mknavdebug <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mknavdebug"))
        return 1;
    qCGameLevel level;
    AddNavigationSampleObjects(level);
    if (!NavigationSampleBuilt())
    {
        std::fprintf(stderr, "qrsc mknavdebug: the navigation sample's objects could not be made\n");
        return 1;
    }
    auto* view = new qCPathFindersSampleGo();
    view->SetName("PathFindersSample"_qs);
    view->m_v3Corner = qCVec3(-120.0f, 0.0f, -60.0f);
    view->m_sRequestTest = "SampleRequestTest"_qs;
    level.AddGameObject(view);
    return WriteSampleRootLevel(out / kSampleRoots[0], "Levels", "Game\\Game_Root.level.ot", level,
                                "path finders sample", "NavDebugRoot", "Game", "mknavdebug")
               ? 0
               : 1;
}

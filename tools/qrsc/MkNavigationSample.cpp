// qrsc mknavsample <data folder> <output folder>: makes the navigation sample's resource roots in
// the output folder: a copy of the data folder's roots whose "Levels" archive holds one level,
// "Game\Game_Root.level.ot", with the navigation sample object. The program run from the output
// folder builds the sample's navigation mesh and draws it with a path.
#include "SampleRoot.h"

#include "game_framework/GameLevel.h"
#include "samples/NavigationSampleGo.h"

#include <cstdio>

int MakeNavigationSample(int argc, char** argv);

int MakeNavigationSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mknavsample <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mknavsample"))
        return 1;
    qCGameLevel level;
    auto* sample = new qCNavigationSampleGo();
    sample->SetName("NavigationSample"_qs);
    level.AddGameObject(sample);
    return WriteSampleRootLevel(out / kSampleRoots[0], "Levels", "Game\\Game_Root.level.ot", level, "navigation sample",
                                "NavRoot", "Game", "mknavsample")
               ? 0
               : 1;
}

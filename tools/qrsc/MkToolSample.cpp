// qrsc mktoolsample <data folder> <output folder>: makes the tool UI sample's resource roots in the
// output folder: a copy of the data folder's roots whose "Levels" archive holds one level,
// "Game\Game_Root.level.ot", with the tool UI sample object. The program run from the output folder
// shows the sample alone.
#include "SampleRoot.h"

#include "game_framework/GameLevel.h"
#include "samples/ToolUiSampleGo.h"

#include <cstdio>

int MakeToolSample(int argc, char** argv);

int MakeToolSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mktoolsample <data folder> <output folder>\n");
        return 2;
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mktoolsample"))
        return 1;
    qCGameLevel level;
    auto* sample = new qCToolUiSampleGo();
    sample->SetName("ToolUiSample"_qs);
    level.AddGameObject(sample);
    return WriteSampleRootLevel(out / kSampleRoots[0], "Levels", "Game\\Game_Root.level.ot", level, "tool sample", "ToolRoot",
                                "Game", "mktoolsample")
               ? 0
               : 1;
}

// qrsc mktoolsample <data folder> <output folder> [<demo>]: makes the tool UI sample's resource roots
// in the output folder: a copy of the data folder's roots whose "Levels" archive holds one level,
// "Game\Game_Root.level.ot", with the tool UI sample object, or with what the named demo of
// ToolDemos.h puts there. The program run from the output folder shows the sample alone.
#include "SampleRoot.h"
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/ToolUiSampleGo.h"

#include <cstdio>
#include <cstring>

int MakeToolSample(int argc, char** argv);

int MakeToolSample(int argc, char** argv)
{
    if (argc < 4 || argv[2][0] == '-' || argv[3][0] == '-')
    {
        std::fprintf(stderr, "usage: qrsc mktoolsample <data folder> <output folder> [<demo>]\n");
        return 2;
    }
    const qSToolDemo* demo = nullptr;
    if (argc > 4)
    {
        for (const qSToolDemo& known : kToolDemos)
            if (known.name && std::strcmp(known.name, argv[4]) == 0)
                demo = &known;
        if (!demo)
        {
            std::fprintf(stderr, "qrsc mktoolsample: no tool demo named \"%s\"\n", argv[4]);
            return 2;
        }
    }
    StartSampleMeta();
    const std::filesystem::path out(argv[3]);
    if (!CopySampleRoots(argv[2], out, "mktoolsample"))
        return 1;
    qCGameLevel level;
    if (demo)
    {
        if (!demo->make(level))
        {
            std::fprintf(stderr, "qrsc mktoolsample: the demo \"%s\" was not made\n", demo->name);
            return 1;
        }
    }
    else
    {
        auto* sample = new qCToolUiSampleGo();
        sample->SetName("ToolUiSample"_qs);
        level.AddGameObject(sample);
    }
    return WriteSampleRootLevel(out / kSampleRoots[0], "Levels", "Game\\Game_Root.level.ot", level, "tool sample", "ToolRoot",
                                "Game", "mktoolsample")
               ? 0
               : 1;
}

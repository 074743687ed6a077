// The "Controls" tool demo: the tool controls sample (edit field, spinner, slider, drop-down).
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/ToolControlsSampleGo.h"

bool MakeControlsToolDemo(qCGameLevel& level)
{
    auto* sample = new qCToolControlsSampleGo();
    sample->SetName("ToolControlsSample"_qs);
    level.AddGameObject(sample);
    return true;
}

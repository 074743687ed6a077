// The "Dock" tool demo: the docking sample object alone in the root level.
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/ToolDockSampleGo.h"

bool MakeDockToolDemo(qCGameLevel& level)
{
    auto* sample = new qCToolDockSampleGo();
    sample->SetName("ToolDockSample"_qs);
    level.AddGameObject(sample);
    return true;
}

// The "Tree" tool demo: the tool tree sample with a few named objects for its tree.
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "game_objects/Timer.h"
#include "samples/ToolTreeSampleGo.h"

bool MakeTreeToolDemo(qCGameLevel& level)
{
    auto* sample = new qCToolTreeSampleGo();
    sample->SetName("ToolTreeSample"_qs);
    level.AddGameObject(sample);
    for (const char* name : {"Lamp timer", "Door timer", "Lamp flicker", "Gate timer", "Bell timer"})
    {
        auto* timer = new qCTimerGo();
        timer->SetName(qCTStringRef<qChar>(name));
        level.AddGameObject(timer);
    }
    return true;
}

// The "Property" tool demo: the property sample object alone in the root level.
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/ToolPropertySampleGo.h"

bool MakePropertyToolDemo(qCGameLevel& level)
{
    auto* sample = new qCToolPropertySampleGo();
    sample->SetName("ToolPropertySample"_qs);
    level.AddGameObject(sample);
    return true;
}

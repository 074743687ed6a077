// The "Graph" tool demo: the graph tool sample opening the sample shader block "Test\Tint", the
// graph panel alone in the window (no pad window, no virtual pad).
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/GraphToolSampleGo.h"

bool MakeGraphToolDemo(qCGameLevel& level)
{
    auto* sample = new qCGraphToolSampleGo();
    sample->SetName("GraphToolSample"_qs);
    sample->m_sGraphFile = "Test\\Tint"_qs;
    level.AddGameObject(sample);
    return true;
}

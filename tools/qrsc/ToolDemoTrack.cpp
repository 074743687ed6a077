// The "Track" tool demo: the track editor sample with one float track of three keys.
#include "ToolDemos.h"

#include "game_framework/GameLevel.h"
#include "samples/TrackEditorSampleGo.h"

bool MakeTrackToolDemo(qCGameLevel& level)
{
    auto* sample = new qCTrackEditorSampleGo();
    sample->SetName("TrackEditorSample"_qs);
    sample->FillSample();
    level.AddGameObject(sample);
    return true;
}

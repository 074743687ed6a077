// The video sample level ("Game\Sample_Video.level.ot", written by qrsc mklevels): one video test
// object playing samples\videos\small.ogv, looping, at (100, 100) of the UI root, zoomed twice.
// Not linked from the root: the program loads it with -withlevel=. The sample's own camera looks at
// a grey ground of its own, far from the root's player sample, so the window is seen over nothing
// else.
#include "game_framework/GameLevel.h"
#include "ui/video/VideoTestGo.h"
#include "SampleView.h"

void AddVideoSampleObjects(qCGameLevel& level)
{
    auto* video = new qCVideoTestGo();
    video->SetName("SampleVideo"_qs);
    video->m_fZoom = 2.0f;
    level.AddGameObject(video);
    const qCVec3 place(0.0f, 0.0f, -900.0f);
    AddSampleView(level, "SampleVideo", place + qCVec3(0.0f, 3.0f, 8.0f), place + qCVec3(0.0f, 1.0f, 0.0f));
    AddSampleGround(level, "SampleVideo", place, 8.0f);
}

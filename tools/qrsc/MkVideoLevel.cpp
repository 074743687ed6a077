// The video sample level ("Game\Sample_Video.level.ot", written by qrsc mklevels): one video test
// object playing samples\videos\small.ogv, looping, at (100, 100) of the UI root, zoomed twice.
// Not linked from the root: the program loads it with -withlevel=.
#include "game_framework/GameLevel.h"
#include "ui/video/VideoTestGo.h"

void AddVideoSampleObjects(qCGameLevel& level)
{
    auto* video = new qCVideoTestGo();
    video->SetName("SampleVideo"_qs);
    video->m_fZoom = 2.0f;
    level.AddGameObject(video);
}

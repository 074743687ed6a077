// The splash video state in its least form: there is no video decoding yet, so a video shows black
// for its minimum display time and the state closes itself (reported once at Warning, naming the
// video). The root queues four of them at start-up.
#pragma once

#include "game_framework/GameState.h"
#include "resources/ResourceRef.h"

class qCVideoGs : public qIGameState
{
    Q_META_CLASS(qCVideoGs, 0x082F9D4Cu)

public:
    qCVideoGs() = default;
    qCVideoGs(const qCResourceRef& video, const qCResourceRef& music) : m_rVideo(video), m_rMusic(music) {}

    void Enter(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    bool IsDone() const { return m_bDone; }

    qCResourceRef m_rVideo;
    qCResourceRef m_rMaterial;
    qCResourceRef m_rMusic;
    // Seconds before the player may skip; a video that cannot play is shown that long.
    f32 m_fMinimumTime = 0.0f;
    // 2 keeps the video's own conversion mode.
    u32 m_uConversionMode = 2;
    u32 m_uFitMode = 0;

private:
    f32 m_fShownTime = 0.0f;
    bool m_bFirstUpdate = false;
    bool m_bDone = false;
};

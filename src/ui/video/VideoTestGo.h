// A sample object that plays a video in a picture window of the UI root while the game runs, at a
// given position and zoom, looping by default.
#pragma once

#include "audio_video/video/Video.h"
#include "game_objects/GameObject.h"
#include "maths/IntVector.h"

class qCUIPicture;

class qCVideoTestGo : public qIImmaterialGo
{
    Q_META_CLASS(qCVideoTestGo, 0x7786D8Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCVideoTestGo();
    qCVideoTestGo(const qCVideoTestGo&) = delete;
    qCVideoTestGo& operator=(const qCVideoTestGo&) = delete;
    ~qCVideoTestGo() override;

    bool Serialize(qISerializer& s) override;
    // Opens the video and shows it; nothing when it cannot be opened.
    void OnGameStart() override;
    void GameUpdate(const qSTime& time) override;
    void OnGameStop() override;

    qCUIPicture* GetWindow() const { return m_pWindow; }
    qCVideo* GetVideo() const { return m_pVideo.Get(); }

    static void _RegisterMembers(qIMetaClass* meta);

    qCTResourceRef<qCVideo> m_rrVideo;
    // Stored only: the video's own sound is not played.
    bool m_bEnableAudio = true;
    f32 m_fZoom = 1.0f;
    bool m_bLoop = true;
    qCInt2 m_i2Pos = qCInt2(100, 100);

private:
    void Release();

    qCTResourcePtr<qCVideo> m_pVideo;
    qCTexturePtr m_pTexture;
    qCUIPicture* m_pWindow = nullptr;
};

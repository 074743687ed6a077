// Videos in the game: the video state shows one video full screen over a black background, with its
// music track, and pops itself when the video ends or the player skips it (never on its first
// update); the root queues the splash videos as such states.
#pragma once

#include "audio_video/audio/SoundInstance.h"
#include "audio_video/video/Video.h"
#include "maths/IntVector.h"
#include "resources/ResourceRef.h"
#include "ui/game_states/AutoPopGs.h"
#include "ui/toolkit/UIWindow.h"

class qCMaterial;
class qCUIPicture;

class qCVideoGs : public qIAutoPopGs
{
    Q_META_CLASS(qCVideoGs, 0x082F9D4Cu)

public:
    enum EFitMode : u32
    {
        Fit_Letterbox = 0,
        Fit_Fill = 1,
        // Any other value: the picture's own size, limited to the root window, centred.
    };

    qCVideoGs();
    qCVideoGs(const qCResourceRef& video, const qCResourceRef& music);
    ~qCVideoGs() override;

    void Enter(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    bool IsDone() const { return m_bDone; }
    qCVideo* GetVideo() const { return m_pVideo.Get(); }
    qCUIPicture* GetVideoWindow() const { return m_pVideoWindow; }
    qCUIPicture* GetBackgroundWindow() const { return m_pBackgroundWindow; }
    qCMaterial* GetMaterial() const { return m_pMaterial.Get(); }

    // The picture's place in a root window of the given size: {x, y, width, height}.
    static qSUIRect FitPicture(u32 fitMode, i32 rootWidth, i32 rootHeight, i32 width, i32 height);

    qCResourceRef m_rVideo;
    qCResourceRef m_rMaterial;
    qCResourceRef m_rMusic;
    // 2 keeps the video's own conversion mode.
    u32 m_uConversionMode = 2;
    u32 m_uFitMode = Fit_Letterbox;

private:
    void MarkDone();
    void BuildWindows();
    // The video window where the fit mode puts it in the root window's current size.
    void PlaceVideoWindow();

    f32 m_fStartTime = 0.0f;
    bool m_bFirstUpdate = false;
    bool m_bDone = false;
    i32 m_iPlacedWidth = 0;
    i32 m_iPlacedHeight = 0;
    qCTResourcePtr<qCVideo> m_pVideo;
    qCTResourcePtr<qCMusic> m_pMusic;
    qCTexturePtr m_pTexture;
    qCTCountedRef<qCMaterial> m_pMaterial;
    qCUIPicture* m_pVideoWindow = nullptr;
    qCUIPicture* m_pBackgroundWindow = nullptr;
};

// Sets the picture window's texture coordinates to the picture inside the video's frame.
void SetVideoPictureCoordinates(qCUIPicture& window, const qCVideo& video);

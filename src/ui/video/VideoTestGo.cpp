/*
 * Shows a video in a picture window under the UI root between game start and game stop.
 * OnGameStart opens the video and builds the window, GameUpdate decodes into the shared texture,
 * and Release undoes both. Release is the common way out for a restart, a stop and destruction, so
 * it has to cope with a start that got only part of the way.
 */
#include "ui/video/VideoTestGo.h"

#include "app/Scheduler.h"
#include "audio_video/fmod/DrivenEvent.h"
#include "game_framework/GameState.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/video/VideoGs.h"
#include "kernel/files/File.h"

Q_META_CLASS_REGISTER(qCVideoTestGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCVideoTestGo::_RegisterMembers)

void qCVideoTestGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCVideoTestGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Video test"_qs);
    RegisterMetaAttribute<C, &C::m_rrVideo>(meta, 0x7787406u, "m_rrVideo"_qs, "Video"_qs);
    RegisterMetaAttribute<C, &C::m_bEnableAudio>(meta, 0x820E22Eu, "m_bEnableAudio"_qs, "Enable audio"_qs);
    RegisterMetaAttribute<C, &C::m_fZoom>(meta, 0x820E22Fu, "m_fZoom"_qs, "Zoom"_qs);
    RegisterMetaAttribute<C, &C::m_bLoop>(meta, 0x820E230u, "m_bLoop"_qs, "Loop"_qs);
    RegisterMetaAttribute<C, &C::m_i2Pos>(meta, 0x820E231u, "m_i2Pos"_qs, "Position"_qs);
}

qCVideoTestGo::qCVideoTestGo() : m_rrVideo("samples"_qs, "videos\\small.ogv"_qs)
{
    SetHasGameUpdate(true);
}

qCVideoTestGo::~qCVideoTestGo() { Release(); }

bool qCVideoTestGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !m_rrVideo.Serialize(s))
        return false;
    // Fields are read in the order in which the minor versions added them. Data of minor version 2
    // holds the audio flag and the zoom, so m_bLoop and m_i2Pos keep the values they had. A new
    // field goes at the end, with a higher kVersionMinor.
    const u32 version = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (version < 1 || s.SerializeBool(m_bEnableAudio, "m_bEnableAudio")) &&
           (version < 2 || s.SerializeFloat(m_fZoom, "m_fZoom")) &&
           (version < 3 || s.SerializeBool(m_bLoop, "m_bLoop")) &&
           (version < 4 || m_i2Pos.Serialize(s));
}

void qCVideoTestGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Drops what an earlier start left, so that a second start does not leave two windows.
    Release();
    if (m_rrVideo.IsEmpty())
        return;
    GetVideoLibrary().GetResource(m_rrVideo, nullptr, m_pVideo);
    if (!m_pVideo || m_pVideo->m_sPath.IsEmpty())
    {
        qLogWarn("Video test: %s\\%s is not found", m_rrVideo.GetFolder().CStr(), m_rrVideo.GetName().CStr());
        // With the pointer null, GameUpdate and Release have nothing to work on after a failed
        // start.
        m_pVideo.Release();
        return;
    }
    // Set before opening, so the video starts with this object's choice.
    m_pVideo->m_bLoop = m_bLoop;
    if (!m_pVideo->Open(0.0f))
    {
        qLogError("Video test: %s cannot be played", ToPosixPath(m_pVideo->m_sPath).c_str());
        m_pVideo.Release();
        return;
    }
    m_pTexture = m_pVideo->CreateTexture();
    qCUIWindow* root = qIGameState::GetRootWindow();
    // With a texture but no root window, GameUpdate still advances the video, though nothing shows
    // it.
    if (!m_pTexture || !root)
        return;
    const qCInt2 picture = m_pVideo->GetPictureSize();
    m_pWindow = new qCUIPicture();
    root->AddChild(m_pWindow);
    m_pWindow->SetLayouter(&qCUILayouterNull::Instance());
    m_pWindow->SetTexture(m_pTexture);
    m_pWindow->SetPosition(m_i2Pos.m_iX, m_i2Pos.m_iY);
    // The zoom scales the size but not the position, and fractions are cut off: 321x240 at zoom
    // 0.5 becomes 160x120.
    m_pWindow->SetSize(i32(f32(picture.m_iX) * m_fZoom), i32(f32(picture.m_iY) * m_fZoom));
    m_pWindow->ShowNow();
    SetVideoPictureCoordinates(*m_pWindow, *m_pVideo);
    qLogInfo("Video test: %s shown at %d,%d, %dx%d", ToPosixPath(m_pVideo->m_sPath).c_str(), m_i2Pos.m_iX, m_i2Pos.m_iY,
             m_pWindow->GetRect().m_iWidth, m_pWindow->GetRect().m_iHeight);
}

void qCVideoTestGo::GameUpdate(const qSTime& time)
{
    if (m_pVideo && m_pTexture)
        m_pVideo->Update(*m_pTexture, time.m_fElapsed);
}

// Can be called at any time and more than once: each step tests its pointer or clears a reference.
// The video is closed while its pointer is still held, so that reference goes last.
void qCVideoTestGo::Release()
{
    if (m_pTexture && m_pVideo)
        m_pVideo->Close();
    m_pTexture.Release();
    if (m_pWindow)
        m_pWindow->CloseAndDelete();
    m_pWindow = nullptr;
    m_pVideo.Release();
}

void qCVideoTestGo::OnGameStop()
{
    Release();
    qIImmaterialGo::OnGameStop();
}

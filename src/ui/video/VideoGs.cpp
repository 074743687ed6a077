/*
 * Plays one video as a game state. Enter opens the video, makes its texture, puts the picture
 * above a black background and starts the music. Update decodes into that texture and decides when
 * the state is over, and Leave stops and releases what Enter set up. A missing or unplayable
 * video, or missing music, ends the state through MarkDone, the same way out as a skip or the
 * video's end, so the player is not left on a black screen.
 */
#include "ui/video/VideoGs.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "resources/ResourceDatabase.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"
#include "kernel/files/File.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCVideoGs, qIAutoPopGs, MetaClassOption_NoCopy, nullptr)

namespace
{
// A picture window under parent that keeps the place it is given.
qCUIPicture* AddPicture(qCUIWindow& parent)
{
    auto* picture = new qCUIPicture();
    parent.AddChild(picture);
    picture->SetLayouter(&qCUILayouterNull::Instance());
    return picture;
}
} // namespace

// Works in fractions of the frame, which may be larger than the picture. A 1920x1080 picture at
// the top left of a 1920x1088 frame gives right 1.0 and bottom 1080/1088 = 0.993, so the extra
// rows are not shown.
void SetVideoPictureCoordinates(qCUIPicture& window, const qCVideo& video)
{
    const qCInt2 frame = video.GetFrameSize();
    // The sizes are divisors below; without a frame size the window keeps the coordinates it has.
    if (frame.m_iX <= 0 || frame.m_iY <= 0)
        return;
    const qCIntRect rect = video.GetPictureRect();
    const f32 left = f32(rect.m_i2TopLeft.m_iX) / f32(frame.m_iX);
    const f32 top = f32(rect.m_i2TopLeft.m_iY) / f32(frame.m_iY);
    const f32 right = f32(rect.m_i2TopLeft.m_iX + rect.m_i2Size.m_iX) / f32(frame.m_iX);
    const f32 bottom = f32(rect.m_i2TopLeft.m_iY + rect.m_i2Size.m_iY) / f32(frame.m_iY);
    // Clockwise from the top left. The copy takes them as eight floats in a row, so m_aUV must
    // keep the same corner order.
    const f32 corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    std::copy(&corners[0][0], &corners[0][0] + 8, &window.m_aUV[0][0]);
}

qCVideoGs::qCVideoGs() = default;

qCVideoGs::qCVideoGs(const qCResourceRef& video, const qCResourceRef& music) : m_rVideo(video), m_rMusic(music) {}

// Leave sets both pointers to null, so this closes windows only when the state is destroyed
// without it.
qCVideoGs::~qCVideoGs()
{
    if (m_pVideoWindow)
        m_pVideoWindow->CloseAndDelete();
    if (m_pBackgroundWindow)
        m_pBackgroundWindow->CloseAndDelete();
}

qSUIRect qCVideoGs::FitPicture(u32 fitMode, i32 rootWidth, i32 rootHeight, i32 width, i32 height)
{
    qSUIRect rect;
    if (width <= 0 || height <= 0 || rootWidth <= 0 || rootHeight <= 0)
        return rect;
    if (fitMode == Fit_Letterbox)
    {
        // A root wider than the video fills the height and leaves bars at the sides: 640x480 in
        // 1920x1080 becomes 1440x1080 at x = 240. Otherwise the width is filled: 1920x1080 in
        // 1280x1024 becomes 1280x720 at y = 152. The products are taken in 64 bits so that large
        // sizes cannot overflow.
        if (f32(rootWidth) / f32(rootHeight) > f32(width) / f32(height))
        {
            rect.m_iHeight = rootHeight;
            rect.m_iWidth = i32(i64(width) * rootHeight / height);
            rect.m_iX = (rootWidth - rect.m_iWidth) / 2;
        }
        else
        {
            rect.m_iWidth = rootWidth;
            rect.m_iHeight = i32(i64(height) * rootWidth / width);
            rect.m_iY = (rootHeight - rect.m_iHeight) / 2;
        }
        return rect;
    }
    if (fitMode == Fit_Fill)
        return {0, 0, rootWidth, rootHeight};
    // Each side is limited on its own, so the proportions can change: 1920x480 in a 1280x720 root
    // becomes 1280x480 at y = 120.
    rect.m_iWidth = std::min(rootWidth, width);
    rect.m_iHeight = std::min(rootHeight, height);
    rect.m_iX = (rootWidth - rect.m_iWidth) / 2;
    rect.m_iY = (rootHeight - rect.m_iHeight) / 2;
    return rect;
}

// May be called repeatedly, as Update does once the video has ended; the test lets MarkClosing run
// only if the state is not closing yet.
void qCVideoGs::MarkDone()
{
    m_bDone = true;
    if (!IsClosing())
        MarkClosing();
}

void qCVideoGs::Enter(const qSTime& time)
{
    qIAutoPopGs::Enter(time);
    m_fStartTime = time.m_fTotal;
    m_bFirstUpdate = true;
    m_bDone = false;
    qLogInfo("Video: %s\\%s shown", m_rVideo.GetFolder().CStr(), m_rVideo.GetName().CStr());
    // With no video reference the state shows just the background, and only a skip makes Update
    // end it.
    if (!m_rVideo.IsEmpty())
    {
        // A splash video the data lacks is expected (the sample roots hold none): asked for, the
        // library would log an error and hand out its placeholder.
        if (FindEntryForReference(m_rVideo.GetFolder(), m_rVideo.GetName()))
            GetVideoLibrary().GetResource(m_rVideo, nullptr, m_pVideo);
        // The pointer is still null when the entry was not found above; an empty path means there
        // is no file to open.
        if (!m_pVideo || m_pVideo->m_sPath.IsEmpty())
        {
            qLogWarn("%s\\%s: the video is not found", m_rVideo.GetFolder().CStr(), m_rVideo.GetName().CStr());
            MarkDone();
            return;
        }
        if (m_uConversionMode != 2)
            m_pVideo->m_uConversionMode = m_uConversionMode;
        if (!m_pVideo->Open(0.0f))
        {
            qLogError("%s: the video cannot be played", ToPosixPath(m_pVideo->m_sPath).c_str());
            MarkDone();
            return;
        }
        m_pTexture = m_pVideo->CreateTexture();
    }
    // Has to come before the material, which is assigned to the video window made here.
    BuildWindows();
    if (!m_rMaterial.IsEmpty())
    {
        if (FindEntryForReference(m_rMaterial.GetFolder(), m_rMaterial.GetName()))
            GetMaterialLibrary().GetResource(m_rMaterial, nullptr, m_pMaterial);
        // A missing material is not fatal: the reference is dropped and the video plays without
        // it.
        if (!m_pMaterial || m_pMaterial->IsMissing())
        {
            qLogWarn("%s\\%s: the video's material is not found", m_rMaterial.GetFolder().CStr(),
                     m_rMaterial.GetName().CStr());
            m_pMaterial.Release();
        }
        else if (m_pVideoWindow)
            m_pVideoWindow->m_pMaterial = m_pMaterial;
    }
    if (!m_rMusic.IsEmpty())
    {
        GetMusicLibrary().GetResource(m_rMusic, nullptr, m_pMusic);
        if (!m_pMusic || m_pMusic->IsMissing() || m_pMusic->m_sPath.IsEmpty())
        {
            qLogWarn("%s\\%s: the music is not found", m_rMusic.GetFolder().CStr(), m_rMusic.GetName().CStr());
            MarkDone();
            return;
        }
        m_pMusic->Play();
    }
}

void qCVideoGs::BuildWindows()
{
    qCUIWindow* root = GetRootWindow();
    if (!root)
        return;
    m_pBackgroundWindow = AddPicture(*root);
    m_pBackgroundWindow->FillParent(true);
    if (qIRenderModule::HasInstance())
        m_pBackgroundWindow->SetTexture(qIRenderModule::GetInstance()->GetWhiteTexture());
    // Multiplied with the white texture, this gives opaque black.
    m_pBackgroundWindow->m_cColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_pBackgroundWindow->BringToFront();
    if (!m_pVideo || !m_pTexture)
        return;
    m_pVideoWindow = AddPicture(*root);
    m_pVideoWindow->SetTexture(m_pTexture);
    PlaceVideoWindow();
    // Brought to the front after the background, which would otherwise cover it.
    m_pVideoWindow->ShowNow();
    m_pVideoWindow->BringToFront();
    SetVideoPictureCoordinates(*m_pVideoWindow, *m_pVideo);
}

void qCVideoGs::PlaceVideoWindow()
{
    const qCUIWindow* root = GetRootWindow();
    if (!root || !m_pVideoWindow || !m_pVideo)
        return;
    const qSUIRect area = root->GetRect();
    const qCInt2 picture = m_pVideo->GetPictureSize();
    const qSUIRect place = FitPicture(m_uFitMode, area.m_iWidth, area.m_iHeight, picture.m_iX, picture.m_iY);
    m_pVideoWindow->SetPosition(place.m_iX, place.m_iY);
    m_pVideoWindow->SetSize(place.m_iWidth, place.m_iHeight);
    // Update compares these with the root's size and places the window again when they differ.
    // They hold the root's size, not the picture's.
    m_iPlacedWidth = area.m_iWidth;
    m_iPlacedHeight = area.m_iHeight;
}

void qCVideoGs::Update(const qSTime& time)
{
    // The first state of a run may enter before the root window has the screen's size.
    if (const qCUIWindow* root = GetRootWindow();
        root && (root->GetRect().m_iWidth != m_iPlacedWidth || root->GetRect().m_iHeight != m_iPlacedHeight))
        PlaceVideoWindow();
    // The first update never skips, so input still held from the previous state cannot close this
    // one at once. Later, ShouldSkip is asked only when m_fMinimumTime has passed since Enter.
    if (m_bFirstUpdate)
        m_bFirstUpdate = false;
    else if (time.m_fTotal - m_fStartTime >= m_fMinimumTime && !m_bDone && ShouldSkip(time))
        MarkDone();
    if (m_pVideo && m_pTexture)
    {
        m_pVideo->Update(*m_pTexture, time.m_fElapsed);
        // Tested after the decoding step, so a video that ends in this update also closes the
        // state in it.
        if (!m_pVideo->GetDecoder() || m_pVideo->IsFinished())
            MarkDone();
    }
    else if (m_pVideo && m_pVideo->IsFinished())
        MarkDone();
}

void qCVideoGs::Leave(const qSTime& time)
{
    qLogInfo("Video: %s\\%s closed", m_rVideo.GetFolder().CStr(), m_rVideo.GetName().CStr());
    if (m_pMusic)
    {
        m_pMusic->Stop();
        m_pMusic->m_bPlaying = false;
        m_pMusic.Release();
    }
    if (m_pVideo)
    {
        m_pVideo->Close();
        m_pVideo.Release();
    }
    if (m_pVideoWindow)
        m_pVideoWindow->CloseAndDelete();
    // Cleared so that the destructor does not close the window a second time.
    m_pVideoWindow = nullptr;
    if (m_pBackgroundWindow)
        m_pBackgroundWindow->CloseAndDelete();
    m_pBackgroundWindow = nullptr;
    m_pTexture.Release();
    m_pMaterial.Release();
    qIAutoPopGs::Leave(time);
}

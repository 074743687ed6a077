/*
 * Draws cinematic overlays as picture windows hung under a UI parent that FindCineUiParent picks.
 * Black bars create their windows in OnStart, lay them out again on each update and delete them in
 * OnStop. Picture blocs instead resolve their texture and create a hidden window in Activate, show
 * it in OnStart, hide it in OnStop and delete it in Deactivate. The fades add an opacity computed
 * from the bloc's time. A missing parent or texture leaves window pointers null, and the later
 * steps then do nothing to them.
 */
#include "ui/cine/ScreenOverlayCineBlocs.h"

#include "app/Scheduler.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameState.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>

namespace
{
// The smallest i32 marks the absence of a layer, so -1 does not mean none here.
constexpr i32 kNoLayer = i32(0x80000000u);
// Fades no longer than this are skipped, which also avoids dividing by zero.
constexpr f32 kEpsilon = 1e-7f;

void FillPicture(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, qIPictureDurationCineBloc::kVersionMinor);
    meta->SetLabel("Picture duration cinematic bloc"_qs);
}

void FillFadeIn(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Picture fade in"_qs);
}

void FillFadeOut(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Picture fade out"_qs);
}

void FillFadeOutIn(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Picture fade out in"_qs);
}

qSUIPoint ClientSize(const qCUIWindow& window)
{
    // A 1920 by 1080 window with margins of 10 on each side gives 1900 by 1060.
    return {window.m_iWidth - window.m_iMarginLeft - window.m_iMarginRight,
            window.m_iHeight - window.m_iMarginTop - window.m_iMarginBottom};
}

void PlaceOver(qCUIWindow& window, qSUIPoint size)
{
    window.SetPosition(0, 0);
    window.SetSize(size);
}

// Takes the pointer by reference and nulls it, so a repeated call on the same member does nothing.
void Delete(qCUIWindow*& window)
{
    if (window)
        window->CloseAndDelete();
    window = nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCCineBlocBlackBars, qICineBloc, MetaClassOption_None, &qCCineBlocBlackBars::_RegisterMembers)
Q_META_CLASS_REGISTER(qIPictureDurationCineBloc, qIDurationCineBloc, MetaClassOption_Abstract, &FillPicture)
Q_META_CLASS_REGISTER(qCPictureCineBlocFadeIn, qIPictureDurationCineBloc, MetaClassOption_None, &FillFadeIn)
Q_META_CLASS_REGISTER(qCPictureCineBlocFadeOut, qIPictureDurationCineBloc, MetaClassOption_None, &FillFadeOut)
Q_META_CLASS_REGISTER(qCPictureCineBlocFadeOutIn, qIPictureDurationCineBloc, MetaClassOption_None, &FillFadeOutIn)

qCUIWindow* FindCineUiParent(const qICineBloc& bloc, i32 layer)
{
    qCUIWindow* parent = nullptr;
    // A given layer does not fall back to the root window: without a current game UI desktop the
    // result is null. The root window is used only when no layer is given and the bloc has a
    // scene.
    if (layer != kNoLayer)
    {
        if (qCGameUiDesktop* desktop = qCGameUiDesktop::GetCurrent())
            parent = desktop->GetLayer(u32(layer));
    }
    else if (bloc.GetScene())
        parent = qIGameState::GetRootWindow();
    // One flag serves all blocs, so the message appears once per run and later failures are
    // silent.
    static bool s_bTold = false;
    if (!parent && !s_bTold)
    {
        s_bTold = true;
        qLog(qSLogLevel::Debug, "Cinematic screen blocs show nothing: no scene, game or UI desktop");
    }
    return parent;
}

i32 GetCineSceneUiLayer(const qICineBloc& bloc)
{
    const qIGameScene* scene = bloc.GetScene();
    return scene ? i32(scene->GetUiLayer()) : kNoLayer;
}

// The picture is attached to its parent at once but gets no size here; callers place it
// afterwards. Whoever keeps the pointer has to remove the window with CloseAndDelete.
qCUIPicture* CreateCinePicture(qCUIWindow* parent, const qCTexturePtr& texture)
{
    if (!parent)
        return nullptr;
    auto* picture = new qCUIPicture();
    parent->AddChild(picture);
    picture->SetMargins(0, 0);
    picture->SetTexture(texture);
    return picture;
}

// ---------------------------------------------------------------------------------------------
// Black bars

void qCCineBlocBlackBars::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocBlackBars;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Black bars"_qs);
    // The zero minimum keeps edited fade times from going negative; a null result of the
    // registration is skipped.
    for (auto* fade : {Q_META_ATTRIBUTE(meta, C, m_fFadeDurationIn, 0x072D7AC2u),
                       Q_META_ATTRIBUTE(meta, C, m_fFadeDurationOut, 0x11CA09D9u)})
        if (fade)
        {
            fade->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
            fade->SetUnit(qUnits::Seconds);
        }
    Q_META_ATTRIBUTE(meta, C, m_bBehindAllWindows, 0x072E9FE3u);
}

// The bar pointers are not copied and start null. Sharing them would make both blocs delete the
// same windows.
qCCineBlocBlackBars::qCCineBlocBlackBars(const qCCineBlocBlackBars& other)
    : qICineBloc(other), m_fFadeDurationIn(other.m_fFadeDurationIn), m_fFadeDurationOut(other.m_fFadeDurationOut),
      m_fDuration(other.m_fDuration), m_fAspectRatio(other.m_fAspectRatio),
      m_bBehindAllWindows(other.m_bBehindAllWindows)
{
}

qCCineBlocBlackBars::~qCCineBlocBlackBars()
{
    DeleteBars();
}

bool qCCineBlocBlackBars::Serialize(qISerializer& s)
{
    // The stored minor decides which trailing fields are read. A record of minor 1 holds the
    // behind flag but no fade-out, which then keeps its current value, 0.5 in a new bloc. New
    // fields belong at the end behind a higher minor, or older records would be read out of step.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qICineBloc::Serialize(s) || !s.SerializeFloat(m_fDuration, "") ||
        !s.SerializeFloat(m_fFadeDurationIn, "m_fFadeDurationIn") || !s.SerializeFloat(m_fAspectRatio, ""))
        return false;
    if (v >= 1 && !s.SerializeBool(m_bBehindAllWindows, "m_bBehindAllWindows"))
        return false;
    return v < 2 || s.SerializeFloat(m_fFadeDurationOut, "m_fFadeDurationOut");
}

void qCCineBlocBlackBars::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    BuildFadeDisplayCurve(points, m_fFadeDurationIn, m_fFadeDurationOut);
}

void qCCineBlocBlackBars::DeleteBars()
{
    Delete(m_pTopBar);
    Delete(m_pBottomBar);
}

void qCCineBlocBlackBars::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    // A restart without a stop in between would otherwise lose the pointers to the old pair and
    // leave those windows on screen.
    DeleteBars();
    qCUIWindow* parent = FindCineUiParent(*this, GetCineSceneUiLayer(*this));
    // The render module's black picture (none before it has made its pictures).
    qCTexturePtr texture;
    if (qIRenderModule::HasInstance())
        if (const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults())
            texture = defaults->m_apColorTextures[qCRenderDefaults::Black];
    for (qCUIWindow** bar : {&m_pTopBar, &m_pBottomBar})
        if (qCUIPicture* picture = CreateCinePicture(parent, texture))
        {
            // Invisible until the first OnUpdate has given the bars their place and opacity.
            picture->SetOpacity(0.0f);
            *bar = picture;
        }
}

i32 qCCineBlocBlackBars::ComputeBarHeight(i32 width, i32 height, f32 aspect)
{
    // A parent at least as wide as the aspect needs no bars. The negated test also returns 0 for
    // an aspect that is not a number.
    if (height <= 0 || !(aspect > f32(width) / f32(height)))
        return 0;
    // For 1920 by 1080 at 2.35 the picture is 817 high, which leaves 263 rows and, rounded down,
    // 131 for each bar.
    return (height - i32(f32(width) / aspect)) / 2;
}

// Runs on every update, so the bars follow a parent that changes size or a changed aspect. It does
// nothing unless both bars exist and the top one still has a parent.
void qCCineBlocBlackBars::UpdateBars(f32 aspect, bool behind)
{
    if (!m_pTopBar || !m_pBottomBar || !m_pTopBar->GetParent())
        return;
    // The height from the parent's full size, the bars over its client area.
    const qCUIWindow& parent = *m_pTopBar->GetParent();
    const qSUIPoint size = ClientSize(parent);
    const i32 h = ComputeBarHeight(parent.m_iWidth, parent.m_iHeight, aspect);
    for (qCUIWindow* bar : {m_pTopBar, m_pBottomBar})
    {
        // Gives the bar the full client width; the height set here is replaced by h just below.
        PlaceOver(*bar, size);
        bar->SetAutoHeight(false);
        bar->SetHeight(h);
    }
    // In a parent 1080 high without margins, a bar of 131 starts at 949.
    m_pBottomBar->SetPosition(0, size.m_iY - h);
    if (behind)
    {
        m_pBottomBar->SendToBack();
        m_pTopBar->SendToBack();
    }
}

f32 qCCineBlocBlackBars::GetOpacityAt(f32 t) const
{
    if (m_fFadeDurationIn > kEpsilon && t < m_fFadeDurationIn)
        return t / m_fFadeDurationIn;
    if (m_fFadeDurationOut > kEpsilon && t > m_fDuration - m_fFadeDurationOut)
        return (m_fDuration - t) / m_fFadeDurationOut;
    return 1.0f;
}

void qCCineBlocBlackBars::OnUpdate(const qSTime& time)
{
    UpdateBars(m_fAspectRatio, m_bBehindAllWindows);
    const f32 opacity = GetOpacityAt(time.m_fTotal);
    for (qCUIWindow* bar : {m_pTopBar, m_pBottomBar})
        if (bar)
            bar->SetOpacity(opacity);
}

void qCCineBlocBlackBars::OnStop(const qSTime& time)
{
    DeleteBars();
    qICineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Pictures

qIPictureDurationCineBloc::qIPictureDurationCineBloc(const qIPictureDurationCineBloc& other)
    : qIDurationCineBloc(other), m_bUseLayer(other.m_bUseLayer), m_iLayer(other.m_iLayer),
      m_rrTexture(other.m_rrTexture), m_fHoldDuration(other.m_fHoldDuration), m_oColor(other.m_oColor),
      m_uLoadFlags(other.m_uLoadFlags)
{
}

// Removes the window even if the bloc is destroyed without Deactivate.
qIPictureDurationCineBloc::~qIPictureDurationCineBloc()
{
    DeleteWindow();
}

bool qIPictureDurationCineBloc::Serialize(qISerializer& s)
{
    // Fields newer than the stored minor keep their current values: a new bloc read from minor 2
    // has m_bUseLayer false and so follows its scene's layer.
    const u32 v = CineStoredMinor(s, kTypeId, kVersionMinor);
    if (!qIDurationCineBloc::Serialize(s) || !m_rrTexture.Serialize(s))
        return false;
    if (v >= 1 && !s.SerializeFloat(m_fHoldDuration, ""))
        return false;
    if (v >= 2 && (!s.SerializeFloat(m_oColor.m_fR, "") || !s.SerializeFloat(m_oColor.m_fG, "") ||
                               !s.SerializeFloat(m_oColor.m_fB, "") || !s.SerializeFloat(m_oColor.m_fA, "")))
        return false;
    return v < 3 || (s.SerializeBool(m_bUseLayer, "") && s.SerializeInt(m_iLayer, ""));
}

qCUIWindow* qIPictureDurationCineBloc::GetWindow() const
{
    return m_pWindow;
}

f32 qIPictureDurationCineBloc::GetOpacity() const
{
    return m_pWindow ? m_pWindow->GetOpacity() : 0.0f;
}

void qIPictureDurationCineBloc::DeleteWindow()
{
    if (m_pWindow)
        m_pWindow->CloseAndDelete();
    m_pWindow = nullptr;
}

// Loading and window creation happen ahead of OnStart, which then has only to show the window.
// Without a texture no window is made, and an existing window is kept, so a second call does not
// create another.
void qIPictureDurationCineBloc::Activate()
{
    qIDurationCineBloc::Activate();
    if (!m_rrTexture.IsEmpty())
        m_rrTexture.Resolve(&m_uLoadFlags);
    if (!m_rrTexture.Get() || m_pWindow)
        return;
    // The bloc's own layer, when enabled, takes precedence over the one its scene names.
    const i32 layer = m_bUseLayer ? m_iLayer : GetCineSceneUiLayer(*this);
    m_pWindow = CreateCinePicture(FindCineUiParent(*this, layer), m_rrTexture.GetPointer());
    if (!m_pWindow)
        return;
    m_pWindow->m_cColor = m_oColor;
    // The first argument is the visibility: hidden until OnStart passes true.
    m_pWindow->Show(false, false);
    // Never takes clicks meant for what lies under it.
    m_pWindow->SetFlag(qCUIWindow::Flag_MouseTarget, false);
}

void qIPictureDurationCineBloc::Deactivate()
{
    // Undoes Activate in reverse: the window showing the texture goes before the reference to it
    // is released.
    DeleteWindow();
    m_rrTexture.Release();
    qIDurationCineBloc::Deactivate();
}

void qIPictureDurationCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    if (!m_pWindow)
        return;
    // Set again so that a colour changed since activation takes effect.
    m_pWindow->m_cColor = m_oColor;
    m_pWindow->Show(true, false);
}

void qIPictureDurationCineBloc::OnStop(const qSTime& time)
{
    // The window is hidden but kept, so the bloc can start again without a new activation.
    if (m_pWindow)
        m_pWindow->Show(false, false);
    qIDurationCineBloc::OnStop(time);
}

void qIPictureDurationCineBloc::SetPicture(const qCTResourceRef<qCTexture>& texture)
{
    // An active bloc has resolved its old texture and must release it before the reference is
    // overwritten. An inactive one just stores the new reference, which Activate resolves later.
    if (m_bActive)
        m_rrTexture.Release();
    m_rrTexture = texture;
    if (!m_bActive)
        return;
    if (!m_rrTexture.IsEmpty())
        m_rrTexture.Resolve(&m_uLoadFlags);
    // A picture that is empty or fails to load removes the window, rather than leaving the old
    // picture up.
    if (!m_rrTexture.Get())
    {
        DeleteWindow();
        return;
    }
    if (m_pWindow)
        m_pWindow->SetTexture(m_rrTexture.GetPointer());
    else
        m_pWindow = CreateCinePicture(FindCineUiParent(*this, kNoLayer), m_rrTexture.GetPointer());
    // A picture replaced between activation and start stays hidden until OnStart.
    if (m_pWindow)
        m_pWindow->Show(m_bPlaying, false);
}

// Called by the fades at start and after a picture change, since a newly created window has not
// been fitted to its parent.
void qIPictureDurationCineBloc::FillScreen()
{
    if (m_pWindow && m_pWindow->GetParent())
        PlaceOver(*m_pWindow, ClientSize(*m_pWindow->GetParent()));
}

void qIPictureDurationCineBloc::SetWindowOpacity(f32 opacity)
{
    // Limits the value to 0 to 1: -0.2 becomes 0 and 1.3 becomes 1. A value that is not a number
    // fails the comparison and gives 0.
    if (m_pWindow)
        m_pWindow->SetOpacity(opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f);
}

// The three fades share their steps; only the curve differs.
#define Q_PICTURE_FADE_COMMON(C, startOpacity)                                                                   \
    void C::SetPicture(const qCTResourceRef<qCTexture>& texture)                                               \
    {                                                                                                          \
        qIPictureDurationCineBloc::SetPicture(texture);                                                        \
        FillScreen();                                                                                          \
    }                                                                                                          \
    void C::OnStart(const qSTime& time)                                                                        \
    {                                                                                                          \
        qIPictureDurationCineBloc::OnStart(time);                                                              \
        FillScreen();                                                                                          \
        SetWindowOpacity(startOpacity);                                                                        \
    }                                                                                                          \
    void C::OnUpdate(const qSTime& time)                                                                       \
    {                                                                                                          \
        if (m_pWindow)                                                                                         \
            SetWindowOpacity(GetOpacityAt(time.m_fTotal));                                                     \
    }

// The second argument is the opacity set in OnStart, before the first update. It matches the start
// of the curve at the default durations, so the picture does not flash: the fade in begins fully
// covered, the other two begin with the scene in view. The base call has to come first in OnStart
// and SetPicture, because SetPicture may create or delete the window that FillScreen then sizes.
Q_PICTURE_FADE_COMMON(qCPictureCineBlocFadeIn, 1.0f)
Q_PICTURE_FADE_COMMON(qCPictureCineBlocFadeOut, 0.0f)
Q_PICTURE_FADE_COMMON(qCPictureCineBlocFadeOutIn, 0.0f)
#undef Q_PICTURE_FADE_COMMON

f32 qCPictureCineBlocFadeIn::GetOpacityAt(f32 t) const
{
    const f32 d = m_fDuration, k = m_fHoldDuration;
    // With a duration of 4 and a hold of 1, the opacity is 1 until 1, 0.5 at 2.5 and 0 at 4. A
    // hold as long as the duration keeps the picture opaque and avoids a division by zero.
    const f32 o = (k > t || k >= d) ? 1.0f : 1.0f - (t - k) / (d - k);
    return o > 0.0f ? std::min(o, 1.0f) : 0.0f;
}

// The curve plots how much of the scene shows, the inverse of the picture's opacity. Duration 4
// and hold 1 give (0, 0), (1, 0), (4, 1).
void qCPictureCineBlocFadeIn::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    points.Append(qCVec2(0.0f, 0.0f));
    points.Append(qCVec2(m_fHoldDuration, 0.0f));
    points.Append(qCVec2(m_fDuration, 1.0f));
}

f32 qCPictureCineBlocFadeOut::GetOpacityAt(f32 t) const
{
    const f32 d = m_fDuration, k = m_fHoldDuration;
    // Here the hold sits at the end: with a duration of 4 and a hold of 1, the opacity is 0.5 at
    // 1.5, reaches 1 at 3 and stays there.
    const f32 o = (t > d - k || k >= d) ? 1.0f : t / (d - k);
    return o > 0.0f ? std::min(o, 1.0f) : 0.0f;
}

void qCPictureCineBlocFadeOut::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // Inverse of the opacity again: the scene is fully visible at 0 and gone once the hold begins.
    points.Append(qCVec2(0.0f, 1.0f));
    points.Append(qCVec2(m_fDuration - m_fHoldDuration, 0.0f));
    points.Append(qCVec2(m_fDuration, 0.0f));
}

bool qCPictureCineBlocFadeOutIn::Serialize(qISerializer& s)
{
    // The two durations are read without a version test, so every stored record must contain them,
    // after the whole picture part.
    return qIPictureDurationCineBloc::Serialize(s) && s.SerializeFloat(m_fFadeOutDuration, "") &&
           s.SerializeFloat(m_fFadeInDuration, "");
}

f32 qCPictureCineBlocFadeOutIn::GetOpacityAt(f32 t) const
{
    const f32 d = m_fDuration, out = m_fFadeOutDuration, in = m_fFadeInDuration;
    f32 o = 1.0f;
    // With a duration of 5, a fade-out of 1 and a fade-in of 2, the opacity is 0.5 at 0.5, 1 from
    // 1 to 3 and 0.5 at 4. The rise is tested first, so it wins where the two fades overlap.
    if (out > t && out > kEpsilon)
        o = t / out;
    else if (t > d - in && in > kEpsilon)
        o = (d - t) / in;
    return o > 0.0f ? std::min(o, 1.0f) : 0.0f;
}

void qCPictureCineBlocFadeOutIn::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    // For the same durations the points are (0, 1), (1, 0), (3, 0), (5, 1), with 1 meaning that
    // the scene is fully visible.
    points.Append(qCVec2(0.0f, 1.0f));
    points.Append(qCVec2(m_fFadeOutDuration, 0.0f));
    points.Append(qCVec2(m_fDuration - m_fFadeInDuration, 0.0f));
    points.Append(qCVec2(m_fDuration, 1.0f));
}

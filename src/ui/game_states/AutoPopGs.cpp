/*
 * Runs a timed screen as a game state. Enter builds a background with one content window under it,
 * Update moves that window's opacity through fade-in, hold and fade-out, and Leave or the
 * destructor takes the background down. Skipping lives in the base class and runs at the start of
 * each Update, before the timeline. The description and picture states differ in how they load
 * their content and where their three durations are stored. When loading fails, Enter closes the
 * state and leaves the content pointer null, which Update tolerates.
 */
#include "ui/game_states/AutoPopGs.h"

#include "input/InputModule.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayouters.h"

#include <algorithm>

// qCAutoPopShownGs has no meta class, so both concrete states name qIAutoPopGs as their parent
// although they derive from it through that layer.
Q_META_CLASS_REGISTER(qIAutoPopGs, qIGameState, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCAutoPopDescGs, qIAutoPopGs, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCAutoPopPictureGs, qIAutoPopGs, MetaClassOption_NoCopy, nullptr)

qIAutoPopGs::qIAutoPopGs()
{
    for (u32 key : kDefaultSkipKeys)
        m_vSkipKeys.Append(key);
}

void qIAutoPopGs::Enter(const qSTime& time)
{
    m_fEnterTime = time.m_fTotal;
    m_bFirstFrame = true;
}

// The callback is asked first, so it can skip even when there is no input module. A blocked key
// does not count as a press.
bool qIAutoPopGs::ShouldSkip(const qSTime& time)
{
    if (m_pSkipCallback && m_pSkipCallback(m_pSkipUser, time))
        return true;
    const qCInputModule* input = qCInputModule::GetInstance();
    if (!input)
        return false;
    for (u32 key : m_vSkipKeys)
    {
        const qSInputKeyState& state = input->GetKeyState(key);
        if (state.IsJustPressed() && !state.IsBlocked())
            return true;
    }
    return false;
}

// The first call after Enter just clears the flag, so a key pressed in the entering frame cannot
// close the state. Later calls need the minimum time: entered at 10.0 with a minimum of 2.0, a
// press at 11.9 is ignored and one at 12.0 closes.
void qIAutoPopGs::SkipStep(const qSTime& time)
{
    if (m_bFirstFrame)
    {
        m_bFirstFrame = false;
        return;
    }
    if (time.m_fTotal - m_fEnterTime >= m_fMinimumTime && !IsClosing() && ShouldSkip(time))
        MarkClosing();
}

qCAutoPopShownGs::~qCAutoPopShownGs()
{
    DeleteBackground();
}

bool qCAutoPopShownGs::CreateBackground()
{
    qCUIWindow* root = GetRootWindow();
    if (!root)
        return false;
    m_pBackground = new qCUIPicture();
    root->AddChild(m_pBackground);
    m_pBackground->FillParent(true);
    if (qIRenderModule::HasInstance())
        if (const qCRenderDefaults* defaults = qIRenderModule::GetInstance()->GetDefaults())
            m_pBackground->SetTexture(defaults->m_pDefaultTexture);
    m_pBackground->SetLayouter(&qCUILayouterNull::Instance());
    return true;
}

void qCAutoPopShownGs::StartContent(qCUIWindow* content)
{
    content->Show(true, false);
    content->SetOpacity(0.0f);
    m_pContent = content;
    m_fFadeInElapsed = m_fDisplayElapsed = m_fFadeOutElapsed = 0.0f;
}

// Called from both Leave and the destructor; clearing the pointer makes the second call do
// nothing. The content hangs under the background, so its pointer is dropped too.
void qCAutoPopShownGs::DeleteBackground()
{
    m_pContent = nullptr;
    if (m_pBackground)
    {
        m_pBackground->CloseAndDelete();
        m_pBackground = nullptr;
    }
}

void qCAutoPopShownGs::Update(const qSTime& time)
{
    SkipStep(time);
    if (!IsActive())
        return;
    const f32 dt = time.m_fElapsed;
    const f32 fadeIn = GetFadeInTime();
    const f32 display = GetDisplayTime();
    const f32 fadeOut = GetFadeOutTime();
    // One stage advances per update and its overshoot is not carried over. With a fade-in of 1.0
    // and steps of 0.4, the opacity goes 0.4, 0.8, 1.0 (1.2 clamped) and the fourth update starts
    // the display time. A duration of kMinDuration or less skips its stage and keeps the divisions
    // away from zero.
    if (fadeIn > kMinDuration && m_fFadeInElapsed < fadeIn)
    {
        m_fFadeInElapsed += dt;
        if (m_pContent)
            m_pContent->SetOpacity(std::min(1.0f, m_fFadeInElapsed / fadeIn));
        return;
    }
    if (display > kMinDuration && m_fDisplayElapsed < display)
    {
        m_fDisplayElapsed += dt;
        if (m_pContent)
            m_pContent->SetOpacity(1.0f);
        return;
    }
    if (fadeOut > kMinDuration && m_fFadeOutElapsed < fadeOut)
    {
        m_fFadeOutElapsed += dt;
        if (m_pContent)
            m_pContent->SetOpacity(std::max(0.0f, 1.0f - m_fFadeOutElapsed / fadeOut));
        return;
    }
    MarkClosing();
}

void qCAutoPopShownGs::Leave(const qSTime& time)
{
    DeleteBackground();
    qIAutoPopGs::Leave(time);
}

void qCAutoPopDescGs::Enter(const qSTime& time)
{
    qIAutoPopGs::Enter(time);
    if (!CreateBackground())
    {
        qLogWarn("Auto-pop description: no UI root to show it in");
        Close();
        return;
    }
    auto* window = new qC2dWindowDescWindow();
    m_pBackground->AddChild(window);
    window->FillParent(true);
    const qCResourceRef& level = m_oData.m_oDescription;
    // On failure StartContent is not reached; the background already created is left for Leave or
    // the destructor.
    if (level.IsEmpty() || !window->LoadFromStream(level))
    {
        qCTString<> name;
        level.GetDisplayText(name);
        qLogWarn("Auto-pop description %s: nothing to show, the state closes", name.CStr());
        Close();
        return;
    }
    qLogInfo("Auto-pop description %s\\%s shown", level.GetFolder().CStr(), level.GetName().CStr());
    StartContent(window);
}

void qCAutoPopPictureGs::Enter(const qSTime& time)
{
    qIAutoPopGs::Enter(time);
    if (!CreateBackground())
    {
        qLogWarn("Auto-pop picture: no UI root to show it in");
        Close();
        return;
    }
    m_oPicture.Resolve();
    const qCTexture* texture = m_oPicture.Get();
    // A picture the library could not give at all has nothing to size or show: it closes like a
    // reference into the default archive. A missing file's placeholder is shown.
    if (m_oPicture.GetFolder() == qCResourceRef::GetDefaultResourcePath().GetFolder() || !texture)
    {
        qCTString<> name;
        m_oPicture.GetDisplayText(name);
        qLogWarn("Auto-pop picture %s: not found, the state closes", name.CStr());
        Close();
        return;
    }
    auto* picture = new qCUIPicture();
    m_pBackground->AddChild(picture);
    picture->SetTexture(m_oPicture.GetPointer());
    if (texture->HasSize())
        picture->SetSize(i32(texture->GetWidth()), i32(texture->GetHeight()));
    // The size must be set before this, since the fallback ratio reads the picture's own width and
    // height. kOwnRatio is negative and so selects the fallback: 1920 by 1080 gives about 1.78,
    // and a height of zero gives 1.0.
    const f32 ratio = m_fAspectRatio > kMinDuration
                          ? m_fAspectRatio
                          : (picture->m_iHeight > 0 ? f32(picture->m_iWidth) / f32(picture->m_iHeight) : 1.0f);
    picture->FitAspect(ratio);
    qLogInfo("Auto-pop picture %s\\%s shown", m_oPicture.GetFolder().CStr(), m_oPicture.GetName().CStr());
    StartContent(picture);
}

void qCAutoPopPictureGs::Leave(const qSTime& time)
{
    // The windows showing the texture go first, then the reference to it is released.
    qCAutoPopShownGs::Leave(time);
    m_oPicture.Release();
}

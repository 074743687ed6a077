/*
 * Counts the holders of the black screen and passes changes to the window. Show and Flash add a
 * holder, Hide and the end of a flash remove one, and the window hides when the last goes, unless
 * a hold delays that until Update has counted it down. The shown state follows the requests even
 * without a window.
 */
#include "game/hud/TkScreenFade.h"

#include "kernel/system/Log.h"
#include "ui/toolkit/UIWindow.h"

#include <cmath>

namespace
{
// Bad times fade at once.
f32 FadeSeconds(f32 seconds)
{
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}
} // namespace

void qCTkScreenFade::Show(f32 fadeTime)
{
    // Set before ShowWindow, which reads it for the window's fade and shows at once when it is
    // zero.
    m_fFadeTime = FadeSeconds(fadeTime);
    ++m_iCount;
    ShowWindow();
}

void qCTkScreenFade::Flash()
{
    m_bFlash = true;
    m_fFadeTime = 0.0f;
    ++m_iCount;
    ShowWindow();
}

void qCTkScreenFade::Reset()
{
    m_iCount = 0;
    m_fHold = 0.0f;
    m_bFlash = false;
    m_bShown = false;
}

void qCTkScreenFade::ShowWindow()
{
    if (!m_bShown)
        qLogInfo("Game: screen fade shown over %.2f s", double(m_fFadeTime));
    m_bShown = true;
    if (m_pWindow)
    {
        m_pWindow->SetFadeTime(m_fFadeTime);
        m_pWindow->Show(true, m_fFadeTime <= 0.0f);
    }
}

void qCTkScreenFade::Hide(f32 fadeTime, f32 hold)
{
    m_fFadeTime = FadeSeconds(fadeTime);
    // More hides than shows never leave a debt for the next show.
    const bool last = m_iCount == 1;
    // The test for the last holder comes before this, so a hide at count 0 does not hide the
    // window again.
    if (m_iCount > 0)
        --m_iCount;
    if (std::isfinite(hold) && hold > 0.0f && hold > m_fHold)
    {
        // With one holder, a hold of 3 s leaves count 0 and Update hides the window 3 s later.
        m_fHold = hold;
        return;
    }
    // The last holder's hide ends a running hold too.
    if (last)
        HideWindow();
}

void qCTkScreenFade::Update(f32 elapsed)
{
    if (m_bFlash)
    {
        m_bFlash = false;
        m_fFadeTime = 0.5f;
        const bool last = m_iCount == 1;
        if (m_iCount > 0)
            --m_iCount;
        if (last)
            HideWindow();
    }
    if (m_fHold <= 0.0f)
        return;
    m_fHold -= std::isfinite(elapsed) && elapsed > 0.0f ? elapsed : 0.0f;
    if (m_fHold > 0.0f)
        return;
    m_fHold = 0.0f;
    // A holder added during the hold keeps the screen black.
    if (m_iCount == 0)
        HideWindow();
}

void qCTkScreenFade::HideWindow()
{
    if (m_bShown)
        qLogInfo("Game: screen fade hidden over %.2f s", double(m_fFadeTime));
    m_bShown = false;
    if (m_pWindow)
    {
        m_pWindow->SetFadeTime(m_fFadeTime);
        m_pWindow->Show(false, m_fFadeTime <= 0.0f);
    }
}

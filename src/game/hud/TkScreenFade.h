// The scene's screen fade in its least form: a full-screen black window that stays while any show
// request holds it, with its fade time and a least time to stay (a hold) that hides may ask for.
// Without the HUD's windows nothing is drawn; every change of the window is logged.
#pragma once

#include "platform/Types.h"

class qCTkScreenFade
{
public:
    // One more holder; the window shows over fadeTime.
    void Show(f32 fadeTime);
    // One holder fewer. A hold above the current one is kept instead of hiding now; otherwise the
    // window hides over fadeTime once no holder is left.
    void Hide(f32 fadeTime, f32 hold);
    // Counts the hold down; the window hides when it ends with no holder left.
    void Update(f32 elapsed);

    bool IsShown() const { return m_bShown; }
    i32 GetCount() const { return m_iCount; }
    f32 GetFadeTime() const { return m_fFadeTime; }
    f32 GetHold() const { return m_fHold; }

private:
    void HideWindow();

    i32 m_iCount = 0;
    f32 m_fFadeTime = 0.0f;
    f32 m_fHold = 0.0f;
    bool m_bShown = false;
};

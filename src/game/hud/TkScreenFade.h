// The scene's screen fade, the HUD's black screen: a full-screen black picture that stays while any
// show request holds it, with its fade time and a least time to stay (a hold) that hides may ask
// for, and a one-frame flash. Without the HUD's screen nothing is drawn; every change is logged.
#pragma once

#include "platform/Types.h"

class qCUIWindow;

class qCTkScreenFade
{
public:
    // The picture shown and hidden with the fade time; null while the HUD's screen is not loaded.
    void SetWindow(qCUIWindow* window) { m_pWindow = window; }
    // Black at once; the next update ends the flash and fades back over 0.5 s.
    void Flash();
    // Forgets every holder, the hold and a flash (the picture is left as it is).
    void Reset();
    // One more holder; the window shows over fadeTime.
    void Show(f32 fadeTime);
    // One holder fewer. A hold above the current one is kept instead of hiding now; otherwise the
    // window hides over fadeTime once no holder is left.
    void Hide(f32 fadeTime, f32 hold);
    // Ends a flash, then counts the hold down; the window hides when it ends with no holder left.
    void Update(f32 elapsed);

    bool IsShown() const { return m_bShown; }
    i32 GetCount() const { return m_iCount; }
    f32 GetFadeTime() const { return m_fFadeTime; }
    f32 GetHold() const { return m_fHold; }

private:
    void ShowWindow();
    void HideWindow();

    i32 m_iCount = 0;
    f32 m_fFadeTime = 0.0f;
    f32 m_fHold = 0.0f;
    bool m_bShown = false;
    bool m_bFlash = false;
    qCUIWindow* m_pWindow = nullptr;
};

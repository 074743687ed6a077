// A credits window made in code: a moving frame at y 50 holding the line frame at lineFrameY, and
// the window's fade taking half a second.
#pragma once

#include "ui/toolkit/UIWindow.h"

inline qCUIWindow* MakeCodeCreditsWindow(qCUIWindow* parent, i32 lineFrameY)
{
    qCUIWindow* window = parent->AddWindow();
    window->SetFadeTime(0.5f);
    qCUIWindow* moving = window->AddWindow();
    moving->SetName(qCTString<>("MOVING_FRAME"));
    moving->SetPosition(0, 50);
    moving->SetSize(200, 100);
    qCUIWindow* lines = moving->AddWindow();
    lines->SetName(qCTString<>("LINE_FRAME"));
    lines->SetPosition(0, lineFrameY);
    return window;
}

// What the tool samples share: their framed panel on the tool desktop, and the lines they log for
// their tests (where a window lies in its root, the RGB bytes of a scheme colour).
#pragma once

#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "ui/toolkit/UIEngineHook.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>

inline void LogToolSampleRect(const char* what, const qCUIWindow& window)
{
    const qSUIPoint at = window.GetPositionInRoot();
    qLogInfo("Tool sample: %s at %d,%d %dx%d", what, at.m_iX, at.m_iY, window.m_iWidth, window.m_iHeight);
}

inline void LogToolSampleColour(const char* what, u32 scheme)
{
    const qCColor c = GetSchemeColor(scheme);
    qLogInfo("Tool sample: %s colour %d,%d,%d", what, i32(std::lround(c.m_fR * 255.0f)), i32(std::lround(c.m_fG * 255.0f)),
             i32(std::lround(c.m_fB * 255.0f)));
}

// A framed panel of that name and frame style on the tool desktop (stored in desktop); null, with a
// warning, when the program has none.
inline qCUIWindow* OpenToolSamplePanel(const char* name, i32 frameStyle, qCUIDesktop*& desktop)
{
    desktop = GetToolUiDesktop();
    if (!desktop)
    {
        qLogWarn("Tool sample: the program has no tool desktop, nothing is shown");
        return nullptr;
    }
    auto* panel = new qCUIWindow();
    panel->SetName(name);
    panel->m_iFrameStyle = frameStyle;
    desktop->AddChild(panel);
    return panel;
}

// The lines the tool samples log for their tests: where a window lies in its root, and the RGB
// bytes of a scheme colour.
#pragma once

#include "kernel/color/ColorConvert.h"
#include "kernel/system/Log.h"
#include "ui/toolkit/UIWindow.h"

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

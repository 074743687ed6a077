// What the shared OpenGL context offers, read once when the first window has made it current:
// its renderer, vendor and version, texture and uniform limits, anisotropic filtering and whether
// GPU timing was asked for. A context older than 3.0 cannot run the renderers: the program says so
// (naming version, vendor and renderer) and ends with exit code 1.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

#include <string>

struct qSGlContextCaps
{
    qCTString<qChar> m_sRenderer;
    qCTString<qChar> m_sVendor;
    qCTString<qChar> m_sVersion;
    i32 m_iMajorVersion = 0;
    i32 m_iMinorVersion = 0;
    bool m_bGpuTimingEnabled = false;
    bool m_bAnisotropySupported = false;
    f32 m_fMaxAnisotropy = 1.0f;
    i32 m_iMaxTextureSize = 8192;
    i32 m_iMaxTextureCoords = -1;
    i32 m_iMaxCombinedTextureUnits = -1;
    i32 m_iMaxFragmentUniformComponents = -1;
    i32 m_iMaxVertexUniformComponents = -1;
    i32 m_iTextureSizeLimit = 0;
};

// "-gputiming" alone or followed by "=".
bool IsGpuTimingArgument(const char* argument);
// The text shown when the context is older than 3.0.
std::string FormatOutdatedGlMessage(const char* version, const char* vendor, const char* renderer);

// Reads the current context (the entry points are loaded first).
void ReadGlContextCaps(qSGlContextCaps& out);
// The process's capabilities, read by InitGlContextCaps.
const qSGlContextCaps& GetGlContextCaps();
// Once per process, with the first window's context current: reads and logs the capabilities;
// false when the context is older than 3.0 (reported: Error in the log, a message box unless
// headless).
bool InitGlContextCaps();

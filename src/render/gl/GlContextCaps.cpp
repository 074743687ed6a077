/*
 * Turns the answers of the current GL context into one process-wide record and decides whether
 * that context is new enough. InitGlContextCaps fills gCaps through ReadGlContextCaps, logs the
 * identity strings, and on a major version below 3 reports the problem and returns false.
 * GetGlContextCaps hands out the same record, which holds its defaults until then.
 */
#include "render/gl/GlContextCaps.h"

#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/Process.h"
#include "platform/Window.h"
#include "render/gl/GlEntryPoints.h"

#include <epoxy/gl.h>

#include <cstring>

namespace
{
qSGlContextCaps gCaps;

// glGetString returns null when it fails, for instance with no context current; out then keeps its
// previous text.
void AssignGlString(GLenum name, qCTString<qChar>& out)
{
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    if (text)
        out = text;
}

i32 GetInteger(GLenum name, i32 fallback)
{
    // GL leaves value untouched when it rejects a query, so the fallback survives. The fetch below
    // then takes the error off GL's flag, so a later check does not pin it on another call.
    GLint value = fallback;
    glGetIntegerv(name, &value);
    FetchGlError();
    return value;
}

} // namespace

bool IsGpuTimingArgument(const char* argument)
{
    static constexpr char s_Switch[] = "-gputiming";
    // The terminator is not counted, which gives 10: "-gputiming=1" has '=' at index 10 and
    // matches, "-gputimings" has 's' there and does not.
    const size_t length = sizeof(s_Switch) - 1;
    return argument && strncmp(argument, s_Switch, length) == 0 &&
           (argument[length] == '\0' || argument[length] == '=');
}

std::string FormatOutdatedGlMessage(const char* version, const char* vendor, const char* renderer)
{
    std::string text = "Your OpenGl version appears to be lower than 3.0.\nDetected OpenGl:\n    Version:  ";
    text += version ? version : "";
    text += "\n    Vendor:   ";
    text += vendor ? vendor : "";
    text += "\n    Renderer: ";
    text += renderer ? renderer : "";
    text += "\nPlease update your graphic drivers.";
    return text;
}

void ReadGlContextCaps(qSGlContextCaps& out)
{
    LoadGlEntryPoints(&GetPlatformGlProcAddress, GetGlEntryPoints());
    AssignGlString(GL_RENDERER, out.m_sRenderer);
    AssignGlString(GL_VENDOR, out.m_sVendor);
    AssignGlString(GL_VERSION, out.m_sVersion);
    const qSApplicationArgs* args = qSApplicationArgs::GetInstance();
    for (u32 i = 0; args && i < args->m_uCount; ++i)
        out.m_bGpuTimingEnabled = out.m_bGpuTimingEnabled || IsGpuTimingArgument(args->GetArgument(i));
    out.m_iTextureSizeLimit = GetInteger(GL_MAX_TEXTURE_SIZE, 0);
    // GL_MAJOR_VERSION is a 3.0 query: an older context answers from its version string.
    const i32 version = epoxy_gl_version();
    // epoxy packs the version as 10 * major + minor, so 46 splits into 4 and 6.
    out.m_iMajorVersion = version / 10;
    out.m_iMinorVersion = version % 10;
    // For an older context the fields below keep the values the caller passed in.
    if (out.m_iMajorVersion < 3)
        return;
    out.m_bAnisotropySupported = IsAnisotropicFilteringSupported();
    out.m_fMaxAnisotropy = 1.0f;
    if (out.m_bAnisotropySupported)
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &out.m_fMaxAnisotropy);
    out.m_iMaxTextureCoords = GetInteger(GL_MAX_TEXTURE_COORDS, -1);
    out.m_iMaxCombinedTextureUnits = GetInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, -1);
    out.m_iMaxFragmentUniformComponents = GetInteger(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, -1);
    out.m_iMaxVertexUniformComponents = GetInteger(GL_MAX_VERTEX_UNIFORM_COMPONENTS, -1);
    out.m_iMaxTextureSize = GetInteger(GL_MAX_TEXTURE_SIZE, 8192);
}

const qSGlContextCaps& GetGlContextCaps()
{
    return gCaps;
}

bool InitGlContextCaps()
{
    ReadGlContextCaps(gCaps);
    qLogInfo("OpenGL: renderer \"%s\", vendor \"%s\", version \"%s\"", gCaps.m_sRenderer.CStr(),
             gCaps.m_sVendor.CStr(), gCaps.m_sVersion.CStr());
    if (gCaps.m_iMajorVersion >= 3)
        return true;
    const std::string text =
        FormatOutdatedGlMessage(gCaps.m_sVersion.CStr(), gCaps.m_sVendor.CStr(), gCaps.m_sRenderer.CStr());
    qLogError("%s", text.c_str());
    if (!IsHeadless())
        ShowMessageBox(text.c_str(), "Fatal Error", 0);
    return false;
}

// OpenGL entry points after 1.1, extension tests, readable GL error texts and the GPU identity.
// libepoxy resolves and dispatches every call; the table below records what the driver exports
// under the plain, "ARB" or "EXT" name. Features are decided by version and extension, never by
// a non-null pointer (every name resolves through the loader on some drivers).
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

// Looks one name up in the driver; null when absent.
using qFnGlProcLookup = void* (*)(const char* name);

// The name, else name + "ARB", else name + "EXT": the last answer (null when all fail).
void* LoadGlEntryPoint(qFnGlProcLookup lookup, const char* name);

// The fetched entry points, in load order.
inline constexpr u32 kGlEntryPointCount = 73;
extern const char* const kGlEntryPointNames[kGlEntryPointCount];
struct qSGlEntryPoints
{
    void* m_apPointers[kGlEntryPointCount] = {};
};
// Fills the table once the first context is current. Swap control is the window layer's.
void LoadGlEntryPoints(qFnGlProcLookup lookup, qSGlEntryPoints& out);
qSGlEntryPoints& GetGlEntryPoints();
// The slot of a name in kGlEntryPointNames; -1 when not one of them.
i32 FindGlEntryPoint(const char* name);

// Whole-word test: the name at the start or after a space, followed by the end or a space.
bool IsExtensionInString(const char* extensions, const char* name);
// Substring test without case (the swap-control name in a window-system extension string).
bool ContainsNoCase(const char* text, const char* what);

// Against the current context's extensions (GL 3.0+: indexed, else the old single string).
bool IsGlExtensionSupported(const char* name);
// "GL_EXT_texture_filter_anisotropic" among the extensions; the first answer is kept.
bool IsAnisotropicFilteringSupported();
bool IsAnisotropicFilteringSupportedUncached();
// Program binaries (glGetProgramBinary, glProgramBinary): core from GL 4.1, else
// "GL_ARB_get_program_binary". Without them a call aborts in the loader.
bool IsGlProgramBinarySupported(i32 glVersion, bool hasExtension);
bool IsGlProgramBinarySupported();
// Whether the driver lets the swap interval (vertical sync) be set; without it the driver decides.
bool IsSwapControlSupported();

// " NAME (code) <no GLU for GL error texts>".
void AppendGlErrorText(qCTString<qChar>& out, u32 code);
u32 FetchGlError();
u32 GetLastGlError();
void ClearLastGlError();
void SetLastGlError(u32 code);
// False when the stored error is 0; else appends its text.
bool AppendLastGlErrorText(qCTString<qChar>& out);
bool AppendGlErrorTextIfAny(u32 code, qCTString<qChar>& out);

// "CI-" + version + "-" + renderer (each when given), without space / \ @ ? < > | *.
void ComposeGpuIdString(const char* version, const char* renderer, qCTString<qChar>& out);
// From the current context.
void BuildGpuIdString();
const qCTString<qChar>& GetGpuIdString();

/*
 * Reports what the OpenGL driver tells about memory, limits and identity, and walks the pending
 * occlusion queries. Memory figures take one path: the extension list picks the NVX or the ATI
 * query, and ReadGpuMemoryKb runs it through a function handed in. GetCapabilities reaches that
 * path through GetGpuMemoryKb, while FeedInfo goes through its steps itself because it also lists
 * the raw figures. Figures stay in kilobytes until GetCapabilities turns them into bytes.
 */
#include "render/gl/GlRenderModule.h"

#include "platform/Window.h"
#include "render/gl/GlContextCaps.h"
#include "render/gl/GlEntryPoints.h"

#include <epoxy/gl.h>

namespace
{
constexpr const char* kNvxMemoryExtension = "GL_NVX_gpu_memory_info";
constexpr const char* kAtiMemoryExtension = "GL_ATI_meminfo";

void GetGlIntegers(u32 name, i32* out)
{
    glGetIntegerv(GLenum(name), out);
    FetchGlError();
}

// Both extensions are tested once per context; every name resolves here, so only the extension
// list tells.
bool HasMemoryExtensions(bool& nvx, bool& ati)
{
    // Without a context no GL call may be made. Both flags are then left untouched, so callers set
    // them to false first.
    if (!HasPlatformGlContext())
        return false;
    nvx = IsGlExtensionSupported(kNvxMemoryExtension);
    ati = IsGlExtensionSupported(kAtiMemoryExtension);
    return true;
}

// The driver answers in signed integers; a plain cast would turn -1 into 4294967295 kilobytes.
u32 NonNegativeKb(i32 value)
{
    return value > 0 ? u32(value) : 0u;
}
} // namespace

// True means that the free figure was asked for, not that a total is known. NVX wins when both
// flags are set; with neither, both results are zero.
bool ReadGpuMemoryKb(bool nvx, bool ati, qFnGlIntegerQuery get, u32& outTotal, u32& outFree)
{
    outTotal = 0;
    outFree = 0;
    if (nvx)
    {
        i32 value[4] = {};
        get(GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX, value);
        outFree = NonNegativeKb(value[0]);
        // Cleared so that a failing second query reads as 0 and not as the free figure again.
        value[0] = 0;
        get(GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX, value);
        outTotal = NonNegativeKb(value[0]);
        return true;
    }
    if (ati)
    {
        // The ATI query writes four integers, so a shorter array would be overrun. The first is
        // the free memory of the pool.
        i32 values[4] = {};
        get(GL_TEXTURE_FREE_MEMORY_ATI, values);
        outFree = NonNegativeKb(values[0]);
        // This extension has no figure for the total, so outTotal stays 0.
        return true;
    }
    return false;
}

bool qIGlRenderModule::GetGpuMemoryKb(u32& outTotal, u32& outFree) const
{
    bool nvx = false;
    bool ati = false;
    if (!HasMemoryExtensions(nvx, ati))
    {
        outTotal = 0;
        outFree = 0;
        return false;
    }
    return ReadGpuMemoryKb(nvx, ati, &GetGlIntegers, outTotal, outFree);
}

void qIGlRenderModule::GetCapabilities(qSGpuInfo& info)
{
    const qSGlContextCaps& caps = GetGlContextCaps();
    info.m_bAnisotropySupported = caps.m_bAnisotropySupported;
    info.m_fMaxAnisotropy = caps.m_fMaxAnisotropy;
    info.m_iMaxTextureSize = caps.m_iMaxTextureSize;
    info.m_iMaxTextureCoords = caps.m_iMaxTextureCoords;
    info.m_iMaxCombinedTextureUnits = caps.m_iMaxCombinedTextureUnits;
    info.m_iMaxFragmentUniformComponents = caps.m_iMaxFragmentUniformComponents;
    info.m_iMaxVertexUniformComponents = caps.m_iMaxVertexUniformComponents;
    u32 total = 0;
    u32 free = 0;
    const bool known = GetGpuMemoryKb(total, free);
    // Widened before multiplying: 4194304 KB (4 GB) times 1024 is 4294967296, which would wrap to
    // 0 in 32 bits.
    info.m_uVideoMemoryTotal = known ? u64(total) * 1024u : 0u;
    info.m_uVideoMemoryFree = known ? u64(free) * 1024u : 0u;
}

void qIGlRenderModule::FeedInfo(qIInfoFeedParam& param)
{
    // The base entries go in first, so they are there even when the missing context ends the
    // method early.
    qIRenderModule::FeedInfo(param);
    bool nvx = false;
    bool ati = false;
    if (!HasMemoryExtensions(nvx, ati))
        return;
    i32 values[4] = {};
    if (nvx)
    {
        // These figures are listed as the driver gives them, signed and unclamped, unlike the free
        // figure further down.
        const struct
        {
            const char* m_pKey;
            GLenum m_eName;
        } figures[] = {
            {"NvxDedicatedVidMem", GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX},
            {"NvxTotalAvailableVidMem", GL_GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX},
            {"NvxCurrentAvailableVidMem", GL_GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX},
        };
        for (const auto& figure : figures)
        {
            GetGlIntegers(figure.m_eName, values);
            param.AddInt(qCTStringRef<qChar>(figure.m_pKey), values[0]);
        }
    }
    else if (ati)
    {
        GetGlIntegers(GL_TEXTURE_FREE_MEMORY_ATI, values);
        param.AddInt("AtiFreeMemory"_qs, values[0]);
    }
    u32 total = 0;
    u32 free = 0;
    if (ReadGpuMemoryKb(nvx, ati, &GetGlIntegers, total, free))
        param.AddUInt("FreeMemory (Kb)"_qs, free);

    const struct
    {
        const char* m_pKey;
        GLenum m_eName;
    } strings[] = {{"GlRenderer", GL_RENDERER}, {"GlVendor", GL_VENDOR}, {"GlVersion", GL_VERSION}};
    // glGetString gives null on an error; that entry is then left out.
    for (const auto& entry : strings)
        if (const char* text = reinterpret_cast<const char*>(glGetString(entry.m_eName)))
            param.AddText(qCTStringRef<qChar>(entry.m_pKey), qCTStringRef<qChar>(text));
    // A 3.0+ context may give the list only name by name: it is joined with spaces.
    qCTString<qChar> extensions;
    if (const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)))
        extensions = all;
    else
    {
        // Stays 0 if the query fails, which skips the loop and lists an empty text.
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i)
        {
            if (const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i))))
            {
                // The space goes before a name, so three names give "A B C" with none at the end.
                if (i > 0)
                    extensions.AppendChar(' ');
                extensions.Append(qCTStringRef<qChar>(name));
            }
        }
    }
    param.AddText("GlExtensions"_qs, extensions);

    const qSGlContextCaps& caps = GetGlContextCaps();
    param.AddUInt("MaxTextureCoords"_qs, u32(caps.m_iMaxTextureCoords));
    param.AddUInt("MaxTextureSize"_qs, u32(caps.m_iMaxTextureSize));
    param.AddUInt("MaxFragmentShaderTexturesSamples"_qs, u32(caps.m_iMaxCombinedTextureUnits));
    param.AddUInt("MaxFragmentShaderUniforms"_qs, u32(caps.m_iMaxFragmentUniformComponents));
    param.AddUInt("MaxVertexShaderUniforms"_qs, u32(caps.m_iMaxVertexUniformComponents));
}

void qIGlRenderModule::ClearQueryMarks()
{
    // The queries stay in the list; just their marks are reset.
    for (qSGpuQuery* query : m_lPendingQueries)
        query->m_uMark = 0;
}

void qIGlRenderModule::ReissuePendingQueries()
{
    for (qSGpuQuery* query : m_lPendingQueries)
    {
        // Nothing is drawn between the two calls, so a reissued query covers no geometry.
        BeginOcclusionQuery(*query, false);
        EndOcclusionQuery(*query);
    }
}

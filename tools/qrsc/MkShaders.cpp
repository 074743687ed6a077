// qrsc mkshaders <root>: the "shaders" archive of the sample root, <root>/@shaders/, gets one
// shader file stub "<name>.px.ot" per shader the engine and its render pipelines ask for. A shader
// resource reads nothing from its file; the stub makes the shader a file resource of the archive
// (its path decides the geometry-shader variants and its binary-shadow companion). A stub is
// written only when absent or different, so a build that runs this step leaves them untouched.
#include "kernel/files/File.h"
#include "kernel/system/Log.h"

#include <cstdio>
#include <cstring>

namespace
{
// Post effects, compositing, lights, defaults and the shadow shader with its binary-discard
// companion; Water has a companion too.
const char* const kShaderNames[] = {
    "16bBloomDownSample",
    "BrightPassFx",
    "CombineFx",
    "DeferredPbrLightOmni",
    "DepthToCoC",
    "DirectCopy",
    "Directional_Gaussian_Blur",
    "DistortPass",
    "DoFBlurPassHorizontal",
    "DoFBlurPassVertical",
    "DoFCompo",
    "DoFComposite",
    "DoFInfo",
    "DoFMask",
    "DoFOnePass",
    "DownFilterFx",
    "HorizontalBlurFx",
    "IbCombinePass16",
    "IbDownSample16",
    "IbFinalCombine16",
    "IbFinalCombine16Alpha",
    "IbHorizontalBlurFx",
    "IbVerticalBlurFx",
    "Light",
    "PrepassLightsOmni",
    "SsaoBlurFx",
    "SsaoFx",
    "SsgiFx",
    "Tk_DeferredCompositing",
    "Tk_FinalCompositing",
    "Tk_FinalCopy",
    "Tk_SsaoBlurFx",
    "Tk_SsaoFx_RawN_nrml",
    "VerticalBlurFx",
    "Water",
    "Water_binary_shadow",
    "ZIDAZ_16bBloomBrightPass",
    "ZIDAZ_DeferredCompositing",
    "ZIDAZ_EdgeAware_Directional_Gaussian_Blur",
    "ZIDAZ_FinalCompositing",
    "ZIDAZ_SsaoBlurFx_RawN",
    "ZIDAZ_SsaoFx_RawN",
    "ZIDAZ_SsgiHistory",
    "ZIDAZ_SsgiRayFx_RawN",
    "ZIDAZ_SsgiTemporalFilteringFx_RawN",
    "_q2dDefaultShader",
    "shadow",
    "u_DecodeYUV",
    "u_Diffuse",
    "u_DiffuseVxColor",
    "u_EmissiveColor",
    "u_Lit",
    "u_Unlit",
};

// An object text file without objects.
constexpr char kStub[] = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=0\n*Objects=0\n";

bool IsUpToDate(const qCTString<qChar>& path)
{
    qCTVector<u8> bytes;
    return ReadBinaryFile(path, bytes) && bytes.GetCount() == sizeof(kStub) - 1 &&
           std::memcmp(bytes.GetData(), kStub, sizeof(kStub) - 1) == 0;
}
} // namespace

int MakeShaderStubs(const char* root)
{
    qCTString<qChar> folder = FromPosixPath(root);
    if (!folder.IsEmpty() && !folder.EndsWith("\\"_qs))
        folder.Append("\\");
    folder.Append("@shaders\\");
    if (!FolderExists(folder) && !CreateFolder(folder, true))
    {
        qLogError("%s: the shaders folder could not be made", ToPosixPath(folder).c_str());
        return 1;
    }
    u32 written = 0;
    for (const char* name : kShaderNames)
    {
        qCTString<qChar> path = folder;
        path.Append(name);
        path.Append(".px.ot");
        if (IsUpToDate(path))
            continue;
        if (!WriteBinaryFile(path, kStub, sizeof(kStub) - 1))
        {
            qLogError("%s: the shader stub could not be written", ToPosixPath(path).c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%s: %u shader stubs, %u written\n", ToPosixPath(folder).c_str(), u32(std::size(kShaderNames)),
                written);
    return 0;
}

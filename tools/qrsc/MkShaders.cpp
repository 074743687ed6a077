// qrsc mkshaders <root>: the "shaders" archive of the sample root, <root>/@shaders/, gets one
// shader file "<name>.px.ot" per shader the engine and its render pipelines ask for. A shader
// resource reads nothing from its file; the file makes the shader a file resource of the archive
// (its path decides the geometry-shader variants and its binary-shadow companion). A shader whose
// GLSL source "<name>.gl.px" declares "u_" uniforms gets a pixel-shader graph whose inputs are
// those uniforms, in source order: material definitions offer them as material parameters. The
// others get a stub without objects. A file is written only when absent or different, so a build
// that runs this step leaves them untouched.
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "kernel/system/Log.h"
#include "render/shadergraph/GraphPlugs.h"
#include "resources/ResourceDatabase.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

void StartToolResources();
void StopToolResources();

namespace
{
// Post effects, compositing, lights, defaults and the shadow shader with its binary-discard
// companion; Water has a companion too.
const char* const kShaderNames[] = {
    "16bBloomDownSample",
    "BrightPassFx",
    "CombineFx",
    "DeferredPbrLightAmb",
    "DeferredPbrLightDir",
    "DeferredPbrLightOmni",
    "DeferredPbrLightSpot",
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
    "HeatMap\\HeatAccumulator",
    "HeatMap\\HeatDisplay",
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
    "ZIDAZ\\Lights\\ZIDAZ_PBR_AmbLight",
    "ZIDAZ\\Lights\\ZIDAZ_PBR_DirectionnalLight",
    "ZIDAZ\\Lights\\ZIDAZ_PBR_OmniLight",
    "ZIDAZ\\Lights\\ZIDAZ_PBR_SpotLight",
    "_q2dDefaultShader",
    "shadow",
    "u_DecodeYUV",
    "u_Diffuse",
    "u_DiffuseVxColor",
    "u_EmissiveColor",
    "u_GBufferPbr",
    "u_Grass_GS",
    "u_LensFlare",
    "u_Lit",
    "u_Unlit",
};

// The post-process shaders of the pipeline's blocs and compositing, in their sub-folder.
const char* const kPostProcessShaderNames[] = {
    "ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass",
    "ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing",
    "ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur",
    "ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing",
    "ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN",
    "ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN",
    "ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory",
    "ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN",
    "ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN",
};

// The game's own pipeline shaders: its post-process passes and its light shaders.
const char* const kGameShaderNames[] = {
    "Lights\\Tk_PBR_AmbLight",
    "Lights\\Tk_PBR_DirectionnalLight",
    "Lights\\Tk_PBR_OmniLight",
    "Lights\\Tk_PBR_SpotLight",
    "PostProcess\\Tk_DeferredCompositing",
    "PostProcess\\Tk_FinalCompositing",
    "PostProcess\\Tk_FinalCopy",
    "PostProcess\\Tk_SsaoBlurFx",
    "PostProcess\\Tk_SsaoFx_RawN_nrml",
};

// An object text file without objects.
constexpr char kStub[] = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=0\n*Objects=0\n";

bool IsUpToDate(const qCTString<qChar>& path, const std::string& content)
{
    qCTVector<u8> bytes;
    return ReadBinaryFile(path, bytes) && bytes.GetCount() == content.size() &&
           std::memcmp(bytes.GetData(), content.data(), content.size()) == 0;
}

qI2dGraphPlug* NewPlugOfGlslType(const std::string& type)
{
    if (type == "float")
        return new qC2dGraphPlugFloat;
    if (type == "int")
        return new qC2dGraphPlugInt;
    if (type == "bool")
        return new qC2dGraphPlugBool;
    if (type == "vec2")
        return new qC2dGraphPlugFloat2;
    if (type == "vec3")
        return new qC2dGraphPlugFloat3;
    if (type == "vec4")
        return new qC2dGraphPlugColor;
    if (type == "mat4")
        return new qC2dGraphPlugMatrix4;
    if (type == "sampler2D")
        return new qCShaderGraphPlugTexture;
    if (type == "sampler2DShadow")
        return new qCShaderGraphPlugShadowTexture;
    if (type == "samplerCube")
        return new qCShaderGraphPlugCubeMapTexture;
    return nullptr;
}

// The graph file of a shader whose source declares "u_" uniforms; empty when it declares none.
bool MakeGraphText(const qCTString<qChar>& source, std::string& out)
{
    out.clear();
    qCTVector<u8> bytes;
    if (!FileExists(source) || !ReadBinaryFile(source, bytes))
        return true;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount()));
    qCPixelShaderFxGraph graph;
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream words(line);
        std::string keyword, type, name;
        if (!(words >> keyword >> type >> name) || keyword != "uniform" || name.rfind("u_", 0) != 0)
            continue;
        const std::size_t end = name.find_first_of(";[");
        if (end != std::string::npos)
            name.resize(end);
        if (graph.FindInputPlug(qCTStringRef<qChar>(name.c_str(), u32(name.size()))))
            continue;
        qI2dGraphPlug* plug = NewPlugOfGlslType(type);
        if (!plug)
            continue;
        graph.AddInputPlug(plug, qCTStringRef<qChar>(name.c_str(), u32(name.size())));
    }
    if (graph.GetInputs().IsEmpty())
        return true;
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&graph, "ShaderGraph"))
        return false;
    out.assign(stream.m_sText.CStr(), stream.m_sText.GetLength());
    return true;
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
    u32 graphs = 0;
    // The graphs are written through the engine's reflection.
    SetResourceRoots(FromPosixPath(root));
    StartToolResources();
    struct qSStop
    {
        ~qSStop() { StopToolResources(); }
    } stop;
    std::vector<const char*> names(std::begin(kShaderNames), std::end(kShaderNames));
    names.insert(names.end(), std::begin(kPostProcessShaderNames), std::end(kPostProcessShaderNames));
    names.insert(names.end(), std::begin(kGameShaderNames), std::end(kGameShaderNames));
    for (const char* name : names)
    {
        qCTString<qChar> path = folder;
        path.Append(name);
        path.Append(".px.ot");
        qCTString<qChar> source = folder;
        source.Append(name);
        source.Append(".gl.px");
        std::string content;
        if (!MakeGraphText(source, content))
        {
            qLogError("%s: the shader graph could not be made", ToPosixPath(path).c_str());
            return 1;
        }
        if (content.empty())
            content.assign(kStub, sizeof(kStub) - 1);
        else
            ++graphs;
        if (IsUpToDate(path, content))
            continue;
        // Shaders in sub-folders of the archive ("ZIDAZ\Lights\...").
        if (std::strchr(name, '\\') && !FolderExists(GetFolder(path)) && !CreateFolder(GetFolder(path), true))
        {
            qLogError("%s: the shader folder could not be made", ToPosixPath(path).c_str());
            return 1;
        }
        if (!WriteBinaryFile(path, content.data(), u32(content.size())))
        {
            qLogError("%s: the shader file could not be written", ToPosixPath(path).c_str());
            return 1;
        }
        ++written;
    }
    std::printf("%s: %u shader files (%u graphs), %u written\n", ToPosixPath(folder).c_str(),
                u32(names.size()), graphs, written);
    return 0;
}

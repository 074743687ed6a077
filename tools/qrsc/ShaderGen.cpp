// qrsc mkshadergraphs <root>: the sample shader graph data of <root>: "ShaderBlocks\Test\Tint.px.ot"
// (the texel of a texture, one Tex Pixel node), "ShaderBlocks\Test\Self.sb.ot" (a block holding a
// file node of itself), "ShaderNodes\inverse.shnode", "ShaderNodes\Test\Bias.shnode" and the pixel
// template "shaders\ShaderGraph_Template.pxt". Each is written only when its bytes change.
//
// qrsc shadergen <graph> <template>: prints the pixel shader text that a graph holding one file
// node of <graph> (a file identifier of "ShaderBlocks" or "ShaderNodes") makes with <template> (a
// file of the "shaders" archive); the graph's plugs mirror the node's and feed it straight.
#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Log.h"
#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"

#include <cstdio>
#include <cstring>
#include <string>

// Builds shader graphs in memory from node and plug objects, then either saves them as text or
// turns them into shader source. The sample command makes its two graphs, adds the fixed texts
// above to them and passes every file through one compare-then-write helper. The generator wraps a
// single file node in a new graph whose outer plugs copy the node's, and hands that graph to
// GenerateShaderText. Both commands start the tool resources first and leave the stop to a local
// object's destructor, so every later return path stops them too.
void StartToolResources();
void StopToolResources();

namespace
{
// GLSL 1.50 with the graph dialect mapped onto it: the render back end puts "#version 150" first.
constexpr char kTemplate[] =
    "// Pixel shader made from a shader graph: the graph's functions, defines and uniforms fill the\n"
    "// placeholders below. The graph writes outDiffuse; inUVs comes from the vertex stage.\n"
    "//#FORCE_OUT_PARAMS=outDiffuse\n"
    "//#BUILTIN_IN_PARAMS=inUVs\n"
    "[[PREPROC_DEFINES]]\n"
    "#define float2 vec2\n"
    "#define float3 vec3\n"
    "#define float4 vec4\n"
    "#define float4x4 mat4\n"
    "#define tex2D texture\n"
    "#define lerp mix\n"
    "#define CB_ENTRY uniform\n"
    "#define Q_PARAM_TEX_DECLARE(name) sampler2D name\n"
    "#define Q_PARAM_TEX_SHADOW_DECLARE(name) sampler2DShadow name\n"
    "#define Q_PARAM_TEX_CUBE_DECLARE(name) samplerCube name\n"
    "#define Q_PARAM_TEX(name) name\n"
    "#define Q_PARAM_TEX_SHADOW(name) name\n"
    "#define Q_PARAM_TEX_CUBE(name) name\n"
    "#define Q_DECLARE_TEX(name) uniform sampler2D name;\n"
    "#define Q_DECLARE_TEX_SHADOW(name) uniform sampler2DShadow name;\n"
    "#define Q_DECLARE_TEX_CUBE(name) uniform samplerCube name;\n"
    "#ifdef Q_HLSL\n"
    "[[CBUFFER_PARAMS_IN]]\n"
    "[[TEXTURES_HLSL_IN]]\n"
    "[[INIT_FAKE_SAMPLERS]]\n"
    "void EntryPoint(float4 inTexCoord : TEXCOORD0\n"
    "[[UNIFORM_PARAMS_IN]]\t);\n"
    "#endif\n"
    "[[UNIFORM_VARIABLES]]\n"
    "[[TEXTURES_IN]]\n"
    "in vec2 v_TexCoord;\n"
    "out vec4 o_Color;\n"
    "\n"
    "[[GRAPH_SOURCE]]\n"
    "void main()\n"
    "{\n"
    "    float2 inUVs = v_TexCoord;\n"
    "    float4 outDiffuse;\n"
    "    [[MAIN_VX_SHADER_FX_NAME]]([[UNIFORM_PARAMS_CALL]], outDiffuse);\n"
    "    o_Color = outDiffuse;\n"
    "}\n";

// Our own inverse: one minus the colour, alpha kept.
constexpr char kInverse[] = "// COMMENT One minus the colour; the alpha is kept.\n"
                            "// IN float4 inColor\n"
                            "// OUT float4 outColor\n"
                            "outColor = float4(1.0 - {inColor}.xyz, {inColor}.w);\n";

constexpr char kBias[] = "// COMMENT Adds a bias to a value.\n"
                         "// DOC_LINK ShaderNodes/Bias\n"
                         "// IN float inValue\n"
                         "// IN float inBias\n"
                         "// OUT float outValue\n"
                         "outValue = {inValue} + inBias;\n";

// Returns true both when the file already holds these bytes and when it has been written; only a
// write raises the counter. False means that the folder or the file could not be made.
bool WriteIfChanged(const qCTString<qChar>& path, const std::string& content, u32& written)
{
    qCTVector<u8> current;
    // The sizes are compared before the bytes, so memcmp never reads past the end of the file's
    // buffer. A file that can't be read counts as changed and goes on to the write.
    if (ReadBinaryFile(path, current) && current.GetCount() == content.size() &&
        std::memcmp(current.GetData(), content.data(), content.size()) == 0)
        return true;
    qCTString<qChar> folder = path;
    // Keeps everything up to and including the last backslash: in
    // "data\ShaderNodes\inverse.shnode" it is at index 16, so 17 characters stay,
    // "data\ShaderNodes\". The offset is measured against path, not folder, because the found
    // position points into path's own characters. The path must contain a backslash, which every
    // entry of the sample table does.
    folder.TruncateTo(u32(path.FindLast('\\').GetData() - path.GetData() + 1));
    if (!FolderExists(folder) && !CreateFolder(folder, true))
        return false;
    if (!WriteBinaryFile(path, content.data(), u32(content.size())))
        return false;
    ++written;
    return true;
}

// Saves the graph into a memory stream and copies the text out; on failure out keeps its old
// content. WriteIfChanged later compares this text byte for byte, so anything in it that differed
// from run to run would cause a rewrite each time.
bool GraphText(qC2dGraph& graph, std::string& out)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    if (!saver.Open(stream) || !saver.SerializeRoot(&graph, "ShaderGraph"))
        return false;
    out.assign(stream.m_sText.CStr(), stream.m_sText.GetLength());
    return true;
}

// The worked example: inputs inUVs and inTexture, output outDiffuse, one texel read.
bool TintText(std::string& out)
{
    qCPixelShaderFxGraph graph;
    graph.SetName("Tint"_qs);
    qI2dGraphPlug* uvs = graph.AddInputPlug<qC2dGraphPlugFloat2>("inUVs"_qs);
    qI2dGraphPlug* texture = graph.AddInputPlug<qCShaderGraphPlugTexture>("inTexture"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    auto* node = new qCShaderGraphNodeTexPixel;
    graph.AddNode(node, "Tex Pixel"_qs);
    node->SetPosition(qCVec2(200.0f, 40.0f));
    // Connect takes the source first. Seen from inside, the graph's input plugs are sources and
    // its output plug is a destination, hence the node's plug comes second here and first for
    // outDiffuse. The node's plugs are looked up by name, so these strings must match the names
    // the node declares.
    graph.Connect(texture, node->FindInputPlug("inTexture"_qs));
    graph.Connect(uvs, node->FindInputPlug("inUVs"_qs));
    graph.Connect(node->FindOutputPlug("outClr"_qs), diffuse);
    graph.FitToNodes();
    return GraphText(graph, out);
}

// A block whose only node is a file node of the block itself.
bool SelfText(std::string& out)
{
    qCPixelShaderFxGraph graph;
    graph.SetName("Self"_qs);
    // This plug stays unconnected: the block has an output, but nothing inside feeds it.
    graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    auto* node = new qCFile2dGraphNode;
    graph.AddNode(node, "Test\\Self"_qs);
    // Stored without loading: the file is this one.
    node->_SetStoredFileId("Test\\Self"_qs);
    return GraphText(graph, out);
}
} // namespace

int MakeShaderGraphSamples(const char* root)
{
    qCTString<qChar> base = FromPosixPath(root);
    // An empty root stays empty, which keeps the sample paths relative; appending the backslash
    // regardless would turn them into paths from the drive's root.
    if (!base.IsEmpty() && !base.EndsWith("\\"_qs))
        base.Append("\\");
    SetResourceRoots(base);
    StartToolResources();
    struct qSStop
    {
        ~qSStop() { StopToolResources(); }
    } stop;
    std::string tint, self;
    // Both graphs are turned into text before the first file is touched, so a failure here leaves
    // the root as it was.
    if (!TintText(tint) || !SelfText(self))
    {
        qLogError("%s: the sample shader graphs could not be made", root);
        return 1;
    }
    const struct
    {
        const char* m_pPath;
        std::string m_sText;
    } files[] = {
        {"ShaderBlocks\\Test\\Tint.px.ot", tint},
        {"ShaderBlocks\\Test\\Self.sb.ot", self},
        {"ShaderNodes\\inverse.shnode", kInverse},
        {"ShaderNodes\\Test\\Bias.shnode", kBias},
        {"@shaders\\ShaderGraph_Template.pxt", kTemplate},
    };
    u32 written = 0;
    for (const auto& file : files)
    {
        qCTString<qChar> path = base;
        path.Append(qCTStringRef<qChar>(file.m_pPath));
        // The first failure ends the run; files written before it stay in place.
        if (!WriteIfChanged(path, file.m_sText, written))
        {
            qLogError("%s: could not be written", ToPosixPath(path).c_str());
            return 1;
        }
    }
    // With five entries in the table, a first run into an empty root reports 5 written and an
    // immediate repeat reports 0.
    std::printf("%s: %u shader graph samples, %u written\n", root, u32(std::size(files)), written);
    return 0;
}

int RunShaderGen(int argc, char** argv)
{
    const char* args[2] = {nullptr, nullptr};
    u32 count = 0;
    // Starts after the program and command names and skips switches wherever they stand:
    // "shadergen -ord=data A B C" takes A and B and ignores C.
    for (int i = 2; i < argc; ++i)
        if (argv[i][0] != '-' && count < 2)
            args[count++] = argv[i];
    if (count < 2)
    {
        std::fprintf(stderr, "usage: qrsc shadergen <graph file identifier> <template> [-ord=<root>]\n");
        return 2;
    }
    StartToolResources();
    // Declared ahead of the settings, the graph and the text, so it is destroyed after them: the
    // graph and its node are gone before the resources stop.
    struct qSStop
    {
        ~qSStop() { StopToolResources(); }
    } stop;
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    OpenResourceDatabase(&settings);

    qCPixelShaderFxGraph graph;
    graph.SetName("ShaderGen"_qs);
    auto* node = new qCFile2dGraphNode(qCTStringRef<qChar>(args[0]));
    graph.AddNode(node);
    // An identifier that found no file shows up as an empty path, so this is checked before the
    // node's plugs are read.
    if (node->GetPath().IsEmpty())
    {
        std::fprintf(stderr, "%s: no shader graph or node file of that identifier\n", args[0]);
        return 1;
    }
    for (qI2dGraphPlug* plug : node->GetInputs())
    {
        // Creating the mirror from the plug's own meta class gives both ends the same type without
        // naming plug types here, and is also why the cast holds.
        auto* mirror = static_cast<qI2dGraphPlug*>(plug->GetMetaClass()->CreateInstance());
        graph.AddInputPlug(mirror, plug->m_sName);
        graph.Connect(mirror, plug);
    }
    for (qI2dGraphPlug* plug : node->GetOutputs())
    {
        auto* mirror = static_cast<qI2dGraphPlug*>(plug->GetMetaClass()->CreateInstance());
        graph.AddOutputPlug(mirror, plug->m_sName);
        // The direction is reversed from the input loop: the node's output is the source and the
        // graph's plug receives it.
        graph.Connect(plug, mirror);
    }
    const qCTString<qChar> text = GenerateShaderText(graph, qCTStringRef<qChar>(args[1]), 0);
    if (text.IsEmpty())
    {
        std::fprintf(stderr, "%s: no text (is the template %s in \"shaders\"?)\n", args[0], args[1]);
        return 1;
    }
    // Only the shader text goes to stdout, with no newline added, while errors go to stderr, so
    // the output can be redirected straight into a file.
    std::fwrite(text.CStr(), 1, text.GetLength(), stdout);
    return 0;
}

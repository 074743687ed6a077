// Shader texts of the FX graphs (render/shadergraph/PixelShaderFxGraph.h).
#include "kernel/files/File.h"
#include "meta/MetaClass.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"
#include "resources/ResourceDatabase.h"

#include <string>

namespace
{
// Copies by pointer and length, so the source needs no terminator and the result no longer depends
// on it.
std::string FxStd(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// The search resumes behind the inserted text, so a replacement that itself contains the marker is
// not expanded again and the loop ends: "a" to "aa" turns "aba" into "aabaa". The searched text
// must not be empty; the callers here pass literals.
void ReplaceEvery(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}

// The rest of the line after marker, with a final "," ensured when not empty; empty without it.
std::string MarkerList(const std::string& text, const char* marker)
{
    // Only the first marker in the text counts. "//#BUILTIN_IN_PARAMS=a,b" followed by a line end
    // gives "a,b,".
    const size_t at = text.find(marker);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + std::strlen(marker);
    const size_t end = text.find_first_of("\r\n", start);
    std::string list = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // With the closing comma the last name ends like the others, so a lookup can test for a comma
    // after a name without a special case for the end of the list.
    if (!list.empty() && list.back() != ',')
        list += ',';
    return list;
}

// Resolves a template name in three steps: the read path of its entry in the shaders archive, then
// the archive's folder plus the name, then the resource root's shaders folder. The result is not
// checked for existence; EmitFunction does that before reading.
std::string TemplatePath(const std::string& name)
{
    if (qCArchive* archive = FindArchive("shaders"_qs, true))
    {
        if (const qSResourceDbEntry* entry = archive->FindEntry(qCTStringRef<qChar>(name.data(), u32(name.size()))))
        {
            qCTString<qChar> path;
            entry->GetReadPath(path);
            if (!path.IsEmpty())
                return FxStd(path);
        }
        return FxStd(archive->GetFolderPath()) + name;
    }
    return FxStd(GetResourceRoot()) + "shaders\\" + name;
}

void FillFxGraph(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}
} // namespace

// False both for a name with no plug and for a plug without a connection, so callers can't tell
// the two apart.
bool qCPixelShaderFxGraph::IsInputConnected(const qCTStringRef<qChar>& name) const
{
    const qI2dGraphPlug* plug = FindInputPlug(name);
    return plug && IsPlugConnected(plug);
}

// Moves the known outputs to the front in the order of kOrder and leaves the others behind them.
// It works by swaps, so the others may change their relative order: a, b, outDiffuse becomes
// outDiffuse, b, a.
void qCPixelShaderFxGraph::OnPlugsReordered()
{
    static const char* const kOrder[] = {"outDiffuse", "outNormal", "outSpec", "outEmissive", "specExponent",
                                         "outAlpha",   "outMrt1",   "outMrt2", "outMrt3",     "outMrt4"};
    u32 position = 0;
    for (const char* name : kOrder)
    {
        if (position >= m_vpOutputs.GetCount())
            break;
        u32 index = 0;
        qI2dGraphPlug* plug = FindOutputPlug(qCTStringRef<qChar>(name));
        if (!plug || !m_vpOutputs.IndexOf(plug, index))
            continue;
        if (index != position)
            std::swap(m_vpOutputs[index], m_vpOutputs[position]);
        // Advances only when a plug was placed, so names the graph lacks leave no gap. Slots
        // before position are final and later swaps don't touch them.
        ++position;
    }
}

// Builds the shader from a template file: the graph's own code is emitted into a nested context,
// then the template's markers are replaced by that code, by the defines and by declarations made
// from the input plugs. If the template can't be read or the graph fails, the context's text ends
// up empty.
void qCPixelShaderFxGraph::EmitFunction(qSGraphEmitContext* context)
{
    // Name and suffix come from the root context, so a nested call resolves the same template as
    // the outermost one.
    qSGraphEmitContext& root = context->GetRoot();
    const std::string path = TemplatePath(FxStd(root.m_sTemplateName) + FxStd(root.m_sTemplateSuffix));
    const qCTStringRef<qChar> pathRef(path.data(), u32(path.size()));
    qCTVector<u8> bytes;
    if (!FileExists(pathRef) || !ReadBinaryFile(pathRef, bytes))
    {
        context->m_sText.Clear();
        return;
    }
    std::string result(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetCount());

    // The graph body needs a text of its own, because it goes to the place of [[GRAPH_SOURCE]]
    // inside the template and not to the end of the caller's text.
    qSGraphEmitContext nested(context);
    nested.m_uConnectedInputsOnly = 0;
    // The template itself lists the outputs it needs as parameters. The list has to be set before
    // the base emitter runs on the nested context, and it is used again below to choose the
    // outputs that get defines.
    const std::string forced = MarkerList(result, "//#FORCE_OUT_PARAMS=");
    nested.m_sForcedOutputs.Assign(qCTStringRef<qChar>(forced.data(), u32(forced.size())));
    qC2dGraph::EmitFunction(&nested);
    if (context->HasFailed())
    {
        context->m_sText.Clear();
        return;
    }

    // The defines let the template test which plugs exist, their types and whether they are
    // connected. A connected float input "glow" gives IN_PARAM_glow, IN_PARAM_glow_TYPE_float and
    // IN_PARAM_CONNECTED_glow.
    std::string defines = "#define GENERATOR_VERSION " + std::to_string(GetGeneratorVersion()) + "\n";
    for (const qI2dGraphPlug* plug : m_vpInputs)
    {
        if (!plug)
            continue;
        const std::string name = FxStd(plug->m_sName);
        defines += "#define IN_PARAM_" + name + "\n#define IN_PARAM_" + name + "_TYPE_" + plug->GetTypeName() + "\n";
        if (IsPlugConnected(plug))
            defines += "#define IN_PARAM_CONNECTED_" + name + "\n";
    }
    for (const qI2dGraphPlug* plug : m_vpOutputs)
    {
        if (!plug || !IsForcedOutput(nested.m_sForcedOutputs, plug->m_sName))
            continue;
        const std::string name = FxStd(plug->m_sName);
        defines += "#define OUT_PARAM_" + name + "\n#define OUT_PARAM_" + name + "_TYPE_" + plug->GetTypeName() + "\n";
        if (IsPlugConnected(plug))
            defines += "#define OUT_PARAM_CONNECTED_" + name + "\n";
    }
    // A template without the marker gets the defines in front of everything, so that they still
    // precede each use.
    if (result.find("[[PREPROC_DEFINES]]") == std::string::npos)
        result = defines + result;
    else
        ReplaceEvery(result, "[[PREPROC_DEFINES]]", defines);
    // From here on the graph's code is part of result, so the marker search and the replacements
    // below also see it.
    ReplaceEvery(result, "[[GRAPH_SOURCE]]", FxStd(nested.m_sText));

    const std::string builtIn = MarkerList(result, "//#BUILTIN_IN_PARAMS=");
    std::string uniformParams, uniformVariables, members, textures, texturesHlsl, fakeSamplers, callArgs;
    u32 k = 0;
    for (const qI2dGraphPlug* plug : m_vpInputs)
    {
        if (!plug)
            continue;
        const std::string name = FxStd(plug->m_sName);
        const std::string type = plug->GetTypeName();
        const size_t first = name.empty() ? std::string::npos : builtIn.find(name);
        const bool isBuiltIn = first != std::string::npos && first + name.size() < builtIn.size() &&
                               builtIn[first + name.size()] == ',';
        // Built-in inputs get no declaration of their own, but they are still passed in the call
        // arguments below.
        if (!isBuiltIn)
        {
            uniformParams += "\t, uniform " + type + " " + name + "\n";
            // Tests for the prefix "sampler" at position 0. Samplers can't be members of a
            // constant buffer, so they are declared as textures instead.
            if (type.rfind("sampler", 0) != 0)
            {
                uniformVariables += "CB_ENTRY " + type + " " + name + ";\n";
                members += "\t" + type + " " + name + ";\n";
            }
            else if (type == "sampler2D" || type == "sampler2DShadow" || type == "samplerCube")
            {
                // HLSL needs a SamplerComparisonState for depth comparison, so shadow textures get
                // that in place of SamplerState. The sampler's name is the texture's name plus
                // "_sampler".
                const bool shadow = type == "sampler2DShadow";
                textures += std::string(type == "sampler2D" ? "Q_DECLARE_TEX( " : shadow ? "Q_DECLARE_TEX_SHADOW( "
                                                                                       : "Q_DECLARE_TEX_CUBE( ") +
                            name + " )\n";
                texturesHlsl += "Texture2D " + name + ";\n" + (shadow ? "SamplerComparisonState " : "SamplerState ") +
                                name + "_sampler;\n";
                fakeSamplers += "float " + name + "_sampler;\n";
            }
        }
        // k counts the plugs written, not their index, so a skipped null plug leaves no stray
        // comma. Inputs inTexture (sampler2D) and inUVs (float2) give "Q_PARAM_TEX(inTexture),
        // inUVs".
        if (k != 0)
            callArgs += ", ";
        if (type == "sampler2D")
            callArgs += "Q_PARAM_TEX(" + name + ")";
        else if (type == "sampler2DShadow")
            callArgs += "Q_PARAM_TEX_SHADOW(" + name + ")";
        else if (type == "samplerCube")
            callArgs += "Q_PARAM_TEX_CUBE(" + name + ")";
        else
            callArgs += name;
        ++k;
    }
    // Without members the marker is replaced by nothing, which avoids an empty block. The Q_HLSL
    // guards enclose only the opening and closing of the cbuffer, so other compilers see the
    // members as plain globals.
    const std::string cbuffer = members.empty() ? std::string()
                                                : "#ifdef Q_HLSL\ncbuffer ConstantBuffer_ParamsIn {\n#endif\n" +
                                                      members + "#ifdef Q_HLSL\n}\n#endif\n";
    ReplaceEvery(result, "[[INIT_FAKE_SAMPLERS]]", fakeSamplers);
    ReplaceEvery(result, "[[UNIFORM_PARAMS_IN]]", uniformParams);
    ReplaceEvery(result, "[[UNIFORM_VARIABLES]]", uniformVariables);
    ReplaceEvery(result, "[[CBUFFER_PARAMS_IN]]", cbuffer);
    ReplaceEvery(result, "[[TEXTURES_HLSL_IN]]", texturesHlsl);
    ReplaceEvery(result, "[[TEXTURES_IN]]", textures);
    ReplaceEvery(result, "[[UNIFORM_PARAMS_CALL]]", callArgs);
    ReplaceEvery(result, "[[MAIN_VX_SHADER_FX_NAME]]", FxStd(FunctionName(context, this)));
    context->Append(result);
}

// The order matters: EmitFunction declares the inputs from index kFixedInputs on as extra
// uniforms. The names matter too, since the generated main declares locals called inTexture,
// inZBuff, inBlurTexture, inUVs and inPixSize.
qCPostFxGraph::qCPostFxGraph()
{
    SetName("PostFx"_qs);
    AddInputPlug<qCShaderGraphPlugTexture>("inTexture"_qs);
    AddInputPlug<qCShaderGraphPlugTexture>("inZBuff"_qs);
    AddInputPlug<qCShaderGraphPlugTexture>("inBlurTexture"_qs);
    AddInputPlug<qC2dGraphPlugFloat2>("inUVs"_qs);
    AddInputPlug<qC2dGraphPlugFloat2>("inPixSize"_qs)->m_tDefaultValue = qCVec2(1.0f, 1.0f);
    AddOutputPlug<qC2dGraphPlugColor>("outClr"_qs);
}

// Emits the graph function first, then a main that calls it; the call needs the function's
// definition above it.
void qCPostFxGraph::EmitFunction(qSGraphEmitContext* context)
{
    qC2dGraph::EmitFunction(context);
    std::string text = "\n\nvoid main(\n\t\tfloat4 inTexCoord:TEXCOORD0\n\t\t, out float4 outColor:COLOR\n\t\t, uniform "
                       "sampler2D qBackBuffer\n\t\t, uniform sampler2D qGlowBuffer\n\t\t, uniform sampler2D "
                       "qZBuffer\n\t\t, uniform float2 qPixelSize\n";
    // Extra inputs become uniforms under their plug names, so the call below can pass them like
    // the fixed ones.
    for (u32 i = kFixedInputs; i < m_vpInputs.GetCount(); ++i)
        if (const qI2dGraphPlug* plug = m_vpInputs[i])
            text += std::string("\t, uniform ") + plug->GetTypeName() + " " + FxStd(plug->m_sName) + "\n";
    text += "\t)\n{\nfloat2 inUVs = inTexCoord.xy;\nfloat2 inPixSize = qPixelSize;\nsampler2D inTexture = "
            "qBackBuffer;\nsampler2D inBlurTexture = qGlowBuffer;\nsampler2D inZBuff = qZBuffer;\n" +
            FxStd(FunctionName(context, this)) + "(";
    // A flag instead of an index test, because the first slots may be null and are then skipped.
    bool first = true;
    for (const qI2dGraphPlug* plug : m_vpInputs)
    {
        if (!plug)
            continue;
        if (!first)
            text += ", ";
        first = false;
        text += FxStd(plug->m_sName);
    }
    // The output argument follows the inputs, and the graph's result lands directly in main's
    // COLOR output.
    text += ", outColor);\n}\n";
    context->Append(text);
}

Q_META_CLASS_REGISTER(qCPostFxGraph, qC2dGraph, MetaClassOption_None, &FillFxGraph)
Q_META_CLASS_REGISTER(qCVertexShaderFxGraph, qC2dGraph, MetaClassOption_None, &FillFxGraph)

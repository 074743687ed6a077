/*
 * Generates shader text from small pixel, post-effect and vertex graphs and compares it with text
 * spelled out here. The fixture writes templates into a resource folder and builds the database
 * from it; FxGenerate then puts a template name and suffix into an emit context, lets the graph
 * write into it and returns the collected text. Both template tests start from the graph that
 * FxMakeGraph fills, so a change to its plugs shows in the first test's expected text. The
 * remaining tests build their own graphs, and one edits a saved graph's text to stand for older
 * format versions.
 */
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"

#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class FxGraphsTest : public ResourceFolderTest
{
protected:
    // The database is built last, from folders that already hold the templates. A failed
    // ASSERT_TRUE here keeps the test body from running, so no test compares text against a
    // database that was not built.
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // Each place stands between < and >, so the exact comparison shows where an expansion
        // ends, and an empty one would show as <>. The first line ends in \r\n and the second in
        // \n: outAlpha, last in its list, must still be recognised with the \r behind it.
        Write("Root/shaders/Full.pxt", "//#FORCE_OUT_PARAMS=outDiffuse,outAlpha\r\n"
                                       "//#BUILTIN_IN_PARAMS=inUV2,inUV\n"
                                       "<[[PREPROC_DEFINES]]>\n"
                                       "<[[GRAPH_SOURCE]]>\n"
                                       "<[[UNIFORM_PARAMS_IN]]>\n"
                                       "<[[UNIFORM_VARIABLES]]>\n"
                                       "<[[CBUFFER_PARAMS_IN]]>\n"
                                       "<[[TEXTURES_HLSL_IN]]>\n"
                                       "<[[TEXTURES_IN]]>\n"
                                       "<[[INIT_FAKE_SAMPLERS]]>\n"
                                       "<[[MAIN_VX_SHADER_FX_NAME]]([[UNIFORM_PARAMS_CALL]])>\n");
        // Has neither a place for the defines nor a list of forced outputs, so it covers what
        // happens when a template leaves both out.
        Write("Root/shaders/Bare.pxt", "BODY\n[[GRAPH_SOURCE]]");
        // The suffix goes behind the extension: Bare.pxt with the suffix _alt gives Bare.pxt_alt.
        Write("Root/shaders/Bare.pxt_alt", "ALT\n");
        ASSERT_TRUE(BuildDatabaseFromFolders());
    }
};

std::string FxGenerate(qC2dGraph& graph, const char* templateName, const char* suffix = "")
{
    // The context carries both the request and the result: the template name and suffix go in
    // before EmitFunction runs, and the text is taken from m_sText afterwards.
    qSGraphEmitContext context{qCTStringRef<qChar>(templateName)};
    context.m_sTemplateSuffix = qCTStringRef<qChar>(suffix);
    graph.EmitFunction(&context);
    return context.m_sText.CStr();
}

// Inputs inUV (float2, not built in: the list's first "inUV" is followed by "2"), inUV2 (float2,
// built in),
// u_Tint (colour), u_Map (texture) and u_Shadow (shadow texture); outputs outDiffuse, outNormal,
// outAlpha; u_Tint feeds outDiffuse.
void FxMakeGraph(qCPixelShaderFxGraph& graph)
{
    graph.SetName("Px"_qs);
    graph.AddInputPlug<qC2dGraphPlugFloat2>("inUV"_qs);
    graph.AddInputPlug<qC2dGraphPlugFloat2>("inUV2"_qs);
    qI2dGraphPlug* tint = graph.AddInputPlug<qC2dGraphPlugColor>("u_Tint"_qs);
    graph.AddInputPlug<qCShaderGraphPlugTexture>("u_Map"_qs);
    graph.AddInputPlug<qCShaderGraphPlugShadowTexture>("u_Shadow"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    graph.AddOutputPlug<qC2dGraphPlugFloat3>("outNormal"_qs);
    graph.AddOutputPlug<qC2dGraphPlugFloat>("outAlpha"_qs);
    // The source comes first, the destination second. This one connector accounts for the two
    // PARAM_CONNECTED defines and for the line outDiffuse = u_Tint in the expected text.
    graph.Connect(tint, diffuse);
}
} // namespace

TEST_F(FxGraphsTest, ThePixelTemplateTakesDefinesSourceAndUniforms)
{
    qCPixelShaderFxGraph graph;
    FxMakeGraph(graph);
    const std::string text = FxGenerate(graph, "Full.pxt");
    // outNormal is not in the forced list, so it gets no define and no out parameter and becomes a
    // local stub. outAlpha is forced but unconnected, so it is assigned its default, 0.000000.
    // inUV2 is built in and appears in the function's parameters and in the call but not among the
    // uniforms, while inUV appears in all of them. The textures stay out of the constant-buffer
    // blocks and get declarations of their own.
    const std::string expected =
        "//#FORCE_OUT_PARAMS=outDiffuse,outAlpha\r\n"
        "//#BUILTIN_IN_PARAMS=inUV2,inUV\n"
        "<#define GENERATOR_VERSION 4\n"
        "#define IN_PARAM_inUV\n#define IN_PARAM_inUV_TYPE_float2\n"
        "#define IN_PARAM_inUV2\n#define IN_PARAM_inUV2_TYPE_float2\n"
        "#define IN_PARAM_u_Tint\n#define IN_PARAM_u_Tint_TYPE_float4\n#define IN_PARAM_CONNECTED_u_Tint\n"
        "#define IN_PARAM_u_Map\n#define IN_PARAM_u_Map_TYPE_sampler2D\n"
        "#define IN_PARAM_u_Shadow\n#define IN_PARAM_u_Shadow_TYPE_sampler2DShadow\n"
        "#define OUT_PARAM_outDiffuse\n#define OUT_PARAM_outDiffuse_TYPE_float4\n#define OUT_PARAM_CONNECTED_outDiffuse\n"
        "#define OUT_PARAM_outAlpha\n#define OUT_PARAM_outAlpha_TYPE_float\n>\n"
        "<void Node1Px(in float2 inUV, in float2 inUV2, in float4 u_Tint, Q_PARAM_TEX_DECLARE(u_Map), "
        "Q_PARAM_TEX_SHADOW_DECLARE(u_Shadow), out float4 outDiffuse, out float outAlpha)\n{\n"
        "float3 outNormal; // Stub (Not in forced outputs).\n"
        "outDiffuse = u_Tint;\noutAlpha = 0.000000;\n}\n>\n"
        "<\t, uniform float2 inUV\n\t, uniform float4 u_Tint\n\t, uniform sampler2D u_Map\n"
        "\t, uniform sampler2DShadow u_Shadow\n>\n"
        "<CB_ENTRY float2 inUV;\nCB_ENTRY float4 u_Tint;\n>\n"
        "<#ifdef Q_HLSL\ncbuffer ConstantBuffer_ParamsIn {\n#endif\n\tfloat2 inUV;\n\tfloat4 u_Tint;\n"
        "#ifdef Q_HLSL\n}\n#endif\n>\n"
        "<Texture2D u_Map;\nSamplerState u_Map_sampler;\nTexture2D u_Shadow;\nSamplerComparisonState "
        "u_Shadow_sampler;\n>\n"
        "<Q_DECLARE_TEX( u_Map )\nQ_DECLARE_TEX_SHADOW( u_Shadow )\n>\n"
        "<float u_Map_sampler;\nfloat u_Shadow_sampler;\n>\n"
        "<Node1Px(inUV, inUV2, u_Tint, Q_PARAM_TEX(u_Map), Q_PARAM_TEX_SHADOW(u_Shadow))>\n";
    EXPECT_EQ(text, expected);
}

TEST_F(FxGraphsTest, TemplatesAreFoundBySuffixedNameAndDefinesGoInFrontWithoutTheirPlace)
{
    qCPixelShaderFxGraph graph;
    FxMakeGraph(graph);
    const std::string bare = FxGenerate(graph, "Bare.pxt");
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the defines.
    EXPECT_EQ(bare.rfind("#define GENERATOR_VERSION 4\n", 0), 0u) << bare;
    EXPECT_NE(bare.find("#define OUT_PARAM_outNormal_TYPE_float3\n"), std::string::npos) << "no marker: every output";
    // The function follows BODY directly, which shows that the source went to its place in the
    // template while the defines went in front of it.
    EXPECT_NE(bare.find("BODY\nvoid Node1Px("), std::string::npos) << bare;
    EXPECT_NE(FxGenerate(graph, "Bare.pxt", "_alt").find("ALT\n"), std::string::npos);
    EXPECT_EQ(FxGenerate(graph, "Missing.pxt"), "") << "a missing template gives no text";
}

TEST_F(FxGraphsTest, OutputOrderAndGeneratorVersions)
{
    qCPixelShaderFxGraph graph;
    // The outputs are added in an order unlike the wanted one, so the check below cannot pass
    // unless OnPlugsReordered moves them: colour, normal and alpha in that order, then the name it
    // does not rank.
    graph.AddOutputPlug<qC2dGraphPlugFloat>("outAlpha"_qs);
    graph.AddOutputPlug<qC2dGraphPlugFloat>("other"_qs);
    graph.AddOutputPlug<qC2dGraphPlugFloat3>("outNormal"_qs);
    graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    graph.OnPlugsReordered();
    std::string order;
    for (const qI2dGraphPlug* plug : graph.GetOutputs())
        order += std::string(plug->m_sName.CStr()) + " ";
    EXPECT_EQ(order, "outDiffuse outNormal outAlpha other ");
    EXPECT_FALSE(graph.IsColorInputConnected());
    qI2dGraphPlug* colour = graph.AddInputPlug<qC2dGraphPlugColor>("inColor"_qs);
    graph.AddInputPlug<qC2dGraphPlugFloat3>("inTangent3"_qs);
    // Having an inColor plug is not enough; the answer turns true only once a connector leaves it.
    EXPECT_FALSE(graph.IsColorInputConnected());
    graph.Connect(colour, graph.FindOutputPlug("outDiffuse"_qs));
    EXPECT_TRUE(graph.IsColorInputConnected());
    EXPECT_FALSE(graph.IsTangentInputConnected());
    EXPECT_FALSE(graph.IsBinormalInputConnected());
    // Emptying the graph leaves no plug or node lists with entries in the saved text, so the
    // searches from the end below meet the graph's own last fields.
    graph.Clear();

    // The same graph written as 1.0, 1.2 and now.
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&graph, text));
    const std::string now = text.CStr();
    // A 1.0 file holds no generator version and reports 4, a 1.2 file reports the 2 it stores, and
    // the unedited 1.4 text reports its 4.
    for (const auto& [version, expected] : {std::pair<const char*, u32>{"(1.0)", 4}, {"(1.2)", 2}, {"(1.4)", 4}})
    {
        std::string file = now;
        const size_t at = file.find("qCPixelShaderFxGraph[5829](1.4)");
        ASSERT_NE(at, std::string::npos) << file;
        // Five characters are replaced because "(1.4)" and each version in the table are five
        // long.
        file.replace(at + std::strlen("qCPixelShaderFxGraph[5829]"), 5, version);
        if (std::string(version) != "(1.4)")
        {
            // Drop the stored-values vector: older files end with the generator version.
            const size_t vector = file.rfind("u|Vector.Length=0\n");
            ASSERT_NE(vector, std::string::npos);
            file.erase(vector, std::strlen("u|Vector.Length=0\n"));
        }
        if (std::string(version) == "(1.0)")
        {
            // The vector went first, so the last u|=4 line is now the generator version, which 1.0
            // files lack.
            const size_t word = file.rfind("u|=4\n");
            ASSERT_NE(word, std::string::npos) << file;
            file.erase(word, std::strlen("u|=4\n"));
        }
        else if (std::string(version) == "(1.2)")
            file.replace(file.rfind("u|=4\n"), 5, "u|=2\n");
        qCPixelShaderFxGraph back;
        ASSERT_TRUE(LoadObjectFromTextString(&back, qCTString<qChar>(file.c_str()))) << version << "\n" << file;
        EXPECT_EQ(back.GetGeneratorVersion(), expected) << version;
    }
}

TEST_F(FxGraphsTest, PostEffectsWriteTheirMain)
{
    qCPostFxGraph graph;
    EXPECT_STREQ(graph.GetName().CStr(), "PostFx");
    ASSERT_EQ(graph.GetInputs().GetCount(), 5u);
    // The cast is unchecked and relies on the fifth input being a float2; in the expected main
    // that input is inPixSize, filled from qPixelSize.
    EXPECT_EQ(static_cast<qC2dGraphPlugFloat2*>(graph.GetInputs()[4])->m_tDefaultValue, qCVec2(1.0f, 1.0f));
    graph.AddInputPlug<qC2dGraphPlugFloat>("u_Strength"_qs);
    graph.Connect(graph.GetInputs()[0], graph.GetOutputs()[0]);
    const std::string text = FxGenerate(graph, "");
    // Only the text from main onwards is compared whole. If main were not written, find would give
    // npos and substr would throw, which fails the test.
    const std::string main = text.substr(text.find("\n\nvoid main("));
    // The five inputs the graph starts with become locals filled from the texture coordinate and
    // the q uniforms. The added u_Strength becomes a uniform under its own name and is passed
    // after them, ahead of the output.
    EXPECT_EQ(main, "\n\nvoid main(\n\t\tfloat4 inTexCoord:TEXCOORD0\n\t\t, out float4 outColor:COLOR\n"
                    "\t\t, uniform sampler2D qBackBuffer\n\t\t, uniform sampler2D qGlowBuffer\n"
                    "\t\t, uniform sampler2D qZBuffer\n\t\t, uniform float2 qPixelSize\n"
                    "\t, uniform float u_Strength\n\t)\n{\n"
                    "float2 inUVs = inTexCoord.xy;\nfloat2 inPixSize = qPixelSize;\nsampler2D inTexture = qBackBuffer;\n"
                    "sampler2D inBlurTexture = qGlowBuffer;\nsampler2D inZBuff = qZBuffer;\n"
                    "Node1PostFx(inTexture, inZBuff, inBlurTexture, inUVs, inPixSize, u_Strength, outColor);\n}\n");
    EXPECT_NE(text.find("outClr = inTexture;"), std::string::npos) << text;
    qCVertexShaderFxGraph vertex;
    EXPECT_STREQ(vertex.GetName().CStr(), "MaterialVertexShader");
    // A vertex graph gives no text from this call.
    EXPECT_EQ(FxGenerate(vertex, ""), "");
}

/*
 * Builds small shader graphs in memory, emits them as shader text and compares that text, or
 * fragments of it, with what is expected. Most tests go through EmitGenerate, which sets up a root
 * emit context, runs the graph's EmitFunction on it and hands back the text the context gathered.
 * Function numbers such as Node1 are shared by a whole emit run and appear in the expected
 * strings, so adding, reordering or leaving out nodes in a test changes the strings to look for.
 */
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/ShaderEmit.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ShaderEmitTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, not before each one, so the meta system is up
    // by the time a test builds a node or plug.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// A failed emit gives an empty string. A check that a fragment is absent would pass on that too,
// so tests pair such checks with a fragment that must be present.
std::string EmitGenerate(qC2dGraph& graph, u32 castMode = 0, const char* forced = "")
{
    qSGraphEmitContext context(""_qs);
    context.m_uCastMode = castMode;
    context.m_sForcedOutputs = qCTStringRef<qChar>(forced);
    graph.EmitFunction(&context);
    return context.HasFailed() ? std::string() : std::string(context.m_sText.CStr());
}

qI2dGraphPlug* EmitIn(qI2dGraphNode* node, const char* name)
{
    return node->FindInputPlug(qCTStringRef<qChar>(name));
}

qI2dGraphPlug* EmitOut(qI2dGraphNode* node, const char* name)
{
    return node->FindOutputPlug(qCTStringRef<qChar>(name));
}

// The graph "Tint": inputs inUVs and inTexture, output outDiffuse, one Tex Pixel node.
void EmitMakeTint(qC2dGraph& graph)
{
    graph.SetName("Tint"_qs);
    // inUVs is added before inTexture on purpose: the graph's function lists its parameters in
    // this order, while the Tex Pixel function takes the texture first. The expected text shows
    // both orders, so a mix-up between graph and node order is caught.
    qI2dGraphPlug* uvs = graph.AddInputPlug<qC2dGraphPlugFloat2>("inUVs"_qs);
    qI2dGraphPlug* texture = graph.AddInputPlug<qCShaderGraphPlugTexture>("inTexture"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    auto* node = new qCShaderGraphNodeTexPixel;
    graph.AddNode(node, "Tex Pixel"_qs);
    graph.Connect(texture, EmitIn(node, "inTexture"));
    graph.Connect(uvs, EmitIn(node, "inUVs"));
    graph.Connect(EmitOut(node, "outClr"), diffuse);
}
} // namespace

TEST_F(ShaderEmitTest, TheTintGraphGivesItsTwelveLines)
{
    qC2dGraph graph;
    EmitMakeTint(graph);
    // The node is named first and gets number 1, the graph's own function gets 2. A node's result
    // goes into a local named after function and plug, Node1TexPixel_outClr, which is passed as
    // the out argument and only then copied to the graph's output.
    EXPECT_EQ(EmitGenerate(graph), "void Node1TexPixel(Q_PARAM_TEX_DECLARE(inTexture), in float2 inUVs, out float4 outClr)\n"
                               "{\n"
                               "outClr = tex2D(inTexture, inUVs);\n"
                               "}\n"
                               "\n"
                               "void Node2Tint(in float2 inUVs, Q_PARAM_TEX_DECLARE(inTexture), out float4 outDiffuse)\n"
                               "{\n"
                               "float4 Node1TexPixel_outClr;\n"
                               "Node1TexPixel(Q_PARAM_TEX(inTexture), inUVs, Node1TexPixel_outClr);\n"
                               "\n"
                               "outDiffuse = Node1TexPixel_outClr;\n"
                               "}\n");
}

TEST_F(ShaderEmitTest, FunctionNamesCountFromOneAndKeepLettersAndDigits)
{
    qC2dGraph graph;
    qI2dGraphNode* nodes[3] = {new qCShaderGraphNodeAddFloat, new qCShaderGraphNodeAddFloat,
                               new qCShaderGraphNodeAddFloat};
    graph.AddNode(nodes[0], "Add Float"_qs);
    // No character of this name is a letter or digit, so only the prefix and the number remain:
    // "Node2".
    graph.AddNode(nodes[1], "_-+!"_qs);
    // The underscore, the space and both bytes of the UTF-8 letter are dropped, which leaves
    // "ab2".
    graph.AddNode(nodes[2], "a_b 2\xC3\xA9"_qs);
    qSGraphEmitContext root(""_qs);
    qSGraphEmitContext nested(&root);
    // The first name is asked for through the nested context and the next through the root. The
    // second still gets number 2, which holds only if both contexts count in the same place.
    EXPECT_STREQ(FunctionName(&nested, nodes[0]).CStr(), "Node1AddFloat");
    EXPECT_STREQ(FunctionName(&root, nodes[1]).CStr(), "Node2");
    EXPECT_STREQ(FunctionName(&root, nodes[2]).CStr(), "Node3ab2");
    EXPECT_STREQ(FunctionName(&root, nodes[0]).CStr(), "Node1AddFloat") << "stable for the root's life";
    EXPECT_EQ(nested.m_mFunctionNames.size(), 0u) << "names live in the root";
}

TEST_F(ShaderEmitTest, CastsInEachMode)
{
    // A float R of Node1Foo into a float3 input; a graph output fed by a graph input; an
    // unconnected input.
    qC2dGraph graph;
    graph.SetName("G"_qs);
    qI2dGraphPlug* inY = graph.AddInputPlug<qC2dGraphPlugColor>("inY"_qs);
    qI2dGraphPlug* outX = graph.AddOutputPlug<qC2dGraphPlugColor>("outX"_qs);
    qI2dGraphPlug* outV = graph.AddOutputPlug<qC2dGraphPlugFloat3>("outV"_qs);
    auto* foo = new qCShaderGraphNodeAddFloat;
    graph.AddNode(foo, "Foo"_qs);
    auto* split = new qCShaderGraphNodeFloat3_XYZ;
    graph.AddNode(split, "Bar"_qs);
    graph.Connect(EmitOut(foo, "R"), EmitIn(split, "In"));
    // Both plugs are colours, yet modes 1 and 2 expect a cast here: a graph input used as a source
    // is cast even when the types match. The rule that equal types are not cast is checked below
    // on a node's output.
    graph.Connect(inY, outX);
    auto* build = new qCShaderGraphNodeXYZ_Float3;
    graph.AddNode(build, "Baz"_qs);
    graph.Connect(EmitOut(split, "X"), EmitIn(build, "X"));
    // Foo, Bar and Baz form one chain that ends in outV. Without this connector they would feed no
    // output, their functions would be defined but not called, and the call fragments below would
    // not be found.
    graph.Connect(EmitOut(build, "Out"), outV);
    struct
    {
        // Mode 0 writes no casts, mode 1 writes (float3)(x) and mode 2 writes float3(x). Defaults
        // of unconnected inputs are cast as well, as m_pDefault shows.
        u32 m_uMode;
        const char* m_pArgument;
        const char* m_pAssignment;
        const char* m_pDefault;
    } cases[] = {
        {0, "Node2Bar(Node1Foo_R, Node2Bar_X", "outX = inY;", "Node1Foo(0.000000, 0.000000, Node1Foo_R)"},
        {1, "Node2Bar((float3)(Node1Foo_R), Node2Bar_X", "outX = (float4)(inY);",
         "Node1Foo((float)(0.000000), (float)(0.000000), Node1Foo_R)"},
        {2, "Node2Bar(float3(Node1Foo_R), Node2Bar_X", "outX = float4(inY);",
         "Node1Foo(float(0.000000), float(0.000000), Node1Foo_R)"},
    };
    for (const auto& c : cases)
    {
        const std::string text = EmitGenerate(graph, c.m_uMode);
        EXPECT_NE(text.find(c.m_pArgument), std::string::npos) << c.m_uMode << "\n" << text;
        EXPECT_NE(text.find(c.m_pAssignment), std::string::npos) << c.m_uMode << "\n" << text;
        EXPECT_NE(text.find(c.m_pDefault), std::string::npos) << c.m_uMode << "\n" << text;
        // Same types are never cast: Bar's X into Baz's X.
        EXPECT_NE(text.find("Node3Baz(Node2Bar_X, "), std::string::npos) << c.m_uMode;
    }
}

TEST_F(ShaderEmitTest, ForcedOutputsStubTheOthersAndSkipTheirNodes)
{
    qC2dGraph graph;
    graph.SetName("G"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    qI2dGraphPlug* normal = graph.AddOutputPlug<qC2dGraphPlugFloat3>("outNormal"_qs);
    // The name is the tail of "outDiffuse", so a search of the forced list for "Diffuse," also
    // hits inside "outDiffuse,".
    qI2dGraphPlug* suffix = graph.AddOutputPlug<qC2dGraphPlugFloat>("Diffuse"_qs);
    // A value other than zero tells this default apart from the 0.000000 of unconnected inputs.
    static_cast<qC2dGraphPlugFloat*>(suffix)->m_tDefaultValue = 0.5f;
    auto* colour = new qCShaderGraphNodeRGBA_Color;
    graph.AddNode(colour, "Colour"_qs);
    auto* vector = new qCShaderGraphNodeXYZ_Float3;
    graph.AddNode(vector, "Vector"_qs);
    graph.Connect(EmitOut(colour, "Clr"), diffuse);
    graph.Connect(EmitOut(vector, "Out"), normal);

    const std::string all = EmitGenerate(graph);
    EXPECT_NE(all.find("void Node2Vector("), std::string::npos);
    EXPECT_NE(all.find("Diffuse = 0.500000;\n"), std::string::npos) << "an unconnected output takes its default";

    // Diffuse counts as listed ("Diffuse," occurs in the list): its node is defined and called.
    auto* half = new qCShaderGraphNodeFloatConstant;
    graph.AddNode(half, "Half"_qs);
    graph.Connect(EmitOut(half, "R"), suffix);
    const std::string forced = EmitGenerate(graph, 0, "outDiffuse,");
    // Half was added third but is Node2 here: Vector is left out and takes no number, so Colour is
    // 1, Half 2 and the graph 3. In the unforced run above Vector was Node2.
    EXPECT_NE(forced.find("void Node2Half("), std::string::npos) << forced;
    EXPECT_NE(forced.find("Node2Half(0.000000, Node2Half_R);"), std::string::npos) << forced;
    EXPECT_EQ(forced.find("Vector"), std::string::npos) << "nodes feeding only outNormal are left out\n" << forced;
    // An output that is not forced leaves the parameter list and becomes a local of the same name
    // and type.
    EXPECT_NE(forced.find("void Node3G(out float4 outDiffuse, out float Diffuse)\n{\n"
                          "float3 outNormal; // Stub (Not in forced outputs).\n"),
              std::string::npos)
        << "Diffuse counts as listed (\"Diffuse,\" occurs in the list)\n"
        << forced;
    EXPECT_NE(forced.find("void Node1Colour(in float R, in float G, in float B, in float A, out float4 Clr)"),
              std::string::npos)
        << "node definitions keep all their outputs";

    // Without the comma, outDiffuse's nodes are still chosen and defined, though the graph's
    // function stubs outDiffuse and calls none of them.
    const std::string bare = EmitGenerate(graph, 0, "outDiffuse");
    EXPECT_NE(bare.find("void Node1Colour("), std::string::npos) << bare;
    // A definition has "in float" after the bracket and a call has a value, so searching for
    // "Node1Colour(0.000000" finds calls only.
    EXPECT_EQ(bare.find("Node1Colour(0.000000"), std::string::npos) << "defined, not called\n" << bare;
    EXPECT_EQ(bare.find("Vector"), std::string::npos) << bare;
    EXPECT_NE(bare.find("float4 outDiffuse; // Stub (Not in forced outputs).\n"), std::string::npos) << bare;
}

TEST_F(ShaderEmitTest, OrderFollowsDependenciesAndSharedNodesRunOnce)
{
    // shared feeds both a and b; b feeds the output through a; idle feeds nothing.
    qC2dGraph graph;
    graph.SetName("G"_qs);
    qI2dGraphPlug* out = graph.AddOutputPlug<qC2dGraphPlugFloat>("outValue"_qs);
    auto* a = new qCShaderGraphNodeAddFloat;
    auto* b = new qCShaderGraphNodeSubFloat;
    auto* shared = new qCShaderGraphNodeFloatConstant;
    auto* idle = new qCShaderGraphNodeMultiplyFloat;
    // The nodes are added in the reverse of the order they must run in. Calls written in list
    // order would put A first and fail the checks below.
    graph.AddNode(a, "A"_qs);
    graph.AddNode(b, "B"_qs);
    graph.AddNode(shared, "S"_qs);
    graph.AddNode(idle, "Idle"_qs);
    graph.Connect(EmitOut(a, "R"), out);
    graph.Connect(EmitOut(b, "R"), EmitIn(a, "A"));
    graph.Connect(EmitOut(shared, "R"), EmitIn(a, "B"));
    graph.Connect(EmitOut(shared, "R"), EmitIn(b, "A"));
    const std::string text = EmitGenerate(graph);
    const size_t body = text.find("void Node5G(");
    ASSERT_NE(body, std::string::npos) << text;
    // The definitions ahead of the graph's function also contain "Node3S(" and the like. Cutting
    // the text here makes the searches below see calls only.
    const std::string calls = text.substr(body);
    const size_t callS = calls.find("Node3S(");
    const size_t callB = calls.find("Node2B(");
    const size_t callA = calls.find("Node1A(");
    ASSERT_TRUE(callS != std::string::npos && callB != std::string::npos && callA != std::string::npos) << calls;
    EXPECT_LT(callS, callB);
    EXPECT_LT(callB, callA);
    // A and B both use S, yet it runs once and both read the local Node3S_R.
    EXPECT_EQ(calls.find("Node3S(", callS + 1), std::string::npos) << "called once";
    EXPECT_NE(calls.find("Node1A(Node2B_R, Node3S_R, Node1A_R);"), std::string::npos) << calls;
    EXPECT_NE(text.find("void Node4Idle("), std::string::npos) << "defined";
    EXPECT_EQ(calls.find("Node4Idle("), std::string::npos) << "not called";
    EXPECT_NE(text.find("void Node3S(in float A, out float R)\n{\nR = A;}\n"), std::string::npos)
        << "the constant's body has no line break";
}

TEST_F(ShaderEmitTest, AConnectorCycleGivesEmptyTextAndOneError)
{
    qC2dGraph graph;
    qI2dGraphPlug* out = graph.AddOutputPlug<qC2dGraphPlugFloat>("outValue"_qs);
    auto* a = new qCShaderGraphNodeAddFloat;
    auto* b = new qCShaderGraphNodeAddFloat;
    graph.AddNode(a, "A"_qs);
    graph.AddNode(b, "B"_qs);
    graph.Connect(EmitOut(a, "R"), out);
    // b feeds a, and the next connector feeds a back into b. As a also feeds outValue, the loop
    // lies on the path to the output.
    graph.Connect(EmitOut(b, "R"), EmitIn(a, "A"));
    graph.Connect(EmitOut(a, "R"), EmitIn(b, "B"));
    CLogCapture log;
    EXPECT_EQ(GenerateShaderText(graph, "Cycle.pxt"_qs, 0).GetLength(), 0u);
    // Exactly one line: the cycle must be reported once, not once for each node on it.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains({"cycle", "Cycle.pxt"}));
}

TEST_F(ShaderEmitTest, ConnectedInputsOnlyNarrowsTheGraphFunction)
{
    qC2dGraph graph;
    EmitMakeTint(graph);
    // This input has no connector. The fragment below runs from the opening bracket to the closing
    // one, so an inUnused parameter anywhere in the list would break the match.
    graph.AddInputPlug<qC2dGraphPlugFloat>("inUnused"_qs);
    // EmitGenerate has no parameter for this flag, so the context is set up by hand.
    qSGraphEmitContext context(""_qs);
    context.m_uConnectedInputsOnly = 1;
    graph.EmitFunction(&context);
    const std::string text = context.m_sText.CStr();
    EXPECT_NE(text.find("void Node2Tint(in float2 inUVs, Q_PARAM_TEX_DECLARE(inTexture), out float4 outDiffuse)"),
              std::string::npos)
        << text;
}

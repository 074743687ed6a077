/*
 * Checks the shader graph's library nodes: the plugs each one creates, the shader text it writes,
 * how it is copied and how it is saved and loaded. Nodes are mostly created by class name through
 * the meta registry, then turned into short strings that are compared with a table. Other tests
 * connect nodes in a graph and compare the complete generated function, or save a graph as text
 * and load it into a second one. The registry must be running before a node class is looked up. A
 * disabled test uses the same nodes to write a seed file.
 */
#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/NoteGraphNode.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
class NodeLibraryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// "in"/"out" plug lists as "type name" words and the body the node writes.
std::string LibPlugs(const qI2dGraphNode& node)
{
    // Builds one line such as "in: float A out: float R", so a single comparison covers the type,
    // name and order of the plugs.
    std::string out;
    // The lists are walked by address, and the address also tells inputs from outputs below. That
    // works because the getters return references to the node's own lists.
    for (const qI2dGraphNode::Plugs* list : {&node.GetInputs(), &node.GetOutputs()})
    {
        out += list == &node.GetInputs() ? "in:" : " out:";
        for (const qI2dGraphPlug* plug : *list)
            out += std::string(" ") + plug->GetTypeName() + " " + plug->m_sName.CStr();
    }
    return out;
}

// Starts with a fresh context, so the result holds this node's body and nothing from a node
// emitted earlier.
std::string LibBody(qI2dGraphNode& node)
{
    qSGraphEmitContext context(""_qs);
    node.EmitBody(&context);
    return context.m_sText.CStr();
}
} // namespace

TEST_F(NodeLibraryTest, EveryNodeMakesItsPlugsAndBody)
{
    // The plug order in a row matters beyond the text, since other code here picks plugs by index,
    // such as GetInputs()[0] for A.
    struct
    {
        const char* m_pClass;
        const char* m_pPlugs;
        // Compared character by character, including line ends: the constant's body has no
        // newline, while the other non-empty bodies end with one. The colour product's body is
        // empty because its code is written as a macro instead, as the test with two of them
        // shows.
        const char* m_pBody;
    } cases[] = {
        {"qCShaderGraphNodeFloatConstant", "in: float A out: float R", "R = A;"},
        {"qCShaderGraphNodeFloatClamp", "in: float A float inMin float inMax out: float R",
         "R = clamp(A, inMin, inMax);\n"},
        {"qCShaderGraphNodeFloatZBuff", "in: float A out: float R",
         "R = (-2*5000*0.1 / (A * (5000-0.1) - (5000+0.1)));\n"},
        {"qCShaderGraphNodeSinFloat", "in: float A float inFreq float inMin float inMax out: float R",
         "R = inMin + (inMax-inMin) * sin(A * inFreq);\n"},
        {"qCShaderGraphNodeIfFloatLower", "in: float A float inTestVal float inIfLower float inIfUpper out: float R",
         "R = (A < inTestVal) ? inIfLower : inIfUpper;\n"},
        {"qCShaderGraphNodeAddFloat", "in: float A float B out: float R", "R = A + B;\n"},
        {"qCShaderGraphNodeSubFloat", "in: float A float B out: float R", "R = A - B;\n"},
        {"qCShaderGraphNodeMultiplyFloat", "in: float A float B out: float R", "R = A * B;\n"},
        {"qCShaderGraphNodeZoomFloat2", "in: float2 A float factor float2 center out: float2 R",
         "R = float2(center.x + (A.x-center.x) * factor, center.y + (A.y-center.y) * factor);\n"},
        {"qCShaderGraphNodeRotateFloat2", "in: float2 A float angle float2 center out: float2 R",
         "R = float2(center.x + cos(angle) * (A.x-center.x) - sin(angle) * (A.y-center.y) , center.y + sin(angle) * "
         "(A.x-center.x) + cos(angle) * (A.y-center.y));\n"},
        {"qCShaderGraphNodeAddFloat2", "in: float2 A float2 B out: float2 R", "R = A + B;\n"},
        {"qCShaderGraphNodeMultiplyFloat2", "in: float2 A float2 B out: float2 R", "R = A * B;\n"},
        {"qCShaderGraphNodeContrast", "in: float4 A float inPower out: float4 R", "R = pow(A, inPower);\n"},
        {"qCShaderGraphNodeBlackWhite", "in: float4 A float inBias out: float4 R",
         "R = length(A.xyz)>(inBias) ? float4(1,1,1,1) : float4(0,0,0,1);\n"},
        {"qCShaderGraphNodeMixColor", "in: float4 A float4 B float amount out: float4 R",
         "R = lerp(A, B, amount);\n"},
        {"qCShaderGraphNodeAddColor", "in: float4 A float4 B float amount out: float4 R", "R = A + B * amount;\n"},
        {"qCShaderGraphNodeXY_Float2", "in: float X float Y out: float2 Out", "Out = float2(X, Y);\n"},
        {"qCShaderGraphNodeFloat2_XY", "in: float2 In out: float X float Y", "X = In.x;\nY = In.y;\n"},
        {"qCShaderGraphNodeXYZ_Float3", "in: float X float Y float Z out: float3 Out", "Out = float3(X, Y, Z);\n"},
        {"qCShaderGraphNodeFloat3_XYZ", "in: float3 In out: float X float Y float Z",
         "X = In.x;\nY = In.y;\nZ = In.z;\n"},
        {"qCShaderGraphNodeRGBA_Color", "in: float R float G float B float A out: float4 Clr",
         "Clr = float4(R, G, B, A);\n"},
        {"qCShaderGraphNodeColor_RGBA", "in: float4 Clr out: float R float G float B float A",
         "R = Clr.x;\nG = Clr.y;\nB = Clr.z;\nA = Clr.w;\n"},
        {"qCShaderGraphNodeSphericalUv", "in: float3 WorldPos float3 WorldNormal out: float2 R",
         "float3 u = normalize(viewPos - WorldPos.xyz);float3 n = normalize( WorldNormal );\nfloat3 r = reflect( u, n "
         ");float m = 2.0 * sqrt( r.x*r.x + r.y*r.y + (r.z+1.0)*(r.z+1.0) );\nR.x = r.x/m + 0.5;\nR.y = r.y/m + "
         "0.5;\n"},
        {"qCShaderGraphNodeTexPixel", "in: sampler2D inTexture float2 inUVs out: float4 outClr",
         "outClr = tex2D(inTexture, inUVs);\n"},
        {"qCShaderGraphNodeZTexPixel", "in: sampler2D inZBuff float2 inUVs float2 inUvOffset out: float outClr",
         "outClr = (-2*5000*0.1 / (tex2D(inZBuff, inUVs + inUvOffset).x * (5000-0.1) - (5000+0.1)));\n"},
        {"qCShaderGraphNodeMultiplyColor", "in: float4 A float4 B out: float4 R", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pClass);
        const qIMetaClass* meta = FindMetaClassByName(c.m_pClass);
        ASSERT_NE(meta, nullptr);
        // The constructor makes the plugs, so a created node is complete without being added to a
        // graph.
        std::unique_ptr<qI2dGraphNode> node(static_cast<qI2dGraphNode*>(meta->CreateInstance()));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(LibPlugs(*node), c.m_pPlugs);
        EXPECT_EQ(LibBody(*node), c.m_pBody);
        // Looking the class up by the node's type id must lead to the same class as the lookup by
        // name.
        EXPECT_EQ(FindMetaClassById(node->GetTypeId()), meta);
        // The meta class copies a node as the base node copies: its fields, none of its plugs.
        node->m_sName = "copied"_qs;
        // Unlike CreateInstance, cloning gives a node with empty plug lists, so a caller cannot
        // index the plugs of a copy straight away.
        std::unique_ptr<qI2dGraphNode> copy(static_cast<qI2dGraphNode*>(meta->CloneInstance(node.get())));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetMetaClass(), meta);
        EXPECT_STREQ(copy->m_sName.CStr(), "copied");
        EXPECT_TRUE(copy->GetInputs().IsEmpty());
        EXPECT_TRUE(copy->GetOutputs().IsEmpty());
        // Each input starts at its class's default.
        for (const qI2dGraphPlug* plug : node->GetInputs())
        {
            qCTString<qChar> code;
            plug->GetDefaultValueCode(code);
            const qCTString<qChar> fresh = [&] {
                // The reference plug is a new instance of the same plug class. A node that gave
                // one of its inputs a starting value of its own would differ from it and fail
                // here.
                std::unique_ptr<qI2dGraphPlug> other(static_cast<qI2dGraphPlug*>(plug->GetMetaClass()->CreateInstance()));
                qCTString<qChar> text;
                other->GetDefaultValueCode(text);
                return text;
            }();
            EXPECT_EQ(code, fresh);
        }
    }
    // The file node "inverse" is copied by its meta class too, file id included.
    qCShaderGraphNodeInverse inverse;
    const qIMetaClass* inverseClass = FindMetaClassByName("qCShaderGraphNodeInverse");
    ASSERT_NE(inverseClass, nullptr);
    // Cloning leaves the source alone, so an object on the stack can serve as the source. The copy
    // is a separate heap object, owned by the pointer.
    std::unique_ptr<qIFile2dGraphNode> copy(static_cast<qIFile2dGraphNode*>(inverseClass->CloneInstance(&inverse)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetFileId().CStr(), "inverse");
}

TEST_F(NodeLibraryTest, RenamingAPlugRenamesItsUsesAndGroupBasesAreAbstract)
{
    qCShaderGraphNodeAddFloat add;
    // The body is built from the current plug names and not from a fixed text, so renaming A
    // changes "R = A + B;" to "R = first + B;".
    add.GetInputs()[0]->UiSetName("first"_qs);
    EXPECT_EQ(LibBody(add), "R = first + B;\n");
    for (const char* group : {"qCShaderGraphNodeFloatOp", "qCShaderGraphNodeFloatOp2", "qCShaderGraphNodeFloat2Op",
                              "qCShaderGraphNodeFloat2Op2", "qCShaderGraphNodeColorOp", "qCShaderGraphNodeColorOp2"})
    {
        // A group base is still registered and can be found by name; only creating an instance of
        // it gives null.
        const qIMetaClass* meta = FindMetaClassByName(group);
        ASSERT_NE(meta, nullptr) << group;
        CLogCapture quiet;
        EXPECT_EQ(meta->CreateInstance(), nullptr) << group;
    }
}

TEST_F(NodeLibraryTest, TwoColourProductsAreTwoMacros)
{
    // Two nodes share the name "Mul" on purpose. The number in front keeps their macros and result
    // variables apart: the nodes become Node1Mul and Node2Mul in the order they were added, and
    // the graph's own function takes the next number, Node3G.
    qC2dGraph graph;
    graph.SetName("G"_qs);
    qI2dGraphPlug* out = graph.AddOutputPlug<qC2dGraphPlugColor>("outClr"_qs);
    auto* first = new qCShaderGraphNodeMultiplyColor;
    auto* second = new qCShaderGraphNodeMultiplyColor;
    graph.AddNode(first, "Mul"_qs);
    graph.AddNode(second, "Mul"_qs);
    // The first product feeds input 0 of the second. The remaining three inputs stay unconnected,
    // so the generated calls pass the colour plug's default, four times 1.000000, in their place.
    graph.Connect(first->GetOutputs()[0], second->GetInputs()[0]);
    graph.Connect(second->GetOutputs()[0], out);
    const qCTString<qChar> text = GenerateShaderText(graph, ""_qs, 0);
    // The macros come before the function that uses them, and inside it each result variable is
    // declared before the call that fills it. Node1Mul has to be called first because Node2Mul
    // reads Node1Mul_R.
    EXPECT_STREQ(text.CStr(), "#define Node1Mul(c1, c2, r) r = c1 * c2;\n\n"
                              "#define Node2Mul(c1, c2, r) r = c1 * c2;\n\n"
                              "void Node3G(out float4 outClr)\n{\n"
                              "float4 Node1Mul_R;\n"
                              "Node1Mul(float4(1.000000, 1.000000, 1.000000, 1.000000), "
                              "float4(1.000000, 1.000000, 1.000000, 1.000000), Node1Mul_R);\n\n"
                              "float4 Node2Mul_R;\n"
                              "Node2Mul(Node1Mul_R, float4(1.000000, 1.000000, 1.000000, 1.000000), Node2Mul_R);\n\n"
                              "outClr = Node2Mul_R;\n}\n");
}

TEST_F(NodeLibraryTest, ANodeShortOfItsPlugsFailsItsLoad)
{
    qCPixelShaderFxGraph graph;
    auto* clamp = new qCShaderGraphNodeFloatClamp;
    graph.AddNode(clamp, "Clamp"_qs);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&graph, text));
    {
        // The untouched graph is loaded first. This shows that the failure further down comes from
        // the missing plug and not from the format or the node class.
        qCPixelShaderFxGraph back;
        ASSERT_TRUE(LoadObjectFromTextString(&back, text));
        ASSERT_EQ(back.GetNodes().GetCount(), 1u);
        EXPECT_EQ(back.GetNodes()[0]->GetInputs().GetCount(), 3u);
    }
    // The same file after the clamp's inMax plug was dropped from its input list.
    std::unique_ptr<qI2dGraphPlug> dropped(clamp->m_vpInputs[2]);
    clamp->m_vpInputs.RemoveAt(2);
    ASSERT_TRUE(SaveObjectToTextString(&graph, text));
    qCPixelShaderFxGraph broken;
    // The capture has to exist before the load so that it sees the message, which names the node's
    // class and the node.
    CLogCapture log;
    // One short node fails the load of the whole graph. The clamp's body needs three inputs, so a
    // node with two could not write its text.
    EXPECT_FALSE(LoadObjectFromTextString(&broken, text));
    EXPECT_TRUE(log.Contains({"qCShaderGraphNodeFloatClamp", "Clamp", "fewer plugs"}));
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: all-nodes.px.ot (every
// library node in a chain, a note and a file node) is written there for the graph-file fuzzer.
TEST_F(NodeLibraryTest, DISABLED_WriteFuzzSeeds)
{
    // Without the variable the test fails at once and no file is written.
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCPixelShaderFxGraph graph;
    graph.SetName("All"_qs);
    // Tracks the plug that the next node will read. It starts as the graph's own input and moves
    // to output 0 of each node in turn, so the nodes form one unbroken chain.
    qI2dGraphPlug* previous = graph.AddInputPlug<qC2dGraphPlugFloat>("inValue"_qs);
    const qIMetaClass* base = qI2dShaderGraphNode::GetStaticMetaClass();
    for (const char* name :
         {"qCShaderGraphNodeFloatConstant", "qCShaderGraphNodeFloatClamp", "qCShaderGraphNodeFloatZBuff",
          "qCShaderGraphNodeSinFloat", "qCShaderGraphNodeIfFloatLower", "qCShaderGraphNodeAddFloat",
          "qCShaderGraphNodeSubFloat", "qCShaderGraphNodeMultiplyFloat", "qCShaderGraphNodeZoomFloat2",
          "qCShaderGraphNodeRotateFloat2", "qCShaderGraphNodeAddFloat2", "qCShaderGraphNodeMultiplyFloat2",
          "qCShaderGraphNodeContrast", "qCShaderGraphNodeBlackWhite", "qCShaderGraphNodeMixColor",
          "qCShaderGraphNodeAddColor", "qCShaderGraphNodeMultiplyColor", "qCShaderGraphNodeXY_Float2",
          "qCShaderGraphNodeFloat2_XY", "qCShaderGraphNodeXYZ_Float3", "qCShaderGraphNodeFloat3_XYZ",
          "qCShaderGraphNodeRGBA_Color", "qCShaderGraphNodeColor_RGBA", "qCShaderGraphNodeSphericalUv",
          "qCShaderGraphNodeTexPixel", "qCShaderGraphNodeZTexPixel"})
    {
        const qIMetaClass* meta = FindMetaClassByName(name);
        // The kind is checked before the unchecked cast below, so a wrong or unregistered name
        // stops the test with that name in the message.
        ASSERT_TRUE(meta && meta->IsKindOf(base)) << name;
        auto* node = static_cast<qI2dGraphNode*>(meta->CreateInstance());
        graph.AddNode(node, qCTStringRef<qChar>(name + 18));
        // Each node reads the previous one's first output (types need not match).
        graph.Connect(previous, node->GetInputs()[0]);
        previous = node->GetOutputs()[0];
    }
    // Joins the end of the chain to a graph output, so the graph's result depends on all the
    // chained nodes.
    graph.Connect(previous, graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs));
    // The note and the file node are added without connections; they are there for their saved
    // form.
    graph.AddNode(new qCNoteGraphNode, "Note"_qs);
    auto* file = new qCFile2dGraphNode;
    file->_SetStoredFileId("Test\\Tint"_qs);
    graph.AddNode(file);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&graph, text));
    // Binary mode keeps line ends exactly as the serialiser wrote them on every platform.
    FILE* out = std::fopen((std::string(dir) + "/all-nodes.px.ot").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Writes the text by its length, without a terminating zero.
    std::fwrite(text.CStr(), 1, text.GetLength(), out);
    std::fclose(out);
}

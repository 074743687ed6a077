// Graph and node files in the archives "ShaderBlocks", "ShaderNodes" and the templates of "shaders".
#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/PixelShaderFxGraph.h"
#include "render/shadergraph/ShaderEmit.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>
#include <string>

namespace
{
// The result serves both as the content of files on disk and as input for
// LoadObjectFromTextString. Some tests edit it by exact fragments that hold object and class
// numbers, so a change to what is saved, or in which order, needs those fragments changed too.
std::string FileSaveGraph(qC2dGraph& graph)
{
    qCMemoryTextStream stream;
    qCTextSaver saver;
    // The function returns a value, so the fatal ASSERT macros cannot be used in it. A failed save
    // is recorded and the text gathered so far is still returned.
    EXPECT_TRUE(saver.Open(stream) && saver.SerializeRoot(&graph, "ShaderGraph"));
    return std::string(stream.m_sText.CStr(), stream.m_sText.GetLength());
}

qI2dGraphPlug* FileIn(qI2dGraphNode* node, const char* name)
{
    return node->FindInputPlug(qCTStringRef<qChar>(name));
}

qI2dGraphPlug* FileOut(qI2dGraphNode* node, const char* name)
{
    return node->FindOutputPlug(qCTStringRef<qChar>(name));
}

// The order of the steps matters beyond this function. Tests below find objects in the saved text
// by number, such as &6 for the node, and count on the connector from outClr being the third one,
// Vector[2].
std::string FileTint()
{
    qCPixelShaderFxGraph graph;
    graph.SetName("Tint"_qs);
    qI2dGraphPlug* uvs = graph.AddInputPlug<qC2dGraphPlugFloat2>("inUVs"_qs);
    qI2dGraphPlug* texture = graph.AddInputPlug<qCShaderGraphPlugTexture>("inTexture"_qs);
    qI2dGraphPlug* diffuse = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    // Read back by the file node test, which expects a node using this graph to show the same
    // link.
    graph.SetDocLink("Docs/Tint"_qs);
    auto* node = new qCShaderGraphNodeTexPixel;
    graph.AddNode(node, "Tex Pixel"_qs);
    graph.Connect(texture, FileIn(node, "inTexture"));
    graph.Connect(uvs, FileIn(node, "inUVs"));
    graph.Connect(FileOut(node, "outClr"), diffuse);
    return FileSaveGraph(graph);
}

// A block holding one file node of the given identifier.
std::string FileBlockOf(const char* fileId)
{
    qCPixelShaderFxGraph graph;
    graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    auto* node = new qCFile2dGraphNode;
    // The identifier is set on a default-made node, so the block can name a file that is not
    // written yet, as Ping names Pong, or itself, as Self does.
    node->_SetStoredFileId(qCTStringRef<qChar>(fileId));
    graph.AddNode(node, qCTStringRef<qChar>(fileId));
    return FileSaveGraph(graph);
}

// Writes a full set of graph, block and node files for each test and then builds the resource
// database over them. Tests reach the files by identifier, such as "Test\\Tint", through
// ResolveGraphFile or a qCFile2dGraphNode.
class ShaderGraphFilesTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/ShaderBlocks/Test/Tint.px.ot", FileTint());
        // "Both" exists as a block, a graph and a node file, so resolving it shows which kind
        // wins.
        Write("Root/ShaderBlocks/Both.sb.ot", FileBlockOf("Other"));
        Write("Root/ShaderBlocks/Both.px.ot", FileTint());
        Write("Root/ShaderNodes/Both.shnode", "outColor = 1;\n");
        Write("Root/ShaderNodes/Blend(2).shnode", "outColor = 1;\n");
        Write("Root/ShaderNodes/Test/Lighting+Fog.shnode", "outColor = 1;\n");
        // Each header line tests one rule. The first IN line and the OUT line for outColor are
        // plain declarations, and "in FLOAT" shows that case does not matter. vec9 is no known
        // type and SIDEWAYS no direction, so those lines give no plug. 9lives and %s%n are odd
        // names that are kept as written.
        Write("Root/ShaderNodes/Test/Bias.shnode", "// COMMENT Adds a bias.\n"
                                                   "// DOC_LINK Docs/Bias\n"
                                                   "// IN float inValue\n"
                                                   "// in FLOAT inBias\n"
                                                   "// OUT float4 outColor\n"
                                                   "// OUT vec9 outBad\n"
                                                   "// SIDEWAYS float inNo\n"
                                                   "// IN float 9lives\n"
                                                   "// IN float %s%n\n"
                                                   "outColor = float4({inValue} + inBias);\n"
                                                   "\n"
                                                   "// a comment inside the body\n"
                                                   "outColor.w = {inValue};\n");
        // The body starts on the first line, so the IN line after it must not declare a plug.
        Write("Root/ShaderNodes/BodyFirst.shnode", "x = 1;\n// IN float inValue\n");
        Write("Root/ShaderNodes/inverse.shnode", "// IN float4 inColor\n// OUT float4 outColor\n"
                                                 "outColor = float4(1.0 - {inColor}.xyz, {inColor}.w);\n");
        // Blocks including themselves, each other, or a chain of 20.
        Write("Root/ShaderBlocks/Self.sb.ot", FileBlockOf("Self"));
        Write("Root/ShaderBlocks/Ping.sb.ot", FileBlockOf("Pong"));
        Write("Root/ShaderBlocks/Pong.sb.ot", FileBlockOf("Ping"));
        // Deep0 to Deep19 each name the next one. Deep19 names a Deep20 that is not written, but
        // loading stops at the nesting limit long before that.
        for (int i = 0; i < 20; ++i)
            Write("Root/ShaderBlocks/Deep" + std::to_string(i) + ".sb.ot",
                  FileBlockOf(("Deep" + std::to_string(i + 1)).c_str()));
        // Must come after the last Write, as the database is built from what the folders hold at
        // this point. A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(BuildDatabaseFromFolders());
    }
};
} // namespace

TEST_F(ShaderGraphFilesTest, IdentifiersResolveBlocksBeforeGraphsBeforeNodes)
{
    // Identifiers use backslashes between folders. The rows with an empty tail cover a missing
    // file, "." and ".." parts, a leading slash of either kind and a stray %s.
    struct
    {
        const char* m_pId;
        const char* m_pTail; // empty: not found
    } cases[] = {
        {"Both", "ShaderBlocks\\Both.sb.ot"},
        {"Test\\Tint", "ShaderBlocks\\Test\\Tint.px.ot"},
        {"Test\\Bias", "ShaderNodes\\Test\\Bias.shnode"},
        {"Missing", ""},
        {"..\\ShaderNodes\\Both", ""},
        {"Test\\.\\Tint", ""},
        {"\\Test\\Tint", ""},
        {"Test/..\\..\\Both", ""},
        {"/Test\\Tint", ""},
        {"Test\\Tint%s", ""},
        {"Blend(2)", "ShaderNodes\\Blend(2).shnode"}, // any characters a file name can hold
        {"Test\\Lighting+Fog", "ShaderNodes\\Test\\Lighting+Fog.shnode"},
    };
    CLogCapture log;
    for (const auto& c : cases)
    {
        const std::string path = ResolveGraphFile(qCTStringRef<qChar>(c.m_pId)).CStr();
        const std::string tail = c.m_pTail;
        // Only the end of the path is compared, since the part before it depends on where the test
        // folder lies. The size check comes first because path.size() - tail.size() is unsigned
        // and would wrap for a shorter path.
        EXPECT_TRUE(tail.empty() ? path.empty() : path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
            << c.m_pId << " -> " << path;
    }
    EXPECT_TRUE(log.Contains({"\"Missing\"", "not found"}));
    const size_t lines = log.Lines().size();
    // Asked for a second time, the same missing identifier must add no line to the log.
    ResolveGraphFile("Missing"_qs);
    EXPECT_EQ(log.Lines().size(), lines) << "reported once";
}

TEST_F(ShaderGraphFilesTest, NodeFilesGiveHeaderPlugsAndBody)
{
    qCFile2dGraphNode node("Test\\Bias"_qs);
    EXPECT_STREQ(node.GetName().CStr(), "Test\\Bias");
    EXPECT_FALSE(node.IsGraphFile());
    EXPECT_STREQ(node.m_sHeader.CStr(), "Adds a bias.");
    EXPECT_STREQ(node.GetDocLink().CStr(), "Docs/Bias");
    // Bad directions and types skip their lines; any three words declare a plug, as the file says.
    ASSERT_EQ(node.GetInputs().GetCount(), 4u);
    // Plugs keep the order of their lines in the file: inValue, inBias, 9lives, %s%n.
    EXPECT_STREQ(node.GetInputs()[1]->m_sName.CStr(), "inBias");
    // The file says FLOAT. The plug reports the type in its usual lower case.
    EXPECT_STREQ(node.GetInputs()[1]->GetTypeName(), "float");
    EXPECT_STREQ(node.GetInputs()[2]->m_sName.CStr(), "9lives");
    EXPECT_STREQ(node.GetInputs()[3]->m_sName.CStr(), "%s%n");
    // outBad is missing because of its type vec9, so outColor is the only output.
    ASSERT_EQ(node.GetOutputs().GetCount(), 1u);
    EXPECT_STREQ(node.GetOutputs()[0]->GetTypeName(), "float4");
    qSGraphEmitContext context(""_qs);
    node.EmitBody(&context);
    // The body comes out with a tab before each line and the braces around plug names removed. The
    // blank line and the comment line between the two statements are dropped.
    EXPECT_STREQ(context.m_sText.CStr(), "\toutColor = float4(inValue + inBias);\n\toutColor.w = inValue;\n");
    EXPECT_EQ(qCFile2dGraphNode("BodyFirst"_qs).GetInputs().GetCount(), 0u) << "a body line ends the header";
}

TEST_F(ShaderGraphFilesTest, GraphFileNodesTakeTheGraphsPlugsAndEmitItsNodesFirst)
{
    qC2dGraph graph;
    graph.SetName("Main"_qs);
    auto* node = new qCFile2dGraphNode("Test\\Tint"_qs);
    // Added without a name, the node keeps its identifier as name. "Test\\Tint" loses the
    // backslash in the function name and becomes Node3TestTint.
    graph.AddNode(node);
    EXPECT_TRUE(node->IsGraphFile());
    EXPECT_EQ(node->GetColor(), qCColor(0.9f, 0.9f, 1.0f, 1.0f));
    EXPECT_STREQ(node->GetDocLink().CStr(), "Docs/Tint");
    ASSERT_EQ(node->GetInputs().GetCount(), 2u);
    // The plugs belong to the file node itself, not to the graph loaded from the file, so the
    // outer graph can connect to them.
    EXPECT_EQ(node->GetInputs()[0]->m_pOwner, node);
    qI2dGraphPlug* out = graph.AddOutputPlug<qC2dGraphPlugColor>("outDiffuse"_qs);
    graph.Connect(FileOut(node, "outDiffuse"), out);
    // Two file nodes of one graph file: each its own sub-graph and names.
    auto* twin = new qCFile2dGraphNode("Test\\Tint"_qs);
    // The twin is given a name of its own and no connectors, so it is looked for only by its
    // definition.
    graph.AddNode(twin, "Twin"_qs);
    // Sub-graph definitions come first, directly one after another.
    const std::string text = GenerateShaderText(graph, ""_qs, 0).CStr();
    // Numbers run on through sub-graphs. The Tex Pixel nodes inside the two files take 1 and 2,
    // then the file nodes take 3 and 4.
    EXPECT_EQ(text.find("void Node1TexPixel("), 0u) << text;
    EXPECT_NE(text.find("}\nvoid Node2TexPixel("), std::string::npos) << text;
    EXPECT_NE(text.find("void Node3TestTint(in float2 inUVs, Q_PARAM_TEX_DECLARE(inTexture), out float4 outDiffuse)\n{\n"
                        "float4 Node1TexPixel_outClr;\n"
                        "Node1TexPixel(Q_PARAM_TEX(inTexture), inUVs, Node1TexPixel_outClr);\n\n"
                        "outDiffuse = Node1TexPixel_outClr;\n}\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("void Node4Twin("), std::string::npos) << text;
    // The twin's function must call its own Tex Pixel, number 2. A call to Node1TexPixel here
    // would mean the two file nodes share one sub-graph.
    EXPECT_NE(text.find("Node2TexPixel(Q_PARAM_TEX(inTexture), inUVs, Node2TexPixel_outClr);"), std::string::npos)
        << text;

    qCTVector<qCResourceRef> dependencies;
    graph.CollectDependencies(dependencies);
    // Two nodes name the same file, yet it is listed once.
    ASSERT_EQ(dependencies.GetCount(), 1u) << "listed once";
    qCTString<qChar> shown;
    dependencies[0].GetDisplayText(shown);
    EXPECT_NE(std::string(shown.CStr()).find("Tint.px.ot"), std::string::npos) << shown.CStr();

    // The meta class copies a file node as its copy constructor does: identifier, path and kind,
    // none of the plugs.
    const qIMetaClass* meta = FindMetaClassByName("qCFile2dGraphNode");
    ASSERT_NE(meta, nullptr);
    // The clone is not added to a graph, so the test has to free it.
    std::unique_ptr<qCFile2dGraphNode> copy(static_cast<qCFile2dGraphNode*>(meta->CloneInstance(node)));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetFileId().CStr(), "Test\\Tint");
    EXPECT_STREQ(copy->GetPath().CStr(), node->GetPath().CStr());
    EXPECT_TRUE(copy->IsGraphFile());
    // The colour of a graph file node shows that the kind was copied and not only the identifier.
    EXPECT_EQ(copy->GetColor(), qCColor(0.9f, 0.9f, 1.0f, 1.0f));
    EXPECT_TRUE(copy->GetInputs().IsEmpty());
    EXPECT_EQ(node->GetInputs().GetCount(), 2u);
}

TEST_F(ShaderGraphFilesTest, LoadingReconcilesPlugsWithTheFile)
{
    // A stored node of an older Bias with inOld, and without inBias.
    qCPixelShaderFxGraph graph;
    auto* node = new qCFile2dGraphNode;
    node->_SetStoredFileId("Test\\Bias"_qs);
    graph.AddNode(node);
    // The stored default differs from zero, so the check after loading can tell a kept value from
    // a fresh plug's.
    node->AddInputPlug<qC2dGraphPlugFloat>("inValue"_qs)->m_tDefaultValue = 2.0f;
    // Bias.shnode has no inOld, so loading has to mark this plug as obsolete. It is marked and not
    // removed because a connector may still lead to it, as the one from inFeed does.
    qI2dGraphPlug* old = node->AddInputPlug<qC2dGraphPlugFloat>("inOld"_qs);
    node->AddOutputPlug<qC2dGraphPlugColor>("outColor"_qs);
    qI2dGraphPlug* feed = graph.AddInputPlug<qC2dGraphPlugFloat>("inFeed"_qs);
    graph.Connect(feed, old);
    // Read, saved and read again: the suffix is added once.
    std::string text = FileSaveGraph(graph);
    // The second round loads what the first one saved. By then the plug is stored as
    // inOld_OBSOLETE_, which the file does not know either, and it must not get the suffix again.
    for (int round = 0; round < 2; ++round)
    {
        qCPixelShaderFxGraph back;
        ASSERT_TRUE(LoadObjectFromTextString(&back, qCTString<qChar>(text.c_str())));
        auto* loaded = static_cast<qCFile2dGraphNode*>(back.GetNodes()[0]);
        // Two stored inputs plus the three that only the file has make five. In the second round
        // all five are stored, so nothing is added and the count stays.
        ASSERT_EQ(loaded->GetInputs().GetCount(), 5u) << "the file's inBias, 9lives and %s%n added";
        EXPECT_STREQ(loaded->GetInputs()[0]->m_sName.CStr(), "inValue");
        EXPECT_EQ(static_cast<qC2dGraphPlugFloat*>(loaded->GetInputs()[0])->m_tDefaultValue, 2.0f);
        EXPECT_STREQ(loaded->GetInputs()[1]->m_sName.CStr(), "inOld_OBSOLETE_");
        // Stored plugs keep their places and the new ones follow in file order, so inBias is at 2
        // although the file lists it second.
        EXPECT_STREQ(loaded->GetInputs()[2]->m_sName.CStr(), "inBias");
        EXPECT_STREQ(loaded->GetInputs()[4]->m_sName.CStr(), "%s%n");
        EXPECT_EQ(back.FindSourcePlug(loaded->GetInputs()[1]), back.GetInputs()[0]) << "the connection survives";
        // The node built above was given no link, so this one comes from the file.
        EXPECT_STREQ(loaded->GetDocLink().CStr(), "Docs/Bias");
        text = FileSaveGraph(back);
    }
}

TEST_F(ShaderGraphFilesTest, ASelfIncludingBlockGivesAnEmptySubGraphAndOneError)
{
    // Self names itself directly, while Ping comes back to itself by way of Pong. In both cases
    // the error names the file that was about to be loaded a second time, which is the one the
    // loop started with.
    for (const char* id : {"Self", "Ping"})
    {
        SCOPED_TRACE(id);
        // Created before the file node, so that an error logged while the node is built counts
        // too.
        CLogCapture log;
        qC2dGraph graph;
        graph.SetName("Main"_qs);
        graph.AddNode(new qCFile2dGraphNode(qCTStringRef<qChar>(id)));
        const std::string text = GenerateShaderText(graph, ""_qs, 0).CStr();
        // Unlike a cycle of connectors, which empties the whole text, a block that includes itself
        // only leaves its sub-graph empty. The functions around it are still written.
        EXPECT_NE(text.find("void Node"), std::string::npos) << text;
        // Fatal on purpose, as the next line reads the first log entry.
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].m_sText;
        EXPECT_NE(line.find(std::string(id) + ".sb.ot, reached from"), std::string::npos) << line;
        EXPECT_NE(line.find("already being loaded"), std::string::npos) << line;
    }
}

TEST_F(ShaderGraphFilesTest, NestingPastSixteenFilesStops)
{
    CLogCapture log;
    qC2dGraph graph;
    graph.AddNode(new qCFile2dGraphNode("Deep0"_qs));
    // Only the log matters here, so the text is not looked at.
    GenerateShaderText(graph, ""_qs, 0);
    // Deep0 to Deep15 are the sixteen files allowed. Deep16 would be the seventeenth, and the
    // message names it together with Deep15, the file that asked for it.
    EXPECT_TRUE(log.Contains({"Deep16.sb.ot", "Deep15.sb.ot", "16 deep"}));
}

TEST_F(ShaderGraphFilesTest, TheInverseNodeComesFromItsNodeFile)
{
    const qIMetaClass* meta = FindMetaClassByName("qCShaderGraphNodeInverse");
    ASSERT_NE(meta, nullptr);
    // The node is used without a graph, so it is freed here.
    std::unique_ptr<qI2dGraphNode> node(static_cast<qI2dGraphNode*>(meta->CreateInstance()));
    ASSERT_NE(node, nullptr);
    // The node is called "inverse" after its file, not after the class it was created from.
    EXPECT_STREQ(node->GetName().CStr(), "inverse");
    ASSERT_EQ(node->GetInputs().GetCount(), 1u);
    ASSERT_EQ(node->GetOutputs().GetCount(), 1u);
    EXPECT_STREQ(node->GetInputs()[0]->GetTypeName(), "float4");
    qSGraphEmitContext context(""_qs);
    node->EmitFunction(&context);
    // Emitted alone, the node still gets a complete function with number 1: parameters from the IN
    // and OUT lines, then the tabbed body with the braces gone.
    EXPECT_STREQ(context.m_sText.CStr(), "void Node1inverse(in float4 inColor, out float4 outColor)\n{\n"
                                         "\toutColor = float4(1.0 - inColor.xyz, inColor.w);\n}\n");
}

// The text with its first from replaced by to (the test fails when from is not there).
std::string ReplaceFirstInGraphText(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // When the fragment is not found, the text is returned unchanged. Calling replace with npos
    // would throw std::out_of_range and hide which fragment was missing.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A node that the graph does not list, named only by the stored owner of one of the graph's own
// plugs (the listing graph is the plug's owner once loaded): the load frees it, whether the file is
// taken or refused. LeakSanitizer tells.
TEST_F(ShaderGraphFilesTest, ANodeNamedOnlyByAPlugsStoredOwnerIsFreed)
{
    // The graph lists no node, and its outDiffuse plug was stored with the node as its owner.
    std::string refused = ReplaceFirstInGraphText(FileTint(), "u|Vector.Length=1\nVector[0]=&6\n", "u|Vector.Length=0\n");
    // The owner of outDiffuse was MAIN, the graph itself, and is now object 6, the node. With the
    // node list emptied above, this reference is the only one left that names the node as an
    // owner.
    refused = ReplaceFirstInGraphText(refused, "s|(null)=outDiffuse\n(null)=MAIN", "s|(null)=outDiffuse\n(null)=&6");
    // Without the connectors to the node's plugs the file is taken.
    const size_t connectors = refused.find("u|Vector.Length=3\nVector[0]=C3");
    // With npos, substr would return the whole text, and the cut below would not be made.
    ASSERT_NE(connectors, std::string::npos);
    const std::string taken = refused.substr(0, connectors) + "u|Vector.Length=0\nu|=4\nu|Vector.Length=0\n}\n";
    // The refused text still has its three connectors, each of which touches a plug of the node
    // that is no longer listed.
    for (const auto& [text, loads] : {std::pair<std::string, bool>{refused, false}, {taken, true}})
    {
        CLogCapture log;
        {
            qCPixelShaderFxGraph graph;
            EXPECT_EQ(LoadObjectFromTextString(&graph, qCTString<qChar>(text.c_str())), loads) << log.Text();
            // The node must not find its way into the list, whether the load succeeds or not.
            EXPECT_TRUE(graph.GetNodes().IsEmpty());
            ASSERT_EQ(graph.GetOutputs().GetCount(), 1u);
            // The owner stored in the file was the node. After loading it is the graph that lists
            // the plug.
            EXPECT_EQ(graph.GetOutputs()[0]->m_pOwner, &graph);
        }
#if defined(__SANITIZE_ADDRESS__)
        // The graph went out of scope at the brace above. While it was alive, whatever it still
        // pointed to would count as reachable and not as a leak. The recoverable check returns
        // non-zero when it finds leaks and lets the program go on, so both texts are tested.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the node and its plugs leaked";
#endif
    }
}

// A plug that no node lists, named by a connector alone (a connector does not own what it names):
// the load frees it, whether the file is taken or refused after the connectors. LeakSanitizer tells.
TEST_F(ShaderGraphFilesTest, APlugNamedOnlyByAConnectorIsFreed)
{
    // An eighth object, a colour plug, in place of the node's outClr as the third connector's source.
    std::string taken = ReplaceFirstInGraphText(FileTint(), "*Objects=7\n", "*Objects=8\n");
    // Declares the extra object, number 7, right after the last existing one. Its content is
    // inserted below, ahead of the root object.
    taken = ReplaceFirstInGraphText(taken, "*SingleObject6=C6\n", "*SingleObject6=C6\n*SingleObject7=C0\n");
    taken.insert(taken.find("ShaderGraph=C5"),
                 "SingleObject7=C0\n{\nu|(null)=1\ns|(null)=outLoose\n(null)=&6\ns|(null)=\nf|=1\nf|=1\nf|=1\nf|=1\n}\n");
    // The third connector now starts at &7 instead of &1. Object 7 names the node as its owner,
    // but the node does not list it among its plugs.
    taken = ReplaceFirstInGraphText(taken, "Vector[2]=C3\n{\n(null)=&1\n", "Vector[2]=C3\n{\n(null)=&7\n");
    // The same, cut after the connectors.
    const std::string refused = taken.substr(0, taken.rfind("u|Vector.Length=0\n}")) + "u|Vector.Length=\n}\n";
    for (const auto& [text, loads] : {std::pair<std::string, bool>{taken, true}, {refused, false}})
    {
        CLogCapture log;
        {
            qCPixelShaderFxGraph graph;
            EXPECT_EQ(LoadObjectFromTextString(&graph, qCTString<qChar>(text.c_str())), loads) << log.Text();
            // Expected for both texts: the connector is dropped before the point where the second
            // one is cut, so the refused load has been through this step as well.
            EXPECT_TRUE(log.Contains({"graph \"Tint\": 1 connectors dropped"}, qSLogLevel::Error)) << log.Text();
            if (loads)
            {
                // Three connectors were stored and one was dropped.
                EXPECT_EQ(graph.GetConnectors().GetCount(), 2u);
            }
        }
#if defined(__SANITIZE_ADDRESS__)
        // Checked after the graph is gone, for each text in turn.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the plug only a connector named leaked";
#endif
    }
}

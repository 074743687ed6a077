// What the shader graphs add to the node graph model: the plugs' editor accessors, the checks a
// loaded graph must pass, and what the meta copies of graphs hold.
#include "render/shadergraph/FileGraphNode.h"
#include "render/shadergraph/GraphPlugs.h"
#include "render/shadergraph/NodeLibrary.h"
#include "render/shadergraph/NoteGraphNode.h"
#include "render/shadergraph/PixelShaderFxGraph.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
class GraphModelTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, since the tests look up classes by name and
    // clone through them, which needs the meta system started.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(GraphModelTest, PlugNamesTakeOnlyLettersDigitsAndUnderscores)
{
    // A refused name leaves the old one in place, so "in value" ends as "old", while the empty
    // name is accepted. The last letter of the accented case is two UTF-8 bytes, and neither is an
    // ASCII letter.
    struct
    {
        const char* m_pName;
        const char* m_pAfter;
    } cases[] = {
        {"inValue_2", "inValue_2"}, {"", ""}, {"in value", "old"}, {"in-value", "old"},
        {"%s", "old"},              {"caf\xC3\xA9", "old"},       {"_", "_"},
    };
    for (const auto& c : cases)
    {
        qC2dGraphPlugFloat plug;
        // Written to the field directly, so the starting name does not depend on the setter under
        // test.
        plug.m_sName = "old"_qs;
        plug.UiSetName(qCTString<qChar>(c.m_pName));
        EXPECT_STREQ(plug.UiGetName().CStr(), c.m_pAfter) << c.m_pName;
    }
    qCShaderGraphPlugCubeMapTexture cube;
    EXPECT_STREQ(cube.UiGetTypeName().CStr(), "samplerCube");
    const auto* meta = static_cast<const qCMetaClass*>(qI2dGraphPlug::GetStaticMetaClass());
    // Properties are registered as getter/setter pairs; the type name has a getter alone and
    // cannot be edited.
    for (const char* name : {"UiGetName/UiSetName", "UiGetComment/UiSetComment", "UiGetTypeName"})
        EXPECT_NE(meta->FindMemberByName(EMetaMemberList::Properties, qCTStringRef<qChar>(name), false), nullptr) << name;
}

TEST_F(GraphModelTest, AConnectorToAPlugOfAnotherGraphFailsTheLoad)
{
    // A connector of the outer graph runs to a plug of a node inside an inner graph.
    qCPixelShaderFxGraph outer;
    qI2dGraphPlug* out = outer.AddOutputPlug<qC2dGraphPlugFloat>("outValue"_qs);
    auto* inner = new qC2dGraph;
    // The graph takes over the node made with new, so nothing here deletes inner or, one level
    // down, hidden.
    outer.AddNode(inner);
    auto* hidden = new qCShaderGraphNodeAddFloat;
    inner->AddNode(hidden);
    // Connect and the save both accept the crossing connector; it is the load that refuses it.
    outer.Connect(hidden->GetOutputs()[0], out);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&outer, text));
    qCPixelShaderFxGraph back;
    // Has to exist before the load, as it is there to catch the message the load writes.
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromTextString(&back, text));
    EXPECT_TRUE(log.Contains({"connector", "no node of its graph"}));

    // The same text without the connector loads, and into the object whose first load failed, so a
    // failed read must leave the graph fit for another.
    outer.Clear();
    ASSERT_TRUE(SaveObjectToTextString(&outer, text));
    EXPECT_TRUE(LoadObjectFromTextString(&back, text));
}

// Graphs copy through their meta classes as their copy constructors do: the fields, none of the
// nodes, plugs or connectors, so the copy and its source are destroyed each on its own.
TEST_F(GraphModelTest, GraphsCopyTheirFieldsButNoneOfTheirContents)
{
    qCPixelShaderFxGraph pixel;
    // 3 differs from the 4 that a new graph reports, so a copy holding 3 must have taken it from
    // its source.
    pixel.m_uGeneratorVersion = 3;
    *pixel.m_vStoredValues.AppendDefault() = 7u;
    qCPostFxGraph post;
    qCVertexShaderFxGraph vertex;
    auto* inner = new qC2dGraph;
    for (qC2dGraph* graph : {static_cast<qC2dGraph*>(&pixel), static_cast<qC2dGraph*>(&post),
                             static_cast<qC2dGraph*>(&vertex), inner})
    {
        graph->m_uGraphWord = 0x2Au;
        graph->SetName("Copied"_qs);
        qI2dGraphPlug* out = graph->AddOutputPlug<qC2dGraphPlugFloat>("outValue"_qs);
        // The inner graph gets an output but no node or connector; it comes last in the list, and
        // the other three get all three kinds of content.
        if (graph == inner)
            continue;
        auto* add = new qCShaderGraphNodeAddFloat;
        graph->AddNode(add);
        graph->Connect(add->GetOutputs()[0], out);
    }
    // Gives inner an owner graph, so the null owner expected of its copy is a real difference from
    // the source. It also makes pixel's node count two: the add node and inner.
    pixel.AddNode(inner);
    struct
    {
        const char* m_pClass;
        const qC2dGraph* m_pSource;
    } cases[] = {{"qC2dGraph", inner}, {"qCPixelShaderFxGraph", &pixel}, {"qCPostFxGraph", &post},
                 {"qCVertexShaderFxGraph", &vertex}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pClass);
        const qIMetaClass* meta = FindMetaClassByName(c.m_pClass);
        ASSERT_NE(meta, nullptr);
        // The copy is destroyed at the end of each pass while its source lives on. A plug or node
        // shared by the two would be freed twice.
        std::unique_ptr<qC2dGraph> copy(static_cast<qC2dGraph*>(meta->CloneInstance(c.m_pSource)));
        ASSERT_NE(copy, nullptr);
        // The clone must be of the class asked for, not just some qC2dGraph.
        EXPECT_EQ(copy->GetMetaClass(), meta);
        EXPECT_STREQ(copy->m_sName.CStr(), "Copied");
        EXPECT_EQ(copy->m_uGraphWord, 0x2Au);
        EXPECT_TRUE(copy->GetNodes().IsEmpty());
        EXPECT_TRUE(copy->GetConnectors().IsEmpty());
        EXPECT_TRUE(copy->GetInputs().IsEmpty());
        EXPECT_TRUE(copy->GetOutputs().IsEmpty());
        EXPECT_EQ(copy->GetOwnerGraph(), nullptr);
        EXPECT_FALSE(c.m_pSource->GetOutputs().IsEmpty());
    }
    // Copied once more as its own type, to reach the fields that the base class pointer in the
    // loop cannot show.
    std::unique_ptr<qCPixelShaderFxGraph> pixelCopy(static_cast<qCPixelShaderFxGraph*>(
        FindMetaClassByName("qCPixelShaderFxGraph")->CloneInstance(&pixel)));
    EXPECT_EQ(pixelCopy->m_uGeneratorVersion, 3u);
    ASSERT_EQ(pixelCopy->m_vStoredValues.GetCount(), 1u);
    EXPECT_EQ(pixelCopy->m_vStoredValues[0], 7u);
    EXPECT_EQ(pixel.GetNodes().GetCount(), 2u);
}

TEST_F(GraphModelTest, OlderNodesAndPlugsLoadThroughTheirVersionGates)
{
    qCPixelShaderFxGraph graph;
    graph.SetName("G"_qs);
    graph.SetDocLink("Docs/G"_qs);
    graph.AddInputPlug<qC2dGraphPlugColor>("u_Tint"_qs)->m_sComment = "Tint comment"_qs;
    qCTString<qChar> saved;
    ASSERT_TRUE(SaveObjectToTextString(&graph, saved));
    const std::string now = saved.CStr();
    // Each case turns one class back to an older version and removes the line that version did not
    // write. In the first case nothing is removed: a 1.0 node has a string in that place which is
    // read and discarded, so Docs/G goes there and the link stays empty.
    struct
    {
        const char* m_pClass;
        const char* m_pVersion;
        const char* m_pDroppedLine; // the field older files lack
        const char* m_pDocLink;
        const char* m_pComment;
    } cases[] = {
        {"qI2dGraphNode[6046](1.2)", "(1.0)", nullptr, "", "Tint comment"}, // the link reads as the dropped string
        {"qI2dGraphNode[6046](1.2)", "(1.1)", "s|(null)=Docs/G\n", "", "Tint comment"},
        {"qI2dGraphPlug[6045](1.1)", "(1.0)", "s|(null)=Tint comment\n", "Docs/G", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pClass) + " as " + c.m_pVersion);
        std::string text = now;
        const size_t at = text.find(c.m_pClass);
        ASSERT_NE(at, std::string::npos) << text;
        // The class text ends in its version, such as "(1.2)", so stepping back five characters
        // from its end lands on the bracket.
        text.replace(at + std::strlen(c.m_pClass) - 5, 5, c.m_pVersion);
        if (c.m_pDroppedLine)
        {
            const size_t line = text.find(c.m_pDroppedLine);
            ASSERT_NE(line, std::string::npos) << text;
            text.erase(line, std::strlen(c.m_pDroppedLine));
        }
        qCPixelShaderFxGraph back;
        ASSERT_TRUE(LoadObjectFromTextString(&back, qCTString<qChar>(text.c_str()))) << text;
        // The name, the plug count and the other class's field show that reading stays in step
        // with the text after the older part.
        EXPECT_STREQ(back.GetName().CStr(), "G");
        EXPECT_STREQ(back.GetDocLink().CStr(), c.m_pDocLink);
        ASSERT_EQ(back.GetInputs().GetCount(), 1u);
        EXPECT_STREQ(back.GetInputs()[0]->m_sComment.CStr(), c.m_pComment);
    }
}

TEST_F(GraphModelTest, AGraphReadBeforeItsNodesKeepsItsConnectors)
{
    // In an object list the graph's body comes before its nodes': their plugs are unread while
    // the graph's connectors are.
    qCPixelShaderFxGraph graph;
    auto* a = new qCShaderGraphNodeAddFloat;
    auto* b = new qCShaderGraphNodeAddFloat;
    graph.AddNode(a);
    graph.AddNode(b);
    // Input 1 rather than 0, so a connector that fell back to the first input would be noticed
    // below.
    graph.Connect(a->GetOutputs()[0], b->GetInputs()[1]);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveSingleObjectToTextString(&graph, text));
    qISerializable* loaded = nullptr;
    // The load makes the object itself and hands it over through the reference; the delete at the
    // end frees it along with its nodes.
    ASSERT_TRUE(LoadSingleObjectFromTextString(text, loaded));
    auto* back = dynamic_cast<qCPixelShaderFxGraph*>(loaded);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetConnectors().GetCount(), 1u);
    // Compares addresses: the connector must point at the very plugs that the loaded nodes list,
    // not at others like them.
    EXPECT_EQ(back->GetConnectors()[0].m_pSource, back->GetNodes()[0]->GetOutputs()[0]);
    EXPECT_EQ(back->GetConnectors()[0].m_pDestination, back->GetNodes()[1]->GetInputs()[1]);
    delete loaded;
}

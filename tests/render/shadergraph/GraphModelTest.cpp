// What the shader graphs add to the node graph model: the plugs' editor accessors, the checks a
// loaded graph must pass, and no meta copies of graphs and nodes.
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

#include <string>

namespace
{
class GraphModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(GraphModelTest, PlugNamesTakeOnlyLettersDigitsAndUnderscores)
{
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
        plug.m_sName = "old"_qs;
        plug.UiSetName(qCTString<qChar>(c.m_pName));
        EXPECT_STREQ(plug.UiGetName().CStr(), c.m_pAfter) << c.m_pName;
    }
    qCShaderGraphPlugCubeMapTexture cube;
    EXPECT_STREQ(cube.UiGetTypeName().CStr(), "samplerCube");
    const auto* meta = static_cast<const qCMetaClass*>(qI2dGraphPlug::GetStaticMetaClass());
    for (const char* name : {"UiGetName/UiSetName", "UiGetComment/UiSetComment", "UiGetTypeName"})
        EXPECT_NE(meta->FindMemberByName(EMetaMemberList::Properties, qCTStringRef<qChar>(name), false), nullptr) << name;
}

TEST_F(GraphModelTest, AConnectorToAPlugOfAnotherGraphFailsTheLoad)
{
    // A connector of the outer graph runs to a plug of a node inside an inner graph.
    qCPixelShaderFxGraph outer;
    qI2dGraphPlug* out = outer.AddOutputPlug<qC2dGraphPlugFloat>("outValue"_qs);
    auto* inner = new qC2dGraph;
    outer.AddNode(inner);
    auto* hidden = new qCShaderGraphNodeAddFloat;
    inner->AddNode(hidden);
    outer.Connect(hidden->GetOutputs()[0], out);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&outer, text));
    qCPixelShaderFxGraph back;
    CLogCapture log;
    EXPECT_FALSE(LoadObjectFromTextString(&back, text));
    EXPECT_TRUE(log.Contains({"connector", "no node of its graph"}));

    outer.Clear();
    ASSERT_TRUE(SaveObjectToTextString(&outer, text));
    EXPECT_TRUE(LoadObjectFromTextString(&back, text));
}

TEST_F(GraphModelTest, GraphsAndNodesOfferNoMetaCopy)
{
    qCPixelShaderFxGraph graph;
    graph.AddNode(new qCShaderGraphNodeAddFloat);
    for (const char* name : {"qC2dGraph", "qCPixelShaderFxGraph", "qCPostFxGraph", "qCVertexShaderFxGraph",
                             "qCShaderGraphNodeAddFloat", "qCShaderGraphNodeInverse", "qCFile2dGraphNode",
                             "qCNoteGraphNode"})
    {
        const qIMetaClass* meta = FindMetaClassByName(name);
        ASSERT_NE(meta, nullptr) << name;
        CLogCapture quiet;
        EXPECT_EQ(meta->CloneInstance(name == std::string("qCShaderGraphNodeAddFloat") ? graph.GetNodes()[0] : &graph),
                  nullptr)
            << name;
    }
}

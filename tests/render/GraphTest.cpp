/*
 * Exercises the node graph through plain test plugs and nodes: plug placement, connector lookup,
 * dependency marking, fitting, loading of older text and the lifetime of a shared handle. The plug
 * and node classes are registered at namespace scope, and the fixture starts the meta classes
 * before the first test runs. Nodes made with new are handed to a graph by AddNode and not deleted
 * by the test.
 */
#include "render/2dGraph.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "render/GraphTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

Q_TEST_GRAPH_PLUG_REGISTER()
Q_TEST_GRAPH_NODE_REGISTER()

namespace
{
class GraphTest : public CGraphTestFixture
{
};

// Compares exactly, without a tolerance; the coordinates used here are small whole numbers, which
// a float holds without rounding.
void ExpectAt(const qCVec2& v, f32 x, f32 y)
{
    EXPECT_EQ(v.m_fX, x);
    EXPECT_EQ(v.m_fY, y);
}
} // namespace

TEST_F(GraphTest, PlugGeometryAndOrder)
{
    const qIMetaClass* meta = qI2dGraphNode::s_pMetaClass;
    ASSERT_NE(meta, nullptr);
    const qIMetaMember* plugsIn = static_cast<const qCMetaClass*>(meta)->FindMemberById(0x0514934Du, false);
    ASSERT_NE(plugsIn, nullptr);
    EXPECT_EQ(plugsIn->GetLabel(), "Plugs in"_qs);

    qCTestNode node;
    node.SetPosition(qCVec2(10.0f, 20.0f));
    qI2dGraphPlug* in = node.AddInputPlug<qCTestPlug>("In"_qs);
    qI2dGraphPlug* single = node.AddOutputPlug<qCTestPlug>("Out"_qs);
    // The only output sits half-way down below the 16-unit title band, one unit right of the box.
    ExpectAt(single->GetPosition(), 10.0f + 160.0f + 1.0f, 20.0f + 16.0f + 42.0f);
    // A node's input and a graph's output curve off to the right and attach half a plug inside.
    ExpectAt(in->GetLinkTangent(), 200.0f, 0.0f);
    // The input mirrors the output: one unit left of the box gives x = 10 - 1 = 9, and the link
    // attaches 6 further left, at 3.
    ExpectAt(in->GetLinkPoint(), 9.0f - 6.0f, 20.0f + 16.0f + 42.0f);
    ExpectAt(single->GetLinkTangent(), -200.0f, 0.0f);
    node.AddOutputPlug<qCTestPlug>("Out2"_qs);
    qI2dGraphPlug* last = node.AddOutputPlug<qCTestPlug>("Out3"_qs);
    // Outputs divide the 84-unit body evenly: plug i of n sits at 84 * (i + 1) / (n + 1). One
    // output gives 42, three give 21, 42 and 63, so adding an output moves those already there.
    EXPECT_EQ(single->GetPosition().m_fY, 20.0f + 16.0f + 21.0f);
    EXPECT_EQ(last->GetPosition().m_fY, 20.0f + 16.0f + 63.0f);

    EXPECT_EQ(node.FindOutputPlug("Out3"_qs), last);
    EXPECT_EQ(node.FindOutputPlug("out3"_qs), nullptr);
    EXPECT_FALSE(node.MovePlugDown(in)); // the last input, though outputs follow
    EXPECT_FALSE(node.MovePlugUp(single));
    // The order Out, Out2, Out3 becomes Out, Out3, Out2, which puts the moved plug at index 1.
    EXPECT_TRUE(node.MovePlugUp(last));
    EXPECT_EQ(node.GetOutputs()[1], last);
    qCTestPlug stranger;
    EXPECT_FALSE(node.MovePlugDown(&stranger));
}

TEST_F(GraphTest, ConnectorsNodesAndDependencies)
{
    qC2dGraph graph;
    // With no node to enclose, the graph still ends up with a usable position and size.
    graph.FitToNodes();
    ExpectAt(graph.GetPosition(), 100.0f, 100.0f);
    ExpectAt(graph.GetSize(), 250.0f, 150.0f);

    qI2dGraphPlug* graphIn = graph.AddInputPlug<qCTestPlug>("GraphIn"_qs);
    auto* a = new qCTestNode();
    auto* b = new qCTestNode();
    auto* c = new qCTestNode();
    graph.AddNode(a, "A"_qs);
    graph.AddNode(b);
    graph.AddNode(c);
    EXPECT_EQ(a->GetName(), "A"_qs);
    EXPECT_EQ(b->GetOwnerGraph(), &graph);
    qI2dGraphPlug* aIn = a->AddInputPlug<qCTestPlug>("In"_qs);
    qI2dGraphPlug* aOut = a->AddOutputPlug<qCTestPlug>("Out"_qs);
    qI2dGraphPlug* bIn = b->AddInputPlug<qCTestPlug>("In"_qs);
    qI2dGraphPlug* bOut = b->AddOutputPlug<qCTestPlug>("Out"_qs);
    qI2dGraphPlug* cIn = c->AddInputPlug<qCTestPlug>("In"_qs);
    qC2dGraphConnector* first = graph.Connect(aOut, bIn);
    graph.Connect(bOut, aIn); // a cycle through connectors
    graph.Connect(graphIn, cIn);
    graph.Connect(bOut, bIn); // a second connector to the same input: the older one wins
    EXPECT_EQ(graph.FindSourcePlug(bIn), aOut);
    EXPECT_EQ(graph.FindConnector(aOut, bIn), first);
    EXPECT_TRUE(graph.IsPlugConnected(aIn));

    qCTVector<bool> marks;
    // One flag per node in the order of adding: a, b, c.
    marks.Resize(3);
    // From bIn the walk reaches a through aOut, then b through a's input, and must end there
    // although b leads back to a.
    graph.MarkDependencies(bIn, marks);
    EXPECT_TRUE(marks[0] && marks[1] && !marks[2]);
    // Shrinking to nothing first makes the three flags start as false again.
    marks.Resize(0);
    marks.Resize(3);
    graph.MarkDependencies(cIn, marks); // from a graph input: nothing
    EXPECT_FALSE(marks[0] || marks[1] || marks[2]);

    a->SetPosition(qCVec2(10.0f, 20.0f));
    b->SetPosition(qCVec2(10.0f, 20.0f));
    c->SetPosition(qCVec2(10.0f, 20.0f));
    graph.FitToNodes();
    // A node is 160 wide and 16 + 84 = 100 high. With 50 units of margin on each side the graph
    // starts at (10 - 50, 20 - 50) and measures 260 by 200.
    ExpectAt(graph.GetPosition(), -40.0f, -30.0f);
    ExpectAt(graph.GetSize(), 260.0f, 200.0f);

    // Removing a node takes the connectors touching its plugs.
    graph.RemoveNode(b);
    EXPECT_EQ(graph.GetNodes().GetCount(), 2u);
    // Three of the four connectors touch b's plugs, so the one from graphIn to cIn is left.
    ASSERT_EQ(graph.GetConnectors().GetCount(), 1u);
    EXPECT_EQ(graph.GetConnectors()[0].m_pDestination, cIn);
}

TEST_F(GraphTest, GraphsWrittenBeforeTheShaderNodeLayerRead)
{
    qC2dGraph graph;
    graph.SetName("Old"_qs);
    graph.m_uGraphWord = 7;
    std::string text = Save(graph);
    // Such files record the graph right under the node.
    const std::string layer = "*Class3=qI2dShaderGraphNode[103222704](1.0)<[6046]\n";
    const std::string under = "qC2dGraph[5800](1.1)<[103222704]";
    ASSERT_NE(text.find(layer), std::string::npos) << text;
    // Takes the middle class out of the text: its line goes, the graph names that class's own base
    // 6046 as its base, and the class count falls from 4 to 3. The three edits belong together,
    // since the count and the base ids must agree with the lines that remain.
    text.erase(text.find(layer), layer.size());
    text.replace(text.find(under), under.size(), "qC2dGraph[5800](1.1)<[6046]");
    text.replace(text.find("*Classes=4"), 10, "*Classes=3");
    qC2dGraph loaded;
    CLogCapture log;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str()))) << log.Text() << text;
    EXPECT_EQ(loaded.GetName(), "Old"_qs);
    EXPECT_EQ(loaded.m_uGraphWord, 7u);
}

// The node's documentation link is a property of its own category.
TEST_F(GraphTest, TheDocumentationLinkIsFiledUnderItsCategory)
{
    const qIMetaProperty* link = qI2dGraphNode::GetStaticMetaClass()->FindPropertyById(0x134392D0u, false);
    ASSERT_NE(link, nullptr);
    EXPECT_STREQ(link->GetLabel().CStr(), "Node documentation");
    const auto* category = link->FindUserDataValue<qCMetaClassCategory>(MetaUserData_Category);
    ASSERT_NE(category, nullptr);
    EXPECT_STREQ(category->GetName().CStr(), "[TITLE]Documentation");
}

TEST_F(GraphTest, ANodeHoldsItsSharedHandleUntilItGoes)
{
    struct CTold : qIRefCountOwner
    {
        int m_iCalls = 0;
        // Only counts: the handle is a local variable, so the callback must not delete it.
        void OnLastReferenceReleased(qCRefCountObject*) override { ++m_iCalls; }
    } owner;
    qCRefCountObject handle(&owner);
    {
        qCTestNode node;
        node.m_rSharedHandle = &handle;
        {
            // The copy shares the handle and takes a reference of its own, so the count goes to 2
            // and back to 1 without the owner being told.
            const qCTestNode copy(node);
            EXPECT_EQ(copy.m_rSharedHandle.Get(), &handle);
            EXPECT_EQ(handle.GetReferenceCount(), 2);
        }
        EXPECT_EQ(handle.GetReferenceCount(), 1);
        EXPECT_EQ(owner.m_iCalls, 0);
    }
    EXPECT_EQ(handle.GetReferenceCount(), 0);
    EXPECT_EQ(owner.m_iCalls, 1);
}

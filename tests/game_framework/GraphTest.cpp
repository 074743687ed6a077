/*
 * Tests the 2D graph classes directly with a small plug and node type defined here. Geometry
 * checks work on exact coordinates derived from a node's position and plug count; graph checks
 * build nodes and connectors and follow them through source lookup, dependency marking, fitting
 * and removal. The last tests go through Save to a text string, cut that text back to older
 * layouts and load it again, so they depend on the literal text the saver writes. Nodes are
 * created with new and handed to the graph, which then owns them.
 */
#include "game_framework/GoGraph.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A concrete plug with fixed answers for type name and default value, enough to be added to nodes
// and graphs and to be stored and loaded.
class qCTestPlug : public qI2dGraphPlug
{
    Q_META_CLASS(qCTestPlug, 0x7E5D1001u)

public:
    const char* GetTypeName() const override { return "float"; }
    void GetDefaultValueCode(qCTString<qChar>& out) const override { out = "0"_qs; }
};

class qCTestNode : public qI2dGraphNode
{
    Q_META_CLASS(qCTestNode, 0x7E5D1002u)
};
} // namespace

Q_META_CLASS_REGISTER(qCTestPlug, qI2dGraphPlug, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestNode, qI2dGraphNode, MetaClassOption_None, nullptr)

namespace
{
class GraphTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    static std::string Save(qISerializable& object)
    {
        qCTString<qChar> text;
        EXPECT_TRUE(SaveObjectToTextString(&object, text));
        return text.CStr();
    }
};

// Compares exactly, without tolerance; the expected coordinates are sums of whole numbers, which
// f32 holds without rounding.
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
    // The node's left edge is at 10, the plug sits one unit outside it at 9, and half a 12-unit
    // plug brings the link point to 3; the height is 78, as for the lone output.
    ExpectAt(in->GetLinkPoint(), 9.0f - 6.0f, 20.0f + 16.0f + 42.0f);
    ExpectAt(single->GetLinkTangent(), -200.0f, 0.0f);
    // Plugs share the 84 units below the title in equal gaps: one output sits at 84 / 2 = 42,
    // three at 21, 42 and 63. The first output therefore moves from 78 to 57 once the other two
    // exist, without being touched itself.
    node.AddOutputPlug<qCTestPlug>("Out2"_qs);
    qI2dGraphPlug* last = node.AddOutputPlug<qCTestPlug>("Out3"_qs);
    EXPECT_EQ(single->GetPosition().m_fY, 20.0f + 16.0f + 21.0f);
    EXPECT_EQ(last->GetPosition().m_fY, 20.0f + 16.0f + 63.0f);

    EXPECT_EQ(node.FindOutputPlug("Out3"_qs), last);
    EXPECT_EQ(node.FindOutputPlug("out3"_qs), nullptr);
    EXPECT_FALSE(node.MovePlugDown(in)); // the last input, though outputs follow
    EXPECT_FALSE(node.MovePlugUp(single));
    // Out3 trades places with Out2, giving the order Out, Out3, Out2; last still points to the
    // same plug, now at index 1.
    EXPECT_TRUE(node.MovePlugUp(last));
    EXPECT_EQ(node.GetOutputs()[1], last);
    qCTestPlug stranger;
    EXPECT_FALSE(node.MovePlugDown(&stranger));
}

TEST_F(GraphTest, ConnectorsNodesAndDependencies)
{
    qC2dGraph graph;
    // An empty graph has no node bounds to fit, so it gets a fixed rectangle.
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
    marks.Resize(3);
    // Marks are indexed like the graph's nodes: 0 is a, 1 is b, 2 is c. The walk goes from bIn to
    // aOut, marks a, follows aIn to bOut, marks b, and must then stop at the already visited b
    // although the connectors form a circle.
    graph.MarkDependencies(bIn, marks);
    EXPECT_TRUE(marks[0] && marks[1] && !marks[2]);
    // Shrinking to zero first drops the marks of the previous walk, so that they cannot be
    // mistaken for results of this one.
    marks.Resize(0);
    marks.Resize(3);
    graph.MarkDependencies(cIn, marks); // from a graph input: nothing
    EXPECT_FALSE(marks[0] || marks[1] || marks[2]);

    a->SetPosition(qCVec2(10.0f, 20.0f));
    b->SetPosition(qCVec2(10.0f, 20.0f));
    c->SetPosition(qCVec2(10.0f, 20.0f));
    // All three nodes share one box of 160 by 100 at (10, 20). A margin of 50 on each side gives
    // the corner (-40, -30) and the size 260 by 200.
    graph.FitToNodes();
    ExpectAt(graph.GetPosition(), -40.0f, -30.0f);
    ExpectAt(graph.GetSize(), 260.0f, 200.0f);

    // Removing a node takes the connectors touching its plugs.
    graph.RemoveNode(b);
    // Of the four connectors, three touch plugs of b, including the one from b to itself; the link
    // from the graph's input to c remains.
    EXPECT_EQ(graph.GetNodes().GetCount(), 2u);
    ASSERT_EQ(graph.GetConnectors().GetCount(), 1u);
    EXPECT_EQ(graph.GetConnectors()[0].m_pDestination, cIn);
}

TEST_F(GraphTest, GoGraphFindsAndRemovesTheFirstNodeOfAnObject)
{
    qCGoGraph graph;
    EXPECT_EQ(graph.GetName(), "GoGraph"_qs);
    // Object addresses are only compared here.
    int storage[2];
    auto* object = reinterpret_cast<qCGameObject*>(&storage[0]);
    auto* other = reinterpret_cast<qCGameObject*>(&storage[1]);
    auto* first = new qCGoGraphNodeObject();
    auto* second = new qCGoGraphNodeObject();
    first->SetObject(object);
    second->SetObject(object);
    graph.AddNode(first);
    graph.AddNode(second);
    EXPECT_EQ(graph.FindNodeOfObject(object), first);
    graph.RemoveNodeOfObject(other);
    EXPECT_EQ(graph.GetNodes().GetCount(), 2u);
    graph.RemoveNodeOfObject(object);
    ASSERT_EQ(graph.GetNodes().GetCount(), 1u);
    EXPECT_EQ(graph.FindNodeOfObject(object), second);
    second->SetObject(nullptr); // no object to write in the round trip below
    qCGoGraph copy(graph);
    EXPECT_EQ(copy.GetName(), "GoGraph"_qs);
    EXPECT_TRUE(copy.GetNodes().IsEmpty()); // nodes are owned by their graph
}

TEST_F(GraphTest, StoredFormsRoundTripAndOldNodesRead)
{
    qCGoGraph graph;
    auto* node = new qCGoGraphNodeObject(); // a null object is written and read as null
    graph.AddNode(node, "Node"_qs);
    auto* other = new qCTestNode();
    graph.AddNode(other, "Other"_qs);
    qI2dGraphPlug* out = node->AddOutputPlug<qCTestPlug>("Out"_qs);
    out->m_sComment = "Comment"_qs;
    qI2dGraphPlug* in = other->AddInputPlug<qCTestPlug>("In"_qs);
    in->m_sComment = "Comment"_qs;
    graph.Connect(out, in);
    node->SetDocLink("Doc"_qs);
    const std::string text = Save(graph);

    qCGoGraph loaded;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str())));
    EXPECT_EQ(Save(loaded), text);
    ASSERT_EQ(loaded.GetNodes().GetCount(), 2u);
    auto* loadedNode = dynamic_cast<qCGoGraphNodeObject*>(loaded.GetNodes()[0]);
    ASSERT_NE(loadedNode, nullptr);
    EXPECT_EQ(loadedNode->GetObject(), nullptr);
    EXPECT_EQ(loadedNode->GetOwnerGraph(), &loaded);
    ASSERT_EQ(loadedNode->GetOutputs().GetCount(), 1u);
    EXPECT_EQ(loadedNode->GetOutputs()[0]->m_pOwner, loadedNode);
    EXPECT_EQ(loaded.FindSourcePlug(loaded.GetNodes()[1]->GetInputs()[0]), loadedNode->GetOutputs()[0]);

    // Nodes stored as 1.0 carry one more string; 1.0 and 1.1 have no documentation link; plugs
    // stored as 1.0 have no comment.
    const std::string nodeRecord = "qI2dGraphNode[6046](1.2)";
    const std::string plugRecord = "qI2dGraphPlug[6045](1.1)";
    ASSERT_NE(text.find(nodeRecord), std::string::npos) << text;
    ASSERT_NE(text.find(plugRecord), std::string::npos) << text;
    for (u32 minor : {0u, 1u})
    {
        std::string old = text;
        old.replace(old.find(nodeRecord), nodeRecord.size(), "qI2dGraphNode[6046](1." + std::to_string(minor) + ")");
        old.replace(old.find(plugRecord), plugRecord.size(), "qI2dGraphPlug[6045](1.0)");
        // 1.0: the documentation link's place holds the dropped string; 1.1: no link at all.
        // Plugs lose their comment.
        for (size_t at; (at = old.find("s|(null)=Comment\n")) != std::string::npos;)
            old.erase(at, 17);
        if (minor == 0)
            old.replace(old.find("s|(null)=Doc\n"), 13, "s|(null)=Dropped\n");
        else
        {
            old.erase(old.find("s|(null)=Doc\n"), 13);
            for (size_t at; (at = old.find("s|(null)=\n}")) != std::string::npos;)
                old.erase(at, 10);
            // Here the graph's own empty link is followed by more data rather than a brace, so it
            // is found by its position after the name.
            old.erase(old.find("s|(null)=\n", old.find("s|(null)=GoGraph\n")), 10);
        }
        qCGoGraph read;
        CLogCapture log;
        ASSERT_TRUE(LoadObjectFromTextString(&read, qCTString<qChar>(old.c_str()))) << minor << log.Text() << old;
        ASSERT_EQ(read.GetNodes().GetCount(), 2u);
        // For 1.0 this shows that the extra string is read and thrown away: Dropped must not
        // surface as the link.
        EXPECT_EQ(read.GetNodes()[0]->GetDocLink(), ""_qs) << minor;
        EXPECT_EQ(read.GetNodes()[0]->GetOutputs()[0]->m_sComment, ""_qs) << minor;
    }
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
    // Three edits have to agree: the class entry goes, the graph names node 6046 as its base
    // instead of the removed layer, and the class count falls from 4 to 3.
    text.erase(text.find(layer), layer.size());
    text.replace(text.find(under), under.size(), "qC2dGraph[5800](1.1)<[6046]");
    text.replace(text.find("*Classes=4"), 10, "*Classes=3");
    qC2dGraph loaded;
    CLogCapture log;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, qCTString<qChar>(text.c_str()))) << log.Text() << text;
    EXPECT_EQ(loaded.GetName(), "Old"_qs);
    EXPECT_EQ(loaded.m_uGraphWord, 7u);
}

/*
 * Exercises a graph whose nodes can refer to game objects: lookup and removal by object, copying,
 * and the text form. The second test saves a connected graph, loads it and compares a second save
 * with the first, then edits the saved text into the layouts of older node and plug versions and
 * checks that those still load. The edits depend on the exact text the saver writes, so a change
 * to the stored form has to be carried over to the search strings and lengths here.
 */
#include "game_framework/GoGraph.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/GraphTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>

Q_TEST_GRAPH_PLUG_REGISTER()
Q_TEST_GRAPH_NODE_REGISTER()

namespace
{
class GoGraphTest : public CGraphTestFixture
{
};
} // namespace

TEST_F(GoGraphTest, GoGraphFindsAndRemovesTheFirstNodeOfAnObject)
{
    qCGoGraph graph;
    EXPECT_EQ(graph.GetName(), "GoGraph"_qs);
    // Object addresses are only compared here.
    int storage[2];
    // Addresses inside a local array stand in for two distinct objects; the pointers must not be
    // dereferenced, since no qCGameObject lives there.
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
    // One call takes out one node: first goes, and second, which refers to the same object,
    // becomes the node found.
    graph.RemoveNodeOfObject(object);
    ASSERT_EQ(graph.GetNodes().GetCount(), 1u);
    EXPECT_EQ(graph.FindNodeOfObject(object), second);
    second->SetObject(nullptr); // no object to write in the round trip below
    qCGoGraph copy(graph);
    EXPECT_EQ(copy.GetName(), "GoGraph"_qs);
    EXPECT_TRUE(copy.GetNodes().IsEmpty()); // nodes are owned by their graph
}

TEST_F(GoGraphTest, StoredFormsRoundTripAndOldNodesRead)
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
    // Equal text after a second save covers the whole stored form; the checks below add the
    // pointers that loading has to rebuild, such as plug owners and the connector's source.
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
        // The other empty link strings can stay, as they already fill the place of the dropped
        // string. Nine characters of prefix, three of Doc and the newline make 13.
        if (minor == 0)
            old.replace(old.find("s|(null)=Doc\n"), 13, "s|(null)=Dropped\n");
        else
        {
            old.erase(old.find("s|(null)=Doc\n"), 13);
            for (size_t at; (at = old.find("s|(null)=\n}")) != std::string::npos;)
                old.erase(at, 10);
            // Removes the first empty string after the graph's name, the graph's own link, which
            // the search for a following brace above does not match.
            old.erase(old.find("s|(null)=\n", old.find("s|(null)=GoGraph\n")), 10);
        }
        qCGoGraph read;
        CLogCapture log;
        ASSERT_TRUE(LoadObjectFromTextString(&read, qCTString<qChar>(old.c_str()))) << minor << log.Text() << old;
        ASSERT_EQ(read.GetNodes().GetCount(), 2u);
        EXPECT_EQ(read.GetNodes()[0]->GetDocLink(), ""_qs) << minor;
        EXPECT_EQ(read.GetNodes()[0]->GetOutputs()[0]->m_sComment, ""_qs) << minor;
    }
}

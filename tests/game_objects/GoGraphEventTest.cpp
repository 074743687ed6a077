/*
 * Checks graph nodes that stand for no game object, then how events hold their name and sit in
 * lists. The graph goes through a binary save and load and through removal by object, where a null
 * object matches a node without one. The events are built directly and read back, with the log
 * captured for the name that is too long.
 */
#include "game_framework/GoGraph.h"
#include "game_objects/Event.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class GoGraphEvent : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(GoGraphEvent, ANodeWithoutObjectStreamsANullReference)
{
    qCGoGraph graph;
    graph.AddNode(new qCGoGraphNodeObject());
    const std::vector<u8> bytes = SaveBinaryBytes(graph);
    ASSERT_FALSE(bytes.empty());

    qCGoGraph back;
    ASSERT_TRUE(LoadBinaryBytes(bytes, back));
    EXPECT_EQ(back.GetName(), "GoGraph"_qs);
    ASSERT_EQ(back.GetNodes().GetCount(), 1u);
    auto* node = dynamic_cast<qCGoGraphNodeObject*>(back.GetNodes()[0]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetObject(), nullptr);
}

TEST_F(GoGraphEvent, RemovingTheNodeOfAnObjectWithoutOneChangesNothing)
{
    qCGoGraph graph;
    auto* node = new qCGoGraphNodeObject();
    graph.AddNode(node);
    auto* someObject = reinterpret_cast<qCGameObject*>(node); // any address that no node stands for
    graph.RemoveNodeOfObject(someObject);
    ASSERT_EQ(graph.GetNodes().GetCount(), 1u);
    EXPECT_EQ(graph.FindNodeOfObject(nullptr), node) << "the node stands for no object";
    // Null is a real key here: it matches the node whose object is null, so the count drops from 1
    // to 0.
    graph.RemoveNodeOfObject(nullptr);
    EXPECT_TRUE(graph.GetNodes().IsEmpty());
}

class qCTestEvent : public qIEvent
{
public:
    using qIEvent::qIEvent;
    void Handle() override { ++m_uHandled; }
    u32 m_uHandled = 0;
};

TEST_F(GoGraphEvent, EventsCopyTheirNameAndCutOneThatDoesNotFit)
{
    qCTestEvent event(7, "Door opened"_qs);
    EXPECT_EQ(event.GetId(), 7);
    EXPECT_EQ(event.GetName(), "Door opened"_qs);
    EXPECT_EQ(event.GetValue(0), 0u);
    EXPECT_EQ(event.GetValue(1), 0u);
    EXPECT_TRUE(event.GetData().IsEmpty());

    const std::string longName(300, 'x');
    CLogCapture log;
    // The 300 characters exceed the capacity, so the name keeps kNameCapacity - 1 of them and a
    // warning names event 8.
    qCTestEvent cut(8, qCTStringRef<qChar>(longName.c_str(), u32(longName.size())));
    EXPECT_EQ(cut.GetName().GetLength(), qIEvent::kNameCapacity - 1);
    EXPECT_TRUE(log.Contains({"Event 8", "cut"}, qSLogLevel::Warn));

    // An event sits in two lists at once.
    qCTNodeList<qIEvent, 0> first;
    // The second template argument differs, 0 and 1, so joining this list leaves the event's place
    // in the first intact.
    qCTNodeList<qIEvent, 1> second;
    first.Append(&event);
    second.Append(&event);
    EXPECT_EQ(first.GetCount(), 1u);
    EXPECT_EQ(second.GetCount(), 1u);
}
} // namespace

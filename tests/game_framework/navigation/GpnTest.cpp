// Point-network nodes, flag testers, the in-line traverser over a network's quadtree and the
// networks of the scene context.
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "maths/DebugDrawFlags.h"
#include "maths/OBox.h"
#include "maths/Sphere.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/BasicOctree.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace
{
// Index i of the list is flag bit i. In the tester's lists, 1 asks for the bit to be set, 0 asks
// for it to be clear and 2 leaves it out of the test.
qCTVector<i32> States(std::initializer_list<i32> values)
{
    qCTVector<i32> out;
    for (i32 value : values)
        out.Append(value);
    return out;
}

TEST(GpnFlagTester, MasksAndCustomFlags)
{
    // One row builds one tester and one node. The `any` and `all` lists hold a state per flag bit,
    // while `required` and `forbidden` hold custom flag ids, which are matched against the node's
    // own ids and not against `flags`.
    struct Case
    {
        const char* name;
        std::initializer_list<i32> any;
        std::initializer_list<i32> all;
        std::initializer_list<u32> required;
        std::initializer_list<u32> forbidden;
        u32 flags;
        std::initializer_list<u32> custom;
        bool passes;
    };
    // With any states {1, 1} and flags 4, bits 0 and 1 are both clear and bit 2 is not in the
    // list, so the test fails; flags 2 sets bit 1 and passes. With all state {0}, flags 1 fails on
    // bit 0, while flags 2 passes because bit 1 is not constrained.
    const Case cases[] = {
        {"default, nothing set", {}, {}, {}, {}, 0, {}, true},
        {"default, flags and custom flags", {}, {}, {}, {}, 0xFFu, {7}, true},
        {"all: bit 0 clear, set", {2}, {0}, {}, {}, 1, {}, false},
        {"all: bit 0 clear, clear", {2}, {0}, {}, {}, 2, {}, true},
        {"any of bits 0 and 1: neither", {1, 1}, {2, 2}, {}, {}, 4, {}, false},
        {"any of bits 0 and 1: bit 1", {1, 1}, {2, 2}, {}, {}, 2, {}, true},
        {"all states 2 constrain nothing", {2, 2}, {2, 2}, {}, {}, 3, {}, true},
        // Level data may hold fewer all states than any states: the missing ones are ignored.
        {"short all list", {2, 2, 2}, {1}, {}, {}, 1, {}, true},
        {"required, missing", {}, {}, {5}, {}, 0, {}, false},
        {"required, present", {}, {}, {5}, {}, 0, {4, 5}, true},
        {"forbidden, present", {}, {}, {}, {4}, 0, {4, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The tester and the node are built anew for each row, so that masks and custom ids from
        // one row cannot decide the next.
        qCGpnFlagTester tester;
        tester.Setup(States(c.any), States(c.all));
        for (u32 id : c.required)
            tester.AddRequiredCustomFlag(id);
        for (u32 id : c.forbidden)
            tester.AddForbiddenCustomFlag(id);
        qCGpn node;
        node.m_uFlags = c.flags;
        for (u32 id : c.custom)
            node.AddCustomFlag(id);
        EXPECT_EQ(tester.Test(node), c.passes);
    }
}

TEST(GpnNode, InLineBandAndClosestPoint)
{
    struct Case
    {
        const char* name;
        qCVec3 position;
        f32 radius;
        bool ignoreRadius;
        bool inside;
    };
    // The band of width 2 from (0, 0, 0) to (0, 0, 10); heights do not count.
    const Case cases[] = {
        {"on the axis, high up", {0.0f, 50.0f, 5.0f}, 0.0f, false, true},
        {"inside the band's edge", {0.9f, 0.0f, 5.0f}, 0.0f, false, true},
        {"beside the band", {1.5f, 0.0f, 5.0f}, 0.0f, false, false},
        {"beside, reaching in", {1.5f, 0.0f, 5.0f}, 0.6f, false, true},
        {"beside, radius ignored", {1.5f, 0.0f, 5.0f}, 0.6f, true, false},
        {"behind the start", {0.0f, 0.0f, -1.0f}, 0.5f, false, false},
        {"behind, touching the start", {0.0f, 0.0f, -0.4f}, 0.5f, false, true},
        {"past the end's corner", {1.4f, 0.0f, 10.4f}, 0.5f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCGpn node;
        node.SetPosition(c.position);
        node.SetRadius(c.radius);
        // Width 2 means 1 to either side of the axis. At x 1.5, a radius of 0.6 reaches back to
        // 0.9 and is inside. Past the corner (1, 10), the centre (1.4, 10.4) is about 0.57 away,
        // more than its radius 0.5. A test that only widened the band by the radius on both axes
        // would accept that node, so this row holds the corner to a true circle distance.
        EXPECT_EQ(node.IsInLine({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 2.0f, c.ignoreRadius), c.inside);
    }

    qCGpn node;
    node.SetPosition({3.0f, 1.0f, 4.0f});
    node.SetRadius(1.0f);
    qCVec3 point, normal;
    // Seen from above, the centre is 5 from the query, in direction (0.6, 0.8). The closest point
    // lies one radius back from the centre: x 3 - 0.6 = 2.4 and z 4 - 0.8 = 3.2, with y kept from
    // the node. The normal points from the node towards the query, hence -0.6, and the distance is
    // 5 - 1 = 4.
    node.GetClosestPoint2d({0.0f, 0.0f, 0.0f}, point, normal);
    EXPECT_NEAR(point.m_fX, 2.4f, 1e-5f);
    EXPECT_NEAR(point.m_fY, 1.0f, 1e-5f);
    EXPECT_NEAR(point.m_fZ, 3.2f, 1e-5f);
    EXPECT_NEAR(normal.m_fX, -0.6f, 1e-5f);
    EXPECT_NEAR(node.GetDistance2d({0.0f, 0.0f, 0.0f}), 4.0f, 1e-5f);
    // Straight above the centre: the direction falls back to +z.
    node.GetClosestPoint2d({3.0f, 9.0f, 4.0f}, point, normal);
    // The +z that stands in is the direction from the query to the node, so the point is one
    // radius before the centre, 4 - 1 = 3, and the normal is its opposite.
    EXPECT_NEAR(point.m_fZ, 3.0f, 1e-5f);
    EXPECT_NEAR(normal.m_fZ, -1.0f, 1e-5f);
}

// A user filter returns true to keep a node. This one truncates z to an integer and keeps the even
// values; its context pointer is not used.
bool RejectOdd(void*, const qCGpn* node)
{
    return i32(node->m_v3Position.m_fZ) % 2 == 0;
}

TEST(GpnInLineTraverser, FindsTheNodesOfTheNetworkAlongTheSegment)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    qIPartitioning* network = context.AddBodyWorld();
    std::vector<std::unique_ptr<qCGpn>> nodes;
    for (i32 i = 0; i < 40; ++i)
    {
        // Even i gives the column at x 0 and odd i the one at x 5, both with z = i / 2, so z runs
        // from 0 to 19 in each. Node 4 is therefore (0, 0, 2) and node 39 is (5, 0, 19).
        auto& node = nodes.emplace_back(std::make_unique<qCGpn>());
        // A column along z and one beside it.
        node->SetPosition({(i % 2) ? 5.0f : 0.0f, 0.0f, f32(i / 2)});
        node->SetRadius(0.25f);
        // Flag 0 is set on the first ten nodes, which are z 0 to 4 in both columns.
        node->SetFlag(0, i < 10);
        // AddToWorld ties the node to the network and InsertInWorld then makes it findable; the
        // second call relies on the first.
        node->AddToWorld(network);
        node->InsertInWorld();
    }
    qCGpnInLineTraverser traverser;
    traverser.m_v3Position = {0.0f, 0.0f, 2.0f};
    traverser.m_v3End = {0.0f, 0.0f, 8.0f};
    // Half the width is 0.5 to either side, so the column at x 5 with its radius of 0.25 stays out
    // of reach.
    traverser.m_fWidth = 1.0f;
    traverser.Begin(network);
    qCTVector<qCGpn*> found;
    traverser.Traverse(found);
    // The tree decides the order in which nodes are visited, so the z values are sorted before
    // they are compared.
    auto zs = [&found] {
        std::vector<i32> out;
        for (const qCGpn* node : found)
            out.push_back(i32(node->m_v3Position.m_fZ));
        std::sort(out.begin(), out.end());
        return out;
    };
    // Both ends count: z 2 and z 8 lie on the borders of the band. The node at z 1 reaches only to
    // 1.25 with its radius and stays out.
    EXPECT_EQ(zs(), (std::vector<i32>{2, 3, 4, 5, 6, 7, 8}));

    // Flags, a user filter, and a node that left the world.
    traverser.m_oFlagTester.SetAllState(0, true);
    traverser.SetUserFilter(nullptr, &RejectOdd);
    nodes[4]->RemoveFromWorld(); // z = 2
    found.Clear();
    traverser.Traverse(found);
    // Flag 0 leaves z 2, 3 and 4 of the segment, the filter drops 3, and 2 has left the network.
    EXPECT_EQ(zs(), (std::vector<i32>{4}));

    // A moved query needs its bounds again; a moved node follows its agent.
    traverser.m_oFlagTester.ClearMasks();
    traverser.SetUserFilter(nullptr, nullptr);
    traverser.m_v3Position = {5.0f, 0.0f, 0.0f};
    traverser.m_v3End = {5.0f, 0.0f, 1.0f};
    // The box was last computed for the segment at x 0. Without this call the search would still
    // look there and miss the column at x 5.
    traverser.ComputeBounds();
    nodes[39]->SetPosition({5.0f, 0.0f, 0.5f});
    // The network searches by the agent's box, which SetPosition alone leaves at z 19, far from
    // this query.
    nodes[39]->UpdateAgent();
    found.Clear();
    traverser.Traverse(found);
    // These are the nodes at z 0 and z 1 and the moved one at 0.5. The node at z 2 reaches down to
    // 1.75 only.
    EXPECT_EQ(found.GetCount(), 3u);
    traverser.End();
    // Nodes give up the network while the context that owns it is still alive. This is also done
    // for node 4, since RemoveFromWorld takes it out of the search but keeps its tie to the
    // network.
    for (auto& node : nodes)
        node->LeaveWorld();
}

TEST(GpnSceneContext, NetworksById)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCGpnSceneContext* context = scene.CreateContext<qCGpnSceneContext>();
    EXPECT_EQ(FindGpnSceneContext(&scene), context);
    EXPECT_EQ(scene.GetGpnSceneContext(), context) << "the scene's slot while attached";
    EXPECT_NE(context->GetPartitioning(0), nullptr) << "the default network";
    // Only the default network comes with the context; the body network is null until AddBodyWorld
    // is called.
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), nullptr);
    qIPartitioning* body = context->AddBodyWorld();
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), body);
    EXPECT_EQ(context->GetFlagCount(qCGpnSceneContext::kBodyId), 5u);
    EXPECT_STREQ(context->GetWorldName(qCGpnSceneContext::kBodyId), "Body");
    // An unknown id gives an empty string rather than null, so callers can print or compare the
    // name without a check.
    EXPECT_STREQ(context->GetWorldName(99), "");
    EXPECT_EQ(context->GetFlagCount(99), 0u);
    // A repeated id adds a world that lookups never reach.
    EXPECT_NE(context->AddWorld(qCGpnSceneContext::kBodyId, "Again", 0, nullptr), body);
    // A lookup returns the first world with the id, so the later one can only be reached through
    // the pointer AddWorld returned.
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), body);
    EXPECT_STREQ(context->GetWorldName(qCGpnSceneContext::kBodyId), "Body");
    EXPECT_EQ(FindGpnSceneContext(nullptr), nullptr);
    scene.RemoveContext(context);
    EXPECT_EQ(scene.GetGpnSceneContext(), nullptr) << "cleared on detach";
    // RemoveContext detaches the context but does not destroy it, which leaves the deletion to the
    // caller.
    delete context;
}

// Labels by id, as the debug-draw flag manager keeps them.
class FlagRecorder : public qIDebugDrawFlags
{
public:
    // The recorder makes itself the current flag manager for as long as it lives. It has to exist
    // before the context under test, or the flags registered by the context's constructor would
    // not be recorded.
    FlagRecorder() { SetCurrent(this); }
    ~FlagRecorder() override { SetCurrent(nullptr); }
    qCDebugDrawFlag& RegisterFlag(u32 id, const qCTStringRef<qChar>& label, const qCTStringRef<qChar>& icon) override
    {
        // The text is copied by its length, so the record does not depend on the caller's buffer
        // afterwards. A repeated id overwrites its label, and m_icon keeps only the icon of the
        // latest call.
        m_labels[id] = std::string(label.GetData(), label.GetLength());
        m_icon = std::string(icon.GetData(), icon.GetLength());
        return m_oFlag;
    }
    bool IsFlagActive(u32) const override { return false; }
    // An entry with an empty label counts as not registered. Reading m_labels[id] in an
    // expectation inserts such an entry for a missing id, and that must not look like a
    // registration. The count comes first because at() throws on a missing id.
    bool IsFlagRegistered(u32 id) const override { return m_labels.count(id) && !m_labels.at(id).empty(); }
    void SetFlagActive(u32, bool) override {}
    void RemoveFlag(u32 id) override { m_labels.erase(id); }
    bool FindFlagByLabel(const qCTStringRef<qChar>&, u32&) const override { return false; }
    void GetFlagLabel(u32, qCTString<qChar>& out) const override { out.Clear(); }

    std::map<u32, std::string> m_labels;
    std::string m_icon;
    qCDebugDrawFlag m_oFlag;
};

TEST(GpnSceneContext, WorldRecordsBoundsAndDebugFlags)
{
    EnsureMetaStarted();
    FlagRecorder flags;
    // The label is in place before the body network is added, which lets the later check tell a
    // flag left alone from one registered again.
    flags.m_labels[qCGpnSceneContext::kBodyId] = "Kept";
    qCGpnSceneContext context;
    EXPECT_EQ(flags.m_labels[0x0FF10A4Du], "GPN Quad-tree");
    EXPECT_EQ(flags.m_labels[0], "GPN - Default");
    EXPECT_EQ(flags.m_icon, "Editor\\Icon\\gpn.png");
    // The bounds are flat: x and z span the area, while y keeps the fixed range -1 to 1, also
    // after SetBounds.
    EXPECT_EQ(context.GetBounds().m_v3Min, qCVec3(-1000.0f, -1.0f, -1000.0f));
    EXPECT_EQ(context.GetBounds().m_v3Max, qCVec3(1000.0f, 1.0f, 1000.0f));
    context.AddBodyWorld();
    EXPECT_EQ(flags.m_labels[qCGpnSceneContext::kBodyId], "Kept") << "a labelled flag is left alone";
    qIPartitioning* water = context.AddGpnLayer(0x77, "Water", nullptr, 0, nullptr);
    EXPECT_EQ(flags.m_labels[0x77], "GPN - Water");
    EXPECT_EQ(context.GetPartitioning(0x77), water);
    EXPECT_STREQ(context.GetFlagName(qCGpnSceneContext::kBodyId, 0), "Hero");
    EXPECT_STREQ(context.GetFlagName(qCGpnSceneContext::kBodyId, 4), "Sprintable");
    EXPECT_STREQ(context.GetFlagName(qCGpnSceneContext::kBodyId, 5), "") << "past the names";
    EXPECT_STREQ(context.GetFlagName(0, 0), "");
    EXPECT_EQ(context.GetFlagNames(0), nullptr);
    // 77 here is decimal, not the 0x77 of the water network (119), so it names no world and gives
    // the empty record.
    EXPECT_EQ(context.GetWorldInfo(77).m_uFlagCount, 0u);
    EXPECT_STREQ(context.GetWorldInfo(77).m_pName, "");
    // A count without names keeps no count.
    context.AddWorld(5, "Nameless flags", 3, nullptr);
    EXPECT_EQ(context.GetFlagCount(5), 0u);

    // Worlds are rebalanced in ascending signed id order; records stay in order of addition.
    context.AddWorld(0x90000000u, "Negative", 0, nullptr);
    // The five are the default network, body, water, id 5 and this one. As a signed number
    // 0x90000000 is negative and sorts first, yet its record is the last, at index 4.
    ASSERT_EQ(context.GetWorldInfos().GetCount(), 5u);
    EXPECT_STREQ(context.GetWorldInfos()[4].m_pName, "Negative");
    EXPECT_EQ(flags.m_labels[0x90000000u], "GPN - Negative");

    // The collision world takes its caller's class and cell size.
    context.AddCollisionWorld(qCBasicOctree::GetStaticMetaClass(), 4.0f);
    qIPartitioning* collision = context.GetPartitioning(qCGpnSceneContext::kCollisionId);
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->GetMetaClass(), qCBasicOctree::GetStaticMetaClass());
    EXPECT_EQ(collision->GetMinNodeSize(), 4.0f);
    EXPECT_STREQ(context.GetWorldName(qCGpnSceneContext::kCollisionId), "Collision");
    // A class that is no partitioning falls back to the quadtree.
    EXPECT_EQ(context.AddWorld(9, "Odd", qCGpnSceneContext::GetStaticMetaClass(), 0, nullptr)->GetMetaClass(),
              qCBasicQuadTree2::GetStaticMetaClass());

    // Narrow bounds: a node outside them is still found (the tree keeps it aside).
    context.SetBounds(qCVec4(-10.0f, -20.0f, 10.0f, 20.0f));
    EXPECT_EQ(context.GetBounds().m_v3Min, qCVec3(-10.0f, -1.0f, -20.0f));
    EXPECT_EQ(context.GetBounds().m_v3Max, qCVec3(10.0f, 1.0f, 20.0f));
    qIPartitioning* body = context.GetPartitioning(qCGpnSceneContext::kBodyId);
    qCGpn outside;
    outside.SetPosition({500.0f, 0.0f, 0.0f});
    outside.AddToWorld(body);
    outside.InsertInWorld();
    // The update runs with the node already inserted, so the search below sees the tree after it
    // has been rebalanced under the narrow bounds.
    body->Update();
    qCGpnAroundPosTraverser around;
    around.m_v3Position = {499.0f, 0.0f, 0.0f};
    around.m_fMaxRadius = 2.0f;
    around.Begin(body);
    qCTVector<qCGpn*> found;
    around.Traverse(found);
    around.End();
    EXPECT_EQ(found.GetCount(), 1u);
    outside.LeaveWorld();
}

// Listeners get their context as an untyped pointer; the callbacks below cast it back to this log
// and append their own name, so the log shows both which ones ran and in what order.
struct ListenerLog
{
    std::vector<std::string> calls;
};
void OnRemovedA(void* context, qCGpn*)
{
    static_cast<ListenerLog*>(context)->calls.push_back("removed A");
}
void OnRemovedB(void* context, qCGpn*)
{
    static_cast<ListenerLog*>(context)->calls.push_back("removed B");
}
void OnDestroyed(void* context, qCGpn*)
{
    static_cast<ListenerLog*>(context)->calls.push_back("destroyed");
}

TEST(GpnNode, RemovalListenersFireOnceAndDestructionListenersLast)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    // Both logs are registered with the same function. Removing the entry for `dropped` must
    // compare the context too, or the listener of `log` could go in its place. They are declared
    // outside the block because the node still calls into them while it is destroyed.
    ListenerLog log, dropped;
    {
        qCGpn node;
        node.AddDestructionListener(&log, &OnDestroyed);
        node.AddDestructionListener(&dropped, &OnDestroyed);
        node.RemoveDestructionListener(&dropped, &OnDestroyed);
        node.AddToWorld(context.GetPartitioning(0));
        node.AddRemovalListener(&log, &OnRemovedA);
        node.AddRemovalListener(&log, &OnRemovedB);
        node.RemoveFromWorld(); // not inserted yet: nothing leaves
        EXPECT_TRUE(log.calls.empty());
        node.InsertInWorld();
        node.RemoveFromWorld();
        // No AddToWorld is needed here: RemoveFromWorld leaves the node tied to its network, so it
        // can go in and out repeatedly until LeaveWorld.
        node.InsertInWorld();
        node.RemoveFromWorld(); // the listeners went with the first removal
        node.LeaveWorld();
        // The exact match checks three things: the listeners run in the order they were added, the
        // second removal adds nothing, and destruction has not been reported while the node still
        // lives.
        EXPECT_EQ(log.calls, (std::vector<std::string>{"removed A", "removed B"}));
    }
    EXPECT_EQ(log.calls.back(), "destroyed");
    EXPECT_TRUE(dropped.calls.empty());
}

TEST(GpnNode, MembershipBorders)
{
    // Node at (3, 0, 4): horizontal distance 5 from the origin.
    const qCVec3 o(0.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* name;
        f32 radius;
        bool ignore;
        // The lambdas capture nothing, so they convert to plain function pointers; each row passes
        // its own `ignore` value through the last parameter.
        bool (*test)(const qCGpn&, bool);
        bool inside;
    };
    // Borders count as inside, and a radius moves the node's edge towards the shape: with radius
    // 0.5 the ring that ends at 4.5 is just reached, as 5 - 0.5 = 4.5. For the box that ends at x
    // 2.5 the centre is 0.5 away, so 0.6 reaches it. The raised cylinder row has its top at y -1
    // and its side at 4, and radius 1 touches both.
    const Case cases[] = {
        {"ring, outer border", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInRing({}, 2.0f, 5.0f, i); }, true},
        {"ring, inner border", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInRing({}, 5.0f, 9.0f, i); }, true},
        {"ring, beyond", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInRing({}, 1.0f, 4.9f, i); }, false},
        {"ring, radius reaches", 0.5f, false, [](const qCGpn& n, bool i) { return n.IsInRing({}, 1.0f, 4.5f, i); }, true},
        {"ring, radius ignored", 0.5f, true, [](const qCGpn& n, bool i) { return n.IsInRing({}, 1.0f, 4.5f, i); }, false},
        {"height band border", 0.0f, false, [](const qCGpn& n, bool) { return n.IsInHeightBand({0, -1, 0}, 0.0f, 1.0f); }, true},
        {"circle border", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInCircle({}, 5.0f, i); }, true},
        {"circle, short", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInCircle({}, 4.99f, i); }, false},
        {"circle, radius", 1.0f, false, [](const qCGpn& n, bool i) { return n.IsInCircle({}, 4.0f, i); }, true},
        {"sphere border", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInSphere(qCSphere({}, 5.0f), i); }, true},
        {"sphere, radius", 1.0f, false, [](const qCGpn& n, bool i) { return n.IsInSphere(qCSphere({}, 4.0f), i); }, true},
        {"sphere, radius ignored", 1.0f, true, [](const qCGpn& n, bool i) { return n.IsInSphere(qCSphere({}, 4.0f), i); }, false},
        {"cylinder, height border", 0.0f, false,
         [](const qCGpn& n, bool i) { return n.IsInCylinder({{0, 0, 0}, 5.0f, 0.0f, -1.0f}, i); }, true},
        {"cylinder, above", 0.0f, false,
         [](const qCGpn& n, bool i) { return n.IsInCylinder({{0, -2, 0}, 5.0f, 1.0f, -1.0f}, i); }, false},
        {"cylinder, above, radius", 1.0f, false,
         [](const qCGpn& n, bool i) { return n.IsInCylinder({{0, -2, 0}, 4.0f, 1.0f, -1.0f}, i); }, true},
        {"box face", 0.0f, false,
         [](const qCGpn& n, bool i) { return n.IsInOrientedBox(qCOBox3({}, qCBox3(0, -1, 0, 3, 1, 4)), i); }, true},
        {"box, short", 0.0f, false,
         [](const qCGpn& n, bool i) { return n.IsInOrientedBox(qCOBox3({}, qCBox3(0, -1, 0, 2.5f, 1, 4)), i); }, false},
        {"box, radius", 0.6f, false,
         [](const qCGpn& n, bool i) { return n.IsInOrientedBox(qCOBox3({}, qCBox3(0, -1, 0, 2.5f, 1, 4)), i); }, true},
        {"line band border", 0.0f, false, [](const qCGpn& n, bool i) { return n.IsInLine({0, 0, 4}, {9, 0, 4}, 0.0f, i); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCGpn node;
        node.SetPosition({3.0f, 0.0f, 4.0f});
        node.SetRadius(c.radius);
        EXPECT_EQ(c.test(node, c.ignore), c.inside);
    }
    qCGpn none;
    // Both shapes contain the origin, so these checks would fail if a node without a position were
    // treated as standing there.
    EXPECT_FALSE(none.IsInRing(o, 0.0f, 1.0f, false)) << "no position";
    EXPECT_FALSE(none.IsInHeightBand(o, -1.0f, 1.0f));

    // Two nodes: distances between circles.
    qCGpn a, b;
    a.SetPosition({0.0f, 0.0f, 0.0f});
    a.SetRadius(1.0f);
    b.SetPosition({0.0f, 0.0f, 10.0f});
    b.SetRadius(2.0f);
    // The centres are 10 apart and both radii come off: 10 - 1 - 2 = 7. For the inner border of a
    // ring the far side counts, 10 + 1 + 2 = 13, so a minimum of 13.1 leaves the node out.
    EXPECT_FLOAT_EQ(a.GetDistance2d(b), 7.0f);
    EXPECT_TRUE(a.IsInCircleOf(b, 7.0f, false));
    EXPECT_FALSE(a.IsInCircleOf(b, 6.9f, false));
    EXPECT_TRUE(a.IsInRingOf(b, 0.0f, 7.0f, false));
    EXPECT_FALSE(a.IsInRingOf(b, 13.1f, 20.0f, false));
}

TEST(GpnNode, ConeEdges)
{
    const f32 quarter = 0.7853982f;
    struct Case
    {
        const char* name;
        qCVec3 position;
        f32 radius;
        f32 minDistance, maxDistance;
        bool inside;
    };
    // The minimum distance is compared with the far side of the node's circle: at z -1 with radius
    // 2 it reaches 3 from the apex, so a minimum of 3.5 rejects it although the apex lies in the
    // circle. The maximum is compared with the near side: 10.5 - 1 = 9.5 is within 10.
    const Case cases[] = {
        {"on the axis", {0, 0, 5}, 0.0f, 0.0f, 10.0f, true},
        {"outside the angle", {5, 0, 1}, 0.0f, 0.0f, 10.0f, false},

        {"max distance 0", {0, 0, 5}, 0.0f, 0.0f, 0.0f, false},
        {"past the length", {0, 0, 10.5f}, 0.0f, 0.0f, 10.0f, false},
        {"past the length, radius reaches", {0, 0, 10.5f}, 1.0f, 0.0f, 10.0f, true},
        {"nearer than the minimum", {0, 0, 1}, 0.0f, 2.0f, 10.0f, false},
        {"behind, origin in its circle", {0, 0, -1}, 2.0f, 0.0f, 10.0f, true},
        {"origin in circle, min too far", {0, 0, -1}, 2.0f, 3.5f, 10.0f, false},
        // Beside the edge line at sin(pi/4) * 4 across it: a circle of that radius touches it.
        {"circle touching the edge", {4, 0, 0}, 2.8284271f, 0.0f, 10.0f, true},
        {"circle short of the edge", {4, 0, 0}, 2.8f, 0.0f, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCGpn node;
        node.SetPosition(c.position);
        node.SetRadius(c.radius);
        EXPECT_EQ(node.IsInCone({}, {0, 0, 1}, c.minDistance, c.maxDistance, quarter, false), c.inside);
    }
    // The side edge itself is outside: a cone of half angle 0 holds no point node, not even on its axis.
    qCGpn onAxis;
    onAxis.SetPosition({0.0f, 0.0f, 5.0f});
    EXPECT_FALSE(onAxis.IsInCone({}, {0, 0, 1}, 0.0f, 10.0f, 0.0f, false));
    // Kinds of extents: the cone reaches 2 * half height * tan(half angle).
    qCGpn node;
    node.SetPosition({0.0f, 0.5f, 3.0f});
    qCMatrix4 frame;
    qCExtentUnion extent;
    // The half angle is 45 degrees, whose tangent is 1, so half height 2 reaches 4 and covers the
    // node at z 3, while 1.4 reaches only 2.8.
    extent.SetCone(quarter, 2.0f);
    EXPECT_TRUE(node.IsInExtent(extent, frame, true));
    extent.SetCone(quarter, 1.4f);
    EXPECT_FALSE(node.IsInExtent(extent, frame, true));
    // The cylinder's radius 3 and half height 0.5 meet the node exactly on both borders. A sphere
    // of radius 3 misses it, since height counts there: the distance is the root of 9.25, about
    // 3.04. The box takes half sizes, so z 3 is on its face.
    extent.SetCylinder(3.0f, 0.5f);
    EXPECT_TRUE(node.IsInExtent(extent, frame, true));
    extent.SetSphere(3.0f);
    EXPECT_FALSE(node.IsInExtent(extent, frame, true));
    extent.SetBox({1.0f, 1.0f, 3.0f});
    EXPECT_TRUE(node.IsInExtent(extent, frame, true));
    // The extent follows the frame: the box now spans z -4 to 2 and leaves the node at 3 outside.
    frame.SetTranslation({0.0f, 0.0f, -1.0f});
    EXPECT_FALSE(node.IsInExtent(extent, frame, true));

    // The node's frame: translation from the position, third row from the direction.
    qCGpn placed;
    placed.SetPosition({1.0f, 2.0f, 3.0f});
    placed.SetDirection({1.0f, 0.0f, 0.0f});
    qCMatrix4 m;
    placed.ToMatrix(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m.GetRow(2), qCVec3(1.0f, 0.0f, 0.0f));
    // With a level direction the up row stays +y.
    EXPECT_NEAR(m.GetRow(1).m_fY, 1.0f, 1e-6f);
}

// A world of point nodes, each findable.
struct GpnWorld
{
    GpnWorld() { EnsureMetaStarted(); }
    ~GpnWorld()
    {
        // This runs before the members are destroyed, so the nodes leave while the context and its
        // network still exist.
        for (auto& node : nodes)
            node->LeaveWorld();
    }
    qCGpn& Add(const qCVec3& position, f32 radius = 0.0f, u32 flags = 0)
    {
        auto& node = nodes.emplace_back(std::make_unique<qCGpn>());
        node->SetPosition(position);
        // Without a positive radius SetRadius is not called, so the node keeps whatever a new node
        // starts with.
        if (radius > 0.0f)
            node->SetRadius(radius);
        node->m_uFlags = flags;
        node->AddToWorld(world);
        node->InsertInWorld();
        return *node;
    }
    // A full Begin, Traverse and End per call lets a test change the traverser between runs
    // without calling ComputeBounds itself. The result is copied to a std::vector so that it can
    // be compared directly with an expected list.
    std::vector<const qCGpn*> Run(qIGpnTraverser& traverser)
    {
        traverser.Begin(world);
        qCTVector<qCGpn*> out;
        traverser.Traverse(out);
        traverser.End();
        return std::vector<const qCGpn*>(out.begin(), out.end());
    }
    qCGpnSceneContext context;
    // This initializer reads `context`, so it has to stay declared below it.
    qIPartitioning* world = context.GetPartitioning(0);
    std::vector<std::unique_ptr<qCGpn>> nodes;
};

bool OnlyHigh(void*, const qCGpn* node)
{
    return node->m_v3Position.m_fY > 0.5f;
}

TEST(GpnTraversers, AroundConeExtentAndBest)
{
    {
        GpnWorld w;
        qCGpn& far = w.Add({10.5f, 0.0f, 0.0f}, 1.0f);
        qCGpnAroundPosTraverser around;
        // The traverser's default radius is used: the node is found by its edge at 9.5 and lost by
        // its centre at 10.5, so the default lies between the two.
        EXPECT_EQ(w.Run(around), std::vector<const qCGpn*>{&far});
        around.m_bIgnoreRadius = true;
        EXPECT_TRUE(w.Run(around).empty());
    }
    {
        GpnWorld w;
        w.Add({1.5f, 0.0f, 0.0f});
        qCGpn& inRing = w.Add({0.0f, 0.0f, 2.0f});
        qCGpnAroundPosTraverser ring;
        ring.m_fMinRadius = 2.0f;
        EXPECT_EQ(w.Run(ring), std::vector<const qCGpn*>{&inRing});
    }
    {
        GpnWorld w;
        qCGpn& ahead = w.Add({0.0f, 0.0f, 5.0f});
        w.Add({5.0f, 0.0f, 1.0f});
        w.Add({0.0f, 0.0f, -5.0f});
        qCGpnInConeTraverser cone;
        EXPECT_EQ(w.Run(cone), std::vector<const qCGpn*>{&ahead});
        // Turned a quarter to +x with the frame; the bounds follow it.
        cone.m_m4Frame.SetRow(0, {0.0f, 0.0f, -1.0f});
        cone.m_m4Frame.SetRow(2, {1.0f, 0.0f, 0.0f});
        EXPECT_EQ(w.Run(cone).size(), 1u);
        EXPECT_EQ(w.Run(cone)[0]->m_v3Position.m_fX, 5.0f);
    }
    {
        GpnWorld w;
        qCGpn& inside = w.Add({0.5f, 0.0f, 0.5f});
        w.Add({1.5f, 0.0f, 0.5f});
        qCGpnInExtentTraverser extent;
        EXPECT_EQ(w.Run(extent), std::vector<const qCGpn*>{&inside});
    }
    {
        // The plain best traverser: no flag test, the last passing node wins.
        GpnWorld w;
        w.Add({0.0f, 1.0f, 0.0f}, 0.0f, 1);
        qCGpn& last = w.Add({0.2f, 1.0f, 0.0f}, 0.0f, 1);
        w.Add({0.4f, 0.0f, 0.0f});
        qCBestGpnTraverser best;
        // The two high nodes have bit 0 set and this state asks for it to be clear, so a result at
        // all shows that the masks are not consulted. The user filter still is: it drops the third
        // node, which leaves the second as the last to pass.
        best.m_oFlagTester.SetAllState(0, false);
        best.SetUnitBounds();
        best.SetUserFilter(nullptr, &OnlyHigh);
        EXPECT_EQ(w.Run(best), std::vector<const qCGpn*>{&last});
    }
}

TEST(GpnTraversers, ClosestAndBestFacing)
{
    {
        GpnWorld w;
        w.Add({0.0f, 0.0f, 5.0f});
        qCGpn& first = w.Add({3.0f, 0.0f, 0.0f});
        w.Add({0.0f, 0.0f, 3.0f});
        qCClosestGpnTraverser closest;
        closest.m_fMaxDistance = 5.0f;
        // Two nodes are 3 away and the one added first is returned; the node at exactly 5 would
        // not qualify even alone.
        EXPECT_EQ(w.Run(closest), std::vector<const qCGpn*>{&first}) << "a tie keeps the first visited";
        closest.m_fMaxDistance = 3.0f;
        EXPECT_TRUE(w.Run(closest).empty()) << "strictly below the max distance";
    }
    {
        GpnWorld w;
        w.Add({5.0f, 0.0f, 0.0f});
        qCGpn& ahead = w.Add({0.0f, 0.0f, 5.0f});
        // This node has no direction from the query, so it must not win over the one that is truly
        // ahead.
        w.Add({0.0f, 0.0f, 0.0f}); // at the query point
        qCBestFacingGpnTraverser facing;
        facing.m_v3Facing = {0.0f, 0.0f, 1.0f};
        facing.m_fMaxDistance = 10.0f;
        EXPECT_EQ(w.Run(facing), std::vector<const qCGpn*>{&ahead});
        EXPECT_NEAR(facing.m_fBestScore, 1.5f, 1e-5f);
        facing.m_v3Facing = {1.0f, 0.0f, 0.0f};
        EXPECT_NE(w.Run(facing)[0], &ahead);
        // The score is the same as before because the situation is: both nodes are 5 away, and the
        // one at +x is now the one straight ahead.
        EXPECT_NEAR(facing.m_fBestScore, 1.5f, 1e-5f);
        facing.m_v3Facing = {0.0f, 0.0f, 0.0f};
        // A zero facing gives no direction to compare with, so there is no best node.
        EXPECT_TRUE(w.Run(facing).empty());
    }
}

TEST(GpnTraversers, AgreeWithAScanAfterRebalancingTenThousandMovingNodes)
{
    GpnWorld w;
    // A fixed seed makes a failure repeatable. The multiplication wraps at 32 bits on purpose; the
    // upper 24 bits are kept because an f32 holds them exactly, so the result is at least 0 and
    // strictly below 1.
    u32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return f32(seed >> 8) / f32(1u << 24);
    };
    for (u32 i = 0; i < 10000; ++i)
        w.Add({next() * 400.0f - 200.0f, 0.0f, next() * 400.0f - 200.0f}, next() * 2.0f);
    for (u32 frame = 0; frame < 3; ++frame)
    {
        for (auto& node : w.nodes)
        {
            node->SetPosition(node->m_v3Position + qCVec3(next() * 20.0f - 10.0f, 0.0f, next() * 20.0f - 10.0f));
            // The agent update comes after the move and before the network's Update, so the tree
            // is rebalanced on the new boxes. Left out, the search could miss nodes that the scan
            // finds.
            node->UpdateAgent();
        }
        w.world->Update();
        for (u32 query = 0; query < 20; ++query)
        {
            qCGpnAroundPosTraverser around;
            around.m_v3Position = {next() * 400.0f - 200.0f, 0.0f, next() * 400.0f - 200.0f};
            around.m_fMaxRadius = 5.0f + next() * 20.0f;
            std::vector<const qCGpn*> found = w.Run(around);
            // The scan asks each node directly and does not touch the tree, so it serves as the
            // reference. Both lists are sorted by address, since only the set of nodes matters.
            std::vector<const qCGpn*> scanned;
            for (auto& node : w.nodes)
                if (node->IsInCircle(around.m_v3Position, around.m_fMaxRadius, false))
                    scanned.push_back(node.get());
            std::sort(found.begin(), found.end());
            std::sort(scanned.begin(), scanned.end());
            // An assert rather than an expect: one mismatch ends the test instead of repeating
            // long lists for up to 60 queries.
            ASSERT_EQ(found, scanned);
        }
    }
}
// A node moved or resized since its last agent update (its agent's box, which the network
// searches, still the old one and meeting every query's box here) is judged by each shape on its
// new place, as a node placed there is.
TEST(GpnTraversers, ShapesJudgeNodesMovedOrResizedSinceTheirLastAgentUpdate)
{
    struct SCase
    {
        const char* name;
        qCVec3 placed;
        f32 placedRadius;
        qCVec3 moved;
        f32 movedRadius;
    };
    // The point (4.6, 2.4) is about 5.19 from the origin, just outside the circle of 5, but inside
    // the line's band, whose half width is 2.5. The corner rows are there for the band: (5.5, 2.9)
    // is about 0.64 from its corner (5, 2.5), so radius 0.6 misses and 1.0 reaches.
    const SCase cases[] = {
        {"moved in", {4.6f, 0.0f, 2.4f}, 0.0f, {1.0f, 0.0f, 1.0f}, 0.0f},
        {"moved out", {1.0f, 0.0f, 1.0f}, 0.0f, {4.6f, 0.0f, 2.4f}, 0.0f},
        {"grown in", {4.6f, 0.0f, 2.4f}, 0.1f, {4.6f, 0.0f, 2.4f}, 2.0f},
        {"shrunk out", {4.6f, 0.0f, 2.4f}, 2.0f, {4.6f, 0.0f, 2.4f}, 0.1f},
        {"grown into a corner", {5.5f, 0.0f, 2.9f}, 0.6f, {5.5f, 0.0f, 2.9f}, 1.0f},
        {"shrunk out of a corner", {5.5f, 0.0f, 2.9f}, 1.0f, {5.5f, 0.0f, 2.9f}, 0.6f},
    };
    // A circle and a ring around the origin, a cone up +z and a band along x.
    auto found = [](GpnWorld& w, u32 shape) {
        qCGpnAroundPosTraverser circle, ring;
        circle.m_fMaxRadius = ring.m_fMaxRadius = 5.0f;
        ring.m_fMinRadius = 0.5f;
        qCGpnInConeTraverser cone;
        cone.m_fLength = 6.0f;
        cone.m_fHalfAngle = 0.9f;
        // The apex is moved back to z -2 in both the frame and the position, so the two describe
        // the same cone.
        cone.m_m4Frame.SetTranslation({0.0f, 0.0f, -2.0f});
        cone.m_v3Position = {0.0f, 0.0f, -2.0f};
        qCGpnInLineTraverser line;
        line.m_v3Position = {-5.0f, 0.0f, 0.0f};
        line.m_v3End = {5.0f, 0.0f, 0.0f};
        line.m_fWidth = 5.0f;
        qIGpnTraverser* shapes[] = {&circle, &ring, &cone, &line};
        // A world here holds a single node, so a result that is not empty means that this node was
        // found.
        return !w.Run(*shapes[shape]).empty();
    };
    u32 changed[4] = {};
    for (const SCase& c : cases)
        for (u32 shape = 0; shape < 4; ++shape)
        {
            // `stale` gets the change without an agent update, while `before` and `after` hold
            // nodes inserted in the old and the new state. The stale world has to answer as
            // `after` does.
            GpnWorld stale, before, after;
            qCGpn& node = stale.Add(c.placed, c.placedRadius);
            node.SetPosition(c.moved);
            node.SetRadius(c.movedRadius);
            before.Add(c.placed, c.placedRadius);
            after.Add(c.moved, c.movedRadius);
            EXPECT_EQ(found(stale, shape), found(after, shape)) << c.name << ", shape " << shape;
            // Counts the rows in which the old and the new state give different answers, since
            // only those can expose a judgement made on old data.
            changed[shape] += found(before, shape) != found(after, shape) ? 1u : 0u;
        }
    for (u32 shape = 0; shape < 4; ++shape)
        EXPECT_GE(changed[shape], 2u) << "shape " << shape << " must see cases change";
}

// The collision world covers the context's bounds like every other world, before and after
// the bounds change, whatever its cell size.
TEST(GpnCollisionWorld, CoversTheContextBoundsLikeEveryWorld)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    // No class is given, and the cast in `root` relies on the network then being the quadtree. The
    // cell size 3 does not divide the width of 2000, so a root rounded to whole cells would miss
    // the expected bounds.
    context.AddCollisionWorld(nullptr, 3.0f);
    const auto root = [&](u32 id) {
        // The cell is two-dimensional: index 0 is x and index 1 is z. It is returned by value, so
        // `fresh` still holds the first cell after SetBounds.
        return static_cast<const qCBasicQuadTree2*>(context.GetPartitioning(id))->GetRoot().m_oCell;
    };
    const auto fresh = root(qCGpnSceneContext::kCollisionId);
    EXPECT_EQ(fresh.m_afMin[0], -1000.0f);
    EXPECT_EQ(fresh.m_afMin[1], -1000.0f);
    EXPECT_EQ(fresh.m_afMax[0], 1000.0f);
    EXPECT_EQ(fresh.m_afMax[1], 1000.0f);
    context.SetBounds(qCVec4(-2.0f, -2.0f, 34.0f, 34.0f));
    // The default network is checked beside the collision network, so that both are held to the
    // same new bounds.
    for (const u32 id : {0u, qCGpnSceneContext::kCollisionId})
    {
        const auto cell = root(id);
        EXPECT_EQ(cell.m_afMin[0], -2.0f) << id;
        EXPECT_EQ(cell.m_afMin[1], -2.0f) << id;
        EXPECT_EQ(cell.m_afMax[0], 34.0f) << id;
        EXPECT_EQ(cell.m_afMax[1], 34.0f) << id;
    }
}
} // namespace

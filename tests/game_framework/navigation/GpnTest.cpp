// Point-network nodes, flag testers, the in-line traverser over a network's quadtree and the
// networks of the scene context.
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace
{
qCTVector<i32> States(std::initializer_list<i32> values)
{
    qCTVector<i32> out;
    for (i32 value : values)
        out.Append(value);
    return out;
}

TEST(GpnFlagTester, MasksAndCustomFlags)
{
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
        EXPECT_EQ(node.IsInLine({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 2.0f, c.ignoreRadius), c.inside);
    }

    qCGpn node;
    node.SetPosition({3.0f, 1.0f, 4.0f});
    node.SetRadius(1.0f);
    qCVec3 point, normal;
    node.GetClosestPoint2d({0.0f, 0.0f, 0.0f}, point, normal);
    EXPECT_NEAR(point.m_fX, 2.4f, 1e-5f);
    EXPECT_NEAR(point.m_fY, 1.0f, 1e-5f);
    EXPECT_NEAR(point.m_fZ, 3.2f, 1e-5f);
    EXPECT_NEAR(normal.m_fX, -0.6f, 1e-5f);
    EXPECT_NEAR(node.GetDistance2d({0.0f, 0.0f, 0.0f}), 4.0f, 1e-5f);
    // Straight above the centre: the direction falls back to +z.
    node.GetClosestPoint2d({3.0f, 9.0f, 4.0f}, point, normal);
    EXPECT_NEAR(point.m_fZ, 3.0f, 1e-5f);
    EXPECT_NEAR(normal.m_fZ, -1.0f, 1e-5f);
}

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
        auto& node = nodes.emplace_back(std::make_unique<qCGpn>());
        // A column along z and one beside it.
        node->SetPosition({(i % 2) ? 5.0f : 0.0f, 0.0f, f32(i / 2)});
        node->SetRadius(0.25f);
        node->SetFlag(0, i < 10);
        node->AddToWorld(network);
        node->InsertInWorld();
    }
    qCGpnInLineTraverser traverser;
    traverser.m_v3Position = {0.0f, 0.0f, 2.0f};
    traverser.m_v3End = {0.0f, 0.0f, 8.0f};
    traverser.m_fWidth = 1.0f;
    traverser.Begin(network);
    qCTVector<qCGpn*> found;
    traverser.Traverse(found);
    auto zs = [&found] {
        std::vector<i32> out;
        for (const qCGpn* node : found)
            out.push_back(i32(node->m_v3Position.m_fZ));
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(zs(), (std::vector<i32>{2, 3, 4, 5, 6, 7, 8}));

    // Flags, a user filter, and a node that left the world.
    traverser.m_oFlagTester.SetAllState(0, true);
    traverser.SetUserFilter(nullptr, &RejectOdd);
    nodes[4]->RemoveFromWorld(); // z = 2
    found.Clear();
    traverser.Traverse(found);
    EXPECT_EQ(zs(), (std::vector<i32>{4}));

    // A moved query needs its bounds again; a moved node follows its agent.
    traverser.m_oFlagTester.ClearMasks();
    traverser.SetUserFilter(nullptr, nullptr);
    traverser.m_v3Position = {5.0f, 0.0f, 0.0f};
    traverser.m_v3End = {5.0f, 0.0f, 1.0f};
    traverser.ComputeBounds();
    nodes[39]->SetPosition({5.0f, 0.0f, 0.5f});
    nodes[39]->UpdateAgent();
    found.Clear();
    traverser.Traverse(found);
    EXPECT_EQ(found.GetCount(), 3u);
    traverser.End();
    for (auto& node : nodes)
        node->LeaveWorld();
}

TEST(GpnSceneContext, NetworksById)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCGpnSceneContext* context = scene.CreateContext<qCGpnSceneContext>();
    EXPECT_EQ(FindGpnSceneContext(&scene), context);
    EXPECT_NE(context->GetPartitioning(0), nullptr) << "the default network";
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), nullptr);
    qIPartitioning* body = context->AddBodyWorld();
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), body);
    EXPECT_EQ(context->GetFlagCount(qCGpnSceneContext::kBodyId), 5u);
    EXPECT_STREQ(context->GetWorldName(qCGpnSceneContext::kBodyId), "Body");
    EXPECT_STREQ(context->GetWorldName(99), "");
    EXPECT_EQ(context->GetFlagCount(99), 0u);
    // A repeated id adds a world that lookups never reach.
    EXPECT_NE(context->AddWorld(qCGpnSceneContext::kBodyId, "Again", 0, nullptr), body);
    EXPECT_EQ(context->GetPartitioning(qCGpnSceneContext::kBodyId), body);
    EXPECT_STREQ(context->GetWorldName(qCGpnSceneContext::kBodyId), "Body");
    EXPECT_EQ(FindGpnSceneContext(nullptr), nullptr);
}
} // namespace

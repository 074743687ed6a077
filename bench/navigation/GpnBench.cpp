// Point networks.
// - GpnFrame / DbvtFrame: one frame of 10,000 moving nodes (every node moves, then the network is
//   rebalanced) and 1,000 around-position queries (radius 5 to 25 m), against Bullet's btDbvt over
//   the same boxes (leaf updates, one incremental optimisation pass, collideTV with the same
//   circle test in the callback). Both sides count the nodes found.
// - Detectors/N: one step of N watcher entities (a node, an around-5 m traverser component and a
//   detector each) spread at a fixed density, so every detector sees as many neighbours at 1,000 as
//   at 10,000; reported per detector.
// - GroupSteering/N: the same entities with group steering (separation) in place of the detector;
//   reported per entity.
// - DetectorsAlone/N, GroupSteeringAlone/N: the same steps looking 0.5 m around, so that nobody is
//   seen: the entity's own part of a step. Subtracted from the full figure it leaves the part that
//   reads the neighbours, which tells which of the two grows from 1,000 to 10,000 entities.
// The Detectors and GroupSteering rows also count the Body tree's depth and, for each entity's
// last query box, the tree cells and agents a box walk meets ("cells", "agents"): equal at both
// counts when only the memory the entities span grows.
// - DetectorsRatio, GroupSteeringRatio: the 10,000 / 1,000 ratio of the two rows above measured in
//   pairs: ten steps of 1,000 entities and one of 10,000 (the same number of entity steps) timed one
//   after the other, 10,000 first on every other pair, each block after one untimed step that brings
//   its world back into the caches (as the plain rows run, in their own steady state); the ratio of
//   the medians of the per-entity times ("ratio", goal within 1.2), so a slow stretch of a shared
//   machine falls on both sides alike.
// - CacheLatency/MB: this machine's cache as the ratio rows meet it: nanoseconds a load takes that
//   waits for the one before, over a random cycle of lines through MB megabytes (huge pages, as the
//   entity arena's). A step of 1,000 watchers touches about 2 MB, one of 10,000 about 20 MB: the
//   ratio rows can only stay near 1 on a machine whose latency at 32 MB is still the cache's.
// The entities come from the entity arena as in the program; Q_ENTITY_ARENA=heap runs the same
// steps with every entity part on the heap, to compare.
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/movement/GroupSteering.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/Partitioning.h"
#include "platform/AlignedHeap.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kNodes = 10'000;
constexpr u32 kQueries = 1'000;
constexpr f32 kHalfWorld = 200.0f;

struct SRandom
{
    u32 m_uState = 12345;
    f32 Next(f32 lo, f32 hi)
    {
        m_uState = m_uState * 1664525u + 1013904223u;
        return lo + (hi - lo) * f32(m_uState >> 8) / 16777216.0f;
    }
};

struct SQuery
{
    qCVec3 m_v3Centre;
    f32 m_fRadius;
};

struct SFrameData
{
    std::vector<qCVec3> m_vStarts;
    std::vector<f32> m_vRadii;
    std::vector<SQuery> m_vQueries;
    SFrameData()
    {
        SRandom r;
        for (u32 i = 0; i < kNodes; ++i)
        {
            m_vStarts.emplace_back(r.Next(-kHalfWorld, kHalfWorld), 0.0f, r.Next(-kHalfWorld, kHalfWorld));
            m_vRadii.push_back(r.Next(0.0f, 2.0f));
        }
        for (u32 i = 0; i < kQueries; ++i)
            m_vQueries.push_back({{r.Next(-kHalfWorld, kHalfWorld), 0.0f, r.Next(-kHalfWorld, kHalfWorld)},
                                  r.Next(5.0f, 25.0f)});
    }
};

const SFrameData& FrameData()
{
    static const SFrameData s_Data;
    return s_Data;
}

// Each frame every node steps along its own small circle, so both sides see the same moves.
qCVec3 PositionAt(u32 node, u32 frame)
{
    const f32 a = f32(frame % 64) * 0.09817477f + f32(node);
    return FrameData().m_vStarts[node] + qCVec3(std::cos(a) * 3.0f, 0.0f, std::sin(a) * 3.0f);
}

bool InCircle(const qCVec3& p, f32 radius, const SQuery& q)
{
    const f32 dx = p.m_fX - q.m_v3Centre.m_fX, dz = p.m_fZ - q.m_v3Centre.m_fZ, r = q.m_fRadius + radius;
    return dx * dx + dz * dz <= r * r;
}

void GpnFrame(benchmark::State& state)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    qIPartitioning* world = context.GetPartitioning(0);
    std::vector<std::unique_ptr<qCGpn>> nodes;
    for (u32 i = 0; i < kNodes; ++i)
    {
        auto& node = nodes.emplace_back(std::make_unique<qCGpn>());
        node->SetPosition(PositionAt(i, 0));
        node->SetRadius(FrameData().m_vRadii[i]);
        node->AddToWorld(world);
        node->InsertInWorld();
    }
    for (int i = 0; i < 12; ++i)
        world->Update();
    u32 frame = 0;
    u64 found = 0;
    qCTVector<qCGpn*> out;
    for (auto _ : state)
    {
        ++frame;
        for (u32 i = 0; i < kNodes; ++i)
        {
            nodes[i]->SetPosition(PositionAt(i, frame));
            nodes[i]->UpdateAgent();
        }
        world->Update();
        for (const SQuery& q : FrameData().m_vQueries)
        {
            qCGpnAroundPosTraverser around;
            around.m_v3Position = q.m_v3Centre;
            around.m_fMaxRadius = q.m_fRadius;
            out.Clear();
            around.Begin(world);
            around.Traverse(out);
            around.End();
            found += out.GetCount();
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = f64(found) / f64(state.iterations());
    for (auto& node : nodes)
        node->LeaveWorld();
}
BENCHMARK(GpnFrame)->Unit(benchmark::kMillisecond);

struct SDbvtCounter : btDbvt::ICollide
{
    const SQuery* m_pQuery = nullptr;
    u64 m_uFound = 0;
    void Process(const btDbvtNode* leaf) override
    {
        const u32 i = u32(reinterpret_cast<uintptr_t>(leaf->data));
        const btVector3 c = leaf->volume.Center();
        if (InCircle(qCVec3(c.x(), c.y(), c.z()), FrameData().m_vRadii[i], *m_pQuery))
            ++m_uFound;
    }
};

btDbvtVolume NodeVolume(const qCVec3& p, f32 radius)
{
    return btDbvtVolume::FromCR(btVector3(p.m_fX, p.m_fY, p.m_fZ), radius);
}

void DbvtFrame(benchmark::State& state)
{
    btDbvt tree;
    std::vector<btDbvtNode*> leaves;
    for (u32 i = 0; i < kNodes; ++i)
        leaves.push_back(tree.insert(NodeVolume(PositionAt(i, 0), FrameData().m_vRadii[i]),
                                     reinterpret_cast<void*>(uintptr_t(i))));
    tree.optimizeIncremental(12);
    u32 frame = 0;
    SDbvtCounter counter;
    for (auto _ : state)
    {
        ++frame;
        for (u32 i = 0; i < kNodes; ++i)
        {
            btDbvtVolume volume = NodeVolume(PositionAt(i, frame), FrameData().m_vRadii[i]);
            tree.update(leaves[i], volume);
        }
        tree.optimizeIncremental(1);
        for (const SQuery& q : FrameData().m_vQueries)
        {
            counter.m_pQuery = &q;
            const btVector3 c(q.m_v3Centre.m_fX, 0.0f, q.m_v3Centre.m_fZ);
            // The query box covers the nodes' largest radius, as the network's query box does.
            const btVector3 e(q.m_fRadius + 2.0f, 1.0f, q.m_fRadius + 2.0f);
            tree.collideTV(tree.m_root, btDbvtVolume::FromCE(c, e), counter);
        }
    }
    benchmark::DoNotOptimize(counter.m_uFound);
    state.counters["found"] = f64(counter.m_uFound) / f64(state.iterations());
}
BENCHMARK(DbvtFrame)->Unit(benchmark::kMillisecond);

void Name(qIEntityCpntSettings& settings, const char* name)
{
    settings.m_oName.SetNameString(qCTString<qChar>(name));
}

// Watchers on a 3 m grid, each with a Hero node, looking 5 m around for Hero nodes, and the
// component under test.
struct SWatchers
{
    SWatchers(u32 count, qIEntityCpntSettings& user, f32 radius)
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();
        Name(m_oBody, "Body");
        m_oBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oBody.ResizeFlagValues(*m_pContext);
        m_oBody.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        m_oBody.m_bInitiallyActive = true;
        Name(m_oEyes, "Eyes");
        qCGpnFilter& filter = m_oEyes.m_oCommon.m_oGpnFilter;
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        filter.UpdateFlagCount(m_pContext);
        filter.m_viSecondIds[0] = 1;
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(radius);
        m_oEyes.AddTraverser(around);
        m_oEyes.LoadResources(nullptr);
        m_oEyes.m_bInitiallyActive = true;
        user.m_bInitiallyActive = true;
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oBody);
        settings.Append(&m_oEyes);
        settings.Append(&user);
        const u32 side = u32(std::ceil(std::sqrt(f32(count))));
        for (u32 i = 0; i < count; ++i)
        {
            auto& entity = m_vEntities.emplace_back(std::make_unique<qCEntity>(&m_oScene));
            entity->SetSceneHost(&m_oHost);
            entity->Build(settings);
            entity->SetPositionRaw({f32(i % side) * 3.0f, 0.0f, f32(i / side) * 3.0f}, "");
            entity->EnterScene();
        }
        m_oHost.Flush();
        qIPartitioning* world = m_pContext->GetPartitioning(qCGpnSceneContext::kBodyId);
        for (int i = 0; i < 12; ++i)
            world->Update();
    }
    ~SWatchers() { m_vEntities.clear(); }

    qIGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnSettings m_oBody;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    std::vector<std::unique_ptr<qCEntity>> m_vEntities;
};

struct STreeCounts
{
    u32 m_uDepth = 0;
    u64 m_uCells = 0;
    u64 m_uAgents = 0;
};

void MeasureTreeDepth(const qSQuadTreeNode& node, u32 depth, STreeCounts& counts)
{
    counts.m_uDepth = std::max(counts.m_uDepth, depth);
    if (!node.IsLeaf())
        for (u32 i = 0; i < qCBasicQuadTree2::kChildren; ++i)
            MeasureTreeDepth(node.m_pChildren[i], depth + 1, counts);
}

// The cells a box query descends through, as the tree's own walk does.
void CountBoxWalk(const qSQuadTreeNode& node, const qSTCellBounds<2>& box, STreeCounts& counts)
{
    ++counts.m_uCells;
    if (node.IsLeaf())
    {
        counts.m_uAgents += node.m_vpAgents.GetCount();
        return;
    }
    for (u32 pending = qCBasicQuadTree2::ReachedChildren(node, box); pending != 0; pending &= pending - 1)
        CountBoxWalk(node.m_pChildren[__builtin_ctz(pending)], box, counts);
}

void ReportTree(benchmark::State& state, const SWatchers& watchers)
{
    const auto* tree = dynamic_cast<const qCBasicQuadTree2*>(
        watchers.m_pContext->GetPartitioning(qCGpnSceneContext::kBodyId));
    if (!tree)
        return;
    STreeCounts counts;
    MeasureTreeDepth(tree->GetRoot(), 0, counts);
    const u32 eyes = qCHashId(qCTStringRef<qChar>("Eyes")).GetId();
    u32 queries = 0;
    for (const auto& entity : watchers.m_vEntities)
        if (const auto* cpnt = static_cast<const qCEntityCpntGpnTraverser*>(entity->FindCpntByName(&eyes));
            cpnt && cpnt->GetTraverserCount() > 0)
        {
            CountBoxWalk(tree->GetRoot(),
                         qSQuadTreeTraits::BoundsOfBox(cpnt->GetTraverser(0)->GetCore().m_oQueryBox), counts);
            ++queries;
        }
    state.counters["depth"] = f64(counts.m_uDepth);
    state.counters["cells"] = queries ? f64(counts.m_uCells) / f64(queries) : 0.0;
    state.counters["agents"] = queries ? f64(counts.m_uAgents) / f64(queries) : 0.0;
}

constexpr f32 kSeeingRadius = 5.0f;
constexpr f32 kAloneRadius = 0.5f;

void RunDetectors(benchmark::State& state, f32 radius)
{
    qCEntityCpntGpnDetectorSettings settings;
    Name(settings, "Detector");
    settings.m_oTraverserCpnt.m_oMainId.SetNameString(qCTString<qChar>("Eyes"));
    SWatchers watchers(u32(state.range(0)), settings, radius);
    for (auto _ : state)
        watchers.m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    state.SetItemsProcessed(i64(state.iterations()) * state.range(0));
    // Neighbours seen per detector: equal at both counts when the density is.
    const u32 detector = qCHashId(qCTStringRef<qChar>("Detector")).GetId();
    u64 seen = 0;
    for (auto& entity : watchers.m_vEntities)
        if (auto* cpnt = static_cast<qCEntityCpntGpnDetector*>(entity->FindCpntByName(&detector)))
            seen += cpnt->GetDetectedCount();
    state.counters["seen"] = f64(seen) / f64(state.range(0));
    ReportTree(state, watchers);
}

void Detectors(benchmark::State& state) { RunDetectors(state, kSeeingRadius); }
BENCHMARK(Detectors)->Arg(1000)->Arg(10000);
void DetectorsAlone(benchmark::State& state) { RunDetectors(state, kAloneRadius); }
BENCHMARK(DetectorsAlone)->Arg(1000)->Arg(10000);

void RunGroupSteering(benchmark::State& state, f32 radius)
{
    qCEntityCpntGroupSteeringSettings settings;
    Name(settings, "Steering");
    settings.m_eBehaviour = SteeringBehaviour_Separation;
    settings.m_oSpeed.m_oDefault.SetFloat(2.0f);
    SWatchers watchers(u32(state.range(0)), settings, radius);
    for (auto _ : state)
        watchers.m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    state.SetItemsProcessed(i64(state.iterations()) * state.range(0));
    ReportTree(state, watchers);
}

void GroupSteering(benchmark::State& state) { RunGroupSteering(state, kSeeingRadius); }
BENCHMARK(GroupSteering)->Arg(1000)->Arg(10000);
void GroupSteeringAlone(benchmark::State& state) { RunGroupSteering(state, kAloneRadius); }
BENCHMARK(GroupSteeringAlone)->Arg(1000)->Arg(10000);

// Seconds per entity step of steps timed steps, after one untimed.
f64 TimeSteps(SWatchers& watchers, u32 steps)
{
    watchers.m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < steps; ++i)
        watchers.m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    const f64 seconds = std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    return seconds / (f64(steps) * f64(watchers.m_vEntities.size()));
}

template <class TSettings, class TSetUp>
void RunRatio(benchmark::State& state, TSetUp setUp)
{
    constexpr u32 kPairs = 40;
    TSettings smallSettings, largeSettings;
    setUp(smallSettings);
    setUp(largeSettings);
    SWatchers small(1000, smallSettings, kSeeingRadius), large(10000, largeSettings, kSeeingRadius);
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(kPairs, [&] { return TimeSteps(small, 10); }, [&] { return TimeSteps(large, 1); });
    state.counters["ratio"] = medians.Ratio();
    state.counters["us1000"] = medians.m_fFirst * 1e6;
    state.counters["us10000"] = medians.m_fSecond * 1e6;
}

void DetectorsRatio(benchmark::State& state)
{
    RunRatio<qCEntityCpntGpnDetectorSettings>(state, [](qCEntityCpntGpnDetectorSettings& settings) {
        Name(settings, "Detector");
        settings.m_oTraverserCpnt.m_oMainId.SetNameString(qCTString<qChar>("Eyes"));
    });
}
BENCHMARK(DetectorsRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void GroupSteeringRatio(benchmark::State& state)
{
    RunRatio<qCEntityCpntGroupSteeringSettings>(state, [](qCEntityCpntGroupSteeringSettings& settings) {
        Name(settings, "Steering");
        settings.m_eBehaviour = SteeringBehaviour_Separation;
        settings.m_oSpeed.m_oDefault.SetFloat(2.0f);
    });
}
BENCHMARK(GroupSteeringRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

void CacheLatency(benchmark::State& state)
{
    const u64 bytes = u64(state.range(0)) << 20;
    const u64 lines = bytes / 64;
    auto* base = static_cast<u8*>(qMapAlignedPages(bytes));
    if (!base)
    {
        state.SkipWithError("no memory for the cycle");
        return;
    }
    // One cycle through every line in a random order, each line holding the next one's address.
    std::vector<u32> order(lines);
    for (u32 i = 0; i < lines; ++i)
        order[i] = i;
    u32 seed = 12345;
    for (u32 i = u32(lines) - 1; i > 0; --i)
    {
        seed = seed * 1664525u + 1013904223u;
        std::swap(order[i], order[(seed >> 8) % (i + 1)]);
    }
    for (u64 i = 0; i < lines; ++i)
        *reinterpret_cast<u8**>(base + u64(order[i]) * 64) = base + u64(order[(i + 1) % lines]) * 64;
    u8* at = base + u64(order[0]) * 64;
    for (u64 i = 0; i < lines; ++i)
        at = *reinterpret_cast<u8**>(at);
    constexpr u32 kLoads = 1u << 22;
    f64 seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kLoads; ++i)
            at = *reinterpret_cast<u8**>(at);
        benchmark::DoNotOptimize(at);
        seconds += std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ns"] = seconds * 1e9 / (f64(state.iterations()) * kLoads);
    qUnmapAlignedPages(base, bytes);
}
BENCHMARK(CacheLatency)->Arg(2)->Arg(8)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);
} // namespace

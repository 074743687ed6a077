// The octree and the quadtree side by side with Bullet's btDbvt on one frame of a scene: 10 000
// boxes of mixed sizes, 10 % of them moved, then Update (btDbvt::optimizeIncremental), 1 000 box
// queries (collideTV) and 1 000 six-plane frustum queries (collideKDOP; the quadtree offers none).
// Each part runs on its own and as a whole frame; every query counts its hits so that all sides
// do the same work. At exit the program prints each tree's time over btDbvt's for the same part;
// the *Ratio rows time each tree and btDbvt in alternating pairs and give the ratio of their medians
// (goal at most 1.5).
#include "partitioning/BasicOctree.h"
#include "partitioning/BasicQuadTree2.h"

#include "../PairedRatio.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr u32 kAgents = 10'000;
constexpr u32 kMovers = kAgents / 10;
constexpr u32 kQueries = 1'000;
constexpr f32 kWorld = 500.0f;

struct SRandom
{
    u32 m_uState = 12345;
    f32 Next(f32 lo, f32 hi)
    {
        m_uState = m_uState * 1664525u + 1013904223u;
        return lo + (hi - lo) * f32(m_uState >> 8) / 16777216.0f;
    }
    u32 Index(u32 n) { return u32(Next(0.0f, f32(n))) % n; }
};

// Mostly small things, some medium, a few large.
qCBox3 SceneBox(SRandom& r)
{
    const f32 kind = r.Next(0, 1);
    const f32 h = kind < 0.7f ? r.Next(0.5f, 2.0f) : kind < 0.95f ? r.Next(2.0f, 10.0f) : r.Next(10.0f, 40.0f);
    const qCVec3 c(r.Next(-kWorld, kWorld), r.Next(0, 100), r.Next(-kWorld, kWorld));
    return {c - qCVec3(h, h, h), c + qCVec3(h, h * 0.5f, h)};
}

struct SFrustum
{
    qCVec4 m_av4Planes[6]; // outward normals: outside when n . p > w
};

SFrustum MakeFrustum(SRandom& r)
{
    const qCVec3 a(r.Next(-kWorld, kWorld), r.Next(0, 100), r.Next(-kWorld, kWorld));
    const f32 heading = r.Next(0, 6.2831853f);
    const qCVec3 f(std::cos(heading), 0, std::sin(heading)), u(0, 1, 0), rt(-f.m_fZ, 0, f.m_fX);
    const f32 ch = std::cos(0.6f), sh = std::sin(0.6f);
    const qCVec3 n[6] = {rt * ch - f * sh, rt * -ch - f * sh, u * ch - f * sh, u * -ch - f * sh, -f, f};
    SFrustum out;
    for (u32 i = 0; i < 4; ++i)
        out.m_av4Planes[i] = {n[i].m_fX, n[i].m_fY, n[i].m_fZ, n[i].Dot(a)};
    out.m_av4Planes[4] = {n[4].m_fX, n[4].m_fY, n[4].m_fZ, n[4].Dot(a + f * 1.0f)};
    out.m_av4Planes[5] = {n[5].m_fX, n[5].m_fY, n[5].m_fZ, n[5].Dot(a + f * 150.0f)};
    return out;
}

struct SScene
{
    std::vector<qCBox3> m_vBoxes;
    std::vector<qCBox3> m_vQueries;
    std::vector<SFrustum> m_vFrustums;
    SScene()
    {
        SRandom r;
        for (u32 i = 0; i < kAgents; ++i)
            m_vBoxes.push_back(SceneBox(r));
        for (u32 i = 0; i < kQueries; ++i)
        {
            const qCVec3 c(r.Next(-kWorld, kWorld), r.Next(0, 100), r.Next(-kWorld, kWorld));
            const f32 h = r.Next(5.0f, 20.0f);
            m_vQueries.push_back({c - qCVec3(h, h, h), c + qCVec3(h, h, h)});
            m_vFrustums.push_back(MakeFrustum(r));
        }
    }
};

const SScene& Scene()
{
    static const SScene s_Scene;
    return s_Scene;
}

// --- The engine's trees -------------------------------------------------------------------------------

template <class TTree>
class CTreeSide
{
public:
    CTreeSide()
    {
        // A cube around the scene: the depth limit reads x and z only, so a flat root would make
        // flat cells.
        m_oTree.SetBounds({-kWorld - 50, -kWorld, -kWorld - 50, kWorld + 50, kWorld + 100, kWorld + 50});
        m_oTree.SetMinNodeSize(5.0f);
        m_vBoxes = Scene().m_vBoxes;
        for (const qCBox3& b : m_vBoxes)
        {
            qIPartitioningAgent* a = m_oTree.CreateAgent();
            a->SetBox(b);
            m_oTree.AddAgent(a);
            m_vAgents.push_back(a);
        }
        m_pTraverser = m_oTree.CreateTraverser();
        for (int i = 0; i < 12; ++i)
            m_oTree.Update();
    }
    ~CTreeSide()
    {
        m_oTree.DestroyTraverser(m_pTraverser);
        for (qIPartitioningAgent* a : m_vAgents)
            m_oTree.DestroyAgent(a);
    }
    void Move(SRandom& r)
    {
        for (u32 k = 0; k < kMovers; ++k)
        {
            const u32 i = r.Index(kAgents);
            const qCVec3 d(r.Next(-2, 2), r.Next(-1, 1), r.Next(-2, 2));
            m_vBoxes[i] = {m_vBoxes[i].m_v3Min + d, m_vBoxes[i].m_v3Max + d};
            m_vAgents[i]->SetBox(m_vBoxes[i]);
        }
        m_oTree.Update();
    }
    u64 Boxes()
    {
        u64 hits = 0;
        qSPartitioningVisitor v{&hits, &Count};
        for (const qCBox3& q : Scene().m_vQueries)
            m_pTraverser->TraverseBox(&m_oTree, &v, q);
        return hits;
    }
    u64 Frustums()
    {
        u64 hits = 0;
        qSPartitioningVisitor v{&hits, &Count};
        for (const SFrustum& f : Scene().m_vFrustums)
        {
            qCVec4 planes[6];
            std::copy(f.m_av4Planes, f.m_av4Planes + 6, planes);
            m_pTraverser->TraversePlanes(&m_oTree, &v, {planes, 6});
        }
        return hits;
    }

private:
    TTree m_oTree;
    std::vector<qCBox3> m_vBoxes;
    std::vector<qIPartitioningAgent*> m_vAgents;
    qIPartitioningTraverser* m_pTraverser = nullptr;

    static void Count(void* hits, qIPartitioningTraverser*, qIPartitioningAgent*) { ++*static_cast<u64*>(hits); }
};

// --- btDbvt ---------------------------------------------------------------------------------------------

btDbvtVolume Volume(const qCBox3& b)
{
    return btDbvtVolume::FromMM(btVector3(b.m_v3Min.m_fX, b.m_v3Min.m_fY, b.m_v3Min.m_fZ),
                                btVector3(b.m_v3Max.m_fX, b.m_v3Max.m_fY, b.m_v3Max.m_fZ));
}

struct SDbvtCount : btDbvt::ICollide
{
    u64 m_uHits = 0;
    void Process(const btDbvtNode*) override { ++m_uHits; }
};

class CDbvtSide
{
public:
    CDbvtSide()
    {
        m_vBoxes = Scene().m_vBoxes;
        for (const qCBox3& b : m_vBoxes)
            m_vLeaves.push_back(m_oTree.insert(Volume(b), nullptr));
        m_oTree.optimizeTopDown();
    }
    ~CDbvtSide() { m_oTree.clear(); }
    void Move(SRandom& r)
    {
        for (u32 k = 0; k < kMovers; ++k)
        {
            const u32 i = r.Index(kAgents);
            const qCVec3 d(r.Next(-2, 2), r.Next(-1, 1), r.Next(-2, 2));
            m_vBoxes[i] = {m_vBoxes[i].m_v3Min + d, m_vBoxes[i].m_v3Max + d};
            btDbvtVolume v = Volume(m_vBoxes[i]);
            m_oTree.update(m_vLeaves[i], v);
        }
        m_oTree.optimizeIncremental(1);
    }
    u64 Boxes()
    {
        SDbvtCount count;
        for (const qCBox3& q : Scene().m_vQueries)
            m_oTree.collideTV(m_oTree.m_root, Volume(q), count);
        return count.m_uHits;
    }
// Bullet's plane test sets its two corners in a switch over the normal's three sign bits; GCC does
// not see that its eight cases cover every mask.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    u64 Frustums()
    {
        SDbvtCount count;
        for (const SFrustum& f : Scene().m_vFrustums)
        {
            // Bullet keeps the side where n . p + o >= 0.
            btVector3 normals[6];
            btScalar offsets[6];
            for (u32 i = 0; i < 6; ++i)
            {
                const qCVec4& p = f.m_av4Planes[i];
                normals[i] = btVector3(-p.m_fX, -p.m_fY, -p.m_fZ);
                offsets[i] = p.m_fW;
            }
            btDbvt::collideKDOP(m_oTree.m_root, normals, offsets, 6, count);
        }
        return count.m_uHits;
    }
#pragma GCC diagnostic pop

private:
    btDbvt m_oTree;
    std::vector<qCBox3> m_vBoxes;
    std::vector<btDbvtNode*> m_vLeaves;
};

// --- Runs -----------------------------------------------------------------------------------------------

enum EPart : int
{
    Part_MoveUpdate,
    Part_Boxes,
    Part_Frustums,
    Part_Frame,       // all three
    Part_GroundFrame, // moves, Update and box queries
};
const char* const kPartNames[] = {"move+Update", "box queries", "frustum queries", "frame", "frame without frustums"};

// Mean seconds per iteration by side and part, one entry per repetition, for the ratios printed
// at exit (of the medians: a loaded machine upsets single runs). Never destroyed: read by the
// printer below at exit.
std::map<std::string, std::map<int, std::vector<double>>>& Timings()
{
    static auto* s_pTimings = new std::map<std::string, std::map<int, std::vector<double>>>;
    return *s_pTimings;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct SRatioPrinter
{
    ~SRatioPrinter()
    {
        auto& t = Timings();
        if (!t.count("btDbvt"))
            return;
        std::printf("\nTime over btDbvt's for the same work, medians of the repetitions (below 1: faster):\n");
        for (const char* side : {"octree", "quadtree"})
            for (const auto& [part, seconds] : t[side])
                if (t["btDbvt"].count(part))
                    std::printf("  %-9s %-24s %.2f\n", side, kPartNames[part],
                                Median(seconds) / Median(t["btDbvt"][part]));
    }
} g_RatioPrinter;

// One frame's part on a side.
template <class TSide>
u64 RunPart(TSide& side, SRandom& r, EPart part)
{
    u64 hits = 0;
    if (part == Part_MoveUpdate || part == Part_Frame || part == Part_GroundFrame)
        side.Move(r);
    if (part == Part_Boxes || part == Part_Frame || part == Part_GroundFrame)
        hits += side.Boxes();
    if (part == Part_Frustums || part == Part_Frame)
        hits += side.Frustums();
    return hits;
}

template <class TSide>
void Run(benchmark::State& state, const char* name)
{
    const EPart part = EPart(state.range(0));
    TSide side;
    SRandom r;
    u64 hits = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        hits += RunPart(side, r, part);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits) / double(state.iterations());
    Timings()[name][part].push_back(seconds / double(state.iterations()));
}

void BM_Octree(benchmark::State& state) { Run<CTreeSide<qCBasicOctree>>(state, "octree"); }
void BM_QuadTree(benchmark::State& state) { Run<CTreeSide<qCBasicQuadTree2>>(state, "quadtree"); }
void BM_Dbvt(benchmark::State& state) { Run<CDbvtSide>(state, "btDbvt"); }

void AllParts(benchmark::internal::Benchmark* b)
{
    for (int part = Part_MoveUpdate; part <= Part_GroundFrame; ++part)
        b->Arg(part);
    b->Unit(benchmark::kMillisecond);
}
void GroundParts(benchmark::internal::Benchmark* b)
{
    b->Arg(Part_MoveUpdate)->Arg(Part_Boxes)->Arg(Part_GroundFrame)->Unit(benchmark::kMillisecond);
}
} // namespace

namespace
{
// The tree's time over btDbvt's for the same part: blocks of frames on each, in alternating pairs.
template <class TTree>
void PairedRatio(benchmark::State& state)
{
    const EPart part = EPart(state.range(0));
    CTreeSide<TTree> tree;
    CDbvtSide dbvt;
    SRandom treeRandom, dbvtRandom; // the same moves on both sides
    u64 treeHits = 0, dbvtHits = 0;
    constexpr u32 kFrames = 4;
    auto block = [&](auto& side, SRandom& r, u64& hits) {
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kFrames; ++i)
            hits += RunPart(side, r, part);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    SPairedMedians medians;
    for (auto _ : state)
        medians = TimePairs(
            41, [&] { return block(dbvt, dbvtRandom, dbvtHits); }, [&] { return block(tree, treeRandom, treeHits); });
    state.SetLabel(kPartNames[part]);
    state.counters["ratio"] = medians.Ratio();
    state.counters["ms_dbvt"] = medians.m_fFirst * 1e3 / kFrames;
    state.counters["ms_tree"] = medians.m_fSecond * 1e3 / kFrames;
    benchmark::DoNotOptimize(treeHits + dbvtHits);
}
} // namespace

BENCHMARK(PairedRatio<qCBasicOctree>)->Name("OctreeRatio")->Apply(AllParts)->Iterations(1);
BENCHMARK(PairedRatio<qCBasicQuadTree2>)->Name("QuadTreeRatio")->Apply(GroundParts)->Iterations(1);
BENCHMARK(BM_Dbvt)->Apply(AllParts);
BENCHMARK(BM_Octree)->Apply(AllParts);
BENCHMARK(BM_QuadTree)->Apply(GroundParts);

namespace
{
// count boxes of the scene's kinds on a ground that grows with the count, so that trees of any
// size keep the scene's density and leaves.
struct STearDownScene
{
    std::vector<qCBox3> m_vBoxes;
    qCBox3 m_oBounds;
    explicit STearDownScene(u32 count)
    {
        const f32 grow = std::sqrt(f32(count) / f32(kAgents));
        SRandom r;
        for (u32 i = 0; i < count; ++i)
        {
            const qCBox3 b = SceneBox(r);
            const qCVec3 shift(b.GetCenter().m_fX * (grow - 1.0f), 0, b.GetCenter().m_fZ * (grow - 1.0f));
            m_vBoxes.push_back({b.m_v3Min + shift, b.m_v3Max + shift});
        }
        const f32 w = kWorld * grow;
        m_oBounds = {-w - 50, -w, -w - 50, w + 50, w + 100, w + 50};
    }
};

const STearDownScene& TearDownScene(u32 count)
{
    static std::map<u32, STearDownScene> s_Scenes;
    return s_Scenes.try_emplace(count, count).first->second;
}

// A settled tree of count agents, as a level leaves it.
void BuildSettled(qCBasicOctree& tree, std::vector<qIPartitioningAgent*>& agents, u32 count)
{
    const STearDownScene& scene = TearDownScene(count);
    tree.SetBounds(scene.m_oBounds);
    agents.reserve(count);
    for (const qCBox3& b : scene.m_vBoxes)
    {
        qIPartitioningAgent* a = tree.CreateAgent();
        a->SetBox(b);
        tree.AddAgent(a);
        agents.push_back(a);
    }
    for (int i = 0; i < 12; ++i) // leaves of a few agents
        tree.Update();
}

// Tearing down a tree's agents in creation order, first created first, as a level that unloads
// does; per agent the cost should not grow with the count.
void BM_OctreeTearDown(benchmark::State& state)
{
    const u32 count = u32(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        qCBasicOctree tree;
        std::vector<qIPartitioningAgent*> agents;
        BuildSettled(tree, agents, count);
        state.ResumeTiming();
        for (qIPartitioningAgent* a : agents)
            tree.DestroyAgent(a);
    }
    state.counters["agent"] = benchmark::Counter(f64(state.iterations()) * count,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Seconds per agent to tear down 100,000 agents in trees of count each, all built before the
// first is torn down: every side touches as much memory, so only the tree's size differs.
f64 TearDownPerAgent(u32 count)
{
    constexpr u32 kTotal = 100'000;
    const u32 trees = kTotal / count;
    std::vector<qCBasicOctree> built(trees);
    std::vector<std::vector<qIPartitioningAgent*>> agents(trees);
    for (u32 t = 0; t < trees; ++t)
        BuildSettled(built[t], agents[t], count);
    const auto start = std::chrono::steady_clock::now();
    for (u32 t = 0; t < trees; ++t)
    {
        for (qIPartitioningAgent* a : agents[t])
            built[t].DestroyAgent(a);
    }
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count() / kTotal;
}

// Tear-down per agent of 10,000 and of 100,000 agents over that of 1,000 (goal at most 1.2).
void OctreeTearDownRatio(benchmark::State& state)
{
    SPairedMedians at10k, at100k;
    for (auto _ : state)
    {
        at10k = TimePairs(7, [] { return TearDownPerAgent(1000); }, [] { return TearDownPerAgent(10000); });
        at100k = TimePairs(7, [] { return TearDownPerAgent(1000); }, [] { return TearDownPerAgent(100000); });
    }
    state.counters["x_1k_10k"] = at10k.Ratio();
    state.counters["x_1k_100k"] = at100k.Ratio();
    state.counters["ns_1k"] = at100k.m_fFirst * 1e9;
    state.counters["ns_100k"] = at100k.m_fSecond * 1e9;
}
} // namespace

BENCHMARK(BM_OctreeTearDown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(OctreeTearDownRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

// The physics world against plain Bullet on the same scenes: stepping 1,000 dynamic boxes on a
// static ground, and 10,000 closest-hit rays. The *Ratio benchmarks run both sides and report the
// engine's time over Bullet's (targets: 1.15 for the step, 1.3 for the rays).
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kBoxes = 1000;
constexpr u32 kSteps = 60;
constexpr u32 kRays = 10000;
constexpr f32 kStep = 1.0f / 60.0f;

// Box i of the grid: 32 per row, 1.5 apart, dropped from heights 1 to 4.
qCVec3 BoxPosition(u32 i)
{
    return qCVec3(f32(i % 32) * 1.5f - 24.0f, 1.0f + f32(i % 7) * 0.5f, f32(i / 32) * 1.5f - 24.0f);
}

qCMatrix4 At(const qCVec3& p)
{
    qCMatrix4 m;
    m.SetTranslation(p);
    return m;
}

// Rays straight down onto the grid, some between the boxes.
void RayEnds(u32 i, qCVec3& from, qCVec3& to)
{
    const f32 x = f32(i % 100) * 0.5f - 25.0f;
    const f32 z = f32(i / 100) * 0.5f - 25.0f;
    from = qCVec3(x, 10.0f, z);
    to = qCVec3(x, -10.0f, z);
}

struct SEngineScene
{
    qCBulletWorld m_oWorld;
    std::vector<qIStaticBox*> m_vpStatic;
    std::vector<qIDynamicBox*> m_vpDynamic;

    explicit SEngineScene(bool dynamic)
    {
        qSPhysicPlacement ground;
        ground.m_mTransform = At(qCVec3(0, -0.5f, 0));
        m_vpStatic.push_back(m_oWorld.CreateStaticBox(kPhysicFilterAll, qCVec3(60, 0.5f, 60), ground));
        m_vpStatic.back()->SetActive(true);
        for (u32 i = 0; i < kBoxes; ++i)
        {
            if (dynamic)
            {
                qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, qCVec3(0.5f, 0.5f, 0.5f));
                box->SetTransform(At(BoxPosition(i)));
                box->SetActive(true);
                m_vpDynamic.push_back(box);
            }
            else
            {
                qSPhysicPlacement placement;
                placement.m_mTransform = At(BoxPosition(i));
                m_vpStatic.push_back(m_oWorld.CreateStaticBox(kPhysicFilterAll, qCVec3(0.5f, 0.5f, 0.5f), placement));
                m_vpStatic.back()->SetActive(true);
            }
        }
    }
    ~SEngineScene()
    {
        for (qIDynamicBox* box : m_vpDynamic)
            m_oWorld.DestroyDynamicBox(box);
        for (qIStaticBox* box : m_vpStatic)
            m_oWorld.DestroyStaticBox(box);
    }
};

struct SPlainScene
{
    btDefaultCollisionConfiguration m_oConfiguration;
    btCollisionDispatcher m_oDispatcher{&m_oConfiguration};
    btDbvtBroadphase m_oBroadphase;
    btSequentialImpulseConstraintSolver m_oSolver;
    btDiscreteDynamicsWorld m_oWorld{&m_oDispatcher, &m_oBroadphase, &m_oSolver, &m_oConfiguration};
    btBoxShape m_oGroundShape{btVector3(60, 0.5f, 60)};
    btBoxShape m_oBoxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> m_vStates;
    std::vector<std::unique_ptr<btCollisionObject>> m_vObjects;

    explicit SPlainScene(bool dynamic)
    {
        m_oWorld.setGravity(btVector3(0, -10, 0));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&m_oGroundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        m_oWorld.addCollisionObject(ground.get());
        m_vObjects.push_back(std::move(ground));
        btVector3 inertia;
        m_oBoxShape.calculateLocalInertia(1.0f, inertia);
        for (u32 i = 0; i < kBoxes; ++i)
        {
            const qCVec3 p = BoxPosition(i);
            const btTransform t(btQuaternion::getIdentity(), btVector3(p.m_fX, p.m_fY, p.m_fZ));
            if (dynamic)
            {
                m_vStates.push_back(std::make_unique<btDefaultMotionState>(t));
                auto body = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(1.0f, m_vStates.back().get(), &m_oBoxShape, inertia));
                m_oWorld.addRigidBody(body.get());
                m_vObjects.push_back(std::move(body));
            }
            else
            {
                auto box = std::make_unique<btCollisionObject>();
                box->setCollisionShape(&m_oBoxShape);
                box->setWorldTransform(t);
                m_oWorld.addCollisionObject(box.get());
                m_vObjects.push_back(std::move(box));
            }
        }
    }
    ~SPlainScene()
    {
        for (auto& object : m_vObjects)
            m_oWorld.removeCollisionObject(object.get());
    }
};

double EngineSteps()
{
    SEngineScene scene(true);
    scene.m_oWorld.SetGravity(qCVec3(0, -10, 0));
    const auto start = std::chrono::steady_clock::now();
    for (u32 s = 0; s < kSteps; ++s)
        scene.m_oWorld.Step(&kStep);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PlainSteps()
{
    SPlainScene scene(true);
    const auto start = std::chrono::steady_clock::now();
    for (u32 s = 0; s < kSteps; ++s)
        scene.m_oWorld.stepSimulation(kStep, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double EngineRays(SEngineScene& scene)
{
    u32 hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < kRays; ++i)
    {
        qCVec3 from, to, point;
        RayEnds(i, from, to);
        hits += scene.m_oWorld.RayCastClosest(kPhysicFilterAll, from, to, &point, nullptr, nullptr) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PlainRays(SPlainScene& scene)
{
    u32 hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (u32 i = 0; i < kRays; ++i)
    {
        qCVec3 from, to;
        RayEnds(i, from, to);
        const btVector3 a(from.m_fX, from.m_fY, from.m_fZ), b(to.m_fX, to.m_fY, to.m_fZ);
        btCollisionWorld::ClosestRayResultCallback callback(a, b);
        scene.m_oWorld.rayTest(a, b, callback);
        hits += callback.hasHit() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepEngine(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(EngineSteps());
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}
BENCHMARK(BM_StepEngine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StepBullet(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PlainSteps());
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}
BENCHMARK(BM_StepBullet)->UseManualTime()->Unit(benchmark::kMillisecond);

// Alternating runs, the best of each side: the engine's step time over plain Bullet's.
void BM_StepRatio(benchmark::State& state)
{
    double engine = 1e30, plain = 1e30;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineSteps());
        plain = std::min(plain, PlainSteps());
    }
    state.counters["ratio"] = engine / plain;
    state.counters["engine_us_per_body_step"] = engine * 1e6 / (kBoxes * kSteps);
}
BENCHMARK(BM_StepRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RayRatio(benchmark::State& state)
{
    SEngineScene engineScene(false);
    SPlainScene plainScene(false);
    engineScene.m_oWorld.GetDynamicsWorld()->updateAabbs();
    plainScene.m_oWorld.updateAabbs();
    double engine = 1e30, plain = 1e30;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineRays(engineScene));
        plain = std::min(plain, PlainRays(plainScene));
    }
    state.counters["ratio"] = engine / plain;
    state.counters["engine_ns_per_ray"] = engine * 1e9 / kRays;
}
BENCHMARK(BM_RayRatio)->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace

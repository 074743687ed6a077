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
// 1,000 boxes at 32 per row give 31 full rows and one of 8. The 60 steps of 1/60 s simulate one
// second of falling and settling.
constexpr u32 kBoxes = 1000;
constexpr u32 kSteps = 60;
constexpr u32 kRays = 10000;
constexpr f32 kStep = 1.0f / 60.0f;

// Box i of the grid: 32 per row, 1.5 apart, dropped from heights 1 to 4.
qCVec3 BoxPosition(u32 i)
{
    // Box 40 is at x = 8 * 1.5 - 24 = -12, y = 1 + 5 * 0.5 = 3.5 and z = 1.5 - 24 = -22.5. Boxes
    // are 1 wide, so neighbours start 0.5 apart, and the cycle of 7 heights makes them land at
    // different times.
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
    // Ray 230 goes down at x = 30 * 0.5 - 25 = -10 and z = 2 * 0.5 - 25 = -24. The highest box top
    // is 4.5, well below the start at 10, and rays that miss the boxes still meet the ground.
    const f32 x = f32(i % 100) * 0.5f - 25.0f;
    const f32 z = f32(i / 100) * 0.5f - 25.0f;
    from = qCVec3(x, 10.0f, z);
    to = qCVec3(x, -10.0f, z);
}

// The engine's side of both comparisons. The flag decides whether the grid is made of falling
// boxes for the step test or of fixed ones for the rays; SPlainScene must place the same boxes for
// the ratios to mean anything.
struct SEngineScene
{
    qCBulletWorld m_oWorld;
    std::vector<qIStaticBox*> m_vpStatic;
    std::vector<qIDynamicBox*> m_vpDynamic;

    explicit SEngineScene(bool dynamic)
    {
        qSPhysicPlacement ground;
        // Centred half a unit down with a half height of 0.5, so the ground's top is y = 0.
        ground.m_mTransform = At(qCVec3(0, -0.5f, 0));
        m_vpStatic.push_back(m_oWorld.CreateStaticBox(kPhysicFilterAll, qCVec3(60, 0.5f, 60), ground));
        m_vpStatic.back()->SetActive(true);
        for (u32 i = 0; i < kBoxes; ++i)
        {
            if (dynamic)
            {
                qIDynamicBox* box = m_oWorld.CreateDynamicBox(kPhysicFilterAll, 1.0f, qCVec3(0.5f, 0.5f, 0.5f));
                // Dynamic boxes are created without a placement, so the transform is set before
                // activation; the static ones receive theirs at creation.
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
    // The boxes go back to the world through the call that matches their kind; the world itself is
    // a member and is destroyed after this body.
    ~SEngineScene()
    {
        for (qIDynamicBox* box : m_vpDynamic)
            m_oWorld.DestroyDynamicBox(box);
        for (qIStaticBox* box : m_vpStatic)
            m_oWorld.DestroyStaticBox(box);
    }
};

// The same scene in plain Bullet. Member order matters: the world is built from the addresses of
// the members above it, and the bodies, declared last, are destroyed before the motion states and
// shapes they point to.
struct SPlainScene
{
    btDefaultCollisionConfiguration m_oConfiguration;
    btCollisionDispatcher m_oDispatcher{&m_oConfiguration};
    btDbvtBroadphase m_oBroadphase;
    btSequentialImpulseConstraintSolver m_oSolver;
    btDiscreteDynamicsWorld m_oWorld{&m_oDispatcher, &m_oBroadphase, &m_oSolver, &m_oConfiguration};
    btBoxShape m_oGroundShape{btVector3(60, 0.5f, 60)};
    // A single shape is shared by all the boxes, static or dynamic.
    btBoxShape m_oBoxShape{btVector3(0.5f, 0.5f, 0.5f)};
    // A rigid body does not own its motion state, so the states are kept alive here.
    std::vector<std::unique_ptr<btDefaultMotionState>> m_vStates;
    std::vector<std::unique_ptr<btCollisionObject>> m_vObjects;

    explicit SPlainScene(bool dynamic)
    {
        // Set before bodies are added, since addRigidBody hands the world's gravity to the body.
        // EngineSteps uses the same -10.
        m_oWorld.setGravity(btVector3(0, -10, 0));
        auto ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(&m_oGroundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        // A bare collision object is static by default, so the ground needs no mass or motion
        // state.
        m_oWorld.addCollisionObject(ground.get());
        m_vObjects.push_back(std::move(ground));
        btVector3 inertia;
        // Computed once because shape and mass are shared. A unit cube of mass 1 gives (1 + 1) /
        // 12, about 0.167, per axis; leaving it at zero would stop the boxes from rotating.
        m_oBoxShape.calculateLocalInertia(1.0f, inertia);
        for (u32 i = 0; i < kBoxes; ++i)
        {
            const qCVec3 p = BoxPosition(i);
            const btTransform t(btQuaternion::getIdentity(), btVector3(p.m_fX, p.m_fY, p.m_fZ));
            if (dynamic)
            {
                // The body reads its starting transform from the motion state, so no separate
                // placement call is needed.
                m_vStates.push_back(std::make_unique<btDefaultMotionState>(t));
                auto body = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(1.0f, m_vStates.back().get(), &m_oBoxShape, inertia));
                m_oWorld.addRigidBody(body.get());
                // Stored through the base class, whose destructor is virtual, so one list can own
                // static objects and rigid bodies alike.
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
    // The world outlives the objects as a member, so they are removed here before being freed. For
    // a rigid body this call does the rigid-body removal as well.
    ~SPlainScene()
    {
        for (auto& object : m_vObjects)
            m_oWorld.removeCollisionObject(object.get());
    }
};

// Builds a new scene for each call, so a run starts with the boxes in the air and not with a pile
// at rest. The elapsed time is computed before the scene is destroyed, so neither set-up nor
// tear-down counts.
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
    // With zero substeps Bullet takes one step of exactly kStep per call, giving 60 steps in all.
    for (u32 s = 0; s < kSteps; ++s)
        scene.m_oWorld.stepSimulation(kStep, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Works on a scene the caller keeps between passes; nothing moves in it, so repeated passes cast
// the same rays at the same boxes.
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
    // Keeps the compiler from dropping the hit count as unused.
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
        // The conversion to Bullet's vectors is inside the timed loop and so part of this side's
        // time.
        const btVector3 a(from.m_fX, from.m_fY, from.m_fZ), b(to.m_fX, to.m_fY, to.m_fZ);
        // The callback holds the closest fraction so far and has to start anew for each ray.
        btCollisionWorld::ClosestRayResultCallback callback(a, b);
        scene.m_oWorld.rayTest(a, b, callback);
        hits += callback.hasHit() ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepEngine(benchmark::State& state)
{
    // Hands the library the measured stepping time; together with UseManualTime this keeps scene
    // building out of the report.
    for (auto _ : state)
        state.SetIterationTime(EngineSteps());
    // One item is one box in one step, so the rate stays comparable if the constants change.
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}
BENCHMARK(BM_StepEngine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StepBullet(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(PlainSteps());
    // The same item as in BM_StepEngine, which lets the two rates be read side by side.
    state.SetItemsProcessed(state.iterations() * kBoxes * kSteps);
}
BENCHMARK(BM_StepBullet)->UseManualTime()->Unit(benchmark::kMillisecond);

// Alternating runs, the best of each side: the engine's step time over plain Bullet's.
void BM_StepRatio(benchmark::State& state)
{
    // Starts above any real time so that the first run replaces it.
    double engine = 1e30, plain = 1e30;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineSteps());
        plain = std::min(plain, PlainSteps());
    }
    state.counters["ratio"] = engine / plain;
    // Spread over 1,000 * 60 = 60,000 body steps: 0.06 s gives 1 microsecond.
    state.counters["engine_us_per_body_step"] = engine * 1e6 / (kBoxes * kSteps);
}
BENCHMARK(BM_StepRatio)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RayRatio(benchmark::State& state)
{
    // Static boxes keep the scene fixed, so one pair of scenes can serve all iterations.
    SEngineScene engineScene(false);
    SPlainScene plainScene(false);
    // The worlds are never stepped here, so their broadphase boxes are refreshed explicitly before
    // the first ray.
    engineScene.m_oWorld.GetDynamicsWorld()->updateAabbs();
    plainScene.m_oWorld.updateAabbs();
    double engine = 1e30, plain = 1e30;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineRays(engineScene));
        plain = std::min(plain, PlainRays(plainScene));
    }
    state.counters["ratio"] = engine / plain;
    // Over 10,000 rays, 0.01 s comes to 1,000 ns per ray.
    state.counters["engine_ns_per_ray"] = engine * 1e9 / kRays;
}
BENCHMARK(BM_RayRatio)->Iterations(10)->Unit(benchmark::kMillisecond);
} // namespace

// ---------------------------------------------------------------------------------------------
// 1,000 placements of a 2,000-triangle collision mesh at four scales: shared shape lists (cached
// shapes) against one triangle-mesh shape with its own hierarchy per placement in plain Bullet.

#include "partitioning/ShapeList.h"
#include "physics/BulletPhysicModule.h"
#include "physics/BulletShapeList.h"

namespace
{
// The scales are handed out in turn by i % 4, so each is used by 250 placements.
constexpr u32 kPlacements = 1000;
constexpr f32 kScales[4] = {0.5f, 1.0f, 1.5f, 2.0f};

// A bumpy 32 x 32 grid of 1,922 triangles plus a few more to reach 2,000.
const qSTriangleMesh& Terrain()
{
    // Built by the first call and then shared read-only, so both sides place the same triangles.
    // SSharedScene's constructor and SPlainMeshScene::Build call it ahead of their clocks.
    static const qSTriangleMesh s_Mesh = [] {
        qSTriangleMesh mesh;
        constexpr u32 n = 32;
        // Vertices are appended row by row, which is what makes z * n + x their index below. The
        // bump pattern gives heights from 0 to 0.2.
        for (u32 z = 0; z < n; ++z)
            for (u32 x = 0; x < n; ++x)
                mesh.AddVertex()->m_v3Position =
                    qCVec3(f32(x) * 0.1f - 1.6f, 0.05f * f32((x * 7 + z * 3) % 5), f32(z) * 0.1f - 1.6f);
        for (u32 z = 0; z + 1 < n; ++z)
            for (u32 x = 0; x + 1 < n; ++x)
            {
                // The cell at x = 2, z = 1 has i = 34 and yields the triangles 34, 66, 35 and 35,
                // 66, 67, which share the edge from 35 to 66.
                const u32 i = z * n + x;
                mesh.m_vTriangles.Append(qSTriangle{{i, i + n, i + 1}});
                mesh.m_vTriangles.Append(qSTriangle{{i + 1, i + n, i + n + 1}});
            }
        // Adds 78 copies of a triangle over the corners of the first cell. They lie on a triangle
        // already there, so the count grows while the surface stays the same.
        while (mesh.m_vTriangles.GetCount() < 2000)
            mesh.m_vTriangles.Append(qSTriangle{{0, 1, n}});
        return mesh;
    }();
    return s_Mesh;
}

qCVec3 PlacementAt(u32 i)
{
    // Forty per row, 8 apart: placement 85 is at x = 5 * 8 - 160 = -120 and z = 2 * 8 - 100 = -84.
    // The mesh spans 3.1, or 6.2 at scale 2, so placements do not overlap.
    return qCVec3(f32(i % 40) * 8.0f - 160.0f, 0.0f, f32(i / 40) * 8.0f - 100.0f);
}

// One shape set serves all placements. The constructor prepares only the shape list, which leaves
// the set and the placements to the timed Build; call that once per scene, as a second call would
// overwrite m_pSet.
struct SSharedScene
{
    qCBulletWorld m_oWorld;
    qC3dShapeList m_oShapes;
    qSPhysicShapeSet* m_pSet = nullptr;
    std::vector<qIStaticSharedShapeList*> m_vpLists;

    SSharedScene() { m_oShapes.AddMeshShape(qCMatrix4::Identity, Terrain()); }
    double Build()
    {
        // The clock starts before the set is created, so its one-time cost is charged to the
        // shared side.
        const auto start = std::chrono::steady_clock::now();
        GetBulletPhysicModule().CreateShapeSet(m_oShapes, &m_pSet);
        for (u32 i = 0; i < kPlacements; ++i)
        {
            qSPhysicPlacement placement;
            const f32 s = kScales[i % 4];
            placement.m_v3Scale = qCVec3(s, s, s);
            placement.m_mTransform.SetTranslation(PlacementAt(i));
            // All the placements pass the same m_pSet; only scale and position differ.
            m_vpLists.push_back(m_oWorld.CreateStaticSharedShapeList(kPhysicFilterAll, m_pSet, placement));
            m_vpLists.back()->SetActive(true);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The lists were created from the set, so they are destroyed before it.
    ~SSharedScene()
    {
        for (qIStaticSharedShapeList* list : m_vpLists)
            m_oWorld.DestroyStaticSharedShapeList(list);
        GetBulletPhysicModule().DestroyShapeSet(m_pSet);
    }
};

// A bare library world holding only the placements.
struct SBareWorld
{
    btDefaultCollisionConfiguration m_oConfiguration;
    btCollisionDispatcher m_oDispatcher{&m_oConfiguration};
    btDbvtBroadphase m_oBroadphase;
    btSequentialImpulseConstraintSolver m_oSolver;
    btDiscreteDynamicsWorld m_oWorld{&m_oDispatcher, &m_oBroadphase, &m_oSolver, &m_oConfiguration};
};

// The counterpart without sharing: a triangle mesh, a hierarchy and an object for each placement.
// The vectors are declared so that objects are freed before shapes and shapes before the meshes
// they read.
struct SPlainMeshScene
{
    SBareWorld m_oScene;
    std::vector<std::unique_ptr<btTriangleMesh>> m_vpMeshes;
    std::vector<std::unique_ptr<btBvhTriangleMeshShape>> m_vpShapes;
    std::vector<std::unique_ptr<btCollisionObject>> m_vpObjects;

    double Build()
    {
        // Fetched before the clock starts, so a first call that has to build the mesh is not
        // timed.
        const qSTriangleMesh& mesh = Terrain();
        const auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kPlacements; ++i)
        {
            auto triangles = std::make_unique<btTriangleMesh>();
            for (const qSTriangle& t : mesh.m_vTriangles)
                triangles->addTriangle(ToBt(mesh.m_vVertices[t.m_auIndex[0]].m_v3Position),
                                       ToBt(mesh.m_vVertices[t.m_auIndex[1]].m_v3Position),
                                       ToBt(mesh.m_vVertices[t.m_auIndex[2]].m_v3Position));
            // The constructor builds the hierarchy from the triangles, so they must all be added
            // by now. The shape keeps reading the triangle mesh and does not copy it.
            auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles.get(), true);
            const f32 s = kScales[i % 4];
            // Bullet rebuilds the hierarchy when the scale really changes, so placements at a
            // scale other than 1 build it twice, and that is part of the measured set-up.
            shape->setLocalScaling(btVector3(s, s, s));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            const qCVec3 p = PlacementAt(i);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.m_fX, p.m_fY, p.m_fZ)));
            m_oScene.m_oWorld.addCollisionObject(object.get());
            // Moving the pointers leaves the heap objects where they are, so the addresses already
            // given to the shape and the world remain valid.
            m_vpMeshes.push_back(std::move(triangles));
            m_vpShapes.push_back(std::move(shape));
            m_vpObjects.push_back(std::move(object));
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ~SPlainMeshScene()
    {
        // Takes the objects out while they still exist; the world is the first member and is
        // destroyed last.
        for (auto& object : m_vpObjects)
            m_oScene.m_oWorld.removeCollisionObject(object.get());
    }
};

void MeshRayEnds(u32 i, qCVec3& from, qCVec3& to)
{
    // Ray 205 falls at x = 5 * 3.2 - 160 + 0.05 = -143.95 and z = 2 * 2 - 100 + 0.05 = -95.95.
    // There is no ground in these scenes, so rays between placements miss: ray 0 meets placement
    // 0, ray 1 passes beside it.
    const f32 x = f32(i % 100) * 3.2f - 160.0f;
    const f32 z = f32(i / 100) * 2.0f - 100.0f;
    from = qCVec3(x + 0.05f, 5.0f, z + 0.05f);
    to = qCVec3(x + 0.05f, -5.0f, z + 0.05f);
}

// Set-up time of the plain placements over the shared ones (target: at least 10), and the engine's
// ray time over Bullet's on the same geometry (target: within 1.2); the cache's shapes are counted.
void BM_MeshPlacementRatios(benchmark::State& state)
{
    double shared = 1e30, plain = 1e30, engineRays = 1e30, plainRays = 1e30;
    u32 cached = 0;
    for (auto _ : state)
    {
        // Set-up is part of what is measured, so both scenes are built anew in each iteration and
        // destroyed at its end.
        SSharedScene sharedScene;
        shared = std::min(shared, sharedScene.Build());
        SPlainMeshScene plainScene;
        plain = std::min(plain, plainScene.Build());
        // Read while the placements exist, since the cache belongs to the scene's world.
        cached = sharedScene.m_oWorld.GetShapeCache().GetEntryCount();
        // Neither world is stepped, so both get their broadphase boxes updated before the rays.
        sharedScene.m_oWorld.GetDynamicsWorld()->updateAabbs();
        plainScene.m_oScene.m_oWorld.updateAabbs();
        u32 hits[2] = {0, 0};
        auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            qCVec3 from, to;
            MeshRayEnds(i, from, to);
            // No output is requested, only whether something was hit, whereas EngineRays also asks
            // for the point.
            hits[0] += sharedScene.m_oWorld.RayCastClosest(kPhysicFilterAll, from, to, nullptr, nullptr, nullptr);
        }
        engineRays = std::min(engineRays, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            qCVec3 from, to;
            MeshRayEnds(i, from, to);
            const btVector3 a = ToBt(from), b = ToBt(to);
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            plainScene.m_oScene.m_oWorld.rayTest(a, b, callback);
            hits[1] += callback.hasHit();
        }
        plainRays = std::min(plainRays, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Overwritten in each iteration, so the last pass is what gets reported. The two counts
        // are shown side by side and not checked against each other.
        state.counters["hits_engine"] = hits[0];
        state.counters["hits_bullet"] = hits[1];
    }
    // Plain over shared, so higher is better for the engine; ray_ratio is the other way round.
    state.counters["setup_speedup"] = plain / shared;
    state.counters["ray_ratio"] = engineRays / plainRays;
    state.counters["cached_shapes"] = cached;
    // Triangle data held (hierarchies aside): the engine's one copy shared by its cached shapes,
    // Bullet's one copy per placement (btTriangleMesh keeps 3 floats and 3 indices per corner).
    const double meshBytes = Terrain().m_vVertices.GetCount() * 12.0 + Terrain().m_vTriangles.GetCount() * 12.0;
    // Worked out from the counts, not measured: 1,024 vertices and 2,000 triangles at 12 bytes
    // each make 36,288 bytes.
    state.counters["mesh_bytes_engine"] = meshBytes;
    // A triangle takes three corners of 16 bytes and 12 bytes of indices, 60 in all; 1,000
    // placements of 2,000 triangles come to 120,000,000 bytes.
    state.counters["mesh_bytes_bullet"] = kPlacements * Terrain().m_vTriangles.GetCount() * (3 * 16.0 + 12.0);
    state.counters["shared_setup_ms"] = shared * 1e3;
}
BENCHMARK(BM_MeshPlacementRatios)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

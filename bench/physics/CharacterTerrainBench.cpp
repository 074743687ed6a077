// Walking characters and height-field rays against plain Bullet: 200 characters walking over a
// ground with steps for 600 frames (target ratio 1.2), and 10,000 closest-hit rays on a 256 by 256
// height field (target ratio 1.2). Each *Ratio benchmark reports the engine's time over Bullet's.
#include "physics/BulletWorld.h"
#include "physics/PhysicCharacter.h"
#include "physics/PhysicTerrain.h"

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The 200 characters fill the start grid exactly (10 rows of 20); a larger count adds rows along
// z, which must still fit on the ground box and the ledges. The 600 frames of 1/60 s make a 10 s
// walk.
constexpr u32 kCharacters = 200;
constexpr u32 kFrames = 600;
// The 0.2 rise has to stay below the 0.35 step height given to both kinds of character, or they
// would be stopped at the first ledge.
constexpr u32 kSteps = 8; // ledges of 0.2 across the walk
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr i32 kFieldSize = 256;
constexpr u32 kRays = 10000;

// Character i starts on a 20 by 10 grid, 2 apart, and walks along +x at 2 m/s.
btVector3 CharacterStart(u32 i)
{
    // The y is the capsule's centre: half of the 1.8 height is 0.9, which leaves the feet 0.15
    // above the ground's top at 0. Character 45 starts at x = 5 * 2 - 20 = -10 and z = 2 * 2 - 10
    // = -6.
    return btVector3(f32(i % 20) * 2.0f - 20.0f, 1.05f, f32(i / 20) * 2.0f - 10.0f);
}
// A velocity in units per second, not a displacement per step; both walks read it, so they ask for
// the same motion.
const btVector3 kWalk(2.0f, 0.0f, 0.0f);

// Ledge k covers x from 3k to 60, its top 0.2 above the last: the walkers climb several of them.
btVector3 StepCentre(u32 k)
{
    // Ledge 2 runs from x = 6 to 60, so its centre is at x = 33. Its centre height and half height
    // are both 0.3, which puts the bottom at 0 and the top at 0.6.
    return btVector3((f32(k) * 3.0f + 60.0f) * 0.5f, f32(k + 1) * 0.1f, 0.0f);
}
btVector3 StepHalf(u32 k)
{
    // Must stay in step with StepCentre: centre plus half extent gives x = 60 for any k, and the
    // two y values are equal so that the ledges stand on the ground.
    return btVector3((60.0f - f32(k) * 3.0f) * 0.5f, f32(k + 1) * 0.1f, 30.0f);
}

// Returns the seconds spent in the frame loop alone; building the scene and tearing it down fall
// outside the two clock reads.
double EngineWalk()
{
    qCBulletWorld world;
    std::vector<qIStaticBox*> boxes;
    qSPhysicPlacement ground;
    ground.m_mTransform.SetTranslation(qCVec3(0, -0.5f, 0));
    // The box is 0.5 in half height and centred at -0.5, so the walking surface lies at y = 0, the
    // level the start heights and ledges are measured from.
    boxes.push_back(world.CreateStaticBox(kPhysicFilterAll, qCVec3(100, 0.5f, 40), ground));
    for (u32 k = 0; k < kSteps; ++k)
    {
        qSPhysicPlacement step;
        const btVector3 c = StepCentre(k), h = StepHalf(k);
        step.m_mTransform.SetTranslation(qCVec3(c.x(), c.y(), c.z()));
        boxes.push_back(world.CreateStaticBox(kPhysicFilterAll, qCVec3(h.x(), h.y(), h.z()), step));
    }
    for (qIStaticBox* box : boxes)
        box->SetActive(true);
    std::vector<qIPhysicCharacter*> characters;
    for (u32 i = 0; i < kCharacters; ++i)
    {
        // The same body as in PlainWalk: there a capsule of radius 0.4 with a 1.0 cylinder, 1.0 +
        // 2 * 0.4 = 1.8 in total, and a step height of 0.35.
        qIPhysicCharacter* c = world.CreateCharacter(kPhysicFilterAll, 0.4f, 1.8f, 0.35f);
        const btVector3 p = CharacterStart(i);
        // CharacterStart gives a centre and this call takes the feet, hence the 0.9 taken off:
        // 1.05 becomes 0.15.
        c->SetFootPosition(qCVec3(p.x(), p.y() - 0.9f, p.z()));
        c->SetActive(true);
        characters.push_back(c);
    }
    // Converted once, ahead of the clock, so the loop does not pay for it.
    const qCVec3 walk(kWalk.x(), kWalk.y(), kWalk.z());
    const auto start = std::chrono::steady_clock::now();
    for (u32 f = 0; f < kFrames; ++f)
    {
        // The velocity is granted for one frame's length, so it is renewed before each step, just
        // as in PlainWalk.
        for (qIPhysicCharacter* c : characters)
            c->SetVelocityForTimeInterval(walk, kFrame);
        world.Step(&kFrame);
    }
    // Read before the destroy loops so that tear-down does not count.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (qIPhysicCharacter* c : characters)
        world.DestroyCharacter(c);
    for (qIStaticBox* box : boxes)
        world.DestroyStaticBox(box);
    return seconds;
}

// The same walk built from Bullet's own objects, timed over the same part. The world keeps plain
// pointers to the configuration, dispatcher, broadphase and solver, so these are declared first
// and outlive it.
double PlainWalk()
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    // This callback is what fills the ghosts' lists of overlapping objects. Without it the
    // controllers would sweep against empty lists and walk through the ledges.
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    // Bullet stores only the addresses of shape and object. The unique_ptr elements keep those
    // addresses fixed while the vectors grow.
    auto addBox = [&](const btVector3& centre, const btVector3& half) {
        shapes.push_back(std::make_unique<btBoxShape>(half));
        statics.push_back(std::make_unique<btCollisionObject>());
        statics.back()->setCollisionShape(shapes.back().get());
        // Set before the object is added, because adding computes the broadphase box from the
        // current transform.
        statics.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
        world.addCollisionObject(statics.back().get());
    };
    addBox(btVector3(0, -0.5f, 0), btVector3(100, 0.5f, 40));
    for (u32 k = 0; k < kSteps; ++k)
        addBox(StepCentre(k), StepHalf(k));
    // One shape serves all the ghosts. Bullet's second argument is the cylinder's length without
    // the caps.
    btCapsuleShape capsule(0.4f, 1.0f);
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> controllers;
    for (u32 i = 0; i < kCharacters; ++i)
    {
        ghosts.push_back(std::make_unique<btPairCachingGhostObject>());
        btPairCachingGhostObject* ghost = ghosts.back().get();
        ghost->setCollisionShape(&capsule);
        // This replaces the default static flag, so the ghost counts as a kinematic object that
        // its controller moves.
        ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        controllers.push_back(std::make_unique<btKinematicCharacterController>(ghost, &capsule, 0.35f, btVector3(0, 1, 0)));
        ghost->setWorldTransform(btTransform(btQuaternion::getIdentity(), CharacterStart(i)));
        // Group and mask of -1 have all bits set, so filtering lets the ghosts pair with the boxes
        // and with one another.
        world.addCollisionObject(ghost, -1, -1);
        // As an action, the controller is updated by the world inside stepSimulation; this is
        // where the walking is done.
        world.addAction(controllers.back().get());
    }
    const auto start = std::chrono::steady_clock::now();
    for (u32 f = 0; f < kFrames; ++f)
    {
        for (auto& controller : controllers)
            controller->setVelocityForTimeInterval(kWalk, kFrame);
        // Zero substeps makes Bullet advance once by exactly kFrame, with no fixed-step
        // accumulator that could skip or repeat a step.
        world.stepSimulation(kFrame, 0);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Controllers, ghosts, statics and shapes are declared after the world and die before it, so
    // they are taken out here; otherwise the world's destructor would reach freed objects.
    for (u32 i = 0; i < kCharacters; ++i)
    {
        world.removeAction(controllers[i].get());
        world.removeCollisionObject(ghosts[i].get());
    }
    for (auto& object : statics)
        world.removeCollisionObject(object.get());
    return seconds;
}

// Rolling ground: heights between 0 and 8.
std::vector<f32> FieldHeights()
{
    std::vector<f32> heights(size_t(kFieldSize) * kFieldSize);
    // Rows run along x, so sample (x, z) sits at x + z * 256. The two waves add at most 2 each to
    // the base of 4, which keeps heights within the 0 to 8 given to both terrains; sample (0, 0)
    // is 4 + 0 + 2 = 6.
    for (i32 z = 0; z < kFieldSize; ++z)
        for (i32 x = 0; x < kFieldSize; ++x)
            heights[size_t(x + z * kFieldSize)] = 4.0f + 2.0f * std::sin(f32(x) * 0.1f) + 2.0f * std::cos(f32(z) * 0.13f);
    return heights;
}

// Slanted rays spread over the field.
void RayEnds(u32 i, btVector3& from, btVector3& to)
{
    // Ray 250 starts at x = 50 * 2.5 - 125 = 0 and z = 2 * 2.5 - 125 = -120. Starts reach 122.5 at
    // most, and even with the slant the ends stay inside the field's 127.5 half width.
    const f32 x = f32(i % 100) * 2.5f - 125.0f;
    const f32 z = f32(i / 100) * 2.5f - 125.0f;
    from = btVector3(x, 20.0f, z);
    to = btVector3(x + 3.0f, -20.0f, z - 2.0f);
}

void BM_CharacterWalkRatio(benchmark::State& state)
{
    // Larger than any real time, so the first run replaces it. The minimum keeps the run least
    // disturbed by the machine.
    double engine = 1e30, plain = 1e30;
    for (auto _ : state)
    {
        // Both walks run in one iteration, so the time the library prints covers the pair with its
        // set-up; the counters carry the comparison.
        engine = std::min(engine, EngineWalk());
        plain = std::min(plain, PlainWalk());
    }
    state.counters["ratio"] = engine / plain;
    // Seconds to microseconds over 200 * 600 = 120,000 character frames: a 0.12 s walk gives 1.
    state.counters["engine_us_per_character_frame"] = engine * 1e6 / (kCharacters * kFrames);
}
BENCHMARK(BM_CharacterWalkRatio)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HeightFieldRayRatio(benchmark::State& state)
{
    // Bullet's height field reads this array in place, so it is declared ahead of the worlds and
    // shape and must not be resized while they exist.
    const std::vector<f32> heights = FieldHeights();
    qCBulletWorld engineWorld;
    qSPhysicTerrainDesc desc;
    desc.m_pfHeights = heights.data();
    desc.m_iWidth = kFieldSize;
    desc.m_iLength = kFieldSize;
    desc.m_fMinHeight = 0.0f;
    desc.m_fMaxHeight = 8.0f;
    qIPhysicTerrain* terrain = engineWorld.CreateTerrain(kPhysicFilterAll, desc, qSPhysicPlacement());
    terrain->SetPosition(qCVec3(0, 4, 0));
    terrain->SetActive(true);
    // No step is run before the rays, so the broadphase boxes are brought up to date by hand.
    engineWorld.GetDynamicsWorld()->updateAabbs();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    // Ray tests need no solver or dynamics, so a bare collision world is enough.
    btCollisionWorld plainWorld(&dispatcher, &broadphase, &configuration);
    // The 1 after the height range selects y as the up axis; the range must enclose the samples
    // because the shape's bounds come from it.
    btHeightfieldTerrainShape shape(kFieldSize, kFieldSize, heights.data(), 1.0f, 0.0f, 8.0f, 1, PHY_FLOAT, false);
    btCollisionObject field;
    field.setCollisionShape(&shape);
    // Bullet centres a height field on the middle of its range, (0 + 8) / 2 = 4. Raising it by 4
    // puts a sample of height h at world y = h.
    field.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 4, 0)));
    plainWorld.addCollisionObject(&field);
    plainWorld.updateAabbs();

    double engine = 1e30, plain = 1e30;
    u32 engineHits = 0, plainHits = 0;
    for (auto _ : state)
    {
        // Reset for each pass, so the final comparison and the hits counter are about one pass of
        // 10,000 rays, not a sum.
        engineHits = plainHits = 0;
        auto start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            btVector3 a, b;
            RayEnds(i, a, b);
            qCVec3 point;
            engineHits += engineWorld.RayCastClosest(kPhysicFilterAll, qCVec3(a.x(), a.y(), a.z()),
                                                     qCVec3(b.x(), b.y(), b.z()), &point, nullptr, nullptr)
                              ? 1
                              : 0;
        }
        engine = std::min(engine, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        for (u32 i = 0; i < kRays; ++i)
        {
            btVector3 a, b;
            RayEnds(i, a, b);
            // A new callback per ray: it remembers the closest fraction found, and a reused one
            // would cut the next ray short.
            btCollisionWorld::ClosestRayResultCallback callback(a, b);
            plainWorld.rayTest(a, b, callback);
            plainHits += callback.hasHit() ? 1 : 0;
        }
        plain = std::min(plain, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["ratio"] = engine / plain;
    state.counters["hits"] = engineHits;
    // Ratios mean little if the sides found different surfaces, so unequal counts turn the result
    // into an error.
    if (engineHits != plainHits)
        state.SkipWithError("the two worlds disagree");
    // The field object is destroyed before plainWorld, so it has to leave the world first.
    plainWorld.removeCollisionObject(&field);
    engineWorld.DestroyTerrain(terrain);
}
BENCHMARK(BM_HeightFieldRayRatio)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

// Contact listing of 200 ghosts in a field of 2,000 resting bodies: the engine's GetContacts
// against a plain loop over the same pair-caching ghosts' manifolds (target ratio 1.3).
#include "physics/BulletGhosts.h"
#include "physics/BulletWorld.h"

#include "maths/ExtentUnion.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
// Boxes form 40 rows of 50 and ghosts 10 rows of 20. The ghosts' last centre, x = 46.1 and z =
// 36.5, is still inside the box field, so changing one count means checking the other grid.
constexpr u32 kGhostBodies = 2000;
constexpr u32 kGhosts = 200;

// One row of the plain listing, seen from the ghost: the body met, the point on the ghost, the
// normal towards the other body and the offset from the ghost's point to the other's.
struct SPlainContact
{
    const btCollisionObject* m_pOther;
    btVector3 m_vPoint, m_vNormal, m_vOffset;
};

// One scene serves both listings, so they walk the very same ghosts and pair caches. The vectors
// hold plain pointers to objects made by the world.
struct SGhostField
{
    qCBulletWorld m_oWorld;
    std::vector<qIStaticBox*> m_vpBodies;
    std::vector<qCBulletGhostSphere*> m_vpGhosts;

    SGhostField()
    {
        for (u32 i = 0; i < kGhostBodies; ++i)
        {
            qSPhysicPlacement at;
            // Boxes 0.9 wide at a pitch of 1 leave gaps of 0.1. Box 123 is at x = 23, z = 2.
            at.m_mTransform.SetTranslation(qCVec3(f32(i % 50) * 1.0f, 0.0f, f32(i / 50) * 1.0f));
            m_vpBodies.push_back(m_oWorld.CreateStaticBox(kPhysicFilterAll, qCVec3(0.45f, 0.45f, 0.45f), at));
            m_vpBodies.back()->SetActive(true);
        }
        for (u32 i = 0; i < kGhosts; ++i)
        {
            qSPhysicPlacement at;
            at.m_bKinematic = true;
            // A sphere of radius 0.9 at height 0.3 sinks into the boxes, whose tops are at 0.45.
            // The 2.4 pitch is no multiple of the box pitch, so the overlap varies along a row;
            // being above 1.8, it also keeps ghosts from touching each other.
            at.m_mTransform.SetTranslation(qCVec3(f32(i % 20) * 2.4f + 0.5f, 0.3f, f32(i / 20) * 4.0f + 0.5f));
            // The cast is unchecked and relies on the extent being a sphere; another extent kind
            // would need another ghost type here.
            m_vpGhosts.push_back(static_cast<qCBulletGhostSphere*>(
                m_oWorld.CreateGhostPrimitive(kPhysicFilterAll, qCExtentUnion::MakeSphere(0.9f), at)));
            m_vpGhosts.back()->SetActive(true);
        }
        // Runs broadphase and narrowphase once without advancing time, so pairs are settled before
        // the first timed listing.
        m_oWorld.GetDynamicsWorld()->performDiscreteCollisionDetection();
    }
    ~SGhostField() { m_oWorld.DestroyRemainingObjects(); }
};

// Adds to count instead of setting it, so totals build up over the passes. The array is shared by
// all ghosts of a pass and created before the clock starts.
double EngineListing(SGhostField& field, u64& count)
{
    qCTVector<qSGhostContact> contacts;
    const auto start = std::chrono::steady_clock::now();
    for (qCBulletGhostSphere* ghost : field.m_vpGhosts)
    {
        ghost->GetContacts(contacts);
        count += contacts.GetCount();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Does by hand what a listing needs: refresh the ghost's pairs, collect their manifolds and keep
// the penetrating points, turned to the ghost's point of view.
double PlainListing(SGhostField& field, u64& count)
{
    btDiscreteDynamicsWorld* world = field.m_oWorld.GetDynamicsWorld();
    std::vector<SPlainContact> contacts;
    btManifoldArray manifolds;
    const auto start = std::chrono::steady_clock::now();
    for (qCBulletGhostSphere* wrapper : field.m_vpGhosts)
    {
        btPairCachingGhostObject* ghost = wrapper->GetGhostObject();
        // Clearing keeps the capacity, so later ghosts seldom allocate.
        contacts.clear();
        btHashedOverlappingPairCache* cache = ghost->getOverlappingPairCache();
        // The ghost's cache has its own pairs, apart from the world's. Dispatching it creates
        // their algorithms and refreshes the contacts read below.
        world->getDispatcher()->dispatchAllCollisionPairs(cache, world->getDispatchInfo(), world->getDispatcher());
        btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
        {
            // A pair that was filtered out or never dispatched has no algorithm and so no
            // manifolds.
            if (!pairs[i].m_algorithm)
                continue;
            // getAllContactManifolds appends; without the reset the previous pair's manifolds
            // would be listed again.
            manifolds.resize(0);
            pairs[i].m_algorithm->getAllContactManifolds(manifolds);
            for (int m = 0; m < manifolds.size(); ++m)
            {
                const btPersistentManifold* manifold = manifolds[m];
                // The ghost can be either body of a manifold, and points and normal have to be
                // swapped accordingly.
                const bool first = manifold->getBody0() == ghost;
                for (int c = 0; c < manifold->getNumContacts(); ++c)
                {
                    const btManifoldPoint& p = manifold->getContactPoint(c);
                    // Bullet also keeps points that are close but still apart; only a negative
                    // distance is an overlap.
                    if (p.getDistance() >= 0.0f)
                        continue;
                    const btVector3 a = p.getPositionWorldOnA(), b = p.getPositionWorldOnB();
                    // Bullet's normal points from body 1 to body 0, so it is negated when the
                    // ghost is body 0. Either way the offset equals normal times distance: at a
                    // distance of -0.1 it is 0.1 long and runs against the normal.
                    contacts.push_back({first ? manifold->getBody1() : manifold->getBody0(), first ? a : b,
                                        first ? -p.m_normalWorldOnB : p.m_normalWorldOnB, first ? b - a : a - b});
                }
            }
        }
        count += contacts.size();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Alternating runs, the best of each side: the engine's listing time over the plain loop's.
void BM_GhostContactRatio(benchmark::State& state)
{
    // Built once outside the loop, so later passes find the pair algorithms already made.
    SGhostField field;
    double engine = 1e30, plain = 1e30;
    u64 engineCount = 0, plainCount = 0;
    for (auto _ : state)
    {
        engine = std::min(engine, EngineListing(field, engineCount));
        plain = std::min(plain, PlainListing(field, plainCount));
    }
    state.counters["ratio"] = engine / plain;
    // The counts are sums over all passes, hence the division by the iterations.
    state.counters["contacts_per_pass"] = double(engineCount) / double(state.iterations());
    // The listings must agree on the total number of contacts, or their times do not describe the
    // same work.
    if (engineCount != plainCount)
        state.SkipWithError("the two listings disagree");
}
BENCHMARK(BM_GhostContactRatio)->Iterations(20)->Unit(benchmark::kMillisecond);
} // namespace

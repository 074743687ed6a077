// Enemy attacks per frame. "ProjectileSweeps": 100 projectile attacks flying through a field of
// static boxes, each stepping its sweeps (the attack and the physic filter) once a frame;
// "BareRayCasts": the two closest-hit ray casts per projectile those sweeps make, on the same
// segments. Reported per projectile; the sweeps should stay within 1.1x of the bare casts.
// "PatrolFlock": one patrol path of four looping points steering 50 or 500 followers (cohesion,
// separation, player avoidance) in one group step a frame; reported per follower, which should
// stay within 1.2x from 50 to 500.
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "game/combat/TkPatrolPath.h"
#include "game/combat/TkProjectileAttack.h"
#include "game/level_mechanics/TkPnjController.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "maths/Random.h"
#include "physics/BulletWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr i32 kProjectiles = 100;
constexpr f32 kStep = 0.5f;
constexpr f32 kFlight = 40.0f; // back to the start past this distance

class CEnemyBenchHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall& call) override { m_vCalls.push_back(call); }
    void RemoveDeferredCalls(const void*) override {}
    qCScheduler m_aoSchedulers[EntityPhase_Count];
    std::vector<DeferredCall> m_vCalls;
};

// Boxes every 4 m along the flights, of the physic filter's group: most segments miss, some hit.
struct SBoxField
{
    SBoxField()
    {
        for (i32 row = 0; row < 10; ++row)
            for (i32 column = 0; column < 10; ++column)
            {
                qSPhysicPlacement at;
                at.m_mTransform.SetTranslation(qCVec3(f32(column) * 2.0f, 0.0f, f32(row) * 4.0f + 2.0f));
                qIStaticBox* box = m_oWorld.CreateStaticBox(qCPhysicFilter(-1, 1u, 1u), {0.3f, 0.3f, 0.3f}, at);
                box->SetActive(true);
                m_vpBoxes.push_back(box);
            }
    }
    ~SBoxField()
    {
        for (qIStaticBox* box : m_vpBoxes)
            m_oWorld.DestroyStaticBox(box);
    }
    qCBulletWorld m_oWorld;
    std::vector<qIStaticBox*> m_vpBoxes;
};

qCVec3 Lane(i32 i, f32 z)
{
    // Half of the lanes run through the boxes' columns, half between them.
    return qCVec3(f32(i % 20), 0.0f, z);
}

void ProjectileSweeps(benchmark::State& state)
{
    EnsureMetaStarted();
    SBoxField field;
    qIGameScene scene;
    scene.SetPhysicWorld(&field.m_oWorld);
    CEnemyBenchHost host;
    qCTkEntityCpntProjectileAttackSettings settings;
    settings.m_AttackCollisionFilter = qCPhysicFilter(-1, 2u, 2u);
    settings.m_oPhysicCollisionFilter = qCPhysicFilter(-1, 1u, 1u);
    std::vector<std::unique_ptr<qCEntity>> shots;
    std::vector<qCTkEntityCpntProjectileAttack*> attacks;
    for (i32 i = 0; i < kProjectiles; ++i)
    {
        auto shot = std::make_unique<qCEntity>(&scene);
        shot->SetSceneHost(&host);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        shot->Build(list);
        shot->SetPositionRaw(Lane(i, f32(i % 8) * 0.1f), "");
        shot->EnterScene();
        attacks.push_back(static_cast<qCTkEntityCpntProjectileAttack*>(shot->GetCpnts()[0]));
        attacks.back()->Activate();
        shots.push_back(std::move(shot));
    }
    for (auto _ : state)
        for (i32 i = 0; i < kProjectiles; ++i)
        {
            qCEntity& shot = *shots[size_t(i)];
            qCVec3 next = shot.GetPosition();
            next.m_fZ = next.m_fZ + kStep > kFlight ? 0.0f : next.m_fZ + kStep;
            shot.SetPositionRaw(next, "");
            attacks[size_t(i)]->Sweep();
        }
    state.SetItemsProcessed(i64(state.iterations()) * kProjectiles);
    state.counters["projectile"] = benchmark::Counter(f64(state.iterations()) * kProjectiles,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    shots.clear();
    scene.SetPhysicWorld(nullptr);
}
BENCHMARK(ProjectileSweeps)->Unit(benchmark::kMicrosecond);

void BareRayCasts(benchmark::State& state)
{
    SBoxField field;
    const qCPhysicFilter attack(-1, 2u, 2u), physic(-1, 1u, 1u);
    std::vector<qCVec3> from, at;
    for (i32 i = 0; i < kProjectiles; ++i)
    {
        from.push_back(Lane(i, f32(i % 8) * 0.1f));
        at.push_back(from.back());
    }
    qCVec3 point, normal;
    qIPhysicObject* object = nullptr;
    for (auto _ : state)
        for (i32 i = 0; i < kProjectiles; ++i)
        {
            qCVec3 next = at[size_t(i)];
            next.m_fZ = next.m_fZ + kStep > kFlight ? 0.0f : next.m_fZ + kStep;
            benchmark::DoNotOptimize(field.m_oWorld.RayCastClosest(attack, from[size_t(i)], next, &point, &normal, &object));
            benchmark::DoNotOptimize(field.m_oWorld.RayCastClosest(physic, from[size_t(i)], next, &point, &normal, &object));
            // The next segment starts a fifth of the way back, as the sweeps' margin does.
            from[size_t(i)] = at[size_t(i)] * 0.2f + next * 0.8f;
            at[size_t(i)] = next;
        }
    state.SetItemsProcessed(i64(state.iterations()) * kProjectiles);
    state.counters["projectile"] = benchmark::Counter(f64(state.iterations()) * kProjectiles,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BareRayCasts)->Unit(benchmark::kMicrosecond);

void PatrolFlock(benchmark::State& state)
{
    EnsureMetaStarted();
    qSRand(1);
    const i32 count = i32(state.range(0));
    CEnemyBenchHost host;
    qCTkEntityCpntPatrolPathSettings settings;
    settings.m_bFedByNpcManager = true;
    settings.m_bLoop = true;
    for (const qCVec2& p : {qCVec2(0.0f, 0.0f), qCVec2(60.0f, 0.0f), qCVec2(60.0f, 60.0f), qCVec2(0.0f, 60.0f)})
    {
        auto* point = new qCTkPathPoint();
        point->m_v3Position = qCVec3(p.m_fX, 0.0f, p.m_fY);
        point->m_fWidth = 8.0f;
        point->m_fInterestChance = 0.0f;
        settings.AddPoint(point);
    }
    qCEntity path;
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        path.SetSceneHost(&host);
        path.Build(list);
        path.EnterScene();
    }
    auto* patrol = static_cast<qCTkEntityCpntPatrolPath*>(path.GetCpnts()[0]);
    patrol->Activate();
    qCTkEntityCpntPnjControllerSettings controller;
    std::vector<std::unique_ptr<qCEntity>> followers;
    qCTkEntityCpntPatrolPath::Followers controllers;
    for (i32 i = 0; i < count; ++i)
    {
        auto follower = std::make_unique<qCEntity>();
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&controller);
        follower->SetSceneHost(&host);
        follower->Build(list);
        follower->EnterScene();
        follower->GetCpnts()[0]->Activate();
        controllers.Append(static_cast<qCTkEntityCpntPnjController*>(follower->GetCpnts()[0]));
        followers.push_back(std::move(follower));
    }
    patrol->AssignFollowers(controllers);
    qSTime time;
    for (auto _ : state)
    {
        time.Advance(0.02f);
        patrol->PostUpdate(time);
    }
    state.SetItemsProcessed(i64(state.iterations()) * count);
    state.counters["follower"] = benchmark::Counter(f64(state.iterations()) * count,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    followers.clear();
    path.LeaveScene();
}
BENCHMARK(PatrolFlock)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
} // namespace

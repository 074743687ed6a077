// Walkers on the 16 m floor crossed by a wall: each has a pathfinding profile, go-to steering to a
// point behind the wall (a path each pre-update) and character locomotion. One iteration is one
// frame of every walker; "walker" is the time per walker per frame, which should stay within 1.2x
// from 1,000 to 10,000 walkers. Every 40 frames the walkers go back to their starts, off the clock,
// so that they are always under way.
#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "game_framework/GameScene.h"
#include "kernel/hashing/HashId.h"
#include "meta/MetaTestSupport.h"
#include "navigation/movement/CharacterLocomotion.h"
#include "navigation/movement/GoToSteering.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "WalledFloorBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr f32 kStep = 0.1f;
constexpr i32 kFramesPerRun = 40;

class CHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return 0.0f; }
    void QueueDeferredCall(const DeferredCall& call) override { m_vCalls.push_back(call); }
    void RemoveDeferredCalls(const void*) override {}
    void RunPhase(EEntityPhase phase)
    {
        qSTime time;
        time.Advance(kStep);
        m_aoSchedulers[phase].Update(time);
    }
    qCScheduler m_aoSchedulers[EntityPhase_Count];
    std::vector<DeferredCall> m_vCalls;
};

struct SWalkers
{
    qIGameScene scene;
    CHost host;
    CNavFloorBuilder builder;
    qCDetourNavMeshByTiles mesh;
    qCDetourMeshTile tiles[4];
    qCDetourSceneContext* context = nullptr;
    qCEntityCpntPathfindingProfileSettings profile;
    qCEntityCpntGoToSteeringSettings goTo;
    qCEntityCpntCharacterLocomotionSettings walk;
    std::vector<std::unique_ptr<qCEntity>> walkers;
    std::vector<qCVec3> starts;

    static void Name(qIEntityCpntSettings& settings, const char* name)
    {
        settings.m_oName.SetNameString(qCTString<qChar>(name));
    }

    explicit SWalkers(i32 count)
    {
        EnsureMetaStarted();
        context = scene.CreateContext<qCDetourSceneContext>();
        BuildWalledFloor(mesh, builder, 32, tiles, 2);
        context->m_oWorld.AddNavMesh(mesh);

        Name(profile, "Profile");
        profile.m_oAgentRadius.m_oDefault.SetFloat(0.4f);
        Name(goTo, "GoTo");
        goTo.m_oProfilePicker.m_oMainId.SetNameString("Profile"_qs);
        goTo.m_oTarget.m_oDefault.SetVec3(qCVec3(12.0f, 0.0f, 4.0f));
        goTo.m_oSpeed.m_oDefault.SetFloat(2.0f);
        Name(walk, "Walk");
        walk.m_oSteeringValuePicker.SetSource("GoTo"_qs, i32(qCEntityCpntGoToSteering::kSteeringValueId));
        walk.m_oMinMoveSpeed.m_oDefault.SetFloat(0.5f);
        walk.m_oMaxMoveSpeed.m_oDefault.SetFloat(2.0f);
        walk.m_oMoveAcceleration.m_oDefault.SetFloat(8.0f);
        walk.m_oMoveTurningSpeed.m_oDefault.SetFloat(8.0f);
        walk.m_fStaticToMoveSteering = 0.1f;
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&profile);
        settings.Append(&goTo);
        settings.Append(&walk);

        for (i32 i = 0; i < count; ++i)
        {
            // Spread over the wall's near side, 1 to 6 m in x and 1 to 11 m in z.
            starts.push_back(qCVec3(1.0f + 5.0f * f32(i % 97) / 97.0f, 0.0f, 1.0f + 10.0f * f32(i % 89) / 89.0f));
            auto entity = std::make_unique<qCEntity>(&scene);
            entity->SetSceneHost(&host);
            entity->Build(settings);
            entity->OnCreated();
            entity->SetPositionRaw(starts.back(), "");
            entity->EnterScene();
            walkers.push_back(std::move(entity));
        }
        Restart();
    }
    ~SWalkers()
    {
        walkers.clear();
        context->m_oWorld.RemoveNavMesh(mesh);
    }
    qIEntityCpnt* Find(qCEntity& entity, const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return entity.FindCpntByName(&id);
    }
    void Restart()
    {
        for (size_t i = 0; i < walkers.size(); ++i)
        {
            walkers[i]->SetPositionRaw(starts[i], "");
            Find(*walkers[i], "GoTo")->Activate();
            Find(*walkers[i], "Walk")->Activate();
        }
    }
    void Frame()
    {
        host.RunPhase(EntityPhase_PreUpdate);
        host.RunPhase(EntityPhase_Step);
    }
};

void BM_WalkersFrame(benchmark::State& state)
{
    const i32 count = i32(state.range(0));
    SWalkers walkers(count);
    i32 frame = 0;
    for (auto _ : state)
    {
        if (frame == kFramesPerRun)
        {
            state.PauseTiming();
            walkers.Restart();
            frame = 0;
            state.ResumeTiming();
        }
        walkers.Frame();
        ++frame;
    }
    state.counters["walker"] =
        benchmark::Counter(f64(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkersFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

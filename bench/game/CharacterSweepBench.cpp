// 500 characters walking into steps and walls, per character and frame: the player's character
// physic (sweep mode, a capsule collision volume, moved by the frame's walk then resolved) against
// the physics module's own character (Bullet's kinematic character controller, stepped by the
// world) on the same world. CharacterSweepRatio reports the physic's time over the peer's (goal
// within 1.5).
#include "entity/Entity.h"
#include "entity/EntitySceneHost.h"
#include "game/player/TkCharacterPhysic.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "physics/BulletWorld.h"
#include "physics/CollisionVolume.h"
#include "physics/PhysicCharacter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Walks the same crowd through the same boxes in two ways and times the frames. SPhysicWalkers
// moves entities by hand and lets their components correct the position in the PostUpdate phase;
// SPeerWalkers gives physics characters a velocity and steps the world. Both offer a Frame method,
// so RunFrames can time either one. Setup and teardown stay outside the measured frames, except in
// the ratio benchmark's own reported time, where only the counter is meaningful.
constexpr u32 kCharacters = 500;
constexpr u32 kFrames = 240;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr u64 kBodyGroup = u64(1) << 10;

// Provides only what the components need here: a scheduler per phase and a clock that Frame
// advances. Deferred calls are dropped, so work that relies on them will not happen.
class CHost : public qIEntitySceneHost
{
public:
    qCScheduler* GetPhaseScheduler(EEntityPhase phase) override { return &m_aoSchedulers[phase]; }
    f32 GetSceneTime() const override { return m_fTime; }
    void QueueDeferredCall(const DeferredCall&) override {}
    void RemoveDeferredCalls(const void*) override {}
    void OnEntitySpawnStateChanged(qCEntity*, bool) override {}
    qCScheduler m_aoSchedulers[EntityPhase_Count];
    f32 m_fTime = 0.0f;
};

// Row 3 holds the translation because the engine's matrices are row-major with row vectors.
qSPhysicPlacement At(f32 x, f32 y, f32 z)
{
    qSPhysicPlacement placement;
    placement.m_mTransform.m_af[3][0] = x;
    placement.m_mTransform.m_af[3][1] = y;
    placement.m_mTransform.m_af[3][2] = z;
    return placement;
}

// Character i starts on a 25 by 20 grid, 2 apart, and walks along +x at 2 m/s: over a 0.25 step
// 1.5 ahead, then into a wall 4 ahead, against which it keeps pushing.
qCVec3 Start(u32 i)
{
    // Columns lie 8 apart in x and rows 2 apart in z: character 26 is in column 1, row 1, and
    // starts at x = -92, z = -18. The 0.02 lifts the feet just clear of the floor, whose top is at
    // 0.
    return qCVec3(f32(i % 25) * 8.0f - 100.0f, 0.02f, f32(i / 25) * 2.0f - 20.0f);
}

// The boxes, made active; the caller destroys them.
std::vector<qIStaticBox*> BuildWorld(qCBulletWorld& world)
{
    std::vector<qIStaticBox*> boxes;
    // Sizes are half extents: centred at -0.5 with a half height of 0.5, the floor ends at y = 0.
    boxes.push_back(world.CreateStaticBox(kPhysicFilterAll, {120, 0.5f, 30}, At(0, -0.5f, 0)));
    for (u32 column = 0; column < 25; ++column)
    {
        const f32 x = f32(column) * 8.0f - 100.0f;
        // The step covers x + 1.5 to x + 2.5 and rises to 0.25; the wall begins at x + 4 and rises
        // to 3. Both run 30 either way in z, so one pair serves all 20 rows of a column.
        boxes.push_back(world.CreateStaticBox(kPhysicFilterAll, {0.5f, 0.125f, 30}, At(x + 2.0f, 0.125f, 0)));
        boxes.push_back(world.CreateStaticBox(kPhysicFilterAll, {0.2f, 1.5f, 30}, At(x + 4.2f, 1.5f, 0)));
    }
    for (qIStaticBox* box : boxes)
        box->SetActive(true);
    return boxes;
}

void DestroyBoxes(qCBulletWorld& world, const std::vector<qIStaticBox*>& boxes)
{
    for (qIStaticBox* box : boxes)
        world.DestroyStaticBox(box);
}

// The entities share the two settings objects, the host and the world held here, so those must
// outlive them.
struct SPhysicWalkers
{
    SPhysicWalkers()
    {
        scene.SetPhysicWorld(&world);
        boxes = BuildWorld(world);
        physic.m_eMode = qETkCharacterPhysicMode::Sweep;
        // The mask leaves out the group of the bodies, so the walkers' sweeps ignore their own
        // capsule and those of the others.
        physic.m_oPhysicFilter = qCPhysicFilter(-1, u64(1) << 11, ~kBodyGroup);
        // The picker finds the volume by this name, so it must match the one given to the volume
        // below.
        physic.m_oCollisionVolumePicker.m_oMainId.SetNameString("body"_qs);
        volume.m_oName.SetNameString("body"_qs);
        volume.m_oFilter = qCPhysicFilter(-1, kBodyGroup, ~u64(0));
        volume.m_oShape = qCExtentUnion::MakeCapsule(0.3f, 1.0f);
        volume.m_oRadius.m_oDefault.SetFloat(0.3f);
        // Raises the capsule's centre above the entity's origin at the feet: 0.8 is half of 1.6,
        // the height given to the peer's characters.
        volume.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(0.8f);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&volume);
        settings.Append(&physic);
        for (u32 i = 0; i < kCharacters; ++i)
        {
            auto entity = std::make_unique<qCEntity>(&scene);
            entity->SetSceneHost(&host);
            entity->Build(settings);
            entity->SetPosition(Start(i), "bench");
            entity->EnterScene();
            for (qIEntityCpnt* cpnt : entity->GetCpnts())
                if (!cpnt->IsActive())
                    cpnt->Activate();
            entities.push_back(std::move(entity));
        }
    }
    ~SPhysicWalkers()
    {
        // Entities go first, while the boxes, the world and the host they were set up with still
        // exist.
        entities.clear();
        DestroyBoxes(world, boxes);
    }
    void Frame()
    {
        host.m_fTime += kFrame;
        // The walk is applied before the scheduler runs, so the update finds a fresh displacement
        // of 2 / 60, about 0.033 m, to resolve.
        for (auto& entity : entities)
            entity->SetPosition(entity->GetPosition() + qCVec3(2.0f * kFrame, 0.0f, 0.0f), "bench");
        qSTime time;
        time.Advance(kFrame);
        // The time object is new every frame, so its total has to be taken from the host's clock.
        time.m_fTotal = host.m_fTime;
        host.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
    }

    qCBulletWorld world;
    qCGameScene scene;
    CHost host;
    std::vector<qIStaticBox*> boxes;
    qCTkEntityCpntCharacterPhysicSettings physic;
    qCEntityCpntCollisionVolumeSettings volume;
    std::vector<std::unique_ptr<qCEntity>> entities;
};

struct SPeerWalkers
{
    SPeerWalkers()
    {
        boxes = BuildWorld(world);
        for (u32 i = 0; i < kCharacters; ++i)
        {
            qIPhysicCharacter* c = world.CreateCharacter(kPhysicFilterAll, 0.3f, 1.6f, 0.43f);
            c->SetFootPosition(Start(i));
            c->SetActive(true);
            characters.push_back(c);
        }
    }
    ~SPeerWalkers()
    {
        for (qIPhysicCharacter* c : characters)
            world.DestroyCharacter(c);
        DestroyBoxes(world, boxes);
    }
    void Frame()
    {
        // The velocity is given for one frame's interval only, so it is set again before every
        // step.
        for (qIPhysicCharacter* c : characters)
            c->SetVelocityForTimeInterval(qCVec3(2.0f, 0.0f, 0.0f), kFrame);
        const f32 dt = kFrame;
        world.Step(&dt);
    }

    qCBulletWorld world;
    std::vector<qIStaticBox*> boxes;
    std::vector<qIPhysicCharacter*> characters;
};

template <class T>
f64 RunFrames(T& walkers)
{
    const auto start = std::chrono::steady_clock::now();
    for (u32 f = 0; f < kFrames; ++f)
        walkers.Frame();
    return std::chrono::duration<f64>(std::chrono::steady_clock::now() - start).count();
}

void CharacterSweep(benchmark::State& state)
{
    EnsureMetaStarted();
    for (auto _ : state)
    {
        // The world is rebuilt for every iteration, because after a run the walkers stand at their
        // walls. Pausing keeps building and, further down, destroying it out of the time.
        state.PauseTiming();
        auto walkers = std::make_unique<SPhysicWalkers>();
        state.ResumeTiming();
        for (u32 f = 0; f < kFrames; ++f)
            walkers->Frame();
        state.PauseTiming();
        walkers.reset();
        state.ResumeTiming();
    }
    // One iteration counts 500 * 240 = 120,000 items, so the rate is per character and frame.
    state.SetItemsProcessed(i64(state.iterations()) * kCharacters * kFrames);
}
BENCHMARK(CharacterSweep)->Unit(benchmark::kMillisecond);

void CharacterPeer(benchmark::State& state)
{
    EnsureMetaStarted();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto walkers = std::make_unique<SPeerWalkers>();
        state.ResumeTiming();
        for (u32 f = 0; f < kFrames; ++f)
            walkers->Frame();
        state.PauseTiming();
        walkers.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(i64(state.iterations()) * kCharacters * kFrames);
}
BENCHMARK(CharacterPeer)->Unit(benchmark::kMillisecond);

void CharacterSweepRatio(benchmark::State& state)
{
    EnsureMetaStarted();
    f64 ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        SPhysicWalkers walkers;
        SPeerWalkers peers;
        // Both crowds are run in the same iteration, so a slow spell of the machine is more likely
        // to touch both sums.
        ours += RunFrames(walkers);
        peer += RunFrames(peers);
    }
    // Dividing the summed times weights long runs more than averaging separate ratios would: 0.3 s
    // against 0.2 s gives 1.5. The check avoids dividing by zero.
    state.counters["ratio"] = peer > 0.0 ? ours / peer : 0.0;
}
BENCHMARK(CharacterSweepRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace

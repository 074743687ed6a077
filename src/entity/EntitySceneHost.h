// What entities and their components need of the scene that runs them: the five phase schedulers,
// the scene time, the step scheduler of the velocity step and the deferred message queue. The
// entity scene context implements it; an entity without a host runs no phase and queues nothing.
#pragma once

#include "kernel/containers/Delegate.h"
#include "platform/Types.h"

class qCEntity;
class qCEntityModifiersHolder;
class qCScheduler;

enum EEntityPhase : u32
{
    EntityPhase_PreUpdate = 0,
    EntityPhase_Step = 1,
    EntityPhase_PostUpdate = 2,
    EntityPhase_Last = 3,
    EntityPhase_Unscaled = 4,
    EntityPhase_Count = 5,
};

class qIEntitySceneHost
{
public:
    using DeferredCall = qCTDelegate<void()>;

    virtual ~qIEntitySceneHost() = default;

    // The scheduler that runs a phase; null when the phase is not run.
    virtual qCScheduler* GetPhaseScheduler(EEntityPhase phase) = 0;
    // The scene's current time.
    virtual f32 GetSceneTime() const = 0;
    // The clock of the unscaled phase.
    virtual f32 GetUnscaledSceneTime() const { return GetSceneTime(); }
    // The holder whose float modifiers multiply into the scene's time scale; null when none.
    virtual qCEntityModifiersHolder* GetTimeScaleHolder() { return nullptr; }
    // Queues a call for the next flush of the deferred message queue (after the running phase).
    virtual void QueueDeferredCall(const DeferredCall& call) = 0;
    // Withdraws every queued call whose object is object.
    virtual void RemoveDeferredCalls(const void* object) = 0;
    // The animation steps' multithreading switch and batch size (off and 30 without settings).
    static constexpr i32 kDefaultAnimationSplitThreshold = 30;
    virtual bool IsAnimationThreading() const { return false; }
    virtual i32 GetAnimationSplitThreshold() const { return kDefaultAnimationSplitThreshold; }
    // An entity entered (true) or left its scene: sectors count the entities they spread.
    virtual void OnEntitySpawnStateChanged(qCEntity* entity, bool entered)
    {
        (void)entity;
        (void)entered;
    }
};

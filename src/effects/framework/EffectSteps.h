// Effects are not updated by their owners: each kind joins one array step of its scene graph's
// scheduler when it starts playing, and that step runs the kind's update over all of them once a
// frame. Priorities order the kinds inside a frame: scheduled effects first (so what they start
// updates in the same frame), then trail effects, trail graphic objects, particle effects and
// beam effects. The steps run serially on the scene graph's thread.
#pragma once

#include "app/Scheduler.h"

namespace EffectSteps
{
constexpr i32 kScheduledVfxPriority = 1000;
constexpr u32 kScheduledVfxKey = 0x03108492u;
constexpr i32 kTrailEffectPriority = 910;
constexpr u32 kTrailEffectKey = 0x115227B9u;
constexpr i32 kTrailGraphicPriority = 900;
constexpr u32 kTrailGraphicKey = 0x13671F75u;
constexpr i32 kParticleEffectPriority = 800;
constexpr u32 kParticleEffectKey = 0x0EF14149u;
constexpr i32 kBeamEffectPriority = 710;
constexpr u32 kBeamEffectKey = 0x1245F196u;
} // namespace EffectSteps

// The update step of one effect kind, identified by its fixed (priority, key): the plain array
// step of the kind's member, since effects are not game atoms.
template <class T, void (T::*TMember)(const qSTime&), i32 TPriority, u32 TKey>
struct qCTEffectUpdateStep
{
    using Object = T;
    using Step = qCTArrayScheduleStep<T, TMember>;

    static Step* Join(qCScheduler& scheduler, T* object)
    {
        return scheduler.AddToArrayStep<Step>(object, {TPriority, TKey, false, 1});
    }
    static void Leave(qCScheduler& scheduler, T* object)
    {
        scheduler.RemoveFromArrayStep(object, qSScheduleStepKey{TPriority, TKey});
    }
};

// Whether one effect is in its step: it joins at most once and leaves only when it joined.
template <class TStep>
class qCTEffectStepSlot
{
public:
    // False (nothing done) when already joined or without a scheduler.
    bool Join(qCScheduler* scheduler, typename TStep::Object* object)
    {
        if (m_pScheduler || !scheduler)
            return false;
        TStep::Join(*scheduler, object);
        m_pScheduler = scheduler;
        return true;
    }
    void Leave(typename TStep::Object* object)
    {
        if (!m_pScheduler)
            return;
        TStep::Leave(*m_pScheduler, object);
        m_pScheduler = nullptr;
    }
    bool IsJoined() const { return m_pScheduler != nullptr; }
    qCScheduler* GetScheduler() const { return m_pScheduler; }

private:
    qCScheduler* m_pScheduler = nullptr;
};

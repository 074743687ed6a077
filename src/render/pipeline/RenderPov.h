// A point of view of a render pipeline: what it sees is filed into its material passes. Culling
// runs partly on the task scheduler's threads; a point of view is only ever culled by one task.
#pragma once

#include "app/TaskScheduler.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qCMaterialRenderPass;

class qCRenderPov
{
public:
    qCRenderPov() = default;
    qCRenderPov(const qCRenderPov&) = delete;
    qCRenderPov& operator=(const qCRenderPov&) = delete;
    virtual ~qCRenderPov() = default;

    // Per-frame culling state back to "nothing seen".
    virtual void ResetFrame() {}
    // True when the point of view has both scene data and a culler.
    virtual bool CanCull() const { return false; }
    // Runs the culler over spatial partition index (1 on a task thread, 0 on the main thread).
    virtual void CullPartition(u32 index) { (void)index; }
    // Main thread, after culling: releases what was not seen and submits the rest.
    virtual void EndFrame() {}

    // The passes this point of view files its draws into (not owned).
    qCTVector<qCMaterialRenderPass*> m_vpPasses;
    u64 m_uMask = ~u64(0);
};

// Culls partition 1 of every point of view it holds; one item per point of view.
class qCRenderPovTaskSet : public qITaskSet
{
public:
    qCRenderPovTaskSet(qCRenderPov* const* povs, u32 count) : qITaskSet(count), m_ppPovs(povs) {}

    void Run(u32 first, u32 end, u32 threadIndex) override;

    // Items per task as a scheduler with threads workers cuts n items: max(1, n / d), d = 1 with
    // one worker and threads x threads - 1 otherwise.
    static u32 GetItemsPerTask(u32 n, u32 threads);

private:
    qCRenderPov* const* m_ppPovs;
};

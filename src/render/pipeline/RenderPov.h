// A point of view of a render pipeline: what it sees is filed into its material passes. Culling
// runs partly on the task scheduler's threads; a point of view is only ever culled by one task.
#pragma once

#include "app/TaskScheduler.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qCGraphic3dObject;
class qCMaterial;
class qCMaterialRenderPass;
class qCMatrix4;
class qCRenderPass;
struct qSRenderDraw;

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

    // Offers draw to every enabled all-draw pass, then to the pass its material selects: the first
    // enabled entry of the material's pass table for this point of view's family names a pass id,
    // and the first pass of m_vpPasses with that id takes the draw. Answers the passes that took it.
    u32 DrawPrimitive(const qSRenderDraw& draw);
    // The render collector: one draw per mesh part of object (placed by world, whose world box it
    // takes), each offered through DrawPrimitive. Answers the draws offered.
    u32 CollectGraphicObject(const qCGraphic3dObject& object, const qCMatrix4& world, const f32* worldBox,
                             qCMaterial* defaultMaterial, u32 nodeFlags = 0);

    // The passes this point of view files its draws into (not owned).
    qCTVector<qCMaterialRenderPass*> m_vpPasses;
    // Passes that see every draw (not owned).
    qCTVector<qCRenderPass*> m_vpAllDrawPasses;
    // The pass family whose entries of a material's pass table apply here.
    u32 m_uPassFamilyId = 0;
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

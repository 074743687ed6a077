// A point of view of a render pipeline: what it sees is filed into its material passes. Culling
// runs partly on the task scheduler's threads; a point of view is only ever culled by one task.
#pragma once

#include "app/TaskScheduler.h"
#include "kernel/containers/Vector.h"
#include "platform/Types.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "render/RenderCollector.h"

#include <memory>
#include <vector>

class qCGraphic3dObject;
class qCMaterial;
class qCMaterialRenderPass;
class qCParticleBatchMap;
class qIPartitioningAgent;
class qCMatrix4;
class qCRenderPass;
class qI3dObject;
class qIPartitioningTraverser;
class qIRenderCuller;
struct qSRenderDraw;
struct qSScenePartitionSet;

// The instances of one mesh part with one material seen by a point of view this frame: one world
// matrix each.
struct qSRenderInstanceBatch
{
    const qCMeshBuffer* m_pMeshBuffer = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    std::vector<qCMatrix4> m_vMatrices;
    // Union of the instances' world boxes (min x, y, z, max x, y, z).
    f32 m_afBox[6] = {};
};

// Where the objects seen hand their draws: the handler's per-frame collections and the draw itself.
class qIDrawPrimitiveHandler
{
public:
    virtual ~qIDrawPrimitiveHandler() = default;
    // The objects seen this frame, in the order culling met them.
    virtual const qCTVector<qI3dObject*>& GetObjectList() const = 0;
    // The instance batches in use this frame.
    virtual const std::vector<qSRenderInstanceBatch*>& GetBatchList() const = 0;
    // Answers the passes that took the draw.
    virtual u32 DrawPrimitive(const qSRenderDraw& draw) = 0;
};

class qCRenderPov : public qIRenderCollector, public qIDrawPrimitiveHandler
{
public:
    qCRenderPov();
    qCRenderPov(const qCRenderPov&) = delete;
    qCRenderPov& operator=(const qCRenderPov&) = delete;
    // Hands its partition queries back.
    ~qCRenderPov() override;

    // Returns the queries of the old scene data to their partitions and takes one from each
    // partition of data (null: none).
    void SetSceneData(qSScenePartitionSet* data);
    qSScenePartitionSet* GetSceneData() const { return m_pSceneData; }

    // Per-frame culling state back to "nothing seen"; the batches used go back to the free list.
    virtual void ResetFrame();
    // True when the point of view has both scene data and a culler.
    virtual bool CanCull() const;
    // Runs the culler over spatial partition index (1 on a task thread, 0 on the main thread):
    // every object it keeps whose render mask fits this point of view's mask is seen.
    virtual void CullPartition(u32 index);
    // Main thread, after culling: every object seen this frame files its draws, then each used
    // batch is filed, as one instanced draw from the instancing threshold on, else one draw per
    // instance.
    virtual void EndFrame();
    // The objects seen this frame, in the order culling met them.
    const qCTVector<qI3dObject*>& GetSeenObjects() const { return m_vpSeen; }
    const qCTVector<qI3dObject*>& GetObjectList() const override { return m_vpSeen; }
    const std::vector<qSRenderInstanceBatch*>& GetBatchList() const override { return m_vpUsedBatches; }

    // Collector side: draws of the objects seen, filed through DrawPrimitive; instancing materials
    // gather their draws in batches (none for skinned nodes).
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode* node, const void* skinningData) override;
    // The batch of a mesh part and material, taken from the free list or made when none is used.
    qSRenderInstanceBatch& FindOrAddBatch(const qCMeshBuffer* meshBuffer, qCMaterial* material);
    const std::vector<qSRenderInstanceBatch*>& GetUsedBatches() const { return m_vpUsedBatches; }
    u32 GetFreeBatchCount() const { return u32(m_vpFreeBatches.size()); }
    bool Submit(const qSRenderDrawRecord& record, bool flagB, const qCMaterialOverride* override) override;
    // Emptied before the objects seen are collected; afterwards its empty entries go and each
    // other shared tank becomes one draw.
    qCParticleBatchMap* GetParticleBatches() override;

    // Offers draw to every enabled all-draw pass, then to the pass its material selects: the first
    // enabled entry of the material's pass table for this point of view's family names a pass id,
    // and the first pass of m_vpPasses with that id takes the draw. Answers the passes that took it.
    u32 DrawPrimitive(const qSRenderDraw& draw) override;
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
    // Not owned.
    qIRenderCuller* m_pCuller = nullptr;
    // Batches with at least this many instances are drawn instanced; 0 reads the render
    // application settings (1 without them).
    u32 m_uInstancingThreshold = 0;

private:
    class CBatchContext : public qIRenderBatchContext
    {
    public:
        explicit CBatchContext(qCRenderPov& pov) : m_rPov(pov) {}
        void SubmitBatched(const qSRenderDrawRecord& record) override;

    private:
        qCRenderPov& m_rPov;
    };
    u32 GetInstancingThreshold() const;

    static void OnVisible(void* pov, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);

    qSScenePartitionSet* m_pSceneData = nullptr;
    qIPartitioningTraverser* m_apQueries[2] = {nullptr, nullptr};
    qCTVector<qI3dObject*> m_vpSeen;
    CBatchContext m_oBatchContext{*this};
    std::vector<std::unique_ptr<qSRenderInstanceBatch>> m_vBatches; // every batch made
    std::vector<qSRenderInstanceBatch*> m_vpUsedBatches;
    std::vector<qSRenderInstanceBatch*> m_vpFreeBatches;
    std::unique_ptr<qCParticleBatchMap> m_pParticleBatches;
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

// What a drawn 3D object hands to the render pipeline while it collects a frame's draws: one
// record per draw, given either straight to the collector or through the batch context that the
// collector keeps for the object's node (draws that may be batched with equal materials).
#pragma once

#include "kernel/color/Color.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "platform/Types.h"

class qCMaterial;
class qCMaterialOverride;
class qCMeshBuffer;
class qCParticleBatchMap;
class qCParticleTank;
class qI3dGraphNode;

// One record of the collector's per-instance data: four floats.
struct qSInstanceData
{
    f32 m_af[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct qSRenderDrawRecord
{
    qCMeshBuffer* m_pRenderData = nullptr;
    // A particle draw: the tank whose particles become billboards (no mesh then).
    qCParticleTank* m_pParticleTank = nullptr;
    const qCMaterialOverride* m_pOverride = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    const qCMatrix4* m_pWorldMatrix = nullptr;
    u64 m_auSpare[2] = {0, 0};
    const void* m_pSkinningData = nullptr;
    // The skinning matrices of this draw's sub-mesh (48 bytes per sub-mesh drawn before it).
    const void* m_pSkinningMatrices = nullptr;
    const void* m_pSkinningContext = nullptr;
    const qCMatrix4* m_pInstanceMatrices = nullptr;
    const qCColor* m_pInstanceColors = nullptr;
    const qSInstanceData* m_pInstanceData = nullptr;
    u32 m_uInstanceCount = 0;
    bool m_bSelfIllumination = false;
    bool m_bFlagB = false;
    bool m_bFlagA = false;
    f32 m_fMaxDrawDistance = kFloatHighest;
    const qCBox3* m_pWorldBox = nullptr;
    u64 m_uOverrideWord = 0;
    // How a particle draw turns its billboards.
    i32 m_iOrientType = 0;
};

class qIRenderBatchContext
{
public:
    virtual ~qIRenderBatchContext() = default;
    virtual void SubmitBatched(const qSRenderDrawRecord& record) = 0;
};

class qIRenderCollector
{
public:
    virtual ~qIRenderCollector() = default;
    // The batch context of node's draws (skinning data, when given, joins the key).
    virtual qIRenderBatchContext* GetBatchContext(const qI3dGraphNode* node, const void* skinningData) = 0;
    // One draw, not batched; true when the view queued it.
    virtual bool Submit(const qSRenderDrawRecord& record, bool flagB, const qCMaterialOverride* override) = 0;
    // The shared particle tanks of the view being collected; null when it merges none.
    virtual qCParticleBatchMap* GetParticleBatches() { return nullptr; }

    // Taken from the render module by the pipeline: its default material (for sub-meshes without
    // one) and its batching switch.
    qCMaterial* m_pDefaultMaterial = nullptr;
    bool m_bBatching = true;
};

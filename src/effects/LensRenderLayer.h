// The lens render layer and its quad batches. Every live flare element is a lens render quad that
// knows its material and texture and appends its own triangles to a mesh. The layer keeps the
// quads in batches, one per {material, texture, occlusion flag} (compared by identity), and draws
// each batch with one dynamic mesh buffer, one program bind and one draw call. Main thread only.
#pragma once

#include "effects/LightLensFlare.h"
#include "kernel/containers/NodeList.h"
#include "kernel/memory/Pool.h"
#include "maths/Matrix.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderLayer.h"

class qCCamera;
class qCLensRenderLayer;
class qIRenderModule;
struct qSLensQuadBatch;
struct qSTriangleMesh;

class qILensRenderQuad : public qCTNodeListNode<qILensRenderQuad>
{
public:
    qILensRenderQuad() = default;
    // A copy takes the material and texture (a count each) and is in no layer: a layer and batch
    // it is not linked into would be skipped by the next add and outlived by the copy.
    qILensRenderQuad(const qILensRenderQuad& other)
        : qCTNodeListNode<qILensRenderQuad>(other), m_pMaterial(other.m_pMaterial), m_pTexture(other.m_pTexture)
    {
    }
    qILensRenderQuad& operator=(const qILensRenderQuad&) = delete;
    // A quad that dies while registered leaves its layer (its batch goes when it was the last).
    virtual ~qILensRenderQuad();

    // Appends the quad's vertices and triangles; with occlusionFlag the flare tests its visibility
    // against depthTarget. Nothing in the base.
    virtual void FillMesh(qSTriangleMesh& mesh, const qCMatrix4& viewProj, qCCamera* camera, f32 aspectRatio,
                          const qCRenderTargetPtr& depthTarget, bool occlusionFlag);

    // Before each draw: a quad whose source of material or texture has changed since it joined
    // (a reference that finished loading late) takes the new ones. Nothing in the base.
    virtual void RefreshResources() {}

    qCLensRenderLayer* GetLayer() const { return m_pLayer; }
    qSLensQuadBatch* GetBatch() const { return m_pBatch; }

    // New references (old ones released); a quad in a layer moves to the batch of its new key.
    void SetResources(qCMaterial* material, qCTexture* texture);
    void SetMaterial(qCMaterial* material);
    void SetTexture(qCTexture* texture);

    qCMaterialPtr m_pMaterial;
    qCTexturePtr m_pTexture;

private:
    friend class qCLensRenderLayer;
    qCLensRenderLayer* m_pLayer = nullptr;
    qSLensQuadBatch* m_pBatch = nullptr;
};

struct qSLensQuadBatch
{
    qSLensQuadBatch() = default;
    qSLensQuadBatch(const qSLensQuadBatch&) = delete;
    qSLensQuadBatch& operator=(const qSLensQuadBatch&) = delete;
    // Members die in reverse order: mesh buffer, parameters, texture, material.
    ~qSLensQuadBatch() = default;

    // Refills the batch's mesh from its quads (newest first) and draws it; a batch without
    // triangles, material, resolved shader or compiled program draws nothing.
    void Draw(qIRenderModule& renderModule, const qCMatrix4& viewProj, qCCamera* camera, f32 aspectRatio,
              const qCRenderTargetPtr& depthTarget);

    // ShadowQuality from the engine setting, NoVertexTransform 1, LightCount 6.
    static u64 GetVariantKey();

    bool m_bOcclusion = false;
    qCMaterialPtr m_pMaterial;
    qCTexturePtr m_pTexture;
    qCShaderParamSet m_oParams;
    // "u_texture", owned by m_oParams.
    qCTextureShaderParam* m_pTextureParam = nullptr;
    qCTNodeList<qILensRenderQuad> m_lQuads;
    qCMeshBufferPtr m_pMeshBuffer;
};

struct qSLensQuadBatchNode : qCTNodeListNode<qSLensQuadBatchNode>
{
    qSLensQuadBatch m_oBatch;
};

class qCLensRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCLensRenderLayer, 0x04827A9Au)

public:
    // Named "Lens render layer" and enabled.
    qCLensRenderLayer();
    // Quads still registered are let go (their links cleared); the batches go back to the pool.
    ~qCLensRenderLayer() override;

    // The batch of that key, made at the head of the list when none exists.
    qSLensQuadBatch& FindOrCreateBatch(const qCMaterialPtr& material, const qCTexturePtr& texture, bool occlusionFlag);
    // Links quad at the head of its key's batch. A quad already in a batch moves (the new batch is
    // found or made before the old one may be freed).
    void AddQuad(qILensRenderQuad& quad, const qCMaterialPtr& material, const qCTexturePtr& texture, bool occlusionFlag);
    // The key is the quad's own material and texture.
    void AddQuad(qILensRenderQuad& quad, bool occlusionFlag);
    // After the quad's material or texture changed: to the batch of its new key, same flag.
    void MoveQuad(qILensRenderQuad& quad);
    // Unlinks quad; its batch is freed when it became empty. A quad of another layer is left alone.
    void RemoveQuad(qILensRenderQuad& quad);

    // Whether the depth image hides point: its linear depth at the point's pixel is not beyond the
    // point's clip w. Not hidden without a readable depth image.
    static bool IsOccluded(const qCVec3& point, const qCCamera& camera, const qCRenderTargetPtr& depthTarget);

    // Every registered quad's RefreshResources.
    void RefreshQuadResources();
    // With batches: refreshes the quads' resources, begins the pass, draws every batch from a perspective camera (nothing without
    // one), ends the pass. Without batches nothing is begun.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    // Every batch, with the given figures.
    void DrawBatches(qIRenderModule& module, const qCMatrix4& viewProj, f32 aspectRatio);

    const qCTNodeList<qSLensQuadBatchNode>& GetBatches() const { return m_lBatches; }
    qSFixedSizePool* GetNodePool() const { return m_pNodePool; }

    qCCamera* m_pCamera = nullptr; // not owned
    qCRenderTargetPtr m_pDepthTarget;

private:
    // The quad leaves its batch; an emptied batch is freed.
    void UnlinkFromBatch(qILensRenderQuad& quad);
    void FreeBatch(qSLensQuadBatchNode* node);

    qCTNodeList<qSLensQuadBatchNode> m_lBatches;
    qSFixedSizePool* m_pNodePool = nullptr;
    u32 m_uNodeSize = u32(sizeof(qSLensQuadBatchNode));
};

// The flares' shared layer as one of a render pipeline's layers, drawing for the given camera.
class qCPipelineLensLayers : public qILensLayerPipeline
{
public:
    explicit qCPipelineLensLayers(qCRenderPipeline& pipeline, qCCamera* camera = nullptr,
                                  const qCTStringRef<>& layerName = qCTStringRef<>())
        : m_rPipeline(pipeline), m_pCamera(camera), m_sLayerName(layerName)
    {
    }
    // A new layer appended to the pipeline, which owns it; named with the layer name when one was
    // given (else it keeps its own).
    qCLensRenderLayer* CreateLensLayer() override;
    // Takes the layer out of the pipeline and deletes it.
    void RemoveLensLayer(qCLensRenderLayer* layer) override;

private:
    qCRenderPipeline& m_rPipeline;
    qCCamera* m_pCamera;
    qCTString<> m_sLayerName;
};

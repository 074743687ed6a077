// The query layer: for every registered query record it draws a small sphere against the depth
// buffer of its target inside a GPU occlusion query, so that lens flares can fade with the share
// of their light source that is visible. Results are read a frame later, never waited for.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "render/MeshBuffer.h"
#include "render/RenderModule.h"
#include "render/pipeline/RenderLayer.h"

class qCCamera;

// One frame's measurement of a source.
struct qSOcclusionQuerySlot
{
    // Samples a fully visible sphere covers (at least 1 once measured).
    u32 m_uExpected = 0;
    u32 m_uPassed = 0;
    f32 m_fRatio = 0.0f;
    qSGpuQuery m_oQuery;
};

// One measured source: written by its reader before each frame, filled by the layer.
struct qSOcclusionQuery
{
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    bool m_bEnabled = false;
    // Not above 0: not measured.
    f32 m_fRadius = 0.0f;
    qSOcclusionQuerySlot m_aSlots[2];
    // A record embedded in its registrant is not the layer's to delete.
    bool m_bOwnedByLayer = true;
};

class qCQueryRenderLayer : public qIRenderLayer
{
    Q_META_CLASS(qCQueryRenderLayer, 0x0931D537u)

public:
    // Named "Query layer", not enabled; builds the unit sphere.
    qCQueryRenderLayer();
    // Records still registered are released (their GPU queries too) and freed when the layer owns
    // them.
    ~qCQueryRenderLayer() override;

    // The empty base operation: the layer reads no other layer.
    void AddDependencies(const qCTVector<qIRenderLayer*>&, qCTVector<u32>&) override {}
    // One query per enabled record with a radius above 0, from the camera against the target's
    // depth; nothing without records or without a camera.
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    void EndFrame(qCRenderPipeline&, qCRenderView&) override {}

    // The layer owns records from now on until they are removed.
    void AddQuery(qSOcclusionQuery* query);
    // The caller owns the record again; its queries are left as they are.
    bool RemoveQuery(qSOcclusionQuery* query);
    const qCTVector<qSOcclusionQuery*>& GetQueries() const { return m_vpQueries; }
    const qCMeshBufferPtr& GetSphereMesh() const { return m_oSphereMesh; }
    // Queries begun by the last Render.
    u32 GetIssuedCount() const { return m_uIssued; }

    // The slot the layer writes in frame frameCounter: 1 on odd frames when the last-frame setting
    // is on, else 0. The reader uses the other parity (the same slot with the setting off).
    static u32 GetWriteSlot(u32 frameCounter, bool lastFrameQuery);
    static u32 GetReadSlot(u32 frameCounter, bool lastFrameQuery);
    // trunc((width x d)^2 x pi x 0.35), at least 1, with d the distance between the projections of
    // position and position + radius x right; previous when the position projects with |w| <= 1e-7.
    static u32 ComputeExpectedSamples(const qCMatrix4& viewProj, const qCVec3& position, f32 radius,
                                      const qCVec3& right, u32 outputWidth, u32 previous);
    // Fetches the result of the slot's query when it ended and the GPU has it (never waits):
    // passed count and passed / expected. False when there was nothing to read.
    static bool ReadResult(qIRenderModule& module, qSOcclusionQuerySlot& slot);
    // The flare's visibility from a ratio: 0 up to 0.25, 1 from 0.55, linear between.
    static f32 VisibilityFromRatio(f32 ratio);

    qCCamera* m_pCamera = nullptr; // not owned

private:
    qCTVector<qSOcclusionQuery*> m_vpQueries;
    qCMeshBufferPtr m_oSphereMesh;
    qCMaterialPtr m_oMaterial;
    u32 m_uIssued = 0;
};

// The OpenGL back end of the immediate renderer: its flush turns every batch into GL calls (lines
// and points through begin/end, triangles as client arrays) and empties the batches.
#pragma once

#include "render/ImRenderer.h"
#include "render/ShaderParamSet.h"

class qIRenderModule;

class qCGlImRenderer : public qIRenderImRenderer
{
public:
    // The module whose view matrix the batches are drawn under.
    explicit qCGlImRenderer(qIRenderModule& module) : m_rModule(module) {}

    // The per-flush batches, then the shared ones; then the per-flush batches are deleted and the
    // shared ones left empty.
    void FlushBatches() override;

    // The GL state of a batch, through the current window's state record.
    void ApplyBatchState(const qSImBatch& batch);
    // 2D texturing back on; alpha testing off when the batch had it.
    void RestoreAfterBatch(const qSImBatch& batch);

private:
    void DrawBatch(qSImBatch& batch);
    // Each instance through the render module with its material's program; instances without a
    // material, shader or built variant are skipped.
    void DrawMeshInstances(qSImBatch& batch);

    qIRenderModule& m_rModule;
    // The per-object transform parameters of the mesh instances, made at the first one.
    qCShaderParamSet m_oObjectParams;
    qCMatrix4ShaderParam* m_pWorld = nullptr;
    qCMatrix4ShaderParam* m_pNormalWorld = nullptr;
    qCMatrix4ShaderParam* m_pModelViewProj = nullptr;
    qCMatrix4ShaderParam* m_pViewProj = nullptr;
};

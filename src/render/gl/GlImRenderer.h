// The OpenGL back end of the immediate renderer: its flush turns every batch into GL calls (lines
// and points through begin/end, triangles as client arrays) and empties the batches.
#pragma once

#include "render/ImRenderer.h"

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

    qIRenderModule& m_rModule;
};

// Material draws and the process-wide list of pending draws: a draw whose shader variant is not
// ready when a material pass takes it is copied into the list and emitted later in the frame.
// A particle draw holds a particle-tank API buffer from the render module's pool; releasing a draw
// record hands that buffer back through the frame-delayed release, never at once, since the frame
// in flight may still read it.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

#include <mutex>

class qCGeometry;
class qCMaterial;
class qCMaterialOverride;
class qCMatrix4;
class qCShaderVariant;
class qIParticleTankApiBuffer;
class qIRenderModule;

// One draw as a material pass records it (the members that the pass's callers fill so far).
struct qSRenderDraw
{
    const qCGeometry* m_pGeometry = nullptr;
    const void* m_pParticleSet = nullptr;
    qCMaterialOverride* m_pOverride = nullptr;
    qCMaterial* m_pMaterial = nullptr;
    const qCMatrix4* m_pWorldMatrix = nullptr;
    // A particle draw's vertex and index buffers; null when the draw has none.
    qIParticleTankApiBuffer* m_pParticleBuffer = nullptr;
    // Written by variant selection.
    qCShaderVariant* m_pVariant = nullptr;
};

// A particle draw takes a pooled buffer of at least particleCount particles, which records the
// draw as its owner. A draw that holds one already keeps it.
qIParticleTankApiBuffer* AttachParticleTankApiBuffer(qSRenderDraw& draw, qIRenderModule& module, u64 particleCount);

class qCMaterialRenderPass
{
public:
    virtual ~qCMaterialRenderPass() = default;
};

struct qSPendingMaterialDraw
{
    qSRenderDraw m_oDraw;
    qCMaterialRenderPass* m_pPass = nullptr; // not owned
    // Handed back to the pass when the draw is resolved.
    u8 m_uVariantSelector = 0;
};

// Constructs destination as an exact copy of source (the buffer pointer is shared, not taken
// again); a null destination does nothing.
void CopyPendingMaterialDraw(void* destination, const qSPendingMaterialDraw& source);
// Each record's particle buffer loses its owner and is queued as a transient GPU object of the
// render module under the current frame (back in the pool after that frame's swap); the record's
// pointer becomes null. Records are neither freed nor counted.
void ReleasePendingMaterialDraws(qSPendingMaterialDraw* first, u32 count);

// The process-wide pending list.
class qCPendingMaterialDrawList
{
public:
    qCPendingMaterialDrawList() = default;
    qCPendingMaterialDrawList(const qCPendingMaterialDrawList&) = delete;
    qCPendingMaterialDrawList& operator=(const qCPendingMaterialDrawList&) = delete;
    // Releases the remaining records' buffers and frees the storage.
    ~qCPendingMaterialDrawList();

    // From any thread (the culling tasks): appends a copy of the draw.
    void Append(const qSRenderDraw& draw, qCMaterialRenderPass* pass, u8 variantSelector);
    // Main thread, once the frame's pending draws were emitted: every record released, count 0,
    // capacity kept.
    void ReleaseAll();

    u32 GetCount() const { return m_vDraws.GetCount(); }
    qSPendingMaterialDraw& operator[](u32 index) { return m_vDraws[index]; }

private:
    std::mutex m_oLock;
    qCTVector<qSPendingMaterialDraw> m_vDraws;
};

qCPendingMaterialDrawList& GetPendingMaterialDraws();

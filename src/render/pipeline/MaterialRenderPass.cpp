#include "render/pipeline/MaterialRenderPass.h"

#include "render/GpuObject.h"
#include "render/RenderModule.h"

#include <new>

qIParticleTankApiBuffer* AttachParticleTankApiBuffer(qSRenderDraw& draw, qIRenderModule& module, u64 particleCount)
{
    if (!draw.m_pParticleBuffer)
        draw.m_pParticleBuffer = module.AcquireParticleTankApiBuffer(particleCount);
    if (draw.m_pParticleBuffer)
        draw.m_pParticleBuffer->m_pOwner = &draw;
    return draw.m_pParticleBuffer;
}

void CopyPendingMaterialDraw(void* destination, const qSPendingMaterialDraw& source)
{
    if (destination)
        ::new (destination) qSPendingMaterialDraw(source);
}

void ReleasePendingMaterialDraws(qSPendingMaterialDraw* first, u32 count)
{
    if (count == 0 || !first)
        return;
    qIRenderModule* module = qIRenderModule::GetInstance();
    for (u32 i = 0; i < count; ++i)
    {
        qIParticleTankApiBuffer*& buffer = first[i].m_oDraw.m_pParticleBuffer;
        if (!buffer)
            continue;
        buffer->m_pOwner = nullptr;
        if (module)
            module->QueueTransientGpuObject(buffer);
        else
            // No module: no frame is in flight and no pool can take it back.
            buffer->Destroy();
        buffer = nullptr;
    }
}

qCPendingMaterialDrawList::~qCPendingMaterialDrawList()
{
    ReleasePendingMaterialDraws(m_vDraws.begin(), m_vDraws.GetCount());
    m_vDraws.Clear();
}

void qCPendingMaterialDrawList::Append(const qSRenderDraw& draw, qCMaterialRenderPass* pass, u8 variantSelector)
{
    qSPendingMaterialDraw record;
    record.m_oDraw = draw;
    record.m_pPass = pass;
    record.m_uVariantSelector = variantSelector;
    std::lock_guard<std::mutex> lock(m_oLock);
    CopyPendingMaterialDraw(m_vDraws.InsertRangeAt(m_vDraws.GetCount(), 1), record);
}

void qCPendingMaterialDrawList::ReleaseAll()
{
    std::lock_guard<std::mutex> lock(m_oLock);
    ReleasePendingMaterialDraws(m_vDraws.begin(), m_vDraws.GetCount());
    m_vDraws.SetCountGrow(0);
}

qCPendingMaterialDrawList& GetPendingMaterialDraws()
{
    static qCPendingMaterialDrawList s_List;
    return s_List;
}

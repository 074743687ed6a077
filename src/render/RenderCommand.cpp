#include "render/RenderCommand.h"

#include "kernel/memory/MemoryManager.h"

#include <algorithm>
#include <memory>

namespace
{
qI2dRenderModule* Get2dModule()
{
    return qI2dRenderModule::HasInstance() ? qI2dRenderModule::GetInstance() : nullptr;
}
} // namespace

void qCDraw2dRectCommand::SetQuads(const qS2dQuad* quads, u32 count)
{
    delete[] m_pOwnedQuads;
    m_pOwnedQuads = count ? new qS2dQuad[count] : nullptr;
    if (count && quads)
        std::copy(quads, quads + count, m_pOwnedQuads);
    m_pQuads = m_pOwnedQuads;
    m_uCount = count;
}

void qCDraw2dRectCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DrawQuads(m_pTexture, m_pQuads, m_uCount, m_bBlend);
}

void qCDraw2dLineCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DrawLine(m_vFrom, m_vTo, m_fWidth, m_oColor);
}

void qCEnable2dClippingCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->EnableClipping(m_vTargetSize, m_oRect);
}

void qCDisable2dClippingCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DisableClipping();
}

void qCSetMatrixRenderCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->SetMatrix(m_oTransform);
}

void qCBeginUIRenderCommand::Execute(qIRenderModule* module)
{
    if (module)
        module->Begin2d(m_vTargetSize, m_pTarget.Get());
}

void qCEndUIRenderCommand::Execute(qIRenderModule* module)
{
    if (module)
        module->End2d();
}

qCRenderCommandArena::~qCRenderCommandArena()
{
    for (const qSBlock& block : m_vBlocks)
        qCBasicVectorAllocator::Free(block.m_pData);
}

void* qCRenderCommandArena::AllocateSlow(u64 bytes)
{
    // The current block is full: the next kept block that holds the request, else a new one there.
    if (m_uBlock < m_vBlocks.GetCount())
        ++m_uBlock;
    if (m_uBlock == m_vBlocks.GetCount() || m_vBlocks[m_uBlock].m_uSize < bytes)
    {
        const u64 size = std::max(bytes, kBlockSize);
        void* data = qCBasicVectorAllocator::Alloc(size, kAlignment);
        if (!data)
            qFatalOutOfMemory(size, kAlignment);
        *m_vBlocks.InsertAt(m_uBlock) = {static_cast<u8*>(data), size};
        m_uReserved += size;
    }
    m_uUsed = bytes;
    return m_vBlocks[m_uBlock].m_pData;
}

qCDraw2dRectCommand* qCRenderCommandBuffer::AddDraw2dRectCommand(const qCTexturePtr& texture, const qS2dQuad* quads,
                                                                 u32 count, bool blend)
{
    qCDraw2dRectCommand* command = AddDraw2dRectCommand();
    command->m_pTexture = texture;
    command->m_bBlend = blend;
    if (count)
    {
        auto* copy = static_cast<qS2dQuad*>(m_oArena.Allocate(u64(count) * sizeof(qS2dQuad)));
        if (quads)
            std::uninitialized_copy(quads, quads + count, copy);
        else
            std::uninitialized_default_construct(copy, copy + count);
        command->m_pQuads = copy;
        command->m_uCount = count;
    }
    return command;
}

qCRenderCommandBuffer::qCRenderCommandBuffer()
{
    m_vSlots.Resize(kSlotCount);
    std::fill(m_vSlots.begin(), m_vSlots.end(), nullptr);
}

void qCRenderCommandBuffer::ExecuteAll(qIRenderModule* module)
{
    // By index, up to what was recorded before playing: the list may grow while it plays.
    const u32 count = m_vCommands.GetCount();
    for (u32 i = 0; i < count; ++i)
        m_vCommands[i].m_pCommand->Execute(module);
}

void qCRenderCommandBuffer::Reset()
{
    // Take the list first: a command's destructor may release what records elsewhere, even here.
    qCTVector<qSEntry> commands(std::move(m_vCommands));
    ++m_uResetDepth;
    for (const qSEntry& entry : commands)
    {
        if (entry.m_eOwner == Owner::Heap)
            delete entry.m_pCommand;
        else if (entry.m_eOwner == Owner::Arena)
            entry.m_pCommand->~qIRenderCommand();
    }
    --m_uResetDepth;
    commands.SetCountGrow(0);
    // What was recorded while the old commands went stays, and so does the storage under it.
    if (m_vCommands.GetCount() == 0 && m_uResetDepth == 0)
    {
        m_vCommands = std::move(commands);
        m_oArena.Rewind();
    }
    m_uCounter = 0;
}

/*
 * Plays recorded 2D and UI drawing and manages the memory the recording lives in. The drawing
 * commands look up the 2D module when they are played, while the UI begin and end commands use the
 * module passed to ExecuteAll; without their module they do nothing. Commands and copied quads sit
 * in the arena, which hands out raw memory and runs no destructors. Reset therefore destroys the
 * commands first and rewinds the arena afterwards, and pointers to commands or quads must not be
 * used past that point.
 */
#include "render/RenderCommand.h"

#include "kernel/memory/MemoryManager.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"

#include <algorithm>
#include <memory>

namespace
{
qI2dRenderModule* Get2dModule()
{
    return qI2dRenderModule::HasInstance() ? qI2dRenderModule::GetInstance() : nullptr;
}
} // namespace

// The old copy is freed before the new one is made, so quads must not point into it. A count of 0
// leaves the command with no quads.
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

qCDraw2dMaterialQuadCommand::qCDraw2dMaterialQuadCommand() = default;
qCDraw2dMaterialQuadCommand::~qCDraw2dMaterialQuadCommand() = default;

void qCDraw2dMaterialQuadCommand::Execute(qIRenderModule*)
{
    if (qI2dRenderModule* module = Get2dModule())
        module->DrawMaterialQuad(m_pTexture, m_oQuad, m_pMaterial.Get());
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

// Frees raw memory only; the buffer's destructor has already destroyed the commands inside through
// Reset.
qCRenderCommandArena::~qCRenderCommandArena()
{
    for (const qSBlock& block : m_vBlocks)
        qCBasicVectorAllocator::Free(block.m_pData);
    for (const qSBlock& block : m_vLarge)
        qCBasicVectorAllocator::Free(block.m_pData);
}

qCRenderCommandArena::qSBlock qCRenderCommandArena::NewBlock(u64 size)
{
    void* data = qCBasicVectorAllocator::Alloc(size, kAlignment);
    if (!data)
        qFatalOutOfMemory(size, kAlignment);
    m_uReserved += size;
    return {static_cast<u8*>(data), size};
}

void* qCRenderCommandArena::AllocateInNextBlock(u64 bytes)
{
    // With no blocks yet, the index stays at 0 and the first block is appended. Otherwise the rest
    // of the current block is left unused until Rewind, and a block kept from earlier is taken
    // before a new one is made.
    if (m_uBlock < m_vBlocks.GetCount())
        ++m_uBlock;
    if (m_uBlock == m_vBlocks.GetCount())
        m_vBlocks.Append(NewBlock(kBlockSize));
    m_uUsed = bytes;
    return m_vBlocks[m_uBlock].m_pData;
}

void* qCRenderCommandArena::AllocateLarge(u64 bytes)
{
    // The first free kept block that holds the request, else a new one (whole small blocks, so
    // that sizes that differ a little share blocks over frames).
    u32 found = m_uLarge;
    while (found < m_vLarge.GetCount() && m_vLarge[found].m_uSize < bytes)
        ++found;
    // Sizes round up to whole small blocks: 40000 bytes reserve 65536, and 70000 reserve 131072.
    if (found == m_vLarge.GetCount())
        m_vLarge.Append(NewBlock((bytes + kBlockSize - 1) / kBlockSize * kBlockSize));
    // The swap keeps taken blocks in front of m_uLarge. It moves only the entries, not the memory,
    // so pointers handed out earlier stay valid.
    std::swap(m_vLarge[found], m_vLarge[m_uLarge]);
    return m_vLarge[m_uLarge++].m_pData;
}

qCDraw2dRectCommand* qCRenderCommandBuffer::AddDraw2dRectCommand(const qCTexturePtr& texture, const qS2dQuad* quads,
                                                                 u32 count, bool blend)
{
    qCDraw2dRectCommand* command = AddDraw2dRectCommand();
    command->m_pTexture = texture;
    command->m_bBlend = blend;
    if (count)
    {
        // These quads belong to the arena, so m_pOwnedQuads stays null and the command's
        // destructor does not try to delete them.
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
    m_aPools[0].m_oItems.m_uItemSize = kRecordSize;
    for (qSBlockPool& pool : m_aPools)
    {
        pool.m_bLockCreated = true;
        pool.m_uUnbuilt = 0;
    }
    m_vSlots.Resize(kSlotCount);
    std::fill(m_vSlots.begin(), m_vSlots.end(), nullptr);
}

qCRenderCommandBuffer::~qCRenderCommandBuffer()
{
    // Empties the maps, whose nodes come from the pools, before the pools are purged.
    Reset();
    for (qSBlockPool& pool : m_aPools)
    {
        pool.m_oItems.Purge();
        pool.m_bLockCreated = false;
    }
}

void qCRenderCommandBuffer::EmptyMaps()
{
    // The buffer owns the overrides, so they are deleted while the map still holds their
    // addresses; what the pointer map refers to is not deleted.
    for (auto& [key, material] : m_mMaterialOverrides)
        delete material;
    m_mMaterialOverrides.RemoveAll();
    m_mValues.RemoveAll();
    m_mPointers.RemoveAll();
}

void qCRenderCommandBuffer::ExecuteAll(qIRenderModule* module)
{
    // By index, up to what was recorded before playing: the list may grow while it plays.
    const u32 count = m_vCommands.GetCount();
    for (u32 i = 0; i < count; ++i)
        CommandOf(m_vCommands[i])->Execute(module);
}

void qCRenderCommandBuffer::Reset()
{
    // Take the list first: a command's destructor may release what records elsewhere, even here.
    qCTVector<uintptr_t> commands(std::move(m_vCommands));
    // While this is above zero, a nested Reset cannot rewind the arena under commands that the
    // outer call has yet to destroy.
    ++m_uResetDepth;
    for (const uintptr_t entry : commands)
    {
        const uintptr_t owner = entry & kOwnerBits;
        if (owner == kHeap)
            delete CommandOf(entry);
        else if (owner == kArena)
            CommandOf(entry)->~qIRenderCommand();
    }
    --m_uResetDepth;
    commands.SetCountGrow(0);
    // What was recorded while the old commands went stays, and so does the storage under it.
    if (m_vCommands.GetCount() == 0 && m_uResetDepth == 0)
    {
        // Hands the emptied list back for reuse. Rewinding is allowed only here, with no command
        // left, since new recordings would otherwise overwrite live ones.
        m_vCommands = std::move(commands);
        m_oArena.Rewind();
    }
    EmptyMaps();
    m_uCounter = 0;
}

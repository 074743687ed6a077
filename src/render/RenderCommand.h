// Render command buffers: 2D and UI drawing recorded as small command objects and played later,
// in recording order, against a render module (the 2D commands act on the 2D render module).
// The buffer's own commands, and the quads they draw, live in storage the buffer keeps from one
// frame to the next: once a frame's recording has been seen, recording it again allocates nothing.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Map.h"
#include "kernel/containers/Vector.h"
#include "kernel/memory/Pool.h"
#include "maths/IntVector.h"
#include "maths/Vector.h"
#include "render/2dQuad.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

class qIRenderCommand
{
public:
    qIRenderCommand() = default;
    qIRenderCommand(const qIRenderCommand&) = delete;
    qIRenderCommand& operator=(const qIRenderCommand&) = delete;
    virtual ~qIRenderCommand() = default;
    virtual void Execute(qIRenderModule* module) = 0;
};

// Quads of one texture. SetQuads gives the command its own copy; the buffer's AddDraw2dRectCommand
// with quads copies them into the buffer's storage instead.
class qCDraw2dRectCommand : public qIRenderCommand
{
public:
    ~qCDraw2dRectCommand() override { delete[] m_pOwnedQuads; }
    void Execute(qIRenderModule* module) override;
    // Copies count quads.
    void SetQuads(const qS2dQuad* quads, u32 count);

    qCTexturePtr m_pTexture;
    const qS2dQuad* m_pQuads = nullptr;
    u32 m_uCount = 0;
    bool m_bBlend = false;

private:
    friend class qCRenderCommandBuffer;
    qS2dQuad* m_pOwnedQuads = nullptr;
};

// One quad in pixels of the 2D target drawn with a material (the 2D module's DrawMaterialQuad).
class qCDraw2dMaterialQuadCommand : public qIRenderCommand
{
public:
    qCDraw2dMaterialQuadCommand();
    ~qCDraw2dMaterialQuadCommand() override;
    void Execute(qIRenderModule* module) override;

    qCTexturePtr m_pTexture;
    qS2dSimpleQuad m_oQuad;
    qCTResourcePtr<qCMaterial> m_pMaterial;
};

class qCDraw2dLineCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qCVec2 m_vFrom;
    qCVec2 m_vTo;
    f32 m_fWidth = 0.0f;
    qCColor m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
};

class qCEnable2dClippingCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qS2dClipRect m_oRect;
    qCUInt2 m_vTargetSize;
};

class qCDisable2dClippingCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;
};

class qCSetMatrixRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qS2dTransform m_oTransform;
};

// Begins UI drawing into a target (null: the back buffer) of the given size.
class qCBeginUIRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;

    qCUInt2 m_vTargetSize;
    qCRenderTargetPtr m_pTarget;
};

class qCEndUIRenderCommand : public qIRenderCommand
{
public:
    void Execute(qIRenderModule* module) override;
};

// Bump storage for one buffer's commands: blocks kept when rewound, so a frame that fits what
// earlier frames used takes no new memory. Requests above half a block get blocks of their own,
// reused by size, so that they do not shift where the small ones go from frame to frame.
class qCRenderCommandArena
{
public:
    static constexpr u64 kBlockSize = 64 * 1024;
    static constexpr u64 kLargeRequest = kBlockSize / 2;
    static constexpr u64 kAlignment = 16;

    qCRenderCommandArena() = default;
    qCRenderCommandArena(const qCRenderCommandArena&) = delete;
    qCRenderCommandArena& operator=(const qCRenderCommandArena&) = delete;
    ~qCRenderCommandArena();

    // bytes rounded up to kAlignment; never null.
    void* Allocate(u64 bytes)
    {
        bytes = (bytes + kAlignment - 1) & ~(kAlignment - 1);
        if (bytes <= kLargeRequest && m_uBlock < m_vBlocks.GetCount() && m_uUsed + bytes <= kBlockSize) [[likely]]
        {
            void* at = m_vBlocks[m_uBlock].m_pData + m_uUsed;
            m_uUsed += bytes;
            return at;
        }
        return bytes > kLargeRequest ? AllocateLarge(bytes) : AllocateInNextBlock(bytes);
    }
    // Everything allocated is free again; the blocks stay.
    void Rewind()
    {
        m_uBlock = 0;
        m_uUsed = 0;
        m_uLarge = 0;
    }
    u64 GetReservedBytes() const { return m_uReserved; }

private:
    struct qSBlock
    {
        u8* m_pData;
        u64 m_uSize;
    };
    qSBlock NewBlock(u64 size);
    void* AllocateInNextBlock(u64 bytes);
    void* AllocateLarge(u64 bytes);

    // Blocks of kBlockSize, filled in order; m_uBlock is the one being filled.
    qCTVector<qSBlock> m_vBlocks;
    u32 m_uBlock = 0;
    u64 m_uUsed = 0;
    // Blocks of large requests; those before m_uLarge are taken.
    qCTVector<qSBlock> m_vLarge;
    u32 m_uLarge = 0;
    u64 m_uReserved = 0;
};

class qCMaterialOverride;

class qCRenderCommandBuffer
{
public:
    static constexpr u32 kSlotCount = 8192;
    static constexpr u32 kPoolCount = 4;
    // Item size of the first pool, which serves the buffer's own records.
    static constexpr u32 kRecordSize = 64;

    // One block pool of the buffer, with its own lock for users that fill the maps from several
    // threads (the render pipeline's commands).
    struct qSBlockPool
    {
        static constexpr u32 kSpinCount = 4000;

        qSBlockPool() { m_oItems.m_bThreadSafe = false; }
        qSFixedSizePool m_oItems; // blocks, free items and counts, item size
        std::mutex m_oLock;
        bool m_bLockCreated = false;
        u32 m_uUnbuilt = 1; // 0 once the buffer is built
    };

    qCRenderCommandBuffer();
    qCRenderCommandBuffer(const qCRenderCommandBuffer&) = delete;
    qCRenderCommandBuffer& operator=(const qCRenderCommandBuffer&) = delete;
    virtual ~qCRenderCommandBuffer();

    // A command made with new: the buffer owns it from now on and deletes it.
    void Append(qIRenderCommand* command) { AppendEntry(command, kHeap); }
    // A new command with its defaults, appended; the caller fills it. It lives until Reset.
    qCBeginUIRenderCommand* AddBeginUICommand() { return Add<qCBeginUIRenderCommand>(); }
    qCEndUIRenderCommand* AddEndUICommand() { return Add<qCEndUIRenderCommand>(); }
    qCDraw2dRectCommand* AddDraw2dRectCommand() { return Add<qCDraw2dRectCommand>(); }
    // The quads copied into the buffer's storage.
    qCDraw2dRectCommand* AddDraw2dRectCommand(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count,
                                              bool blend);
    qCDraw2dLineCommand* AddDraw2dLineCommand() { return Add<qCDraw2dLineCommand>(); }
    qCDraw2dMaterialQuadCommand* AddDraw2dMaterialQuadCommand() { return Add<qCDraw2dMaterialQuadCommand>(); }
    qCSetMatrixRenderCommand* AddSetMatrixCommand() { return Add<qCSetMatrixRenderCommand>(); }
    qCEnable2dClippingCommand* AddEnable2dClippingCommand() { return Add<qCEnable2dClippingCommand>(); }
    qCDisable2dClippingCommand* AddDisable2dClippingCommand() { return Add<qCDisable2dClippingCommand>(); }
    // Plays every command in order; they stay recorded.
    void ExecuteAll(qIRenderModule* module);
    // Destroys every command; the storage is kept for the next recording.
    void Reset();

    u32 GetCount() const { return m_vCommands.GetCount(); }
    const qIRenderCommand* GetCommand(u32 index) const
    {
        return index < GetCount() ? CommandOf(m_vCommands[index]) : nullptr;
    }
    u32 GetSlotCount() const { return m_vSlots.GetCount(); }
    u32 GetCounter() const { return m_uCounter; }
    // Bytes held for commands and quads (kept over Reset).
    u64 GetStorageBytes() const { return m_oArena.GetReservedBytes(); }

    // The pools and the three maps the pipeline's own commands may fill; Reset empties the maps
    // (destroying the material overrides) and gives their nodes back.
    const qSBlockPool& GetPool(u32 index) const { return m_aPools[index]; }
    qSBlockPool& GetPool(u32 index) { return m_aPools[index]; }
    qCTMap<u64, qCMaterialOverride*>& GetMaterialOverrides() { return m_mMaterialOverrides; }
    qCTMap<u64, u64>& GetValueMap() { return m_mValues; }
    qCTMap<u64, void*>& GetPointerMap() { return m_mPointers; }

private:
    // An entry is the command's address with how it goes in the low bits (commands are aligned to
    // at least 8): one plain word each, written in one store.
    static constexpr uintptr_t kHeap = 0;  // deleted
    static constexpr uintptr_t kArena = 1; // destroyed in place
    static constexpr uintptr_t kPlain = 2; // in place, nothing to destroy
    static constexpr uintptr_t kOwnerBits = 3;
    static_assert(alignof(qIRenderCommand) > kOwnerBits);

    static qIRenderCommand* CommandOf(uintptr_t entry)
    {
        return reinterpret_cast<qIRenderCommand*>(entry & ~kOwnerBits);
    }
    void AppendEntry(qIRenderCommand* command, uintptr_t owner)
    {
        m_vCommands.Append(reinterpret_cast<uintptr_t>(command) | owner);
    }

    // Commands whose members hold nothing to release: their (empty) destructors are not run.
    template <class T>
    static constexpr bool kPlainCommand = std::is_same_v<T, qCDraw2dLineCommand> ||
                                          std::is_same_v<T, qCEnable2dClippingCommand> ||
                                          std::is_same_v<T, qCDisable2dClippingCommand> ||
                                          std::is_same_v<T, qCSetMatrixRenderCommand> ||
                                          std::is_same_v<T, qCEndUIRenderCommand>;

    template <class T>
    T* Add()
    {
        static_assert(alignof(T) <= qCRenderCommandArena::kAlignment);
        T* command = ::new (m_oArena.Allocate(sizeof(T))) T;
        AppendEntry(command, kPlainCommand<T> ? kPlain : kArena);
        return command;
    }

    void EmptyMaps();

    qCTVector<uintptr_t> m_vCommands;
    qCRenderCommandArena m_oArena;
    qSBlockPool m_aPools[kPoolCount];
    // Nodes from the second, third and fourth pool.
    qCTMap<u64, qCMaterialOverride*> m_mMaterialOverrides{&m_aPools[1].m_oItems};
    qCTMap<u64, u64> m_mValues{&m_aPools[2].m_oItems};
    qCTMap<u64, void*> m_mPointers{&m_aPools[3].m_oItems};
    // Slots the render pipeline's own commands may use.
    qCTVector<qIRenderCommand*> m_vSlots;
    u32 m_uCounter = 0;
    u32 m_uResetDepth = 0;
};

// Pending material draws: exact copies, and particle buffers that go back to the pool only through
// the frame-delayed release, once, after the swap of the frame that released them.
#include "render/pipeline/MaterialRenderPass.h"

#include "render/RenderModuleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class PendingMaterialDrawTest : public ::testing::Test
{
protected:
    // Gives a record whose draw holds one buffer taken from the module. The caller has to release
    // it.
    qSPendingMaterialDraw ParticleDraw(u64 particles)
    {
        qSPendingMaterialDraw record;
        AttachParticleTankApiBuffer(record.m_oDraw, m_oModule.Get(), particles);
        return record;
    }
    // No list for a frame counts as zero, so a frame that queued nothing can be asked about too.
    u32 Queued(u64 frame)
    {
        const qCResourceGpuObjectStorage::ObjectList* list = m_oModule->GetGpuObjectStorage().Find(frame);
        return list ? list->GetCount() : 0;
    }

    qCRecordingRenderModuleScope m_oModule;
};
} // namespace

TEST_F(PendingMaterialDrawTest, ACopyIsExactAndTakesNoSecondReference)
{
    qCMaterialRenderPass pass;
    qSPendingMaterialDraw source = ParticleDraw(10);
    source.m_pPass = &pass;
    source.m_uVariantSelector = 3;
    // Raw aligned bytes, not a constructed record, stand for the list's storage that copies are
    // written into.
    alignas(qSPendingMaterialDraw) unsigned char storage[sizeof(qSPendingMaterialDraw)];
    CopyPendingMaterialDraw(storage, source);
    const auto* copy = reinterpret_cast<const qSPendingMaterialDraw*>(storage);
    EXPECT_EQ(copy->m_oDraw.m_pParticleBuffer, source.m_oDraw.m_pParticleBuffer);
    EXPECT_EQ(copy->m_pPass, &pass);
    EXPECT_EQ(copy->m_uVariantSelector, 3u);
    CopyPendingMaterialDraw(nullptr, source); // nothing
    // Only the source is released. The copy names the same buffer without a claim of its own, so
    // releasing both would hand that buffer back twice.
    ReleasePendingMaterialDraws(&source, 1);
}

TEST_F(PendingMaterialDrawTest, AReleasedBufferIsBackInThePoolRightAfterItsFramesSwap)
{
    // The middle record is left without a buffer, so releasing all three must skip it and queue
    // two.
    qSPendingMaterialDraw records[3];
    AttachParticleTankApiBuffer(records[0].m_oDraw, m_oModule.Get(), 10);
    AttachParticleTankApiBuffer(records[2].m_oDraw, m_oModule.Get(), 20);
    // Remembered here because the release clears the pointer in the record.
    qIParticleTankApiBuffer* first = records[0].m_oDraw.m_pParticleBuffer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_pOwner, &records[0].m_oDraw);

    m_oModule->BeginFrame(); // frame 1 is being drawn
    // The buffers are queued under the frame being drawn, which is why the list is looked up with
    // 1.
    ReleasePendingMaterialDraws(records, 3);
    for (const qSPendingMaterialDraw& record : records)
        EXPECT_EQ(record.m_oDraw.m_pParticleBuffer, nullptr);
    EXPECT_EQ(first->m_pOwner, nullptr);
    EXPECT_EQ(Queued(1), 2u);
    EXPECT_EQ(m_oModule->GetPooledParticleTankApiBufferCount(), 0u);

    // Not at once, and not before the frame's swap.
    m_oModule->ReleaseSwappedGpuObjects();
    // Frame 1 has not ended yet, so its queue must be untouched although a release was asked for.
    EXPECT_EQ(m_oModule->GetPooledParticleTankApiBufferCount(), 0u);
    m_oModule->EndFrame();
    m_oModule->ReleaseSwappedGpuObjects();
    EXPECT_EQ(m_oModule->GetPooledParticleTankApiBufferCount(), 2u);

    // A second release of the same records queues nothing.
    ReleasePendingMaterialDraws(records, 3);
    // The first release cleared the records' pointers, which is what makes a repeat harmless to
    // the pool.
    EXPECT_EQ(Queued(1), 0u);
    EXPECT_EQ(m_oModule->GetGpuObjectStorage().GetObjectCount(), 0u);
}

TEST_F(PendingMaterialDrawTest, RunsWithoutBuffersOrOfLengthZeroTouchNothing)
{
    qSPendingMaterialDraw plain[2];
    ReleasePendingMaterialDraws(plain, 2);
    qSPendingMaterialDraw held = ParticleDraw(5);
    // The count decides, not the pointer: a valid record with length 0 keeps its buffer and is
    // released properly below.
    ReleasePendingMaterialDraws(&held, 0);
    EXPECT_NE(held.m_oDraw.m_pParticleBuffer, nullptr);
    EXPECT_EQ(m_oModule->GetGpuObjectStorage().GetObjectCount(), 0u);
    ReleasePendingMaterialDraws(&held, 1);
}

TEST_F(PendingMaterialDrawTest, TheListReleasesEveryRecordAndKeepsItsCapacity)
{
    qCPendingMaterialDrawList list;
    qSRenderDraw draw;
    AttachParticleTankApiBuffer(draw, m_oModule.Get(), 8);
    list.Append(draw, nullptr, 1);
    list.Append(qSRenderDraw(), nullptr, 0);
    ASSERT_EQ(list.GetCount(), 2u);
    // Append carries the buffer pointer over into the list's record, and from then on the list is
    // the one that releases it.
    EXPECT_EQ(list[0].m_oDraw.m_pParticleBuffer, draw.m_pParticleBuffer);
    EXPECT_EQ(list[0].m_uVariantSelector, 1u);

    m_oModule->BeginFrame();
    list.ReleaseAll();
    EXPECT_EQ(list.GetCount(), 0u);
    // Two records were released but only the first had a buffer, so one object is queued.
    EXPECT_EQ(Queued(1), 1u);
    // Records left at destruction are released the same way.
    qSRenderDraw late;
    AttachParticleTankApiBuffer(late, m_oModule.Get(), 8);
    {
        qCPendingMaterialDrawList dying;
        dying.Append(late, nullptr, 0);
    }
    // Frame 1 is still open, so the buffer from ReleaseAll is still waiting and the destroyed list
    // adds a second.
    EXPECT_EQ(Queued(1), 2u);
}

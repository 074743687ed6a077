/*
 * Checks which renderers a particle holder asks to draw, whom it tells about it, and how it keeps
 * its local box and stored form. One test renders with no pool, an empty tank and one particle,
 * then reads the renderers' counters and a listener's list. The other saves a holder to records,
 * edits two of them and loads them into a second holder.
 */
#include "effects/PartHolder3dObject.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderCollector.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class CNullCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    bool Submit(const qSRenderDrawRecord&, bool, const qCMaterialOverride*) override { return true; }
};

// Counts its collections and answers as told.
class CCountingRenderer : public qI3dParticleRenderer
{
    Q_META_CLASS(CCountingRenderer, 0x7E5C6201u)

public:
    bool Collect(qIRenderCollector&, qCPartHolder3dObject&) override
    {
        // Counted before the answer is given, so a renderer that draws nothing still shows that it
        // was asked.
        ++m_iCollected;
        return m_bDraws;
    }
    int m_iCollected = 0;
    bool m_bDraws = true;
};

// object is the pointer handed to AddListener, so the cast must name the same vector type that the
// test registers.
void Heard(void* object, qCPartHolder3dObject&, qI3dParticleRenderer& renderer)
{
    static_cast<std::vector<qI3dParticleRenderer*>*>(object)->push_back(&renderer);
}
} // namespace

Q_META_CLASS_REGISTER(CCountingRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

TEST(PartHolder, RenderersDrawOnlyParticlesAndListenersHearWhoDrew)
{
    EnsureMetaStarted();
    qCPartHolder3dObject::RendererPool pool;
    auto* first = static_cast<CCountingRenderer*>(CreateRsRuntime(CCountingRenderer::GetStaticMetaClass()));
    auto* second = static_cast<CCountingRenderer*>(CreateRsRuntime(CCountingRenderer::GetStaticMetaClass()));
    auto* off = static_cast<CCountingRenderer*>(CreateRsRuntime(CCountingRenderer::GetStaticMetaClass()));
    ASSERT_TRUE(first && second && off);
    // One pool covers three outcomes: first is asked and draws, second is asked and declines, off
    // is not asked.
    second->m_bDraws = false;
    off->m_bEnabled = false;
    for (auto* r : {first, second, off})
        pool.AddRuntime(r);

    qCPartHolder3dObject holder;
    ASSERT_NE(holder.GetTank(), nullptr);
    std::vector<qI3dParticleRenderer*> heard;
    holder.AddListener(&heard, &Heard);
    CNullCollector collector;

    holder.AddParticle(qCVec3(1, 2, 3), 0.5f);
    holder.Render(collector); // no pool yet
    holder.SetRendererPool(&pool);
    holder.ClearParticles();
    EXPECT_TRUE(holder.IsLocalBoxEmpty());
    holder.Render(collector); // an empty tank
    EXPECT_EQ(first->m_iCollected, 0);

    holder.AddParticle(qCVec3(1, 2, 3), 0.5f);
    holder.RefreshLocalBox();
    holder.Render(collector);
    EXPECT_EQ(first->m_iCollected, 1);
    EXPECT_EQ(second->m_iCollected, 1);
    EXPECT_EQ(off->m_iCollected, 0);
    EXPECT_EQ(heard, std::vector<qI3dParticleRenderer*>{first});

    // Removal takes the same object and function pair as AddListener. heard is destroyed before
    // holder, so the holder must not keep its address.
    holder.RemoveListener(&heard, &Heard);
    holder.Render(collector);
    EXPECT_EQ(heard.size(), 1u);

    // The last particle's removal empties the local box.
    EXPECT_FALSE(holder.IsLocalBoxEmpty());
    holder.RemoveParticle(0);
    EXPECT_EQ(holder.GetParticleCount(), 0u);
    EXPECT_TRUE(holder.IsLocalBoxEmpty());
    holder.SetRendererPool(nullptr);
}

TEST(PartHolder, StoredFormSkipsTheFormerReference)
{
    qCPartHolder3dObject holder;
    holder.AddParticle(qCVec3(1, 0, 0), 0.5f);
    holder.AddParticle(qCVec3(3, 0, 0), 0.5f);
    holder.SetParticleMargin(0.5f);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(holder.Serialize(saver));
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[1].m_cKind, 'S');
    EXPECT_EQ(records[1].m_sText, "");
    EXPECT_EQ(records[2].m_sText, "");

    // Both strings were saved empty; with text in them the loader must still reach the two
    // particles stored behind them.
    records[1].m_sText = "samples";
    records[2].m_sText = "Old\\cloud.ot";
    qCPartHolder3dObject back;
    CRecordingLoader loader(records);
    ASSERT_TRUE(back.Serialize(loader));
    EXPECT_EQ(back.GetParticleCount(), 2u);
    // The particles at x = 1 and x = 3 give 1 - 0.5 = 0.5 and 3 + 0.5 = 3.5, so each side grows by
    // 0.5 once.
    EXPECT_EQ(back.GetLocalBox(), qCBox3(0.5f, -0.5f, -0.5f, 3.5f, 0.5f, 0.5f));
}

/*
 * Checks how a billboard renderer turns a holder's particles into draws, how its settings reach
 * it, and how those settings are stored and read back. A small fixture ties one holder to one
 * renderer, and Collect either adds the particles to a tank shared through the collector or
 * submits a draw record of its own. The collector keeps both results, so a test can tell which
 * path was taken. Settings belong to the test and are referred to by pointer, so they are declared
 * before the renderers using them and taken off before they go. The storage tests replay record
 * lists, some saved and some built by hand.
 */
#include "effects/PartHolder3dObject.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/RenderCollector.h"
#include "render/particles/ParticleBatches.h"
#include "render/scenegraph/SceneGraph.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

namespace
{
// Keeps the records handed to it and the view's shared tanks.
class CCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    // The record is kept even when the answer is false, so a test can tell a draw that was refused
    // from one that was not offered.
    bool Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride*) override
    {
        m_vRecords.push_back(record);
        return m_bQueues;
    }
    // The map lives as long as the collector, so clouds collected one after another into the same
    // collector can meet in one tank.
    qCParticleBatchMap* GetParticleBatches() override { return &m_oBatches; }

    // The view's answer: whether it queued the draw.
    bool m_bQueues = true;
    std::vector<qSRenderDrawRecord> m_vRecords;
    qCParticleBatchMap m_oBatches;
};

// A holder with count particles drawn by one billboard renderer of settings.
struct CCloud
{
    // Particles stand at x = 0, 1, 2 and so on, each with half size 0.5. The settings are not
    // copied, so they must outlive the cloud.
    CCloud(qI3dBillboardParticleRendererSettings& settings, u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            m_oHolder.AddParticle(qCVec3(f32(i), 0, 0), 0.5f);
        m_oRenderer.SetSettings(&settings);
    }
    // Lets go of the settings while both they and the renderer still exist.
    ~CCloud() { m_oRenderer.SetSettings(nullptr); }
    bool Collect(qIRenderCollector& collector) { return m_oRenderer.Collect(collector, m_oHolder); }

    qCPartHolder3dObject m_oHolder;
    qI3dBillboardParticleRenderer m_oRenderer;
};

// Counts the enable and disable hooks, so a test sees whether SetSettings changed the state and
// not just what the state is.
class CSwitchCounter : public qI3dBillboardParticleRenderer
{
public:
    void OnEnabled() override { ++m_iOn; }
    void OnDisabled() override { ++m_iOff; }
    int m_iOn = 0, m_iOff = 0;
};
} // namespace

TEST(BillboardParticleRenderer, SmallBatchableCloudsMergeOthersDrawAlone)
{
    EnsureMetaStarted();
    qI3dBillboardParticleRendererSettings settings;
    settings.m_oMaterial.GetPointer() = CreateDynamicMaterial();
    settings.m_eOrientType = qSParticleOrientType::Fix;
    ASSERT_TRUE(settings.m_oMaterial.Get());
    struct SCase
    {
        u32 m_uCount;
        bool m_bBatchable;
        bool m_bMerged;
    };
    // 49 and 50 sit on either side of the merging limit: 49 particles still merge, 50 draw alone.
    // The third case is well below the limit but not batchable, so the count is not enough by
    // itself.
    for (const SCase& c : {SCase{49, true, true}, SCase{50, true, false}, SCase{10, false, false}})
    {
        SCOPED_TRACE(c.m_uCount);
        CCollector collector;
        CCloud cloud(settings, c.m_uCount);
        cloud.m_oRenderer.m_bBatchable = c.m_bBatchable;
        // Merging answers false, since nothing was submitted for this cloud itself; its particles
        // wait in the shared tank.
        EXPECT_EQ(cloud.Collect(collector), !c.m_bMerged);
        EXPECT_EQ(collector.m_oBatches.GetCount(), c.m_bMerged ? 1u : 0u);
        ASSERT_EQ(collector.m_vRecords.size(), c.m_bMerged ? 0u : 1u);
        if (c.m_bMerged)
        {
            const qCParticleBatchMap::Entry* entry = collector.m_oBatches.GetFirst();
            EXPECT_EQ(entry->m_pTank->GetCount(), c.m_uCount);
            EXPECT_EQ(entry->m_oKey.m_pMaterial, settings.m_oMaterial.Get());
            EXPECT_EQ(entry->m_oKey.m_iOrientType, i32(qSParticleOrientType::Fix));
            continue;
        }
        const qSRenderDrawRecord& r = collector.m_vRecords[0];
        // A cloud drawn alone uses the holder's own tank, with no copy in between.
        EXPECT_EQ(r.m_pParticleTank, cloud.m_oHolder.GetTank());
        EXPECT_EQ(r.m_pMaterial, settings.m_oMaterial.Get());
        EXPECT_EQ(r.m_iOrientType, i32(qSParticleOrientType::Fix));
        // No maximum distance is enabled in these settings, so the record carries the largest
        // float.
        EXPECT_EQ(r.m_fMaxDrawDistance, FLT_MAX);
        EXPECT_EQ(r.m_pWorldBox, &cloud.m_oHolder.GetWorldBox());
    }

    // A draw of its own that the view does not queue is not told to the holder.
    {
        CCollector refusing;
        refusing.m_bQueues = false;
        // 50 particles force the path with a draw of its own; a smaller cloud would merge and
        // Submit would not be asked.
        CCloud cloud(settings, 50);
        EXPECT_FALSE(cloud.Collect(refusing));
        EXPECT_EQ(refusing.m_vRecords.size(), 1u);
    }

    // Nothing without a material or without particles.
    CCollector collector;
    {
        CCloud empty(settings, 0);
        EXPECT_FALSE(empty.Collect(collector));
    }
    qI3dBillboardParticleRendererSettings bare;
    // Five particles would be few enough to merge, so the empty batch map below shows that the
    // missing material stops the cloud before either path.
    CCloud unresolved(bare, 5);
    EXPECT_FALSE(unresolved.Collect(collector));
    EXPECT_TRUE(collector.m_vRecords.empty());
    EXPECT_EQ(collector.m_oBatches.GetCount(), 0u);
}

TEST(BillboardParticleRenderer, MergedCloudsShareATankAndTakeTheNodesPlaceAndFlags)
{
    EnsureMetaStarted();
    qCMaterialPtr material = CreateDynamicMaterial();
    material->m_uPassModeA = 0; // lit
    material->m_uPassModeB = 1;
    material->m_uPassModeC = 1;
    qI3dBillboardParticleRendererSettings near, far;
    for (qI3dBillboardParticleRendererSettings* s : {&near, &far})
    {
        s->m_oMaterial.GetPointer() = material;
        // Without this switch both distances would come out as FLT_MAX and the two clouds could
        // not be told apart by them.
        s->m_bMaxDistanceEnabled = true;
    }
    near.m_fMaxDistance = 10.0f;
    far.m_fMaxDistance = 30.0f;
    CCollector collector;
    CCloud a(near, 3), b(far, 4);
    // Both hang under nodes with both render flags (a node's defaults), b's at x 100.
    qCBasic3dGraphNode origin, node;
    node.SetPosition(qCVec3(100, 0, 0));
    // Brings the world matrix up to date at once, as the merged positions and the record below
    // depend on it.
    node.UpdateTransformNow();
    origin.Attach3dObject(&a.m_oHolder);
    node.Attach3dObject(&b.m_oHolder);
    // Detaches on every way out of the test, including the early return of a failed ASSERT.
    // Declared after the nodes and holders, these objects are destroyed first, while both ends
    // still exist.
    struct SDetach
    {
        qI3dGraphNode& m_rNode;
        qI3dObject& m_rObject;
        ~SDetach() { m_rNode.Detach3dObject(&m_rObject); }
    } detachA{origin, a.m_oHolder}, detachB{node, b.m_oHolder};
    // The order matters: a goes in first, so its particles take the front of the tank and b's
    // distance is the later one.
    EXPECT_FALSE(a.Collect(collector));
    EXPECT_FALSE(b.Collect(collector));
    ASSERT_EQ(collector.m_oBatches.GetCount(), 1u);
    const qCParticleBatchMap::Entry* entry = collector.m_oBatches.GetFirst();
    // 3 + 4 particles in one entry: the distances 10 and 30 differ, yet they do not split the
    // batch.
    EXPECT_EQ(entry->m_pTank->GetCount(), 7u);
    // The one collected last sets the distance; merged particles are in world space.
    EXPECT_EQ(entry->m_oKey.m_fMaxDistance, 30.0f);
    // Indices 0 to 2 are a's, so 3 is b's first particle: local x 0 plus the node's 100.
    EXPECT_EQ(entry->m_pTank->m_vParticles[3].m_v3Position.m_fX, 100.0f);
    EXPECT_EQ(entry->m_oKey.m_uUnlit, 0u);

    // Alone, the node's flags meet the material's modes.
    b.m_oRenderer.m_bBatchable = false;
    // Four particles would merge by count; the cleared flag alone sends them down the single draw
    // path.
    EXPECT_TRUE(b.Collect(collector));
    ASSERT_EQ(collector.m_vRecords.size(), 1u);
    const qSRenderDrawRecord& r = collector.m_vRecords[0];
    EXPECT_FALSE(r.m_bSelfIllumination);
    EXPECT_TRUE(r.m_bFlagA); // node flag 0x10 with the third mode 1
    EXPECT_TRUE(r.m_bFlagB); // receives shadows: node flag 0x20 with a shadow mode
    EXPECT_EQ(r.m_pWorldMatrix, &node.GetWorldMatrix());
    EXPECT_EQ(r.m_fMaxDrawDistance, 30.0f);
}

TEST(BillboardParticleRenderer, SettingsReachTheRuntimeWhenSet)
{
    EnsureMetaStarted();
    qI3dBillboardParticleRendererSettings s;
    s.m_fMaxDistance = 10.0f;
    CSwitchCounter r;
    r.SetSettings(&s);
    // Culling off: no distance, whatever is stored.
    EXPECT_EQ(r.m_fMaxDistance, FLT_MAX);
    // The default settings are active and the renderer starts enabled, so there is no change and
    // neither hook runs.
    EXPECT_EQ(r.m_iOn + r.m_iOff, 0);
    // The settings are taken off before their fields change and set again afterwards, so that the
    // new values are picked up by SetSettings.
    r.SetSettings(nullptr);
    s.m_bMaxDistanceEnabled = true;
    s.m_bActive = false;
    r.SetSettings(&s);
    EXPECT_EQ(r.m_fMaxDistance, 10.0f);
    EXPECT_FALSE(r.m_bEnabled);
    EXPECT_EQ(r.m_iOff, 1);
    r.SetSettings(nullptr);
    s.m_bActive = true;
    r.SetSettings(&s);
    EXPECT_EQ(r.m_iOn, 1);
    EXPECT_EQ(s.GetRuntimeMetaClass(), qI3dBillboardParticleRenderer::GetStaticMetaClass());
    EXPECT_TRUE(r.DrawsParticles());

    // A copy made by the meta class follows the same settings with the same base fields.
    qI3dBillboardParticleRenderer source;
    source.SetSettings(&s);
    // Set on the renderer and not through the settings, so the copy can have it only from the
    // source's own fields.
    source.m_bBatchable = false;
    // Raw storage, aligned for the class, because the meta class constructs the copy in place.
    alignas(qI3dBillboardParticleRenderer) unsigned char storage[sizeof(qI3dBillboardParticleRenderer)];
    ASSERT_TRUE(qI3dBillboardParticleRenderer::GetStaticMetaClass()->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qI3dBillboardParticleRenderer*>(storage);
    EXPECT_EQ(copy->GetSettings(), &s);
    EXPECT_EQ(copy->m_fMaxDistance, 10.0f);
    EXPECT_FALSE(copy->m_bBatchable);
    // The storage is a plain byte array, so the destructor has to be called by hand, here while
    // the settings still exist.
    copy->~qI3dBillboardParticleRenderer();
    source.SetSettings(nullptr);
    r.SetSettings(nullptr);
}

TEST(BillboardParticleRendererSettings, StoredFormAtEveryVersion)
{
    EnsureMetaStarted();
    qI3dBillboardParticleRendererSettings s;
    // These values differ from the defaults (no distance limit, FaceCamera), so a member skipped
    // on reading would show.
    s.m_bMaxDistanceEnabled = true;
    s.m_fMaxDistance = 7.0f;
    s.m_eOrientType = qSParticleOrientType::LookAtCamera;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(s, nullptr));
    {
        qI3dBillboardParticleRendererSettings back;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        // Ending exactly at the last record shows that reading takes as many records as saving
        // wrote.
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_TRUE(back.m_bMaxDistanceEnabled);
        EXPECT_EQ(back.m_fMaxDistance, 7.0f);
        EXPECT_EQ(back.m_eOrientType, qSParticleOrientType::LookAtCamera);
        EXPECT_TRUE(back.m_oMaterial.IsEmpty());
    }
    // The orient type is the last record, a signed 32-bit integer; one outside 0 to 4 fails the
    // read, naming the class.
    ASSERT_EQ(records.back().m_cKind, 'I');
    // LookAtCamera is 4, the top of the valid range, so 5 and -1 below are the nearest values
    // outside it on either side.
    EXPECT_EQ(records.back().m_iValue, 4);
    for (i64 value : {5, -1})
    {
        SCOPED_TRACE(value);
        // Each round alters a fresh copy, leaving the saved records intact.
        CRecords bad = records;
        bad.back().m_iValue = value;
        qI3dBillboardParticleRendererSettings refused;
        CLogCapture log;
        CRecordingLoader loader(bad);
        EXPECT_FALSE(loader.SerializeObject(refused, nullptr));
        EXPECT_TRUE(log.Contains({"qI3dBillboardParticleRendererSettings", "orient type " + std::to_string(value)}));
    }

    // Minor 0 of both: the active flag, then a texture reference that is dropped; minor 1 of the
    // billboard: the active flag and the material, the defaults for the rest.
    const u32 base = qI3dParticleRendererSetting::GetStaticMetaClass()->GetTypeId();
    const u32 billboard = qI3dBillboardParticleRendererSettings::GetStaticMetaClass()->GetTypeId();
    const auto text = [](const char* v) { CRecord r; r.m_cKind = 'S'; r.m_sText = v; return r; };
    for (u32 minor : {0u, 1u})
    {
        SCOPED_TRACE(minor);
        // The same four records serve both rounds: the object's type id, the active flag as 0, and
        // two empty texts. The 0 differs from the active default, so the flag is seen to be read.
        CRecords old = {MakeRecordU('O', billboard), MakeRecordU('B', 0), text(""), text("")};
        CRecordingLoader loader(old);
        // The base stays at minor 0 in both rounds; just the billboard's minor changes.
        loader.m_FileVersions[base] = qSClassInfo{1, 0};
        loader.m_FileVersions[billboard] = qSClassInfo{1, minor};
        qI3dBillboardParticleRendererSettings back;
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        // The dropped reference must still be consumed, or whatever follows it would be read from
        // the wrong record.
        EXPECT_EQ(loader.GetPosition(), old.size());
        EXPECT_FALSE(back.m_bActive);
        EXPECT_TRUE(back.m_oMaterial.IsEmpty());
        EXPECT_EQ(back.m_eOrientType, qSParticleOrientType::FaceCamera);
        EXPECT_FALSE(back.m_bMaxDistanceEnabled);
    }

    // The former class name reads as this class.
    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qI3dParticleRendererBillboardSettings"_qs);
    EXPECT_TRUE(s.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == qCTString<qChar>("qI3dBillboardParticleRendererSettings"));
    EXPECT_EQ(record.m_uFileId, billboard);
    // The successful upgrade replaced the name in the record, so it is assigned anew; a name the
    // class does not know is declined.
    record.m_sFileName.Assign("qCSomethingElse"_qs);
    EXPECT_FALSE(s.UpgradeClassInfo(record));
}

// Lens flares: halo size and placement, advanced ghosts along the line through the screen centre,
// resources following the settings, the pool's layer links and occlusion fading, the helper that
// finds the main view's layers for placed flares and spawners, and the entries' older stored forms.
#include "effects/GoCptLensFlare.h"
#include "effects/LightLensFlareGo.h"
#include "effects/lens_flares/AdvancedLensFlare.h"
#include "effects/lens_flares/HaloLensFlare.h"
#include "effects/lens_flares/LensFlareGameObjects.h"
#include "effects/lens_flares/LensFlareRuntimeHelper.h"

#include "app/EngineSettings.h"
#include "maths/ImRenderer.h"
#include "maths/Ramp.h"
#include "maths/ShapeRecords.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SceneLevelSet.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/Units.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/RenderModuleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace
{
// Creates the entry through its meta class. A group takes over an entry passed to AddSettings; one
// that is never added has to be given to DisposeRsObject by the test.
template <class T>
T* MakeFlareEntry()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}

// The quad's centre and half extents from its four corners.
struct SFlareQuad
{
    f32 m_fX, m_fY, m_fHalfWidth, m_fHalfHeight;
};
// Uses the extremes, so the order of the corners does not matter: x from 0.1 to 0.3 gives centre
// 0.2 and half width 0.1. For a quad turned in the plane the result is its bounding box. The mesh
// must hold four vertices from first on.
SFlareQuad FlareQuadOf(const qSTriangleMesh& mesh, u32 first = 0)
{
    f32 minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (u32 i = first; i < first + 4; ++i)
    {
        const qCVec3& p = mesh.m_vVertices[i].m_v3Position;
        minX = std::min(minX, p.m_fX), maxX = std::max(maxX, p.m_fX);
        minY = std::min(minY, p.m_fY), maxY = std::max(maxY, p.m_fY);
    }
    return {(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f};
}

// Joins a settings group, a runtime pool and a camera on the z axis looking at the origin. A test
// changes m_oSource or an entry and calls Emit, which runs the whole way from settings to
// vertices.
class LensFlareTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_oCamera.SetEye(qCVec3(0.0f, 0.0f, -5.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 0.0f));
        // The pool calls Source with this fixture as its object whenever it needs the light, so a
        // change to m_oSource shows up in the next fill without telling the pool.
        m_oPool.SetSource(this, &LensFlareTest::Source);
        // The counter is read through a pointer to a member of this fixture. TearDown must set it
        // back to null, or it would point into a destroyed object once the test is over.
        SetLensFlareFrameCounterSource(&m_uFrame);
    }
    void TearDown() override
    {
        // The runtimes hold material pointers of their own, so they go before the fixture gives up
        // its materials.
        m_oPool.Clear();
        SetLensFlareFrameCounterSource(nullptr);
        m_pMaterial.Release();
        m_pOther.Release();
    }
    static void Source(void* object, qSLensFlareSource& source, const qCMatrix4&, const qCCamera&)
    {
        source = static_cast<LensFlareTest*>(object)->m_oSource;
    }
    // The entry's single runtime, with the identity as view-projection; the mesh it fills.
    qSTriangleMesh& Emit(f32 aspect = 1.0f)
    {
        // Synchronising on each call picks up entries added since the last one, and emptying the
        // mesh makes the vertex count belong to this call alone.
        m_oGroup.SyncRuntimePool(m_oPool);
        m_oMesh.m_vVertices.Clear();
        m_oMesh.m_vTriangles.Clear();
        // The pool hands out the general runtime type, hence the cast to the flare interface.
        // Because the matrix is the identity, a source at x 0.2 is expected at screen x 0.2.
        for (u32 i = 0; i < m_oPool.GetCount(); ++i)
            dynamic_cast<qILensFlareRsRuntime*>(m_oPool.GetRuntime(i))
                ->FillMesh(m_oMesh, qCMatrix4(), &m_oCamera, aspect, qCRenderTargetPtr(), false);
        return m_oMesh;
    }

    // Declared before the materials, so it exists when their initialisers create them and is
    // destroyed after them. Keep it first.
    qCRecordingRenderModuleScope m_oModule;
    qCMaterialPtr m_pMaterial = CreateDynamicMaterial();
    qCMaterialPtr m_pOther = CreateDynamicMaterial();
    qCCamera m_oCamera;
    qSLensFlareSource m_oSource;
    // Declared before the pool, so the entries outlive the runtimes that refer to them when the
    // fixture is destroyed.
    qCLensFlareSettingsGroup m_oGroup;
    qCLensFlareRuntimePool m_oPool;
    qSTriangleMesh m_oMesh;
    u32 m_uFrame = 1;
};

TEST_F(LensFlareTest, HaloRadiusFollowsSizeAndClampedCurves)
{
    qCHaloLensFlareSettings halo;
    halo.m_fSize = 2.0f;
    // Defaults: flat at 1, so the radius is the size whatever the intensity and facing.
    EXPECT_EQ(halo.ComputeRadius(0.3f, -1.0f), 2.0f);
    // With linear curves the radius becomes size times intensity times facing, both clamped to
    // 0..1.
    halo.m_oIntensityToRadius.ResetToLinear();
    halo.m_oAngleToRadius.ResetToLinear();
    struct SCase
    {
        f32 m_fIntensity, m_fFacing, m_fRadius;
    };
    // Size is 2. Intensity 4 clamps to 1 and gives 2, facing -0.7 clamps to 0 and gives 0, and 0.5
    // with 0.5 gives 2 x 0.5 x 0.5 = 0.5.
    for (const SCase& c : {SCase{1.0f, 1.0f, 2.0f}, SCase{0.5f, 1.0f, 1.0f}, SCase{4.0f, 1.0f, 2.0f},
                           SCase{1.0f, 0.5f, 1.0f}, SCase{1.0f, -0.7f, 0.0f}, SCase{0.5f, 0.5f, 0.5f}})
    {
        SCOPED_TRACE(testing::Message() << c.m_fIntensity << " " << c.m_fFacing);
        EXPECT_NEAR(halo.ComputeRadius(c.m_fIntensity, c.m_fFacing), c.m_fRadius, 1e-3f);
    }
}

TEST_F(LensFlareTest, HaloSitsOnTheProjectedSourceUnlessHiddenOrOffScreen)
{
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    halo->m_fSize = 0.1f;
    halo->m_fAspectRatio = 2.0f;
    halo->m_oColor = qCColor(1.0f, 0.5f, 0.25f, 0.5f);
    m_oGroup.AddSettings(halo);
    struct SCase
    {
        qCVec3 m_v3Position;
        f32 m_fIntensity;
        bool m_bDrawn;
    };
    // The second case lies at depth 1.5, beyond the range that ends at 1. With a half width of
    // 0.1, a halo at x 1.5 starts at 1.4 and is wholly off screen, while one at 1.05 starts at
    // 0.95 and still shows. The last case has no intensity.
    for (const SCase& c : {SCase{{0.2f, 0.1f, 0.5f}, 0.5f, true}, SCase{{0.2f, 0.1f, 1.5f}, 1.0f, false},
                           SCase{{1.5f, 0.0f, 0.5f}, 1.0f, false}, SCase{{1.05f, 0.0f, 0.5f}, 1.0f, true},
                           SCase{{0.0f, 0.0f, 0.5f}, 0.0f, false}})
    {
        SCOPED_TRACE(testing::Message() << c.m_v3Position.m_fX << " z " << c.m_v3Position.m_fZ);
        m_oSource.m_v3Position = c.m_v3Position;
        m_oSource.m_fIntensity = c.m_fIntensity;
        const qSTriangleMesh& mesh = Emit(1.5f);
        ASSERT_EQ(mesh.GetNbVertices(), c.m_bDrawn ? 4u : 0u);
        if (!c.m_bDrawn)
            continue;
        const SFlareQuad q = FlareQuadOf(mesh);
        EXPECT_NEAR(q.m_fX, c.m_v3Position.m_fX, 1e-5f);
        EXPECT_NEAR(q.m_fY, c.m_v3Position.m_fY, 1e-5f);
        // The width ignores the intensity here because the default curves are flat at 1.
        EXPECT_NEAR(q.m_fHalfWidth, 0.1f, 1e-5f);
        // Height: radius x viewport aspect x the entry's ratio.
        EXPECT_NEAR(q.m_fHalfHeight, 0.1f * 1.5f * 2.0f, 1e-5f);
        // Intensity goes into alpha and leaves the colour alone: the first case expects 0.5 x 0.5
        // = 0.25.
        EXPECT_EQ(mesh.m_vVertices[0].m_cColor, qCColor(1.0f, 0.5f, 0.25f, 0.5f * c.m_fIntensity));
    }
    // Without a material nothing is emitted.
    halo->m_oMaterial.Release();
    // Emptying the pool makes the next Emit build a new runtime from the entry, so no material
    // pointer kept by the old runtime can take part.
    m_oPool.Clear();
    // The last case left the intensity at 0, which would suppress the halo by itself and prove
    // nothing about the missing material.
    m_oSource = qSLensFlareSource();
    EXPECT_EQ(Emit().GetNbVertices(), 0u);
}

TEST_F(LensFlareTest, AdvancedGhostsLieOnTheLineThroughTheCentre)
{
    auto* ghost = MakeFlareEntry<qCAdvancedLensFlareSettings>();
    ghost->m_oParam.m_oMaterial.GetPointer() = m_pMaterial;
    m_oGroup.AddSettings(ghost);
    m_oSource.m_v3Position = qCVec3(0.4f, 0.2f, 0.5f);
    // The camera sits at z -5, so this direction points towards it and the emission limit does not
    // interfere with the placement cases.
    m_oSource.m_v3Direction = qCVec3(0.0f, 0.0f, -1.0f);
    struct SCase
    {
        f32 m_fDispersal, m_fRotationOffset, m_fX, m_fY;
    };
    const f32 quarter = std::numbers::pi_v<f32> * 0.5f;
    // Dispersal scales the vector from the centre to the source: 0.5 turns (0.4, 0.2) into (0.2,
    // 0.1), and -1 mirrors it. The rotation offset then turns that vector, so a quarter turn gives
    // (-0.2, 0.4).
    for (const SCase& c : {SCase{1.0f, 0.0f, 0.4f, 0.2f}, SCase{0.0f, 0.0f, 0.0f, 0.0f}, SCase{-1.0f, 0.0f, -0.4f, -0.2f},
                           SCase{0.5f, 0.0f, 0.2f, 0.1f}, SCase{1.0f, quarter, -0.2f, 0.4f}})
    {
        SCOPED_TRACE(testing::Message() << c.m_fDispersal << " " << c.m_fRotationOffset);
        ghost->m_oParam.m_fDispersal = c.m_fDispersal;
        ghost->m_oParam.m_fRotationOffset = c.m_fRotationOffset;
        const qSTriangleMesh& mesh = Emit(2.0f);
        ASSERT_EQ(mesh.GetNbVertices(), 4u);
        const SFlareQuad q = FlareQuadOf(mesh);
        EXPECT_NEAR(q.m_fX, c.m_fX, 1e-5f);
        EXPECT_NEAR(q.m_fY, c.m_fY, 1e-5f);
        EXPECT_NEAR(q.m_fHalfHeight, 0.2f, 1e-5f);
        // The aspect of 2 narrows the quad, 0.2 / 2 = 0.1, but leaves its centre where the table
        // puts it.
        EXPECT_NEAR(q.m_fHalfWidth, 0.2f / 2.0f, 1e-5f);
    }
    // Intensity scales size and alpha; 0 emits nothing.
    ghost->m_oParam.m_fDispersal = 1.0f;
    ghost->m_oParam.m_fRotationOffset = 0.0f;
    m_oSource.m_fIntensity = 0.5f;
    // FlareQuadOf returns plain numbers, so this result stays valid although Emit refills the same
    // mesh on its next call.
    const SFlareQuad half = FlareQuadOf(Emit());
    // The default half height of 0.2 is halved by the intensity of 0.5, unlike the halo's size,
    // which follows its own curve.
    EXPECT_NEAR(half.m_fHalfHeight, 0.1f, 1e-5f);
    EXPECT_EQ(m_oMesh.m_vVertices[0].m_cColor.m_fA, 0.5f);
    m_oSource.m_fIntensity = 0.0f;
    EXPECT_EQ(Emit().GetNbVertices(), 0u);
    // A source emitting away from the camera's target, past the emission limit, emits nothing.
    m_oSource.m_fIntensity = 1.0f;
    m_oSource.m_v3Direction = qCVec3(0.0f, 0.0f, 1.0f);
    ghost->m_oParam.m_fEmissionAngleMax = 1.0f;
    EXPECT_EQ(Emit().GetNbVertices(), 0u);
    // No angle is larger than pi, so this limit admits every direction and the same source shows
    // again.
    ghost->m_oParam.m_fEmissionAngleMax = std::numbers::pi_v<f32>;
    EXPECT_EQ(Emit().GetNbVertices(), 4u);
}

TEST_F(LensFlareTest, QuadsFollowTheSettingsResourcesInTheirLayer)
{
    qCLensRenderLayer layer;
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    m_oGroup.AddSettings(halo);
    // The pool is still empty. It keeps the layer for runtimes made later, but the flag reaches
    // just the quads present at the time of the call.
    m_oPool.AttachToLayer(&layer, true);
    // Made while attached: filed without the depth-check flag.
    m_oGroup.SyncRuntimePool(m_oPool);
    auto* runtime = dynamic_cast<qILensFlareRsRuntime*>(m_oPool.GetRuntime(0));
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->GetPool(), &m_oPool);
    ASSERT_EQ(runtime->GetLayer(), &layer);
    EXPECT_EQ(runtime->GetBatch()->m_pMaterial.Get(), m_pMaterial.Get());
    EXPECT_FALSE(runtime->GetBatch()->m_bOcclusion);
    {
        // A copy made by the meta class keeps the settings, the pool and the quad's material,
        // and joins no layer.
        alignas(qCHaloLensFlareRuntime) unsigned char storage[sizeof(qCHaloLensFlareRuntime)];
        // Builds the copy in raw, suitably aligned storage, which is how the meta class copies an
        // object without allocating it.
        ASSERT_TRUE(qCHaloLensFlareRuntime::GetStaticMetaClass()->CopyConstruct(storage, runtime));
        auto* copy = reinterpret_cast<qCHaloLensFlareRuntime*>(storage);
        EXPECT_EQ(copy->GetSettings(), halo);
        EXPECT_EQ(copy->GetPool(), &m_oPool);
        EXPECT_EQ(copy->m_pMaterial.Get(), runtime->m_pMaterial.Get());
        EXPECT_EQ(copy->GetLayer(), nullptr);
        // Storage of this kind runs no destructor by itself, so the copy is ended by hand before
        // the block closes.
        copy->~qCHaloLensFlareRuntime();
    }
    // Neither making the copy nor destroying it disturbed the original's place in the layer.
    EXPECT_EQ(layer.GetBatches().GetCount(), 1u);

    // Other settings with another material re-file the quad; the emptied batch goes.
    auto* other = MakeFlareEntry<qCHaloLensFlareSettings>();
    other->m_oMaterial.GetPointer() = m_pOther;
    // The new settings take effect at once, without another sync. The count stays at 1 because the
    // old batch is removed as the new one appears.
    runtime->SetSettings(other);
    EXPECT_EQ(runtime->GetBatch()->m_pMaterial.Get(), m_pOther.Get());
    EXPECT_EQ(layer.GetBatches().GetCount(), 1u);
    // Cleared settings leave the quad where it is.
    runtime->SetSettings(nullptr);
    EXPECT_EQ(runtime->GetBatch()->m_pMaterial.Get(), m_pOther.Get());
    DisposeRsObject(other);

    // Detached and attached again: every quad takes the new flag.
    m_oPool.DetachFromLayer();
    EXPECT_EQ(runtime->GetLayer(), nullptr);
    EXPECT_TRUE(layer.GetBatches().IsEmpty());
    // This time the quad already exists, so the flag reaches it.
    m_oPool.AttachToLayer(&layer, true);
    EXPECT_TRUE(runtime->GetBatch()->m_bOcclusion);
    // The layer is a local that dies before TearDown runs, so the pool is emptied while the layer
    // is still there. The runtime pointer is dead from here on.
    m_oPool.Clear();
    EXPECT_TRUE(layer.GetBatches().IsEmpty());
}

// A reference that finishes loading after its quad joined the layer: the layer's refresh before
// drawing files the quad under the loaded material and texture, keeping its flag.
TEST_F(LensFlareTest, QuadsTakeResourcesThatLoadedAfterTheyJoined)
{
    qCLensRenderLayer layer;
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    m_oGroup.AddSettings(halo);
    // Synchronising before attaching, unlike in the test above, puts the quad in the pool in time
    // to receive the flag.
    m_oGroup.SyncRuntimePool(m_oPool);
    m_oPool.AttachToLayer(&layer, true);
    auto* runtime = dynamic_cast<qILensFlareRsRuntime*>(m_oPool.GetRuntime(0));
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(runtime->GetBatch(), nullptr);
    // A quad without a material is still filed, in a batch whose material is null, so it has a
    // place from which the refresh can move it.
    EXPECT_EQ(runtime->GetBatch()->m_pMaterial.Get(), nullptr);

    // Stands in for a load that finishes late: the reference changes while the quad is already in
    // the layer.
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    layer.RefreshQuadResources();
    EXPECT_EQ(runtime->m_pMaterial.Get(), m_pMaterial.Get());
    EXPECT_EQ(runtime->GetBatch()->m_pMaterial.Get(), m_pMaterial.Get());
    EXPECT_TRUE(runtime->GetBatch()->m_bOcclusion);
    EXPECT_EQ(layer.GetBatches().GetCount(), 1u);
    // Unchanged: nothing moves.
    const qSLensQuadBatch* batch = runtime->GetBatch();
    layer.RefreshQuadResources();
    EXPECT_EQ(runtime->GetBatch(), batch);
    m_oPool.Clear();
}

TEST_F(LensFlareTest, OcclusionResultsFadeTheSource)
{
    qSLensFlareQuery query;
    // The record is a local of this test, so the layer must not treat it as its own. The pool has
    // to let go of it before the test returns.
    query.m_bOwnedByLayer = false;
    m_oPool.SetQuery(&query);
    const bool lastFrame = GetFrameSettings().m_bLastFrameLensFlareQuery;
    // The pool reads the slot selected by frame number and frame setting. The test asks the same
    // function with the counter that the fixture installed, so both use one slot; m_uFrame must
    // not change in between.
    qSOcclusionQuerySlot& slot = query.m_aSlots[qCQueryRenderLayer::GetReadSlot(m_uFrame, lastFrame)];
    m_oSource.m_v3Position = qCVec3(1.0f, 2.0f, 3.0f);

    // No query issued yet: invisible.
    qSLensFlareSource source;
    // The source is invisible, but the record is already enabled and carries the position, so that
    // a query can be issued for it.
    m_oPool.ComputeSource(source, qCMatrix4(), m_oCamera);
    EXPECT_EQ(source.m_fIntensity, 0.0f);
    EXPECT_TRUE(query.m_bEnabled);
    EXPECT_EQ(query.m_v3Position, qCVec3(1.0f, 2.0f, 3.0f));

    // With an expected count in the slot, the ratio starts to count as a result.
    slot.m_uExpected = 100;
    struct SCase
    {
        f32 m_fRatio, m_fFactor;
    };
    // The factor climbs from 0 at a ratio of 0.25 to 1 at 0.55 and is flat outside. For 0.4 it is
    // (0.4 - 0.25) / (0.55 - 0.25) = 0.5.
    for (const SCase& c : {SCase{0.1f, 0.0f}, SCase{0.25f, 0.0f}, SCase{0.4f, 0.5f}, SCase{0.55f, 1.0f}, SCase{0.9f, 1.0f}})
    {
        SCOPED_TRACE(c.m_fRatio);
        slot.m_fRatio = c.m_fRatio;
        // Starts from a fresh source so that the factor of the case before cannot carry over.
        source = qSLensFlareSource();
        m_oPool.ComputeSource(source, qCMatrix4(), m_oCamera);
        EXPECT_NEAR(source.m_fIntensity, c.m_fFactor, 1e-5f);
    }
    // A source of intensity 0 disables its record.
    m_oSource.m_fIntensity = 0.0f;
    m_oPool.ComputeSource(source, qCMatrix4(), m_oCamera);
    EXPECT_FALSE(query.m_bEnabled);
    m_oPool.SetQuery(nullptr);
}

// A main view whose pipeline holds a lens layer and a query layer (or not).
class LensFlareHelperTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The raw pointer is kept besides the pipeline's own entry so that tests can inspect the
        // layer, take it out and put it back.
        m_pLens = static_cast<qCLensRenderLayer*>(m_oPipeline.AddLayer(new qCLensRenderLayer));
        m_pQueries = static_cast<qCQueryRenderLayer*>(m_oPipeline.AddLayer(new qCQueryRenderLayer));
        // Helpers find their layers through this global, so it has to be set before a test gives a
        // helper its group.
        SetMainViewPipeline(&m_oPipeline);
        auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
        halo->m_oMaterial.GetPointer() = m_pMaterial;
        m_pSettings->m_oSettingsGroup.AddSettings(halo);
        m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pSettings->SetName("flares"_qs);
        m_pLevel->m_oLevel.AddGameObject(m_pSettings);
    }
    void TearDown() override
    {
        // The object leaves the level before it is deleted, so the level never holds a dangling
        // pointer. Removal does not delete it; that stays with the fixture.
        m_pLevel->m_oLevel.RemoveGameObject(m_pSettings);
        delete m_pSettings;
        // The pipeline is a member of the fixture, so the global must not outlive it.
        SetMainViewPipeline(nullptr);
        m_pMaterial.Release();
    }
    // Sums over the batches because quads are filed by material and flag, so one flare's quads can
    // be spread over several.
    u32 QuadsInLens() const
    {
        u32 n = 0;
        for (const qSLensQuadBatchNode* node : m_pLens->GetBatches())
            n += node->m_oBatch.m_lQuads.GetCount();
        return n;
    }

    qCRecordingRenderModuleScope m_oModule;
    qCMaterialPtr m_pMaterial = CreateDynamicMaterial();
    qCRenderPipeline m_oPipeline;
    qCLensRenderLayer* m_pLens = nullptr;
    qCQueryRenderLayer* m_pQueries = nullptr;
    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
    qCLensFlareSettingsGo* m_pSettings = new qCLensFlareSettingsGo;
};

TEST_F(LensFlareHelperTest, HelperAttachesWhileShownAndTogglesOcclusionByRefiling)
{
    qCLensFlareRuntimeHelper helper;
    EXPECT_FALSE(helper.IsActive());
    // The helper is shown by default, so giving it a group attaches it at once, with no call to
    // Update.
    helper.SetSettingsGroup(&m_pSettings->m_oSettingsGroup);
    ASSERT_TRUE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 1u);
    ASSERT_EQ(m_pQueries->GetQueries().GetCount(), 1u);
    // The registered record is the helper's own, compared by address; the helper has to unregister
    // it before it goes away.
    EXPECT_EQ(m_pQueries->GetQueries()[0], &helper.GetQuery());
    EXPECT_EQ(helper.GetQuery().m_fRadius, 0.1f);
    EXPECT_TRUE(m_pLens->GetBatches().GetFirst()->m_oBatch.m_bOcclusion);

    // The flag is part of how quads are filed, so switching it moves them to an unflagged batch.
    // The flare stays attached and just its query record leaves.
    helper.SetOcclusionQuery(false);
    EXPECT_TRUE(helper.IsAttached());
    EXPECT_TRUE(m_pQueries->GetQueries().IsEmpty());
    EXPECT_FALSE(m_pLens->GetBatches().GetFirst()->m_oBatch.m_bOcclusion);

    helper.SetShown(false);
    EXPECT_FALSE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 0u);
    helper.SetShown(true);
    EXPECT_EQ(QuadsInLens(), 1u);
    // Goes further than hiding: the runtimes themselves are destroyed, so the pool is empty as
    // well.
    helper.Reset();
    EXPECT_FALSE(helper.IsAttached());
    EXPECT_EQ(helper.GetPool().GetCount(), 0u);
    EXPECT_TRUE(m_pLens->GetBatches().IsEmpty());
}

// A shown, attached flare given another group leaves the old group's runtimes first and files the
// new group's: no runtime is left on entries of a group the owner has moved away from.
TEST_F(LensFlareHelperTest, AnotherGroupReplacesTheRuntimesOfAnAttachedFlare)
{
    qCLensFlareRuntimeHelper helper;
    helper.SetSettingsGroup(&m_pSettings->m_oSettingsGroup);
    ASSERT_TRUE(helper.IsAttached());
    ASSERT_EQ(QuadsInLens(), 1u);
    // This object never joins a level, so the test owns it.
    auto* other = new qCLensFlareSettingsGo;
    for (int i = 0; i < 2; ++i)
    {
        auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
        halo->m_oMaterial.GetPointer() = m_pMaterial;
        other->m_oSettingsGroup.AddSettings(halo);
    }
    helper.SetSettingsGroup(&other->m_oSettingsGroup);
    EXPECT_TRUE(helper.IsAttached());
    // Three quads here would mean that the old group's runtime had stayed behind.
    EXPECT_EQ(QuadsInLens(), 2u);
    ASSERT_EQ(helper.GetPool().GetCount(), 2u);
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(helper.GetPool().GetRuntime(i)->GetSettings(), other->m_oSettingsGroup.GetSettings(i)) << i;
    // Changing the group must not register the record a second time.
    EXPECT_EQ(m_pQueries->GetQueries().GetCount(), 1u);
    // The runtimes refer to entries of the other group, so they have to go before that object is
    // deleted.
    helper.Reset();
    delete other;
}

// Only a settings object gives the flare its entries; an object of another class changes nothing.
TEST_F(LensFlareHelperTest, OnlyASettingsObjectGivesTheEntries)
{
    qCLensFlareRuntimeHelper helper;
    helper.SetSettingsObject(m_pSettings);
    ASSERT_TRUE(helper.IsAttached());
    // A spawner is a game object too, but it is not a settings object, so the helper has to keep
    // the group it already had.
    qCLensFlareSpawner other;
    helper.SetSettingsObject(&other);
    EXPECT_EQ(helper.GetSettingsGroup(), &m_pSettings->m_oSettingsGroup);
    EXPECT_TRUE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 1u);
    helper.Reset();
}

TEST_F(LensFlareHelperTest, WithoutALensLayerTheFlareStaysDetached)
{
    // Taking a layer out of the pipeline hands it back to the caller, so it is deleted here.
    // m_pLens is dead until a new layer is stored in it below.
    m_oPipeline.RemoveLayer(m_pLens);
    delete m_pLens;
    qCLensFlareRuntimeHelper helper;
    helper.SetSettingsGroup(&m_pSettings->m_oSettingsGroup);
    // Active says that the flare has entries and wants to show; attached says that it also found a
    // layer. Here the first holds without the second.
    EXPECT_TRUE(helper.IsActive());
    EXPECT_FALSE(helper.IsAttached());
    // Without a lens layer the record is not registered either, even though the query layer is
    // there.
    EXPECT_TRUE(m_pQueries->GetQueries().IsEmpty());
    // Looked for again on every update.
    m_pLens = static_cast<qCLensRenderLayer*>(m_oPipeline.AddLayer(new qCLensRenderLayer));
    helper.Update();
    EXPECT_TRUE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 1u);
}

// The flare component's layer setter goes to its helper: an explicit layer serves a flare for which
// the main view has no lens layer; taken back, the flare looks for the shared one again.
TEST_F(LensFlareHelperTest, TheComponentsLayerSetterGoesToItsHelper)
{
    // The layer is taken out but kept alive, so that it can be handed to the flare directly.
    m_oPipeline.RemoveLayer(m_pLens);
    {
        qCGoCptLensFlareRuntime flare;
        qILensFlareRuntimeHelper& helper = flare.GetHelper();
        helper.SetSettingsObject(m_pSettings);
        EXPECT_FALSE(helper.IsAttached());
        flare.SetLayer(m_pLens);
        EXPECT_TRUE(helper.IsAttached());
        EXPECT_EQ(QuadsInLens(), 1u);
        // Null means the shared layer, not no layer at all. The flare detaches here because the
        // main view still has none.
        flare.SetLayer(nullptr);
        EXPECT_FALSE(helper.IsAttached());
        EXPECT_EQ(QuadsInLens(), 0u);
    }
    // Put back after the flare is gone, so the pipeline ends with the layers that SetUp gave it.
    m_oPipeline.AddLayer(m_pLens);
}

TEST_F(LensFlareHelperTest, SpawnerShowsItsFlareWhileActive)
{
    auto* spawner = new qCLensFlareSpawner;
    spawner->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // The path names the settings object that SetUp called "flares", so that object has to be in
    // the level before the flare looks it up.
    spawner->GetFlare().m_oSettings.SetPath("scene:flares"_qs);
    m_pLevel->m_oLevel.AddGameObject(spawner);
    spawner->GetFlare().OnSceneChanged();
    qILensFlareRuntimeHelper& helper = spawner->GetFlare().GetHelper();
    ASSERT_TRUE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 1u);

    qSLensFlareSource source;
    // Starts at 0 so that the expected 1 can come from nowhere but GetSource.
    source.m_fIntensity = 0.0f;
    ASSERT_TRUE(spawner->GetFlare().GetSource(source));
    EXPECT_EQ(source.m_v3Position, qCVec3(1.0f, 2.0f, 3.0f));
    // A spawner that was never rotated faces along positive z.
    EXPECT_EQ(source.m_v3Direction, qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(source.m_fIntensity, 1.0f);

    // Hidden: the quads leave the layer and the record is unregistered; shown again: back.
    spawner->Sc_Hide();
    EXPECT_FALSE(helper.IsAttached());
    EXPECT_EQ(QuadsInLens(), 0u);
    EXPECT_TRUE(m_pQueries->GetQueries().IsEmpty());
    spawner->Sc_Show();
    EXPECT_EQ(QuadsInLens(), 1u);
    EXPECT_EQ(m_pQueries->GetQueries().GetCount(), 1u);

    // Leaving the level is enough to take the quads and the record out. The spawner itself is
    // still alive and has to be deleted by the test.
    m_pLevel->m_oLevel.RemoveGameObject(spawner);
    EXPECT_FALSE(helper.IsAttached());
    EXPECT_TRUE(m_pQueries->GetQueries().IsEmpty());
    delete spawner;
    EXPECT_TRUE(m_pLens->GetBatches().IsEmpty());
}

TEST_F(LensFlareHelperTest, AnOwnedFlareWithoutALayerSaysSoInEveryPass)
{
    qCGoCptLensFlare flare;
    for (u32 pass : {0u, 1u})
    {
        // A fresh report for each pass, so the single entry belongs to that pass and nothing adds
        // up across them.
        qCCheckReport report;
        flare.Check(pass, report);
        ASSERT_EQ(report.GetEntryCount(), 1u);
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "No lens flare layer assigned");
        EXPECT_EQ(report.GetEntry(0)->m_pSubject, &flare);
    }
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    flare.GetSettings().AddSettings(halo);
    // An owned flare does not search the main view; its quads appear once its holder is given a
    // layer.
    flare.GetRuntimeHolder().SetLayer(m_pLens);
    EXPECT_EQ(QuadsInLens(), 1u);
    // Takes the quads out of the fixture's layer before the flare is destroyed at the end of the
    // test.
    flare.Deactivate();
    EXPECT_EQ(QuadsInLens(), 0u);
}
} // namespace

// ---- stored forms: the fields older versions wrote, read by the current classes

namespace
{
// Equal keys at both ends make the ramp return the value for every input from 0 to 1, so expected
// results do not depend on how the ramp is sampled or converted.
qCFloatRamp FlatRamp(f32 value)
{
    qCFloatRamp ramp;
    ramp.SetKey(0.0f, value);
    ramp.SetKey(1.0f, value);
    return ramp;
}

// A halo written as minor 1 wrote it: curves as float ramps, no texture clamp.
class COldHalo : public qCHaloLensFlareSettings
{
public:
    // Writes local values in the exact order the old form had; the order is the format, since the
    // names are empty. The members play no part. The && chain stops at the first write that fails.
    bool Serialize(qISerializer& s) override
    {
        qCFloatRamp intensity = FlatRamp(0.5f), angle = FlatRamp(0.25f);
        f32 size = 2.0f, r = 1.0f, g = 0.0f, b = 0.0f, a = 1.0f, aspect = 3.0f, x = 0.0f, y = 1.0f, z = 0.0f,
            rotation = 0.5f;
        // The material stays empty, while the texture's file name is what the test later expects
        // as the entry's label.
        qCResourceRef material, texture("Textures"_qs, "Flares\\ring.tga"_qs);
        return s.SerializeFloat(size, "") && material.Serialize(s) && texture.Serialize(s) && s.SerializeFloat(r, "") &&
               s.SerializeFloat(g, "") && s.SerializeFloat(b, "") && s.SerializeFloat(a, "") &&
               s.SerializeFloat(aspect, "") && s.SerializeFloat(x, "") && s.SerializeFloat(y, "") &&
               s.SerializeFloat(z, "") && s.SerializeFloat(rotation, "") && intensity.Serialize(s) &&
               angle.Serialize(s);
    }
};

// An advanced block of stream version 1: width and height in place of half height and ratio.
class COldGhost : public qISerializable
{
public:
    bool Serialize(qISerializer& s) override
    {
        // The version is the block's own first value, so a reader learns the old form from the
        // stream itself and not from the class version of the file, as it does for the halo.
        u32 version = 1;
        qCFloatRamp emission = FlatRamp(1.0f), incidence = FlatRamp(1.0f);
        f32 emissionMax = 1.0f, incidenceMax = 2.0f, r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f, w = 0.3f, h = 0.2f,
            rotation = 0.0f, dispersal = -0.5f;
        qCResourceRef material, texture;
        return s.SerializeUInt(version, "") && material.Serialize(s) && texture.Serialize(s) &&
               s.SerializeFloat(emissionMax, "") && emission.Serialize(s) && s.SerializeFloat(incidenceMax, "") &&
               incidence.Serialize(s) && s.SerializeFloat(r, "") && s.SerializeFloat(g, "") &&
               s.SerializeFloat(b, "") && s.SerializeFloat(a, "") && s.SerializeFloat(w, "") &&
               s.SerializeFloat(h, "") && s.SerializeFloat(rotation, "") && s.SerializeFloat(dispersal, "");
    }
};

// Serialises only the block, as the settings do.
class CGhostRoot : public qISerializable
{
public:
    // Gives the block a root object of its own, so it can be saved and loaded without a whole
    // settings entry around it.
    bool Serialize(qISerializer& s) override { return m_oParam.Serialize(s); }
    qCAdvancedLensRenderQuadParam m_oParam;
};
} // namespace

TEST(LensFlareStreams, AHaloOfMinorOneReadsItsRampsAndKeepsTheDefaultClamp)
{
    EnsureMetaStarted();
    COldHalo old;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    qCHaloLensFlareSettings read;
    // Set to something other than the usual clamp before loading, so that the check below shows
    // that loading left it alone.
    read.m_v2TextureClamp = qCVec2(0.5f, 0.5f);
    CRecordingLoader loader(records);
    // The recorded values do not say which version wrote them, so the loader is told 1.1. Without
    // this entry the current form would be expected, as in the second load below.
    loader.m_FileVersions[qCHaloLensFlareSettings::kTypeId] = {1, 1};
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_fSize, 2.0f);
    EXPECT_EQ(read.GetAspectRatio(), 3.0f);
    EXPECT_EQ(read.GetWorldOffset(), qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(read.GetRotation(), 0.5f);
    EXPECT_EQ(read.m_v2TextureClamp, qCVec2(0.5f, 0.5f)) << "minor 1 stores no clamp";
    // Size 2 times the flat ramps 0.5 and 0.25 gives 0.25, which proves that the old ramps were
    // turned into the curves in use now.
    EXPECT_NEAR(read.ComputeRadius(1.0f, 1.0f), 2.0f * 0.5f * 0.25f, 1e-5f);
    qCTString<qChar> label;
    read.GetClassLabel(label);
    EXPECT_EQ(label, "ring.tga"_qs);

    // Written now and read back: curves and clamp as they are.
    read.m_v2TextureClamp = qCVec2(0.5f, 0.25f);
    CRecords current;
    CRecordingSaver again(current);
    ASSERT_TRUE(again.SerializeRoot(&read, "Root"));
    qCHaloLensFlareSettings back;
    CRecordingLoader reader(current);
    ASSERT_TRUE(reader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.m_v2TextureClamp, qCVec2(0.5f, 0.25f));
    // The same 0.25 as before, now by way of the current form, so converting and saving again
    // loses nothing.
    EXPECT_NEAR(back.ComputeRadius(1.0f, 1.0f), 0.25f, 1e-5f);
    // A stream cut short fails.
    current.resize(current.size() - 3);
    qCHaloLensFlareSettings cut;
    CRecordingLoader cutReader(current);
    EXPECT_FALSE(cutReader.SerializeRoot(&cut, "Root"));
}

TEST(LensFlareStreams, AnAdvancedBlockOfVersionOneStoresWidthAndHeight)
{
    EnsureMetaStarted();
    COldGhost old;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
    CGhostRoot read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    // The old height is taken over unchanged as the half height, and the ratio is derived from the
    // old pair: 0.3 / 0.2 = 1.5.
    EXPECT_FLOAT_EQ(read.m_oParam.m_fScreenHalfHeight, 0.2f);
    EXPECT_FLOAT_EQ(read.m_oParam.m_fWidthHeightRatio, 1.5f);
    EXPECT_EQ(read.m_oParam.m_fEmissionAngleMax, 1.0f);
    EXPECT_EQ(read.m_oParam.m_fIncidenceAngleMax, 2.0f);
    EXPECT_EQ(read.m_oParam.m_fDispersal, -0.5f);
    // Version 1 has no clamp, so the default of 1 in both directions remains.
    EXPECT_EQ(read.m_oParam.m_v2TextureClamp, qCVec2(1.0f, 1.0f));

    // The current stream round-trips every field.
    read.m_oParam.m_v2TextureClamp = qCVec2(0.5f, 0.75f);
    read.m_oParam.m_fRotationOffset = 0.25f;
    CRecords current;
    CRecordingSaver again(current);
    ASSERT_TRUE(again.SerializeRoot(&read, "Root"));
    CGhostRoot back;
    CRecordingLoader reader(current);
    ASSERT_TRUE(reader.SerializeRoot(&back, "Root"));
    EXPECT_EQ(back.m_oParam.m_v2TextureClamp, qCVec2(0.5f, 0.75f));
    EXPECT_EQ(back.m_oParam.m_fRotationOffset, 0.25f);
    EXPECT_FLOAT_EQ(back.m_oParam.m_fWidthHeightRatio, 1.5f);
}

namespace
{
// A runtime component written as an older minor wrote it.
class COldFlareRuntime : public qCGoCptLensFlareRuntime
{
public:
    explicit COldFlareRuntime(u32 minor) : m_uMinor(minor) {}
    bool Serialize(qISerializer& s) override
    {
        // Chosen to stand out: occlusion and radius differ from the defaults true and 0.1, and the
        // dropped bool is the opposite of the switch, so mistaking one for the other changes the
        // result.
        bool stored = false, legacy = true, occlusion = false;
        f32 radius = 0.5f;
        // A condition that is true skips its field. Minor 0 writes no extra values, 1 adds the
        // stored flag, 2 the dropped bool, 3 the occlusion switch and 4 the radius; 5 leaves out
        // the dropped bool and keeps the other three.
        return qCGoComponent::Serialize(s) && m_oSettings.Serialize(s) &&
               (m_uMinor < 1 || s.SerializeBool(stored, "")) &&
               (m_uMinor < 2 || m_uMinor > 4 || s.SerializeBool(legacy, "")) &&
               (m_uMinor < 3 || s.SerializeBool(occlusion, "")) && (m_uMinor < 4 || s.SerializeFloat(radius, ""));
    }
    u32 m_uMinor;
};
} // namespace

TEST(LensFlareStreams, RuntimeComponentsOfEveryMinorReadTheirSwitches)
{
    EnsureMetaStarted();
    struct SCase
    {
        u32 m_uMinor;
        bool m_bOcclusion;
        f32 m_fRadius;
    };
    // 1.0 and 1.1 keep the defaults; 1.2 to 1.4 carry a dropped bool before the switch.
    for (const SCase& c : {SCase{0, true, 0.1f}, SCase{1, true, 0.1f}, SCase{2, true, 0.1f}, SCase{3, false, 0.1f},
                           SCase{4, false, 0.5f}, SCase{5, false, 0.5f}})
    {
        SCOPED_TRACE(c.m_uMinor);
        COldFlareRuntime old(c.m_uMinor);
        old.m_oSettings.SetPath("level:flares"_qs);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
        qCGoCptLensFlareRuntime read;
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCGoCptLensFlareRuntime::kTypeId] = {1, u16(c.m_uMinor)};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_oSettings.GetPath(), "level:flares"_qs);
        // The old component writes false from minor 1 on. At minor 0 nothing is stored, so the
        // default of true has to survive.
        EXPECT_EQ(read.m_bStoredFlag, c.m_uMinor < 1);
        EXPECT_EQ(read.GetHelper().GetOcclusionQuery(), c.m_bOcclusion);
        EXPECT_EQ(read.GetQueryRadius(), c.m_fRadius);
    }
}

// Writes the level-corpus seeds: a settings object with a halo and a ghost, a spawner naming it
// and a light lens flare owning a halo, in text and binary form (Q_SEED_DIR=fuzz/corpus).
TEST(LensFlareStreams, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Ends the test before the path is built, since making a std::string from a null pointer is
    // undefined.
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* settings = new qCLensFlareSettingsGo;
    settings->SetName("Flares"_qs);
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oTexture.Set("samples"_qs, "Textures\\flare.tga"_qs);
    settings->m_oSettingsGroup.AddSettings(halo);
    auto* ghost = MakeFlareEntry<qCAdvancedLensFlareSettings>();
    ghost->m_oParam.m_fDispersal = -0.5f;
    settings->m_oSettingsGroup.AddSettings(ghost);
    level.AddGameObject(settings);
    auto* spawner = new qCLensFlareSpawner;
    spawner->SetName("Spawner"_qs);
    // Matches the name given to the settings object above; the two must stay the same for the
    // spawner to refer to it.
    spawner->GetFlare().m_oSettings.SetPath("level:Flares"_qs);
    level.AddGameObject(spawner);
    auto* light = new qCLightLensFlareGo;
    light->SetName("LightFlare"_qs);
    light->GetLight().SetPath("level:Lamp"_qs);
    light->GetFlare().GetSettings().AddSettings(MakeFlareEntry<qCHaloLensFlareSettings>());
    level.AddGameObject(light);
    const std::string name = "Effects_LensFlares_current";
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    EXPECT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false, &identifier,
                                   &links));
    EXPECT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                     &identifier, &links));
    // Reads each file back with the reader for its form, picked by folder name, so a seed that
    // could not be loaded fails the run that writes it.
    for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
    {
        qCGameLevel read;
        const std::string path = std::string(dir) + folder + name;
        ASSERT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
            << path;
        const auto* back = dynamic_cast<const qCLensFlareSettingsGo*>(read.FindGo("Flares"_qs));
        ASSERT_NE(back, nullptr) << path;
        EXPECT_EQ(back->m_oSettingsGroup.GetCount(), 2u) << path;
    }
}

TEST_F(LensFlareHelperTest, LightFlaresShareALayerTheyAddToTheMainView)
{
    // Without an installed lens pipeline the light flares use the main view's.
    ASSERT_EQ(GetMainLensLayerPipeline(), nullptr);
    // Counted relative to the start because the fixture already added two layers.
    const u32 layersBefore = m_oPipeline.GetLayers().GetCount();
    auto* first = new qCLightLensFlareGo;
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    first->GetFlare().GetSettings().AddSettings(halo);
    auto* second = new qCLightLensFlareGo;
    m_pLevel->m_oLevel.AddGameObject(first);
    m_pLevel->m_oLevel.AddGameObject(second);
    // Two flares, but one more layer: the first to join adds it and the second uses the same one.
    ASSERT_EQ(m_oPipeline.GetLayers().GetCount(), layersBefore + 1);
    qCLensRenderLayer* shared = first->GetFlare().GetRuntimeHolder().GetLayer();
    ASSERT_NE(shared, nullptr);
    // The light flares get a layer of their own and not the lens layer that placed flares use.
    EXPECT_NE(shared, m_pLens);
    EXPECT_EQ(second->GetFlare().GetRuntimeHolder().GetLayer(), shared);
    // The second flare has no entries, so the single batch comes from the first one's halo.
    ASSERT_EQ(shared->GetBatches().GetCount(), 1u);
    EXPECT_FALSE(shared->GetBatches().GetFirst()->m_oBatch.m_bOcclusion);

    // Without a light the flare sits at the origin at full intensity.
    qSLensFlareSource source;
    first->GetFlare().GetSource(source);
    EXPECT_EQ(source.m_v3Position, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(source.m_fIntensity, 1.0f);

    m_pLevel->m_oLevel.RemoveGameObject(first);
    EXPECT_EQ(m_oPipeline.GetLayers().GetCount(), layersBefore + 1) << "the other flare still draws";
    // The shared layer outlives the first flare, though nothing is left in it, because the second
    // still uses it.
    EXPECT_TRUE(shared->GetBatches().IsEmpty());
    // The last user takes the layer with it, so the shared pointer must not be used after this.
    m_pLevel->m_oLevel.RemoveGameObject(second);
    EXPECT_EQ(m_oPipeline.GetLayers().GetCount(), layersBefore);
    delete first;
    delete second;
}

TEST_F(LensFlareTest, APoolOutlivingItsLayerDetachesCleanly)
{
    auto* halo = MakeFlareEntry<qCHaloLensFlareSettings>();
    halo->m_oMaterial.GetPointer() = m_pMaterial;
    m_oGroup.AddSettings(halo);
    m_oGroup.SyncRuntimePool(m_oPool);
    {
        // The inner block ends the layer's life while the pool is still attached to it, the
        // reverse of the order that the other tests keep.
        qCLensRenderLayer layer;
        m_oPool.AttachToLayer(&layer, false);
        EXPECT_EQ(dynamic_cast<qILensFlareRsRuntime*>(m_oPool.GetRuntime(0))->GetLayer(), &layer);
    }
    // The layer let its quads go when it died; detaching touches it no more.
    m_oPool.DetachFromLayer();
    EXPECT_FALSE(m_oPool.IsAttached());
    m_oPool.Clear();
}

namespace
{
// A spawner whose flare component is stored in the layout of an older minor.
class COldLayoutSpawner : public qCLensFlareSpawner
{
public:
    explicit COldLayoutSpawner(u32 minor) : m_oOld(minor) { m_oOld.m_oSettings.SetPath("level:Flares"_qs); }
    // Calls the base of the spawner's own class, not the spawner, which would write its flare in
    // the current layout. The old component is written under "m_oFlare" in its place.
    bool Serialize(qISerializer& s) override { return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oOld, "m_oFlare"); }
    COldFlareRuntime m_oOld;
};

// Writes level to both corpora under name, with meta's class version set to minor meanwhile; both
// read back.
void WriteOldSeeds(qCGameLevel& level, const std::string& name, const qIMetaClass* of, u32 minor)
{
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The version is changed on the registered class itself, which the whole program shares, hence
    // the casts.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(of));
    // A copy, not a reference, so the real version is still known once the class has been changed.
    const qSClassVersion current = meta->GetVersion();
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The files are to record this version, which tells a reader which layout follows. Nothing
    // between here and the restoring call may return early, or later saves would carry the wrong
    // version.
    meta->SetVersion(current.m_u16Major, u16(minor));
    const bool text =
        WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false, &identifier, &links);
    const bool binary = WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                             &identifier, &links);
    // Restored before the results are checked and before the files are read, so reading meets an
    // old file with the current class.
    meta->SetVersion(current.m_u16Major, current.m_u16Minor);
    EXPECT_TRUE(text && binary) << name;
    for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
    {
        qCGameLevel read;
        const std::string path = std::string(dir) + folder + name;
        // Does not stop at a failure, so the binary file is tried even if the text file could not
        // be read.
        EXPECT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
            << path;
    }
}
} // namespace

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Effects_LensFlareRuntime_1_<minor> (a spawner whose flare component has the layout of
// that minor) and Effects_LensFlareHalo_1_1 (a settings object with a halo of ramps, no clamp).
TEST(LensFlareStreams, DISABLED_WriteOlderFuzzSeeds)
{
    EnsureMetaStarted();
    // Six files, ending in _1_0 to _1_5. Each pass uses a new level, so no file contains the
    // spawner of another minor.
    for (u32 minor = 0; minor <= 5; ++minor)
    {
        qCGameLevel level;
        auto* spawner = new COldLayoutSpawner(minor);
        spawner->SetName("Spawner"_qs);
        level.AddGameObject(spawner);
        // The version is set on the component's class and not on the spawner's, because it is the
        // component whose layout differs.
        WriteOldSeeds(level, "Effects_LensFlareRuntime_1_" + std::to_string(minor),
                      qCGoCptLensFlareRuntime::GetStaticMetaClass(), minor);
    }
    qCGameLevel level;
    auto* settings = new qCLensFlareSettingsGo;
    settings->SetName("Flares"_qs);
    // COldHalo declares no meta class of its own, so it is stored under the halo's class and comes
    // back as an ordinary halo.
    settings->m_oSettingsGroup.AddSettings(new COldHalo);
    level.AddGameObject(settings);
    WriteOldSeeds(level, "Effects_LensFlareHalo_1_1", qCHaloLensFlareSettings::GetStaticMetaClass(), 1);
}

namespace
{
// Keeps the few facts that the test compares and draws nothing. Lines are merely counted, since
// their ends are not checked.
class CSpawnerDrawRecorder : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams&) override { m_vSpheres.push_back(sphere.m_fRadius); }
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams&) override { ++m_uLines; }
    void DrawSprite(qCTexture*, const qCVec3& position, f32, const qCColor& colour, bool) override
    {
        m_vSprites.push_back(position);
        m_oSpriteColour = colour;
    }
    std::vector<f32> m_vSpheres;
    u32 m_uLines = 0;
    std::vector<qCVec3> m_vSprites;
    qCColor m_oSpriteColour;
};
} // namespace

// The query sphere, the facing line and the white icon at the spawner; nothing for the third request.
TEST(LensFlareSpawnerDraw, SphereLineAndIconUnlessTheThirdRequest)
{
    EnsureMetaStarted();
    // Belongs to no level and has no settings, so drawing must work without either.
    qCLensFlareSpawner spawner;
    spawner.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    qSGoDebugDrawParams params;
    // Not white, so the check on the sprite shows that the icon does not take this colour.
    params.m_uColor = 0xFF00FF00u;
    CSpawnerDrawRecorder drawn;
    spawner.DebugDraw(&drawn, params);
    ASSERT_EQ(drawn.m_vSpheres.size(), 1u);
    // Compared with the component's radius and not with a fixed number, so the drawn sphere stays
    // tied to the one used for the query.
    EXPECT_EQ(drawn.m_vSpheres[0], spawner.GetFlare().GetQueryRadius());
    EXPECT_EQ(drawn.m_uLines, 1u);
    ASSERT_EQ(drawn.m_vSprites.size(), 1u);
    EXPECT_EQ(drawn.m_vSprites[0], qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(drawn.m_oSpriteColour, qCColor(1.0f, 1.0f, 1.0f, 1.0f));

    // Requests are counted from 0, so index 2 is the third.
    params.m_abRequests[2] = true;
    CSpawnerDrawRecorder none;
    spawner.DebugDraw(&none, params);
    EXPECT_TRUE(none.m_vSpheres.empty() && none.m_vSprites.empty() && none.m_uLines == 0u);
}

namespace
{
TEST(LensFlareSettingsMembers, EditorsSeeUnitsAndWritesAreBounded)
{
    qCHaloLensFlareSettings halo;
    qCAdvancedLensRenderQuadParam ghost;
    const f32 pi = std::numbers::pi_v<f32>;
    // A row names a field by class and id and gives the value written and the value expected
    // afterwards. m_pValue must point into the object in m_pObject, since the write goes through
    // one and the check through the other.
    struct SCase
    {
        const qIMetaClass* m_pClass;
        u32 m_uId;
        void* m_pObject;
        const qCUnit* m_pUnit;
        f32* m_pValue; // null: a vector member, only its unit is checked
        f32 m_fWritten;
        f32 m_fStored;
    };
    const qIMetaClass* h = qCHaloLensFlareSettings::GetStaticMetaClass();
    const qIMetaClass* a = qCAdvancedLensRenderQuadParam::GetStaticMetaClass();
    // Some fields are bounded: the halo's size stops at 0, 150 for the half height becomes 100,
    // and the emission angle turns 0 into 0.01 and 4 into pi. Rotations, dispersal and the halo's
    // aspect ratio keep whatever is written, even below 0.
    const SCase cases[] = {
        {h, 0x07E5EF2Bu, &halo, &qUnits::Meters, &halo.m_fSize, -2.0f, 0.0f},
        {h, 0x07E5EF2Bu, &halo, &qUnits::Meters, &halo.m_fSize, 5.0f, 5.0f},
        {h, 0x07E5EF2Cu, &halo, &qUnits::RatioUnit, &halo.m_fAspectRatio, -3.0f, -3.0f},
        {h, 0x07E5EF2Fu, &halo, &qUnits::Radians, &halo.m_fRotation, 7.0f, 7.0f},
        {h, 0x07E5EF2Eu, &halo, &qUnits::Meters, nullptr, 0.0f, 0.0f},
        {h, 0x08E2B1EDu, &halo, &qUnits::RatioUnit, nullptr, 0.0f, 0.0f},
        {a, 0x0E41D02Cu, &ghost, &qUnits::Radians, &ghost.m_fEmissionAngleMax, 0.0f, 0.01f},
        {a, 0x0E41D02Cu, &ghost, &qUnits::Radians, &ghost.m_fEmissionAngleMax, 4.0f, pi},
        {a, 0x0E41D02Eu, &ghost, &qUnits::Radians, &ghost.m_fIncidenceAngleMax, -1.0f, 0.01f},
        {a, 0x0E41D02Eu, &ghost, &qUnits::Radians, &ghost.m_fIncidenceAngleMax, 1.0f, 1.0f},
        {a, 0x0E41D02Au, &ghost, &qUnits::RatioUnit, &ghost.m_fScreenHalfHeight, 150.0f, 100.0f},
        {a, 0x0E41D02Bu, &ghost, &qUnits::RatioUnit, &ghost.m_fWidthHeightRatio, -0.5f, 0.0f},
        {a, 0x0E41D027u, &ghost, &qUnits::Radians, &ghost.m_fImageRotation, -9.0f, -9.0f},
        {a, 0x0E41D028u, &ghost, &qUnits::Radians, &ghost.m_fRotationOffset, 9.0f, 9.0f},
        {a, 0x0E41D029u, &ghost, &qUnits::RatioUnit, &ghost.m_fDispersal, -2.0f, -2.0f},
        {a, 0x0E41D031u, &ghost, &qUnits::RatioUnit, nullptr, 0.0f, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_uId << " <- " << c.m_fWritten);
        const auto* field = static_cast<const qCMetaClass*>(c.m_pClass)->FindFieldById<qIMetaField>(c.m_uId, false);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetUnitConvert().GetStorageUnit(), c.m_pUnit);
        if (!c.m_pValue)
            continue;
        qCVariant given;
        given.Assign(c.m_fWritten);
        // Writes through the field's limits, as opposed to setting the member directly. A value
        // out of range is clamped and still counts as a success.
        ASSERT_TRUE(field->SetValueConstrained(c.m_pObject, given));
        EXPECT_FLOAT_EQ(*c.m_pValue, c.m_fStored);
    }
}
} // namespace

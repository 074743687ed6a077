// Trails behind particles: emit points matched by particle id, heads following their particles,
// widths from the particle size, trails released when particles die or leave the tank, the trail
// object kept on the effect's node and aged by its scene graph's step; stored versions.
#include "effects/trails/TrailParticleRenderer.h"

#include "cameras/CameraSceneContext.h"
#include "effects/PartHolder3dObject.h"
#include "effects/trails/TrailCountingCollector.h"
#include "effects/trails/TrailDebugDrawRecorder.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/NullPartitioner.h"
#include "render/Camera.h"
#include "render/RenderCollector.h"
#include "render/RenderTestSupport.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
struct CParticleTrails
{
    CParticleTrails()
    {
        EnsureMetaStarted();
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
        m_pTank = CreateDynamicParticleTank();
        m_pHolder = new qCPartHolder3dObject;
        m_pHolder->SetTank(m_pTank.Get());
        m_pNode->Attach3dObject(m_pHolder);
        m_oSettings.m_fSegmentLengthMax = 1.0f;
        m_oSettings.m_fPersistence = 0.5f;
        m_oSettings.m_fSizeFactor = 2.0f;
        m_oRenderer.SetSettings(&m_oSettings);
        m_oRenderer.m_oTrailRenderers.Get(0)->m_pMaterial = CreateDynamicMaterial();
        m_oContext.m_pTank = m_pTank.Get();
        m_oContext.m_pHolder = m_pHolder;
    }
    ~CParticleTrails() { m_oRenderer.SetSettings(nullptr); }
    u32 Add(f32 x)
    {
        const i32 index = m_pTank->AllocateAt(qCVec3(x, 0, 0), 0.25f);
        return m_pTank->m_vParticles[u32(index)].m_uId;
    }
    qSParticle& At(u32 index) { return m_pTank->m_vParticles[index]; }
    void Update() { m_oRenderer.Update(m_oContext, qSTime{}); }
    qCTrailGraphic3dObject::_qCEmitPoint* Head(u32 id)
    {
        auto** found = m_oRenderer.m_oEmitPoints.Find(id);
        return found ? *found : nullptr;
    }

    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCParticleTankPtr m_pTank;
    qCPartHolder3dObject* m_pHolder = nullptr;
    qC3dTrailParticleRendererSettings m_oSettings;
    qC3dTrailParticleRenderer m_oRenderer;
    qSParticleUpdateContext m_oContext;
};

TEST(TrailParticleRenderer, EveryLiveParticleFeedsItsOwnTrail)
{
    CParticleTrails trails;
    // Settings applied twice: still one trail renderer.
    trails.m_oRenderer.SetSettings(&trails.m_oSettings);
    ASSERT_EQ(trails.m_oRenderer.m_oTrailRenderers.GetCount(), 1u);
    EXPECT_FALSE(trails.m_oRenderer.DrawsParticles());
    // The holder's collection: answered yes, nothing queued.
    CCountingCollector collector;
    EXPECT_TRUE(trails.m_oRenderer.Collect(collector, *trails.m_pHolder));
    EXPECT_EQ(collector.m_iSubmitted, 0);

    // Without a material no trail is fed.
    const u32 a = trails.Add(0.0f);
    trails.Update();
    EXPECT_EQ(trails.m_oRenderer.m_oEmitPoints.GetCount(), 0u);
    trails.m_oRenderer.m_oTrailRenderers.Get(0)->m_pMaterial = CreateDynamicMaterial();

    const u32 b = trails.Add(10.0f);
    trails.Update();
    ASSERT_EQ(trails.m_oRenderer.m_oEmitPoints.GetCount(), 2u);
    // The trail object hangs on the holder's node and ages in its graph's step.
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.GetNode(), trails.m_pNode);
    EXPECT_EQ(trails.m_oGraph.GetLocalSteps().GetStepCount(), 1u);
    qCTrailGraphic3dObject::_qCEmitPoint* head = trails.Head(a);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->m_fMinSegmentLength, 1.0f);
    EXPECT_EQ(head->m_pTrail->m_fLifetime, 0.5f);
    // Half size 0.25 x multiplier 1 x factor 2.
    EXPECT_EQ(head->m_oPoint.m_fSize, 0.5f);
    ASSERT_EQ(head->m_pTrail->m_oPoints.GetCount(), 2u);
    EXPECT_EQ(head->m_pTrail->m_oPoints[0].m_v3Position, qCVec3(0, 0, 0));

    // The particle moves on: the head follows it and faces its move; a new point is fixed.
    trails.At(0).m_v3Position = qCVec3(0, 2, 0);
    trails.At(0).m_afColor[1] = 0.0f;
    trails.Update();
    EXPECT_EQ(head->m_oPoint.m_v3Direction, qCVec3(0, 1, 0));
    ASSERT_EQ(head->m_pTrail->m_oPoints.GetCount(), 3u);
    EXPECT_EQ(head->m_pTrail->m_oPoints[2].m_oColor, qCColor(1, 0, 1, 1));

    // A dead particle's trail is released and keeps fading; a vanished one goes the next update.
    trails.At(1).m_fLife = 0.0f;
    trails.Update();
    EXPECT_EQ(trails.Head(b), nullptr);
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.m_oTank.m_oReleasedTrails.GetCount(), 1u);
    trails.m_pTank->Remove(1);
    trails.m_pTank->Remove(0);
    trails.Update();
    EXPECT_TRUE(trails.m_oRenderer.m_oEmitPoints.IsEmpty());
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.m_oTank.m_oReleasedTrails.GetCount(), 2u);
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.m_oTank.m_vpTrails.GetCount(), 2u);

    // The graph's step ages them out; a new particle then reuses an emptied trail.
    trails.m_oGraph.Execute([] {
        qSTime t;
        t.Advance(1.0f);
        return t;
    }());
    trails.Add(3.0f);
    trails.Update();
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.m_oTank.m_vpTrails.GetCount(), 2u);
    EXPECT_EQ(trails.m_oRenderer.m_oEmitPoints.GetCount(), 1u);
}

// The strip renderer is never updated: with a camera-facing setting and a scene camera on +Z it
// keeps its construction axes, so a particle rising aslant in the XY plane gets its width along
// the view line, -Z (axis (0, 1, 0) x the move).
TEST(TrailParticleRenderer, ACameraFacingStripKeepsItsConstructionAxes)
{
    CParticleTrails trails;
    ASSERT_TRUE(trails.m_oSettings.m_oTrailSettings.m_bCameraFacing);
    qCGameScene scene;
    auto* cameras = scene.CreateContext<qCCameraSceneContext>();
    qCCamera camera;
    camera.SetEye(qCVec3(0, 0, 5));
    camera.SetTarget(qCVec3(0, 0, 0));
    cameras->SetOutputCamera(&camera);
    trails.m_oContext.m_pScene = &scene;
    trails.Add(0.0f);
    trails.Update();
    trails.At(0).m_v3Position = qCVec3(1, 2, 0);
    trails.Update();
    const qI3dTrailRenderer& renderer = *trails.m_oRenderer.m_oTrailRenderers.Get(0);
    EXPECT_EQ(renderer.m_v3Axis, qCVec3(0, 1, 0));
    EXPECT_EQ(renderer.m_v3SideReference, qCVec3(1, 0, 0));
    const qCVec3 side = renderer.SideVector(trails.Head(trails.At(0).m_uId)->m_oPoint);
    EXPECT_NEAR(side.m_fX, 0.0f, 1e-6f);
    EXPECT_NEAR(side.m_fY, 0.0f, 1e-6f);
    EXPECT_NEAR(side.m_fZ, -1.0f, 1e-6f);
    cameras->SetOutputCamera(nullptr);
}

// A sphere at every particle's trail head, then the strips, both placed by the node's world matrix.
TEST(TrailParticleRenderer, DebugDrawingShowsTheHeadsAndTheStrips)
{
    CParticleTrails trails;
    trails.m_pNode->SetTranslation(qCVec3(0, 3, 0));
    trails.m_pNode->UpdateTransformNow();
    trails.Add(0.0f);
    trails.Add(1.0f);
    trails.Update();
    CDebugDrawRecorder drawn;
    trails.m_oRenderer.DebugDraw(drawn, 0, trails.m_pNode);
    std::vector<SDebugDrawn> shapes = drawn.Take();
    ASSERT_EQ(shapes.size(), 3u);
    // The strips of the trail renderer come last.
    EXPECT_EQ(shapes.back(), (SDebugDrawn{"mesh", qCVec3(0, 3, 0), {}}));
    shapes.pop_back();
    std::sort(shapes.begin(), shapes.end(), [](const SDebugDrawn& a, const SDebugDrawn& b) { return a.m_v3At.m_fX < b.m_v3At.m_fX; });
    const std::vector<SDebugDrawn> expected = {{"sphere", qCVec3(0, 3, 0), qCVec3(0.1f, 0, 0)},
                                               {"sphere", qCVec3(1, 3, 0), qCVec3(0.1f, 0, 0)}};
    EXPECT_EQ(shapes, expected);

    trails.m_oRenderer.m_oEmitPoints.RemoveAll();
    trails.m_oRenderer.DebugDraw(drawn, 0, trails.m_pNode);
    EXPECT_EQ(drawn.Take(), (std::vector<SDebugDrawn>{{"mesh", qCVec3(0, 3, 0), {}}}));
    trails.m_oRenderer.DebugDraw(drawn, 0, nullptr);
    EXPECT_TRUE(drawn.Take().empty());
}

TEST(TrailParticleRenderer, ResetWithClearReleasesEveryTrailAndDisablingDropsThem)
{
    CParticleTrails trails;
    trails.Add(0.0f);
    trails.Add(1.0f);
    trails.Update();
    trails.m_oRenderer.Reset(false);
    EXPECT_EQ(trails.m_oRenderer.m_oEmitPoints.GetCount(), 2u);
    trails.m_oRenderer.Reset(true);
    EXPECT_TRUE(trails.m_oRenderer.m_oEmitPoints.IsEmpty());
    EXPECT_TRUE(trails.m_oRenderer.m_oGraphic.m_vpEmitPoints.IsEmpty());
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.m_oTank.m_oReleasedTrails.GetCount(), 2u);

    trails.Update();
    trails.m_oSettings.m_bActive = false;
    trails.m_oRenderer.SetSettings(nullptr);
    trails.m_oRenderer.SetSettings(&trails.m_oSettings);
    EXPECT_TRUE(trails.m_oRenderer.m_oGraphic.m_oTank.m_vpTrails.IsEmpty());
    EXPECT_EQ(trails.m_oRenderer.m_oGraphic.GetNode(), nullptr);
    EXPECT_EQ(trails.m_oGraph.GetLocalSteps().GetStepCount(), 0u);
}

TEST(TrailParticleRenderer, OlderSettingsReadTheirLayouts)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(qC3dTrailParticleRendererSettings::GetStaticMetaClass());
    for (u16 minor : {0, 1, 2})
    {
        qC3dTrailParticleRendererSettings source;
        source.m_fSegmentLengthMax = 0.1f;
        source.m_fPersistence = 0.5f;
        source.m_fSizeFactor = 2.0f;
        source.m_oTrailSettings.m_bCameraFacing = false;
        meta->SetVersion(1, minor);
        qC3dTrailParticleRendererSettings target;
        const bool read = BinaryRoundTrip(source, target);
        meta->SetVersion(1, 2);
        ASSERT_TRUE(read) << minor;
        EXPECT_EQ(target.m_fSegmentLengthMax, 0.1f);
        EXPECT_EQ(target.m_fPersistence, 0.5f);
        EXPECT_EQ(target.m_fSizeFactor, minor >= 1 ? 2.0f : 1.0f) << minor;
        EXPECT_EQ(target.m_oTrailSettings.m_bCameraFacing, minor < 2) << minor;
    }
}
} // namespace

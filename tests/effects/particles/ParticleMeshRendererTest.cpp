// The mesh particle renderer's settings and placement: stored forms of every version (what each
// version carries, missing override modes at 2, the scale of older files), the former class name,
// the extent it adds, when overrides are needed, the copy's matrix at a particle, and the draws.
#include "effects/particles/ParticleMeshRenderer.h"
#include "app/EngineSettings.h"

#include "effects/PartHolder3dObject.h"
#include "effects/StoredVersionsTestSupport.h"
#include "maths/Matrix.h"
#include "partitioning/NullPartitioner.h"
#include "render/Mesh.h"
#include "render/RenderCollector.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

TEST(ParticleMeshRendererSettings, StoredVersionsCarryTheirMembers)
{
    EnsureMetaStarted();
    qI3dMeshParticleRendererSettings written;
    written.m_v3RotationAxis = qCVec3(0, 1, 0);
    written.m_v3Scale = qCVec3(1, 3, 2);
    written.m_oColorParam.SetNameString(qCTString<qChar>("u_tint"));
    written.m_oLifeParam.SetNameString(qCTString<qChar>("u_life"));
    written.m_oExtraParam2.SetNameString(qCTString<qChar>("u_extra"));
    written.m_aiOverrideModes[0] = 1;
    written.m_aiOverrideModes[3] = 0;
    for (u32 minor = 0; minor <= 7; ++minor)
    {
        SCOPED_TRACE(minor);
        qI3dMeshParticleRendererSettings read;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor));
        EXPECT_EQ(read.m_v3RotationAxis, minor >= 1 ? qCVec3(0, 1, 0) : qCVec3(0, 0, 0));
        EXPECT_EQ(read.m_oColorParam.GetId() != 0, minor >= 2);
        EXPECT_EQ(read.m_aiOverrideModes[0], minor >= 3 ? 1 : 2);
        EXPECT_EQ(read.m_aiOverrideModes[3], minor >= 3 ? 0 : 2);
        EXPECT_EQ(read.m_oLifeParam.GetId() != 0, minor >= 4);
        EXPECT_EQ(read.m_v3Scale, minor >= 6 ? qCVec3(1, 3, 2) : qCVec3(1, 1, 1));
        EXPECT_EQ(read.m_oExtraParam2.GetId() != 0, minor >= 7);
        if (minor >= 2)
        {
            EXPECT_EQ(read.m_oColorParam.GetId(), written.m_oColorParam.GetId());
        }
    }
}

TEST(ParticleMeshRendererSettings, ExtentNameAndOverrides)
{
    EnsureMetaStarted();
    qI3dMeshParticleRendererSettings settings;
    EXPECT_FALSE(settings.UsesOverrides());
    EXPECT_EQ(settings.m_oColorParam.GetId(), 0u);
    settings.m_v3Scale = qCVec3(1, 3, 2);
    EXPECT_EQ(settings.AdjustMaxParticleSize(2.0f), 3.0f);
    // Only the life parameter named: still no overrides; a mode other than 2 or the colour: some.
    settings.m_oLifeParam.SetNameString(qCTString<qChar>("u_life"));
    EXPECT_FALSE(settings.UsesOverrides());
    settings.m_aiOverrideModes[2] = 1;
    EXPECT_TRUE(settings.UsesOverrides());
    settings.m_aiOverrideModes[2] = 2;
    settings.m_oColorParam.SetNameString(qCTString<qChar>("u_tint"));
    EXPECT_TRUE(settings.UsesOverrides());

    qSClassInfoUpgrade record;
    record.m_sFileName.Assign("qI3dParticleRendererMeshSettings"_qs);
    EXPECT_TRUE(settings.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == qCTString<qChar>("qI3dMeshParticleRendererSettings"));
    EXPECT_EQ(record.m_uFileId, qI3dMeshParticleRendererSettings::kTypeId);
}

TEST(ParticleMeshRenderer, InstanceMatrixAtAParticle)
{
    qI3dMeshParticleRendererSettings settings;
    settings.m_v3Scale = qCVec3(1, 2, 3);
    qSParticle p;
    p.m_v3Position = qCVec3(1, 0, 0);
    p.m_afHalfSize[0] = 0.5f;
    p.m_afHalfSize[1] = 0.25f;
    qCMatrix4 node = qCMatrix4::Identity;
    node.SetTranslation(qCVec3(0, 5, 0));
    qCMatrix4 m;
    // No axes: +Y and +Z; width 1 on X and (with the width) Z, height 0.5 on Y, times the scale.
    qI3dMeshParticleRenderer::ComputeInstanceMatrix(p, node, settings, m);
    EXPECT_EQ(m.GetRow(0), qCVec3(1, 0, 0));
    EXPECT_EQ(m.GetRow(1), qCVec3(0, 1, 0));
    EXPECT_EQ(m.GetRow(2), qCVec3(0, 0, 3));
    EXPECT_EQ(m.GetRow(3), qCVec3(1, 5, 0));

    // A rotation with no axis weights, or weights with no rotation, turns nothing.
    p.m_fRotation = 1.0f;
    qCMatrix4 same;
    qI3dMeshParticleRenderer::ComputeInstanceMatrix(p, node, settings, same);
    EXPECT_EQ(same.GetRow(0), m.GetRow(0));
    // A quarter turn about Y: X goes to -Z.
    settings.m_v3RotationAxis = qCVec3(0, 1.5707964f, 0);
    settings.m_v3Scale = qCVec3(1, 1, 1);
    qCMatrix4 turned;
    qI3dMeshParticleRenderer::ComputeInstanceMatrix(p, node, settings, turned);
    const qCVec3 x = turned.GetRow(0);
    EXPECT_NEAR(x.m_fX, 0.0f, 1e-6f);
    EXPECT_NEAR(x.m_fZ, -1.0f, 1e-6f);
    EXPECT_EQ(turned.GetRow(3), qCVec3(1, 5, 0));
}

namespace
{
class CMeshCollector : public qIRenderCollector
{
public:
    qIRenderBatchContext* GetBatchContext(const qI3dGraphNode*, const void*) override { return nullptr; }
    bool Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride*) override
    {
        m_vRecords.push_back(record);
        return m_vRecords.size() <= m_uTakes;
    }
    std::vector<qSRenderDrawRecord> m_vRecords; // every item offered
    size_t m_uTakes = SIZE_MAX;                 // the view queues the first ones only
};
} // namespace

// One draw per particle and sub-mesh, at the copy's matrix, with the settings' material in place
// of the sub-meshes' when it has one.
TEST(ParticleMeshRenderer, DrawsACopyPerParticleAndSubMesh)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    graph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    auto* node = new qCBasic3dGraphNode;
    graph.GetRoot().AddChild(node);
    qCPartHolder3dObject holder;
    node->Attach3dObject(&holder);
    for (f32 x : {0.0f, 4.0f})
        holder.GetParticle(u32(holder.AddParticle(qCVec3(x, 0, 0), 0.5f)))->m_fLife = 1.0f;

    qI3dMeshParticleRendererSettings settings;
    qI3dMeshParticleRenderer renderer;
    renderer.SetSettings(&settings);
    CMeshCollector collector;
    EXPECT_FALSE(renderer.Collect(collector, holder)); // no geometry

    const u32 flags = 5;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, renderer.m_pGeometry);
    ASSERT_TRUE(renderer.m_pGeometry);
    qCMaterialPtr own = CreateDynamicMaterial();
    for (u32 j = 0; j < 2; ++j)
    {
        qCMeshPtr mesh = CreateDynamicMesh();
        ASSERT_TRUE(mesh);
        mesh->m_pMaterial = own;
        renderer.m_pGeometry->m_vMeshes.Append(mesh);
    }
    ASSERT_TRUE(renderer.Collect(collector, holder));
    ASSERT_EQ(collector.m_vRecords.size(), 4u);
    EXPECT_EQ(collector.m_vRecords[0].m_pMaterial, own.Get());
    EXPECT_EQ(collector.m_vRecords[2].m_pWorldMatrix, &renderer.m_vInstanceMatrices[1]);
    EXPECT_EQ(renderer.m_vInstanceMatrices[1].GetRow(3), qCVec3(4, 0, 0));
    EXPECT_EQ(collector.m_vRecords[3].m_pWorldBox, &renderer.m_vInstanceBoxes[3]);

    settings.m_oMaterial.GetPointer() = CreateDynamicMaterial();
    collector.m_vRecords.clear();
    ASSERT_TRUE(renderer.Collect(collector, holder));
    EXPECT_EQ(collector.m_vRecords[1].m_pMaterial, settings.m_oMaterial.Get());
    node->Detach3dObject(&holder);
    renderer.SetSettings(nullptr);
}

namespace
{
// A holder of n particles (x = 0, 2, 4...) under a node, and a renderer of a geometry of m
// sub-meshes; the global instancing option as given, put back afterwards.
struct CMeshScene
{
    CMeshScene(u32 n, u32 m, bool instancing) : m_uSavedOption(GetFrameSettings().m_uProfileByte)
    {
        EnsureMetaStarted();
        GetFrameSettings().m_uProfileByte = instancing ? 1 : 0;
        m_oGraph.InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pNode = new qCBasic3dGraphNode;
        m_oGraph.GetRoot().AddChild(m_pNode);
        m_pNode->Attach3dObject(&m_oHolder);
        for (u32 i = 0; i < n; ++i)
        {
            qSParticle* p = m_oHolder.GetParticle(u32(m_oHolder.AddParticle(qCVec3(2.0f * f32(i), 0, 0), 0.5f)));
            p->m_fLife = 1.0f;
            p->m_fTotalLife = 4.0f;
            p->m_afColor[0] = 0.1f * f32(i);
        }
        m_oHolder.RefreshBounds();
        m_oRenderer.SetSettings(&m_oSettings);
        const u32 flags = 5;
        GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, m_oRenderer.m_pGeometry);
        qCMaterialPtr material = CreateDynamicMaterial();
        for (u32 j = 0; j < m; ++j)
        {
            qCMeshPtr mesh = CreateDynamicMesh();
            mesh->m_pMaterial = material;
            m_oRenderer.m_pGeometry->m_vMeshes.Append(mesh);
        }
    }
    ~CMeshScene()
    {
        m_pNode->Detach3dObject(&m_oHolder);
        m_oRenderer.SetSettings(nullptr);
        GetFrameSettings().m_uProfileByte = m_uSavedOption;
    }
    bool Collect()
    {
        m_oCollector.m_vRecords.clear();
        return m_oRenderer.Collect(m_oCollector, m_oHolder);
    }

    u8 m_uSavedOption;
    qCSceneGraph m_oGraph;
    qCBasic3dGraphNode* m_pNode = nullptr;
    qCPartHolder3dObject m_oHolder;
    qI3dMeshParticleRendererSettings m_oSettings;
    qI3dMeshParticleRenderer m_oRenderer;
    CMeshCollector m_oCollector;
};
} // namespace

// One instanced draw of every copy only with the option on, more than one particle, one sub-mesh
// and no overrides; else a draw per particle and sub-mesh.
TEST(ParticleMeshRenderer, InstancedOnlyForManyParticlesOfOneSubMeshWithoutOverrides)
{
    struct SCase
    {
        const char* name;
        bool option;
        u32 particles, subMeshes;
        bool colourParam;
        size_t draws;
        u32 instances; // of the first draw
    };
    const SCase cases[] = {
        {"option on", true, 3, 1, false, 1, 3},
        {"option off", false, 3, 1, false, 3, 0},
        {"one particle", true, 1, 1, false, 1, 0},
        {"two sub-meshes", true, 2, 2, false, 4, 0},
        {"overrides", true, 3, 1, true, 3, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMeshScene scene(c.particles, c.subMeshes, c.option);
        if (c.colourParam)
            scene.m_oSettings.m_oColorParam.SetNameString(qCTString<qChar>("u_tint"));
        scene.m_oSettings.m_v3Scale = qCVec3(2, 1, 1);
        ASSERT_TRUE(scene.Collect());
        const auto& records = scene.m_oCollector.m_vRecords;
        ASSERT_EQ(records.size(), c.draws);
        const qSRenderDrawRecord& r = records[0];
        EXPECT_EQ(r.m_uInstanceCount, c.instances);
        if (c.instances)
        {
            EXPECT_EQ(r.m_pInstanceMatrices, scene.m_oRenderer.m_vInstanceMatrices.GetData());
            EXPECT_EQ(r.m_pInstanceColors, scene.m_oRenderer.m_vInstanceColors.GetData());
            EXPECT_EQ(r.m_pInstanceData, scene.m_oRenderer.m_vInstanceUvOffsets.GetData());
            EXPECT_EQ(*r.m_pWorldMatrix, qCMatrix4::Identity);
            // The holder's box, widened past its maximum by the scale.
            const qCBox3& held = scene.m_oHolder.GetWorldBox();
            ASSERT_FALSE(held.IsInverted());
            EXPECT_EQ(r.m_pWorldBox->m_v3Min, held.m_v3Min);
            EXPECT_FLOAT_EQ(r.m_pWorldBox->m_v3Max.m_fX, 2.0f * held.m_v3Max.m_fX - held.m_v3Min.m_fX);
            EXPECT_EQ(r.m_pOverride, nullptr);
        }
        else
        {
            EXPECT_EQ(r.m_pInstanceMatrices, nullptr);
        }
    }
}

// A view that refuses items is still offered every one; the answer is whether it queued any, so a
// view that takes none gets no listeners called by the holder.
TEST(ParticleMeshRenderer, CollectAnswersWhetherTheViewQueuedAnItem)
{
    struct SCase
    {
        const char* name;
        bool option;
        u32 particles, subMeshes;
        size_t takes, offered;
        bool queued;
    };
    const SCase cases[] = {
        {"one copy refused", false, 1, 1, 0, 1, false},
        {"all copies refused", false, 2, 2, 0, 4, false},
        {"the first of four taken", false, 2, 2, 1, 4, true},
        {"instanced draw refused", true, 3, 1, 0, 1, false},
        {"instanced draw taken", true, 3, 1, 1, 1, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMeshScene scene(c.particles, c.subMeshes, c.option);
        scene.m_oCollector.m_uTakes = c.takes;
        EXPECT_EQ(scene.Collect(), c.queued);
        EXPECT_EQ(scene.m_oCollector.m_vRecords.size(), c.offered);
    }
}

TEST(ParticleMeshRenderer, InstancedBoundsGrowWithTheScale)
{
    const qCBox3 box(-1, 0, 0, 1, 1, 1);
    EXPECT_EQ(qI3dMeshParticleRenderer::ScaleInstancedBox(box, qCVec3(1, 1, 1)), box);
    EXPECT_EQ(qI3dMeshParticleRenderer::ScaleInstancedBox(box, qCVec3(2, 1, 1)), qCBox3(-1, 0, 0, 3, 1, 1));
    // A scale that turns the box over is reordered: x max -1 - 2 = -3 below the minimum.
    EXPECT_EQ(qI3dMeshParticleRenderer::ScaleInstancedBox(box, qCVec3(-1, 1, 1)), qCBox3(-3, 0, 0, -1, 1, 1));
    EXPECT_TRUE(qI3dMeshParticleRenderer::ScaleInstancedBox(qCBox3::Empty, qCVec3(2, 1, 1)).IsInverted());
}

// Each particle's draw carries its own override: the mode-1 flags, the colour, life ratio and half
// width in its named parameters; overrides grow with the particles, keep what they have, and go on
// a clearing reset, when disabled and when the settings stop asking for them.
TEST(ParticleMeshRenderer, PerParticleOverridesCarryFlagsAndParameters)
{
    CMeshScene scene(2, 1, true);
    qI3dMeshParticleRendererSettings& s = scene.m_oSettings;
    qI3dMeshParticleRenderer& r = scene.m_oRenderer;
    // Only the life parameter named, modes at 2: no overrides, the parameter is not fed.
    s.m_oLifeParam.SetNameString(qCTString<qChar>("u_life"));
    ASSERT_TRUE(scene.Collect());
    EXPECT_TRUE(r.m_vOverrides.IsEmpty());

    const i32 modes[4] = {1, 0, 2, 1};
    std::copy(std::begin(modes), std::end(modes), s.m_aiOverrideModes);
    s.m_oColorParam.SetNameString(qCTString<qChar>("u_tint"));
    s.m_oSizeParam.SetNameString(qCTString<qChar>("u_size"));
    ASSERT_TRUE(scene.Collect());
    ASSERT_EQ(r.m_vOverrides.GetCount(), 2u);
    const auto& records = scene.m_oCollector.m_vRecords;
    ASSERT_EQ(records.size(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const qCMaterialOverride& o = r.m_vOverrides[i];
        EXPECT_EQ(records[i].m_pOverride, &o);
        EXPECT_EQ(o.m_uOverrideKey, 0x9u);
        auto* colour = dynamic_cast<qCVec4ShaderParam*>(o.m_oPxParams.FindParam(s.m_oColorParam));
        auto* life = dynamic_cast<qCFloatShaderParam*>(o.m_oPxParams.FindParam(s.m_oLifeParam));
        auto* size = dynamic_cast<qCFloatShaderParam*>(o.m_oPxParams.FindParam(s.m_oSizeParam));
        ASSERT_TRUE(colour && life && size);
        EXPECT_EQ(colour->GetValue(), qCVec4(0.1f * f32(i), 1, 1, 1));
        EXPECT_EQ(life->GetValue(), 0.25f);
        EXPECT_EQ(size->GetValue(), 0.5f);
        EXPECT_TRUE(colour->m_bSet);
    }

    // A third particle adds an override; the first two keep their parameters.
    const qIShaderParam* kept = r.m_vColorParams[0];
    scene.m_oHolder.GetParticle(u32(scene.m_oHolder.AddParticle(qCVec3(9, 0, 0), 0.5f)))->m_fLife = 1.0f;
    ASSERT_TRUE(scene.Collect());
    ASSERT_EQ(r.m_vOverrides.GetCount(), 3u);
    EXPECT_EQ(r.m_vOverrides[0].m_oPxParams.FindParam(s.m_oColorParam), kept);
    EXPECT_EQ(r.m_vColorParams[0], kept);

    // A copy starts without overrides and builds its own.
    qI3dMeshParticleRenderer copy(r);
    EXPECT_TRUE(copy.m_vOverrides.IsEmpty());
    EXPECT_EQ(copy.m_pGeometry.Get(), r.m_pGeometry.Get());

    r.Reset(false);
    EXPECT_EQ(r.m_vOverrides.GetCount(), 3u);
    r.Reset(true);
    EXPECT_TRUE(r.m_vOverrides.IsEmpty() && r.m_vColorParams.IsEmpty() && r.m_vSizeParams.IsEmpty());
    ASSERT_TRUE(scene.Collect());
    r.OnDisabled();
    EXPECT_TRUE(r.m_vOverrides.IsEmpty());
    ASSERT_TRUE(scene.Collect());
    s.m_oColorParam.SetNameString(qCTString<qChar>(""));
    std::fill(std::begin(s.m_aiOverrideModes), std::end(s.m_aiOverrideModes), 2);
    ASSERT_TRUE(scene.Collect());
    EXPECT_TRUE(r.m_vOverrides.IsEmpty() && r.m_vLifeParams.IsEmpty());
    EXPECT_EQ(scene.m_oCollector.m_vRecords[0].m_pOverride, nullptr);
}

// The geometry walker hands its geometry to mesh renderers only, each one counting it, and never
// stops a walk.
TEST(ParticleMeshRenderer, TheGeometryWalkerGivesMeshRenderersItsGeometry)
{
    EnsureMetaStarted();
    const u32 flags = 5;
    qCGeometryPtr geometry;
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, geometry);
    ASSERT_TRUE(geometry);
    const i32 held = geometry->GetReferenceCount();
    qI3dMeshParticleRenderer first, second;
    qI3dBillboardParticleRenderer billboard;
    {
        qC3dMeshParticleRendererGeomTraverser walker(geometry);
        for (qIRsRuntime* runtime : {static_cast<qIRsRuntime*>(&first), static_cast<qIRsRuntime*>(&billboard),
                                     static_cast<qIRsRuntime*>(&second)})
            EXPECT_TRUE(walker.Visit(runtime));
    }
    EXPECT_EQ(first.m_pGeometry.Get(), geometry.Get());
    EXPECT_EQ(second.m_pGeometry.Get(), geometry.Get());
    EXPECT_EQ(geometry->GetReferenceCount(), held + 2);
}

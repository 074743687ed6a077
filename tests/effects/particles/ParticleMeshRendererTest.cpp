// The mesh particle renderer's settings and placement: stored forms of every version (what each
// version carries, missing override modes at 2, the scale of older files), the former class name,
// the extent it adds, when overrides are needed, the copy's matrix at a particle, and the draws.
#include "effects/particles/ParticleMeshRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/StoredVersionsTestSupport.h"
#include "maths/Matrix.h"
#include "partitioning/NullPartitioner.h"
#include "render/Mesh.h"
#include "render/RenderCollector.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <cmath>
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
            EXPECT_EQ(read.m_oColorParam.GetId(), written.m_oColorParam.GetId());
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
    void Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride*) override
    {
        m_vRecords.push_back(record);
    }
    std::vector<qSRenderDrawRecord> m_vRecords;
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

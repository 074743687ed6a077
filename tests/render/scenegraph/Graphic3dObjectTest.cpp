#include "render/scenegraph/Graphic3dObject.h"

#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/RenderTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class Graphic3dObjectTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { PurgeUnusedResources(); }
};

TEST_F(Graphic3dObjectTest, EachPartTakesItsSlotMaterialAndFlags)
{
    // Part 0 and parts 2 to 128 share a mesh with its own material; part 1 has none.
    qCMeshPtr shared = MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "shared");
    shared->m_pMaterial->m_uPassModeB = 1;
    qCMeshPtr bare = MakeBoxMesh(qCVec3(-2, 0, 0), qCVec3(0, 1, 1), "bare");
    bare->m_pMaterial = qCMaterialPtr();
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(shared);
    geometry->AddMesh(bare);
    for (u32 i = 2; i <= qCGraphic3dObject::kOverrideSlots; ++i)
        geometry->AddMesh(shared);

    qCGraphic3dObject object;
    EXPECT_FALSE(object.m_oLocalBox.IsValid());
    object.SetGeometry(geometry);
    EXPECT_EQ(object.m_oLocalBox.m_v3Min, qCVec3(-2, 0, 0));
    EXPECT_EQ(object.m_oLocalBox.m_v3Max, qCVec3(1, 1, 1));

    qCMaterialOverride tagged;
    tagged.m_pMaterial = CreateDynamicMaterial();
    tagged.m_uDrawTag = 0x1122334455ull;
    qCMaterialOverride withParam;
    withParam.m_oPxParams.AddFloatParam(qCHashId("u_alpha"_qs))->SetValue(0.5f);
    object.m_apOverrides[0] = &tagged;
    object.m_apOverrides[2] = &withParam;
    object.m_fMaxDrawDistance = 40.0f;
    qCMaterialPtr fallback = CreateDynamicMaterial();

    qCTVector<qSGraphicDraw> draws;
    ASSERT_EQ(object.CollectDraws(draws, 0x10, fallback.Get(), true), qCGraphic3dObject::kOverrideSlots + 1);
    struct Case
    {
        u32 part;
        qCMaterial* material;
        const qCMaterialOverride* override;
        u64 tag;
        bool flagB;
        bool instanced;
    };
    const Case cases[] = {
        {0, tagged.m_pMaterial.Get(), &tagged, 0x1122334455ull, false, true},
        {1, fallback.Get(), nullptr, 0, false, true},
        {2, shared->m_pMaterial.Get(), &withParam, 0, true, false},
        {3, shared->m_pMaterial.Get(), nullptr, 0, true, true},
        // Past the slots: no override.
        {128, shared->m_pMaterial.Get(), nullptr, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.part);
        const qSGraphicDraw& d = draws[c.part];
        EXPECT_EQ(d.m_pMeshBuffer, geometry->m_vMeshes[c.part]->m_pMeshBuffer.Get());
        EXPECT_EQ(d.m_pMaterial, c.material);
        EXPECT_EQ(d.m_pOverride, c.override);
        EXPECT_EQ(d.m_uDrawTag, c.tag);
        EXPECT_EQ(d.m_oFlags.m_bB, c.flagB);
        EXPECT_EQ(d.m_bInstanced, c.instanced);
        EXPECT_EQ(d.m_fMaxDrawDistance, 40.0f);
    }

    // Node flags off: no flag B. No fallback: the part without a material is left out.
    draws.Clear();
    ASSERT_EQ(object.CollectDraws(draws, 0, nullptr, false), qCGraphic3dObject::kOverrideSlots);
    EXPECT_FALSE(draws[2].m_oFlags.m_bB);
    EXPECT_EQ(draws[1].m_pMaterial, shared->m_pMaterial.Get());
    EXPECT_FALSE(draws[1].m_bInstanced);

    // Hidden, or without a geometry (empty box): nothing.
    draws.Clear();
    object.m_bVisible = false;
    EXPECT_EQ(object.CollectDraws(draws, 0, fallback.Get(), true), 0u);
    object.m_bVisible = true;
    object.ClearGeometry();
    EXPECT_FALSE(object.m_oLocalBox.IsValid());
    EXPECT_EQ(object.CollectDraws(draws, 0, fallback.Get(), true), 0u);
    EXPECT_EQ(draws.GetCount(), 0u);
    for (qCMaterialOverride*& slot : object.m_apOverrides)
        slot = nullptr;
}
} // namespace

// The height map's collision in a Bullet scene: the height field lies where the heights say, and a
// box dropped on the hill comes to rest on it.
#include "physics/PhysicGameObjectsTestSupport.h"
#include "world/BasicHeightMapGo.h"
#include "render/DebugDrawFlags.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "world/HmGeneratorPhysicTerrain.h"
#include "world/HmGeneratorTileMesh.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A sine hill of 65 x 65 points over 256 units, its top 20 high at the centre.
f32 Hill(u32 x, u32 z)
{
    const f32 u = f32(x) / 64.0f;
    const f32 v = f32(z) / 64.0f;
    return 20.0f * std::sin(3.14159265f * u) * std::sin(3.14159265f * v);
}

class HeightMapPhysicsTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The tile materials resolve (to the placeholder) and get their copies.
        RegisterLibraries();
        m_pMap = m_oScene.Add<qCBasicHeightMapGo>("Terrain");
        m_pMap->SetPosition(qCVec3(-128.0f, 1.0f, -128.0f));
        m_pMap->SetSize(qCVec2(256.0f, 256.0f));
        m_pMap->SetCounts(65, 65);
        auto* layer = new qCHmInputLayerHeight;
        layer->SetCounts(65, 65);
        layer->GetHeights().Resize(65 * 65);
        for (u32 z = 0; z < 65; ++z)
            for (u32 x = 0; x < 65; ++x)
                layer->GetHeights()[x + 65 * z] = Hill(x, z);
        m_pLayer = layer;
        m_pMap->AddLayer(layer);
        m_pTerrain = new qCHmGeneratorPhysicTerrain;
        m_pTerrain->m_oFilter = kPhysicFilterAll;
        m_pTerrain->m_b16BitHeights = GetParam();
        m_pMap->AddGenerator(m_pTerrain);
        m_pTiles = new qCHmGeneratorTileMesh;
        m_pTiles->m_uTileSize = 32;
        m_pMap->AddGenerator(m_pTiles);
    }
    f32 GroundAt(f32 x, f32 z)
    {
        qCVec3 hit;
        return m_oScene.World().RayCastClosest(kPhysicFilterAll, {x, 100, z}, {x, -100, z}, &hit, nullptr, nullptr)
                   ? hit.m_fY
                   : -1000.0f;
    }

    CPhysicsScene m_oScene;
    qCBasicHeightMapGo* m_pMap = nullptr;
    qCHmInputLayerHeight* m_pLayer = nullptr;
    qCHmGeneratorPhysicTerrain* m_pTerrain = nullptr;
    qCHmGeneratorTileMesh* m_pTiles = nullptr;
};

// Counts the lines drawn, and those drawn without the depth test.
class CLineCounter : public qCImRenderer
{
public:
    u32 m_uLines = 0;
    u32 m_uOverDrawn = 0;
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        ++m_uLines;
        m_uOverDrawn += params.m_bDepthTest ? 0u : 1u;
    }
};

// The terrain's own switch and the physics debug flag (0x015060FD) must both be on; it draws with
// the height map's view's draw parameters.
TEST_P(HeightMapPhysicsTest, TheTerrainDrawsUnderItsSwitchAndThePhysicsFlag)
{
    m_oScene.Enter();
    ASSERT_NE(m_pTerrain->GetTerrain(), nullptr);
    qIDebugDrawFlags* before = qIDebugDrawFlags::GetInstance();
    {
        qCDebugDrawFlagsMgr flags;
        flags.RegisterFlag(0x015060FDu, "Physics"_qs, ""_qs);
        struct SCase
        {
            bool m_bSwitch;
            bool m_bFlag;
            bool m_bDrawn;
        };
        const SCase cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
        for (const SCase& c : cases)
        {
            m_pTerrain->m_bDebugDraw = c.m_bSwitch;
            flags.SetFlagActive(0x015060FDu, c.m_bFlag);
            CLineCounter lines;
            qSGoDebugDrawParams view;
            view.m_oDrawParams.m_bDepthTest = false;
            m_pMap->DebugDraw(&lines, view);
            EXPECT_EQ(lines.m_uLines > 0, c.m_bDrawn) << c.m_bSwitch << c.m_bFlag;
            EXPECT_EQ(lines.m_uOverDrawn, lines.m_uLines);
        }
    }
    qIDebugDrawFlags::SetCurrent(before);
}

TEST_P(HeightMapPhysicsTest, TheBoxRestsOnTheHill)
{
    m_oScene.Enter();
    ASSERT_NE(m_pTerrain->GetTerrain(), nullptr);
    EXPECT_TRUE(m_pTerrain->GetTerrain()->IsActive());
    // The render tiles hang under the scene's root, shown, and agree with the collision.
    ASSERT_EQ(m_pTiles->GetTileCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        const qSHmGeometryTile& tile = m_pTiles->GetTile(i);
        ASSERT_NE(tile.m_pNode, nullptr);
        EXPECT_EQ(tile.m_pNode->GetParent(), &m_oScene.m_oScene.GetSceneGraph().GetRoot());
        EXPECT_TRUE(tile.m_bVisible);
        EXPECT_GT(tile.m_oMesh.GetNbTriangles(), 0u);
        // The buffer keeps its meshes for the draw (a scene of mode 0 too); the tile draws with
        // its own copy of the material.
        ASSERT_TRUE(tile.m_pMeshBuffer);
        EXPECT_EQ(tile.m_pMeshBuffer->GetLoadFlags(), 1u);
        ASSERT_TRUE(tile.m_pMesh);
        ASSERT_NE(m_pTiles->GetMaterialInstance(0), nullptr);
        EXPECT_EQ(tile.m_pMesh->m_pMaterial.Get(), m_pTiles->GetMaterialInstance(0)) << "the copy of the last reload";
    }
    qCVec3 hit;
    qCBox3 bounds;
    ASSERT_TRUE(m_pMap->RayCast(qCVec3(5.0f, 100.0f, 5.0f), qCVec3(5.0f, -100.0f, 5.0f), hit, bounds));
    EXPECT_NEAR(hit.m_fY, GroundAt(5.0f, 5.0f), 0.05f);

    // The field lies on the heights (cell 256 / 65), world Y added.
    const f32 cell = 256.0f / 65.0f;
    for (u32 p : {10u, 32u, 50u})
    {
        const f32 x = -128.0f + f32(p) * cell;
        const f32 z = -128.0f + f32(32) * cell;
        EXPECT_NEAR(GroundAt(x, z), 1.0f + Hill(p, 32), 0.02f) << p;
    }

    m_oScene.World().SetGravity(qCVec3(0, -9.81f, 0));
    qIDynamicBody* box = m_oScene.World().CreateDynamicPrimitive(kPhysicFilterAll, 1.0f, qCExtentUnion(qCVec3(0.5f, 0.5f, 0.5f)));
    ASSERT_NE(box, nullptr);
    const f32 x = -128.0f + 30.0f * cell;
    const f32 z = -128.0f + 34.0f * cell;
    qCMatrix4 start;
    start.SetTranslation(qCVec3(x, 30.0f, z));
    box->SetTransform(start);
    box->SetActive(true);
    m_oScene.Run(6.0f);
    const qCVec3 at = box->GetPosition();
    EXPECT_LT(box->GetLinearVelocity().GetNorm(), 0.05f);
    m_oScene.World().DestroyDynamicPrimitive(box);
    const f32 ground = GroundAt(at.m_fX, at.m_fZ);
    EXPECT_GT(at.m_fY, ground) << "on the terrain, not through it";
    EXPECT_LT(at.m_fY, ground + 1.0f);

    // Hiding the map takes the collision out; leaving the scene destroys it.
    m_pMap->Despawn();
    EXPECT_FALSE(m_pTerrain->GetTerrain()->IsActive());
    EXPECT_FALSE(m_pTiles->GetTile(0).m_bVisible);
    m_pMap->Spawn();
    EXPECT_TRUE(m_pTiles->GetTile(0).m_bVisible);
    // The scene's tile display shows rebuilt tiles that hold geometry, the map hidden or not.
    m_pMap->Despawn();
    m_oScene.m_oScene.SetTileDisplay(true);
    m_pTiles->Generate(qSHmGenerateFlags{true, false});
    EXPECT_TRUE(m_pTiles->GetTile(0).m_bVisible);
    m_oScene.m_oScene.SetTileDisplay(false);
    m_pTiles->Generate(qSHmGenerateFlags{true, false});
    EXPECT_FALSE(m_pTiles->GetTile(0).m_bVisible);
    m_pMap->Spawn();
    m_oScene.Leave();
    EXPECT_EQ(m_pTerrain->GetTerrain(), nullptr);
    EXPECT_EQ(m_pTiles->GetTileCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, HeightMapPhysicsTest, ::testing::Bool());
} // namespace

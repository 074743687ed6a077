/*
 * Tests height field bodies that the physics world makes directly from a caller-owned sample
 * array. The fixture supplies a 5 by 5 grid, and the tests alter the descriptor or the samples
 * around the call that creates the terrain. Results are read back through ray casts, collected
 * triangles, or the null return and warning of a refused descriptor.
 */
#include "physics/PhysicTerrain.h"
#include "physics/BulletWorld.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
class PhysicTerrainTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void TearDown() override { m_oWorld.DestroyRemainingObjects(); }

    // A 5 by 5 grid centred on the origin (the shape centres itself on the height range).
    qSPhysicTerrainDesc FlatDesc(f32 height)
    {
        m_vHeights.assign(25, height);
        qSPhysicTerrainDesc desc;
        desc.m_pfHeights = m_vHeights.data();
        desc.m_iWidth = desc.m_iLength = 5;
        // The range is symmetric about 0, so centring the shape shifts nothing and a sample of 1
        // lies at world y = 1.
        desc.m_fMinHeight = -2.0f;
        desc.m_fMaxHeight = 2.0f;
        return desc;
    }

    qCBulletWorld m_oWorld;
    // Has to stay alive and keep its storage while a terrain reads it; TearDown clears the world
    // before either member is destroyed.
    std::vector<f32> m_vHeights;
};

TEST_F(PhysicTerrainTest, RaysMeetTheHeightsTheTerrainReadsInPlace)
{
    qSPhysicTerrainDesc desc = FlatDesc(1.0f);
    // Row 2, column 2 of 5: 2 * 5 + 2 = 12. It raises just the four cells around the origin, so
    // the ray at (-1.5, -1.5) still meets flat ground.
    m_vHeights[12] = 2.0f; // a peak in the middle
    auto* terrain = static_cast<qCBulletPhysicTerrain*>(m_oWorld.CreateTerrain(kPhysicFilterAll, desc, {}));
    ASSERT_NE(terrain, nullptr);
    terrain->SetActive(true);
    EXPECT_EQ(terrain->GetKind(), qSPhysicObjectKind::Terrain);
    EXPECT_EQ(terrain->GetSampleCount(), std::make_pair(5, 5));
    EXPECT_EQ(terrain->GetHeightRange(), std::make_pair(-2.0f, 2.0f));

    qCVec3 point, normal;
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, {-1.5f, 10, -1.5f}, {-1.5f, -10, -1.5f}, &point, &normal, nullptr));
    EXPECT_NEAR(point.m_fY, 1.0f, 1e-4f);
    EXPECT_NEAR(normal.m_fY, 1.0f, 1e-4f);
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, &point, nullptr, nullptr));
    EXPECT_NEAR(point.m_fY, 2.0f, 1e-4f);

    // The samples are not copied: the terrain reads the caller's grid as it is now.
    std::fill(m_vHeights.begin(), m_vHeights.end(), -1.5f);
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, {-1.5f, 10, -1.5f}, {-1.5f, -10, -1.5f}, &point, nullptr, nullptr));
    EXPECT_NEAR(point.m_fY, -1.5f, 1e-4f);

    terrain->SetHorizontalScale(2.0f, 3.0f);
    EXPECT_EQ(terrain->GetHorizontalScale(), std::make_pair(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(terrain->GetShape().getLocalScaling().y(), 1.0f);
}

TEST_F(PhysicTerrainTest, CollectsUpFacingTrianglesUnderABoxOnly)
{
    qSPhysicTerrainDesc desc = FlatDesc(0.0f);
    auto* terrain = static_cast<qCBulletPhysicTerrain*>(m_oWorld.CreateTerrain(kPhysicFilterAll, desc, {}));
    ASSERT_NE(terrain, nullptr);
    qSTriangleMesh mesh;
    terrain->CollectTriangles({10, -1, 10}, {11, 1, 11}, mesh);
    EXPECT_EQ(mesh.GetNbTriangles(), 0u) << "a box outside the grid";
    // Both ranges lie between the grid lines -1 and 0, so one cell answers with its two triangles,
    // which share no vertices: 2 * 3 = 6.
    terrain->CollectTriangles({-0.9f, -1, -0.9f}, {-0.1f, 1, -0.1f}, mesh); // inside one cell
    ASSERT_EQ(mesh.GetNbTriangles(), 2u);
    ASSERT_EQ(mesh.GetNbVertices(), 6u);
    for (u32 t = 0; t < 2; ++t)
    {
        const u32* i = mesh.m_vTriangles[t].m_auIndex;
        const qCVec3 a = mesh.m_vVertices[i[0]].m_v3Position, b = mesh.m_vVertices[i[1]].m_v3Position,
                     c = mesh.m_vVertices[i[2]].m_v3Position;
        // Facing up by the engine's winding: the y part of (c - a) x (b - a) is positive.
        const f32 ny = (b.m_fZ - a.m_fZ) * (c.m_fX - a.m_fX) - (b.m_fX - a.m_fX) * (c.m_fZ - a.m_fZ);
        // For a (0, 0), b (0, 1), c (1, 0) in (x, z), ny is 1 * 1 - 0 * 0 = 1; swapping b and c
        // gives -1, so the check pins the vertex order.
        EXPECT_GT(ny, 0.0f) << t;
    }
}

TEST_F(PhysicTerrainTest, BadGridsAreRefusedWithAWarning)
{
    struct
    {
        i32 width, length;
        f32 minimum, maximum;
        bool samples;
        const char* reason;
    } const cases[] = {{1, 5, 0, 1, true, "fewer than 2 by 2"},
                       {5, 0, 0, 1, true, "fewer than 2 by 2"},
                       {5, 5, 2, 1, true, "maximum height below minimum"},
                       {5, 5, 0, 1, false, "no samples"}};
    for (const auto& c : cases)
    {
        // Starting from a valid descriptor with 25 samples leaves the row's own values as the
        // cause of the refusal.
        qSPhysicTerrainDesc desc = FlatDesc(0.0f);
        desc.m_iWidth = c.width;
        desc.m_iLength = c.length;
        desc.m_fMinHeight = c.minimum;
        desc.m_fMaxHeight = c.maximum;
        if (!c.samples)
            desc.m_pfHeights = nullptr;
        CLogCapture log;
        EXPECT_EQ(m_oWorld.CreateTerrain(kPhysicFilterAll, desc, {}), nullptr) << c.reason;
        EXPECT_TRUE(log.Contains(c.reason)) << c.reason;
    }
    // A refused grid must not leave an object registered in the world.
    EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
}
} // namespace

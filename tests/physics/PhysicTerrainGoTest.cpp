/*
 * Drives a terrain object that samples another object's mesh into a height grid and collides as
 * that grid. The tests compare the stored samples with rays cast at the resulting body. Sampling,
 * grid and body are separate stages: RecomputeHeights fills the grid and rebuilds the body,
 * entering the scene builds a body from a stored grid, and moving the owner shifts the bounds
 * alone. Refused input and the saved form, including text cut back to an earlier layout, are
 * covered as well.
 */
#include "physics/PhysicTerrainGo.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "game_objects/GoCptGeometry.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaMethod.h"
#include "physics/PhysicTerrain.h"
#include "render/GeometryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A recorded mesh: a four-sided pyramid over the square 0..4 in x and z with its top 2 high at
// (2, 2), and a flat plate 0.5 high over x 6..8 that overlaps nothing of it.
qCGeometryPtr MakeHillGeometry()
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    qCMeshPtr mesh = CreateDynamicMesh();
    qCMeshBufferPtr buffer;
    const u32 flags = MeshBufferLoad_KeepCpuData;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    qSTriangleMesh& tris = *buffer->m_oMeshSet.GetFirstMesh();
    const qCVec3 top(2, 2, 2), a(0, 0, 0), b(4, 0, 0), c(4, 0, 4), d(0, 0, 4);
    tris.AddTriangle(a, top, b);
    tris.AddTriangle(b, top, c);
    tris.AddTriangle(c, top, d);
    tris.AddTriangle(d, top, a);
    // One triangle, not a full rectangle: its long edge crosses x = 7 at z = 2, so the sample at
    // (7, 1) lies inside it. It is wound opposite to the pyramid's sides and its height is still
    // expected, so sampling has to take either facing.
    tris.AddTriangle(qCVec3(6, 0.5f, 0), qCVec3(8, 0.5f, 0), qCVec3(8, 0.5f, 4));
    buffer->UpdateBounds();
    mesh->m_pMeshBuffer = buffer;
    mesh->m_pMaterial = CreateDynamicMaterial();
    geometry->AddMesh(mesh);
    return geometry;
}

qCTVector<f32> Heights(std::initializer_list<f32> values)
{
    qCTVector<f32> out;
    for (f32 v : values)
        out.Append(v);
    return out;
}

class PhysicTerrainGoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pHill = m_oScene.Add<qCPosRotGo>("hill");
        auto* geometry = new qCGoCptGeometry;
        // Held as if its reference had found it (no library resolves references here).
        geometry->m_oGeometry.GetPointer() = MakeHillGeometry();
        m_pHill->AddComponent(geometry, "Geometry"_qs, true);
        m_pGeometry = geometry;
        m_pTerrain = m_oScene.Add<qCPhysicTerrainGo>("ground");
        Cpt().GetSource().SetPath("level:hill"_qs);
        // With cells of 1 by 1 this gives 8 / 1 + 1 = 9 columns and 4 / 1 + 1 = 5 rows. The
        // minimum of -1 lies below both shapes, so a sample that met no triangle can be told from
        // one at height 0.
        Cpt().SetLocalBounds(qCBox3(0, -1, 0, 8, 3, 4));
    }
    qCPhysicTerrainGoCpt& Cpt() { return m_pTerrain->GetTerrain(); }
    // Where a ray straight down at (x, z) meets the world, or -100.
    f32 GroundAt(f32 x, f32 z)
    {
        qCVec3 hit;
        // The miss value lies below the ray's lower end at y = -10, so no real hit can return it.
        return m_oScene.World().RayCastClosest(kPhysicFilterAll, {x, 10, z}, {x, -10, z}, &hit, nullptr, nullptr)
                   ? hit.m_fY
                   : -100.0f;
    }

    CPhysicsScene m_oScene;
    qCPosRotGo* m_pHill = nullptr;
    qCGoCptGeometry* m_pGeometry = nullptr;
    qCPhysicTerrainGo* m_pTerrain = nullptr;
};

TEST_F(PhysicTerrainGoTest, SamplesTheSourceMeshAndCollidesAsItsHeightField)
{
    m_oScene.Enter();
    EXPECT_EQ(Cpt().GetTerrainBody(), nullptr) << "never sampled: no body";
    Cpt().RecomputeHeights();
    ASSERT_EQ(Cpt().GetColumnCount(), 9u);
    ASSERT_EQ(Cpt().GetRowCount(), 5u);
    EXPECT_FLOAT_EQ(Cpt().GetHeight(2, 2), 2.0f) << "the top";
    EXPECT_FLOAT_EQ(Cpt().GetHeight(1, 2), 1.0f);
    EXPECT_FLOAT_EQ(Cpt().GetHeight(3, 1), 1.0f);
    EXPECT_FLOAT_EQ(Cpt().GetHeight(0, 0), 0.0f) << "the pyramid's corner";
    EXPECT_FLOAT_EQ(Cpt().GetHeight(5, 2), -1.0f) << "between the meshes: the box's minimum";
    EXPECT_FLOAT_EQ(Cpt().GetHeight(7, 1), 0.5f) << "the plate";

    // The body lies where the samples say.
    ASSERT_NE(Cpt().GetTerrainBody(), nullptr);
    EXPECT_NEAR(GroundAt(2, 2), 2.0f, 1e-4f);
    EXPECT_NEAR(GroundAt(1.5f, 2), 1.5f, 1e-4f);
    EXPECT_NEAR(GroundAt(7, 1), 0.5f, 1e-4f);
    EXPECT_NEAR(GroundAt(5, 2), -1.0f, 1e-4f);

    // The source's rotation, scale and place make the sampled shape: twice as high, 1 further in x.
    m_pGeometry->m_v3Scale = qCVec3(1, 2, 1);
    m_pHill->SetPosition(qCVec3(1, 0, 0));
    Cpt().RecomputeHeights();
    EXPECT_FLOAT_EQ(Cpt().GetHeight(3, 2), 4.0f) << "above the box's maximum: it only centres the shape";
    EXPECT_FLOAT_EQ(Cpt().GetHeight(2, 2), 2.0f);
    EXPECT_NEAR(GroundAt(3, 2), 4.0f, 1e-4f) << "the new body replaced the old one";
    // The mesh object adds nothing to the world, so a count of 1 means the former terrain body is
    // gone.
    EXPECT_EQ(m_oScene.World().GetObjectCount(), 1u);

    m_oScene.Leave();
    EXPECT_EQ(Cpt().GetTerrainBody(), nullptr);
    EXPECT_EQ(m_oScene.World().GetObjectCount(), 0u);
    m_oScene.Enter();
    EXPECT_NE(Cpt().GetTerrainBody(), nullptr) << "the stored heights make a body at once, no sampling";
}

TEST_F(PhysicTerrainGoTest, GridSizesTruncateAndUnusableSourcesChangeNothing)
{
    m_oScene.Enter();
    // Columns are the truncated quotient plus one: 9.5 / 1 gives 9 whole cells and so 10 samples,
    // 8 / 0.5 gives 17. The z extent stays 4 with cells of 1, hence the 5 rows below.
    struct
    {
        f32 maxX, cellX;
        u32 columns;
    } const sizes[] = {{10, 1, 11}, {9.5f, 1, 10}, {8, 0.5f, 17}, {4, 4, 2}};
    for (const auto& size : sizes)
    {
        Cpt().SetLocalBounds(qCBox3(0, -1, 0, size.maxX, 3, 4));
        Cpt().m_v2CellSize = qCVec2(size.cellX, 1);
        Cpt().RecomputeHeights();
        EXPECT_EQ(Cpt().GetColumnCount(), size.columns) << size.maxX << " / " << size.cellX;
        EXPECT_EQ(Cpt().GetHeights().GetCount(), size.columns * 5u);
    }
    // Copied after the last size, so it holds 2 columns by 5 rows, 10 samples.
    const qCTVector<f32> kept = Cpt().GetHeights();
    qIPhysicTerrain* body = Cpt().GetTerrainBody();

    // No target, a context without a name, a target without geometry: grid and body stay.
    for (const char* path : {"level:", "", "level:nobody", "level:ground"})
    {
        Cpt().GetSource().SetPath(qCTStringRef<qChar>(path));
        Cpt().GetSource().Get();
        Cpt().RecomputeHeights();
        EXPECT_EQ(Cpt().GetHeights().GetCount(), kept.GetCount()) << path;
        EXPECT_EQ(Cpt().GetTerrainBody(), body) << path;
    }

    // Bounds and cells that make no grid are refused with a warning.
    Cpt().GetSource().SetPath("level:hill"_qs);
    Cpt().GetSource().Get();
    CLogCapture log;
    // A zero cell, a negative one, and one so small that the 4 by 4 area left by the last size
    // would need about 4 million samples a side, some 1.6e13 in all, past what a u32 can count.
    for (const qCVec2 cell : {qCVec2(0, 1), qCVec2(1, -1), qCVec2(1e-6f, 1e-6f)})
    {
        Cpt().m_v2CellSize = cell;
        Cpt().RecomputeHeights();
        EXPECT_EQ(Cpt().GetTerrainBody(), body);
    }
    EXPECT_TRUE(log.Contains({"ground", "no usable grid"}, qSLogLevel::Warn));
}

TEST_F(PhysicTerrainGoTest, BrokenGridsBuildNoBodyAndSayWhy)
{
    // Each row breaks one rule and keeps the others: 3 by 3 needs 9 samples and gets 8, while 1 by
    // 4 has its 4 samples but a single column. That ties the warning to its own cause.
    struct
    {
        u32 columns, rows, count;
        qCVec2 cell;
        f32 minY, maxY;
        const char* why;
    } const cases[] = {
        {3, 3, 8, {1, 1}, 0, 1, "does not match"},
        {1, 4, 4, {1, 1}, 0, 1, "2 by 2"},
        {2, 2, 4, {0, 1}, 0, 1, "cell size"},
        {2, 2, 4, {1, -2}, 0, 1, "cell size"},
        {2, 2, 4, {1, 1}, 1, 0, "maximum height"},
    };
    m_oScene.Enter();
    for (const auto& c : cases)
    {
        qCTVector<f32> heights;
        heights.Resize(c.count);
        for (u32 i = 0; i < c.count; ++i)
            heights[i] = 0.5f;
        Cpt().SetGrid(c.columns, c.rows, heights);
        Cpt().m_v2CellSize = c.cell;
        Cpt().m_oWorldBounds.m_v3Min.m_fY = c.minY;
        Cpt().m_oWorldBounds.m_v3Max.m_fY = c.maxY;
        CLogCapture log;
        Cpt().BuildTerrainBody();
        EXPECT_EQ(Cpt().GetTerrainBody(), nullptr) << c.why;
        EXPECT_TRUE(log.Contains({"ground", c.why}, qSLogLevel::Warn)) << c.why;
    }
}

TEST_F(PhysicTerrainGoTest, BoundsFollowTheOwnerButTheBodyWaitsForItsNextBuild)
{
    m_oScene.Enter();
    Cpt().RecomputeHeights();
    m_pTerrain->SetPosition(qCVec3(10, 0, 0));
    EXPECT_EQ(Cpt().m_oWorldBounds.m_v3Min, qCVec3(10, -1, 0));
    EXPECT_EQ(Cpt().m_oWorldBounds.m_v3Max, qCVec3(18, 3, 4));
    EXPECT_NEAR(GroundAt(2, 2), 2.0f, 1e-4f) << "the body stays";
    qCOBox3 box;
    m_pTerrain->GetDebugBox(box);
    // The box is already in world space, so its transform has to stay identity; with the owner's
    // matrix on top, the offset of 10 would count twice.
    EXPECT_EQ(box.m_m4Transform, qCMatrix4::Identity);
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(10, -1, 0));

    // The tool button and the level-data call are the same method.
    const auto* method = qCPhysicTerrainGo::GetStaticMetaClass()->FindMethodByName<qIMetaMethod>(
        "Sc_RecomputeHeightMapFromGo"_qs, false);
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(method->HasFlags(kMetaMethodFlag_ToolAction));
    EXPECT_TRUE(method->Invoke(m_pTerrain, qCVariantVector(), nullptr));
    // The bounds now span x 10..18 while the mesh ends at x = 8, so the samples fall to the
    // minimum and the rebuilt body no longer lies under (2, 2).
    EXPECT_FLOAT_EQ(Cpt().GetHeight(0, 0), -1.0f) << "the bounds moved off the hill";
    EXPECT_NEAR(GroundAt(2, 2), -100.0f, 1e-4f);
}

TEST(PhysicTerrainGoFiles, RoundTripsAndOlderVersionsRead)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCPhysicTerrainGo>([](qCPhysicTerrainGo& go) {
        qCPhysicTerrainGoCpt& c = go.GetTerrain();
        c.GetSource().SetPath("level:hill"_qs);
        c.SetLocalBounds(qCBox3(-1, -2, -3, 4, 5, 6));
        c.m_v2CellSize = qCVec2(0.5f, 2);
        c.SetGrid(2, 2, Heights({1, 2, 3, 4.5f}));
        c.m_oFilter = qCPhysicFilter(-1, u64(1) << 40, 7);
        go.SetPosition(qCVec3(1, 1, 1));
    });

    qCPhysicTerrainGo go;
    go.SetPosition(qCVec3(1, 2, 3));
    // In world space this box is (1, 2, 3) to (5, 3, 7). The older text carries that form alone,
    // and loading subtracts the position (1, 2, 3) to get the local box back.
    go.GetTerrain().SetLocalBounds(qCBox3(0, 0, 0, 4, 1, 4));
    go.GetTerrain().SetGrid(2, 2, Heights({1, 2, 3, 4}));
    go.GetTerrain().m_oFilter = qCPhysicFilter(-1, 4, 4);
    const std::string text = SaveAsText(go);
    // Minor version 1: no grid, no filter, no local bounds after the cell size.
    std::string v1 = text;
    ASSERT_TRUE(SetRecordedVersion(v1, "qCPhysicTerrainGoCpt", "1.1")) << text;
    const size_t cell = v1.find("f|(null)=1\nf|(null)=1\n");
    ASSERT_NE(cell, std::string::npos) << v1;
    const size_t end = v1.find("}", cell);
    // The two cell lines are 11 characters each, so 22 is the length of the searched text. The cut
    // runs from its end up to the closing brace, which stays.
    v1.erase(cell + std::string("f|(null)=1\nf|(null)=1\n").size(), end - cell - 22);
    qCPhysicTerrainGo old;
    ASSERT_TRUE(LoadFromText(old, v1)) << v1;
    EXPECT_EQ(old.GetTerrain().GetHeights().GetCount(), 0u);
    // The saved filter held other values, so group 1 and a mask of all bits but the lowest cannot
    // have come from the text.
    EXPECT_EQ(old.GetTerrain().m_oFilter.m_uGroup, 1u);
    EXPECT_EQ(old.GetTerrain().m_oFilter.m_uMask, ~u64(1));
    EXPECT_EQ(old.GetTerrain().m_oWorldBounds.m_v3Min, qCVec3(1, 2, 3));
    EXPECT_EQ(old.GetTerrain().m_oLocalBounds.m_v3Min, qCVec3(0, 0, 0)) << "the world box less the owner's place";
    EXPECT_EQ(old.GetTerrain().m_oLocalBounds.m_v3Max, qCVec3(4, 1, 4));
}
} // namespace

/*
 * Pins down how qCCollisionMesh behaves as a file and as a runtime object. Fill gives most tests
 * the same four shapes, which are then saved and reloaded as text, turned into a shape set under
 * different load flags, or measured for bounds and memory. The mesh shape goes in last, and the
 * tests depend on that: they fetch it with GetLast and cast it without checking its type.
 */
#include "physics/CollisionMesh.h"
#include "physics/BulletShapes.h"

#include "app/SettingsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// A right triangle lying flat at y = 0, reaching from x to x + 1. It has exactly three vertices,
// so the valid indices are 0 to 2.
qSTriangleMesh MakeTriangle(f32 x)
{
    qSTriangleMesh mesh;
    for (const qCVec3& p : {qCVec3(x, 0, 0), qCVec3(x + 1, 0, 0), qCVec3(x, 0, 1)})
        mesh.AddVertex()->m_v3Position = p;
    mesh.m_vTriangles.Append(qSTriangle{{0, 1, 2}});
    return mesh;
}

// A box, a sphere, a cylinder and a convex triangle, in that order.
void Fill(qCCollisionMesh& mesh)
{
    // AppendShape receives raw pointers, and neither Fill nor the tests delete a shape afterwards.
    auto* box = new qCBox3dShape(qCBox3(-1, -1, -1, 1, 1, 1));
    box->m_sName.Assign("Box"_qs);
    mesh.AppendShape(box);
    auto* sphere = new qCSphere3dShape();
    sphere->m_oSphere = qCSphere(qCVec3(3, 0, 0), 0.5f);
    mesh.AppendShape(sphere);
    auto* cylinder = new qCCylinder3dShape();
    cylinder->m_oCylinder = qCCylinder(qCVec3(0, 0, 3), 0.5f, 2.0f, 0.0f);
    mesh.AppendShape(cylinder);
    // Has to stay the last shape appended, because the tests cast GetLast() straight to
    // qCMesh3dShape.
    auto* triangle = new qCMesh3dShape(qCMatrix4::Identity, MakeTriangle(5.0f));
    triangle->m_bMeshFlag = true;
    mesh.AppendShape(triangle);
}

class CollisionMeshTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(CollisionMeshTest, FilesRoundTripAndOlderVersionsRead)
{
    ExpectByteIdenticalRoundTrips<qCCollisionMesh>(Fill);

    qCCollisionMesh mesh;
    Fill(mesh);
    const std::string text = SaveAsText(mesh);
    // Version 2: no cook settings (the last six values).
    std::string v2 = text;
    ASSERT_TRUE(SetRecordedVersion(v2, "qCCollisionMesh", "1.2"));
    size_t cut = v2.rfind("}");
    // Each search starts one character before the previous hit. Since rfind also matches at its
    // start position, it would otherwise find the same line break again.
    for (int i = 0; i < 6; ++i)
        cut = v2.rfind("\n", cut - 1);
    const size_t end = v2.rfind("}");
    // Erases from after the line break found up to the closing brace; the brace itself survives,
    // so the record stays closed.
    v2.erase(cut + 1, end - cut - 1);
    qCCollisionMesh old;
    ASSERT_TRUE(LoadFromText(old, v2)) << v2;
    ASSERT_EQ(old.GetShapes().GetCount(), 4u);
    // Holds only while Fill leaves the cook settings at their defaults, since the old text carries
    // no values for them.
    EXPECT_EQ(SaveAsText(old), text) << "the record is written back with its defaults";
}

TEST_F(CollisionMeshTest, BrokenMeshShapesAreRefusedNamingTheFileAndStandInAsTheUnitBox)
{
    struct SCase
    {
        const char* m_pName;
        void (*m_pBreak)(qSTriangleMesh&);
        const char* m_pReason;
    };
    // The triangle mesh has vertices 0 to 2, so 3 is the smallest index that is out of range.
    const SCase cases[] = {
        {"index past the vertices", [](qSTriangleMesh& m) { m.m_vTriangles[0].m_auIndex[2] = 3; },
         "vertex 3 of 3"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCCollisionMesh mesh;
        Fill(mesh);
        qI3dShape* last = mesh.GetShapes().GetLast();
        c.m_pBreak(static_cast<qCMesh3dShape*>(last)->m_oMesh);
        // Saving writes the bad index out unchanged; it is the load below that has to refuse it.
        const std::string text = SaveAsText(mesh);
        CLogCapture log;
        qCCollisionMesh read;
        EXPECT_FALSE(LoadFromText(read, text));
        EXPECT_TRUE(log.Contains(c.m_pReason, qSLogLevel::Error)) << log.Text();
        // After the failed load, MarkMissing leaves a single box of edge 1 centred on the origin,
        // whatever the file contained.
        read.MarkMissing();
        ASSERT_EQ(read.GetShapes().GetCount(), 1u);
        qCBox3 box;
        read.GetBoundingBox(box);
        EXPECT_EQ(box.m_v3Min, qCVec3(-0.5f, -0.5f, -0.5f));
        EXPECT_EQ(box.m_v3Max, qCVec3(0.5f, 0.5f, 0.5f));
    }
}

// Unlike an index out of range, an empty triangle list is valid input: the load succeeds and logs
// nothing.
TEST_F(CollisionMeshTest, AMeshShapeWithoutTrianglesLoadsAndBuildsWithTheOthers)
{
    qCCollisionMesh mesh;
    Fill(mesh);
    static_cast<qCMesh3dShape*>(mesh.GetShapes().GetLast())->m_oMesh.m_vTriangles.Clear();
    const std::string text = SaveAsText(mesh);
    CLogCapture log;
    qCCollisionMesh read;
    ASSERT_TRUE(LoadFromText(read, text)) << log.Text();
    EXPECT_TRUE(log.Lines().empty()) << log.Text();
    ASSERT_EQ(read.GetShapes().GetCount(), 4u);
    EXPECT_EQ(static_cast<qCMesh3dShape*>(read.GetShapes().GetLast())->m_oMesh.GetNbTriangles(), 0u);
    read.m_uLoadFlags = CollisionMesh_KeepSources;
    ASSERT_TRUE(read.CreateApiObject());
    ASSERT_NE(read.GetShapeSet(), nullptr);
    // The mesh shape without triangles still takes its place, so the set counts four like the
    // source list.
    EXPECT_EQ(read.GetShapeSet()->m_vpShapes.size(), 4u);
    EXPECT_TRUE(read.ReleaseApiObject());
}

TEST_F(CollisionMeshTest, RuntimeDataFollowsTheRequestFlags)
{
    struct SCase
    {
        u32 m_uFlags;
        u32 m_uShapes;       // shapes left
        u32 m_uSetShapes;    // shapes of the shape set
        u32 m_uTriangles;    // triangles the mesh shape keeps (when it is kept)
    };
    // Without flags the sources go once the set is built. KeepSources alone keeps the shapes but
    // empties the triangle mesh, and KeepMeshData keeps its one triangle too. BoundingBoxOnly
    // reduces both the list and the set to one shape.
    for (const SCase& c : {SCase{0, 0, 4, 0}, SCase{CollisionMesh_KeepSources, 4, 4, 0},
                           SCase{CollisionMesh_KeepSources | CollisionMesh_KeepMeshData, 4, 4, 1},
                           SCase{CollisionMesh_BoundingBoxOnly | CollisionMesh_KeepSources, 1, 1, 0}})
    {
        SCOPED_TRACE(c.m_uFlags);
        qCCollisionMesh mesh;
        Fill(mesh);
        qCBox3 all;
        // Measured before CreateApiObject, which may empty or replace the shape list.
        mesh.GetBoundingBox(all);
        mesh.m_uLoadFlags = c.m_uFlags;
        ASSERT_TRUE(mesh.CreateApiObject());
        ASSERT_NE(mesh.GetShapeSet(), nullptr);
        EXPECT_EQ(u32(mesh.GetShapeSet()->m_vpShapes.size()), c.m_uSetShapes);
        EXPECT_EQ(mesh.GetShapes().GetCount(), c.m_uShapes);
        // The cast is valid only with all four shapes present: the list is empty in the first row
        // and holds a single shape in the last.
        if (c.m_uShapes == 4)
        {
            EXPECT_EQ(static_cast<qCMesh3dShape*>(mesh.GetShapes().GetLast())->m_oMesh.GetNbTriangles(), c.m_uTriangles);
        }
        // The one remaining shape must span the former union, for example up to x = 6, where the
        // triangle ends.
        if (c.m_uFlags & CollisionMesh_BoundingBoxOnly)
        {
            qCBox3 one;
            mesh.GetBoundingBox(one);
            EXPECT_EQ(one.m_v3Min, all.m_v3Min);
            EXPECT_EQ(one.m_v3Max, all.m_v3Max);
        }
        EXPECT_TRUE(mesh.ReleaseApiObject());
        EXPECT_EQ(mesh.GetShapeSet(), nullptr);
    }
}

TEST_F(CollisionMeshTest, InfoTextMemoryAndBounds)
{
    qCCollisionMesh mesh;
    qCCylinder cylinder;
    // With no shapes the cylinder comes back inverted, its top below its bottom, so an empty
    // result can't pass for a real volume.
    mesh.GetBoundingCylinder(cylinder);
    const f32 largest = std::numeric_limits<f32>::max();
    EXPECT_EQ(cylinder.m_fRadius, -largest);
    EXPECT_EQ(cylinder.m_fTop, -largest);
    EXPECT_EQ(cylinder.m_fBottom, largest);

    for (int i = 0; i < 3; ++i)
        Fill(mesh);
    qCTString<> info;
    mesh.GetInfo(info);
    EXPECT_STREQ(info.CStr(), "12 Shapes");
    // Each Fill adds one mesh shape of three vertices and one triangle, 3 * 48 + 12 = 156 bytes,
    // so three add 468. The boxes, spheres and cylinders add nothing to the total.
    u64 ram = 0, vram = 0;
    mesh.GetMemoryUsage(ram, vram);
    // The object once, then 48 bytes a vertex and 12 a triangle of each mesh shape.
    EXPECT_EQ(ram, sizeof(qCCollisionMesh) + 3 * (3 * 48 + 12));
    mesh.GetBoundingCylinder(cylinder);
    EXPECT_GT(cylinder.m_fRadius, 0.0f);
    EXPECT_GT(cylinder.m_fTop, cylinder.m_fBottom);
}
} // namespace

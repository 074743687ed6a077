/*
 * Follows triangle meshes and shape lists on their way to Bullet collision shapes: the copied
 * vertex and index data, static meshes, convex hulls, shape sets and the cache that shares scaled
 * instances. Tests of world objects create them, activate those that a ray or a step should meet,
 * and destroy them again. The others work directly on the mesh data, the module or a cache of
 * their own. Expected positions follow from the half size given to MakeCube, times the scale.
 */
#include "physics/BulletObjects.h"
#include "physics/BulletPhysicModule.h"
#include "physics/BulletShapeCache.h"
#include "physics/BulletShapes.h"
#include "physics/BulletWorld.h"

#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/ShapeList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A cube of half size h around the origin as 24 vertex records (four per face), 12 triangles.
qSTriangleMesh MakeCube(f32 h)
{
    qSTriangleMesh mesh;
    const qCVec3 axes[3] = {qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 1)};
    for (u32 a = 0; a < 3; ++a)
        for (f32 side : {-1.0f, 1.0f})
        {
            const qCVec3 n = axes[a] * side;
            const qCVec3 u = axes[(a + 1) % 3];
            const qCVec3 v = axes[(a + 2) % 3];
            // Read before the four records are appended, so the indices stay within this face: the
            // third face starts at 8 and gets {8, 9, 10} and {8, 10, 11}. Faces share no record,
            // which gives 6 * 4 = 24 instead of 8 distinct corners.
            const u32 base = mesh.m_vVertices.GetCount();
            for (const auto& [su, sv] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            {
                qSVertex vertex;
                vertex.m_v3Position = (n + u * su + v * sv) * h;
                mesh.m_vVertices.Append(vertex);
            }
            mesh.m_vTriangles.Append(qSTriangle{{base, base + 1, base + 2}});
            mesh.m_vTriangles.Append(qSTriangle{{base, base + 2, base + 3}});
        }
    return mesh;
}

class BulletShapesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Only active objects can be hit. The point is optional, for tests that ask just whether
    // something is there.
    bool RayHits(const qCVec3& from, const qCVec3& to, qCVec3* point = nullptr)
    {
        return m_oWorld.RayCastClosest(kPhysicFilterAll, from, to, point, nullptr, nullptr);
    }

    qCBulletWorld m_oWorld;
};

TEST_F(BulletShapesTest, MeshDataCopiesOrTransformsThePositionsAndKeepsTheIndices)
{
    qEnsureBulletAllocator();
    // An empty mesh allocates nothing, so this temporary needs no Free.
    EXPECT_EQ(qSBulletMeshData::Build(qSTriangleMesh()).m_pAllocation, nullptr);

    const qSTriangleMesh cube = MakeCube(1.0f);
    qCMatrix4 shift;
    shift.SetTranslation(qCVec3(10.0f, 0.0f, -2.0f));
    qSBulletMeshData data = qSBulletMeshData::Build(cube, &shift);
    ASSERT_EQ(data.m_uTriangleCount, 12u);
    EXPECT_EQ(data.m_uVertexCount, 24u);
    // Strides are in bytes: three 4-byte values per triangle and per vertex, with no gap, so both
    // arrays can be read flat. The first vertex (-1, -1, -1) is stored as (9, -1, -3).
    EXPECT_EQ(data.m_uIndexStride, 12u);
    EXPECT_EQ(data.m_uVertexStride, 12u);
    EXPECT_EQ(data.m_pVertices[0], cube.m_vVertices[0].m_v3Position.m_fX + 10.0f);
    EXPECT_EQ(data.m_pVertices[2], cube.m_vVertices[0].m_v3Position.m_fZ - 2.0f);
    // Element 5 is corner 2 of triangle 1, as 1 * 3 + 2 = 5.
    EXPECT_EQ(data.m_pIndices[5], cube.m_vTriangles[1].m_auIndex[2]);
    data.Free();
    EXPECT_EQ(data.m_pAllocation, nullptr);
}

TEST_F(BulletShapesTest, StaticTriangleMeshCollidesByItsTrianglesAndScalesAboutItsOrigin)
{
    qSPhysicPlacement placement;
    qIStaticTriangleMesh* mesh = m_oWorld.CreateStaticTriangleMesh(kPhysicFilterAll, MakeCube(1.0f), placement);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetKind(), qSPhysicObjectKind::StaticTriangleMesh);
    mesh->SetActive(true);
    qCVec3 point;
    ASSERT_TRUE(RayHits(qCVec3(0, 5, 0), qCVec3(0, -5, 0), &point));
    EXPECT_NEAR(point.m_fY, 1.0f, 1e-4f);
    mesh->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    // No step runs between the new scale and the ray, so the box is refreshed by hand. Half size 1
    // times scale 2 puts the top face at 2.
    mesh->RefreshAabb();
    ASSERT_TRUE(RayHits(qCVec3(0, 5, 0), qCVec3(0, -5, 0), &point));
    EXPECT_NEAR(point.m_fY, 2.0f, 1e-4f);
    qCMatrix4 m;
    mesh->GetTransform(m);
    // The scale is kept apart from the placement: the matrix stays identity although the mesh is
    // now twice as large.
    EXPECT_EQ(m, qCMatrix4::Identity);

    // Drawn through the world's drawer, which is taken off the library world afterwards.
    qCImRenderer renderer;
    mesh->DebugDraw(&renderer, qSImDrawParams::GetDefault());
    EXPECT_EQ(m_oWorld.GetDynamicsWorld()->getDebugDrawer(), nullptr);
    m_oWorld.DestroyStaticTriangleMesh(mesh);
}

TEST_F(BulletShapesTest, EmptyAndBrokenMeshes)
{
    qSPhysicPlacement placement;
    // No triangle: the object can be activated and nothing hits it.
    qIStaticTriangleMesh* empty = m_oWorld.CreateStaticTriangleMesh(kPhysicFilterAll, qSTriangleMesh(), placement);
    ASSERT_NE(empty, nullptr);
    empty->SetActive(true);
    EXPECT_FALSE(RayHits(qCVec3(0, 5, 0), qCVec3(0, -5, 0)));
    EXPECT_FALSE(RayHits(qCVec3(-5, 0, 0), qCVec3(5, 0, 0)));
    m_oWorld.DestroyStaticTriangleMesh(empty);

    CLogCapture log;
    qSTriangleMesh broken = MakeCube(1.0f);
    // With 24 records the valid indices are 0 to 23, so 24 is the first one out of range. The
    // whole mesh is refused: null comes back and no object stays registered in the world.
    broken.m_vTriangles[3].m_auIndex[1] = 24;
    EXPECT_EQ(m_oWorld.CreateStaticTriangleMesh(kPhysicFilterAll, broken, placement), nullptr);
    EXPECT_TRUE(log.Contains("triangle 3 uses vertex 24 of 24", qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
}

TEST_F(BulletShapesTest, AStaticConvexWithoutVerticesHasNoPointAndCanBeActivated)
{
    qIStaticConvex* empty = m_oWorld.CreateStaticConvex(kPhysicFilterAll, qSTriangleMesh(), qSPhysicPlacement());
    ASSERT_NE(empty, nullptr);
    const auto* hull = static_cast<const btConvexHullShape*>(empty->GetCollisionObject()->getCollisionShape());
    EXPECT_EQ(hull->getNumPoints(), 0);
    empty->SetActive(true);
    EXPECT_TRUE(empty->IsActive());
    const f32 elapsed = 1.0f / 60.0f;
    // Takes the hull without points through one simulation step while it is in the world.
    m_oWorld.Step(&elapsed);
    m_oWorld.DestroyStaticConvex(empty);
    EXPECT_EQ(m_oWorld.GetObjectCount(), 0u);
}

TEST_F(BulletShapesTest, ADynamicConvexWithoutVerticesIsAPointOfMassOneThatFalls)
{
    qIDynamicConvex* empty = m_oWorld.CreateDynamicConvex(kPhysicFilterAll, 5.0f, qSTriangleMesh());
    ASSERT_NE(empty, nullptr);
    const auto* hull = static_cast<const btConvexHullShape*>(empty->GetCollisionObject()->getCollisionShape());
    EXPECT_EQ(hull->getNumPoints(), 0);
    EXPECT_FLOAT_EQ(empty->GetMass(), 1.0f);
    empty->SetActive(true);
    const f32 elapsed = 1.0f / 60.0f;
    // Thirty steps of 1/60 make half a second. Under a pull of about 10 that is a fall of some
    // 1.25 units, so the limit of -0.1 leaves much room.
    for (int i = 0; i < 30; ++i)
        m_oWorld.Step(&elapsed);
    qCMatrix4 m;
    empty->GetTransform(m);
    // Checked separately because minus infinity would pass the comparison below.
    EXPECT_TRUE(std::isfinite(m.GetTranslation().m_fY));
    EXPECT_LT(m.GetTranslation().m_fY, -0.1f);
    m_oWorld.DestroyDynamicConvex(empty);
}

TEST_F(BulletShapesTest, ConvexBodiesHullEveryVertexRecord)
{
    const qSTriangleMesh cube = MakeCube(0.5f);
    qIStaticConvex* fixed = m_oWorld.CreateStaticConvex(kPhysicFilterAll, cube, qSPhysicPlacement());
    qIDynamicConvex* body = m_oWorld.CreateDynamicConvex(kPhysicFilterAll, 5.0f, cube);
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(fixed->GetKind(), qSPhysicObjectKind::Other);
    EXPECT_EQ(body->GetKind(), qSPhysicObjectKind::Other);
    const auto* hull = static_cast<const btConvexHullShape*>(fixed->GetCollisionObject()->getCollisionShape());
    EXPECT_EQ(hull->getNumPoints(), 24) << "duplicate positions stay";
    EXPECT_NEAR(body->GetMass(), 1.0f, 1e-6f) << "mass 5 asked, always made with 1";

    // A dynamic hull ignores SetScale, while the static one below takes it. This body is not
    // activated, so the ray can only meet the static hull.
    body->SetScale(qCVec3(2, 2, 2));
    EXPECT_EQ(body->GetCollisionObject()->getCollisionShape()->getLocalScaling(), btVector3(1, 1, 1));
    fixed->SetScale(qCVec3(2, 2, 2));
    fixed->SetActive(true);
    qCVec3 point;
    ASSERT_TRUE(RayHits(qCVec3(0, 5, 0), qCVec3(0, -5, 0), &point));
    // Half size 0.5 times 2 gives 1. The tolerance is wider than for the triangle mesh, enough to
    // take in the library's default convex margin of 0.04.
    EXPECT_NEAR(point.m_fY, 1.0f, 0.05f) << "the hull doubled";
    m_oWorld.DestroyStaticConvex(fixed);
    m_oWorld.DestroyDynamicConvex(body);
}

TEST_F(BulletShapesTest, ShapeSetsFollowTheListAndTheHullSwitch)
{
    qC3dShapeList list;
    qCMesh3dShape* mesh = list.AddMeshShape(qCMatrix4::Identity, MakeCube(1.0f));
    // Set for both passes, so the module's switch alone decides whether this mesh becomes a hull
    // or a triangle mesh.
    mesh->m_bMeshFlag = true;
    list.AddSphereShape()->m_oSphere.m_fRadius = 0.5f;
    list.AddBoxShape(qCBox3(-1, -2, -3, 1, 2, 3));
    list.AddCylinderShape()->m_oCylinder = qCCylinder(qCVec3(), 0.5f, 3.0f, -1.0f);

    qCBulletPhysicModule& module = GetBulletPhysicModule();
    for (bool hulls : {false, true})
    {
        // Set before CreateShapeSet, which picks the shape types. The module is shared by the
        // whole process, so the switch is put back after the loop.
        module.m_bConvexMeshesAsHulls = hulls;
        qSPhysicShapeSet* set = nullptr;
        ASSERT_TRUE(module.CreateShapeSet(list, &set));
        ASSERT_EQ(set->m_vpShapes.size(), 4);
        // The set runs against the order of adding: the cylinder, added last, is at 0 and the
        // mesh, added first, at 3.
        EXPECT_EQ(set->m_vpShapes[0]->getShapeType(), CYLINDER_SHAPE_PROXYTYPE);
        const btVector3 cylinder = static_cast<btCylinderShape*>(set->m_vpShapes[0])->getHalfExtentsWithMargin();
        // Half the span between the cylinder's ends: (3 - -1) / 2 = 2.
        EXPECT_FLOAT_EQ(cylinder.y(), 2.0f);
        EXPECT_EQ(set->m_vpShapes[1]->getShapeType(), BOX_SHAPE_PROXYTYPE);
        EXPECT_FLOAT_EQ(static_cast<btBoxShape*>(set->m_vpShapes[1])->getHalfExtentsWithMargin().z(), 3.0f);
        EXPECT_EQ(set->m_vpShapes[2]->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
        EXPECT_EQ(set->m_vpShapes[3]->getShapeType(),
                  hulls ? CONVEX_HULL_SHAPE_PROXYTYPE : TRIANGLE_MESH_SHAPE_PROXYTYPE);
        EXPECT_EQ(set->m_pSource, &list);
        EXPECT_TRUE(module.DestroyShapeSet(set));
    }
    module.m_bConvexMeshesAsHulls = false;
}

TEST_F(BulletShapesTest, CacheSharesPerSourceAndScale)
{
    qEnsureBulletAllocator();
    // Both sources are declared ahead of the cache and so outlive it, since locals are destroyed
    // in reverse order.
    qCBulletTriangleMeshShape source(MakeCube(1.0f));
    btSphereShape sphere(1.0f);
    const qCVec3 one(1, 1, 1);

    qCBulletShapeCache cache;
    btCollisionShape* a = cache.Acquire(&source, one);
    // Off by 0.00005, inside the tolerance; the 1.001 further down is off by 0.001, ten times the
    // limit, and gets an entry of its own.
    btCollisionShape* b = cache.Acquire(&source, qCVec3(1, 1, 1.00005f));
    EXPECT_EQ(a, b) << "scales within 0.0001 are the same";
    ASSERT_EQ(cache.GetEntryCount(), 1u);
    EXPECT_EQ(cache.GetEntry(0).m_uUseCount, 2u);
    btCollisionShape* c = cache.Acquire(&source, qCVec3(1, 1, 1.001f));
    EXPECT_NE(c, a);
    // a and b are one pointer acquired twice, so this gives up one use and a stays valid. Each
    // Acquire needs its own Release.
    cache.Release(b);
    EXPECT_EQ(cache.GetEntry(0).m_uUseCount, 1u) << "one user keeps the instance";

    // The only user of an entry moves to a scale of its own: same instance, new scaling.
    btCollisionShape* d = cache.Acquire(&sphere, one);
    EXPECT_EQ(cache.Rescale(d, qCVec3(3, 3, 3)), d);
    EXPECT_EQ(d->getLocalScaling(), btVector3(3, 3, 3));
    // ... and to a scale another entry has: that entry's instance, the old one gone.
    const u32 entries = cache.GetEntryCount();
    // Three entries exist before the call (a, c and d) and two after it. a was the last use of its
    // entry and must not be touched again; callers go on with the returned pointer. c and e are
    // now one instance with two uses, hence both releases below.
    btCollisionShape* e = cache.Rescale(a, qCVec3(1, 1, 1.001f));
    EXPECT_EQ(e, c);
    EXPECT_EQ(cache.GetEntryCount(), entries - 1);
    cache.Release(c);
    cache.Release(e);
    cache.Release(d);
    EXPECT_EQ(cache.GetEntryCount(), 0u);

    // With sharing off, Acquire gives each caller its own instance that no entry counts, and it
    // still has to be handed back through Release.
    qCBulletShapeCache off;
    off.SetEnabled(false);
    btCollisionShape* f = off.Acquire(&source, one);
    btCollisionShape* g = off.Acquire(&source, one);
    EXPECT_NE(f, g);
    EXPECT_EQ(off.GetEntryCount(), 0u);
    off.Release(f);
    off.Release(g);

    // Scaled meshes need two permissions: their own switch, off at first, and that of the plain
    // triangle mesh type. Taking the second away overrides the first.
    qCBulletShapeCache rules;
    EXPECT_FALSE(rules.IsTypeShareable(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE));
    rules.SetShareScaledTriangleMeshes(true);
    EXPECT_TRUE(rules.IsTypeShareable(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE));
    rules.SetTypeShareable(TRIANGLE_MESH_SHAPE_PROXYTYPE, false);
    EXPECT_FALSE(rules.IsTypeShareable(SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE));
}
} // namespace

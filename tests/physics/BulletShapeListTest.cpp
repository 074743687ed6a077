/*
 * Checks how lists of static shapes are built, placed, scaled and emptied in a Bullet world. The
 * fixture collects shapes in m_oShapes, MakeSet turns them into one shape set, and Place creates a
 * list in the world from that set, so MakeSet has to run first. The tests then read the children's
 * world positions and the world's shape cache, and cast rays to see what an activated list adds.
 * The last test builds a box compound by itself, without the world.
 */
#include "physics/BulletShapeList.h"
#include "physics/BulletPhysicModule.h"
#include "physics/BulletWorld.h"

#include "meta/MetaTestSupport.h"
#include "partitioning/ShapeList.h"

#include <gtest/gtest.h>

namespace
{
class BulletShapeListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Lists go before the set, because their children are made from the set's shapes. m_pSet stays
    // null in a test that does not call MakeSet.
    void TearDown() override
    {
        for (qIStaticSharedShapeList* list : m_vpLists)
            m_oWorld.DestroyStaticSharedShapeList(list);
        if (m_pSet)
            GetBulletPhysicModule().DestroyShapeSet(m_pSet);
    }

    // A set built from the shapes (added at the list's head, so the last added comes first).
    void MakeSet()
    {
        ASSERT_TRUE(GetBulletPhysicModule().CreateShapeSet(m_oShapes, &m_pSet));
    }
    // The new list is inactive until the test calls SetActive; it is kept in m_vpLists so that
    // TearDown destroys it.
    qCBulletStaticSharedShapeList* Place(const qSPhysicPlacement& placement = qSPhysicPlacement())
    {
        auto* list = static_cast<qCBulletStaticSharedShapeList*>(
            m_oWorld.CreateStaticSharedShapeList(kPhysicFilterAll, m_pSet, placement));
        m_vpLists.push_back(list);
        return list;
    }
    static qCVec3 Origin(const btCollisionObject* child) { return FromBt(child->getWorldTransform().getOrigin()); }

    qCBulletWorld m_oWorld;
    qC3dShapeList m_oShapes;
    qSPhysicShapeSet* m_pSet = nullptr;
    std::vector<qIStaticSharedShapeList*> m_vpLists;
};

// A 10 by 10 square at y = 0. Both triangles are wound so that their normals point to +Y: for {0,
// 2, 1} the edges (10, 0, 10) and (10, 0, 0) give (0, 100, 0).
qSTriangleMesh Floor()
{
    qSTriangleMesh mesh;
    for (const qCVec3& p : {qCVec3(-5, 0, -5), qCVec3(5, 0, -5), qCVec3(5, 0, 5), qCVec3(-5, 0, 5)})
        mesh.AddVertex()->m_v3Position = p;
    mesh.m_vTriangles.Append(qSTriangle{{0, 2, 1}});
    mesh.m_vTriangles.Append(qSTriangle{{0, 3, 2}});
    return mesh;
}

TEST_F(BulletShapeListTest, PlacementsShareTheCachedShapesAndLeadQueriesToTheList)
{
    m_oShapes.AddMeshShape(qCMatrix4::Identity, Floor());
    m_oShapes.AddSphereShape()->m_oSphere = qCSphere(qCVec3(3, 1, 0), 0.5f);
    m_oShapes.AddBoxShape(qCBox3(-1, 0, -1, 1, 2, 1));
    MakeSet();
    qCBulletStaticSharedShapeList* first = Place();
    ASSERT_EQ(first->GetChildCount(), 3u);
    EXPECT_EQ(first->GetKind(), qSPhysicObjectKind::StaticShapeList);
    EXPECT_EQ(first->GetCollisionObject(), nullptr);
    EXPECT_EQ(Origin(first->GetChild(0)), qCVec3(0, 1, 0)) << "the box at the middle of its corners";
    EXPECT_EQ(Origin(first->GetChild(1)), qCVec3(3, 1, 0));
    const qCBulletShapeCache& cache = m_oWorld.GetShapeCache();
    ASSERT_EQ(cache.GetEntryCount(), 3u);

    qSPhysicPlacement there;
    there.m_mTransform.SetTranslation(qCVec3(20, 0, 0));
    qCBulletStaticSharedShapeList* second = Place(there);
    EXPECT_EQ(cache.GetEntryCount(), 3u) << "no new shape for the same scale";
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cache.GetEntry(i).m_uUseCount, 2u);
        EXPECT_EQ(first->GetChild(i)->getCollisionShape(), second->GetChild(i)->getCollisionShape());
    }

    second->SetActive(true);
    qIPhysicObject* hit = nullptr;
    qCVec3 point;
    // At x = 24, z = 4 the ray is 4 off the list's origin at 20, inside the floor's reach of 5 but
    // clear of the box and the sphere, so only the triangles can stop it.
    ASSERT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, qCVec3(24, 5, 4), qCVec3(24, -5, 4), &point, nullptr, &hit));
    EXPECT_EQ(hit, second);
    EXPECT_NEAR(point.m_fY, 0.0f, 1e-4f) << "the floor's triangles, placed with the list";
    EXPECT_FALSE(m_oWorld.RayCastClosest(kPhysicFilterAll, qCVec3(4, 5, 4), qCVec3(4, -5, 4), nullptr, nullptr, nullptr))
        << "the first list is not active";

    // A new scale takes a shape of its own; back to the old one shares again.
    second->SetScale(qCVec3(2, 2, 2));
    // The first list still holds three shapes of scale 1, and the second adds three of scale 2.
    // Offsets scale before the list's move: the box centre (0, 1, 0) becomes (0, 2, 0) and then
    // gains 20 in x.
    EXPECT_EQ(cache.GetEntryCount(), 6u);
    EXPECT_EQ(Origin(second->GetChild(0)), qCVec3(20, 2, 0));
    second->SetScale(qCVec3(1, 1, 1));
    EXPECT_EQ(cache.GetEntryCount(), 3u);
    EXPECT_EQ(cache.GetEntry(0).m_uUseCount, 2u);
}

TEST_F(BulletShapeListTest, CylinderCentreMovesWithTheScale)
{
    auto* cylinder = m_oShapes.AddCylinderShape();
    cylinder->m_oCylinder = qCCylinder(qCVec3(0, 1, 0), 0.5f, 2.0f, -2.0f);
    MakeSet();
    qSPhysicPlacement placement;
    placement.m_v3Scale = qCVec3(1, 3, 1);
    qCBulletStaticSharedShapeList* list = Place(placement);
    ASSERT_EQ(list->GetChildCount(), 1u);
    EXPECT_EQ(Origin(list->GetChild(0)), qCVec3(0, 3, 0));

    // Unchanged values ask nothing of the cache; a moved list moves its children.
    const btCollisionShape* shape = list->GetChild(0)->getCollisionShape();
    list->SetScale(qCVec3(1, 3, 1));
    list->SetTransform(qCMatrix4::Identity);
    EXPECT_EQ(list->GetChild(0)->getCollisionShape(), shape);
    list->SetPosition(qCVec3(0, 10, 0));
    // The child's scaled offset 3 is added to the list's 10, while GetTransform returns the list's
    // own place without it.
    EXPECT_EQ(Origin(list->GetChild(0)), qCVec3(0, 13, 0));
    qCMatrix4 m;
    list->GetTransform(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(0, 10, 0));
    list->SetFriction(0.25f);
    EXPECT_FLOAT_EQ(list->GetFriction(), 0.25f);
    // Without a set the list has no children, and its friction reads 0 instead of the 0.25 set
    // above.
    list->SetShapeList(nullptr);
    EXPECT_EQ(list->GetChildCount(), 0u);
    EXPECT_EQ(list->GetFriction(), 0.0f);
    EXPECT_EQ(m_oWorld.GetShapeCache().GetEntryCount(), 0u) << "the released shape left the cache";
}

TEST_F(BulletShapeListTest, MeshShapesIgnoreTheirLocalMatrixAndMovesLeaveTheBroadPhaseAlone)
{
    qCMatrix4 local = qCMatrix4::Identity;
    local.SetTranslation(qCVec3(5, 0, 0));
    m_oShapes.AddMeshShape(local, Floor());
    MakeSet();
    qCBulletStaticSharedShapeList* list = Place();
    ASSERT_EQ(list->GetChildCount(), 1u);
    EXPECT_EQ(Origin(list->GetChild(0)), qCVec3(0, 0, 0)) << "the list's transform alone";
    list->SetActive(true);
    // If the local matrix counted, the floor would span x from 0 to 10 and this ray at x = -4
    // would miss.
    EXPECT_TRUE(m_oWorld.RayCastClosest(kPhysicFilterAll, qCVec3(-4, 5, 0), qCVec3(-4, -5, 0), nullptr, nullptr, nullptr))
        << "the triangles stay where the vertices are";

    // Moving the list sets the children's places only; the broad phase learns of it when the
    // library updates every box.
    m_oWorld.SetForceUpdateAllAabbs(false);
    // Copied by value: a reference would follow the handle, and the comparison at the end could
    // not fail.
    const btVector3 before = list->GetChild(0)->getBroadphaseHandle()->m_aabbMin;
    list->SetPosition(qCVec3(30, 0, 0));
    EXPECT_EQ(Origin(list->GetChild(0)), qCVec3(30, 0, 0));
    EXPECT_EQ(list->GetChild(0)->getBroadphaseHandle()->m_aabbMin, before);
}

TEST_F(BulletShapeListTest, BoxCompoundAddsAndRemovesBoxes)
{
    qCBulletStaticShapeList list;
    EXPECT_EQ(list.GetKind(), qSPhysicObjectKind::StaticShapeList);
    qCBulletStaticShapeList::SBox box;
    box.m_v3Corner1 = qCVec3(1, 2, 3);
    list.AddBox(box);
    // The same box added twice makes two children; equal boxes are not merged.
    list.AddBox(box);
    ASSERT_EQ(list.GetShapeCount(), 2u);
    const auto* compound = static_cast<const btCompoundShape*>(list.GetCollisionObject()->getCollisionShape());
    EXPECT_EQ(static_cast<const btBoxShape*>(compound->getChildShape(0))->getHalfExtentsWithMargin(), btVector3(1, 2, 3));
    list.RemoveAllShapes();
    EXPECT_EQ(list.GetShapeCount(), 0u);
}
} // namespace

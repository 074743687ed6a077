/*
 * Exercises the static shape list component through a game object that carries it: the component
 * builds a physics object from a mesh or from manual sizes when the scene is entered, and drops it
 * on leaving. Ray casts show what the world really contains, while the component's own getters
 * show the state it reports. The tests switch collision by script, reload the mesh, remake the
 * object and move it between steps. The final one saves the settings and reads them back,
 * including from an edited older version.
 */
#include "physics/StaticShapeList.h"

#include "meta/MetaMethod.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A collision mesh made in memory: a box of half size 1 standing on the origin.
qCTResourcePtr<qCCollisionMesh> MakeMesh()
{
    qCTResourcePtr<qCCollisionMesh> mesh;
    GetCollisionMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, mesh);
    // The box spans y = 0 to 2, and is not centred on the origin; heights and fitted bounds below
    // follow from that.
    mesh->AppendShape(new qCBox3dShape(qCBox3(-1, 0, -1, 1, 2, 1)));
    mesh->m_uLoaded = 1;
    mesh->m_uLoadFlags = CollisionMesh_KeepSources;
    mesh->CreateApiObject();
    return mesh;
}

// The component takes the mesh as if its reference had found it.
void GiveMesh(qCGoCptStaticShapeList& component, const qCTResourcePtr<qCCollisionMesh>& mesh)
{
    // Callers do this before entering the scene, because entry is when the component builds its
    // physics object.
    component.m_oCollisionMesh.Set("Test"_qs, "Block.col"_qs);
    component.m_oCollisionMesh.GetPointer() = mesh;
}

bool Hits(CPhysicsScene& scene, const qCVec3& from, const qCVec3& to, qCVec3* point = nullptr)
{
    // A null point is passed on when the caller just wants to know whether something was hit.
    return scene.World().RayCastClosest(kPhysicFilterAll, from, to, point, nullptr, nullptr);
}

TEST(StaticShapeListTest, ShapeListObjectsFollowTheMeshTheOwnerAndTheScripts)
{
    CPhysicsScene scene;
    const auto mesh = MakeMesh();
    auto* go = scene.Add<qCPhysicStaticShapeListGo>("Block");
    GiveMesh(go->GetShapeList(), mesh);
    go->SetPosition(qCVec3(10, 0, 0));
    scene.Enter();
    qIRigidObject* object = go->GetShapeList().GetPhysicObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetKind(), qSPhysicObjectKind::StaticShapeList);
    // The expected value is cast to the base because a base part can have a different address from
    // the whole object.
    EXPECT_EQ(object->GetUserData0(), static_cast<qCGameObject*>(go));
    qCVec3 point;
    ASSERT_TRUE(Hits(scene, qCVec3(10, 5, 0), qCVec3(10, -5, 0), &point));
    EXPECT_NEAR(point.m_fY, 2.0f, 1e-3f);

    go->Sc_DeactivateCollision();
    EXPECT_FALSE(go->Sc_IsCollisionActive());
    EXPECT_FALSE(Hits(scene, qCVec3(10, 5, 0), qCVec3(10, -5, 0)));
    go->Sc_ActivateCollision();
    go->SetScale(qCVec3(1, 2, 1));
    go->SetPosition(qCVec3(20, 0, 0));
    ASSERT_TRUE(Hits(scene, qCVec3(20, 5, 0), qCVec3(20, -5, 0), &point));
    // The mesh top at 2 times the Y scale of 2. The switch off and on before it must not keep the
    // object from following its owner.
    EXPECT_NEAR(point.m_fY, 4.0f, 1e-3f) << "moved and scaled with the owner";

    // A reload of the mesh takes the object away before and puts it back, where it was, after.
    mesh->Dispatch(ResourceEvent_BeforeReload);
    EXPECT_EQ(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_FALSE(Hits(scene, qCVec3(20, 5, 0), qCVec3(20, -5, 0)));
    mesh->Dispatch(ResourceEvent_AfterReload);
    ASSERT_NE(go->GetShapeList().GetPhysicObject(), nullptr);
    // The ray is cast at x = 20, where the owner was moved, so a remade object left at its entry
    // position x = 10 would be missed.
    EXPECT_TRUE(Hits(scene, qCVec3(20, 5, 0), qCVec3(20, -5, 0)));

    scene.Leave();
    EXPECT_EQ(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_EQ(scene.World().GetObjectCount(), 0u);
}

TEST(StaticShapeListTest, ScriptSwitchesByTheirIdsAndRepeatedSwitches)
{
    CPhysicsScene scene;
    const auto mesh = MakeMesh();
    auto* go = scene.Add<qCPhysicStaticShapeListGo>("Block");
    GiveMesh(go->GetShapeList(), mesh);
    scene.Enter();
    // Each id must lead to the same method as its name. The ids are written out here, so changing
    // one in the class makes the lookup fail.
    const struct
    {
        u32 id;
        const char* name;
    } methods[] = {{0x03881BE7u, "Sc_SetCollisionActive"},
                   {0x03881BE8u, "Sc_IsCollisionActive"},
                   {0x03881BE9u, "Sc_ActivateCollision"},
                   {0x03881BEAu, "Sc_DeactivateCollision"}};
    for (const auto& m : methods)
    {
        const qIMetaMethod* method = FindMetaMethod(qCPhysicStaticShapeListGo::GetStaticMetaClass(), m.id);
        ASSERT_NE(method, nullptr) << m.name;
        EXPECT_EQ(method, FindMetaMethodByName(qCPhysicStaticShapeListGo::GetStaticMetaClass(),
                                               qCTStringRef<qChar>(m.name)));
    }
    // Deactivating twice takes the object out of the world once; it is kept for the next switch.
    const u32 objects = scene.World().GetObjectCount();
    go->Sc_DeactivateCollision();
    go->Sc_DeactivateCollision();
    // Unlike during a reload, the component keeps its object here; it is merely inactive and not
    // found by rays.
    ASSERT_NE(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_FALSE(go->GetShapeList().GetPhysicObject()->IsActive());
    EXPECT_FALSE(Hits(scene, qCVec3(0, 5, 0), qCVec3(0, -5, 0)));
    go->Sc_SetCollisionActive(true);
    EXPECT_TRUE(Hits(scene, qCVec3(0, 5, 0), qCVec3(0, -5, 0)));
    EXPECT_EQ(scene.World().GetObjectCount(), objects);

    // A remade object keeps the state the scripts asked for, and the next switch still works.
    go->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
    go->Sc_DeactivateCollision();
    // The new shape, the default manual box around the origin, is in place before the object is
    // remade. The collision is off at this point, so a remake that started active would be caught
    // by the next ray.
    go->GetShapeList().RecreatePhysicObject(true);
    ASSERT_NE(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_FALSE(go->GetShapeList().GetPhysicObject()->IsActive());
    EXPECT_FALSE(Hits(scene, qCVec3(0, 5, 0), qCVec3(0, -5, 0)));
    go->Sc_ActivateCollision();
    EXPECT_TRUE(Hits(scene, qCVec3(0, 5, 0), qCVec3(0, -5, 0)));
}

// Without a physics step in between, queries find the object where it was placed and moved.
TEST(StaticShapeListTest, QueriesFindAMovedObjectBeforeTheNextStep)
{
    CPhysicsScene scene;
    // With the forced refresh of all bounds turned off, the rays can find the object only if
    // placing and moving it updates its own bounds.
    scene.World().SetForceUpdateAllAabbs(false);
    auto* go = scene.Add<qCPhysicStaticShapeListGo>("Block");
    go->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
    go->SetPosition(qCVec3(10, 0, 0));
    scene.Enter();
    EXPECT_TRUE(Hits(scene, qCVec3(10, 5, 0), qCVec3(10, -5, 0)));
    go->SetPosition(qCVec3(30, 0, 0));
    EXPECT_TRUE(Hits(scene, qCVec3(30, 5, 0), qCVec3(30, -5, 0)));
    // A stale entry at the old place would still be hit here.
    EXPECT_FALSE(Hits(scene, qCVec3(10, 5, 0), qCVec3(10, -5, 0)));
}

TEST(StaticShapeListTest, DisabledComponentsAndManualSizes)
{
    CPhysicsScene scene;
    auto* disabled = scene.Add<qCPhysicStaticShapeListGo>("Disabled");
    disabled->GetShapeList().m_bCollisionEnabled = false;
    auto* box = scene.Add<qCPhysicStaticShapeListGo>("Box");
    box->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
    // With half size 1 the shifted centre makes the box span y = 0 to 2, so its top is at 2 and
    // not at 1.
    box->GetShapeList().m_v3Center = qCVec3(0, 1, 0);
    auto* cylinder = scene.Add<qCPhysicStaticShapeListGo>("Cylinder");
    cylinder->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualCylinder;
    cylinder->SetPosition(qCVec3(5, 0, 0));
    auto* fitted = scene.Add<qCPhysicStaticShapeListGo>("Fitted");
    const auto mesh = MakeMesh();
    GiveMesh(fitted->GetShapeList(), mesh);
    // Takes its size from the mesh, in contrast to the manual shapes above.
    fitted->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_AutoBox;
    fitted->SetPosition(qCVec3(-5, 0, 0));
    scene.Enter();

    EXPECT_EQ(disabled->GetShapeList().GetPhysicObject(), nullptr);
    // The object does not exist, so this must cope with a missing one and still remember the
    // request.
    disabled->Sc_ActivateCollision();
    EXPECT_TRUE(disabled->Sc_IsCollisionActive()) << "the state is kept, nothing collides";

    // No mesh and unset sizes: a unit box around the centre.
    EXPECT_EQ(box->GetShapeList().m_v3BoxHalfExtent, qCVec3(1, 1, 1));
    qCVec3 point;
    ASSERT_TRUE(Hits(scene, qCVec3(0, 5, 0), qCVec3(0, -5, 0), &point));
    EXPECT_NEAR(point.m_fY, 2.0f, 1e-3f);

    cylinder->SetScale(qCVec3(1, 2, 3));
    // The larger of X and Z, here 3, is used for both, while Y keeps its 2.
    EXPECT_EQ(cylinder->GetShapeList().GetAppliedScale(), qCVec3(3, 2, 3)) << "cylinders stay round";

    // Fitted around the mesh: the box's middle is the object's centre.
    ASSERT_NE(fitted->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_EQ(fitted->GetShapeList().GetLocalBounds().m_v3Max, qCVec3(1, 2, 1));
    ASSERT_TRUE(Hits(scene, qCVec3(-5, 5, 0), qCVec3(-5, -5, 0), &point));
    // A box of half height 1 around the mesh's middle at y = 1 has its top at 2; centred on the
    // owner's origin it would end at 1.
    EXPECT_NEAR(point.m_fY, 2.0f, 1e-3f);
}

TEST(StaticShapeListTest, FilesRoundTripAndOlderVersionsRead)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCPhysicStaticShapeListGo>([](qCPhysicStaticShapeListGo& go) {
        qCGoCptStaticShapeList& c = go.GetShapeList();
        c.m_oCollisionMesh.Set("Col"_qs, "Ramp.col"_qs);
        c.m_eShape = qCGoCptStaticShapeList::Shape_ManualCylinder;
        c.m_fCylinderRadius = 2.0f;
        c.m_fCylinderHalfHeight = 1.0f;
        c.m_v3Center = qCVec3(0, 1, 0);
        // Flag 40 and the filter's bit 50 lie beyond 32 bits, so a value cut to 32 bits on the way
        // would not survive.
        c.m_oUserFlags.Set(40, true);
        c.m_oFilter = qCPhysicFilter(-1, u64(1) << 50, 3);
        go.SetScale(qCVec3(1, 2, 3));
    });

    {
        // The user flags are a flag set's record: its bit-field word between zero fields.
        qCPhysicStaticShapeListGo flagged;
        flagged.GetShapeList().m_oUserFlags.Set(40, true);
        const std::string stored = SaveAsText(flagged);
        // The stored number is 2 to the power of 40, the word with just flag 40 set.
        EXPECT_NE(stored.find("// typeof(_qCTBitField)\nu|=1099511627776\n// typeof(_qCTBitField)\nu|=0\nu|(null)=0\n}"),
                  std::string::npos)
            << stored;
    }

    qCPhysicStaticShapeListGo go;
    go.GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualCylinder;
    go.GetShapeList().m_v3Center = qCVec3(0, 1, 0);
    const std::string text = SaveAsText(go);
    // Version 9: no user flags (the record's last value); a manual cylinder loses its centre.
    std::string v9 = text;
    // Lowering the recorded version alone is not enough: the value that version 9 did not have
    // must be taken out as well, so that text and version agree.
    ASSERT_TRUE(SetRecordedVersion(v9, "qCGoCptStaticShapeList", "1.9")) << text;
    // The first pattern applies when another value follows the record, the second when none does.
    // The || stops after the first success, so a single replacement is made.
    ASSERT_TRUE(ReplaceOnce(v9, "u|(null)=0\n}\nu|(null)", "}\nu|(null)") ||
                ReplaceOnce(v9, "u|(null)=0\n}", "}"))
        << v9;
    qCPhysicStaticShapeListGo old;
    ASSERT_TRUE(LoadFromText(old, v9)) << v9;
    // The text still carries the centre (0, 1, 0); it is reading it as version 9 that clears it
    // for a manual cylinder, while the shape kind is kept.
    EXPECT_EQ(old.GetShapeList().m_v3Center, qCVec3(0, 0, 0));
    EXPECT_EQ(old.GetShapeList().GetShapeKind(), qCGoCptStaticShapeList::Shape_ManualCylinder);
}
} // namespace

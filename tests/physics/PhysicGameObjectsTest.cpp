/*
 * Runs static box, static extent and dynamic box game objects in a small physics scene and checks
 * that each stays in step with its physics object. Entering the scene creates the physics object
 * with collision on; the start flag is applied only when the game starts, and leaving the scene
 * removes the object. Static objects push their transform to the physics side, while the dynamic
 * box takes its world pose from the simulated body. Debug drawing and the text format, including
 * older versions of it, are checked as well.
 */
#include "physics/PhysicGameObjects.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/RoundTripTestSupport.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
qCMatrix4 Placed(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

TEST(PhysicGameObjectsTest, ClassesCarryTheirIdentitiesAndThePhysicsCategory)
{
    EnsureMetaStarted();
    struct SCase
    {
        qIMetaClass* m_pMeta;
        const char* m_pLabel;
    };
    for (const SCase& c : {SCase{qCPhysicStaticBoxGo::GetStaticMetaClass(), "Static collision box"},
                           SCase{qCPhysicStaticExtentGo::GetStaticMetaClass(), "Static collision extent"},
                           SCase{qCPhysicDynamicBoxGo::GetStaticMetaClass(), "Dynamic box"}})
    {
        ASSERT_NE(c.m_pMeta, nullptr);
        EXPECT_EQ(std::string(c.m_pMeta->GetLabel().CStr()), c.m_pLabel);
        EXPECT_EQ(std::string(GetClassCategory(c.m_pMeta).GetName().CStr()), "Physics");
        EXPECT_EQ(std::string(GetClassCategory(c.m_pMeta).GetIconPath().CStr()), "Editor\\Icon\\icon_colmesh.png");
    }
}

TEST(PhysicGameObjectsTest, StaticBoxCollidesFromSceneEntryUntilGameStartAppliesItsFlag)
{
    CPhysicsScene scene;
    auto* box = scene.Add<qCPhysicStaticBoxGo>("Box");
    box->m_bActiveOnStart = false;
    box->m_v3HalfExtent = qCVec3(2.0f, 0.5f, 2.0f);
    box->SetMatrix(Placed(0.0f, -0.5f, 0.0f));
    EXPECT_FALSE(box->Sc_IsCollisionActive()) << "no object outside a scene";
    // There is no physics object to switch yet, so the call has to be harmless.
    box->Sc_ActivateCollision();

    scene.Enter();
    qIStaticBox* object = box->GetPhysicObject();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsActive());
    // The first user word holds the owner as a qCGameObject pointer and the second its meta class,
    // so code that has only a physics object, such as a ray hit, can get back to the game object.
    EXPECT_EQ(object->GetUserData0(), static_cast<qCGameObject*>(box));
    EXPECT_EQ(object->GetUserData1(), qCPhysicStaticBoxGo::GetStaticMetaClass());
    EXPECT_EQ(object->GetFilter().m_uGroup, 1u);
    // The default mask is everything except the default group, so two static boxes with default
    // filters ignore each other: 1 & ~1 is 0. The dynamic box's default group 2 passes this mask.
    EXPECT_EQ(object->GetFilter().m_uMask, ~u64(1));
    qIPhysicObject* hit = nullptr;
    // The box is centred at y = -0.5 with half height 0.5, so a ray from y = 5 down to -5 must
    // cross it.
    EXPECT_TRUE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(0, 5, 0), qCVec3(0, -5, 0), nullptr, nullptr, &hit));
    EXPECT_EQ(hit, object);

    // Applies the false start flag set above. The object then drops out of ray casts too, as the
    // second cast shows.
    scene.m_oScene.StartGame();
    EXPECT_FALSE(box->Sc_IsCollisionActive());
    EXPECT_FALSE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(0, 5, 0), qCVec3(0, -5, 0), nullptr, nullptr, nullptr));
    box->Sc_ToggleCollisionActivation();
    box->Sc_ToggleCollisionActivation();
    EXPECT_FALSE(box->Sc_IsCollisionActive()) << "two toggles restore the state";
    box->Sc_SetCollisionActive(true);
    scene.m_oScene.StopGame();
    EXPECT_TRUE(box->Sc_IsCollisionActive()) << "the state reached in play stays after the stop";

    scene.Leave();
    // The pointer must be cleared together with the object, so that calls outside a scene again
    // find no object.
    EXPECT_EQ(box->GetPhysicObject(), nullptr);
    EXPECT_EQ(scene.World().GetObjectCount(), 0u);
}

TEST(PhysicGameObjectsTest, StaticBoxFollowsMovesAndKeepsItsSwitchWhenResized)
{
    CPhysicsScene scene;
    auto* box = scene.Add<qCPhysicStaticBoxGo>("Box");
    scene.Enter();
    box->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    qCMatrix4 m;
    box->GetPhysicObject()->GetTransform(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));

    // Moved separately, then by the object: the delta adds to where the physics object is.
    box->GetPhysicObject()->SetTransform(Placed(10.0f, 0.0f, 0.0f));
    // The physics object stands at (10, 0, 0), so the result is (10, 1, 0). Adding the delta to
    // the game object's own position (1, 2, 3) would give (1, 3, 3).
    box->MoveBy(qCVec3(0.0f, 1.0f, 0.0f), false);
    box->GetPhysicObject()->GetTransform(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(10.0f, 1.0f, 0.0f));

    box->Sc_DeactivateCollision();
    // Resizing has to carry the off state over and not fall back to the active state of scene
    // entry. The object count of 1 below shows that no earlier shape stays behind in the world.
    box->SetHalfExtent(qCVec3(3.0f, 1.0f, 3.0f));
    ASSERT_NE(box->GetPhysicObject(), nullptr);
    EXPECT_FALSE(box->Sc_IsCollisionActive());
    // The half extents are reported without Bullet's default collision margin of 0.04, so 3.0
    // reads back as 2.96.
    EXPECT_NEAR(box->GetPhysicObject()->GetHalfExtents().m_fX, 3.0f - 0.04f, 1e-5f);
    EXPECT_EQ(scene.World().GetObjectCount(), 1u);
}

TEST(PhysicGameObjectsTest, ExtentKindsMakeTheirPrimitiveAndSavedStatesSwitchThem)
{
    CPhysicsScene scene;
    auto* sphere = scene.Add<qCPhysicStaticExtentGo>("Sphere");
    sphere->m_oExtent.SetSphere(1.5f);
    auto* cylinder = scene.Add<qCPhysicStaticExtentGo>("Cylinder");
    cylinder->m_oExtent.SetCylinder(0.5f, 2.0f);
    // This extent is left at its default, which makes a box.
    auto* box = scene.Add<qCPhysicStaticExtentGo>("Box");
    scene.Enter();

    // The kind is asserted before the cast below, because static_cast does no run-time check; a
    // mismatch ends the test here.
    ASSERT_EQ(sphere->GetPhysicObject()->GetKind(), qSPhysicObjectKind::StaticSphere);
    EXPECT_FLOAT_EQ(static_cast<qIStaticSphere*>(sphere->GetPhysicObject())->GetRadius(), 1.5f);
    ASSERT_EQ(cylinder->GetPhysicObject()->GetKind(), qSPhysicObjectKind::StaticCylinder);
    EXPECT_EQ(box->GetPhysicObject()->GetKind(), qSPhysicObjectKind::StaticBox);

    scene.m_oScene.StartGame();
    qCPhysicStaticExtentGoState state;
    // Starts at the opposite of the expected value, so a SaveState that wrote nothing would be
    // noticed.
    state.m_bActive = true;
    sphere->Sc_DeactivateCollision();
    sphere->SaveState(&state);
    EXPECT_FALSE(state.m_bActive) << "the object's flag is saved, not the start flag";
    state.m_bActive = false;
    // The loaded flag acts on the existing physics object at once, without a new game start.
    box->LoadState(&state);
    EXPECT_FALSE(box->Sc_IsCollisionActive());

    // The run-time transform moves the object; game start puts it back on the stored one.
    box->SetWorldPosition(qCVec3(0.0f, 7.0f, 0.0f));
    qCMatrix4 m;
    box->GetPhysicObject()->GetTransform(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(0.0f, 7.0f, 0.0f));
    scene.m_oScene.StopGame();
    scene.m_oScene.StartGame();
    box->GetPhysicObject()->GetTransform(m);
    EXPECT_EQ(m.GetTranslation(), qCVec3(0.0f, 0.0f, 0.0f));
    scene.Leave();
    EXPECT_EQ(scene.World().GetObjectCount(), 0u);
}

TEST(PhysicGameObjectsTest, DynamicBoxFallsOntoAStaticBoxAndRests)
{
    CPhysicsScene scene;
    auto* ground = scene.Add<qCPhysicStaticBoxGo>("Ground");
    ground->m_v3HalfExtent = qCVec3(5.0f, 0.5f, 5.0f);
    ground->SetMatrix(Placed(0.0f, -0.5f, 0.0f));
    auto* box = scene.Add<qCPhysicDynamicBoxGo>("Box");
    box->m_v3HalfExtent = qCVec3(0.5f, 0.5f, 0.5f);
    box->SetMatrix(Placed(0.0f, 5.0f, 0.0f));
    scene.Enter();
    scene.m_oScene.StartGame();
    ASSERT_NE(box->GetPhysicObject(), nullptr);
    EXPECT_EQ(box->GetPhysicObject()->GetUserData0(), nullptr) << "the dynamic box leaves its user words alone";
    EXPECT_EQ(box->GetPhysicObject()->GetFilter().m_uGroup, 2u);
    scene.Run(4.0f);
    // The ground's top is at -0.5 + 0.5 = 0, so a box with half height 0.5 comes to rest with its
    // centre at 0.5.
    EXPECT_NEAR(box->GetWorldPosition().m_fY, 0.5f, 0.02f);
    EXPECT_EQ(box->GetPosition(), qCVec3(0.0f, 5.0f, 0.0f)) << "the placed matrix stays";
    const qCQuaternion q = box->GetWorldRotation();
    // A quaternion and its negative describe the same rotation, hence the absolute value. A value
    // near 1 means the box has landed without tipping over.
    EXPECT_NEAR(std::fabs(q.m_fW), 1.0f, 1e-3f);

    scene.Leave();
    EXPECT_NEAR(box->GetWorldPosition().m_fY, 0.5f, 0.02f) << "the last pose is kept out of the scene";
}

TEST(PhysicGameObjectsTest, DynamicBoxFreezesAtGameStartWhenInactiveAndContinuesAfterARestart)
{
    CPhysicsScene scene;
    auto* box = scene.Add<qCPhysicDynamicBoxGo>("Box");
    box->m_bActiveOnStart = false;
    box->m_fWeight = 2.0f;
    scene.Enter();
    EXPECT_NEAR(box->GetPhysicObject()->GetMass(), 2.0f, 1e-5f);
    scene.Run(0.5f);
    const f32 fallen = box->GetWorldPosition().m_fY;
    EXPECT_LT(fallen, -0.5f) << "falls from scene entry";
    scene.m_oScene.StartGame();
    scene.Run(0.5f);
    // Exact equality is meant: an inactive body is not simulated, so not even a rounding
    // difference may appear.
    EXPECT_EQ(box->GetWorldPosition().m_fY, fallen) << "out of the world after game start";
    box->Sc_ActivateCollision();
    scene.m_oScene.StopGame();
    scene.m_oScene.StartGame();
    // The restart applied the false start flag again and undid the activation made before the
    // stop; without this call the box would stay frozen.
    box->Sc_ActivateCollision();
    scene.Run(0.1f);
    // Unlike the static extent, the box is not put back on its placed matrix at game start.
    // Falling from y = 0 again, it could not get below the depth of the earlier half-second fall
    // in only 0.1 s.
    EXPECT_LT(box->GetWorldPosition().m_fY, fallen) << "continues from its last pose";

    // The editor teleports the body.
    box->SetPosition(qCVec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(box->GetWorldPosition(), qCVec3(0.0f, 3.0f, 0.0f));
}

TEST(PhysicGameObjectsTest, DynamicBoxDrawsByTheThirdRequest)
{
    CPhysicsScene scene;
    auto* box = scene.Add<qCPhysicDynamicBoxGo>("Box");
    scene.Enter();
    struct SCase
    {
        bool m_bThird;
        bool m_bActive;
        // An active box is blue without the third request. With the request, white marks an active
        // box and grey an inactive one.
        qCColor m_oColour;
    };
    for (const SCase& c : {SCase{false, true, qCColor(0, 0, 1, 1)}, SCase{true, true, qCColor(1, 1, 1, 1)},
                           SCase{true, false, qCColor(0.5f, 0.5f, 0.5f, 1)}})
    {
        box->Sc_SetCollisionActive(c.m_bActive);
        CImRecorder recorder;
        qSGoDebugDrawParams params;
        params.m_abRequests[2] = c.m_bThird;
        box->DebugDraw(&recorder, params);
        // Must be an ASSERT, since the next line indexes the vector.
        ASSERT_EQ(recorder.m_vBoxes.size(), 1u);
        EXPECT_EQ(recorder.m_vBoxes[0].m_oParams.m_oColor, c.m_oColour);
    }
}

// The static extent always draws its wire; the filled shape comes first when the physics flag is
// on or the view asks for it.
TEST(PhysicGameObjectsTest, TheStaticExtentAlwaysDrawsItsWire)
{
    qCDebugDrawFlagsMgr flags;
    // Never placed in a scene: drawing needs only the extent's own shape, not a physics object.
    qCPhysicStaticExtentGo extent;
    extent.m_oExtent.SetBox(qCVec3(1.0f, 2.0f, 3.0f));
    struct SCase
    {
        bool m_bPhysic, m_bRequest;
        size_t m_uDraws;
    };
    // Neither switch gives the wire alone; either one by itself adds the filled shape.
    for (const SCase& c : {SCase{false, false, 1}, SCase{true, false, 2}, SCase{false, true, 2}})
    {
        CDebugDrawFlagScope flag(qIPhysicSceneContext::kTypeId, c.m_bPhysic);
        CImRecorder recorder;
        qSGoDebugDrawParams params;
        params.m_abRequests[1] = c.m_bRequest;
        params.m_oDrawParams.m_fSize = 2.5f;
        extent.DebugDraw(&recorder, params);
        ASSERT_EQ(recorder.m_vBoxes.size(), c.m_uDraws) << c.m_bPhysic << c.m_bRequest;
        // The wire is drawn last, so back() is the wire in all three cases. With a single draw,
        // front() below is that same entry.
        EXPECT_EQ(recorder.m_vBoxes.back().m_oParams.m_bWireframe, 1u);
        EXPECT_EQ(recorder.m_vBoxes.back().m_oParams.m_oColor.m_fA, 1.0f);
        EXPECT_EQ(recorder.m_vBoxes.front().m_oParams.m_fSize, 2.5f) << "the draw context's parameters, changed";
    }
}

TEST(PhysicGameObjectsTest, FilesRoundTripAndOlderVersionsRead)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCPhysicStaticBoxGo>([](qCPhysicStaticBoxGo& box) {
        // Bit 40 and a 61-bit mask make sure that both words are stored beyond 32 bits.
        box.m_oFilter = qCPhysicFilter(-1, u64(1) << 40, ~u64(0) >> 3);
        box.m_v3HalfExtent = qCVec3(1.5f, 0.25f, 3.0f);
        box.m_bActiveOnStart = false;
        box.SetMatrix(Placed(1.0f, 2.0f, 3.0f));
    });
    ExpectByteIdenticalRoundTrips<qCPhysicStaticExtentGo>([](qCPhysicStaticExtentGo& extent) {
        extent.m_oExtent.SetCylinder(0.75f, 1.25f);
        extent.m_bCollisionActiveOnStart = false;
    });
    ExpectByteIdenticalRoundTrips<qCPhysicDynamicBoxGo>([](qCPhysicDynamicBoxGo& box) {
        box.m_fWeight = 0.0f;
        box.m_v3HalfExtent = qCVec3(0.5f, 0.5f, 0.5f);
    });

    // A version-1 box holds two raw words and no start flag; written back it has the new form.
    qCPhysicStaticBoxGo box;
    box.m_oFilter = qCPhysicFilter(-1, u64(1) << 33, 5);
    std::string text = SaveAsText(box);
    // The old file is made from a current one: the recorded version is lowered, then what version
    // 1 did not have is cut out. That is the word and preset id in front of the group, and the
    // start flag at the end.
    ASSERT_TRUE(SetRecordedVersion(text, "qCPhysicStaticBoxGo", "1.1")) << text;
    ASSERT_TRUE(ReplaceOnce(text, "u|(null)=1\ni|(null)=-1\n", "")) << text;
    // The mask value 5 is part of the pattern so that the flag right behind it is removed, not
    // some other boolean that happens to be 1.
    ASSERT_TRUE(ReplaceOnce(text, "u|(null)=5\nb|(null)=1\n", "u|(null)=5\n")) << text;
    qCPhysicStaticBoxGo old;
    // The flag defaults to true, as the saved text above shows, so finding false after the load
    // proves that reading version 1 leaves it untouched.
    old.m_bActiveOnStart = false;
    ASSERT_TRUE(LoadFromText(old, text)) << text;
    EXPECT_EQ(old.m_oFilter.m_uGroup, u64(1) << 33);
    EXPECT_EQ(old.m_oFilter.m_uMask, 5u);
    EXPECT_FALSE(old.m_bActiveOnStart) << "a version-1 file holds no start flag";
    // Saving uses the current version whatever was read, so 1.1 comes back as 1.3 with a full
    // filter record and a start flag.
    const std::string written = SaveAsText(old);
    EXPECT_NE(written.find("qCPhysicStaticBoxGo[43623202](1.3)"), std::string::npos) << written;
    EXPECT_NE(written.find("u|(null)=5\nb|(null)=0\n"), std::string::npos) << "filter record, then the flag";

    // A version-1 extent: two raw words, then the start flag.
    qCPhysicStaticExtentGo extent;
    extent.m_oFilter = qCPhysicFilter(-1, 9, 10);
    extent.m_bCollisionActiveOnStart = false;
    std::string extentText = SaveAsText(extent);
    ASSERT_TRUE(SetRecordedVersion(extentText, "qCPhysicStaticExtentGo", "1.1")) << extentText;
    // The flag line stays in this time, since a version-1 extent already stored it; the false set
    // above has to come back from the file.
    ASSERT_TRUE(ReplaceOnce(extentText, "u|(null)=1\ni|(null)=-1\nu|(null)=9\n", "u|(null)=9\n")) << extentText;
    qCPhysicStaticExtentGo oldExtent;
    ASSERT_TRUE(LoadFromText(oldExtent, extentText)) << extentText;
    EXPECT_EQ(oldExtent.m_oFilter.m_uGroup, 9u);
    EXPECT_EQ(oldExtent.m_oFilter.m_uMask, 10u);
    EXPECT_FALSE(oldExtent.m_bCollisionActiveOnStart);
}
} // namespace

/*
 * Tests the static collision mesh object by casting rays straight down and comparing the height of
 * what they hit. A mesh built in memory stands in the scene, and position, scale, script switches
 * and visibility are changed while the rays show whether the collision followed. Most cases
 * configure the object first and then enter the scene, because the physics object is placed on
 * entry. The last cases cover saving, reading version 1.0 and writing seed levels.
 */
#include "world/StaticColMeshGo.h"

#include "PhysicGameObjectsTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/RoundTripTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// A box of half size 1 standing on the origin, as if read from a file.
qCTResourcePtr<qCCollisionMesh> MakeRockMesh()
{
    // The box reaches from y = 0 to y = 2, so with the object at height 0 the expected top is
    // twice its Y scale. The shape is appended and the load state set by hand before
    // CreateApiObject builds the collision from them.
    qCTResourcePtr<qCCollisionMesh> mesh;
    GetCollisionMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, mesh);
    mesh->AppendShape(new qCBox3dShape(qCBox3(-1, 0, -1, 1, 2, 1)));
    mesh->m_uLoaded = 1;
    mesh->m_uLoadFlags = CollisionMesh_KeepSources;
    mesh->CreateApiObject();
    return mesh;
}

// The height of the first hit straight down through x, or a negative value for none.
f32 RockTopAt(CPhysicsScene& scene, f32 x)
{
    // The ray runs from y = 10 down to -10, so an expected top has to lie below 10. It must also
    // be above 0, or a hit could be confused with the -1 that stands for a miss.
    qCVec3 point;
    if (!scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(x, 10, 0), qCVec3(x, -10, 0), &point, nullptr, nullptr))
        return -1.0f;
    return point.m_fY;
}

qCStaticColMeshGO* AddRock(CPhysicsScene& scene, const qCTResourcePtr<qCCollisionMesh>& mesh)
{
    auto* go = scene.Add<qCStaticColMeshGO>("Rock");
    go->GetShapeList().m_oCollisionMesh.Set("Test"_qs, "Rock.col"_qs);
    // The pointer is filled in directly, so the reference counts as resolved although no such file
    // is read.
    go->GetShapeList().m_oCollisionMesh.GetPointer() = mesh;
    return go;
}

TEST(StaticColMeshTest, CollisionFollowsTheMeshTransformScaleAndScripts)
{
    CPhysicsScene scene;
    const auto mesh = MakeRockMesh();
    qCStaticColMeshGO* go = AddRock(scene, mesh);
    // Without the uniform flag each axis keeps its own scale, which the uneven scales below depend
    // on.
    go->GetGeometry().m_bFlagU = false;
    go->SetPosition(qCVec3(10, 0, 0));
    go->SetScale(qCVec3(1, 2, 1));
    scene.Enter();
    ASSERT_NE(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_NEAR(RockTopAt(scene, 10), 4.0f, 1e-3f) << "placed on entry with the mesh's scale";

    go->SetPosition(qCVec3(20, 0, 0));
    // The old place must be empty: a miss gives -1.
    EXPECT_LT(RockTopAt(scene, 10), 0.0f);
    EXPECT_NEAR(RockTopAt(scene, 20), 4.0f, 1e-3f);
    // X and Z shrink to 0.01, yet the ray still hits because it passes exactly through the middle
    // at x = 20, z = 0. The top is 2 * 0.5 = 1.
    go->SetScale(qCVec3(0, 0.5f, -3));
    EXPECT_EQ(go->GetScale(), qCVec3(0.01f, 0.5f, 0.01f)) << "each axis kept at the minimum scale";
    EXPECT_NEAR(RockTopAt(scene, 20), 1.0f, 1e-3f);
    go->SetScale(qCVec3(1, 1, 1));
    // Under the uniform flag the minimum comes first, then X goes to every axis.
    go->GetGeometry().m_bFlagU = true;
    // X = -2 is raised to 0.01 and then copied, so the 3s are lost; copying before raising would
    // give the same here only because X is the axis below the minimum.
    go->SetScale(qCVec3(-2, 3, 3));
    EXPECT_EQ(go->GetScale(), qCVec3(0.01f, 0.01f, 0.01f));
    go->GetGeometry().m_bFlagU = false;
    go->SetScale(qCVec3(1, 1, 1));

    struct Step
    {
        void (*act)(qCStaticColMeshGO&);
        bool active;
    };
    // The order matters: each step starts from the state the previous one left, beginning with
    // active collision. That way the toggle is tried in both directions and every call really
    // changes something.
    const Step steps[] = {
        {[](qCStaticColMeshGO& g) { g.Sc_DeactivateCol(); }, false},
        {[](qCStaticColMeshGO& g) { g.Sc_ToggleColActivation(); }, true},
        {[](qCStaticColMeshGO& g) { g.Sc_SetColActive(false); }, false},
        {[](qCStaticColMeshGO& g) { g.Sc_ActivateCol(); }, true},
        {[](qCStaticColMeshGO& g) { g.Sc_ToggleColActivation(); }, false},
        {[](qCStaticColMeshGO& g) { g.Sc_SetColActive(true); }, true},
    };
    for (const Step& step : steps)
    {
        step.act(*go);
        EXPECT_EQ(go->Sc_IsColActive(), step.active);
        // At scale 1 an active rock is hit at 2, an inactive one gives -1, so the sign tells
        // whether the world agrees with the reported state.
        EXPECT_EQ(RockTopAt(scene, 20) > 0.0f, step.active);
    }

    scene.Leave();
    EXPECT_EQ(go->GetShapeList().GetPhysicObject(), nullptr);
    EXPECT_EQ(scene.World().GetObjectCount(), 0u);
}

// The script methods rescale the geometry directly: the collision follows, never below the minimum,
// and a frozen object ignores only its own transform setters.
TEST(StaticColMeshTest, ScriptScalesReachTheCollisionAndKeepTheMinimum)
{
    CPhysicsScene scene;
    const auto mesh = MakeRockMesh();
    qCStaticColMeshGO* go = AddRock(scene, mesh);
    go->GetGeometry().m_bFlagU = false;
    scene.Enter();
    ASSERT_NEAR(RockTopAt(scene, 0), 2.0f, 1e-3f);

    go->Sc_SetScaleUniform(2.0f);
    EXPECT_NEAR(RockTopAt(scene, 0), 4.0f, 1e-3f);
    // Only Y changes; X and Z keep the 2 from the uniform call, and the top falls to 2 * 0.5 = 1.
    go->Sc_SetScaleY(0.5f);
    EXPECT_EQ(go->GetScale(), qCVec3(2, 0.5f, 2));
    EXPECT_NEAR(RockTopAt(scene, 0), 1.0f, 1e-3f);
    go->Sc_SetScaleY(0.0f);
    EXPECT_EQ(go->GetScale(), qCVec3(2, 0.01f, 2)) << "raised to the minimum, mesh and collision alike";
    // 2 * 0.01 = 0.02, still above the tolerance and the miss value.
    EXPECT_NEAR(RockTopAt(scene, 0), 0.02f, 1e-3f);
    // Leaves the scale at (2, 1, 2), the state the frozen checks compare with.
    go->Sc_SetScaleY(1.0f);

    go->SetTransformFrozen(true);
    go->SetScale(qCVec3(3, 3, 3));
    go->SetPosition(qCVec3(20, 0, 0));
    EXPECT_EQ(go->GetScale(), qCVec3(2, 1, 2));
    // One ray covers both setters: an applied scale would give 6, an applied move would give a
    // miss.
    EXPECT_NEAR(RockTopAt(scene, 0), 2.0f, 1e-3f) << "a frozen object ignores SetScale and SetPosition";
    // A script writes the geometry's scale: it is applied, frozen or not, and the collision follows.
    go->Sc_SetScaleUniform(3.0f);
    EXPECT_EQ(go->GetScale(), qCVec3(3, 3, 3));
    EXPECT_NEAR(RockTopAt(scene, 0), 6.0f, 1e-3f);
    scene.Leave();
}

TEST(StaticColMeshTest, VisibilityLinkSwitchesCollision)
{
    CPhysicsScene scene;
    auto* linked = scene.Add<qCStaticColMeshGO>("Linked");
    // A manual box needs no mesh; with its sizes left unset it reaches 1 to each side of the
    // centre.
    linked->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
    auto* free = scene.Add<qCStaticColMeshGO>("Free");
    free->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualBox;
    // Taking away the link is the only setting that makes this object behave differently from the
    // first one; the offset in x just lets each ray hit one of them.
    free->m_bLinkCollisionToVisibility = false;
    free->SetPosition(qCVec3(5, 0, 0));
    scene.Enter();

    linked->SetActive(false);
    free->SetActive(false);
    EXPECT_FALSE(linked->Sc_IsColActive());
    EXPECT_LT(RockTopAt(scene, 0), 0.0f);
    EXPECT_TRUE(free->Sc_IsColActive()) << "without the link hiding keeps the collision";
    EXPECT_GT(RockTopAt(scene, 5), 0.0f);
    // Showing the object again must bring the collision back without a script call.
    linked->SetActive(true);
    EXPECT_GT(RockTopAt(scene, 0), 0.0f);

    // The collision's bounds widen the debug box of a mesh without geometry.
    qCOBox3 box;
    linked->GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1, 1, 1));
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(-1, -1, -1));
}

TEST(StaticColMeshTest, FilesRoundTripAndVersionZeroKeepsTheLink)
{
    EnsureMetaStarted();
    // Values are set away from what a new object is expected to have, so that a field dropped on
    // saving or loading shows up.
    ExpectByteIdenticalRoundTrips<qCStaticColMeshGO>([](qCStaticColMeshGO& go) {
        go.SetCollisionMesh(qCResourceRef("Col"_qs, "Ramp.col"_qs));
        go.GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_AutoCylinder;
        go.m_bLinkCollisionToVisibility = false;
        go.SetPosition(qCVec3(1, 2, 3));
    });

    qCStaticColMeshGO go;
    go.m_bLinkCollisionToVisibility = false;
    // Saved with the link off, so a true value after loading cannot have come from the text.
    std::string text = SaveAsText(go);
    ASSERT_TRUE(SetRecordedVersion(text, "qCStaticColMeshGO", "1.0")) << text;
    const size_t at = text.find("m_bLinkCollisionToVisibility");
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts out the whole line with the property: from just after the line break before it up to
    // and including the one behind it. If it were on the first line, rfind would return npos and
    // adding 1 would wrap to 0, the start of the text.
    const size_t from = text.rfind('\n', at) + 1;
    text.erase(from, text.find('\n', at) + 1 - from);
    qCStaticColMeshGO old;
    ASSERT_TRUE(LoadFromText(old, text)) << text;
    EXPECT_TRUE(old.m_bLinkCollisionToVisibility);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: StaticColMesh.level.ot and
// .level.ob are written there.
TEST(StaticColMeshTest, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* linked = new qCStaticColMeshGO;
    linked->SetName("Ramp"_qs);
    linked->SetCollisionMesh(qCResourceRef("Col"_qs, "Ramp.col"_qs));
    linked->SetPosition(qCVec3(1, 2, 3));
    linked->SetScale(qCVec3(2, 1, 2));
    level.AddGameObject(linked);
    auto* fitted = new qCStaticColMeshGO;
    fitted->SetName("Fitted"_qs);
    fitted->m_bLinkCollisionToVisibility = false;
    // The second object uses manual sizes and no mesh, so the seed holds both ways of describing a
    // shape.
    fitted->GetShapeList().m_eShape = qCGoCptStaticShapeList::Shape_ManualCylinder;
    fitted->GetShapeList().m_fCylinderRadius = 0.5f;
    fitted->GetShapeList().m_fCylinderHalfHeight = 2.0f;
    level.AddGameObject(fitted);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    // The base name ends in a dot; "ot" is added for the text file and "ob" for the binary one.
    const std::string base = std::string(dir) + "/StaticColMesh.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));
}
} // namespace

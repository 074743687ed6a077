/*
 * Tests a ragdoll component in its two stages. BuildRecords matches the shapes of a collision mesh
 * to the bones of a skeleton and derives bone and joint records; activating the component then
 * turns these records into Bullet bodies and joints. The record tests need no physics world, while
 * the fixture builds its records in SetUp and lets a test change them before Spawn, because the
 * bodies and joints are made from them. World steps then move the bodies, and _ApplyPose carries
 * their transforms back to the bones.
 */
#include "physics/PhysicSkeleton.h"

#include "PhysicGameObjectsTestSupport.h"
#include "entity/Entity.h"
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/animation/AnimationPose.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "render/Skeleton.h"

#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <btBulletDynamicsCommon.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A chain Pelvis -> Spine -> Head going up one unit per bone, and a bone Tail under the pelvis.
void MakeSkeleton(qCSkeleton& skeleton, bool withTail = false)
{
    const char* names[] = {"Pelvis", "Spine", "Head", "Tail"};
    const u32 count = withTail ? 4 : 3;
    for (u32 i = 0; i < count; ++i)
    {
        qCBone& bone = skeleton.AddBone(qCTStringRef<>(names[i]));
        // The spine and the head each hang from the bone before them, but the tail, bone 3, goes
        // back to the pelvis.
        bone.m_uParent = i == 0 ? qCBone::kNoParent : (i == 3 ? 0 : i - 1);
        qCMatrix4 local;
        // These are heights relative to the parent: 2, 1, 1 and -0.5 add up to model heights of 2,
        // 3, 4 and 1.5, the values the tests pass to BoneBox.
        local.SetTranslation(qCVec3(0, i == 0 ? 2.0f : (i == 3 ? -0.5f : 1.0f), 0));
        bone.SetLocalBind(local);
    }
    // Parents stand before their children in the list, so a parent's model matrix is ready when
    // its child is computed. The inverse comes from the model matrix and has to follow it.
    for (qCBone& bone : skeleton.m_vBones)
    {
        bone.ComputeModelBind();
        bone.ComputeInverseBind();
    }
    skeleton.Finalize();
}

// A box collider centred half a unit above its bone, named as the game's tools name them.
qCBox3dShape* BoneBox(const char* name, f32 boneHeight)
{
    qCMatrix4 at;
    at.SetTranslation(qCVec3(0, boneHeight + 0.5f, 0));
    // The box reaches 0.4 above and below its centre. Neighbours in the chain are one unit apart,
    // so the pelvis box ends at 2.9 and the spine box starts at 3.1: they do not touch at the
    // start.
    auto* box = new qCBox3dShape(at, qCBox3(qCVec3(-0.2f, -0.4f, -0.2f), qCVec3(0.2f, 0.4f, 0.2f)));
    box->m_sName = qCTString<qChar>(name);
    return box;
}

// The origin of a body is its collider's centre and not its bone: the head bone is at y = 4, its
// body at 4.5.
qCVec3 BodyPosition(const btRigidBody* body) { return FromBt(body->getWorldTransform().getOrigin()); }
} // namespace

TEST(PhysicSkeletonRecords, BonesTakeTheFirstShapeNamingThemAndJoinTheirParents)
{
    EnsureMetaStarted();
    qCSkeleton skeleton;
    MakeSkeleton(skeleton, true);
    qCCollisionMesh mesh;
    mesh.AppendShape(BoneBox("Col_Pelvis", 2.0f));
    mesh.AppendShape(BoneBox("Col_UpperSpine", 3.0f)); // first to contain "Spine": wins
    mesh.AppendShape(BoneBox("Col_Spine", 3.0f));
    mesh.AppendShape(BoneBox("Col_head", 4.0f)); // the match is case-sensitive: Head has none
    mesh.AppendShape(BoneBox("Col_Tail", 1.5f));

    qCEntityCpntPhysicSkeletonSettings settings;
    settings.m_fBoneMass = 3.0f;
    settings.m_fJointSoftnessDivisor = 50.0f;
    settings.BuildRecords(mesh, skeleton);
    ASSERT_TRUE(settings.IsBuilt());
    ASSERT_EQ(settings.m_vBones.GetCount(), 4u);
    struct
    {
        bool collider, root;
        const char* shape;
    } const expected[] = {{true, true, "Col_Pelvis"}, {true, false, "Col_UpperSpine"}, {false, false, ""},
                          {true, false, "Col_Tail"}};
    for (u32 i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const auto& bone = settings.m_vBones[i];
        // Being a root depends on the skeleton and not on the colliders: the head has no collider
        // and still is no root.
        EXPECT_EQ(bone.m_bHasCollider, expected[i].collider);
        EXPECT_EQ(bone.m_bIsRoot, expected[i].root);
        if (!expected[i].collider)
            continue;
        EXPECT_EQ(bone.m_pCollider->m_sName, qCTString<qChar>(expected[i].shape));
        EXPECT_FLOAT_EQ(bone.m_fMass, 3.0f);
        // The bone in its collider's frame: half a unit below the box's centre.
        EXPECT_NEAR(bone.m_mOffset.m_af[3][1], -0.5f, 1e-6f);
    }
    // Spine joins the pelvis, the tail the pelvis; the head has no collider and adds nothing.
    ASSERT_EQ(settings.m_vJoints.GetCount(), 2u);
    const auto& spine = settings.m_vJoints[0];
    EXPECT_EQ(spine.m_uParentBone, 0u);
    EXPECT_EQ(spine.m_uChildBone, 1u);
    // Both frames describe the same point, the spine bone at y = 3: half a unit above the pelvis
    // box's centre at 2.5 and half a unit below the spine box's centre at 3.5. The joint therefore
    // starts without being pulled apart.
    EXPECT_NEAR(spine.m_mFrameA.m_af[3][1], 0.5f, 1e-6f) << "the spine's root in the pelvis box's frame";
    EXPECT_NEAR(spine.m_mFrameB.m_af[3][1], -0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(spine.m_fSwingSpan1, 25.0f);
    EXPECT_FLOAT_EQ(spine.m_fSwingSpan2, 90.0f);
    EXPECT_FLOAT_EQ(spine.m_fTwistSpan, 90.0f);
    EXPECT_FLOAT_EQ(spine.m_fSoftnessDivisor, 50.0f);
    // A collider counts as missing only when a bone that has one hangs from a parent that has
    // none. The head without a shape has no child, so it does not count.
    EXPECT_EQ(settings.GetMissingColliderCount(), 0u);

    // Without the pelvis' shape, the spine and the tail have colliders but their parent has none.
    qCCollisionMesh partial;
    partial.AppendShape(BoneBox("Col_Spine", 3.0f));
    partial.AppendShape(BoneBox("Col_Head", 4.0f));
    partial.AppendShape(BoneBox("Col_Tail", 1.5f));
    // Building again on the same settings starts from nothing: the joints go from 2 to 1 and are
    // not added to the earlier ones.
    settings.BuildRecords(partial, skeleton);
    EXPECT_EQ(settings.GetMissingColliderCount(), 2u);
    EXPECT_EQ(settings.m_vJoints.GetCount(), 1u) << "only head to spine";
    qCCheckReport report;
    settings.Check(0, report, nullptr);
    // Two colliders are missing, yet the check gives a single warning for the whole skeleton.
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    EXPECT_EQ(report.GetEntry(report.GetEntryCount() - 1)->m_sMessage,
              qCTString<qChar>("Incomplete physic skeleton : one or more collider is missing."));
}

TEST(PhysicSkeletonRecords, ABoneWithAnEmptyNameTakesTheFirstShape)
{
    EnsureMetaStarted();
    qCSkeleton skeleton;
    // A bone takes the first shape whose name contains its own, and the empty string is contained
    // in every name. Col_A is taken because it comes first.
    qCBone& bone = skeleton.AddBone(qCTStringRef<>(""));
    bone.m_uParent = qCBone::kNoParent;
    bone.ComputeModelBind();
    bone.ComputeInverseBind();
    skeleton.Finalize();
    qCCollisionMesh mesh;
    mesh.AppendShape(BoneBox("Col_A", 0.0f));
    mesh.AppendShape(BoneBox("Col_B", 0.0f));
    qCEntityCpntPhysicSkeletonSettings settings;
    settings.BuildRecords(mesh, skeleton);
    ASSERT_EQ(settings.m_vBones.GetCount(), 1u);
    ASSERT_TRUE(settings.m_vBones[0].m_bHasCollider);
    EXPECT_EQ(settings.m_vBones[0].m_pCollider->m_sName, qCTString<qChar>("Col_A"));
}

TEST(PhysicSkeletonRecords, StoredFormRoundTripsAndRefusesHugeCounts)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntPhysicSkeletonSettings>([](qCEntityCpntPhysicSkeletonSettings& s) {
        s.m_oGraphicObject.m_oMainId.SetNameString("Body"_qs);
        s.m_fBoneMass = 2.0f;
        s.m_fGravityFactor = 1.0f;
        s.m_oFilter = qCPhysicFilter(-1, 4, 6);
        // The first record keeps its defaults, so a bone without a collider is stored next to one
        // that has it.
        s.m_vBones.Resize(2);
        s.m_vBones[1].m_bHasCollider = true;
        s.m_vBones[1].m_mOffset.SetTranslation(qCVec3(0, -0.5f, 0));
        s.m_vBones[1].m_fMass = 2.0f;
        s.m_vJoints.Resize(1);
        s.m_vJoints[0].m_uChildBone = 1;
        s.m_vJoints[0].m_fSwingSpan1 = 25.0f;
    });
}

namespace
{
// An entity whose graphic component stands at (0, 0, 0), with a ragdoll of the chain over a floor
// whose top is y = 0.
class PhysicSkeletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeSkeleton(m_oSkeleton);
        m_oMesh.AppendShape(BoneBox("Col_Pelvis", 2.0f));
        m_oMesh.AppendShape(BoneBox("Col_Spine", 3.0f));
        m_oMesh.AppendShape(BoneBox("Col_Head", 4.0f));
        m_oGraphic.m_oName.SetNameString("Body"_qs);
        m_oGraphic.m_bInitiallyActive = true;
        m_oSettings.m_oGraphicObject.m_oMainId.SetNameString("Body"_qs);
        m_oSettings.m_fGravityFactor = 1.0f;
        m_oSettings.m_fJointSoftnessDivisor = 1.0f; // free within the limits
        m_oSettings.m_oFilter = qCPhysicFilter(-1, 1, ~u64(0));
        // Comes after the divisor is set, since building copies it into each joint record; a later
        // change of the setting would not reach the joints.
        m_oSettings.BuildRecords(m_oMesh, m_oSkeleton);
        qSPhysicPlacement place;
        // The floor is 0.5 high on each side of its centre, so centring it at -0.5 puts its top at
        // y = 0.
        place.m_mTransform.m_af[3][1] = -0.5f;
        m_pFloor = m_oScene.World().CreateStaticBox(kPhysicFilterAll, {10, 0.5f, 10}, place);
        m_pFloor->SetActive(true);
        m_oScene.World().SetGravity(qCVec3(0, -10, 0));
    }
    void TearDown() override
    {
        // The ragdoll's bodies and joints leave the world first; then the floor is given back to
        // the world that made it.
        m_pEntity.reset();
        m_oScene.World().DestroyStaticBox(m_pFloor);
    }
    // The entity is left at the origin, so the heights in the collision mesh are also the world
    // heights of the bodies at the start. The result is null when no component was made for the
    // settings.
    qCEntityCpntPhysicSkeleton* Spawn()
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oGraphic);
        settings.Append(&m_oSettings);
        m_pEntity->Build(settings);
        m_pEntity->EnterScene();
        auto* ragdoll = static_cast<qCEntityCpntPhysicSkeleton*>(m_pEntity->FindCpntBySettings(&m_oSettings));
        if (ragdoll && !ragdoll->IsActive())
            ragdoll->Activate();
        return ragdoll;
    }
    // Steps only the Bullet world. The bones are not updated here; a test that needs their pose
    // calls _ApplyPose itself.
    void Run(f32 seconds)
    {
        const f32 dt = 1.0f / 60.0f;
        for (f32 t = 0; t < seconds; t += dt)
            m_oScene.World().Step(&dt);
    }

    qCSkeleton m_oSkeleton;
    qCCollisionMesh m_oMesh;
    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qIStaticBox* m_pFloor = nullptr;
    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntPhysicSkeletonSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(PhysicSkeletonTest, TheRagdollHangsFromItsRootAndPosesTheBones)
{
    qCEntityCpntPhysicSkeleton* ragdoll = Spawn();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_NE(ragdoll->GetGraphicCpnt(), nullptr);
    ASSERT_EQ(ragdoll->GetBodies().GetCount(), 3u);
    ASSERT_EQ(ragdoll->GetJoints().GetCount(), 2u);
    const btRigidBody* pelvis = ragdoll->GetBodies()[0];
    const btRigidBody* head = ragdoll->GetBodies()[2];
    // An inverse mass of 0 is Bullet's form of an immovable body. The whole chain hangs from it,
    // so gravity can bend the ragdoll but not carry it off.
    EXPECT_EQ(pelvis->getInvMass(), 0.0f) << "the root is static";
    EXPECT_GT(head->getInvMass(), 0.0f);
    EXPECT_EQ(head->getUserPointer(), static_cast<qIEntityCpnt*>(ragdoll)) << "bodies lead to the component";
    EXPECT_NEAR(BodyPosition(head).m_fY, 4.5f, 1e-5f) << "placed at its collider";
    EXPECT_EQ(ragdoll->GetGraphicCpnt()->m_vWorldPoseHooks.GetCount(), 1u);

    // Queries see no ragdoll body as an engine object.
    qIPhysicObject* hit = nullptr;
    // The ray runs down through all three boxes before it gets to the floor. Reporting the floor
    // shows that the bodies are skipped and not taken for engine objects, although their user
    // pointer is set.
    EXPECT_TRUE(m_oScene.World().RayCastClosest(kPhysicFilterAll, {0, 10, 0}, {0, -10, 0}, nullptr, nullptr, &hit));
    EXPECT_EQ(hit, m_pFloor);

    // A push sideways: the chain standing straight up on its root would stay balanced.
    ragdoll->GetBodies()[2]->applyCentralImpulse(btVector3(0.5f, 0, 0));
    Run(4.0f);
    EXPECT_NEAR(BodyPosition(pelvis).m_fY, 2.5f, 1e-5f) << "the root does not move";
    for (u32 i = 0; i < 3; ++i)
        EXPECT_GT(BodyPosition(ragdoll->GetBodies()[i]).m_fY, 0.0f) << "bone " << i << " above the ground";
    EXPECT_LT(BodyPosition(head).m_fY, 4.4f) << "the chain folds down from the pelvis";
    // The head's joint keeps it near the spine's top.
    const qCVec3 spineTop = FromBt(ragdoll->GetBodies()[1]->getWorldTransform() * btVector3(0, 0.5f, 0));
    const qCVec3 headRoot = FromBt(head->getWorldTransform() * btVector3(0, -0.5f, 0));
    EXPECT_LT((spineTop - headRoot).GetNorm(), 0.1f);

    // Bones with a body take its pose, in the graphic object's space.
    qSAnimWorldPose pose;
    pose.m_vBones.Resize(3);
    // The test sizes the pose to one entry for each bone, and the component overwrites the entries
    // whose bones have a body.
    ragdoll->_ApplyPose(pose);
    // The bone's offset in its collider's frame is applied on the way back: the pelvis body at 2.5
    // gives the bone at 2.0. The graphic object stands at the origin, so its space and the world's
    // agree here.
    EXPECT_NEAR(pose.m_vBones[0].m_af[3][1], 2.0f, 1e-4f);
    EXPECT_NEAR(pose.m_vBones[2].GetTranslation().m_fX, headRoot.m_fX, 1e-4f);
    EXPECT_NEAR(pose.m_vBones[2].GetTranslation().m_fY, headRoot.m_fY, 1e-4f);

    // Deactivation takes bodies, joints and the hook away; activating again rebuilds at the start.
    const u32 constraints = u32(m_oScene.World().GetDynamicsWorld()->getNumConstraints());
    ragdoll->Deactivate();
    EXPECT_TRUE(ragdoll->GetBodies().IsEmpty());
    EXPECT_EQ(u32(m_oScene.World().GetDynamicsWorld()->getNumConstraints()), constraints - 2);
    EXPECT_TRUE(ragdoll->GetGraphicCpnt()->m_vWorldPoseHooks.IsEmpty());
    ragdoll->Activate();
    ASSERT_EQ(ragdoll->GetBodies().GetCount(), 3u);
    // The head had fallen before. Standing at 4.5 again shows that activation places the bodies
    // from the records and not from where they were last.
    EXPECT_NEAR(BodyPosition(ragdoll->GetBodies()[2]).m_fY, 4.5f, 1e-5f);
}

TEST_F(PhysicSkeletonTest, JointSoftnessIsTheReciprocalOfItsDivisorAndADivisorOfZeroKeepsOne)
{
    ASSERT_EQ(m_oSettings.m_vJoints.GetCount(), 2u);
    // The records are changed directly, because SetUp has already built them. A divisor of 4 gives
    // 1 / 4 = 0.25; for 0 there is no reciprocal, so the softness stays at 1.
    m_oSettings.m_vJoints[0].m_fSoftnessDivisor = 4.0f;
    m_oSettings.m_vJoints[1].m_fSoftnessDivisor = 0.0f;
    qCEntityCpntPhysicSkeleton* ragdoll = Spawn();
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_EQ(ragdoll->GetJoints().GetCount(), 2u);
    EXPECT_FLOAT_EQ(ragdoll->GetJoints()[0]->getLimitSoftness(), 0.25f);
    EXPECT_FLOAT_EQ(ragdoll->GetJoints()[1]->getLimitSoftness(), 1.0f);
}

TEST_F(PhysicSkeletonTest, DefaultsKeepTheBodiesStillAndFiltersApply)
{
    m_oSettings.m_fGravityFactor = 0.0f; // the default
    m_oSettings.m_oFilter = qCPhysicFilter(-1, 1, 0); // meets nothing: no pair with the floor
    qCEntityCpntPhysicSkeleton* ragdoll = Spawn();
    ASSERT_EQ(ragdoll->GetBodies().GetCount(), 3u);
    Run(1.0f);
    // Nothing pulls on the bodies and the joints start without tension, so the head stays in place
    // up to the solver's rounding.
    EXPECT_NEAR(BodyPosition(ragdoll->GetBodies()[2]).m_fY, 4.5f, 1e-3f) << "no gravity, no fall";
    EXPECT_FLOAT_EQ(ragdoll->GetBodies()[2]->getFriction(), 1.0f);
    u64 group = 0, mask = 0;
    qCBulletWorld::GetFilterOf(ragdoll->GetBodies()[2], group, mask);
    // A preset id of -1 leaves the group and mask as they were given, so the body carries exactly
    // 1 and 0.
    EXPECT_EQ(group, 1u);
    EXPECT_EQ(mask, 0u);
}

TEST_F(PhysicSkeletonTest, WithoutItsGraphicComponentNothingIsMade)
{
    // No graphic component has this name, since the entity's only one is called "Body". The
    // ragdoll component is still made, but it finds no graphic and adds nothing to the world.
    m_oSettings.m_oGraphicObject.m_oMainId.SetNameString("Missing"_qs);
    qCEntityCpntPhysicSkeleton* ragdoll = Spawn();
    EXPECT_EQ(ragdoll->GetGraphicCpnt(), nullptr);
    EXPECT_TRUE(ragdoll->GetBodies().IsEmpty()) << "the bodies' start needs the graphic component";
    EXPECT_EQ(m_oScene.World().GetDynamicsWorld()->getNumCollisionObjects(), 1) << "the floor alone";
}

// The colliders are drawn only under the "Physic" switch or the settings' own debug flag.
TEST_F(PhysicSkeletonTest, CollidersDrawUnderThePhysicSwitchOrTheDebugFlag)
{
    qCDebugDrawFlagsMgr flags;
    qCTResourcePtr<qCCollisionMesh> resolved;
    GetCollisionMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, resolved);
    m_oSettings.m_oCollisionMesh.Set("Test"_qs, "Ragdoll.col"_qs);
    // The resource is made in memory and its pointer is put into the reference by hand, so the
    // reference counts as resolved without a file being read.
    m_oSettings.m_oCollisionMesh.GetPointer() = resolved;
    qCEntityCpntPhysicSkeleton* ragdoll = Spawn();
    ASSERT_EQ(ragdoll->GetBodies().GetCount(), 3u);
    // At most one source is set in each row, which shows that the switch and the debug flag each
    // suffice. The check asks only whether something is drawn, not how much.
    const struct
    {
        bool m_bPhysic, m_bDebug, m_bDrawn;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_bPhysic << c.m_bDebug);
        CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, c.m_bPhysic);
        m_oSettings.m_bDebugDraw = c.m_bDebug;
        CImRecorder recorder;
        ragdoll->DebugDraw(&recorder, nullptr);
        EXPECT_EQ(recorder.GetCount() > 0, c.m_bDrawn);
    }
    m_oSettings.m_bDebugDraw = false;
    // The entity goes before the collision mesh is released, so no component is left holding it.
    // TearDown resets the pointer once more, which does nothing on an empty one.
    m_pEntity.reset();
    m_oSettings.m_oCollisionMesh.Release();
}

/*
 * Tests a component that ties physics bodies to an entity: kinematic volumes follow a node or a
 * bone, while simulated ones are moved by the world and written back as bone poses. The fixtures
 * fill the settings by hand, and Spawn builds an entity from them, enters it into the scene and
 * activates the component. Stepping the Bullet world does not run the entity's updates, so tests
 * run the host's phases or call the component directly between steps. Entries point at the volumes
 * in the settings, so the settings must outlive the entity.
 */
#include "physics/PhysicSkeletonAnim.h"

#include "PhysicGameObjectsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "physics/BulletObjects.h"
#include "app/PerformanceProfile.h"
#include "animation/AnimGraphic3dObject.h"
#include "resources/Library.h"
#include "render/Geometry.h"
#include "render/GeometryTestSupport.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
qCBonePhysicVolumeSettings* Volume(const char* bone, bool kinematic, const char* parent = "")
{
    auto* volume = new qCBonePhysicVolumeSettings();
    volume->m_sBoneName = qCTString<qChar>(bone);
    // A parent is named by the other volume's label, "Volume " followed by its bone name, and not
    // by the bone name alone. An empty string means no parent.
    volume->m_sParentVolume = qCTString<qChar>(parent);
    volume->m_bKinematic = kinematic;
    volume->m_fMass = 2.0f;
    volume->m_oShape = qCExtentUnion(qCVec3(0.2f, 0.2f, 0.2f));
    return volume;
}

// An entity at (0, 5, 0) whose graphic component shows no skinned mesh: the volumes follow its
// node. The hip is kinematic; the tail, listed first, hangs from it.
class PhysicSkeletonAnimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oGraphic.m_oName.SetNameString("Body"_qs);
        m_oGraphic.m_bInitiallyActive = true;
        m_oSettings.m_oGraphicObject.m_oMainId.SetNameString("Body"_qs);
        // A mask of 0 meets no group, so the hip and the tail do not push each other and the
        // tail's movement comes from gravity alone.
        m_oSettings.m_oFilter = qCPhysicFilter(-1, 1, 0);
        // The parent is listed after its child, so the link must be found whatever the order of
        // the list.
        m_oSettings.m_vpVolumes.Append(Volume("Tail", false, "Volume Hip"));
        m_oSettings.m_vpVolumes.Append(Volume("Hip", true));
        // One unit above the node, which puts the hip at y = 6 for an entity at y = 5.
        m_oSettings.m_vpVolumes[1]->m_mLocal.SetTranslation(qCVec3(0, 1, 0));
        auto* joint = new qCBonePhysicConstraintSettings();
        joint->m_sVolumeA = "Volume Hip"_qs;
        joint->m_sVolumeB = "Volume Tail"_qs;
        m_oSettings.m_vpConstraints.Append(joint);
        m_oScene.World().SetGravity(qCVec3(0, -10, 0));
    }
    // The entity goes while the scene, the host and the settings it was built from still exist.
    void TearDown() override { m_pEntity.reset(); }
    // Builds the entity from the settings as they stand, so a test changes volumes and joints
    // before calling this. The position is set before the scene is entered, so activation already
    // finds the node in its place. The result is null when no component was made for the settings.
    qCEntityCpntPhysicSkeletonAnim* Spawn()
    {
        m_oSettings.LoadResources(nullptr);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oGraphic);
        settings.Append(&m_oSettings);
        m_pEntity->Build(settings);
        m_pEntity->SetPositionRaw({0, 5, 0}, "");
        m_pEntity->EnterScene();
        auto* cpnt = static_cast<qCEntityCpntPhysicSkeletonAnim*>(m_pEntity->FindCpntBySettings(&m_oSettings));
        // Entering the scene may have activated the component already; it is activated here only
        // if not.
        if (cpnt && !cpnt->IsActive())
            cpnt->Activate();
        return cpnt;
    }
    // Steps the Bullet world alone. Neither the PostUpdate nor the Last phase of the entity runs
    // here, so a kinematic volume does not follow its node during this call.
    void Run(f32 seconds)
    {
        const f32 dt = 1.0f / 60.0f;
        for (f32 t = 0; t < seconds; t += dt)
            m_oScene.World().Step(&dt);
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntPhysicSkeletonAnimSettings m_oSettings;
    // Declared last and therefore destroyed first, before the scene, host and settings above.
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(PhysicSkeletonAnimTest, KinematicVolumesLeadFollowTheNodeAndBlendingSwitchesTheSimulation)
{
    qCEntityCpntPhysicSkeletonAnim* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    ASSERT_EQ(cpnt->GetEntries().GetCount(), 2u);
    EXPECT_EQ(cpnt->GetKinematicCount(), 1u);
    const auto& hip = cpnt->GetEntries()[0];
    const auto& tail = cpnt->GetEntries()[1];
    EXPECT_EQ(hip.m_pVolume, m_oSettings.m_vpVolumes[1]) << "kinematic entries first";
    // The parent is an index into the sorted entries, not into the settings' list: the hip is
    // volume 1 there but entry 0 here.
    EXPECT_EQ(tail.m_iParent, 0);
    EXPECT_EQ(hip.m_iParent, -1);
    EXPECT_EQ(hip.m_iBone, -1) << "no skeleton: the node carries the volume";
    EXPECT_TRUE(cpnt->GetNode().m_vEntries.IsEmpty()) << "no pose record without a bone";
    ASSERT_NE(tail.m_pBody, nullptr);
    // The settings ask for a mass of 2 for both volumes, but a kinematic one gets the fixed
    // constant instead.
    EXPECT_FLOAT_EQ(hip.m_pBody->GetMass(), qCEntityCpntPhysicSkeletonAnim::kKinematicMass);
    EXPECT_FLOAT_EQ(tail.m_pBody->GetMass(), 2.0f);
    // The cast matters: the user data is compared as an untyped address, and the address of a base
    // class can differ from that of the whole object.
    EXPECT_EQ(tail.m_pBody->GetUserData0(), static_cast<qIEntityCpnt*>(cpnt));
    EXPECT_NEAR(hip.m_pBody->GetPosition().m_fY, 6.0f, 1e-5f) << "activation places it at its local matrix";

    // Not blended in: nothing is simulated.
    Run(0.5f);
    EXPECT_NEAR(tail.m_pBody->GetPosition().m_fY, 5.0f, 1e-5f);

    cpnt->OnBlendIn();
    Run(0.5f);
    // Free fall at 10 for half a second covers about 0.5 * 10 * 0.25 = 1.25 units, from 5 to
    // roughly 3.75. The looser bound asks only for a clear movement.
    EXPECT_LT(tail.m_pBody->GetPosition().m_fY, 4.5f) << "simulated while blended in";
    m_pEntity->SetPosition({2, 5, 0}, "");
    // Moving the entity does not move the body by itself; the PostUpdate phase carries the node's
    // new place over to the kinematic volumes.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 1.0f / 60.0f);
    EXPECT_NEAR(hip.m_pBody->GetPosition().m_fX, 2.0f, 1e-5f) << "the kinematic volume follows the node";
    // The settings do hold a joint between hip and tail, and this is the phase after which the
    // skinned test finds its joint built. Here it must come to nothing.
    m_oHost.RunPhase(EntityPhase_Last, 1.0f / 60.0f);
    EXPECT_EQ(cpnt->GetJointCount(), 0u) << "no skinned drawable: no joint";

    cpnt->OnBlendOut();
    const f32 at = tail.m_pBody->GetPosition().m_fY;
    Run(0.5f);
    EXPECT_FLOAT_EQ(tail.m_pBody->GetPosition().m_fY, at) << "blended out: the simulation stops";
    m_oHost.RunPhase(EntityPhase_PostUpdate, 1.0f / 60.0f);

    // Counted just before the links are dropped, so the difference of 2 is exactly the hip's and
    // the tail's bodies.
    const u32 withBodies = m_oScene.World().GetObjectCount();
    cpnt->UnresolveLinks();
    EXPECT_TRUE(cpnt->GetEntries().IsEmpty());
    EXPECT_EQ(m_oScene.World().GetObjectCount(), withBodies - 2);
}

namespace
{
// Counts the boxes the library's drawing hands over besides the recorded shapes.
class CBodyRecorder : public CImRecorder
{
public:
    void DrawBoxMinMax(const qCVec3&, const qCVec3&, const qCMatrix4&, const qSImDrawParams&) override { ++m_uBodies; }
    u32 m_uBodies = 0;
};
} // namespace

// The bodies draw under the "Physic" switch, the settings' debug flag or a view's request.
TEST_F(PhysicSkeletonAnimTest, EachKinematicVolumeGoesToTheFrontAndWinsItsLabel)
{
    m_oSettings.m_vpVolumes.Append(Volume("Hip", true)); // a second "Volume Hip"
    qCEntityCpntPhysicSkeletonAnim* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    // Each kinematic volume is put at index 0, so the list grows from Tail to Hip, Tail and then
    // to second Hip, first Hip, Tail. Both hips carry the same label, and the tail's parent
    // resolves to entry 0, the one listed later.
    ASSERT_EQ(cpnt->GetEntries().GetCount(), 3u);
    EXPECT_EQ(cpnt->GetKinematicCount(), 2u);
    EXPECT_EQ(cpnt->GetEntries()[0].m_pVolume, m_oSettings.m_vpVolumes[2]) << "the last kinematic volume first";
    EXPECT_EQ(cpnt->GetEntries()[1].m_pVolume, m_oSettings.m_vpVolumes[1]);
    EXPECT_EQ(cpnt->GetEntries()[2].m_pVolume, m_oSettings.m_vpVolumes[0]);
    EXPECT_EQ(cpnt->GetEntries()[2].m_iParent, 0) << "the tail hangs from the later hip";
}

TEST_F(PhysicSkeletonAnimTest, BodiesDrawUnderTheSwitchTheDebugFlagOrARequest)
{
    qCDebugDrawFlagsMgr flags;
    qCEntityCpntPhysicSkeletonAnim* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    const struct
    {
        // The first four columns are the sources that can ask for drawing and the last is the
        // expected result. Each row sets at most one source, which shows that each of them is
        // enough without the others.
        bool m_bPhysic, m_bDebug, m_bRequest0, m_bRequest1, m_bDrawn;
    } cases[] = {{false, false, false, false, false}, {true, false, false, false, true},
                 {false, true, false, false, true},   {false, false, true, false, true},
                 {false, false, false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.m_bPhysic << c.m_bDebug << c.m_bRequest0 << c.m_bRequest1);
        CDebugDrawFlagScope physic(qIPhysicSceneContext::kTypeId, c.m_bPhysic);
        m_oSettings.m_bDebugDraw = c.m_bDebug;
        qSEntityDebugDrawParams view;
        view.m_abViewFlags[0] = c.m_bRequest0;
        view.m_abViewFlags[1] = c.m_bRequest1;
        // A new recorder for each row, so the counts do not add up across rows.
        CBodyRecorder recorder;
        cpnt->DebugDraw(&recorder, &view);
        EXPECT_EQ(recorder.m_uBodies, c.m_bDrawn ? 2u : 0u) << "the two boxes, each as itself";
    }
    m_oSettings.m_bDebugDraw = false;
}

TEST(PhysicSkeletonAnimSettings, StoredFormsRoundTripAndLabelsNameTheVolumes)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntPhysicSkeletonAnimSettings>(
        [](qCEntityCpntPhysicSkeletonAnimSettings& s) {
            s.m_oFilter = qCPhysicFilter(-1, 2, 3);
            s.m_fGravityFactor = 0.5f;
            s.m_vpVolumes.Append(Volume("Tail0", false));
            s.m_vpVolumes.Append(Volume("Tail1", false, "Volume Tail0"));
            auto* joint = new qCBonePhysicConstraintSettings();
            joint->m_sVolumeA = "Volume Tail0"_qs;
            joint->m_sVolumeB = "Volume Tail1"_qs;
            joint->m_fStiffness = 40.0f;
            s.m_vpConstraints.Append(joint);
        });
    qCBonePhysicVolumeSettings volume;
    volume.m_sBoneName = "Tail1"_qs;
    qCTString<qChar> label;
    // Parents and joints refer to a volume by this text, so changing its form would leave the
    // names in stored settings matching nothing.
    volume.GetClassLabel(label);
    EXPECT_EQ(label, qCTString<qChar>("Volume Tail1"));
    qCBonePhysicConstraintSettings joint;
    // An upper limit of -10 degrees, in radians. Bullet's six-axis constraints treat an axis as
    // free when its lower limit is above its upper one, which is how a negative upper limit can
    // mean no limit.
    EXPECT_FLOAT_EQ(joint.m_v3AngularUpper.m_fX, -0.17453292f) << "the angular axes are free by default";
    EXPECT_FLOAT_EQ(joint.m_fDamping, 0.5f);
}

namespace
{
// The sample skinned capsule (bones Root, rig:Spine and Tip standing on +Y): a kinematic volume on
// the root and a simulated one on the tip hanging from it, joined by a spring.
class SkinnedSpringBonesTest : public PhysicSkeletonAnimTest
{
protected:
    // Replaces the base SetUp and does not call it, so there is no Hip, no Tail and no gravity
    // setting from there.
    void SetUp() override
    {
        EnsureMetaStarted();
        // A failed assertion here ends SetUp and keeps the test body from running, but TearDown
        // still runs.
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_oGraphic.m_oName.SetNameString("Body"_qs);
        m_oGraphic.m_bInitiallyActive = true;
        // The geometry goes into the entry of the current performance profile, because that is the
        // entry the graphic component will use.
        qC3dGraphicObjectSettings& entry = m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile());
        entry.m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
        m_oGraphic.LoadResources(nullptr);
        m_oSettings.m_oGraphicObject.m_oMainId.SetNameString("Body"_qs);
        m_oSettings.m_oFilter = qCPhysicFilter(-1, 1, 0);
        m_oSettings.m_vpVolumes.Append(Volume("Tip", false, "Volume Root"));
        m_oSettings.m_vpVolumes.Append(Volume("Root", true));
        auto* joint = new qCBonePhysicConstraintSettings();
        joint->m_sVolumeA = "Volume Root"_qs;
        joint->m_sVolumeB = "Volume Tip"_qs;
        joint->m_fStiffness = 50.0f;
        m_oSettings.m_vpConstraints.Append(joint);
        auto* unknown = new qCBonePhysicConstraintSettings();
        unknown->m_sVolumeA = "Volume Root"_qs;
        // No volume has this label. One of the two joints must be dropped without disturbing the
        // other.
        unknown->m_sVolumeB = "Volume Nothing"_qs;
        m_oSettings.m_vpConstraints.Append(unknown);
    }
    // Users go before what they use: first the entity, then the graphic settings' resources, then
    // everything still loaded, and the database last.
    void TearDown() override
    {
        m_pEntity.reset();
        m_oGraphic.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
    }
};
} // namespace

TEST_F(SkinnedSpringBonesTest, SimulatedBonesTakeTheirPoseRelativeToTheirParentVolume)
{
    qCEntityCpntPhysicSkeletonAnim* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    ASSERT_NE(cpnt->GetAnimatedGraphic(), nullptr) << "a skinned drawable";
    ASSERT_EQ(cpnt->GetEntries().GetCount(), 2u);
    const auto& root = cpnt->GetEntries()[0];
    const auto& tip = cpnt->GetEntries()[1];
    EXPECT_EQ(root.m_iBone, 0);
    // Bones are numbered Root 0, rig:Spine 1, Tip 2. The volumes skip the spine, so a volume's
    // parent need not be on the bone directly above.
    EXPECT_EQ(tip.m_iBone, 2);
    // A kinematic volume reads its bone's pose and writes none, so the root gets no record.
    ASSERT_EQ(cpnt->GetNode().m_vEntries.GetCount(), 1u) << "one record, for the simulated tip";
    EXPECT_EQ(cpnt->GetNode().m_vEntries[0].m_uBone, 2u);
    EXPECT_FLOAT_EQ(cpnt->GetNode().m_vEntries[0].m_mMatrix.m_af[3][1], 1.0f) << "the tip's rest local transform";

    cpnt->OnBlendIn();
    m_oHost.RunPhase(EntityPhase_Last, 1.0f / 60.0f);
    EXPECT_TRUE(cpnt->AreJointsBuilt());
    EXPECT_EQ(cpnt->GetJointCount(), 1u) << "the joint naming an unknown volume is skipped";

    // The record follows the tip body relative to the root volume's bone.
    qCMatrix4 rootBody, tipBody;
    root.m_pBody->GetTransform(rootBody);
    tip.m_pBody->GetTransform(tipBody);
    // The body is moved by hand and the world is not stepped, so the expected offset is exact and
    // does not depend on the solver.
    tipBody.m_af[3][0] += 0.5f;
    tip.m_pBody->SetTransform(tipBody);
    qSTime time;
    cpnt->_OnNodeUpdate(nullptr, time);
    const qCMatrix4& record = cpnt->GetNode().m_vEntries[0].m_mMatrix;
    // Neither body is rotated, so the tip's transform relative to the root comes down to
    // subtracting positions. The half unit added above shows up in x.
    EXPECT_NEAR(record.m_af[3][0], tipBody.m_af[3][0] - rootBody.m_af[3][0], 1e-4f);
    EXPECT_NEAR(record.m_af[3][1], tipBody.m_af[3][1] - rootBody.m_af[3][1], 1e-4f);

    cpnt->OnBlendOut();
    EXPECT_FALSE(cpnt->AreJointsBuilt());
    // The record held the shifted tip until now. Blending out must clear that, or the bone would
    // stay where the simulation left it.
    EXPECT_FLOAT_EQ(cpnt->GetNode().m_vEntries[0].m_mMatrix.m_af[3][0], 0.0f) << "back to the rest transform";
}

// Each volume is placed from what it is bound to: a locator hung on a bone places it through the
// graphic object's node (scaled by 2 and set 3 m aside under the entity's), the bone's pose and the
// locator's transform; an empty bone name through the entity's own node. Updates move the
// kinematic volumes only.
TEST_F(SkinnedSpringBonesTest, VolumesArePlacedFromTheirBindingAndUpdatesMoveTheKinematicOnes)
{
    m_oGraphic.m_fUniformScale = 2.0f;
    qCBonePhysicVolumeSettings* grip = Volume("Grip", true);
    grip->m_mLocal.SetTranslation(qCVec3(1, 0, 0));
    m_oSettings.m_vpVolumes.Append(grip);
    qCBonePhysicVolumeSettings* bare = Volume("", true);
    bare->m_mLocal.SetTranslation(qCVec3(1, 0, 0));
    m_oSettings.m_vpVolumes.Append(bare);
    qCEntityCpntPhysicSkeletonAnim* cpnt = Spawn();
    ASSERT_NE(cpnt, nullptr);
    qCAnimGraphic3dObject* drawable = cpnt->GetAnimatedGraphic();
    ASSERT_NE(drawable, nullptr);

    // The capsule's skeleton with a locator "Grip" 1 m along z of the bone Tip.
    qCGeometryPtr geometry = MakeDynamicGeometry();
    // The new geometry shares the drawable's skeleton, so bone indices and the pose below still
    // fit.
    geometry->m_pSkeleton = drawable->GetSkeleton();
    qCLocator* locator = geometry->m_vLocators.AppendDefault();
    locator->m_sName = "Grip"_qs;
    // The locator names its carrying bone here; this is how the volume "Grip", which matches no
    // bone of the capsule, ends up on bone 2.
    locator->m_sExtra = "Tip"_qs;
    locator->m_mTransform.SetTranslation(qCVec3(0, 0, 1));
    drawable->SetGeometry(geometry);
    qSWorldPose pose;
    // One matrix for each of the three bones, in bone order. Only the tip is moved; the others
    // stay at the origin.
    pose.m_vMatrices.Append(qCMatrix4());
    pose.m_vMatrices.Append(qCMatrix4());
    pose.m_vMatrices.Append(qCMatrix4());
    pose.m_vMatrices[2].SetTranslation(qCVec3(0, 3, 0));
    drawable->SetExternalWorldPose(&pose);
    cpnt->GetGraphicCpnt()->GetNode().SetTranslation(qCVec3(0, 0, 3));
    // Bindings are looked up while the links resolve, so they are dropped and resolved again for
    // the new locator to be found. This empties and refills the entries, so references to them are
    // taken only afterwards.
    cpnt->UnresolveLinks();
    cpnt->ResolveLinks();
    ASSERT_EQ(cpnt->GetEntries().GetCount(), 4u);
    ASSERT_EQ(cpnt->GetKinematicCount(), 3u);
    // Each kinematic volume went to the front: bare, grip, root, then the simulated tip.
    const auto& bareEntry = cpnt->GetEntries()[0];
    const auto& gripEntry = cpnt->GetEntries()[1];
    const auto& tipEntry = cpnt->GetEntries()[3];
    EXPECT_EQ(gripEntry.m_iBone, 2) << "the bone the locator hangs on";
    EXPECT_EQ(bareEntry.m_iBone, -1);

    cpnt->BindPersistentData();
    EXPECT_FLOAT_EQ(gripEntry.m_pBody->GetScale().m_fY, 2.0f) << "the graphic object's scale";
    cpnt->OnActivate();
    qCMatrix4 at;
    gripEntry.m_pBody->GetTransform(at);
    // (1, 0, 0) + (0, 0, 1) + (0, 3, 0), times 2, plus (0, 5, 3).
    EXPECT_NEAR(at.m_af[3][0], 2.0f, 1e-4f);
    EXPECT_NEAR(at.m_af[3][1], 11.0f, 1e-4f);
    EXPECT_NEAR(at.m_af[3][2], 5.0f, 1e-4f);
    // The factor of 2 is held in the body's scale and must not appear in its transform as well,
    // since Bullet expects the transform of a body to be rotation and translation only.
    EXPECT_NEAR(at.m_af[0][0], 1.0f, 1e-4f) << "unit axes";
    EXPECT_NEAR(at.m_af[1][1], 1.0f, 1e-4f);
    // The entity's node alone gives (0, 5, 0) + (1, 0, 0) = (1, 5, 0). Going through the
    // drawable's node would double the offset and add its 3 units of z, giving (2, 5, 3).
    EXPECT_NEAR(bareEntry.m_pBody->GetPosition().m_fX, 1.0f, 1e-4f) << "the entity's node, not the drawable's";
    EXPECT_NEAR(bareEntry.m_pBody->GetPosition().m_fY, 5.0f, 1e-4f);
    EXPECT_NEAR(bareEntry.m_pBody->GetPosition().m_fZ, 0.0f, 1e-4f);
    // The tip has no local offset, so it stands at its bone: (0, 3, 0) times 2 plus (0, 5, 3) is
    // (0, 11, 3).
    EXPECT_NEAR(tipEntry.m_pBody->GetPosition().m_fY, 11.0f, 1e-4f) << "activation places every volume";
    EXPECT_NEAR(tipEntry.m_pBody->GetPosition().m_fZ, 3.0f, 1e-4f);

    m_pEntity->SetPosition({4, 5, 0}, "");
    qSTime time;
    cpnt->PostUpdate(time);
    // The entity now stands at x = 4 and the volume's own offset adds 1.
    EXPECT_NEAR(bareEntry.m_pBody->GetPosition().m_fX, 5.0f, 1e-4f) << "a kinematic volume follows";
    EXPECT_NEAR(tipEntry.m_pBody->GetPosition().m_fX, 0.0f, 1e-4f) << "a simulated one is left to the world";
    EXPECT_NEAR(tipEntry.m_pBody->GetPosition().m_fY, 11.0f, 1e-4f);
    cpnt->UnresolveLinks();
    // The pose is a local while the entity lives on until TearDown, so the drawable must let go of
    // its address here.
    drawable->SetExternalWorldPose(nullptr);
}

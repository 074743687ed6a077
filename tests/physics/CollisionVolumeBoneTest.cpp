// A collision volume placed on a bone of the sample skinned capsule (bones Root, rig:Spine and Tip
// standing on +Y, one unit apart): the bone's pose places the ghost, the bind pose until there is one.
#include "physics/CollisionVolume.h"

#include "PhysicGameObjectsTestSupport.h"
#include "animation/AnimGraphic3dObject.h"
#include "app/PerformanceProfile.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "maths/Quaternion.h"
#include "render/Skeleton.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Holds one graphic component and one collision volume, tied together by the name "Body". Both
// settings are filled once in SetUp, and Spawn changes only the node name between entities.
class CollisionVolumeBoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        m_oGraphic.m_oName.SetNameString("Body"_qs);
        m_oGraphic.m_bInitiallyActive = true;
        // The geometry is set for the profile in force now; LoadResources comes after it, so that
        // the mesh is already named when loading starts.
        m_oGraphic.m_oProfile.GetForProfile(GetPerformanceProfile())
            .m_oGeometry.Set("Meshes"_qs, "SkinnedCapsule.ogeo"_qs);
        m_oGraphic.LoadResources(nullptr);
        m_oVolume.m_oFilter = kPhysicFilterAll;
        m_oVolume.m_oShape = qCExtentUnion::MakeSphere(0.2f);
        m_oVolume.m_oRadius.m_oDefault.SetFloat(0.2f);
        m_oVolume.m_bDetection = true;
        // Points the volume's locator at the graphic component by name. The bone within it is
        // chosen later, in Spawn.
        m_oVolume.m_oLocator.m_oPositionNode.m_oCpnt.m_oMainId.SetNameString("Body"_qs);
    }
    void TearDown() override
    {
        // The entity is destroyed before the resources its components draw on are unloaded, and
        // the database is closed last.
        m_pEntity.reset();
        m_oGraphic.UnloadResources();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Builds a fresh entity at y = 5 whose volume sits on the named node. Any volume or drawable
    // pointer from an earlier call is invalid afterwards.
    qCEntityCpntCollisionVolume* Spawn(const char* node)
    {
        // The old entity goes before the shared settings it was built from are changed.
        m_pEntity.reset();
        m_oVolume.m_oLocator.m_oPositionNode.m_sNodeName = qCTString<qChar>(node);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oGraphic);
        settings.Append(&m_oVolume);
        m_pEntity->Build(settings);
        m_pEntity->SetPositionRaw({0, 5, 0}, "");
        m_pEntity->EnterScene();
        auto* volume = static_cast<qCEntityCpntCollisionVolume*>(m_pEntity->FindCpntBySettings(&m_oVolume));
        // Covers both cases: the volume may or may not have become active on entering the scene.
        if (volume && !volume->IsActive())
            volume->Activate();
        return volume;
    }
    qCEntityCpnt3dGraphicObject* Graphic() const
    {
        return static_cast<qCEntityCpnt3dGraphicObject*>(m_pEntity->FindCpntBySettings(&m_oGraphic));
    }
    // Reads the position from the physics object itself, so the tests check where the ghost really
    // is and not what the locator computed.
    static qCVec3 GhostAt(const qCEntityCpntCollisionVolume& volume)
    {
        qCMatrix4 m;
        volume.GetPhysicObject()->GetTransform(m);
        return m.GetTranslation();
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpnt3dGraphicObjectSettings m_oGraphic;
    qCEntityCpntCollisionVolumeSettings m_oVolume;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(CollisionVolumeBoneTest, ABoneNamedByTheLocatorPlacesTheGhostInItsBindPose)
{
    // The entity's height of 5 adds to the bone's: Tip is 2 up, giving 7, and Spine is 1 up,
    // giving 6. Spine is found with or without its "rig:" prefix.
    const struct
    {
        const char* node;
        f32 y;
    } kCases[] = {{"Tip", 7.0f}, {"Spine", 6.0f}, {"rig:Spine", 6.0f}, {"NoSuchBone", 5.0f}};
    for (const auto& c : kCases)
    {
        qCEntityCpntCollisionVolume* volume = Spawn(c.node);
        ASSERT_NE(volume, nullptr);
        ASSERT_NE(volume->GetPhysicObject(), nullptr);
        ASSERT_TRUE(Graphic()->IsSkinned());
        const qCVec3 at = GhostAt(*volume);
        EXPECT_NEAR(at.m_fX, 0.0f, 1e-5f) << c.node;
        EXPECT_NEAR(at.m_fY, c.y, 1e-5f) << c.node << ": a name that is no bone keeps the component's node";
    }
}

TEST_F(CollisionVolumeBoneTest, TheGhostFollowsTheBoneOfTheShownPose)
{
    qCEntityCpntCollisionVolume* volume = Spawn("Tip");
    ASSERT_NE(volume, nullptr);
    auto* drawable = dynamic_cast<qCAnimGraphic3dObject*>(Graphic()->GetDrawable());
    ASSERT_NE(drawable, nullptr);
    ASSERT_TRUE(drawable->HasSkeleton());
    qSWorldPose pose;
    // Starts from a complete pose of all three bones, so only the tip has to be replaced.
    drawable->GetSkeleton()->InitWorldPose(pose);
    ASSERT_EQ(pose.m_vMatrices.GetCount(), 3u);
    // The tip swung a unit sideways and turned a quarter about z.
    qCMatrix4 tip;
    qCQuaternion turn;
    turn.SetFromAxisAngle(1.5707964f, qCVec3(0.0f, 0.0f, 1.0f));
    tip.SetRotationFromQuaternion(turn);
    tip.SetTranslation(qCVec3(1.0f, 2.0f, 0.0f));
    // Index 2 is Tip, the last bone in the order Root, rig:Spine, Tip.
    pose.m_vMatrices[2] = tip;
    drawable->SetExternalWorldPose(&pose);
    // Called directly because no host phase runs in this test to bring the ghost up to date.
    volume->_UpdateGhostTransform();
    qCMatrix4 ghost;
    volume->GetPhysicObject()->GetTransform(ghost);
    // Row 3 of the matrix holds the translation: the tip's (1, 2, 0) plus the entity's (0, 5, 0)
    // gives (1, 7, 0).
    EXPECT_NEAR(ghost.m_af[3][0], 1.0f, 1e-5f);
    EXPECT_NEAR(ghost.m_af[3][1], 7.0f, 1e-5f);
    EXPECT_NEAR(ghost.m_af[0][1], tip.m_af[0][1], 1e-5f) << "the bone's turn carries the ghost";
    // The entity moved: bone and entity both place it.
    m_pEntity->SetPosition({2, 5, 0}, "");
    // No explicit update this time: moving the entity must carry the ghost along by itself, to 2 +
    // 1 = 3.
    EXPECT_NEAR(GhostAt(*volume).m_fX, 3.0f, 1e-5f);
    // The drawable was given the address of a local pose, so it is detached before that pose goes
    // out of scope; the entity lives until TearDown.
    drawable->SetExternalWorldPose(nullptr);
}

// With a drawable, a locator on the graphic component is placed by the node the drawable hangs on
// (its scale included), whether a bone is named or not.
TEST_F(CollisionVolumeBoneTest, ALocatorOnTheGraphicUsesTheNodeOfItsDrawable)
{
    // The scale of 2 also applies to the offset of 1. Without a bone that gives 5 + 2 * 1 = 7, and
    // on Tip, 2 up, it gives 5 + 2 * (2 + 1) = 11.
    const struct
    {
        const char* node;
        f32 y;
    } kCases[] = {{"", 7.0f}, {"NoSuchBone", 7.0f}, {"Tip", 11.0f}};
    for (const auto& c : kCases)
    {
        ASSERT_NE(Spawn(c.node), nullptr);
        Graphic()->SetUniformScale(2.0f);
        qCEntity3dLocatorSettings settings;
        settings.m_oPositionNode = m_oVolume.m_oLocator.m_oPositionNode;
        settings.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(1.0f);
        // A separate locator, bound by hand, tests the placement without the collision volume or
        // its ghost.
        qCEntity3dLocator locator;
        locator.Bind(m_pEntity.get(), settings);
        qCVec3 at;
        locator.ComputePosition(at);
        EXPECT_NEAR(at.m_fY, c.y, 1e-5f) << "'" << c.node << "'";
        // Released before the next Spawn destroys the entity it is bound to.
        locator.Unbind();
    }
}

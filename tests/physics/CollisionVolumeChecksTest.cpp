/*
 * Checks a collision volume through the object it keeps in a Bullet world: its size, placement,
 * contacts, filter, drawing and stored form. The fixture builds one entity around a shared
 * settings member, so a test changes m_oSettings first and then calls Spawn, which replaces the
 * previous entity and activates the new volume. Contacts travel from Bullet's collision detection
 * through GatherContacts into the volume, and the tests then group, filter or draw them. Tests
 * that need no world, or a spawner's settings, set up their own scene. A disabled test writes
 * level files to a folder named by an environment variable.
 */
#include "physics/CollisionVolume.h"

#include "PhysicGameObjectsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntitySceneContext.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
// DeclareValue, SetGlobalSource and SetValue must all be given this same id, otherwise a change of
// the global value would not reach the volume's radius.
constexpr i32 kRadiusValueId = 0x2A11C0DE;

// A cone whose capsule fields hold a height of their own: the volume is the capsule of those.
qCExtentUnion Cone(f32 halfAngle, f32 halfHeight, f32 capsuleHeight)
{
    // The capsule height is assigned after SetCone, so nothing SetCone stores can replace it.
    qCExtentUnion cone;
    cone.SetCone(halfAngle, halfHeight);
    cone.m_fCapsuleHeight = capsuleHeight;
    return cone;
}

// Copies by length instead of relying on a terminator. A string of length 0 gives an empty
// std::string without its data pointer being used.
std::string Text(const qCTString<qChar>& s)
{
    return s.GetLength() ? std::string(s.GetData(), s.GetLength()) : std::string();
}

// One volume entity in a scene with a Bullet world and no ground.
class VolumeChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shape says radius 1 but the radius value says 0.5, and the volume is built with the
        // value. Tests that place boxes around it therefore count on a reach of 0.5 from the
        // centre.
        m_oSettings.m_oFilter = kPhysicFilterAll;
        m_oSettings.m_oShape = qCExtentUnion::MakeSphere(1.0f);
        m_oSettings.m_oRadius.m_oDefault.SetFloat(0.5f);
        m_oSettings.m_bDetection = true;
    }
    void TearDown() override
    {
        // The entity goes before the boxes because its volume's gathered contacts point at them.
        m_pEntity.reset();
        for (qIStaticBox* box : m_vpBoxes)
            m_oScene.World().DestroyStaticBox(box);
    }

    // Replaces the entity, so a volume pointer returned by an earlier call dangles afterwards. The
    // returned volume belongs to m_pEntity and must not be deleted. It is null if the entity has
    // no such component.
    qCEntityCpntCollisionVolume* Spawn(const qCVec3& at, const qCVec3& scale = {1, 1, 1})
    {
        m_pEntity = std::make_unique<qCEntity>(&m_oScene.m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> settings;
        // The entity works on the fixture's own settings object, not on a copy made for this call,
        // so m_oSettings has to outlive the entity.
        settings.Append(&m_oSettings);
        m_pEntity->Build(settings);
        // Position and scale are set before the entity enters the scene, so the volume's object is
        // first placed where the test wants it and needs no later move.
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->SetScale(scale);
        m_pEntity->EnterScene();
        auto* volume = static_cast<qCEntityCpntCollisionVolume*>(
            m_pEntity->FindCpnt(qCEntityCpntCollisionVolume::GetStaticMetaClass()));
        if (volume && !volume->IsActive())
            volume->Activate();
        return volume;
    }
    // The box has half size 0.3, carries the given group bits and accepts every group through a
    // full mask. It is remembered in m_vpBoxes so that TearDown can destroy it.
    qIStaticBox* AddBox(const qCVec3& at, u64 group, void* owner)
    {
        qSPhysicPlacement place;
        place.m_mTransform.SetTranslation(at);
        qIStaticBox* box = m_oScene.World().CreateStaticBox(qCPhysicFilter(-1, group, ~u64(0)), {0.3f, 0.3f, 0.3f}, place);
        // Tests pass the address of a plain int as owner. It serves as a key to compare, so code
        // under test must not use it as a component even though the class stored beside it says
        // collision volume. Without an owner both entries stay null.
        box->SetUserData(owner, owner ? qCEntityCpntCollisionVolume::GetStaticMetaClass() : nullptr);
        box->SetActive(true);
        m_vpBoxes.push_back(box);
        return box;
    }
    // Detection has to run first: it recomputes Bullet's contact points without advancing time,
    // and GatherContacts then reads them. The other way round the volume would show the contacts
    // of the detection before.
    void Refresh(qCEntityCpntCollisionVolume* volume)
    {
        m_oScene.World().GetDynamicsWorld()->performDiscreteCollisionDetection();
        volume->GatherContacts();
    }

    CPhysicsScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpntCollisionVolumeSettings m_oSettings;
    // Declared after the scene, the host and the settings it points to, so it is destroyed before
    // them even without the reset in TearDown.
    std::unique_ptr<qCEntity> m_pEntity;
    std::vector<qIStaticBox*> m_vpBoxes;
};

// For round shapes the radius value replaces the radius in the shape, while the heights still come
// from the shape. A box keeps its own three half sizes and ignores the radius value.
TEST_F(VolumeChecksTest, LocalBoxKeepsTheCentreAndTakesTheShapesHalfSizes)
{
    struct SCase
    {
        const char* name;
        qCExtentUnion shape;
        f32 size;
        qCVec3 half;
    };
    // The capsule has height 2 and radius 0.5, so its half size in y is 2 / 2 + 0.5 = 1.5. The
    // cone takes its capsule height 4 and gives 4 / 2 + 0.5 = 2.5; its angle and half height play
    // no part. The cylinder's 1.5 is already a half height. A size of 0 is raised to 1e-7.
    const SCase cases[] = {
        {"box", qCExtentUnion(qCVec3(1, 2, 3)), 0.5f, {1, 2, 3}},
        {"sphere of size 0", qCExtentUnion::MakeSphere(4.0f), 0.0f, {1e-7f, 1e-7f, 1e-7f}},
        {"cylinder", qCExtentUnion::MakeCylinder(9.0f, 1.5f), 0.25f, {0.25f, 1.5f, 0.25f}},
        {"capsule", qCExtentUnion::MakeCapsule(9.0f, 2.0f), 0.5f, {0.5f, 1.5f, 0.5f}},
        {"cone, built as the capsule of its capsule fields", Cone(0.3f, 1.0f, 4.0f), 0.5f, {0.5f, 2.5f, 0.5f}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oSettings.m_oShape = c.shape;
        m_oSettings.m_oRadius.m_oDefault.SetFloat(c.size);
        qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
        ASSERT_NE(volume, nullptr);
        // GetLocalBox reads the box as well as writing it: the centre ((9 + 11) / 2, (9 + 13) / 2,
        // (9 + 15) / 2) = (10, 11, 12) stays, and the old half sizes 1, 2, 3 give way to those of
        // the shape.
        qCBox3 box(qCVec3(9, 9, 9), qCVec3(11, 13, 15));
        volume->GetLocalBox(box);
        const qCVec3 centre(10, 11, 12);
        EXPECT_NEAR(box.m_v3Max.m_fX - centre.m_fX, c.half.m_fX, 1e-6f);
        EXPECT_NEAR(box.m_v3Max.m_fY - centre.m_fY, c.half.m_fY, 1e-6f);
        EXPECT_NEAR(box.m_v3Max.m_fZ - centre.m_fZ, c.half.m_fZ, 1e-6f);
        EXPECT_NEAR(centre.m_fZ - box.m_v3Min.m_fZ, c.half.m_fZ, 1e-6f);
    }
    // A shape list without a resource leaves the box alone.
    m_oSettings.m_eVolumeType = qSCollisionVolumeType::ShapeList;
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    qCBox3 box(qCVec3(1, 2, 3), qCVec3(4, 5, 6));
    volume->GetLocalBox(box);
    EXPECT_EQ(box.m_v3Min, qCVec3(1, 2, 3));
    EXPECT_EQ(box.m_v3Max, qCVec3(4, 5, 6));
}

// A flat axis used to be divided by its zero length, leaving NaN in the ghost's matrix.
TEST_F(VolumeChecksTest, AFlatAxisNeverPutsNaNIntoTheGhost)
{
    qCEntityCpntCollisionVolume* volume = Spawn({1, 2, 3}, {0, 1, 1});
    ASSERT_NE(volume->GetPhysicObject(), nullptr);
    qCMatrix4 placed;
    volume->GetPhysicObject()->GetTransform(placed);
    EXPECT_TRUE(placed.IsFinite());
    // Row 3 of the matrix holds the translation, so [3][2] is the z of the spawn position. The
    // flat x axis must not disturb it.
    EXPECT_FLOAT_EQ(placed.m_af[3][2], 3.0f);

    qCMatrix4 matrix;
    qCVec3 given(0, 0, 0);
    // With a flat axis the call returns false and reports no scale of the entity. The scale
    // argument then keeps what the caller put in, except that zero components are raised: 0
    // becomes 0.005 and 1 stays 1.
    EXPECT_FALSE(volume->ComputeGhostMatrix(matrix, given));
    EXPECT_EQ(given, qCVec3(0.005f, 0.005f, 0.005f)) << "a zero scale given becomes the smallest one";
    qCVec3 kept(1, 1, 1);
    EXPECT_FALSE(volume->ComputeGhostMatrix(matrix, kept));
    EXPECT_EQ(kept, qCVec3(1, 1, 1));

    // With no flat axis the scale is split off: the argument receives the entity's (2, 3, 4) and
    // the matrix rows are left with length 1.
    m_pEntity->SetScale({2, 3, 4});
    qCVec3 scale(1, 1, 1);
    EXPECT_TRUE(volume->ComputeGhostMatrix(matrix, scale));
    EXPECT_NEAR(scale.m_fY, 3.0f, 1e-5f);
    EXPECT_NEAR(matrix.GetRow(1).GetSquaredNorm(), 1.0f, 1e-5f);
}

TEST_F(VolumeChecksTest, ChangingTheSizeRebuildsAnEnabledGhostInPlace)
{
    // The value is declared before Spawn, so the volume already finds a radius of 0.5 at its
    // source when its ghost is first built.
    auto* globals = m_oScene.m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
    globals->DeclareValue(kRadiusValueId, qCEntityValueUnion(0.5f), "Radius"_qs, ""_qs);
    m_oSettings.m_oRadius.SetGlobalSource(kRadiusValueId);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    ASSERT_NE(volume->GetPhysicObject(), nullptr);
    // The move comes before the size change, so a rebuilt ghost put back at the spawn position
    // would show x = 0 instead of 2.
    m_pEntity->SetPosition({2, 6, 0}, "");
    const u32 objects = m_oScene.World().GetObjectCount();

    globals->SetValue(kRadiusValueId, qCEntityValueUnion(2.0f));
    // The ghost is asked for again because the rebuild replaces the object. A pointer taken before
    // SetValue must not be used after it.
    qIRigidObject* ghost = volume->GetPhysicObject();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->IsActive());
    // The bounds are relative to the volume: in world space a radius of 2 at x = 2 would end at 4,
    // but the maximum expected here is 2.
    EXPECT_NEAR(volume->GetBounds().m_v3Max.m_fX, 2.0f, 1e-4f);
    qCMatrix4 placed;
    ghost->GetTransform(placed);
    EXPECT_FLOAT_EQ(placed.m_af[3][0], 2.0f);
    EXPECT_EQ(m_oScene.World().GetObjectCount(), objects) << "the old ghost left the world";

    // Inactive, the size no longer rebuilds anything.
    volume->Deactivate();
    globals->SetValue(kRadiusValueId, qCEntityValueUnion(3.0f));
    EXPECT_EQ(volume->GetPhysicObject(), nullptr);
}

// Turned by 45 degrees about y, the volume's x and z axes are (1, 0, -1) and (1, 0, 1) divided by
// the root of 2. Doubling x alone makes their dot product (4 - 1) / 2 = 1.5, so they are no longer
// at right angles. Doubling all axes gives (4 - 4) / 2 = 0.
TEST_F(VolumeChecksTest, OrthogonalityIsLostOnlyByANonUniformScaleUnderARotation)
{
    m_oSettings.m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault.SetFloat(0.7853982f);
    m_oSettings.m_oName.SetNameString("Hull"_qs);
    m_oSettings.m_sDescription = "Front"_qs;
    struct SCase
    {
        qCVec3 scale;
        bool orthogonal;
    };
    for (const SCase& c : {SCase{{1, 1, 1}, true}, SCase{{2, 2, 2}, true}, SCase{{2, 1, 1}, false}})
    {
        qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0}, c.scale);
        qCTString<qChar> message;
        EXPECT_EQ(volume->CheckOrthogonal(&message), c.orthogonal) << c.scale.m_fX;
        // The message is optional, and the answer must not depend on whether one is asked for.
        EXPECT_EQ(volume->CheckOrthogonal(nullptr), c.orthogonal);
        if (!c.orthogonal)
        {
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // a prefix. The volume's path is its description followed by its name, and the entity,
            // which was given no name, appears as a bare slash.
            EXPECT_EQ(Text(message).rfind("The matrix is not orthogonal on the Collision Volume [\\Front\\Hull] on the "
                                          "entity [/].\nA scale on the parent/spawner",
                                          0),
                      0u)
                << Text(message);
        }
    }
    // Without a ghost there is nothing to check.
    m_pEntity->FindCpnt(qCEntityCpntCollisionVolume::GetStaticMetaClass())->Deactivate();
    auto* volume = static_cast<qCEntityCpntCollisionVolume*>(
        m_pEntity->FindCpnt(qCEntityCpntCollisionVolume::GetStaticMetaClass()));
    EXPECT_TRUE(volume->CheckOrthogonal(nullptr));
}

// Two boxes of one owner, one box of none; groups 0x1, 0x2 and 0x1.
TEST_F(VolumeChecksTest, ContactsGroupByOwnerAndFilterOncePerMatchingMask)
{
    int owner = 0;
    // Each box reaches 0.2 into the sphere: the one at x = 0.6 begins at 0.3, while the sphere
    // ends at 0.5.
    qIStaticBox* a = AddBox({0.6f, 5, 0}, 0x1, &owner);
    qIStaticBox* b = AddBox({-0.6f, 5, 0}, 0x2, &owner);
    qIStaticBox* c = AddBox({0, 5, 0.6f}, 0x1, nullptr);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    Refresh(volume);
    const qCTVector<qSGhostContact>& contacts = volume->GetContacts();
    // Bullet may give several contact points for one pair of objects, so the contacts are counted
    // here and the later expectations are built from these counts instead of from the number of
    // boxes.
    u32 owned = 0, inGroup1 = 0, inGroup2 = 0;
    for (const qSGhostContact& contact : contacts)
    {
        owned += contact.m_pOther == a || contact.m_pOther == b ? 1 : 0;
        inGroup1 += contact.m_uGroup == 0x1 ? 1 : 0;
        inGroup2 += contact.m_uGroup == 0x2 ? 1 : 0;
    }
    ASSERT_GE(owned, 2u);
    ASSERT_GT(contacts.GetCount(), owned) << "the ownerless box touches too";
    (void)c;

    // A group for an owner that touches nothing is put in beforehand. The call has to leave it
    // empty at index 0 and add the group for the real owner behind it.
    std::vector<qSGhostContactGroup> groups(1);
    int other = 0;
    groups[0].m_pOwner = &other;
    volume->GroupContactsByOwner(groups);
    ASSERT_EQ(groups.size(), 2u) << "groups already there are kept; the ownerless contacts are in none";
    EXPECT_TRUE(groups[0].m_vContacts.IsEmpty());
    EXPECT_EQ(groups[1].m_pOwner, &owner);
    EXPECT_EQ(groups[1].m_pOwnerClass, qCEntityCpntCollisionVolume::GetStaticMetaClass());
    EXPECT_EQ(groups[1].m_vContacts.GetCount(), owned);
    volume->GroupContactsByOwner(groups);
    EXPECT_EQ(groups[1].m_vContacts.GetCount(), 2 * owned) << "a second call appends to the found group";

    qCTVector<const qSGhostContact*> out;
    qCTVector<u64> masks;
    // A contact of group 0x1 matches both masks and is listed twice, one of group 0x2 matches 0x3
    // alone and is listed once. With two contacts of the first kind and one of the second the
    // result holds 2 * 2 + 1 = 5 entries.
    masks.Append(0x1);
    masks.Append(0x3);
    volume->FilterContacts(masks, out);
    EXPECT_EQ(out.GetCount(), 2 * inGroup1 + inGroup2);
    // The list still holds the previous result here, so an empty result shows that the call clears
    // it even when there is no mask to match.
    volume->FilterContacts(qCTVector<u64>(), out);
    EXPECT_TRUE(out.IsEmpty());
    volume->FilterContacts(u64(0x2), out);
    ASSERT_EQ(out.GetCount(), inGroup2);
    EXPECT_EQ(out[0]->m_pOther, b);
    volume->GetContacts(out);
    ASSERT_EQ(out.GetCount(), contacts.GetCount());
    // The list points into the volume's own contact array and holds no copies, so its entries must
    // not be used after the volume has gathered again.
    EXPECT_EQ(out[contacts.GetCount() - 1], &contacts[contacts.GetCount() - 1]);
}

// A scene without a physics world makes no ghost: placing, enabling, switching filters and the
// orthogonality check all pass over the volume.
TEST(CollisionVolumeWithoutWorld, EveryGhostOperationPassesOver)
{
    EnsureMetaStarted();
    qCGameScene scene;
    CTestEntityHost host;
    qCEntityCpntCollisionVolumeSettings settings;
    settings.m_oShape = qCExtentUnion::MakeSphere(1.0f);
    settings.m_bDetection = true;
    qCEntity entity(&scene);
    entity.SetSceneHost(&host);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    entity.Build(list);
    entity.EnterScene();
    auto* volume = static_cast<qCEntityCpntCollisionVolume*>(entity.FindCpnt(qCEntityCpntCollisionVolume::GetStaticMetaClass()));
    ASSERT_NE(volume, nullptr);
    if (!volume->IsActive())
        volume->Activate();
    // Being active and having a ghost are separate states: the volume counts as active although
    // there is no physics object behind it, so callers must test GetPhysicObject for null.
    EXPECT_TRUE(volume->IsActive());
    EXPECT_EQ(volume->GetPhysicObject(), nullptr);
    entity.SetPosition({1, 2, 3}, "");
    entity.SetScale({2, 1, 1});
    entity.SetNodeEnabled(false);
    entity.SetNodeEnabled(true);
    volume->SetBelongsToGroup(3, true);
    volume->SetCollidesWithGroup(3, true);
    volume->SetCollisionFilter(kPhysicFilterAll);
    qCTString<qChar> message;
    EXPECT_TRUE(volume->CheckOrthogonal(&message));
    EXPECT_EQ(message.GetLength(), 0u);
    volume->GatherContacts();
    std::vector<qSGhostContactGroup> groups;
    volume->GroupContactsByOwner(groups);
    EXPECT_TRUE(groups.empty());
    // The volume is switched off and the entity leaves while the scene, the host and the settings
    // still exist.
    volume->Deactivate();
    entity.LeaveScene();
}

// The mean of (0, 1, 0) and (1, 0, 0) is (0.5, 0.5, 0) with a length of about 0.71, so a caller
// that needs a unit normal has to normalise it. An empty group gives zero vectors and no division
// by its count of 0.
TEST(GhostContactGroup, AveragesAreMeansNotNormalised)
{
    qSGhostContactGroup group;
    EXPECT_EQ(group.GetAverageNormal(), qCVec3(0, 0, 0));
    EXPECT_EQ(group.GetAveragePoint(), qCVec3(0, 0, 0));
    qSGhostContact first, second;
    first.m_v3Normal = qCVec3(0, 1, 0);
    second.m_v3Normal = qCVec3(1, 0, 0);
    first.m_v3Point = qCVec3(2, 0, 4);
    second.m_v3Point = qCVec3(0, 2, 0);
    group.m_vContacts.Append(first);
    group.m_vContacts.Append(second);
    EXPECT_EQ(group.GetAverageNormal(), qCVec3(0.5f, 0.5f, 0));
    EXPECT_EQ(group.GetAveragePoint(), qCVec3(1, 1, 2));
}

TEST_F(VolumeChecksTest, FilterSwitchesTouchTheGhostOnlyWhenAMaskChanges)
{
    // Group 0x1 is bit 0 and mask 0x8 is bit 3. The preset 5 acts as a tracer: a change that
    // reaches the ghost sets its preset to -1, so a 5 still standing shows that the ghost was left
    // alone.
    m_oSettings.m_oFilter = qCPhysicFilter(5, 0x1, 0x8);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    qIRigidObject* ghost = volume->GetPhysicObject();
    ASSERT_NE(ghost, nullptr);

    volume->SetCollidesWithGroup(3, true);
    EXPECT_EQ(ghost->GetFilter().m_iPresetId, 5) << "bit 3 was set: the ghost is not told";
    volume->SetCollisionFilter(qCPhysicFilter(7, 0x1, 0x8));
    EXPECT_EQ(ghost->GetFilter().m_iPresetId, 5) << "the preset alone is no change";

    // 67 modulo 64 is 3, so bit 3 (0x8) joins the 0x1 already there and gives 0x9. The mask is a
    // separate word and stays as it was.
    volume->SetBelongsToGroup(67, true);
    EXPECT_EQ(ghost->GetFilter().m_uGroup, 0x9u) << "bits wrap at 64";
    EXPECT_EQ(ghost->GetFilter().m_uMask, 0x8u);
    EXPECT_EQ(ghost->GetFilter().m_iPresetId, -1);
    EXPECT_TRUE(ghost->IsActive());
    volume->SetCollidesWithGroup(3, false);
    EXPECT_EQ(ghost->GetFilter().m_uMask, 0u);
    volume->SetCollisionFilter(qCPhysicFilter(2, 0x30, 0x40));
    EXPECT_EQ(ghost->GetFilter().m_iPresetId, -1) << "the given preset is not kept";
    EXPECT_EQ(ghost->GetFilter().m_uGroup, 0x30u);
    EXPECT_EQ(ghost->GetFilter().m_uMask, 0x40u);

    // Without a ghost the switches do nothing.
    volume->Deactivate();
    volume->SetBelongsToGroup(1, true);
    volume->SetCollidesWithGroup(1, true);
    volume->SetCollisionFilter(kPhysicFilterAll);
    EXPECT_EQ(volume->GetPhysicObject(), nullptr);
}

TEST(CollisionVolumeType, IsAReflectedEnumerationOfTwoLabelledValues)
{
    // The meta system must be running before the enumeration's meta object is looked up.
    EnsureMetaStarted();
    auto* meta = static_cast<qCEnumMetaClass*>(qSTMetaTypeOf<qSCollisionVolumeType::EType>::Get());
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(Text(meta->GetName()), "qSCollisionVolumeType");
    EXPECT_EQ(Text(meta->GetLabel()), "Collision volume type");
    ASSERT_EQ(meta->GetValueCount(), 2u);
    const char* labels[] = {"Manual extent", "ShapeList"};
    for (u32 v = 0; v < 2; ++v)
    {
        const qCMetaEnumValue* value = meta->GetValueAt(v);
        EXPECT_EQ(value->GetValue(), v);
        EXPECT_EQ(value->GetId(), 0x108F33CEu + v);
        // Both values carry the same name, so the name cannot identify one. The value, the id and
        // the label do, and the ids are consecutive.
        EXPECT_EQ(Text(value->GetName()), "i");
        EXPECT_EQ(Text(value->GetLabel()), labels[v]);
    }
}

// A spawner's entity scaled non-uniformly under a turned volume: one error per volume built on the
// checked settings; a uniform scale gives none.
TEST(CollisionVolumeDataCheck, ReportsEachSkewedVolumeOfTheSpawnersEntity)
{
    for (const qCVec3& scale : {qCVec3(2, 1, 1), qCVec3(2, 2, 2)})
    {
        CPhysicsScene scene;
        scene.m_oScene.CreateContext<qCEntitySceneContext>();
        auto* spawner = scene.Add<qCEntitySpawnerGo>("Crate");
        // The settings are handed over to the spawner's entity settings and are not deleted here.
        // The pointer is kept to find the component built from them and to call Check.
        auto* settings = new qCEntityCpntCollisionVolumeSettings;
        settings->m_oName.SetNameString("Hull"_qs);
        settings->m_bInitiallyActive = true;
        settings->m_oLocator.m_oOffset.m_aoValues[qCEntity3dTransformPicker::RotationY].m_oDefault.SetFloat(0.5f);
        spawner->GetSettings().AddCpntSettings(settings);
        scene.Enter();
        qCEntity* entity = spawner->Spawn();
        ASSERT_NE(entity, nullptr);
        entity->SetScale(scale);
        auto* volume = static_cast<qCEntityCpntCollisionVolume*>(entity->FindCpntBySettings(settings));
        ASSERT_NE(volume, nullptr);
        if (!volume->IsActive())
            volume->Activate();
        // The orthogonality check passes when there is no ghost, so without this assertion a
        // missing ghost would look like a clean result in the uniform case.
        ASSERT_NE(volume->GetPhysicObject(), nullptr);

        qCCheckReport report;
        // The first argument selects the pass: 0 is the data pass, which reports, and 2 must leave
        // its report empty. The spawner's settings lead the check from these settings to the
        // entities built on them.
        settings->Check(0, report, &spawner->GetSettings());
        const bool skewed = scale.m_fY != scale.m_fX;
        ASSERT_EQ(report.GetCount(qSCheckSeverity::Error), skewed ? 1u : 0u) << scale.m_fX << " " << scale.m_fY;
        if (skewed)
        {
            const std::string text = Text(report.GetEntry(0)->m_sMessage);
            EXPECT_NE(text.find("\\Hull] on the entity [/Crate]."), std::string::npos) << text;
        }
        qCCheckReport saving;
        settings->Check(2, saving, &spawner->GetSettings());
        EXPECT_EQ(saving.GetEntryCount(), 0u) << "only the data pass checks";
        spawner->Despawn();
        scene.Leave();
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to the corpus folder: a level
// whose spawner holds collision volume settings written under each minor that changed the stored
// form, as text and binary seeds, and a text one whose volume type is 2.
TEST(CollisionVolumeDataCheck, DISABLED_WriteLevelSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntCollisionVolumeSettings::GetStaticMetaClass()));
    for (u16 minor : {0, 2, 4, 5, 6, 7, 10, 11, 13, 14, 15})
    {
        qCGameLevel level;
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName("Crate"_qs);
        auto* settings = new qCEntityCpntCollisionVolumeSettings;
        settings->m_oName.SetNameString("Hull"_qs);
        settings->m_oFilter = qCPhysicFilter(-1, 4, u64(1) << 50);
        settings->m_oShape = qCExtentUnion::MakeCapsule(0.5f, 2.0f);
        settings->m_eVolumeType = qSCollisionVolumeType::ShapeList;
        settings->m_oCollisionMesh.Set("Collision"_qs, "Crate.ocol"_qs);
        settings->m_fFriction = 0.1f;
        settings->m_oUserFlags.Set(33, true);
        settings->m_bDetection = true;
        spawner->GetSettings().AddCpntSettings(settings);
        level.AddGameObject(spawner);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        const std::string name = "Entity_CollisionVolume_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name + ".level.ot";
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name + ".level.ob";
        // The version is set on the class object shared by the whole process. Both files are
        // written between the two SetVersion calls, and the current version is put back before the
        // assertion, so a failed write cannot leave an old version behind.
        meta->SetVersion(1, minor);
        const bool written = WriteLevelTextFile(&level, text.c_str(), false, &identifier, &links) &&
                             WriteLevelBinaryFile(&level, binary.c_str(), false, &identifier, &links);
        meta->SetVersion(qCEntityCpntCollisionVolumeSettings::kVersionMajor,
                         qCEntityCpntCollisionVolumeSettings::kVersionMinor);
        ASSERT_TRUE(written) << minor;
        qCGameLevel back;
        // The file is read with the current version in force, so the older minors pass through the
        // conversion of their stored form.
        EXPECT_TRUE(ReadLevelTextFile(&back, text.c_str(), nullptr, nullptr)) << minor;
        // The rest of the loop body makes the file with type 2, so the list of minors has to
        // contain the current one for that file to appear.
        if (minor != qCEntityCpntCollisionVolumeSettings::kVersionMinor)
            continue;
        // The current form again with the volume type 2, which the read refuses.
        FILE* file = std::fopen(text.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        std::string content;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            content.append(buffer, n);
        std::fclose(file);
        // A value of 1 alone could belong to another property, so the search includes the start of
        // the next line, the mesh name. The line ends are CR LF, which the binary open mode keeps.
        const std::string typeLine = "u|=1\r\ns|(null)=Collision";
        const size_t at = content.find(typeLine);
        ASSERT_NE(at, std::string::npos) << content;
        // Four characters replace four characters, so nothing else in the text shifts.
        content.replace(at, 4, "u|=2");
        const std::string broken = std::string(dir) + "/LevelTextFuzz/Entity_CollisionVolume_Type2.level.ot";
        file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
        qCGameLevel refused;
        EXPECT_FALSE(ReadLevelTextFile(&refused, broken.c_str(), nullptr, nullptr));
    }
}
} // namespace

namespace
{
// Records what the volume's shape drawing hands the renderer.
struct CShapeRecorder : qCImRenderer
{
    struct SCall
    {
        std::string kind;
        f32 a = 0.0f, b = 0.0f; // radius or half size x; height, half height or half size y
        qSImDrawParams params;
    };
    void DrawSphere(const qSImSphere& s, const qSImDrawParams& p) override { m_v.push_back({"sphere", s.m_fRadius, 0, p}); }
    void DrawCylinder(const qSImCylinder& c, const qSImDrawParams& p) override
    {
        m_v.push_back({"cylinder", c.m_fRadius, c.m_fTop, p});
    }
    void DrawCapsule(f32 r, f32 h, const qSImDrawParams& p) override { m_v.push_back({"capsule", r, h, p}); }
    void DrawBoxMinMax(const qCVec3&, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& p) override
    {
        // A box arrives with its matrix as a separate argument. It is copied into the recorded
        // parameters so that the tests read the matrix of every shape kind from the same place.
        SCall call{"box", max.m_fX, max.m_fY, p};
        call.params.m_m4Transform = m;
        m_v.push_back(call);
    }
    // Overriding one DrawArrow hides the base's other overloads of that name, and the using
    // declaration after it brings them back.
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 head, const qSImDrawParams& p) override
    {
        m_v.push_back({"arrow", head, (to - from).GetNorm(), p});
    }
    using qCImRenderer::DrawArrow;
    std::vector<SCall> m_v;
};
} // namespace

// The record's matrix is the locator's and the box the local box; drawing gives every shape kind
// twice (full then quarter alpha) at the matrix's scale, and the matrix drawn carries no scale.
TEST_F(VolumeChecksTest, ShapeTransformAndDrawingFollowTheShapeAndTheScale)
{
    struct SCase
    {
        const char* name;
        qCExtentUnion shape;
        const char* kind;
        f32 a, b; // expected at scale (2, 3, 2) and size 0.5
    };
    // At scale (2, 3, 2) the radius 0.5 becomes 0.5 * 2 = 1 and lengths along y grow by 3: the
    // cylinder's half height is 1.5 * 3 = 4.5, the capsule's height 2 * 3 = 6 and the cone's 4 * 3
    // = 12. The box gives 1 * 2 and 2 * 3.
    const SCase cases[] = {
        {"box", qCExtentUnion(qCVec3(1, 2, 3)), "box", 2.0f, 6.0f},
        {"sphere", qCExtentUnion::MakeSphere(9.0f), "sphere", 1.0f, 0.0f},
        {"cylinder", qCExtentUnion::MakeCylinder(9.0f, 1.5f), "cylinder", 1.0f, 4.5f},
        {"capsule", qCExtentUnion::MakeCapsule(9.0f, 2.0f), "capsule", 1.0f, 6.0f},
        {"cone, as the capsule of its capsule fields", Cone(0.3f, 1.0f, 4.0f), "capsule", 1.0f, 12.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oSettings.m_oShape = c.shape;
        qCEntityCpntCollisionVolume* volume = Spawn({1, 5, 0}, {2, 3, 2});
        ASSERT_NE(volume, nullptr);
        qCEntityCpntCollisionVolume::qSShapeTransform record;
        // The record's box needs a start value because its centre is kept. The box for GetLocalBox
        // below starts the same, so the two can be compared.
        record.m_oBox = qCBox3(qCVec3(-1, -1, -1), qCVec3(1, 1, 1));
        ASSERT_TRUE(volume->GetShapeTransform(record));
        EXPECT_EQ(record.m_mWorld.GetTranslation(), qCVec3(1, 5, 0));
        qCBox3 local(qCVec3(-1, -1, -1), qCVec3(1, 1, 1));
        volume->GetLocalBox(local);
        EXPECT_EQ(record.m_oBox.m_v3Max, local.m_v3Max);

        CShapeRecorder recorder;
        volume->DrawShape(&recorder, qSImDrawParams::GetDefault());
        ASSERT_EQ(recorder.m_v.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            const CShapeRecorder::SCall& call = recorder.m_v[i];
            EXPECT_EQ(call.kind, c.kind);
            EXPECT_NEAR(call.a, c.a, 1e-5f);
            if (c.b != 0.0f)
            {
                EXPECT_NEAR(call.b, c.b, 1e-5f);
            }
            // The sizes already contain the scale, so a matrix still holding the 3 along y would
            // apply it twice.
            EXPECT_NEAR(call.params.m_m4Transform.GetAxisLengths().m_fY, 1.0f, 1e-5f);
            EXPECT_EQ(call.params.m_m4Transform.GetTranslation(), qCVec3(1, 5, 0));
        }
        EXPECT_EQ(recorder.m_v[1].params.m_oColor.m_fA, 0.25f);
        EXPECT_EQ(recorder.m_v[0].params.m_oColor.m_fR, recorder.m_v[1].params.m_oColor.m_fR);
    }
}

// Each recorded contact adds a small sphere and two arrows in the volume colour at half brightness.
TEST_F(VolumeChecksTest, DrawingMarksEachContactWithASphereAndTwoArrows)
{
    int owner = 0;
    AddBox({0.6f, 5, 0}, 0x1, &owner);
    qCEntityCpntCollisionVolume* volume = Spawn({0, 5, 0});
    Refresh(volume);
    const size_t contacts = volume->GetContacts().GetCount();
    ASSERT_GT(contacts, 0u);
    CShapeRecorder recorder;
    volume->DrawShape(&recorder, qSImDrawParams::GetDefault());
    // The calls come in a fixed order: 0 and 1 are the shape, then each contact adds a sphere and
    // two arrows. One contact gives 5 calls, with its marker at index 2 and its arrows at 3 and 4.
    ASSERT_EQ(recorder.m_v.size(), 2 + 3 * contacts);
    const qCColor shape = recorder.m_v[0].params.m_oColor;
    const CShapeRecorder::SCall& marker = recorder.m_v[2];
    EXPECT_EQ(marker.kind, "sphere");
    EXPECT_FLOAT_EQ(marker.a, 0.05f);
    EXPECT_FLOAT_EQ(marker.params.m_oColor.m_fG, shape.m_fG * 0.5f);
    EXPECT_EQ(recorder.m_v[3].kind, "arrow");
    EXPECT_FLOAT_EQ(recorder.m_v[3].a, 0.3f);
    EXPECT_FLOAT_EQ(recorder.m_v[4].a, 0.1f);
    volume->DrawShape(nullptr, qSImDrawParams::GetDefault()); // no renderer: nothing, no crash
}

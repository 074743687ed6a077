// Registration records of the gameplay classes: name, type id, base, version, label and editor
// category. Level data name these classes through them.
#include "entity/EntityTestSupport.h"

#include "entity/EntityCpntEntitySpawner.h"
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/Detectors.h"
#include "entity/gameplay/GpnProjectileAttack.h"
#include "entity/gameplay/Hittable.h"
#include "entity/gameplay/KeyController.h"
#include "entity/gameplay/Projectile.h"

#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks what the meta system holds for the gameplay classes against tables written out by hand.
// Two tests walk a table each, find the class by its type id, pass the record to
// ExpectRegisteredClass and then look at the editor category: the kRows test checks just the
// category names that a row gives, while the kOwnCategoryRows test also checks icon, abstractness
// and the absence of a category. A third test goes one level down, comparing the ordered
// attributes of five settings classes with their expected names, groups, labels and help, and ends
// with the addresses the attributes resolve to.
struct SRow
{
    qSExpectedClass expected;
    const char* category; // null: the one of its base
};

// The type ids are literals and not the classes' own kTypeId constants, so a constant changed by
// accident no longer matches its row. Versions are major and minor, so {1, 5} reads 1.5; raising a
// class's minor means raising it in its row too. An empty base name stands for a class with no
// base, as with qCBasicDamage.
const SRow kRows[] = {
    {{"qCEntityCpntDespawnSettings", 0x0FCC3DA1u, "qIEntityCpntSettings", {1, 0}, "Despawn"}, nullptr},
    {{"qCEntityCpntDespawn", 0x0FCC3DB3u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntPrefabSettings", 0x1129A7ADu, "qIEntityCpntSettings", {1, 2}, "Prefab"}, nullptr},
    {{"qCEntityCpntPrefab", 0x1129A7B1u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntGameCallSettings", 0x0F811B67u, "qIEntityCpntSettings", {1, 1}, "Game Call"}, "Scripting"},
    {{"qCEntityCpntGameCall", 0x0F811B69u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntSpinningWheelControllerSettings", 0x13827E7Fu, "qIEntityCpntSettings", {1, 2},
      "Spinning Wheel Controller"},
     "Common Controller"},
    {{"qCEntityCpntSpinningWheelController", 0x1382ACA3u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntSpreadPosSettings", 0x121BDCA1u, "qIEntityCpntSettings", {1, 5}, "Spread Pos"}, nullptr},
    {{"qCEntityCpntSpreadPos", 0x121BDCF9u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntEntityTimeFreezeSettings", 0x11088110u, "qIEntityCpntSettings", {1, 0}, "Entity Time Freeze"},
     nullptr},
    {{"qCEntityCpntEntityTimeFreeze", 0x11088111u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntTimeScaleSettings", 0x10821894u, "qIEntityCpntSettings", {1, 2}, "Time Scale"}, nullptr},
    {{"qCEntityCpntTimeScale", 0x10821890u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntEntityScaleModifierSettings", 0x11510D7Bu, "qIEntityCpntSettings", {1, 0}, "Entity Scale Modifier"},
     nullptr},
    {{"qCEntityCpntEntityScaleModifier", 0x11510D7Cu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntDummyLocatorSettings", 0x1510DD88u, "qCEntityCpnt3dNodeSettings", {1, 5}, "Dummy Locator"},
     nullptr},
    {{"qCEntityCpntDummyLocator", 0x1510DD89u, "qCEntityCpnt3dNode", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntTeleportSettings", 0x12392479u, "qIEntityCpntSettings", {1, 1}, "Teleport"}, "Move"},
    {{"qCEntityCpntTeleport", 0x12392477u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntity3dLocatorSettings", 0x1189C06Bu, "qISerializable", {1, 5}, "Entity 3d Locator"}, nullptr},
    {{"qCEntityCpntSimpleGODetectorSettings", 0x13CB07F5u, "qIEntityCpntSettings", {1, 2}, "Simple GO Detector"},
     nullptr},
    {{"qCEntityCpntSimpleGODetector", 0x13CB07F4u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntSimpleEntityDetectorSettings", 0x1131972Cu, "qIEntityCpntSettings", {1, 2},
      "Simple Entity Detector"},
     nullptr},
    {{"qCEntityCpntSimpleEntityDetector", 0x1131972Bu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCBasicDamage", 0x0FE53DC1u, "", {1, 0}, ""}, nullptr},
    {{"qCBasicDamageFeedback", 0x0FF9143Eu, "", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntBasicDamageSettings", 0x0FE53DBEu, "qIEntityCpntSettings", {1, 10}, "Basic Damage"}, "Attack"},
    {{"qCEntityCpntBasicDamage", 0x0FE53DBDu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntHittableSettings", 0x0FDFFBEDu, "qIEntityCpntSettings", {1, 0}, "Hittable"}, "Attack"},
    {{"qCEntityCpntHittable", 0x0FDFFBEFu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntHitPointSettings", 0x0FDFFBF3u, "qIEntityCpntSettings", {1, 6}, "Hit Point"}, "Attack"},
    {{"qCEntityCpntHitPointPersistentData", 0x0FDFFBF6u, "qCEntityCpntPersistentData", {1, 3},
      "HitPoint Persistent Data"},
     nullptr},
    {{"qCEntityCpntHitPoint", 0x0FDFFBF9u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntGameCheckDeprecatedSettingsSettings", 0x15503C50u, "qIEntityCpntSettings", {1, 0},
      "GameCheckDeprecatedSettings"},
     "Debug"},
    {{"qCEntityCpntGameCheckDeprecatedSettings", 0x15503C51u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntEntitySpawnerSettings", 0x0FF3B3ABu, "qIEntityCpntSettings", {1, 9}, "Entity Spawner"}, nullptr},
    {{"qCEntityCpntEntitySpawner", 0x0FF3B3A8u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntCheckpointSettings", 0x1418B542u, "qIEntityCpntSettings", {1, 5}, "Checkpoint"}, nullptr},
    {{"qCEntityCpntCheckpoint", 0x1418B543u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCCheckpointSceneContext", 0x1418B544u, "qIGameSceneContext", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntKeyControllerSettings", 0x0FF13986u, "qIEntityCpntSettings", {1, 2}, "Key Controller"}, nullptr},
    {{"qCEntityCpntKeyController", 0x0FF13983u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntBasicMoveSettings", 0x1342284Eu, "qIEntityCpntSettings", {1, 0}, "Basic Move"}, nullptr},
    {{"qCEntityCpntBasicMove", 0x13422850u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntBasicDynamicSettings", 0x107E298Au, "qIEntityCpntSettings", {1, 5}, "Basic Dynamic"}, nullptr},
    {{"qCEntityCpntBasicDynamic", 0x107E298Du, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntHitEjectionSettings", 0x12215DF6u, "qIEntityCpntSettings", {1, 1}, "Hit Ejection Computer"},
     "Attack"},
    {{"qCEntityCpntHitEjection", 0x12215DFAu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntProjectileAttackSettings", 0x0FEAA7D3u, "qIEntityCpntSettings", {1, 4},
      "Projectile Attack - Obsolete"},
     "Attack"},
    {{"qCEntityCpntProjectileAttack", 0x0FEAA7C7u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntProjectileSettings", 0x0FEA3B37u, "qIEntityCpntSettings", {1, 2}, "Projectile - Obsolete"},
     "Attack"},
    {{"qCEntityCpntProjectile", 0x0FEA3B3Au, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntCollisionAttackSettings", 0x10D8D07Eu, "qIEntityCpntSettings", {1, 4}, "Collision Attack"},
     "Attack"},
    {{"qCEntityCpntCollisionAttack", 0x10D8D082u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntLookAtSettings", 0x0FDBC468u, "qIEntityCpntSettings", {1, 1}, "Look At"}, "Move"},
    {{"qCEntityCpntLookAt", 0x0FDBC465u, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCSteeringAngleSettings", 0x0C3BAAB4u, "qISerializable", {1, 2}, "Steering Angle settings"}, nullptr},
    {{"qCSteeringDef", 0x0C3A8FA9u, "qISerializable", {1, 0}, "Steering settings"}, nullptr},
    {{"qCEntityCpntPathfindingProfileSettings", 0x10171CDEu, "qIEntityCpntSettings", {1, 0}, "Pathfinding Profile"},
     "Path finding"},
    {{"qCEntityCpntAttackPosComputerSettings", 0x103C338Bu, "qIEntityCpntSettings", {1, 5}, "Attack Pos Computer"},
     "Move"},
    {{"qCEntityCpntAttackPosComputer", 0x103C338Cu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntGpnProjectileAttackSettings", 0x12241FF6u, "qIEntityCpntSettings", {1, 5}, "Gpn Projectile Attack"},
     "Attack"},
    {{"qCEntityCpntGpnProjectileAttack", 0x12241FFAu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntGpnTargetAttackSettings", 0x125A3631u, "qIEntityCpntSettings", {1, 0}, "Gpn Target Attack"},
     "Attack"},
    {{"qCEntityCpntGpnTargetAttack", 0x125A362Eu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityCpntZoneAttackSettings", 0x0FE008CFu, "qIEntityCpntSettings", {1, 8}, "Gpn Zone Attack"}, "Attack"},
    {{"qCEntityCpntZoneAttack", 0x0FE008CBu, "qIEntityCpnt", {1, 0}, ""}, nullptr},
    {{"qCEntityGpnAttackSettings", 0x1222AF66u, "qISerializable", {1, 1}, "Gpn Attack"}, nullptr},
};
// The rest of the spawning, movement and modifier records, each with its own category (name and
// icon) or none of its own ("" name), and whether it is an abstract interface.
struct SOwnCategoryRow
{
    qSExpectedClass expected;
    // Must not be null, because the test reads its first character to see whether a category is
    // expected. Unlike a null in kRows, an empty name is a claim of its own: the class must carry
    // no category.
    const char* category;
    // Compared only when a category name is given. The qCEntityCpntSimpleMoveSettings row has a
    // category but an empty icon, so there the path itself must be empty.
    const char* icon;
    // True for the two interface rows, qIEntityModifier and qIEntityModifierComputer.
    bool abstract;
};

// The rows near the end repeat classes of kRows to check their category more closely, and leave
// base, version and label blank because kRows has them. For example, qCEntityCpntHitPointSettings
// has the category "Attack" in both tables, but only this one adds its icon;
// qCEntityCpntSpreadPosSettings has null in kRows, which skips the check, and an empty name here,
// which demands that there is none.
const SOwnCategoryRow kOwnCategoryRows[] = {
    {{"qCSpawnableSettings", 0x0C3A5FB0u, "qISerializable", {1, 0}, "Spawnable Settings"}, "", "", false},
    {{"qCSpawnable", 0x0C3A5FAAu, "", {1, 0}, ""}, "", "", false},
    {{"qCSpawner", 0x0C3BAA69u, "", {1, 0}, ""}, "", "", false},
    {{"qCSpawnData", 0x0C3A5FADu, "qISerializable", {1, 0}, "Spawn Data"}, "", "", false},
    {{"qCEntitySpawnData", 0x02B1AB60u, "qCSpawnData", {1, 4}, "Entity Spawn Data"}, "", "", false},
    {{"qCEntity", 0x05146457u, "qCSpawnable", {1, 0}, nullptr}, "", "", false},
    {{"qCEntitySpawnerGoState", 0x0D699021u, "qIGoState", {1, 0}, " Entity Spawner State"}, "", "", false},
    {{"qCEntitySpawnerGo", 0x0D3A4778u, "qCPosRotGo", {1, 3}, "Entity Spawner"},
     "Game Entity",
     "Editor\\Icon\\icon_entity_16.png",
     false},
    {{"qCEntitySectorGo", 0x0F77D292u, "qCPosRotGo", {1, 6}, "Entity sector"},
     "Game Entity",
     "Editor\\Icon\\icon_entity_16.png",
     false},
    {{"qCSpawnerGoEntityRetriever", 0x12BF9D1Fu, "qIEntityRetriever", {1, 0}, "SpawnerGo Entity Retriever"},
     "",
     "",
     false},
    {{"qCEntityCpntSimpleMoveSettings", 0x132635ADu, "qIEntityCpntSettings", {1, 6}, "Simple Move (WIP Tiklins)"},
     "WIP Tiklins",
     "",
     false},
    {{"qCEntityCpntSimpleMove", 0x132635AEu, "qIEntityCpnt", {1, 0}, ""}, "", "", false},
    {{"qIEntityModifier", 0x105F8AE7u, "qISerializable", {1, 0}, "Modifier"}, "", "", true},
    {{"qCEntityFloatModifier", 0x105F8AE9u, "qIEntityModifier", {1, 0}, "Float Modifier"}, "", "", false},
    {{"qCEntityVec3Modifier", 0x107B8B3Fu, "qIEntityModifier", {1, 0}, "Vec3 Modifier"}, "", "", false},
    {{"qIEntityModifierComputer", 0x11871F2Fu, "", {1, 0}, ""}, "", "", true},
    {{"qCEntityModifierFloatAddComputer", 0x11872ED0u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifierFloatMulComputer", 0x118727F7u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifierFloatMinComputer", 0x11A28E16u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifierFloatMaxComputer", 0x11A28E75u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifierVec3AddComputer", 0x118729F1u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifierSliceCountComputer", 0x11872FE1u, "qIEntityModifierComputer", {1, 0}, ""}, "", "", false},
    {{"qCEntityTempModifier", 0x105F8B01u, "", {1, 0}, ""}, "", "", false},
    {{"qCEntityModifiersHolder", 0x105F8AF6u, "", {1, 0}, ""}, "", "", false},
    // Settings of the earlier table that carry no category of their own.
    {{"qCEntityCpntSpreadPosSettings", 0x121BDCA1u, nullptr, {}, nullptr}, "", "", false},
    {{"qCEntityCpntBasicMoveSettings", 0x1342284Eu, nullptr, {}, nullptr}, "", "", false},
    {{"qCEntityCpntHitPointPersistentData", 0x0FDFFBF6u, nullptr, {}, nullptr}, "", "", false},
    {{"qCEntityCpntSpinningWheelControllerSettings", 0x13827E7Fu, nullptr, {}, nullptr},
     "Common Controller",
     "Editor\\Icon\\16-character.png",
     false},
    {{"qCEntityCpntAttackPosComputerSettings", 0x103C338Bu, nullptr, {}, nullptr},
     "Move",
     "Editor\\Icon\\anim-16.png",
     false},
    {{"qCEntityCpntHitPointSettings", 0x0FDFFBF3u, nullptr, {}, nullptr},
     "Attack",
     "Editor\\Icon\\gooey-impact.png",
     false},
    {{"qCEntityCpntGameCheckDeprecatedSettingsSettings", 0x15503C50u, nullptr, {}, nullptr},
     "Debug",
     "Editor\\Icon\\icon_test_go_24.png",
     false},
};
} // namespace

TEST(GameplayRegistrationTest, SpawningMovementAndModifierRecordsWithTheirOwnCategory)
{
    // The lookups by id below depend on the meta system having been started, so this comes first
    // in each of the tests.
    EnsureMetaStarted();
    for (const SOwnCategoryRow& row : kOwnCategoryRows)
    {
        // Names the row in the output, since a failure inside ExpectRegisteredClass or further
        // down would not say which one it belongs to.
        SCOPED_TRACE(row.expected.m_pName);
        const qIMetaClass* meta = FindMetaClassById(row.expected.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.expected);
        // A class that was not found is skipped so that the calls below do not go through null;
        // the remaining rows are still checked.
        if (!meta)
            continue;
        EXPECT_EQ(meta->IsAbstract(), row.abstract);
        // The category is kept as user data on the class under MetaUserData_Category. The result
        // is null when none is found, which is what the rows with an empty name expect.
        const qCMetaClassCategory* own = meta->FindUserDataValue<qCMetaClassCategory>(MetaUserData_Category);
        if (!*row.category)
        {
            // On failure the message shows the name of the category that was found against
            // expectation.
            EXPECT_EQ(own, nullptr) << (own ? own->GetName().CStr() : "");
            continue;
        }
        // ASSERT and not EXPECT, since the next two lines read through the pointer. It ends the
        // whole test, so rows after a failing one go unchecked.
        ASSERT_NE(own, nullptr);
        EXPECT_STREQ(own->GetName().CStr(), row.category);
        EXPECT_STREQ(own->GetIconPath().CStr(), row.icon);
    }
}

TEST(GameplayRegistrationTest, EveryClassRegistersItsRecord)
{
    EnsureMetaStarted();
    for (const SRow& row : kRows)
    {
        SCOPED_TRACE(row.expected.m_pName);
        const qIMetaClass* meta = FindMetaClassById(row.expected.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.expected);
        if (!meta)
            continue;
        // Null asks for no category check at all: the "Despawn" row stops here, whereas the
        // "Teleport" row goes on and must find "Move".
        if (!row.category)
            continue;
        // FindCategory is asked here, not the user data directly as in the test above, and the
        // icon is not compared because SRow has no field for it.
        const qCMetaClassCategory* category = FindCategory(meta);
        ASSERT_NE(category, nullptr);
        EXPECT_STREQ(category->GetName().CStr(), row.category);
    }
}

// The editor's view of the settings: members in editor order, each with its section (group),
// label and help text.
TEST(GameplayRegistrationTest, EditorMembersCarryTheirSectionsLabelsAndHelp)
{
    EnsureMetaStarted();
    // A row may stop after the group: label and help then keep their empty defaults. The two
    // defaults act differently below, since an empty label skips the comparison, while an empty
    // help text is compared and must match.
    struct SMember
    {
        const char* m_pName;
        const char* m_pGroup;
        const char* m_pLabel = "";
        const char* m_pHelp = "";
    };
    // The two detectors share these three help texts and differ in their labels, "GO" against
    // "entity".
    const char* const allHelp = "Component to be activated when all the linked entities enter the detector.";
    const char* const exitHelp = "Component to be activated when one of the linked entities exits the detector.";
    const char* const enterHelp = "Component to be activated when one of the linked entities enters the detector.";
    // The order within each member list matters, because the loop below pairs attribute i with
    // entry i.
    const struct
    {
        // The first two entries give their ids as numbers: 0x0FEA3B37 is
        // qCEntityCpntProjectileSettings and 0x12241FF6 is
        // qCEntityCpntGpnProjectileAttackSettings, both as in kRows. The others use kTypeId.
        u32 m_uTypeId;
        std::vector<SMember> m_vMembers;
    } classes[] = {
        {0x0FEA3B37u,
         {{"m_oActivateOnHitCpnt", "Cpnt Link"},
          {"m_oActivateOnHitGroundCpnt", "Cpnt Link"},
          {"m_oDamageSettingsCpnt", "Projectile"},
          {"m_fMaxLifeTime", "Projectile"},
          {"m_fGravity", "Projectile"},
          {"m_fDamping", "Projectile"},
          {"m_fStuckInGroundDuration", "Projectile"},
          {"m_oChekColliderFilter", "Collider"},
          {"m_oGroundColliderFilter", "Collider"},
          {"m_oCollisionForwardOffset", "Offset"},
          {"m_oCollisionBackwardOffset", "Offset"}}},
        {0x12241FF6u,
         {{"m_bActivateGpnDetection", "[TITLE]Attack"},
          {"m_oGpnFilter", "[TITLE]Attack"},
          {"m_oAttackWidth", "[TITLE]Attack"},
          {"m_bIgnoreGpnRadius", "[TITLE]Attack"},
          {"m_oDamageSettingsCpnt", "[TITLE]Attack"},
          {"m_oActivateOnHitCpnt", "[TITLE]Attack"},
          {"m_oGpnCollisionFilter", "Collide"},
          {"m_oPhysicCollisionFilter", "Collide"},
          {"m_oCollisionDamageSettingsCpnt", "Collide"},
          {"m_oActivateOnGpnCollisionCpnt", "Collide"},
          {"m_oActivateOnPhysicCollisionCpnt", "Collide"}}},
        {qCEntityCpntHittableSettings::kTypeId, {{"m_oActivateOnHit", "[TITLE]Hittable"}}},
        {qCEntityCpntSimpleGODetectorSettings::kTypeId,
         {{"m_oActivateOnAllEnterCpnt", "", "On all GO enter, activate component :", allHelp},
          {"m_oActivateOnOneExitCpnt", "", "On one GO exit, activate component :", exitHelp},
          {"m_oActivateOnOneEnterCpnt", "", "On one GO enter, activate component :", enterHelp}}},
        {qCEntityCpntSimpleEntityDetectorSettings::kTypeId,
         {{"m_oActivateOnAllEnterCpnt", "", "On all entity enter, activate component :", allHelp},
          {"m_oActivateOnOneExitCpnt", "", "On one entity exit, activate component :", exitHelp},
          {"m_oActivateOnOneEnterCpnt", "", "On one entity enter, activate component :", enterHelp}}},
    };
    // Takes the length from the string and not from a terminator. With a std::string on one side,
    // EXPECT_EQ compares characters and not two pointers.
    const auto text = [](const qCTString<qChar>& s) { return std::string(s.CStr(), s.GetLength()); };
    for (const auto& c : classes)
    {
        // Attributes are read through qCMetaClass, while the lookup returns the qIMetaClass
        // interface. An id that is not found and a class of another kind both end up as null and
        // stop at the next line.
        const auto* meta = dynamic_cast<const qCMetaClass*>(FindMetaClassById(c.m_uTypeId, false));
        // Prints the id in hex, as there is no class to take a name from.
        ASSERT_NE(meta, nullptr) << std::hex << c.m_uTypeId;
        SCOPED_TRACE(meta->GetName().CStr());
        const auto attributes = meta->GetAttributes();
        // Has to stop the test on a mismatch: the loop counts by the attributes but also indexes
        // m_vMembers, so a class with one attribute more would read past the end of the expected
        // list.
        ASSERT_EQ(attributes.GetCount(), c.m_vMembers.size());
        for (u32 i = 0; i < attributes.GetCount(); ++i)
        {
            const SMember& expected = c.m_vMembers[i];
            EXPECT_EQ(text(attributes[i]->GetName()), expected.m_pName);
            // The "[TITLE]" prefix in some rows is part of the stored group text, so it is
            // compared as it stands.
            EXPECT_EQ(text(attributes[i]->GetGroup()), expected.m_pGroup) << expected.m_pName;
            // Without a label of its own a member shows one made from its name.
            if (*expected.m_pLabel)
            {
                EXPECT_EQ(text(attributes[i]->GetLabel()), expected.m_pLabel) << expected.m_pName;
            }
            // The help text comes out of GetSubGroup. This runs for members without help as well,
            // so an unexpected text on, say, m_fGravity fails.
            EXPECT_EQ(text(attributes[i]->GetSubGroup()), expected.m_pHelp) << expected.m_pName;
        }
    }

    // A typed picker is reached as the picker it derives from, in the object the editor holds.
    qCEntityCpntProjectileSettings projectile;
    const auto* projectileMeta = static_cast<const qCMetaClass*>(projectile.GetMetaClass());
    // Index 10 is the eleventh and last entry of the projectile list above,
    // m_oCollisionBackwardOffset. The count check has already shown that eleven attributes exist.
    // Adding or moving a member means changing this index along with the table.
    const qIMetaAttribute* backward = projectileMeta->GetAttributes()[10];
    // The cast matters: a base subobject need not begin at the same address as the object that
    // derives from it. The attribute's address is therefore compared with that of the
    // qCEntityCpntValuePicker part, which is what code that knows just the base picker has to be
    // given.
    EXPECT_EQ(backward->GetMemberAddress(&projectile),
              static_cast<qCEntityCpntValuePicker*>(&projectile.m_oCollisionBackwardOffset));
    // The reported type has to agree with that address: the base picker's class and not that of
    // the typed picker.
    EXPECT_EQ(backward->GetValueType(), qCEntityCpntValuePicker::s_pMetaClass);
    qCEntityCpntGpnProjectileAttackSettings attack;
    // Index 2 is m_oAttackWidth, third in the list for 0x12241FF6.
    const auto* width = static_cast<const qCMetaClass*>(attack.GetMetaClass())->GetAttributes()[2];
    EXPECT_EQ(width->GetMemberAddress(&attack), static_cast<qCEntityCpntValuePicker*>(&attack.m_oAttackWidth));
}

// Classes of other subsystems whose reflection is registered beside the navigation and movement
// code: name, type id, reflected base, display name, class version and whether the meta class
// copies them; the ease curves' defaults; and the records' assignment.
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Compares the reflection registry with a table of expected facts and then checks the starting
// bytes of two ease curves. Classes are looked up by name or type id and handled through their
// meta class and untyped pointers, so no header of the classes themselves is needed. Each row is
// checked on its own, and some cells can switch a check off. Both tests need the meta system
// started first.
struct SRow
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase; // null: no reflected base
    const char* m_pLabel; // null: set elsewhere, not checked; empty: the class has no publish callback
    // The major number alone decides whether the version is checked; when it is -1 the minor
    // number is not looked at.
    i32 m_iMajor, m_iMinor; // -1: not checked
    // With 1 a clone has to give an object, with 0 it has to give null.
    i32 m_iCopyable; // -1: not checked
};

// An instance is created only for rows whose last cell is 0 or 1, so a -1 there also keeps the
// class from being constructed.
const SRow kRows[] = {
    {"qCEntityCpntCollisionEntityRaycastSettings", 0x10EB6B98u, "qIEntityCpntSettings", "Collision Entity Move Raycast", 1, 3, 0},
    {"qCEntityCpntCollisionEntityRaycast", 0x10EB6C9Bu, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntCollisionRaycastSettings", 0x129E6951u, "qIEntityCpntSettings", "Collision Raycast", 1, 1, 0},
    {"qCEntityCpntCollisionRaycast", 0x129E6954u, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntPhysicSkeletonBoneSettings", 0x14279BC4u, "qISerializable", "Bone settings", -1, -1, 1},
    {"qCEntityCpntPhysicSkeletonConstraintSettings", 0x14279C28u, "qISerializable", "Constraint settings", -1, -1, 1},
    {"qCEntityCpntPhysicSkeletonSettings", 0x14279B60u, "qIEntityCpntSettings", "Physic skeleton", 1, 15, 0},
    {"qCEntityCpntPhysicSkeleton", 0x13F402EDu, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntDetectionVolumeSettings", 0x14A77754u, "qIEntityCpntSettings", "Detection Volume", 1, 15, 0},
    {"qCEntityCpntDetectionVolume", 0x14A7775Bu, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntDetectionVolumeForceFieldSettings", 0x14A86959u, "qIEntityCpntSettings", "Detection Volume Force Field", 1, 0, 0},
    {"qCEntityCpntDetectionVolumeForceField", 0x14A86A22u, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntTeleportSettings", 0x12392479u, "qIEntityCpntSettings", "Teleport", 1, 1, 0},
    {"qCEntityCpntTeleport", 0x12392477u, "qIEntityCpnt", "", -1, -1, 0},
    {"qCEntityCpntFollowCameraSettings", 0x1327C400u, "qIEntityCpntSettings", "Follow Camera", 1, 1, 0},
    {"qCEntityCpntFollowCamera", 0x1327C401u, "qIEntityCpnt", "", -1, -1, -1},
    {"qCEntityCpntHitEjectionSettings", 0x12215DF6u, "qIEntityCpntSettings", "Hit Ejection Computer", 1, 1, 0},
    {"qCEntityCpntHitEjection", 0x12215DFAu, "qIEntityCpnt", "", -1, -1, 0},
    {"qCEntityCpntKeyControllerSettings", 0x0FF13986u, "qIEntityCpntSettings", nullptr, -1, -1, -1},
    {"qCEntityCpntKeyController", 0x0FF13983u, "qIEntityCpnt", nullptr, -1, -1, -1},
    {"qCEntityCpntSimpleMoveSettings", 0x132635ADu, "qIEntityCpntSettings", nullptr, -1, -1, -1},
    {"qCLine3d", 0x002442C7u, nullptr, "Line 3D", -1, -1, 1},
    {"qCFloatEaseCurve", 0x138C402Eu, nullptr, "Float ease curve", -1, -1, 1},
    {"qCVec2EaseCurve", 0x138C402Fu, nullptr, "Vec2 ease curve", -1, -1, 1},
    {"qC2dElementAnim", 0x0FB735BBu, "qISerializable", nullptr, -1, -1, -1},
    {"qCColorRamp", 0x020D83B2u, nullptr, nullptr, -1, -1, -1},
    {"qCUICircularGauge", 0x0CEA0095u, "qCUIWindow", nullptr, -1, -1, -1},
    {"qCBasicFModEventGo", 0x00002260u, "qCPosRotGo", nullptr, -1, -1, -1},
};
} // namespace

TEST(NeighbourRegistrations, EveryClassIsRegisteredOnceWithItsFacts)
{
    EnsureMetaStarted();
    for (const SRow& row : kRows)
    {
        SCOPED_TRACE(row.m_pName);
        const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName(row.m_pName, false));
        // Ends the whole test, so the rows after a missing class are not checked.
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId);
        // Both lookups have to reach the same meta object. This would fail if another class had
        // taken the type id.
        EXPECT_EQ(FindMetaClassById(row.m_uTypeId, false), meta);
        const qIMetaClass* base = meta->GetBaseClass();
        if (row.m_pBase)
        {
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(base->GetName() == qCTStringRef<qChar>(row.m_pBase));
        }
        else
        {
            // "No base" is accepted in two forms: a null pointer, or a base whose type id is 0.
            // The message dereferences the base only on failure, and then it cannot be null.
            EXPECT_TRUE(base == nullptr || base->GetTypeId() == 0u) << base->GetName().CStr();
        }
        if (row.m_pLabel)
        {
            EXPECT_TRUE(meta->GetLabel() == qCTStringRef<qChar>(row.m_pLabel)) << meta->GetLabel().CStr();
        }
        if (row.m_iMajor >= 0)
        {
            EXPECT_EQ(meta->GetClassVersion().m_u16Major, u32(row.m_iMajor));
            EXPECT_EQ(meta->GetClassVersion().m_u16Minor, u32(row.m_iMinor));
        }
        if (row.m_iCopyable >= 0)
        {
            // Creation, cloning and deletion all go through the meta class, the only thing here
            // that knows the real type.
            void* made = meta->CreateInstance();
            ASSERT_NE(made, nullptr);
            void* copy = meta->CloneInstance(made);
            // An expectation and not an assertion, so the deletions below still run after a
            // mismatch.
            EXPECT_EQ(copy != nullptr, row.m_iCopyable == 1);
            meta->DeleteInstance(copy);
            meta->DeleteInstance(made);
        }
    }
}

TEST(NeighbourRegistrations, EaseCurvesStartAtThirty)
{
    EnsureMetaStarted();
    // The two ids are those of qCFloatEaseCurve and qCVec2EaseCurve in the table above.
    const auto* floatMeta = static_cast<const qCMetaClass*>(FindMetaClassById(0x138C402Eu));
    const auto* vec2Meta = static_cast<const qCMetaClass*>(FindMetaClassById(0x138C402Fu));
    ASSERT_NE(floatMeta, nullptr);
    ASSERT_NE(vec2Meta, nullptr);
    // The instance is read as 32-bit words, so the test fixes the memory layout too: the float
    // curve has to begin with 30, 0, 0.
    auto* f = static_cast<u32*>(floatMeta->CreateInstance());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f[0], 30u);
    EXPECT_EQ(f[1], 0u);
    EXPECT_EQ(f[2], 0u);
    floatMeta->DeleteInstance(f);
    auto* v = static_cast<u32*>(vec2Meta->CreateInstance());
    ASSERT_NE(v, nullptr);
    // The same three words twice in a row; the comparison covers these 24 bytes and nothing after
    // them.
    const u32 expected[6] = {30, 0, 0, 30, 0, 0};
    EXPECT_EQ(std::memcmp(v, expected, sizeof(expected)), 0);
    vec2Meta->DeleteInstance(v);
}

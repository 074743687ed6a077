// The ragdoll and spring-bone settings in level files: older layouts read back, and the level
// loaders' fuzz seeds of them.
#include "physics/PhysicSkeleton.h"
#include "physics/PhysicSkeletonAnim.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
void FillRagdoll(qCEntityCpntPhysicSkeletonSettings& s)
{
    s.m_oGraphicObject.m_oMainId.SetNameString("Body"_qs);
    s.m_vBones.Resize(2);
    // The joint below refers to a bone by its index, so both bones have to exist: bone 0 is the
    // root and bone 1 the joint's child.
    s.m_vBones[0].m_bHasCollider = s.m_vBones[0].m_bIsRoot = true;
    s.m_vBones[1].m_bHasCollider = true;
    s.m_vBones[1].m_fMass = 1.0f;
    s.m_vJoints.Resize(1);
    s.m_vJoints[0].m_uChildBone = 1;
    s.m_vJoints[0].m_fSwingSpan1 = 25.0f;
    s.m_vJoints[0].m_fSoftnessDivisor = 100.0f;
}

void FillSpringBones(qCEntityCpntPhysicSkeletonAnimSettings& s)
{
    auto* hip = new qCBonePhysicVolumeSettings();
    hip->m_sBoneName = "Bone01"_qs;
    auto* tail = new qCBonePhysicVolumeSettings();
    tail->m_sBoneName = "Bone02"_qs;
    tail->m_bKinematic = false;
    // Volumes are referred to by name, and that name is the bone's name with "Volume " in front.
    // Renaming a bone here means changing the parent and both constraint ends too.
    tail->m_sParentVolume = "Volume Bone01"_qs;
    s.m_vpVolumes.Append(hip);
    s.m_vpVolumes.Append(tail);
    auto* joint = new qCBonePhysicConstraintSettings();
    joint->m_sVolumeA = "Volume Bone01"_qs;
    joint->m_sVolumeB = "Volume Bone02"_qs;
    joint->m_fStiffness = 30.0f;
    s.m_vpConstraints.Append(joint);
}

// Registers meta at minor while it lives.
class COlderVersion
{
public:
    // Only the minor number is replaced; the major one is kept. The metaclass is shared by the
    // whole process, so whatever is saved during this object's lifetime records the lowered
    // version.
    COlderVersion(const qIMetaClass* meta, u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta))), m_oSaved(m_pMeta->GetVersion())
    {
        m_pMeta->SetVersion(m_oSaved.m_u16Major, minor);
    }
    // Putting the saved version back keeps later tests in the same process from writing the old
    // layout.
    ~COlderVersion() { m_pMeta->SetVersion(m_oSaved.m_u16Major, m_oSaved.m_u16Minor); }
    // A copy would restore the version a second time, possibly in the middle of another object's
    // lifetime.
    COlderVersion(const COlderVersion&) = delete;
    COlderVersion& operator=(const COlderVersion&) = delete;

private:
    // Must stay declared ahead of m_oSaved: members are initialised in declaration order, and
    // m_oSaved reads the version through this pointer.
    qCMetaClass* m_pMeta;
    qSClassVersion m_oSaved;
};
} // namespace

// Spring-bone settings of 1.0 carry no curves: they read back with the constant curves.
TEST(RagdollSettingsLevels, SpringBonesOfTheFirstLayoutKeepTheirCurves)
{
    EnsureMetaStarted();
    qCEntityCpntPhysicSkeletonAnimSettings written;
    FillSpringBones(written);
    // Zeroed so that a curve that was stored after all would read back as 0 and not as the default
    // 1.
    written.m_aoCurves[2].ResetToZero();
    std::string text;
    {
        // The inner scope ends before loading, so the text is written as 1.0 but read with the
        // current version registered.
        const COlderVersion older(qCEntityCpntPhysicSkeletonAnimSettings::GetStaticMetaClass(), 0);
        text = SaveToText(written);
    }
    // Confirms that the lowered version really reached the text, without which the rest would not
    // exercise the old layout.
    ASSERT_NE(text.find("qCEntityCpntPhysicSkeletonAnimSettings[355307734](1.0)"), std::string::npos) << text;
    qCEntityCpntPhysicSkeletonAnimSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    ASSERT_EQ(read.m_vpVolumes.GetCount(), 2u);
    EXPECT_EQ(read.m_vpVolumes[1]->m_sParentVolume, qCTString<qChar>("Volume Bone01"));
    EXPECT_FALSE(read.m_vpVolumes[1]->m_bKinematic);
    ASSERT_EQ(read.m_vpConstraints.GetCount(), 1u);
    EXPECT_FLOAT_EQ(read.m_vpConstraints[0]->m_fStiffness, 30.0f);
    ASSERT_GT(read.m_aoCurves[2].GetPointCount(), 0u);
    EXPECT_FLOAT_EQ(read.m_aoCurves[2].GetControlPoint(0).m_v2Position.m_fY, 1.0f) << "not stored: the default";
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Entity_Physics_Ragdoll (the ragdoll at 1.15 with bone and joint records, the spring
// bones at 1.1) and Entity_Physics_SpringBones_1_0.
TEST(RagdollSettingsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Also stops here before a null pointer could be turned into a std::string below.
    ASSERT_NE(dir, nullptr);
    // Minor 1 writes the seed with curves, minor 0 the one without; the ragdoll settings are the
    // same in both.
    for (u16 minor : {u16(1), u16(0)})
    {
        qCGameLevel level;
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName("Ragdoll"_qs);
        auto* ragdoll = static_cast<qCEntityCpntPhysicSkeletonSettings*>(
            spawner->GetSettings().CreateCpntSettings(qCEntityCpntPhysicSkeletonSettings::GetStaticMetaClass()));
        ASSERT_NE(ragdoll, nullptr);
        FillRagdoll(*ragdoll);
        auto* springs = static_cast<qCEntityCpntPhysicSkeletonAnimSettings*>(
            spawner->GetSettings().CreateCpntSettings(qCEntityCpntPhysicSkeletonAnimSettings::GetStaticMetaClass()));
        ASSERT_NE(springs, nullptr);
        FillSpringBones(*springs);
        level.AddGameObject(spawner);
        const std::string name = minor == 1 ? "Entity_Physics_Ragdoll" : "Entity_Physics_SpringBones_1_0";
        // Declared inside the loop body so that it covers both writes and is undone before the
        // next round registers its own minor.
        const COlderVersion older(qCEntityCpntPhysicSkeletonAnimSettings::GetStaticMetaClass(), minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // The joined path is a temporary that lives until the call returns, so its c_str() stays
        // valid for the write.
        ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
}

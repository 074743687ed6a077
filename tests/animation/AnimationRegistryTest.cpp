// Every class of the entity animation components, animatics and animatic meshes is found by name
// with its type id, version, base and label, as level data and tools name them.
#include "game_framework/CineBloc.h"
#include "game_framework/EventTrack.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// One expected registration. The id and minor version are compared for each row, the base and
// label where they are not null.
struct SClassRow
{
    const char* name;
    u32 typeId;
    u16 minor; // major 1
    // Null leaves the base class unchecked, as for qCBasicAnimaticMesh.
    const char* base;
    const char* label; // null: not checked
};

// The test walks these rows and not the registry, so a class without a row goes unnoticed. The
// order of the rows has no meaning.
const SClassRow kClasses[] = {
    {"qIEntityCpntAnimNode", 0x0FA98F67u, 0, "qIEntityCpnt", nullptr},
    {"qIEntityCpntAnimNodeSettings", 0x0FA98F69u, 2, "qIEntityCpntSettings", "Anim Node"},
    {"qIEntityCpntAnimaticNode", 0x0FC1AD43u, 0, "qIEntityCpntAnimNode", nullptr},
    {"qIEntityCpntAnimaticNodeSettings", 0x0FC1AD3Fu, 2, "qIEntityCpntAnimNodeSettings", "Animatic node"},
    {"qCEntityCpntAnimatic", 0x0FA99C12u, 0, "qIEntityCpntAnimaticNode", nullptr},
    {"qCEntityCpntAnimaticSettings", 0x0FA99C15u, 13, "qIEntityCpntAnimaticNodeSettings", "Animatic"},
    {"qCAnimaticCpntAnimAlternateSettings", 0x1523543Bu, 0, "qISerializable", "Animation alternate"},
    {"qCEntityCpntQuadDirAnimatic", 0x0FAD84C7u, 0, "qIEntityCpntAnimaticNode", nullptr},
    {"qCEntityCpntQuadDirAnimaticSettings", 0x0FAD84CAu, 6, "qIEntityCpntAnimaticNodeSettings", "Quad dir animatic"},
    {"qCEntityCpntQuadDirTwoSpeedAnimatic", 0x0FB0A4EFu, 0, "qIEntityCpntAnimaticNode", nullptr},
    {"qCEntityCpntQuadDirTwoSpeedAnimaticSettings", 0x0FB0A4ECu, 3, "qIEntityCpntAnimaticNodeSettings",
     "Quad dir two speed animatic"},
    {"qCEntityCpntAnimPlayer", 0x0FA9ACB7u, 0, "qIEntityCpntAnimNode", nullptr},
    {"qCEntityCpntAnimPlayerSettings", 0x0FA9ACB9u, 0, "qIEntityCpntAnimNodeSettings", "Animatic player"},
    {"qCEntityCpntAnimLayerNode", 0x0FA9B8FDu, 0, "qIEntityCpntAnimNode", nullptr},
    {"qCEntityCpntAnimLayerNodeSettings", 0x0FA9B8FFu, 8, "qIEntityCpntAnimNodeSettings", "Anim layer node"},
    {"qCEntityCpntAnimatedBoneController", 0x138129B0u, 0, "qIEntityCpnt", nullptr},
    {"qCEntityCpntAnimatedBoneControllerSettings", 0x138129B2u, 0, "qIEntityCpntSettings", "Animated Bone Controller"},
    {"qCEntityCpntAnimatedBoneValue", 0x14DFC76Cu, 0, "qIEntityCpnt", nullptr},
    {"qCEntityCpntAnimatedBoneValueSettings", 0x14DFC708u, 0, "qIEntityCpntSettings", "Animated Bone Value Reader"},
    {"qCEntityCpntAnimClip", 0x0C8D9A5Au, 0, "qIEntityCpnt", nullptr},
    {"qCEntityCpntAnimClipSettings", 0x0FCED4B9u, 7, "qIEntityCpntSettings", "Anim clip"},
    {"qCAnimatic", 0x0681AF8Au, 5, "qISerializable", "Animatic"},
    {"qCAlternateAnimatic", 0x0681AF8Bu, 0, "qCAnimatic", "Animatic"},
    {"qCAnimaticsGroup", 0x0681AF8Cu, 2, "qISerializable", "Animatic group"},
    {"qCExternalAnimaticsGroup", 0x0D27CA53u, 0, "qCAnimaticsGroup", "External Animatic group"},
    {"qCAnimaticsGroupProbabilities", 0x07883D1Au, 0, "qISerializable", nullptr},
    {"qCAnimaticsSet", 0x0681AF8Du, 0, "qISerializable", "Animatic set"},
    {"qCAnimaticsPlayer", 0x072509CAu, 0, "qISerializable", nullptr},
    {"qCBasicAnimaticMeshSettings", 0x0C5E37FEu, 3, "qISerializable", "Basic Animatic Mesh Settings"},
    {"qCBasicAnimaticMesh", 0x0C5E3801u, 0, nullptr, nullptr},
    {"qCAnimaticGeometryGoCpt", 0x000023E8u, 1, "qCGoCptGeometry", "Animatic geometry component"},
    {"qIFloatRampCineBloc", 0x0726AD78u, 1, "qIDurationCineBloc", "Float ramp"},
    {"qCBasicFloatRampCineBloc", 0x0DCE129Du, 0, "qIFloatRampCineBloc", "Basic Float ramp"},
    {"qCEventTrack", 0x06819E71u, 0, "qISerializable", "Event track"},
    {"qCEventTrackKeyString", 0x0681AB4Du, 0, "qIEventTrackKey", "String key"},
    {"qIEventTrackKey", 0x06819E60u, 0, "qISerializable", "Event track key"},
};

TEST(AnimationRegistry, EveryClassIsFoundByNameWithItsIdVersionBaseAndLabel)
{
    // Each test starts the reflection itself, so that it can also run alone.
    EnsureMetaStarted();
    for (const SClassRow& row : kClasses)
    {
        // Puts the class name into the messages of the checks below, which would otherwise show
        // bare numbers.
        SCOPED_TRACE(row.name);
        const qIMetaClass* meta = FindMetaClassByName(row.name, false);
        // A class that is not found ends the test at once and leaves the later rows unchecked. A
        // wrong id, minor version or label is reported and the loop goes on.
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), row.typeId);
        // The lookup by id must lead back to the same object. If two classes were registered under
        // one id, the lookup could return just one of them, and the row of the other would fail
        // here.
        EXPECT_EQ(FindMetaClassById(row.typeId, false), meta);
        const qSClassVersion version = meta->GetClassVersion();
        // The major version is 1 for all rows, so the table carries the minor alone: 13 for
        // qCEntityCpntAnimaticSettings stands for version 1.13.
        EXPECT_EQ(version.m_u16Major, 1u);
        EXPECT_EQ(version.m_u16Minor, row.minor);
        if (row.base)
        {
            // The immediate base is compared, not an ancestor further up: qCEntityCpntAnimatic
            // must give qIEntityCpntAnimaticNode, although that class has qIEntityCpntAnimNode as
            // its own base. The assertion guards the name read on the next line.
            ASSERT_NE(meta->GetBaseClass(), nullptr);
            EXPECT_STREQ(meta->GetBaseClass()->GetName().CStr(), row.base);
        }
        if (row.label)
        {
            EXPECT_STREQ(meta->GetLabel().CStr(), row.label);
        }
    }
    // The bone components' shared code is no class of the registry.
    EXPECT_EQ(FindMetaClassByName("qIEntityCpntAnimatedBone", false), nullptr);
}

// 0x0726B24A belongs to the float-noise method bloc: stored blocs of that class must never be
// taken for an (abstract) float ramp.
TEST(AnimationRegistry, TheFloatRampBaseDoesNotTakeTheNoiseBlocsId)
{
    EnsureMetaStarted();
    const qIMetaClass* noiseId = FindMetaClassById(0x0726B24Au, false);
    // The noise bloc need not be registered for this test to pass, but if a class is found under
    // the id, it has to be that one.
    if (noiseId)
    {
        EXPECT_STREQ(noiseId->GetName().CStr(), "qCFloatNoiseMethodCineBloc");
    }
    const qIMetaClass* ramp = FindMetaClassByName("qIFloatRampCineBloc", false);
    ASSERT_NE(ramp, nullptr);
    // With nothing registered under the id, noiseId is null and this holds because ramp was
    // asserted to be non-null. The ramp's own id, 0x0726AD78, is checked by its row in the table.
    EXPECT_NE(ramp, noiseId);
}

TEST(AnimationRegistry, TheAnimaticsCollectionsAndThePlayersSettingAreRegistered)
{
    EnsureMetaStarted();
    const qIMetaClass* set = FindMetaClassByName("qCAnimaticsSet", false);
    ASSERT_NE(set, nullptr);
    // Members are looked up by id, with the member's name in the failure message. This lookup is
    // asserted because the label is read from its result; the member lookups further down read
    // nothing from theirs, so a failure there lets the test go on.
    const qIMetaMember* groups = set->FindMemberById(0x07258D7Eu, false);
    ASSERT_NE(groups, nullptr) << "m_vpInternalGroups";
    EXPECT_STREQ(groups->GetLabel().CStr(), "Internal groups");
    const qIMetaClass* group = FindMetaClassByName("qCAnimaticsGroup", false);
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->FindMemberById(0x072519A7u, false), nullptr) << "m_vpAlternates";
    const qIMetaClass* animatic = FindMetaClassByName("qCAnimatic", false);
    ASSERT_NE(animatic, nullptr);
    EXPECT_NE(animatic->FindMemberById(0x06DCC784u, false), nullptr) << "m_oCinematic";
    const qIMetaClass* player = FindMetaClassByName("qCAnimaticsPlayer", false);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->FindMemberById(0x0725761Au, false), nullptr) << "m_oAnimaticSet";
    // The value comes back through a pointer, so its presence is asserted before it is read.
    const u32* mode = player->FindUserDataValue<u32>(MetaUserData_SyncMode);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(*mode, 2u);
    // The vector types are registered under their full spelling, including the asterisk of the
    // element type, so a change of spelling would break the lookup by name.
    for (const char* name : {"qCTVector<qCAlternateAnimatic*>", "qCTVector<qCAnimaticsGroup*>"})
        EXPECT_NE(FindMetaClassByName(name, false), nullptr) << name;
}
} // namespace

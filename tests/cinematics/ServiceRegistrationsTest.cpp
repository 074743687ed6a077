// Registrations of classes other subsystems own that the sequencer's services rely on: each is
// found by type id, is a kind of its base, and can or cannot be made through its meta class.
#include "animation/Animatics.h"
#include "animation/EntityAnimPlayer.h"
#include "effects/scheduled/ScheduledVfx.h"
#include "entity/gameplay/SteeringAngle.h"
#include "maths/Coordinates.h"
#include "meta/Access.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "meta/SerializationAccess.h"
#include "navigation/pathfinding/RVOResult.h"

#include <string>
#include <vector>

namespace
{
// One expected registration. m_bConcrete drives two separate checks, the abstract flag and the
// ability to construct, so a row cannot describe a class where those two differ in any way but as
// opposites.
struct SRow
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase; // "" for none
    bool m_bConcrete;
};

// Ids and base names are spelled out here rather than read from the classes, so a changed id or a
// new parent fails the test. The qC prefix does not imply a concrete class: qCFuncDraw3dAccess is
// expected to be abstract.
const SRow kRows[] = {
    {"qCCylindrical", 0x1CBAE3u, "", true},
    {"qITextSerializationAccess", 0x1C5257u, "", false},
    {"qIBinarySerializationAccess", 0x1C5258u, "", false},
    {"qITrackEditionAccess", 0x6BC0A2Eu, "qIAccess", false},
    {"qI3dPaintAccess", 0x10723296u, "qIAccess", false},
    {"qIDraw3dAccess", 0x2054EDu, "qIAccess", false},
    {"qCFuncDraw3dAccess", 0x2054EEu, "qIDraw3dAccess", false},
    {"qCRVOSettings", 0xCB3DB5Cu, "qISerializable", true},
    {"qCEntityCpntAnimPlayerSettings", 0xFA9ACB9u, "qIEntityCpntAnimNodeSettings", true},
    {"qCEntityCpntAnimPlayer", 0xFA9ACB7u, "qIEntityCpntAnimNode", true},
};

const qIMetaClass* Meta(u32 typeId)
{
    return FindMetaClassById(typeId, false);
}
} // namespace

TEST(ServiceRegistrationsTest, EveryRowByTypeIdKindAndCreation)
{
    EnsureMetaStarted();
    for (const SRow& row : kRows)
    {
        SCOPED_TRACE(row.m_pName);
        const qIMetaClass* meta = Meta(row.m_uTypeId);
        // A failed expectation in this helper does not leave the loop, so the null test below is
        // what keeps a class that was not found from being dereferenced, while the remaining rows
        // still run.
        ExpectRegisteredClass(meta, {row.m_pName, row.m_uTypeId, row.m_pBase});
        if (!meta)
            continue;
        // CanConstruct is reached through qCMetaClass, so the interface pointer is cast down. The
        // cast is unchecked and relies on the registered object really being a qCMetaClass.
        const auto* metaClass = static_cast<const qCMetaClass*>(meta);
        EXPECT_EQ(meta->IsAbstract(), !row.m_bConcrete);
        EXPECT_EQ(metaClass->CanConstruct(), row.m_bConcrete);
        // An empty base string begins with its terminating zero, so rows without a base skip the
        // kind check instead of looking up a class with no name.
        if (*row.m_pBase)
        {
            EXPECT_TRUE(meta->IsKindOf(FindMetaClassByName(row.m_pBase)));
        }
    }
    // The table tests direct bases; these lines test that kinship carries further.
    // qCFuncDraw3dAccess names qIDraw3dAccess as its base, which in turn names qIAccess. The text
    // serialization access has no base in the table, so despite its name it must not count as a
    // kind of either.
    const qIMetaClass* access = Meta(0x1C5253u);
    EXPECT_TRUE(Meta(0x2054EEu)->IsKindOf(Meta(0x2054EDu)));
    EXPECT_TRUE(Meta(0x2054EEu)->IsKindOf(access));
    EXPECT_FALSE(Meta(0x1C5257u)->IsKindOf(access));
    EXPECT_FALSE(Meta(0x1C5257u)->IsKindOf(Meta(0x2054EDu)));
    // The three transform interfaces carry their display names.
    EXPECT_EQ(std::string(Meta(0x1C5254u)->GetLabel().CStr()), "Rotate");
    EXPECT_EQ(std::string(Meta(0x1C5255u)->GetLabel().CStr()), "Scale");
    EXPECT_EQ(std::string(Meta(0x1C5256u)->GetLabel().CStr()), "Move");
}

TEST(ServiceRegistrationsTest, CylindricalValuesMadeAndCopiedThroughTheirMetaClass)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(Meta(0x1CBAE3u));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(std::string(meta->GetLabel().CStr()), "Cylindrical");
    // Construct builds the value in memory the caller supplies, so the buffer needs the class's
    // own alignment as well as its size.
    alignas(qCCylindrical) unsigned char made[sizeof(qCCylindrical)];
    // The fill makes the zeros below meaningful: four 0xCD bytes read as a float give about
    // -4.3e8, so a member the constructor left alone could not pass for 0.
    std::fill(std::begin(made), std::end(made), 0xCD);
    ASSERT_TRUE(meta->Construct(made));
    const auto* value = reinterpret_cast<const qCCylindrical*>(made);
    EXPECT_EQ(value->m_fLongitude, 0.0f);
    EXPECT_EQ(value->m_fHeight, 0.0f);
    EXPECT_EQ(value->m_fRadius, 0.0f);
    // Three different values, so that a copy which swaps or repeats members would show.
    const qCCylindrical source(1.0f, 2.0f, 3.0f);
    alignas(qCCylindrical) unsigned char copied[sizeof(qCCylindrical)];
    ASSERT_TRUE(meta->CopyConstruct(copied, &source));
    const auto* copy = reinterpret_cast<const qCCylindrical*>(copied);
    EXPECT_EQ(copy->m_fLongitude, 1.0f);
    EXPECT_EQ(copy->m_fHeight, 2.0f);
    EXPECT_EQ(copy->m_fRadius, 3.0f);
}

TEST(ServiceRegistrationsTest, ScheduledEffectAndSteeringMembers)
{
    EnsureMetaStarted();
    const auto* vfx = static_cast<const qCMetaClass*>(Meta(0x52992Bu));
    ASSERT_NE(vfx, nullptr);
    EXPECT_EQ(std::string(vfx->GetLabel().CStr()), "Scheduled VFX Settings");
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(vfx->GetClassVersion(), (qSClassVersion{1, 2}));
    struct SMember
    {
        const char* m_pName;
        u32 m_uId;
        const char* m_pLabel; // null: none given
    } const kMembers[] = {{"m_oSetting", 0x7AEF777u, "VFX"},
                          {"m_oCine", 0x7AEF778u, "Scheduling"},
                          {"m_bLoop", 0x7AEF779u, "Loop"},
                          {"m_fRandBetweenLoop", 0xF975DAAu, nullptr}};
    // Names are gathered in the order the class lists its attributes, so the comparison below also
    // pins that order; the lookup by id is tested separately.
    std::vector<std::string> names;
    for (const qIMetaAttribute* attribute : vfx->GetAttributes())
        names.emplace_back(attribute->GetName().CStr());
    // This has to stop the test on a mismatch, because the loop indexes names up to 3.
    ASSERT_EQ(names.size(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(names[i], kMembers[i].m_pName);
        const qIMetaAttribute* attribute = vfx->FindAttributeById(kMembers[i].m_uId, false);
        ASSERT_NE(attribute, nullptr) << kMembers[i].m_pName;
        // Without a display name of its own the registry composes one from the name.
        if (kMembers[i].m_pLabel)
        {
            EXPECT_EQ(std::string(attribute->GetLabel().CStr()), kMembers[i].m_pLabel);
        }
    }
    const auto* steering = static_cast<const qCMetaClass*>(Meta(0xC3A8FA9u));
    ASSERT_NE(steering, nullptr);
    EXPECT_EQ(std::string(steering->GetLabel().CStr()), "Steering settings");
    const qIMetaAttribute* fullCircle = steering->FindAttributeById(0xE41CF04u, false);
    ASSERT_NE(fullCircle, nullptr);
    EXPECT_EQ(std::string(fullCircle->GetLabel().CStr()), "Full circle");
}

TEST(ServiceRegistrationsTest, TypeKeysAppendTheirIdAndFindTheirClass)
{
    EnsureMetaStarted();
    struct SKeyRow
    {
        const char* m_pName;
        u32 m_uTypeId;
        u8 (*m_pfnAppend)(qSMetaTypeKey&);
    } const kKeyRows[] = {
        {"qCAnimatic", 0x681AF8Au, &qCAnimatic::_AppendTypeKey},
        {"qITextSerializationAccess", 0x1C5257u, &qITextSerializationAccess::_AppendTypeKey},
        {"qIBinarySerializationAccess", 0x1C5258u, &qIBinarySerializationAccess::_AppendTypeKey},
    };
    for (const SKeyRow& row : kKeyRows)
    {
        SCOPED_TRACE(row.m_pName);
        qSMetaTypeKey key;
        // The returned value is the index of the id just written: 0 in an empty key, and 1 below,
        // where a pointer id already occupies the first place.
        EXPECT_EQ(row.m_pfnAppend(key), 0u);
        EXPECT_EQ(key.m_uCount, 1u);
        EXPECT_EQ(key.m_aIds[0], row.m_uTypeId);
        const qIMetaClass* meta = FindMetaClassByKey(key);
        ASSERT_NE(meta, nullptr);
        // Compares addresses: looking up by key and by id must lead to the same meta class object,
        // not merely to one of the same name.
        EXPECT_EQ(meta, Meta(row.m_uTypeId));
        EXPECT_EQ(std::string(meta->GetName().CStr()), row.m_pName);
        // Behind another id (a pointer's, a collection's) the step returns where it wrote.
        qSMetaTypeKey inner;
        inner.Append(MetaTypeId_PointerType);
        EXPECT_EQ(row.m_pfnAppend(inner), 1u);
        EXPECT_EQ(inner.m_uCount, 2u);
        EXPECT_EQ(inner.m_aIds[1], row.m_uTypeId);
        // Both keys end in the same class id, yet the leading pointer id must keep them apart, or
        // a pointer to the class would be taken for the class itself.
        EXPECT_FALSE(inner == key);
    }
}

// Registration records of the spawning classes and of the classes of other subsystems that the
// entity core registers: type id, name, base, version, label, abstract flag.
#include "EntityTestSupport.h"

#include "entity/SequencerCpntElement.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace
{
// Pairs the record that ExpectRegisteredClass compares with the abstract flag, which the test
// checks itself.
struct SRow
{
    qSExpectedClass expected;
    bool abstract;
};

// Versions are written major first. The {1, 4} of the entity spawn data matches the newest layout
// that SpawnDataReadsOlderVersions loads.
const SRow kRows[] = {
    {{"qCSpawnableSettings", 0x0C3A5FB0u, "qISerializable", {1, 0}, "Spawnable Settings"}, false},
    {{"qCSpawnable", 0x0C3A5FAAu, "", {1, 0}, ""}, false},
    {{"qCSpawner", 0x0C3BAA69u, "", {1, 0}, ""}, false},
    {{"qCSpawnData", 0x0C3A5FADu, "qISerializable", {1, 0}, "Spawn Data"}, false},
    {{"qCEntitySpawnData", 0x02B1AB60u, "qCSpawnData", {1, 4}, "Entity Spawn Data"}, false},
    {{"qCEntity", 0x05146457u, "qCSpawnable", {1, 0}, ""}, false},
    {{"qCAnimaticsSet", 0x0681AF8Du, "qISerializable", {1, 0}, "Animatic set"}, false},
    {{"qCAnimaticsPlayer", 0x072509CAu, "qISerializable", {1, 0}, ""}, false},
    {{"qCLosSceneContext", 0x0FB6E56Au, "qIGameSceneContext", {1, 0}, "Line of sight scene context"}, false},
    {{"qIEntityCpntShadowControllerSettings", 0x14BDE00Du, "qIEntityCpntSettings", {1, 0}, "Shadow Controller"}, true},
    {{"qIEntityCpntShadowController", 0x14BDE00Eu, "qIEntityCpnt", {1, 0}, ""}, true},
    {{"qCPerformanceCascadeInfo", 0x14EFAB90u, "qISerializable", {1, 0}, "Cascade Info"}, false},
    {{"qCEntityCpntCascadedShadowControllerSettings", 0x14BDED0Eu, "qIEntityCpntShadowControllerSettings", {1, 0},
      "Cascaded shadow controller"},
     false},
    {{"qCEntityCpntCascadedShadowController", 0x14BDED0Fu, "qIEntityCpntShadowController", {1, 0}, ""}, false},
    {{"qCActivateEntityCpntTrackSequencer", 0x0FC5942Du, "qCSequencerCpntElement", {1, 0}, "Activate entity cpnt"},
     false},
};
} // namespace

TEST(OtherClassesRegistrationTest, RecordsMatchTheTable)
{
    for (const SRow& row : kRows)
    {
        const qIMetaClass* meta = FindMetaClassById(row.expected.m_uTypeId, false);
        // A class that is not found is passed on as null and then skipped, so one missing row does
        // not stop the check of the rest.
        ExpectRegisteredClass(meta, row.expected);
        if (!meta)
            continue;
        EXPECT_EQ(meta->IsAbstract(), row.abstract) << row.expected.m_pName;
        const auto* metaClass = static_cast<const qCMetaClass*>(meta);
        if (row.abstract)
        {
            // An abstract class must offer neither creation nor copying through its meta object.
            // Concrete rows are not asked here.
            EXPECT_FALSE(metaClass->CanConstruct()) << row.expected.m_pName;
            EXPECT_FALSE(metaClass->CanCopy()) << row.expected.m_pName;
        }
    }
    // The shadow classes are editor "Graphic" components.
    for (u32 typeId : {0x14BDE00Du, 0x14EFAB90u, 0x14BDED0Eu})
        EXPECT_EQ(std::string(GetCategory(FindMetaClassById(typeId)).GetName().CStr()), "Graphic");
    // The cascaded controller is a component class through the abstract controller.
    EXPECT_TRUE(FindMetaClassById(0x14BDED0Fu)->IsKindOf(FindMetaClassById(qIEntityCpnt::kTypeId)));
}

// Built through its meta class the track element picks nothing; a copy picks what the original picks.
TEST(OtherClassesRegistrationTest, TrackSequencerConstructsAndCopiesItsPicker)
{
    // The id is that of the table's last row. The downcast gives access to CreateInstance and
    // CopyConstruct.
    const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassById(0x0FC5942Du));
    std::unique_ptr<qCActivateEntityCpntTrackSequencer> made(
        static_cast<qCActivateEntityCpntTrackSequencer*>(meta->CreateInstance()));
    ASSERT_NE(made, nullptr);
    // An effective id of 0 means that no component is picked.
    EXPECT_EQ(made->m_oPicker.GetEffectiveId(), 0u);

    CJournalCpntSettings door("Door"), lamp("Lamp");
    qCTVector<qIEntityCpntSettings*> list;
    // Lamp goes in first so that Door ends up at index 1. A picker that simply took the first
    // component would fail the checks below.
    list.Append(&lamp);
    list.Append(&door);
    qCEntity entity;
    entity.Build(list);
    ASSERT_EQ(entity.GetCpnts().GetCount(), 2u);
    // The entity already has two components, so null comes from the empty picker and not from an
    // empty entity.
    EXPECT_EQ(made->GetTargetCpnt(&entity), nullptr);

    // Set before the copy is made, because the copy must take over this choice.
    made->m_oPicker.m_oMainId.Assign("Door"_qs, 0);
    // CopyConstruct builds into memory supplied by the caller, which therefore needs the size and
    // alignment of the class.
    alignas(qCActivateEntityCpntTrackSequencer) unsigned char storage[sizeof(qCActivateEntityCpntTrackSequencer)];
    ASSERT_TRUE(meta->CopyConstruct(storage, made.get()));
    // The bytes were declared as an unsigned char array, so launder is needed to get a valid
    // pointer to the object now living there.
    auto* copy = std::launder(reinterpret_cast<qCActivateEntityCpntTrackSequencer*>(storage));
    EXPECT_EQ(copy->GetTargetCpnt(&entity), entity.GetCpnts()[1]);
    EXPECT_EQ(made->GetTargetCpnt(&entity), entity.GetCpnts()[1]);
    // Nothing else ends the copy's lifetime, as the storage is a plain array. The original is
    // deleted by its unique_ptr.
    copy->~qCActivateEntityCpntTrackSequencer();
    // The base element targets nothing.
    EXPECT_EQ(made->qCSequencerCpntElement::GetTargetCpnt(&entity), nullptr);
}

// After the start hooks' create and fill phases, every class that the reflection core registers
// itself is there exactly once, with its name and base.
#include "meta/MetaTestSupport.h"

#include "meta/RootClasses.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <string>

namespace
{
// Holds the live registry against tables of type ids, names and base ids typed out by hand.
// CheckClass scans the registry's class vector for one row, checks it and hands back its position;
// the first test feeds it both tables and uses the positions to check the registration order. The
// remaining tests ask which classes are abstract, how collection instances are keyed, whether keys
// and names are unique, what the fill step stored, and which old records the collection base
// accepts. The lookups and static class pointers need the meta system started, so the fixture does
// that before the first test.
struct SExpectedClass
{
    // Has to belong to exactly one registered class, so an id shared by several template instances
    // cannot have a row here.
    u32 id;
    // Compared letter by letter with the registered name, and also used as the key for the lookup
    // by name.
    const char* name;
    u32 baseId; // 0: a root class
};

// In the order their creation callbacks are queued.
constexpr SExpectedClass kFirstClasses[] = {
    {2, "void", 0},      {1, "qCNullClass", 0}, {16, "qDouble", 0}, {15, "qFloat", 0},  {4, "qInt8", 0},
    {3, "qUInt8", 0},    {6, "qInt16", 0},      {5, "qUInt16", 0},  {8, "qInt", 0},     {7, "qUInt", 0},
    {23, "qInt64", 0},   {22, "qUInt64", 0},    {9, "qBool", 0},    {10, "qChar", 0},   {21, "qCharW", 0},
    {11, "qSz", 0},      {12, "qSzW", 0},       {13, "qPtr", 0},
};

// The root classes and the classes the reflection module queues itself.
constexpr SExpectedClass kOtherClasses[] = {
    {0x001DA16Cu, "qISerializable", 0},
    {0x001C5253u, "qIAccess", 0},
    {0x0000EC22u, "qICollectionAccess", 0x001C5253u},
    {0x01F23762u, "qIMapStorage", 0x001DA16Cu},
    {0x0000DF08u, "qIValuesDisplayAccess", 0x001C5253u},
    {0x002F48B4u, "qIDuplicateAccess", 0x001C5253u},
    {0x002F4FAFu, "qIDeleteAccess", 0x001C5253u},
    {0x0D02D3D6u, "qIMemberNotificationAccess", 0x001C5253u},
    {0x0066AADCu, "qICollection", 0x001DA16Cu},
    {0x0000DB1Du, "qIStringFormatAccess", 0x001C5253u},
    {0x0000235Du, "qIResourceAccess", 0x001C5253u},
    {0x001C5257u, "qITextSerializationAccess", 0},
    {0x001C5258u, "qIBinarySerializationAccess", 0},
    {0x001C5259u, "qITreeSerializationAccess", 0},
    {0x0000DF67u, "qIConfirmDestroyAccess", 0x001C5253u},
    {0x0FBB6831u, "qISaveRestoreAccess", 0x001C5253u},
    {0x002837C2u, "qIUniqueNameAccess", 0x001C5253u},
    {0x000006DAu, "qIEnumSuperType", 0},
    {0x010CCA86u, "qICollectionBase", 0},
    {0x010CCA2Bu, "qCVariant", 0},
    {0x010CCA26u, "qCColor", 0},
    {0x10B2D4D5u, "qCUnitConvert", 0},
    {0x010CCA2Au, "qCUniqueId", 0},
    {0x10417880u, "qCHashId", 0},
    {0x010CCA8Au, "qCTString<qCharA>", 0},
    {0x010CCA8Bu, "qCTString<qCharW>", 0},
    {17, "qCTypedPtr", 0},
    {2000u, "qSLogLevel::EType", 0x000006DAu},
};

// Abstract interfaces are never instantiated; the member-notification access is a kind class.
constexpr u32 kAbstractIds[] = {0x0000EC22u, 0x0000DF08u, 0x002F48B4u, 0x002F4FAFu, 0x0D02D3D6u,
                                0x0000DB1Du, 0x0000235Du, 0x001C5257u, 0x001C5258u, 0x001C5259u,
                                0x0000DF67u, 0x0FBB6831u, 0x002837C2u, 0x000006DAu};

class RegistryCompletenessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Writes the position of the match to index. A failed ASSERT leaves only this function, so the
// caller carries on with the 0 it preset; for a missing class after the first row, the order check
// then fails as well.
void CheckClass(const SExpectedClass& expected, u32& index)
{
    u32 found = 0;
    const qCTVector<qIMetaClass*>& classes = MetaRegistry().m_vClasses;
    // The scan goes on after a hit, so a class registered twice gives found = 2 instead of passing
    // on its first entry.
    for (u32 i = 0; i < classes.GetCount(); ++i)
        if (classes[i]->GetTypeId() == expected.id)
        {
            ++found;
            index = i;
        }
    // Stops before classes[index] is read: without a match index still holds the caller's value,
    // which is out of range in an empty registry.
    ASSERT_EQ(found, 1u) << expected.name;
    const qIMetaClass* meta = classes[index];
    EXPECT_EQ(ToStdString(meta->GetName()), expected.name);
    EXPECT_TRUE(meta->IsFinalized()) << expected.name;
    const qIMetaClass* base = meta->GetBaseClass();
    if (expected.baseId == 0)
    {
        // A root must have a null base pointer. Having qCNullClass (id 1) as base would fail here.
        EXPECT_EQ(base, nullptr) << expected.name;
    }
    else
    {
        ASSERT_NE(base, nullptr) << expected.name;
        EXPECT_EQ(base->GetTypeId(), expected.baseId) << expected.name;
    }
    // Found again through the lookups files and level data use.
    EXPECT_EQ(FindMetaClassById(expected.id), meta);
    // Pointers are compared, not ids, so each lookup must lead to the very object found by the
    // scan. A different class answering to the same name would show here.
    EXPECT_EQ(FindMetaClassByName(expected.name), meta);
    EXPECT_EQ(FindMetaClassByKey(meta->MakeTypeKey()), meta);
}
} // namespace

TEST_F(RegistryCompletenessTest, CoreClassesAreRegisteredOnceWithNamesAndBases)
{
    u32 previous = 0;
    bool first = true;
    for (const SExpectedClass& expected : kFirstClasses)
    {
        u32 index = 0;
        CheckClass(expected, index);
        // The first row has no predecessor. With previous still 0, a first class sitting at index
        // 0 would fail the strict comparison, as 0 is not greater than 0.
        if (!first)
        {
            // Only the relative order counts: positions 0, 1, 4 pass just as 0, 1, 2 do, but 0, 4,
            // 1 fails at the third row.
            EXPECT_GT(index, previous) << expected.name << " is out of the queue order";
        }
        previous = index;
        first = false;
    }
    // Position of the last row of kFirstClasses, which is the highest of them when the order
    // checks above hold.
    const u32 lastNative = previous;
    for (const SExpectedClass& expected : kOtherClasses)
    {
        u32 index = 0;
        CheckClass(expected, index);
        // These classes may stand in any order among themselves; each is compared with the last
        // native class and not with its neighbour.
        EXPECT_GT(index, lastNative) << expected.name << " came before the native classes";
    }
}

TEST_F(RegistryCompletenessTest, InterfacesAreAbstract)
{
    for (u32 id : kAbstractIds)
    {
        const qIMetaClass* meta = FindMetaClassById(id);
        // Ends the whole test at the first unknown id, because the lines below dereference the
        // pointer.
        ASSERT_NE(meta, nullptr) << id;
        EXPECT_TRUE(meta->IsAbstract()) << meta->GetName().CStr();
        // An abstract class answers a creation request with null, so callers have to check the
        // result.
        EXPECT_EQ(meta->CreateInstance(), nullptr) << meta->GetName().CStr();
    }
    const qIMetaClass* notification = FindMetaClassById(0x0D02D3D6u);
    // dynamic_cast also gives null for a null pointer. The check means something because this id
    // is in kAbstractIds, so the loop above has already proved that the class exists.
    EXPECT_EQ(dynamic_cast<const qCMetaClass*>(notification), nullptr);
    // qIAccess is the base of many of the interfaces listed, yet is not abstract itself:
    // abstractness is set per class and not taken from the base.
    EXPECT_FALSE(qIAccess::s_pMetaClass->IsAbstract());
}

// Instances of the collection templates are found by key, named after their element once the
// names hook has run, and hang under the Collection base (a vector under its buffer).
TEST_F(RegistryCompletenessTest, CollectionInstancesAreFoundByKey)
{
    // A key starts with the template's id and ends with the element's: 15 is the id of qFloat in
    // kFirstClasses. The vector's key has one more part between the two.
    qSMetaTypeKey bufferKey;
    bufferKey.Push(0x010CCA87u, false);
    bufferKey.Push(15u, false);
    qSMetaTypeKey vectorKey;
    vectorKey.Push(0x010CCA8Cu, false);
    vectorKey.Push(0x00002108u, false);
    vectorKey.Push(15u, false);
    const qIMetaClass* buffer = FindMetaClassByKey(bufferKey);
    const qIMetaClass* vector = FindMetaClassByKey(vectorKey);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(ToStdString(buffer->GetName()), "qCTBuffer<qFloat>");
    EXPECT_EQ(ToStdString(vector->GetName()), "qCTVector<qFloat>");
    ASSERT_NE(buffer->GetBaseClass(), nullptr);
    EXPECT_EQ(buffer->GetBaseClass()->GetTypeId(), 0x010CCA86u);
    // Together with the check above this fixes the whole chain: vector, then buffer, then
    // qICollectionBase (0x010CCA86).
    EXPECT_EQ(vector->GetBaseClass(), buffer);
}

// Template instances share their template's id; their keys tell them apart.
TEST_F(RegistryCompletenessTest, NoTwoClassesShareAKeyOrAName)
{
    const qCTVector<qIMetaClass*>& classes = MetaRegistry().m_vClasses;
    // Starting j at i + 1 compares each pair once and no class with itself. The cost grows with
    // the square of the registry: 2000 classes make 1,999,000 pairs.
    for (u32 i = 0; i < classes.GetCount(); ++i)
        for (u32 j = i + 1; j < classes.GetCount(); ++j)
        {
            EXPECT_FALSE(classes[i]->MakeTypeKey() == classes[j]->MakeTypeKey())
                << classes[i]->GetName().CStr() << " and " << classes[j]->GetName().CStr();
            // Unnamed classes are left out, since two empty names would count as equal. Their keys
            // must still differ.
            if (!classes[i]->GetName().IsEmpty())
            {
                EXPECT_FALSE(classes[i]->GetName() == classes[j]->GetName()) << classes[i]->GetName().CStr();
            }
        }
}

TEST_F(RegistryCompletenessTest, RegisteredClassesCarryWhatTheirFillGave)
{
    const qIMetaClass* serializable = qISerializable::s_pMetaClass;
    // The label and layout are read only once the class is known to be ready.
    ASSERT_TRUE(IsMetaClassReady(serializable));
    EXPECT_EQ(ToStdString(serializable->GetLabel()), "Serializable");
    EXPECT_EQ(serializable->GetLayout().m_uSize, sizeof(qISerializable));
    EXPECT_FALSE(serializable->IsAbstract());
    // The stored collection base is a class of its own, made like any serialisable.
    const qIMetaClass* collection = qICollection::s_pMetaClass;
    ASSERT_TRUE(IsMetaClassReady(collection));
    EXPECT_EQ(ToStdString(collection->GetLabel()), "Collection");
    EXPECT_EQ(collection->GetLayout().m_uSize, sizeof(qICollection));
    EXPECT_FALSE(collection->IsAbstract());
    // Every root has its default aspect once the create phase has run.
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (!meta->GetBaseClass() && meta->IsFinalized())
        {
            EXPECT_NE(meta->GetDefaultAspect(), nullptr) << meta->GetName().CStr();
        }
}

// Old files recorded the collection base as "qISerializable" 1.0.
TEST_F(RegistryCompletenessTest, CollectionBaseTakesOldSerializableRecords)
{
    struct SCase
    {
        const char* fileName;
        u32 major, minor;
        bool taken;
    };
    // Only the first row is taken. The others each miss on one point: the minor version, the major
    // version, a name one letter short (which a prefix comparison would let through), a foreign
    // name, and the class's present name.
    const SCase cases[] = {
        {"qISerializable", 1, 0, true},  {"qISerializable", 1, 1, false}, {"qISerializable", 2, 0, false},
        {"qISerializabl", 1, 0, false},  {"qIObject", 1, 0, false},       {"qICollection", 1, 0, false},
    };
    qICollection collection;
    for (const SCase& c : cases)
    {
        // Starts at 3 and not 0, so that adding one (giving 4) can be told from setting the count
        // to 1. It is declared per case because the record keeps a pointer to it.
        u32 skip = 3;
        qSClassInfoUpgrade record;
        record.m_sFileName.Assign(qCTStringRef<qChar>(c.fileName));
        record.m_sExpectedName.Assign("qICollection"_qs);
        record.m_uFileMajor = c.major;
        record.m_uFileMinor = c.minor;
        record.m_pSkipCount = &skip;
        EXPECT_EQ(collection.UpgradeClassInfo(record), c.taken) << c.fileName << " " << c.major << "." << c.minor;
        // A taken record has its file name rewritten to the present class name; a refused one
        // keeps both its name and its skip count.
        EXPECT_EQ(ToStdString(record.m_sFileName), c.taken ? "qICollection" : c.fileName);
        EXPECT_EQ(skip, c.taken ? 4u : 3u);
    }
}

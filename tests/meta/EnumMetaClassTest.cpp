/*
 * Checks how enumeration meta classes read and write values, keep their value lists, and are found
 * by id or key. Two tests work on qCEnumMetaClass objects on the stack, so their layouts and
 * values stay apart from the registered classes. The others go through the registry that the
 * fixture starts, and the creation test publishes two more classes there which it does not take
 * out again. Ids used here must therefore stay unique in the test program.
 */
#include "meta/MetaTestSupport.h"

#include "meta/EnumInstances.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class EnumMetaClassTest : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so lookups such as id 2000 come after the
    // start.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Reads and writes choose the width: 1 and 2 bytes, anything else 4 bytes; bytes beyond the width
// are never touched.
TEST_F(EnumMetaClassTest, ValuesAreReadAndWrittenAtTheWidth)
{
    struct SCase
    {
        u64 width;
        u32 bytes;
        u32 written; // what reads back after writing 0x12345678
    };
    // Widths 3 and 0 take the 4-byte fallback. Narrow widths keep the low bytes: 0x12345678 at
    // width 2 reads back as 0x5678.
    const SCase cases[] = {{1, 1, 0x78u}, {2, 2, 0x5678u}, {4, 4, 0x12345678u}, {3, 4, 0x12345678u}, {0, 4, 0x12345678u}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.width);
        qCEnumMetaClass meta(0x7E5E0001u);
        meta.SetLayout(99, c.width); // the alignment argument sets both
        EXPECT_EQ(meta.GetLayout().m_uSize, c.width);
        EXPECT_EQ(meta.GetLayout().m_uAlignment, c.width);

        // Eight bytes leave room for a guard byte right behind the widest value, at index 4.
        u8 stored[8];
        std::memset(stored, 0xAB, sizeof(stored));
        // The result is one less than the number of bytes written: 0 for width 1, 1 for width 2, 3
        // for the 4-byte cases.
        EXPECT_EQ(meta.WriteValue(stored, 0x12345678u), u64(c.bytes - 1));
        EXPECT_EQ(meta.ReadValue(stored), c.written);
        EXPECT_EQ(stored[c.bytes], 0xAB);

        u8 copy[8];
        // The filler differs from that of stored, so copying one byte too many would show up as
        // 0xAB.
        std::memset(copy, 0xCD, sizeof(copy));
        ASSERT_TRUE(meta.CopyConstruct(copy, stored));
        EXPECT_EQ(meta.ReadValue(copy), c.written);
        EXPECT_EQ(copy[c.bytes], 0xCD);
        EXPECT_TRUE(meta.Equals(copy, stored));

        // Construct zeroes the value in place, again just at the width, which is why copy now
        // differs from stored.
        ASSERT_TRUE(meta.Construct(copy));
        EXPECT_EQ(meta.ReadValue(copy), 0u);
        EXPECT_EQ(copy[c.bytes], 0xCD);
        EXPECT_FALSE(meta.Equals(copy, stored));
    }
    // Two bytes hold 0x1234 exactly; the upper half of a wider stored value is ignored.
    qCEnumMetaClass narrow(0x7E5E0002u);
    narrow.SetLayout(2, 2);
    // The low half comes first in memory on a little-endian machine, so a 2-byte write turns
    // 0xFFFF0000 into 0xFFFF1234.
    u32 wide = 0xFFFF0000u;
    narrow.WriteValue(&wide, 0x1234u);
    EXPECT_EQ(wide, 0xFFFF1234u);
    EXPECT_EQ(narrow.ReadValue(&wide), 0x1234u);

    // Null pointers are refused with false, while reading from null gives 0, the same as a stored
    // zero.
    EXPECT_FALSE(narrow.Construct(nullptr));
    EXPECT_FALSE(narrow.CopyConstruct(&wide, nullptr));
    EXPECT_EQ(narrow.ReadValue(nullptr), 0u);
}

TEST_F(EnumMetaClassTest, ValuesAreFoundInRegistrationOrderAndClearedWithTheItem)
{
    qCEnumMetaClass meta(0x7E5E0010u);
    meta.SetName("qSTest::EType"_qs);
    meta.SetLabel("Test"_qs);
    // The arguments are id, value and name. "First" and "Again" share the value 7, and a lookup by
    // value returns the one added first.
    meta.AddValue(1, 7, "First"_qs);
    qCMetaEnumValue* labelled = meta.AddValueWithLabel(2, 8, "Second"_qs, "Second value"_qs);
    meta.AddValue(3, 7, "Again"_qs);
    EXPECT_EQ(meta.GetValueCount(), 3u);
    EXPECT_EQ(Str(meta.FindValue(7)->GetName()), "First");
    EXPECT_EQ(meta.FindValue(8), labelled);
    EXPECT_EQ(Str(labelled->GetLabel()), "Second value");
    EXPECT_EQ(labelled->GetKind(), u32(MetaKind_EnumValue));
    EXPECT_TRUE(labelled->HasFlags(MetaItem_Trait1 | MetaItem_Trait2));
    EXPECT_EQ(meta.FindValue(9), nullptr);
    EXPECT_EQ(meta.GetValueAt(2)->GetId(), 3u);
    // An index equal to the count gives null.
    EXPECT_EQ(meta.GetValueAt(3), nullptr);

    // A value flagged as not owned survives the clear; the others are deleted with it.
    qCMetaEnumValue* kept = meta.GetValueAt(0);
    // The flag has to be set before Clear. From then on the test owns this value and deletes it at
    // the end.
    kept->SetFlags(MetaItem_NotOwned, true);
    meta.Clear();
    EXPECT_EQ(meta.GetValueCount(), 0u);
    EXPECT_TRUE(meta.GetName().IsEmpty());
    EXPECT_TRUE(meta.GetLabel().IsEmpty());
    EXPECT_EQ(kept->GetValue(), 7u);
    delete kept;
}

TEST_F(EnumMetaClassTest, LogLevelIsRegisteredWithItsValues)
{
    // The cast gives null both for an unknown id and for a class of another kind, so one assertion
    // covers both.
    qIMetaClass* found = FindMetaClassById(2000u);
    auto* meta = dynamic_cast<qCEnumMetaClass*>(found);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(GetMetaType<qSLogLevel::EType>(), meta);
    EXPECT_EQ(Str(meta->GetName()), "qSLogLevel::EType");
    EXPECT_EQ(Str(meta->GetLabel()), "Log level");
    EXPECT_EQ(meta->GetLayout().m_uSize, 4u);
    EXPECT_TRUE(meta->HasNoVTable());
    EXPECT_FALSE(meta->IsAbstract());
    EXPECT_TRUE(meta->IsFinalized());

    const char* names[] = {"Trace", "Debug", "Info", "Warn", "Error", "Fatal"};
    // The loop uses GetValueAt without a null check, so a wrong count has to stop the test here.
    ASSERT_EQ(meta->GetValueCount(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        const qCMetaEnumValue* value = meta->GetValueAt(i);
        EXPECT_EQ(value->GetValue(), i);
        // Value ids follow the class id 2000: "Trace" with value 0 has 2001 and "Fatal" with value
        // 5 has 2006.
        EXPECT_EQ(value->GetId(), 2001u + i);
        EXPECT_EQ(Str(value->GetName()), std::string("qSLogLevel::") + names[i]);
        EXPECT_EQ(Str(value->GetLabel()), names[i]);
    }

    // Its key is its type id alone.
    qSMetaTypeKey key;
    AppendMetaTypeKeyOf<qSLogLevel::EType>(key);
    EXPECT_EQ(key.m_uCount, 1u);
    EXPECT_EQ(FindMetaClassByKey(key), meta);
}

// The super type is every enumeration's base and lends it its default aspect, yet no enumeration
// is a kind of it.
TEST_F(EnumMetaClassTest, EnumSuperTypeIsTheBaseButNotAKind)
{
    qIMetaClass* super = GetEnumSuperTypeMetaClass();
    ASSERT_NE(super, nullptr);
    EXPECT_EQ(FindMetaClassById(1754u), super);
    EXPECT_EQ(Str(super->GetName()), "qIEnumSuperType");
    EXPECT_EQ(Str(super->GetLabel()), "Enum super type");
    EXPECT_TRUE(super->IsAbstract());
    EXPECT_FALSE(super->HasNoVTable());
    EXPECT_EQ(super->GetBaseClass(), nullptr);
    {
        // Creating the abstract class returns null and also leaves a message. The collector lives
        // just for this block.
        CMetaMessages messages;
        EXPECT_EQ(super->CreateInstance(), nullptr);
        EXPECT_FALSE(messages.Get().empty());
    }

    qIMetaClass* logLevel = FindMetaClassById(2000u);
    ASSERT_NE(logLevel, nullptr);
    EXPECT_EQ(logLevel->GetBaseClass(), super);
    // GetBaseClass and IsKindOf disagree on purpose here, so IsKindOf(super) cannot be used to
    // recognise an enumeration.
    EXPECT_FALSE(logLevel->IsKindOf(super));
    EXPECT_TRUE(logLevel->IsKindOf(logLevel));
    ASSERT_NE(super->GetDefaultAspect(), nullptr);
    EXPECT_EQ(logLevel->GetDefaultAspect(), super->GetDefaultAspect());
}

// The creation callback finds a class by type id alone, whatever its kind.
TEST_F(EnumMetaClassTest, CreationFindsAnyClassWithTheTypeId)
{
    // Taken before the first creation: growth by one after two calls proves that the second call
    // reused the class.
    const u32 count = MetaRegistry().m_vClasses.GetCount();
    qIMetaClass* made = CreateEnumMetaClass(0x7E5E0020u, nullptr);
    ASSERT_NE(dynamic_cast<qCEnumMetaClass*>(made), nullptr);
    EXPECT_EQ(made->GetLayout().m_uSize, 4u);
    EXPECT_EQ(CreateEnumMetaClass(0x7E5E0020u, nullptr), made);
    EXPECT_EQ(MetaRegistry().m_vClasses.GetCount(), count + 1);

    // The class has to outlive this test, since lookups by its type id hand it out once it is
    // published.
    auto* other = new qCMetaClass;
    other->SetTypeId(0x7E5E0021u);
    PublishMetaClass(other, nullptr);
    EXPECT_EQ(CreateEnumMetaClass(0x7E5E0021u, nullptr), other);

    // Filling a class that is not an enumeration adds nothing and says so.
    CMetaMessages messages;
    const qSMetaEnumValueDesc value{0, "A", nullptr};
    // The name stays empty too, so the fill gives up before it changes the class.
    FillEnumMetaClass(other, "Other", "Other", &value, 1);
    EXPECT_TRUE(other->GetName().IsEmpty());
    EXPECT_TRUE(messages.Contains("not an enumeration"));
}
} // namespace

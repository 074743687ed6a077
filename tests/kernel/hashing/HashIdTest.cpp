/*
 * Checks the 32-bit ids made from names, the running hash that folds further data into a value,
 * and the class that keeps a name together with its id. A small in-memory serializer shows that
 * just the name is stored and that the id is worked out again on reading. The last test reaches
 * the same class through the reflection registry and creates, clones and deletes instances there.
 */
#include "kernel/hashing/HashId.h"

#include "kernel/hashing/Crc.h"
#include "meta/BuiltinTypes.h"
#include "meta/MetaRegistry.h"
#include "kernel/serialize/Serializer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HashIdTest, FoldAndMake)
{
    // Folding two zeros does not give zero, so a zero value still changes a running hash.
    EXPECT_EQ(FoldHashId(0, 0), 0x6522DF69u);
    EXPECT_EQ(FoldHashId(0x12345678u, 0x9ABCDEF0u), 0x49D8274Cu);
    // The empty name is a case of its own: its id is 0 with or without lower-casing, the same id a
    // default-constructed object has.
    EXPECT_EQ(MakeHashId(""_qs, 0), 0u);
    EXPECT_EQ(MakeHashId(""_qs, HashId_LowerCase), 0u);
    EXPECT_EQ(MakeHashId("u_diffuse"_qs, 0), 0xDBA879A4u);
    EXPECT_EQ(MakeHashId("RawDepth"_qs, 0), 0x78D4B825u);
    EXPECT_EQ(MakeHashId("rawdepth"_qs, 0), 0x84EE8C48u);
    // The flag lower-cases the name before hashing, so this equals the plain id of "rawdepth"
    // above.
    EXPECT_EQ(MakeHashId("RawDepth"_qs, HashId_LowerCase), 0x84EE8C48u);
    EXPECT_EQ(MakeHashIdFromString(qCTString<qChar>("RawDepth")), 0x78D4B825u);
    // Only the reference's length is hashed.
    EXPECT_EQ(MakeHashId(qCTStringRef<qChar>("u_diffuse_extra", 9), 0), 0xDBA879A4u);
}

// Names far beyond any copy buffer are hashed whole when lower-cased.
TEST(HashIdTest, LowerCasedLongNamesAreNotTruncated)
{
    std::string upper(5000, 'A'), lower(5000, 'a');
    upper.back() = 'X';
    lower.back() = 'x';
    // Differs from the lower-case name in its last character alone, so a hash that stopped early
    // would give both the same id.
    std::string otherTail = lower;
    otherTail.back() = 'y';
    const u32 mixed = MakeHashId(qCTStringRef<qChar>(upper.c_str()), HashId_LowerCase);
    EXPECT_EQ(mixed, MakeHashId(qCTStringRef<qChar>(lower.c_str()), 0));
    EXPECT_NE(mixed, MakeHashId(qCTStringRef<qChar>(otherTail.c_str()), 0));
    // Bytes above 0x7F are not letters of the C locale.
    EXPECT_NE(MakeHashId("\xC3\x89t\xC3\xA9"_qs, HashId_LowerCase), MakeHashId("\xC3\xA9t\xC3\xA9"_qs, 0));
}

TEST(HashIdTest, RunningHash)
{
    // A non-zero start shows that an empty string leaves the hash alone and does not reset it.
    u32 h = 5;
    HashAccumulateString(h, ""_qs);
    EXPECT_EQ(h, 5u);
    HashAccumulateString(h, "abc"_qs);
    // Text and raw bytes enter the running hash as their CRC-32; a plain value, such as 77 below,
    // is folded in directly.
    EXPECT_EQ(h, FoldHashId(5, Crc32("abc", 3)));
    const u32 before = h;
    HashAccumulateBytes(h, "xyz", 3);
    EXPECT_EQ(h, FoldHashId(before, Crc32("xyz", 3)));
    const u32 mid = h;
    HashAccumulateValue(h, 77);
    EXPECT_EQ(h, FoldHashId(mid, 77));
}

TEST(HashIdTest, NameAndIdStayTogether)
{
    const qCHashId empty;
    EXPECT_EQ(empty.GetId(), 0u);
    EXPECT_TRUE(empty.GetNameString().IsEmpty());

    qCHashId id;
    id.SetNameString(qCTString<qChar>("RawDepth"));
    EXPECT_STREQ(id.GetNameString().CStr(), "RawDepth");
    EXPECT_EQ(id.GetId(), 0x78D4B825u);
    id.SetNameString(qCTString<qChar>());
    EXPECT_EQ(id.GetId(), 0u);

    // A literal name is shared, never copied.
    static constexpr char kName[] = "u_color";
    // Sharing needs text that outlives the object, hence the static array; 7 is its length without
    // the terminator. The capacity of 0 shows that the string has no buffer of its own.
    const qCHashId literal(qCTStringRef<qChar>::Literal(kName, 7));
    EXPECT_EQ(literal.GetNameString().CStr(), kName);
    EXPECT_EQ(literal.GetNameString().GetCapacity(), 0u);
    EXPECT_EQ(literal.GetId(), MakeHashId("u_color"_qs, 0));

    // The case-insensitive form keeps the name as given.
    const qCHashId a("RawDepth"_qs, HashId_LowerCase);
    qCHashId b;
    b.Assign("rawdepth"_qs, HashId_LowerCase);
    // Equal although the stored names differ in case, so equality does not depend on the exact
    // spelling.
    EXPECT_EQ(a, b);
    EXPECT_STREQ(a.GetNameString().CStr(), "RawDepth");
    EXPECT_NE(qCHashId("RawDepth"_qs), qCHashId("rawdepth"_qs));
}

namespace
{
// Records strings on save and plays them back on load; everything else is refused.
class CStringTape : public qISerializer
{
public:
    std::vector<std::string> m_Tape;
    // Index of the next entry to play back. Switching from saving to loading does not rewind it.
    size_t m_uRead = 0;
    bool m_bSaving = true;

    bool IsSaving() const override { return m_bSaving; }
    bool SerializeRoot(qISerializable*, const char*) override { return false; }
    bool SerializeString(qCTString<qChar>& value, const char* label) override
    {
        // SerializeHashId is expected to pass its string on without a label.
        EXPECT_EQ(label, nullptr);
        if (m_bSaving)
        {
            // The length is passed along, so a zero byte inside the text would not cut the entry
            // short.
            m_Tape.emplace_back(value.CStr(), value.GetLength());
            return true;
        }
        // Past the end the load fails before the value is touched.
        if (m_uRead >= m_Tape.size())
            return false;
        const std::string& s = m_Tape[m_uRead++];
        value.Assign(qCTStringRef<qChar>(s.c_str(), u32(s.size())));
        return true;
    }
    // Refusing the other kinds means that a hash id could not store its number here as well.
    bool SerializeData(void*, u32, const char*) override { return false; }
    bool SerializeWideChars(qCharW*, u32, const char*) override { return false; }
    bool SerializeChars(qChar*, u32, const char*) override { return false; }
    bool SerializeWideString(qCTString<qCharW>&, const char*) override { return false; }
    bool SerializeUChar(u8&, const char*) override { return false; }
    bool SerializeBool(bool&, const char*) override { return false; }
    bool SerializeFloat(float&, const char*) override { return false; }
    bool SerializeUInt64(u64&, const char*) override { return false; }
    bool SerializeInt64(i64&, const char*) override { return false; }
    bool SerializeUInt(u32&, const char*) override { return false; }
    bool SerializeInt(i32&, const char*) override { return false; }
    bool SerializeObject(qISerializable&, const char*) override { return false; }
    bool SerializeReference(qISerializable**, const char*) override { return false; }
    qSClassVersion GetVersion() const override { return {1, 15}; }
};
} // namespace

TEST(HashIdTest, SerialisedAsItsNameAlone)
{
    CStringTape tape;
    // Whatever id the object held, only the name travels; reading rehashes it with case kept.
    qCHashId written("MyName"_qs, HashId_LowerCase);
    ASSERT_TRUE(tape.SerializeHashId(written));
    ASSERT_EQ(tape.m_Tape, std::vector<std::string>{"MyName"});

    tape.m_bSaving = false;
    qCHashId read;
    ASSERT_TRUE(tape.SerializeHashId(read));
    EXPECT_STREQ(read.GetNameString().CStr(), "MyName");
    // The object written had the id of "myname". The lower-case flag is not stored, so the id
    // changes on a round trip.
    EXPECT_EQ(read.GetId(), MakeHashId("MyName"_qs, 0));

    // A failed read leaves the hash id unchanged.
    qCHashId kept("Kept"_qs);
    // The tape's single entry has already been played, so this read runs past the end.
    EXPECT_FALSE(tape.SerializeHashId(kept));
    EXPECT_STREQ(kept.GetNameString().CStr(), "Kept");
    EXPECT_EQ(kept.GetId(), MakeHashId("Kept"_qs, 0));
}

TEST(HashIdTest, ReflectedValueType)
{
    CreatePendingMetaClasses();
    qIMetaClass* meta = FindMetaClassById(0x10417880u);
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta, GetHashIdMetaClass());
    // The class name keeps its prefix, while the label goes without it.
    EXPECT_STREQ(meta->GetName().CStr(), "qCHashId");
    EXPECT_STREQ(meta->GetLabel().CStr(), "HashId");
    EXPECT_EQ(meta->GetLayout().m_uSize, sizeof(qCHashId));

    // A static_cast checks nothing at run time; it relies on the class found above really being of
    // this type.
    auto* cls = static_cast<qCMetaClass*>(meta);
    auto* made = static_cast<qCHashId*>(cls->CreateInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetId(), 0u);
    EXPECT_TRUE(made->GetNameString().IsEmpty());
    made->SetNameString(qCTString<qChar>("Owned name longer than fifteen"));

    auto* copy = static_cast<qCHashId*>(cls->CloneInstance(made));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), made->GetId());
    EXPECT_STREQ(copy->GetNameString().CStr(), "Owned name longer than fifteen");
    // Different pointers show that the clone has its own text. With a shared buffer, deleting the
    // first object would leave the second with a dangling name.
    EXPECT_NE(copy->GetNameString().CStr(), made->GetNameString().CStr());
    cls->DeleteInstance(made);
    cls->DeleteInstance(copy);
}

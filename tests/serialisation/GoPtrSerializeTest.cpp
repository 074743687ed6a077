/*
 * Checks how a path-based object pointer is stored, both as a direct member and inside a variant.
 * A holder object is saved to binary and text, loaded into fresh holders and compared by path, by
 * lookups made and by bytes saved again. A second test splices hand-made pointer records into a
 * saved image to check how each stored version reads. The holders share one static owner, so its
 * lookup log has to be emptied before a load is judged.
 */
#include "meta/GoPtrTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/Serializable.h"
#include "meta/Variant.h"
#include "kernel/serialize/Serializer.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

// A stored object with a pointer and a variant (which may hold a pointer).
class qCGoPtrFileHolder : public qISerializable
{
    Q_META_CLASS(qCGoPtrFileHolder, 0x7E5C0701u)

public:
    qCGoPtrFileHolder() : m_pTarget(&s_Owner, 3) {}
    static inline CTestGoPtrOwner s_Owner;
    qCTGoPtrImpl<qCGoPtrTestTarget> m_pTarget;
    qCVariant m_oValue;
    bool Serialize(qISerializer& s) override
    {
        // The order fixes the stored layout: the second test finds the pointer by counting back
        // from the end, past the variant.
        return qISerializable::Serialize(s) && m_pTarget.Serialize(s) && s.SerializeVariant(m_oValue);
    }
};

Q_META_CLASS_REGISTER(qCGoPtrTestTarget, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCGoPtrFileHolder, qISerializable, MetaClassOption_None, nullptr)
Q_META_GOPTR_INSTANCE(qCGoPtrTestTarget)

namespace
{
class GoPtrSerializeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCGoPtrFileHolder::s_Owner.m_Lookups.clear();
        // The key has a slash, yet the path "level:door" resolves to this entry.
        qCGoPtrFileHolder::s_Owner.m_Objects["level/door"] = CTestGoPtrOwner::Fake(1);
    }
};

TEST_F(GoPtrSerializeTest, PathsRoundTripUnresolvedInBothFormats)
{
    qCGoPtrFileHolder holder;
    holder.m_pTarget.SetPath("level:door"_qs);
    ASSERT_EQ(holder.m_pTarget.Get(), CTestGoPtrOwner::Fake(1));
    qCTGoPtrImpl<qCGoPtrTestTarget> inVariant(nullptr, 0);
    inVariant.SetPath("scene:lamp"_qs);
    ASSERT_TRUE(holder.m_oValue.Assign(inVariant));

    const std::vector<u8> bytes = SaveBinaryBytes(holder);
    ASSERT_FALSE(bytes.empty());
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&holder, text));
    EXPECT_NE(std::string(text.CStr()).find("level:door"), std::string::npos);
    for (bool binary : {true, false})
    {
        // The Get() above ran on the same shared owner; clearing here leaves only lookups made by
        // this load.
        qCGoPtrFileHolder::s_Owner.m_Lookups.clear();
        qCGoPtrFileHolder back;
        ASSERT_TRUE(binary ? LoadBinaryBytes(bytes, back) : LoadObjectFromTextString(&back, text)) << binary;
        EXPECT_EQ(Str(back.m_pTarget.GetPath()), "level:door");
        EXPECT_EQ(back.m_pTarget.GetTarget(), nullptr);
        EXPECT_FALSE(back.m_pTarget.IsActive());
        EXPECT_TRUE(qCGoPtrFileHolder::s_Owner.m_Lookups.empty()) << "nothing is resolved while loading";
        const qIGoPtr* pointer = back.m_oValue.GetValueAs<qCTGoPtr<qCGoPtrTestTarget>>();
        ASSERT_NE(pointer, nullptr);
        EXPECT_EQ(Str(pointer->GetPath()), "scene:lamp");
        // The first holder was saved after its pointer had resolved, this one unresolved, so equal
        // bytes also show that resolving leaves no trace in the data.
        EXPECT_EQ(SaveBinaryBytes(back), bytes) << "byte-identical; text and binary agree";
    }
}

TEST_F(GoPtrSerializeTest, VersionOneNoneReadsAsEmpty)
{
    // The holder's body: the pointer (version, path) and an empty variant (version 0, no value).
    qCGoPtrFileHolder model;
    const std::vector<u8> image = SaveBinaryBytes(model);
    ASSERT_GE(image.size(), 4u * 5 + 1);
    // With an empty path the record is 8 bytes, so a 40-byte image would put it at 40 - 17 = 23.
    // The size check above keeps the subtraction from wrapping.
    const size_t pointerAt = image.size() - 4 - 5 - 8; // closing tag, variant, version and length
    const struct
    {
        i32 version;
        const char* path;
        const char* read;
    } kCases[] = {{1, "-- None --", ""}, {1, "", ""}, {1, "a", "a"}, {2, "-- None --", "-- None --"}, {7, "x", "x"}};
    for (const auto& c : kCases)
    {
        SBytes b;
        b.v.assign(image.begin(), image.begin() + long(pointerAt));
        b.U32(u32(c.version)).Str(c.path);
        // The last 9 bytes are the variant (5) and the closing tag (4), reused unchanged after the
        // new record.
        b.v.insert(b.v.end(), image.end() - 9, image.end());
        qCGoPtrFileHolder back;
        // A path set beforehand proves that loading an empty one overwrites it.
        back.m_pTarget.SetPath("old"_qs);
        ASSERT_TRUE(LoadBinaryBytes(b.v, back)) << c.version << " " << c.path;
        EXPECT_EQ(Str(back.m_pTarget.GetPath()), c.read) << c.version << " " << c.path;
    }
}
} // namespace

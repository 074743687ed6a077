/*
 * Checks how a 128-bit id turns into text and back. Two text forms are in play: the GUID form,
 * with dashes after 8, 4, 4 and 4 digits, and a form of four 32-bit words. One sample id whose
 * bytes all differ runs through formatting and parsing, so a swapped byte or half-word shows.
 * Generated ids then make the same round trip.
 */
#include "kernel/hashing/UniqueId.h"

#include "kernel/text/FormatTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Data1 00112233, Data2 4455, Data3 6677, Data4 88 99 aa bb cc dd ee ff.
qCUniqueId Sample()
{
    qCUniqueId id;
    id.m_u32Val1 = 0x00112233u;
    // Data3 fills the upper half and Data2 the lower, so 4455-6677 in GUID text is 66774455 in
    // word text.
    id.m_u32Val2 = 0x66774455u;
    // The bytes of Data4 lie lowest first: 88 99 aa bb make the word 0xBBAA9988.
    id.m_u32Val3 = 0xBBAA9988u;
    id.m_u32Val4 = 0xFFEEDDCCu;
    return id;
}
} // namespace

TEST(UniqueIdTest, TextForms)
{
    qCUniqueId null;
    qCTString<qChar> out;
    FormatText(out, "{0}|{0:b}", null);
    EXPECT_EQ(Narrow(out), "00000000-0000-0000-0000-000000000000|00000000-00000000-00000000-00000000");

    const qCUniqueId id = Sample();
    qCTString<qChar> forms;
    // Only b gives the word form; no specifier, bb and x all give the GUID form.
    FormatText(forms, "{0}|{0:b}|{0:bb}|{0:x}", id);
    EXPECT_EQ(Narrow(forms), "00112233-4455-6677-8899-aabbccddeeff|00112233-66774455-bbaa9988-ffeeddcc|"
                             "00112233-4455-6677-8899-aabbccddeeff|00112233-4455-6677-8899-aabbccddeeff");
    qCTString<qCharW> wide;
    id.ToString(wide, true);
    EXPECT_EQ(std::u16string(wide.CStr(), wide.GetLength()), u"00112233-4455-6677-8899-aabbccddeeff");

    EXPECT_TRUE(qCUniqueId::GetGuidFormat() == "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x"_qs);
    // Eleven conversions of four characters and four dashes: 44 + 4 = 48.
    EXPECT_EQ(qCUniqueId::GetGuidFormat().GetLength(), 48u);
    EXPECT_EQ(qCUniqueId::GetGuidFormatW().GetLength(), 48u);
}

TEST(UniqueIdTest, Parsing)
{
    const qCUniqueId want = Sample();
    const char* accepted[] = {
        "00112233-4455-6677-8899-aabbccddeeff",
        "00112233_4455_6677_8899_aabbccddeeff",
        "00112233-4455-6677-8899-AABBCCDDEEFF and more",
        "00112233-66774455-bbaa9988-ffeeddcc",
        "00112233_66774455_bbaa9988_ffeeddcc",
    };
    for (const char* text : accepted)
    {
        qCUniqueId id;
        EXPECT_TRUE(id.FromString(text)) << text;
        EXPECT_EQ(id, want) << text;
    }
    qCUniqueId wide;
    EXPECT_TRUE(wide.FromString(u"00112233_4455_6677_8899_aabbccddeeff"));
    EXPECT_EQ(wide, want);

    // Each form alone.
    qCUniqueId id;
    // The flag picks the one form that is tried: true for GUID text, false for words.
    EXPECT_FALSE(id.Parse("00112233-66774455-bbaa9988-ffeeddcc", true));
    EXPECT_TRUE(id.IsNull());
    EXPECT_TRUE(id.Parse("00112233-66774455-bbaa9988-ffeeddcc", false));
    EXPECT_EQ(id, want);
    // Ten GUID fields fail both attempts and leave the id as it was.
    EXPECT_FALSE(id.Parse("00112233-4455-6677-8899-aabbccddee", true));
    EXPECT_FALSE(id.Parse("00112233_4455_6677_8899_aabbccddee", true));
    EXPECT_EQ(id, want);

    for (const char* text : {"", "zzz", "00112233", "00112233-4455"})
    {
        // Starts filled, so a null id afterwards shows that a failed FromString clears it, where a
        // failed Parse does not touch it.
        qCUniqueId bad = Sample();
        EXPECT_FALSE(bad.FromString(text)) << text;
        EXPECT_TRUE(bad.IsNull()) << text;
    }
    qCUniqueId fromNull = Sample();
    EXPECT_FALSE(fromNull.FromString(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(fromNull.IsNull());
}

TEST(UniqueIdTest, GenerateGivesVersionFourIdsThatReadBack)
{
    qCUniqueId previous;
    for (int i = 0; i < 64; ++i)
    {
        qCUniqueId id;
        ASSERT_TRUE(id.Generate());
        EXPECT_FALSE(id.IsNull());
        // The top four bits of Data3 hold the version.
        EXPECT_EQ(id.GetData3() >> 12, 4);
        // The top two bits of the first Data4 byte are the variant, binary 10, so that byte lies
        // in 0x80 to 0xBF.
        EXPECT_EQ(id.GetData4(0) >> 6, 2);
        EXPECT_NE(id, previous);
        for (bool guidForm : {true, false})
        {
            qCTString<qChar> text;
            id.ToString(text, guidForm);
            // 32 digits with four dashes, or with three between the four words.
            EXPECT_EQ(text.GetLength(), guidForm ? 36u : 35u);
            qCUniqueId back;
            EXPECT_TRUE(back.FromString(text.CStr()));
            EXPECT_EQ(back, id) << Narrow(text);
        }
        previous = id;
    }
    previous.Clear();
    EXPECT_TRUE(previous.IsNull());
}

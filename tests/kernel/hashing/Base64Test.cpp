#include "kernel/hashing/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Encode(const std::string& bytes)
{
    std::string out(Base64EncodedLength(bytes.size()) + 1, '#');
    u64 n = 99;
    Base64Encode(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), out.data(), n);
    EXPECT_EQ(n, Base64EncodedLength(bytes.size()));
    EXPECT_EQ(out.back(), '#') << "wrote past the encoded length";
    out.resize(n);
    return out;
}
} // namespace

TEST(Base64Test, EncodesWithPadding)
{
    const struct
    {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"", ""},       {"a", "YQ=="},      {"ab", "YWI="},           {"abc", "YWJj"},
        {"abcd", "YWJjZA=="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD", "//79"}, {"\xFB\xEF\xBE", "++++"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.text;
        u8 out[8] = {};
        u64 n = 99;
        ASSERT_TRUE(Base64Decode(c.text, std::strlen(c.text), out, n)) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), c.bytes) << c.text;
    }
}

TEST(Base64Test, DecodedLength)
{
    const struct
    {
        const char* text;
        u64 length;
    } cases[] = {{"YQ==", 1}, {"YWI=", 2}, {"YWJj", 3}, {"YWJjZA==", 4}, {"", 0}, {"=", 0}, {"==", 0}, {"Y==", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Base64DecodedLength(c.text, std::strlen(c.text)), c.length) << '"' << c.text << '"';
}

// Every byte value at every position of the last group survives the round trip, and the decoder
// never writes beyond the decoded length (the output buffer is sized exactly; ASan watches it).
TEST(Base64Test, RoundTripsEveryLength)
{
    for (u32 n = 0; n <= 300; ++n)
    {
        std::vector<u8> bytes(n);
        for (u32 i = 0; i < n; ++i)
            bytes[i] = u8(i * 37 + n);
        std::vector<char> text(Base64EncodedLength(n));
        u64 length = 0;
        Base64Encode(bytes.data(), n, text.data(), length);
        ASSERT_EQ(Base64DecodedLength(text.data(), length), n);
        std::vector<u8> decoded(n);
        u64 decodedLength = 99;
        ASSERT_TRUE(Base64Decode(text.data(), length, decoded.data(), decodedLength));
        ASSERT_EQ(decodedLength, n);
        EXPECT_EQ(decoded, bytes) << n;
    }
}

TEST(Base64Test, RejectsMalformedText)
{
    const char* cases[] = {
        "YQ=",      // not whole groups
        "Y",        //
        "YWJjZ",    //
        "YQ!=",     // outside the alphabet
        "YW J",     //
        "YWJ\n",    //
        "Y===",     // three padding characters
        "====",     //
        "Y=Q=",     // padding before data
        "YQ==YWJj", // padding inside the text
        "-_-_",     // the URL alphabet
    };
    for (const char* text : cases)
    {
        u8 out[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        u64 n = 99;
        EXPECT_FALSE(Base64Decode(text, std::strlen(text), out, n)) << '"' << text << '"';
        EXPECT_EQ(n, 0u) << text;
        EXPECT_EQ(out[0], 0x55) << text;
    }
    // A text with its own zero byte inside is judged by its length, not its terminator.
    u8 out[3];
    u64 n = 99;
    EXPECT_FALSE(Base64Decode("YW\0j", 4, out, n));
}

TEST(Base64Test, NibbleLettersRoundTrip)
{
    char letters[16] = {};
    EXPECT_EQ(EncodeNibbleLetters("A\xFF", letters), 4u);
    // 'A' = 0x41: low 1 then high 4; 0xFF: p p.
    EXPECT_STREQ(letters, "bepp");

    char bytes[8] = {};
    EXPECT_EQ(DecodeNibbleLetters("bepp", bytes), 2u);
    EXPECT_STREQ(bytes, "A\xFF");

    // A lone last letter is ignored; an empty text writes nothing.
    char more[8] = {};
    EXPECT_EQ(DecodeNibbleLetters("bec", more), 1u);
    EXPECT_STREQ(more, "A");
    EXPECT_EQ(EncodeNibbleLetters("", letters), 0u);
}

TEST(Base64Test, XorScrambleWrapsAndRestores)
{
    u8 buffer[8] = {};
    EXPECT_EQ(XorScramble(buffer, 8, 0x1FC), 8u);
    const u8 expected[8] = {0xFC, 0xFD, 0xFE, 0xFF, 0x00, 0x01, 0x02, 0x03};
    EXPECT_EQ(std::memcmp(buffer, expected, 8), 0);

    u8 text[] = "scramble me";
    XorScramble(text, 11, 77);
    EXPECT_NE(std::memcmp(text, "scramble me", 11), 0);
    XorScramble(text, 11, 77);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "scramble me");
}

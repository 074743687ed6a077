/*
 * Checks the MD5 and SHA-256 routines against known digests, compared as lower-case hex text.
 * Md5Of and Sha256Of hash a whole buffer at once, while the piecewise test drives both contexts
 * side by side through many small updates. A context is initialised, fed and then finished, and
 * each message gets a fresh one. Two tests also look into the context after finishing, at MD5's
 * first state words and at SHA-256's last block.
 */
#include "kernel/hashing/Digest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The high half of each byte comes first, so 0xBA gives "ba".
std::string Hex(const u8* bytes, u32 n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (u32 i = 0; i < n; ++i)
    {
        s += kDigits[bytes[i] >> 4];
        s += kDigits[bytes[i] & 15];
    }
    return s;
}

std::string Md5Of(const void* data, u64 n)
{
    qSMd5Context context;
    Md5Init(context);
    Md5Update(context, data, n);
    // Holds 32 digits and the terminator. Md5Hex finishes the context itself, so no Md5Final call
    // comes before it.
    char hex[33];
    Md5Hex(context, hex);
    return hex;
}

std::string Sha256Of(const void* data, u64 n)
{
    u8 digest[32];
    Sha256(data, n, digest);
    return Hex(digest, 32);
}

// Bytes (i * 7 + 3) mod 256: lengths around the block and padding boundaries.
std::vector<u8> Pattern(u32 n)
{
    // As 7 is odd, the pattern repeats only after 256 bytes. The 64-byte blocks of one message
    // therefore differ, and mixing them up would change the digest.
    std::vector<u8> bytes(n);
    for (u32 i = 0; i < n; ++i)
        bytes[i] = u8(i * 7 + 3);
    return bytes;
}

struct BoundaryCase
{
    u32 length;
    const char* sha256;
    const char* md5;
};

// Both digests append one 0x80 byte and an 8-byte length, then fill up to a multiple of 64. 55 + 1
// + 8 = 64 just fits one block, while 56 needs a second; 119 and 120 are the same edge one block
// later. Lengths 63 to 65 surround a full buffer. The piecewise test picks its case by index, so
// the order of the entries matters.
const BoundaryCase kBoundaryCases[] = {
    {55, "e7313d333c272e639f790978283f9eb392e843d0f29b7016828bb1daa4aac70b", "52c0e574e1198de5fe3f8f11440dcb1b"},
    {56, "4324d65f3c103567f5589c710bc08f8523f929a9272e3af36fc968e52abc6c27", "46c9907fc908ee68b1e7b8e71286a518"},
    {63, "81c80242132f230c3bd41b3e63bbcff16107339549214a99614ff26664625055", "a62f6d59e837867693f042f5b8f5a236"},
    {64, "39e3d7b6b5d075d37d053ad89b24b41bef4f3c29760c84447cab3f3be1882241", "7160b8fb5e9e4023d549c3971fbaeead"},
    {65, "aacca6ff74fdbb296d165a45cecfa04e5127bc008770fbbdd48006f2d2fae95e", "70bd662e7aefbda85a0f7244167b7897"},
    {119, "9ce7368e4daf32341631b492e80359dc9f594b48453cd0dd5bf0b19279cc177e", "e84905d4214f4d1ca56c2cdcc152b143"},
    {120, "7836b787757e95e58b3ca5aec90b1b004e8deba1e50e9675af9cabf1a13a04b5", "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
    {128, "d2742f1f4ac6bb7ca2b239ee18402ba8b3f9f8e652d2a72973c2b9ba11c08cf6", "10b2da1a82f16d99a81a7203fe9f02cb"},
};
} // namespace

TEST(DigestTest, Md5KnownVectors)
{
    const struct
    {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Of(c.text, std::strlen(c.text)), c.hex) << '"' << c.text << '"';
}

TEST(DigestTest, Sha256KnownVectors)
{
    const struct
    {
        const char* text;
        const char* hex;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sha256Of(c.text, std::strlen(c.text)), c.hex) << '"' << c.text << '"';

    u8 digest[32];
    Sha256("abc", 3, digest);
    // Each 32-bit word is stored with its highest byte first, so 0xBA7816BF starts with 0xBA.
    const u8 start[] = {0xBA, 0x78, 0x16, 0xBF};
    EXPECT_EQ(std::memcmp(digest, start, 4), 0);
}

TEST(DigestTest, PaddingBoundaries)
{
    for (const BoundaryCase& c : kBoundaryCases)
    {
        const std::vector<u8> bytes = Pattern(c.length);
        EXPECT_EQ(Sha256Of(bytes.data(), c.length), c.sha256) << c.length;
        EXPECT_EQ(Md5Of(bytes.data(), c.length), c.md5) << c.length;
    }
}

// Feeding a message in pieces of every size gives the one-call digest; the pieces cross the
// buffer's boundaries at every offset.
TEST(DigestTest, PiecewiseUpdatesMatchOneCall)
{
    // The 128-byte case: two full blocks, so the padding takes a third block of its own.
    const BoundaryCase& c = kBoundaryCases[7];
    const std::vector<u8> bytes = Pattern(c.length);
    // Pieces above 64 bytes make a single update carry more than one block.
    for (u32 piece = 1; piece <= 70; ++piece)
    {
        qSSha256Context sha;
        qSMd5Context md5;
        Sha256Init(sha);
        Md5Init(md5);
        for (u32 at = 0; at < c.length; at += piece)
        {
            // The last piece is cut to what is left: with pieces of 70, the second has 128 - 70 =
            // 58 bytes. The loop condition keeps the subtraction from wrapping.
            const u32 n = c.length - at < piece ? c.length - at : piece;
            Sha256Update(sha, bytes.data() + at, n);
            Md5Update(md5, bytes.data() + at, n);
        }
        // An update with a null pointer and no bytes must leave the running hash as it was.
        Sha256Update(sha, nullptr, 0);
        u8 digest[32];
        Sha256Final(sha, digest);
        char hex[33];
        Md5Hex(md5, hex);
        EXPECT_EQ(Hex(digest, 32), c.sha256) << piece;
        EXPECT_EQ(std::string(hex), c.md5) << piece;
    }
}

TEST(DigestTest, MillionCharacters)
{
    // 1000000 = 15625 * 64, so the data again ends exactly on a block boundary.
    const std::string a(1000000, 'a');
    EXPECT_EQ(Sha256Of(a.data(), a.size()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(Md5Of(a.data(), a.size()), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(DigestTest, Md5FinalZeroesTheFirstChainingWords)
{
    qSMd5Context context;
    Md5Init(context);
    u8 digest[16];
    Md5Final(context, digest);
    EXPECT_EQ(Hex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
    // The digest above is right, so these words are cleared after it has been written out. The
    // context then needs Md5Init before it can hash again.
    EXPECT_EQ(context.m_aState[0], 0u);
    EXPECT_EQ(context.m_aState[1], 0u);
}

TEST(DigestTest, AssignMd5OfUsesTheTextsLength)
{
    // Starting with text in the string shows that the result replaces it and is not appended.
    qCTString<qChar> out("previous");
    // The view stops before "def": only "abc" is hashed.
    AssignMd5Of(out, qCTStringRef<qChar>("abcdef", 3));
    EXPECT_STREQ(out.CStr(), "900150983cd24fb0d6963f7d28e17f72");
    AssignMd5Of(out, qCTStringRef<qChar>());
    EXPECT_STREQ(out.CStr(), "d41d8cd98f00b204e9800998ecf8427e");
}

// The length field of the final block holds all 64 bits of the bit count, so messages of 2^29
// bytes and more keep their standard digest. A context that has processed 2^29 bytes (8 * 2^29
// = 2^32 bits) must write a 1 in the field's fifth byte from the right, not a 0.
TEST(DigestTest, Sha256FinalBlockCarriesTheFullBitLength)
{
    qSSha256Context context;
    Sha256Init(context);
    // Setting the counter avoids hashing half a gigabyte. 2^29 is a multiple of 64, so the buffer
    // position it implies is still 0. The digest belongs to no real message, which is why only the
    // length field is compared.
    context.m_uProcessed = u64(1) << 29;
    Sha256Update(context, "abc", 3);
    u8 digest[32];
    Sha256Final(context, digest);
    // 2^29 + 3 bytes are 2^32 + 24 bits: a high word of 1 and a low word of 0x18, highest byte
    // first, in the last 8 bytes of the 64-byte block.
    const u8 field[8] = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18};
    EXPECT_EQ(std::memcmp(context.m_aBuffer + 56, field, 8), 0);
}

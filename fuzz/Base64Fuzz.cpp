// Base64 and the nibble-letter encoding: the input decoded as text, and encoded then decoded back.
#include "FuzzSupport.h"

#include "kernel/hashing/Base64.h"

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    const char* text = reinterpret_cast<const char*>(data);

    // As text: a decoding fills exactly the announced length, and what it gives survives a round trip.
    const u64 announced = Base64DecodedLength(text, size);
    std::vector<u8> decoded(announced);
    u64 decodedLength = 0;
    if (Base64Decode(text, size, decoded.data(), decodedLength))
    {
        Q_FUZZ_CHECK(decodedLength == announced);
        std::vector<char> again(Base64EncodedLength(decodedLength));
        u64 againLength = 0;
        Base64Encode(decoded.data(), decodedLength, again.data(), againLength);
        Q_FUZZ_CHECK(againLength == again.size());
        // Canonical texts (no stray bits in the last group) come back byte for byte.
        std::vector<u8> twice(Base64DecodedLength(again.data(), againLength));
        u64 twiceLength = 0;
        Q_FUZZ_CHECK(Base64Decode(again.data(), againLength, twice.data(), twiceLength));
        Q_FUZZ_CHECK(twiceLength == decodedLength && twice == decoded);
    }
    else
        Q_FUZZ_CHECK(decodedLength == 0);

    // As bytes: encoding then decoding gives them back.
    std::vector<char> encoded(Base64EncodedLength(size));
    u64 encodedLength = 0;
    Base64Encode(data, size, encoded.data(), encodedLength);
    Q_FUZZ_CHECK(encodedLength == encoded.size());
    Q_FUZZ_CHECK(Base64DecodedLength(encoded.data(), encodedLength) == size);
    std::vector<u8> back(size);
    u64 backLength = 0;
    Q_FUZZ_CHECK(Base64Decode(encoded.data(), encodedLength, back.data(), backLength));
    Q_FUZZ_CHECK(backLength == size && (size == 0 || std::memcmp(back.data(), data, size) == 0));

    // Nibble letters of the text up to its first zero, and back.
    const std::string zeroEnded(text, size);
    const u64 letters = std::strlen(zeroEnded.c_str());
    std::vector<char> nibbles(letters * 2 + 1);
    Q_FUZZ_CHECK(EncodeNibbleLetters(zeroEnded.c_str(), nibbles.data()) == letters * 2);
    nibbles[letters * 2] = 0;
    std::vector<char> unpacked(letters + 1);
    Q_FUZZ_CHECK(DecodeNibbleLetters(nibbles.data(), unpacked.data()) == letters);
    Q_FUZZ_CHECK(std::memcmp(unpacked.data(), zeroEnded.c_str(), letters) == 0);
    // Any letters decode without reading past their terminator.
    std::vector<char> loose(size / 2 + 1);
    DecodeNibbleLetters(zeroEnded.c_str(), loose.data());

    // Scrambling twice with the same key restores the bytes.
    std::vector<u8> scrambled(data, data + size);
    const u32 key = size ? data[0] * 0x01010101u : 0;
    XorScramble(scrambled.data(), u32(size), key);
    XorScramble(scrambled.data(), u32(size), key);
    Q_FUZZ_CHECK(size == 0 || std::memcmp(scrambled.data(), data, size) == 0);
    return 0;
}

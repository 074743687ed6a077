// Byte-level encodings: base64 (RFC 4648 standard alphabet, "=" padding), in which the object
// text format stores binary chunks; two-letter nibble pairs; and a position-dependent XOR
// scrambling, which hides bytes from a casual look and protects nothing.
#pragma once

#include "platform/Types.h"

// (n + 2) / 3 x 4.
u64 Base64EncodedLength(u64 n);
// Writes exactly Base64EncodedLength(n) characters (no terminator, no line breaks).
void Base64Encode(const u8* data, u64 n, char* out, u64& outLength);

// length / 4 x 3, less one for each "=" among the last two characters; 0 for a text shorter than
// one group.
u64 Base64DecodedLength(const char* text, u64 length);
// Decodes into out, which must hold Base64DecodedLength bytes. The text must be whole groups of
// four alphabet characters, with "=" only as the padding of the last group ("x===" is not a
// group); anything else is rejected: false, outLength 0, out untouched. An empty text decodes to
// nothing.
bool Base64Decode(const char* text, u64 length, u8* out, u64& outLength);

// For each byte b of the zero-terminated s writes two letters, 'a' + (b & 15) then 'a' + (b >> 4);
// no terminator. Returns the letters written.
u64 EncodeNibbleLetters(const char* s, char* out);
// For each pair (low, high) up to a zero byte writes ((high - 'a') x 16) | (low - 'a'); a lone last
// letter is ignored; no terminator. Returns the bytes written.
u64 DecodeNibbleLetters(const char* pairs, char* out);

// buffer[i] ^= (key + i) mod 256; applying it twice with the same key restores the buffer.
// Returns count.
u32 XorScramble(u8* buffer, u32 count, u32 key);

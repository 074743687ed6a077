// The MD5 (RFC 1321) and SHA-256 (FIPS 180-4) message digests, byte order as in their standards.
#pragma once

#include "kernel/text/String.h"
#include "platform/Types.h"

struct qSMd5Context
{
    u32 m_aState[4];
    u32 m_aBitCount[2]; // low, high
    u8 m_aBuffer[64];
};

void Md5Init(qSMd5Context& context);
void Md5Update(qSMd5Context& context, const void* data, u64 length);
// Pads, writes the digest and zeroes the first two chaining words.
void Md5Final(qSMd5Context& context, u8 (&digest)[16]);
// Md5Final, then the 32 lower-case hexadecimal digits and a terminator.
void Md5Hex(qSMd5Context& context, char (&out)[33]);
// out = the hexadecimal MD5 of text's bytes.
void AssignMd5Of(qCTString<qChar>& out, const qCTStringRef<qChar>& text);

struct qSSha256Context
{
    u32 m_uBuffered;     // bytes waiting in the buffer
    u64 m_uProcessed;    // bytes of the blocks already processed
    u8 m_aBuffer[128];
    u32 m_aState[8];
};

void Sha256Init(qSSha256Context& context);
void Sha256Update(qSSha256Context& context, const void* data, u64 length);
// The final block carries the full 64-bit message length in bits.
void Sha256Final(qSSha256Context& context, u8 (&digest)[32]);
void Sha256(const void* data, u64 length, u8 (&digest)[32]);

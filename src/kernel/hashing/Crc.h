// CRC-32 (reflected 0x04C11DB7), CRC-64 (reflected 0xAD93D23594C935A9) and two small hash routines.
#pragma once

#include "platform/Types.h"

// Makes sure the runtime CRC-32 table is built; every hashing routine does this itself.
void BuildCrcTable();

// The 256-entry runtime table (built on first use) and the constant copy behind Crc32Static.
const u32* GetCrc32Table();
const u32* GetCrc32StaticTable();

// Standard CRC-32: initial 0xFFFFFFFF, final complement.
u32 Crc32(const void* data, u32 length);

// The same function over the constant table; the saves code checksums object data with it.
u32 Crc32Static(const void* data, u64 length);

// Reflected CRC-64: initial 0, no final complement.
u64 Crc64(const void* data, u64 length);

// The low `count` bits of value in reverse order; higher bits are dropped (count above 32 acts as 32).
u32 ReverseBits(u32 value, u32 count);

// h = h * 33 + byte over a zero-terminated text, bytes sign-extended; null gives 0.
u32 HashTimes33(const char* text);

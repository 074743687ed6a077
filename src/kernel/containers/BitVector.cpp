#include "kernel/containers/BitVector.h"

#include "kernel/memory/MemoryManager.h"

#include <cstring>

namespace
{
// n (1 to 8) bits of src from bit pos; the second byte is read only when the bits reach it.
u32 GetBits(const u8* src, u64 pos, u32 n)
{
    const u8* p = src + (pos >> 3);
    const u32 shift = u32(pos & 7);
    u32 bits = u32(p[0]) >> shift;
    if (shift + n > 8)
        bits |= u32(p[1]) << (8 - shift);
    return bits & ((1u << n) - 1);
}

// Writes the low n (1 to 8) bits of value at bit pos of dst; every other bit keeps its value.
void PutBits(u8* dst, u64 pos, u32 value, u32 n)
{
    u8* p = dst + (pos >> 3);
    const u32 shift = u32(pos & 7);
    const u32 mask = ((1u << n) - 1) << shift;
    const u32 bits = (value << shift) & mask;
    p[0] = u8((p[0] & ~mask) | bits);
    if (shift + n > 8)
        p[1] = u8((p[1] & ~(mask >> 8)) | (bits >> 8));
}
} // namespace

void CopyBitsOut(u8* dst, const u8* src, u32 srcBit, u32 count)
{
    const u32 whole = count >> 3;
    const u32 rest = count & 7;
    if ((srcBit & 7) == 0)
    {
        if (whole)
            std::memmove(dst, src + (srcBit >> 3), whole);
    }
    else
    {
        for (u32 i = 0; i < whole; ++i)
            dst[i] = u8(GetBits(src, u64(srcBit) + u64(i) * 8, 8));
    }
    if (rest)
        PutBits(dst, u64(whole) * 8, GetBits(src, u64(srcBit) + u64(whole) * 8, rest), rest);
}

void CopyBitsIn(u8* dst, u32 dstBit, const u8* src, u32 count)
{
    const u32 whole = count >> 3;
    const u32 rest = count & 7;
    if ((dstBit & 7) == 0)
    {
        if (whole)
            std::memmove(dst + (dstBit >> 3), src, whole);
    }
    else
    {
        for (u32 i = 0; i < whole; ++i)
            PutBits(dst, u64(dstBit) + u64(i) * 8, src[i], 8);
    }
    if (rest)
        PutBits(dst, u64(dstBit) + u64(whole) * 8, src[whole], rest);
}

u32 WriteBitField(u32 width, u8* target, u32 dstShift, u32 value, u32 srcShift)
{
    if (width > 8)
        width = 8;
    const u32 mask = 0xFFu >> (8 - width);
    const u32 bits = srcShift < 32 ? (value >> srcShift) & mask : 0;
    if (dstShift < 8)
    {
        const u32 placed = mask << dstShift;
        *target = u8((*target & ~placed) | (bits << dstShift));
    }
    return 8 - width;
}

void qCBitVector::Assign(const qCBitVector& other)
{
    if (&other == this)
        return;
    if (other.m_uBitCount == 0)
    {
        Clear();
        return;
    }
    const u32 bytes = BitsToBytes(other.m_uBitCount);
    Grow(bytes);
    std::memcpy(m_pData, other.m_pData, bytes);
    m_uBitCount = other.m_uBitCount;
}

void qCBitVector::Resize(u32 bits)
{
    const u32 bytes = BitsToBytes(bits);
    if (m_uCapacity < bytes)
        Grow(bytes);
    else if (m_uCapacity > bytes)
        Shrink(bytes);
    m_uBitCount = bits;
}

bool qCBitVector::Append(const u8* src, u32 count)
{
    if (count == 0)
        return true;
    if (count > 0xFFFFFFFFu - m_uBitCount)
        return false;
    // The source may be this vector's own buffer, which Grow can move.
    const bool own = m_pData && src >= m_pData && src < m_pData + m_uCapacity;
    const u64 offset = own ? u64(src - m_pData) : 0;
    Grow(BitsToBytes(m_uBitCount + count));
    CopyBitsIn(m_pData, m_uBitCount, own ? m_pData + offset : src, count);
    m_uBitCount += count;
    // Grown bytes are uninitialised and savers write whole bytes: the bits past the count are cleared.
    if (m_uBitCount & 7)
        m_pData[m_uBitCount >> 3] &= u8((1u << (m_uBitCount & 7)) - 1);
    return true;
}

bool qCBitVector::Read(u8* dst, u32 first, u32 count) const
{
    if (first > m_uBitCount || count > m_uBitCount - first)
        return false;
    if (count)
        CopyBitsOut(dst, m_pData, first, count);
    return true;
}

bool qCBitVector::ReadBack(u8* dst, u32 count) const
{
    if (count > m_uBitCount)
        return false;
    return Read(dst, m_uBitCount - count, count);
}

void qCBitVector::Clear()
{
    if (m_uCapacity)
        GetMemoryManager()->Free(m_pData);
    m_pData = nullptr;
    m_uCapacity = 0;
    m_uBitCount = 0;
}

void qCBitVector::TakeFrom(qCBitVector& other)
{
    Clear();
    m_pData = other.m_pData;
    m_uCapacity = other.m_uCapacity;
    m_uBitCount = other.m_uBitCount;
    other.m_pData = nullptr;
    other.m_uCapacity = 0;
    other.m_uBitCount = 0;
}

void qCBitVector::Grow(u32 bytes)
{
    if (bytes <= m_uCapacity)
        return;
    u64 capacity;
    if (m_uCapacity == 0)
        capacity = bytes < 8 ? 8 : bytes;
    else
    {
        capacity = m_uCapacity;
        while (capacity < bytes)
            capacity *= 2;
    }
    // Bit counts are u32, so 2^29 bytes always hold the need.
    if (capacity > 0x20000000u)
        capacity = 0x20000000u;
    Reallocate(u32(capacity));
}

void qCBitVector::Shrink(u32 bytes)
{
    if (bytes == 0)
    {
        Clear();
        return;
    }
    const u32 floor = bytes < 8 ? 8 : bytes;
    if (u64(m_uCapacity) >= u64(floor) * 2)
        Reallocate(floor);
}

void qCBitVector::Reallocate(u32 bytes)
{
    qIMemoryManager* manager = GetMemoryManager();
    void* block = m_pData ? manager->Realloc(m_pData, m_uCapacity, bytes, 1) : manager->Alloc(bytes, 1);
    if (!block)
        qFatalOutOfMemory(bytes, 1);
    m_pData = static_cast<u8*>(block);
    m_uCapacity = bytes;
}

// Runs of bits between byte buffers at any bit offset, single-bit helpers and a growable bit
// vector. Bit i of a buffer is bit (i mod 8) of byte i / 8, least significant bit first.
#pragma once

#include "platform/Types.h"

// dst bits 0..count-1 receive src bits srcBit..srcBit+count-1; the bits of the last destination
// byte above count mod 8 keep their values. Only the source bytes holding those bits are read.
void CopyBitsOut(u8* dst, const u8* src, u32 srcBit, u32 count);
// dst bits dstBit..dstBit+count-1 receive src bits 0..count-1; all other destination bits keep
// their values.
void CopyBitsIn(u8* dst, u32 dstBit, const u8* src, u32 count);

// A bit number of 32 or more tests false.
inline bool TestBit32(u32 value, u32 bit)
{
    return bit < 32 && ((value >> bit) & 1u) != 0;
}
inline bool TestBitInBytes(const u8* bytes, u32 bit)
{
    return ((bytes[bit >> 3] >> (bit & 7)) & 1u) != 0;
}

// Replaces the target byte's bits from dstShift with (value >> srcShift) masked to width bits
// (mask 0xFF >> (8 - width)); bits that would land above bit 7 are dropped. Returns 8 - width.
// A width above 8 acts as 8; shifts of 32 or more read zeros.
u32 WriteBitField(u32 width, u8* target, u32 dstShift, u32 value, u32 srcShift);

// A growable bit vector over a byte buffer from the memory manager (alignment 1).
//
// Growth: from an empty buffer the capacity becomes max(needed, 8) bytes; otherwise it doubles
// until it holds the need. Shrinking: a need of 0 frees; otherwise, when the capacity is at least
// twice max(needed, 8), the buffer is cut to max(needed, 8) bytes.
class qCBitVector
{
public:
    qCBitVector() = default;
    qCBitVector(const qCBitVector& other) { Assign(other); }
    qCBitVector(qCBitVector&& other) noexcept { TakeFrom(other); }
    qCBitVector& operator=(const qCBitVector& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    qCBitVector& operator=(qCBitVector&& other) noexcept
    {
        if (this != &other)
            TakeFrom(other);
        return *this;
    }
    ~qCBitVector() { Clear(); }

    // Takes a copy of other's bits; an empty other frees this vector's storage.
    void Assign(const qCBitVector& other);
    // Bit count = bits, growing or shrinking the storage; new bits are not cleared.
    void Resize(u32 bits);
    // Appends count bits of src (from bit 0). False, and nothing changes, when the bit count would
    // pass 2^32 - 1.
    bool Append(const u8* src, u32 count);
    // Copies count bits starting at bit first into dst (as CopyBitsOut). False, and dst untouched,
    // when the range passes the bit count.
    bool Read(u8* dst, u32 first, u32 count) const;
    // The last count bits.
    bool ReadBack(u8* dst, u32 count) const;
    // A bit at or beyond the bit count tests false.
    bool Test(u32 bit) const { return bit < m_uBitCount && TestBitInBytes(m_pData, bit); }
    // Frees the storage.
    void Clear();

    u8* GetData() { return m_pData; }
    const u8* GetData() const { return m_pData; }
    u32 GetCapacity() const { return m_uCapacity; }
    u32 GetBitCount() const { return m_uBitCount; }
    bool IsEmpty() const { return m_uBitCount == 0; }

private:
    u8* m_pData = nullptr;
    u32 m_uCapacity = 0;  // bytes allocated
    u32 m_uBitCount = 0;  // bits in use

    void TakeFrom(qCBitVector& other);
    void Grow(u32 bytes);
    void Shrink(u32 bytes);
    void Reallocate(u32 bytes);
};

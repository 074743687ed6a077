// Hand-built object binary images for tests, little-endian.
#pragma once

#include "platform/Types.h"

#include <gtest/gtest.h>
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"

#include <cstring>
#include <vector>

inline constexpr u32 kSerializableId = 0x001DA16Cu;
inline constexpr u32 kSharedId = 0x9E5B0103u; // qCTextShared

struct SBytes
{
    std::vector<u8> v;
    SBytes& U32(u32 x)
    {
        for (int i = 0; i < 4; ++i)
            v.push_back(u8(x >> (8 * i)));
        return *this;
    }
    SBytes& Str(const char* s)
    {
        U32(u32(std::strlen(s)));
        v.insert(v.end(), s, s + std::strlen(s));
        return *this;
    }
    SBytes& Float(float f)
    {
        u32 x;
        std::memcpy(&x, &f, 4);
        return U32(x);
    }
    SBytes& Bytes(const SBytes& more)
    {
        v.insert(v.end(), more.v.begin(), more.v.end());
        return *this;
    }
    SBytes& Class(const char* name, u32 id, u32 parent) { return Str(name).U32(id).U32(1).U32(0).U32(parent); }
    // Version 16 without flags, then a class table of qCTextShared and its base.
    SBytes& SharedHeader(u32 extraClasses = 0)
    {
        U32(16).U32(0).U32(ObjectBinary::kOpenTag).U32(2 + extraClasses);
        Class("qCTextShared", kSharedId, kSerializableId).Class("qISerializable", kSerializableId, 0xFFFFFFFFu);
        for (u32 i = 0; i < extraClasses; ++i)
            Class("Padding", 0x70000000u + i, 0xFFFFFFFFu);
        return U32(ObjectBinary::kCloseTag);
    }
    // A qCTextShared body with class index 0.
    SBytes& SharedBody(i32 value, u32 reference)
    {
        return U32(ObjectBinary::kOpenTag).U32(0).U32(u32(value)).U32(reference).U32(ObjectBinary::kCloseTag);
    }
};

// A memory stream holding bytes, read from the start.
inline void FillStream(qCMemoryBinaryStream& stream, const std::vector<u8>& bytes)
{
    stream.m_Buffer.Clear();
    for (u8 b : bytes)
        stream.m_Buffer.Append(b);
    stream.SetReadPos(0);
}

// The binary image of an object graph (empty when the save fails), and a load from such bytes.
inline std::vector<u8> SaveBinaryBytes(qISerializable& root)
{
    qCTVector<u8> buffer;
    if (!SaveObjectToBinaryBuffer(&root, buffer))
        return {};
    return std::vector<u8>(buffer.begin(), buffer.end());
}

inline bool LoadBinaryBytes(const std::vector<u8>& bytes, qISerializable& root)
{
    qCTVector<u8> buffer;
    for (u8 b : bytes)
        buffer.Append(b);
    return LoadObjectFromBinaryBuffer(&root, buffer);
}

// The offset just after the class-table entry's name in an image: its id, major, minor and parent
// follow. Fails the test and answers 0 when no entry has that name.
inline size_t FindClassEntry(const std::vector<u8>& bytes, const char* name)
{
    const u32 length = u32(std::strlen(name));
    for (size_t i = 0; i + 4 + length <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], &length, 4) == 0 && std::memcmp(&bytes[i + 4], name, length) == 0)
            return i + 4 + length;
    ADD_FAILURE() << "no class entry " << name;
    return 0;
}

inline void PutU32(std::vector<u8>& bytes, size_t at, u32 value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// The raw vector form of plain element vectors (mesh vertices and triangles, vertex layers).
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/serialize/Serializer.h"

#include <cstring>

// Comment "typeof(qCTVector<t_Object>)", the u32 count (no label), then one "Bytes" block of
// count x sizeof(T) bytes. A stored count is bounded by the bytes left before anything is
// allocated; owner names the object in the report.
template <class T>
bool SerializeRawVector(qISerializer& s, qCTVector<T>& elements, const char* owner)
{
    s.Comment("typeof(qCTVector<t_Object>)");
    u32 count = elements.GetCount();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    const u64 size = u64(count) * sizeof(T);
    if (s.IsSaving())
        return s.SerializeData(const_cast<T*>(elements.GetData()), u32(size), "Bytes");
    if (size > 0xFFFFFFFFull || size > s.GetBytesRemaining())
    {
        s.ReportError("%s: %u stored elements of %u bytes are more than the input holds", owner, count,
                      u32(sizeof(T)));
        return false;
    }
    qCTVector<u8> bytes;
    if (!s.SerializeDataBlock(bytes, u32(size), "Bytes"))
        return false;
    if (s.IsReleasing())
        return true;
    elements.Resize(count);
    if (size)
        std::memcpy(static_cast<void*>(elements.GetData()), bytes.GetData(), size);
    return true;
}

// The height map reader: the input (after one selector byte) is an object file, binary or text,
// whose root is a height map with its layers and generators. Whatever loads answers its ground
// queries, generates its tiles and collision samples, and saves and loads again to the same bytes.
#include "FuzzSupport.h"

#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "world/BasicHeightMapGo.h"

#include <cstring>

namespace
{
bool Load(qCBasicHeightMapGo& map, const uint8_t* data, size_t size, bool binary)
{
    if (binary)
    {
        qCTVector<u8> buffer;
        buffer.Resize(u32(size));
        if (size)
            std::memcpy(buffer.GetData(), data, size);
        return LoadObjectFromBinaryBuffer(&map, buffer);
    }
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(reinterpret_cast<const char*>(data), u32(size)));
    qCTextLoader loader;
    return loader.Open(stream) && loader.SerializeRoot(&map, "Object");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size == 0)
        return 0;
    const bool binary = (data[0] & 1) == 0;
    qCBasicHeightMapGo map;
    if (!Load(map, data + 1, size - 1, binary))
        return 0;

    // Queries over whatever the layers hold.
    const qCBox3 box = map.GetWorldBox();
    for (u32 k = 0; k < 6; ++k)
    {
        const f32 t = f32(k) * 0.5f - 1.0f;
        const f32 x = box.m_v3Min.m_fX + t * map.GetSize().m_fX;
        const f32 z = box.m_v3Min.m_fZ + t * map.GetSize().m_fY;
        (void)map.GetHeightAt(x, z);
        (void)map.GetGroundChannelAt(x, z);
        qCVec3 n, tz, tx;
        map.GetNormalAt(k * 3, k * 5, n, tz, tx);
    }
    for (u32 i = 0; i < map.GetLayerCount(); ++i)
    {
        qCTString<qChar> label;
        map.GetLayer(i)->GetChannelLabel(label, 0);
        (void)map.GetLayer(i)->IsDirtyInArea(0.0f, 0.0f, map.GetSize().m_fX, map.GetSize().m_fY);
    }

    qCTVector<u8> first;
    const bool saved = SaveObjectToBinaryBuffer(&map, first);
    // Generation out of a scene: tiles and samples only.
    map.MarkAllDirty();
    map.Refresh(qSHmGenerateFlags{true, false});
    qCVec3 hit;
    qCBox3 hitBox;
    (void)map.RayCast(box.GetCenter() + qCVec3(0.0f, 2000.0f, 0.0f), box.GetCenter() - qCVec3(0.0f, 2000.0f, 0.0f),
                      hit, hitBox);

    if (saved)
    {
        qCBasicHeightMapGo again;
        Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(&again, first));
        qCTVector<u8> second;
        Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&again, second));
        Q_FUZZ_CHECK(first.GetCount() == second.GetCount());
        Q_FUZZ_CHECK(std::memcmp(first.GetData(), second.GetData(), first.GetCount()) == 0);
    }
    return 0;
}

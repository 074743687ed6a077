// The ear-cutting polygon triangulator on arbitrary rings (repeated, collinear, self-touching,
// non-finite, empty and long ones): whole triangles naming existing vertices, no hang, no fault.
#include "FuzzSupport.h"

#include "maths/Earcut.h"

#include <cstring>

namespace
{
// Points on a small grid from one byte make repeats and collinear runs common; raw floats bring
// extreme and non-finite values.
qCVec2 RingPoint(qCFuzzInput& in, bool grid)
{
    if (grid)
    {
        const u8 b = in.Byte();
        return qCVec2(float(b & 15) - 4.0f, float(b >> 4) - 4.0f);
    }
    const f32 x = in.F32();
    return qCVec2(x, in.F32());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    const u8 mode = in.Byte();
    const bool grid = (mode & 1) == 0;
    const u32 ringCount = 1 + (mode >> 1) % 6;
    EarcutPolygon polygon;
    size_t total = 0;
    for (u32 r = 0; r < ringCount && !in.IsEmpty(); ++r)
    {
        EarcutRing& ring = *polygon.AppendDefault();
        // Up to 1023 points: long rings take the hashed ear search.
        const u32 n = (u32(in.Byte()) | (u32(in.Byte()) << 8)) % 1024;
        for (u32 i = 0; i < n && !in.IsEmpty(); ++i)
            ring.Append(RingPoint(in, grid));
        total += ring.GetCount();
    }
    const qCTVector<u32> indices = earcut(polygon);
    Q_FUZZ_CHECK(indices.GetCount() % 3 == 0);
    for (uint32_t i : indices)
        Q_FUZZ_CHECK(i < total);
    return 0;
}

/*
 * Blends grid values at a position from the four points around it, for packed colours and single
 * bytes, and compares rectangles of points. The samplers that take a position check the data with
 * Covered, find the cell with LookupCell and hand both to their Corners version. The Corners
 * versions check nothing, so a direct caller must bring a cell of a grid its data covers.
 */
#include "world/HmGridSampler.h"

#include "kernel/color/ColorConvert.h"

#include <cmath>

namespace
{
bool Covered(const qSHmGrid& grid, const void* data, u64 count)
{
    return data && grid.m_uCountX >= 2 && grid.m_uCountZ >= 2 && count >= grid.GetPointCount();
}
} // namespace

u32 HmSampleRgba8Corners(const u32* p, const qSHmGridCell& c)
{
    u32 out = 0;
    BilinearRgba8(out, p[c.m_u00], p[c.m_u10], p[c.m_u01], p[c.m_u11], c.m_fFx, c.m_fFz);
    return out;
}

u32 HmSampleRgba8(const qSHmGrid& grid, const u32* pixels, u64 count, f32 x, f32 z)
{
    qSHmGridCell cell;
    if (!Covered(grid, pixels, count) || !grid.LookupCell(x, z, cell))
        return 0;
    return HmSampleRgba8Corners(pixels, cell);
}

u32 HmSampleByteCorners(const u8* d, u32 stride, const qSHmGridCell& c)
{
    const u32 lx = u32(c.m_fFx * 255.0f);
    const u32 lz = u32(c.m_fFz * 255.0f);
    const u32 d00 = d[u64(c.m_u00) * stride];
    const u32 d10 = d[u64(c.m_u10) * stride];
    const u32 d01 = d[u64(c.m_u01) * stride];
    const u32 d11 = d[u64(c.m_u11) * stride];
    // The weights sum to 255 x 255 = 65025 but the shift divides by 65536: four corners of 255
    // give 16581375 >> 16 = 253.
    return ((255 - lx) * (255 - lz) * d00 + lx * (255 - lz) * d10 + (255 - lx) * lz * d01 + lx * lz * d11) >> 16;
}

u32 HmSampleByte(const qSHmGrid& grid, const u8* data, u32 bytesPerPoint, u64 count, f32 x, f32 z)
{
    qSHmGridCell cell;
    if (!Covered(grid, data, count) || bytesPerPoint == 0 || !grid.LookupCell(x, z, cell))
        return 0;
    return HmSampleByteCorners(data, bytesPerPoint, cell);
}

qSHmRect qSHmRect::Grown() const
{
    // Unsigned steps wrap at the ends of i32, where signed overflow would be undefined.
    return qSHmRect{i32(u32(m_iX) - 1u), i32(u32(m_iZ) - 1u), i32(u32(m_iWidth) + 2u), i32(u32(m_iDepth) + 2u)};
}

bool qSHmRect::Overlaps(i32 x, i32 z, i32 width, i32 depth) const
{
    // Sums wrap as the stored words do: the cleared rectangle ends at -1 before its start.
    const i32 endX = i32(u32(m_iX) + u32(m_iWidth));
    const i32 endZ = i32(u32(m_iZ) + u32(m_iDepth));
    const i32 otherEndX = i32(u32(x) + u32(width));
    const i32 otherEndZ = i32(u32(z) + u32(depth));
    return x <= endX && m_iX <= otherEndX && z <= endZ && m_iZ <= otherEndZ;
}

// Samplers over the grids of a height map (heights, RGBA8 colours, bytes), stored row by row:
// point (x, z) at x + count X x z. Positions are in the map's local units. A grid with fewer than
// two points along an axis, or data shorter than its points, samples as 0.
#pragma once

#include "maths/Vector.h"
#include "platform/Types.h"

#include <cmath>

// The cell under a position and the fractions inside it; the four corners are
// (x0, x1) x (z0, z1) as point indices.
struct qSHmGridCell
{
    u32 m_u00 = 0;
    u32 m_u10 = 0;
    u32 m_u01 = 0;
    u32 m_u11 = 0;
    f32 m_fFx = 0.0f;
    f32 m_fFz = 0.0f;
};

struct qSHmGrid
{
    u32 m_uCountX = 0;
    u32 m_uCountZ = 0;
    f32 m_fCellX = 0.0f;
    f32 m_fCellZ = 0.0f;

    // count X x count Z, without overflow.
    u64 GetPointCount() const { return u64(m_uCountX) * u64(m_uCountZ); }
    // Below 0 (or NaN) the first cell at fraction 0; at or past the last point the last cell at
    // fraction 1. False when the grid has fewer than two points along an axis.
    inline bool LookupCell(f32 x, f32 z, qSHmGridCell& out) const;
};

namespace HmGridDetail
{
// Cell and fraction along one axis of count points (count >= 2).
inline void LookupAxis(f32 p, u32 count, f32 cell, u32& index, f32& fraction)
{
    const u32 last = count - 2;
    if (!(p >= 0.0f))
    {
        index = 0;
        fraction = 0.0f;
        return;
    }
    if (p >= cell * f32(count) - cell)
    {
        index = last;
        fraction = 1.0f;
        return;
    }
    const f32 q = p / cell;
    // Rounding can put q on the last point even below it: stay in the last cell (a cell size
    // that is not a number lands there too).
    index = q < f32(last) ? u32(q) : last;
    fraction = q - f32(index);
    if (!(fraction <= 1.0f))
        fraction = 1.0f;
}
} // namespace HmGridDetail

inline bool qSHmGrid::LookupCell(f32 x, f32 z, qSHmGridCell& out) const
{
    if (m_uCountX < 2 || m_uCountZ < 2)
        return false;
    u32 cx = 0;
    u32 cz = 0;
    HmGridDetail::LookupAxis(x, m_uCountX, m_fCellX, cx, out.m_fFx);
    HmGridDetail::LookupAxis(z, m_uCountZ, m_fCellZ, cz, out.m_fFz);
    out.m_u00 = cx + m_uCountX * cz;
    out.m_u10 = out.m_u00 + 1;
    out.m_u01 = out.m_u00 + m_uCountX;
    out.m_u11 = out.m_u01 + 1;
    return true;
}

// One axis of a grid with its limits worked out once, for code that samples one grid many times:
// Lookup answers as LookupAxis does for the same count and cell size.
struct qSHmAxis
{
    u32 m_uCount = 0;
    u32 m_uLast = 0; // the last cell
    f32 m_fCell = 0.0f;
    f32 m_fEnd = 0.0f; // where the last point lies
    f32 m_fLast = 0.0f;
    // Below it, a position's cell coordinate q decides alone (see Lookup); minus infinity when no
    // position may take that path.
    f32 m_fQuickLast = -INFINITY;

    static qSHmAxis Make(u32 count, f32 cell)
    {
        qSHmAxis axis;
        axis.m_uCount = count;
        axis.m_fCell = cell;
        if (count >= 2)
        {
            axis.m_uLast = count - 2;
            axis.m_fEnd = cell * f32(count) - cell;
            axis.m_fLast = f32(count - 2);
            // With a normal, positive cell size and a count well inside the float's precision,
            // q < last (q = p / cell, rounded) can only hold below the end.
            if (std::isnormal(cell) && cell > 0.0f && count <= (1u << 20))
                axis.m_fQuickLast = axis.m_fLast;
        }
        return axis;
    }
    // count >= 2.
    void Lookup(f32 p, u32& index, f32& fraction) const
    {
        const f32 q = p / m_fCell;
        if (p >= 0.0f && q < m_fQuickLast) [[likely]]
        {
            // Below 1 already: q less its whole part.
            index = u32(q);
            fraction = q - f32(index);
            return;
        }
        LookupSlowly(p, index, fraction);
    }
    // As LookupAxis, step by step.
    void LookupSlowly(f32 p, u32& index, f32& fraction) const
    {
        if (!(p >= 0.0f))
        {
            index = 0;
            fraction = 0.0f;
            return;
        }
        if (p >= m_fEnd)
        {
            index = m_uLast;
            fraction = 1.0f;
            return;
        }
        const f32 q = p / m_fCell;
        index = q < m_fLast ? u32(q) : m_uLast;
        const f32 f = q - f32(index);
        fraction = f <= 1.0f ? f : 1.0f;
    }
};

// A grid's two axes prepared once; SampleFloat answers as HmSampleFloat over the same grid.
struct qSHmGridSampler
{
    qSHmAxis m_oX;
    qSHmAxis m_oZ;
    // The values a sample needs; more than any data can hold when the grid has too few points.
    u64 m_uPoints = ~u64(0);

    static qSHmGridSampler Make(u32 countX, u32 countZ, f32 cellX, f32 cellZ)
    {
        qSHmGridSampler sampler;
        sampler.m_oX = qSHmAxis::Make(countX, cellX);
        sampler.m_oZ = qSHmAxis::Make(countZ, cellZ);
        if (countX >= 2 && countZ >= 2)
            sampler.m_uPoints = u64(countX) * u64(countZ);
        return sampler;
    }
    // values holds count values (null only with none).
    f32 SampleFloat(const f32* values, u64 count, f32 x, f32 z) const
    {
        if (count < m_uPoints)
            return 0.0f;
        u32 cx = 0;
        u32 cz = 0;
        f32 fx = 0.0f;
        f32 fz = 0.0f;
        m_oX.Lookup(x, cx, fx);
        m_oZ.Lookup(z, cz, fz);
        const f32* v = values + (cx + m_oX.m_uCount * cz);
        const f32* w = v + m_oX.m_uCount;
        return ((1.0f - fx) * v[0] + fx * v[1]) * (1.0f - fz) + ((1.0f - fx) * w[0] + fx * w[1]) * fz;
    }
};

// ((1 - fx) v00 + fx v10)(1 - fz) + ((1 - fx) v01 + fx v11) fz. count is the number of values.
inline f32 HmSampleFloatCorners(const f32* v, const qSHmGridCell& c)
{
    const f32 fx = c.m_fFx;
    const f32 fz = c.m_fFz;
    return ((1.0f - fx) * v[c.m_u00] + fx * v[c.m_u10]) * (1.0f - fz) + ((1.0f - fx) * v[c.m_u01] + fx * v[c.m_u11]) * fz;
}
inline f32 HmSampleFloat(const qSHmGrid& grid, const f32* values, u64 count, f32 x, f32 z)
{
    qSHmGridCell cell;
    if (!values || count < grid.GetPointCount() || !grid.LookupCell(x, z, cell))
        return 0.0f;
    return HmSampleFloatCorners(values, cell);
}
// The four-texel blend of the RGBA8 corners, packed.
u32 HmSampleRgba8(const qSHmGrid& grid, const u32* pixels, u64 count, f32 x, f32 z);
u32 HmSampleRgba8Corners(const u32* pixels, const qSHmGridCell& cell);
// One byte channel of points bytesPerPoint apart (data already points at the channel; count is
// the number of points), blended in fixed point: 0 to 253.
u32 HmSampleByte(const qSHmGrid& grid, const u8* data, u32 bytesPerPoint, u64 count, f32 x, f32 z);
u32 HmSampleByteCorners(const u8* data, u32 bytesPerPoint, const qSHmGridCell& cell);

// The normal at grid point (i, j) from central differences, with the Z tangent and the X tangent
// (the normal is their cross product, not normalised again); up at the border and over data
// shorter than the grid. Inline: mesh building calls it for every point of a map.
inline void HmGridNormal(const qSHmGrid& grid, const f32* h, u64 count, u32 i, u32 j, qCVec3& normal,
                         qCVec3& tangentZ, qCVec3& tangentX);

// The same inside the border from the differences right - left and below - above of the point's
// neighbours; normal, tangentZ and tangentX hold up, +Z and +X on entry.
inline void HmGridNormalFromDifferences(const qSHmGrid& grid, f32 dx, f32 dz, qCVec3& normal, qCVec3& tangentZ,
                                        qCVec3& tangentX)
{
    qCVec3(2.0f * grid.m_fCellX, dx, 0.0f).GetNormalized(tangentX);
    qCVec3(0.0f, dz, 2.0f * grid.m_fCellZ).GetNormalized(tangentZ);
    normal = tangentZ.Cross(tangentX);
}

inline void HmGridNormal(const qSHmGrid& grid, const f32* h, u64 count, u32 i, u32 j, qCVec3& normal,
                         qCVec3& tangentZ, qCVec3& tangentX)
{
    normal = qCVec3(0.0f, 1.0f, 0.0f);
    tangentZ = qCVec3(0.0f, 0.0f, 1.0f);
    tangentX = qCVec3(1.0f, 0.0f, 0.0f);
    const u32 w = grid.m_uCountX;
    if (i == 0 || j == 0 || i + 1 >= w || j + 1 >= grid.m_uCountZ || !h || count < grid.GetPointCount())
        return;
    auto at = [&](u32 x, u32 z) { return h[u64(x) + u64(w) * z]; };
    HmGridNormalFromDifferences(grid, at(i + 1, j) - at(i - 1, j), at(i, j + 1) - at(i, j - 1), normal, tangentZ,
                                tangentX);
}

// A rectangle of points {x, z, width, depth}.
struct qSHmRect
{
    i32 m_iX = 2147483647;
    i32 m_iZ = 2147483647;
    i32 m_iWidth = -2147483647 - 1;
    i32 m_iDepth = -2147483647 - 1;

    // The cleared rectangle: x + width wraps to -1, so it overlaps nothing.
    static constexpr qSHmRect Cleared() { return qSHmRect{}; }
    // One point more on every side.
    qSHmRect Grown() const;
    // [x, x + width] against [other x, other x + other width], ends included, and likewise in Z.
    bool Overlaps(i32 x, i32 z, i32 width, i32 depth) const;
};

/*
 * Turns agent sizes and a box in world units into the whole cell counts Recast works with, and
 * offers them to the editor as labelled, limited properties. A setter divides by the current cell
 * size, rounds to cells, and writes the rounded size back in world units, so the value read
 * afterwards is the one the build uses. Changing a cell size therefore recomputes the counts that
 * depend on it. Serialisation reads and writes the raw block in a fixed order and derives the
 * values that older data lacks.
 */
#include "navigation/navmesh/DetourNavMeshConfig.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A float count of cells as an int: 0 for NaN, the int range's ends past them (stored data may
// hold anything).
i32 ToCells(f32 value)
{
    // NaN is the one value that differs from itself, and converting it to an int would be
    // undefined.
    if (!(value == value))
        return 0;
    // 2147483520 is the largest float below 2^31; the next one up no longer fits an int, so the
    // conversion has to be capped here.
    if (value >= 2147483520.0f)
        return 2147483520;
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return i32(value);
}

// Shared by the editor's minimum constraints and the cell-size setters, so both stop at the same
// value.
constexpr f32 kSmallestCell = 1e-7f;

// Property setters run the conversions further down, so an edit in the editor goes through the
// same rounding as a call from code.
void FillDetourNavMeshConfig(qIMetaClass* meta)
{
    using C = qCDetourNavMeshConfig;
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Detour config"_qs);
    metaClass->SetVersion(C::kVersionMajor, C::kVersionMinor);
    // The type of the minimum picks the constraint's type: kSmallestCell makes an f32 constraint,
    // 1u a u32 one. It must match the type of the property it is attached to.
    const auto atLeast = [](qIMetaField* field, auto minimum) {
        if (field)
            field->AddConstraint(new qCTMinMetaConstraint<decltype(minimum)>(minimum));
    };
    // Hands the field back, null included, so that a registration can be nested inside label and
    // label inside atLeast.
    const auto label = [](qIMetaField* field, const qCTStringRef<qChar>& text) {
        if (field)
            field->SetLabel(text);
        return field;
    };
    SetPendingMemberGroup("Walkable limits"_qs);
    // The clamp lets 90 through, but the setter caps at 89, so entering 90 stores 89.
    if (qIMetaField* slope = label(RegisterMetaProperty<C>(meta, 55010000u, "GetWalkableSlopeAngle/SetWalkableSlopeAngle"_qs,
                                                           &C::GetWalkableSlopeAngle, &C::SetWalkableSlopeAngle),
                                   "Slope"_qs))
        slope->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 90.0f));
    atLeast(label(RegisterMetaProperty<C>(meta, 55010001u, "GetDesiredWalkableHeight/SetDesiredWalkableHeight"_qs,
                                          &C::GetDesiredWalkableHeight, &C::SetDesiredWalkableHeight),
                  "Stair (desired)"_qs),
            kSmallestCell);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010002u, "GetNormalizedWalkableHeight/SetNormalizedWalkableHeight"_qs,
                                          &C::GetNormalizedWalkableHeight, &C::SetNormalizedWalkableHeight),
                  "Stair (quantums)"_qs),
            1u);
    // Registered with a getter alone, which makes it a read-out: cells times cell height, 10 * 0.2
    // = 2.0 with the defaults.
    label(RegisterMetaProperty<C>(meta, 55010003u, "GetQuantizedWalkableHeight"_qs, &C::GetQuantizedWalkableHeight),
          "Stair (quantized)"_qs);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010004u, "GetWalkableClimb/SetWalkableClimb"_qs, &C::GetWalkableClimb,
                                          &C::SetWalkableClimb),
                  "Walkable climb"_qs),
            kSmallestCell);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010005u, "GetWalkableRadius/SetWalkableRadius"_qs,
                                          &C::GetWalkableRadius, &C::SetWalkableRadius),
                  "Walkable radius"_qs),
            kSmallestCell);
    SetPendingMemberGroup("Volume probing"_qs);
    // The owning mesh sets the box from its own bounds: synchronisation leaves it alone.
    if (qIMetaField* bounds = label(RegisterMetaProperty<C>(meta, 55010006u, "Ui_GetBounding/Ui_SetBounding"_qs,
                                                            &C::Ui_GetBounding, &C::Ui_SetBounding),
                                    "Bounds"_qs))
        bounds->SetFlags(0x20u, true);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010007u, "GetProbeCellWidth/SetProbeCellWidth"_qs,
                                          &C::GetProbeCellWidth, &C::SetProbeCellWidth),
                  "Cell horizontal size"_qs),
            kSmallestCell);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010008u, "GetProbeWidthCount/SetProbeWidthCount"_qs,
                                          &C::GetProbeWidthCount, &C::SetProbeWidthCount),
                  "Horizontal resolution"_qs),
            1u);
    // The getter multiplies whole cells by the cell size, so it can differ from the box: the
    // default box is 2 wide, yet 7 cells of 0.3 show 2.1.
    label(RegisterMetaProperty<C>(meta, 55010012u, "GetBoundingVolumeHorizontalSize/SetBoundingVolumeHorizontalSize"_qs,
                                  &C::GetBoundingVolumeHorizontalSize, &C::SetBoundingVolumeHorizontalSize),
          "Total Horizontal size"_qs);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010010u, "GetProbeCellHeight/SetProbeCellHeight"_qs,
                                          &C::GetProbeCellHeight, &C::SetProbeCellHeight),
                  "Cell vertical size"_qs),
            kSmallestCell);
    atLeast(label(RegisterMetaProperty<C>(meta, 55010011u, "GetProbeHeightCount/SetProbeHeightCount"_qs,
                                          &C::GetProbeHeightCount, &C::SetProbeHeightCount),
                  "Vertical resolution"_qs),
            1u);
    label(RegisterMetaProperty<C>(meta, 55010009u, "GetBoundingVolumeVerticalSize/SetBoundingVolumeVerticalSize"_qs,
                                  &C::GetBoundingVolumeVerticalSize, &C::SetBoundingVolumeVerticalSize),
          "Total Vertical size"_qs);
    SetPendingMemberGroup(""_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourNavMeshConfig, qISerializable, MetaClassOption_None, &FillDetourNavMeshConfig)

qCDetourNavMeshConfig::qCDetourNavMeshConfig()
{
    // rcConfig is a plain struct without initialisers. After this constructor tileSize is the one
    // field still at the zero set here, and a tile size of zero means there is no tile grid yet.
    std::memset(&m_oRecast, 0, sizeof(m_oRecast));
    rcConfig& r = m_oRecast;
    // The cell sizes come first because the detail distances, the grid and the agent's cell counts
    // below are all derived from them.
    r.cs = 0.3f;
    r.ch = 0.2f;
    r.walkableSlopeAngle = 45.0f;
    r.maxSimplificationError = 1.3f;
    // The region sizes are edge lengths in cells and the Recast areas their squares: 8 * 8 = 64
    // and 20 * 20 = 400. Keep the pairs matched when changing either.
    m_iRegionMinSize = 8;
    m_iRegionMergeSize = 20;
    r.minRegionArea = 64;
    r.mergeRegionArea = 400;
    // Six is also the most vertices per polygon that Detour accepts when it creates tile data.
    r.maxVertsPerPoly = 6;
    m_fDetailSampleDistCells = 1.0f;
    r.detailSampleDist = m_fDetailSampleDistCells * r.cs;
    m_fDetailSampleMaxErrorCells = 0.2f;
    r.detailSampleMaxError = m_fDetailSampleMaxErrorCells * r.ch;
    for (u32 i = 0; i < 3; ++i)
    {
        r.bmin[i] = -1.0f;
        r.bmax[i] = 1.0f;
    }
    // Needs the box and the cell width: 2 / 0.3 + 0.5 = 7.17, so 7 cells along x and along z.
    SetGridFromBounds();
    // Height is rounded up and climb down, so the agent never gets less headroom or a higher step
    // than asked: 2.0 / 0.2 gives 10 cells, while 0.5 / 0.2 = 2.5 gives 2 cells and a climb of
    // 0.4.
    r.walkableHeight = ToCells(std::ceil(2.0f / r.ch));
    m_fWalkableHeight = f32(r.walkableHeight) * r.ch;
    r.walkableClimb = ToCells(std::floor(0.5f / r.ch));
    m_fWalkableClimb = f32(r.walkableClimb) * r.ch;
    SetRadiusCells(0.6f);
    // Counted in cells, so 3.6 world units at the default cell width; the cell-width setter leaves
    // the count alone.
    r.maxEdgeLen = 12;
}

namespace
{
// Cells over an extent; 0 when bounds or cell size give no number an int holds.
i32 CellCount(f32 extent, f32 cell)
{
    // Adding a half before the truncating cast rounds a positive count to the nearest cell. A zero
    // cell size gives infinity or NaN here, which the check below turns into 0.
    const f32 cells = extent / cell + 0.5f;
    return std::isfinite(cells) && cells > -2147483520.0f && cells < 2147483520.0f ? i32(cells) : 0;
}
} // namespace

// Must run after every change of the box or of the cell width. Recast's height is the cell count
// along z, so the box's y extent plays no part.
void qCDetourNavMeshConfig::SetGridFromBounds()
{
    m_oRecast.width = CellCount(m_oRecast.bmax[0] - m_oRecast.bmin[0], m_oRecast.cs);
    m_oRecast.height = CellCount(m_oRecast.bmax[2] - m_oRecast.bmin[2], m_oRecast.cs);
}

// Rounds up so that the mesh keeps at least the requested distance from walls: 0.7 at a cell width
// of 0.3 gives 3 cells and a stored radius of 0.9. The border is padding around a tile, so that
// erosion by the radius near its edge still sees the geometry beyond; it has to follow the radius,
// here 3 + 3 = 6.
void qCDetourNavMeshConfig::SetRadiusCells(f32 radius)
{
    m_oRecast.walkableRadius = ToCells(std::ceil(radius / m_oRecast.cs));
    m_oRecast.borderSize = m_oRecast.walkableRadius + 3;
    m_fWalkableRadius = f32(m_oRecast.walkableRadius) * m_oRecast.cs;
}

void qCDetourNavMeshConfig::SetWalkableSlopeAngle(f32 degrees)
{
    m_oRecast.walkableSlopeAngle = degrees <= 0.0f ? 0.0f : std::min(degrees, 89.0f);
}

// Rounds up to whole cells and stores the result: 2.1 at a cell height of 0.2 becomes 11 cells and
// reads back as 2.2.
void qCDetourNavMeshConfig::SetDesiredWalkableHeight(f32 height)
{
    m_oRecast.walkableHeight = ToCells(std::ceil(height / m_oRecast.ch));
    m_fWalkableHeight = f32(m_oRecast.walkableHeight) * m_oRecast.ch;
}

// Takes the cell count as given, so nothing is rounded and only the world height has to be
// derived.
void qCDetourNavMeshConfig::SetNormalizedWalkableHeight(u32 cells)
{
    m_oRecast.walkableHeight = i32(cells);
    m_fWalkableHeight = f32(cells) * m_oRecast.ch;
}

void qCDetourNavMeshConfig::SetWalkableClimb(f32 climb)
{
    m_oRecast.walkableClimb = ToCells(std::floor(climb / m_oRecast.ch));
    m_fWalkableClimb = f32(m_oRecast.walkableClimb) * m_oRecast.ch;
}

void qCDetourNavMeshConfig::SetWalkableRadius(f32 radius)
{
    SetRadiusCells(radius);
}

qCBox3 qCDetourNavMeshConfig::Ui_GetBounding() const
{
    const rcConfig& r = m_oRecast;
    return qCBox3(r.bmin[0], r.bmin[1], r.bmin[2], r.bmax[0], r.bmax[1], r.bmax[2]);
}

void qCDetourNavMeshConfig::Ui_SetBounding(qCBox3 box)
{
    for (u32 i = 0; i < 3; ++i)
    {
        m_oRecast.bmin[i] = box.m_v3Min[i];
        m_oRecast.bmax[i] = box.m_v3Max[i];
    }
    SetGridFromBounds();
}

// The new size must be in the block before the two helpers run, since both divide by it. From the
// defaults, a size of 0.5 gives a grid of 4 by 4, a radius of 2 cells (now 1.0) and a sample
// distance of 0.5.
void qCDetourNavMeshConfig::SetProbeCellWidth(f32 size)
{
    size = std::max(size, kSmallestCell);
    m_oRecast.cs = size;
    SetGridFromBounds();
    SetRadiusCells(m_fWalkableRadius);
    // Recast expects a detail sample distance of either zero or at least 0.9 cells, so smaller
    // factors turn the sampling off.
    m_oRecast.detailSampleDist = m_fDetailSampleDistCells < 0.9f ? 0.0f : size * m_fDetailSampleDistCells;
}

// Height and climb are requantised from their stored world sizes, and the rounded results replace
// them, so the next change starts from those. From the defaults, a size of 0.3 gives 7 cells and
// 2.1 for the height, 1 cell and 0.3 for the climb, and a sample error of 0.06.
void qCDetourNavMeshConfig::SetProbeCellHeight(f32 size)
{
    size = std::max(size, kSmallestCell);
    m_oRecast.walkableHeight = ToCells(std::ceil(m_fWalkableHeight / size));
    m_fWalkableHeight = f32(m_oRecast.walkableHeight) * size;
    m_oRecast.ch = size;
    m_oRecast.walkableClimb = ToCells(std::floor(m_fWalkableClimb / size));
    m_fWalkableClimb = f32(m_oRecast.walkableClimb) * size;
    m_oRecast.detailSampleMaxError = size * m_fDetailSampleMaxErrorCells;
}

// The order of the lists below is the stored layout, for reading and writing alike. A new value
// needs a higher minor version and its own check, or older data would be read out of step.
bool qCDetourNavMeshConfig::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    rcConfig& r = m_oRecast;
    // Stops at the first value that fails; those before it have already been replaced, so a failed
    // read leaves a partly filled configuration.
    const auto floats = [&](std::initializer_list<f32*> values) {
        for (f32* value : values)
            if (!s.SerializeFloat(*value, nullptr))
                return false;
        return true;
    };
    const auto ints = [&](std::initializer_list<i32*> values) {
        for (i32* value : values)
            if (!s.SerializeInt(*value, nullptr))
                return false;
        return true;
    };
    if (!floats({&r.cs, &r.ch, &r.walkableSlopeAngle}) ||
        !ints({&r.walkableHeight, &r.walkableClimb, &r.walkableRadius, &r.maxEdgeLen}) ||
        !floats({&r.maxSimplificationError}) || !ints({&r.minRegionArea, &r.mergeRegionArea, &r.maxVertsPerPoly}) ||
        !floats({&r.detailSampleDist, &r.detailSampleMaxError, &r.bmin[0], &r.bmin[1], &r.bmin[2], &r.bmax[0],
                 &r.bmax[1], &r.bmax[2]}) ||
        !ints({&r.width, &r.height}))
        return false;
    if (minor >= 2 && !ints({&r.borderSize, &r.tileSize, &m_iRegionMinSize, &m_iRegionMergeSize}))
        return false;
    if (!floats({&m_fWalkableHeight, &m_fWalkableClimb, &m_fWalkableRadius}))
        return false;
    // The value has to be consumed although it is not kept, because whatever the stream holds next
    // starts after it.
    if (minor == 0)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    // Done only for a read, so that saving or releasing leaves the members as they are. It has to
    // follow the reads above, since it divides by the loaded cell sizes.
    if (minor <= 1 && !s.IsSaving() && !s.IsReleasing())
    {
        // The inverse of squaring the edge length: an area of 64 gives 8, and 400 gives 20.
        // ToCells also copes with a negative area, whose root is NaN, by giving 0.
        m_iRegionMinSize = ToCells(std::sqrt(f32(r.minRegionArea)));
        m_iRegionMergeSize = ToCells(std::sqrt(f32(r.mergeRegionArea)));
        m_fDetailSampleMaxErrorCells = r.detailSampleMaxError / r.ch;
        m_fDetailSampleDistCells = r.detailSampleDist / r.cs;
        // Restores the border, which this older data lacks, and rounds the loaded radius to whole
        // cells of the loaded width.
        SetRadiusCells(m_fWalkableRadius);
    }
    return true;
}

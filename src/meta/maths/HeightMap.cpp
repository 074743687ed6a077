/*
 * Implements a grid of heights over the XZ plane: building, storing, sampling and drawing it, and
 * exposing it to the editor. Sampling takes two steps: LocateCell turns a position into a cell
 * with fractions and four vertex indices, and the height, slope, normal and tangent methods
 * interpolate from that cell without checking it again. The heights lie row by row along X, with
 * one more vertex than tiles on each axis, and IsConsistent ties their number to the tiles count
 * after loading. The adapters at the top forward editor calls to the map as a whole or to one
 * vertex.
 */
#include "meta/maths/HeightMap.h"

#include "maths/Box.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/Access.h"
#include "meta/Aspect.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaAdapter.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "kernel/serialize/Serializer.h"

#include <cmath>

namespace
{
constexpr f32 kMinTileSize = 0.1f; // a tenth of the default tile size

// Declared ahead because FillHeightMap calls it, while its definition needs the adapter classes
// further down.
void AttachHeightMapAccesses(qCMetaClass* meta);

void FillHeightMap(qIMetaClass* meta)
{
    // The cast is unchecked, so this function may only be registered for classes whose meta object
    // is a qCMetaClass.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qCHeightMap::kVersionMajor, qCHeightMap::kVersionMinor);
    metaClass->SetLabel("Heightmap"_qs);
    // Registration may return null, which the lambda tolerates so that the calls below can be
    // nested.
    auto hide = [](qIMetaMember* member) {
        if (member)
            member->SetFlags(MetaItem_Trait1, false);
    };
    RegisterMetaAttribute<qCHeightMap, &qCHeightMap::m_v3Corner>(meta, 0x002442CAu, "m_v3Corner"_qs);
    hide(RegisterMetaAttribute<qCHeightMap, &qCHeightMap::m_v2TileSize>(meta, 0x002442CBu, "m_v2TileSize"_qs));
    hide(RegisterMetaAttribute<qCHeightMap, &qCHeightMap::m_u2TilesCount>(meta, 0x002442CCu, "m_u2TilesCount"_qs));
    hide(RegisterMetaAttribute<qCHeightMap, &qCHeightMap::m_vfHeights>(meta, 0x002442CDu, "m_vfHeights"_qs));
    // Edits of this property pass through SetTileSize and its lower limit, which a write to the
    // member m_v2TileSize would bypass.
    if (auto* p = RegisterMetaProperty<qCHeightMap>(meta, 0x002442CEu, "GetTileSize/SetTileSize"_qs,
                                                    &qCHeightMap::GetTileSize, &qCHeightMap::SetTileSize))
        p->SetLabel("Tile size"_qs);
    if (auto* p = RegisterMetaProperty<qCHeightMap>(meta, 0x002442CFu, "GetTilesCount/_UiSetTilesCount"_qs,
                                                    &qCHeightMap::GetTilesCount, &qCHeightMap::_UiSetTilesCount))
        p->SetLabel("Tiles count"_qs);
    AttachHeightMapAccesses(metaClass);
}

const qCTStringRef<qChar> kVertexAspectName = "HeightMapVertices"_qs;

// Null when the subject holds no value or one of another type; the adapters then do nothing.
qCHeightMap* SubjectMap(const qCSubject& subject)
{
    return subject.GetValue().GetValueAs<qCHeightMap>();
}

// The map of a vertex subject whose index names one of its heights.
qCHeightMap* SubjectVertexMap(const qCSubject& subject)
{
    qCHeightMap* map = SubjectMap(subject);
    return map && subject.GetIndex() < map->GetHeightsCount() ? map : nullptr;
}

// Only the number is reported and the subject vector stays unfilled. A vertex is identified by the
// index of its subject, which SubjectVertexMap checks against the heights again on each call.
u32 CountVertices(const qCVariant& value, qCTVector<qCSubject>&, u32)
{
    const qCHeightMap* map = value.GetValueAs<qCHeightMap>();
    return map ? map->GetHeightsCount() : 0;
}

class qCHeightMapVertexDraw : public qIDraw3dAccess
{
public:
    // The index is checked on each draw because the map may have been given fewer tiles since the
    // subject was made.
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        if (const qCHeightMap* map = SubjectVertexMap(subject))
            map->DrawVertex(renderer, subject.GetIndex(), state);
    }
};

class qCHeightMapVertexPick : public qIPick3dAccess
{
public:
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void*) override
    {
        // Only the box inside out is written. Without a valid vertex out keeps what the caller put
        // there.
        if (const qCHeightMap* map = SubjectVertexMap(subject))
            map->GetVertexBounds(subject.GetIndex(), &out.m_b3Box);
    }
};

class qCHeightMapVertexMove : public qIMove3dAccess
{
public:
    // The subject is const, but the map it refers to is changed in place.
    void Move(const qCSubject& subject, const qCVec3& delta, void*) override
    {
        if (qCHeightMap* map = SubjectVertexMap(subject))
            map->MoveVertex(subject.GetIndex(), delta);
    }
};

class qCHeightMapDraw : public qIDraw3dAccess
{
public:
    // The whole map is drawn with the plain parameters of the state; unlike a vertex, it does not
    // depend on selection or highlight.
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        if (const qCHeightMap* map = SubjectMap(subject))
            map->Draw(renderer, state.m_oParams);
    }
};

class qCHeightMapPick : public qIPick3dAccess
{
public:
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void*) override
    {
        if (const qCHeightMap* map = SubjectMap(subject))
            map->GetBounds(&out.m_b3Box);
    }
};

class qCHeightMapMove : public qIMove3dAccess
{
public:
    void Move(const qCSubject& subject, const qCVec3& delta, void*) override
    {
        if (qCHeightMap* map = SubjectMap(subject))
            map->Move(delta);
    }
};

void AttachHeightMapAccesses(qCMetaClass* meta)
{
    if (!meta)
        return;
    // The whole map under the default aspect, each vertex under its own.
    AttachAdapter<qIDraw3dAccess, qCHeightMapDraw>(meta);
    AttachAdapter<qIPick3dAccess, qCHeightMapPick>(meta);
    AttachAdapter<qIMove3dAccess, qCHeightMapMove>(meta);
    auto* vertices = new qCCustomMetaAspect;
    vertices->SetSubjectCountCallback(&CountVertices);
    // The name is the key by which GetHeightMapVertexAspect finds this aspect again.
    meta->AddAspect(vertices, 0, kVertexAspectName);
    // Passing the aspect keeps these adapters apart from the whole-map ones, which serve the same
    // three access interfaces.
    AttachAdapter<qIDraw3dAccess, qCHeightMapVertexDraw>(meta, vertices);
    AttachAdapter<qIPick3dAccess, qCHeightMapVertexPick>(meta, vertices);
    AttachAdapter<qIMove3dAccess, qCHeightMapVertexMove>(meta, vertices);
}

// The far end of an axis of count tiles; an axis without tiles has only vertex 0.
void SetLastCell(u32 count, u32& cell, f32& frac)
{
    // The far border is expressed as the end of the last tile, not as a cell of its own: 4 tiles
    // give cell 3 with fraction 1, which is vertex 4. That way the next vertex still exists.
    cell = count > 0 ? count - 1 : 0;
    frac = count > 0 ? 1.0f : 0.0f;
}

// One axis of LocateCell; true when d falls outside [0, extent) or past the last tile.
bool LocateAxis(f32 d, f32 extent, u32 count, f32 tileSize, u32& cell, f32& frac)
{
    if (d < 0.0f)
    {
        // Positions before the map take the height of its first vertex on this axis.
        cell = 0;
        frac = 0.0f;
        return true;
    }
    if (d >= extent)
    {
        // The extent itself already counts as outside: with 4 tiles of size 1, d = 4 gives cell 3,
        // fraction 1 and true.
        SetLastCell(count, cell, frac);
        return true;
    }
    // With tiles of size 2, d = 5 gives q = 2.5, hence cell 2 and fraction 0.5.
    const f32 q = d / tileSize;
    const f32 whole = std::floor(q);
    // Extents larger than the tiles (a shrunk tile size) must not reach past the last cell, nor a
    // tile size below the floor (set on the member itself) before the first.
    if (!(whole >= 0.0f && whole < f32(count)))
    {
        // With 10 tiles shrunk to 0.5 and an extent still at 10, d = 7 gives 14, which is past the
        // last tile, so cell 9 with fraction 1 results. The negated condition also catches NaN,
        // which must not reach the integer conversion below.
        SetLastCell(count, cell, frac);
        return true;
    }
    cell = u32(whole);
    frac = q - whole;
    return false;
}

// Heights as one raw block. A reader takes only expectedCount heights, so a corrupt count never
// allocates.
bool SerializeHeightBytes(qISerializer& s, qCTVector<f32>& heights, u32 expectedCount)
{
    s.Comment("typeof(qCTVector<t_Object>)");
    u32 count = heights.GetCount();
    // When saving, this writes the real count; when loading, it overwrites the local one, which is
    // compared before the vector is touched.
    if (!s.SerializeUInt(count, nullptr))
        return false;
    if (!s.IsSaving())
    {
        if (count != expectedCount)
            return false;
        heights.Resize(count);
    }
    // A reader fills the buffer directly, so the resize above has to come first.
    return s.SerializeData(heights.GetData(), count * u32(sizeof(f32)), "Bytes");
}
} // namespace

Q_META_CLASS_REGISTER(qCHeightMap, qISerializable, MetaClassOption_None, &FillHeightMap)

qCHeightMap::qCHeightMap(const qCUInt2& count)
    : m_v2Size(f32(count.m_uX) * 1.0f, f32(count.m_uY) * 1.0f), m_u2TilesCount(count)
{
    // Tiles are bounded by vertices on both sides, so 2 x 3 tiles need 3 * 4 = 12 heights.
    m_vfHeights.Resize((count.m_uX + 1) * (count.m_uY + 1));
}

void qCHeightMap::CopyFrom(const qCHeightMap& o)
{
    m_v3Corner = o.m_v3Corner;
    m_v2TileSize = o.m_v2TileSize;
    m_u2TilesCount = o.m_u2TilesCount;
    m_vfHeights = o.m_vfHeights;
}

void qCHeightMap::SetTilesCount(const qCUInt2& count, f32 fill)
{
    m_u2TilesCount = count;
    // Each axis gets at least one tile: a request for 0 x 5 gives 1 x 5 tiles and 2 * 6 = 12
    // heights.
    m_u2TilesCount.Max(qCUInt2::One);
    m_v2Size.Set(f32(count.m_uX) * m_v2TileSize.m_fX, f32(count.m_uY) * m_v2TileSize.m_fY);
    m_vfHeights.Resize((m_u2TilesCount.m_uX + 1) * (m_u2TilesCount.m_uY + 1));
    // Existing heights are not carried over to the new grid; each one is overwritten with fill.
    for (u32 i = 0; i < m_vfHeights.GetCount(); ++i)
        m_vfHeights[i] = fill;
}

void qCHeightMap::SetTileSize(const qCVec2& size)
{
    // Written as "greater than", the test also replaces NaN by the minimum. The extents in
    // m_v2Size are not recomputed here, which is why LocateAxis checks the tile number as well as
    // the extent.
    m_v2TileSize.Set(size.m_fX > kMinTileSize ? size.m_fX : kMinTileSize,
                     size.m_fY > kMinTileSize ? size.m_fY : kMinTileSize);
}

bool qCHeightMap::IsConsistent() const
{
    // The second component of the tiles count runs along the world's Z axis; Y is the height.
    const u32 x = m_u2TilesCount.m_uX, z = m_u2TilesCount.m_uY;
    const u64 vertices = u64(x + u64(1)) * (z + u64(1));
    if (vertices > kMaxHeightsCount || vertices != m_vfHeights.GetCount())
        return false;
    // Extents larger than the tiles are kept: the editor saves them after shrinking the tile size,
    // and cell lookups stay inside the tiles. Non-finite sizes are refused.
    return std::isfinite(m_v2Size.m_fX) && std::isfinite(m_v2Size.m_fY) && std::isfinite(m_v2TileSize.m_fX) &&
           std::isfinite(m_v2TileSize.m_fY);
}

// The order of the fields is the stored format: corner, extents, tile size, tiles count, heights.
// The heights come last because their expected number follows from the tiles count. When loading
// fails, the members read so far keep their new values, so the map should not be used then.
bool qCHeightMap::Serialize(qISerializer& s)
{
    if (!s.SerializeFloat(m_v3Corner.m_fX, nullptr) || !s.SerializeFloat(m_v3Corner.m_fY, nullptr) ||
        !s.SerializeFloat(m_v3Corner.m_fZ, nullptr) || !s.SerializeFloat(m_v2Size.m_fX, nullptr) ||
        !s.SerializeFloat(m_v2Size.m_fY, nullptr) || !s.SerializeFloat(m_v2TileSize.m_fX, nullptr) ||
        !s.SerializeFloat(m_v2TileSize.m_fY, nullptr))
        return false;
    if (!SerializeUInt2(s, m_u2TilesCount.m_uX, m_u2TilesCount.m_uY))
        return false;
    // The expected count matters only to a reader, so a writer passes 0.
    if (s.IsSaving())
        return SerializeHeightBytes(s, m_vfHeights, 0);

    // The vertex count follows from the tiles count; refuse it before allocating anything when the
    // input cannot hold that many heights.
    const u32 x = m_u2TilesCount.m_uX, z = m_u2TilesCount.m_uY;
    const u64 vertices = u64(x + u64(1)) * (z + u64(1));
    const u64 remaining = s.GetBytesRemaining();
    // A serializer that cannot tell its remaining size skips the second test, and only the fixed
    // maximum applies. Each height takes 4 bytes: 10 x 10 tiles need 121 heights, or 484 bytes.
    if (vertices > kMaxHeightsCount || (remaining != qISerializer::kUnknownSize && vertices * 4 > remaining))
    {
        s.ReportError("qCHeightMap: %u x %u tiles need %llu heights, more than the input holds", x, z,
                      static_cast<unsigned long long>(vertices));
        return false;
    }
    const u32 expected = u32(vertices);
    // Minor version 0 stored the heights as an ordinary vector, which brings its own count. That
    // path does not compare it with expected, so the IsConsistent call below has to.
    const bool ok = s.GetClassVersion(kTypeId).m_uMinor > 0 ? SerializeHeightBytes(s, m_vfHeights, expected)
                                                            : SerializeVector(s, m_vfHeights);
    if (!ok || !IsConsistent())
        return false;
    // A stored tile size stays as it is, except a zero or negative one, which slopes divide by: it
    // gets the floor of SetTileSize.
    if (!(m_v2TileSize.m_fX > 0.0f))
        m_v2TileSize.m_fX = kMinTileSize;
    if (!(m_v2TileSize.m_fY > 0.0f))
        m_v2TileSize.m_fY = kMinTileSize;
    return true;
}

bool qCHeightMap::LocateCell(const qCVec2& xz, qSHeightMapCell* out) const
{
    // Both axes are evaluated before the results are combined. Joining the calls with || would
    // skip the second one for a point outside on X and leave the Z cell unset.
    const bool outsideX = LocateAxis(xz.m_fX - m_v3Corner.m_fX, m_v2Size.m_fX, m_u2TilesCount.m_uX,
                                     m_v2TileSize.m_fX, out->m_uCellX, out->m_fFracX);
    // The Y component of the argument is a world Z coordinate, so it is measured from the Z of the
    // corner.
    const bool outsideZ = LocateAxis(xz.m_fY - m_v3Corner.m_fZ, m_v2Size.m_fY, m_u2TilesCount.m_uY,
                                     m_v2TileSize.m_fY, out->m_uCellZ, out->m_fFracZ);
    // An axis without tiles has no next vertex: its neighbours are the vertex itself.
    const u32 stride = m_u2TilesCount.m_uX + 1;
    const u32 stepX = m_u2TilesCount.m_uX > 0 ? 1 : 0;
    const u32 stepZ = m_u2TilesCount.m_uY > 0 ? stride : 0;
    // With 4 tiles along X the stride is 5, so cell (2, 1) gives vertex 7, its X neighbour 8, and
    // 12 and 13 in the next row.
    out->m_uI00 = stride * out->m_uCellZ + out->m_uCellX;
    out->m_uI10 = out->m_uI00 + stepX;
    out->m_uI01 = out->m_uI00 + stepZ;
    out->m_uI11 = out->m_uI01 + stepX;
    return outsideX || outsideZ;
}

// Interpolates along X on both cell edges, then along Z between the two results. With heights 0
// and 2 on the near edge, 4 and 6 on the far one, and fractions 0.5 and 0.25, the edges give 1 and
// 5 and the result is 2, plus the corner's Y. The indices are used unchecked, so the cell must
// come from LocateCell on this map with its present tiles.
f32 qCHeightMap::GetHeight(const qSHeightMapCell& c) const
{
    const f32 fx = c.m_fFracX, fz = c.m_fFracZ;
    const f32 h00 = m_vfHeights[c.m_uI00], h10 = m_vfHeights[c.m_uI10];
    const f32 h01 = m_vfHeights[c.m_uI01], h11 = m_vfHeights[c.m_uI11];
    return ((1.0f - fx) * h00 + fx * h10) * (1.0f - fz) + ((1.0f - fx) * h01 + fx * h11) * fz + m_v3Corner.m_fY;
}

// Gives the rise per world unit along X and Z, each blended across the other axis. With the
// heights used for GetHeight and tiles of size 2, X rises 2 per tile and Z 4, so the slope is (1,
// 2). An axis without tiles has slope 0, because its neighbours are the same vertex.
qCVec2 qCHeightMap::GetSlope(const qSHeightMapCell& c) const
{
    const f32 fx = c.m_fFracX, fz = c.m_fFracZ;
    const f32 h00 = m_vfHeights[c.m_uI00], h10 = m_vfHeights[c.m_uI10];
    const f32 h01 = m_vfHeights[c.m_uI01], h11 = m_vfHeights[c.m_uI11];
    return {((1.0f - fz) * (h10 - h00) + fz * (h11 - h01)) / m_v2TileSize.m_fX,
            ((1.0f - fx) * (h01 - h00) + fx * (h11 - h10)) / m_v2TileSize.m_fY};
}

qCVec3 qCHeightMap::GetNormal(const qSHeightMapCell& c) const
{
    const qCVec2 slope = GetSlope(c);
    // This is the upward perpendicular of the surface. Its Y of 1 keeps the vector from having
    // zero length before it is normalised; a slope of 1 along X alone gives about (-0.71, 0.71,
    // 0).
    qCVec3 n(-slope.m_fX, 1.0f, -slope.m_fY);
    n.Normalize();
    return n;
}

void qCHeightMap::GetTangents(const qSHeightMapCell& c, qCVec3* alongX, qCVec3* alongZ) const
{
    const qCVec2 slope = GetSlope(c);
    // Each tangent follows one grid axis and has unit length, but the two are not perpendicular in
    // general: slopes of 1 on both axes give a dot product of 0.5.
    alongX->Set(1.0f, slope.m_fX, 0.0f);
    alongX->Normalize();
    alongZ->Set(0.0f, slope.m_fY, 1.0f);
    alongZ->Normalize();
}

qCVec2 qCHeightMap::GetCellPosition(const qSHeightMapCell& c) const
{
    // This reverses LocateCell for a point inside the tiles. A point outside comes back moved to
    // the border, because its cell was clamped.
    return {(f32(c.m_uCellX) + c.m_fFracX) * m_v2TileSize.m_fX + m_v3Corner.m_fX,
            (f32(c.m_uCellZ) + c.m_fFracZ) * m_v2TileSize.m_fY + m_v3Corner.m_fZ};
}

qCVec3 qCHeightMap::GetVertexPosition(u32 index) const
{
    // Splits the index into column and row: with 4 tiles along X, index 7 is column 2 of row 1.
    // The index must be below the number of heights.
    const u32 stride = m_u2TilesCount.m_uX + 1;
    return {f32(index % stride) * m_v2TileSize.m_fX + m_v3Corner.m_fX, m_vfHeights[index] + m_v3Corner.m_fY,
            f32(index / stride) * m_v2TileSize.m_fY + m_v3Corner.m_fZ};
}

qCVec3 qCHeightMap::GetGridPoint(const qCUInt2& xz) const
{
    return {f32(xz.m_uX) * m_v2TileSize.m_fX + m_v3Corner.m_fX, m_vfHeights[GetVertexIndex(xz)] + m_v3Corner.m_fY,
            f32(xz.m_uY) * m_v2TileSize.m_fY + m_v3Corner.m_fZ};
}

qCVec2 qCHeightMap::GetGridPointXZ(const qCUInt2& xz) const
{
    // No height is read here, so this also works for a grid point that has no stored height.
    return {f32(xz.m_uX) * m_v2TileSize.m_fX + m_v3Corner.m_fX, f32(xz.m_uY) * m_v2TileSize.m_fY + m_v3Corner.m_fZ};
}

void qCHeightMap::GetBounds(qCBox3* out) const
{
    // The first height replaces both start values, so a map lying wholly above or below zero gets
    // a tight box. Heights from 3 to 5 over a corner at Y = 10 give 13 to 15. Without heights the
    // box is flat at the corner's Y.
    f32 lowest = 0.0f, highest = 0.0f;
    for (u32 i = 0; i < m_vfHeights.GetCount(); ++i)
    {
        const f32 h = m_vfHeights[i];
        if (i == 0 || h < lowest)
            lowest = h;
        if (i == 0 || h > highest)
            highest = h;
    }
    // The far corner is computed from tiles and tile size, not from m_v2Size, so the box matches
    // the drawn grid even after the tile size has shrunk.
    out->Set(qCVec3(m_v3Corner.m_fX, m_v3Corner.m_fY + lowest, m_v3Corner.m_fZ),
             qCVec3(f32(m_u2TilesCount.m_uX) * m_v2TileSize.m_fX + m_v3Corner.m_fX, m_v3Corner.m_fY + highest,
                    f32(m_u2TilesCount.m_uY) * m_v2TileSize.m_fY + m_v3Corner.m_fZ));
}

void qCHeightMap::GetVertexBounds(u32 index, qCBox3* out) const
{
    // The half size is fixed, so a vertex stays equally easy to pick whatever the tile size.
    out->SetCenterHalfSize(GetVertexPosition(index), 0.2f);
}

qIMetaAspect* GetHeightMapVertexAspect()
{
    // The cast also gives null when the class has no meta type yet, and the caller then gets null.
    if (const auto* meta = dynamic_cast<const qCMetaClass*>(GetMetaType<qCHeightMap>()))
        for (qIMetaAspect* aspect : meta->GetAspects())
            if (aspect->GetName() == kVertexAspectName)
                return aspect;
    return nullptr;
}

void qCHeightMap::DrawVertex(qCImRenderer& renderer, u32 index, const qSDraw3dState& state) const
{
    // A vertex that is neither selected nor highlighted draws nothing, so a large map shows only
    // the boxes that matter.
    if ((!state.m_uSelected && !state.m_uHighlighted) || index >= GetHeightsCount())
        return;
    const qCVec3 p = GetVertexPosition(index);
    qSImDrawParams params = state.m_oParams;
    // Copying the parameters lets the state's colour replace theirs without affecting the caller.
    params.m_oColor = state.m_oColor;
    renderer.DrawSolidBox(qSImBox(p, 0.1f), params);
}

void qCHeightMap::Draw(qCImRenderer& renderer, const qSImDrawParams& params) const
{
    // Heights that do not match the tiles would be read past their end.
    if (m_vfHeights.GetCount() != (m_u2TilesCount.m_uX + u64(1)) * (m_u2TilesCount.m_uY + u64(1)))
        return;
    const u32 nx = m_u2TilesCount.m_uX + 1;
    const u32 nz = m_u2TilesCount.m_uY + 1;
    qCTVector<qCVec3> points;
    // A line needs two points, so an axis without tiles contributes none along its direction.
    if (nz >= 2)
    {
        // 4 x 3 tiles give 5 lines of 4 points along Z here, then 4 lines of 5 points along X
        // below. The buffer is sized once per direction and refilled for each line.
        points.Resize(nz);
        for (u32 x = 0; x < nx; ++x)
        {
            for (u32 z = 0; z < nz; ++z)
                points[z] = GetGridPoint(qCUInt2(x, z));
            renderer.DrawPolyline(points, false, params);
        }
    }
    if (nx >= 2)
    {
        // The same buffer now takes the length of a row, since the two directions may differ in
        // their number of vertices.
        points.Resize(nx);
        for (u32 z = 0; z < nz; ++z)
        {
            for (u32 x = 0; x < nx; ++x)
                points[x] = GetGridPoint(qCUInt2(x, z));
            renderer.DrawPolyline(points, false, params);
        }
    }
}

/*
 * Carries one navigation tile through its life: data is set or loaded, checked, added to the
 * owner's Detour mesh, taken out and released, while the owner's counts of built and added tiles
 * follow. Adding needs a built tile with data, and releasing spares the data of a tile still
 * added, so removal has to come first. Detour works directly in the tile's own buffer, which must
 * therefore stay unchanged in place while the tile is added. The remaining code draws the tile and
 * turns Detour's detail triangles into debug meshes.
 */
#include "navigation/navmesh/DetourMeshTile.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/DetourTileCheck.h"

#include <algorithm>

namespace
{
void FillDetourMeshTile(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Mesh tile"_qs);
    metaClass->SetVersion(qCDetourMeshTile::kVersionMajor, qCDetourMeshTile::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourMeshTile, qISerializable, MetaClassOption_None, &FillDetourMeshTile)

qCDetourMeshTile::qCDetourMeshTile(const qCDetourMeshTile& other) : qISerializable()
{
    *this = other;
}

// The target must be out of Detour before it is assigned to, because its buffer is replaced and
// its reference dropped without a call to the mesh or a change to its counts.
qCDetourMeshTile& qCDetourMeshTile::operator=(const qCDetourMeshTile& other)
{
    if (this == &other)
        return *this;
    m_vData = other.m_vData;
    // The reference, the added state and the owner describe a place in one particular Detour mesh,
    // so they are reset; the built state describes the data and goes with it.
    m_uTileRef = 0;
    m_bInDetourMirror = false;
    m_bAddedToDetour = false;
    m_pOwner = nullptr;
    m_uHighlightedPoly = other.m_uHighlightedPoly;
    m_oHighlightColor = other.m_oHighlightColor;
    for (u32 i = 0; i < 5; ++i)
        m_abStoredFlags[i] = other.m_abStoredFlags[i];
    m_bBuilt = other.m_bBuilt;
    m_bBuiltEmpty = other.m_bBuiltEmpty;
    m_bInsideGrid = other.m_bInsideGrid;
    m_iBuildGeneration = other.m_iBuildGeneration;
    m_iTileX = other.m_iTileX;
    m_iTileZ = other.m_iTileZ;
    m_bCheckerTest = other.m_bCheckerTest;
    m_uCheckerSquareSize = other.m_uCheckerSquareSize;
    m_uCheckerFlagBit = other.m_uCheckerFlagBit;
    m_oTileBox = other.m_oTileBox;
    // The debug triangles are not copied; the flag makes the next UpdateDebugMesh produce them
    // again.
    m_bDebugMeshDirty = true;
    return *this;
}

// The old bytes go before the new ones are read, so data must not point into this tile's own
// buffer. The built flags are left to the caller.
void qCDetourMeshTile::SetData(const u8* data, i32 size)
{
    m_vData.Clear();
    if (!data || size <= 0)
        return;
    m_vData.Resize(u32(size));
    for (i32 i = 0; i < size; ++i)
        m_vData[u32(i)] = data[i];
}

const char* qCDetourMeshTile::CheckData(i32 maxPolys) const
{
    return CheckDetourTileData(GetData(), GetDataSize(), maxPolys);
}

bool qCDetourMeshTile::Serialize(qISerializer& s)
{
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor <= 7)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    for (bool& flag : m_abStoredFlags)
        if (!s.SerializeBool(flag, nullptr))
            return false;
    // A loaded added state is the one from the time of saving and has no Detour reference behind
    // it. The holder must clear it before AddToNavMesh, which refuses a tile that claims to be
    // added.
    if (!s.SerializeBool(m_bBuilt, nullptr) || !s.SerializeBool(m_bAddedToDetour, nullptr))
        return false;
    i32 size = GetDataSize();
    if (!s.SerializeInt(size, nullptr))
        return false;
    if (!s.IsSaving() && size <= 0)
        m_vData.Clear();
    // The block is serialized even for a size of 0, so that the fields after it are read from the
    // right place.
    if (!s.SerializeDataBlock(m_vData, size > 0 ? u32(size) : 0u, "m_bufData"))
        return false;
    if (!s.SerializeInt(m_iTileX, nullptr) || !s.SerializeInt(m_iTileZ, nullptr) ||
        !s.SerializeInt(m_iBuildGeneration, nullptr) || !s.SerializeBool(m_bInsideGrid, nullptr) ||
        !s.SerializeBool(m_bBuiltEmpty, nullptr))
        return false;
    // Each later field is guarded by the minor that brought it; older data leaves the member at
    // its present value.
    if (minor >= 5 && !s.SerializeUInt(m_uHighlightedPoly, nullptr))
        return false;
    if (minor >= 6 && !::Serialize(s, m_oHighlightColor))
        return false;
    if (minor >= 7 && (!s.SerializeBool(m_bCheckerTest, nullptr) || !s.SerializeUInt(m_uCheckerSquareSize, nullptr) ||
                       !s.SerializeUInt(m_uCheckerFlagBit, nullptr)))
        return false;
    return minor < 9 || ::Serialize(s, m_oTileBox);
}

void qCDetourMeshTile::ReleaseData(qCDetourNavMeshByTiles& mesh)
{
    // An added tile keeps its data, since Detour still points into it. The built count drops
    // together with the built flag, so a second call does not count the tile twice.
    if (m_bBuilt && !m_bAddedToDetour)
    {
        m_vData.Clear();
        m_bDebugMeshDirty = true;
        m_bBuilt = false;
        --mesh.m_iBuiltTileCount;
        mesh.m_bDebugMeshDirty = true;
    }
    // This is cleared in every case, also for a tile that is still added or was not built.
    m_bBuiltEmpty = false;
}

void qCDetourMeshTile::RemoveFromNavMesh(qCDetourNavMeshByTiles& mesh)
{
    if (!m_bBuilt || !m_bAddedToDetour || m_vData.IsEmpty() || !mesh.m_pDetourMesh)
        return;
    // The tile owns its buffer, so Detour has no data to hand back and both outputs are null. A
    // failed removal leaves state and count as they were; after a successful one the tile is still
    // built and can be added again.
    if (!dtStatusSucceed(mesh.m_pDetourMesh->removeTile(m_uTileRef, nullptr, nullptr)))
        return;
    m_bAddedToDetour = false;
    m_bInDetourMirror = false;
    m_uTileRef = 0;
    --mesh.m_iTilesInDetourCount;
    mesh.m_bDebugMeshDirty = true;
}

bool qCDetourMeshTile::AddToNavMesh(qCDetourNavMeshByTiles& mesh)
{
    if (!m_bBuilt || m_bAddedToDetour || m_vData.IsEmpty() || !mesh.m_pDetourMesh)
        return false;
    // Detour's addTile checks little more than the header's magic number and version and then
    // follows the counts in the data, so the whole buffer is checked first.
    if (const char* error = CheckData(mesh.m_iMaxPolysPerTile))
    {
        if (!m_bRefusalReported)
            qLogError("Tile mesh%s%s: tile (%d, %d)%s%s refused: %s", mesh.m_sOwnerName.IsEmpty() ? "" : " ",
                      mesh.m_sOwnerName.CStr(), m_iTileX, m_iTileZ, m_sOrigin.IsEmpty() ? "" : " from ",
                      m_sOrigin.CStr(), error);
        m_bRefusalReported = true;
        return false;
    }
    dtTileRef ref = 0;
    // Flags of 0 leave ownership of the buffer with this tile, and a last reference of 0 lets
    // Detour choose the slot. Detour writes its links into the buffer while connecting the tile.
    if (!dtStatusSucceed(mesh.m_pDetourMesh->addTile(m_vData.GetData(), i32(m_vData.GetCount()), 0, 0, &ref)))
    {
        // A grid tile with content loses its refused data, so later calls stop at the empty check
        // above. Other tiles keep theirs.
        if (m_bInsideGrid && !m_bBuiltEmpty)
            m_vData.Clear();
        return false;
    }
    m_uTileRef = ref;
    m_bAddedToDetour = true;
    m_bInDetourMirror = true;
    ++mesh.m_iTilesInDetourCount;
    mesh.m_bDebugMeshDirty = true;
    return true;
}

u32 qCDetourMeshTile::GetPolyCount() const
{
    // The count comes from the Detour mesh, not from the buffer, so a tile that holds data but is
    // not added reports 0. Detour returns null for an outdated reference, which also gives 0.
    if (!m_pOwner || !m_pOwner->m_pDetourMesh || !m_uTileRef)
        return 0;
    const dtMeshTile* tile = m_pOwner->m_pDetourMesh->getTileByRef(m_uTileRef);
    return tile && tile->header ? u32(tile->header->polyCount) : 0u;
}

qCBox3 qCDetourMeshTile::ComputeTileBox(const qCDetourNavMeshConfig& config) const
{
    return ComputeDetourTileBox(config, m_iTileX, m_iTileZ);
}

qCColor qCDetourMeshTile::GetStateColour(const qCDetourNavMeshByTiles& mesh) const
{
    // The order of the tests decides. With the mesh at generation 4, an added tile of generation 3
    // inside the grid fails the first test and ends yellow, while an added tile of generation 4 is
    // green even outside the grid.
    const bool current = m_iBuildGeneration == mesh.m_iBuildGeneration;
    if (m_bAddedToDetour && m_bBuilt && current)
        return qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    if (!mesh.IsInsideGrid(m_iTileX, m_iTileZ))
        return qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    if (m_bBuiltEmpty)
        return qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    if (m_bBuilt)
        return current ? qCColor(1.0f, 0.6f, 0.0f, 1.0f) : qCColor(1.0f, 1.0f, 0.0f, 1.0f);
    return qCColor(1.0f, 0.0f, 1.0f, 1.0f);
}

void qCDetourMeshTile::DebugDraw(qCImRenderer& renderer, const qCDetourNavMeshByTiles& mesh) const
{
    if (!mesh.m_bGridReady || !mesh.m_bDrawTiles)
        return;
    const qCBox3 box = ComputeTileBox(mesh.m_oConfig);
    renderer.DrawBox(box, qCMatrix4(), qSImDrawParams(GetStateColour(mesh)));
    if (m_pOwner)
    {
        qCTString<qChar> label;
        FormatText(label, "{0} ; {1}", m_iTileX, m_iTileZ);
        qCVec3 centre = (box.m_v3Min + box.m_v3Max) * 0.5f;
        // Raises the label from the middle to the top face: for a box from 0 to 10 in height, 5 +
        // 5 = 10.
        centre[1] += (box.m_v3Max[1] - box.m_v3Min[1]) * 0.5f;
        renderer.DrawText3d(label, centre, 1.0f, qSImDrawParams());
    }
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // A reference of 0 means no highlight. Polygons without corners stop here, so count - 1 below
    // cannot wrap.
    if (m_uHighlightedPoly == 0 || !mesh.GetTileAndPoly(m_uHighlightedPoly, tile, poly) || poly->vertCount == 0)
        return;
    qCVec3 corners[DT_VERTS_PER_POLYGON];
    const u32 count = poly->vertCount;
    for (u32 i = 0; i < count; ++i)
    {
        // Vertices are packed as three floats each: vertex 7 starts at float 21.
        const float* v = &tile->verts[poly->verts[i] * 3];
        corners[i] = qCVec3(v[0], v[1], v[2]);
    }
    const qSImDrawParams colour(m_oHighlightColor);
    // A single corner gives a line from the point to itself.
    if (count <= 2)
        renderer.DrawLine(corners[0], corners[count - 1], colour);
    else if (count == 3)
        renderer.DrawTriangle(corners[0], corners[1], corners[2], colour);
    else if (count == 4)
        renderer.DrawQuad(qSImQuad(corners[0], corners[1], corners[2], corners[3]), colour);
    else
        renderer.DrawPolygon(qSImPointView{count, corners}, colour);
}

void qCDetourMeshTile::UpdateDebugMesh(const dtNavMesh& detour)
{
    if (!m_bDebugMeshDirty)
        return;
    // A tile without a reference ends with an empty mesh and a cleared flag, and is not looked at
    // again until the flag is set.
    m_bDebugMeshDirty = false;
    m_oDebugMesh.m_vVertices.Clear();
    m_oDebugMesh.m_vTriangles.Clear();
    if (const dtMeshTile* tile = m_uTileRef ? detour.getTileByRef(m_uTileRef) : nullptr)
        AppendDetourDetailTriangles(*tile, m_oDebugMesh, false);
}

void AppendDetourDetailTriangles(const dtMeshTile& tile, qSTriangleMesh& out, bool coloured)
{
    if (!tile.header)
        return;
    for (i32 i = 0; i < tile.header->polyCount; ++i)
    {
        const dtPoly& poly = tile.polys[i];
        // Off-mesh connections are links between two points with no surface to draw. The count
        // test keeps the index inside the detail mesh array, which covers ground polygons only.
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION || i >= tile.header->detailMeshCount)
            continue;
        const dtPolyDetail& detail = tile.detailMeshes[i];
        for (u32 t = 0; t < detail.triCount; ++t)
        {
            // A detail triangle takes four bytes, three corner indices and one of edge flags: with
            // triBase 10, triangle 2 starts at byte 48.
            const u8* tri = &tile.detailTris[(detail.triBase + t) * 4];
            // Neighbouring triangles get different shades: t = 7 gives 7 % 5 = 2, a light of 0.04
            // and a blue of 0.54.
            const f32 light = 0.02f * f32(t % 5);
            const qCColor colour(std::min(light, 1.0f), std::min(light, 1.0f), std::min(0.5f + light, 1.0f), 1.0f);
            // The output may already hold other polygons or tiles, so indices start at its present
            // vertex count. Triangles share no vertices, which lets each have one flat colour.
            const u32 base = out.GetNbVertices();
            // In a polygon of 4 corners with vertBase 30, index 3 is the last corner and index 5
            // is detail vertex 30 + 5 - 4 = 31, at float 93.
            for (u32 k = 0; k < 3; ++k)
            {
                // Detail triangles index the polygon's own vertices first, then its detail vertices.
                const float* v = tri[k] < poly.vertCount ? &tile.verts[poly.verts[tri[k]] * 3]
                                                         : &tile.detailVerts[(detail.vertBase + tri[k] - poly.vertCount) * 3];
                qSVertex vertex;
                vertex.m_v3Position = qCVec3(v[0], v[1], v[2]);
                if (coloured)
                    vertex.m_cColor = colour;
                out.m_vVertices.Append(vertex);
            }
            out.m_vTriangles.Append(qSTriangle{{base, base + 1, base + 2}});
        }
    }
}

void BuildDetourPolyDebugMesh(const dtNavMesh& detour, qSTriangleMesh& out)
{
    out.m_vVertices.Clear();
    out.m_vTriangles.Clear();
    // The loop covers every slot the mesh can hold; a free slot has no header and is skipped.
    for (i32 i = 0; i < detour.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = detour.getTile(i); tile && tile->header)
            AppendDetourDetailTriangles(*tile, out, true);
}

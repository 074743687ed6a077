// One tile of a tiled navigation mesh: its grid coordinates, the Detour data built for it and its
// state with respect to the owner's Detour mesh. The tile owns its data; the Detour mesh only
// refers to it while the tile is added, so a copy gets a buffer of its own.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "platform/Types.h"

class dtNavMesh;
struct dtMeshTile;
class qCDetourNavMeshByTiles;
class qCDetourNavMeshConfig;
class qCImRenderer;

class qCDetourMeshTile : public qISerializable
{
    Q_META_CLASS(qCDetourMeshTile, 0x0DBC43C6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;

    qCDetourMeshTile() = default;
    // Copies the data into a buffer of its own; the copy belongs to no mesh and is not added.
    qCDetourMeshTile(const qCDetourMeshTile& other);
    qCDetourMeshTile& operator=(const qCDetourMeshTile& other);
    ~qCDetourMeshTile() override = default;

    // Minor 7 and older start with a dropped bool; the highlight, colour, checker values and box
    // come with minors 5, 6, 7 and 9. The data block is sized by what the input holds.
    bool Serialize(qISerializer& s) override;

    const u8* GetData() const { return m_vData.GetData(); }
    u8* GetData() { return m_vData.GetData(); }
    i32 GetDataSize() const { return i32(m_vData.GetCount()); }
    // Takes a copy of size bytes (none for null or a size of 0 or less).
    void SetData(const u8* data, i32 size);
    void FreeData() { m_vData.Clear(); }
    // Null when the data may go to a Detour mesh allowing maxPolys polygons per tile (0: any).
    const char* CheckData(i32 maxPolys = 0) const;

    void SetCoordinates(i32 x, i32 z)
    {
        m_iTileX = x;
        m_iTileZ = z;
    }
    // When built and not added: the data goes, built and built-empty clear.
    void ReleaseData(qCDetourNavMeshByTiles& mesh);
    // When built, added and holding data: out of the mesh's Detour mesh.
    void RemoveFromNavMesh(qCDetourNavMeshByTiles& mesh);
    // When built, not added and holding data that passes the tile check: into the mesh's Detour
    // mesh. A tile Detour refuses stays built and out; data that fails the check is kept (and
    // saved back unchanged) and reported once, naming the tile.
    bool AddToNavMesh(qCDetourNavMeshByTiles& mesh);
    u32 GetPolyCount() const;
    void GetCoordinates(i32& x, i32& z) const
    {
        x = m_iTileX;
        z = m_iTileZ;
    }
    qCBox3 ComputeTileBox(const qCDetourNavMeshConfig& config) const;

    // The colour of the tile's box: green when added and built in the mesh's current generation,
    // red outside the grid, cyan built empty, orange built in the current generation, yellow
    // built in an older one, magenta otherwise.
    qCColor GetStateColour(const qCDetourNavMeshByTiles& mesh) const;
    // With the mesh's grid ready and its tiles shown: the box in the state colour, its grid
    // coordinates "x ; z" at its centre, and the highlighted polygon in its colour: a line up to
    // 2 corners, a triangle, a quad, else a polygon.
    void DebugDraw(qCImRenderer& renderer, const qCDetourNavMeshByTiles& mesh) const;
    // When dirty: every detail triangle of every ground polygon of the tile, positions only.
    void UpdateDebugMesh(const dtNavMesh& detour);
    const qSTriangleMesh& GetDebugMesh() const { return m_oDebugMesh; }
    // Kept beside the debug mesh; nothing fills it yet.
    const qSTriangleMesh& GetSecondMesh() const { return m_oSecondMesh; }

    u32 m_uTileRef = 0;
    bool m_bInDetourMirror = false;
    u32 m_uHighlightedPoly = 0;
    qCColor m_oHighlightColor;
    bool m_abStoredFlags[5] = {true, true, false, false, false};
    bool m_bBuilt = false;
    bool m_bAddedToDetour = false;
    bool m_bBuiltEmpty = false;
    bool m_bInsideGrid = false;
    i32 m_iBuildGeneration = 0;
    i32 m_iTileX = 0;
    i32 m_iTileZ = 0;
    bool m_bCheckerTest = false;
    u32 m_uCheckerSquareSize = 25;
    u32 m_uCheckerFlagBit = 5;
    qCBox3 m_oTileBox;
    qCDetourNavMeshByTiles* m_pOwner = nullptr;
    bool m_bDebugMeshDirty = true;
    // The object and level the tile's data came from, named when Detour refuses it; set by the
    // object holding the tile, so a copy starts without one.
    qCTString<qChar> m_sOrigin;

private:
    qCTVector<u8> m_vData;
    qSTriangleMesh m_oDebugMesh;
    qSTriangleMesh m_oSecondMesh;
    bool m_bRefusalReported = false;
};

// Every detail triangle of every ground polygon of the Detour tile, appended to out; coloured, in
// dark blue (0, 0, 0.5) lightened by 0.02 for each triangle before it in its polygon, modulo 5.
void AppendDetourDetailTriangles(const dtMeshTile& tile, qSTriangleMesh& out, bool coloured);
// The polygon debug mesh of a whole Detour mesh: every tile's coloured detail triangles.
void BuildDetourPolyDebugMesh(const dtNavMesh& detour, qSTriangleMesh& out);

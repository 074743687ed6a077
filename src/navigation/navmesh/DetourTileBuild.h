// Building one navigation tile: an input gathers the triangles and area marks that concern the
// tile, then the Recast pipeline turns them into Detour tile data. BuildTileData touches only its
// arguments, so tiles may be built on several threads at once.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "navigation/navmesh/DetourAreaMark.h"
#include "platform/Types.h"

#include <vector>

class qCDetourMeshTile;
class qCDetourNavMeshByTiles;
class qCDetourNavMeshConfig;
class qCMatrix4;
struct qSTriangleMesh;
struct qSDetourTileBuildRequest;
struct rcConfig;

// Triangles known to the input by their count alone: counted, never rasterised.
class qIDetourCountedTriangleSource
{
public:
    virtual ~qIDetourCountedTriangleSource() = default;
    virtual u32 GetTriangleCount() const = 0;
};

struct qSDetourTriangleSource
{
    const qCMatrix4* m_pTransform = nullptr; // null: world coordinates
    qSTriangleMesh* m_pMesh = nullptr;
    // Counted when there is no mesh; not owned.
    const qIDetourCountedTriangleSource* m_pCountedSource = nullptr;
    u8 m_u8Area = 0x3F; // given to the source's walkable triangles
    bool m_bOwnsTransform = false;
    bool m_bOwnsMesh = false;
};

class qCDetourTileBuildInput
{
public:
    qCDetourTileBuildInput() = default;
    qCDetourTileBuildInput(const qCDetourTileBuildInput&) = delete;
    qCDetourTileBuildInput& operator=(const qCDetourTileBuildInput&) = delete;
    // Deletes the meshes and transforms the sources own.
    ~qCDetourTileBuildInput();

    void AddMesh(qSTriangleMesh* mesh, u8 area);
    void AddMesh(qSTriangleMesh* mesh, const qCMatrix4* transform, u8 area, bool ownsMesh, bool copyTransform);
    // A source without a mesh whose triangles count; its area gives nothing to the other sources'.
    void AddCountedSource(const qIDetourCountedTriangleSource* source, u8 area);
    void AddAreaMark(const qCBox3& box, u8 value, u8 mask);
    void AddAreaMark(const qSDetourAreaMark& mark);
    // Squares of sizeX x sizeZ from the box minimum over its x-z extent, one grown mark each;
    // square (i, j) takes the odd pair when i and j differ in parity.
    void AddCheckerMarks(const qCBox3& box, f32 sizeX, f32 sizeZ, u8 valueEven, u8 maskEven, u8 valueOdd, u8 maskOdd);
    // Copies of the records from first on, in list order, whose world boxes overlap the tile box
    // (inclusive); a record that grows takes the mesh's cell size plus walkable radius in x and z.
    void AddAreaMarksInTile(const qSDetourTileBuildRequest& request, const qSDetourAreaMark* first);
    // False when the object was already gathered.
    bool MarkGathered(const void* object);
    void SetAllAreas(u8 area);
    // The meshes' triangles, or the counted source's for a source without a mesh.
    u32 GetTriangleCount() const;
    bool HasTriangles() const { return !m_vSources.IsEmpty(); }
    bool IsEmpty() const { return m_vSources.IsEmpty(); }

    const qCTVector<qSDetourTriangleSource>& GetSources() const { return m_vSources; }
    const std::vector<qSDetourAreaMark>& GetAreaMarks() const { return m_vAreaMarks; }

private:
    qCTVector<const void*> m_vGathered; // sorted
    qCTVector<qSDetourTriangleSource> m_vSources;
    std::vector<qSDetourAreaMark> m_vAreaMarks;
};

struct qSDetourTileBuildParams
{
    static constexpr i32 kMaxConnections = 256;
    i32 m_iTileX = 2147483647;
    i32 m_iTileZ = 2147483647;
    const qCVec3* m_pTileMin = nullptr;
    const qCVec3* m_pTileMax = nullptr;
    f32 m_afConnectionVerts[kMaxConnections * 6] = {};
    f32 m_afConnectionRadius[kMaxConnections] = {};
    u8 m_au8ConnectionDir[kMaxConnections] = {};
    u8 m_au8ConnectionArea[kMaxConnections] = {};
    u16 m_au16ConnectionFlags[kMaxConnections] = {};
    u32 m_auConnectionUserId[kMaxConnections] = {};
    i32 m_iConnectionCount = 0;
};

// Data from the Detour allocator (dtFree), or null and 0 when nothing was built.
struct qSDetourTileBuildResult
{
    i32 m_iDataSize = 0;
    u8* m_pData = nullptr;
};

// What a triangle builder is told about the tile it fills an input for.
struct qSDetourTileBuildRequest
{
    qCDetourNavMeshByTiles* m_pNavMesh = nullptr;
    qCDetourMeshTile* m_pTile = nullptr;
    qCBox3 m_oMeshVolume;
    qCBox3 m_oTileBox;
};

// Fills a tile's input with the triangles and area marks that concern it.
class qIDetourMeshTileTriangleBuilder
{
public:
    virtual ~qIDetourMeshTileTriangleBuilder() = default;
    virtual void BuildTriangles(const qSDetourTileBuildRequest& request, qCDetourTileBuildInput& input) = 0;
    // False unless the name starts with "Detour_"; else bit i is set for each flag name it contains.
    virtual bool GetFlagsFromName(const qCTString<qChar>& name, u8& flags) const;

    class qCGameScene* m_pScene = nullptr;
};

class qCNullDetourMeshTileTriangleBuilder : public qIDetourMeshTileTriangleBuilder
{
public:
    void BuildTriangles(const qSDetourTileBuildRequest&, qCDetourTileBuildInput&) override {}
    static qCNullDetourMeshTileTriangleBuilder& GetShared();
};

// The box of tile (x, z): w = tile size x cell size from the configuration's bounds minimum; the
// bounds' heights.
qCBox3 ComputeDetourTileBox(const qCDetourNavMeshConfig& config, i32 x, i32 z);

qSDetourTileBuildResult BuildTileData(const qCDetourNavMeshConfig& config, const qSDetourTileBuildParams& params,
                                      const qCDetourTileBuildInput& input);

// The mesh's off-mesh links, in list order, as the connections of a tile build (at most 256).
void FillDetourConnections(const qCDetourNavMeshByTiles& mesh, qSDetourTileBuildParams& params);
// Sets the tile's box and fills the input through the triangle builder of the mesh's world (the
// shared null builder when the world has none; a mesh in no world uses its own), with the tile's
// checker marks. Main thread.
void GatherDetourTileInput(qCDetourMeshTile& tile, qCDetourNavMeshByTiles& mesh, qCDetourTileBuildInput& input);

// A whole single mesh: the sources over the configuration's own grid (its width, height and
// bounds as given), Recast's walkable area on every walkable triangle, no marks, polygon flags 1,
// an agent 2 high, 4 wide climbing 0.9. The sources' bounds and, when asked, the voxel debug mesh
// of its compact heightfield come out too. Null and 0 when nothing was built.
qSDetourTileBuildResult BuildSingleMeshData(const rcConfig& config, const qCDetourTileBuildInput& input,
                                            qCBox3& sourceBounds, qSTriangleMesh* voxelMesh);

// Builds a tile of the mesh on the calling thread: nothing unless the grid is ready and the tile
// unbuilt; a tile outside the grid stays unbuilt, one without sources is marked built-empty.
// Without an input the builder of the mesh's world fills one, with the tile's checker marks.
void BuildTile(qCDetourMeshTile& tile, qCDetourNavMeshByTiles& mesh, qCDetourTileBuildInput* input);

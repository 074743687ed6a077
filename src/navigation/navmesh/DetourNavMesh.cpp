/*
 * Keeps the stored tile bytes of a navigation mesh together with the Detour mesh that points into
 * them. Loading, AddSlot and Build all end in the same hand-over, which checks a slot's bytes
 * before Detour sees them and counts the accepted ones. Slot 0 initialises the Detour mesh, so it
 * has to be handed over first. Because the mesh only refers to the bytes, it is replaced or
 * destroyed before the slots are freed. Changes to the tiles mark the polygon debug mesh dirty,
 * and the next draw rebuilds it.
 */
#include "navigation/navmesh/DetourNavMesh.h"

#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourMeshTile.h"
#include "navigation/navmesh/DetourTileBuild.h"
#include "navigation/navmesh/DetourTileCheck.h"

#include <DetourAlloc.h>

namespace
{
void FillDetourNavMesh(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCDetourNavMesh::kVersionMajor, qCDetourNavMesh::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCDetourNavMesh, qISerializable, MetaClassOption_NoCopy, &FillDetourNavMesh)

qCDetourNavMesh::qCDetourNavMesh() : m_pMesh(std::make_unique<dtNavMesh>()) {}

qCDetourNavMesh::~qCDetourNavMesh()
{
    // Reset by hand because FreeSlots runs in this body, before the member destructors would
    // release the mesh.
    m_pMesh.reset();
    FreeSlots();
}

void qCDetourNavMesh::FreeSlots()
{
    for (qCTVector<u8>* slot : m_vSlots)
        delete slot;
    m_vSlots.Clear();
}

const char* qCDetourNavMesh::HandSlotToDetour(u32 i)
{
    qCTVector<u8>& bytes = *m_vSlots[i];
    // An empty slot is no error: it is kept, but does not count in m_uTilesInMesh.
    if (bytes.IsEmpty())
        return nullptr;
    // Without slot 0 in the mesh it was never set up: later slots stay with the object.
    if (i > 0 && m_pMesh->getMaxTiles() == 0)
        return "the mesh has no first tile";
    const i32 size = i32(bytes.GetCount());
    // A single-tile mesh sizes its polygon references from the first tile's own header.
    if (const char* error = CheckDetourTileData(bytes.GetData(), size, 0))
        return error;
    // Flags of 0 leave out DT_TILE_FREE_DATA, so the slot keeps ownership and its vector must not
    // be resized while the tile is in the mesh.
    const dtStatus status = i == 0 ? m_pMesh->init(bytes.GetData(), size, 0)
                                   : m_pMesh->addTile(bytes.GetData(), size, 0, 0, nullptr);
    if (!dtStatusSucceed(status))
        return "Detour refused the tile";
    ++m_uTilesInMesh;
    return nullptr;
}

const char* qCDetourNavMesh::AddSlot(const u8* data, i32 size)
{
    // Each slot is a heap vector of its own: growing m_vSlots may move the pointers, but not the
    // bytes Detour refers to.
    auto* bytes = new qCTVector<u8>();
    for (i32 i = 0; data && i < size; ++i)
        bytes->Append(data[i]);
    m_vSlots.Append(bytes);
    m_bPolyDebugMeshDirty = true;
    return HandSlotToDetour(m_vSlots.GetCount() - 1);
}

bool qCDetourNavMesh::Serialize(qISerializer& s)
{
    return SerializeLayout(s, StoredMinor(s, *s_pMetaClass));
}

bool qCDetourNavMesh::SerializeLayout(qISerializer& s, u32 minor)
{
    if (minor == 0)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    i32 count = i32(m_vSlots.GetCount());
    if (!s.SerializeInt(count, nullptr))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    if (reading)
    {
        // Each slot takes at least its size: a count the input cannot hold fails before any slot.
        const u64 remaining = s.GetBytesRemaining();
        // With 40 bytes left at most 10 slots fit, as even an empty one stores its 4-byte size; 11
        // x 4 = 44 is refused.
        if (count < 0 || u32(count) > kSerializeVectorMaxCount ||
            (remaining != qISerializer::kUnknownSize && u64(count) * 4 > remaining))
        {
            s.ReportError("navigation mesh: %d tile slots do not fit the data", count);
            return false;
        }
        m_pMesh = std::make_unique<dtNavMesh>();
        m_uTilesInMesh = 0;
        FreeSlots();
        for (i32 i = 0; i < count; ++i)
            m_vSlots.Append(new qCTVector<u8>());
    }
    for (u32 i = 0; i < m_vSlots.GetCount(); ++i)
    {
        qCTVector<u8>& bytes = *m_vSlots[i];
        i32 size = i32(bytes.GetCount());
        if (!s.SerializeInt(size, nullptr))
            return false;
        // A size of zero or less has no data block behind it, and a slot being read then stays
        // empty.
        if (size > 0 && !s.SerializeDataBlock(bytes, u32(size), "pTileDtataSize"))
            return false;
    }
    if (reading)
    {
        // Runs only once every slot is read. A refusal is reported but does not fail the load.
        for (u32 i = 0; i < m_vSlots.GetCount(); ++i)
            if (const char* error = HandSlotToDetour(i))
                s.ReportError("navigation mesh tile %u refused: %s", i, error);
        m_bPolyDebugMeshDirty = true;
        m_bVoxelDebugMeshDirty = true;
    }
    return true;
}

void qCDetourNavMesh::DebugDraw(qCImRenderer& renderer)
{
    if (m_bPolyDebugMeshDirty)
    {
        m_bPolyDebugMeshDirty = false;
        BuildDetourPolyDebugMesh(*m_pMesh, m_oPolyDebugMesh);
    }
    if (m_oPolyDebugMesh.GetNbTriangles() == 0)
        return;
    qSImDrawParams params;
    params.m_bWireframe = 0;
    renderer.DrawTriangleMesh(m_oPolyDebugMesh, params);
}

bool qCDetourNavMesh::RemoveFirstTile()
{
    const dtNavMesh& mesh = *m_pMesh;
    if (mesh.getMaxTiles() < 1)
        return false;
    const dtMeshTile* tile = mesh.getTile(0);
    if (!tile || !tile->header)
        return false;
    // The tile's data pointer is not asked back, as the slot still owns the bytes.
    if (dtStatusFailed(m_pMesh->removeTile(mesh.getTileRef(tile), nullptr, nullptr)))
        return false;
    if (m_uTilesInMesh > 0)
        --m_uTilesInMesh;
    m_bPolyDebugMeshDirty = true;
    return true;
}

bool qCDetourNavMesh::Build(const qCTVector<qSTriangleMesh*>& meshes, const qCTVector<const qCMatrix4*>& transforms,
                            const rcConfig& config)
{
    qCDetourTileBuildInput input;
    for (u32 i = 0; i < meshes.GetCount(); ++i)
        if (meshes[i])
            input.AddMesh(meshes[i], i < transforms.GetCount() ? transforms[i] : nullptr, 0x3F, false, false);
    const qSDetourTileBuildResult result = BuildSingleMeshData(config, input, m_oSourceBounds, &m_oVoxelDebugMesh);
    m_bVoxelDebugMeshDirty = false;
    // The Detour mesh goes before the bytes it refers to.
    m_pMesh = std::make_unique<dtNavMesh>();
    m_uTilesInMesh = 0;
    FreeSlots();
    m_bPolyDebugMeshDirty = true;
    if (!result.m_pData)
        return false;
    const char* error = AddSlot(result.m_pData, result.m_iDataSize);
    // AddSlot has copied the bytes, so the build's buffer goes whether or not the mesh took the
    // slot.
    dtFree(result.m_pData);
    return error == nullptr;
}

// One Detour navigation mesh in its single-tile form, as stored with a level. The object keeps the
// bytes of every stored slot; the Detour mesh refers to those that pass the tile check and never
// frees them. Refused slots stay out of the mesh and are saved back unchanged.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"
#include "platform/Types.h"

#include <DetourNavMesh.h>

#include <memory>

class qCImRenderer;
class qCMatrix4;
struct rcConfig;

class qCDetourNavMesh : public qISerializable
{
    Q_META_CLASS(qCDetourNavMesh, 0x015FA33Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCDetourNavMesh();
    qCDetourNavMesh(const qCDetourNavMesh&) = delete;
    qCDetourNavMesh& operator=(const qCDetourNavMesh&) = delete;
    ~qCDetourNavMesh() override;

    // Minor 0 starts with a dropped bool. Slot 0 sets the mesh up from its own header, later
    // slots are added to it; a slot failing the tile check is reported and left out.
    bool Serialize(qISerializer& s) override;
    // The same in the layout of the given minor version, for owners that store the mesh inside
    // their own data (no class information of its own).
    bool SerializeLayout(qISerializer& s, u32 minor);

    dtNavMesh& GetDetourMesh() { return *m_pMesh; }
    const dtNavMesh& GetDetourMesh() const { return *m_pMesh; }
    u32 GetSlotCount() const { return m_vSlots.GetCount(); }
    const qCTVector<u8>& GetSlot(u32 i) const { return *m_vSlots[i]; }
    // How many slots the Detour mesh holds.
    u32 GetTilesInMesh() const { return m_uTilesInMesh; }
    // The Detour mesh's first tile, when it has one, leaves it (its stored bytes stay). False when
    // there was none.
    bool RemoveFirstTile();

    // Builds the meshes (each with its transform; a missing or null one: world coordinates) as one
    // tile over the configuration's grid; the data becomes the mesh's only slot and the voxel
    // debug mesh shows the build's walkable spans. False when nothing was built: the mesh is then
    // empty.
    bool Build(const qCTVector<qSTriangleMesh*>& meshes, const qCTVector<const qCMatrix4*>& transforms,
               const rcConfig& config);
    const qSTriangleMesh& GetVoxelDebugMesh() const { return m_oVoxelDebugMesh; }

    // The polygon debug mesh again when dirty, drawn with the immediate renderer's default material.
    void DebugDraw(qCImRenderer& renderer);
    const qSTriangleMesh& GetPolyDebugMesh() const { return m_oPolyDebugMesh; }

    qCBox3 m_oSourceBounds;
    bool m_bPolyDebugMeshDirty = true;
    bool m_bVoxelDebugMeshDirty = true;

    // Appends a slot holding a copy of size bytes and hands it to the Detour mesh: null, or why the
    // mesh refused it (it then stays out of the mesh, kept and saved with the object).
    const char* AddSlot(const u8* data, i32 size);

private:
    const char* HandSlotToDetour(u32 i);
    void FreeSlots();

    // The Detour mesh goes before the bytes it refers to.
    qCTVector<qCTVector<u8>*> m_vSlots; // owned
    std::unique_ptr<dtNavMesh> m_pMesh;
    qSTriangleMesh m_oPolyDebugMesh;
    qSTriangleMesh m_oVoxelDebugMesh;
    u32 m_uTilesInMesh = 0;
};

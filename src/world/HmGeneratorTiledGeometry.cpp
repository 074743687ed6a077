/*
 * Splits a height map into a square grid of tiles, has the derived generator fill a mesh for each
 * through BuildTileMesh, and shows those meshes in the scene graph. Generate drives it: it lays
 * out the tiles when their number changes, gives new ones their render objects, and passes changed
 * or new ones to UpdateTile, which builds, assigns the material and uploads. The CPU meshes are
 * saved with the generator, while render objects and material instances are made again at run
 * time. m_uTilesPerSide tells which layout m_vTiles holds, and 0 makes the next Generate lay out
 * afresh. A tile's node and drawable are raw pointers, so DestroyRenderObjects has to run before a
 * tile is dropped.
 */
#include "world/HmGeneratorTiledGeometry.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "game_framework/GameScene.h"
#include "partitioning/TriangleMeshGeometry.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "world/BasicHeightMapGo.h"

#include <algorithm>
#include <utility>
#include <cmath>

Q_META_CLASS_REGISTER(qIHmGeneratorTiledGeometry, qIHmGenerator, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qIHmGeneratorTiledGeometry::kVersionMajor,
                                                qIHmGeneratorTiledGeometry::kVersionMinor);
})

qSHmGeometryTile::qSHmGeometryTile(const qSHmGeometryTile& other)
    : m_iRevealCount(other.m_iRevealCount), m_oMesh(other.m_oMesh), m_bBuilt(other.m_bBuilt),
      m_uMaterial(other.m_uMaterial)
{
    // The node, drawable, render resources and own material are left at their defaults: with a
    // copied node pointer two tiles would delete the same node.
    for (u32 i = 0; i < 4; ++i)
    {
        m_aiPoints[i] = other.m_aiPoints[i];
        m_afArea[i] = other.m_afArea[i];
    }
}

namespace
{
// The order is the file format: four point values, four area values, the mesh, the built flag.
bool SerializeTile(qISerializer& s, qSHmGeometryTile& tile)
{
    for (i32& p : tile.m_aiPoints)
    {
        // Signed values travel as their unsigned bit pattern: -1 goes out as 0xFFFFFFFF and comes
        // back as -1.
        u32 word = u32(p);
        if (!s.SerializeUInt(word, nullptr))
            return false;
        p = i32(word);
    }
    for (f32& a : tile.m_afArea)
        if (!s.SerializeFloat(a, nullptr))
            return false;
    return tile.m_oMesh.Serialize(s) && s.SerializeBool(tile.m_bBuilt, nullptr);
}
} // namespace

// Members are read in the order the minor versions added them, so new ones belong at the end
// behind a higher minor. A file of minor 4, for example, ends after the cut height, and tile size,
// slope limit and tiles keep the values the object already has.
bool qIHmGeneratorTiledGeometry::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qIHmGenerator::Serialize(s) || !m_oMaterial.Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bStaticBuffers, nullptr))
        return false;
    // Minor 1 files do hold the flag, so it is read above to keep the stream in step, then
    // overridden here.
    if (!saving && minor <= 1)
        m_bStaticBuffers = false;
    if (minor >= 3 && (!m_oSecondMaterial.Serialize(s) || !s.SerializeFloat(m_v2Split.m_fX, nullptr) ||
                       !s.SerializeFloat(m_v2Split.m_fY, nullptr)))
        return false;
    if (minor >= 4 && !s.SerializeFloat(m_fCutHeight, nullptr))
        return false;
    if (minor >= 5 && !s.SerializeUInt(m_uTileSize, nullptr))
        return false;
    if (minor >= 6 && !s.SerializeFloat(m_fSlopeLimit, nullptr))
        return false;
    if (minor < 7)
        return true;
    if (!s.SerializeUInt(m_uTilesPerSide, nullptr))
        return false;
    // A tile loaded with its built flag set keeps its mesh: UpdateTile then only uploads it,
    // unless the tile is to be regenerated.
    if (!SerializeVectorWith(s, m_vTiles, [](qISerializer& ser, qSHmGeometryTile& tile, const char*) {
            return SerializeTile(ser, tile);
        }))
        return false;
    // Tiles that do not match their layout are laid out again by the next generation. They stay
    // until then: the load that made them still holds their meshes' layers.
    if (!saving && u64(m_uTilesPerSide) * m_uTilesPerSide != m_vTiles.GetCount())
        m_uTilesPerSide = 0;
    return true;
}

// Only the shared materials are resolved here; the instances the tiles draw with are cloned in
// ReloadMaterialInstances.
void qIHmGeneratorTiledGeometry::OnEnterScene()
{
    if (!m_oMaterial.IsEmpty())
        m_oMaterial.Resolve();
    if (!m_oSecondMaterial.IsEmpty())
        m_oSecondMaterial.Resolve();
}

void qIHmGeneratorTiledGeometry::OnExitScene()
{
    m_oMaterial.Release();
    m_oSecondMaterial.Release();
}

// The material instances are not copied. The tiles bring their meshes but no render objects, and
// as m_uTilesPerSide comes along, a later Generate can keep those meshes instead of laying out
// again.
qIHmGeneratorTiledGeometry::qIHmGeneratorTiledGeometry(const qIHmGeneratorTiledGeometry& other)
    : qIHmGenerator(other), m_oMaterial(other.m_oMaterial), m_oSecondMaterial(other.m_oSecondMaterial),
      m_v2Split(other.m_v2Split), m_fCutHeight(other.m_fCutHeight), m_fSlopeLimit(other.m_fSlopeLimit),
      m_bStaticBuffers(other.m_bStaticBuffers), m_uTileSize(other.m_uTileSize),
      m_uTilesPerSide(other.m_uTilesPerSide), m_bVisible(other.m_bVisible)
{
    for (const qSHmGeometryTile& tile : other.m_vTiles)
        m_vTiles.Append(tile);
}

qIHmGeneratorTiledGeometry::~qIHmGeneratorTiledGeometry()
{
    DestroyTiles();
}

// Tile meshes are in the map's local space, so a move shifts the nodes and rewrites the material
// parameters without meshing anything again.
void qIHmGeneratorTiledGeometry::OnPositionChanged()
{
    if (!m_pHeightMap)
        return;
    for (qSHmGeometryTile& tile : m_vTiles)
        if (tile.m_pNode)
            tile.m_pNode->SetTranslation(m_pHeightMap->GetWorldPosition());
    for (qCMaterial* instance : {m_pMaterialInstance.Get(), m_pSecondMaterialInstance.Get()})
        if (instance)
            ApplyMaterialParameters(*instance);
}

void qIHmGeneratorTiledGeometry::ApplyMaterialParameters(qCMaterial& instance)
{
    if (!m_pHeightMap)
        return;
    m_pHeightMap->WriteFloorParameters(instance);
    if (qCTexture* colors = m_pHeightMap->GetColorTexture())
        instance.m_oParams.SetValue<qCTextureShaderParam>(qCBasicHeightMapGo::MixMapParam(), qCTexturePtr(colors));
}

// An empty first material ends this early, so the second gets no instance either; GiveTileMaterial
// then falls back on the shared material. Tiles hold on to their former instance until
// GiveTileMaterial runs for them, which Generate does after a reload.
void qIHmGeneratorTiledGeometry::ReloadMaterialInstances()
{
    ReleaseMaterialInstances();
    if (m_oMaterial.IsEmpty())
        return;
    m_oMaterial.Resolve();
    m_pMaterialInstance = CloneMaterial(m_oMaterial.Get());
    if (!m_oSecondMaterial.IsEmpty())
    {
        m_oSecondMaterial.Resolve();
        m_pSecondMaterialInstance = CloneMaterial(m_oSecondMaterial.Get());
    }
}

void qIHmGeneratorTiledGeometry::ReleaseMaterialInstances()
{
    m_pMaterialInstance.Release();
    m_pSecondMaterialInstance.Release();
}

// Without a map in a scene the tile stays without render objects; its CPU mesh can still be built,
// as UploadTile and ShowTile check for the missing parts.
void qIHmGeneratorTiledGeometry::CreateRenderObjects(qSHmGeometryTile& tile)
{
    qCGameScene* scene = m_pHeightMap ? m_pHeightMap->GetScene() : nullptr;
    if (!scene || tile.m_pNode)
        return;
    // Every tile buffer keeps its CPU copy (flags 1), in every scene mode: the draw reads the
    // buffer's meshes, and a buffer that dropped them (33) would draw nothing.
    const u32 flags = 1;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, tile.m_pMeshBuffer);
    GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, tile.m_pMesh);
    GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, tile.m_pGeometry);
    // All three or none: a tile with only some of them would pass the null checks elsewhere while
    // having nothing complete to draw.
    if (!tile.m_pMeshBuffer || !tile.m_pMesh || !tile.m_pGeometry)
    {
        tile.m_pMeshBuffer.Release();
        tile.m_pMesh.Release();
        tile.m_pGeometry.Release();
        return;
    }
    tile.m_pMeshBuffer->Lock();
    tile.m_pMeshBuffer->m_uChannelMask = GetTileChannelMask();
    tile.m_pMeshBuffer->Unlock();
    tile.m_pMesh->Lock();
    tile.m_pMesh->m_pMeshBuffer = tile.m_pMeshBuffer;
    tile.m_pMesh->Unlock();
    GiveTileMaterial(tile);
    tile.m_pGeometry->AddMesh(tile.m_pMesh);
    tile.m_pObject = new qCGraphic3dObject;
    tile.m_pObject->SetOwner(m_pHeightMap, m_pHeightMap->GetMetaClass());
    tile.m_pObject->SetGeometry(tile.m_pGeometry);
    tile.m_pNode = new qCBasic3dGraphNode;
    tile.m_pNode->Attach3dObject(tile.m_pObject);
    tile.m_pNode->SetTranslation(m_pHeightMap->GetWorldPosition());
    scene->GetSceneGraph().GetRoot().AddChild(tile.m_pNode);
}

// Picks the first that exists of: the tile's own material, the one the derived generator offers,
// the cloned instance, the shared material.
void qIHmGeneratorTiledGeometry::GiveTileMaterial(qSHmGeometryTile& tile)
{
    if (!tile.m_pMesh)
        return;
    // The chosen instance; the shared material itself when no instance was made.
    const bool second = tile.m_uMaterial == 1 && !m_oSecondMaterial.IsEmpty();
    qCMaterial* material = tile.m_pOwnMaterial.Get();
    // Once taken, the own material is kept in the tile, and GetOwnTileMaterial is not asked again
    // until DestroyRenderObjects releases it.
    if (!material && (material = GetOwnTileMaterial()) != nullptr)
        tile.m_pOwnMaterial = qCMaterialPtr(material);
    if (!material)
        material = GetMaterialInstance(second ? 1 : 0);
    if (!material)
        material = (second ? m_oSecondMaterial : m_oMaterial).Get();
    if (tile.m_pMesh->m_pMaterial.Get() == material)
        return;
    tile.m_pMesh->Lock();
    tile.m_pMesh->m_pMaterial = qCMaterialPtr(material);
    tile.m_pMesh->Unlock();
}

// Leaves m_bCreated set, so Generate would not give this tile new objects: callers drop the tile
// afterwards.
void qIHmGeneratorTiledGeometry::DestroyRenderObjects(qSHmGeometryTile& tile)
{
    // The drawable is created together with the node, so a null node means there is no drawable to
    // delete either.
    if (tile.m_pNode)
    {
        // The node owns nothing: the drawable goes with its geometry first.
        if (tile.m_pNode->GetParent())
            tile.m_pNode->RemoveFromParent();
        tile.m_pObject->ClearGeometry();
        tile.m_pNode->Detach3dObject(tile.m_pObject);
        delete tile.m_pObject;
        tile.m_pObject = nullptr;
        delete tile.m_pNode;
        tile.m_pNode = nullptr;
    }
    tile.m_pOwnMaterial.Release();
    tile.m_pGeometry.Release();
    tile.m_pMesh.Release();
    tile.m_pMeshBuffer.Release();
}

void qIHmGeneratorTiledGeometry::DestroyTiles()
{
    for (qSHmGeometryTile& tile : m_vTiles)
        DestroyRenderObjects(tile);
    m_vTiles.Clear();
}

// The buffer receives a copy; tile.m_oMesh stays the source for saving, ray casts and later
// uploads. The drawable's box is taken from the new mesh, as the old one may no longer enclose it.
void qIHmGeneratorTiledGeometry::UploadTile(qSHmGeometryTile& tile)
{
    if (!tile.m_pMeshBuffer || !tile.m_pObject)
        return;
    qCMeshBuffer& buffer = *tile.m_pMeshBuffer;
    buffer.Lock();
    if (qSTriangleMesh* target = buffer.m_oMeshSet.GetFirstMesh())
        target->CopyFrom(tile.m_oMesh);
    buffer.Invalidate();
    buffer.Unlock();
    qCBox3 box;
    tile.m_oMesh.ComputeBox(box);
    tile.m_pObject->SetLocalBox(box);
}

// The flag is recorded even without a node. A new node does not read it, which is why Generate
// calls ShowTile right after CreateRenderObjects.
void qIHmGeneratorTiledGeometry::ShowTile(qSHmGeometryTile& tile, bool visible)
{
    tile.m_bVisible = visible;
    if (tile.m_pNode)
        tile.m_pNode->SetEnabled(visible);
}

// Tiles are stored row by row, tile (c, r) at c + r * a. With 1024 points a side and a = 4, m is
// 256: columns start at 0, 256, 512 and 768, the first three hold 257 points and the last 256,
// ending at point 1023.
void qIHmGeneratorTiledGeometry::LayOutTiles(u32 a)
{
    DestroyTiles();
    m_uTilesPerSide = 0;
    if (a == 0)
        return;
    u32 countX = 0;
    u32 countZ = 0;
    GetPointsCount(countX, countZ);
    const qCVec2 cell = GetCellSize();
    const u32 m = countX / a;
    const u32 n = countZ / a;
    m_vTiles.Resize(a * a);
    for (u32 i = 0; i < a * a; ++i)
    {
        qSHmGeometryTile& tile = m_vTiles[i];
        const u32 c = i % a;
        const u32 r = i / a;
        tile.m_aiPoints[0] = i32(m * c);
        tile.m_aiPoints[1] = i32(n * r);
        // Neighbours share their border points; the last column and row have none beyond.
        tile.m_aiPoints[2] = i32(c + 1 == a ? m : m + 1);
        tile.m_aiPoints[3] = i32(r + 1 == a ? n : n + 1);
        // Start and extent in the map's local units, X before Z. The extent is points times cell
        // size, so neighbouring areas overlap by one cell.
        tile.m_afArea[0] = f32(tile.m_aiPoints[0]) * cell.m_fX;
        tile.m_afArea[1] = f32(tile.m_aiPoints[1]) * cell.m_fY;
        tile.m_afArea[2] = f32(tile.m_aiPoints[2]) * cell.m_fX;
        tile.m_afArea[3] = f32(tile.m_aiPoints[3]) * cell.m_fY;
    }
    m_uTilesPerSide = a;
}

// A tile takes the second material when its centre lies before the split on either axis. With a
// split at X = 100, a tile starting at 64 and 64 wide has its centre at 96 and gives 1; the next,
// centred at 160, gives 0 unless the Z split claims it.
u32 qIHmGeneratorTiledGeometry::ChooseMaterial(const qSHmGeometryTile& tile) const
{
    if (m_v2Split.m_fX != kNoSplit && m_v2Split.m_fX > tile.m_afArea[0] + tile.m_afArea[2] * 0.5f)
        return 1;
    if (m_v2Split.m_fY != kNoSplit && m_v2Split.m_fY > tile.m_afArea[1] + tile.m_afArea[3] * 0.5f)
        return 1;
    return 0;
}

void qIHmGeneratorTiledGeometry::UpdateTile(qSHmGeometryTile& tile, bool regenerate)
{
    // Without a resolved layer the tile stays as it is, and an unbuilt one is still marked unbuilt
    // for a later pass.
    if (!m_oLayerSelector.Resolve())
        return;
    if (!tile.m_bBuilt || regenerate)
    {
        BuildTileMesh(tile, tile.m_oMesh);
        tile.m_bBuilt = true;
    }
    GiveTileMaterial(tile);
    UploadTile(tile);
}

void qIHmGeneratorTiledGeometry::Generate(const qSHmGenerateFlags& flags)
{
    // Has to come before the tile loop, where GiveTileMaterial hands out the instances.
    if (flags.m_bReloadMaterials)
        ReloadMaterialInstances();
    const u32 wanted = GetTilesPerSide();
    const u32 a = wanted < kMaxTilesPerSide ? wanted : kMaxTilesPerSide;
    // The tiles laid out before keep their meshes until their successors are built, each freed
    // just before one is: freed all at once, a large map's meshes would go back to the system
    // and be faulted in again page by page.
    qCTVector<qSHmGeometryTile> previous;
    // A single tile is laid out again on every call, even with nothing changed.
    if (a != m_uTilesPerSide || flags.m_bForce || a == 1)
    {
        // The old tiles' nodes must go before the vector is moved: previous only carries the
        // meshes and is dropped without any further clean-up.
        for (qSHmGeometryTile& tile : m_vTiles)
            DestroyRenderObjects(tile);
        previous = std::move(m_vTiles);
        LayOutTiles(a);
    }
    // The heights may have changed since the last pass: their range is found again once.
    if (qCHmInputLayerHeight* layer = GetSelectedHeightLayer())
        layer->MarkRangeDirty();
    for (u32 i = 0; i < m_vTiles.GetCount(); ++i)
    {
        qSHmGeometryTile& tile = m_vTiles[i];
        if (i < previous.GetCount())
            previous[i].m_oMesh.Clear();
        bool isNew = false;
        if (!tile.m_bCreated)
        {
            tile.m_uMaterial = ChooseMaterial(tile);
            CreateRenderObjects(tile);
            // A new tile starts shown, unless the generator is hidden (a despawned map): tiles laid
            // out again must not appear while it is.
            ShowTile(tile, m_bVisible);
            tile.m_bCreated = true;
            isNew = true;
        }
        const bool regenerate =
            flags.m_bForce ||
            m_oSelectors.IsAnyDirtyInArea(tile.m_afArea[0], tile.m_afArea[1], tile.m_afArea[2], tile.m_afArea[3]);
        // A new tile goes on even when nothing is dirty: a mesh that was loaded or copied still
        // has to reach its new buffer.
        if (!regenerate && !isNew)
            continue;
        if (m_pHeightMap && m_pHeightMap->IsInsideAnyLimiter(GetTileWorldBox(tile)))
        {
            // Cut out: never meshed.
            ShowTile(tile, false);
            tile.m_bBuilt = true;
            continue;
        }
        UpdateTile(tile, regenerate);
        // With the scene's tile display on a tile shows exactly when it holds data; otherwise it
        // keeps its state (a tile a line hid stays hidden), and only an empty one is hidden.
        if (IsTileDisplayOn())
            ShowTile(tile, TileHoldsData(tile));
        else if (!TileHoldsData(tile))
            ShowTile(tile, false);
    }
    if (flags.m_bReloadMaterials)
    {
        // Tiles kept from the last pass leave the copies they were given for the new ones.
        for (qSHmGeometryTile& tile : m_vTiles)
            GiveTileMaterial(tile);
        SetupMaterialParameters();
        for (qCMaterial* instance : {m_pMaterialInstance.Get(), m_pSecondMaterialInstance.Get()})
            if (instance)
                ApplyMaterialParameters(*instance);
    }
}

void qIHmGeneratorTiledGeometry::Clear()
{
    DestroyTiles();
    // No real layout has 0 tiles per side, so the next Generate cannot take the old one as still
    // valid.
    m_uTilesPerSide = 0;
    m_oMaterial.Release();
    m_oSecondMaterial.Release();
    ReleaseMaterialInstances();
}

bool qIHmGeneratorTiledGeometry::IsTileDisplayOn() const
{
    const qCGameScene* scene = m_pHeightMap ? m_pHeightMap->GetScene() : nullptr;
    return scene && scene->IsTileDisplayOn();
}

// The state is remembered for tiles laid out later. Empty tiles stay hidden, and the reveal counts
// are left alone.
void qIHmGeneratorTiledGeometry::SetVisible(bool visible)
{
    m_bVisible = visible;
    for (qSHmGeometryTile& tile : m_vTiles)
        ShowTile(tile, visible && TileHoldsData(tile));
}

// Reveals are counted so that overlapping ones work together: after two reveals and one hide the
// count is 1 and the tile still shows. An empty tile is counted too, which keeps later hides in
// balance.
void qIHmGeneratorTiledGeometry::RevealTile(qSHmGeometryTile& tile)
{
    if (++tile.m_iRevealCount == 1 && TileHoldsData(tile))
        ShowTile(tile, true);
}

void qIHmGeneratorTiledGeometry::HideTile(qSHmGeometryTile& tile)
{
    // A hide without a matching reveal is ignored, so the count cannot fall below 0.
    if (tile.m_iRevealCount > 0 && --tile.m_iRevealCount == 0)
        ShowTile(tile, false);
}

u64 qIHmGeneratorTiledGeometry::GetMemoryUsage() const
{
    u64 total = 0;
    for (const qSHmGeometryTile& tile : m_vTiles)
    {
        // An estimate at 12 bytes a triangle and 48 a vertex, extra vertex layers left out. A full
        // tile of 257 x 257 points has 66049 vertices and 131072 triangles, which makes 4743216
        // bytes.
        total += u64(tile.m_oMesh.GetNbTriangles()) * 12u + u64(tile.m_oMesh.GetNbVertices()) * 48u;
        if (tile.m_pMeshBuffer)
        {
            u64 ram = 0;
            u64 vram = 0;
            tile.m_pMeshBuffer->GetMemoryUsage(ram, vram);
            total += ram + vram;
        }
    }
    return total;
}

qCBox3 qIHmGeneratorTiledGeometry::GetTileWorldBox(const qSHmGeometryTile& tile) const
{
    const qCVec3 p = m_pHeightMap ? m_pHeightMap->GetWorldPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    // Generate tests this box before the tile is meshed, so its height cannot come from the mesh:
    // it spans 1000 units either way from the map's origin.
    return qCBox3(p.m_fX + tile.m_afArea[0], p.m_fY - 1000.0f, p.m_fZ + tile.m_afArea[1],
                  p.m_fX + tile.m_afArea[0] + tile.m_afArea[2], p.m_fY + 1000.0f,
                  p.m_fZ + tile.m_afArea[1] + tile.m_afArea[3]);
}

// Corners come in the order (x0, z0), (x1, z0), (x0, z1), (x1, z1). One outside the grid yields 0
// and makes the result false, but the others are still filled in.
bool qIHmGeneratorTiledGeometry::GetTileCornerValues(const qCTVector<f32>& grid, const qSHmGeometryTile& tile,
                                                     f32 out[4]) const
{
    u32 countX = 0, countZ = 0;
    GetPointsCount(countX, countZ);
    const i64 x0 = tile.m_aiPoints[0], z0 = tile.m_aiPoints[1];
    // The last point is included: start 256 with 257 points ends at 512. A count below 1 is taken
    // as 1, so both corners coincide.
    const i64 x1 = x0 + std::max(tile.m_aiPoints[2], 1) - 1, z1 = z0 + std::max(tile.m_aiPoints[3], 1) - 1;
    const i64 xs[4] = {x0, x1, x0, x1}, zs[4] = {z0, z0, z1, z1};
    bool inside = true;
    for (u32 i = 0; i < 4; ++i)
    {
        const i64 index = xs[i] + zs[i] * i64(countX);
        // Column and row are checked on their own, because an x past the end of its row would
        // still give a valid index, in the next row.
        const bool ok = xs[i] >= 0 && zs[i] >= 0 && xs[i] < i64(countX) && zs[i] < i64(countZ) && index < i64(grid.GetCount());
        out[i] = ok ? grid[u32(index)] : 0.0f;
        inside = inside && ok;
    }
    return inside;
}

void qIHmGeneratorTiledGeometry::RefreshHeightMap()
{
    if (!m_pHeightMap)
        return;
    // Marked first, so that the refresh finds the tiles' areas dirty instead of skipping unchanged
    // ones.
    m_pHeightMap->MarkAllDirty();
    m_pHeightMap->Refresh(qSHmGenerateFlags{false, true});
}

void qIHmGeneratorTiledGeometry::Regenerate()
{
    if (!IsEnabled())
        return;
    // Clear sets the layout to 0, so Generate lays out and fills new tiles here whatever its flags
    // say.
    Clear();
    Generate(qSHmGenerateFlags{false, true});
}

void qIHmGeneratorTiledGeometry::ForceRegenerate()
{
    if (!IsEnabled())
        return;
    Clear();
    Generate(qSHmGenerateFlags{true, true});
}

// Works in the map's local space on the CPU meshes, so it needs no render objects and also hits
// hidden tiles.
u32 qIHmGeneratorTiledGeometry::RayCast(const qCVec3& from, const qCVec3& to, f32& distance, qCVec3& hit,
                                        qCBox3& box)
{
    if (!m_pHeightMap)
        return Ray_Miss;
    const qCVec3 origin = m_pHeightMap->GetWorldPosition();
    const qCVec3 a = from - origin;
    const qCVec3 b = to - origin;
    const qCVec3 dir = b - a;
    // Hits are measured as a fraction of the segment, 0 at from and 1 at to; starting at 2 means
    // that a value above 1 after the loop is a miss.
    f32 best = 2.0f;
    for (const qSHmGeometryTile& tile : m_vTiles)
    {
        const qSTriangleMesh& mesh = tile.m_oMesh;
        if (!mesh.GetNbTriangles())
            continue;
        qCBox3 bounds;
        mesh.ComputeBox(bounds);
        f32 enter = 0.0f;
        // A box entered beyond the best hit so far cannot hold a nearer one.
        if (!bounds.IntersectsSegment(a, b, &enter) || enter > best)
            continue;
        for (const qSTriangle& t : mesh.m_vTriangles)
        {
            // Tile meshes can come from a file, so a triangle that names a vertex the mesh does
            // not have is skipped rather than read out of bounds.
            if (t.m_auIndex[0] >= mesh.GetNbVertices() || t.m_auIndex[1] >= mesh.GetNbVertices() ||
                t.m_auIndex[2] >= mesh.GetNbVertices())
                continue;
            f32 s = 0.0f;
            if (IntersectSegmentTriangle(a, dir, mesh.m_vVertices[t.m_auIndex[0]].m_v3Position,
                                         mesh.m_vVertices[t.m_auIndex[1]].m_v3Position,
                                         mesh.m_vVertices[t.m_auIndex[2]].m_v3Position, false, s) &&
                s <= 1.0f && s < best)
                best = s;
        }
    }
    if (best > 1.0f)
        return Ray_Miss;
    const qCVec3 local = a + dir * best;
    // The fraction becomes a length: a hit at 0.25 on a segment 40 units long gives 10.
    distance = (dir * best).GetNorm();
    hit = local + origin;
    const qCVec2 range = GetHeightRange();
    const qCVec2& size = m_pHeightMap->GetSize();
    // The box returned is that of the whole map, its height taken from the height range, not that
    // of the tile hit.
    box = qCBox3(origin.m_fX, origin.m_fY + range.m_fX, origin.m_fZ, origin.m_fX + size.m_fX, origin.m_fY + range.m_fY,
                 origin.m_fZ + size.m_fY);
    return Ray_Hit;
}

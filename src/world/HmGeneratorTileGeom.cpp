/*
 * Scatters copies of a source mesh over the height map and merges those of each tile into one
 * mesh. GetTilesPerSide picks a grid that aims at about 16000 vertices a tile. BuildTileMesh then
 * draws random spots, drops some by the mask channel, sets the rest at ground height and appends a
 * transformed copy for each. The source is the first mesh of m_oGeometry, held from OnEnterScene
 * to OnExitScene; without a source no copies are made.
 */
#include "world/HmGeneratorTileGeom.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "world/BasicHeightMapGo.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCHmGeneratorTileGeom, qIHmGeneratorTiledGeometry, MetaClassOption_None, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qCHmGeneratorTileGeom::kVersionMajor, qCHmGeneratorTileGeom::kVersionMinor);
    meta->SetLabel("Tiled geometry"_qs);
})

bool qCHmGeneratorTileGeom::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor =
        saving ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qIHmGeneratorTiledGeometry::Serialize(s) || !m_oGeometry.Serialize(s) ||
        !s.SerializeFloat(m_fDensity, nullptr) || !s.SerializeObject(m_oMaskSelector, nullptr))
        return false;
    // The scale range came with 1.1 and the yaw range with 1.2; older data leaves the present
    // values in place.
    if (minor >= 1 && (!s.SerializeFloat(m_v2ScaleRange.m_fX, nullptr) || !s.SerializeFloat(m_v2ScaleRange.m_fY, nullptr)))
        return false;
    return minor < 2 || (s.SerializeFloat(m_v2YawRange.m_fX, nullptr) && s.SerializeFloat(m_v2YawRange.m_fY, nullptr));
}

void qCHmGeneratorTileGeom::GetClassLabel(qCTString<qChar>& out) const
{
    // A name "Rocks" with a file "rock" reads "Rocks - rock"; either part stands alone when the
    // other is empty.
    out.Assign(m_sName);
    qCTStringRef<> file;
    m_oGeometry.GetFileName(file);
    if (file.IsEmpty())
        return;
    if (!out.IsEmpty())
        out.Append(" - "_qs);
    out.Append(file);
}

void qCHmGeneratorTileGeom::AttachToHeightMap(qCBasicHeightMapGo* map)
{
    qIHmGeneratorTiledGeometry::AttachToHeightMap(map);
    // The base call has already given m_oSelectors its map and owner, and this second selector
    // joins the same list.
    m_oMaskSelector.Register(m_oSelectors, qIHmColorByteInputLayer::GetStaticMetaClass());
}

void qCHmGeneratorTileGeom::OnEnterScene()
{
    qIHmGeneratorTiledGeometry::OnEnterScene();
    if (!m_oGeometry.IsEmpty())
        m_oGeometry.Resolve();
}

void qCHmGeneratorTileGeom::OnExitScene()
{
    m_oGeometry.Release();
    qIHmGeneratorTiledGeometry::OnExitScene();
}

const qSTriangleMesh* qCHmGeneratorTileGeom::GetSourceMesh() const
{
    const qCGeometry* geometry = m_oGeometry.Get();
    // Any link of the chain may be missing, and a mesh without vertices counts as none, so callers
    // have one null test to make.
    if (!geometry || !geometry->GetMeshCount() || !geometry->m_vMeshes[0])
        return nullptr;
    qCMeshBuffer* buffer = geometry->m_vMeshes[0]->m_pMeshBuffer.Get();
    const qSTriangleMesh* mesh = buffer ? buffer->m_oMeshSet.GetFirstMesh() : nullptr;
    return mesh && mesh->GetNbVertices() ? mesh : nullptr;
}

qCMaterial* qCHmGeneratorTileGeom::GetOwnTileMaterial() const
{
    // A material set on the generator wins over that of the geometry's first mesh; the result may
    // be null.
    if (qCMaterial* material = m_oMaterial.Get())
        return material;
    const qCGeometry* geometry = m_oGeometry.Get();
    return geometry && geometry->GetMeshCount() && geometry->m_vMeshes[0] ? geometry->m_vMeshes[0]->m_pMaterial.Get()
                                                                          : nullptr;
}

u32 qCHmGeneratorTileGeom::GetTilesPerSide() const
{
    const qSTriangleMesh* source = GetSourceMesh();
    if (!source || !(m_fDensity > 0.0f) || !m_pHeightMap)
        return 1;
    const qCVec2& size = m_pHeightMap->GetSize();
    // The root turns a tile total into tiles per side. A 200 x 200 map with density 0.1 and a
    // 400-vertex source wants 4000 copies, or 1600000 vertices: 100 tiles, so 10 per side.
    const f64 wanted =
        std::sqrt(f64(size.m_fY) * f64(size.m_fX) * f64(m_fDensity) * f64(source->GetNbVertices()) / 16000.0);
    // The base caps the count; a non-number or a huge value asks for the cap.
    if (!(wanted < f64(kMaxTilesPerSide)))
        return kMaxTilesPerSide;
    return wanted >= 1.0 ? u32(wanted) : 1;
}

void qCHmGeneratorTileGeom::BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh)
{
    const qSTriangleMesh* source = GetSourceMesh();
    if (!source)
        return;
    const qCVec2 cell = GetCellSize();
    const f32 x0 = f32(tile.m_aiPoints[0]) * cell.m_fX;
    const f32 z0 = f32(tile.m_aiPoints[1]) * cell.m_fY;
    const f32 width = f32(tile.m_aiPoints[2]) * cell.m_fX;
    const f32 depth = f32(tile.m_aiPoints[3]) * cell.m_fY;
    const qCTVector<f32>& heights = GetHeightsSource(true);
    u32 countX = 0;
    u32 countZ = 0;
    GetPointsCount(countX, countZ);
    const qSHmGrid heightGrid{countX, countZ, cell.m_fX, cell.m_fY};

    tile.m_pOwnMaterial = qCMaterialPtr(GetOwnTileMaterial());

    const f64 wanted = f64(depth) * f64(width) * f64(m_fDensity);
    // The limits for the whole map are split evenly, so all tiles together stay within them
    // whatever the density.
    const u32 tiles = m_vTiles.GetCount() ? m_vTiles.GetCount() : 1;
    const u32 share = kMaxCandidates / tiles;
    const u64 vertexShare = kMaxVertices / tiles;
    const u32 candidates = wanted >= 1.0 ? (wanted < f64(share) ? u32(wanted) : share) : 0;
    // Tested on the first tile alone, so that a high density does not log once per tile.
    if (wanted > f64(share) && &tile == &m_vTiles[0])
    {
        qCTString<qChar> label;
        GetClassLabel(label);
        qLogWarn("%s: a tile asks for %.0f candidates; %u are drawn", label.CStr(), wanted, share);
    }
    // Cleared before the mask test, so a tile without a mask layer ends up empty.
    mesh.Clear();
    const qIHmColorByteInputLayer* maskLayer = m_oMaskSelector.ResolveAs<qIHmColorByteInputLayer>();
    if (!maskLayer)
        return;
    const qIHmColorByteInputLayer::qSByteSampler mask = maskLayer->GetByteSampler(m_oMaskSelector.m_uChannel);
    const bool randomise = m_v2ScaleRange != qCVec2(1.0f, 1.0f) || m_v2YawRange != qCVec2(0.0f, 0.0f);
    const u64 perCopy = source->GetNbVertices();
    qCTVector<qCMatrix4> instances;
    instances.Reserve(candidates);
    // Each tile starts from the same state, and the draws run in the order z, x, mask, scale, yaw.
    // Adding, dropping or reordering a draw shifts the placement of later copies.
    u32 state = 0;
    for (u32 i = 0; i < candidates; ++i)
    {
        const f32 z = z0 + RandomUnit(state) * depth;
        const f32 x = x0 + RandomUnit(state) * width;
        const u32 m = mask.Sample(x, z);
        // The remainder runs from 0 to 254, so a mask of 0 drops every candidate, 255 keeps every
        // one and 128 keeps about half.
        if (RandomStep(state) % 255u >= m)
            continue;
        const f32 y = HmSampleFloat(heightGrid, heights.GetData(), heights.GetCount(), x, z);
        f32 scale = 1.0f;
        f32 yaw = 0.0f;
        if (randomise)
        {
            // Each from its minimum over half its range.
            scale = m_v2ScaleRange.m_fX + (m_v2ScaleRange.m_fY - m_v2ScaleRange.m_fX) * 0.5f * RandomUnit(state);
            yaw = m_v2YawRange.m_fX + (m_v2YawRange.m_fY - m_v2YawRange.m_fX) * 0.5f * RandomUnit(state);
        }
        // With a share of 100000 and 400 vertices a copy, 250 copies fit and the next one ends the
        // loop. The product is 64-bit so that it cannot wrap.
        if (u64(instances.GetCount() + 1) * perCopy > vertexShare)
            break;
        qCQuaternion rotation;
        // The yaw range is in radians and is turned into degrees here: 1.5708 becomes 90.
        rotation.SetFromEuler(qCVec3(0.0f, yaw * 57.29578f, 0.0f));
        qCMatrix4 m4;
        m4.SetRotationScale(rotation, qCVec3(scale, scale, scale));
        m4.SetTranslation(qCVec3(x, y, z));
        instances.Append(m4);
    }
    // Room for every copy at once: appending one by one would move the whole mesh each time.
    mesh.m_vVertices.Reserve(instances.GetCount() * source->GetNbVertices());
    mesh.m_vTriangles.Reserve(instances.GetCount() * source->GetNbTriangles());
    for (const qCMatrix4& m4 : instances)
        mesh.AppendTransformed(*source, m4);
}

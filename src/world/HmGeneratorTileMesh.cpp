#include "world/HmGeneratorTileMesh.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMeshSimplify.h"
#include "partitioning/VertexLayer.h"
#include "world/BasicHeightMapGo.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCHmGeneratorTileMesh, qIHmGeneratorTiledGeometry, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qCHmGeneratorTileMesh::kVersionMajor, qCHmGeneratorTileMesh::kVersionMinor);
    meta->SetLabel("Tiled height mesh"_qs);
})

namespace
{
constexpr u64 kMaxTileVertices = u64(1) << 24;
} // namespace

qCHmGeneratorTileMesh::qCHmGeneratorTileMesh()
{
    m_oMaterial.Set("Levels"_qs, "TestHeightMap\\Brenmark_Test_HM.mat.ot"_qs);
}

bool qCHmGeneratorTileMesh::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qIHmGeneratorTiledGeometry::Serialize(s) || !s.SerializeBool(m_bSimplify, nullptr) ||
        !s.SerializeUInt(m_uLayerCount, nullptr) || !s.SerializeFloat(m_fLayerOffset, nullptr) ||
        !s.SerializeUInt(m_uStep, nullptr))
        return false;
    return minor < 1 || (s.SerializeInt(m_iSimplifyTarget, nullptr) && s.SerializeFloat(m_fSimplifyError, nullptr));
}

u32 qCHmGeneratorTileMesh::GetTilesPerSide() const
{
    u32 countX = 0;
    u32 countZ = 0;
    GetPointsCount(countX, countZ);
    const u32 most = countX > countZ ? countX : countZ;
    // A tile size of 0 makes one tile rather than a division by 0.
    const u32 a = m_uTileSize ? most / m_uTileSize : 1;
    return a ? a : 1;
}

void qCHmGeneratorTileMesh::BuildTileMesh(qSHmGeometryTile& tile, qSTriangleMesh& mesh)
{
    // The range was marked dirty once for the whole generation: a tile reads it as it stands.
    const qCTVector<f32>& heights = GetHeightsSource(false);
    u32 a = 0;
    u32 countZ = 0;
    GetPointsCount(a, countZ);
    const u64 gridPoints = u64(a) * countZ;
    const qCVec2 cell = GetCellSize();
    qCHmInputLayerHeight* layer = GetSelectedHeightLayer();
    const f32 u = layer ? layer->GetHeightRange().m_fX : 0.0f;
    const u32 step = m_uStep ? m_uStep : 1;
    const u32 copies = m_uLayerCount ? m_uLayerCount : 1;
    const i32 x0 = tile.m_aiPoints[0];
    const i32 z0 = tile.m_aiPoints[1];
    const u32 tileX = tile.m_aiPoints[2] > 0 ? u32(tile.m_aiPoints[2]) : 0;
    const u32 tileZ = tile.m_aiPoints[3] > 0 ? u32(tile.m_aiPoints[3]) : 0;
    const u32 nx = tileX % step + tileX / step;
    const u32 nz = tileZ % step + tileZ / step;
    mesh.Clear();
    // A tile read from a damaged file may claim far more points than any grid holds.
    if (nx < 2 || nz < 2 || gridPoints == 0 || heights.GetCount() < gridPoints ||
        u64(nx) * nz * copies > kMaxTileVertices)
        return;
    const u32 perCopy = nx * nz;
    mesh.SetVertexCount(perCopy * copies);
    qIVertexLayer* tangents = mesh.GetOrAddVec3Layer(kVertexLayerTangent);
    qIVertexLayer* binormals = mesh.GetOrAddVec3Layer(kVertexLayerBinormal);
    auto* tangent = static_cast<qCVec3*>(tangents->GetData());
    auto* binormal = static_cast<qCVec3*>(binormals->GetData());
    auto inGrid = [&](i64 e, i64 f) { return e >= 0 && f >= 0 && e < i64(a) && f < i64(countZ); };
    // Read once into locals: a store into the mesh could otherwise stand for any of them (the
    // build does not assume strict aliasing) and have them read again at every point.
    const f32* const h = heights.GetData();
    const u64 heightCount = heights.GetCount();
    qSVertex* const vertices = mesh.m_vVertices.GetData();
    const bool normals = !m_bSimplify;
    const f32 cut = m_fCutHeight;
    auto heightAt = [&](u64 e, u64 f) { return h[u32(e + u64(a) * f)]; };

    const qSHmGrid grid{a, countZ, cell.m_fX, cell.m_fY};
    bool flat = true;
    bool below = true;
    bool lastFlat = true;
    for (u32 k = 0; k < copies; ++k)
    {
        const f32 offset = f32(k) * m_fLayerOffset;
        f32 v = inGrid(x0, z0) ? heightAt(u64(x0), u64(z0)) : 0.0f;
        bool copyFlat = true;
        const u32 base = k * perCopy;
        // Stacked copies carry their place in the stack in the last extra value; a single copy
        // leaves the extras as the new vertices hold them (zero).
        const bool stacked = copies > 1;
        const f32 stackValue = stacked ? f32(k) / f32(copies - 1) : 0.0f;
        // The height of a point inside the grid: flatness and the cut are judged on it.
        auto track = [&](f32 g) {
            // Branch-free, so the flags can stay in registers through the walk.
            const bool same = !(g != v);
            flat = flat && same;
            copyFlat = copyFlat && same;
            v = g;
            below = below && !(g - u >= cut);
        };
        // Point (j, i) at grid point (e, f) with height v, its normal and tangents given.
        auto put = [&](u32 j, u32 i, i64 e, i64 f, const qCVec3& n, const qCVec3& tz, const qCVec3& tx) {
            const u32 index = base + j + i * nx;
            qSVertex& vertex = vertices[index];
            vertex.m_v3Position = qCVec3(f32(e) * cell.m_fX, v, f32(f) * cell.m_fY);
            vertex.m_v2TexCoord = qCVec2(f32(e) * cell.m_fX, f32(f) * cell.m_fY);
            if (stacked)
            {
                vertex.m_cColor.m_fR = 1.0f;
                vertex.m_cColor.m_fA = stackValue;
            }
            if (normals)
            {
                vertex.m_v3Normal = n;
                binormal[index] = tz;
                tangent[index] = tx;
            }
        };
        // A point outside the grid repeats the height before it along the columns, so such a tile
        // is walked column by column; a tile inside the grid gives the same points in any order
        // and is walked row by row, in memory order, each row reading its neighbours in place.
        if (inGrid(x0, z0) && inGrid(i64(nx - 1) * step + x0, i64(nz - 1) * step + z0))
        {
            for (u32 i = 0; i < nz; ++i)
            {
                const i64 f = i64(i) * step + z0;
                const f32* row = h + u64(a) * u64(f);
                const bool innerRow = f > 0 && f + 1 < i64(countZ);
                for (u32 j = 0; j < nx; ++j)
                {
                    const i64 e = i64(j) * step + x0;
                    track(offset + row[e]);
                    qCVec3 n(0.0f, 1.0f, 0.0f), tz(0.0f, 0.0f, 1.0f), tx(1.0f, 0.0f, 0.0f);
                    if (normals && innerRow && e > 0 && e + 1 < i64(a))
                        HmGridNormalFromDifferences(grid, row[e + 1] - row[e - 1], row[e + a] - row[e - i64(a)], n, tz,
                                                    tx);
                    put(j, i, e, f, n, tz, tx);
                }
            }
        }
        else
        {
            for (u32 j = 0; j < nx; ++j)
                for (u32 i = 0; i < nz; ++i)
                {
                    const i64 e = i64(j) * step + x0;
                    const i64 f = i64(i) * step + z0;
                    const bool inside = inGrid(e, f);
                    if (inside)
                        track(offset + heightAt(u64(e), u64(f)));
                    qCVec3 n, tz, tx;
                    // A point outside the grid takes the border's up.
                    if (normals)
                        HmGridNormal(grid, h, inside ? heightCount : 0, u32(e), u32(f), n, tz, tx);
                    put(j, i, e, f, n, tz, tx);
                }
        }
        lastFlat = copyFlat;
        if (!below)
        {
            qSTriangle* t = mesh.AddTriangles((nx - 1) * (nz - 1) * 2);
            for (u32 i = 0; i + 1 < nz; ++i)
                for (u32 j = 0; j + 1 < nx; ++j)
                {
                    const u32 d = base + j + 1 + i * nx;
                    *t++ = qSTriangle{{d, d - 1, d + nx - 1}};
                    *t++ = qSTriangle{{d, d + nx - 1, d + nx}};
                }
        }
        if (flat && !below)
        {
            // A flat tile is one quad of its four corners.
            const qSVertex corners[4] = {mesh.m_vVertices[0], mesh.m_vVertices[nx - 1],
                                         mesh.m_vVertices[nx * (nz - 1)], mesh.m_vVertices[nx * nz - 1]};
            mesh.SetTriangleCount(0);
            mesh.SetVertexCount(4);
            for (u32 c = 0; c < 4; ++c)
                mesh.m_vVertices[c] = corners[c];
            tangent = static_cast<qCVec3*>(tangents->GetData());
            binormal = static_cast<qCVec3*>(binormals->GetData());
            for (u32 c = 0; c < 4; ++c)
            {
                tangent[c] = qCVec3(1.0f, 0.0f, 0.0f);
                binormal[c] = qCVec3(0.0f, 0.0f, 1.0f);
            }
            qSTriangle* t = mesh.AddTriangles(2);
            t[0] = qSTriangle{{0, 2, 1}};
            t[1] = qSTriangle{{1, 2, 3}};
            break;
        }
    }

    if (m_bSimplify && !lastFlat && !below && mesh.GetNbTriangles())
    {
        qSMeshSimplifySettings settings;
        settings.m_fRatio = 3.4028235e38f;
        settings.m_uTargetCount = 0xFFFFFFFFu;
        settings.m_uThresholdMode = 1;
        settings.m_uMaxIterations = u32(m_iSimplifyTarget > 0 ? m_iSimplifyTarget : 0);
        settings.m_fThresholdStep = m_fSimplifyError;
        qSTriangleMesh source(mesh);
        mesh.Simplify(source, settings);
        mesh.ComputeNormals();
        mesh.ComputeTangents();
    }

    // Cut: triangles entirely at or below the cut height go.
    if (u < m_fCutHeight)
    {
        bool removed = false;
        for (u32 t = mesh.GetNbTriangles(); t-- > 0;)
        {
            const qSTriangle& tri = mesh.m_vTriangles[t];
            if (mesh.m_vVertices[tri.m_auIndex[0]].m_v3Position.m_fY <= m_fCutHeight &&
                mesh.m_vVertices[tri.m_auIndex[1]].m_v3Position.m_fY <= m_fCutHeight &&
                mesh.m_vVertices[tri.m_auIndex[2]].m_v3Position.m_fY <= m_fCutHeight)
            {
                mesh.m_vTriangles.RemoveAt(t);
                removed = true;
            }
        }
        if (removed)
            mesh.RemoveUnusedVertices();
    }

    // Slope limit: faces steeper than it go.
    if (m_fSlopeLimit < 1.5707964f)
    {
        const f32 limit = std::cos(m_fSlopeLimit);
        for (u32 t = mesh.GetNbTriangles(); t-- > 0;)
        {
            const qSTriangle& tri = mesh.m_vTriangles[t];
            const qCVec3& p0 = mesh.m_vVertices[tri.m_auIndex[0]].m_v3Position;
            const qCVec3 n = (mesh.m_vVertices[tri.m_auIndex[1]].m_v3Position - p0)
                                 .Cross(mesh.m_vVertices[tri.m_auIndex[2]].m_v3Position - p0);
            const f32 len2 = n.GetSquaredNorm();
            if (len2 > 3e-06f && limit > n.m_fY / std::sqrt(len2))
                mesh.m_vTriangles.RemoveAt(t);
        }
    }
}

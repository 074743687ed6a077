// render/GpuObject.h: the billboard vertices of a particle tank's GPU buffer.
#include "render/GpuObject.h"

#include "kernel/system/Log.h"
#include "maths/Matrix.h"
#include "render/QuadIndices.h"
#include "render/particles/ParticleTank.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr f32 kBillboardAxisLimit = 3e-6f;
constexpr f32 kBillboardOffsetLimit = 1e-7f;

qCVec3 BillboardUnit(qCVec3 v)
{
    v.Normalize();
    return v;
}

// The camera in the particles' space: camera times the inverse of world.
qCMatrix4 BillboardCameraInParticleSpace(const qCMatrix4& camera, const qCMatrix4* world)
{
    if (!world || world == &qCMatrix4::Identity || std::memcmp(world, &qCMatrix4::Identity, sizeof(qCMatrix4)) == 0)
        return camera;
    // The whole world, scale included: the camera's axes then carry the inverse scale, so that the
    // quads keep their world size and the camera's place is where the particles see it. A
    // flattened axis row stands for the identity.
    for (u32 row = 0; row < 3; ++row)
        if (world->GetRow(row).GetSquaredNorm() <= kBillboardAxisLimit)
            return camera;
    qCMatrix4 inverse;
    if (!inverse.Invert(*world))
    {
        static bool s_bReported = false;
        if (!s_bReported)
            qLogWarn("Particle billboards: a world matrix cannot be inverted, the particles are drawn unplaced");
        s_bReported = true;
        return camera;
    }
    qCMatrix4 out;
    out.SetProduct(inverse, camera);
    return out;
}
} // namespace

u32 qIParticleTankApiBuffer::BuildBillboards(qCParticleTank& tank, const qCMatrix4& cameraWorld, const qCMatrix4* world,
                                              i32 orientType, const u32 grid[2])
{
    const qCMatrix4 camera = BillboardCameraInParticleSpace(cameraWorld, world);
    const qCVec3 right = camera.GetRow(0), up = camera.GetRow(1), depth = camera.GetRow(2);
    const qCVec3 eye = camera.GetRow(3);
    const u32 n = tank.GetCount();
    // Exactly four vertices a particle: the storage follows the count both ways.
    m_vVertices.Resize(4 * n);
    const bool triangles = m_uIndicesPerQuad == 6;
    m_vIndices.Resize((triangles ? 6 : 4) * n);

    // The shared sort table grows to the count and is never cut here.
    if (qCParticleTank::GetSortTable().GetCount() < n)
        qCParticleTank::ReserveSortTable(n);
    const u32 listed = tank.SortByDistance(eye);
    const qSParticleSortEntry* sorted = qCParticleTank::GetSortTable().GetData();
    tank.m_v3LastDepthAxis = depth;
    tank.m_v3LastUpAxis = up;

    const f32 columns = f32(grid && grid[0] ? grid[0] : 1u), rows = f32(grid && grid[1] ? grid[1] : 1u);
    // Cells scale by the reciprocals of the grid (a division can differ in the last bit).
    const f32 cellU = 1.0f / columns, cellV = 1.0f / rows;
    const qCVec3 base = right * tank.m_afViewOffset[0] + up * tank.m_afViewOffset[1];
    const f32 cameraOffset = tank.m_afViewOffset[2];
    static constexpr f32 kCornerUv[4][2] = {{1.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
    static constexpr f32 kCornerSign[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
    // The table's entries past those listed belong to earlier builds.
    const u32 drawn = std::min(listed, n);
    for (u32 k = 0; k < drawn; ++k)
    {
        const qSParticle& p = *sorted[k].m_pParticle;
        const qCVec3 toEye = eye - p.m_v3Position;
        qCVec3 offset = base;
        if (cameraOffset != 0.0f)
            offset += (toEye.GetSquaredNorm() < kBillboardOffsetLimit ? qCVec3(0.0f, 0.0f, 1.0f) : BillboardUnit(toEye)) * cameraOffset;
        const qCVec3 toCamera = toEye.GetSquaredNorm() <= kBillboardAxisLimit ? qCVec3(0.0f, 0.0f, 1.0f) : BillboardUnit(toEye);
        qCVec3 x, y, normal = depth;
        switch (orientType)
        {
        case 0:
            x = right;
            y = up;
            break;
        case 1:
            x = p.m_v3Up;
            y = BillboardUnit(toCamera.Cross(p.m_v3Up));
            break;
        case 2:
            x = BillboardUnit(p.m_v3At.Cross(toCamera));
            y = p.m_v3At;
            break;
        case 3:
            x = p.m_v3Up;
            y = p.m_v3At;
            normal = p.m_v3Up.Cross(p.m_v3At);
            break;
        default:
            x = BillboardUnit(p.m_v3At.Cross(toCamera));
            y = toCamera.Cross(x);
            break;
        }
        x *= p.m_afHalfSize[0] * p.m_afFrameFactor[0];
        y *= p.m_afHalfSize[1] * p.m_afFrameFactor[1];
        qCVec3 centre = p.m_v3Position + offset;
        if (p.m_afPivot[0] != 0.0f || p.m_afPivot[1] != 0.0f)
            centre += x * (2.0f * p.m_afPivot[0]) + y * (2.0f * p.m_afPivot[1]);
        if (p.m_fRotation != 0.0f)
        {
            const f32 c = std::cos(p.m_fRotation), s = std::sin(p.m_fRotation);
            const qCVec3 turnedX = x * c - y * s;
            y = x * s + y * c;
            x = turnedX;
        }
        qSParticleDrawVertex* quad = m_vVertices.GetData() + 4 * k;
        for (u32 corner = 0; corner < 4; ++corner)
        {
            qSParticleDrawVertex& v = quad[corner];
            v.m_vColor = qCVec4(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]);
            v.m_vNormal = normal;
            v.m_vPosition = centre + x * kCornerSign[corner][0] + y * kCornerSign[corner][1];
            v.m_vTangent = x;
            v.m_vTexCoord2 = qCVec2(p.m_fRandom, 0.0f);
            v.m_vBinormal = qCVec3(0.0f, 1.0f, 0.0f);
            f32 u = kCornerUv[corner][0] + p.m_afUvOffset[0], w = kCornerUv[corner][1] + p.m_afUvOffset[1];
            if (p.m_fSubImage != FLT_MAX)
            {
                const f32 cell = std::floor(p.m_fSubImage);
                u = (std::fmod(cell, columns) + u) * cellU;
                w = (std::floor(cell * cellU) + w) * cellV;
            }
            v.m_vTexCoord = qCVec2(u, w);
        }
    }
    // Slots counted but no longer alive: their quads collapse to a point instead of keeping an
    // older build's corners.
    for (u32 i = 4 * drawn; i < 4 * n; ++i)
        m_vVertices[i] = qSParticleDrawVertex();
    if (n == 0)
        return 0;
    if (m_uIndexSize != 2)
        return FillQuadIndices32(m_vIndices.GetData(), n, triangles);
    // 16-bit indices fill the front of the index storage, two to a unit.
    static thread_local qCTVector<u16> s_vShortIndices;
    s_vShortIndices.Resize(m_vIndices.GetCount());
    const u32 count = FillQuadIndices16(s_vShortIndices.GetData(), n, triangles);
    std::memcpy(m_vIndices.GetData(), s_vShortIndices.GetData(), count * sizeof(u16));
    return count;
}

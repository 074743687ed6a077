#include "kernel/system/LogTestSupport.h"
#include "maths/Matrix.h"
#include "render/GpuObject.h"
#include "render/particles/ParticleTank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class CBuffer : public qIParticleTankApiBuffer
{
public:
    void ReleaseApiObject() override {}
    void Upload() override {}
};

// A camera at eye looking down -z: rows right x, up y, depth z, then the position.
qCMatrix4 CameraAt(const qCVec3& eye)
{
    qCMatrix4 camera;
    camera.SetTranslation(eye);
    return camera;
}

qSParticle& Add(qCParticleTank& tank, const qCVec3& position, f32 halfX = 1.0f, f32 halfY = 1.0f)
{
    const i32 i = tank.AllocateAt(position, 1.0f);
    EXPECT_GE(i, 0);
    qSParticle& p = tank.m_vParticles[u32(i)];
    p.m_afHalfSize[0] = halfX;
    p.m_afHalfSize[1] = halfY;
    p.m_fSubImage = FLT_MAX;
    return p;
}

void ExpectVec(const qCVec3& v, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(v.m_fX, x, 1e-5f);
    EXPECT_NEAR(v.m_fY, y, 1e-5f);
    EXPECT_NEAR(v.m_fZ, z, 1e-5f);
}

constexpr u32 kNoGrid[2] = {1, 1};
} // namespace

TEST(ParticleBillboards, QuadsAreSortedFarthestFirstWithTheirCornersAndIndices)
{
    qCParticleTank tank;
    Add(tank, qCVec3(0, 0, 0), 1.0f, 2.0f).m_fRandom = 0.25f;
    Add(tank, qCVec3(0, 0, -5));
    Add(tank, qCVec3(0, 0, 5));
    tank.m_vParticles[1].m_afColor[1] = 0.5f;
    CBuffer buffer;
    EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), 18u);
    ASSERT_EQ(buffer.m_vVertices.GetCount(), 12u);
    ASSERT_EQ(buffer.m_vIndices.GetCount(), 18u);
    // z -5 first, then 0, then 5.
    EXPECT_EQ(buffer.m_vVertices[0].m_vPosition.m_fZ, -5.0f);
    EXPECT_EQ(buffer.m_vVertices[0].m_vColor.m_fY, 0.5f);
    EXPECT_EQ(buffer.m_vVertices[8].m_vPosition.m_fZ, 5.0f);
    // The middle quad: corners +X+Y, -X+Y, -X-Y, +X-Y of half sizes 1 and 2.
    const qSParticleDrawVertex* quad = &buffer.m_vVertices[4];
    const f32 corners[4][4] = {{1, 2, 1, 0}, {-1, 2, 0, 0}, {-1, -2, 0, 1}, {1, -2, 1, 1}};
    for (u32 c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        ExpectVec(quad[c].m_vPosition, corners[c][0], corners[c][1], 0);
        EXPECT_EQ(quad[c].m_vTexCoord.m_fX, corners[c][2]);
        EXPECT_EQ(quad[c].m_vTexCoord.m_fY, corners[c][3]);
        ExpectVec(quad[c].m_vNormal, 0, 0, 1);
        ExpectVec(quad[c].m_vTangent, 1, 0, 0);
        ExpectVec(quad[c].m_vBinormal, 0, 1, 0);
        EXPECT_EQ(quad[c].m_vTexCoord2.m_fX, 0.25f);
        EXPECT_EQ(quad[c].m_vColor.m_fW, 1.0f);
    }
    const u32 expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(buffer.m_vIndices[i], expected[i]) << i;
    ExpectVec(tank.m_v3LastDepthAxis, 0, 0, 1);
    ExpectVec(tank.m_v3LastUpAxis, 0, 1, 0);

    // A compact tank's counted records are its particles: one with no life left is still drawn.
    // A sparse tank leaves its dead slots out, and the quad left over collapses at the origin, not
    // at an older corner.
    tank.m_vParticles[1].m_fLife = 0.0f;
    buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid);
    EXPECT_EQ(buffer.m_vVertices[0].m_vPosition.m_fZ, -5.0f);
    tank.m_iCompact = 0;
    buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid);
    EXPECT_EQ(buffer.m_vVertices[0].m_vPosition.m_fZ, 0.0f);
    EXPECT_EQ(buffer.m_vVertices[4].m_vPosition.m_fZ, 5.0f);
    ExpectVec(buffer.m_vVertices[8].m_vPosition, 0, 0, 0);
    EXPECT_EQ(buffer.m_vVertices[8].m_vColor.m_fX, 1.0f);
    tank.m_iCompact = 1;

    // Four indices a quad when asked; storage follows the count down.
    buffer.m_uIndicesPerQuad = 4;
    tank.Remove(2);
    tank.Remove(1);
    EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), 4u);
    EXPECT_EQ(buffer.m_vVertices.GetCapacity(), 4u);
    ASSERT_EQ(buffer.m_vIndices.GetCount(), 4u);
    EXPECT_EQ(buffer.m_vIndices[3], 3u);

    // No particle: both lists empty, nothing to draw.
    tank.Remove(0);
    EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), 0u);
    EXPECT_EQ(buffer.m_vVertices.GetCount(), 0u);
    EXPECT_EQ(buffer.m_vIndices.GetCount(), 0u);
}

// The shared sort table: its count is what was reserved, its storage exactly that when it grows
// past its capacity or falls below it, new entries zeroed. A sort lists at most as many particles as
// it holds, farthest first, and leaves the entries past them alone; a build grows it to the
// particle count and never cuts it.
TEST(ParticleBillboards, TheSharedSortTableIsReservedExactlyAndFilledFarthestFirst)
{
    const qCTVector<qSParticleSortEntry>& table = qCParticleTank::GetSortTable();
    qCParticleTank::ReserveSortTable(0);
    EXPECT_EQ(table.GetCapacity(), 0u);
    qCParticleTank tank;
    Add(tank, qCVec3(0, 0, 1));
    Add(tank, qCVec3(0, 0, 3));
    Add(tank, qCVec3(0, 0, 2));
    const auto expect = [&](std::vector<u32> records, std::vector<f32> squared) {
        for (u32 i = 0; i < records.size(); ++i)
        {
            EXPECT_EQ(table[i].m_pParticle, &tank.m_vParticles[records[i]]) << i;
            EXPECT_EQ(table[i].m_fSquaredDistance, squared[i]) << i;
        }
    };
    qCParticleTank::ReserveSortTable(3);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(table.GetCapacity(), 3u);
    EXPECT_EQ(table[2].m_pParticle, nullptr);
    EXPECT_EQ(tank.SortByDistance(qCVec3(0, 0, 0)), 3u);
    expect({1, 2, 0}, {9, 4, 1});
    // Two entries: the first two records only.
    qCParticleTank::ReserveSortTable(2);
    EXPECT_EQ(table.GetCapacity(), 2u);
    EXPECT_EQ(tank.SortByDistance(qCVec3(0, 0, 0)), 2u);
    expect({1, 0}, {9, 1});
    // Grown: the new entries are zeroed; a sparse tank lists its live slots and no more.
    qCParticleTank::ReserveSortTable(4);
    EXPECT_EQ(table.GetCapacity(), 4u);
    EXPECT_EQ(table[3].m_pParticle, nullptr);
    EXPECT_EQ(table[3].m_fSquaredDistance, 0.0f);
    tank.m_iCompact = 0;
    tank.m_vParticles[1].m_fLife = 0.0f;
    EXPECT_EQ(tank.SortByDistance(qCVec3(0, 0, 0)), 2u);
    expect({2, 0}, {4, 1});
    EXPECT_EQ(table[2].m_pParticle, nullptr) << "an entry past those listed was written";
    tank.m_iCompact = 1;
    tank.m_vParticles[1].m_fLife = 1.0f;
    qCParticleTank::ReserveSortTable(8);
    CBuffer buffer;
    EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), 18u);
    EXPECT_EQ(table.GetCount(), 8u);
    qCParticleTank::ReserveSortTable(1);
    EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), 18u);
    EXPECT_EQ(table.GetCount(), 3u);
    EXPECT_EQ(buffer.m_vVertices[0].m_vPosition.m_fZ, 1.0f);
    qCParticleTank::ReserveSortTable(0);
}

TEST(ParticleBillboards, PrimitiveAndIndexSizeSettingsChooseTheIndexList)
{
    struct Case
    {
        u32 perQuad;
        u32 indexSize;
        u32 expected[6];
        u32 count;
    };
    // Only a primitive setting of 6 makes triangles; only an index size of 2 makes 16-bit indices.
    const Case cases[] = {
        {6, 4, {0, 1, 2, 0, 2, 3}, 6},
        {4, 4, {0, 1, 2, 3}, 4},
        {0, 4, {0, 1, 2, 3}, 4},
        {5, 0, {0, 1, 2, 3}, 4},
        {6, 2, {0, 1, 2, 0, 2, 3}, 6},
        {4, 2, {0, 1, 2, 3}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.perQuad << " per quad, index size " << c.indexSize);
        qCParticleTank tank;
        Add(tank, qCVec3(0, 0, 0));
        CBuffer buffer;
        buffer.m_uIndicesPerQuad = c.perQuad;
        buffer.m_uIndexSize = c.indexSize;
        EXPECT_EQ(buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, kNoGrid), c.count);
        ASSERT_EQ(buffer.m_vIndices.GetCount(), c.count);
        u32 written[6] = {};
        if (c.indexSize == 2)
        {
            u16 packed[6] = {};
            std::memcpy(packed, buffer.m_vIndices.GetData(), c.count * sizeof(u16));
            for (u32 i = 0; i < c.count; ++i)
                written[i] = packed[i];
        }
        else
            std::memcpy(written, buffer.m_vIndices.GetData(), c.count * sizeof(u32));
        for (u32 i = 0; i < c.count; ++i)
            EXPECT_EQ(written[i], c.expected[i]) << i;
    }
}

TEST(ParticleBillboards, OrientTypesChooseTheQuadAxes)
{
    struct SCase
    {
        i32 m_iOrient;
        qCVec3 m_v3Eye;
        f32 m_afX[3], m_afY[3], m_afN[3];
    };
    // Particle at the origin, at = x, up = y.
    const SCase cases[] = {
        {0, qCVec3(0, 0, 10), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {1, qCVec3(0, 0, 10), {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        // The camera on the particle: +z stands for the way to the camera.
        {1, qCVec3(0, 0, 0), {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {2, qCVec3(0, 0, 10), {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {3, qCVec3(0, 0, 10), {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {4, qCVec3(0, 0, 10), {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {9, qCVec3(0, 0, 10), {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_iOrient);
        qCParticleTank tank;
        qSParticle& p = Add(tank, qCVec3(0, 0, 0));
        p.m_v3At = qCVec3(1, 0, 0);
        p.m_v3Up = qCVec3(0, 1, 0);
        CBuffer buffer;
        buffer.BuildBillboards(tank, CameraAt(c.m_v3Eye), nullptr, c.m_iOrient, kNoGrid);
        const qSParticleDrawVertex& v = buffer.m_vVertices[0];
        ExpectVec(v.m_vTangent, c.m_afX[0], c.m_afX[1], c.m_afX[2]);
        ExpectVec(v.m_vPosition, c.m_afX[0] + c.m_afY[0], c.m_afX[1] + c.m_afY[1], c.m_afX[2] + c.m_afY[2]);
        ExpectVec(v.m_vNormal, c.m_afN[0], c.m_afN[1], c.m_afN[2]);
    }
}

TEST(ParticleBillboards, SizeFactorPivotRotationOffsetsAndSubImages)
{
    qCParticleTank tank;
    qSParticle& p = Add(tank, qCVec3(0, 0, 0), 1.0f, 1.0f);
    p.m_afFrameFactor[0] = 2.0f;
    p.m_afPivot[0] = 0.5f;
    p.m_fRotation = 1.5707964f;
    p.m_fSubImage = 5.0f;
    tank.m_afViewOffset[0] = 1.0f;
    tank.m_afViewOffset[1] = 2.0f;
    tank.m_afViewOffset[2] = 3.0f;
    CBuffer buffer;
    const u32 grid[2] = {4, 2};
    buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, grid);
    // X = (2,0,0), Y = (0,1,0); the pivot moves the centre by 2 X 0.5 = X, the offsets by (1, 2)
    // on screen and 3 towards the camera; a quarter turn gives X' = -Y, Y' = X.
    const qSParticleDrawVertex* quad = buffer.m_vVertices.GetData();
    ExpectVec(quad[0].m_vTangent, 0, -1, 0);
    ExpectVec(quad[0].m_vPosition, 3 + 2, 2 - 1, 3);
    ExpectVec(quad[2].m_vPosition, 3 - 2, 2 + 1, 3);
    // Cell 5 of a 4 x 2 grid: column 1, row 1.
    const f32 uvs[4][2] = {{0.5f, 0.5f}, {0.25f, 0.5f}, {0.25f, 1.0f}, {0.5f, 1.0f}};
    for (u32 c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(quad[c].m_vTexCoord.m_fX, uvs[c][0]) << c;
        EXPECT_FLOAT_EQ(quad[c].m_vTexCoord.m_fY, uvs[c][1]) << c;
    }

    // A grid of 0 columns and rows counts as 1 x 1; the UV offset is added first.
    p.m_fSubImage = 2.0f;
    p.m_afUvOffset[1] = 0.5f;
    const u32 empty[2] = {0, 0};
    buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, empty);
    EXPECT_FLOAT_EQ(quad[0].m_vTexCoord.m_fX, 1.0f);
    EXPECT_FLOAT_EQ(quad[0].m_vTexCoord.m_fY, 2.5f);

    // Cells scale by the reciprocal of the grid: cell 2 of 3 columns, corner u 0 plus 0.5, is
    // 2.5 x (1 / 3) to the last bit (2.5 / 3 is one bit lower).
    p.m_afUvOffset[0] = 0.5f;
    p.m_afUvOffset[1] = 0.0f;
    const u32 thirds[2] = {3, 1};
    buffer.BuildBillboards(tank, CameraAt(qCVec3(0, 0, 10)), nullptr, 0, thirds);
    EXPECT_EQ(quad[1].m_vTexCoord.m_fX, 2.5f * (1.0f / 3.0f));
}

TEST(ParticleBillboards, TheCameraIsTakenIntoTheParticlesSpace)
{
    // Particles at local x -2 and 3 under a node at x 10; the camera stands at the node.
    qCParticleTank tank;
    Add(tank, qCVec3(-2, 0, 0));
    Add(tank, qCVec3(3, 0, 0));
    const qCMatrix4 camera = CameraAt(qCVec3(10, 0, 0));
    qCMatrix4 placed;
    placed.SetTranslation(qCVec3(10, 0, 0));
    const auto firstX = [&](const qCMatrix4* world) {
        CBuffer buffer;
        buffer.BuildBillboards(tank, camera, world, 0, kNoGrid);
        return buffer.m_vVertices[1].m_vPosition.m_fX + 1.0f;
    };
    // Local space: x 3 is farther from the camera; without the node, x -2 is.
    EXPECT_EQ(firstX(&placed), 3.0f);
    EXPECT_EQ(firstX(nullptr), -2.0f);
    EXPECT_EQ(firstX(&qCMatrix4::Identity), -2.0f);
    // A flattened axis row stands for the identity: the camera stays as given, silently.
    qCMatrix4 flat = placed;
    flat.SetRow(1, qCVec3(0, 0, 0));
    CLogCapture quiet;
    EXPECT_EQ(firstX(&flat), -2.0f);
    EXPECT_FALSE(quiet.Contains({"cannot be inverted"}));
    // A node scaled 2 at x 10, the camera at world x 30: in the particles' space the camera stands
    // at x 10 with axes of length 0.5. Particles at local x 9 and 12 sort 12 first (2 away against
    // 1), and a half size of 1 spans 1 in their space, 2 in the world.
    qCParticleTank pair;
    Add(pair, qCVec3(9, 0, 0));
    Add(pair, qCVec3(12, 0, 0));
    qCMatrix4 scaled = placed;
    for (u32 row = 0; row < 3; ++row)
        scaled.SetRow(row, scaled.GetRow(row) * 2.0f);
    CBuffer big;
    big.BuildBillboards(pair, CameraAt(qCVec3(30, 0, 0)), &scaled, 0, kNoGrid);
    ASSERT_EQ(big.m_vVertices.GetCount(), 8u);
    f32 low = FLT_MAX, high = -FLT_MAX;
    for (u32 v = 0; v < 4; ++v)
    {
        low = std::min(low, big.m_vVertices[v].m_vPosition.m_fX);
        high = std::max(high, big.m_vVertices[v].m_vPosition.m_fX);
    }
    EXPECT_NEAR(low, 11.5f, 1e-5f) << "the farther particle first";
    EXPECT_NEAR(high, 12.5f, 1e-5f) << "a quad half as wide as its half size of 1 says, in the node's space";
    // Rows that are not flat but cannot be inverted: unplaced too, reported once.
    qCMatrix4 singular = placed;
    singular.SetRow(1, qCVec3(1, 0, 0));
    CLogCapture log;
    EXPECT_EQ(firstX(&singular), -2.0f);
    EXPECT_TRUE(log.Contains({"Particle billboards", "cannot be inverted"}));
    log.Clear();
    EXPECT_EQ(firstX(&singular), -2.0f);
    EXPECT_TRUE(log.Lines().empty());
}

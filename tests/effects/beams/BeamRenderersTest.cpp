// Beam renderers' strips: camera-facing ribbons and tubes built from hand-made beams, their
// texture coordinates and indices when several beams share one mesh, and the mesh settings'
// older layout.
#include "effects/beams/BeamRenderers.h"

#include "effects/StoredVersionsTestSupport.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/MetaRegistry.h"
#include "partitioning/TriangleMesh.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

#include <cmath>
#include <vector>

namespace
{
// A beam along X with points at the given distances, size 2, tangent +X.
qSBeam BeamAlongX(std::vector<f32> distances)
{
    qSBeam beam;
    for (f32 d : distances)
    {
        qCBeamPoint p;
        p.m_v3Position = qCVec3(d, 0, 0);
        p.m_v3Tangent = qCVec3(1, 0, 0);
        p.m_fSize = 2.0f;
        p.m_fDistance = d;
        p.m_oColor = qCColor(1, 0.5f, 0, 0.25f);
        beam.m_vPoints.Append(p);
    }
    return beam;
}

void ExpectVec(const qCVec3& got, const qCVec3& want)
{
    EXPECT_NEAR(got.m_fX, want.m_fX, 1e-5f);
    EXPECT_NEAR(got.m_fY, want.m_fY, 1e-5f);
    EXPECT_NEAR(got.m_fZ, want.m_fZ, 1e-5f);
}

std::vector<u32> Indices(const qSTriangleMesh& mesh, u32 from, u32 count)
{
    std::vector<u32> out;
    for (u32 t = from; t < from + count; ++t)
        for (u32 i : mesh.m_vTriangles[t].m_auIndex)
            out.push_back(i);
    return out;
}
} // namespace

TEST(BillboardBeamRenderer, RibbonsFaceTheCameraAxis)
{
    EnsureMetaStarted();
    qC3dBillboardBeamRenderer renderer;
    qSTriangleMesh mesh;
    qSBeam beam = BeamAlongX({0.0f, 1.0f, 4.0f});
    beam.m_vPoints[1].m_v2TextureOffset = qCVec2(0.5f, 0.25f);

    // Before the first update both axes are zero: the ribbon collapses onto the line.
    renderer._AppendBeamStrip(mesh, beam);
    ASSERT_EQ(mesh.GetNbVertices(), 6u);
    ExpectVec(mesh.m_vVertices[0].m_v3Position, qCVec3(0, 0, 0));
    ExpectVec(mesh.m_vVertices[1].m_v3Position, qCVec3(0, 0, 0));

    // A camera looking along Z: the side is tangent x axis = -Y, half the size either way.
    mesh.Clear();
    renderer.m_v3Axis = qCVec3(0, 0, 1);
    renderer.m_v3SideReference = qCVec3(1, 0, 0);
    renderer._AppendBeamStrip(mesh, beam);
    ASSERT_EQ(mesh.GetNbVertices(), 6u);
    ASSERT_EQ(mesh.GetNbTriangles(), 4u);
    EXPECT_EQ(Indices(mesh, 0, 4), (std::vector<u32>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
    struct SRow
    {
        u32 vertex;
        qCVec3 position;
        f32 u, v;
    };
    const SRow rows[] = {
        {0, {0, 1, 0}, 0.0f, 1.0f},   {1, {0, -1, 0}, 0.0f, 0.0f},
        {2, {1, 1, 0}, 0.75f, 1.25f}, {3, {1, -1, 0}, 0.75f, 0.25f}, // 1/4 along, plus the offset
        {4, {4, 1, 0}, 1.0f, 1.0f},   {5, {4, -1, 0}, 1.0f, 0.0f},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.vertex);
        const qSVertex& v = mesh.m_vVertices[row.vertex];
        ExpectVec(v.m_v3Position, row.position);
        EXPECT_FLOAT_EQ(v.m_v2TexCoord.m_fX, row.u);
        EXPECT_FLOAT_EQ(v.m_v2TexCoord.m_fY, row.v);
        ExpectVec(v.m_v3Normal, qCVec3(0, 0, 1)); // side x tangent
        EXPECT_EQ(v.m_cColor, qCColor(1, 0.5f, 0, 0.25f));
    }

    // A tangent along the camera axis takes the side reference; texture length mode repeats.
    mesh.Clear();
    for (qCBeamPoint& p : beam.m_vPoints)
        p.m_v3Tangent = qCVec3(0, 0, 1);
    beam.m_bTextureLengthMode = true;
    beam.m_fTextureLength = 2.0f;
    renderer._AppendBeamStrip(mesh, beam);
    ExpectVec(mesh.m_vVertices[4].m_v3Position, qCVec3(3, 0, 0));
    ExpectVec(mesh.m_vVertices[5].m_v3Position, qCVec3(5, 0, 0));
    EXPECT_FLOAT_EQ(mesh.m_vVertices[4].m_v2TexCoord.m_fX, 2.0f);
}

TEST(MeshBeamRenderer, TubesRingEveryPoint)
{
    EnsureMetaStarted();
    qC3dMeshBeamRendererSetting settings;
    qC3dMeshBeamRenderer renderer;
    renderer.SetSettings(&settings);
    qSTriangleMesh mesh;
    const qSBeam beam = BeamAlongX({0.0f, 2.0f});
    renderer._AppendBeamStrip(mesh, beam);
    ASSERT_EQ(mesh.GetNbVertices(), 14u);
    ASSERT_EQ(mesh.GetNbTriangles(), 12u);
    EXPECT_EQ(Indices(mesh, 0, 2), (std::vector<u32>{0, 1, 7, 1, 8, 7}));
    // Radius half the size around the tangent; the seam vertex repeats the first with v 1.
    for (u32 k = 0; k < 14; ++k)
    {
        const qSVertex& v = mesh.m_vVertices[k];
        const qCVec3 centre = k < 7 ? qCVec3(0, 0, 0) : qCVec3(2, 0, 0);
        EXPECT_NEAR((v.m_v3Position - centre).GetNorm(), 1.0f, 1e-5f) << k;
        EXPECT_NEAR(v.m_v3Position.m_fX, centre.m_fX, 1e-5f) << k;
        EXPECT_NEAR(v.m_v3Normal.GetNorm(), 1.0f, 1e-5f) << k;
        EXPECT_FLOAT_EQ(v.m_v2TexCoord.m_fY, f32(k % 7) / 6.0f) << k;
        EXPECT_FLOAT_EQ(v.m_v2TexCoord.m_fX, k < 7 ? 0.0f : 1.0f) << k;
    }
    ExpectVec(mesh.m_vVertices[6].m_v3Position, mesh.m_vVertices[0].m_v3Position);

    // A second beam indexes only its own vertices; a tangent along Y rings in the world XY plane.
    qSBeam upright = BeamAlongX({0.0f, 1.0f});
    for (qCBeamPoint& p : upright.m_vPoints)
        p.m_v3Tangent = qCVec3(0, -1, 0);
    renderer._AppendBeamStrip(mesh, upright);
    ASSERT_EQ(mesh.GetNbVertices(), 28u);
    EXPECT_EQ(Indices(mesh, 12, 1), (std::vector<u32>{14, 15, 21}));
    for (u32 k = 14; k < 28; ++k)
        EXPECT_NEAR(mesh.m_vVertices[k].m_v3Position.m_fZ, 0.0f, 1e-5f) << k;
    ExpectVec(mesh.m_vVertices[14].m_v3Position, qCVec3(1, 0, 0));

    // The ring follows the side count; none draws nothing.
    settings.m_uSideCount = 3;
    EXPECT_EQ(renderer.GetRing().GetCount(), 3u);
    settings.m_uSideCount = 0;
    mesh.Clear();
    renderer._AppendBeamStrip(mesh, beam);
    EXPECT_EQ(mesh.GetNbVertices(), 0u);
}

// Each renderer draws from a dynamic buffer of its own from construction; a copy shares it.
TEST(BeamRenderers, EachRendererOwnsABufferAndACopySharesIt)
{
    EnsureMetaStarted();
    qC3dMeshBeamRenderer first;
    qC3dMeshBeamRenderer second;
    ASSERT_NE(first.m_pMeshBuffer.Get(), nullptr);
    EXPECT_NE(second.m_pMeshBuffer.Get(), first.m_pMeshBuffer.Get());
    qC3dMeshBeamRenderer copy(first);
    EXPECT_EQ(copy.m_pMeshBuffer.Get(), first.m_pMeshBuffer.Get());
}

TEST(BeamRenderers, TextureCoordinateAlongTheBeam)
{
    qSBeam beam = BeamAlongX({0.0f, 4.0f});
    struct SRow
    {
        bool lengthMode;
        f32 textureLength;
        f32 last; // the last point's distance
        f32 distance;
        f32 want;
    };
    const SRow rows[] = {
        {false, 1.0f, 4.0f, 1.0f, 0.25f}, {true, 2.0f, 4.0f, 3.0f, 1.5f},
        {false, 1.0f, 0.0f, 0.0f, 0.0f}, // no length: 0, not 0/0
        {true, 0.0f, 4.0f, 3.0f, 0.0f},  // no texture length: 0
    };
    for (const SRow& row : rows)
    {
        beam.m_bTextureLengthMode = row.lengthMode;
        beam.m_fTextureLength = row.textureLength;
        beam.m_vPoints[1].m_fDistance = row.last;
        EXPECT_FLOAT_EQ(BeamTextureU(beam, row.distance), row.want);
    }
}

TEST(MeshBeamRendererSetting, SideCountIsSignedInOlderFiles)
{
    EnsureMetaStarted();
    qC3dMeshBeamRendererSetting written;
    written.m_bActive = false;
    written.m_uSideCount = 9;
    for (u32 minor : {0u, 1u})
    {
        qC3dMeshBeamRendererSetting read;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        EXPECT_FALSE(read.m_bActive);
        EXPECT_EQ(read.m_uSideCount, 9u);
    }
    EXPECT_TRUE(qC3dBillboardBeamRendererSetting().m_bActive);
    EXPECT_EQ(qC3dMeshBeamRendererSetting().m_uSideCount, 6u);
}

// The reflected shapes the editors see: the point value class, the fade type's values and the
// renderers' active flag.
TEST(BeamReflection, PointFadeTypeAndActiveFlag)
{
    EnsureMetaStarted();
    const qIMetaClass* point = FindMetaClassById(0x124272F8u, false);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point, qCBeamPoint::GetStaticMetaClass());
    EXPECT_STREQ(point->GetName().CStr(), "qCBeamPoint");
    qCBeamPoint source;
    source.m_fDistance = 3.0f;
    source.m_oColor = qCColor(0, 1, 0, 0.5f);
    qCBeamPoint copy;
    ASSERT_TRUE(point->CopyConstruct(&copy, &source));
    EXPECT_EQ(copy.m_fDistance, 3.0f);
    EXPECT_EQ(copy.m_oColor, source.m_oColor);
    // Fourteen floats: position, tangent, colour, size, texture offset, distance.
    static_assert(sizeof(qCBeamPoint) == 14 * sizeof(f32));
    const size_t offsets[] = {offsetof(qCBeamPoint, m_v3Position), offsetof(qCBeamPoint, m_v3Tangent),
                              offsetof(qCBeamPoint, m_oColor),     offsetof(qCBeamPoint, m_fSize),
                              offsetof(qCBeamPoint, m_v2TextureOffset), offsetof(qCBeamPoint, m_fDistance)};
    const size_t floats[] = {0, 3, 6, 10, 11, 13};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(offsets[i], floats[i] * sizeof(f32)) << i;

    const auto* fade = static_cast<const qCEnumMetaClass*>(FindMetaClassById(0x124BADD2u, false));
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->GetLabel().CStr(), "Beam fade type");
    ASSERT_EQ(fade->GetValueCount(), 2u);
    const char* names[] = {"Appear", "Slide"};
    for (u32 v = 0; v < 2; ++v)
    {
        const qCMetaEnumValue* value = fade->FindValue(v);
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value->GetName().CStr(), names[v]);
        EXPECT_EQ(value->GetId(), 0x124BADD3u + v);
    }

    const qIMetaClass* mesh = qC3dMeshBeamRendererSetting::GetStaticMetaClass();
    EXPECT_NE(mesh->FindMemberById(0x124FB4BDu, true), nullptr);
}

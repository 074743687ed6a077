// Placers scatter the same points for the same settings: the C runtime's sequence from the seed,
// stochastic rounding of each triangle's candidates, acceptance by the weight channel; the
// instance placer hands its points to an instance object under the entity's node.
#include "entity/graphics/EntityCpntGraphicObjectPlacer.h"

#include "entity/EntityTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"
#include "render/Mesh.h"
#include "render/MeshBuffer.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// The three corners share one colour, whose channels serve as the placement weights. The default
// white has weight 1 in each channel, so no candidate is turned down.
struct STri
{
    qCVec3 m_a, m_b, m_c;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
};

// One mesh holding the triangles, each with its own three vertices.
qCGeometryPtr MakeTriangles(std::initializer_list<STri> triangles)
{
    qCGeometryPtr geometry = MakeDynamicGeometry();
    qCMeshPtr mesh = CreateDynamicMesh();
    qCMeshBufferPtr buffer;
    // The test writes the triangles into this buffer's mesh and the generator reads them from
    // there, so the buffer is asked to keep its CPU data.
    const u32 flags = MeshBufferLoad_KeepCpuData;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
    qSTriangleMesh& out = *buffer->m_oMeshSet.GetFirstMesh();
    for (const STri& t : triangles)
    {
        // Taken before AddVertices raises the count, so it is the index of this triangle's first
        // corner: 0 for the first triangle, 3 for the second.
        const u32 first = out.GetNbVertices();
        qSVertex* v = out.AddVertices(3);
        const qCVec3* corners[3] = {&t.m_a, &t.m_b, &t.m_c};
        for (u32 i = 0; i < 3; ++i)
        {
            v[i].m_v3Position = *corners[i];
            v[i].m_v3Normal = qCVec3(0.0f, 1.0f, 0.0f);
            v[i].m_cColor = t.m_oColor;
        }
        *out.AddTriangles(1) = qSTriangle{{first, first + 1, first + 2}};
    }
    mesh->m_pMeshBuffer = buffer;
    geometry->AddMesh(mesh);
    return geometry;
}

// A right triangle of the given area in the x-z plane.
STri Tri(f32 area, qCColor colour = qCColor(1.0f, 1.0f, 1.0f, 1.0f))
{
    // The legs are 2 * area and 1, and half their product is the area. Area 2.3 gives a leg of
    // 4.6; area 0 puts two corners on one spot.
    return STri{qCVec3(0, 0, 0), qCVec3(2.0f * area, 0, 0), qCVec3(0, 0, 1.0f), colour};
}

// Advances the state and returns bits 16 to 30 as a fraction from 0 to 1, both ends included.
// State 1 becomes 2745024, and shifted by 16 bits that is 41, the first number of the runtime's
// sequence.
f32 Draw15(u32& state)
{
    // The unsigned product wraps at 32 bits, which is part of the sequence; a wider or signed type
    // would change it.
    state = state * 214013u + 2531011u;
    return f32((state >> 16) & 0x7FFFu) / 32767.0f;
}

// Fixture with two ways in: Generate runs the point generator alone, and Spawn builds a whole
// entity whose component generates the points itself.
class PlacerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // The entity goes before the settings it was built from let go of their geometry and
        // materials, and those go before the libraries are unloaded.
        m_pEntity.reset();
        m_oSettings.m_oSourceGeometry.Release();
        m_oSettings.m_oInstanceGeometry.Release();
        m_oSettings.m_vMaterials.Clear();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Puts the geometry straight into the settings' reference and calls the static generator, so
    // no entity is needed. The vector may hold an earlier result, which is replaced and not added
    // to. The default cap is far above what the small triangles here need.
    u32 Generate(const qCGeometryPtr& source, qCTVector<qSPlacerPoint>& points, u32 cap = 1000000)
    {
        m_oSettings.m_oSourceGeometry.GetPointer() = source;
        return qIEntityCpntGraphicObjectPlacer::_GeneratePoints(m_oSettings, points, cap);
    }
    // Source geometry, instance geometry and materials must already be in m_oSettings, as the
    // component is built from them here.
    qCEntityCpntInstancePlacer* Spawn()
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpntInstancePlacer*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCEntityCpntInstancePlacerSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(PlacerTest, SeedOneDrawsTheRuntimeSequence)
{
    // Checks the helper against the known numbers for seed 1 first, since the expected points
    // below rest on the same sequence. Rounding turns each fraction back into its 15-bit number.
    u32 state = 1;
    const u32 expected[5] = {41, 18467, 6334, 26500, 19169};
    for (u32 value : expected)
        EXPECT_EQ(u32(std::lround(Draw15(state) * 32767.0f)), value);

    // Area 2.3: 2 candidates, a third since the first draw (41 / 32767) is below 0.3. White
    // vertices accept every candidate; the first lies at the weights of draws 2 and 3.
    qCTVector<qSPlacerPoint> points;
    const STri t = Tri(2.3f);
    ASSERT_EQ(Generate(MakeTriangles({t}), points), 3u);
    // The square root spreads points evenly over the triangle; without it they would crowd towards
    // corner a. The three weights add up to 1. Here s is about 0.751 and r2 about 0.193, so the
    // point lies near x = 4.6 * 0.806 * 0.751 = 2.79 and z = 0.145.
    const f32 s = std::sqrt(18467.0f / 32767.0f);
    const f32 r2 = 6334.0f / 32767.0f;
    const qCVec3 at = t.m_a * (1.0f - s) + t.m_b * ((1.0f - r2) * s) + t.m_c * (r2 * s);
    EXPECT_NEAR(points[0].m_v3Position.m_fX, at.m_fX, 1e-5f);
    EXPECT_NEAR(points[0].m_v3Position.m_fZ, at.m_fZ, 1e-5f);
    EXPECT_NEAR(points[0].m_cColor.m_fR, 1.0f, 1e-5f);
    EXPECT_EQ(points[0].m_cColor.m_fG, 1.0f);
    EXPECT_EQ(points[0].m_v2TexCoord, qCVec2(0.0f, 0.0f));

    // An empty triangle first still takes a draw: the 2.3 triangle then rounds with 18467.
    ASSERT_EQ(Generate(MakeTriangles({Tri(0.0f), t}), points), 2u);
    // Density 0 places nothing.
    m_oSettings.m_fDensity = 0.0f;
    EXPECT_EQ(Generate(MakeTriangles({t, t}), points), 0u);
}

TEST_F(PlacerTest, WeightsSeedsAndTheCandidateCap)
{
    // Red is 1 and the other channels, alpha included, are 0, so the chosen channel alone decides
    // between accepting and turning down every candidate.
    const qCGeometryPtr red = MakeTriangles({Tri(20.0f, qCColor(1.0f, 0.0f, 0.0f, 0.0f))});
    qCTVector<qSPlacerPoint> points;
    struct SCase
    {
        u32 m_uChannel;
        bool m_bAny;
    };
    for (const SCase& c : {SCase{0, true}, SCase{1, false}, SCase{3, false}})
    {
        m_oSettings.m_uWeightChannel = c.m_uChannel;
        EXPECT_EQ(Generate(red, points) > 0, c.m_bAny) << c.m_uChannel;
    }
    // The same seed gives the same points, another seed others.
    m_oSettings.m_uWeightChannel = 0;
    qCTVector<qSPlacerPoint> again;
    // Two runs with one seed must agree, which shows that each call starts the sequence anew from
    // the seed and doesn't go on from the last state.
    Generate(red, points);
    Generate(red, again);
    ASSERT_EQ(points.GetCount(), again.GetCount());
    EXPECT_EQ(points[0].m_v3Position, again[0].m_v3Position);
    m_oSettings.m_uSeed = 2;
    Generate(red, again);
    EXPECT_FALSE(points[0].m_v3Position == again[0].m_v3Position);

    // Past the cap generation stops, with a report.
    CLogCapture log;
    // An area of 20 gives far more than 5 candidates, and at weight 1 each becomes a point. The
    // points made up to the cap are kept, not thrown away.
    EXPECT_EQ(Generate(red, points, 5), 5u);
    EXPECT_TRUE(log.Contains("candidate points"));
}

TEST_F(PlacerTest, InstancePlacerPlacesItsObjectAndOverrides)
{
    m_oSettings.m_oName.SetNameString(qCTString<qChar>("Scatter"));
    m_oSettings.m_bInitiallyActive = true;
    // Density 2 on an area of 10 gives about 20 candidates, all accepted because the triangle is
    // white.
    m_oSettings.m_fDensity = 2.0f;
    m_oSettings.m_fScale = 0.5f;
    m_oSettings.m_v3Offset = qCVec3(0.0f, 1.0f, 0.0f);
    m_oSettings.m_oSourceGeometry.GetPointer() = MakeTriangles({Tri(10.0f)});
    // A geometry of 130 parts: only 128 overrides reach the object.
    m_oSettings.m_oInstanceGeometry.Set("Meshes"_qs, "Parts"_qs);
    qCGeometryPtr parts = MakeDynamicGeometry();
    for (u32 i = 0; i < 130; ++i)
        parts->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "part"));
    // Comes after the loop so that the bounds take in all the parts.
    parts->UpdateBounds();
    m_oSettings.m_oInstanceGeometry.GetPointer() = parts;
    // One material entry for each part, two more than the object has room for.
    m_oSettings.m_vMaterials.Resize(130);
    qCEntityCpntInstancePlacer* placer = Spawn();
    ASSERT_NE(placer, nullptr);
    qCGraphicInstance3dObject* object = placer->GetInstanceObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetNode(), &m_pEntity->GetNode());
    EXPECT_EQ(placer->GetOverrides().GetCount(), 130u);
    // Index 127 is the last one passed on. The object holds pointers into the placer's own array,
    // so that array must not move while the object uses it.
    EXPECT_EQ(object->m_apOverrides[127], &placer->GetOverrides()[127]);
    // No draw distance limit is set, and the object expresses that as the largest float.
    EXPECT_EQ(object->m_fInstanceMaxDrawDistance, std::numeric_limits<f32>::max());
    EXPECT_TRUE(placer->IsPhaseRegistered(EntityPhase_Last));

    // The points reach the object in the last update, placed at the offset over each point.
    const u32 count = placer->GetPoints().GetCount();
    ASSERT_GT(count, 0u);
    // Called by hand, as no scene update runs here. Handing over the points also clears the
    // changed flag.
    placer->LastUpdate(qSTime());
    EXPECT_FALSE(placer->ArePointsChanged());
    ASSERT_EQ(object->GetInstanceCount(), count);
    const qCMatrix4& first = object->GetInstanceMatrices()[0];
    // The offset is added unscaled: a point at y = 0 ends at y = 1 and not at 0.5, although the
    // scale is 0.5. The scale shows in the first row of the matrix.
    EXPECT_EQ(first.GetTranslation(), placer->GetPoints()[0].m_v3Position + qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(first.GetRow(0).m_fX, 0.5f, 1e-6f);

    // Deactivating must also end the registration for the last phase; destroying the entity
    // afterwards must leave no node behind.
    placer->Deactivate();
    EXPECT_FALSE(placer->IsPhaseRegistered(EntityPhase_Last));
    m_pEntity.reset();
    EXPECT_TRUE(m_oScene.GetSceneGraph().GetRoot().GetChildren().IsEmpty());
}

TEST_F(PlacerTest, SettingsReadBackAndBadDataIsRefusedOrMended)
{
    // The value 2 also serves as the mark by which the record is found again further down.
    m_oSettings.m_uWeightChannel = 2;
    m_oSettings.m_fScale = 3.0f;
    m_oSettings.m_bLimitDrawDistance = true;
    m_oSettings.m_fMaxDrawDistance = 40.0f;
    m_oSettings.m_vMaterials.Resize(2);
    m_oSettings.m_vMaterials[1].Set("Materials"_qs, "Rock.mat.ot"_qs);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    {
        qCEntityCpntInstancePlacerSettings read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_uWeightChannel, 2u);
        EXPECT_EQ(read.m_fScale, 3.0f);
        EXPECT_TRUE(read.m_bLimitDrawDistance);
        EXPECT_EQ(read.m_fMaxDrawDistance, 40.0f);
        ASSERT_EQ(read.m_vMaterials.GetCount(), 2u);
        EXPECT_EQ(read.m_vMaterials[1].GetName(), "Rock.mat.ot"_qs);
    }
    {
        // Version 1.0 ends before the draw distance.
        CRecords old(records.begin(), records.end() - 2);
        CRecordingLoader loader(old);
        loader.m_FileVersions[qCEntityCpntInstancePlacerSettings::kTypeId] = {1, 0};
        qCEntityCpntInstancePlacerSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_FALSE(read.m_bLimitDrawDistance);
        EXPECT_EQ(read.m_fMaxDrawDistance, 0.0f);
    }
    // The weight channel is the only stored signed word of 2; the density follows it.
    size_t at = 0;
    while (at < records.size() && !(records[at].m_cKind == 'I' && records[at].m_iValue == 2))
        ++at;
    // The search stops at the end if nothing matches. This check guards the access to the found
    // record and to the one after it.
    ASSERT_LT(at + 1, records.size());
    // A pointer into the vector, valid because no record is added or removed from here on.
    CRecord* channel = &records[at];
    // 4 is the first value past the channels 0 to 3. A bad channel fails the whole read, whereas a
    // bad density is replaced and the read goes on.
    channel->m_iValue = 4;
    {
        CRecordingLoader loader(records);
        qCEntityCpntInstancePlacerSettings read;
        EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));
    }
    // The channel is put back so that the density is the only bad value in the reads below.
    channel->m_iValue = 2;
    CRecord* density = &records[at + 1];
    // Makes sure that the record after the channel is a float, in case the order of the fields
    // changes.
    ASSERT_EQ(density->m_cKind, 'F');
    // NaN needs its own case because every ordered comparison with it is false, so a plain test
    // for values below 0 would let it through. Infinity also isn't below 0.
    for (f32 bad : {-1.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()})
    {
        density->m_fValue = bad;
        // A new capture for each value, so each one must cause its own report.
        CLogCapture log;
        CRecordingLoader loader(records);
        qCEntityCpntInstancePlacerSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_fDensity, 0.0f);
        EXPECT_TRUE(log.Contains("density"));
    }
}
} // namespace

// Distributions (weighted draws, stored values) and curved meshes (pieces along the curve,
// reproducible, bent into one mesh, ended when nothing can be placed).
#include "world/CurvedMeshGo.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/Mesh.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "world/DistribSettingsGo.h"
#include "world/OlderVersionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(DistribSettings, WeightedDrawsAndStoredValues)
{
    EnsureMetaStarted();
    qCDistribSettingsGo settings;
    settings.AddValue(qCResourceRef(), 1.0f);
    settings.AddValue(qCResourceRef(), 1.0f);
    u32 state = 1;
    // PickValue advances the caller's state. The value after one step from 1 is pinned, because
    // the pieces of a curve can be reproduced from a seed only while this sequence stays the same.
    EXPECT_EQ(settings.PickValue(state), settings.m_oValues[0]);
    EXPECT_EQ(state, 0x0029E2C0u);
    settings.m_oValues[0]->m_fWeight = 0.0f;
    settings.m_oValues[1]->m_fWeight = 0.0f;
    // With a total weight of 0 there is nothing to draw from, so the last value is returned
    // without a random step.
    EXPECT_EQ(settings.PickValue(state), settings.m_oValues[1]) << "nothing to weigh: the last";
    EXPECT_EQ(state, 0x0029E2C0u) << "and the state stays";
    settings.m_oValues[0]->m_fWeight = 3.0f;
    settings.m_oValues[1]->m_fWeight = 1.0f;
    u32 first = 0;
    // Weights 3 and 1 give the first value a share of 3 / 4, about 3000 of 4000 draws; the
    // tolerance allows 120 either way. The state carries on from the fixed start, so the count
    // does not vary between runs.
    for (u32 i = 0; i < 4000; ++i)
        first += settings.PickValue(state) == settings.m_oValues[0] ? 1 : 0;
    EXPECT_NEAR(f32(first) / 4000.0f, 0.75f, 0.03f);

    // A level holds the list and its values; version 1.0 values read the extra factor as 1.
    for (u16 minor : {u16(0), u16(1)})
    {
        SCOPED_TRACE(minor);
        qCDistribSettingsGo source;
        source.SetName("Fence"_qs);
        // The factor 5 differs from the 1 that the older layout yields, so the two cases can be
        // told apart.
        source.AddValue(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), 2.0f)->m_fAux = 5.0f;
        std::string bytes;
        {
            // The older version applies to the saving block alone; the read below meets the old
            // layout with the current class version.
            const COlderClassVersion older(qCDistribValue::GetStaticMetaClass(), minor);
            bytes = SaveAsBinary(source);
        }
        qCDistribSettingsGo read;
        ASSERT_TRUE(LoadFromBinary(read, bytes));
        ASSERT_EQ(read.m_oValues.GetCount(), 1u);
        // The owner must be the list that was read, not the one that was saved.
        EXPECT_EQ(read.m_oValues[0]->m_pOwner, &read);
        EXPECT_EQ(read.m_oValues[0]->m_fWeight, 2.0f);
        EXPECT_EQ(read.m_oValues[0]->m_fAux, minor >= 1 ? 5.0f : 1.0f);
        EXPECT_EQ(read.m_oValues[0]->m_oGeometry.GetName(), "Cube.ogeo"_qs);
    }
    qCDistribSettingsGo many;
    many.SetName("Many"_qs);
    // The loop includes the limit itself, so it adds one value too many: 4097. Saving still writes
    // them, and the read is what refuses.
    for (u32 i = 0; i <= qCDistribSettingsGo::kMaxValues; ++i)
        many.AddValue(qCResourceRef(), 1.0f);
    const std::string binary = SaveAsBinary(many);
    CLogCapture log;
    qCDistribSettingsGo read;
    EXPECT_FALSE(LoadFromBinary(read, binary));
    EXPECT_TRUE(log.Contains({"Many", "4097 values"})) << log.Text();
}

// A level with a curve, a list of pieces and the curved mesh that uses both. Tests set these up,
// call Enter for the first build, then change them and call Rebuild.
class CurvedMeshGoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        RegisterLibraries();
        m_pCurve = Add<qCCurve3dGo>("Curve");
        m_pSettings = Add<qCDistribSettingsGo>("Settings");
        m_pCurved = Add<qCCurvedMeshGo>("Fence");
        // The references are resolved by name, so these paths must match the names given to Add.
        m_pCurved->m_pCurve.SetPath("Curve"_qs);
        m_pCurved->m_pDistribSettings.SetPath("Settings"_qs);
        SetStraightCurve(10.0f);
    }
    // The level is declared after the scene and is destroyed first. Removing it here keeps the
    // scene from holding a pointer to a destroyed level.
    void TearDown() override
    {
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }

    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T();
        object->SetName(qCTStringRef<qChar>(name));
        m_oLevel.AddGameObject(object);
        return object;
    }
    // Writes the sampled curve directly, since that is what the build follows. The control line is
    // left as it was, so calling RebuildSampledLine afterwards would overwrite this curve.
    void SetStraightCurve(f32 length)
    {
        m_pCurve->m_oCurve.Clear();
        m_pCurve->m_oCurve.AddPoint(qCVec3(0, 0, 0));
        m_pCurve->m_oCurve.AddPoint(qCVec3(length, 0, 0));
        m_pCurve->m_oCurve.UpdateLength();
    }
    // A dynamic geometry of parts boxes, each from (0, 0, -0.1) to (length, 1, 0.1).
    qCDistribValue* AddPiece(f32 length, f32 weight, u32 parts = 1)
    {
        const u32 flags = 1;
        qCGeometryPtr geometry;
        GetGeometryLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, geometry);
        for (u32 p = 0; p < parts; ++p)
        {
            qCMeshBufferPtr buffer;
            qCMeshPtr mesh;
            GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, buffer);
            GetMeshLibrary().GetResource(qCResourceRef::GetDynamicPath(), &flags, mesh);
            buffer->Lock();
            buffer->m_oMeshSet.GetFirstMesh()->AddBox(qCVec3(0, 0, -0.1f), qCVec3(length, 1, 0.1f),
                                                      qCColor(1, 1, 1, 1));
            buffer->Invalidate();
            buffer->Unlock();
            mesh->m_pMeshBuffer = buffer;
            geometry->AddMesh(mesh);
        }
        // Computed after the loop so that the bounds cover the parts just added. The parts
        // coincide, so a piece of several is still one length long.
        geometry->UpdateBounds();
        qCDistribValue* value = m_pSettings->AddValue(qCResourceRef::GetDynamicPath(), weight);
        value->m_oGeometry.GetPointer() = geometry;
        return value;
    }
    // Entering the scene runs the first build, so whatever that build should use has to be set
    // before this call.
    void Enter()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_bEntered = true;
    }
    // The x of every separate piece's placement, in order.
    std::vector<f32> PieceCentres() const
    {
        // Reads the pieces' nodes, so it suits separate objects and not the merged mesh.
        std::vector<f32> out;
        for (const qCCurvedMeshGo::SEntry* entry : m_pCurved->GetEntries())
            out.push_back(entry->m_pNode->GetLocalMatrix().GetTranslation().m_fX);
        return out;
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCCurve3dGo* m_pCurve = nullptr;
    qCDistribSettingsGo* m_pSettings = nullptr;
    qCCurvedMeshGo* m_pCurved = nullptr;
    bool m_bEntered = false;
};

TEST_F(CurvedMeshGoTest, PiecesEndToEndAndReproducible)
{
    AddPiece(2.0f, 1.0f);
    AddPiece(3.0f, 1.0f);
    // Long enough for a random order to show. With 0.5 between pieces the advance is 2.5 or 3.5,
    // which puts between 17 and 24 pieces on 60 units.
    SetStraightCurve(60.0f);
    m_pCurved->m_fSpacing = 0.5f;
    Enter();
    const std::vector<f32> first = PieceCentres();
    ASSERT_FALSE(first.empty());
    // Each piece lies on the chord, its origin at the chord's middle, its x along the curve.
    const qCMatrix4& m = m_pCurved->GetEntries()[0]->m_pNode->GetLocalMatrix();
    EXPECT_NEAR(m.GetRow(0).m_fX, 1.0f, 1e-5f);
    EXPECT_NEAR(m.GetRow(2).m_fZ, 1.0f, 1e-5f) << "z = x cross up";
    m_pCurved->Rebuild();
    // Rebuild starts again from the stored seed instead of continuing the last state, so the
    // positions match exactly.
    EXPECT_EQ(PieceCentres(), first) << "the same seed, the same pieces";
    m_pCurved->m_uSeed = 77;
    m_pCurved->Rebuild();
    EXPECT_NE(PieceCentres(), first);
}

// Pieces made again while the object is hidden stay hidden; shown again, they all show.
TEST_F(CurvedMeshGoTest, PiecesRebuiltWhileHiddenStayHidden)
{
    AddPiece(2.0f, 1.0f);
    SetStraightCurve(20.0f);
    Enter();
    ASSERT_FALSE(m_pCurved->GetEntries().IsEmpty());
    m_pCurved->SetActive(false);
    // Rebuilding makes new nodes, which have to take over the object's hidden state instead of
    // starting out enabled.
    m_pCurved->Rebuild();
    ASSERT_FALSE(m_pCurved->GetEntries().IsEmpty());
    for (const qCCurvedMeshGo::SEntry* entry : m_pCurved->GetEntries())
        EXPECT_FALSE(entry->m_pNode->IsEnabled());
    m_pCurved->SetActive(true);
    for (const qCCurvedMeshGo::SEntry* entry : m_pCurved->GetEntries())
        EXPECT_TRUE(entry->m_pNode->IsEnabled());
}

TEST_F(CurvedMeshGoTest, ShortCurvesNegativeSpacingAndEmptyValues)
{
    AddPiece(2.0f, 1.0f);
    SetStraightCurve(1.5f);
    Enter();
    EXPECT_TRUE(m_pCurved->GetEntries().IsEmpty()) << "shorter than the first piece";
    SetStraightCurve(10.0f);
    // A piece of 2 with a spacing of -10 would step back by 8 and never reach the curve's end; the
    // lower bound of 0.1 keeps the build moving forward.
    m_pCurved->m_fSpacing = -10.0f;
    m_pCurved->Rebuild();
    const std::vector<f32> centres = PieceCentres();
    ASSERT_GE(centres.size(), 2u);
    EXPECT_NEAR(centres[1] - centres[0], 0.1f, 1e-4f) << "the advance never drops below 0.1";

    // A vertical curve: the chord has no horizontal side, world X stands in.
    m_pCurve->m_oCurve.Clear();
    m_pCurve->m_oCurve.AddPoint(qCVec3(0, 0, 0));
    m_pCurve->m_oCurve.AddPoint(qCVec3(0, 10, 0));
    m_pCurve->m_oCurve.UpdateLength();
    m_pCurved->Rebuild();
    ASSERT_FALSE(m_pCurved->GetEntries().IsEmpty());
    const qCMatrix4& upright = m_pCurved->GetEntries()[0]->m_pNode->GetLocalMatrix();
    // The chord (0, 1, 0) is parallel to up, so the cross product that normally gives the side is
    // zero.
    EXPECT_EQ(upright.GetRow(2), qCVec3(1, 0, 0));
    EXPECT_EQ(upright.GetRow(0), qCVec3(0, 1, 0));

    // Only values without extent: the build gives up after its limit of skipped draws.
    for (qCDistribValue* value : m_pSettings->m_oValues)
        delete value;
    // The values were just deleted, so the list must drop its pointers before it is used again.
    m_pSettings->m_oValues.Clear();
    // A piece of length 0 would not advance along the curve. It is skipped at each draw, and the
    // warning names the object and the 1000 draws spent.
    AddPiece(0.0f, 1.0f);
    CLogCapture log;
    m_pCurved->Rebuild();
    EXPECT_TRUE(m_pCurved->GetEntries().IsEmpty());
    EXPECT_TRUE(log.Contains({"Fence", "1000"}, qSLogLevel::Warn)) << log.Text();
}

TEST_F(CurvedMeshGoTest, MergedMeshBentAlongTheCurve)
{
    const qCDistribValue* piece = AddPiece(2.0f, 1.0f, 2);
    const u32 perPart = piece->m_oGeometry.Get()->m_vMeshes[0]->m_pMeshBuffer->m_oMeshSet.GetVertexCount();
    m_pCurved->m_bSeparateObjects = false;
    // A quarter circle of radius 10 in the ground plane.
    m_pCurve->m_oCurve.Clear();
    // Seventeen points make sixteen chords on a circle centred on (0, 0, 10), starting at the
    // origin along +X.
    for (u32 i = 0; i <= 16; ++i)
    {
        const f32 a = 1.5707964f * f32(i) / 16.0f;
        m_pCurve->m_oCurve.AddPoint(qCVec3(10.0f * std::sin(a), 0, 10.0f - 10.0f * std::cos(a)));
    }
    m_pCurve->m_oCurve.UpdateLength();
    Enter();
    ASSERT_EQ(m_pCurved->GetEntries().GetCount(), 1u);
    // Pieces of 2 advance by 2: seven fit in the arc of about 15.7; each appends both parts.
    EXPECT_EQ(m_pCurved->m_uVertexCount, 7u * 2u * perPart);
    const qSTriangleMesh& mesh = *m_pCurved->GetEntries()[0]->m_pMeshBuffer->m_oMeshSet.m_vMeshes[0];
    EXPECT_EQ(mesh.GetNbVertices(), m_pCurved->m_uVertexCount);
    // Every vertex lies within the piece's half width of the circle, its height kept.
    for (const qSVertex& v : mesh.m_vVertices)
    {
        const f32 r = std::sqrt(v.m_v3Position.m_fX * v.m_v3Position.m_fX +
                                (v.m_v3Position.m_fZ - 10.0f) * (v.m_v3Position.m_fZ - 10.0f));
        // The box reaches 0.1 to either side, and a chord of this circle sags by at most 10 * (1 -
        // cos(0.049)), about 0.012. Together they stay below 0.15.
        EXPECT_NEAR(r, 10.0f, 0.15f);
        EXPECT_GE(v.m_v3Position.m_fY, -1e-4f);
        EXPECT_LE(v.m_v3Position.m_fY, 1.0f + 1e-4f);
    }
}

TEST_F(CurvedMeshGoTest, StoredVersions)
{
    for (u16 minor = 0; minor <= qCCurvedMeshGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        qCCurvedMeshGo source;
        source.m_pCurve.SetPath("Curve"_qs);
        source.m_fSpacing = 0.25f;
        source.m_uSeed = 9;
        // False is the opposite of what older layouts yield on reading, so a flag that was not
        // stored shows up.
        source.m_bSeparateObjects = false;
        source.m_oMaterial.Set("Materials"_qs, "Lit.mat.ot"_qs);
        std::string text;
        {
            const COlderClassVersion older(qCCurvedMeshGo::GetStaticMetaClass(), minor);
            text = SaveAsText(source);
        }
        qCCurvedMeshGo read;
        ASSERT_TRUE(LoadFromText(read, text));
        EXPECT_EQ(read.m_pCurve.GetPath(), "Curve"_qs);
        EXPECT_EQ(read.m_uSeed, 9u);
        EXPECT_EQ(read.m_fSpacing, 0.25f);
        // The material is stored from 1.1 on and the separate-objects flag from 1.2 on. Before
        // that the material reads as empty and the flag as true.
        EXPECT_EQ(read.m_oMaterial.IsEmpty(), minor < 1);
        EXPECT_EQ(read.m_bSeparateObjects, minor < 2);
    }
}
} // namespace

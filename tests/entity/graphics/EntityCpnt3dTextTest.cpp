// The entity 3D text builds its glyph mesh at size / 20 in the sample font, shrinks to its maximum
// width when bound, rebuilds after a value change and reads its settings back.
#include "entity/graphics/EntityCpnt3dText.h"

#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/ShaderParamSet.h"
#include "render/TextLayout.h"
#include "resources/Library.h"
#include "resources/LocalSentence.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// Ids under which SetUp declares the two global values. A test binds a setting with
// SetGlobalSource and later changes it with SetValue, and both must use the id declared here.
constexpr i32 kColourValue = 0x5300;
constexpr i32 kSizeValue = 0x5301;

// Fixture with one scene, one settings object and at most one live entity. A test edits
// m_oSettings first and then calls Spawn, since the component is built from those settings.
class Entity3dTextTest : public ::testing::Test
{
protected:
    // The sample database is opened before the font is fetched from it. A failed ASSERT ends SetUp
    // early, and the test body is then skipped.
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, "SystemFont.fnt"_qs), nullptr, m_pFont);
        ASSERT_TRUE(m_pFont && !m_pFont->IsMissing());
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        // The start values are white and 1.0, so a text bound to the size value begins at size 1,
        // which the width test takes as its unlimited size.
        m_pGlobals->DeclareValue(kColourValue, qCEntityValueUnion(qCColor(1, 1, 1, 1)), "Colour"_qs, ""_qs);
        m_pGlobals->DeclareValue(kSizeValue, qCEntityValueUnion(1.0f), "Size"_qs, ""_qs);
        m_oSettings.m_oName.SetNameString(qCTString<qChar>("Label"));
        m_oSettings.m_bInitiallyActive = true;
        m_oSettings.m_bFaceCamera = false;
        // This is the same font as m_pFont, so meshes and widths worked out from m_pFont can be
        // compared with what the component builds.
        m_oSettings.m_oFont.Set("Ui"_qs, "SystemFont.fnt"_qs);
    }
    void TearDown() override
    {
        // The entity goes first because it was built from m_oSettings and lives in m_oScene. The
        // font references of the settings and the fixture are given up next, before the libraries
        // unload and the database closes.
        m_pEntity.reset();
        m_oSettings.UnloadResources();
        m_pFont.Release();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Loads the settings' resources, builds an entity from a list holding just these settings and
    // enters the scene. The static cast relies on the component found having been created from
    // m_oSettings.
    qCEntityCpnt3dText* Spawn()
    {
        m_oSettings.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpnt3dText*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    }
    // Dereferences the buffer and its first mesh without a check, so call it only while the text
    // is built.
    static const qSTriangleMesh& Mesh(const qCEntityCpnt3dText& text)
    {
        return *text.GetMeshBuffer()->m_oMeshSet.GetFirstMesh();
    }
    // Extent along x. The bounds start inverted so that the first vertex replaces both; a mesh
    // without vertices would give about -2e30, so check the vertex count before using the result.
    static f32 MeshWidth(const qSTriangleMesh& mesh)
    {
        f32 lo = 1e30f, hi = -1e30f;
        for (const qSVertex& v : mesh.m_vVertices)
        {
            lo = std::min(lo, v.m_v3Position.m_fX);
            hi = std::max(hi, v.m_v3Position.m_fX);
        }
        return hi - lo;
    }

    // Members are destroyed in reverse order, so m_pEntity at the end goes before the settings,
    // host and scene it refers to.
    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCFontPtr m_pFont;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    qCEntityCpnt3dTextSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(Entity3dTextTest, DefaultTextBuildsAtOneTwentiethOfItsSize)
{
    // Text and size stay at their defaults here; size 1 divided by 20 gives the 0.05 used for the
    // expected mesh.
    qCEntityCpnt3dText* text = Spawn();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->IsBuilt());
    EXPECT_EQ(text->GetCurrentText(), qCTString<qChar>("3d Text"));
    EXPECT_EQ(text->GetGraphicObject().GetNode(), &text->GetNode());
    // Same mesh as the font builds at scale 0.05.
    qSTriangleMesh expected;
    qSTextDrawStyle style;
    style.m_fSize = 0.05f;
    qCFont::BuildTextMesh(*m_pFont, expected, "3d Text"_qs, style);
    const qSTriangleMesh& mesh = Mesh(*text);
    ASSERT_EQ(mesh.GetNbVertices(), expected.GetNbVertices());
    // Without this check two empty meshes would compare equal and the widths would mean nothing.
    ASSERT_GT(mesh.GetNbVertices(), 0u);
    EXPECT_FLOAT_EQ(MeshWidth(mesh), MeshWidth(expected));
    // Its own material: forward transparent in the main layer, the font's page as "u_diffuse".
    qCMaterial* material = text->GetBuiltMaterial();
    ASSERT_NE(material, nullptr);
    // One pass is enough, but id and value must match in the same pass; the OR keeps an earlier
    // match when later passes differ.
    bool forward = false;
    for (const qSMaterialPass& pass : material->m_vPasses)
        forward |= pass.m_iPassId == 0x140CD514 && pass.m_iValue == 0x140BEF78;
    EXPECT_TRUE(forward);
    // The cast gives null both for a missing parameter and for one of another type, so the next
    // check covers both.
    auto* diffuse = dynamic_cast<qCTextureShaderParam*>(material->m_oParams.FindParam(qCHashId("u_diffuse"_qs)));
    ASSERT_NE(diffuse, nullptr);
    EXPECT_EQ(diffuse->GetValue().Get(), m_pFont->GetPageTexture().Get());

    // Destroying the entity must also take its nodes out of the scene graph, leaving the root
    // without children.
    m_pEntity.reset();
    EXPECT_EQ(m_oScene.GetSceneGraph().GetRoot().GetChildren().GetCount(), 0u);
}

TEST_F(Entity3dTextTest, MaximumWidthLimitsTheSizeWhenBoundOnly)
{
    m_oSettings.m_oSize.SetGlobalSource(kSizeValue);
    m_oSettings.m_oText.m_oDefault.SetString("Tiklins"_qs);
    // Measured at size 1, where the mesh is w / 20 wide. A limit of 2 is met at size 2 * 20 / w: a
    // measured width of 50 would give 0.8, and 50 * 0.8 / 20 is 2 again.
    const f32 measured = MeasureTextWidth(*m_pFont, "Tiklins", 1.0f);
    ASSERT_GT(measured, 0.0f);
    struct SCase
    {
        f32 m_fMaxWidth;
        f32 m_fSize;
    };
    // Limit 2 world units: size min(1, 40 / w); a wide limit keeps 1; none keeps 1.
    for (const SCase& c : {SCase{2.0f, std::min(1.0f, 40.0f / measured)}, SCase{1000.0f, 1.0f}, SCase{0.0f, 1.0f}})
    {
        m_oSettings.m_fMaxWidth = c.m_fMaxWidth;
        qCEntityCpnt3dText* text = Spawn();
        EXPECT_FLOAT_EQ(text->GetCurrentSize(), c.m_fSize) << c.m_fMaxWidth;
        // The entity is destroyed before the settings drop their resources, and the next Spawn
        // loads them again, so no round inherits a size from the one before.
        m_pEntity.reset();
        m_oSettings.UnloadResources();
    }
    // A size arriving later is used as it is.
    m_oSettings.m_fMaxWidth = 2.0f;
    qCEntityCpnt3dText* text = Spawn();
    // The limit of 2 still stands in the settings, but the new value goes straight through and can
    // be compared exactly.
    m_pGlobals->SetValue(kSizeValue, qCEntityValueUnion(5.0f));
    EXPECT_EQ(text->GetCurrentSize(), 5.0f);
}

TEST_F(Entity3dTextTest, ValueChangesRebuildInTheNextPostUpdate)
{
    m_oSettings.m_oColor.SetGlobalSource(kColourValue);
    qCEntityCpnt3dText* text = Spawn();
    ASSERT_TRUE(text->IsBuilt());
    // The change drops the built mesh at once, while the new one waits for PostUpdate. No scene
    // update runs in this test, so it calls PostUpdate itself.
    m_pGlobals->SetValue(kColourValue, qCEntityValueUnion(qCColor(1.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(text->IsBuilt());
    text->PostUpdate(qSTime());
    ASSERT_TRUE(text->IsBuilt());
    // The colour is stored in the vertices, so the first vertex shows whether the rebuild used the
    // new value.
    EXPECT_EQ(Mesh(*text).m_vVertices[0].m_cColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));

    // An empty text builds nothing and tries again each post-update.
    text->_OnTextChanged(qCEntityValueUnion(""_qs));
    text->PostUpdate(qSTime());
    EXPECT_FALSE(text->IsBuilt());
    EXPECT_EQ(text->GetGraphicObject().GetNode(), nullptr);

    // A localised sentence without index shows why.
    qCLocalSentence sentence;
    sentence.Set("Texts"_qs, "Missing.txt"_qs, "NO_SUCH_ID"_qs);
    qCEntityValueUnion localised;
    localised.SetLocalSentence(sentence);
    text->_OnTextChanged(localised);
    EXPECT_EQ(text->GetCurrentText(), qCTString<qChar>("<local sentence index invalid>"));
}

// The width limit shows as a red line when the view's first flag (or the settings' switch) asks:
// from the node's place to the maximum width along its scaled x axis, both turned by the entity.
TEST_F(Entity3dTextTest, DebugDrawShowsTheMaximumWidthFromTheTextsOrigin)
{
    // Collects the lines instead of drawing them. The colour kept is that of the last line, which
    // is enough while one line is expected.
    struct CLineRecorder : qCImRenderer
    {
        void DrawLine(const qCVec3& a, const qCVec3& b, const qSImDrawParams& params) override
        {
            m_vLines.push_back({a, b});
            m_cColour = params.m_oColor;
        }
        std::vector<std::pair<qCVec3, qCVec3>> m_vLines;
        qCColor m_cColour;
    };
    m_oSettings.m_fMaxWidth = 2.0f;
    qCEntityCpnt3dText* text = Spawn();
    ASSERT_NE(text, nullptr);
    m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
    // A quarter turn about y.
    m_pEntity->SetRotation(qCQuaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    // The node has its own offset and x scale, so the test can tell the entity's transform from
    // the node's.
    text->GetNode().SetPosition(qCVec3(0.0f, 0.0f, 1.0f));
    text->GetNode().SetScale(qCVec3(2.0f, 1.0f, 1.0f));

    CLineRecorder recorder;
    qSEntityDebugDrawParams params;
    params.m_abViewFlags[1] = true;
    text->DebugDraw(&recorder, &params);
    EXPECT_TRUE(recorder.m_vLines.empty()) << "the second flag does not ask";
    // The recorder is still empty here, so the single line expected next comes from this call.
    params.m_abViewFlags[0] = true;
    text->DebugDraw(&recorder, &params);
    ASSERT_EQ(recorder.m_vLines.size(), 1u);
    // The turn takes z to x and x to -z. The node at (0, 0, 1) lands at (1, 0, 0) and, with the
    // entity's position, at (2, 2, 3). The width 2 times the scale 2 gives 4 along -z, so the end
    // is at z = 3 - 4 = -1.
    const auto& [from, to] = recorder.m_vLines[0];
    EXPECT_NEAR(from.m_fX, 2.0f, 1e-5f);
    EXPECT_NEAR(from.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(from.m_fZ, 3.0f, 1e-5f);
    EXPECT_NEAR(to.m_fX, 2.0f, 1e-5f);
    EXPECT_NEAR(to.m_fY, 2.0f, 1e-5f);
    EXPECT_NEAR(to.m_fZ, -1.0f, 1e-5f);
    EXPECT_EQ(recorder.m_cColour, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(Entity3dTextTest, SettingsReadBackAndOldDataKeepNoWidth)
{
    // A width other than 0, so it can't be confused with the 0 that older data must give.
    m_oSettings.m_fMaxWidth = 3.5f;
    m_oSettings.m_bFaceCamera = true;
    m_oSettings.m_oText.m_oDefault.SetString("Hello"_qs);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    qCEntityCpnt3dTextSettings read;
    {
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    }
    EXPECT_EQ(read.m_fMaxWidth, 3.5f);
    EXPECT_TRUE(read.m_bFaceCamera);
    EXPECT_EQ(read.m_oText.m_oDefault.GetText(), qCTString<qChar>("Hello"));
    EXPECT_EQ(read.m_oFont.GetName(), "SystemFont.fnt"_qs);
    // Version 1.0 ends before the width.
    records.pop_back();
    CRecordingLoader old(records);
    // The version must be set before SerializeRoot, which decides by it whether to read a width. A
    // fresh settings object makes sure that the 0 isn't left from the earlier read.
    old.m_FileVersions[qCEntityCpnt3dTextSettings::kTypeId] = {1, 0};
    qCEntityCpnt3dTextSettings older;
    ASSERT_TRUE(old.SerializeRoot(&older, "Root"));
    EXPECT_EQ(older.m_fMaxWidth, 0.0f);
}
} // namespace

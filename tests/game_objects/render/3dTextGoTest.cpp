#include "game_objects/render/3dTextGo.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/scenegraph/SceneGraph.h"
#include "render/TextLayout.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// The sample root open with its system font ("Ui\SystemFont.fnt", line height 10).
class Text3dTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        GetFontLibrary().GetResource(FontPath(), nullptr, m_pFont);
        ASSERT_TRUE(m_pFont && !m_pFont->IsMissing());
        ASSERT_EQ(m_pFont->GetLineHeight(), 10u);
    }
    void TearDown() override
    {
        if (m_pFont)
            m_pFont->m_oData.m_uLineHeight = 10;
        m_pFont.Release();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    static qCResourceRef FontPath() { return qCResourceRef("Ui"_qs, "SystemFont.fnt"_qs); }
    static void UseSampleFont(qCGoCpt3dText& text)
    {
        text.m_oFont = FontPath();
        text.m_oFont.Resolve();
    }

    qCFontPtr m_pFont;
};

// Replaces the first occurrence of what in text (which must hold it).
std::string Text3dReplaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what << " not in:\n" << text;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}
} // namespace

TEST_F(Text3dTest, ClassesCarryTheirIdsVersionsAndLabel)
{
    const qIMetaClass* go = qC3dTextGo::GetStaticMetaClass();
    const qIMetaClass* cpt = qCGoCpt3dText::GetStaticMetaClass();
    EXPECT_EQ(go->GetTypeId(), 105202593u);
    EXPECT_EQ(cpt->GetTypeId(), 105202886u);
    EXPECT_EQ(std::string(go->GetDisplayName().CStr()), "3d text");
    EXPECT_TRUE(go->HasFlags(MetaClass_Hidden));
    // Their fields are reached through their serialisation only.
    EXPECT_TRUE(go->GetAttributes().IsEmpty());
    EXPECT_TRUE(cpt->GetAttributes().IsEmpty());
    qC3dTextGo text;
    ASSERT_EQ(text.GetComponentCount(), 1u);
    EXPECT_EQ(std::string(text.GetComponent(0)->GetName().CStr()), "Text");
}

// A maximum width above the measured width keeps the size; a smaller one shrinks the scale in
// proportion; none (0) leaves the size.
TEST_F(Text3dTest, FitKeepsTheSizeOrShrinksToTheMaximumWidth)
{
    const f32 measured = MeasureTextWidth(*m_pFont, "Tiklins", 1.0f);
    ASSERT_GT(measured, 0.0f);
    struct Case
    {
        f32 m_fMaxWidth;
        f32 m_fExpected;
    } const cases[] = {{0.0f, 3.0f}, {measured * 10.0f, 3.0f}, {measured * 3.0f, 3.0f}, {measured, 1.0f},
                       {measured * 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        qC3dTextGo go;
        UseSampleFont(go.GetTextComponent());
        go.GetTextComponent().SetText("Tiklins"_qs);
        go.m_fSize = 3.0f;
        go.m_fMaxWidth = c.m_fMaxWidth;
        go.Fit();
        EXPECT_FLOAT_EQ(go.GetTextComponent().GetScale(), c.m_fExpected) << c.m_fMaxWidth;
        EXPECT_FLOAT_EQ(go.GetTextWidth(), MeasureTextWidth(*m_pFont, "Tiklins", c.m_fExpected));
    }
    // A text without width (line feeds only) keeps the size: nothing to divide by.
    qC3dTextGo go;
    UseSampleFont(go.GetTextComponent());
    go.GetTextComponent().SetText("\n\n"_qs);
    ASSERT_EQ(MeasureTextWidth(*m_pFont, "\n\n", 1.0f), 0.0f);
    go.m_fSize = 3.0f;
    go.m_fMaxWidth = 10.0f;
    go.Fit();
    EXPECT_FLOAT_EQ(go.GetTextComponent().GetScale(), 3.0f);
}

TEST_F(Text3dTest, UnstartedObjectHasAHalfWideBoxAroundItsPosition)
{
    qC3dTextGo go;
    go.SetPosition(qCVec3(1.0f, 2.0f, -3.0f));
    qCOBox3 box;
    go.GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Min, qCVec3(0.75f, 1.75f, -3.25f));
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.25f, 2.25f, -2.75f));
    EXPECT_EQ(box.m_m4Transform, qCMatrix4());
}

TEST_F(Text3dTest, DebugNameIsTheTextOnOneLineOrTheName)
{
    qC3dTextGo go;
    go.SetName("Sign"_qs);
    qCTString<qChar> name;
    go.GetDebugName(name);
    EXPECT_EQ(std::string(name.CStr()), "Sign");
    go.SetText("A\nB"_qs);
    go.GetDebugName(name);
    EXPECT_EQ(std::string(name.CStr()), "A B");
}

// Started: a quad per glyph in the component's colour, a graphic object the scene pass draws, a
// node matrix scaled by scale / 100 and centred on the placement; stopped: all of it goes.
// Placed by a world matrix, the node hangs under the scene graph's root, not under its owner.
TEST_F(Text3dTest, TheNodeHangsUnderTheSceneGraphsRoot)
{
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    auto* go = new qC3dTextGo;
    level->m_oLevel.AddGameObject(go);
    qCGoCpt3dText& text = go->GetTextComponent();
    UseSampleFont(text);
    // Entering the scene started it; the new text rebuilds it.
    ASSERT_TRUE(text.IsStarted());
    text.SetText("Hi"_qs);
    ASSERT_NE(text.GetNode(), nullptr);
    EXPECT_EQ(text.GetNode()->GetParent(), &scene.GetSceneGraph().GetRoot());
    text.Stop();
    level->m_oLevel.RemoveGameObject(go);
    delete go;
}

TEST_F(Text3dTest, StartBuildsTheTextAndStopReleasesIt)
{
    qC3dTextGo go;
    qCGoCpt3dText& text = go.GetTextComponent();
    UseSampleFont(text);
    text.SetText("Hi"_qs);
    text.m_cColor = qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    text.Start();
    ASSERT_TRUE(text.IsStarted());
    ASSERT_NE(text.GetMeshBuffer(), nullptr);
    const qSTriangleMesh* mesh = text.GetMeshBuffer()->m_oMeshSet.GetFirstMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->m_vVertices.GetCount(), 8u);
    EXPECT_EQ(mesh->m_vVertices[0].m_cColor, text.m_cColor);
    EXPECT_EQ(text.GetMeshBuffer()->m_uChannelMask, 47u);
    qCMaterial* material = text.GetBuiltMaterial();
    ASSERT_NE(material, nullptr);
    ASSERT_EQ(material->m_vPasses.GetCount(), 1u);
    EXPECT_EQ(material->m_vPasses[0].m_iPassId, 336385300);
    EXPECT_EQ(material->m_vPasses[0].m_iValue, 336326520);
    EXPECT_NE(material->m_oParams.FindParam(qCHashId("u_diffuse"_qs)), nullptr);
    ASSERT_NE(text.GetGraphicObject(), nullptr);
    // The scene pass finds it on its node.
    ASSERT_NE(text.GetGraphicObject()->GetNode(), nullptr);
    EXPECT_EQ(text.GetGraphicObject()->GetNode()->GetObjects().GetCount(), 1u);

    const qCBox3 box = text.GetTextBox();
    const f32 width = box.m_v3Max.m_fX - box.m_v3Min.m_fX;
    const f32 height = box.m_v3Max.m_fY - box.m_v3Min.m_fY;
    ASSERT_GT(width, 0.0f);
    text.SetScale(200.0f);
    text.m_afOffset[2] = 5.0f;
    qCMatrix4 placement;
    placement.SetTranslation(qCVec3(10.0f, 0.0f, 0.0f));
    text.SetTransform(placement);
    const qCMatrix4& node = text.GetNodeMatrix();
    EXPECT_EQ(node.GetRow(0), qCVec3(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(node.GetRow(1), qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_FLOAT_EQ(node.GetTranslation().m_fX, 10.0f - width);
    EXPECT_FLOAT_EQ(node.GetTranslation().m_fY, height);
    EXPECT_FLOAT_EQ(node.GetTranslation().m_fZ, 5.0f);
    qCOBox3 debug;
    go.GetDebugBox(debug);
    EXPECT_EQ(debug.m_b3Box.m_v3Min, box.m_v3Min);
    EXPECT_EQ(debug.m_m4Transform, node);

    // A new text builds again.
    go.SetText("Hello"_qs);
    EXPECT_EQ(text.GetMeshBuffer()->m_oMeshSet.GetFirstMesh()->m_vVertices.GetCount(), 20u);
    EXPECT_EQ(text.GetGraphicObject()->GetNode()->GetObjects().GetCount(), 1u);

    text.Stop();
    EXPECT_FALSE(text.IsStarted());
    EXPECT_EQ(text.GetMeshBuffer(), nullptr);
    EXPECT_EQ(text.GetGraphicObject(), nullptr);
}

TEST_F(Text3dTest, EmptyTextBuildsNothing)
{
    qCGoCpt3dText text;
    UseSampleFont(text);
    text.Start();
    EXPECT_TRUE(text.IsStarted());
    EXPECT_EQ(text.GetMeshBuffer(), nullptr);
    EXPECT_EQ(text.GetGraphicObject(), nullptr);
    text.Stop();
}

// The text shown: the literal one without sentence index or when forced; the placeholder when the
// sentence's text is not loaded.
TEST_F(Text3dTest, TextComesFromTheSentenceUnlessLiteral)
{
    qCGoCpt3dText text;
    text.SetText("Literal"_qs);
    EXPECT_EQ(std::string(text.GetText().CStr()), "Literal");
    text.m_oSentence.Set("Texts"_qs, "Menu.loc"_qs, "TITLE"_qs);
    text.m_oSentence.m_iIndex = 2;
    EXPECT_EQ(std::string(text.GetText().CStr()), "<local sentence text not loaded>");
    text.m_bForceLiteral = true;
    EXPECT_EQ(std::string(text.GetText().CStr()), "Literal");
}

TEST_F(Text3dTest, CheckReportsMissingMaxWidthAndBadSentence)
{
    qC3dTextGo go;
    go.SetText("Exit"_qs);
    {
        qCCheckReport report;
        go.Check(0, report);
        ASSERT_EQ(report.GetEntryCount(), 1u);
        EXPECT_EQ(std::string(report.GetEntry(0)->m_sMessage.CStr()), "Exit : Max width not set.");
        EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Warn);
    }
    go.m_fMaxWidth = 4.0f;
    {
        qCCheckReport report;
        go.Check(0, report);
        EXPECT_EQ(report.GetEntryCount(), 0u);
        // Other passes check nothing of the text.
        go.m_fMaxWidth = 0.0f;
        go.Check(2, report);
        EXPECT_EQ(report.GetEntryCount(), 0u);
        go.m_fMaxWidth = 4.0f;
    }
    struct Case
    {
        const char* m_pId;
        i32 m_iIndex;
        const char* m_pError;
    } const cases[] = {{"", 0, "Sentence ID is empty"}, {"TITLE", -1, "Sentence index is invalid"}};
    for (const Case& c : cases)
    {
        go.GetTextComponent().m_oSentence.Set("Texts"_qs, "Menu.loc"_qs, qCTStringRef<>(c.m_pId));
        go.GetTextComponent().m_oSentence.m_iIndex = c.m_iIndex;
        qCCheckReport report;
        go.Check(0, report);
        ASSERT_EQ(report.GetEntryCount(), 1u) << c.m_pError;
        EXPECT_EQ(std::string(report.GetEntry(0)->m_sMessage.CStr()),
                  std::string("Text Texts/Menu.loc:") + c.m_pId + " error : " + c.m_pError);
    }
}

// Saved and read back in both forms, byte for byte.
TEST_F(Text3dTest, ObjectRoundTripsInBothForms)
{
    ExpectByteIdenticalRoundTrips<qC3dTextGo>([](qC3dTextGo& go) {
        go.SetName("Sign"_qs);
        go.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
        go.m_bFollowCamera = true;
        go.m_fSize = 2.5f;
        go.m_fMaxWidth = 400.0f;
        qCGoCpt3dText& text = go.GetTextComponent();
        text.SetText("Tiklins"_qs);
        text.m_cColor = qCColor(0.0f, 1.0f, 1.0f, 0.5f);
        text.SetScale(7.0f);
        text.m_afOffset[1] = -1.5f;
        text.m_oFont = FontPath();
        text.m_oSentence.Set("Texts"_qs, "Menu.loc"_qs, "TITLE"_qs);
    });
}

// Component data of 1.3 and older stored the scale per font pixel: the scale is multiplied by
// 100 / the font's line height (50 here). Without a line height the scale stays (no division by
// zero).
TEST_F(Text3dTest, OldComponentDataTurnsTheScaleByTheLineHeight)
{
    qC3dTextGo source;
    source.GetTextComponent().SetText("Old"_qs);
    source.GetTextComponent().m_oFont = FontPath();
    source.m_fMaxWidth = 1.0f;
    const std::string text = SaveAsText(source);
    ASSERT_FALSE(text.empty());
    struct Case
    {
        f32 m_fStored;
        u32 m_uLineHeight;
        f32 m_fExpected;
    } const cases[] = {{2.0f, 50, 4.0f}, {1.0f, 50, 2.0f}, {0.0f, 50, 0.0f}, {2.0f, 0, 2.0f}};
    for (const Case& c : cases)
    {
        m_pFont->m_oData.m_uLineHeight = c.m_uLineHeight;
        source.GetTextComponent().m_oFont = FontPath();
        source.GetTextComponent().SetScale(c.m_fStored);
        // The same data as 1.3 wrote it, and as 1.2 did (no offset).
        const std::string v3 = Text3dReplaced(SaveAsText(source), "qCGoCpt3dText[105202886](1.4)",
                                              "qCGoCpt3dText[105202886](1.3)");
        std::string v2 = Text3dReplaced(v3, "qCGoCpt3dText[105202886](1.3)", "qCGoCpt3dText[105202886](1.2)");
        for (int i = 0; i < 3; ++i)
            v2 = Text3dReplaced(v2, "f|m_afOffset=0\n", "");
        for (const std::string& old : {v3, v2})
        {
            qC3dTextGo read;
            ASSERT_TRUE(LoadFromText(read, old)) << old;
            EXPECT_FLOAT_EQ(read.GetTextComponent().GetScale(), c.m_fExpected)
                << c.m_fStored << " " << c.m_uLineHeight;
        }
        // Current data is taken as stored.
        qC3dTextGo current;
        ASSERT_TRUE(LoadFromText(current, SaveAsText(source)));
        EXPECT_FLOAT_EQ(current.GetTextComponent().GetScale(), c.m_fStored);
        // Without a font (none named, no system font loaded) the scale stays too.
        source.GetTextComponent().m_oFont = qCResourceRef();
        qC3dTextGo fontless;
        ASSERT_TRUE(LoadFromText(fontless, Text3dReplaced(SaveAsText(source), "qCGoCpt3dText[105202886](1.4)",
                                                          "qCGoCpt3dText[105202886](1.3)")));
        EXPECT_FLOAT_EQ(fontless.GetTextComponent().GetScale(), c.m_fStored);
    }
}

// Object data of 1.2 and older: the size is the component's scale and the maximum width is
// turned by 100 / the font's line height (50); without a line height it stays. 1.1 stored no
// size nor width, 1.0 a bool before the follow-camera flag.
TEST_F(Text3dTest, OldObjectDataTakesTheSizeFromTheScale)
{
    qC3dTextGo source;
    source.GetTextComponent().SetText("Old"_qs);
    source.GetTextComponent().m_oFont = FontPath();
    source.GetTextComponent().SetScale(3.0f);
    source.m_fMaxWidth = 5.0f;
    source.m_fSize = 1.0f;
    source.m_bFollowCamera = true;
    const std::string current = SaveAsText(source);
    const std::string v2 =
        Text3dReplaced(current, "qC3dTextGo[105202593](1.3)", "qC3dTextGo[105202593](1.2)");
    const std::string v1 = Text3dReplaced(
        Text3dReplaced(Text3dReplaced(v2, "593](1.2)", "593](1.1)"), "f|m_fMaxWidth=5\n", ""), "f|m_fSize=1\n", "");
    const std::string v0 = Text3dReplaced(Text3dReplaced(v1, "593](1.1)", "593](1.0)"), "b|m_bFollowCamera=1\n",
                                          "b|m_bLegacy=1\nb|m_bFollowCamera=1\n");
    struct Case
    {
        const std::string* m_pText;
        u32 m_uLineHeight;
        f32 m_fMaxWidth;
    } const cases[] = {{&v2, 50, 10.0f}, {&v2, 0, 5.0f}, {&v1, 50, 0.0f}, {&v0, 50, 0.0f}};
    for (const Case& c : cases)
    {
        m_pFont->m_oData.m_uLineHeight = c.m_uLineHeight;
        qC3dTextGo read;
        ASSERT_TRUE(LoadFromText(read, *c.m_pText)) << *c.m_pText;
        // The component's own data is current: its scale is kept.
        EXPECT_FLOAT_EQ(read.GetTextComponent().GetScale(), 3.0f);
        EXPECT_FLOAT_EQ(read.m_fSize, 3.0f);
        EXPECT_FLOAT_EQ(read.m_fMaxWidth, c.m_fMaxWidth) << c.m_uLineHeight;
        EXPECT_TRUE(read.m_bFollowCamera);
    }
}

// Following the camera, the text stands at the eye with the camera's right, up and back axes.
TEST(Text3dCamera, WorldMatrixHasTheCamerasAxesAndEye)
{
    qCCamera camera;
    camera.m_v3Eye = qCVec3(0.0f, 0.0f, 10.0f);
    camera.m_v3Target = qCVec3(0.0f, 0.0f, 0.0f);
    const qCMatrix4 m = GetCameraWorldMatrix(camera);
    EXPECT_EQ(m.GetRow(0), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m.GetRow(1), qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m.GetRow(2), qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m.GetTranslation(), camera.m_v3Eye);
    // Eye on the target, or looking along the up axis: still a frame, never NaN.
    camera.m_v3Target = camera.m_v3Eye;
    EXPECT_TRUE(GetCameraWorldMatrix(camera).IsFinite());
    camera.m_v3Target = qCVec3(0.0f, 5.0f, 10.0f);
    EXPECT_TRUE(GetCameraWorldMatrix(camera).IsFinite());
}

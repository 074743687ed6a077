// The descriptions' editor previews through a renderer that records its quads, texts and lines:
// the element's rectangle moved by the parent's position at 0.02 units a pixel with y up, turned
// about its centre, and each kind's textures, texture coordinates, colours and text sizes.
#include "ui/elements/ButtonDesc.h"
#include "ui/elements/EditorPreview.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/navigation/ElementAnimGo.h"
#include "ui/toolkit/UITextServices.h"

#include "ElementDescTestSupport.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaTestSupport.h"
#include "resources/Library.h"
#include "ui/toolkit/UiFontTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class CPreviewRecorder : public qCImRenderer
{
public:
    struct SQuad
    {
        qCVec2 m_vA, m_vB;
        qCTexture* m_pTexture = nullptr;
        qCVec2 m_aUv[4];
        qSImDrawParams m_oParams;

        // Corners top-left, top-right, bottom-right, bottom-left where they land.
        qCVec3 Corner(u32 i) const
        {
            const qCVec2 c[4] = {
                {m_vA.m_fX, m_vA.m_fY}, {m_vB.m_fX, m_vA.m_fY}, {m_vB.m_fX, m_vB.m_fY}, {m_vA.m_fX, m_vB.m_fY}};
            return m_oParams.m_m4Transform.TransformPoint(qCVec3(c[i].m_fX, c[i].m_fY, 0.0f));
        }
    };
    struct SText
    {
        std::string m_sText;
        qCVec2 m_vA, m_vB;
        u32 m_uHAlign = 0, m_uVAlign = 0;
        f32 m_fSize = 0.0f;
        bool m_bJustify = false;
        qSImDrawParams m_oParams;
    };
    struct SLine
    {
        qCVec3 m_vFrom, m_vTo;
        qCColor m_oColor;
    };

    void DrawTexturedRect2dUv(const qCVec2& a, const qCVec2& b, qCTexture* texture, const qCVec2* uv,
                              const qSImDrawParams& params) override
    {
        SQuad quad{a, b, texture, {}, params};
        static const qCVec2 kWhole[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
        for (u32 i = 0; i < 4; ++i)
            quad.m_aUv[i] = (uv ? uv : kWhole)[i];
        m_vQuads.push_back(quad);
    }
    void DrawText2d(const qCTString<>& text, const qCVec2& a, const qCVec2& b, u32 hAlign, u32 vAlign, f32,
                    f32 size, bool justify, const qSImDrawParams& params) override
    {
        m_vTexts.push_back({text.CStr(), a, b, hAlign, vAlign, size, justify, params});
    }
    void DrawLine(const qCVec3& from, const qCVec3& to, const qSImDrawParams& params) override
    {
        m_vLines.push_back({from, to, params.m_oColor});
    }

    void Clear()
    {
        m_vQuads.clear();
        m_vTexts.clear();
        m_vLines.clear();
    }

    std::vector<SQuad> m_vQuads;
    std::vector<SText> m_vTexts;
    std::vector<SLine> m_vLines;
};

void ExpectPreviewPoint(const qCVec3& p, f32 x, f32 y, const char* what)
{
    EXPECT_NEAR(p.m_fX, x, 1e-4f) << what;
    EXPECT_NEAR(p.m_fY, y, 1e-4f) << what;
}

void ExpectPreviewBox(const CPreviewRecorder::SQuad& q, f32 left, f32 top, f32 right, f32 bottom, const char* what)
{
    ExpectPreviewPoint(q.Corner(0), left, top, what);
    ExpectPreviewPoint(q.Corner(2), right, bottom, what);
}

void ExpectPreviewUv(const CPreviewRecorder::SQuad& q, f32 u0, f32 vTop, f32 u1, f32 vBottom, const char* what)
{
    EXPECT_NEAR(q.m_aUv[0].m_fX, u0, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[0].m_fY, vTop, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[1].m_fX, u1, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[1].m_fY, vTop, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[2].m_fX, u1, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[2].m_fY, vBottom, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[3].m_fX, u0, 1e-6f) << what;
    EXPECT_NEAR(q.m_aUv[3].m_fY, vBottom, 1e-6f) << what;
}

void ExpectPreviewColour(const qCColor& c, f32 r, f32 g, f32 b, f32 a)
{
    EXPECT_FLOAT_EQ(c.m_fR, r);
    EXPECT_FLOAT_EQ(c.m_fG, g);
    EXPECT_FLOAT_EQ(c.m_fB, b);
    EXPECT_FLOAT_EQ(c.m_fA, a);
}

struct EditorPreviewTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
    void SetUp() override { MakeTestUiFont(m_oFont); }

    qCFont m_oFont;
    const qSUIRect m_rRoot = {0, 0, 1000, 800};
};
} // namespace

// A picture half the size of a 1000 x 500 parent at (100, 40): {250, 125, 500, 250} moved to
// (350, 165), i.e. x 7..17 and y -3.3..-8.3; the texture stays upright (its top texels at the
// top) although the view's y axis is up.
TEST_F(EditorPreviewTest, PicturesMapTheirRectangleAndTurnAboutTheCentre)
{
    qC2dPictureDesc picture;
    const qCTexturePtr texture = SizedUiTexture(picture.m_oTexture, "PreviewPicture.png", 64, 32);
    picture.m_fSizeX = picture.m_fSizeY = 0.5f;
    picture.m_oTexRect = {0.1f, 0.2f, 0.5f, 0.25f};
    picture.m_cColor = {0.5f, 0.25f, 1.0f, 0.75f};
    const qSUIRect parent = {100, 40, 1000, 500};
    CPreviewRecorder drawn;
    picture.DrawEditorPreview(m_rRoot, parent, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 1u);
    const CPreviewRecorder::SQuad& q = drawn.m_vQuads[0];
    EXPECT_EQ(q.m_pTexture, texture.Get());
    ExpectPreviewBox(q, 7.0f, -3.3f, 17.0f, -8.3f, "picture");
    ExpectPreviewUv(q, 0.1f, 0.2f, 0.6f, 0.45f, "texture rectangle");
    ExpectPreviewColour(q.m_oParams.m_oColor, 0.5f, 0.25f, 1.0f, 0.75f);

    // A quarter turn: the top-left corner goes to the right of the top, as the window turns on
    // screen (centre (12, -5.8), half sizes 5 and 2.5).
    picture.m_fRotation = 1.5707964f;
    drawn.m_vQuads.clear();
    picture.DrawEditorPreview(m_rRoot, parent, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 1u);
    ExpectPreviewPoint(drawn.m_vQuads[0].Corner(0), 12.0f + 2.5f, -5.8f + 5.0f, "turned top-left");
    ExpectPreviewPoint(drawn.m_vQuads[0].Corner(2), 12.0f - 2.5f, -5.8f - 5.0f, "turned bottom-right");

    qC2dPictureDesc bare;
    drawn.m_vQuads.clear();
    bare.DrawEditorPreview(m_rRoot, parent, nullptr, drawn);
    EXPECT_TRUE(drawn.m_vQuads.empty()) << "no texture, no preview";
}

// Frame 6 of a 4 x 4 grid is column 2, row 1: u 0.5..0.75, v top 0.25.
TEST_F(EditorPreviewTest, AnimatedPicturesShowTheirDebugFramesCell)
{
    qC2dAnimPictureDesc anim;
    const qCTexturePtr texture = SizedUiTexture(anim.m_oTexture, "PreviewSheet.png", 256, 256);
    anim.Ui_SetGridSize(4, 4);
    anim.Ui_SetEndFrame(15);
    anim.Ui_SetDebugFrame(6);
    anim.m_cColor = {1.0f, 0.0f, 0.0f, 1.0f};
    CPreviewRecorder drawn;
    anim.DrawEditorPreview(m_rRoot, {0, 0, 100, 50}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 1u);
    EXPECT_EQ(drawn.m_vQuads[0].m_pTexture, texture.Get());
    ExpectPreviewBox(drawn.m_vQuads[0], 0.0f, 0.0f, 2.0f, -1.0f, "anim picture");
    ExpectPreviewUv(drawn.m_vQuads[0], 0.5f, 0.25f, 0.75f, 0.5f, "frame 6");
    ExpectPreviewColour(drawn.m_vQuads[0].m_oParams.m_oColor, 1.0f, 0.0f, 0.0f, 1.0f);

    anim.m_uColumns = 0; // as a file may hold it
    drawn.m_vQuads.clear();
    anim.DrawEditorPreview(m_rRoot, {0, 0, 100, 50}, nullptr, drawn);
    EXPECT_TRUE(drawn.m_vQuads.empty()) << "an empty grid draws nothing";
}

// The picture with its texture rectangle, then the text at height x zoom / line height x 0.02:
// 50 x 0.9 / 16 x 0.02 = 0.05625.
TEST_F(EditorPreviewTest, ButtonsDrawTheirPictureAndTextAtTheirZoom)
{
    qC2dButtonDesc button;
    const qCTexturePtr texture = SizedUiTexture(button.m_oPicture, "PreviewButton.png", 128, 32);
    button.m_oFont.GetPointer() = qCFontPtr(&m_oFont);
    button.m_sTempText = "Play";
    button.m_oTextColor = {0.0f, 0.0f, 1.0f, 1.0f};
    button.m_oPictureColor = {0.0f, 1.0f, 0.0f, 1.0f};
    button.m_oPictureUvs[2] = 0.5f;
    CPreviewRecorder drawn;
    button.DrawEditorPreview(m_rRoot, {0, 0, 200, 50}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 1u);
    ExpectPreviewBox(drawn.m_vQuads[0], 0.0f, 0.0f, 4.0f, -1.0f, "button picture");
    ExpectPreviewUv(drawn.m_vQuads[0], 0.0f, 0.0f, 0.5f, 1.0f, "button picture");
    ExpectPreviewColour(drawn.m_vQuads[0].m_oParams.m_oColor, 0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_EQ(drawn.m_vTexts.size(), 1u);
    const CPreviewRecorder::SText& text = drawn.m_vTexts[0];
    EXPECT_EQ(text.m_sText, "Play");
    EXPECT_FLOAT_EQ(text.m_fSize, 0.05625f);
    EXPECT_EQ(text.m_oParams.m_pFont, &m_oFont);
    ExpectPreviewColour(text.m_oParams.m_oColor, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(text.m_vB.m_fX, 4.0f);
    EXPECT_FLOAT_EQ(text.m_vB.m_fY, -1.0f);

    button.m_oPicture.Release();
    button.m_oPicture = qCResourceRef();
    drawn.Clear();
    button.DrawEditorPreview(m_rRoot, {0, 0, 200, 50}, nullptr, drawn);
    EXPECT_TRUE(drawn.m_vQuads.empty() && drawn.m_vTexts.empty()) << "no picture, no preview";
    button.m_oFont.GetPointer().Release();
}

// The background over the element and the bar over its share; the third texture is not drawn.
TEST_F(EditorPreviewTest, ScrollBarsDrawTheBarOverItsShare)
{
    qC2dScrollBarDesc bar;
    const qCTexturePtr back = SizedUiTexture(bar.m_aoTextures[0], "PreviewBarBack.png", 8, 8);
    const qCTexturePtr thumb = SizedUiTexture(bar.m_aoTextures[1], "PreviewBarThumb.png", 8, 8);
    SizedUiTexture(bar.m_aoTextures[2], "PreviewBarThird.png", 8, 8);
    bar.LoadResources();
    CPreviewRecorder drawn;
    // The default: vertical, the bar the top 20 pixels of a 20 x 200 parent.
    bar.DrawEditorPreview(m_rRoot, {0, 0, 20, 200}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 2u);
    EXPECT_EQ(drawn.m_vQuads[0].m_pTexture, back.Get());
    ExpectPreviewBox(drawn.m_vQuads[0], 0.0f, 0.0f, 0.4f, -4.0f, "background");
    EXPECT_EQ(drawn.m_vQuads[1].m_pTexture, thumb.Get());
    ExpectPreviewBox(drawn.m_vQuads[1], 0.0f, 0.0f, 0.4f, -0.4f, "vertical bar");

    bar.m_iOrientation = 0;
    bar.m_fBarFraction = 0.5f;
    drawn.m_vQuads.clear();
    bar.DrawEditorPreview(m_rRoot, {0, 0, 200, 20}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 2u);
    ExpectPreviewBox(drawn.m_vQuads[1], 0.0f, 0.0f, 2.0f, -0.4f, "the left half");
    bar.UnloadResources();
}

// A 64 x 64 texture with 16-texel borders drawn with 8-pixel corners on a 208 x 100 element, tile
// counts 0: K = 0.25, nx = nearest((192 / 8) / 2) = 12, ny = nearest((84 / 8) / 2) = 5; four
// corners, 60 centre tiles, 24 top and bottom edges, 10 side edges.
TEST_F(EditorPreviewTest, SplitPicturesTileTheirNineSlices)
{
    qCUISplitPictureDesc split;
    qCUISplitPictureStyle& style = split.m_oStyle;
    const qCTexturePtr texture = SizedUiTexture(style.m_oTexture, "PreviewSplit.png", 64, 64);
    style.m_uBorderWidth = style.m_uBorderHeight = 16;
    style.m_oBorderSize.m_bInRootHeights = true; // 0.01 of the root's 800 pixels
    style.m_oBorderSize.m_fX = style.m_oBorderSize.m_fY = 0.01f;
    style.m_uTilesX = style.m_uTilesY = 0;
    style.m_cColor = {0.0f, 0.5f, 0.5f, 1.0f};
    split.LoadResources();
    CPreviewRecorder drawn;
    split.DrawEditorPreview(m_rRoot, {0, 0, 208, 100}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 98u);
    const std::vector<CPreviewRecorder::SQuad>& q = drawn.m_vQuads;
    ExpectPreviewBox(q[0], 0.0f, 0.0f, 0.16f, -0.16f, "top-left corner");
    ExpectPreviewUv(q[0], 0.0f, 0.0f, 0.25f, 0.25f, "top-left corner");
    ExpectPreviewBox(q[3], 4.0f, -1.84f, 4.16f, -2.0f, "bottom-right corner");
    ExpectPreviewUv(q[3], 0.75f, 0.75f, 1.0f, 1.0f, "bottom-right corner");
    // The first centre tile: 192 / 12 = 16 by 84 / 5 = 16.8 pixels from (8, 8).
    ExpectPreviewBox(q[4], 0.16f, -0.16f, 0.48f, -0.496f, "first centre tile");
    ExpectPreviewUv(q[4], 0.25f, 0.25f, 0.75f, 0.75f, "centre");
    for (const CPreviewRecorder::SQuad& quad : q)
    {
        EXPECT_EQ(quad.m_pTexture, texture.Get());
        ExpectPreviewColour(quad.m_oParams.m_oColor, 0.0f, 0.5f, 0.5f, 1.0f);
    }

    // 28 pixels between 8-pixel corners: nearest((28 / 8) / 2) = nearest(1.75) = 2 across.
    drawn.m_vQuads.clear();
    split.DrawEditorPreview(m_rRoot, {0, 0, 44, 100}, nullptr, drawn);
    EXPECT_EQ(drawn.m_vQuads.size(), 4u + 2u * 5u + 2u * 2u + 2u * 5u) << "2 x 5 tiles";

    // One tile each way: the centre stretched once, one edge piece on each side.
    style.m_uTilesX = style.m_uTilesY = 1;
    drawn.m_vQuads.clear();
    split.DrawEditorPreview(m_rRoot, {0, 0, 208, 100}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 9u);
    ExpectPreviewBox(drawn.m_vQuads[4], 0.16f, -0.16f, 4.0f, -1.84f, "stretched centre");

    // Borders of no size on screen: no tile count is derived from them.
    style.m_uTilesX = style.m_uTilesY = 0;
    style.m_oBorderSize.m_fX = style.m_oBorderSize.m_fY = 0.0f;
    drawn.m_vQuads.clear();
    split.DrawEditorPreview(m_rRoot, {0, 0, 208, 100}, nullptr, drawn);
    EXPECT_EQ(drawn.m_vQuads.size(), 9u);

    split.UnloadResources();
    drawn.m_vQuads.clear();
    split.DrawEditorPreview(m_rRoot, {0, 0, 208, 100}, nullptr, drawn);
    EXPECT_TRUE(drawn.m_vQuads.empty()) << "no texture, no preview";
}

// Only the bar's strip, outlined in green: a vertical bar along the right edge, a horizontal one
// along the bottom, and the whole element for any other orientation.
TEST_F(EditorPreviewTest, ScrollPanelsOutlineTheirBarStrip)
{
    const struct
    {
        u32 orientation;
        f32 left, top, right, bottom;
    } cases[] = {
        {1, 3.8f, 0.0f, 4.0f, -2.0f},  // 0.1 of the height: 10 pixels
        {0, 0.0f, -1.6f, 4.0f, -2.0f}, // 0.1 of the width: 20 pixels
        {2, 0.0f, 0.0f, 4.0f, -2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        qCUIScrollPanelDesc panel;
        panel.m_oStyle.m_uOrientation = c.orientation;
        panel.m_oStyle.m_oBarThickness.m_fX = 0.1f;
        CPreviewRecorder drawn;
        panel.DrawEditorPreview(m_rRoot, {0, 0, 200, 100}, nullptr, drawn);
        ASSERT_EQ(drawn.m_vLines.size(), 4u);
        EXPECT_TRUE(drawn.m_vQuads.empty());
        ExpectPreviewPoint(drawn.m_vLines[0].m_vFrom, c.left, c.top, "first corner");
        ExpectPreviewPoint(drawn.m_vLines[1].m_vTo, c.right, c.bottom, "opposite corner");
        for (const CPreviewRecorder::SLine& line : drawn.m_vLines)
            ExpectPreviewColour(line.m_oColor, 0.0f, 1.0f, 0.0f, 1.0f);
    }
}

// On a 1080-pixel root, the default relative height 1/72 and a 16-pixel font give 15 / 16 x 0.02;
// "abc" is 30 font pixels wide at scale 1.
TEST_F(EditorPreviewTest, LabelsSizeTheirTextByRootHeightAndFitMode)
{
    const f32 base = 1080.0f / 72.0f / 16.0f * 0.02f;
    const f32 textWidth = 30.0f * base;
    const struct
    {
        u32 fit;
        i32 boxWidth;
        f32 size;
    } cases[] = {
        {TextFit_None, 200, base},
        {TextFit_GrowToWidth, 200, base * 4.0f / textWidth},
        {TextFit_GrowToWidth, 10, base},
        {TextFit_ShrinkToWidth, 10, base * 0.2f / textWidth},
        {TextFit_ShrinkToWidth, 200, base},
        {TextFit_ScaleToWidth, 10, base * 0.2f / textWidth},
        {TextFit_WrapToBox, 10, FitTextScale(10.0f, 100.0f, 30.0f, 16.0f, 1080.0f / 72.0f / 16.0f, "ABC") * 0.02f},
    };
    const qSUIRect root = {0, 0, 1920, 1080};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "fit " << c.fit << " box " << c.boxWidth);
        qC2dLabelDesc label;
        label.m_oStyle.m_oFont.GetPointer() = qCFontPtr(&m_oFont);
        label.m_sText = "abc";
        label.m_oStyle.m_eFitMode = c.fit;
        label.m_oStyle.m_bUpperCase = c.fit == TextFit_WrapToBox;
        label.m_oStyle.m_cColor = {1.0f, 0.5f, 0.0f, 1.0f};
        label.m_oStyle.m_uHorizontalAlign = 2;
        label.m_oStyle.m_uVerticalAlign = 0;
        label.m_oStyle.m_bJustify = true;
        CPreviewRecorder drawn;
        label.DrawEditorPreview(root, {50, 0, c.boxWidth, 100}, nullptr, drawn);
        label.m_oStyle.m_oFont.GetPointer().Release();
        ASSERT_EQ(drawn.m_vTexts.size(), 1u);
        const CPreviewRecorder::SText& text = drawn.m_vTexts[0];
        EXPECT_EQ(text.m_sText, c.fit == TextFit_WrapToBox ? "ABC" : "abc");
        EXPECT_NEAR(text.m_fSize, c.size, 1e-6f);
        EXPECT_FLOAT_EQ(text.m_vA.m_fX, 1.0f);
        EXPECT_FLOAT_EQ(text.m_vB.m_fX, f32(50 + c.boxWidth) * 0.02f);
        EXPECT_FLOAT_EQ(text.m_vB.m_fY, -2.0f);
        EXPECT_EQ(text.m_uHAlign, 2u);
        EXPECT_EQ(text.m_uVAlign, 0u);
        EXPECT_TRUE(text.m_bJustify);
        ExpectPreviewColour(text.m_oParams.m_oColor, 1.0f, 0.5f, 0.0f, 1.0f);
    }
}

// The Standard background's loop cell of a 4 x 2 sheet, the first overlay in its explicit box,
// outlines of the overlay and text boxes, and the text at the button's font size, scaled to the
// text box's width; wrapping leaves the size as it is.
TEST_F(EditorPreviewTest, GameButtonsDrawTheirStandardLook)
{
    qCUIGameButtonDesc button;
    qCUIGameButtonStyle& style = button.m_oStyle;
    const qCTexturePtr sheet =
        SizedUiTexture(style.m_aoBackground[qSUIGameButtonState::Standard], "PreviewSheetButton.png", 512, 128);
    const qCTexturePtr overlay = SizedUiTexture(button.m_aoOverlay[0], "PreviewOverlay.png", 16, 16);
    qCUIGameButtonStateAnim& anim = style.m_aoStateAnims[qSUIGameButtonState::Standard];
    anim.m_bSpriteSheet = true;
    anim.m_uColumns = 4;
    anim.m_uRows = 2;
    anim.m_uLoopFrame = 5;
    style.m_acBackground[qSUIGameButtonState::Standard] = {0.5f, 0.5f, 0.5f, 1.0f};
    style.m_oOverlayPosition = {false, false, 0.1f, 0.2f};
    style.m_oOverlaySize = {false, false, 0.2f, 0.6f};
    style.m_oTextPosition = {false, false, 0.5f, 0.0f};
    style.m_oTextSize = {false, false, 0.5f, 1.0f};
    style.m_oTextStyle.m_oFont.GetPointer() = qCFontPtr(&m_oFont);
    style.m_oTextStyle.m_eFitMode = TextFit_ScaleToWidth;
    style.m_acText[qSUIGameButtonState::Standard] = {1.0f, 1.0f, 0.0f, 1.0f};
    button.m_sRawText = "abc";
    button.m_fSizeX = 0.0f; // derived from one cell: 100 high, (100 x 4) x 2 / 4 = 200 wide
    button.m_fSizeY = 1.0f;
    button.LoadResources();
    sheet->SetSizeOnly(qCUInt2(512, 128)); // the style's resolution loads it again
    const qSUIRect root = {0, 0, 1280, 720}; // font size 10
    CPreviewRecorder drawn;
    button.DrawEditorPreview(root, {0, 0, 200, 100}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vQuads.size(), 2u);
    EXPECT_EQ(drawn.m_vQuads[0].m_pTexture, sheet.Get());
    ExpectPreviewUv(drawn.m_vQuads[0], 0.25f, 0.5f, 0.5f, 1.0f, "loop frame 5");
    ExpectPreviewColour(drawn.m_vQuads[0].m_oParams.m_oColor, 0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(drawn.m_vQuads[1].m_pTexture, overlay.Get());
    // Overlay at (20, 20), 40 x 60 pixels.
    ExpectPreviewBox(drawn.m_vQuads[1], 0.4f, -0.4f, 1.2f, -1.6f, "overlay");
    ASSERT_EQ(drawn.m_vLines.size(), 8u);
    ExpectPreviewPoint(drawn.m_vLines[0].m_vFrom, 0.4f, -0.4f, "overlay outline");
    ExpectPreviewPoint(drawn.m_vLines[4].m_vFrom, 2.0f, 0.0f, "text outline");
    ASSERT_EQ(drawn.m_vTexts.size(), 1u);
    // 10 / 16 scale makes "abc" 18.75 pixels; scaled to the 100-pixel text box.
    EXPECT_NEAR(drawn.m_vTexts[0].m_fSize, 10.0f / 16.0f * 100.0f / 18.75f * 0.02f, 1e-6f);
    ExpectPreviewColour(drawn.m_vTexts[0].m_oParams.m_oColor, 1.0f, 1.0f, 0.0f, 1.0f);

    style.m_oTextStyle.m_eFitMode = TextFit_WrapToBox;
    style.m_oTextSize = {};
    drawn.Clear();
    button.DrawEditorPreview(root, {0, 0, 200, 100}, nullptr, drawn);
    ASSERT_EQ(drawn.m_vTexts.size(), 1u);
    EXPECT_NEAR(drawn.m_vTexts[0].m_fSize, 10.0f / 16.0f * 0.02f, 1e-6f);
    EXPECT_EQ(drawn.m_vLines.size(), 4u) << "a text box of no size is not outlined";
    EXPECT_FLOAT_EQ(drawn.m_vTexts[0].m_vB.m_fX, 4.0f) << "the text over the whole button";
    button.UnloadResources();
    style.m_oTextStyle.m_oFont.GetPointer().Release();
}

// Bands along the fill direction: primary the first half from the origin, secondary the next
// quarter, back the last; a direction other than 0, 1 and 2 fills from the bottom.
TEST_F(EditorPreviewTest, LinearGaugesDrawThreeBandsAlongTheirDirection)
{
    const struct
    {
        i32 direction;
        f32 primary[4], secondary[4], back[4]; // left, top, right, bottom
    } cases[] = {
        {UIGauge_LeftToRight, {0, 0, 2, -1}, {2, 0, 3, -1}, {3, 0, 4, -1}},
        {UIGauge_RightToLeft, {2, 0, 4, -1}, {1, 0, 2, -1}, {0, 0, 1, -1}},
        {UIGauge_UpToDown, {0, 0, 4, -0.5f}, {0, -0.5f, 4, -0.75f}, {0, -0.75f, 4, -1}},
        {7, {0, -0.5f, 4, -1}, {0, -0.25f, 4, -0.5f}, {0, 0, 4, -0.25f}},
    };
    qCUIGaugeDesc gauge;
    const qCTexturePtr fill = SizedUiTexture(gauge.m_aoTextures[qCUIGauge::Primary], "PreviewGaugeFill.png", 8, 8);
    gauge.LoadResources();
    gauge.m_acColors[qCUIGauge::Back] = {0.1f, 0.1f, 0.1f, 1.0f};
    gauge.m_acColors[qCUIGauge::Primary] = {0.2f, 0.8f, 0.2f, 1.0f};
    gauge.m_acColors[qCUIGauge::Secondary] = {0.8f, 0.2f, 0.2f, 1.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        gauge.m_iDirection = c.direction;
        CPreviewRecorder drawn;
        gauge.DrawEditorPreview(m_rRoot, {0, 0, 200, 50}, nullptr, drawn);
        ASSERT_EQ(drawn.m_vQuads.size(), 3u);
        const f32* boxes[3] = {c.primary, c.secondary, c.back};
        for (u32 i = 0; i < 3; ++i)
            ExpectPreviewBox(drawn.m_vQuads[i], boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], "band");
        EXPECT_EQ(drawn.m_vQuads[0].m_pTexture, fill.Get());
        EXPECT_EQ(drawn.m_vQuads[1].m_pTexture, nullptr) << "a layer without texture shows its colour";
        ExpectPreviewColour(drawn.m_vQuads[0].m_oParams.m_oColor, 0.2f, 0.8f, 0.2f, 1.0f);
        ExpectPreviewColour(drawn.m_vQuads[1].m_oParams.m_oColor, 0.8f, 0.2f, 0.2f, 1.0f);
        ExpectPreviewColour(drawn.m_vQuads[2].m_oParams.m_oColor, 0.1f, 0.1f, 0.1f, 1.0f);
    }
    gauge.UnloadResources();
}

// Both halves at the ramp's colour at 0.5: mirrored, the full half upright and the empty half
// turned; otherwise the other way round. One texture missing draws nothing.
TEST_F(EditorPreviewTest, CircularGaugesDrawAHalfFilledRing)
{
    qCUICircularGaugeDesc ring;
    const qCTexturePtr empty =
        SizedUiTexture(ring.m_aoTextures[qCUICircularGauge::HalfEmpty], "PreviewRingEmpty.png", 16, 16);
    const qCTexturePtr full = SizedUiTexture(ring.m_aoTextures[qCUICircularGauge::HalfFull], "PreviewRingFull.png", 16, 16);
    ring.m_oColorRamp.SetKey(0.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    ring.m_oColorRamp.SetKey(1.0f, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
    const qCColor middle = ring.m_oColorRamp.Evaluate(0.5f);
    ring.LoadResources();
    for (const bool mirror : {true, false})
    {
        SCOPED_TRACE(mirror);
        ring.m_bMirror = mirror;
        CPreviewRecorder drawn;
        ring.DrawEditorPreview(m_rRoot, {0, 0, 100, 100}, nullptr, drawn);
        ASSERT_EQ(drawn.m_vQuads.size(), 2u);
        const CPreviewRecorder::SQuad& upright = drawn.m_vQuads[0];
        const CPreviewRecorder::SQuad& turned = drawn.m_vQuads[1];
        EXPECT_EQ(upright.m_pTexture, (mirror ? full : empty).Get());
        EXPECT_EQ(turned.m_pTexture, (mirror ? empty : full).Get());
        ExpectPreviewUv(upright, 0.0f, 0.0f, 1.0f, 1.0f, "upright");
        ExpectPreviewUv(turned, 1.0f, 1.0f, 0.0f, 0.0f, "turned by 180 degrees");
        const qCColor& fillColour = (mirror ? upright : turned).m_oParams.m_oColor;
        ExpectPreviewColour(fillColour, middle.m_fR, middle.m_fG, middle.m_fB, middle.m_fA);
        ExpectPreviewColour((mirror ? turned : upright).m_oParams.m_oColor, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    ring.UnloadResources();
    ring.m_aoTextures[qCUICircularGauge::HalfEmpty] = qCResourceRef();
    ring.LoadResources();
    CPreviewRecorder drawn;
    ring.DrawEditorPreview(m_rRoot, {0, 0, 100, 100}, nullptr, drawn);
    EXPECT_TRUE(drawn.m_vQuads.empty());
    ring.UnloadResources();
}

// The direction's values carry the editor's labels.
TEST_F(EditorPreviewTest, GaugeDirectionsCarryTheirEditorLabels)
{
    auto* meta = dynamic_cast<qCEnumMetaClass*>(qSTMetaTypeOf<qEUIGaugeDirection>::Get());
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetName().CStr(), "qEUIGaugeDirection");
    const char* labels[] = {"Horizontal (Left to Right)", "Horizontal (Right to Left)", "Vertical (Up to Down)",
                            "Vertical (Down to Up)"};
    ASSERT_EQ(meta->GetValueCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        const qCMetaEnumValue* value = meta->FindValue(i);
        ASSERT_NE(value, nullptr) << i;
        EXPECT_STREQ(value->GetLabel().CStr(), labels[i]);
    }
}

// The time is the wall clock's seconds in its hour, to the millisecond, looped over the duration.
TEST_F(EditorPreviewTest, ElementAnimationPreviewsLoopOverTheHour)
{
    const i64 hour = 3600LL * 1000000LL;
    const struct
    {
        i64 wall;
        f32 duration, time;
    } cases[] = {
        {hour * 491234 + 125250999, 2.0f, 1.25f}, // 125.250 s into the hour; microseconds dropped
        {hour * 7, 3.0f, 0.0f},
        {hour * 7 - 1000, 4.0f, 3.999f}, // the last millisecond of the hour before
        {hour * 3 + 5000000, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(qC2dElementAnimGo::PreviewTime(c.wall, c.duration), c.time, 1e-4f) << c.wall;

    // A still animation draws the 15 x 10 rectangle about the origin in the debug line colour, and
    // only when the context's second editor flag is set.
    qC2dElementAnimGo go;
    CPreviewRecorder drawn;
    qSGoDebugDrawParams params;
    go.DrawPreviewAt(drawn, params, hour);
    EXPECT_TRUE(drawn.m_vLines.empty());
    params.m_abRequests[1] = true;
    go.DrawPreviewAt(drawn, params, hour);
    ASSERT_EQ(drawn.m_vLines.size(), 4u);
    const f32 corners[4][2] = {{-7.5f, 5.0f}, {7.5f, 5.0f}, {7.5f, -5.0f}, {-7.5f, -5.0f}};
    for (u32 i = 0; i < 4; ++i)
    {
        ExpectPreviewPoint(drawn.m_vLines[i].m_vFrom, corners[i][0], corners[i][1], "edge start");
        ExpectPreviewPoint(drawn.m_vLines[i].m_vTo, corners[(i + 1) % 4][0], corners[(i + 1) % 4][1], "edge end");
        const qCColor& line = qSImDrawParams::GetDefault().m_oColor;
        ExpectPreviewColour(drawn.m_vLines[i].m_oColor, line.m_fR, line.m_fG, line.m_fB, line.m_fA);
    }
    // Half a turn at the middle of the loop: the ramp is sampled at the eased time 0.5.
    go.m_oAnim.m_oRotationRamp.SetKey(0.0f, 0.0f);
    go.m_oAnim.m_oRotationRamp.SetKey(1.0f, 6.2831855f);
    go.m_oAnim.m_fDuration = 2.0f;
    drawn.m_vLines.clear();
    go.DrawPreviewAt(drawn, params, hour + 1000000);
    ASSERT_EQ(drawn.m_vLines.size(), 4u);
    ExpectPreviewPoint(drawn.m_vLines[0].m_vFrom, 7.5f, -5.0f, "turned half way");
    go.m_oAnim.m_fDuration = 0.0f;
    drawn.m_vLines.clear();
    go.DrawPreviewAt(drawn, params, hour);
    EXPECT_TRUE(drawn.m_vLines.empty()) << "no duration, no preview";
}

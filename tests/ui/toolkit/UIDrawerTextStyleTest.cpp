// The tool UI drawer setting a text by a text style: the glyph scale from the style's relative
// height and fit mode, the upper-casing, and what reaches the text layout.
#include "GlyphQuadDrawer.h"

#include "ui/elements/ElementStyle.h"

#include <gtest/gtest.h>

namespace
{
// Glyphs advance 8 font pixels on a 16-pixel line.
qCFont* TestFont()
{
    static qCFont* s_pFont = [] {
        auto* font = new qCFont();
        MakeGlyphTableFont(*font, 128, 7.0f, [](u32) { return 8.0f; });
        return font;
    }();
    return s_pFont;
}

struct SStyleCapture : qCGlyphQuadDrawer
{
    void UiDrawText(const qCTString<>& text, const qSUIRect& box, const qCFontPtr& font, const qSTextDrawStyle& style) override
    {
        m_sText = text;
        m_oStyle = style;
        qCGlyphQuadDrawer::UiDrawText(text, box, font, style);
    }
    qCTString<> m_sText;
    qSTextDrawStyle m_oStyle;
};
} // namespace

TEST(UIDrawerTextStyle, TheFitModeScalesTheRelativeHeightToTheBox)
{
    qCTextStyle style;
    style.m_oFont.GetPointer() = qCFontPtr(TestFont());
    // 0.1 of a 160-pixel screen: 16 pixels, the font's own line: "ABCD" is 32 pixels wide.
    style.m_fRelativeHeight = 0.1f;
    struct SCase
    {
        u32 mode;
        i32 boxWidth;
        f32 scale;
    };
    const SCase cases[] = {{TextFit_None, 64, 1.0f},         {TextFit_GrowToWidth, 64, 2.0f},
                           {TextFit_GrowToWidth, 16, 1.0f},   {TextFit_ShrinkToWidth, 16, 0.5f},
                           {TextFit_ShrinkToWidth, 64, 1.0f}, {TextFit_ScaleToWidth, 64, 2.0f},
                           {TextFit_ScaleToWidth, 16, 0.5f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", box " << c.boxWidth);
        style.m_eFitMode = c.mode;
        qCTString<> shown;
        EXPECT_FLOAT_EQ(qCUiDrawer::FitTextStyle(qCTString<>("ABCD"), {0, 0, c.boxWidth, 40}, style, 160.0f, shown),
                        c.scale);
        EXPECT_EQ(shown, qCTString<>("ABCD"));
    }

    // Wrapped into the box: two lines at full size when they fit, a smaller size when they do not.
    style.m_eFitMode = TextFit_WrapToBox;
    qCTString<> shown;
    EXPECT_FLOAT_EQ(qCUiDrawer::FitTextStyle(qCTString<>("AB CD"), {0, 0, 24, 40}, style, 160.0f, shown), 1.0f);
    EXPECT_NE(shown.IndexOf('\n'), -1) << shown.CStr();
    const f32 smaller = qCUiDrawer::FitTextStyle(qCTString<>("AB CD"), {0, 0, 24, 20}, style, 160.0f, shown);
    EXPECT_LT(smaller, 1.0f);
    const qCVec2 size = qCFont::MeasureText(*TestFont(), shown.CStr(), smaller);
    EXPECT_LE(size.m_fX, 24.0f);
    EXPECT_LE(size.m_fY, 20.0f);

    // No font held and no default font: nothing to set the text with.
    qCTextStyle fontless;
    EXPECT_EQ(qCUiDrawer::FitTextStyle(qCTString<>("ABCD"), {0, 0, 64, 40}, fontless, 160.0f, shown), 0.0f);
}

TEST(UIDrawerTextStyle, TheStyledTextReachesTheLayoutUpperCasedFadedAndAligned)
{
    qCTextStyle style;
    style.m_oFont.GetPointer() = qCFontPtr(TestFont());
    style.m_fRelativeHeight = 0.2f;
    style.m_cColor = {1.0f, 0.5f, 0.0f, 0.8f};
    style.m_bUpperCase = true;
    style.m_bJustify = true;
    style.m_uHorizontalAlign = 2;
    style.m_uVerticalAlign = 0;
    SStyleCapture drawer;
    drawer.UiDrawStyledText(qCTString<>("abc"), {10, 20, 200, 50}, style, 80.0f, 0.5f);
    EXPECT_EQ(drawer.m_sText, qCTString<>("ABC"));
    EXPECT_FLOAT_EQ(drawer.m_oStyle.m_fSize, 1.0f);
    EXPECT_FLOAT_EQ(drawer.m_oStyle.m_cColor.m_fA, 0.4f);
    EXPECT_FLOAT_EQ(drawer.m_oStyle.m_cColor.m_fG, 0.5f);
    EXPECT_EQ(drawer.m_oStyle.m_eHorizontalAlign, 2u);
    EXPECT_EQ(drawer.m_oStyle.m_eVerticalAlign, 0u);
    EXPECT_TRUE(drawer.m_oStyle.m_bJustify);
    EXPECT_FLOAT_EQ(drawer.m_oStyle.m_fBoxWidth, 200.0f);
    EXPECT_EQ(drawer.m_uLastWritten, 3u) << "three glyphs laid out";
}

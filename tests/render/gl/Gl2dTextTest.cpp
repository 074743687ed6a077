#include "app/Application.h"
#include "kernel/color/Color.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/files/Path.h"
#include "kernel/system/ExecutablePath.h"
#include "meta/MetaTestSupport.h"
#include "render/2dDrawer.h"
#include "render/Font.h"
#include "render/RenderTarget.h"
#include "render/TextLayout.h"
#include "render/gl/Gl2dRenderModule.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "resources/ResourceDatabase.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr u32 kTextWidth = 320;
constexpr u32 kTextHeight = 180;

// The sample system font on the GPU and a 320x180 target drawn in 2D.
class Gl2dText : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, "SystemFont.fnt"_qs), nullptr, m_pFont);
        ASSERT_TRUE(m_pFont && m_pFont->GetPageTexture());
        ASSERT_TRUE(m_pFont->GetPageTexture()->GetGpuObject()) << "the page reached the GPU";

        m_pTarget = CreateDynamicRenderTarget();
        m_pTarget->m_uWidth = kTextWidth;
        m_pTarget->m_uHeight = kTextHeight;
        ASSERT_TRUE(m_pTarget->CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*m_pTarget));
        m_pModule->Begin2d(qCUInt2(kTextWidth, kTextHeight), m_pTarget.Get());
        m_bDrawing = true;
    }
    void ReleaseHeld() override
    {
        if (m_bDrawing)
        {
            if (HasFailure())
                SaveGlTestImage(ReadGlTestImage(kTextWidth, kTextHeight));
            m_pModule->End2d();
            m_pModule->SetRenderTarget(nullptr);
            m_pModule->DestroyRenderTargetGpuObject(*m_pTarget);
            m_pModule->DestroyTextureGpuObject(*m_pTarget->m_aColorTextures[0]);
        }
        m_pTarget.Release();
        m_pFont.Release();
    }

    // Every pixel with any red in it lies in [x0, x1) x [y0, y1) (top-left origin); answers the
    // box of the mostly red pixels through outBox (x0, y0, x1, y1) and their count.
    u32 CheckRed(const qSGlTestImage& image, i32 x0, i32 y0, i32 x1, i32 y1, i32 (&outBox)[4])
    {
        outBox[0] = outBox[1] = 1 << 20;
        outBox[2] = outBox[3] = -1;
        u32 strong = 0;
        for (u32 row = 0; row < kTextHeight; ++row)
            for (u32 x = 0; x < kTextWidth; ++x)
            {
                const i32 y = i32(kTextHeight - 1 - row);
                const u8* p = image.At(x, row);
                EXPECT_TRUE(p[1] < 8 && p[2] < 8) << "only the text colour: " << x << "," << y;
                if (p[0] < 8)
                    continue;
                EXPECT_TRUE(i32(x) >= x0 && i32(x) < x1 && y >= y0 && y < y1) << "stray text at " << x << "," << y;
                if (p[0] < 128)
                    continue;
                ++strong;
                outBox[0] = std::min(outBox[0], i32(x));
                outBox[1] = std::min(outBox[1], y);
                outBox[2] = std::max(outBox[2], i32(x) + 1);
                outBox[3] = std::max(outBox[3], y + 1);
            }
        return strong;
    }

    qCRenderTargetPtr m_pTarget;
    qCFontPtr m_pFont;
    bool m_bDrawing = false;
};
} // namespace

TEST_F(Gl2dText, TextCoversItsMeasuredBoxInItsColourAndStaysInsideTheClip)
{
    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    const qCTString<> text("Hello, 2D"_qs);
    qCVec2 size;
    qCFont::MeasureText(size, *m_pFont, text.CStr(), 2.0f);
    ASSERT_GT(size.m_fX, 0.0f);
    const i32 x0 = 20, y0 = 30;
    const i32 x1 = x0 + i32(size.m_fX), y1 = y0 + i32(size.m_fY);

    qC2dDrawer drawer(&GetGl2dRenderModule());
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    drawer.DrawTextAt(text, qCInt2(x0, y0), red, m_pFont, 2.0f);
    drawer.Flush();
    i32 box[4];
    const u32 strong = CheckRed(ReadGlTestImage(kTextWidth, kTextHeight), x0, y0, x1, y1, box);
    // Glyph shapes, not filled cells: part of the box, never all of it.
    const u32 area = u32(x1 - x0) * u32(y1 - y0);
    EXPECT_GT(strong, area / 20);
    EXPECT_LT(strong, area * 6 / 10);
    // The glyphs span the measured box, less the cells' blank margins.
    EXPECT_LE(box[0] - x0, 4);
    EXPECT_GE(box[2] - x0, i32(size.m_fX * 0.85f));
    EXPECT_LE(box[1] - y0, 4);
    EXPECT_GE(box[3] - y0, i32(size.m_fY * 0.5f));

    // Clipped to the left 60 columns and the top 40 rows: the scissor box adds one row below.
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    drawer.SetClipRect(m_pTarget.Get(), qS2dClipRect{0, 0, 60, 40});
    drawer.DrawTextAt(text, qCInt2(x0, y0), red, m_pFont, 2.0f);
    drawer.Flush();
    drawer.ResetClipRect();
    EXPECT_GT(CheckRed(ReadGlTestImage(kTextWidth, kTextHeight), x0, y0, 60, 41, box), 0u);
}

// The sample fonts at sizes the game's screens draw them, placed off the pixel grid: every inked
// pixel lies in the box of a glyph that is not a space (a pixel of filtering either side), so a
// space shows nothing and no glyph takes ink from its neighbours on the page.
TEST_F(Gl2dText, SampleFontsKeepInkInTheGlyphBoxesAndSpacesBlank)
{
    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    const qCTString<> text("0 / 1 Choose a slot"_qs);
    const struct
    {
        const char* m_pFile;
        f32 m_fSize;
    } cases[] = {{"SystemFont.fnt", 0.75f}, {"SystemFont.fnt", 1.35f}, {"MenuFont.fnt", 0.27f}, {"MenuFont.fnt", 0.63f}};
    qC2dDrawer drawer(&GetGl2dRenderModule());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pFile) + " at " + std::to_string(c.m_fSize));
        qCFontPtr font;
        GetFontLibrary().GetResource(qCResourceRef("Ui"_qs, qCTString<>(c.m_pFile)), nullptr, font);
        ASSERT_TRUE(font && font->GetPageTexture() && font->GetPageTexture()->GetGpuObject());
        const f32 x = 10.3f, y = 20.6f;
        // The boxes of the glyphs that are not spaces, left to right.
        std::vector<std::pair<f32, f32>> boxes;
        f32 pen = x;
        for (const char* p = text.CStr(); *p; ++p)
        {
            const qSGlyph* glyph = font->FindGlyph(u32(u8(*p)));
            ASSERT_NE(glyph, nullptr);
            const f32 left = pen + glyph->m_fXOffset * c.m_fSize;
            if (*p != ' ')
                boxes.emplace_back(left, left + glyph->m_fWidth * c.m_fSize);
            pen += glyph->m_fXAdvance * c.m_fSize;
        }
        qSTextDrawStyle style;
        style.m_cColor = red;
        style.m_fSize = c.m_fSize;
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
        drawer.DrawText(text, x, y, font, style);
        drawer.Flush();
        const qSGlTestImage image = ReadGlTestImage(kTextWidth, kTextHeight);
        const f32 bottom = y + f32(font->GetLineHeight()) * c.m_fSize;
        u32 inked = 0, stray = 0;
        for (u32 row = 0; row < kTextHeight; ++row)
            for (u32 column = 0; column < kTextWidth; ++column)
            {
                if (image.At(column, row)[0] < 8)
                    continue;
                ++inked;
                const f32 px = f32(column) + 0.5f, py = f32(kTextHeight - 1 - row) + 0.5f;
                bool inBox = py > y - 1.0f && py < bottom + 1.0f;
                if (inBox)
                {
                    inBox = false;
                    for (const auto& [left, right] : boxes)
                        inBox = inBox || (px > left - 1.0f && px < right + 1.0f);
                }
                if (!inBox && stray++ < 5)
                    ADD_FAILURE() << "ink outside the glyph boxes at " << column << "," << kTextHeight - 1 - row;
            }
        EXPECT_EQ(stray, 0u);
        EXPECT_GT(inked, 20u) << "the text is drawn";
    }
}

/*
 * Draws quads, a polygon and a line through the 2D module into a 32x16 target and compares pixels
 * read back, next to checks of the scissor and clip-space arithmetic that need no target. The
 * fixture creates the target, opens 2D drawing and clears to opaque black; the drawing cases then
 * set state, draw and read the image, and ReleaseHeld takes the set-up down. Drawing coordinates
 * run down from the top left, while GL scissor boxes and the read-back image count rows from the
 * bottom, which is why y is flipped in several places.
 */
#include "kernel/color/Color.h"
#include "meta/MetaTestSupport.h"
#include "render/2dQuad.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "render/gl/Gl2dRenderModule.h"
#include "render/gl/GlContextState.h"
#include "render/gl/GlRenderModule.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
constexpr u32 kWidth = 32;
constexpr u32 kHeight = 16;

// A 32x16 target drawn in 2D by the GL modules of one test, on the sample root.
class Gl2dModule : public qCGlSampleRootTest
{
protected:
    // Returns early when the base fixture is not ready, and a failed ASSERT_TRUE returns too. In
    // either case m_bDrawing stays false, which tells ReleaseHeld that no 2D pass is open.
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pTarget = CreateDynamicRenderTarget();
        m_pTarget->m_uWidth = kWidth;
        m_pTarget->m_uHeight = kHeight;
        ASSERT_TRUE(m_pTarget->CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*m_pTarget));
        m_pModule->Begin2d(qCUInt2(kWidth, kHeight), m_pTarget.Get());
        m_bDrawing = true;
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    }
    // The order matters: the failure image is read while the target is still bound, the pass is
    // closed and the target unbound before the GPU objects go, and the pointer is released last
    // because the colour texture is reached through it.
    void ReleaseHeld() override
    {
        if (!m_bDrawing)
            return;
        if (HasFailure())
            SaveGlTestImage(ReadGlTestImage(kWidth, kHeight));
        m_pModule->End2d();
        m_pModule->SetRenderTarget(nullptr);
        m_pModule->DestroyRenderTargetGpuObject(*m_pTarget);
        m_pModule->DestroyTextureGpuObject(*m_pTarget->m_aColorTextures[0]);
        m_pTarget.Release();
    }

    // The pixel at (x, y) counted from the top left.
    static const u8* Pixel(const qSGlTestImage& image, u32 x, u32 y) { return image.At(x, kHeight - 1 - y); }
    static bool IsColour(const u8* p, u8 r, u8 g, u8 b) { return p[0] == r && p[1] == g && p[2] == b; }
    // Within the few steps the colour interpolation leaves at a pixel centre next to a corner.
    static bool IsNear(const u8* p, u8 r, u8 g, u8 b)
    {
        // A pixel centre lies half a pixel inside the corner, so on a 16-pixel quad a neighbouring
        // corner adds up to 1/32 of its colour: about 255 / 32 = 8 for one, 16 for two, within the
        // 24 allowed.
        auto near = [](u8 a, u8 e) { return (a > e ? a - e : e - a) <= 24; };
        return near(p[0], r) && near(p[1], g) && near(p[2], b);
    }

    static qS2dQuad Quad(f32 x0, f32 y0, f32 x1, f32 y1, const qCColor& colour)
    {
        qS2dQuad q;
        q.m_vPosition0 = qCVec2(x0, y0);
        q.m_vPosition1 = qCVec2(x1, y1);
        for (qCColor& c : q.m_aColors)
            c = colour;
        return q;
    }

    qCRenderTargetPtr m_pTarget;
    bool m_bDrawing = false;
};
} // namespace

TEST(Gl2dModuleScissor, ClipRectanglesBecomeBoxesFromTheBottom)
{
    struct qSCase
    {
        u32 m_uHeight;
        qS2dClipRect m_oRect;
        qSGlRect m_oBox;
    };
    // A box starts one pixel left of and below the rectangle and is one larger both ways, with y
    // turned round: 720 - 20 - 50 - 1 = 649, width 100 + 1, height 50 + 1. A rectangle over the
    // full target therefore starts at -1, -1.
    const qSCase cases[] = {
        {720, {10, 20, 100, 50}, {9, 649, 101, 51}},
        {180, {0, 0, 320, 180}, {-1, -1, 321, 181}},
    };
    for (const qSCase& c : cases)
    {
        const qSGlRect box = qCGl2dRenderModule::ComputeScissorBox(c.m_uHeight, c.m_oRect);
        EXPECT_EQ(box.m_iX, c.m_oBox.m_iX);
        EXPECT_EQ(box.m_iY, c.m_oBox.m_iY);
        EXPECT_EQ(box.m_iWidth, c.m_oBox.m_iWidth);
        EXPECT_EQ(box.m_iHeight, c.m_oBox.m_iHeight);
    }
    EXPECT_EQ(std::string(GetGl2dRenderModule().GetName()), "GL 2D graphics engine");
}

// Material quads: pixels of the target (y downwards), through the 2D transform, become clip space.
TEST(Gl2dModuleMaterialQuad, PixelCornersBecomeClipSpaceThroughTheTransform)
{
    struct
    {
        qCVec2 p0, p1;
        qS2dTransform transform;
        qCVec2 c0, c1;
    } cases[] = {
        {{0.0f, 0.0f}, {320.0f, 180.0f}, {}, {-1.0f, 1.0f}, {1.0f, -1.0f}},
        {{80.0f, 45.0f}, {160.0f, 90.0f}, {}, {-0.5f, 0.5f}, {0.0f, 0.0f}},
        // Scaled by 2 about the origin, then moved 40 pixels right.
        {{0.0f, 0.0f}, {80.0f, 45.0f}, {{2.0f, 0.0f, 0.0f, 2.0f, 40.0f, 0.0f}}, {-0.75f, 1.0f}, {0.25f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        qS2dSimpleQuad quad;
        quad.m_vPosition0 = c.p0;
        quad.m_vPosition1 = c.p1;
        quad.m_avTexCoords[2] = qCVec2(0.5f, 0.25f);
        // After the transform, x becomes 2 * x / 320 - 1 and y becomes 1 - 2 * y / 180. In the
        // third case x = 80 gives 80 * 2 + 40 = 200, hence 0.25, and y = 45 gives 90, hence 0.
        const qS2dSimpleQuad out = qCGl2dRenderModule::ToClipSpace(quad, c.transform, 320, 180);
        EXPECT_FLOAT_EQ(out.m_vPosition0.m_fX, c.c0.m_fX);
        EXPECT_FLOAT_EQ(out.m_vPosition0.m_fY, c.c0.m_fY);
        EXPECT_FLOAT_EQ(out.m_vPosition1.m_fX, c.c1.m_fX);
        EXPECT_FLOAT_EQ(out.m_vPosition1.m_fY, c.c1.m_fY);
        EXPECT_FLOAT_EQ(out.m_avTexCoords[2].m_fY, 0.25f) << "the texture corners stay";
    }
}

TEST_F(Gl2dModule, QuadCornersTakeTheirColoursAndTargetTexturesAreFlipped)
{
    qCGl2dRenderModule& module = GetGl2dRenderModule();
    EXPECT_EQ(module.GetTargetWidth(), i32(kWidth)) << "Begin2d tells the 2D module its target size";

    // Corner colours: 0 at (x0, y0), 1 at (x0, y1), 2 at (x1, y1), 3 at (x1, y0).
    qS2dQuad quad = Quad(0.0f, 0.0f, 16.0f, 16.0f, qCColor::White);
    quad.m_aColors[0] = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    quad.m_aColors[1] = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    quad.m_aColors[2] = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    quad.m_aColors[3] = qCColor(1.0f, 1.0f, 0.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_oState.EnableTexture2D(false);
    module.DrawQuads(qCTexturePtr(), &quad, 1, false);
    m_oState.EnableTexture2D(true);

    // A 1x2 texture: the first row red, the second green.
    u8 pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    qCTexture texture;
    texture.m_uWidth = 1;
    texture.m_uHeight = 2;
    texture.m_pPixels = pixels;
    texture.m_uPixelSize = sizeof(pixels);
    texture.m_bOwnsPixels = false;
    // Without mips and with nearest filtering, the two texels stretch into two flat bands of eight
    // rows, so these pixels can be compared exactly.
    texture.m_bNoMips = true;
    texture.m_eMinFilter = TextureFilter_Nearest;
    texture.m_eMagFilter = TextureFilter_Nearest;
    texture.m_eWrap = 1;
    ASSERT_TRUE(m_pModule->CreateTextureGpuObject(texture));
    // Declared after texture, so this reference goes before the stack object it points to.
    const qCTexturePtr held(&texture);
    qS2dQuad textured = Quad(16.0f, 0.0f, 24.0f, 16.0f, qCColor::White);
    module.DrawQuads(held, &textured, 1, true);
    // Changed after the GPU object was made: the flip follows m_eTargetKind at draw time, with the
    // same texels.
    texture.m_eTargetKind = 1;
    textured = Quad(24.0f, 0.0f, 32.0f, 16.0f, qCColor::White);
    module.DrawQuads(held, &textured, 1, true);
    EXPECT_TRUE(m_oState.m_bBlend);
    EXPECT_TRUE(m_oState.m_bTexture2d);

    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    EXPECT_TRUE(IsNear(Pixel(image, 0, 0), 255, 0, 0));
    EXPECT_TRUE(IsNear(Pixel(image, 0, 15), 0, 255, 0));
    EXPECT_TRUE(IsNear(Pixel(image, 15, 15), 0, 0, 255));
    EXPECT_TRUE(IsNear(Pixel(image, 15, 0), 255, 255, 0));
    EXPECT_TRUE(IsColour(Pixel(image, 20, 2), 255, 0, 0)) << "first row on top";
    EXPECT_TRUE(IsColour(Pixel(image, 20, 13), 0, 255, 0));
    EXPECT_TRUE(IsColour(Pixel(image, 28, 2), 0, 255, 0)) << "a target's texture is read upside down";
    EXPECT_TRUE(IsColour(Pixel(image, 28, 13), 255, 0, 0));

    m_pModule->DestroyTextureGpuObject(texture);
    texture.m_pPixels = nullptr;
    texture.m_uPixelSize = 0;
}

TEST_F(Gl2dModule, ClippingTransformLinesAndPolygons)
{
    qCGl2dRenderModule& module = GetGl2dRenderModule();
    glBindTexture(GL_TEXTURE_2D, 0);
    const qS2dClipRect clip = {4, 2, 8, 6};
    module.EnableClipping(qCUInt2(kWidth, kHeight), clip);
    EXPECT_TRUE(m_oState.m_bScissor);
    m_oState.EnableTexture2D(false);
    const qS2dQuad all = Quad(0.0f, 0.0f, f32(kWidth), f32(kHeight), qCColor::White);
    module.DrawQuads(qCTexturePtr(), &all, 1, false);
    // Scissoring has to end here, or the shapes drawn further right would be cut away.
    module.DisableClipping();
    EXPECT_FALSE(m_oState.m_bScissor);

    // Moved right by 20 and down by 2 through the 2D transform.
    qS2dTransform shift;
    shift.m_aValues[4] = 20.0f;
    shift.m_aValues[5] = 2.0f;
    module.SetMatrix(shift);
    const qS2dQuad moved = Quad(0.0f, 0.0f, 4.0f, 4.0f, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    module.DrawQuads(qCTexturePtr(), &moved, 1, false);
    // The matrix stays in force until replaced; without this reset the polygon at x = 26 would
    // move to 46, outside the 32-pixel target.
    module.SetMatrix(qS2dTransform());
    m_oState.EnableTexture2D(true);

    const qCVec2 square[4] = {{26.0f, 8.0f}, {30.0f, 8.0f}, {30.0f, 12.0f}, {26.0f, 12.0f}};
    module.DrawPolygon(square, 4, 1.0f, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    module.DrawLine(qCVec2(0.0f, 14.5f), qCVec2(20.0f, 14.5f), 1.0f, qCColor(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(m_oState.m_bTexture2d) << "texturing comes back on after untextured drawing";

    const qSGlTestImage image = ReadGlTestImage(kWidth, kHeight);
    // The scissor box reaches one pixel left of and below the rectangle.
    for (u32 y = 0; y < 12; ++y)
        for (u32 x = 0; x < 16; ++x)
        {
            // The clip rectangle becomes a box over columns 3 to 11 and, from the bottom, rows 16
            // - 2 - 6 - 1 = 7 to 13, which are rows 2 to 8 from the top. The loops stop short of
            // the other shapes.
            const bool inside = x >= 3 && x < 12 && y >= 2 && y < 9;
            EXPECT_EQ(IsColour(Pixel(image, x, y), 255, 255, 255), inside) << x << "," << y;
        }
    EXPECT_TRUE(IsColour(Pixel(image, 21, 3), 255, 0, 0));
    EXPECT_TRUE(IsColour(Pixel(image, 1, 1), 0, 0, 0)) << "the transform moved the quad away";
    EXPECT_TRUE(IsColour(Pixel(image, 28, 10), 0, 255, 0));
    EXPECT_TRUE(IsColour(Pixel(image, 10, 14), 0, 0, 255));
}

TEST_F(Gl2dModule, ClippingWithoutATargetSizeClipsWhatBegin2dDrawsTo)
{
    qCGl2dRenderModule& module = GetGl2dRenderModule();
    const qS2dClipRect clip = {4, 2, 8, 6};
    GLint sized[4] = {};
    GLint unsized[4] = {};
    module.EnableClipping(qCUInt2(kWidth, kHeight), clip);
    glGetIntegerv(GL_SCISSOR_BOX, sized);
    module.DisableClipping();
    // A zero size stands for the size given to Begin2d, 32x16 in this fixture, so the box must
    // match the one for the explicit size.
    module.EnableClipping(qCUInt2(), clip);
    glGetIntegerv(GL_SCISSOR_BOX, unsized);
    module.DisableClipping();
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(unsized[i], sized[i]) << "scissor value " << i;
    // Comparing the two boxes would also pass if both were wrong in the same way, so one is pinned
    // to its value, 7.
    EXPECT_EQ(unsized[1], i32(kHeight) - 2 - 6 - 1);
}

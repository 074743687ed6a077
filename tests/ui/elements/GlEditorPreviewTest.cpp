// Editor previews drawn by the OpenGL immediate renderer into a 320 x 180 target, seen by a camera
// on the z axis: a gauge's bands land in their colours along the fill direction, y up (the top of
// the element on top), a picture upright, and a scroll panel's strip is outlined in green.
#include "render/RenderTarget.h"
#include "render/ViewUtils.h"
#include "render/gl/GlImRenderer.h"
#include "render/gl/GlSampleTestSupport.h"
#include "resources/Library.h"
#include "render/Texture.h"
#include "ui/elements/PictureDesc.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/entity_ui/Gauge.h"

#include <epoxy/gl.h>

#include <memory>

namespace
{
constexpr u32 kPreviewGlWidth = 320;
constexpr u32 kPreviewGlHeight = 180;

class GlEditorPreview : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_pTarget = CreateDynamicRenderTarget();
        ASSERT_TRUE(m_pTarget);
        m_pTarget->m_uWidth = kPreviewGlWidth;
        m_pTarget->m_uHeight = kPreviewGlHeight;
        ASSERT_TRUE(m_pTarget->CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pTarget->CreateDepthTexture(TextureFormat_Depth16));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(*m_pTarget));
        m_pModule->SetRenderTarget(m_pTarget.Get());
        glViewport(0, 0, kPreviewGlWidth, kPreviewGlHeight);

        const qCVec3 eye(0, 0, 10);
        qCMatrix4 view, projection, viewProjection;
        SetLookAt(view, eye, qCVec3(0, 0, 0), qCVec3(0, 1, 0));
        projection.SetPerspective(1.0f, f32(kPreviewGlWidth) / f32(kPreviewGlHeight), 0.5f, 100.0f);
        m_pModule->SetProjectionMatrix(projection);
        m_pModule->SetViewMatrix(view);
        viewProjection.SetProduct(projection, view);
        m_oView.Set(viewProjection, f32(kPreviewGlWidth), f32(kPreviewGlHeight));

        m_pRenderer.reset(static_cast<qCGlImRenderer*>(m_pModule->CreateImRenderer()));
        ASSERT_TRUE(m_pRenderer);
        m_pRenderer->m_v3CameraPosition = eye;
        m_pRenderer->m_v3CameraUp = qCVec3(0, 1, 0);
        m_pRenderer->m_v3CameraBack = qCVec3(0, 0, 1);
        m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    }
    void ReleaseHeld() override
    {
        m_pRenderer.reset();
        if (!m_pModule)
            return;
        m_pModule->SetRenderTarget(nullptr);
        if (m_pTarget)
        {
            m_pModule->DestroyRenderTargetGpuObject(*m_pTarget);
            if (m_pTarget->m_aColorTextures[0])
                m_pModule->DestroyTextureGpuObject(*m_pTarget->m_aColorTextures[0]);
            if (m_pTarget->m_pDepthTexture)
                m_pModule->DestroyTextureGpuObject(*m_pTarget->m_pDepthTexture);
        }
        m_pTarget.Release();
    }

    // The colour at a world point of the view (channels above 200 or below 50).
    bool ColourAt(const qSGlTestImage& image, f32 wx, f32 wy, const u8 (&rgb)[3]) const
    {
        const qCVec3 s = ProjectToScreen(m_oView, qCVec3(wx, wy, 0.0f));
        if (!(s.m_fX >= 0.0f && s.m_fX < f32(kPreviewGlWidth) && s.m_fY >= 0.0f && s.m_fY < f32(kPreviewGlHeight)))
            return false;
        const u8* p = image.At(u32(s.m_fX), kPreviewGlHeight - 1 - u32(s.m_fY));
        for (u32 c = 0; c < 3; ++c)
            if (rgb[c] ? p[c] <= 200 : p[c] >= 50)
                return false;
        return true;
    }
    // Whether a pixel within d of the world point has the colour.
    bool ColourNear(const qSGlTestImage& image, f32 wx, f32 wy, f32 d, const u8 (&rgb)[3]) const
    {
        for (f32 dy = -d; dy <= d; dy += d * 0.25f)
            for (f32 dx = -d; dx <= d; dx += d * 0.25f)
                if (ColourAt(image, wx + dx, wy + dy, rgb))
                    return true;
        return false;
    }

    qCRenderTargetPtr m_pTarget;
    qSViewportProjection m_oView;
    std::unique_ptr<qCGlImRenderer> m_pRenderer;
};

const u8 kPreviewRed[3] = {255, 0, 0};
const u8 kPreviewGreen[3] = {0, 255, 0};
const u8 kPreviewBlue[3] = {0, 0, 255};
const u8 kPreviewBlack[3] = {0, 0, 0};
} // namespace

// A 200 x 100 gauge under a parent at (-100, -50): x -2..2 and y 1..-1 in the view.
TEST_F(GlEditorPreview, GaugeBandsLandInTheirColoursAlongTheDirection)
{
    const qSUIRect root = {0, 0, 1280, 720};
    const qSUIRect parent = {-100, -50, 200, 100};
    qCUIGaugeDesc gauge;
    gauge.m_acColors[qCUIGauge::Primary] = {1.0f, 0.0f, 0.0f, 1.0f};
    gauge.m_acColors[qCUIGauge::Secondary] = {0.0f, 1.0f, 0.0f, 1.0f};
    gauge.m_acColors[qCUIGauge::Back] = {0.0f, 0.0f, 1.0f, 1.0f};
    gauge.DrawEditorPreview(root, parent, nullptr, *m_pRenderer);
    m_pRenderer->FlushBatches();
    qSGlTestImage image = ReadGlTestImage(kPreviewGlWidth, kPreviewGlHeight);
    EXPECT_TRUE(ColourAt(image, -1.0f, 0.0f, kPreviewRed)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 0.5f, 0.0f, kPreviewGreen)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 1.5f, 0.0f, kPreviewBlue)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 2.5f, 0.0f, kPreviewBlack)) << "nothing beyond the element " << SaveGlTestImage(image);

    // Filling from the top: the primary band is the upper half of the view.
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    gauge.m_iDirection = UIGauge_UpToDown;
    gauge.DrawEditorPreview(root, parent, nullptr, *m_pRenderer);
    m_pRenderer->FlushBatches();
    image = ReadGlTestImage(kPreviewGlWidth, kPreviewGlHeight);
    EXPECT_TRUE(ColourAt(image, 0.0f, 0.5f, kPreviewRed)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 0.0f, -0.25f, kPreviewGreen)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 0.0f, -0.75f, kPreviewBlue)) << SaveGlTestImage(image);
}

// The vertical bar's strip: the right 20 pixels of a 200 x 100 panel, outlined, its inside empty.
TEST_F(GlEditorPreview, ScrollPanelStripIsOutlinedInGreen)
{
    const qSUIRect root = {0, 0, 1280, 720};
    qCUIScrollPanelDesc panel;
    panel.m_oStyle.m_uOrientation = 1;
    panel.m_oStyle.m_oBarThickness.m_fX = 0.2f; // of the panel's height
    panel.DrawEditorPreview(root, {-100, -50, 200, 100}, nullptr, *m_pRenderer);
    m_pRenderer->FlushBatches();
    const qSGlTestImage image = ReadGlTestImage(kPreviewGlWidth, kPreviewGlHeight);
    // Strip x 1.6..2, y 1..-1.
    EXPECT_TRUE(ColourNear(image, 1.6f, 0.0f, 0.1f, kPreviewGreen)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourNear(image, 2.0f, 0.0f, 0.1f, kPreviewGreen)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourNear(image, 1.8f, 1.0f, 0.1f, kPreviewGreen)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 1.8f, 0.0f, kPreviewBlack)) << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 0.0f, 0.0f, kPreviewBlack)) << "the panel itself is not drawn " << SaveGlTestImage(image);
}

// A picture whose first two texel rows are red and last two blue shows red at the top of the
// preview, as the game's window shows it.
TEST_F(GlEditorPreview, PicturesStayUpright)
{
    qCTexturePtr texture = GetTextureLibrary().CreateDynamic();
    ASSERT_TRUE(texture);
    texture->Lock();
    texture->DisableMips();
    texture->SetFormat(TextureFormat_RGBA8);
    texture->SetSize(qCUInt2(1, 4));
    u8* out = texture->GetPixelsForWrite(16, 4);
    ASSERT_NE(out, nullptr);
    const u8 pixels[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::copy(pixels, pixels + 16, out);
    texture->Unlock();
    ASSERT_TRUE(m_pModule->CreateTextureGpuObject(*texture));
    qC2dPictureDesc picture;
    picture.m_oTexture.GetPointer() = texture;
    picture.DrawEditorPreview({0, 0, 1280, 720}, {-100, -50, 200, 100}, nullptr, *m_pRenderer);
    m_pRenderer->FlushBatches();
    const qSGlTestImage image = ReadGlTestImage(kPreviewGlWidth, kPreviewGlHeight);
    EXPECT_TRUE(ColourAt(image, 0.0f, 0.8f, kPreviewRed)) << "top " << SaveGlTestImage(image);
    EXPECT_TRUE(ColourAt(image, 0.0f, -0.8f, kPreviewBlue)) << "bottom " << SaveGlTestImage(image);
    picture.m_oTexture.GetPointer().Release();
    m_pModule->DestroyTextureGpuObject(*texture);
}

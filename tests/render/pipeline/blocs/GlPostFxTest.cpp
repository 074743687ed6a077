// The post effects on the GL module at 320 x 180, each on and off over one small scene (a ground,
// a cube near the camera and one far away, drawn into a colour and depth target): a few pixels of
// the real output are compared.
#include "render/Camera.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Every full-size target, projection and pixel position uses this grid, and several tests hold
// literals fitted to it: the bloom block around (160, 90) and the depth blocks of the blur test,
// which tile exactly 320 x 180. A change of size means reworking those numbers.
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;

struct qSPixel
{
    f32 m_afRgb[3];
    // A plain mean without weights, so a grey pixel's luma equals its channel value, and a pure
    // red of 0.3 counts as 0.1.
    f32 Luma() const { return (m_afRgb[0] + m_afRgb[1] + m_afRgb[2]) / 3.0f; }
};

// Fixture for all the tests: it holds a view, a pipeline whose first layer is the hand-drawn
// scene, and a camera. A test draws the scene, adds effect layers to the pipeline, runs them and
// compares pixels of the images read back.
class GlPostFxTest : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        // Leaving SetUp early does not stop the test body from running, so each test repeats this
        // check before it touches m_pScene, which is still null in that case.
        if (!IsReady())
            return;
        m_pModule->CreateDefaultResources();
        m_oView.Init(NewTarget(TextureFormat_RGBA8, false));
        // With the eye at z = 6, the near cube's front face (z = 0.5) is about 5.7 units away and
        // the far cube's (z = -29.5) about 35.6. The fog and focus ranges in the tests are chosen
        // around these two distances.
        m_oCamera.SetEye(qCVec3(0.0f, 2.0f, 6.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.m_fFar = 100.0f;
        // The scene: its colour and depth, as a view layer would leave them.
        m_pScene = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
        m_pScene->SetName("Forward"_qs);
        m_pScene->m_oTarget = NewTarget(TextureFormat_RGBA8, true);
    }
    // The pipeline and the view let go of their layers and targets while the module is still
    // there, and the module's default resources go last. The module may be null here, as nothing
    // ensures that the base set-up succeeded.
    void ReleaseHeld() override
    {
        m_oPipeline.Clear();
        m_oView.Release();
        if (m_pModule)
        {
            m_pModule->SetRenderTarget(nullptr);
            m_pModule->ReleaseDefaultResources();
        }
    }

    // Makes a full-size target and its GPU object at once, so a caller can bind and clear it
    // straight away. The depth is made as a texture because the effects sample it as an input.
    qCRenderTargetPtr NewTarget(u32 format, bool depth)
    {
        qCRenderTargetPtr target = CreateDynamicRenderTarget();
        target->Lock();
        target->m_uWidth = kWidth;
        target->m_uHeight = kHeight;
        target->m_bUsesFramebuffer = true;
        target->CreateColorTexture(format, 0);
        if (depth)
            target->CreateDepthTexture(TextureFormat_Depth);
        target->Unlock();
        EnsureGpu(*target);
        return target;
    }
    // Creates the framebuffer only while the id is still 0, so repeated calls cost nothing and Run
    // can make one before every pass. A failure is recorded but does not end the test.
    void EnsureGpu(qCRenderTarget& target)
    {
        if (target.m_uFramebufferId == 0)
        {
            EXPECT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        }
    }

    // Ground in two checker colours (far squares small on screen), a grey cube at the origin and
    // a second one 30 units away.
    void DrawScene()
    {
        qCRenderTarget& target = *m_pScene->m_oTarget;
        m_pModule->SetRenderTarget(&target);
        qSRenderState state;
        // The state goes in before the clear: GL's clear obeys the depth mask, so with depth
        // writes off the old depth would stay.
        state.m_iDepthTest = 2;
        state.m_bDepthWrite = true;
        m_pModule->ApplyRenderState(state);
        m_pModule->Clear(qCColor(0.3f, 0.4f, 0.6f, 1.0f), true, true);
        qCMatrix4 projection, view;
        m_oCamera.GetProjMatrix(qCUInt2(kWidth, kHeight), projection);
        m_oCamera.GetViewMatrix(view);
        // The scene is drawn with immediate mode and the fixed-function matrices, so no shader
        // program may be bound while it is drawn.
        m_pModule->UnbindShaderProgram();
        m_pModule->SetProjectionMatrix(projection);
        m_pModule->SetViewMatrix(view);
        // Without culling the winding of the quads below does not matter, and without texturing
        // the vertex colour alone decides the pixel.
        glDisable(GL_CULL_FACE);
        glDisable(GL_TEXTURE_2D);
        glBegin(GL_QUADS);
        for (i32 z = -60; z < 10; ++z)
            for (i32 x = -20; x < 20; ++x)
            {
                // The lowest bit of x + z alternates between neighbours, for negative coordinates
                // too: square (0, 0) is dark at 0.1, square (-4, -15) has the sum -19 and is light
                // at 0.9. Four squares meet at each whole-number point, which the depth of field
                // test relies on for contrast.
                const f32 v = ((x + z) & 1) ? 0.9f : 0.1f;
                glColor4f(v, v, v, 1.0f);
                glVertex3f(f32(x), 0.0f, f32(z));
                glVertex3f(f32(x), 0.0f, f32(z + 1));
                glVertex3f(f32(x + 1), 0.0f, f32(z + 1));
                glVertex3f(f32(x + 1), 0.0f, f32(z));
            }
        glEnd();
        Cube(qCVec3(0.0f, 0.0f, 0.0f), 0.6f);
        Cube(qCVec3(2.0f, 0.0f, -30.0f), 0.6f);
        // The target is unbound before effects sample its textures, and the default state is put
        // back so that the depth settings used here do not leak into the passes that follow.
        m_pModule->SetRenderTarget(nullptr);
        state = qSRenderState();
        m_pModule->ApplyRenderState(state);
    }
    // The base is the middle of the bottom face, so a cube at y = 0 stands on the ground and
    // reaches up to y = 1.
    static void Cube(const qCVec3& base, f32 grey)
    {
        const f32 x0 = base.m_fX - 0.5f, x1 = base.m_fX + 0.5f, y0 = base.m_fY, y1 = base.m_fY + 1.0f;
        const f32 z0 = base.m_fZ - 0.5f, z1 = base.m_fZ + 0.5f;
        const f32 faces[6][4][3] = {
            {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
            {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
            {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
        };
        glBegin(GL_QUADS);
        for (u32 f = 0; f < 6; ++f)
        {
            // Each face is a tenth of the grey darker than the one before, so edges between faces
            // stay visible. For a grey of 0.6 the front face (z1) has 0.6, the back 0.54, the top
            // 0.48 and the bottom, the last one, 0.3.
            const f32 shade = grey * (1.0f - 0.1f * f32(f));
            glColor4f(shade, shade, shade, 1.0f);
            for (const auto& v : faces[f])
                glVertex3f(v[0], v[1], v[2]);
        }
        glEnd();
    }

    // Each layer in the order given, as the pipeline would run them.
    void Run(std::initializer_list<qIRenderLayer*> layers)
    {
        for (qIRenderLayer* layer : layers)
        {
            // Layers set up by the blocs may have a target without a framebuffer yet, so it is
            // made here before the first render. A layer without a target is still rendered.
            if (layer->m_oTarget)
                EnsureGpu(*layer->m_oTarget);
            layer->Render(m_oPipeline, m_oView);
        }
        m_pModule->SetRenderTarget(nullptr);
    }
    // Runs the effect layers in the order they were added to the pipeline. The scene layer is left
    // out because its picture is put there by hand, by DrawScene or by clears.
    void RunAfterScene()
    {
        for (qIRenderLayer* layer : m_oPipeline.GetLayers())
            if (layer != m_pScene)
                Run({layer});
    }

    // Reads the layer's output at the target's own size, which may be smaller than the test grid;
    // At converts the positions. The buffer takes four bytes a pixel, also for the layers that
    // render to a float format.
    qSGlTestImage Read(const qIRenderLayer& layer)
    {
        qSGlTestImage image;
        const qCRenderTarget& target = *layer.m_oTarget;
        image.m_uWidth = target.m_uWidth;
        image.m_uHeight = target.m_uHeight;
        image.m_vPixels.resize(size_t(image.m_uWidth) * image.m_uHeight * 4);
        m_pModule->ReadRenderTargetPixels(const_cast<qCRenderTarget*>(&target), image.m_vPixels.data());
        m_pModule->SetRenderTarget(nullptr);
        return image;
    }
    // A kWidth x kHeight target's colour as GL stores it, rows from the bottom.
    std::vector<u8> ReadRows(qCRenderTarget& target)
    {
        // Four bytes a pixel need no row padding under GL's default packing, so the bytes line up
        // index for index with what glDrawPixels takes. The blur test compares the two arrays
        // directly.
        std::vector<u8> rgba(size_t(kWidth) * kHeight * 4);
        m_pModule->SetRenderTarget(&target);
        glReadPixels(0, 0, GLsizei(kWidth), GLsizei(kHeight), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        m_pModule->SetRenderTarget(nullptr);
        return rgba;
    }
    // The pixel at (x, y) of a kWidth x kHeight grid (y from the bottom), in 0..1.
    static qSPixel At(const qSGlTestImage& image, u32 x, u32 y)
    {
        // Scales a grid position to the image's own size: in a 160 x 90 image, (168, 90) reads
        // texel (84, 45). The position must lie inside the grid, as nothing clamps it.
        const u32 px = x * image.m_uWidth / kWidth, py = y * image.m_uHeight / kHeight;
        const u8* p = image.At(px, py);
        return {{f32(p[0]) / 255.0f, f32(p[1]) / 255.0f, f32(p[2]) / 255.0f}};
    }
    // The spread of luma over the 7 x 3 pixels around (x, y).
    static f32 LocalContrast(const qSGlTestImage& image, u32 x, u32 y)
    {
        // The start values are the opposite ends of the range, so the first pixel replaces both.
        // The centre must be at least three pixels from the sides and one from the top and bottom,
        // or the unsigned cast wraps to a huge position.
        f32 low = 1.0f, high = 0.0f;
        for (i32 dy = -1; dy <= 1; ++dy)
            for (i32 dx = -3; dx <= 3; ++dx)
            {
                const f32 luma = At(image, u32(i32(x) + dx), u32(i32(y) + dy)).Luma();
                low = std::min(low, luma);
                high = std::max(high, luma);
            }
        return high - low;
    }
    // The darkest luma over the 5 x 5 pixels around (x, y).
    static f32 Darkest(const qSGlTestImage& image, u32 x, u32 y)
    {
        // One dark pixel is enough to pull this down, so a check that the result is above a limit
        // holds for all 25 pixels. The centre needs two pixels of room on each side.
        f32 low = 1.0f;
        for (i32 dy = -2; dy <= 2; ++dy)
            for (i32 dx = -2; dx <= 2; ++dx)
                low = std::min(low, At(image, u32(i32(x) + dx), u32(i32(y) + dy)).Luma());
        return low;
    }
    // The pixel of a world point in the images read back (rows from the bottom of the target: the
    // engine's projection puts the top of the view there).
    qCUInt2 Project(const qCVec3& p) const
    {
        qCMatrix4 viewProj;
        m_oCamera.GetViewProjMatrix(qCUInt2(kWidth, kHeight), viewProj);
        // The point is multiplied as a row vector, with the translation in the matrix's fourth
        // row. Depth is left out since only the screen position is wanted.
        const f32 x = p.m_fX * viewProj.m_af[0][0] + p.m_fY * viewProj.m_af[1][0] + p.m_fZ * viewProj.m_af[2][0] + viewProj.m_af[3][0];
        const f32 y = p.m_fX * viewProj.m_af[0][1] + p.m_fY * viewProj.m_af[1][1] + p.m_fZ * viewProj.m_af[2][1] + viewProj.m_af[3][1];
        const f32 w = p.m_fX * viewProj.m_af[0][3] + p.m_fY * viewProj.m_af[1][3] + p.m_fZ * viewProj.m_af[2][3] + viewProj.m_af[3][3];
        // Maps -1..1 to pixels with y turned over: the middle of the view gives (160, 90) and the
        // top edge gives row 0. The point must lie in front of the camera and inside the view,
        // because a negative result cannot be converted to an unsigned value.
        return qCUInt2(u32((x / w * 0.5f + 0.5f) * kWidth), u32((0.5f - y / w * 0.5f) * kHeight));
    }

    qCRenderView m_oView;
    qCRenderPipeline m_oPipeline;
    qCCamera m_oCamera;
    // A plain pointer to the pipeline's first layer. Its target's colour and depth textures are
    // the inputs for the effects.
    qCPostFxRenderLayer* m_pScene = nullptr;
};
} // namespace

TEST_F(GlPostFxTest, DirectCopyDrawsItsInput)
{
    if (!IsReady())
        return;
    DrawScene();
    auto* copy = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    SetupScaledPostFx(*copy, m_oView, 1.0f, MakeShaderRef("DirectCopy.px.ot"));
    copy->m_vpInputs.Append(m_pScene);
    Run({copy});
    const qSGlTestImage scene = Read(*m_pScene);
    const qSGlTestImage image = Read(*copy);
    const qCUInt2 cube = Project(qCVec3(0.0f, 0.5f, 0.5f));
    // The points sit on the cube and near both ends of the rows, so a copy turned upside down
    // would not match the scene.
    for (const qCUInt2& p : {cube, qCUInt2(5, 175), qCUInt2(160, 10)})
        EXPECT_NEAR(At(image, p.m_uX, p.m_uY).Luma(), At(scene, p.m_uX, p.m_uY).Luma(), 0.01f)
            << p.m_uX << "," << p.m_uY << " " << SaveGlTestImage(image);
}

TEST_F(GlPostFxTest, BloomBrightensPixelsNextToABrightPixel)
{
    if (!IsReady())
        return;
    // A dark target with one bright block.
    m_pModule->SetRenderTarget(m_pScene->m_oTarget.Get());
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, true);
    glEnable(GL_SCISSOR_TEST);
    // Clears obey the scissor box, so the second clear whitens only columns 158 to 161 of rows 88
    // to 91, around (160, 90). The scissor test must be off again before the effect passes, or
    // they would be cut to this box.
    glScissor(158, 88, 4, 4);
    m_pModule->Clear(qCColor(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    glDisable(GL_SCISSOR_TEST);
    m_pModule->SetRenderTarget(nullptr);

    qCBloomRenderBloc bloom;
    bloom.m_fScale = 0.5f;
    // The chain's layers are appended to the pipeline, which is why RunAfterScene can run them
    // without the test knowing each one. Parameters are set up before the settings are applied to
    // them.
    qCPostFxRenderLayer* output = bloom.BuildChain(
        m_oPipeline, m_pScene, MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot"), m_oView,
        TextureFormat_RGBA16F, false);
    ASSERT_NE(output, nullptr);
    bloom.InitParams();
    qCBloomRenderBlocSettings settings;
    // Halfway between the block's white and the black around it, so only the block counts as
    // bright.
    settings.m_fThreshold = 0.5f;
    settings.m_uTapCount = 9;
    bloom.ApplySettings(&settings);
    bloom.UpdateScreenSizeInfo();
    RunAfterScene();
    const qSGlTestImage on = Read(*output);
    // Column 168 is seven pixels past the block's last column, so light found there must have been
    // spread by the chain.
    const f32 near = At(on, 160 + 8, 90).Luma();
    // For a grey pixel this asks for at least two 8-bit steps: 1/255 is 0.0039 and fails, 2/255 is
    // 0.0078 and passes.
    EXPECT_GT(near, 0.006f) << SaveGlTestImage(on);
    EXPECT_GT(At(on, 160, 90).Luma(), near) << SaveGlTestImage(on);
    EXPECT_LT(At(on, 20, 20).Luma(), 0.01f) << SaveGlTestImage(on);

    // Switched off, the chain only clears: nothing is added.
    settings.SetActive(false);
    bloom.ApplySettings(&settings);
    RunAfterScene();
    const qSGlTestImage off = Read(*output);
    // The value measured before is above 0.006, so this limit stays above zero and a cleared black
    // output passes.
    EXPECT_LT(At(off, 160 + 8, 90).Luma(), near - 0.005f) << SaveGlTestImage(off);
}

TEST_F(GlPostFxTest, SsaoDarkensTheCornerWhereTheCubeMeetsTheGround)
{
    if (!IsReady())
        return;
    DrawScene();
    qSSsaoBlocDesc desc(m_pScene->m_oTarget->m_pDepthTexture);
    desc.m_oAoShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot");
    desc.m_oBlurShader = MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN.px.ot");
    // Full resolution keeps the occlusion target on the same grid as the scene, so the thin dark
    // corner is not lost to scaling.
    desc.m_fScale = 1.0f;
    qCSsaoRenderBloc ssao;
    ssao.CreateLayers(m_oView, m_oPipeline, m_pScene, desc);
    ssao.CreateShaderParams();
    qCSsaoRenderBlocSettings settings;
    ssao.ApplySettings(&settings);
    ssao.UpdateView(m_oCamera);
    // Stale black in the occlusion target: the open sky must still come out white (open).
    m_pModule->SetRenderTarget(ssao.m_pAoLayer->m_oTarget.Get());
    m_pModule->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    m_pModule->SetRenderTarget(nullptr);
    // The raw occlusion has to run first because the output layer filters its result. Running both
    // by name also keeps other layers of the pipeline out of the test.
    Run({ssao.m_pAoLayer, ssao.GetOutputLayer()});
    const qSGlTestImage on = Read(*ssao.GetOutputLayer());
    // Seen from an eye at height 2, this point is above the horizon, so nothing was drawn there
    // and the depth is still the cleared one.
    const qCUInt2 sky = Project(qCVec3(0.0f, 5.0f, -10.0f));
    const qSGlTestImage raw = Read(*ssao.m_pAoLayer);
    // Above 0.99 means at least 253 of 255 for a grey pixel, for all 25 around the point, so even
    // one leftover texel of the black clear fails.
    EXPECT_GT(Darkest(raw, sky.m_uX, sky.m_uY), 0.99f) << SaveGlTestImage(raw);
    EXPECT_GT(Darkest(on, sky.m_uX, sky.m_uY), 0.99f) << SaveGlTestImage(on);
    // Just in front of the cube's foot, and open ground to its side.
    const qCUInt2 corner = Project(qCVec3(0.0f, 0.0f, 0.55f));
    const qCUInt2 open = Project(qCVec3(-3.0f, 0.0f, 2.0f));
    const f32 cornerAo = Darkest(on, corner.m_uX, corner.m_uY);
    const f32 openAo = Darkest(on, open.m_uX, open.m_uY);
    // The corner is judged against open ground rather than a fixed value, and the next check keeps
    // the open ground bright, so an effect that darkens everything evenly does not pass.
    EXPECT_LT(cornerAo, openAo - 0.1f) << SaveGlTestImage(on);
    EXPECT_GT(openAo, 0.8f) << SaveGlTestImage(on);

    // Off: the layers clear to white, nothing is darkened.
    settings.SetActive(false);
    ssao.ApplySettings(&settings);
    Run({ssao.m_pAoLayer, ssao.GetOutputLayer()});
    const qSGlTestImage off = Read(*ssao.GetOutputLayer());
    EXPECT_GT(Darkest(off, corner.m_uX, corner.m_uY), 0.99f) << SaveGlTestImage(off);
    ssao.ReleaseShaderParams();
}

// The game's full-size occlusion blur against the filter it stands for, worked out here: 4x4 taps
// on the texel corners around the pixel, each the mean of the four occlusion texels around it,
// counted where the tap's nearest depth texel lies within the radius of the pixel's distance.
// Depth blocks at distances 2, 2.3 and 6 and a sky band (the first two blur together); noise
// occlusion with wholly open patches, flat next to the edges the radius cuts, where a corner tap's
// nearest texel may be on either side.
TEST_F(GlPostFxTest, GameSsaoBlurMatchesItsFilter)
{
    if (!IsReady())
        return;
    constexpr f32 kNear = 0.5f, kFar = 100.0f, kRadius = 0.5f;
    // Turns a distance into the 0..1 depth a perspective projection stores. For a distance of 2:
    // (100.5 - 100 / 2) / 99.5 = 0.5075, which is stored as 0.7538.
    const auto stored = [&](f32 distance) {
        return ((kFar + kNear - 2.0f * kNear * kFar / distance) / (kFar - kNear)) * 0.5f + 0.5f;
    };
    // The inverse of the lambda above: 0.7538 gives 2 again. A stored depth of 1 gives 100, the
    // far plane, so the sky band lies far outside the radius of every block.
    const auto distance = [&](f32 depth) {
        const f32 z = depth * 2.0f - 1.0f;
        return 2.0f * kNear * kFar / (kFar + kNear - z * (kFar - kNear));
    };
    // Strips of twelve pixels around the depth edges at x = 200 and y = 120. Taps reach at most
    // two pixels, so near an edge they all read the same occlusion and the mean is 200 / 255
    // whichever taps are counted. The edge at x = 100 needs no strip, as its step of 0.3 is within
    // the radius.
    const auto nearEdge = [](u32 x, u32 y) { return (x >= 194 && x <= 205) || (y >= 114 && y <= 125); };
    const auto open = [](u32 x, u32 y) { return y >= 130 || (x >= 20 && x < 60 && y >= 20 && y < 60); };
    std::vector<u8> occlusion(size_t(kWidth) * kHeight * 4, 255);
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
            occlusion[(size_t(y) * kWidth + x) * 4] = nearEdge(x, y) ? 200
                                                      : open(x, y)     ? 255
                                                                       : u8(((x * 37u + y * 91u) * 2654435761u) >> 24);
    struct SBlock
    {
        GLint m_iX, m_iY;
        GLsizei m_iW, m_iH;
        f32 m_fDepth;
    };
    m_pModule->SetRenderTarget(m_pScene->m_oTarget.Get());
    m_pModule->UnbindShaderProgram();
    // Clearing depth has no effect while the depth mask is off, so it is turned on before the
    // blocks are laid down.
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (const SBlock& block : {SBlock{0, 0, 100, 120, stored(2.0f)}, SBlock{100, 0, 100, 120, stored(2.3f)},
                                SBlock{200, 0, 120, 120, stored(6.0f)}, SBlock{0, 120, 320, 60, 1.0f}})
    {
        glScissor(block.m_iX, block.m_iY, block.m_iW, block.m_iH);
        glClearDepth(block.m_fDepth);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glClearDepth(1.0);
    // With the depth test off, drawing the pixels neither fails against the depth blocks nor
    // overwrites them. The window position places the image at the target's corner without going
    // through the matrices.
    glDisable(GL_DEPTH_TEST);
    glWindowPos2i(0, 0);
    glDrawPixels(GLsizei(kWidth), GLsizei(kHeight), GL_RGBA, GL_UNSIGNED_BYTE, occlusion.data());
    std::vector<f32> depth(size_t(kWidth) * kHeight);
    // The expected values use the depth as the buffer really stored it, rounding included. This
    // read must come before ReadRows, which unbinds the target.
    glReadPixels(0, 0, GLsizei(kWidth), GLsizei(kHeight), GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    // Stops the test if the occlusion did not arrive byte for byte, since the expected values
    // below are computed from the array and not from the target.
    ASSERT_EQ(ReadRows(*m_pScene->m_oTarget), occlusion);

    auto* blur = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    SetupScaledPostFx(*blur, m_oView, 1.0f, MakeShaderRef("PostProcess\\Tk_SsaoBlurFx.px.ot"));
    blur->m_vpInputs.Append(m_pScene);
    blur->SetInputColorTexture(1, m_pScene->m_oTarget->m_pDepthTexture);
    // The near and far values must be the ones used to store the depths, or the shader would work
    // with other distances than the check.
    blur->m_oPixelParamSet.AddVec2Param(qCHashId("v2NearFar"_qs))->SetValue(qCVec2(kNear, kFar));
    blur->m_oPixelParamSet.AddFloatParam(qCHashId("fRadius"_qs))->SetValue(kRadius);
    Run({blur});
    qSGlTestImage image;
    image.m_uWidth = kWidth;
    image.m_uHeight = kHeight;
    image.m_vPixels = ReadRows(*blur->m_oTarget);

    // Taps beyond the border reuse the edge texel, so border pixels are compared too.
    const auto clampTo = [](i32 v, u32 size) { return u32(std::clamp(v, 0, i32(size) - 1)); };
    const auto occ = [&](u32 x, u32 y) { return f32(occlusion[(size_t(y) * kWidth + x) * 4]) / 255.0f; };
    u32 wrong = 0;
    f32 worst = 0.0f;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
        {
            const f32 centre = distance(depth[size_t(y) * kWidth + x]);
            f32 sum = 0.0f, total = 0.0f;
            // A tap at offset t sits on the corner between texels t and t + 1, so offsets -2 to 1
            // cover texels from two before the pixel to two after it, evenly on both sides.
            for (i32 ty = -2; ty < 2; ++ty)
                for (i32 tx = -2; tx < 2; ++tx)
                {
                    const u32 x0 = clampTo(i32(x) + tx, kWidth), x1 = clampTo(i32(x) + tx + 1, kWidth);
                    const u32 y0 = clampTo(i32(y) + ty, kHeight), y1 = clampTo(i32(y) + ty + 1, kHeight);
                    const f32 tap = (occ(x0, y0) + occ(x1, y0) + occ(x0, y1) + occ(x1, y1)) * 0.25f;
                    // A corner is equally near to four depth texels and this takes the one at (x1,
                    // y1). The flat strips at the edges keep that choice from changing the result.
                    if (std::fabs(distance(depth[size_t(y1) * kWidth + x1]) - centre) < kRadius)
                    {
                        sum += tap;
                        total += 1.0f;
                    }
                }
            // The tap at (-1, -1) has the pixel itself as its depth texel, with a difference of 0,
            // so at least one tap counts and the fallback of 1 is not reached.
            const f32 expected = total > 0.0f ? sum / total : 1.0f;
            const f32 error = std::fabs(f32(image.At(x, y)[0]) / 255.0f - expected);
            worst = std::max(worst, error);
            // Two 8-bit steps are allowed for rounding. The counter goes up for each pixel beyond
            // that, but only the first five are printed, so a broken filter does not flood the
            // log.
            if (error > 2.0f / 255.0f && wrong++ < 5)
                ADD_FAILURE() << x << "," << y << ": " << f32(image.At(x, y)[0]) / 255.0f << " for " << expected;
        }
    EXPECT_EQ(wrong, 0u) << "worst " << worst << " " << SaveGlTestImage(image);
}

TEST_F(GlPostFxTest, DepthFogMovesTheFarCubeTowardsTheFogColour)
{
    if (!IsReady())
        return;
    DrawScene();
    // Deferred inputs: white diffuse light, no specular, the scene as albedo, open occlusion.
    auto* lights = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    // This target starts with the scene's depth alone; its colour slot is filled with the white
    // texture further down, once that target exists.
    lights->CreateTargetFromTextures({}, m_pScene->m_oTarget->m_pDepthTexture);
    auto* white = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    white->m_oTarget = NewTarget(TextureFormat_RGBA8, false);
    auto* black = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    black->m_oTarget = NewTarget(TextureFormat_RGBA8, false);
    for (auto [layer, value] : {std::pair{white, 1.0f}, std::pair{black, 0.0f}})
    {
        m_pModule->SetRenderTarget(layer->m_oTarget.Get());
        m_pModule->Clear(qCColor(value, value, value, 1.0f), true, false);
    }
    m_pModule->SetRenderTarget(nullptr);
    lights->m_oTarget->m_aColorTextures[0] = white->GetOutputTexturePtr();

    auto* compositing = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    SetupScaledPostFx(*compositing, m_oView, 1.0f, MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing.px.ot"));
    compositing->m_bBindInputDepths = true;
    compositing->m_vpInputs.Append(lights);
    compositing->m_vpInputs.Append(white);
    compositing->SetInputColorTexture(0, white->GetOutputTexturePtr());
    compositing->SetInputColorTexture(1, black->GetOutputTexturePtr());
    // The scene's colour takes the place of the albedo, so with white light and no specular the
    // output without fog follows the drawn scene.
    compositing->SetInputColorTexture(2, m_pScene->GetOutputTexturePtr());
    compositing->SetInputColorTexture(4, white->GetOutputTexturePtr());
    qCShaderParamSet& set = compositing->m_oPixelParamSet;
    qCMatrix4 clipToWorld;
    // Built from the same camera and size as the drawn scene, so positions rebuilt from its depth
    // match the world the cubes stand in.
    m_oCamera.GetInvViewProjMatrix(qCUInt2(kWidth, kHeight), clipToWorld);
    set.AddMatrix4Param(qCHashId("l_InvViewProj"_qs))->SetValue(clipToWorld);
    set.AddVec2Param(qCHashId("l_CameraNearFar"_qs))->SetValue(qCVec2(m_oCamera.m_fNear, m_oCamera.m_fFar));
    set.AddFloatParam(qCHashId("l_SsaoMix"_qs))->SetValue(0.0f);
    set.AddVec4Param(qCHashId("s_SsaoColor"_qs))->SetValue(qCVec4(0.0f, 0.0f, 0.0f, 1.0f));
    qCDepthFogShaderParamHolder depthFog;
    qCHeightFogShaderParamHolder heightFog;
    // Both fogs are bound before the first run, but no settings are given until after it. That run
    // is the picture without fog that the second one is compared with.
    depthFog.BindParams(set);
    heightFog.BindParams(set);

    const qCUInt2 far = Project(qCVec3(2.0f, 0.5f, -29.5f));
    const qCUInt2 near = Project(qCVec3(0.0f, 0.5f, 0.5f));
    Run({compositing});
    const qSGlTestImage off = Read(*compositing);
    qCDepthFogSettings fog;
    fog.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    // The range starts behind the near cube, about 5.7 units away, and the far cube at about 35.6
    // lies well inside it.
    fog.m_fRangeStart = 10.0f;
    fog.m_fRangeEnd = 60.0f;
    depthFog.SetFromSettings(fog);
    Run({compositing});
    const qSGlTestImage on = Read(*compositing);
    const qSPixel farOff = At(off, far.m_uX, far.m_uY), farOn = At(on, far.m_uX, far.m_uY);
    // Red minus blue is compared instead of red alone: the cube is grey, so its difference is near
    // zero without fog and a mere change in brightness would not raise it.
    EXPECT_GT(farOn.m_afRgb[0] - farOn.m_afRgb[2], farOff.m_afRgb[0] - farOff.m_afRgb[2] + 0.15f)
        << SaveGlTestImage(on);
    // The near cube lies before the fog's start.
    EXPECT_NEAR(At(on, near.m_uX, near.m_uY).m_afRgb[0], At(off, near.m_uX, near.m_uY).m_afRgb[0], 0.01f);
    // The parameter set belongs to a layer that stays in the pipeline until ReleaseHeld, while the
    // two fog holders end with this test, so they are taken out of the set first.
    depthFog.UnbindParams(set);
    heightFog.UnbindParams(set);
}

TEST_F(GlPostFxTest, DepthOfFieldBlursFarTexelsAndKeepsTheCubeInFocus)
{
    if (!IsReady())
        return;
    DrawScene();
    qCDof2RenderBloc dof;
    dof.BuildLayers(m_oView, m_oPipeline, m_pScene, m_pScene->m_oTarget->m_pDepthTexture, TextureFormat_RGBA16F);
    dof.BindParams();
    qCDof2RenderBlocSettings settings;
    // The cube's edge at about 5.7 units is nearer than 8 and stays sharp; the ground point at
    // about 21.5 is past 14 and gets the full blur.
    settings.m_fFarSharpPlane = 8.0f;
    settings.m_fFarBlurryPlane = 14.0f;
    settings.m_fMaxBlurSize = 6.0f;
    dof.ApplySettings(&settings);
    dof.UpdateFromCamera(m_oCamera);
    RunAfterScene();
    const qSGlTestImage scene = Read(*m_pScene);
    const qSGlTestImage on = Read(*dof.GetOutputLayer());
    // Far ground squares (a few pixels each) and the in-focus cube's edge.
    const qCUInt2 far = Project(qCVec3(-4.0f, 0.0f, -15.0f));
    const qCUInt2 cube = Project(qCVec3(0.5f, 0.5f, 0.5f));
    // The far point is a corner where light and dark squares meet, so the scene has contrast there
    // to lose. With none in the scene, this check could not pass.
    EXPECT_LT(LocalContrast(on, far.m_uX, far.m_uY), LocalContrast(scene, far.m_uX, far.m_uY) * 0.6f)
        << SaveGlTestImage(on);
    // The point lies on the right edge of the cube's front face, where even a slight blur would
    // lower the contrast.
    EXPECT_NEAR(LocalContrast(on, cube.m_uX, cube.m_uY), LocalContrast(scene, cube.m_uX, cube.m_uY), 0.05f)
        << SaveGlTestImage(on);
    dof.UnbindParams();
}

// Every shader the blocs name builds into a program with the post-effect key.
TEST_F(GlPostFxTest, EveryPostEffectShaderBuilds)
{
    if (!IsReady())
        return;
    const char* const shaders[] = {
        "DirectCopy.px.ot", "HorizontalBlurFx.px.ot", "VerticalBlurFx.px.ot", "DownFilterFx.px.ot",
        "BrightPassFx.px.ot", "CombineFx.px.ot", "Directional_Gaussian_Blur.px.ot", "16bBloomDownSample.px.ot",
        "IbCombinePass16.px.ot", "IbFinalCombine16.px.ot", "IbFinalCombine16Alpha.px.ot", "DepthToCoC.px.ot",
        "DoFBlurPassHorizontal.px.ot", "DoFBlurPassVertical.px.ot", "DoFInfo.px.ot", "DoFMask.px.ot",
        "DoFOnePass.px.ot", "DoFCompo.px.ot", "DoFComposite.px.ot",
        "ZIDAZ\\PostProcess\\ZIDAZ_16bBloomBrightPass.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_SsaoFx_RawN.px.ot",
        "ZIDAZ\\PostProcess\\ZIDAZ_SsaoBlurFx_RawN.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot",
        "ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot",
        "ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot",
        "ZIDAZ\\PostProcess\\ZIDAZ_DeferredCompositing.px.ot", "ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing.px.ot",
    };
    for (const char* name : shaders)
    {
        // A layer of its own for each shader, without pipeline or target, is enough because only
        // the material and its program are asked for.
        qCPostFxRenderLayer layer;
        layer.SetShader(MakeShaderRef(name));
        ASSERT_TRUE(layer.m_oMaterial) << name;
        qCShader* shader = layer.m_oMaterial->UiGetShader();
        ASSERT_NE(shader, nullptr) << name;
        const qCShaderVariantPtr* slot = shader->GetVariant(layer.GetVariantKey(), nullptr);
        // The slot may be null or empty, so both are tested before the GPU object. A program that
        // fails to build is recorded and the loop goes on, whereas a missing material or shader
        // ends the test.
        EXPECT_TRUE(slot && *slot && (*slot)->GetGpuObject()) << name;
    }
}

// The neutral table and a table of the data load with their texels kept; a missing table leaves
// the working copy.
TEST_F(GlPostFxTest, ColourTablesComeFromTheResources)
{
    if (!IsReady())
        return;
    qCColorGradingSettings effective;
    ASSERT_TRUE(effective.m_oNeutralTable);
    ASSERT_TRUE(effective.m_oTable);
    const qCTexture& table = *effective.m_oTable;
    // The table is 16 slices of 16 x 16 side by side: blue picks the slice, red the column in it
    // and green the row.
    ASSERT_EQ(table.GetWidth(), 256u);
    ASSERT_EQ(table.GetHeight(), 16u);
    ASSERT_NE(table.m_pPixels, nullptr);
    // Column 16 x 3 + 5 of row 7: red 5, green 7, blue 3 (in steps of 17).
    const u8* texel = table.m_pPixels + (7 * 256 + 3 * 16 + 5) * 4;
    EXPECT_EQ(texel[0], 85);
    EXPECT_EQ(texel[1], 119);
    EXPECT_EQ(texel[2], 51);

    qCColorGradingSettings missing;
    missing.m_oTableRef.Set("Textures"_qs, "NoSuchTable.png"_qs);
    qCTexture* working = missing.m_oTable.Get();
    missing.LoadResources();
    EXPECT_EQ(missing.m_oTable.Get(), working);

    // A table of another pixel format is taken; blending ignores it.
    qCTexturePtr odd;
    qCResourceRef oddPath;
    oddPath.Set("Textures"_qs, "OddTable.png"_qs);
    const u32 flags = qCColorGradingSettings::kTableLoadFlags;
    // The same flags as a settings object uses, so that LoadResources below finds this very
    // texture under the path; the pointer comparison after it confirms that.
    GetTextureLibrary().GetResource(oddPath, &flags, odd);
    ASSERT_TRUE(odd);
    // The entry is marked by hand as present and of another format, so no real file of that kind
    // is needed.
    odd->m_bMissing = false;
    odd->m_eFormat = TextureFormat_RGBA16F;
    qCColorGradingSettings refused;
    refused.m_oTableRef = oddPath;
    refused.LoadResources();
    EXPECT_EQ(refused.m_oTable.Get(), odd.Get());
    {
        // Neutral, then halfway to a zone of 0, then halfway to that table: the second leaves it.
        qCColorGradingSettings target;
        qCColorGradingSettings black;
        black.m_oTable->Lock();
        std::memset(black.m_oTable->GetPixelsForWrite(u64(256) * 16 * 4, 4), 0, 256 * 16 * 4);
        black.m_oTable->Unlock();
        target.Lerp(black, 0.5f);
        // The last byte of the last texel in row 7. Halfway from 255 to 0 is 127.5, stored as 127,
        // and the blend with the odd table must leave it there.
        const u8 halfway = target.m_oTable->m_pPixels[(7 * 256 + 255) * 4 + 3];
        EXPECT_EQ(halfway, 127);
        target.Lerp(refused, 0.5f);
        EXPECT_EQ(target.m_oTable->m_pPixels[(7 * 256 + 255) * 4 + 3], halfway);
    }
    refused.UnloadResources();
    odd.Release();

    qCColorGradingSettings zone;
    zone.m_oTableRef.Set("Textures"_qs, "Checker.png"_qs);
    zone.LoadResources();
    ASSERT_TRUE(zone.m_oTable);
    EXPECT_NE(zone.m_oTable.Get(), zone.m_oNeutralTable.Get());
    ASSERT_NE(zone.m_oTable->m_pPixels, nullptr);
    // At full weight the blend must take over the zone's table, its size included, and not just
    // move towards it.
    effective.Lerp(zone, 1.0f);
    EXPECT_EQ(effective.m_oTable->GetWidth(), zone.m_oTable->GetWidth());
    EXPECT_EQ(effective.m_oTable->m_pPixels[0], zone.m_oTable->m_pPixels[0]);
    zone.UnloadResources();
    EXPECT_FALSE(zone.m_oTable);
}

// The final compositing: scene plus glow, gamma, then the colour table. The neutral table gives
// back the gamma-corrected scene; a table blended halfway to black halves it.
TEST_F(GlPostFxTest, FinalCompositingAppliesGlowGammaAndTheColourTable)
{
    if (!IsReady())
        return;
    DrawScene();
    auto* glow = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    glow->m_oTarget = NewTarget(TextureFormat_RGBA8, false);
    m_pModule->SetRenderTarget(glow->m_oTarget.Get());
    // The glow is pure red, so adding it must raise red and leave blue as it was. The green
    // channel can then serve for the gamma and table checks.
    m_pModule->Clear(qCColor(0.2f, 0.0f, 0.0f, 1.0f), true, false);
    m_pModule->SetRenderTarget(nullptr);

    auto* final = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    SetupScaledPostFx(*final, m_oView, 1.0f, MakeShaderRef("ZIDAZ\\PostProcess\\ZIDAZ_FinalCompositing.px.ot"));
    final->m_vpInputs.Append(m_pScene);
    final->m_vpInputs.Append(glow);
    qCColorGradingSettings grading;
    ASSERT_TRUE(grading.m_oTable);
    qCShaderParamSet& set = final->m_oPixelParamSet;
    qCTextureShaderParam* table = set.AddTextureParam(qCHashId("s_ColorGrading"_qs));
    // Set only once: the last run uses the table after Lerp without another SetValue, so it relies
    // on the blend showing through the texture given here.
    table->SetValue(grading.m_oTable);
    qCFloatShaderParam* gamma = set.AddFloatParam(qCHashId("s_GammaFactor"_qs));
    gamma->SetValue(qCGammaRenderSettings::kDefaultGammaFactor);
    qCFloatShaderParam* glowMix = set.AddFloatParam(qCHashId("s_GlowMix"_qs));
    glowMix->SetValue(0.0f);

    const qCUInt2 ground(40, 20);
    Run({final});
    const qSGlTestImage scene = Read(*m_pScene);
    const qSGlTestImage plain = Read(*final);
    // The exponent is about 1 / 2.2. A scene green of 0.4 should come out near 0.66, and the
    // neutral table should not change it beyond the tolerance.
    const f32 expected = std::pow(At(scene, ground.m_uX, ground.m_uY).m_afRgb[1], 0.4545f);
    EXPECT_NEAR(At(plain, ground.m_uX, ground.m_uY).m_afRgb[1], expected, 0.03f) << SaveGlTestImage(plain);

    glowMix->SetValue(1.0f);
    Run({final});
    const qSGlTestImage glowing = Read(*final);
    EXPECT_GT(At(glowing, ground.m_uX, ground.m_uY).m_afRgb[0], At(plain, ground.m_uX, ground.m_uY).m_afRgb[0] + 0.05f);
    EXPECT_NEAR(At(glowing, ground.m_uX, ground.m_uY).m_afRgb[2], At(plain, ground.m_uX, ground.m_uY).m_afRgb[2], 0.01f);

    glowMix->SetValue(0.0f);
    qCColorGradingSettings dark;
    // The neutral table is taken only for its size; the black texture made below replaces it
    // before the blend.
    dark.m_oTable = GetNeutralColorTable();
    ASSERT_TRUE(dark.m_oTable);
    std::vector<u8> black(size_t(dark.m_oTable->GetPixelCount()) * 4, 0);
    qCTexturePtr zero;
    GetTextureLibrary().GetResource(qCResourceRef::GetDynamicPath(), &qCColorGradingSettings::kWorkingTableFlags, zero);
    zero->Lock();
    zero->SetSize(qCUInt2(dark.m_oTable->GetWidth(), dark.m_oTable->GetHeight()));
    zero->CopyFrom(black.data(), qCUInt2(zero->GetWidth(), zero->GetHeight()), qCUInt2(0, 0));
    zero->Unlock();
    dark.m_oTable = zero;
    grading.Lerp(dark, 0.5f);
    Run({final});
    const qSGlTestImage graded = Read(*final);
    // The table works on the gamma-corrected value, so a green of 0.4 goes to 0.66 and then 0.33.
    // Halving before gamma would give about 0.48 and fail.
    EXPECT_NEAR(At(graded, ground.m_uX, ground.m_uY).m_afRgb[1], expected * 0.5f, 0.04f) << SaveGlTestImage(graded);
}

// Indirect light: the lit ground next to the cube reaches the cube's side, and the temporal filter
// keeps a steady result over frames with a still camera.
TEST_F(GlPostFxTest, SsgiGathersLightFromTheSceneAndSettles)
{
    if (!IsReady())
        return;
    DrawScene();
    auto* light = static_cast<qCPostFxRenderLayer*>(m_oPipeline.AddLayer(new qCPostFxRenderLayer));
    light->m_oTarget = NewTarget(TextureFormat_RGBA8, false);
    m_pModule->SetRenderTarget(light->m_oTarget.Get());
    m_pModule->Clear(qCColor(1.0f, 1.0f, 1.0f, 1.0f), true, false);
    m_pModule->SetRenderTarget(nullptr);
    qSSsgiBlocDesc desc;
    desc.SetStandardShaders();
    // Slot 0 takes the depth, slot 2 the white light, and slots 1 and 3 both take the scene's
    // colour.
    desc.m_apSceneTextures[0] = m_pScene->m_oTarget->m_pDepthTexture;
    desc.m_apSceneTextures[1] = m_pScene->GetOutputTexturePtr();
    desc.m_apSceneTextures[2] = light->GetOutputTexturePtr();
    desc.m_apSceneTextures[3] = m_pScene->GetOutputTexturePtr();
    desc.m_fResolutionScale = 1.0f;
    qCSsgiRenderBloc ssgi;
    ssgi.CreateLayers(m_oView, m_oPipeline, light, desc);
    ssgi.CreateShaderParams();
    qCSsgiRenderBlocSettings settings;
    settings.m_iRayCount = 8;
    settings.m_iTapsPerRay = 4;
    ssgi.ApplySettings(&settings);
    // A point on the cube's front face, 0.2 above the ground, where light from the ground squares
    // in front can reach it.
    const qCUInt2 side = Project(qCVec3(0.0f, 0.2f, 0.5f));
    f32 previous = -1.0f;
    for (u32 frame = 0; frame < 4; ++frame)
    {
        ssgi.UpdateView(m_oCamera);
        // The order matters: the rays come first, the temporal and history layers follow, and the
        // two blurs finish the image that is read below. Frames after the first can build on what
        // earlier ones left.
        Run({ssgi.m_pRayLayer, ssgi.m_pTemporalLayer, ssgi.m_pHistoryLayer, ssgi.m_pHBlurLayer, ssgi.m_pVBlurLayer});
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const qSGlTestImage image = Read(*ssgi.GetOutputLayer());
        const f32 value = At(image, side.m_uX, side.m_uY).Luma();
        EXPECT_GT(value, 0.0f) << frame << " " << SaveGlTestImage(image);
        // Only the last two frames are compared, since the first ones may still be building up.
        // The start value of -1 is replaced long before it could be used.
        if (frame == 3)
        {
            EXPECT_NEAR(value, previous, 0.1f) << SaveGlTestImage(image);
        }
        previous = value;
    }
    ssgi.ReleaseShaderParams();
}

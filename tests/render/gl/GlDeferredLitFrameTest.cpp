// The lit sample level through the whole deferred chain on the GL module: G-buffer, lights,
// compositing, forward, bloom, depth of field and final compositing into a 320 x 180 view.
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/LevelTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "game_objects/render/RenderSettingsGo.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/DefaultDeferredPBRRenderPipeline.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/layers/LightTypeMaterial.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kLitWidth = 320;
constexpr u32 kLitHeight = 180;

f32 Luminance(const u8* p)
{
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

class GlDeferredLitFrame : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        qCRenderTarget& target = *m_oView.m_pTarget;
        target.m_uWidth = kLitWidth;
        target.m_uHeight = kLitHeight;
        target.m_bUsesFramebuffer = true;
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        // The full-screen quad every post effect draws, and the default texture, as a started
        // module has them.
        m_pModule->CreateDefaultResources();
        // Made before the level so that the level's materials get their pass tables.
        m_pPipeline = std::make_unique<qCDefaultDeferredPBRRenderPipeline>();
        m_pPipeline->Setup(&m_oView);
        for (qIRenderLayer* layer : m_pPipeline->GetLayers())
            if (layer->m_oTarget && layer->m_oTarget.Get() != m_oView.m_pTarget.Get())
                m_pModule->CreateRenderTargetGpuObject(*layer->m_oTarget);
        m_pPipeline->CreateGlobalParams();

        m_pScene = std::make_unique<qCGameScene>();
        ASSERT_TRUE(m_pScene->InstallScenePartitions());
        AddEntitySceneContext(*m_pScene);
        qCLevelRecord* record = nullptr;
        ASSERT_TRUE(m_pScene->GetLevelSet().LoadLevel(
            qSResourcePath("Levels"_qs, "Game\\Sample_Lit.level.ot"_qs), &record, true));
        const bool noFlags[2] = {false, false};
        m_pScene->StartGame();
        m_pScene->Frame(qSTime{0.02f, 0.02f}, noFlags);
        m_pPipeline->SetScene(0, &m_pScene->GetSceneGraph());

        m_oCamera.SetEye(qCVec3(0.0f, 3.0f, -8.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.5f, 0.0f));
        m_oCamera.SetFov(70.0f);
        m_oCamera.SetNear(0.1f);
        m_oCamera.SetFar(500.0f);
    }
    void ReleaseHeld() override
    {
        if (m_pPipeline)
        {
            m_pPipeline->SetScene(0, nullptr);
            m_pModule->SetRenderTarget(nullptr);
            m_pPipeline.reset();
        }
        if (m_pScene)
        {
            m_pScene->StopGame();
            m_pScene->GetLevelSet().UnloadAll();
            m_pScene.reset();
        }
        m_pOutput.Release();
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    qSGlTestImage ReadView() const
    {
        qSGlTestImage view;
        view.m_uWidth = kLitWidth;
        view.m_uHeight = kLitHeight;
        view.m_vPixels.resize(kLitWidth * kLitHeight * 4);
        m_pModule->ReadRenderTargetPixels(m_oView.m_pTarget.Get(), view.m_vPixels.data());
        for (u32 i = 3; i < view.m_vPixels.size(); i += 4)
            view.m_vPixels[i] = 255;
        return view;
    }

    qSGlTestImage ReadLayer(const qIRenderLayer* layer) const
    {
        qSGlTestImage image;
        image.m_uWidth = kLitWidth;
        image.m_uHeight = kLitHeight;
        image.m_vPixels.resize(kLitWidth * kLitHeight * 4);
        m_pModule->ReadRenderTargetPixels(layer->m_oTarget.Get(), image.m_vPixels.data());
        for (u32 i = 3; i < image.m_vPixels.size(); i += 4)
            image.m_vPixels[i] = 255;
        return image;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCDefaultDeferredPBRRenderPipeline> m_pPipeline;
    std::unique_ptr<qCGameScene> m_pScene;
    qCTexturePtr m_pOutput;
};

} // namespace

// The HDR scene that captures read: the level's lights reach the G-buffer's geometry (lit pixels)
// while the sky behind it, which has no albedo, stays dark in the composited scene.
TEST_F(GlDeferredLitFrame, SampleLitGeometryReceivesTheLevelLights)
{
    ASSERT_TRUE(IsReady());
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(m_pOutput.Get(), m_pPipeline->GetCompositingLayer()->GetOutputTexture());
    EXPECT_GT(m_pPipeline->GetPov().GetSeenObjects().GetCount(), 0u);

    const qSGlTestImage lights = ReadLayer(m_pPipeline->GetLightsLayer());
    qSGlTestImage scene = ReadLayer(m_pPipeline->GetCompositingLayer());
    u32 lit = 0, litScene = 0, darkScene = 0;
    for (u32 y = 0; y < kLitHeight; ++y)
        for (u32 x = 0; x < kLitWidth; ++x)
        {
            lit += Luminance(lights.At(x, y)) > 2.0f;
            const bool sceneLit = Luminance(scene.At(x, y)) > 2.0f;
            litScene += sceneLit;
            darkScene += !sceneLit;
        }
    EXPECT_GT(lit, kLitWidth * kLitHeight / 100) << SaveGlTestImage(scene);
    EXPECT_GT(darkScene, kLitWidth * kLitHeight / 4) << SaveGlTestImage(scene);
    EXPECT_GT(litScene, kLitWidth * kLitHeight / 200) << SaveGlTestImage(scene);
}

// An omni light whose sphere the near plane cuts is drawn full screen with the depth test off, also
// with the camera just outside the sphere; with all of the sphere ahead it is drawn as the sphere,
// tested "less". Each lights the buffers.
TEST_F(GlDeferredLitFrame, AnOmniCutByTheNearPlaneIsDrawnFullScreen)
{
    ASSERT_TRUE(IsReady());
    qCDeferredPbrLightsRenderLayer* lights = m_pPipeline->GetLightsLayer();
    auto buffers = [&] {
        std::vector<u8> pixels;
        for (u32 slot = 0; slot < 2; ++slot)
        {
            const qCTexture* texture = lights->m_oTarget->m_aColorTextures[slot].Get();
            std::vector<u8> bytes(kLitWidth * kLitHeight * 16);
            EXPECT_TRUE(texture && m_pModule->ReadTexturePixels(*texture, bytes.data(), bytes.size()));
            pixels.insert(pixels.end(), bytes.begin(), bytes.end());
        }
        return pixels;
    };
    struct SCase
    {
        const char* m_pWhat;
        qCVec3 m_vEye;
        bool m_bVolume;
    };
    // The lamp: (2, 3, 2), radius 6.
    for (const SCase& c : {SCase{"inside the sphere", qCVec3(2.0f, 3.0f, -2.0f), false},
                           SCase{"just outside it", qCVec3(2.0f, 3.0f, -4.05f), false},
                           SCase{"all of it ahead", qCVec3(2.0f, 3.0f, -8.0f), true}})
    {
        m_oCamera.SetEye(c.m_vEye);
        m_oCamera.SetTarget(qCVec3(2.0f, 0.5f, 2.0f));
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        // The lamp among the level's omni lights: drawn as c asks, tested only as its sphere.
        u32 asAsked = 0;
        for (const auto& drawn : lights->GetLastFrameDraws())
            if (drawn.m_iKind == LightKind_Omni)
            {
                asAsked += drawn.m_bVolume == c.m_bVolume;
                EXPECT_EQ(drawn.m_bDepthTest, drawn.m_bVolume) << c.m_pWhat;
            }
        EXPECT_GE(asAsked, 1u) << c.m_pWhat;
        const std::vector<u8> lit = buffers();
        EXPECT_NE(std::count(lit.begin(), lit.end(), u8(0)), i64(lit.size())) << c.m_pWhat;
    }
}

// Omni lights in full view are drawn as their sphere's front faces tested "less": each lit pixel
// once. Drawn on both sides, the back faces light again the surfaces between the sphere mesh's
// faces and the true sphere: no channel of the culled drawing is above that one, and few differ.
TEST_F(GlDeferredLitFrame, OmniSpheresLightEachPixelOnce)
{
    ASSERT_TRUE(IsReady());
    qCDeferredPbrLightsRenderLayer* lights = m_pPipeline->GetLightsLayer();
    qILightTypeMaterial* omni = lights->GetLightTypeMaterial(LightKind_Omni);
    ASSERT_TRUE(omni && omni->m_oMaterial);
    ASSERT_EQ(omni->m_oMaterial->m_eCullMode, 2u);
    auto buffers = [&] {
        std::vector<f32> values;
        for (u32 slot = 0; slot < 2; ++slot)
        {
            const qCTexture* texture = lights->m_oTarget->m_aColorTextures[slot].Get();
            // Four half floats a texel.
            std::vector<u16> halves(kLitWidth * kLitHeight * 8);
            EXPECT_TRUE(texture && m_pModule->ReadTexturePixels(*texture, reinterpret_cast<u8*>(halves.data()),
                                                                halves.size() * 2));
            for (u32 i = 0; i < kLitWidth * kLitHeight * 4; ++i)
            {
                const u32 exponent = (halves[i] >> 10) & 0x1Fu, mantissa = halves[i] & 0x3FFu;
                const f32 magnitude = exponent == 0 ? std::ldexp(f32(mantissa), -24)
                                                    : std::ldexp(f32(mantissa | 0x400u), i32(exponent) - 25);
                values.push_back((halves[i] & 0x8000u) ? -magnitude : magnitude);
            }
        }
        return values;
    };
    // A few frames each: the shadow maps are ready from the second on.
    for (u32 frame = 0; frame < 3; ++frame)
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    u32 spheres = 0;
    for (const auto& drawn : lights->GetLastFrameDraws())
        spheres += drawn.m_bVolume && drawn.m_iKind == LightKind_Omni;
    ASSERT_GE(spheres, 1u);
    const std::vector<f32> once = buffers();

    omni->m_oMaterial->m_eCullMode = 0;
    for (u32 frame = 0; frame < 3; ++frame)
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    omni->m_oMaterial->m_eCullMode = 2;
    const std::vector<f32> twice = buffers();

    ASSERT_EQ(once.size(), twice.size());
    u32 grown = 0, changed = 0, lit = 0;
    for (size_t i = 0; i < once.size(); ++i)
    {
        grown += once[i] > twice[i] + 1e-3f;
        changed += once[i] != twice[i];
        lit += once[i] > 0.0f;
    }
    EXPECT_EQ(grown, 0u);
    EXPECT_GT(lit, once.size() / 20);
    EXPECT_LT(changed, once.size() / 100);
}

// Every layer after the forward one reads what it drew: bloom and depth of field take the forward
// picture, the final compositing brightens it (gamma) and the copy puts it on the view.
TEST_F(GlDeferredLitFrame, FinalCompositingReachesTheView)
{
    ASSERT_TRUE(IsReady());
    // A few frames, as the program draws them: the shadow maps are ready from the second on.
    for (u32 frame = 0; frame < 3; ++frame)
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    const qSGlTestImage forward = ReadLayer(m_pPipeline->GetForwardLayer());
    qSGlTestImage view;
    view.m_uWidth = kLitWidth;
    view.m_uHeight = kLitHeight;
    view.m_vPixels.resize(kLitWidth * kLitHeight * 4);
    m_pModule->ReadRenderTargetPixels(m_oView.m_pTarget.Get(), view.m_vPixels.data());
    for (u32 i = 3; i < view.m_vPixels.size(); i += 4)
        view.m_vPixels[i] = 255;

    f32 forwardSum = 0.0f, viewSum = 0.0f;
    u32 litView = 0;
    for (u32 y = 0; y < kLitHeight; ++y)
        for (u32 x = 0; x < kLitWidth; ++x)
        {
            forwardSum += Luminance(forward.At(x, y));
            const f32 l = Luminance(view.At(x, y));
            viewSum += l;
            litView += l > 8.0f;
        }
    EXPECT_GT(litView, kLitWidth * kLitHeight / 200) << SaveGlTestImage(view);
    // Gamma 0.4545 lifts every channel below 1: the view is brighter than the linear scene.
    EXPECT_GT(viewSum, forwardSum) << SaveGlTestImage(view);

    // The prop, a unit cube at the origin half sunk in the ground: the sun shines down and away from
    // the camera, so its top is turned further towards it than the front face the camera sees. The
    // G-buffer's normals decide it: a material that left them unwritten lit the faces at random.
    qCMatrix4 viewProjection;
    m_oCamera.GetViewProjMatrix(qCUInt2(kLitWidth, kLitHeight), viewProjection);
    auto meanAround = [&](const qSGlTestImage& image, const qCVec3& point) {
        qCVec3 clip;
        viewProjection.TransformPointsProjective(&point, &clip, 1);
        const i32 cx = i32((clip.m_fX * 0.5f + 0.5f) * f32(kLitWidth));
        const i32 cy = i32((0.5f - clip.m_fY * 0.5f) * f32(kLitHeight));
        f32 sum = 0.0f;
        for (i32 dy = -1; dy <= 1; ++dy)
            for (i32 dx = -1; dx <= 1; ++dx)
                sum += Luminance(image.At(u32(std::clamp(cx + dx, 0, i32(kLitWidth) - 1)),
                                          u32(std::clamp(cy + dy, 0, i32(kLitHeight) - 1))));
        return sum / 9.0f;
    };
    const f32 top = meanAround(view, qCVec3(0.0f, 0.5f, 0.0f));
    const f32 front = meanAround(view, qCVec3(0.0f, 0.25f, -0.5f));
    EXPECT_GT(top, front + 4.0f) << SaveGlTestImage(view);
    // The same picture frame after frame.
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(ReadView().m_vPixels, view.m_vPixels) << SaveGlTestImage(ReadView());
}

// With no occlusion or glow mixed in and no blur (the settings the sample level leaves) every pass
// of the chain still draws: the depth-of-field composite, which the final compositing reads, holds
// the sharp forward picture, not its clear colour.
TEST_F(GlDeferredLitFrame, UnusedPassesStillDrawAndTheCompositeHoldsTheSharpPicture)
{
    ASSERT_TRUE(IsReady());
    qCPostFxRenderLayer* composite = m_pPipeline->GetDofBloc().GetOutputLayer();
    ASSERT_NE(composite, nullptr);
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    for (qIRenderLayer* layer : m_pPipeline->GetLayers())
    {
        if (auto* postFx = dynamic_cast<qCPostFxRenderLayer*>(layer))
        {
            EXPECT_FALSE(postFx->m_oRenderState.m_bSkipDraw) << postFx->GetName().CStr();
        }
    }

    // Channels where the forward picture reaches 1 are left out: the composite's 12-bit target
    // does not hold over-bright values (Mesa's software rasteriser wraps them).
    const qSGlTestImage forward = ReadLayer(m_pPipeline->GetForwardLayer());
    const qSGlTestImage sharp = ReadLayer(composite);
    ASSERT_EQ(sharp.m_vPixels.size(), forward.m_vPixels.size());
    u32 compared = 0, differing = 0, lit = 0;
    for (size_t i = 0; i < forward.m_vPixels.size(); ++i)
    {
        if (i % 4 == 3 || forward.m_vPixels[i] == 255)
            continue;
        ++compared;
        lit += forward.m_vPixels[i] > 16;
        differing += std::abs(i32(sharp.m_vPixels[i]) - i32(forward.m_vPixels[i])) > 2;
    }
    ASSERT_GT(lit, compared / 20);
    EXPECT_LT(differing, compared / 100) << SaveGlTestImage(sharp);
}

// A fog zone behind the camera's start: outside it nothing changes; moving the camera in blends the
// zone's red depth fog in and the picture turns towards the fog colour, beyond what the move alone
// does (the same place rendered with the zone's users left out).
TEST_F(GlDeferredLitFrame, MovingTheCameraIntoAFogZoneChangesThePicture)
{
    ASSERT_TRUE(IsReady());
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(m_pPipeline.get());
    qCRenderSettingsGo settings;
    settings.SetName("RedFog"_qs);
    auto* fog = new qCDepthFogSettings;
    fog->m_oColor = qCColor(1.0f, 0.1f, 0.05f, 1.0f);
    fog->m_fRangeStart = 0.0f;
    fog->m_fRangeEnd = 12.0f;
    settings.AddSettings(fog);
    qCRenderSettingsZoneGo zone;
    zone.SetPosition(qCVec3(0.0f, 3.0f, -20.0f));
    zone.SetSize(qCVec3(10.0f, 6.0f, 10.0f));
    zone.m_fFadeDistance = 2.0f;
    zone.ResizeUsers(1);
    // As the zone's scene resolves its list: the user blends the render settings object in.
    zone.GetUsers()[0].m_pOwner = &settings;

    auto frame = [&](const qCVec3& eye, bool zoneOn) {
        m_oCamera.SetEye(eye);
        const f32 weight = zoneOn ? zone.GetWeight(eye) : 0.0f;
        m_pPipeline->SetUsersActive(zone.GetUsers(), weight > 0.0f, weight);
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
        qSGlTestImage view;
        view.m_uWidth = kLitWidth;
        view.m_uHeight = kLitHeight;
        view.m_vPixels.resize(kLitWidth * kLitHeight * 4);
        m_pModule->ReadRenderTargetPixels(m_oView.m_pTarget.Get(), view.m_vPixels.data());
        for (u32 i = 3; i < view.m_vPixels.size(); i += 4)
            view.m_vPixels[i] = 255;
        return view;
    };
    // Red over green and blue, summed over the picture.
    auto redShare = [](const qSGlTestImage& image) {
        f64 red = 0.0, other = 0.0;
        for (size_t i = 0; i + 3 < image.m_vPixels.size(); i += 4)
        {
            red += image.m_vPixels[i];
            other += 0.5 * (image.m_vPixels[i + 1] + image.m_vPixels[i + 2]);
        }
        return red / std::max(other, 1.0);
    };

    const qCVec3 outside(0.0f, 3.0f, -8.0f), inside(0.0f, 3.0f, -19.0f);
    EXPECT_FLOAT_EQ(zone.GetWeight(outside), 0.0f);
    EXPECT_FLOAT_EQ(zone.GetWeight(inside), 1.0f);
    const qSGlTestImage before = frame(outside, true);
    EXPECT_EQ(m_pPipeline->GetSettingsStack().GetUsers().GetCount(), 0u);
    const qSGlTestImage clear = frame(inside, false);
    const qSGlTestImage fogged = frame(inside, true);
    EXPECT_EQ(m_pPipeline->GetSettingsStack().GetUsers().GetCount(), 1u);
    EXPECT_NE(fogged.m_vPixels, clear.m_vPixels) << SaveGlTestImage(fogged);
    EXPECT_GT(redShare(fogged), redShare(clear) + 0.2) << SaveGlTestImage(fogged);
    EXPECT_GT(redShare(fogged), redShare(before) + 0.2) << SaveGlTestImage(before);

    m_pPipeline->ReleaseUsers(zone.GetUsers());
    SetMainViewPipeline(previous);
}

// The render settings sample over the lit sample: its object, applied to the main view at game
// start, switches on every pass of the chain. The occlusion, glow and depth-of-field layers draw,
// the composited scene's far ground turns towards the blue-grey fog while the cleared sky keeps
// its colour, and the final picture differs from the plain one.
TEST_F(GlDeferredLitFrame, RenderSettingsSampleRunsEveryPassOfTheChain)
{
    ASSERT_TRUE(IsReady());
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(m_pPipeline.get());
    for (u32 frame = 0; frame < 2; ++frame)
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    const qSGlTestImage plainScene = ReadLayer(m_pPipeline->GetCompositingLayer());
    const qSGlTestImage plainView = ReadView();
    qCPostFxRenderLayer* ssao = m_pPipeline->GetSsaoBloc().GetOutputLayer();
    qCPostFxRenderLayer* bloom = m_pPipeline->GetBloomBloc().GetOutputLayer();
    ASSERT_TRUE(ssao && bloom);

    qCLevelRecord* record = nullptr;
    ASSERT_TRUE(m_pScene->GetLevelSet().LoadLevel(
        qSResourcePath("Levels"_qs, "Game\\Sample_RenderSettings.level.ot"_qs), &record, true));
    auto* settings = dynamic_cast<qCRenderSettingsGo*>(m_pScene->FindGo("SampleRenderSettings"_qs));
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_bAutoApply);
    EXPECT_GE(settings->GetSettingsList().GetCount(), 7u);
    // As the game's start applies it.
    settings->SetApplied(true);
    for (u32 frame = 0; frame < 3; ++frame)
        m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_FALSE(ssao->m_oRenderState.m_bSkipDraw);
    EXPECT_FALSE(bloom->m_oRenderState.m_bSkipDraw);
    EXPECT_FALSE(m_pPipeline->GetDofBloc().BlursNothing());

    const qSGlTestImage scene = ReadLayer(m_pPipeline->GetCompositingLayer());
    // Blue over red where the plain scene drew the ground far from the camera (the texels a few
    // rows from the sky), and the sky's texels unchanged.
    auto isSky = [&](u32 x, i32 y) {
        return y >= 0 && y < i32(kLitHeight) && Luminance(plainScene.At(x, u32(y))) < 2.0f;
    };
    f64 plainTint = 0.0, tint = 0.0;
    u32 far = 0, skyChanged = 0, sky = 0;
    for (u32 y = 0; y < kLitHeight; ++y)
        for (u32 x = 0; x < kLitWidth; ++x)
        {
            const u8* before = plainScene.At(x, y);
            const u8* after = scene.At(x, y);
            if (isSky(x, i32(y)))
            {
                ++sky;
                skyChanged += Luminance(after) > 2.0f;
                continue;
            }
            if (!isSky(x, i32(y) + 6) && !isSky(x, i32(y) - 6))
                continue;
            ++far;
            plainTint += f64(before[2]) - before[0];
            tint += f64(after[2]) - after[0];
        }
    ASSERT_GT(far, 0u);
    EXPECT_GT(tint / far, plainTint / far + 10.0) << SaveGlTestImage(scene);
    EXPECT_LT(skyChanged, sky / 50 + 1) << SaveGlTestImage(scene);
    EXPECT_NE(ReadView().m_vPixels, plainView.m_vPixels);

    settings->SetApplied(false);
    SetMainViewPipeline(previous);
}

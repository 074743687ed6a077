// A render pipeline on the GL module: one view layer draws the sample cube, filed by a point of view
// through the material's pass table, into its own 320 x 180 target.
#include "render/Camera.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include <epoxy/gl.h>

#include <cmath>
#include <vector>

namespace
{
constexpr u32 kWidth = 320;
constexpr u32 kHeight = 180;
// Registered as the main family's pass below and expected again in the material's first table
// entry.
constexpr u32 kPbrOpaquePass = 265454300u;

// Files one draw per listed geometry once culling is over (it has no culler of its own).
class CFixedPov : public qCRenderPov
{
public:
    // The list is kept, so the same draws are filed again each frame until it is cleared. The
    // draws hold raw pointers to geometry, material and box, which must live that long.
    void EndFrame() override
    {
        for (const qSRenderDraw& draw : m_vDraws)
            DrawPrimitive(draw);
    }
    std::vector<qSRenderDraw> m_vDraws;
};

class GlPipelineDemo : public qCGlSampleRootTest
{
protected:
    void SetUp() override
    {
        qCGlSampleRootTest::SetUp();
        // When the base class is not ready, everything below stays unset, which is why ReleaseHeld
        // checks the pipeline and the tests assert IsReady first.
        if (!IsReady())
            return;
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = kWidth;
        m_oView.m_pTarget->m_uHeight = kHeight;
        m_oView.m_oClearColour = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
        // View and camera get the same blue, so the background is the same whichever of the two
        // colours the clear uses.
        m_oCamera.m_oClear.m_cClearColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
        m_pPipeline = std::make_unique<qCRenderPipeline>();
        // The families are added before any material is announced, since its pass table gets one
        // entry for each. Main comes first and so becomes entry 0.
        qSRenderPassFamily* main = m_pPipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
        const qSRenderPassDesc* opaque = main->AddPass(kPbrOpaquePass, "PBR Opaque"_qs, 0);
        m_pPipeline->AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

        m_pLayer = new qCViewRenderLayer;
        m_pLayer->m_bEnabled = true;
        m_pLayer->m_oTarget = CreateDynamicRenderTarget();
        qCRenderTarget& target = *m_pLayer->m_oTarget;
        target.m_uWidth = kWidth;
        target.m_uHeight = kHeight;
        // Both textures are created before the target's GPU object, which is built from them.
        ASSERT_TRUE(target.CreateColorTexture(TextureFormat_RGBA8, 0));
        ASSERT_TRUE(target.CreateDepthTexture(TextureFormat_Depth16));
        ASSERT_TRUE(m_pModule->CreateRenderTargetGpuObject(target));
        m_pLayer->AddOpaquePass(opaque);
        m_pLayer->SetCamera(&m_oCamera);
        m_pPipeline->AddLayer(m_pLayer);
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();

        // The layer's first pass exists only after AddOpaquePass, so the point of view is wired up
        // last.
        m_oPov.m_vpPasses.Append(m_pLayer->m_vpPasses[0]);
        m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
        m_pPipeline->AddPov(&m_oPov);

        // The eye is about 4.13 units from the cube's centre, well between the near and far
        // planes. It lies outside the cube's range on every axis, so three faces are in view.
        m_oCamera.SetEye(qCVec3(2.2f, 1.8f, 3.0f));
        m_oCamera.m_v3Target = qCVec3(0.0f, 0.0f, 0.0f);
        m_oCamera.m_fFov = 50.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 20.0f;
    }
    // Needs a working module. What the test holds is let go first, then the target's GL objects,
    // then the pipeline that owns the layer.
    void ReleaseHeld() override
    {
        m_oPov.m_vDraws.clear();
        m_pOutput.Release();
        m_pMaterial.Release();
        m_pGeometry.Release();
        if (m_pPipeline)
        {
            if (m_pLayer && m_pLayer->m_oTarget)
            {
                qCRenderTarget& target = *m_pLayer->m_oTarget;
                // The target is unbound before it is destroyed, and its textures follow once
                // nothing refers to them as attachments. Those never created are null and skipped.
                m_pModule->SetRenderTarget(nullptr);
                m_pModule->DestroyRenderTargetGpuObject(target);
                for (qCTexturePtr* texture : {&target.m_aColorTextures[0], &target.m_pDepthTexture})
                    if (*texture)
                        m_pModule->DestroyTextureGpuObject(**texture);
            }
            // This ends the layer, so its target had to be dealt with above; m_pLayer must not be
            // used afterwards.
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        m_oView.Release();
    }

    // A flat red material, announced as loaded so that the pipeline fills its pass table.
    bool MakeFlatMaterial()
    {
        m_pMaterial = CreateDynamicMaterial();
        m_pMaterial->Lock();
        m_pMaterial->SetShader("u_EmissiveColor"_qs);
        m_pMaterial->Unlock();
        m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_EmissiveColor"_qs))->SetValue(qCVec4(1, 0, 0, 1));
        // The shader and colour are set first, because the handler fills the pass table from the
        // material as it stands at this call.
        m_pModule->NotifyMaterialLoaded(m_pMaterial.Get());
        // False tells the caller that the material ended up without a shader.
        return m_pMaterial->UiGetShader() != nullptr;
    }

    // Pixels whose centre ray, built from the camera alone, meets the cube [-0.5, 0.5]^3; rows
    // from the top, as the module reads targets back.
    std::vector<bool> ExpectedSilhouette() const
    {
        auto normalised = [](qCVec3 v) {
            v.Normalize();
            return v;
        };
        const qCVec3 f = normalised(m_oCamera.m_v3Target - m_oCamera.m_v3Eye);
        const qCVec3 r = normalised(f.Cross(m_oCamera.m_v3Up));
        // r and f are perpendicular unit vectors, so their cross product already has length one.
        const qCVec3 u = r.Cross(f);
        // The field of view is taken as the full vertical angle in degrees: 50 gives tan(25°),
        // about 0.466. The horizontal extent follows from the aspect ratio.
        const f32 t = std::tan(m_oCamera.m_fFov * 0.5f * 3.14159265f / 180.0f);
        const f32 aspect = f32(kWidth) / f32(kHeight);
        std::vector<bool> inside(kWidth * kHeight);
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x)
            {
                // The half pixel moves to the centre: column 0 gives -0.996875. The row formula is
                // flipped, so row 0 is near +1, the top.
                const f32 nx = (f32(x) + 0.5f) / f32(kWidth) * 2.0f - 1.0f;
                const f32 ny = 1.0f - (f32(y) + 0.5f) / f32(kHeight) * 2.0f;
                const qCVec3 d = f + r * (nx * t * aspect) + u * (ny * t);
                const f32 o[3] = {m_oCamera.m_v3Eye.m_fX, m_oCamera.m_v3Eye.m_fY, m_oCamera.m_v3Eye.m_fZ};
                const f32 dv[3] = {d.m_fX, d.m_fY, d.m_fZ};
                // Starting at 0 leaves out anything behind the eye.
                f32 lo = 0.0f, hi = 1e30f;
                for (u32 a = 0; a < 3; ++a)
                {
                    // Clips the ray to the pair of planes on each axis. Looking straight along f,
                    // the entry distances are about 3.19, 2.98 and 3.44 and the exits 5.07, 5.28
                    // and 4.82; the latest entry, 3.44, comes before the earliest exit, 4.82, so
                    // the ray hits.
                    f32 t0 = (-0.5f - o[a]) / dv[a], t1 = (0.5f - o[a]) / dv[a];
                    if (t0 > t1)
                        std::swap(t0, t1);
                    lo = std::max(lo, t0);
                    hi = std::min(hi, t1);
                }
                inside[y * kWidth + x] = lo <= hi;
            }
        return inside;
    }

    qCRenderView m_oView;
    // The layer holds this camera's address, and the pipeline holds that of m_oPov, so both must
    // stay in place until the pipeline is cleared.
    qCCamera m_oCamera;
    std::unique_ptr<qCRenderPipeline> m_pPipeline;
    qCViewRenderLayer* m_pLayer = nullptr; // owned by the pipeline
    CFixedPov m_oPov;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pMaterial;
    qCTexturePtr m_pOutput;
};
} // namespace

// The flat cube's silhouette covers the pixels that a ray test from the camera predicts (edges
// aside) and every other pixel keeps the view's clear colour; the output is the layer's texture.
TEST_F(GlPipelineDemo, FlatCubeThroughOneViewLayer)
{
    ASSERT_TRUE(IsReady());
    const u32 flags = ResourceLoad_CreateApiObject;
    GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pGeometry);
    ASSERT_TRUE(m_pGeometry && m_pGeometry->HasApiObject());
    ASSERT_TRUE(MakeFlatMaterial());
    // The loaded-material handler gave the material one entry per family.
    ASSERT_EQ(m_pMaterial->m_vPasses.GetCount(), 2u);
    EXPECT_TRUE(m_pMaterial->m_vPasses[0].m_bEnabled);
    EXPECT_EQ(u32(m_pMaterial->m_vPasses[0].m_iValue), kPbrOpaquePass);

    // Smallest corner first, then the largest. The draw stores only the pointer, and static
    // storage keeps it valid for as long as the draw is listed.
    static const f32 box[6] = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    qSRenderDraw draw;
    draw.m_pGeometry = m_pGeometry.Get();
    draw.m_pMaterial = m_pMaterial.Get();
    draw.m_pBox = box;
    m_oPov.m_vDraws.push_back(draw);

    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The output is the layer's own colour texture and not a copy, so a later frame draws into the
    // same one.
    EXPECT_EQ(m_pOutput.Get(), m_pLayer->m_oTarget->m_aColorTextures[0].Get());
    EXPECT_EQ(m_pPipeline->GetFrameCounter(), 1u);

    qSGlTestImage image;
    image.m_uWidth = kWidth;
    image.m_uHeight = kHeight;
    // The read gets only a pointer, so the image must be sized first: 320 x 180 x 4 = 230400
    // bytes.
    image.m_vPixels.resize(kWidth * kHeight * 4);
    m_pModule->ReadRenderTargetPixels(m_pLayer->m_oTarget.Get(), image.m_vPixels.data());
    const std::vector<bool> expected = ExpectedSilhouette();
    u32 red = 0, predicted = 0, wrong = 0, other = 0;
    for (u32 y = 0; y < kHeight; ++y)
        for (u32 x = 0; x < kWidth; ++x)
        {
            const u8* p = image.At(x, y);
            const bool isRed = p[0] == 255 && p[1] == 0 && p[2] == 0;
            const bool isClear = p[0] == 0 && p[1] == 0 && p[2] == 255;
            red += isRed;
            other += !isRed && !isClear;
            predicted += expected[y * kWidth + x];
            // Counts both missing and surplus red pixels, so a shifted cube cannot balance out as
            // it could in the plain totals.
            wrong += isRed != expected[y * kWidth + x];
        }
    // The prediction must cover more than 2880 pixels, or the comparison would pass with hardly
    // any cube in view.
    EXPECT_GT(predicted, kWidth * kHeight / 20);
    EXPECT_EQ(other, 0u) << SaveGlTestImage(image);
    // Only pixels along the silhouette's edges may differ.
    EXPECT_LT(wrong, predicted / 25) << red << " of " << predicted << " " << SaveGlTestImage(image);
}

// The same frame twice: one reference to the output, the draws of the first frame gone.
TEST_F(GlPipelineDemo, SecondFrameKeepsOneOutputReference)
{
    ASSERT_TRUE(IsReady());
    ASSERT_TRUE(MakeFlatMaterial());
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    // A raw pointer takes no reference, so it does not disturb the count compared below.
    qCTexture* output = m_pOutput.Get();
    ASSERT_NE(output, nullptr);
    const auto before = output->GetReferenceCount();
    // m_pOutput already holds the texture here, so the call has to give up the old reference when
    // it assigns the new one, or the count would grow each frame.
    m_pPipeline->RenderCamera(&m_oCamera, m_pOutput);
    EXPECT_EQ(m_pOutput.Get(), output);
    EXPECT_EQ(output->GetReferenceCount(), before);
    qCTVector<const qSRenderDraw*> order;
    m_pLayer->m_vpPasses[0]->GetDrawOrder(order);
    EXPECT_EQ(order.GetCount(), 0u);
}

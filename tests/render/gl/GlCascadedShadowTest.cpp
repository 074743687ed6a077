// Cascaded shadows in a deferred frame on the GL module: a directional light whose cascaded
// manager packs four cascades into one map, over a long ground with one cube in each cascade.
#include "maths/Frustum.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/Camera.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/gl/GlTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/pipeline/shadows/CascadedShadowManager.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Draws a small scene through a real deferred pipeline and reads the GL results back to check
// shadows and GPU timing. BuildScene must run first in a test: it loads the cube, builds graph,
// layers, light and shadow manager, and joins them through raw pointers to the fixture's camera,
// harvester and point of view. RenderCamera then produces the frame, and the tests read the shadow
// map, the light target or the manager's timer. ReleaseHeld takes everything apart in an order
// that follows those pointers, and copes with a scene that was only partly built.
constexpr u32 kDeferredWidth = 320;
constexpr u32 kDeferredHeight = 180;
constexpr u32 kDeferredOpaquePass = 265454300u;
// Entry k of both tables describes the cube for cascade k. With the eye at (0, 20, -12) looking at
// (0, 0, 40), the ground under the cubes lies about 28, 42, 65 and 107 units along the view axis,
// which falls within the cascade limits 35, 55, 85 and 160 set in BuildScene. Moving the camera, a
// cube or a limit can put a cube into the wrong cascade.
constexpr f32 kCubeZ[4] = {10.0f, 25.0f, 50.0f, 95.0f};
constexpr f32 kCubeSize[4] = {2.0f, 4.0f, 7.0f, 12.0f};

// Culls the scene from the camera it is set up with.
class CCascadeTestPipeline : public qCRenderPipeline
{
public:
    // Prepares the culler from the camera's current values, with the aspect ratio of the 320 x 180
    // target. A null camera leaves the culler as it was last prepared.
    void SetupCamera(qCCamera* camera) override
    {
        if (!camera)
            return;
        qCMatrix4 view, viewProjection;
        camera->GetViewMatrix(view);
        camera->GetViewProjMatrix(qCUInt2(kDeferredWidth, kDeferredHeight), viewProjection);
        qSFrustumPlaneList frustum;
        ExtractFrustumPlanes(frustum.m_av4Storage, viewProjection);
        m_oCuller.Prepare(view, frustum, camera->m_v3Eye, camera->m_fNear, camera->m_fFar, false);
    }
    // The fixture's point of view holds the address of this culler, so it can be used for drawing
    // only while the pipeline lives.
    qCFrustumRenderCuller m_oCuller;
};

// Owns the whole scene, since layers, harvester and manager refer to each other by plain pointers.
// Members that others point to, such as the camera, are held by value so that their addresses stay
// fixed for the length of a test.
class GlCascadedShadows : public qCGlSampleRootTest
{
protected:
    // Framebuffer and textures go with this module, not with the libraries that keep them.
    void ReleaseTarget(qCRenderTarget* target)
    {
        // Accepts null so that ReleaseHeld can pass the target of a layer that never got one.
        if (!target || !m_pModule)
            return;
        m_pModule->DestroyRenderTargetGpuObject(*target);
        // Textures without a GPU object are skipped. The check matters for depth too, because the
        // G-buffer's depth texture is also handed to the lights layer's target.
        for (qCTexturePtr& texture : target->m_aColorTextures)
            if (texture && texture->GetGpuObject())
                m_pModule->DestroyTextureGpuObject(*texture);
        if (target->m_pDepthTexture && target->m_pDepthTexture->GetGpuObject())
            m_pModule->DestroyTextureGpuObject(*target->m_pDepthTexture);
    }
    void ReleaseHeld() override
    {
        if (m_pModule)
        {
            // Unbinds the current target first, so that no framebuffer about to be destroyed is
            // still in use.
            m_pModule->SetRenderTarget(nullptr);
            // The cascades' scissor rectangles stay set on the shared context otherwise.
            qSRenderState defaults;
            m_pModule->ApplyRenderState(defaults);
        }
        // GPU objects are released while the manager and the pipeline still exist, because their
        // layers are the way to reach the targets. The null checks here and below cover a
        // BuildScene that stopped at a failed assertion.
        if (m_pManager && m_pManager->GetLayer())
            ReleaseTarget(m_pManager->GetLayer()->m_oTarget.Get());
        if (m_pPipeline)
            for (qIRenderLayer* layer : m_pPipeline->GetLayers())
                ReleaseTarget(layer->m_oTarget.Get());
        if (m_pPipeline)
        {
            // The manager was set up with a raw pointer to the pipeline, so it goes first.
            m_pManager.reset();
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        // The point of view refers to the graph's partition set and must let go of it before the
        // graph is destroyed.
        m_oPov.SetSceneData(nullptr);
        if (m_pGraph)
        {
            // Cubes and lights alike are in this list. Each node is taken out of the root before
            // it is deleted, so the graph never keeps a child that is gone.
            for (qCBasic3dGraphNode* node : m_vpNodes)
            {
                node->Delete3dObjects();
                m_pGraph->GetRoot().RemoveChild(node);
                delete node;
            }
            m_vpNodes.clear();
            m_pGraph.reset();
        }
        m_pMaterial.Release();
        m_pGeometry.Release();
        m_oView.Release();
        if (m_pModule)
            m_pModule->ReleaseDefaultResources();
    }

    // A node holding a graphic object of the sample cube under world.
    void AddCube(const qCMatrix4& world)
    {
        // Needs m_pGeometry and m_pGraph to be set. The node is marked as held by its owner, and
        // the entry in m_vpNodes is what gets it deleted later; the graphic object goes with the
        // node through Delete3dObjects.
        auto* node = new qCBasic3dGraphNode;
        node->SetHeldByOwner(true);
        node->SetLocalMatrix(world);
        auto* object = new qCGraphic3dObject;
        object->SetGeometry(m_pGeometry);
        node->Attach3dObject(object);
        m_pGraph->GetRoot().AddChild(node);
        m_vpNodes.push_back(node);
    }

    qCRenderTargetPtr MakeTarget(u32 colours, u32 colourFormat, bool depth)
    {
        // The size is set before the textures are created, and the framebuffer comes last, once
        // its attachments exist.
        qCRenderTargetPtr target = CreateDynamicRenderTarget();
        target->m_uWidth = kDeferredWidth;
        target->m_uHeight = kDeferredHeight;
        for (u32 i = 0; i < colours; ++i)
            target->CreateColorTexture(colourFormat, i);
        if (depth)
            target->CreateDepthTexture(TextureFormat_Depth);
        m_pModule->CreateRenderTargetGpuObject(*target);
        return target;
    }

    // Reads colour 0 of target as floats (rows from the bottom), a 3 x 3 block at a world point's
    // pixel.
    f32 Brightness(qCRenderTarget& target, const qCVec3& world)
    {
        // Projects the point by hand as a row vector times the matrix, divides by w and maps -1..1
        // to pixels. The camera's look-at point (0, 0, 40) has clip x and y of 0 and so maps to
        // pixel (160, 90).
        qCMatrix4 viewProjection;
        m_oCamera.GetViewProjMatrix(qCUInt2(kDeferredWidth, kDeferredHeight), viewProjection);
        const f32* m = viewProjection.GetData();
        f32 clip[4];
        for (u32 j = 0; j < 4; ++j)
            clip[j] = world.m_fX * m[j] + world.m_fY * m[4 + j] + world.m_fZ * m[8 + j] + m[12 + j];
        const i32 x = i32((clip[0] / clip[3] + 1.0f) * 0.5f * f32(kDeferredWidth));
        const i32 y = i32((clip[1] / clip[3] + 1.0f) * 0.5f * f32(kDeferredHeight));
        // Keeps the 3 x 3 block, which reaches one pixel to either side, inside the target.
        EXPECT_TRUE(x >= 2 && y >= 2 && x < i32(kDeferredWidth) - 2 && y < i32(kDeferredHeight) - 2);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.m_uFramebufferId);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        f32 rgba[3 * 3 * 4] = {};
        glReadPixels(x - 1, y - 1, 3, 3, GL_RGBA, GL_FLOAT, rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        f32 sum = 0.0f;
        // Adds red, green and blue, leaves out alpha and averages over the nine pixels. A block of
        // plain white at 1.0 gives 3.0, so the thresholds in the test apply to a sum of channels,
        // not to a 0..1 grey.
        for (u32 i = 0; i < 9; ++i)
            sum += rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2];
        return sum / 9.0f;
    }

    // Builds the scene: the ground runs 200 units away from the camera, cube k stands in
    // cascade k, and the sun's own manager casts four cascades in a 1024 map.
    void BuildScene()
    {
        // A failed ASSERT only returns from this method, so each test has to check HasFatalFailure
        // after the call before it uses the scene.
        ASSERT_TRUE(IsReady());
        const u32 flags = ResourceLoad_CreateApiObject;
        GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pGeometry);
        // Exactly one mesh is required because the test material is put on mesh 0 alone.
        ASSERT_TRUE(m_pGeometry && m_pGeometry->HasApiObject() && m_pGeometry->GetMeshCount() == 1);

        m_pModule->CreateDefaultResources();
        m_oView.Init(CreateDynamicRenderTarget());
        m_oView.m_pTarget->m_uWidth = kDeferredWidth;
        m_oView.m_pTarget->m_uHeight = kDeferredHeight;
        m_pPipeline = std::make_unique<CCascadeTestPipeline>();
        // Both families are registered before the layers and the shadow manager are set up; the
        // opaque pass description is handed to the G-buffer layer further down.
        qSRenderPassFamily* main = m_pPipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
        const qSRenderPassDesc* opaque = main->AddPass(kDeferredOpaquePass, "PBR Opaque"_qs, 0);
        m_pPipeline->AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
            ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

        m_pMaterial = CreateDynamicMaterial();
        m_pMaterial->Lock();
        m_pMaterial->SetShader("u_GBufferPbr"_qs);
        m_pMaterial->Unlock();
        ASSERT_TRUE(m_pMaterial->UiGetShader());
        m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1, 1, 1, 1));
        m_pMaterial->m_oParams.AddFloatParam(qCHashId("u_specular"_qs))->SetValue(0.0f);
        m_pMaterial->m_oParams.AddFloatParam(qCHashId("u_roughness"_qs))->SetValue(1.0f);
        m_pModule->NotifyMaterialLoaded(m_pMaterial.Get());
        // The ground and the four cubes share this geometry, so setting the material here covers
        // all of them.
        m_pGeometry->m_vMeshes[0]->m_pMaterial = m_pMaterial;

        // The ground runs 200 units away from the camera; cube k stands in cascade k.
        m_pGraph = std::make_unique<qCSceneGraph>();
        m_pGraph->InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
        m_pGraph->InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
        // Centred at y = -0.55 and 0.1 thick, the ground has its top at y = -0.5. The z range is
        // -10 to 190.
        AddCube(qCMatrix4(qCVec3(60, 0, 0), qCVec3(0, 0.1f, 0), qCVec3(0, 0, 200), qCVec3(0, -0.55f, 90)));
        for (u32 k = 0; k < 4; ++k)
        {
            // The centre height s / 2 - 0.5 rests each cube on the ground: for s = 4 it is 1.5, so
            // the cube reaches from -0.5 to 3.5.
            const f32 s = kCubeSize[k];
            AddCube(qCMatrix4(qCVec3(s, 0, 0), qCVec3(0, s, 0), qCVec3(0, 0, s), qCVec3(0, s * 0.5f - 0.5f, kCubeZ[k])));
        }
        // The sun shines from the left and above: shadows fall towards +x.
        auto* sun = new qC3dDirectionalLight;
        sun->SetHeldByOwner(true);
        qCVec3 axis(1.0f, -1.0f, 0.0f);
        axis.Normalize();
        // The Z axis is a valid helper here because the light direction has no z part; a direction
        // along Z would give a zero vector that can't be normalized.
        qCVec3 right = qCVec3(0, 0, 1).Cross(axis);
        right.Normalize();
        const qCVec3 up = axis.Cross(right);
        sun->SetLocalMatrix(qCMatrix4(right, up, axis, qCVec3(0, 50, 0)));
        sun->m_bCastShadows = true;
        sun->m_uShadowParamC = 0;
        m_pGraph->GetRoot().AddChild(sun);
        m_vpNodes.push_back(sun);
        auto* ambient = new qC3dAmbientLight;
        ambient->SetHeldByOwner(true);
        // Ambient light reaches lit and shadowed ground alike, so it has to stay weak for the
        // test's two-to-one brightness ratio to hold.
        ambient->m_fDiffuseIntensity = 0.05f;
        m_pGraph->GetRoot().AddChild(ambient);
        m_vpNodes.push_back(ambient);
        m_pGraph->Execute(qSTime());

        auto* gbuffer = new qCViewRenderLayer;
        gbuffer->SetName("G-buffer"_qs);
        gbuffer->m_oTarget = MakeTarget(3, TextureFormat_RGBA8, true);
        gbuffer->AddOpaquePass(opaque);
        gbuffer->SetCamera(&m_oCamera);
        m_pPipeline->AddLayer(gbuffer);
        auto* lights = m_pLights = new qCDeferredPbrLightsRenderLayer;
        lights->m_bEnabled = true;
        lights->m_vpInputs.Append(gbuffer);
        // The G-buffer target must exist by now, since its depth texture is passed on to the light
        // target.
        lights->CreateTarget(m_oView, gbuffer->m_oTarget->m_pDepthTexture);
        ASSERT_TRUE(lights->m_oTarget && lights->m_oTarget->m_uFramebufferId != 0);
        lights->InstallDefaultPbrMaterial(LightKind_Directional);
        lights->InstallDefaultPbrMaterial(LightKind_Ambient);
        // The cast relies on the default directional material installed just above. Its inputs are
        // then wired by hand to G-buffer colours 1 and 2 and the depth texture.
        auto* sunMaterial =
            static_cast<qCDefaultDeferredPBRDirLightTypeMaterial*>(lights->GetLightTypeMaterial(LightKind_Directional));
        sunMaterial->m_pMaterialSpec->SetValue(gbuffer->m_oTarget->m_aColorTextures[1]);
        sunMaterial->m_pMaterialNormals->SetValue(gbuffer->m_oTarget->m_aColorTextures[2]);
        sunMaterial->m_pRawDepth->SetValue(gbuffer->m_oTarget->m_pDepthTexture);
        lights->m_pCamera = &m_oCamera;
        lights->m_pHarvester = &m_oHarvester;
        m_pPipeline->AddLayer(lights);
        m_pPipeline->Setup(&m_oView);
        m_pPipeline->SortLayers();

        // The sun's own manager: four cascades in a 1024 map, registered with the pipeline.
        m_pPipeline->SetScene(1, m_pGraph.get());
        GetShadowRenderSwitches().m_uSizeOverride = 1024;
        m_pManager = std::make_unique<qCCascadedShadowManager>();
        // Upper limits of the cascades, in rising order; each cascade starts where the one before
        // it ends.
        const f32 fars[4] = {35.0f, 55.0f, 85.0f, 160.0f};
        for (u32 k = 0; k < 4; ++k)
            m_pManager->m_aCascades[k].m_fFarDistance = fars[k];
        m_pManager->Setup(qSShadowLayerKey{1, 4, TextureFormat_Depth}, m_pPipeline.get());
        // The size override lives in shared switches, so it is put back right after Setup and
        // before the assertions, which could otherwise return with it still set.
        GetShadowRenderSwitches().m_uSizeOverride = 0;
        ASSERT_NE(m_pManager->GetLayer(), nullptr);
        ASSERT_EQ(m_pManager->GetMapSize(), 1024u);
        m_pManager->m_bEnabled = true;
        m_pManager->m_pCamera = &m_oCamera;
        // The sun carries its own manager, while the harvester is given the plain default one.
        sun->m_pShadowManager = static_cast<qIShadowManager*>(m_pManager.get());
        m_oHarvester.m_pSceneLights = &m_pGraph->GetPartitionSet();
        m_oHarvester.m_pShadowManager = &m_oDefaultManager;
        m_pPipeline->AddLightHarvester(&m_oHarvester);
        m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
        // Takes the pass that AddOpaquePass put into the G-buffer layer, so this must come after
        // that call.
        m_oPov.m_vpPasses.Append(gbuffer->m_vpPasses[0]);
        m_oPov.m_pCuller = &m_pPipeline->m_oCuller;
        m_oPov.SetSceneData(&m_pGraph->GetPartitionSet());
        m_pPipeline->AddPov(&m_oPov);

        // The camera can be placed last because the layers and the manager hold only its address;
        // its values matter once a frame is rendered.
        m_oCamera.SetEye(qCVec3(0.0f, 20.0f, -12.0f));
        m_oCamera.SetTarget(qCVec3(0.0f, 0.0f, 40.0f));
        m_oCamera.m_fFov = 60.0f;
        m_oCamera.m_fNear = 0.5f;
        m_oCamera.m_fFar = 300.0f;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    qCDeferredPbrLightsRenderLayer* m_pLights = nullptr; // the pipeline's
    std::unique_ptr<qCSceneGraph> m_pGraph;
    // Every node added to the graph root, lights included; ReleaseHeld deletes them from here.
    std::vector<qCBasic3dGraphNode*> m_vpNodes;
    std::unique_ptr<CCascadeTestPipeline> m_pPipeline;
    std::unique_ptr<qCCascadedShadowManager> m_pManager;
    qCDefaultShadowManager m_oDefaultManager;
    qCLightHarvester m_oHarvester;
    qCRenderPov m_oPov;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pMaterial;
};
} // namespace

// Four cubes along a long ground, one in each cascade: each casts its shadow on the ground
// beside it, and each cascade has drawn depth into its own quadrant of the map.
TEST_F(GlCascadedShadows, FourCascadesCastTheCubesShadowOverALongGround)
{
    BuildScene();
    ASSERT_FALSE(HasFatalFailure());
    qCTexturePtr output;
    m_pPipeline->RenderCamera(&m_oCamera, output);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(m_oHarvester.GetLights(LightKind_Directional).GetCount(), 1u);
    const qSForwardLightData* forward = m_oHarvester.GetLights(LightKind_Directional)[0].m_pForward;
    ASSERT_NE(forward, nullptr);
    EXPECT_TRUE(forward->m_bHasShadow);
    EXPECT_EQ(forward->m_uKindCode, u32(ForwardLightCode_Cascaded));
    EXPECT_TRUE(m_pPipeline->GetPovs().Contains(&m_oPov) && m_pPipeline->GetPovs().GetCount() == 1u)
        << "the cascades' points of view leave with the frame";

    // Each quadrant of the map holds depth nearer than the clear value.
    qCRenderTarget& map = *m_pManager->GetLayer()->m_oTarget;
    ASSERT_NE(map.m_uFramebufferId, 0u);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, map.m_uFramebufferId);
    std::vector<f32> depth(512 * 512);
    for (u32 k = 0; k < 4; ++k)
    {
        // The 1024 map is split two by two into tiles of 512: cascades 0 to 3 start at (0, 0),
        // (512, 0), (0, 512) and (512, 512). A tile nobody drew into would keep 1.0 throughout and
        // fail the check below.
        glReadPixels(GLint(k % 2) * 512, GLint(k / 2) * 512, 512, 512, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        f32 nearest = 1.0f;
        for (f32 value : depth)
            nearest = std::min(nearest, value);
        EXPECT_LT(nearest, 0.99f) << "cascade " << k << " drew nothing";
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);

    // Beside each cube, the ground on its shadow side is darker than on its lit side.
    qCRenderTarget& light = *m_pLights->m_oTarget;
    bool failed = false;
    for (u32 k = 0; k < 4; ++k)
    {
        // The sun falls at 45 degrees, so a cube of size s throws a shadow of length s, from x = s
        // / 2 to 3s / 2. The sample at x = s is in the middle of it, and the one at -s is as far
        // out on the lit side.
        const f32 s = kCubeSize[k];
        const f32 shadowed = Brightness(light, qCVec3(s, -0.5f, kCubeZ[k]));
        const f32 lit = Brightness(light, qCVec3(-s, -0.5f, kCubeZ[k]));
        EXPECT_GT(lit, 0.1f) << "cascade " << k;
        EXPECT_GT(lit, shadowed * 2.0f + 0.01f) << "cascade " << k << ": " << lit << " vs " << shadowed;
        // Repeats the two conditions above, because the EXPECT macros don't return their outcome.
        failed |= !(lit > 0.1f && lit > shadowed * 2.0f + 0.01f);
    }
    if (failed || HasFailure())
    {
        // Brightness leaves the read framebuffer unbound, so the light target is bound again for
        // the picture.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, light.m_uFramebufferId);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        ADD_FAILURE() << "picture kept at " << SaveGlTestImage(ReadGlTestImage(kDeferredWidth, kDeferredHeight));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    }
}

// While the module measures GPU time the cascades' render is timed by the manager's own timer
// (unnamed, outside the timer tree); the next frame's set-up takes the figure and frees the queries.
TEST_F(GlCascadedShadows, TheCascadesRenderIsTimedOnTheGpu)
{
    BuildScene();
    ASSERT_FALSE(HasFatalFailure());
    qCGpuTimer& timer = m_pManager->GetGpuTimer();
    qCTString<qChar> path;
    timer.AppendPath(path);
    EXPECT_STREQ(path.CStr(), "") << "unnamed, outside the timer tree";

    // Timing must be on before the frame is drawn, or no queries are issued. The wait limit of
    // 5,000,000 microseconds is five seconds, long enough for the next frame to wait for a slow
    // result.
    m_pModule->SetGpuTimingEnabled(true);
    m_pModule->SetQueryMaxWaitMicroSec(5000000);
    qCTexturePtr output;
    m_pPipeline->RenderCamera(&m_oCamera, output);
    // After one frame the queries exist but have not been read, so the manager still reports zero.
    EXPECT_NE(timer.m_uStartQuery, 0u);
    EXPECT_NE(timer.m_uEndQuery, 0u);
    EXPECT_FALSE(timer.m_bResolved);
    EXPECT_EQ(m_pManager->GetLastGpuMicroseconds(), 0.0);

    // The second frame first collects the figure of the first one and then issues new queries of
    // its own.
    m_pPipeline->RenderCamera(&m_oCamera, output);
    EXPECT_GT(m_pManager->GetLastGpuMicroseconds(), 0.0);
    EXPECT_GE(timer.m_uEndTime, timer.m_uStartTime);
    // This frame's measurement, read the same way a profiling display does.
    EXPECT_GT(timer.GetElapsed(), 0.0);
    // GetElapsed has read the second frame's queries, which marks the timer as resolved and sets
    // the start query back to 0.
    EXPECT_TRUE(timer.m_bResolved);
    EXPECT_EQ(timer.m_uStartQuery, 0u);
    m_pModule->SetGpuTimingEnabled(false);
}

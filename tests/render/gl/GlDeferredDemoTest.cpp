// A deferred frame on the GL module: a G-buffer view layer, the deferred lights layer (a dim
// ambient light over the whole screen and a spot light) and the spot light's shadow layer, wired
// by a test pipeline over a scene graph holding the sample cube on a flattened cube as ground.
#include "maths/Frustum.h"
#include "partitioning/BasicOctree.h"
#include "partitioning/NullPartitioner.h"
#include "render/Camera.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/gl/GlSampleTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/pipeline/shadows/ShadowManager.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr u32 kDemoDeferredWidth = 320;
constexpr u32 kDemoDeferredHeight = 180;
constexpr u32 kDemoDeferredOpaquePass = 265454300u;

// Culls the scene from the camera it is set up with.
class CDeferredTestPipeline : public qCRenderPipeline
{
public:
    // Prepares the culler from the view matrix and the six planes of the view-projection matrix.
    // The projection is built for the size of the targets, so the culled volume has the aspect
    // ratio of the picture. A null camera leaves the culler as it was.
    void SetupCamera(qCCamera* camera) override
    {
        if (!camera)
            return;
        qCMatrix4 view, viewProjection;
        camera->GetViewMatrix(view);
        camera->GetViewProjMatrix(qCUInt2(kDemoDeferredWidth, kDemoDeferredHeight), viewProjection);
        qSFrustumPlaneList frustum;
        ExtractFrustumPlanes(frustum.m_av4Storage, viewProjection);
        m_oCuller.Prepare(view, frustum, camera->m_v3Eye, camera->m_fNear, camera->m_fFar, false);
    }
    // The test hands the point of view the address of this culler, so whatever SetupCamera
    // prepares here is what the scene is culled with.
    qCFrustumRenderCuller m_oCuller;
};

class GlDeferredDemo : public qCGlSampleRootTest
{
protected:
    // Framebuffer and textures go with this module, not with the libraries that keep them.
    void ReleaseTarget(qCRenderTarget* target)
    {
        // Layers without a target pass null here, which is why the callers need no check of their
        // own.
        if (!target || !m_pModule)
            return;
        // The framebuffer goes before the textures attached to it. Empty slots and textures
        // without a GPU object are skipped.
        m_pModule->DestroyRenderTargetGpuObject(*target);
        for (qCTexturePtr& texture : target->m_aColorTextures)
            if (texture && texture->GetGpuObject())
                m_pModule->DestroyTextureGpuObject(*texture);
        if (target->m_pDepthTexture && target->m_pDepthTexture->GetGpuObject())
            m_pModule->DestroyTextureGpuObject(*target->m_pDepthTexture);
    }
    // Undoes the set-up from the users down to what they use: GPU targets, shadow manager,
    // pipeline, scene, then shared resources. Each member is checked first, because a test may
    // stop early or, like the shader test, make neither pipeline nor graph.
    void ReleaseHeld() override
    {
        if (m_pModule)
            m_pModule->SetRenderTarget(nullptr);
        // Shadow layers on the pool's free list are released from there; the loop after this one
        // covers the layers that are in the pipeline.
        if (m_pManager)
            for (qCShadowRenderLayer* layer : m_pManager->GetPool().GetFreeLayers())
                ReleaseTarget(layer->m_oTarget.Get());
        if (m_pPipeline)
            for (qIRenderLayer* layer : m_pPipeline->GetLayers())
                ReleaseTarget(layer->m_oTarget.Get());
        if (m_pPipeline)
        {
            // The pipeline was given a plain pointer to the manager, so it has to let go of it
            // before the manager is destroyed.
            m_pPipeline->RemoveShadowManager(m_pManager.get());
            m_pManager.reset();
            m_pPipeline->Clear();
            m_pPipeline.reset();
        }
        // The point of view refers to the graph's partition set and must drop it before the graph
        // goes.
        m_oPov.SetSceneData(nullptr);
        if (m_pGraph)
        {
            for (qCBasic3dGraphNode* node : m_vpNodes)
            {
                // The node's graphic objects go first, then the node leaves the root, so that the
                // root holds no pointer to a deleted child.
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
        auto* node = new qCBasic3dGraphNode;
        // Marks the node as held by the fixture: m_vpNodes keeps the pointer and ReleaseHeld
        // deletes it, not the graph.
        node->SetHeldByOwner(true);
        node->SetLocalMatrix(world);
        auto* object = new qCGraphic3dObject;
        object->SetGeometry(m_pGeometry);
        node->Attach3dObject(object);
        m_pGraph->GetRoot().AddChild(node);
        m_vpNodes.push_back(node);
    }

    // Makes a target of the demo's size with the given number of colour textures, all of one
    // format. The size is set first because the texture calls take none, and the GPU object is
    // made last, once the attachments it needs exist.
    qCRenderTargetPtr MakeTarget(u32 colours, u32 colourFormat, bool depth)
    {
        qCRenderTargetPtr target = CreateDynamicRenderTarget();
        target->m_uWidth = kDemoDeferredWidth;
        target->m_uHeight = kDemoDeferredHeight;
        for (u32 i = 0; i < colours; ++i)
            target->CreateColorTexture(colourFormat, i);
        if (depth)
            target->CreateDepthTexture(TextureFormat_Depth);
        m_pModule->CreateRenderTargetGpuObject(*target);
        return target;
    }

    // Reads colour 0 of target as floats (rows from the bottom), at a world point's pixel.
    f32 Brightness(qCRenderTarget& target, const qCVec3& world)
    {
        qCMatrix4 viewProjection;
        m_oCamera.GetViewProjMatrix(qCUInt2(kDemoDeferredWidth, kDemoDeferredHeight), viewProjection);
        const f32* m = viewProjection.GetData();
        f32 clip[4];
        // Multiplies the row vector (x, y, z, 1) by the matrix, so elements 12 to 15 are the
        // translation row. Z is computed too but not used below.
        for (u32 j = 0; j < 4; ++j)
            clip[j] = world.m_fX * m[j] + world.m_fY * m[4 + j] + world.m_fZ * m[8 + j] + m[12 + j];
        // Maps -1..1 after the perspective divide to pixels: 0 lands on column 160 and row 90. Y
        // is not flipped, since glReadPixels counts rows from the bottom as well.
        const i32 x = i32((clip[0] / clip[3] + 1.0f) * 0.5f * f32(kDemoDeferredWidth));
        const i32 y = i32((clip[1] / clip[3] + 1.0f) * 0.5f * f32(kDemoDeferredHeight));
        // The margin of 2 keeps the 5 x 5 block inside the target: the largest x allowed is 317,
        // and its block ends at column 319.
        EXPECT_TRUE(x >= 2 && y >= 2 && x < i32(kDemoDeferredWidth) - 2 && y < i32(kDemoDeferredHeight) - 2);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.m_uFramebufferId);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        f32 rgba[5 * 5 * 4] = {};
        glReadPixels(x - 2, y - 2, 5, 5, GL_RGBA, GL_FLOAT, rgba);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        f32 sum = 0.0f;
        // Adds red, green and blue and leaves alpha out, so a white block gives 3, not 1. The
        // thresholds in the test are on that scale.
        for (u32 i = 0; i < 25; ++i)
            sum += rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2];
        return sum / 25.0f;
    }

    qCRenderView m_oView;
    qCCamera m_oCamera;
    std::unique_ptr<qCSceneGraph> m_pGraph;
    // Cubes and lights alike, as plain pointers that the fixture owns.
    std::vector<qCBasic3dGraphNode*> m_vpNodes;
    std::unique_ptr<CDeferredTestPipeline> m_pPipeline;
    std::unique_ptr<qCDefaultShadowManager> m_pManager;
    qCLightHarvester m_oHarvester;
    qCRenderPov m_oPov;
    qCGeometryPtr m_pGeometry;
    qCMaterialPtr m_pMaterial;
};
} // namespace

// The cube's face towards the spot light is brighter than its face away from it, and the ground
// inside the cube's shadow is darker than the ground beside it.
TEST_F(GlDeferredDemo, SpotLightLightsAndShadowsTheCube)
{
    ASSERT_TRUE(IsReady());
    const u32 flags = ResourceLoad_CreateApiObject;
    GetGeometryLibrary().GetResource(qCResourceRef("Meshes"_qs, "Cube.ogeo"_qs), &flags, m_pGeometry);
    // A single mesh is required because the material is set on mesh 0 alone.
    ASSERT_TRUE(m_pGeometry && m_pGeometry->HasApiObject() && m_pGeometry->GetMeshCount() == 1);

    m_pModule->CreateDefaultResources();
    // The view's target carries just a size here. The picture is read from the lights layer's own
    // target.
    m_oView.Init(CreateDynamicRenderTarget());
    m_oView.m_pTarget->m_uWidth = kDemoDeferredWidth;
    m_oView.m_pTarget->m_uHeight = kDemoDeferredHeight;
    m_pPipeline = std::make_unique<CDeferredTestPipeline>();
    // The pass families have to exist before the material is announced below, since its pass table
    // is filled from them.
    qSRenderPassFamily* main = m_pPipeline->AddPassFamily(kRenderPassFamilyMain, "Main"_qs);
    const qSRenderPassDesc* opaque = main->AddPass(kDemoDeferredOpaquePass, "PBR Opaque"_qs, 0);
    m_pPipeline->AddPassFamily(kRenderPassFamilyShadow, "Shadow"_qs)
        ->AddPass(kRenderPassBasicShadow, "Basic Shadow"_qs, 0);

    // The G-buffer material, its pass table filled as it is announced.
    m_pMaterial = CreateDynamicMaterial();
    m_pMaterial->Lock();
    m_pMaterial->SetShader("u_GBufferPbr"_qs);
    m_pMaterial->Unlock();
    ASSERT_TRUE(m_pMaterial->UiGetShader());
    m_pMaterial->m_oParams.AddVec4Param(qCHashId("u_color"_qs))->SetValue(qCVec4(1, 1, 1, 1));
    // No specular and full roughness, so that highlights do not decide the brightness comparisons.
    m_pMaterial->m_oParams.AddFloatParam(qCHashId("u_specular"_qs))->SetValue(0.0f);
    m_pMaterial->m_oParams.AddFloatParam(qCHashId("u_roughness"_qs))->SetValue(1.0f);
    m_pModule->NotifyMaterialLoaded(m_pMaterial.Get());
    // Both nodes share this geometry, so the ground is drawn with the same material as the cube.
    m_pGeometry->m_vMeshes[0]->m_pMaterial = m_pMaterial;

    // Scene: the cube, a ground under it, a shadow-casting spot light up front on the left and a
    // dim ambient light.
    m_pGraph = std::make_unique<qCSceneGraph>();
    m_pGraph->InstallPartitioner(0, qCNullPartitioner::GetStaticMetaClass());
    m_pGraph->InstallPartitioner(1, qCBasicOctree::GetStaticMetaClass());
    AddCube(qCMatrix4::Identity);
    // The unit cube scaled to 8 x 0.1 x 8 and centred at y = -0.55: its top lies at -0.5, flush
    // with the underside of the sample cube.
    AddCube(qCMatrix4(qCVec3(8, 0, 0), qCVec3(0, 0.1f, 0), qCVec3(0, 0, 8), qCVec3(0, -0.55f, 0)));
    auto* spot = new qC3dSpotLight;
    spot->SetHeldByOwner(true);
    const qCVec3 at(-3.0f, 3.0f, 3.0f);
    qCVec3 axis = qCVec3(0, 0, 0) - at;
    axis.Normalize();
    // A proper rotation: right x up = axis.
    qCVec3 right = qCVec3(0, 1, 0).Cross(axis);
    // The Y axis and the light's axis are not perpendicular, so their cross product is too short
    // (about 0.82 here). The up vector below is the product of two perpendicular unit vectors and
    // needs no normalising.
    right.Normalize();
    const qCVec3 up = axis.Cross(right);
    spot->SetLocalMatrix(qCMatrix4(right, up, axis, at));
    // The light is about 5.2 from the origin, so the cube and the sampled ground points lie well
    // within 15.
    spot->m_fDistMax = 15.0f;
    spot->m_fRange = 15.0f;
    spot->m_fAngle = 0.6f;
    spot->m_bCastShadows = true;
    spot->m_uShadowParamC = 0;
    m_pGraph->GetRoot().AddChild(spot);
    m_vpNodes.push_back(spot);
    auto* ambient = new qC3dAmbientLight;
    ambient->SetHeldByOwner(true);
    ambient->m_fDiffuseIntensity = 0.05f;
    m_pGraph->GetRoot().AddChild(ambient);
    m_vpNodes.push_back(ambient);
    // Run once all nodes are attached and before the harvester and the culler look at the
    // partition set.
    m_pGraph->Execute(qSTime());

    // Layers: G-buffer (albedo, specular, normal, depth), then the lights reading it.
    auto* gbuffer = new qCViewRenderLayer;
    gbuffer->SetName("G-buffer"_qs);
    gbuffer->m_oTarget = MakeTarget(3, TextureFormat_RGBA8, true);
    gbuffer->AddOpaquePass(opaque);
    gbuffer->SetCamera(&m_oCamera);
    m_pPipeline->AddLayer(gbuffer);
    auto* lights = new qCDeferredPbrLightsRenderLayer;
    lights->m_bEnabled = true;
    lights->m_vpInputs.Append(gbuffer);
    // The lights target is built around the G-buffer's depth texture, so the G-buffer target has
    // to be made first.
    lights->CreateTarget(m_oView, gbuffer->m_oTarget->m_pDepthTexture);
    // Brightness binds this id for reading, and id 0 would mean the default framebuffer.
    ASSERT_TRUE(lights->m_oTarget && lights->m_oTarget->m_uFramebufferId != 0);
    lights->InstallDefaultPbrMaterial(LightKind_Spot);
    lights->InstallDefaultPbrMaterial(LightKind_Ambient);
    // The cast holds because InstallDefaultPbrMaterial has just put the default material in the
    // spot slot; another material there would need another type.
    auto* spotMaterial = static_cast<qCDefaultDeferredPBRSpotLightTypeMaterial*>(lights->GetLightTypeMaterial(LightKind_Spot));
    // The slots follow the G-buffer's layout: 1 is specular and 2 is normals.
    spotMaterial->m_pMaterialSpec->SetValue(gbuffer->m_oTarget->m_aColorTextures[1]);
    spotMaterial->m_pMaterialNormals->SetValue(gbuffer->m_oTarget->m_aColorTextures[2]);
    spotMaterial->m_pRawDepth->SetValue(gbuffer->m_oTarget->m_pDepthTexture);
    lights->m_pCamera = &m_oCamera;
    lights->m_pHarvester = &m_oHarvester;
    m_pPipeline->AddLayer(lights);
    m_pPipeline->Setup(&m_oView);
    m_pPipeline->SortLayers();

    // Lights, shadows and the camera's point of view over the scene.
    m_pManager = std::make_unique<qCDefaultShadowManager>();
    m_pManager->GetPool().m_iFixedSize = 256;
    m_pManager->m_pCullCamera = &m_oCamera;
    m_pPipeline->AddShadowManager(m_pManager.get());
    m_pPipeline->SetScene(1, m_pGraph.get());
    // Lights are harvested from the same partition set that the point of view culls, so both work
    // on one scene.
    m_oHarvester.m_pSceneLights = &m_pGraph->GetPartitionSet();
    m_oHarvester.m_pShadowManager = m_pManager.get();
    m_pPipeline->AddLightHarvester(&m_oHarvester);
    m_oPov.m_uPassFamilyId = kRenderPassFamilyMain;
    // The layer's pass list has its first entry from AddOpaquePass above, so this must come after
    // that call.
    m_oPov.m_vpPasses.Append(gbuffer->m_vpPasses[0]);
    m_oPov.m_pCuller = &m_pPipeline->m_oCuller;
    m_oPov.SetSceneData(&m_pGraph->GetPartitionSet());
    m_pPipeline->AddPov(&m_oPov);

    // The layer and the shadow manager hold the camera's address, so it can be placed this late,
    // as long as that is before RenderCamera.
    m_oCamera.SetEye(qCVec3(3.0f, 2.0f, 4.0f));
    m_oCamera.SetTarget(qCVec3(0.0f, -0.3f, 0.0f));
    m_oCamera.m_fFov = 50.0f;
    m_oCamera.m_fNear = 0.5f;
    m_oCamera.m_fFar = 30.0f;
    qCTexturePtr output;
    m_pPipeline->RenderCamera(&m_oCamera, output);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The lights layer is the last in the chain, so its colour texture is the pipeline's output.
    EXPECT_EQ(output.Get(), lights->m_oTarget->m_aColorTextures[0].Get());
    ASSERT_EQ(m_oHarvester.GetLights(LightKind_Spot).GetCount(), 1u);
    ASSERT_NE(m_oHarvester.GetLights(LightKind_Spot)[0].m_pForward, nullptr);
    EXPECT_TRUE(m_oHarvester.GetLights(LightKind_Spot)[0].m_pForward->m_bHasShadow);
    // One batch for each kind of light in the scene, ambient and spot, with one draw apiece; the
    // ambient one comes first.
    EXPECT_EQ(lights->GetLastFrameBatches(), 2u);
    ASSERT_EQ(lights->GetLastFrameDraws().size(), 2u);
    EXPECT_FALSE(lights->GetLastFrameDraws()[0].m_bVolume) << "ambient lights cover the screen";

    qCRenderTarget& light = *lights->m_oTarget;
    // From the centre of the +Z face the light lies along (-3, 3, 2.5), about 59 degrees off the
    // normal, so it is lit. From the +X face it lies along (-3.5, 3, 3), behind the surface, which
    // leaves that face the ambient light. The camera at (3, 2, 4) sees both.
    const f32 towards = Brightness(light, qCVec3(0.0f, 0.0f, 0.5f));
    const f32 away = Brightness(light, qCVec3(0.5f, 0.0f, 0.0f));
    EXPECT_GT(towards, 0.2f);
    // The added 0.01 makes the check fail if both faces are black.
    EXPECT_GT(towards, away * 2.0f + 0.01f) << towards << " vs " << away;
    // The ray from the light to (1.2, -0.5, -1.2) enters the cube at the middle of its top, (0,
    // 0.5, 0), so this point is in shadow. The ray to the mirrored point at z = 1.2 stays at z of
    // 1.2 or more and misses the cube, which ends at 0.5.
    const f32 shadowed = Brightness(light, qCVec3(1.2f, -0.5f, -1.2f));
    const f32 beside = Brightness(light, qCVec3(1.2f, -0.5f, 1.2f));
    EXPECT_GT(beside, 0.05f);
    EXPECT_GT(beside, shadowed * 2.0f + 0.01f) << beside << " vs " << shadowed;
}

// Every light type material's shader, and the shadow and G-buffer materials' shaders, build into
// a program for the key the lights layer (or the pass) asks for.
TEST_F(GlDeferredDemo, EveryLightShadowAndGBufferShaderBuilds)
{
    ASSERT_TRUE(IsReady());
    // Belongs to no pipeline and draws nothing; it supplies the volume mesh for each kind of
    // light.
    qCDeferredPbrLightsRenderLayer layer;
    struct SCase
    {
        i32 m_iKind;
        qILightTypeMaterial* m_pType;
    };
    std::vector<std::unique_ptr<qILightTypeMaterial>> types;
    const SCase cases[] = {
        {LightKind_Ambient, new qCDefaultDeferredPBRAmbLightTypeMaterial},
        {LightKind_Directional, new qCDefaultDeferredPBRDirLightTypeMaterial},
        {LightKind_Spot, new qCDefaultDeferredPBRSpotLightTypeMaterial},
        {LightKind_Omni, new qCDefaultDeferredPBROmniLightTypeMaterial},
        {LightKind_Ambient, new qCGenPbrAmbLightTypeMaterial},
        {LightKind_Directional, new qCGenPbrDirLightTypeMaterial},
        {LightKind_Spot, new qCGenPbrSpotLightTypeMaterial},
        {LightKind_Omni, new qCGenPbrOmniLightTypeMaterial},
    };
    // Shared by both loops, so within each loop the keys can differ only through the draw.
    qSRenderViewData identity(qCMatrix4::Identity, qCMatrix4::Identity);
    identity.m_bLighting = false;
    for (const SCase& c : cases)
    {
        // The list takes ownership of the material type here; the table holds plain pointers.
        types.emplace_back(c.m_pType);
        c.m_pType->Init();
        SCOPED_TRACE(c.m_pType->GetShaderName());
        ASSERT_TRUE(c.m_pType->m_oMaterial);
        qCShader* shader = c.m_pType->m_oMaterial->UiGetShader();
        ASSERT_NE(shader, nullptr);
        // The key the lights layer builds for the kind's volume.
        qSRenderDraw draw;
        // The mesh depends on the kind alone, so the default and the generated material of one
        // kind are tested with the same one.
        draw.m_pMeshBuffer = layer.GetVolumeMesh(c.m_iKind).Get();
        draw.m_pMaterial = c.m_pType->m_oMaterial.Get();
        draw.m_bUnlit = true;
        const u64 key = BuildShaderVariantKey(draw, identity, 0, GetMaterialPassSwitches());
        const qCShaderVariantPtr* slot = shader->GetVariant(key, nullptr);
        // GetVariant returns a pointer to a slot, so the checks run in order: a slot, a variant in
        // it, a GPU program, and no missing mark. Each guards the dereference in the next.
        EXPECT_TRUE(slot && *slot && (*slot)->GetGpuObject() && !(*slot)->IsMissing());
    }
    types.clear();

    // The shadow material of a shadow layer, and the G-buffer material, through a plain draw key.
    qCShadowRenderLayer shadow;
    shadow.Setup(256, qSShadowLayerKey{1, 1, TextureFormat_Depth});
    qCMaterialPtr gbuffer = CreateDynamicMaterial();
    gbuffer->Lock();
    gbuffer->SetShader("u_GBufferPbr"_qs);
    gbuffer->Unlock();
    for (qCMaterial* material : {shadow.GetShadowMaterial().Get(), gbuffer.Get()})
    {
        ASSERT_TRUE(material && material->UiGetShader());
        SCOPED_TRACE(material->UiGetShader()->Ui_GetName().CStr());
        qSRenderDraw draw;
        // Unlike the light draws above, this one sets neither a mesh buffer nor the unlit flag.
        draw.m_pMaterial = material;
        const u64 key = BuildShaderVariantKey(draw, identity, 0, GetMaterialPassSwitches());
        const qCShaderVariantPtr* slot = material->UiGetShader()->GetVariant(key, nullptr);
        EXPECT_TRUE(slot && *slot && (*slot)->GetGpuObject() && !(*slot)->IsMissing());
    }
    // The shadow layer is a local in neither the pool nor the pipeline, so ReleaseHeld would not
    // find its target and it is released by hand.
    ReleaseTarget(shadow.m_oTarget.Get());
    gbuffer.Release();
}

// Light type materials' parameters, and how the deferred lights layer draws each light.
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"

#include "partitioning/TriangleMesh.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Each test gets a fresh recording module. As a member it outlives both the test body and
// TearDown, so the meshes deleted in TearDown still have a module to hand their GPU objects to.
class LightTypeMaterials : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Volume meshes made here go before this module does.
    void TearDown() override { GetMeshBufferLibrary().DeleteUnusedResources(); }
    qCRecordingRenderModuleScope m_oModule;
};

// Baseline that the tests change one field at a time. No forward record is attached here, so a
// light made by this function has no shadow map until a test links one.
qSLightDescription Record()
{
    qSLightDescription light;
    light.m_oData = MakeDefaultLightRenderData();
    return light;
}
} // namespace

TEST_F(LightTypeMaterials, ParametersInOrderAndShaders)
{
    // m_vFirstOwn lists the names expected right after the common block, starting at index 4. It
    // need not cover the whole list, only its beginning.
    struct SCase
    {
        qILightTypeMaterial* m_pMaterial;
        const char* m_pName;
        std::vector<const char*> m_vFirstOwn;
    };
    qCDefaultDeferredPBRDirLightTypeMaterial dir;
    qCGenPbrSpotLightTypeMaterial spot;
    qCGenPbrAmbLightTypeMaterial amb;
    const SCase cases[] = {
        {&dir, "Default Directional", {"MaterialAlbedo", "MaterialSpec", "MaterialNormals", "RawDepth", "p_lightDirection"}},
        {&spot, "Default Generic Spot", {"u_MRT1", "u_MRT2", "u_MRT3", "u_RawDepth", "u_LightPosition"}},
        {&amb, "Default Generic Ambient", {"u_lightColor", "u_lightIntensity", "u_MRT1"}},
    };
    for (const SCase& c : cases)
    {
        // Init has to run first: the material and the parameter list checked below are read only
        // after it.
        c.m_pMaterial->Init();
        EXPECT_STREQ(c.m_pMaterial->GetName(), c.m_pName);
        ASSERT_TRUE(c.m_pMaterial->m_oMaterial);
        EXPECT_FALSE(c.m_pMaterial->m_oMaterial->m_bFog);
        // Init touches only the shader and fog: the material keeps culling back faces.
        EXPECT_EQ(c.m_pMaterial->m_oMaterial->m_eCullMode, 2u) << c.m_pName;
        const auto& params = c.m_pMaterial->m_oParams;
        // These four names open every list in this exact order, so index i of a material's own
        // names is found at 4 + i. A parameter inserted before them would shift each later check.
        const char* common[4] = {"InvViewProj", "InvProj", "InvView", "EyePos"};
        // Parameters keep a hash for a name, so the expected text is hashed the same way before
        // comparing.
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(params.GetParams()[i]->GetName(), qCHashId(qCTStringRef<>(common[i]))) << c.m_pName << " " << i;
        for (u32 i = 0; i < c.m_vFirstOwn.size(); ++i)
            EXPECT_EQ(params.GetParams()[4 + i]->GetName(), qCHashId(qCTStringRef<>(c.m_vFirstOwn[i])))
                << c.m_pName << " " << c.m_vFirstOwn[i];
    }
    // After its own twelve, the directional light's two cascade parameters.
    ASSERT_EQ(dir.m_oParams.GetCount(), 4u + 4u + 12u + 2u);
    // Indices 0 to 3 are the common block, 4 to 7 run from MaterialAlbedo to RawDepth, and 8 to 19
    // are the twelve starting at p_lightDirection. That leaves 20 and 21 for the cascades.
    EXPECT_EQ(dir.m_oParams.GetParams()[20]->GetName(), qCHashId("gDirectShadowMatrixs"_qs));
    EXPECT_EQ(dir.m_oParams.GetParams()[21]->GetName(), qCHashId("gCascadeCount"_qs));
}

TEST_F(LightTypeMaterials, DirectionalBoxAndShadowSwitch)
{
    qCDefaultDeferredPBRDirLightTypeMaterial dir;
    dir.Init();
    // Box sizes: both must exceed 0.1, else 0.1 x 0.1.
    const f32 sizes[][2] = {{0.0f, 0.0f}, {50.0f, 0.05f}};
    // The second pair has one good side and one too small. Falling back per side would give 2 / 50
    // = 0.04 on x, while the expected 20 = 2 / 0.1 on both axes shows that one bad side resets
    // both.
    for (const auto& size : sizes)
    {
        qSLightDescription light = Record();
        light.m_oData.m_afDirectionalBox[0] = size[0];
        light.m_oData.m_afDirectionalBox[1] = size[1];
        dir.Apply(light);
        // Only the size of the scale matters here, so the sign, which depends on the axis
        // convention, is dropped.
        EXPECT_FLOAT_EQ(std::fabs(dir.m_pLightMatrix->GetValue().m_af[0][0]), 20.0f) << size[0];
        EXPECT_FLOAT_EQ(std::fabs(dir.m_pLightMatrix->GetValue().m_af[1][1]), 20.0f) << size[1];
    }
    // Equal near and far: a unit depth, not a division by zero.
    {
        qSLightDescription flat = Record();
        // Entries 2 and 3 are the near and far distances, and their difference, here 5 - 5 = 0,
        // would be the divisor of the depth scale.
        flat.m_oData.m_afDirectionalBox[2] = flat.m_oData.m_afDirectionalBox[3] = 5.0f;
        dir.Apply(flat);
        const qCMatrix4& m = dir.m_pLightMatrix->GetValue();
        // A zero divisor would show up as infinity or NaN somewhere in the matrix, so all the
        // elements are looked at rather than the depth terms alone.
        for (const auto& row : m.m_af)
            for (f32 value : row)
                EXPECT_TRUE(std::isfinite(value));
    }
    // Casting shadows with the switch off: no shadow, identity matrix, the default texture.
    qSLightDescription light = Record();
    light.m_oData.m_bCastShadows = true;
    // A matrix that is clearly not the identity is planted first. Without it the identity check
    // below would also pass if Apply never wrote the parameter.
    dir.m_pShadowMatrix->SetValue(qCMatrix4(qCVec3(2, 0, 0), qCVec3(0, 2, 0), qCVec3(0, 0, 2), qCVec3(1, 1, 1)));
    // The switch is shared by the whole process, so it is put back right after the one call that
    // needs it off, before any check runs.
    GetMaterialPassSwitches().m_bShadows = false;
    dir.Apply(light);
    GetMaterialPassSwitches().m_bShadows = true;
    EXPECT_FALSE(dir.m_pComputeShadow->GetValue());
    EXPECT_EQ(dir.m_pShadowMatrix->GetValue(), qCMatrix4::Identity);
    // The module may have no defaults, in which case the shadow map parameter is expected to be
    // null instead of the default texture.
    const qCRenderDefaults* defaults = m_oModule->GetDefaults();
    EXPECT_EQ(dir.m_pShadowMap->GetValue().Get(), defaults ? defaults->m_pDefaultTexture.Get() : nullptr);
    // Shadowed, but no map this frame (no forward record): lit unshadowed, the old parameters kept.
    const qCMatrix4 kept(qCVec3(3, 0, 0), qCVec3(0, 3, 0), qCVec3(0, 0, 3), qCVec3(1, 2, 3));
    // This matrix differs from both the identity and the one in the shadow record below, so the
    // check can tell "left alone" from "reset" and from "copied".
    dir.m_pShadowMatrix->SetValue(kept);
    dir.Apply(light);
    EXPECT_FALSE(dir.m_pComputeShadow->GetValue()) << "no map to compare against";
    EXPECT_EQ(dir.m_pShadowMatrix->GetValue(), kept);
    // Shadowed with a map: its matrix and level 3.
    qSShadowInfo info;
    // The translation makes this matrix distinct from the kept one, which shows that Apply really
    // replaced the parameter this time.
    info.m_amMatrices[0].SetTranslation(qCVec3(0.0f, 7.0f, 0.0f));
    qSForwardLightData forward;
    forward.m_pShadowData = &info;
    // The light, the forward record and the shadow info are linked by plain pointers. All three
    // must stay alive until the last Apply, and later edits to forward or info are seen without
    // linking them again.
    light.m_pForward = &forward;
    dir.Apply(light);
    EXPECT_TRUE(dir.m_pComputeShadow->GetValue());
    EXPECT_EQ(dir.m_pShadowMatrix->GetValue(), info.m_amMatrices[0]);
    EXPECT_EQ(dir.m_pShadowFilteringLevel->GetValue(), 3);
    EXPECT_EQ(dir.m_pCascadeCount->GetValue(), 0) << "one map, no cascades";
    // A cascaded map: every cascade's matrix, so that each point reads its own quadrant.
    forward.m_uKindCode = ForwardLightCode_Cascaded;
    info.m_uCascadeCount = 3;
    // Index 2 is the last of three cascades. Marking that one shows that the copy runs to the end
    // and does not stop at the first matrix.
    info.m_amMatrices[2].SetTranslation(qCVec3(0.0f, 0.0f, 9.0f));
    dir.Apply(light);
    EXPECT_EQ(dir.m_pCascadeCount->GetValue(), 3);
    // The used count is asserted before element 2 is read, since a shorter copy would leave
    // nothing meaningful there.
    ASSERT_EQ(dir.m_pCascadeMatrices->m_uUsed, 3u);
    EXPECT_EQ(dir.m_pCascadeMatrices->m_vValues[2], info.m_amMatrices[2]);
    // The cascaded record is still attached, so the switch is the only thing that can bring the
    // count from 3 back to 0.
    GetMaterialPassSwitches().m_bShadows = false;
    dir.Apply(light);
    GetMaterialPassSwitches().m_bShadows = true;
    EXPECT_EQ(dir.m_pCascadeCount->GetValue(), 0) << "shadows off";
}

TEST_F(LightTypeMaterials, SpotIgnoresTheSwitchAndGenericOmniSquaresItsRange)
{
    qCDefaultDeferredPBRSpotLightTypeMaterial spot;
    spot.Init();
    qSLightDescription light = Record();
    light.m_oData.m_bCastShadows = true;
    // The third axis has length 2 on purpose. Negated alone it would be (0, 0, -2), so the
    // expected (0, 0, -1) also proves the normalising. The last row is the position.
    light.m_oData.m_mWorld = qCMatrix4(qCVec3(1, 0, 0), qCVec3(0, 1, 0), qCVec3(0, 0, 2), qCVec3(1, 2, 3));
    // The switch stays off across both Apply calls, so the different results can only come from
    // the forward record attached between them.
    GetMaterialPassSwitches().m_bShadows = false;
    spot.Apply(light);
    // Casting shadows without a map this frame: the shadow code stays off, or the shader would
    // compare against a map that was never rendered for this light.
    EXPECT_FALSE(spot.m_pComputeShadow->GetValue()) << "no map this frame";
    qSShadowInfo info;
    qSForwardLightData forward;
    forward.m_pShadowData = &info;
    light.m_pForward = &forward;
    spot.Apply(light);
    GetMaterialPassSwitches().m_bShadows = true;
    EXPECT_TRUE(spot.m_pComputeShadow->GetValue()) << "a map, whatever the switch";
    EXPECT_EQ(spot.m_pLightDirection->GetValue(), qCVec3(0, 0, -1)) << "axis negated and normalised";
    EXPECT_EQ(spot.m_pLightPosition->GetValue(), qCVec3(1, 2, 3));
    // The same light is reused for the omni material, so the spot's shadow record is detached
    // before that.
    light.m_pForward = nullptr;

    qCGenPbrOmniLightTypeMaterial omni;
    omni.Init();
    // The radius parameter receives the range as it is, 10, and the intensity parameter receives
    // its square, 10 x 10 = 100. The range 10 keeps the two values apart, where 1 would not.
    light.m_oData.m_fRange = 10.0f;
    omni.Apply(light);
    EXPECT_EQ(omni.m_pLightRadius->GetValue(), 10.0f);
    EXPECT_EQ(omni.m_pLightIntensity->GetValue(), 100.0f);
}

TEST_F(LightTypeMaterials, LightsLayerVolumesOrFullScreenQuads)
{
    // Nothing is installed or rendered before these checks: a newly built layer must already own a
    // material for each kind and a mesh for each kind that can be drawn as a volume.
    qCDeferredPbrLightsRenderLayer layer;
    for (i32 kind = 0; kind < 4; ++kind)
        ASSERT_NE(layer.GetLightTypeMaterial(kind), nullptr);
    // 194 vertices in all: 192 on the rings and one for each pole.
    EXPECT_EQ(layer.GetVolumeMesh(LightKind_Omni)->m_oMeshSet.GetFirstMesh()->m_vVertices.GetCount(), 16u * 12u + 2u);
    // Six faces of two triangles each.
    EXPECT_EQ(layer.GetVolumeMesh(LightKind_Directional)->m_oMeshSet.GetFirstMesh()->m_vTriangles.GetCount(), 12u);
    EXPECT_EQ(layer.GetVolumeMesh(LightKind_Spot)->m_oMeshSet.GetFirstMesh()->m_vTriangles.GetCount(), 30u);
    // Built by the mesh's own shape builders: the sphere's poles come first, the box's second vertex
    // is its (x0, y0, z1) corner, the cone's rim starts at (r sin 0, r cos 0, h) = (0, 1, 0.5).
    const auto vertex = [&](i32 kind, u32 i) {
        return layer.GetVolumeMesh(kind)->m_oMeshSet.GetFirstMesh()->m_vVertices[i].m_v3Position;
    };
    EXPECT_EQ(vertex(LightKind_Omni, 0), qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(vertex(LightKind_Omni, 1), qCVec3(0.0f, -1.0f, 0.0f));
    // The corner sits at half a unit on x and y but at a full unit on z. Scaling the third axis by
    // a depth therefore puts this face exactly that depth along the light's axis.
    EXPECT_EQ(vertex(LightKind_Directional, 1), qCVec3(-0.5f, -0.5f, 1.0f));
    EXPECT_EQ(vertex(LightKind_Directional, 2), qCVec3(0.5f, -0.5f, 1.0f));
    EXPECT_EQ(vertex(LightKind_Spot, 0), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(vertex(LightKind_Spot, 1), qCVec3(0.0f, 1.0f, 0.5f));
    // The tip lies at the origin and the rim at z 0.5, so a normal along -Z points backwards, away
    // from the body of the cone.
    EXPECT_EQ(layer.GetVolumeMesh(LightKind_Spot)->m_oMeshSet.GetFirstMesh()->m_vVertices[0].m_v3Normal,
              qCVec3(0.0f, 0.0f, -1.0f));

    qCCamera camera;
    camera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
    camera.SetTarget(qCVec3(0.0f, 0.0f, -1.0f));
    camera.m_fNear = 1.0f;
    // GetVolume is called directly here, without Render, so the camera it judges the near plane
    // against must be handed over first.
    layer.PrepareCameraFrame(camera, 64, 64);
    // The axis becomes the third row of the world matrix, the direction in which the light shines.
    // The shader's light direction parameter is the opposite of it.
    auto at = [](const qCVec3& position, const qCVec3& axis) {
        qSLightDescription light = Record();
        light.m_oData.m_mWorld = qCMatrix4(qCVec3(1, 0, 0), qCVec3(0, 1, 0), axis, position);
        return light;
    };
    struct SCase
    {
        const char* m_pWhat;
        i32 m_iKind;
        qSLightDescription m_oLight;
        bool m_bVolume;
    };
    // The sphere's nearest point is at z -25, well beyond the near plane 1 unit ahead, so it can
    // be drawn as a volume.
    qSLightDescription omniFar = at(qCVec3(0, 0, -30), qCVec3(0, 0, 1));
    omniFar.m_oData.m_fRange = 5.0f;
    qSLightDescription omniNear = omniFar;
    // Now the nearest point is at z -30 + 29.5 = -0.5, closer than the near plane. The sphere
    // would be clipped open there, so a full-screen quad is needed.
    omniNear.m_oData.m_fRange = 29.5f;
    // The tip is 10 ahead and the cone runs on to z -15, so no part of it comes near the camera.
    qSLightDescription spotAway = at(qCVec3(0, 0, -10), qCVec3(0, 0, -1));
    spotAway.m_oData.m_fRange = 5.0f;
    spotAway.m_oData.m_fSpotAngle = 0.3f;
    // The tip is 5 behind the eye and shines forward for 20, which puts the eye on the cone's
    // axis, inside the volume.
    qSLightDescription spotAround = at(qCVec3(0, 0, 5), qCVec3(0, 0, -1));
    spotAround.m_oData.m_fRange = 20.0f;
    spotAround.m_oData.m_fSpotAngle = 0.5f;
    qSLightDescription boxed = at(qCVec3(0, 0, -20), qCVec3(0, 0, -1));
    boxed.m_oData.m_afDirectionalBox[0] = boxed.m_oData.m_afDirectionalBox[1] = 4.0f;
    boxed.m_oData.m_afDirectionalBox[2] = 1.0f;
    boxed.m_oData.m_fRange = 5.0f;
    qSLightDescription unboxed = boxed;
    // This flag is the only difference from the boxed light, so it alone decides that the
    // directional light has no bounded volume.
    unboxed.m_oData.m_bFlagG = false;
    const SCase cases[] = {
        {"omni far away", LightKind_Omni, omniFar, true},
        {"omni reaching the near plane", LightKind_Omni, omniNear, false},
        {"spot ahead, pointing away", LightKind_Spot, spotAway, true},
        {"camera inside the cone", LightKind_Spot, spotAround, false},
        {"boxed directional ahead", LightKind_Directional, boxed, true},
        {"directional without box", LightKind_Directional, unboxed, false},
        {"ambient", LightKind_Ambient, Record(), false},
    };
    for (const SCase& c : cases)
    {
        qCMatrix4 world;
        // The return value chooses the way to draw: true means that world places the kind's mesh,
        // false means a full-screen quad.
        EXPECT_EQ(layer.GetVolume(c.m_iKind, c.m_oLight, world), c.m_bVolume) << c.m_pWhat;
    }
    qCMatrix4 world;
    // The world matrix is read only after a true result. It scales the unit sphere by the range,
    // 5, and moves it to the light's position.
    ASSERT_TRUE(layer.GetVolume(LightKind_Omni, omniFar, world));
    EXPECT_EQ(world.m_af[0][0], 5.0f);
    EXPECT_EQ(world.GetRow(3), qCVec3(0, 0, -30));
    ASSERT_TRUE(layer.GetVolume(LightKind_Directional, boxed, world));
    EXPECT_EQ(world.GetRow(2), qCVec3(0, 0, -5)) << "z scaled by the depth";
}

namespace
{
// Compiles every variant and notes each "u_hookRange" value handed to a program.
class CHookModule : public qCRecordingRenderModule
{
public:
    // The program is attached only once. A repeated call finds it and leaves it, so no earlier
    // object is overwritten and lost.
    bool CreateShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (!variant.GetGpuObject())
            variant.SetGpuObject(new qCRecordingGpuObject(nullptr, "program"));
        return true;
    }
    // The object goes to the module's release queue instead of being deleted on the spot. Clearing
    // the variant's pointer then makes a second call do nothing.
    bool DestroyShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        if (auto* object = static_cast<qIResourceGpuObject*>(variant.GetGpuObject()))
        {
            QueueReleasedGpuObject(object);
            variant.SetGpuObject(nullptr);
        }
        return true;
    }
    void ApplyShaderParams(qCShaderVariant&, qCShaderParamSet& set, const qSShaderParamsOptions&) override
    {
        // A set without this parameter, or with another type under that name, gives null and is
        // skipped. The list therefore has entries only for draws made with the hook material's
        // set.
        if (auto* range = dynamic_cast<qCFloatShaderParam*>(set.FindParam(qCHashId("u_hookRange"_qs))))
            m_vRanges.push_back(range->GetValue());
    }
    std::vector<f32> m_vRanges;
    // The states are kept in call order and may include some that are not a light's, which is why
    // the test looks at the end of this list.
    void ApplyRenderState(qSRenderState& state) override { m_vDepthTests.push_back(state.m_iDepthTest); }
    std::vector<i32> m_vDepthTests;
    void BeginTargetPass(qIRenderLayer&, const qCUInt2&) override { m_vLayerCalls.push_back("BeginLayer"); }
    void EndTargetPass(qIRenderLayer&, qCRenderView&) override { m_vLayerCalls.push_back("EndLayer"); }
    void Clear(const qCColor&, bool, bool) override { m_vLayerCalls.push_back("Clear"); }
    std::vector<std::string> m_vLayerCalls;
};

// A light type material of a game's own: the common parameters, one of its own, and a shader that
// compiles every key.
class CHookOmniMaterial : public qILightTypeMaterial
{
public:
    CHookOmniMaterial() : qILightTypeMaterial("Hook Omni", "") {}
    // The common four are added first, in the order that the built-in materials use, and the
    // material's own parameter follows at index 4.
    void Init() override
    {
        m_oMaterial = CreateDynamicMaterial();
        m_pInvViewProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvViewProj");
        m_pInvProj = Add(&qCShaderParamSet::AddMatrix4Param, "InvProj");
        m_pInvView = Add(&qCShaderParamSet::AddMatrix4Param, "InvView");
        m_pEyePos = Add(&qCShaderParamSet::AddVec3Param, "EyePos");
        m_pRange = Add(&qCShaderParamSet::AddFloatParam, "u_hookRange");
        GetShaderLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, m_pShaderRef);
        // The dynamic material draws with the same shader that m_pShaderRef holds.
        m_oMaterial->m_oShader.GetPointer() = m_pShaderRef;
    }
    // Runs once per light. m_pRange is null until Init has run, so Init must come before the first
    // draw.
    void Apply(const qSLightDescription& light) override
    {
        ++m_uApplied;
        m_pRange->SetValue(light.m_oData.m_fRange);
    }
    ~CHookOmniMaterial() override
    {
        // The material goes first, because it still refers to the shader that the next line lets
        // go.
        m_oMaterial.Release();
        m_pShaderRef.Release();
    }
    qCFloatShaderParam* m_pRange = nullptr;
    qCShaderPtr m_pShaderRef;
    u32 m_uApplied = 0;
};
} // namespace

// The hook a game's pipeline uses: its own type material, installed in place of the omni one,
// takes every omni light's record and its parameters reach the bound program.
TEST(LightTypeMaterialHook, AnInstalledSubclassDrawsTheKindsLights)
{
    // This is a plain test without the fixture, so it has to start the reflection system itself.
    EnsureMetaStarted();
    // The counters are global. They are reset here and again at the end so that neither earlier
    // nor later tests see each other's counts.
    GetRenderFrameCounters().Reset();
    CHookModule module;
    {
        // The scene, the layer and the hook live in this inner scope. They are gone before the
        // clean-up below, while the module, declared outside, is still there to take their GPU
        // objects.
        qCSceneGraph graph;
        // Two omni lights of one material, one casting shadows: one batch. The first stands 20 ahead
        // with range 5, the second reaches the near plane.
        for (const auto& [z, cast] : {std::pair{-20.0f, true}, std::pair{-3.0f, false}})
        {
            auto* omni = new qC3dOmniLight;
            omni->m_uRenderPath = LightRenderPath_Deferred;
            omni->m_fDistMax = 5.0f;
            omni->m_fRange = 5.0f;
            omni->m_bCastShadows = cast;
            qCMatrix4 at;
            // With range 5 the first light covers z -25 to -15, all ahead of the camera. The
            // second covers z -8 to 2, which includes the eye itself.
            at.SetTranslation(qCVec3(0.0f, 0.0f, z));
            omni->SetLocalMatrix(at);
            graph.GetRoot().AddChild(omni);
        }
        // The nodes must be brought up to date before harvesting, since the harvester reads the
        // lights from the graph's partition set.
        graph.UpdateDirtyNodes();
        qCLightHarvester harvester;
        harvester.m_pSceneLights = &graph.GetPartitionSet();
        harvester.Harvest();
        ASSERT_EQ(harvester.GetLights(LightKind_Omni).GetCount(), 2u);
        const f32 range = harvester.GetLights(LightKind_Omni)[0].m_oData.m_fRange;
        ASSERT_EQ(range, 5.0f);

        auto* hook = new CHookOmniMaterial;
        // Init comes before the hook is installed, because rendering calls Apply, which writes
        // through the parameter Init creates.
        hook->Init();
        qCDeferredPbrLightsRenderLayer layer;
        layer.SetLightTypeMaterial(hook, LightKind_Omni);
        EXPECT_EQ(layer.GetLightTypeMaterial(LightKind_Omni), hook);
        layer.m_pHarvester = &harvester;
        qCCamera camera;
        camera.SetEye(qCVec3(0.0f, 0.0f, 0.0f));
        camera.SetTarget(qCVec3(0.0f, 0.0f, -1.0f));
        camera.m_fNear = 1.0f;
        layer.m_pCamera = &camera;
        qCRenderPipeline pipeline;
        qCRenderView view;
        view.m_oViewport.m_uWidth = 64;
        view.m_oViewport.m_uHeight = 64;
        layer.Render(pipeline, view);

        // Apply runs for each light even though both share one batch. Casting shadows does not
        // split the batch, so the count is two here and one for the batches below.
        EXPECT_EQ(hook->m_uApplied, 2u);
        ASSERT_EQ(module.m_vRanges.size(), 2u) << "the subclass's parameters reach the program";
        EXPECT_EQ(module.m_vRanges[0], range);
        EXPECT_EQ(layer.GetLastFrameBatches(), 1u);
        ASSERT_EQ(layer.GetLastFrameDraws().size(), 2u);
        EXPECT_EQ(layer.GetLastFrameDraws()[0].m_iKind, LightKind_Omni);
        // Each light's own state comes last, in draw order: its sphere tested "less", the
        // full-screen quad untested.
        std::vector<i32> expected;
        // The draw order is taken from the layer instead of being assumed. The expected list may
        // be {1, 0} or {0, 1}, and the next check makes sure that exactly one light was drawn as a
        // volume.
        for (const auto& drawn : layer.GetLastFrameDraws())
            expected.push_back(drawn.m_bVolume ? 1 : 0);
        ASSERT_EQ(std::count(expected.begin(), expected.end(), 1), 1);
        // This also guards the end() - 2 below, which needs at least two recorded states.
        ASSERT_GE(module.m_vDepthTests.size(), 2u);
        EXPECT_EQ(std::vector<i32>(module.m_vDepthTests.end() - 2, module.m_vDepthTests.end()), expected);
        // The frame is one layer pass of the module's: begun before its clear, ended after the draws.
        EXPECT_EQ(module.m_vLayerCalls, (std::vector<std::string>{"BeginLayer", "Clear", "EndLayer"}));
    }
    // The order matters: the defaults and the now unused meshes and textures first give up their
    // GPU objects, and only then is the queue emptied.
    module.ReleaseDefaultResources();
    GetMeshBufferLibrary().DeleteUnusedResources();
    GetTextureLibrary().DeleteUnusedResources();
    // With the limit raised to the largest value, the single release call that follows can empty
    // the whole queue.
    module.SetReleaseLimit(~0ull);
    module.ReleaseGpuObjects();
    GetRenderFrameCounters().Reset();
}

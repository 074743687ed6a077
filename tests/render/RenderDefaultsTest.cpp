/*
 * Creates the render module's built-in textures, materials and quad meshes and checks the shader
 * parameters that draws receive. The recording module lists the parameter sets it is given
 * together with a stage number, so the tests can compare which sets a draw applies and in which
 * order. Parameters are reached by name, by member pointer or by place in their set. The global
 * parameter set, the current pipeline set and the fog switch are shared state, so a test that
 * changes one of them puts it back before it ends.
 */
#include "meta/MetaTestSupport.h"
#include "render/2dQuad.h"
#include "render/DrawItem.h"
#include "render/Material.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/layers/RenderPass.h"
#include "render/Camera.h"
#include "render/shadergraph/ShaderVariantKey.h"
#include "partitioning/TriangleMesh.h"

#include <cstring>

TEST(RenderDefaultsTest, ColourTexturesHoldTheirWordAsLittleEndianRgba)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    const qCRenderDefaults* defaults = module->GetDefaults();
    ASSERT_NE(defaults, nullptr);
    struct qSCase
    {
        u32 m_uIndex;
        u8 m_aBytes[4];
    };
    // Bytes stand in memory order red, green, blue, alpha: opaque black is 00 00 00 FF, which a
    // little-endian machine reads as the word 0xFF000000. The flat normal's 80 80 FF unpacks by 2
    // * v / 255 - 1 to about (0, 0, 1), a normal straight out of the surface.
    const qSCase cases[] = {
        {qCRenderDefaults::White, {0xFF, 0xFF, 0xFF, 0xFF}},       {qCRenderDefaults::Black, {0x00, 0x00, 0x00, 0xFF}},
        {qCRenderDefaults::Red0, {0xFF, 0x00, 0x00, 0xFF}},        {qCRenderDefaults::Red2, {0xFF, 0x00, 0x00, 0xFF}},
        {qCRenderDefaults::Transparent, {0x00, 0x00, 0x00, 0x00}}, {qCRenderDefaults::Grey, {0x88, 0x88, 0x88, 0xFF}},
        {qCRenderDefaults::FlatNormal, {0x80, 0x80, 0xFF, 0xFF}},
    };
    for (const qSCase& c : cases)
    {
        const qCTexturePtr& texture = defaults->m_apColorTextures[c.m_uIndex];
        ASSERT_TRUE(texture) << c.m_uIndex;
        EXPECT_EQ(texture->GetWidth(), 1u);
        EXPECT_EQ(texture->GetHeight(), 1u);
        EXPECT_TRUE(texture->GetGpuObject()) << c.m_uIndex;
        ASSERT_NE(texture->m_pPixels, nullptr) << "the CPU copy is kept";
        EXPECT_EQ(std::memcmp(texture->m_pPixels, c.m_aBytes, 4), 0) << c.m_uIndex;
    }
    EXPECT_NE(defaults->m_apColorTextures[qCRenderDefaults::Red0].Get(),
              defaults->m_apColorTextures[qCRenderDefaults::Red1].Get())
        << "three separate red textures";

    // The usable texture: the given one once it is loaded and on the GPU, otherwise white.
    const qCTexturePtr& white = module->GetWhiteTexture();
    const qCTexturePtr& grey = defaults->m_apColorTextures[qCRenderDefaults::Grey];
    EXPECT_EQ(module->GetUsableTexture(grey).Get(), grey.Get());
    // This one is not loaded and has no GPU object, so white must stand in; an empty pointer gets
    // the same treatment.
    qCTexture loose;
    EXPECT_EQ(module->GetUsableTexture(qCTexturePtr(&loose)).Get(), white.Get());
    EXPECT_EQ(module->GetUsableTexture(qCTexturePtr()).Get(), white.Get());

    // The time parameter lives in the global set while the defaults do.
    ASSERT_NE(module->GetTimeParam(), nullptr);
    EXPECT_EQ(GetGlobalShaderParams().FindParam(qCHashId("time"_qs)), module->GetTimeParam());
    module->ReleaseDefaultResources();
    EXPECT_EQ(module->GetTimeParam(), nullptr);
    // Other tests fill the same global set, so the release must leave no entry behind.
    EXPECT_TRUE(GetGlobalShaderParams().IsEmpty());
    EXPECT_FALSE(module->GetWhiteTexture());
}

TEST(RenderDefaultsTest, StandardParametersFollowTheTransformAndFog)
{
    EnsureMetaStarted();
    qCStandardShaderParams params;
    // The counts match the names listed in the draw setup test below: four for the transform,
    // three for the view, two for the geometry stage. The light set starts without parameters.
    EXPECT_EQ(params.m_oTransformSet.GetCount(), 4u);
    EXPECT_EQ(params.m_oViewSet.GetCount(), 3u);
    EXPECT_EQ(params.m_oGeometrySet.GetCount(), 2u);
    EXPECT_TRUE(params.m_oLightSet.IsEmpty());
    EXPECT_EQ(params.m_oTransformSet.FindParam(qCHashId("normalWorld"_qs)), params.m_pNormalWorld);
    EXPECT_EQ(params.m_pWorld->GetValue().m_af[0][0], 0.0f) << "made zero-filled";

    // A singular world (flattened on z) keeps its own 3x3 as normal matrix, the rest cleared.
    qCMatrix4 flat;
    // A new matrix starts as identity, so only the entries that differ need writing. The
    // determinant here is 2 * 3 * 0 = 0, so there is no inverse to build the normal matrix from.
    flat.m_af[0][0] = 2.0f;
    flat.m_af[1][1] = 3.0f;
    flat.m_af[2][2] = 0.0f;
    flat.m_af[3][0] = 5.0f;
    qCMatrix4 move;
    move.m_af[3][1] = 7.0f;
    params.SetTransform(flat, move);
    const qCMatrix4& normal = params.m_pNormalWorld->GetValue();
    EXPECT_EQ(normal.m_af[0][0], 2.0f);
    EXPECT_EQ(normal.m_af[1][1], 3.0f);
    EXPECT_EQ(normal.m_af[2][2], 0.0f);
    EXPECT_EQ(normal.m_af[3][0], 0.0f);
    EXPECT_EQ(normal.m_af[3][3], 1.0f);
    EXPECT_TRUE(params.m_pNormalWorld->IsSet());
    // World first, then the view-projection: the translations add up.
    const qCMatrix4& mvp = params.m_pModelViewProj->GetValue();
    // Translations sit in row 3, as for row vectors: (5, 0, 0) from the world plus (0, 7, 0) from
    // the second matrix gives (5, 7, 0).
    EXPECT_EQ(mvp.m_af[3][0], 5.0f);
    EXPECT_EQ(mvp.m_af[3][1], 7.0f);

    // An invertible world: the inverse transpose of a scale is the inverse scale.
    qCMatrix4 scale;
    // Stretching by 2 and 4 must give 1/2 = 0.5 and 1/4 = 0.25, which keeps normals perpendicular
    // to the stretched surface.
    scale.m_af[0][0] = 2.0f;
    scale.m_af[1][1] = 4.0f;
    params.SetTransform(scale, move);
    EXPECT_FLOAT_EQ(params.m_pNormalWorld->GetValue().m_af[0][0], 0.5f);
    EXPECT_FLOAT_EQ(params.m_pNormalWorld->GetValue().m_af[1][1], 0.25f);

    struct qSFog
    {
        f32 m_fNear, m_fFar, m_fInvRange;
    };
    // The second fog value is one over the range: 1 / (30 - 10) = 0.05. When near and far
    // coincide, as with 12 and 12, there is no such quotient and 0 is expected instead.
    for (const qSFog& fog : {qSFog{10.0f, 30.0f, 0.05f}, qSFog{12.0f, 12.0f, 0.0f}})
    {
        params.SetFog(true, fog.m_fNear, fog.m_fFar, qCVec4(1.0f, 0.5f, 0.25f, 1.0f));
        EXPECT_EQ(params.m_pFogNearInvRange->GetValue().m_fX, fog.m_fNear);
        EXPECT_FLOAT_EQ(params.m_pFogNearInvRange->GetValue().m_fY, fog.m_fInvRange) << "range 0 gives 0";
        EXPECT_TRUE(params.m_pFogColor->IsSet());
    }
    // The near value of 1 passed here is not stored: the 12 from the last loop pass is still
    // there, since a disabled fog only loses its set marks.
    params.SetFog(false, 1.0f, 2.0f, qCVec4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(params.m_pFogNearInvRange->IsSet());
    EXPECT_FALSE(params.m_pFogColor->IsSet());
    EXPECT_EQ(params.m_pFogNearInvRange->GetValue().m_fX, 12.0f) << "values stay, only unmarked";
}

TEST(RenderDefaultsTest, MaterialsAndQuadBuffersAreMadeAsDrawsExpectThem)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    module->CreateDefaultResources();
    const qCRenderDefaults* defaults = module->GetDefaults();
    ASSERT_NE(defaults, nullptr);

    const qCVec4 colours[] = {qCVec4(1, 1, 1, 1), qCVec4(0, 0, 0, 1), qCVec4(1, 1, 1, 1), qCVec4(1, 0, 0, 1)};
    for (u32 i = 0; i < qCRenderDefaults::ColorMaterialCount; ++i)
    {
        const qCMaterialPtr& material = defaults->m_apColorMaterials[i];
        ASSERT_TRUE(material) << i;
        EXPECT_EQ(material->m_oShader.GetName(), "u_EmissiveColor.px.ot"_qs) << i;
        // The cast yields null both when the parameter is missing and when it has another type, so
        // one check covers both.
        auto* colour = dynamic_cast<qCVec4ShaderParam*>(material->m_oParams.FindParam(qCHashId("u_color"_qs)));
        ASSERT_NE(colour, nullptr) << i;
        EXPECT_TRUE(colour->IsSet());
        EXPECT_EQ(colour->GetValue(), colours[i]) << i;
    }
    EXPECT_NE(defaults->m_apColorMaterials[0].Get(), defaults->m_apColorMaterials[2].Get());
    ASSERT_TRUE(defaults->m_pEmissiveMaterial && defaults->m_pBlankMaterial);
    EXPECT_EQ(defaults->m_pEmissiveMaterial->m_oShader.GetName(), "u_EmissiveColor.px.ot"_qs);
    EXPECT_TRUE(defaults->m_pEmissiveMaterial->m_oParams.IsEmpty());
    EXPECT_EQ(defaults->m_pBlankMaterial->UiGetShader(), nullptr);
    // Without their files the optional materials stay empty.
    EXPECT_FALSE(defaults->m_pWireframeMaterial);
    EXPECT_FALSE(defaults->m_pHeatMapMaterial);

    // Two quads for alternating frames and the full-screen quad: corners, texture corners and the
    // two triangles sharing the diagonal 1-3.
    struct qSCase
    {
        const qCMeshBuffer* m_pBuffer;
        qCVec3 m_aPositions[4];
        qCVec2 m_aTexCoords[4];
    };
    // The two alternating quads start with all corners at the origin, and their texture corners go
    // round the opposite way from those of the full-screen quad. The full-screen quad already
    // spans -1 to 1, the whole of clip space in x and y.
    const qSCase cases[] = {
        {defaults->m_apQuadMeshBuffers[0].Get(), {}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {defaults->m_apQuadMeshBuffers[1].Get(), {}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}}},
        {defaults->m_pFullScreenQuad.Get(), {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    EXPECT_NE(cases[0].m_pBuffer, cases[1].m_pBuffer);
    for (const qSCase& c : cases)
    {
        ASSERT_NE(c.m_pBuffer, nullptr);
        ASSERT_EQ(c.m_pBuffer->m_oMeshSet.m_vMeshes.GetCount(), 1u);
        const qSTriangleMesh& mesh = *c.m_pBuffer->m_oMeshSet.m_vMeshes[0];
        ASSERT_EQ(mesh.GetNbVertices(), 4u);
        ASSERT_EQ(mesh.GetNbTriangles(), 2u);
        const u32 triangles[2][3] = {{0, 1, 3}, {1, 2, 3}};
        for (u32 t = 0; t < 2; ++t)
            for (u32 k = 0; k < 3; ++k)
                EXPECT_EQ(mesh.m_vTriangles[t].m_auIndex[k], triangles[t][k]);
        for (u32 v = 0; v < 4; ++v)
        {
            EXPECT_EQ(mesh.m_vVertices[v].m_v3Position, c.m_aPositions[v]) << v;
            EXPECT_EQ(mesh.m_vVertices[v].m_v2TexCoord, c.m_aTexCoords[v]) << v;
            EXPECT_EQ(mesh.m_vVertices[v].m_v3Normal, qCVec3(0, 0, 1));
            EXPECT_EQ(mesh.m_vVertices[v].m_cColor, qCColor(1, 1, 1, 1));
        }
    }
    const qSDrawItem& item = defaults->m_oFullScreenQuadItem;
    EXPECT_EQ(item.m_pMeshBuffer, defaults->m_pFullScreenQuad.Get());
    EXPECT_EQ(item.m_pMaterial, defaults->m_apColorMaterials[qCRenderDefaults::MaterialWhite].Get());

    // Drawing a quad without a drawable shader variant draws nothing and keeps the buffers.
    qS2dSimpleQuad quad;
    quad.m_vPosition1 = qCVec2(4, 4);
    module->m_vCalls.clear();
    module->DrawTexturedQuad(module->GetWhiteTexture(), quad, defaults->m_pBlankMaterial.Get());
    module->DrawTexturedQuad(module->GetWhiteTexture(), quad, nullptr);
    // A count of 1 means that only the defaults hold the buffer: the draws above have let go of it
    // again.
    EXPECT_EQ(defaults->m_apQuadMeshBuffers[0]->GetReferenceCount(), 1);
    EXPECT_EQ(defaults->m_apQuadMeshBuffers[1]->GetReferenceCount(), 1);
    module->ReleaseDefaultResources();
}

// The material's set, then the global one, then the set of the pipeline being drawn.
TEST(RenderDefaultsTest, MaterialPassAppliesTheMaterialGlobalAndPipelineSets)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    qCMaterialPtr material = CreateDynamicMaterial();
    ASSERT_TRUE(material);
    // Each of the three sets gets a parameter, so none of them is empty when the pass is applied.
    material->m_oParams.AddVec4Param(qCHashId("u_color"_qs));
    qCShaderParamSetEx& global = GetGlobalShaderParams();
    global.AddFloatParam(qCHashId("time"_qs));
    qCShaderParamSetEx pipeline;
    pipeline.AddFloatParam(qCHashId("g_fExposure"_qs));
    qIRenderModule::SetCurrentParamSet(&pipeline);
    qCShaderVariant variant;
    qSDrawContext context;
    context.m_pVariant = &variant;
    module->ApplyMaterialPass(*material, context);
    // The current set is shared state pointing to a local object, so it has to be cleared before
    // pipeline goes out of scope. The global set is emptied as well, since another test expects to
    // find it empty after its release.
    qIRenderModule::SetCurrentParamSet(nullptr);
    global.Clear();
    using qTApplied = std::pair<const qCShaderParamSet*, u32>;
    EXPECT_EQ(module->m_vAppliedSets, (std::vector<qTApplied>{{&material->m_oParams, 3u}, {&global, 3u}, {&pipeline, 3u}}));
}

// A material draw's parameters: the transform set at the vertex stage, for a program with a
// geometry stage "GsViewProj" and "GsViewPos" at that stage, then the view set at the pixel stage
// (the light set, refilled empty for a draw without lights, is not applied). The fog comes from
// the global fog switch and the view, whatever the variant.
TEST(RenderDefaultsTest, DrawSetupAppliesTheTransformGeometryLightAndViewSets)
{
    EnsureMetaStarted();
    qCRecordingRenderModuleScope module;
    qCMaterialPtr material = CreateDynamicMaterial();
    ASSERT_TRUE(material);
    qSRenderViewData view;
    // Two marks to recognise later: 5 must arrive in the geometry stage's matrix, and 7, in the
    // translation row of the inverse view, must come out as the camera's z position.
    view.m_mViewProjection.m_af[3][0] = 5.0f;
    view.m_mInverseView.m_af[3][2] = 7.0f;
    for (bool geometryStage : {false, true})
    {
        SCOPED_TRACE(geometryStage);
        qCShaderVariant variant;
        variant.m_uKey = 0;
        qShaderVariantKey::SetUseGeometryShader(variant.m_uKey, geometryStage);
        qSRenderDraw draw;
        draw.m_pVariant = &variant;
        module->m_vAppliedSets.clear();
        module->SetupDraw(*material, draw, view, nullptr);
        // The applied sets become one text with parts such as "0: viewPos f2FogNearInvRange
        // f4FogColor;", so order, stage and names are compared at once and a mismatch is readable.
        // Null entries in a set are skipped.
        std::string applied;
        for (const auto& [set, stage] : module->m_vAppliedSets)
        {
            applied += std::to_string(stage) + ":";
            for (const qIShaderParam* param : set->GetParams())
                if (param)
                    applied += std::string(" ") + param->GetName().GetNameString().CStr();
            applied += ";";
        }
        const std::string transform = "1: world normalWorld modelViewProj viewProj;";
        const std::string viewSet = "0: viewPos f2FogNearInvRange f4FogColor;";
        EXPECT_EQ(applied, transform + (geometryStage ? "2: GsViewProj GsViewPos;" : "") + viewSet);
        // Without a geometry stage there is nothing more to check. The size is tested because the
        // text comparison above does not stop the test on failure, and the code below reads set 1
        // as the geometry set.
        if (!geometryStage || module->m_vAppliedSets.size() != 3)
            continue;
        // The geometry stage's view: the view-projection and the camera position.
        const qCShaderParamSet& geometry = *module->m_vAppliedSets[1].first;
        const auto* viewProj = dynamic_cast<const qCMatrix4ShaderParam*>(geometry.GetParams()[0]);
        const auto* viewPos = dynamic_cast<const qCVec3ShaderParam*>(geometry.GetParams()[1]);
        ASSERT_NE(viewProj, nullptr);
        ASSERT_NE(viewPos, nullptr);
        EXPECT_EQ(viewProj->GetValue().m_af[3][0], 5.0f);
        EXPECT_EQ(viewPos->GetValue().m_fZ, 7.0f);
    }
    // A view without scene parameters gets the transform only.
    {
        qSRenderViewData plain;
        plain.m_bSceneParams = false;
        qCShaderVariant variant;
        variant.m_uKey = 0;
        qSRenderDraw draw;
        draw.m_pVariant = &variant;
        module->m_vAppliedSets.clear();
        module->SetupDraw(*material, draw, plain, nullptr);
        ASSERT_EQ(module->m_vAppliedSets.size(), 1u);
        EXPECT_EQ(module->m_vAppliedSets[0].second, 1u);
    }
    view.m_oFog = qCFogSettings(10.0f, 30.0f);
    // The view's own fog stays enabled for both passes below, so a change in the result can come
    // only from the global switch.
    view.m_oFog.m_bEnabled = true;
    view.m_oFog.m_oColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
    qCShaderVariant variant;
    variant.m_uKey = 0;
    qSRenderDraw draw;
    draw.m_pVariant = &variant;
    for (bool globalFog : {true, false})
    {
        SCOPED_TRACE(globalFog);
        GetMaterialPassSwitches().m_bFog = globalFog;
        module->m_vAppliedSets.clear();
        module->SetupDraw(*material, draw, view, nullptr);
        // Switched back on right after the draw and ahead of the first ASSERT, which returns from
        // the test on failure and would otherwise leave fog off for later tests.
        GetMaterialPassSwitches().m_bFog = true;
        ASSERT_FALSE(module->m_vAppliedSets.empty());
        // The view set is applied last; its entry 0 is the view position, 1 the fog range and 2
        // the fog colour.
        const qCShaderParamSet& viewSet = *module->m_vAppliedSets.back().first;
        const auto* range = dynamic_cast<const qCVec2ShaderParam*>(viewSet.GetParams()[1]);
        const auto* colour = dynamic_cast<const qCVec4ShaderParam*>(viewSet.GetParams()[2]);
        ASSERT_NE(range, nullptr);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(range->IsSet(), globalFog);
        EXPECT_EQ(colour->IsSet(), globalFog);
        if (globalFog)
        {
            // Near 10 and far 30 give 1 / 20 = 0.05, and the colour's blue of 0.75 arrives as z.
            EXPECT_EQ(range->GetValue().m_fX, 10.0f);
            EXPECT_EQ(range->GetValue().m_fY, 0.05f);
            EXPECT_EQ(colour->GetValue().m_fZ, 0.75f);
        }
    }
}

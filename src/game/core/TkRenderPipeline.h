// The game's render pipeline: a sibling of the engine's deferred PBR pipeline with the game's own
// material passes, a four-target G-buffer, the game's light materials, SSAO, distortion, bloom
// and depth of field, depth fog (global parameters, also fogging the forward layer and pulling the
// far plane in when opaque), height fog in the compositing, wind and level-of-detail distances for
// the materials, and an occlusion culler for the main point of view. Lens flares measure their
// sources in its query layer against the G-buffer's depth and draw in a lens layer over the final
// picture, under the UI.
#pragma once

#include "game/core/TkFogSettings.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/DeferredPbrPipelineBase.h"
#include "render/pipeline/blocs/DistortRenderBloc.h"

class qCQueryRenderLayer;
struct qSMaterialPass;
struct qSWeatherWind;

class qCTkRenderPipeline : public qCDeferredPbrPipelineBase
{
    Q_META_CLASS(qCTkRenderPipeline, 0x13FBFA0Bu)

public:
    // Pass ids of the "Main" family.
    static constexpr u32 kPassDefOpaque = 0x0FD282DCu;
    static constexpr u32 kPassDefHeightMapRender = 0x1428DE84u;
    static constexpr u32 kPassDefLargeObjects = 0x1428DE86u;
    static constexpr u32 kPassDefDetails = 0x1428DE85u;
    static constexpr u32 kPassDefGrass = 0x1428DE8Au;
    static constexpr u32 kPassDefCorruption = 0x14C70427u;
    static constexpr u32 kPassDefDistantObjets = 0x1428DE88u;
    static constexpr u32 kPassDeferredTransparent = 0x144AD93Du;
    static constexpr u32 kPassSilhouette = 0x143078A7u;
    static constexpr u32 kPassPostSilhouette = 0x143078A8u;
    static constexpr u32 kPassForwardOpaque = 0x140BEF6Eu;
    static constexpr u32 kPassPreTransparent = 0x1428DE87u;
    static constexpr u32 kPassForwardTransparent = 0x140BEF78u;
    static constexpr u32 kPassForwardAdditive = 0x140BEF82u;
    static constexpr u32 kPassDebugDraw = 0x140BEF8Cu;
    static constexpr u32 kPassUi = 0x14594325u;
    static constexpr u32 kPassBasicShadow = 0x141CF0AAu;
    // The final compositing's variant flag ("SH_USERFLAG1") of a neutral colour table: no grading.
    static constexpr u32 kNeutralGradingFlag = 1u;
    // The occlusion blur's variant flag ("SH_USERFLAG1") below full size: a narrower kernel.
    static constexpr u32 kNarrowOcclusionBlurFlag = 1u;

    // Pass families, point of view with its occlusion culler, harvester and shadow manager; the
    // layers come with Setup.
    qCTkRenderPipeline();
    ~qCTkRenderPipeline() override;

    void Setup(qCRenderView* view) override;
    void Clear() override;
    // The global, compositing and final compositing parameters and the blocs' (once; again only
    // after ReleaseGlobalParams).
    void CreateGlobalParams() override;
    void ReleaseGlobalParams() override;
    void ApplySettings(qIRenderPipelineSettings* settings) override;
    // The per-view values from camera, then the culling from the cull camera (camera without one).
    void UpdateCameraParams(qCCamera* camera) override;
    void Cull(qCCamera* camera) override { CullView(camera); }
    void SetRenderCamera(qCCamera* camera) override;
    void SetCullCamera(qCCamera* camera) override;
    // Render and cull camera, view values and culling, all from camera.
    void SetupCamera(qCCamera* camera) override { PrepareView(camera); }
    void SetScene(u64 scene, qCSceneGraph* sceneGraph) override;
    void GetSettingsClasses(qCTVector<qIMetaClass*>& list) const override;
    qIRenderCuller* CreateCameraCuller() override;
    qIRenderCuller* CreateShadowCuller() override;
    // The final compositing's picture.
    qCTexture* GetOutputTexture() const override;

    // Matrices, near and far, fog range, forward fog, LoD distances and wind from camera.
    void UpdateViewParams(qCCamera* camera);
    // This frame's skips, from the current "l_SsaoMix", "s_GlowMix" and depth-of-field blur: the
    // occlusion and bloom layers whose pictures the compositing would scale by 0 only clear, and a
    // depth of field that blurs nothing leaves the final compositing reading its input directly.
    // Called with the camera's values.
    void SkipUnusedLayers();
    // After culling: where no distortion was drawn, the bloom, the depth of field and the final
    // compositing read the forward picture and the distortion's post effect only clears (it would
    // copy the picture unmoved).
    void OnPrepared() override { SkipEmptyDistortion(); }
    void SkipEmptyDistortion();
    // The occlusion culler prepared from a copy of camera whose far plane an opaque fog shortens.
    bool CullView(qCCamera* camera);
    bool PrepareView(qCCamera* camera);

    // The overlay (the lens flares' layer) draws over the final picture before the UI; a lens
    // layer reads the G-buffer's depth. One overlay is linked at a time: a second one is only
    // appended.
    void AddOverlayLayer(qIRenderLayer* layer) override;
    bool RemoveOverlayLayer(qIRenderLayer* layer) override;
    qIRenderLayer* GetOverlayLayer() const { return m_pOverlayLayer; }
    qCQueryRenderLayer* GetQueryLayer() const { return m_pQueryLayer; }

    // The settings profile's switches: on enables a disabled bloc, off disables an enabled one.
    void SetDofEnabled(bool on) { SetBlocEnabled(m_oDof, m_bDofWanted, on); }
    void SetSsaoEnabled(bool on) { SetBlocEnabled(m_oSsao, m_bSsaoWanted, on); }
    void SetBloomEnabled(bool on) { SetBlocEnabled(m_oBloom, m_bBloomWanted, on); }
    void SetGammaFactor(f32 gamma) { m_oGammaParam.Set(gamma); }
    // The wind the materials sway with; null: none.
    void SetWind(const qSWeatherWind* wind) { m_pWind = wind; }
    const qSWeatherWind* GetWind() const { return m_pWind; }
    // The sun's direction for the depth fog's glow.
    void SetFogSunDirection(const qCVec3& direction) { m_oDepthFog.SetSunDirection(direction); }

    // The pass named by the second "."-separated part of name, looked up in every family in
    // order, goes into its family's entry of table; false (table unchanged) when none is named.
    static bool ResolvePassByName(const qCRenderPipeline& pipeline, const qCTStringRef<>& name,
                                  qCTVector<qSMaterialPass>& table);
    // The multiplier of the internal passes' sizes: the "Render" settings section's resolution
    // factor for the current performance profile, 1 without a section; a value that is not finite
    // or not in (0, 1] is logged and gives 1.
    static f32 GetResolutionFactor();
    // Sizes every pass before the final compositing at factor times its own size; below 1 the
    // final compositing takes the internal size and the copy upscales it, the UI keeping the
    // window's size. The targets follow at the next frame.
    void SetRenderScale(f32 factor);
    f32 GetRenderScale() const { return m_fRenderScale; }

    qCShaderParamSetEx& GetParamSet() override { return m_oGlobalParams; }
    qCViewRenderLayer* GetUiLayer() const { return m_pUiLayer; }
    qCDistortRenderBloc& GetDistortBloc() { return m_oDistort; }
    const qCTkDepthFogSettings& GetCurrentDepthFog() const { return m_oDepthFogSettings; }
    u32 GetShadowFilteringLevel() const { return m_uShadowFilteringLevel; }
    const qCVec2& GetLoDDistances() const { return m_v2LoDDistances; }
    bool IsUsingLoDDistances() const { return m_bUseLoDDistances; }
    void SetUseLoDDistances(bool on) { m_bUseLoDDistances = on; }
    bool IsForwardFogEnabled() const { return m_uForwardFogEnabled != 0; }
    // The far plane the last view's values and culling used.
    f32 GetEffectiveFar() const { return m_fEffectiveFar; }
    f32 GetCullFar() const { return m_fCullFar; }

    qCMatrix4ShaderParamHolder m_oViewMatParam;
    qCMatrix4ShaderParamHolder m_oViewProjParam;
    qCMatrix4ShaderParamHolder m_oInvViewProjParam;
    qCVec2ShaderParamHolder m_oNearFarParam;
    qCFloatShaderParamHolder m_oDitheringScaleParam;
    qCVec3ShaderParamHolder m_oWindDirectionParam;
    qCVec3ShaderParamHolder m_oWindSpeedForceFreqParam;
    qCVec2ShaderParamHolder m_oWindHighFreqParam;
    qCVec2ShaderParamHolder m_oLoDDistsParam;
    qCVec2ShaderParamHolder m_oCompositingNearFarParam;
    // The camera's position for the compositing's fog distances (the view matrix's inverse, once
    // a view rather than per pixel).
    qCVec3ShaderParamHolder m_oCompositingEyeParam;
    qCFloatShaderParamHolder m_oSsaoMixParam;
    qCVec4ShaderParamHolder m_oSsaoColorParam;
    qCFloatShaderParamHolder m_oSsgiMixParam;
    qCTkDepthFogShaderParamHolder m_oDepthFog;
    qCTkHeightFogShaderParamHolder m_oHeightFog;
    qCTextureShaderParamHolder m_oGeometryDepthParam;
    qCFloatShaderParamHolder m_oGammaParam;
    qCFloatShaderParamHolder m_oGlowMixParam;
    qCTextureShaderParamHolder m_oColorGradingParam;

private:
    static void OnMaterialLoadedByName(void* pipeline, qCMaterial* material);
    static void OnPerformanceProfileChanged(void* pipeline, u32 profile);
    void SetBlocEnabled(qIRenderPipelineBloc& bloc, bool& wanted, bool on);
    void ApplySettingsStack();
    // The overlay's target, depth source, input and reader.
    void LinkOverlayLayer();
    // Whether the copy upscales the final picture into the window (a render scale below 1).
    bool UpscalesInCopy() const;
    // The final compositing's size and the copy's, UI's and overlay's places for the render scale.
    void LinkOutputLayers();
    // The depth fog's start and end for a camera whose far plane is far.
    void GetFogRange(f32 far, f32& start, f32& end) const { m_oDepthFogSettings.GetRange(far, start, end); }

    qCShaderParamSetEx m_oGlobalParams;
    u32 m_uShadowFilteringLevel = 3;
    qCTkDepthFogSettings m_oDepthFogSettings;
    qCColor m_oForwardFogColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fForwardFogStart = 200.0f;
    f32 m_fForwardFogEnd = 400.0f;
    u32 m_uForwardFogEnabled = 0;
    bool m_bUseLoDDistances = true;
    qCVec2 m_v2LoDDistances{5.0f, 35.0f};
    qCDistortRenderBloc m_oDistort;
    // What bloom and depth of field read: the distortion's output, else the forward layer.
    qIRenderLayer* m_pDistortedLayer = nullptr;
    // Each scaled layer with its size at render scale 1 (bloom's excepted: the bloc scales those).
    struct SScaledLayer
    {
        qIRenderLayer* m_pLayer;
        f32 m_fBaseScale;
    };
    qCTVector<SScaledLayer> m_vScaledLayers;
    f32 m_fRenderScale = 1.0f;
    qCViewRenderLayer* m_pUiLayer = nullptr;
    qCQueryRenderLayer* m_pQueryLayer = nullptr;
    // Its adder's: kept out of Clear's deletions (its flares still point at it) and put back by the
    // next Setup.
    qIRenderLayer* m_pOverlayLayer = nullptr;
    qCRenderTargetPtr m_oOverlayTarget;
    // The UI's target over the final picture, used at full size.
    qCRenderTargetPtr m_oUiTarget;
    qCRenderTargetPtr m_oGeometryTarget;
    qCCamera* m_pCullCamera = nullptr;
    const qSWeatherWind* m_pWind = nullptr;
    f32 m_fEffectiveFar = 0.0f;
    f32 m_fCullFar = 0.0f;
    bool m_bDofWanted = true;
    bool m_bSsaoWanted = true;
    bool m_bBloomWanted = true;
};

// Post-effect layers: one full-screen quad drawn with a material of the layer's own, reading up to
// eight input textures (the colour, and optionally the depth, of other layers' targets) and per-layer
// constant vectors; and the layers that compute those constants on the CPU every frame (half-size
// box filter, 4x4 down filter, 9-tap Gaussian blurs), with the glow chain built from them.
#pragma once

#include "maths/Vector.h"
#include "render/RenderState.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/layers/RenderPass.h"

class qCRenderView;

// Draws one full-screen quad into its target with its material. Inputs i (0..7) reach the shader
// as "FxTexture<i>" (and "FxTextureDepth<i>"), the texel size as "ScreenSize", the constant vectors
// as "PixelParams" and "VertexParams".
class qCPostFxRenderLayer : public qCDependantRenderLayer
{
    Q_META_CLASS(qCPostFxRenderLayer, 0x04827AA7u)

public:
    static constexpr u32 kMaxInputs = 8;

    qCPostFxRenderLayer() = default;
    ~qCPostFxRenderLayer() override;

    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    // The slot index takes over texture (texture is left empty); the vector grows to index + 1.
    void SetInput(u32 index, qCTexturePtr& texture);
    // The slot index takes a reference to texture (the old one is released).
    void SetInputColorTexture(u32 index, const qCTexturePtr& texture);
    void SetInputDepthTexture(u32 index, const qCTexturePtr& texture);
    // A new dynamic material of the layer's own drawing with shader (the previous one released).
    void SetShader(const qCResourceRef& shader);
    void SetMaterial(const qCMaterialPtr& material) { m_oMaterial = material; }
    // SetShader, then the view's own target becomes the layer's.
    void SetShaderOnViewTarget(qCRenderView& view, const qCResourceRef& shader);
    void SetTarget(const qCRenderTargetPtr& target) { m_oTarget = target; }
    void SetDrawValue(f32 value) { m_fDrawValue = value; }

    // Automatic sizing off; a new width x height target with one colour texture of m_uTargetFormat
    // and no depth; then SetShader.
    void CreateTargetWithShader(u32 width, u32 height, const qCResourceRef& shader);
    // A target of trunc(view size x scale) with one colour texture of m_uTargetFormat; then material.
    void CreateScaledTarget(qCRenderView& view, f32 scale, const qCMaterialPtr& material);
    // The same, with texture shared as colour slot 0 instead of a new one.
    void CreateScaledTargetSharingColor(qCRenderView& view, f32 scale, const qCMaterialPtr& material,
                                        const qCTexturePtr& texture);
    // The view's target size times m_fSizeScale when that is above 0, else the view's size.
    qCUInt2 GetScaledViewSize(const qCRenderView& view) const;
    // count colour textures of format in slots 0..count-1, and a depth texture when withDepth.
    void CreateTargetWithColors(const qCUInt2& size, u32 format, u32 count, bool withDepth);
    void CreateViewSizedTarget(const qCRenderView& view, u32 format, u32 count);
    // Of other's target size, sharing its colour and depth textures where it has them.
    void ShareTargetOf(const qIRenderLayer& other);
    // Sized like the first texture, using the given textures and depth.
    void CreateTargetFromTextures(const qCTVector<qCTexturePtr>& textures, const qCTexturePtr& depth);
    // An empty target of trunc(size x m_fSizeScale) when that is above 0, else of size.
    void CreateTargetOfSize(const qCUInt2& size);

    // The old name of SetupScaledPostFx on this layer.
    void SetupTarget(qCRenderView& view, f32 scale, const qCResourceRef& shader);

    // Colour texture 0 of the layer's target; null without one.
    qCTexture* GetOutputTexture() const;
    qCTexturePtr GetOutputTexturePtr() const;

    // The key of the program drawn with: the variant flags and the engine's shader quality.
    u64 GetVariantKey() const;

    qCMaterialPtr m_oMaterial;
    qCTVector<qCVec4> m_av4PixelConstants;
    qCTVector<qCVec4> m_av4VertexConstants;
    qCTVector<qCTexturePtr> m_vInputColorTextures;
    qCTVector<qCTexturePtr> m_vInputDepthTextures;
    u32 m_uTargetFormat = 0;
    f32 m_fDrawValue = 0.0f;
    bool m_bBindInputDepths = false;
    qCShaderParamSet m_oPixelParamSet;
    qCShaderParamSet m_oVertexParamSet;
    // Made on first use, owned by the sets.
    qCVec4ArrayShaderParam* m_pVertexParamsParam = nullptr;
    qCVec4ArrayShaderParam* m_pPixelParamsParam = nullptr;
    qCVec2ShaderParam* m_pScreenSizeParam = nullptr;
    // Identity "modelViewProj" for the vertex stage shared with the materials.
    qCMatrix4ShaderParam* m_pQuadTransformParam = nullptr;
    qCTextureShaderParam* m_apColorTextureParams[kMaxInputs] = {};
    qCTextureShaderParam* m_apDepthTextureParams[kMaxInputs] = {};
    qSRenderState m_oRenderState;
    // Scaled target width over the view's target width, as SetupScaledPostFx left it.
    f32 m_fScaleRatio = 0.0f;

protected:
    // Steps 4 to 8 of a frame: inputs, constants and the texel size into the layer's sets.
    void BindInputsAndConstants(const qCRenderView& view);
};

// width = trunc(view width x scale), height likewise; CreateTargetWithShader; the size scale keeps
// width / view width so that later view resizes keep the proportion.
void SetupScaledPostFx(qCPostFxRenderLayer& layer, qCRenderView& view, f32 scale, const qCResourceRef& shader);
// A shader reference of the "shaders" folder.
qCResourceRef MakeShaderRef(const char* file);

// Not reflected, like the other layers below. A 2x2 box down-sample: four vertex constants (of nine) give texel sizes, both sizes and the scale.
class qCHalfSize : public qCPostFxRenderLayer
{
public:
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    f32 m_fDownScale = 0.25f;
};

// A quarter-size down filter: sixteen vertex constants, a 4x4 grid of source-texel offsets.
class qCDownFilterPostFx : public qCPostFxRenderLayer
{
public:
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    // The sixteen offsets for a target of width x height.
    static void ComputeOffsets(u32 width, u32 height, qCTVector<qCVec4>& out);
};

// Nine pixel constants (offset, weight): a 9-tap Gaussian whose weights sum to m_fIntensity.
class qCHorizontalBlurPostFx : public qCPostFxRenderLayer
{
public:
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;
    // viewSize is the view's target size, targetSize the layer's.
    static void ComputeTaps(const qCUInt2& viewSize, const qCUInt2& targetSize, f32 intensity, f32 spread,
                            bool vertical, qCTVector<qCVec4>& out);

    f32 m_fIntensity = 1.0f;
    f32 m_fSpread = 1.0f;
};

class qCVerticalBlurPostFx : public qCPostFxRenderLayer
{
public:
    void Render(qCRenderPipeline& pipeline, qCRenderView& view) override;

    f32 m_fIntensity = 1.0f;
    f32 m_fSpread = 1.0f;
};

// The abstract post-effect pass: three textures and a material. No pass of it is made.
class qCPostFxRenderPass : public qCRenderPass
{
public:
    void Render() override = 0;
    void Clear() override {}

    qCTexturePtr m_apTextures[3];
    qCMaterialPtr m_oMaterial;
};

// Behind the pipeline's layer named "scene": down filter, bright pass, two blur pairs at a quarter
// of the view, and a combine into the view's own target. Nothing without a "scene" layer.
void AddGlowChain(qCRenderPipeline& pipeline, qCRenderView& view);

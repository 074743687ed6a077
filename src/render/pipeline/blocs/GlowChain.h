// What the bloom and infinite-blur chains build alike: named layers, the bright pass and the
// down-samples, each level's blur pair, the weighted combines, the final combine and its alpha
// switch. The chains differ in how a level's layer is sized, which the builder is handed.
#pragma once

#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"

#include <functional>

// The shaders of a chain's layers after its bright pass: global references of the bloc that
// builds it (each bloc holds its own, though two blocs name some of the same files).
struct qSGlowChainShaders
{
    const qCResourceRef& m_oDownSample;
    const qCResourceRef& m_oHorizontalBlur;
    const qCResourceRef& m_oVerticalBlur;
    const qCResourceRef& m_oCombine;
    const qCResourceRef& m_oFinalCombine;
    const qCResourceRef& m_oFinalCombineAlpha;
};

struct qSGlowChainBuilder
{
    qCRenderPipeline& m_oPipeline;
    u32 m_uTargetFormat;
    // The target and shader of a layer of a level (combines take the size of level 0).
    std::function<void(qCPostFxRenderLayer& layer, u32 level, const qCResourceRef& shader)> m_fnPlace;
    const qSGlowChainShaders& m_oShaders;

    // The layer added to the pipeline, named by format with index.
    template <class T>
    T* Add(T* layer, const char* format, u32 index) const
    {
        AddNamed(layer, format, index);
        return layer;
    }
    // Level 0 runs the bright pass with its "_threshold" parameter; the others halve the level
    // above with the down-sample shader in the target format. Each reads previous.
    qCPostFxRenderLayer* AddDownSample(u32 level, qIRenderLayer* previous, const qCResourceRef& brightPass,
                                       f32 threshold, qCFloatShaderParam*& thresholdParam) const;
    // The horizontal blur of level j's down-sample (below the last level it also reads the last
    // one's), then the vertical blur of it; nearest filtering on their outputs when asked.
    void AddBlurs(u32 j, qCPostFxRenderLayer* const* downSamples, u32 levelCount, bool nearest,
                  qCHorizontalBlurPostFx*& horizontal, qCVerticalBlurPostFx*& vertical) const;
    // Level j's blur added to the output so far, weighted (j + 1)^3 x 0.2.
    qCPostFxRenderLayer* AddCombine(u32 j, qCPostFxRenderLayer* output, qCPostFxRenderLayer* blur,
                                    qCFloatShaderParam*& weight) const;
    // The chain's input and output combined once more (with the final-combine shader, whose alpha
    // form follows the alpha output, or with the combine pass's).
    qCPostFxRenderLayer* AddFinalCombine(const char* name, qIRenderLayer* input, qCPostFxRenderLayer* output,
                                         bool finalCombineShader, bool alphaOutput) const;

private:
    void AddNamed(qCPostFxRenderLayer* layer, const char* format, u32 index) const;
};

void SetPostFxOutputFilter(qCPostFxRenderLayer* layer, u32 filter);
// A "_passWeight" parameter of value in the layer's material (null without a material).
qCFloatShaderParam* AddPassWeight(qCPostFxRenderLayer* layer, f32 value);
// The alpha output switch of a chain ending in a final combine: the new shader comes with a new
// material, so the output's pass weight moves over to it (the glow stays, and no pointer to the
// old material's parameter is kept in weights, the pass weights of the combines).
void SetGlowAlphaOutput(bool& alphaOutput, bool on, qCPostFxRenderLayer* output, qCPostFxRenderLayer* const* combines,
                        qCFloatShaderParam** weights, u32 count, const qSGlowChainShaders& shaders);

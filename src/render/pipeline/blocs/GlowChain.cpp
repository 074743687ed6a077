/*
 * Creates the layers of a glow chain and links them by appending each one's sources to its inputs.
 * Data runs from the bright pass down through the smaller levels, sideways into a blur pair per
 * level, then through weighted combines into one output. The m_fnPlace callback gives a layer its
 * target and shader, and has to run before a pass weight is added, since the weight lives in the
 * layer's material. Callers keep pointers to those weights, so a later shader change must also
 * update them, as SetGlowAlphaOutput does.
 */
#include "render/pipeline/blocs/GlowChain.h"

#include "kernel/text/Format.h"

void qSGlowChainBuilder::AddNamed(qCPostFxRenderLayer* layer, const char* format, u32 index) const
{
    qCTString<qChar> name;
    FormatText(name, format, index);
    m_oPipeline.AddLayer(layer);
    layer->SetName(name);
}

qCPostFxRenderLayer* qSGlowChainBuilder::AddDownSample(u32 level, qIRenderLayer* previous,
                                                       const qCResourceRef& brightPass, f32 threshold,
                                                       qCFloatShaderParam*& thresholdParam) const
{
    qCPostFxRenderLayer* layer;
    if (level == 0)
    {
        // Unlike the lower levels, the bright pass is not given m_uTargetFormat here; m_fnPlace
        // can still choose a format.
        layer = Add(new qCPostFxRenderLayer, "Ib/NormalizeSize_{0}", 0);
        m_fnPlace(*layer, 0, brightPass);
        // The threshold sits in the layer's own pixel set, not in its material, so no material is
        // needed. At other levels thresholdParam is left untouched.
        thresholdParam = layer->m_oPixelParamSet.AddFloatParam(qCHashId("_threshold"_qs));
        thresholdParam->SetValue(threshold);
    }
    else
    {
        layer = Add(new qCHalfSize, "Ib/DownSample16_{0}", level);
        layer->m_uTargetFormat = m_uTargetFormat;
        m_fnPlace(*layer, level, m_oShaders.m_oDownSample);
    }
    if (previous)
        layer->m_vpInputs.Append(previous);
    return layer;
}

void qSGlowChainBuilder::AddBlurs(u32 j, qCPostFxRenderLayer* const* downSamples, u32 levelCount, bool nearest,
                                  qCHorizontalBlurPostFx*& horizontal, qCVerticalBlurPostFx*& vertical) const
{
    auto* hblur = Add(new qCHorizontalBlurPostFx, "glowHBlur{0}", j);
    hblur->m_uTargetFormat = m_uTargetFormat;
    m_fnPlace(*hblur, j, m_oShaders.m_oHorizontalBlur);
    hblur->m_vpInputs.Append(downSamples[j]);
    // With four levels, blurs 0 to 2 read their own down-sample and then number 3, while blur 3
    // reads only its own, as both inputs would be the same layer. The last down-sample must
    // therefore exist before the first blur is added.
    if (j + 1 < levelCount)
        hblur->m_vpInputs.Append(downSamples[levelCount - 1]);

    auto* vblur = Add(new qCVerticalBlurPostFx, "glowVBlur{0}", j);
    vblur->m_uTargetFormat = m_uTargetFormat;
    m_fnPlace(*vblur, j, m_oShaders.m_oVerticalBlur);
    vblur->m_vpInputs.Append(hblur);
    // Comes after placement, because SetPostFxOutputFilter does nothing while a layer has no
    // output texture.
    if (nearest)
    {
        SetPostFxOutputFilter(hblur, TextureFilter_Nearest);
        SetPostFxOutputFilter(vblur, TextureFilter_Nearest);
    }
    horizontal = hblur;
    vertical = vblur;
}

qCPostFxRenderLayer* qSGlowChainBuilder::AddCombine(u32 j, qCPostFxRenderLayer* output, qCPostFxRenderLayer* blur,
                                                    qCFloatShaderParam*& weight) const
{
    auto* combine = Add(new qCPostFxRenderLayer, "Ib/CombinePass16_{0}", j);
    combine->m_uTargetFormat = m_uTargetFormat;
    m_fnPlace(*combine, 0, m_oShaders.m_oCombine);
    // Levels 0, 1, 2 and 3 get weights 0.2, 1.6, 5.4 and 12.8, so the smaller, wider levels count
    // far more. The weight comes back null if placement left the layer without a material.
    const f32 n = f32(j + 1);
    weight = AddPassWeight(combine, n * n * n * 0.2f);
    combine->m_vpInputs.Append(output);
    combine->m_vpInputs.Append(blur);
    return combine;
}

qCPostFxRenderLayer* qSGlowChainBuilder::AddFinalCombine(const char* name, qIRenderLayer* input,
                                                         qCPostFxRenderLayer* output, bool finalCombineShader,
                                                         bool alphaOutput) const
{
    auto* combine = Add(new qCPostFxRenderLayer, name, 0);
    combine->m_uTargetFormat = m_uTargetFormat;
    // alphaOutput matters only with the final-combine shader; the plain combine shader ignores it.
    const qCResourceRef& shader = finalCombineShader
                                      ? (alphaOutput ? m_oShaders.m_oFinalCombineAlpha : m_oShaders.m_oFinalCombine)
                                      : m_oShaders.m_oCombine;
    m_fnPlace(*combine, 0, shader);
    // The pointer is not handed out; SetGlowAlphaOutput finds this parameter again by its name.
    AddPassWeight(combine, 1.0f);
    if (input)
        combine->m_vpInputs.Append(input);
    if (output)
        combine->m_vpInputs.Append(output);
    return combine;
}

void SetPostFxOutputFilter(qCPostFxRenderLayer* layer, u32 filter)
{
    if (qCTexture* texture = layer->GetOutputTexture())
        texture->EditFilters(filter, filter);
}

qCFloatShaderParam* AddPassWeight(qCPostFxRenderLayer* layer, f32 value)
{
    if (!layer->m_oMaterial)
        return nullptr;
    qCFloatShaderParam* param = layer->m_oMaterial->m_oParams.AddFloatParam(qCHashId("_passWeight"_qs));
    param->SetValue(value);
    return param;
}

void SetGlowAlphaOutput(bool& alphaOutput, bool on, qCPostFxRenderLayer* output, qCPostFxRenderLayer* const* combines,
                        qCFloatShaderParam** weights, u32 count, const qSGlowChainShaders& shaders)
{
    if (on == alphaOutput)
        return;
    // The choice is recorded even when there is no output layer to switch.
    alphaOutput = on;
    if (!output)
        return;
    qCFloatShaderParam* old =
        output->m_oMaterial
            ? dynamic_cast<qCFloatShaderParam*>(output->m_oMaterial->m_oParams.FindParam(qCHashId("_passWeight"_qs)))
            : nullptr;
    const bool hadWeight = old != nullptr;
    // Read before SetShader, since old belongs to the material being replaced and must not be used
    // afterwards.
    const f32 weight = old ? old->GetValue() : 0.0f;
    output->SetShader(on ? shaders.m_oFinalCombineAlpha : shaders.m_oFinalCombine);
    qCFloatShaderParam* moved = hadWeight ? AddPassWeight(output, weight) : nullptr;
    // If the output is also one of the combines, its slot is pointed at the new parameter, or at
    // null when there was no weight to move. The other combines keep their materials, so their
    // slots stay as they are.
    for (u32 j = 0; j < count; ++j)
        if (combines[j] == output)
            weights[j] = moved;
}

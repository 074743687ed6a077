/*
 * Builds and tunes a glow chain: the input is halved level by level, each level is blurred, and
 * the blurred levels are combined one after another, starting with the largest. BuildChain creates
 * the layers and keeps pointers to them and to their shader parameters. ApplySettings later writes
 * weights and threshold through those pointers, so it reaches the shaders only after a build. The
 * reference size, the level limit and the final combine flag are read during the build and have to
 * be set before it. The settings class saves, loads and blends the tunable values.
 */
#include "render/pipeline/blocs/InfiniteBlurRenderBloc.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/pipeline/blocs/GlowChain.h"
#include "resources/GlobalResourceRef.h"

#include <cmath>

namespace
{
// The infinite blur's own references, apart from the bloom's of the same files.
qCTGlobalResourceRef<qCShader> g_oIbDownSampleShader("shaders"_qs, "IbDownSample16.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbHorizontalBlurShader("shaders"_qs, "IbHorizontalBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbVerticalBlurShader("shaders"_qs, "IbVerticalBlurFx.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbCombineShader("shaders"_qs, "IbCombinePass16.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbFinalCombineShader("shaders"_qs, "IbFinalCombine16.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbFinalCombineAlphaShader("shaders"_qs, "IbFinalCombine16Alpha.px.ot"_qs);
qCTGlobalResourceRef<qCShader> g_oIbDirectCopyShader("shaders"_qs, "DirectCopy.px.ot"_qs);
// Has to stay below the references it is built from: objects of one source file are initialised in
// the order of their definition.
const qSGlowChainShaders kIbShaders{g_oIbDownSampleShader, g_oIbHorizontalBlurShader, g_oIbVerticalBlurShader,
                                    g_oIbCombineShader,    g_oIbFinalCombineShader,   g_oIbFinalCombineAlphaShader};
} // namespace

Q_META_CLASS_REGISTER(qCInfiniteBlurRenderBlocSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) {
                          auto* metaClass = static_cast<qCMetaClass*>(meta);
                          metaClass->SetLabel("Infinite Blur Settings"_qs);
                          metaClass->SetVersion(1, qCInfiniteBlurRenderBlocSettings::kVersionMinor);
                      })

bool qCInfiniteBlurRenderBlocSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Saving uses the newest layout, loading the minor version stored with the data. Data of minor
    // 0 ends after the three weights, so the extra value and the threshold keep what they held
    // before the call.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fPassWeightOffset, nullptr) || !s.SerializeFloat(m_fPassWeightExponent, nullptr) ||
        !s.SerializeFloat(m_fPassWeightScale, nullptr))
        return false;
    // The stream has the extra value before the threshold, the reverse of the member order.
    // Swapping the two would misread data of minor 2.
    if (minor >= 1 && !s.SerializeFloat(m_fExtra, nullptr))
        return false;
    return minor < 2 || s.SerializeFloat(m_fThreshold, nullptr);
}

void qCInfiniteBlurRenderBlocSettings::ResetToDefaults()
{
    m_fPassWeightOffset = kDefaultPassWeightOffset;
    m_fPassWeightExponent = kDefaultPassWeightExponent;
    m_fPassWeightScale = kDefaultPassWeightScale;
    m_fThreshold = kDefaultThreshold;
    m_fExtra = kDefaultExtra;
}

void qCInfiniteBlurRenderBlocSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // The cast is unchecked, so the caller must pass settings of this same class.
    const auto& o = static_cast<const qCInfiniteBlurRenderBlocSettings&>(other);
    m_fPassWeightOffset = qLerpSettingsValue(m_fPassWeightOffset, o.m_fPassWeightOffset, t);
    m_fPassWeightExponent = qLerpSettingsValue(m_fPassWeightExponent, o.m_fPassWeightExponent, t);
    m_fPassWeightScale = qLerpSettingsValue(m_fPassWeightScale, o.m_fPassWeightScale, t);
    m_fThreshold = qLerpSettingsValue(m_fThreshold, o.m_fThreshold, t);
    m_fExtra = qLerpSettingsValue(m_fExtra, o.m_fExtra, t);
}

qCPostFxRenderLayer* qCInfiniteBlurRenderBloc::BuildChain(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                          const qCResourceRef& brightPass, qCRenderView& view,
                                                          u32 targetFormat, bool finalCombineShader)
{
    m_pPipeline = &pipeline;
    const u32 vw = view.m_pTarget ? view.m_pTarget->m_uWidth : 0;
    const u32 vh = view.m_pTarget ? view.m_pTarget->m_uHeight : 0;
    // Both sizes are divisors below, so a view without a target or with an empty one gets no
    // chain.
    if (vw == 0 || vh == 0)
        return m_pOutputLayer = nullptr;
    // Scales of the view size that give half the reference resolution whatever the view's size.
    f32 sx = f32(m_uReferenceWidth) / f32(vw) * 0.5f;
    f32 sy = f32(m_uReferenceHeight) / f32(vh) * 0.5f;
    const u32 maxLevels = m_uMaxLevels < kMaxLevels ? m_uMaxLevels : kMaxLevels;
    // The callback reads this table by reference when a layer needs its target, so a level's entry
    // must be filled before any layer of that level is added.
    u32 sizes[kMaxLevels][2] = {};
    const qSGlowChainBuilder chain{pipeline, targetFormat,
                                   [&sizes](qCPostFxRenderLayer& layer, u32 level, const qCResourceRef& shader) {
                                       layer.CreateTargetWithShader(sizes[level][0], sizes[level][1], shader);
                                   },
                                   kIbShaders};
    qIRenderLayer* previous = input;
    u32 level = 0;
    // For a 1920x1080 view and reference the levels are 960x540, 480x270, 240x135, 120x67, 60x33,
    // 30x16 and 15x8. The scales keep the fractions that the integer sizes drop. A small reference
    // stops earlier, before either side falls below 4.
    while (sx * f32(vw) >= 4.0f && sy * f32(vh) >= 4.0f && level < maxLevels)
    {
        sizes[level][0] = u32(sx * f32(vw));
        sizes[level][1] = u32(sy * f32(vh));
        qCPostFxRenderLayer* layer = chain.AddDownSample(level, previous, brightPass, m_fThreshold, m_pThresholdParam);
        m_apDownSampleLayers[level] = layer;
        previous = layer;
        sx *= 0.5f;
        sy *= 0.5f;
        ++level;
    }
    m_uLevelCount = level;

    qCPostFxRenderLayer* output = nullptr;
    for (u32 j = 0; j < m_uLevelCount; ++j)
    {
        chain.AddBlurs(j, m_apDownSampleLayers, m_uLevelCount, j <= 5, m_apHorizontalBlurLayers[j],
                       m_apVerticalBlurLayers[j]);
        // Level 0 has nothing to be combined with, so its vertical blur is the first output and
        // entry 0 of the combine and weight arrays stays unset.
        if (output)
            output = m_apCombineLayers[j] = chain.AddCombine(j, output, m_apVerticalBlurLayers[j], m_apPassWeightParams[j]);
        else
            output = m_apVerticalBlurLayers[j];
    }

    if (m_bFinalCombine)
        output = chain.AddFinalCombine("Ib/FinalCombine16", input, output, finalCombineShader, m_bAlphaOutput);
    m_pOutputLayer = output;
    return output;
}

void qCInfiniteBlurRenderBloc::SetAlphaOutput(bool on)
{
    SetGlowAlphaOutput(m_bAlphaOutput, on, m_pOutputLayer, m_apCombineLayers, m_apPassWeightParams, kMaxLevels,
                       kIbShaders);
}

qCPostFxRenderLayer* qCInfiniteBlurRenderBloc::BuildChainWithCopy(qCRenderPipeline& pipeline, qIRenderLayer* input,
                                                                  qCRenderView& view)
{
    // The direct copy shader takes the place of the bright pass. The final true matters only when
    // m_bFinalCombine is set.
    return BuildChain(pipeline, input, g_oIbDirectCopyShader, view, TextureFormat_RGBA16F, true);
}

void qCInfiniteBlurRenderBloc::ApplySettings(qIRenderPipelineSettings* settings)
{
    // Null and settings of another class both fail the cast and change nothing.
    auto* s = dynamic_cast<qCInfiniteBlurRenderBlocSettings*>(settings);
    if (!s)
        return;
    m_fPassWeightOffset = s->m_fPassWeightOffset;
    m_fPassWeightExponent = s->m_fPassWeightExponent;
    m_fPassWeightScale = s->m_fPassWeightScale;
    // Starts at 1 because level 0 has no combine. With offset 3, exponent 1 and scale 1, combine 1
    // gets 4, combine 2 gets 5 and combine 6 gets 9.
    for (u32 i = 1; i < m_uLevelCount; ++i)
        if (m_apPassWeightParams[i])
            m_apPassWeightParams[i]->SetValue(std::pow(f32(i) + m_fPassWeightOffset, m_fPassWeightExponent) *
                                              m_fPassWeightScale);
    if (m_pThresholdParam)
        m_pThresholdParam->SetValue(s->m_fThreshold);
}

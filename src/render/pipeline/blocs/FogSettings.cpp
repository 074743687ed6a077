/*
 * Takes fog settings from their stored form through blending to the parameters the shader reads.
 * Both fog classes share one field layout, so the base class stores and blends it, while each
 * class supplies its own defaults. A holder has to be bound to a set first, which fills its
 * parameters with the class defaults; SetFromSettings then overwrites them through the same
 * packing step. Unbinding needs the set that was used for binding.
 */
#include "render/pipeline/blocs/FogSettings.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void RegisterFog(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCDepthFogSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { RegisterFog(meta, "Depth Fog Settings"); })
Q_META_CLASS_REGISTER(qCHeightFogSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { RegisterFog(meta, "Height Fog Settings"); })

const qCColor qCDepthFogSettings::kDefaultColor{0.0f, 0.0f, 0.0f, 1.0f};
const qCVec2 qCDepthFogSettings::kDefaultFalloffPower{1.0f, 1.0f};
const qCColor qCHeightFogSettings::kDefaultColor{0.0f, 0.0f, 0.0f, 1.0f};
const qCVec2 qCHeightFogSettings::kDefaultFalloffPower{1.0f, 1.0f};

bool qCFogSettingsBase::Serialize(qISerializer& s)
{
    // The chain stops at the first failure: later fields keep the values they had and the caller
    // gets false. The order is the stored layout, so swapping two floats would still succeed but
    // exchange their values in existing data.
    return qIRenderPipelineSettings::Serialize(s) && s.SerializeFloat(m_oColor.m_fR, nullptr) &&
           s.SerializeFloat(m_oColor.m_fG, nullptr) && s.SerializeFloat(m_oColor.m_fB, nullptr) &&
           s.SerializeFloat(m_oColor.m_fA, nullptr) && s.SerializeFloat(m_fRangeStart, nullptr) &&
           s.SerializeFloat(m_fRangeEnd, nullptr) && s.SerializeFloat(m_v2FalloffPower.m_fX, nullptr) &&
           s.SerializeFloat(m_v2FalloffPower.m_fY, nullptr);
}

void qCFogSettingsBase::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // The cast checks nothing at run time, so other must derive from this base.
    const auto& o = static_cast<const qCFogSettingsBase&>(other);
    m_oColor.m_fR = qLerpSettingsValue(m_oColor.m_fR, o.m_oColor.m_fR, t);
    m_oColor.m_fG = qLerpSettingsValue(m_oColor.m_fG, o.m_oColor.m_fG, t);
    m_oColor.m_fB = qLerpSettingsValue(m_oColor.m_fB, o.m_oColor.m_fB, t);
    m_oColor.m_fA = qLerpSettingsValue(m_oColor.m_fA, o.m_oColor.m_fA, t);
    // The two ends are blended as distances. The reciprocal is taken from the blended result
    // later, in PackFogRange, so it always matches the range in effect.
    m_fRangeStart = qLerpSettingsValue(m_fRangeStart, o.m_fRangeStart, t);
    m_fRangeEnd = qLerpSettingsValue(m_fRangeEnd, o.m_fRangeEnd, t);
    m_v2FalloffPower.m_fX = qLerpSettingsValue(m_v2FalloffPower.m_fX, o.m_v2FalloffPower.m_fX, t);
    m_v2FalloffPower.m_fY = qLerpSettingsValue(m_v2FalloffPower.m_fY, o.m_v2FalloffPower.m_fY, t);
}

void qCDepthFogSettings::ResetToDefaults()
{
    // The constructor runs this too, so a new object has the range 5000 to 5001 and not the base's
    // empty 0 to 0.
    m_oColor = kDefaultColor;
    m_fRangeStart = kDefaultRangeStart;
    m_fRangeEnd = kDefaultRangeEnd;
    m_v2FalloffPower = kDefaultFalloffPower;
}

void qCHeightFogSettings::ResetToDefaults()
{
    m_oColor = kDefaultColor;
    m_fRangeStart = kDefaultRangeStart;
    m_fRangeEnd = kDefaultRangeEnd;
    m_v2FalloffPower = kDefaultFalloffPower;
}

qCVec2 PackFogRange(f32 start, f32 end)
{
    // Only exact equality takes the zero branch, which avoids dividing by zero. A range of 10 to
    // 30 gives (10, 0.05), the default 5000 to 5001 gives (5000, 1), and a reversed 30 to 10 gives
    // (30, -0.05).
    return qCVec2(start, end == start ? 0.0f : 1.0f / (end - start));
}

void qCFogShaderParamHolderBase::Bind(qCShaderParamSet& set, const char* color, const char* range, const char* falloff,
                                      const qCColor& c, f32 start, f32 end, const qCVec2& v)
{
    m_oColorParam.AddTo(set, qCHashId(qCTStringRef<>(color)));
    m_oRangeParam.AddTo(set, qCHashId(qCTStringRef<>(range)));
    m_oFalloffParam.AddTo(set, qCHashId(qCTStringRef<>(falloff)));
    // Has to follow the three AddTo calls, because SetValues reaches bound members only.
    SetValues(c, start, end, v);
}

void qCFogShaderParamHolderBase::SetValues(const qCColor& color, f32 start, f32 end, const qCVec2& falloff)
{
    m_oColorParam.Set(qCVec4(color.m_fR, color.m_fG, color.m_fB, color.m_fA));
    m_oRangeParam.Set(PackFogRange(start, end));
    m_oFalloffParam.Set(falloff);
}

void qCFogShaderParamHolderBase::UnbindParams(qCShaderParamSet& set)
{
    m_oColorParam.RemoveFrom(set);
    m_oRangeParam.RemoveFrom(set);
    m_oFalloffParam.RemoveFrom(set);
}

void qCDepthFogShaderParamHolder::BindParams(qCShaderParamSet& set)
{
    Bind(set, "s_FogColor", "s_FogRange", "s_FogFalloffPower", qCDepthFogSettings::kDefaultColor,
         qCDepthFogSettings::kDefaultRangeStart, qCDepthFogSettings::kDefaultRangeEnd,
         qCDepthFogSettings::kDefaultFalloffPower);
}

void qCDepthFogShaderParamHolder::SetFromSettings(const qCDepthFogSettings& settings)
{
    SetValues(settings.m_oColor, settings.m_fRangeStart, settings.m_fRangeEnd, settings.m_v2FalloffPower);
}

void qCHeightFogShaderParamHolder::BindParams(qCShaderParamSet& set)
{
    // These names differ from the depth fog's, so both holders can be bound to one set. The
    // default range packs to (-5001, 1).
    Bind(set, "s_FogHeightColor", "s_FogHeightRange", "s_FogHeightFalloffPower", qCHeightFogSettings::kDefaultColor,
         qCHeightFogSettings::kDefaultRangeStart, qCHeightFogSettings::kDefaultRangeEnd,
         qCHeightFogSettings::kDefaultFalloffPower);
}

void qCHeightFogShaderParamHolder::SetFromSettings(const qCHeightFogSettings& settings)
{
    SetValues(settings.m_oColor, settings.m_fRangeStart, settings.m_fRangeEnd, settings.m_v2FalloffPower);
}

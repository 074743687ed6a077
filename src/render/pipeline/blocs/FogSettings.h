// Pipeline fog: depth fog (grows with view depth) and height fog, two settings classes that the
// settings stack blends, and the holders that publish the effective values to the compositing
// shader: colour (r, g, b, a), range (start, 1 / (end - start), 0 for an empty range) and the two
// falloff exponents.
#pragma once

#include "kernel/color/Color.h"
#include "maths/Vector.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/RenderPipelineSettings.h"

// The fields both fog classes share; the defaults are the class's.
class qCFogSettingsBase : public qIRenderPipelineSettings
{
public:
    // Eight unlabelled floats after the settings header: colour, range start and end, falloff.
    bool Serialize(qISerializer& s) override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;

    qCColor m_oColor{0.0f, 0.0f, 0.0f, 1.0f};
    f32 m_fRangeStart = 0.0f;
    f32 m_fRangeEnd = 0.0f;
    qCVec2 m_v2FalloffPower{1.0f, 1.0f};
};

class qCDepthFogSettings : public qCFogSettingsBase
{
    Q_META_CLASS(qCDepthFogSettings, 0x130AB66Au)

public:
    static const qCColor kDefaultColor;
    static constexpr f32 kDefaultRangeStart = 5000.0f;
    static constexpr f32 kDefaultRangeEnd = 5001.0f;
    static const qCVec2 kDefaultFalloffPower;

    qCDepthFogSettings() { ResetToDefaults(); }
    void ResetToDefaults() override;
};

class qCHeightFogSettings : public qCFogSettingsBase
{
    Q_META_CLASS(qCHeightFogSettings, 0x130AB66Bu)

public:
    static const qCColor kDefaultColor;
    static constexpr f32 kDefaultRangeStart = -5001.0f;
    static constexpr f32 kDefaultRangeEnd = -5000.0f;
    static const qCVec2 kDefaultFalloffPower;

    qCHeightFogSettings() { ResetToDefaults(); }
    void ResetToDefaults() override;
};

// (start, 1 / (end - start)), or (start, 0) when end equals start.
qCVec2 PackFogRange(f32 start, f32 end);

// The three fog parameters of one set; the set owns them while bound.
class qCFogShaderParamHolderBase
{
public:
    virtual ~qCFogShaderParamHolderBase() = default;

    // Removes each bound parameter from set, destroys it and clears the member.
    void UnbindParams(qCShaderParamSet& set);
    // Writes the packed values of the bound members.
    void SetValues(const qCColor& color, f32 start, f32 end, const qCVec2& falloff);

    qCVec4ShaderParamHolder m_oColorParam;
    qCVec2ShaderParamHolder m_oRangeParam;
    qCVec2ShaderParamHolder m_oFalloffParam;

protected:
    void Bind(qCShaderParamSet& set, const char* color, const char* range, const char* falloff, const qCColor& c,
              f32 start, f32 end, const qCVec2& v);
};

// "s_FogColor", "s_FogRange", "s_FogFalloffPower".
class qCDepthFogShaderParamHolder : public qCFogShaderParamHolderBase
{
public:
    void BindParams(qCShaderParamSet& set);
    void SetFromSettings(const qCDepthFogSettings& settings);
};

// "s_FogHeightColor", "s_FogHeightRange", "s_FogHeightFalloffPower".
class qCHeightFogShaderParamHolder : public qCFogShaderParamHolderBase
{
public:
    void BindParams(qCShaderParamSet& set);
    void SetFromSettings(const qCHeightFogSettings& settings);
};

// The game's two fogs as render pipeline settings sections, and the holders that carry them to the
// shaders: depth fog (grows with the distance from the camera, with a sun glow) in the pipeline's
// global parameters, height fog (a height band within a depth range) in the deferred compositing's.
// A range parameter holds (start, 1 / (end - start)), 0 for the reciprocal of an empty range.
#pragma once

#include "kernel/color/Color.h"
#include "maths/Vector.h"
#include "render/ShaderParam.h"
#include "render/pipeline/RenderPipelineSettings.h"

class qCShaderParamSet;

class qCTkHeightFogSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCTkHeightFogSettings, 0x137DC0B1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkHeightFogSettings() { ResetToDefaults(); }

    // From 1.1 on the depth range and the luminosity follow the falloff.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    // (1 - t) x own + t x other's, t as given; a non-finite t is refused and logged.
    void BlendWith(const qCTkHeightFogSettings& other, f32 t) { Lerp(other, t); }

    qCColor m_oFogColor;
    f32 m_fHeightStart = 0.0f;
    f32 m_fHeightEnd = 0.0f;
    qCVec2 m_v2DepthRange;
    qCVec2 m_v2FalloffPower;
    f32 m_fLuminosity = 0.0f;
};

class qCTkDepthFogSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCTkDepthFogSettings, 0x13D56ECDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkDepthFogSettings() { ResetToDefaults(); }

    // From 1.1 on the sun colour, from 1.2 on the relative-to-far flag and the far ratios.
    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    // As Lerp; the relative-to-far flag is the other's past t = 0.5.
    void BlendWith(const qCTkDepthFogSettings& other, f32 t) { Lerp(other, t); }

    qCColor GetFogColor() const { return m_oFogColor; }
    // The distances the fog runs between for a camera whose far plane is far.
    void GetRange(f32 far, f32& start, f32& end) const;

    qCColor m_oFogColor;
    qCColor m_oSunColor;
    bool m_bRelativeToFar = false;
    qCVec2 m_v2FarRatios;
    f32 m_fStart = 0.0f;
    f32 m_fEnd = 0.0f;
    qCVec2 m_v2FalloffPower;
    f32 m_fLuminosity = 0.0f;
};

// "s_FogHeightColor", "s_FogHeightRange", "s_FogHeightDepthRange", "s_FogHeightFalloffPower",
// "s_FogHeightLuminosity". Writes through an unbound member are skipped.
class qCTkHeightFogShaderParamHolder
{
public:
    virtual ~qCTkHeightFogShaderParamHolder() = default;

    // Made in set, with the default section's values.
    void Bind(qCShaderParamSet& set);
    void Apply(const qCTkHeightFogSettings& settings);
    // Every bound parameter taken out of set and deleted; the members cleared.
    void Release(qCShaderParamSet& set);

    qCVec4ShaderParamHolder m_oColor;
    qCVec2ShaderParamHolder m_oRange;
    qCVec2ShaderParamHolder m_oDepthRange;
    qCVec2ShaderParamHolder m_oFalloffPower;
    qCFloatShaderParamHolder m_oLuminosity;
};

// "s_FogColor", "s_FogSunColor", "s_FogSunDirection", "s_FogRange", "s_FogFalloffPower",
// "s_FogLuminosity". Apply leaves the sun direction, which the sun entity writes.
class qCTkDepthFogShaderParamHolder
{
public:
    virtual ~qCTkDepthFogShaderParamHolder() = default;

    void Bind(qCShaderParamSet& set);
    void Apply(const qCTkDepthFogSettings& settings);
    void Release(qCShaderParamSet& set);
    void SetSunDirection(const qCVec3& direction) { m_oSunDirection.Set(direction); }
    void SetRange(f32 start, f32 end);

    qCVec4ShaderParamHolder m_oColor;
    qCVec4ShaderParamHolder m_oSunColor;
    qCVec3ShaderParamHolder m_oSunDirection;
    qCVec2ShaderParamHolder m_oRange;
    qCVec2ShaderParamHolder m_oFalloffPower;
    qCFloatShaderParamHolder m_oLuminosity;
};

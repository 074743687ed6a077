/*
 * Stores, blends and uploads the settings of the game's two fogs, one driven by height and one by
 * depth. Each settings class reads and writes its fields in a fixed, versioned order and can blend
 * itself towards another instance. Each holder adds its shader parameters to a set in Bind, copies
 * settings into them in Apply and takes them out in Release. The depth fog's sun direction is not
 * a setting: it lives only in the holder and starts from a fixed value in Bind.
 */
#include "game/core/TkFogSettings.h"

#include "game/core/TkSettingsValues.h"
#include "meta/MetaClass.h"
#include "render/ShaderParamSet.h"
#include "render/pipeline/blocs/FogSettings.h"

namespace
{
// The cast is unchecked, so this is only for the meta classes of ordinary classes, as registered
// below.
void RegisterTkFog(qIMetaClass* meta, const char* label, u16 major, u16 minor)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(major, minor);
}

// Class names passed to the serialise and blend helpers.
constexpr const char* kHeightFogClass = "qCTkHeightFogSettings";
constexpr const char* kDepthFogClass = "qCTkDepthFogSettings";
} // namespace

Q_META_CLASS_REGISTER(qCTkHeightFogSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { RegisterTkFog(meta, "Tiklins Height Fog Settings", 1, 1); })
Q_META_CLASS_REGISTER(qCTkDepthFogSettings, qIRenderPipelineSettings, MetaClassOption_None,
                      [](qIMetaClass* meta) { RegisterTkFog(meta, "Tiklins Depth Fog Settings", 1, 2); })

// ---------------------------------------------------------------------------------------------
// Height fog

bool qCTkHeightFogSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    // Saving takes the minor version from the class constant, loading takes it from the data, so
    // the later checks know which fields the data contains.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qTkSerializeColor(s, m_oFogColor, kHeightFogClass, "fog colour") ||
        !qTkSerializeFloat(s, m_fHeightStart, kHeightFogClass, "height start") ||
        !qTkSerializeFloat(s, m_fHeightEnd, kHeightFogClass, "height end") ||
        !qTkSerializeVec2(s, m_v2FalloffPower, kHeightFogClass, "falloff power"))
        return false;
    // Depth range and luminosity exist from minor version 1 and come last, after the older fields.
    // Data of version 1.0 ends before them, and both members keep their current values.
    return minor < 1 || (qTkSerializeVec2(s, m_v2DepthRange, kHeightFogClass, "depth range") &&
                         qTkSerializeFloat(s, m_fLuminosity, kHeightFogClass, "luminosity"));
}

// The default height band is one unit thick and lies 5000 units below zero.
void qCTkHeightFogSettings::ResetToDefaults()
{
    m_oFogColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_fHeightStart = -5001.0f;
    m_fHeightEnd = -5000.0f;
    m_v2DepthRange = qCVec2(0.0f, 0.1f);
    m_v2FalloffPower = qCVec2(1.0f, 1.0f);
    m_fLuminosity = 1.0f;
}

// Moves this object towards other by t, in place. Settings of another type, or a factor that
// qTkFiniteBlendFactor refuses, leave every field as it was.
void qCTkHeightFogSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto* o = dynamic_cast<const qCTkHeightFogSettings*>(&other);
    if (!o || !qTkFiniteBlendFactor(t, kHeightFogClass))
        return;
    qTkBlend(m_oFogColor, o->m_oFogColor, t, kHeightFogClass, "fog colour");
    qTkBlend(m_fHeightStart, o->m_fHeightStart, t, kHeightFogClass, "height start");
    qTkBlend(m_fHeightEnd, o->m_fHeightEnd, t, kHeightFogClass, "height end");
    qTkBlend(m_v2DepthRange, o->m_v2DepthRange, t, kHeightFogClass, "depth range");
    qTkBlend(m_v2FalloffPower, o->m_v2FalloffPower, t, kHeightFogClass, "falloff power");
    qTkBlend(m_fLuminosity, o->m_fLuminosity, t, kHeightFogClass, "luminosity");
}

// ---------------------------------------------------------------------------------------------
// Depth fog

bool qCTkDepthFogSettings::Serialize(qISerializer& s)
{
    if (!qIRenderPipelineSettings::Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!qTkSerializeColor(s, m_oFogColor, kDepthFogClass, "fog colour") || !qTkSerializeFloat(s, m_fStart, kDepthFogClass, "start") ||
        !qTkSerializeFloat(s, m_fEnd, kDepthFogClass, "end") ||
        !qTkSerializeVec2(s, m_v2FalloffPower, kDepthFogClass, "falloff power") ||
        !qTkSerializeFloat(s, m_fLuminosity, kDepthFogClass, "luminosity"))
        return false;
    // Fields were added in two steps: the sun colour with minor version 1, the far-relative range
    // with minor version 2. Data of version 1.1 thus supplies the colour but leaves the flag and
    // ratios unchanged. A new field belongs after these, behind its own version check.
    if (minor >= 1 && !qTkSerializeColor(s, m_oSunColor, kDepthFogClass, "sun colour"))
        return false;
    return minor < 2 ||
           (s.SerializeBool(m_bRelativeToFar, nullptr) && qTkSerializeVec2(s, m_v2FarRatios, kDepthFogClass, "far ratios"));
}

// The default range starts 5000 units away and is absolute; the ratios count only once
// m_bRelativeToFar is set.
void qCTkDepthFogSettings::ResetToDefaults()
{
    m_oFogColor = qCColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_oSunColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_bRelativeToFar = false;
    m_v2FarRatios = qCVec2(1.0f, 1.1f);
    m_fStart = 5000.0f;
    m_fEnd = 5001.0f;
    m_v2FalloffPower = qCVec2(1.0f, 1.0f);
    m_fLuminosity = 1.0f;
}

void qCTkDepthFogSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto* o = dynamic_cast<const qCTkDepthFogSettings*>(&other);
    if (!o || !qTkFiniteBlendFactor(t, kDepthFogClass))
        return;
    qTkBlend(m_oFogColor, o->m_oFogColor, t, kDepthFogClass, "fog colour");
    qTkBlend(m_oSunColor, o->m_oSunColor, t, kDepthFogClass, "sun colour");
    // A flag cannot be blended, so it switches past the halfway point: t = 0.5 keeps this object's
    // mode, 0.6 takes the other's. The ratios and the absolute range are both blended whatever the
    // flag says, so either mode finds blended numbers.
    if (t > 0.5f)
        m_bRelativeToFar = o->m_bRelativeToFar;
    qTkBlend(m_v2FarRatios, o->m_v2FarRatios, t, kDepthFogClass, "far ratios");
    qTkBlend(m_fStart, o->m_fStart, t, kDepthFogClass, "start");
    qTkBlend(m_fEnd, o->m_fEnd, t, kDepthFogClass, "end");
    qTkBlend(m_v2FalloffPower, o->m_v2FalloffPower, t, kDepthFogClass, "falloff power");
    qTkBlend(m_fLuminosity, o->m_fLuminosity, t, kDepthFogClass, "luminosity");
}

void qCTkDepthFogSettings::GetRange(f32 far, f32& start, f32& end) const
{
    start = m_bRelativeToFar ? far * m_v2FarRatios.m_fX : m_fStart;
    end = m_bRelativeToFar ? far * m_v2FarRatios.m_fY : m_fEnd;
}

// ---------------------------------------------------------------------------------------------
// Holders

void qCTkHeightFogShaderParamHolder::Bind(qCShaderParamSet& set)
{
    const qCTkHeightFogSettings defaults;
    m_oColor.AddTo(set, qTkNameId("s_FogHeightColor"));
    m_oRange.AddTo(set, qTkNameId("s_FogHeightRange"));
    m_oDepthRange.AddTo(set, qTkNameId("s_FogHeightDepthRange"));
    m_oFalloffPower.AddTo(set, qTkNameId("s_FogHeightFalloffPower"));
    m_oLuminosity.AddTo(set, qTkNameId("s_FogHeightLuminosity"));
    // Gives the new parameters the values of default-constructed settings, so they are filled
    // before the first Apply from outside.
    Apply(defaults);
}

void qCTkHeightFogShaderParamHolder::Apply(const qCTkHeightFogSettings& h)
{
    m_oColor.Set(qTkVec4(h.m_oFogColor));
    m_oRange.Set(PackFogRange(h.m_fHeightStart, h.m_fHeightEnd));
    m_oDepthRange.Set(PackFogRange(h.m_v2DepthRange.m_fX, h.m_v2DepthRange.m_fY));
    m_oFalloffPower.Set(h.m_v2FalloffPower);
    m_oLuminosity.Set(h.m_fLuminosity);
}

// Mirrors Bind: each parameter added there is removed here, so a new one needs a line in both.
void qCTkHeightFogShaderParamHolder::Release(qCShaderParamSet& set)
{
    m_oColor.RemoveFrom(set);
    m_oRange.RemoveFrom(set);
    m_oDepthRange.RemoveFrom(set);
    m_oFalloffPower.RemoveFrom(set);
    m_oLuminosity.RemoveFrom(set);
}

void qCTkDepthFogShaderParamHolder::Bind(qCShaderParamSet& set)
{
    const qCTkDepthFogSettings defaults;
    m_oColor.AddTo(set, qTkNameId("s_FogColor"));
    m_oSunColor.AddTo(set, qTkNameId("s_FogSunColor"));
    m_oSunDirection.AddTo(set, qTkNameId("s_FogSunDirection"));
    m_oRange.AddTo(set, qTkNameId("s_FogRange"));
    m_oFalloffPower.AddTo(set, qTkNameId("s_FogFalloffPower"));
    m_oLuminosity.AddTo(set, qTkNameId("s_FogLuminosity"));
    // Set here because the settings carry no direction and Apply leaves this parameter alone; a
    // direction set later therefore survives each Apply.
    m_oSunDirection.Set(qCVec3(0.0f, -1.0f, 0.0f));
    Apply(defaults);
}

void qCTkDepthFogShaderParamHolder::Apply(const qCTkDepthFogSettings& d)
{
    m_oColor.Set(qTkVec4(d.m_oFogColor));
    m_oSunColor.Set(qTkVec4(d.m_oSunColor));
    // Uses the absolute start and end whatever m_bRelativeToFar says, since no far distance is
    // known here. A range worked out by GetRange has to go through SetRange after this call, or it
    // is overwritten.
    SetRange(d.m_fStart, d.m_fEnd);
    m_oFalloffPower.Set(d.m_v2FalloffPower);
    m_oLuminosity.Set(d.m_fLuminosity);
}

void qCTkDepthFogShaderParamHolder::SetRange(f32 start, f32 end)
{
    m_oRange.Set(PackFogRange(start, end));
}

void qCTkDepthFogShaderParamHolder::Release(qCShaderParamSet& set)
{
    m_oColor.RemoveFrom(set);
    m_oSunColor.RemoveFrom(set);
    m_oSunDirection.RemoveFrom(set);
    m_oRange.RemoveFrom(set);
    m_oFalloffPower.RemoveFrom(set);
    m_oLuminosity.RemoveFrom(set);
}

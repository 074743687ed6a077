/*
 * Reads and writes the fields of a variant key and turns a key into compiler defines and a
 * readable name. The setters change bits of the caller's key in place. GetVariantDefines first
 * passes the key through ClampShaderVariantKey, then lists the set flags and the numeric values;
 * GetVariantName builds its text from that list, so name and defines always describe the same
 * clamped key.
 */
#include "render/shadergraph/ShaderVariantKey.h"

#include "kernel/system/Log.h"
#include "kernel/text/Format.h"

#include <atomic>

namespace
{
using namespace qShaderVariantKey;

// These tables are indexed by light slot. Type and specular flag of a light lie side by side:
// light n has its type at bits 24 + 4n to 26 + 4n and its specular flag at bit 27 + 4n.
constexpr EShaderVariantField kShadow[4] = {ShaderVariantField_Shadow0, ShaderVariantField_Shadow1,
                                            ShaderVariantField_Shadow2, ShaderVariantField_Shadow3};
constexpr EShaderVariantField kLightType[4] = {ShaderVariantField_LightType0, ShaderVariantField_LightType1,
                                               ShaderVariantField_LightType2, ShaderVariantField_LightType3};
constexpr EShaderVariantField kSpecular[4] = {ShaderVariantField_Specular0, ShaderVariantField_Specular1,
                                              ShaderVariantField_Specular2, ShaderVariantField_Specular3};

// Keeps the index inside the four-entry tables for any n, including a negative number converted to
// u32.
u32 LightSlot(u32 n)
{
    return n > 2 ? 3 : n;
}

// Ties a one-bit field to the define written when it is set. SpecularMap, LightMap and
// TranspDiscard have no entry in the table below, so keys that differ only in those bits get the
// same defines and the same name.
struct qSFlagDefine
{
    EShaderVariantField m_eField;
    const char* m_pDefine;
};

// The compiler's order, not the key's.
constexpr qSFlagDefine kFlagDefines[] = {
    {ShaderVariantField_Skinning, "-DSH_SKINNING"},
    {ShaderVariantField_Specular0, "-DSH_SPECULAR0"},
    {ShaderVariantField_Specular1, "-DSH_SPECULAR1"},
    {ShaderVariantField_Specular2, "-DSH_SPECULAR2"},
    {ShaderVariantField_Specular3, "-DSH_SPECULAR3"},
    {ShaderVariantField_NormalMap, "-DSH_NORMALMAP"},
    {ShaderVariantField_InstanceWorld, "-DSH_INSTANCEWORLD"},
    {ShaderVariantField_BinaryDiscard, "-DSH_BINARYDISCARD"},
    {ShaderVariantField_UseGeometryShader, "-DSH_USE_GEOMETRY_SHADER"},
    {ShaderVariantField_LinearFog, "-DSH_LINEAR_FOG"},
    {ShaderVariantField_AdditiveFog, "-DSH_ADDITIVE_FOG"},
    {ShaderVariantField_OffsetMapping, "-DSH_OFFSETMAP"},
    {ShaderVariantField_CustomizeOutColor, "-DSH_CUSTOMIZEOUTCLR"},
    {ShaderVariantField_UseForParticles, "-DSH_PARTICLE"},
    {ShaderVariantField_NoVertexTransform, "-DSH_NOVXTRANSFORM"},
    {ShaderVariantField_FixedPipelineInputs, "-DSH_FIXED_PIPELINE_INPUTS"},
    {ShaderVariantField_UserFlags0, "-DSH_USERFLAG1"},
    {ShaderVariantField_UserFlags1, "-DSH_USERFLAG2"},
    {ShaderVariantField_UserFlags2, "-DSH_USERFLAG3"},
    {ShaderVariantField_UserFlags3, "-DSH_USERFLAG4"},
};

void AppendValueDefine(qCTVector<qCTString<qChar>>& out, const char* name, u32 value)
{
    qCTString<qChar> define;
    FormatText(define, "-D{}={}", name, value);
    out.Append(define);
}
} // namespace

namespace qShaderVariantKey
{
void SetShadowFlag(u64& key, u32 n, bool on)
{
    SetField(key, kShadow[LightSlot(n)], on ? 1 : 0);
}

// Type 7 fits the field and is stored, but it turns into 0 when the defines are made.
void SetLightType(u64& key, u32 n, u32 type)
{
    SetField(key, kLightType[LightSlot(n)], type & 7);
}

void SetSpecularFlag(u64& key, u32 n, bool on)
{
    SetField(key, kSpecular[LightSlot(n)], on ? 1 : 0);
}

// Larger values wrap and do not stop at the top: 9 is stored as 1. Values 4 to 7 are kept here and
// lowered to 3 only by ClampShaderVariantKey.
void SetShadowQuality(u64& key, u32 quality)
{
    SetField(key, ShaderVariantField_ShadowQuality, quality & 7);
}

u32 GetShadowQuality(const u64& key)
{
    return GetField(key, ShaderVariantField_ShadowQuality);
}

bool HasShadows(const u64& key)
{
    // Bits 0 to 3 are the four shadow flags. The quality starts at bit 4, so key 0x10, quality 1
    // without a shadowed light, gives false.
    return (key & 0xFu) != 0;
}

void SetUseGeometryShader(u64& key, bool on)
{
    SetField(key, ShaderVariantField_UseGeometryShader, on ? 1 : 0);
}
} // namespace qShaderVariantKey

u64 ClampShaderVariantKey(u64 key)
{
    // Example: 0x07000050 holds quality 5 and type 7 for light 0, and becomes 0x30, quality 3 and
    // type 0.
    u64 clamped = key;
    if (GetField(key, ShaderVariantField_ShadowQuality) > 3)
        SetField(clamped, ShaderVariantField_ShadowQuality, 3);
    for (EShaderVariantField field : kLightType)
        if (GetField(key, field) == 7)
            SetField(clamped, field, 0);
    if (clamped != key)
    {
        // Said once: a producer that writes such keys writes them every frame.
        static std::atomic<bool> s_bReported{false};
        // exchange sets the flag and returns its old value in one step, so just one of several
        // threads logs.
        if (!s_bReported.exchange(true))
            qLogError("Shader variant key 0x%016llX: shadow quality above 3 or light code 7 has no define; "
                      "compiled as 0x%016llX",
                      static_cast<unsigned long long>(key), static_cast<unsigned long long>(clamped));
    }
    return clamped;
}

void GetVariantName(const u64& key, qCTString<qChar>& name)
{
    qCTVector<qCTString<qChar>> defines;
    GetVariantDefines(key, defines);
    name = qCTString<qChar>();
    for (u32 i = 0; i < defines.GetCount(); ++i)
    {
        const qCTString<qChar>& define = defines[i];
        // The numeric fields are at most 3 bits wide, so each value is a single digit and "=0" can
        // only mean zero. Flag defines hold no "=" and stay. Key 0 gives an empty name.
        if (define.IndexOf("=0"_qs) >= 0)
            continue;
        // "-DSH_" becomes "/".
        name.AppendChar('/');
        name.Append(qCTStringRef<qChar>(define.CStr() + 5, define.GetLength() - 5));
    }
}

bool UsesGeometryShader(const qCTStringRef<qChar>& shaderFileName)
{
    return shaderFileName.IndexOf("_GS"_qs) >= 0;
}

void GetVariantDefines(const u64& rawKey, qCTVector<qCTString<qChar>>& out)
{
    // Example: 0x3200081 sets Skinning, Shadow0, light count 1 and type 3 for light 0. That gives
    // "-DSH_SKINNING" and then ten value defines, zeros included. out is not cleared first.
    const u64 key = ClampShaderVariantKey(rawKey);
    for (const qSFlagDefine& flag : kFlagDefines)
        if (GetField(key, flag.m_eField) != 0)
            out.Append(qCTString<qChar>(flag.m_pDefine));
    static const char* const kShadowNames[4] = {"SH_SHADOW0", "SH_SHADOW1", "SH_SHADOW2", "SH_SHADOW3"};
    static const char* const kLightNames[4] = {"SH_LIGHT0", "SH_LIGHT1", "SH_LIGHT2", "SH_LIGHT3"};
    for (u32 n = 0; n < 4; ++n)
        AppendValueDefine(out, kShadowNames[n], GetField(key, kShadow[n]));
    AppendValueDefine(out, "SH_SHADOWQUALITY", GetField(key, ShaderVariantField_ShadowQuality));
    AppendValueDefine(out, "SH_LIGHTS", GetField(key, ShaderVariantField_LightCount));
    for (u32 n = 0; n < 4; ++n)
        AppendValueDefine(out, kLightNames[n], GetField(key, kLightType[n]));
}

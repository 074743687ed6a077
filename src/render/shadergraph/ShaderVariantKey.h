// Shader variant keys: one u64 naming the features a compiled variant of a shader has (lights,
// shadows, skinning, fog...). Fields sit at fixed bits; bits 45 to 63 stay 0.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

// {bit, width} of each field, packed as bit | width << 8.
enum EShaderVariantField : u32
{
    ShaderVariantField_Shadow0 = 0 | 1 << 8,
    ShaderVariantField_Shadow1 = 1 | 1 << 8,
    ShaderVariantField_Shadow2 = 2 | 1 << 8,
    ShaderVariantField_Shadow3 = 3 | 1 << 8,
    ShaderVariantField_ShadowQuality = 4 | 3 << 8,
    ShaderVariantField_Skinning = 7 | 1 << 8,
    ShaderVariantField_SpecularMap = 8 | 1 << 8,
    ShaderVariantField_NormalMap = 9 | 1 << 8,
    ShaderVariantField_LightMap = 10 | 1 << 8,
    ShaderVariantField_LinearFog = 11 | 1 << 8,
    ShaderVariantField_AdditiveFog = 12 | 1 << 8,
    ShaderVariantField_OffsetMapping = 13 | 1 << 8,
    ShaderVariantField_CustomizeOutColor = 14 | 1 << 8,
    ShaderVariantField_UserFlags0 = 15 | 1 << 8,
    ShaderVariantField_UserFlags1 = 16 | 1 << 8,
    ShaderVariantField_UserFlags2 = 17 | 1 << 8,
    ShaderVariantField_UserFlags3 = 18 | 1 << 8,
    ShaderVariantField_UseForParticles = 19 | 1 << 8,
    ShaderVariantField_NoVertexTransform = 20 | 1 << 8,
    ShaderVariantField_LightCount = 21 | 3 << 8,
    ShaderVariantField_LightType0 = 24 | 3 << 8,
    ShaderVariantField_Specular0 = 27 | 1 << 8,
    ShaderVariantField_LightType1 = 28 | 3 << 8,
    ShaderVariantField_Specular1 = 31 | 1 << 8,
    ShaderVariantField_LightType2 = 32 | 3 << 8,
    ShaderVariantField_Specular2 = 35 | 1 << 8,
    ShaderVariantField_LightType3 = 36 | 3 << 8,
    ShaderVariantField_Specular3 = 39 | 1 << 8,
    ShaderVariantField_TranspDiscard = 40 | 1 << 8,
    ShaderVariantField_FixedPipelineInputs = 41 | 1 << 8,
    ShaderVariantField_InstanceWorld = 42 | 1 << 8,
    ShaderVariantField_BinaryDiscard = 43 | 1 << 8,
    ShaderVariantField_UseGeometryShader = 44 | 1 << 8,
};

namespace qShaderVariantKey
{
constexpr u32 Bit(EShaderVariantField field)
{
    return u32(field) & 0xFFu;
}
constexpr u64 Mask(EShaderVariantField field)
{
    return ((u64(1) << (u32(field) >> 8)) - 1) << Bit(field);
}
constexpr u32 GetField(u64 key, EShaderVariantField field)
{
    return u32((key & Mask(field)) >> Bit(field));
}
// value is cut to the field's width; the other fields are kept.
constexpr void SetField(u64& key, EShaderVariantField field, u32 value)
{
    key = (key & ~Mask(field)) | ((u64(value) << Bit(field)) & Mask(field));
}

// Light n (0 to 3; any n above 2 means light 3).
void SetShadowFlag(u64& key, u32 n, bool on);
void SetLightType(u64& key, u32 n, u32 type);
void SetSpecularFlag(u64& key, u32 n, bool on);
void SetShadowQuality(u64& key, u32 quality);
u32 GetShadowQuality(const u64& key);
// True when any light's shadow flag is set.
bool HasShadows(const u64& key);
void SetUseGeometryShader(u64& key, bool on);
} // namespace qShaderVariantKey

// Appends the compiler defines of key: first one define per feature flag that is set, then the
// shadow flags, the shadow quality, the light count and the light types, always present. A key
// outside the fields' limits is compiled clamped (ClampShaderVariantKey).
void GetVariantDefines(const u64& key, qCTVector<qCTString<qChar>>& out);
// Shadow quality 4 to 7 becomes 3 and a light code of 7 becomes 0 (no define exists for them);
// the first key clamped in a run is logged.
u64 ClampShaderVariantKey(u64 key);
// The defines without "=0", each "-DSH_" replaced by "/": "/SKINNING/SHADOW0=1/LIGHTS=1/LIGHT0=3".
void GetVariantName(const u64& key, qCTString<qChar>& name);
// The shader's file name holds "_GS".
bool UsesGeometryShader(const qCTStringRef<qChar>& shaderFileName);

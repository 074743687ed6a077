// The lights of a drawn object as the forward path reads them: up to four light records and a
// header word. The scene graph's lights fill them; the render module turns them into shader
// parameters (LightShaderParams.h).
#pragma once

#include "maths/Matrix.h"
#include "maths/Vector.h"

class qCTexture;

// Light kinds a record may carry.
enum : u32
{
    ForwardLightKind_Directional = 1,
    // A directional light with shadow cascades.
    ForwardLightKind_Cascaded = 3,
};

struct qSForwardShadowData
{
    static constexpr u32 kMaxCascades = 4;

    qCTexture* m_pShadowMap = nullptr;
    u32 m_uCascadeCount = 0;
    // The cascade matrices; the first is the shadow matrix of a light without cascades.
    qCMatrix4 m_amMatrices[kMaxCascades];
};

struct qSForwardLight
{
    qCVec4 m_v4Colour{0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fParamA = 0.0f;
    f32 m_fParamB = 0.0f;
    // Scaled by the two scale factors of the draw.
    f32 m_fScaled1 = 0.0f;
    f32 m_fScaled2 = 0.0f;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    u8 m_uShadowCaster = 0;
    u32 m_eKind = ForwardLightKind_Directional;
    f32 m_fRangeStart = 0.0f;
    f32 m_fRangeEnd = 0.0f;
    qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
    // Radians.
    f32 m_fConeAngle = 0.0f;
    const qSForwardShadowData* m_pShadow = nullptr;
};

// Header word: the light count in bits 0-28, then the requests of the draw.
enum : u32
{
    ForwardLights_CountMask = 0x1FFFFFFFu,
    ForwardLights_Shadows = 1u << 29,
    ForwardLights_Config2 = 1u << 30,
    ForwardLights_Directions = 1u << 31,
};

struct qSForwardLightList
{
    static constexpr u32 kMaxLights = 4;

    const qSForwardLight* m_apLights[kMaxLights] = {};
    u32 m_uHeader = 0;

    u32 GetCount() const { return m_uHeader & ForwardLights_CountMask; }
};

// What every renderer may fall back on, made when the render module starts and released when it
// stops: the default and plain-colour textures and the global "time" parameter; and the standard
// per-object parameters of the 3D module with the rules that fill them.
#pragma once

#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "render/DrawItem.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"
#include "render/Texture.h"

class qCRenderDefaults
{
public:
    // In the order they are made.
    enum EColorTexture : u32
    {
        White = 0,
        Black,
        Red0,
        Red1,
        Red2,
        Transparent,
        Grey,
        FlatNormal,
        ColorTextureCount
    };
    // Each pixel a 32-bit word stored little-endian as RGBA8 (0xFFFF8080: R 0x80, G 0x80, B 0xFF).
    static constexpr u32 kColorValues[ColorTextureCount] = {0xFFFFFFFFu, 0xFF000000u, 0xFF0000FFu, 0xFF0000FFu,
                                                            0xFF0000FFu, 0x00000000u, 0xFF888888u, 0xFFFF8080u};
    // Create the GPU object, keep the CPU copy.
    static constexpr u32 kColorTextureLoadFlags = 0x25;

    qCRenderDefaults() = default;
    qCRenderDefaults(const qCRenderDefaults&) = delete;
    qCRenderDefaults& operator=(const qCRenderDefaults&) = delete;
    ~qCRenderDefaults() { Release(); }

    enum EColorMaterial : u32
    {
        MaterialWhite = 0,
        MaterialBlack,
        MaterialWhite2,
        MaterialRed,
        ColorMaterialCount
    };

    // Font, textures and materials.
    void Create();
    // The two quads DrawTexturedQuad fills, used by frame parity.
    void CreateQuadMeshBuffers();
    // Everything but the full-screen quad, which goes last (ReleaseFullScreenQuad).
    void Release();
    void ReleaseFullScreenQuad();

    // "Ui\\SystemFont.fnt".
    qCFontPtr m_pSystemFont;
    qCTexturePtr m_pDefaultTexture;
    qCTexturePtr m_apColorTextures[ColorTextureCount];
    // Shader "u_EmissiveColor", "u_color" white, black, white, red.
    qCMaterialPtr m_apColorMaterials[ColorMaterialCount];
    qCMaterialPtr m_pWireframeMaterial;
    qCMaterialPtr m_pHeatMapMaterial;
    // Shader "u_EmissiveColor" without a colour.
    qCMaterialPtr m_pEmissiveMaterial;
    // No shader.
    qCMaterialPtr m_pBlankMaterial;
    qCMeshBufferPtr m_apQuadMeshBuffers[2];
    qCMeshBufferPtr m_pFullScreenQuad;
    // The full-screen quad with the white colour material.
    qSDrawItem m_oFullScreenQuadItem;
    // Owned by the global parameter set while the module runs.
    qIShaderParam* m_pTimeParam = nullptr;
};

// The system font while a render module holds its defaults (text drawn without a font of its own
// uses it); null otherwise.
qCFont* GetRenderSystemFont();

// A dynamic 1x1 texture holding one pixel.
qCTexturePtr CreateColorTexture(u32 value);
// A dynamic material with shader "u_EmissiveColor" and, when colour is given, "u_color" set to it.
qCMaterialPtr CreateEmissiveMaterial(const qCVec4* colour);
// The variant DrawTexturedQuad draws with: the engine's shadow quality, no vertex transform, six
// lights.
u64 GetTexturedQuadVariantKey();
// A dynamic mesh buffer of one four-vertex mesh, triangles (0, 1, 3) and (1, 2, 3), normals +Z.
qCMeshBufferPtr CreateQuadMeshBuffer(const qCVec3 (&positions)[4], const qCVec2 (&texCoords)[4], const qCColor& colour);

// The standard per-object parameters of the 3D module and the four sets that own them.
class qCStandardShaderParams
{
public:
    qCStandardShaderParams();
    qCStandardShaderParams(const qCStandardShaderParams&) = delete;
    qCStandardShaderParams& operator=(const qCStandardShaderParams&) = delete;

    // "world", "modelViewProj" (world then viewProj), "viewProj" and "normalWorld" (the inverse
    // transpose of world's 3x3, world's own when singular), all marked changed.
    void SetTransform(const qCMatrix4& world, const qCMatrix4& viewProj);
    // With fog: "f2FogNearInvRange" = (near, 1 / (far - near), 0 when they are equal) and
    // "f4FogColor", marked changed; without: both marked unchanged.
    void SetFog(bool fog, f32 nearDistance, f32 farDistance, const qCVec4& colour);
    void SetGeometryShaderView(const qCVec3& viewPosition, const qCMatrix4& viewProj);
    void SetViewPosition(const qCVec3& viewPosition);

    qCMatrix4ShaderParam* m_pWorld;
    qCMatrix4ShaderParam* m_pNormalWorld;
    qCMatrix4ShaderParam* m_pModelViewProj;
    qCMatrix4ShaderParam* m_pViewProj;
    qCMatrix4ShaderParam* m_pGsViewProj;
    qCVec3ShaderParam* m_pGsViewPos;
    qCVec3ShaderParam* m_pViewPos;
    qCVec2ShaderParam* m_pFogNearInvRange;
    qCVec4ShaderParam* m_pFogColor;
    qCShaderParamSet m_oTransformSet;
    qCShaderParamSet m_oViewSet;
    qCShaderParamSet m_oGeometrySet;
    // Filled per draw with the lights of the drawn object.
    qCShaderParamSet m_oLightSet;
};

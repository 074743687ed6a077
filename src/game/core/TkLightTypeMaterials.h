// The game's light type materials: the game's light shaders over its G-buffer, one material per
// light kind, with the parameter names those shaders read. The directional light packs up to four
// shadow cascades ("shadowMatrix" to "shadowMatrix4", "cascadeNumber").
#pragma once

#include "render/pipeline/layers/LightTypeMaterial.h"

class qITkLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qITkLightTypeMaterial, 0x137DC0B2u)

public:
    // The four G-buffer textures ("MaterialAlbedo" stays unbound), then the class's own.
    void Init() override;

    qCTextureShaderParam* m_pMaterialAlbedo = nullptr;
    qCTextureShaderParam* m_pMaterialSpec = nullptr;
    qCTextureShaderParam* m_pMaterialNormals = nullptr;
    qCTextureShaderParam* m_pRawDepth = nullptr;

protected:
    using qILightTypeMaterial::qILightTypeMaterial;
    // The shadow filtering level of the main view's pipeline (3 without the game's pipeline).
    static i32 GetMainShadowFilteringLevel();
};

class qCTkDirLightTypeMaterial : public qITkLightTypeMaterial
{
    Q_META_CLASS(qCTkDirLightTypeMaterial, 0x137DC0B3u)

public:
    qCTkDirLightTypeMaterial() : qITkLightTypeMaterial("Default Directional", "Lights\\Tk_PBR_DirectionnalLight") {}
    void Apply(const qSLightDescription& light) override;
    bool ComputesShadow(const qSLightDescription& light) const override;

    qCTextureShaderParam* m_pPcfPreCompute = nullptr;
    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;
    qCVec2ShaderParam* m_pNearFar = nullptr;
    qCFloatShaderParam* m_pRange = nullptr;
    qCBoolShaderParam* m_pComputeShadow = nullptr;
    qCTextureShaderParam* m_pShadowMap = nullptr;
    qCMatrix4ShaderParam* m_apShadowMatrices[4] = {};
    qCIntShaderParam* m_pCascadeNumber = nullptr;
    qCIntShaderParam* m_pShadowFilteringLevel = nullptr;
    qCBoolShaderParam* m_pLightOnlyInExtent = nullptr;

protected:
    void CreateParams() override;
};

class qCTkOmniLightTypeMaterial : public qITkLightTypeMaterial
{
    Q_META_CLASS(qCTkOmniLightTypeMaterial, 0x137DC0B4u)

public:
    qCTkOmniLightTypeMaterial() : qITkLightTypeMaterial("Default Omni", "Lights\\Tk_PBR_OmniLight") {}
    void Apply(const qSLightDescription& light) override;

    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightRadius = nullptr;
    qCFloatShaderParam* m_pLightFlatRadius = nullptr;
    qCFloatShaderParam* m_pLightControl = nullptr;
    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;

protected:
    void CreateParams() override;
};

class qCTkSpotLightTypeMaterial : public qITkLightTypeMaterial
{
    Q_META_CLASS(qCTkSpotLightTypeMaterial, 0x137DC0B5u)

public:
    qCTkSpotLightTypeMaterial() : qITkLightTypeMaterial("Default Spot", "Lights\\Tk_PBR_SpotLight") {}
    void Apply(const qSLightDescription& light) override;
    bool ComputesShadow(const qSLightDescription& light) const override;

    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightConeRadius = nullptr;
    qCFloatShaderParam* m_pLightMaxDist = nullptr;
    qCBoolShaderParam* m_pComputeShadow = nullptr;
    qCTextureShaderParam* m_pShadowMap = nullptr;
    qCMatrix4ShaderParam* m_pShadowMatrix = nullptr;
    qCIntShaderParam* m_pShadowFilteringLevel = nullptr;

protected:
    void CreateParams() override;
};

class qCTkAmbLightTypeMaterial : public qITkLightTypeMaterial
{
    Q_META_CLASS(qCTkAmbLightTypeMaterial, 0x137DC0B6u)

public:
    qCTkAmbLightTypeMaterial() : qITkLightTypeMaterial("Default Ambient", "Lights\\Tk_PBR_AmbLight") {}
    void Apply(const qSLightDescription& light) override;

    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;

protected:
    void CreateParams() override;
};

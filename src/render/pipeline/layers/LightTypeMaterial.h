// Light type materials: the shader and parameters with which the deferred lights layer draws one
// kind of light over the G-buffer. Apply writes one light's values into the parameters before the
// light is drawn. Two families: the default deferred PBR one (G-buffer through four named
// textures, shadow maps for directional and spot lights) and the generic one the lights layer
// installs by itself.
#pragma once

#include "meta/ClassRegistration.h"
#include "render/Material.h"
#include "render/ShaderParam.h"
#include "render/ShaderParamSet.h"

struct qSLightDescription;

class qILightTypeMaterial
{
    Q_META_CLASS(qILightTypeMaterial, 0x10877466u)

public:
    qILightTypeMaterial() = default;
    qILightTypeMaterial(const qILightTypeMaterial&) = delete;
    qILightTypeMaterial& operator=(const qILightTypeMaterial&) = delete;
    virtual ~qILightTypeMaterial();

    // A new dynamic material, the parameters, then the shader (fog off). Once, after construction.
    virtual void Init();
    // One light's values into the parameters (the light's record and its forward record).
    virtual void Apply(const qSLightDescription&) {}
    // False when Apply switches the light's shadow code off: the lights layer then draws it with
    // the program built without that code (SH_USERFLAG1), which a software rasteriser would run anyway.
    virtual bool ComputesShadow(const qSLightDescription&) const { return true; }

    const char* GetName() const { return m_pName; }
    // The shader name handed to the material.
    const char* GetShaderName() const { return m_pShader; }

    qCMaterialPtr m_oMaterial;
    qCMatrix4ShaderParam* m_pInvViewProj = nullptr;
    qCMatrix4ShaderParam* m_pInvProj = nullptr;
    qCMatrix4ShaderParam* m_pInvView = nullptr;
    qCVec3ShaderParam* m_pEyePos = nullptr;
    qCShaderParamSet m_oParams;

protected:
    qILightTypeMaterial(const char* name, const char* shader) : m_pName(name), m_pShader(shader) {}
    // The class's own parameters, in order.
    virtual void CreateParams() {}
    void SetShader();

    template <class TParam>
    TParam* Add(TParam* (qCShaderParamSet::*add)(const qCHashId&), const char* name)
    {
        return (m_oParams.*add)(qCHashId(qCTStringRef<>(name)));
    }

    const char* m_pName = "";
    const char* m_pShader = "";
};

class qIDefaultDeferredPBRLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qIDefaultDeferredPBRLightTypeMaterial, 0x130BDC2Cu)

public:
    // Common parameters, the four G-buffer textures, then the class's own.
    void Init() override;

    qCTextureShaderParam* m_pMaterialAlbedo = nullptr;
    qCTextureShaderParam* m_pMaterialSpec = nullptr;
    qCTextureShaderParam* m_pMaterialNormals = nullptr;
    qCTextureShaderParam* m_pRawDepth = nullptr;

protected:
    using qILightTypeMaterial::qILightTypeMaterial;
};

class qCDefaultDeferredPBRDirLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial
{
    Q_META_CLASS(qCDefaultDeferredPBRDirLightTypeMaterial, 0x130BDC2Du)

public:
    qCDefaultDeferredPBRDirLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Directional", "ZIDAZ\\Lights\\ZIDAZ_PBR_DirectionnalLight")
    {
    }
    void Apply(const qSLightDescription& light) override;

    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;
    qCTextureShaderParam* m_pPcfPreCompute = nullptr;
    qCVec2ShaderParam* m_pNearFar = nullptr;
    qCFloatShaderParam* m_pRange = nullptr;
    qCBoolShaderParam* m_pComputeShadow = nullptr;
    qCTextureShaderParam* m_pShadowMap = nullptr;
    qCMatrix4ShaderParam* m_pShadowMatrix = nullptr;
    qCIntShaderParam* m_pShadowFilteringLevel = nullptr;
    qCBoolShaderParam* m_pLightOnlyInExtent = nullptr;
    // A light with shadow cascades: one matrix per quadrant of its map (count 0 otherwise).
    qCMatrix4ArrayShaderParam* m_pCascadeMatrices = nullptr;
    qCIntShaderParam* m_pCascadeCount = nullptr;

protected:
    void CreateParams() override;
};

class qCDefaultDeferredPBROmniLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial
{
    Q_META_CLASS(qCDefaultDeferredPBROmniLightTypeMaterial, 0x130BDC2Eu)

public:
    qCDefaultDeferredPBROmniLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Omni", "ZIDAZ\\Lights\\ZIDAZ_PBR_OmniLight")
    {
    }
    void Apply(const qSLightDescription& light) override;

    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;
    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightRadius = nullptr;
    qCFloatShaderParam* m_pLightFlatRadius = nullptr;
    qCFloatShaderParam* m_pLightControl = nullptr;

protected:
    void CreateParams() override;
};

class qCDefaultDeferredPBRSpotLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial
{
    Q_META_CLASS(qCDefaultDeferredPBRSpotLightTypeMaterial, 0x130BDC2Fu)

public:
    qCDefaultDeferredPBRSpotLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Spot", "ZIDAZ\\Lights\\ZIDAZ_PBR_SpotLight")
    {
    }
    void Apply(const qSLightDescription& light) override;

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

class qCDefaultDeferredPBRAmbLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial
{
    Q_META_CLASS(qCDefaultDeferredPBRAmbLightTypeMaterial, 0x130BDC30u)

public:
    qCDefaultDeferredPBRAmbLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Ambient", "ZIDAZ\\Lights\\ZIDAZ_PBR_AmbLight")
    {
    }
    void Apply(const qSLightDescription& light) override;

    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;

protected:
    void CreateParams() override;
};

// The generic family: the G-buffer textures are created but left for the pipeline to bind.
class qCGenPbrDirLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qCGenPbrDirLightTypeMaterial, 0x1095FC7Du)

public:
    qCGenPbrDirLightTypeMaterial() : qILightTypeMaterial("Default Generic Directional", "DeferredPbrLightDir") {}
    void Apply(const qSLightDescription& light) override;

    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCTextureShaderParam* m_apMrt[3] = {};
    qCTextureShaderParam* m_pRawDepth = nullptr;

protected:
    void CreateParams() override;
};

class qCGenPbrOmniLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qCGenPbrOmniLightTypeMaterial, 0x10877495u)

public:
    qCGenPbrOmniLightTypeMaterial() : qILightTypeMaterial("Default Generic Omni", "DeferredPbrLightOmni") {}
    // The intensity is the square of the range.
    void Apply(const qSLightDescription& light) override;

    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightRadius = nullptr;
    qCTextureShaderParam* m_apMrt[3] = {};
    qCTextureShaderParam* m_pRawDepth = nullptr;

protected:
    void CreateParams() override;
};

class qCGenPbrSpotLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qCGenPbrSpotLightTypeMaterial, 0x10DFBAE4u)

public:
    qCGenPbrSpotLightTypeMaterial() : qILightTypeMaterial("Default Generic Spot", "DeferredPbrLightSpot") {}
    void Apply(const qSLightDescription& light) override;

    qCTextureShaderParam* m_apMrt[3] = {};
    qCTextureShaderParam* m_pRawDepth = nullptr;
    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightRadius = nullptr;

protected:
    void CreateParams() override;
};

class qCGenPbrAmbLightTypeMaterial : public qILightTypeMaterial
{
    Q_META_CLASS(qCGenPbrAmbLightTypeMaterial, 0x1095FC7Eu)

public:
    qCGenPbrAmbLightTypeMaterial() : qILightTypeMaterial("Default Generic Ambient", "DeferredPbrLightAmb") {}
    void Apply(const qSLightDescription& light) override;

    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCTextureShaderParam* m_apMrt[3] = {};

protected:
    void CreateParams() override;
};

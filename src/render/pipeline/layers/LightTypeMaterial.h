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
struct qSLightRenderData;
struct qSShadowInfo;

// A parameter created in a set under a name.
template <class TParam>
TParam* LtmAdd(qCShaderParamSet& params, TParam* (qCShaderParamSet::*add)(const qCHashId&), const char* name)
{
    return (params.*add)(qCHashId(qCTStringRef<>(name)));
}

// The shadow record of a light's forward record (null without either).
const qSShadowInfo* LtmShadowOf(const qSLightDescription& light);
// The render module's default texture, which a light without shadow binds as its map.
qCTexturePtr LtmDefaultTexture();

// The four G-buffer textures the deferred PBR families read.
struct qSLightGBufferParams
{
    qCTextureShaderParam* m_pMaterialAlbedo = nullptr;
    qCTextureShaderParam* m_pMaterialSpec = nullptr;
    qCTextureShaderParam* m_pMaterialNormals = nullptr;
    qCTextureShaderParam* m_pRawDepth = nullptr;
};

class qILightTypeMaterial
{
    Q_META_CLASS(qILightTypeMaterial, 0x10877466u)

public:
    qILightTypeMaterial() = default;
    qILightTypeMaterial(const qILightTypeMaterial&) = delete;
    qILightTypeMaterial& operator=(const qILightTypeMaterial&) = delete;
    virtual ~qILightTypeMaterial();

    // A new dynamic material, the parameters, then the shader (fog off). Once, after construction.
    virtual void Init() { InitWith(nullptr); }
    // One light's values into the parameters (the light's record and its forward record).
    virtual void Apply(const qSLightDescription&) {}
    // False when the light gets no shadow this frame: the lights layer then draws it with the
    // program built without shadow code (SH_USERFLAG1). A material that leaves its shadow switch on
    // for a shadow-casting light without a map would otherwise shade it as fully shadowed.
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
    // Init with the G-buffer textures of a deferred family between the common and the own parameters.
    void InitWith(qSLightGBufferParams* gbuffer);
    void SetShader();

    template <class TParam>
    TParam* Add(TParam* (qCShaderParamSet::*add)(const qCHashId&), const char* name)
    {
        return LtmAdd(m_oParams, add, name);
    }

    const char* m_pName = "";
    const char* m_pShader = "";
};

// The parameters of the deferred PBR light shaders, which the engine's and the game's families
// share: each light kind's parameter group creates them in order and writes a light's values.
struct qSPbrDirLightParams
{
    qCVec3ShaderParam* m_pLightDirection = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;
    qCTextureShaderParam* m_pPcfPreCompute = nullptr;
    qCVec2ShaderParam* m_pNearFar = nullptr;
    qCFloatShaderParam* m_pRange = nullptr;
    qCBoolShaderParam* m_pComputeShadow = nullptr;
    qCTextureShaderParam* m_pShadowMap = nullptr;

    // The parameters every directional shader opens with; the shadow matrices follow.
    void CreateLeading(qCShaderParamSet& params);
    // The direction, colour, intensity, box and orthographic light matrix, whose depth term is
    // depth (the box's near minus its far distance).
    void WriteLight(const qSLightRenderData& data);
};

struct qSPbrOmniLightParams
{
    qCMatrix4ShaderParam* m_pLightMatrix = nullptr;
    qCVec3ShaderParam* m_pLightPosition = nullptr;
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;
    qCFloatShaderParam* m_pLightRadius = nullptr;
    qCFloatShaderParam* m_pLightFlatRadius = nullptr;
    qCFloatShaderParam* m_pLightControl = nullptr;

    void Create(qCShaderParamSet& params);
    void Write(const qSLightDescription& light);
};

// Shadowed only with a map of this frame; a light that casts none binds the identity and the
// default texture, one whose map is missing keeps its previous shadow parameters.
struct qSPbrSpotLightParams
{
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

    void Create(qCShaderParamSet& params);
    void Write(const qSLightDescription& light, i32 shadowFilteringLevel);
};

struct qSPbrAmbLightParams
{
    qCVec4ShaderParam* m_pLightColor = nullptr;
    qCFloatShaderParam* m_pLightIntensity = nullptr;

    void Create(qCShaderParamSet& params);
    void Write(const qSLightDescription& light);
};

class qIDefaultDeferredPBRLightTypeMaterial : public qILightTypeMaterial, public qSLightGBufferParams
{
    Q_META_CLASS(qIDefaultDeferredPBRLightTypeMaterial, 0x130BDC2Cu)

public:
    // Common parameters, the four G-buffer textures, then the class's own.
    void Init() override { InitWith(this); }

protected:
    using qILightTypeMaterial::qILightTypeMaterial;
};

class qCDefaultDeferredPBRDirLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial, public qSPbrDirLightParams
{
    Q_META_CLASS(qCDefaultDeferredPBRDirLightTypeMaterial, 0x130BDC2Du)

public:
    qCDefaultDeferredPBRDirLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Directional", "ZIDAZ\\Lights\\ZIDAZ_PBR_DirectionnalLight")
    {
    }
    void Apply(const qSLightDescription& light) override;

    qCMatrix4ShaderParam* m_pShadowMatrix = nullptr;
    qCIntShaderParam* m_pShadowFilteringLevel = nullptr;
    qCBoolShaderParam* m_pLightOnlyInExtent = nullptr;
    // A light with shadow cascades: one matrix per quadrant of its map (count 0 otherwise).
    qCMatrix4ArrayShaderParam* m_pCascadeMatrices = nullptr;
    qCIntShaderParam* m_pCascadeCount = nullptr;

protected:
    void CreateParams() override;
};

class qCDefaultDeferredPBROmniLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial, public qSPbrOmniLightParams
{
    Q_META_CLASS(qCDefaultDeferredPBROmniLightTypeMaterial, 0x130BDC2Eu)

public:
    qCDefaultDeferredPBROmniLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Omni", "ZIDAZ\\Lights\\ZIDAZ_PBR_OmniLight")
    {
    }
    void Apply(const qSLightDescription& light) override { Write(light); }

protected:
    void CreateParams() override { Create(m_oParams); }
};

// The spot light follows its own shadow flag, not the process-wide switch; its maps are filtered
// at level 3.
class qCDefaultDeferredPBRSpotLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial, public qSPbrSpotLightParams
{
    Q_META_CLASS(qCDefaultDeferredPBRSpotLightTypeMaterial, 0x130BDC2Fu)

public:
    qCDefaultDeferredPBRSpotLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Spot", "ZIDAZ\\Lights\\ZIDAZ_PBR_SpotLight")
    {
    }
    void Apply(const qSLightDescription& light) override { Write(light, 3); }

protected:
    void CreateParams() override { Create(m_oParams); }
};

class qCDefaultDeferredPBRAmbLightTypeMaterial : public qIDefaultDeferredPBRLightTypeMaterial, public qSPbrAmbLightParams
{
    Q_META_CLASS(qCDefaultDeferredPBRAmbLightTypeMaterial, 0x130BDC30u)

public:
    qCDefaultDeferredPBRAmbLightTypeMaterial()
        : qIDefaultDeferredPBRLightTypeMaterial("Default Ambient", "ZIDAZ\\Lights\\ZIDAZ_PBR_AmbLight")
    {
    }
    void Apply(const qSLightDescription& light) override { Write(light); }

protected:
    void CreateParams() override { Create(m_oParams); }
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

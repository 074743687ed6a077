// The game's light type materials: the game's light shaders over its G-buffer, one material per
// light kind, with the parameter names those shaders read. The directional light packs up to four
// shadow cascades ("shadowMatrix" to "shadowMatrix4", "cascadeNumber").
#pragma once

#include "render/pipeline/layers/LightTypeMaterial.h"

class qITkLightTypeMaterial : public qILightTypeMaterial, public qSLightGBufferParams
{
    Q_META_CLASS(qITkLightTypeMaterial, 0x137DC0B2u)

public:
    // The four G-buffer textures ("MaterialAlbedo" stays unbound), then the class's own.
    void Init() override { InitWith(this); }

protected:
    using qILightTypeMaterial::qILightTypeMaterial;
    // The shadow filtering level of the main view's pipeline (3 without the game's pipeline).
    static i32 GetMainShadowFilteringLevel();
};

class qCTkDirLightTypeMaterial : public qITkLightTypeMaterial, public qSPbrDirLightParams
{
    Q_META_CLASS(qCTkDirLightTypeMaterial, 0x137DC0B3u)

public:
    qCTkDirLightTypeMaterial() : qITkLightTypeMaterial("Default Directional", "Lights\\Tk_PBR_DirectionnalLight") {}
    void Apply(const qSLightDescription& light) override;
    bool ComputesShadow(const qSLightDescription& light) const override;

    qCMatrix4ShaderParam* m_apShadowMatrices[4] = {};
    qCIntShaderParam* m_pCascadeNumber = nullptr;
    qCIntShaderParam* m_pShadowFilteringLevel = nullptr;
    qCBoolShaderParam* m_pLightOnlyInExtent = nullptr;

protected:
    void CreateParams() override;
};

class qCTkOmniLightTypeMaterial : public qITkLightTypeMaterial, public qSPbrOmniLightParams
{
    Q_META_CLASS(qCTkOmniLightTypeMaterial, 0x137DC0B4u)

public:
    qCTkOmniLightTypeMaterial() : qITkLightTypeMaterial("Default Omni", "Lights\\Tk_PBR_OmniLight") {}
    void Apply(const qSLightDescription& light) override { Write(light); }

protected:
    void CreateParams() override { Create(m_oParams); }
};

// Its maps are filtered at the main view pipeline's level.
class qCTkSpotLightTypeMaterial : public qITkLightTypeMaterial, public qSPbrSpotLightParams
{
    Q_META_CLASS(qCTkSpotLightTypeMaterial, 0x137DC0B5u)

public:
    qCTkSpotLightTypeMaterial() : qITkLightTypeMaterial("Default Spot", "Lights\\Tk_PBR_SpotLight") {}
    void Apply(const qSLightDescription& light) override;
    bool ComputesShadow(const qSLightDescription& light) const override;

protected:
    void CreateParams() override { Create(m_oParams); }
};

class qCTkAmbLightTypeMaterial : public qITkLightTypeMaterial, public qSPbrAmbLightParams
{
    Q_META_CLASS(qCTkAmbLightTypeMaterial, 0x137DC0B6u)

public:
    qCTkAmbLightTypeMaterial() : qITkLightTypeMaterial("Default Ambient", "Lights\\Tk_PBR_AmbLight") {}
    void Apply(const qSLightDescription& light) override { Write(light); }

protected:
    void CreateParams() override { Create(m_oParams); }
};

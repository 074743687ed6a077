// The shader parameters of the forward path's lights: one fixed group made in the light set on
// the first fill and rewritten for every lit draw. The caller clears the set flag of every
// parameter of the set before a fill, so a draw uploads only what its lights gave, and uploads
// the set afterwards. One object lives with the set it fills. Render thread only.
#pragma once

#include "render/ForwardLight.h"
#include "render/ShaderParamSet.h"

struct qSDrawContext;

// Names declared for the cascades' split distances, beside the shadow parameters above; no code
// sets them.
const qCHashId& GetDirectShadowNearSplitsName();
const qCHashId& GetDirectShadowFarSplitsName();

class qCLightShaderParams
{
public:
    qCLightShaderParams() = default;
    qCLightShaderParams(const qCLightShaderParams&) = delete;
    qCLightShaderParams& operator=(const qCLightShaderParams&) = delete;

    // Nothing for a light count of 0 or above 4. The scale factors multiply the two scaled
    // values of each light. A cascaded light with more than 4 cascades uses the first 4 (logged
    // once).
    void FillLightParams(const qSForwardLightList& lights, qCShaderParamSet& set, f32 scale1, f32 scale2);
    void FillLightParams(const qSForwardLightList& lights, qCShaderParamSet& set, const qSDrawContext& context);

    // The set the parameters are in (null before the first fill). A fill with another set finds
    // the group there, or makes it.
    const qCShaderParamSet* GetSet() const { return m_pSet; }

private:
    void Create(qCShaderParamSet& set);

    qCShaderParamSet* m_pSet = nullptr;
    qCVec3ArrayShaderParam* m_pPositions = nullptr;
    qCVec4ArrayShaderParam* m_pColours = nullptr;
    qCVec4ArrayShaderParam* m_pConfigs = nullptr;
    qCVec4ArrayShaderParam* m_pConfigs2 = nullptr;
    qCVec4ArrayShaderParam* m_pDirections = nullptr;
    qCVec4ArrayShaderParam* m_pShadowMapSizes = nullptr;
    qCMatrix4ArrayShaderParam* m_pCascadeMatrices = nullptr;
    qCIntShaderParam* m_pCascadeCount = nullptr;
    qCMatrix4ShaderParam* m_apShadowMatrices[qSForwardLightList::kMaxLights] = {};
    qCTextureShaderParam* m_apShadowTextures[qSForwardLightList::kMaxLights] = {};
    bool m_bCascadesReported = false;
};

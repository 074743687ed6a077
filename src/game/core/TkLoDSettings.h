// The two level-of-detail distances the game's render pipeline hands its shaders ("g_LoDDists"),
// as a settings section the pipeline's stack blends.
#pragma once

#include "render/pipeline/RenderPipelineSettings.h"

class qCTkLoDSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCTkLoDSettings, 0x12D0D5AFu)

public:
    static constexpr f32 kDefaultNear = 5.0f;
    static constexpr f32 kDefaultFar = 35.0f;

    qCTkLoDSettings() { ResetToDefaults(); }

    bool Serialize(qISerializer& s) override;
    void ResetToDefaults() override;
    // (1 - t) x own + t x other's, t as given; non-finite values are refused and logged.
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override;
    void BlendWith(const qCTkLoDSettings& other, f32 t) { Lerp(other, t); }

    f32 m_fNearDistance = kDefaultNear;
    f32 m_fFarDistance = kDefaultFar;
};

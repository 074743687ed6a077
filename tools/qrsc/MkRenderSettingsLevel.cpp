// The render settings sample level's object ("Game\Sample_RenderSettings.level.ot", written by qrsc
// mklevels): one render settings object, applied at game start, that gives the main view every
// pass of the deferred chain over the lit sample: ambient occlusion, screen-space global
// illumination, bloom, depth of field, depth and height fog and colour grading (the neutral table).
#include "game_framework/GameLevel.h"
#include "game_objects/render/RenderSettingsGo.h"
#include "render/pipeline/SsgiRenderBloc.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/ColorGradingSettings.h"
#include "render/pipeline/blocs/DofRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/blocs/SsaoRenderBloc.h"

void AddRenderSettingsSampleObjects(qCGameLevel& level);

void AddRenderSettingsSampleObjects(qCGameLevel& level)
{
    auto* settings = new qCRenderSettingsGo();
    settings->SetName("SampleRenderSettings"_qs);
    settings->m_bAutoApply = true;
    level.AddGameObject(settings);

    auto* ssao = new qCSsaoRenderBlocSettings();
    ssao->m_fRadius = 0.5f;
    ssao->m_fMix = 0.8f;
    settings->AddSettings(ssao);
    auto* ssgi = new qCSsgiRenderBlocSettings();
    ssgi->m_fMix = 0.5f;
    settings->AddSettings(ssgi);
    // The sunlit faces pass the threshold and glow.
    auto* bloom = new qCBloomRenderBlocSettings();
    bloom->m_uTapCount = 4;
    bloom->m_fThreshold = 0.8f;
    bloom->m_fGlowMix = 0.5f;
    settings->AddSettings(bloom);
    // Sharp from the camera to 30 m (the samples stand within 20 m of it), blurred beyond 80 m.
    auto* dof = new qCDof2RenderBlocSettings();
    dof->m_fNearBlurryPlane = 0.0f;
    dof->m_fNearSharpPlane = 0.1f;
    dof->m_fFarSharpPlane = 30.0f;
    dof->m_fFarBlurryPlane = 80.0f;
    dof->m_fMaxBlurSize = 4.0f;
    settings->AddSettings(dof);
    // A blue-grey haze from 3 m on, thick at 20 m: the far edge of the lit sample's ground (12 m from
    // the game camera) takes much of its colour, the prop (8 m) some.
    auto* depthFog = new qCDepthFogSettings();
    depthFog->m_oColor = qCColor(0.35f, 0.5f, 0.9f, 1.0f);
    depthFog->m_fRangeStart = 3.0f;
    depthFog->m_fRangeEnd = 20.0f;
    settings->AddSettings(depthFog);
    auto* heightFog = new qCHeightFogSettings();
    heightFog->m_oColor = qCColor(0.45f, 0.55f, 0.75f, 1.0f);
    // Thin, only in the dips below the ground.
    heightFog->m_fRangeStart = -6.0f;
    heightFog->m_fRangeEnd = -0.5f;
    settings->AddSettings(heightFog);
    auto* grading = new qCColorGradingSettings();
    grading->m_oTableRef.Set("shaders"_qs, qCTStringRef<>(qCColorGradingSettings::kNeutralTableFile));
    settings->AddSettings(grading);
}

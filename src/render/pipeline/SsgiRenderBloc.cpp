#include "render/pipeline/SsgiRenderBloc.h"

#include "render/RenderView.h"

namespace
{
qCPostFxRenderLayer* NewLayer(qCRenderPipeline& pipeline, const char* name)
{
    auto* layer = new qCPostFxRenderLayer;
    pipeline.AddLayer(layer);
    layer->SetName(qCTStringRef<>(name));
    return layer;
}

// A new reference for an input slot to take over.
qCTexturePtr Ref(const qCTexturePtr& texture)
{
    return texture;
}

qCTexturePtr OutputOf(const qCPostFxRenderLayer* layer)
{
    return layer->m_oTarget ? layer->m_oTarget->m_aColorTextures[0] : qCTexturePtr();
}

void SetOutputFilters(qCPostFxRenderLayer* layer, u32 filter)
{
    qCTexture* texture = layer->GetOutputTexture();
    if (!texture)
        return;
    texture->Lock();
    texture->SetFilters(filter, filter);
    texture->Unlock();
}

void Input(qCPostFxRenderLayer* layer, u32 index, const qCTexturePtr& texture)
{
    qCTexturePtr reference = Ref(texture);
    layer->SetInput(index, reference);
}
} // namespace

void qSSsgiSetup::SetStandardShaders()
{
    const qCTStringRef<> folder("shaders");
    m_oRayShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiRayFx_RawN.px.ot"));
    m_oTemporalShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiTemporalFilteringFx_RawN.px.ot"));
    m_oHistoryShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_SsgiHistory.px.ot"));
    m_oBlurShader.Set(folder, qCTStringRef<>("ZIDAZ\\PostProcess\\ZIDAZ_EdgeAware_Directional_Gaussian_Blur.px.ot"));
}

void qCSsgiRenderBloc::SetupLayers(qCRenderView& view, qCRenderPipeline& pipeline, qIRenderLayer* lightLayer,
                                   const qSSsgiSetup& setup)
{
    qCPostFxRenderLayer* ray = NewLayer(pipeline, "Ssgi PostFx");
    qCPostFxRenderLayer* temporal = NewLayer(pipeline, "Ssgi TF PostFx");
    qCPostFxRenderLayer* hblur = NewLayer(pipeline, "Ssgi Horizontal Blur");
    qCPostFxRenderLayer* vblur = NewLayer(pipeline, "Ssgi Vertical Blur");
    qCPostFxRenderLayer* history = NewLayer(pipeline, "Ssgi History");

    const f32 scale = setup.m_fResolutionScale;
    const qCTexturePtr* scene = setup.m_apSceneTextures;
    for (qCPostFxRenderLayer* layer : {ray, temporal, hblur, vblur, history})
        layer->m_uTargetFormat = kTargetFormat;
    ray->SetupTarget(view, scale, setup.m_oRayShader);
    hblur->SetupTarget(view, scale, setup.m_oBlurShader);
    vblur->SetupTarget(view, scale, setup.m_oBlurShader);
    temporal->SetupTarget(view, scale, setup.m_oTemporalShader);
    history->SetupTarget(view, scale, setup.m_oHistoryShader);

    if (lightLayer)
        ray->m_vpInputs.Append(lightLayer);
    for (u32 i = 0; i < 4; ++i)
        Input(ray, i, scene[i]);
    m_pRayLayer = ray;
    SetOutputFilters(ray, TextureFilter_Bilinear);

    history->m_vpInputs.Append(temporal);
    Input(history, 1, scene[0]);
    m_pHistoryLayer = history;
    SetOutputFilters(history, TextureFilter_Bilinear);

    hblur->m_vpInputs.Append(history);
    Input(hblur, 0, OutputOf(temporal));
    Input(hblur, 1, scene[0]);
    Input(hblur, 2, scene[1]);
    m_pHBlurLayer = hblur;
    SetOutputFilters(hblur, TextureFilter_Bilinear);

    // Input 0 is the horizontal blur's result, bound by the layer chain.
    vblur->m_vpInputs.Append(hblur);
    Input(vblur, 1, scene[0]);
    Input(vblur, 2, scene[1]);
    m_pVBlurLayer = vblur;
    SetOutputFilters(vblur, TextureFilter_Nearest);

    // Inputs 5 and 6 come after it in the chain: they hold the previous frame's results.
    temporal->m_vpInputs.Append(ray);
    for (u32 i = 0; i < 4; ++i)
        Input(temporal, i, scene[i]);
    Input(temporal, 4, OutputOf(ray));
    Input(temporal, 5, OutputOf(vblur));
    Input(temporal, 6, OutputOf(history));
    m_pTemporalLayer = temporal;
    SetOutputFilters(temporal, TextureFilter_Bilinear);

    for (qCPostFxRenderLayer* layer : {ray, temporal, hblur, vblur, history})
    {
        layer->m_bClearWithColor = true;
        layer->m_cLayerClearColor = qCColor::Black;
    }
}

void qCSsgiRenderBloc::SetLayersActive(bool active)
{
    for (qCPostFxRenderLayer* layer : {m_pRayLayer, m_pHistoryLayer, m_pTemporalLayer, m_pHBlurLayer, m_pVBlurLayer})
        if (layer)
            layer->m_bActive = active;
}

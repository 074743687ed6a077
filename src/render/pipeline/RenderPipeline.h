// The render pipeline as its support operations use it: the layers it owns, the blocs it hands
// settings to, and its settings stack with the refresh flag that rebuilds it at a frame's start.
// The frame itself (layer ordering, preparation, rendering) comes with the full pipeline.
#pragma once

#include "render/pipeline/RenderLayer.h"
#include "render/pipeline/RenderPipelineSettings.h"

// A group of layers and parameters that follows the pipeline's effective settings and is
// switched on and off as a unit. Owned by value by the pipeline that uses it.
class qIRenderPipelineBloc
{
public:
    qIRenderPipelineBloc() = default;
    qIRenderPipelineBloc(const qIRenderPipelineBloc&) = default;
    qIRenderPipelineBloc& operator=(const qIRenderPipelineBloc&) = default;
    virtual ~qIRenderPipelineBloc() = default;

    // The layer whose target holds the bloc's result.
    virtual qCPostFxRenderLayer* GetOutputLayer() = 0;
    // Settings of a class the bloc does not know are ignored.
    virtual void ApplySettings(qIRenderPipelineSettings* settings);
    virtual void OnEnable() = 0;
    virtual void OnDisable() = 0;

    // OnEnable or OnDisable when the state changes.
    void SetEnabled(bool on);

    bool m_bEnabled = true;
    // Settings' Active flag switches the bloc.
    bool m_bFollowSettings = true;
};

class qCRenderPipeline
{
public:
    qCRenderPipeline() = default;
    qCRenderPipeline(const qCRenderPipeline&) = delete;
    qCRenderPipeline& operator=(const qCRenderPipeline&) = delete;
    // Deletes the layers it owns.
    virtual ~qCRenderPipeline();

    // Appends layer (owned from now on) and attaches it; answers it.
    qIRenderLayer* AddLayer(qIRenderLayer* layer);
    // Detaches layer and takes its first entry out of the list; the caller owns it again.
    bool RemoveLayer(qIRenderLayer* layer);
    const qCTVector<qIRenderLayer*>& GetLayers() const { return m_vpLayers; }
    // The first layer of that name; null when none.
    qIRenderLayer* FindLayer(const qCTStringRef<>& name) const;

    // Blocs are not owned; ApplySettings hands them every effective settings object.
    void AddBloc(qIRenderPipelineBloc* bloc);
    void ApplySettings(qIRenderPipelineSettings* settings);

    qCRenderPipelineSettingsStack& GetSettingsStack() { return m_oSettingsStack; }
    // The stack is rebuilt at the start of the next frame.
    void RequestSettingsRefresh() { m_bRefreshSettings = true; }
    bool IsSettingsRefreshRequested() const { return m_bRefreshSettings; }
    // The start of a frame: a requested refresh rebuilds the stack, then the request is cleared.
    void BeginFrame();

    // Before deletion: layers are detached.
    virtual void Shutdown();

protected:
    qCTVector<qIRenderLayer*> m_vpLayers;
    qCTVector<qIRenderPipelineBloc*> m_vpBlocs;
    qCRenderPipelineSettingsStack m_oSettingsStack;
    bool m_bRefreshSettings = true;
};

// Distortion: materials drawn into a target of their own bend the finished image in a post effect.
#pragma once

#include "render/pipeline/RenderPipeline.h"

// No values of its own: it lets a pipeline list the distortion with the other blocs' settings.
class qCDistortRenderBlocSettings : public qIRenderPipelineSettings
{
    Q_META_CLASS(qCDistortRenderBlocSettings, 0x1146876Cu)

public:
    void ResetToDefaults() override {}
    void Lerp(const qIRenderPipelineSettings&, f32) override {}
};

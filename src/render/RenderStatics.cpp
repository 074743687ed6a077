/*
 * Holds the program's shared timers, parameter names and resource references as file-local globals
 * and hands them out by reference, so callers all work on the same objects.
 */
#include "render/RenderStatics.h"

namespace
{
// Built in this order and destroyed in the reverse one: "Shadows" leaves "Root" first.
qCGpuTimer gRootGpuTimer("Root"_qs, nullptr);
qCGpuTimer gShadowsGpuTimer("Shadows"_qs, &gRootGpuTimer);
const qSRenderParamNames gRenderParamNames;
} // namespace

// C++ does not fix the order of dynamic initialisation between source files, so a global's
// constructor elsewhere cannot count on these objects being built yet.
qCGpuTimer& GetRootGpuTimer()
{
    return gRootGpuTimer;
}

qCGpuTimer& GetShadowsGpuTimer()
{
    return gShadowsGpuTimer;
}

const qSRenderParamNames& GetRenderParamNames()
{
    return gRenderParamNames;
}

namespace
{
qCRenderMaterialRef gHeatAccumulatorMaterial("shaders"_qs, "HeatMap\\Mat_HeatAccumulator.mat.ot"_qs);
qCRenderMaterialRef gWireframeMaterial("samples"_qs, "Materials\\default_wireframe.mat.ot"_qs);
qCRenderShaderRef g2dDefaultShader("shaders"_qs, "_q2dDefaultShader.px.ot"_qs);
qCRenderShaderRef gShadowShader("shaders"_qs, "shadow.px.ot"_qs);
} // namespace

qCRenderMaterialRef& GetHeatAccumulatorMaterialRef()
{
    return gHeatAccumulatorMaterial;
}

qCRenderMaterialRef& GetWireframeMaterialRef()
{
    return gWireframeMaterial;
}

qCRenderShaderRef& Get2dDefaultShaderRef()
{
    return g2dDefaultShader;
}

qCRenderShaderRef& GetShadowShaderRef()
{
    return gShadowShader;
}

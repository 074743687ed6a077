#include "render/RenderStatics.h"

namespace
{
// Built in this order and destroyed in the reverse one: "Shadows" leaves "Root" first.
qCGpuTimer gRootGpuTimer("Root"_qs, nullptr);
qCGpuTimer gShadowsGpuTimer("Shadows"_qs, &gRootGpuTimer);
const qSRenderParamNames gRenderParamNames;
} // namespace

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

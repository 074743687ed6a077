// Program-wide render objects built before the program's entry: the two named GPU timers and the
// names of the shader parameters the render module, the materials and the renderers set by id.
#pragma once

#include "kernel/hashing/HashId.h"
#include "render/GpuTimer.h"

// "Root", and "Shadows" under it.
qCGpuTimer& GetRootGpuTimer();
qCGpuTimer& GetShadowsGpuTimer();

// The shader parameters set by id.
struct qSRenderParamNames
{
    qCHashId m_oColor{"u_color"_qs};
    qCHashId m_oTime{"time"_qs};
    qCHashId m_oWorld{"world"_qs};
    qCHashId m_oNormalWorld{"normalWorld"_qs};
    qCHashId m_oModelViewProj{"modelViewProj"_qs};
    qCHashId m_oViewPos{"viewPos"_qs};
    qCHashId m_oViewProj{"viewProj"_qs};
    qCHashId m_oGsViewPos{"GsViewPos"_qs};
    qCHashId m_oGsViewProj{"GsViewProj"_qs};
};
const qSRenderParamNames& GetRenderParamNames();

// Program-wide render objects built before the program's entry: the two named GPU timers and the
// names of the shader parameters the render module, the materials and the renderers set by id.
#pragma once

#include "kernel/hashing/HashId.h"
#include "render/GpuTimer.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "resources/GlobalResourceRef.h"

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

// Resources the render code always needs, resolved on first use (nothing is loaded, and nothing
// logged, while no one asks) and released at exit.
using qCRenderMaterialRef = qCTGlobalResourceRef<qCMaterial>;
using qCRenderShaderRef = qCTGlobalResourceRef<qCShader>;
// "shaders" / "HeatMap\Mat_HeatAccumulator.mat.ot"
qCRenderMaterialRef& GetHeatAccumulatorMaterialRef();
// "samples" / "Materials\default_wireframe.mat.ot": what the immediate renderer draws mesh buffers
// with when they come without a material.
qCRenderMaterialRef& GetWireframeMaterialRef();
// "shaders" / "_q2dDefaultShader.px.ot" and "shaders" / "shadow.px.ot".
qCRenderShaderRef& Get2dDefaultShaderRef();
qCRenderShaderRef& GetShadowShaderRef();

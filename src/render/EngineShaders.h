// Shaders the engine names in code rather than in data: those of the glow post effect and a
// plain copy. Each is a global reference of group 0, linked into the global reference list before
// the program starts; the post-effect layers hand their paths to the materials that draw them.
#pragma once

#include "render/Shader.h"
#include "resources/GlobalResourceRef.h"

using qCEngineShaderRef = qCTGlobalResourceRef<qCShader, 0>;

// "shaders\IbFinalCombine16.px.ot" and "shaders\IbFinalCombine16Alpha.px.ot".
qCEngineShaderRef& GetFinalCombineShaderRef();
qCEngineShaderRef& GetFinalCombineAlphaShaderRef();
// The final layer's shader: the alpha form when the effect's alpha choice flag is set.
qCEngineShaderRef& GetFinalCombineShaderRef(bool alpha);
// "IbCombinePass16.px.ot", "IbDownSample16.px.ot", "IbHorizontalBlurFx.px.ot",
// "IbVerticalBlurFx.px.ot", "DirectCopy.px.ot".
qCEngineShaderRef& GetCombinePassShaderRef();
qCEngineShaderRef& GetDownSampleShaderRef();
qCEngineShaderRef& GetHorizontalBlurShaderRef();
qCEngineShaderRef& GetVerticalBlurShaderRef();
qCEngineShaderRef& GetDirectCopyShaderRef();

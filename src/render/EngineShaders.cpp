/*
 * Holds one global reference for each engine shader and hands out the reference itself, not a
 * copy, so all callers of an accessor share the same object.
 */
#include "render/EngineShaders.h"

namespace
{
qCEngineShaderRef gFinalCombine("shaders"_qs, "IbFinalCombine16.px.ot"_qs);
qCEngineShaderRef gFinalCombineAlpha("shaders"_qs, "IbFinalCombine16Alpha.px.ot"_qs);
qCEngineShaderRef gCombinePass("shaders"_qs, "IbCombinePass16.px.ot"_qs);
qCEngineShaderRef gDownSample("shaders"_qs, "IbDownSample16.px.ot"_qs);
qCEngineShaderRef gHorizontalBlur("shaders"_qs, "IbHorizontalBlurFx.px.ot"_qs);
qCEngineShaderRef gVerticalBlur("shaders"_qs, "IbVerticalBlurFx.px.ot"_qs);
qCEngineShaderRef gDirectCopy("shaders"_qs, "DirectCopy.px.ot"_qs);
} // namespace

qCEngineShaderRef& GetFinalCombineShaderRef()
{
    return gFinalCombine;
}

qCEngineShaderRef& GetFinalCombineAlphaShaderRef()
{
    return gFinalCombineAlpha;
}

// Picks between the same two objects that the accessors above return, so a change made through one
// accessor is seen through the other.
qCEngineShaderRef& GetFinalCombineShaderRef(bool alpha)
{
    return alpha ? gFinalCombineAlpha : gFinalCombine;
}

qCEngineShaderRef& GetCombinePassShaderRef()
{
    return gCombinePass;
}

qCEngineShaderRef& GetDownSampleShaderRef()
{
    return gDownSample;
}

qCEngineShaderRef& GetHorizontalBlurShaderRef()
{
    return gHorizontalBlur;
}

qCEngineShaderRef& GetVerticalBlurShaderRef()
{
    return gVerticalBlur;
}

qCEngineShaderRef& GetDirectCopyShaderRef()
{
    return gDirectCopy;
}

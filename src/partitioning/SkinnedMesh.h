// Skinning layers seen from the mesh code: the two kinds are told apart through their meta classes,
// which the render resources register.
#pragma once

#include "platform/Types.h"

class qIVertexLayer;

// 8 or 16 for a layer of the 8-bit or 16-bit skinning kind (or a kind derived from one), 0 for any
// other layer or null.
u32 GetSkinningIndexBits(const qIVertexLayer* layer);

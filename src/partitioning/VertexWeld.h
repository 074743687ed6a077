// Ordering of vertices by index, for sorting an index array over one vertex array.
#pragma once

#include "maths/SmallTypes.h"

// The vertex array CompareVertexIndices reads; set it before sorting.
extern const qSVertex* gpCompareVertices;

// -1, 0 or 1: position x, z, y, normal x, z, y, texture u, v, colour r, g, b, a; the first pair
// in which one value is smaller decides.
int CompareVertexIndices(u32 a, u32 b);

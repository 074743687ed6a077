// Index lists of quads whose four vertices follow one another in the vertex buffer, as the
// particle and beam renderers draw them.
#pragma once

#include "platform/Types.h"

// With triangles, quad k gives a, a+1, a+2, a, a+2, a+3 (a = 4k): 6 x quads indices; without,
// 0 .. 4 x quads - 1. Returns the count written; the caller sizes out and, for 16 bits, keeps
// 4 x quads below 65536.
u32 FillQuadIndices16(u16* out, u32 quads, bool triangles);
u32 FillQuadIndices32(u32* out, u32 quads, bool triangles);

/*
 * Both public functions share one template that counts in u32 and casts each index to the output
 * type, so a 16-bit index of 65536 would wrap to 0.
 */
#include "render/QuadIndices.h"

namespace
{
template <class T>
u32 FillQuadIndices(T* out, u32 quads, bool triangles)
{
    if (!triangles)
    {
        for (u32 i = 0; i < 4 * quads; ++i)
            out[i] = T(i);
        return 4 * quads;
    }
    // Quad 1 fills slots 6 to 11 with 4, 5, 6, 4, 6, 7.
    for (u32 k = 0; k < quads; ++k)
    {
        const u32 a = 4 * k;
        T* q = out + 6 * k;
        q[0] = T(a);
        q[1] = T(a + 1);
        q[2] = T(a + 2);
        q[3] = T(a);
        q[4] = T(a + 2);
        q[5] = T(a + 3);
    }
    return 6 * quads;
}
} // namespace

u32 FillQuadIndices16(u16* out, u32 quads, bool triangles) { return FillQuadIndices(out, quads, triangles); }

u32 FillQuadIndices32(u32* out, u32 quads, bool triangles) { return FillQuadIndices(out, quads, triangles); }

// The engine's entry to polygon triangulation: rings of 2D points (ring 0 the outline, further
// rings holes, vertices numbered across the rings in order) to three vertex indices per triangle.
// The ear clipping itself is the standalone unit in maths/triangulation/.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"

class qCPolygonTriangulator
{
public:
    // Empties the indices, then triangulates the rings. Degenerate, self-touching or non-finite
    // input gives fewer triangles or none.
    void Run(const qCTVector<qCTVector<qCVec2>>& rings);
    const qCTVector<u32>& GetIndices() const { return m_vIndices; }
    qCTVector<u32>& GetIndices() { return m_vIndices; }

private:
    qCTVector<u32> m_vIndices;
};

// Runs a triangulator on the rings and moves its indices out.
qCTVector<u32> TriangulatePolygon(const qCTVector<qCTVector<qCVec2>>& rings);
// The same, under the name the maths shape code uses.
qCTVector<u32> TriangulateRings(const qCTVector<qCTVector<qCVec2>>& rings);

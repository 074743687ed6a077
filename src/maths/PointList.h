// A list of points that keeps the axis-aligned box of their positions. Each point carries a fourth
// float (w) that never moves the box.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Vector.h"

class qISerializer;

struct qSBoundedPointList
{
    // The smallest box of the positions; all 0 for no point. SetPoint without recomputing leaves
    // it as it was.
    qCBox3 m_oBounds;
    qCTVector<qCVec4> m_vPoints;

    // The points as a vector of four floats each; a read recomputes the bounds.
    bool Serialize(qISerializer& s);
    void RecomputeBounds();
    // Overwrites the position of the point at index (below the count), keeping its w.
    void SetPoint(u32 index, const qCVec3& position, bool recompute);
    // Appends (position, w) and grows the bounds to it (w comes first).
    void AddPoint(f32 w, const qCVec3& position);
};

// The settings record of a quadtree, copied with the tree: three 64-bit words, five 32-bit values
// and a vector of its own (their meaning belongs to the tree).
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

struct qSQuadTreeSettings
{
    u64 m_auWords[3] = {};
    u32 m_auValues[5] = {};
    qCTVector<u32> m_vValues;
};

// destination holds source's values and its own copy of source's vector.
void CopyQuadTreeSettings(qSQuadTreeSettings& destination, const qSQuadTreeSettings& source);

/*
 * Copies a quadtree's settings member by member; copying a record onto itself returns at once and
 * leaves it unchanged.
 */
#include "partitioning/QuadTreeSettings.h"

void CopyQuadTreeSettings(qSQuadTreeSettings& destination, const qSQuadTreeSettings& source)
{
    if (&destination == &source)
        return;
    for (u32 i = 0; i < 3; ++i)
        destination.m_auWords[i] = source.m_auWords[i];
    for (u32 i = 0; i < 5; ++i)
        destination.m_auValues[i] = source.m_auValues[i];
    destination.m_vValues = source.m_vValues;
}

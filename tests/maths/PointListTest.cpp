/*
 * Checks that a point list keeps its bounding box in step with its points when they are added,
 * replaced or read from a stream. The same Serialize call writes or reads, so each stream is
 * rewound between the two.
 */
#include "maths/ByteStreamTestSupport.h"
#include "maths/PointList.h"

#include <gtest/gtest.h>

namespace
{
void ExpectBounds(const qSBoundedPointList& list, const qCVec3& min, const qCVec3& max)
{
    EXPECT_EQ(list.m_oBounds.m_v3Min, min);
    EXPECT_EQ(list.m_oBounds.m_v3Max, max);
}
} // namespace

TEST(PointList, BoundsFollowPositionsNeverW)
{
    qSBoundedPointList list;
    ExpectBounds(list, qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    // The first point replaces the zero box instead of growing it; otherwise the minimum would
    // stay at the origin.
    list.AddPoint(100.0f, qCVec3(1.0f, 2.0f, 3.0f));
    ExpectBounds(list, qCVec3(1.0f, 2.0f, 3.0f), qCVec3(1.0f, 2.0f, 3.0f));
    list.AddPoint(-100.0f, qCVec3(-1.0f, 5.0f, 3.0f));
    ExpectBounds(list, qCVec3(-1.0f, 2.0f, 3.0f), qCVec3(1.0f, 5.0f, 3.0f));
    EXPECT_EQ(list.m_vPoints[1].m_fW, -100.0f);

    // Without the recompute flag the box stays; the point keeps its w.
    list.SetPoint(0, qCVec3(9.0f, 9.0f, 9.0f), false);
    ExpectBounds(list, qCVec3(-1.0f, 2.0f, 3.0f), qCVec3(1.0f, 5.0f, 3.0f));
    EXPECT_EQ(list.m_vPoints[0].m_fW, 100.0f);
    list.SetPoint(0, qCVec3(9.0f, 9.0f, 9.0f), true);
    // The minimum y rises from 2 to 5, so the box is rebuilt from all points and can shrink.
    ExpectBounds(list, qCVec3(-1.0f, 5.0f, 3.0f), qCVec3(9.0f, 9.0f, 9.0f));

    // A read recomputes the box from the points read; an empty list reads back empty.
    CByteStream stream;
    ASSERT_TRUE(list.Serialize(stream));
    stream.Rewind();
    qSBoundedPointList read;
    // A wrong box is planted so that a read which left the bounds alone would show up.
    read.m_oBounds = qCBox3(-7.0f, -7.0f, -7.0f, 7.0f, 7.0f, 7.0f);
    ASSERT_TRUE(read.Serialize(stream));
    ASSERT_EQ(read.m_vPoints.GetCount(), 2u);
    EXPECT_EQ(read.m_vPoints[0].m_fW, 100.0f);
    ExpectBounds(read, qCVec3(-1.0f, 5.0f, 3.0f), qCVec3(9.0f, 9.0f, 9.0f));
    CByteStream empty;
    qSBoundedPointList none;
    ASSERT_TRUE(none.Serialize(empty));
    empty.Rewind();
    // This list still holds two points, so the empty read must also reset its box to zero.
    ASSERT_TRUE(read.Serialize(empty));
    ExpectBounds(read, qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
}

/*
 * Covers the questions a polyline answers: positions and directions by distance, ratio or cursor,
 * nearest points, ground-plane outline tests, picking and saving. A cursor is a segment index plus
 * a fraction of that segment, so a joint has two spellings, the end of one segment and the start
 * of the next, and several tests fix which one is used. Functions ending in XZ drop the line's
 * height. The tests also settle which results are squared and which outputs stay untouched when
 * there is no answer.
 */
#include "maths/Box.h"
#include "maths/Line.h"
#include "maths/Matrix.h"
#include "maths/Scalar.h"
#include "MathsTestSupport.h"
#include "ValueTapeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a line that is ready to query. The closed flag does not add a point; it only tells the
// outline functions that the last point connects to the first.
qCLine3d MakeLine(std::initializer_list<qCVec3> points, bool closed = false)
{
    qCLine3d line;
    for (const qCVec3& p : points)
        line.AddPoint(p);
    line.m_bClosed = closed;
    // AddPoint leaves the cached length alone, so it has to be refreshed before a test reads it.
    line.UpdateLength();
    return line;
}
} // namespace

TEST(LineQueries, PositionsAlongTwoPoints)
{
    const qCLine3d line = MakeLine({{0, 0, 0}, {10, 0, 0}});
    // Distances before the start or past the end clamp to the end points.
    ExpectVec3Eq({0, 0, 0}, line.GetPointAtDistance(-1.0f));
    ExpectNear({4, 0, 0}, line.GetPointAtDistance(4.0f));
    // The point is the blend c * start + (1 - c) * end with c = (10 - 4) / 10, which rounds below 4.
    EXPECT_EQ(line.GetPointAtDistance(4.0f).m_fX, 3.9999998f);
    ExpectVec3Eq({10, 0, 0}, line.GetPointAtDistance(10.0f));
    ExpectVec3Eq({10, 0, 0}, line.GetPointAtDistance(12.0f));
    ExpectVec3Eq({1, 0, 0}, line.GetTangentAtRatio(0.5f));
    EXPECT_EQ(line.GetRatioAtPoint(1), 1.0f);
    EXPECT_EQ(line.GetRatioAtPoint(0), 0.0f);
    // A quarter of segment 0, which is 10 long.
    EXPECT_EQ(line.GetDistance({0, 0.25f}), 2.5f);
    ExpectVec3Eq({2.5f, 0, 0}, line.GetPoint({0, 0.25f}));
    qCVec3 p;
    // The result is returned as a pointer, so the call can be used directly in an expression.
    ExpectVec3Eq({5, 0, 0}, *line.GetPointAtRatio(&p, 0.5f));

    // With and without a length list, and a degenerate pair.
    qCVec3 dir;
    // The length list is optional; passing one made by GetSegmentLengths must give the same kind
    // of answer as passing null.
    line.GetPointAndDirectionAtDistance(3.0f, &p, &dir, nullptr);
    ExpectVec3Eq({3, 0, 0}, p);
    ExpectVec3Eq({1, 0, 0}, dir);
    qCTVector<f32> lengths;
    EXPECT_EQ(line.GetSegmentLengths(&lengths), 10.0f);
    line.GetPointAndDirectionAtDistance(30.0f, &p, &dir, &lengths);
    ExpectVec3Eq({10, 0, 0}, p);
    const qCLine3d still = MakeLine({{1, 1, 1}, {1, 1, 1}});
    still.GetPointAndDirectionAtDistance(3.0f, &p, &dir, nullptr);
    ExpectVec3Eq({1, 1, 1}, p);
    // Two equal points have no direction, and this query falls back to (1, 0, 0).
    ExpectVec3Eq({1, 0, 0}, dir);
}

TEST(LineQueries, TangentsAndDirectionsAtJoints)
{
    const qCLine3d line = MakeLine({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}});
    qCVec3 diagonal(1, 0, 1);
    diagonal.Normalize();
    // Both cursors name the joint at (1, 0, 0), so both must give the blend of the x and z
    // directions.
    ExpectNear(diagonal, line.GetTangent({0, 1.0f}));
    ExpectNear(diagonal, line.GetTangent({1, 0.0f}));
    ExpectNear({1, 0, 0}, line.GetTangent({0, 0.0f}));
    ExpectVec3Eq({0, 0, 1}, line.GetDirectionAtRatio(0.5f)); // exactly on the joint: the next one
    ExpectVec3Eq({0, 0, 1}, line.GetDirectionAtRatio(2.0f));
    ExpectVec3Eq({1, 0, 0}, line.GetDirectionAtRatio(0.25f));

    qCVec3 p, dir;
    line.GetPointAndDirectionAtDistance(1.5f, &p, &dir, nullptr);
    ExpectVec3Eq({1, 0, 0.5f}, p);
    ExpectVec3Eq({0, 0, 1}, dir);
    line.GetPointAndDirectionAtDistance(0.0f, &p, &dir, nullptr);
    ExpectVec3Eq({1, 0, 0}, dir);
    line.GetPointAndDirectionAtDistance(9.0f, &p, &dir, nullptr);
    ExpectVec3Eq({1, 0, 1}, p);
    ExpectVec3Eq({0, 0, 1}, dir);

    const qCLine3d single = MakeLine({{3, 4, 5}});
    // With a single point the direction falls back to (0, 0, 1), while the tangent is zero.
    // Callers that divide by the tangent's length need to know this.
    ExpectVec3Eq({0, 0, 1}, single.GetDirectionAtRatio(0.3f));
    ExpectVec3Eq({0, 0, 0}, single.GetTangentAtRatio(0.3f));
    EXPECT_EQ(single.GetDistance({0, 0.0f}), 0.0f);
    ExpectVec3Eq({3, 4, 5}, single.GetPointAtDistance(5.0f));
}

TEST(LineQueries, CursorMoves)
{
    const qCLine3d line = MakeLine({{0, 0, 0}, {2, 0, 0}, {2, 0, 4}});
    qSLine3dCursor c;
    // 2 of the 3 units use up segment 0; the remaining 1 is a quarter of segment 1, which is 4
    // long. The result is false as long as the cursor has not run into an end.
    EXPECT_FALSE(line.MoveCursor(&c, 3.0f));
    EXPECT_EQ(c.m_uSegment, 1u);
    EXPECT_FLOAT_EQ(c.m_fFraction, 0.25f);
    EXPECT_TRUE(line.MoveCursorForward(&c, 3.0f)); // exactly the rest of the last segment
    EXPECT_EQ(c.m_uSegment, 1u);
    EXPECT_EQ(c.m_fFraction, 1.0f);
    // A cursor already at the end stays there and reports the end again.
    EXPECT_TRUE(line.MoveCursor(&c, 5.0f));
    EXPECT_EQ(c.m_fFraction, 1.0f);

    c = {0, 0.5f};
    // The cursor is 1 unit from the start, so moving back 1.5 stops at the start and returns true.
    EXPECT_TRUE(line.MoveCursorBackward(&c, 1.5f));
    EXPECT_EQ(c.m_uSegment, 0u);
    EXPECT_EQ(c.m_fFraction, 0.0f);
    c = {1, 0.0f};
    EXPECT_FALSE(line.MoveCursor(&c, 0.0f)); // steps back to the end of the previous segment
    EXPECT_EQ(c.m_uSegment, 0u);
    EXPECT_EQ(c.m_fFraction, 1.0f);
    c = {1, 0.5f};
    // From the middle of segment 1, 2 units lead back to the joint and the third covers half of
    // segment 0.
    EXPECT_FALSE(line.MoveCursor(&c, -3.0f));
    EXPECT_EQ(c.m_uSegment, 0u);
    EXPECT_FLOAT_EQ(c.m_fFraction, 0.5f);
    c.Reset();
    EXPECT_EQ(c.m_uSegment, 0u);
}

TEST(LineQueries, ClosestPoints)
{
    const qCLine3d line = MakeLine({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
    qCVec3 p;
    // The return value is the squared distance, 3 * 3.
    EXPECT_EQ(line.GetClosestPoint({2, 3, 0}, &p), 9.0f);
    ExpectVec3Eq({2, 0, 0}, p);
    qSLine3dCursor c;
    EXPECT_EQ(line.GetClosestCursor({5, 0, 2}, &c), 1.0f);
    EXPECT_EQ(c.m_uSegment, 1u);
    EXPECT_EQ(c.m_fFraction, 0.5f);
    u32 segment = 9;
    f32 fraction = -1.0f;
    EXPECT_EQ(FindClosestPoint(line, {4, 0, 0}, &p, &segment, &fraction), 0.0f);
    EXPECT_EQ(segment, 0u); // ties keep the earlier segment

    const qCLine3d raised = MakeLine({{0, 5, 0}, {4, 5, 0}});
    // The line is flattened to height 0 but the query point keeps its height 1, so the result is 1
    // squared plus 1 squared, and the returned point has y = 0.
    EXPECT_EQ(raised.GetClosestPointXZ({2, 1, 1}, &p, &segment, &fraction), 2.0f); // 1 + 1 in 3D
    ExpectVec3Eq({2, 0, 0}, p);
    EXPECT_EQ(fraction, 0.5f);

    const qCLine3d one = MakeLine({{1, 1, 1}});
    p.Set(7, 7, 7);
    // One point forms no segment, so the result is the largest float and the output point is not
    // written.
    EXPECT_EQ(one.GetClosestPoint({0, 0, 0}, &p), kFloatHighest);
    ExpectVec3Eq({7, 7, 7}, p);
    u32 index = 9;
    // This too is squared: 0.1 * 0.1 + 0.2 * 0.2 = 0.05.
    EXPECT_NEAR(line.FindNearestVertex({3.9f, 0, 0.2f}, &index), 0.05f, 1e-6f);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(qCLine3d().FindNearestVertex({0, 0, 0}, &index), kFloatHighest);

    // The polyline point nearest a query segment crossing above segment 1.
    f32 along = 0.0f, distance = 0.0f;
    qCVec3 onSegment;
    ASSERT_TRUE(FindClosestPointToSegmentAlong(line, {3, 2, 2}, {6, 2, 2}, &p, &along, &onSegment, &distance));
    ExpectNear({4, 0, 2}, p);
    // Measured along the polyline: 4 for segment 0 plus 2 into segment 1. The distance below is a
    // plain one, not squared.
    EXPECT_NEAR(along, 6.0f, 1e-5f);
    EXPECT_NEAR(distance, 2.0f, 1e-5f);
    ExpectNear({4, 2, 2}, onSegment);
    ASSERT_TRUE(line.ProjectSegment({3, 2, 2}, {6, 2, 2}, &p, &along));
    ExpectNear({4, 0, 2}, p);
    // Flattened: the heights of the query no longer count.
    ASSERT_TRUE(FindClosestPointToSegment(line, {1, 50, -1}, {1, 50, 1}, &p, true, &c, nullptr, &distance));
    // Seen from above the query crosses segment 0 at x = 1, a quarter of its 4 units, even though
    // it runs 50 units higher.
    EXPECT_NEAR(distance, 0.0f, 1e-6f);
    EXPECT_EQ(c.m_uSegment, 0u);
    EXPECT_NEAR(c.m_fFraction, 0.25f, 1e-6f);
    // Two segments at equal distance (the middle one, parallel and overlapping, is skipped): the
    // point nearer to from wins.
    const qCLine3d cup = MakeLine({{-2, 0, 1}, {-1, 0, 3}, {1, 0, 3}, {2, 0, 1}});
    // Both outer ends, (2, 0, 1) and (-2, 0, 1), are 1 away from the query. Reversing the query
    // must therefore change the winner.
    ASSERT_TRUE(FindClosestPointToSegment(cup, {5, 0, 0}, {-5, 0, 0}, &p, false, &c, nullptr, &distance));
    ExpectNear({2, 0, 1}, p);
    EXPECT_EQ(c.m_uSegment, 2u);
    ASSERT_TRUE(FindClosestPointToSegment(cup, {-5, 0, 0}, {5, 0, 0}, &p, false, &c, nullptr, &distance));
    ExpectNear({-2, 0, 1}, p);
}

TEST(LineQueries, OutlineInTheGroundPlane)
{
    // A square outline in XZ, 4 units wide, high above the ground.
    qCLine3d square = MakeLine({{0, 9, 0}, {4, 9, 0}, {4, 9, 4}, {0, 9, 4}}, true);
    EXPECT_EQ(square.GetLength(), 12.0f); // the closing side is not counted
    EXPECT_TRUE(square.IsInsideXZ({2, 0, 2}));
    EXPECT_FALSE(square.IsInsideXZ({5, 0, 2}));
    const f32 area = square.GetSignedAreaXZ();
    // Only the magnitude is fixed, 4 * 4; the sign depends on the winding, which the next step
    // reverses.
    EXPECT_EQ(std::fabs(area), 16.0f);
    square.ReversePoints();
    EXPECT_EQ(square.GetSignedAreaXZ(), -area);
    EXPECT_TRUE(square.IsInsideXZ({2, 0, 2}));
    EXPECT_FALSE(qCLine3d().IsInsideXZ({0, 0, 0}));

    EXPECT_EQ(square.GetSquaredDistanceXZ({2, 0, 5}), 1.0f);
    // The offsets from the corner are 3 and 4, hence 5. Unlike GetSquaredDistanceXZ, this returns
    // the root.
    EXPECT_EQ(square.GetDistanceToOutlineXZ({7, 0, 8}), 5.0f); // from the corner (4, 4)
    // Points inside get the distance to the outline, not 0: the nearest side is 2 away.
    EXPECT_EQ(square.GetSquaredDistanceXZ({2, 0, 2}), 4.0f);
    EXPECT_EQ(qCLine3d().GetDistanceToOutlineXZ({0, 0, 0}), kFloatHighest);

    EXPECT_TRUE(IsAnyBoxCornerInsideXZ(square, qCBox3(3, 0, 3, 10, 1, 10)));
    EXPECT_FALSE(IsAnyBoxCornerInsideXZ(square, qCBox3(5, 0, 5, 10, 1, 10)));

    const qCLine3d ccw = MakeLine({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true);
    qCVec3 n;
    ASSERT_TRUE(ccw.GetEdgeNormalXZ(0, &n));
    // For this winding the normal of an edge points away from the interior, which lies at positive
    // z.
    ExpectVec3Eq({0, 0, -1}, n);
    ASSERT_TRUE(ccw.GetVertexNormalXZ(0, &n));
    // On a closed line vertex 0 also belongs to the closing edge, so its normal blends (-1, 0, 0)
    // with (0, 0, -1).
    ExpectNear({-std::sqrt(0.5f), 0, -std::sqrt(0.5f)}, n);
    qCLine3d open = ccw;
    open.m_bClosed = false;
    ASSERT_TRUE(open.GetVertexNormalXZ(0, &n));
    // Without the closing edge only edge 0 touches the vertex.
    ExpectVec3Eq({0, 0, -1}, n);
    // A vertical edge shrinks to a point in XZ and has no normal.
    EXPECT_FALSE(MakeLine({{0, 0, 0}, {0, 1, 0}}).GetEdgeNormalXZ(0, &n));

    // A ground segment crossing the line below it; the crossing nearest from.
    const qCLine3d wall = MakeLine({{0, 30, 0}, {0, 30, 10}, {5, 30, 10}, {5, 30, 0}});
    qCVec3 hit;
    f32 distance = 0.0f;
    u32 segment = 9;
    // The query crosses the sides at x = 0 and x = 5. The first is 2 units from its start, and the
    // hit lies on the ground rather than at the line's height of 30.
    ASSERT_TRUE(wall.IntersectSegmentXZ({-2, 0, 5}, {8, 0, 5}, &hit, &distance, &segment));
    ExpectVec3Eq({0, 0, 5}, hit);
    EXPECT_EQ(distance, 2.0f);
    EXPECT_EQ(segment, 0u);
    ASSERT_TRUE(wall.IntersectSegmentXZ({8, 0, 5}, {-2, 0, 5}, &hit, nullptr, &segment));
    EXPECT_EQ(segment, 2u);
    // This one stays between the two sides and ends at z = 9, short of the side at z = 10.
    EXPECT_FALSE(wall.IntersectSegmentXZ({1, 0, 1}, {4, 0, 9}, &hit, nullptr, nullptr));
    EXPECT_FALSE(wall.IntersectSegmentXZ({20, 0, 1}, {30, 0, 9}, &hit, nullptr, nullptr));
}

TEST(LineQueries, BuildingAndPicking)
{
    qCLine3d line;
    // The last argument counts segments, so 4 of them give 5 points. The call replaces the points
    // and refreshes the length.
    line.SetStraight({0, 0, 0}, {4, 0, 8}, 4);
    ASSERT_EQ(line.GetPointCount(), 5u);
    ExpectVec3Eq({4, 0, 8}, line.GetLastPoint());
    EXPECT_NEAR(line.GetLength(), std::sqrt(80.0f), 1e-5f);
    // Zero segments leave one point instead of dividing by the count.
    line.SetStraight({1, 2, 3}, {9, 9, 9}, 0);
    ASSERT_EQ(line.GetPointCount(), 1u);

    qCLine3d circle;
    circle.AddCircleXZ(2.0f);
    ASSERT_EQ(circle.GetPointCount(), 10u);
    ExpectVec3Eq({0, 0, 2}, circle.m_v3Points[0]);
    for (const qCVec3& p : circle.m_v3Points)
        EXPECT_NEAR(p.GetNorm(), 2.0f, 1e-5f);
    // No count: only the closing point, when asked for.
    qCLine3d closing;
    closing.AddCircle(1.0f, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true);
    ASSERT_EQ(closing.GetPointCount(), 1u);
    // The circle starts on the second axis, not the first.
    ExpectVec3Eq({0, 0, 1}, closing.m_v3Points[0]);
    closing.AddCircle(1.0f, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, false);
    EXPECT_EQ(closing.GetPointCount(), 1u);
    qCLine3d ring;
    ring.AddCircleAroundNormal(1.0f, 8, {0, 5, 0}, {0, 1, 0}, true);
    // Eight points plus the closing one, which repeats the first.
    ASSERT_EQ(ring.GetPointCount(), 9u);
    ExpectNear(ring.m_v3Points[0], ring.m_v3Points[8]);
    for (const qCVec3& p : ring.m_v3Points)
        EXPECT_NEAR(p.m_fY, 5.0f, 1e-6f);

    qCTVector<qCVec3> source;
    source.Append({1, 0, 0});
    qCMatrix4 m;
    m.SetTranslation({0, 0, 3});
    // Replaces the line's earlier point instead of appending to it.
    SetTransformedPoints(&line, source, m);
    ASSERT_EQ(line.GetPointCount(), 1u);
    ExpectVec3Eq({1, 0, 3}, line.m_v3Points[0]);

    const qCLine3d path = MakeLine({{0, 0, 0}, {10, 0, 0}});
    f32 t = 0.0f;
    EXPECT_TRUE(path.PickPoint(1, {10, 5, 0}, {10, -5, 0}, &t));
    // The pick radius is 0.5, so the query, 10 long, enters at y = 0.5 after 4.5 units: 4.5 / 10.
    EXPECT_FLOAT_EQ(t, 0.45f);
    EXPECT_TRUE(path.PickSegment(0, {5, 5, 0}, {5, -5, 0}, &t));
    EXPECT_FLOAT_EQ(t, 0.45f);
    EXPECT_FALSE(path.PickSegment(0, {10, 5, 0}, {10, -5, 0}, &t)); // the vertex takes it
    // An offset of 0.6 misses the 0.5 radius.
    EXPECT_FALSE(path.PickSegment(0, {5, 5, 0.6f}, {5, -5, 0.6f}, &t));
    const qCLine3d upright = MakeLine({{0, 0, 0}, {0, 10, 0}});
    EXPECT_TRUE(upright.PickSegment(0, {-5, 5, 0}, {5, 5, 0}, &t));
    qCBox3 box;
    path.GetSegmentBox(0, &box);
    // The segment's box grows by the same 0.5 on every side.
    EXPECT_EQ(box, qCBox3(-0.5f, -0.5f, -0.5f, 10.5f, 0.5f, 0.5f));
}

TEST(LineQueries, SerializeStoresThePointsOnly)
{
    qCThickLine3d line;
    line.AddPoint({0, 0, 0});
    line.AddPoint({3, 4, 0});
    line.m_vfThickness[1] = 2.0f;
    line.m_bClosed = true;
    CValueTape tape;
    ASSERT_TRUE(line.Serialize(tape));
    tape.Rewind();
    qCThickLine3d back;
    // The same function reads and writes, and the tape decides which; it must be rewound between
    // the two.
    ASSERT_TRUE(back.Serialize(tape));
    EXPECT_EQ(back.GetPointCount(), 2u);
    EXPECT_EQ(back.GetLength(), 5.0f); // recomputed
    EXPECT_FALSE(back.m_bClosed);
    ASSERT_EQ(back.m_vfThickness.GetCount(), 2u);
    // Thicknesses 1 and 2 survive the round trip, so halfway between them is 1.5, while the closed
    // flag is not carried over.
    EXPECT_EQ(back.GetThickness({0, 0.5f}), 1.5f);

    tape.Rewind();
    tape.m_iFailAt = 3;
    qCLine3d plain;
    // A made-up length shows whether a failed read still recomputes it.
    plain.m_fLength = 42.0f;
    EXPECT_FALSE(plain.Serialize(tape));
    EXPECT_EQ(plain.GetLength(), 42.0f); // refreshed only after a good read
}

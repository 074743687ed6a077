/*
 * Checks how the line types edit their points and what they derive from them: cached length,
 * bounds, resampled curves and directions. The length is a cache that AddPoint, Translate and
 * Rotate leave alone, so tests call UpdateLength before relying on it, while RemovePoint refreshes
 * it. The thick line keeps a second array of thicknesses beside the points, and each edit must
 * change both together, even when made through the base type.
 */
#include "maths/Line.h"
#include "maths/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The default tolerance of 0 demands exact equality; tests whose maths rounds pass their own.
void ExpectVec(const qCVec3& v, f32 x, f32 y, f32 z, f32 tol = 0.0f)
{
    EXPECT_NEAR(v.m_fX, x, tol);
    EXPECT_NEAR(v.m_fY, y, tol);
    EXPECT_NEAR(v.m_fZ, z, tol);
}

// (0,0,0) -> (3,0,0) -> (3,4,0): length 7.
void MakeElbow(qCLine3d& line)
{
    // The length is deliberately not refreshed here, so callers that need it call UpdateLength
    // themselves.
    line.AddPoint({0, 0, 0});
    line.AddPoint({3, 0, 0});
    line.AddPoint({3, 4, 0});
}
} // namespace

TEST(Line3d, DefaultsAndLengthCache)
{
    qCLine3d line;
    EXPECT_EQ(line.GetTypeId(), 0x002442C7u);
    EXPECT_TRUE(line.IsShown());
    EXPECT_FALSE(line.m_bClosed);
    EXPECT_TRUE(line.m_bOption);
    EXPECT_EQ(line.GetLength(), 0.0f);

    MakeElbow(line);
    EXPECT_EQ(line.GetLength(), 0.0f); // adding does not recompute
    line.UpdateLength();
    EXPECT_EQ(line.GetLength(), 7.0f);
    ExpectVec(line.GetLastPoint(), 3, 4, 0);

    line.RemovePoint(1); // recomputes: (0,0,0) -> (3,4,0)
    // With the corner gone, the remaining segment is the diagonal of a 3 by 4 rectangle.
    EXPECT_EQ(line.GetLength(), 5.0f);
    line.RemovePoint(7); // out of range: nothing removed
    EXPECT_EQ(line.GetPointCount(), 2u);
    line.RemovePoint(0);
    // Removing the final point must also bring the length back to 0.
    line.RemovePoint(0);
    EXPECT_EQ(line.GetPointCount(), 0u);
    EXPECT_EQ(line.GetLength(), 0.0f);
}

TEST(Line3d, InsertCopyAndClear)
{
    qCLine3d line;
    MakeElbow(line);
    // The returned pointer refers to the new point, which takes index 1 and pushes the old one to
    // index 2.
    qCVec3* p = line.InsertPoint(1, {1, 0, 0});
    ExpectVec(*p, 1, 0, 0);
    ExpectVec(line.m_v3Points.GetData()[2], 3, 0, 0);
    line.InsertPoint(99, {9, 9, 9}); // past the end appends
    ExpectVec(line.GetLastPoint(), 9, 9, 9);
    // The argument lives in the array that is being shifted, so its value has to be kept before
    // anything moves. The old entry at index 2 ends up at 3 and its copy at 0.
    line.InsertPoint(0, line.m_v3Points.GetData()[2]); // a point from the line itself
    ExpectVec(line.m_v3Points.GetData()[0], 3, 0, 0);
    ExpectVec(line.m_v3Points.GetData()[3], 3, 0, 0);
    line.UpdateLength();

    qCLine3d other;
    // The flags are set to the opposite of their defaults, so a copy that overwrote them would be
    // noticed.
    other.m_bVisible = false;
    other.m_bClosed = true;
    other.m_bOption = false;
    other.CopyFrom(line);
    EXPECT_EQ(other.GetPointCount(), line.GetPointCount());
    EXPECT_EQ(other.GetLength(), line.GetLength());
    EXPECT_FALSE(other.IsShown()); // flags untouched by CopyFrom
    EXPECT_TRUE(other.m_bClosed);
    EXPECT_FALSE(other.m_bOption);

    qCLine3d copy(other); // the copy constructor takes the flags too
    EXPECT_FALSE(copy.IsShown());
    EXPECT_TRUE(copy.m_bClosed);
    EXPECT_FALSE(copy.m_bOption);
    EXPECT_EQ(copy.GetLength(), line.GetLength());

    copy.Clear();
    EXPECT_EQ(copy.GetPointCount(), 0u);
    EXPECT_EQ(copy.GetLength(), 0.0f);
    // Copies own their points: clearing one leaves the other's 6 in place.
    EXPECT_EQ(other.GetPointCount(), 6u);
}

TEST(Line3d, PointAtDistance)
{
    qCLine3d line;
    qCVec3 out(7, 7, 7);
    line.GetPointAtDistance(&out, 1.0f);
    // An empty line writes the origin instead of leaving the old value.
    ExpectVec(out, 0, 0, 0);

    MakeElbow(line);
    line.AddPoint({3, 4, 0}); // zero-length segment must not divide by zero
    line.UpdateLength();
    // Distance 5 uses up the 3 units of the first segment and climbs 2 along the second, giving
    // (3, 2). -1 and 100 clamp to the ends.
    const struct
    {
        f32 distance, x, y;
    } cases[] = {{-1, 0, 0}, {0, 0, 0}, {1.5f, 1.5f, 0}, {3, 3, 0}, {5, 3, 2}, {7, 3, 4}, {100, 3, 4}};
    for (const auto& c : cases)
    {
        line.GetPointAtDistance(&out, c.distance);
        ExpectVec(out, c.x, c.y, 0);
        EXPECT_FALSE(std::isnan(out.m_fX));
    }
}

TEST(Line3d, TranslateAndRotate)
{
    qCLine3d line;
    MakeElbow(line);
    line.Translate({1, 1, 1});
    ExpectVec(line.m_v3Points.GetData()[0], 1, 1, 1);
    ExpectVec(line.GetLastPoint(), 4, 5, 1);

    qCQuaternion q;
    q.SetFromAxisAngle(0.7f, qCVec3(0.0f, 1.0f, 0.0f));
    const qCVec3 centre(1, 1, 1);
    // Copied before Rotate overwrites the points, since the expected position is computed from it.
    const qCVec3 before = line.m_v3Points.GetData()[1];
    line.Rotate(centre, q);
    ExpectVec(line.m_v3Points.GetData()[0], 1, 1, 1, 1e-6f); // the centre stays
    const qCVec3 expected = centre + q.Rotate(before - centre);
    ExpectVec(line.m_v3Points.GetData()[1], expected.m_fX, expected.m_fY, expected.m_fZ, 1e-5f);
    line.UpdateLength();
    // Rotation keeps distances, so the length is still 7 apart from rounding.
    EXPECT_NEAR(line.GetLength(), 7.0f, 1e-5f);
}

TEST(Line3d, BoundingBox)
{
    qCLine3d line;
    // Starts with a non-empty box so that the test notices if an empty line fails to overwrite it.
    qCBox3 box(1, 1, 1, 2, 2, 2);
    line.GetBounds(&box);
    ExpectVec(box.m_v3Min, 0, 0, 0);
    ExpectVec(box.m_v3Max, 0, 0, 0);
    line.AddPoint({1, -2, 3});
    line.AddPoint({-1, 5, 0});
    line.GetBounds(&box);
    // Minimum and maximum are taken per axis, so the box corners need not be points of the line.
    ExpectVec(box.m_v3Min, -1, -2, 0);
    ExpectVec(box.m_v3Max, 1, 5, 3);
}

TEST(Line3d, ResampleOpenAndClosed)
{
    qCLine3d line;
    qCTVector<qCVec3> out;
    line.ResampleSmooth(4, &out);
    // The sample count does not matter when there is no point to sample from.
    EXPECT_EQ(out.GetCount(), 0u);
    line.AddPoint({2, 0, 0});
    line.ResampleCatmullRom({}, {}, 4, &out);
    ASSERT_EQ(out.GetCount(), 1u);

    line.Clear();
    for (f32 x : {0.0f, 1.0f, 2.0f, 3.0f})
        line.AddPoint({x, 0, 0});
    // Evenly spaced with ghosts one step out: the curve is the straight line itself.
    line.ResampleCatmullRom({-1, 0, 0}, {4, 0, 0}, 2, &out);
    // 3 segments with 2 samples each, plus the final point: 3 * 2 + 1 = 7.
    ASSERT_EQ(out.GetCount(), 7u);
    for (u32 i = 0; i < 7; ++i)
        ExpectVec(out.GetData()[i], 0.5f * f32(i), 0, 0, 1e-6f);

    line.ResampleSmooth(3, &out);
    ASSERT_EQ(out.GetCount(), 10u);
    ExpectVec(out.GetData()[0], 0, 0, 0);
    // With 3 samples per segment, index 3 is the line's second point; the curve passes through the
    // original points.
    ExpectVec(out.GetData()[3], 1, 0, 0, 1e-6f);
    ExpectVec(out.GetData()[9], 3, 0, 0);

    // Closed square: wraps around and starts at the second point.
    line.Clear();
    line.m_bClosed = true;
    for (const qCVec3& p : {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(1, 0, 1), qCVec3(0, 0, 1)})
        line.AddPoint(p);
    line.ResampleCatmullRom({}, {}, 2, &out);
    // 4 segments with 2 samples each. No final point is added, because a closed curve would only
    // repeat its first.
    ASSERT_EQ(out.GetCount(), 8u);
    ExpectVec(out.GetData()[0], 1, 0, 0);
    ExpectVec(out.GetData()[2], 1, 0, 1);
    // Index 6 starts the fourth piece, which wraps round to the line's first point.
    ExpectVec(out.GetData()[6], 0, 0, 0);
    // By symmetry the midpoint of the (1,0,0)-(1,0,1) piece bulges outward in x.
    EXPECT_GT(out.GetData()[1].m_fX, 1.0f);
    EXPECT_NEAR(out.GetData()[1].m_fZ, 0.5f, 1e-6f);

    line.ResampleCatmullRom({}, {}, 0, &out); // 0 samples act as 1
    EXPECT_EQ(out.GetCount(), 4u);
}

TEST(ThickLine3d, ThicknessFollowsPoints)
{
    qCThickLine3d line;
    EXPECT_EQ(line.GetTypeId(), 0x01CCE393u);
    line.AddPoint({0, 0, 0});
    line.AddPoint({1, 0, 0});
    line.m_vfThickness.GetData()[0] = 2.0f;
    line.m_vfThickness.GetData()[1] = 4.0f;
    line.InsertPoint(0, {-1, 0, 0});
    ASSERT_EQ(line.m_vfThickness.GetCount(), 3u);
    // An inserted point gets the default thickness 1, and the existing values move up with their
    // points.
    EXPECT_EQ(line.m_vfThickness.GetData()[0], 1.0f);
    EXPECT_EQ(line.m_vfThickness.GetData()[1], 2.0f);
    EXPECT_EQ(line.m_vfThickness.GetData()[2], 4.0f);

    // Blends towards the next point's thickness: 2 + 0.25 * (4 - 2) = 2.5.
    EXPECT_EQ(line.GetThickness(1, 0.25f), 2.5f);
    EXPECT_EQ(line.GetThickness(0, 0.0f), 1.0f);
    EXPECT_EQ(line.GetThickness(2, 0.5f), 0.0f); // no next point

    line.RemovePoint(1);
    ASSERT_EQ(line.m_vfThickness.GetCount(), 2u);
    // The matching thickness goes too, so 4 moves down to index 1; the points left are at x = -1
    // and x = 1.
    EXPECT_EQ(line.m_vfThickness.GetData()[1], 4.0f);
    EXPECT_EQ(line.GetLength(), 2.0f);

    // Through the base, the override still keeps both in step.
    qCLine3d& base = line;
    base.AddPoint({5, 0, 0});
    EXPECT_EQ(line.m_vfThickness.GetCount(), 3u);

    qCThickLine3d copy(line);
    line.Clear();
    EXPECT_EQ(line.m_vfThickness.GetCount(), 0u);
    // The copy owns its thicknesses, so clearing the source does not empty it.
    EXPECT_EQ(copy.m_vfThickness.GetCount(), 3u);

    line.CopyFrom(copy);
    EXPECT_EQ(line.m_vfThickness.GetCount(), 3u);
    EXPECT_EQ(line.m_vfThickness.GetData()[1], 4.0f);

    qCLine3d plain;
    plain.AddPoint({1, 1, 1});
    line.CopyFrom(plain); // a plain line brings no thicknesses: defaults keep the counts equal
    ASSERT_EQ(line.m_vfThickness.GetCount(), 1u);
    EXPECT_EQ(line.m_vfThickness.GetData()[0], 1.0f);
}

TEST(ThickLine3d, BoundingBoxGrowsByThickness)
{
    qCThickLine3d line;
    qCBox3 box;
    line.GetBounds(&box);
    ExpectVec(box.m_v3Min, 0, 0, 0);
    ExpectVec(box.m_v3Max, 0, 0, 0);

    line.AddPoint({1, 2, 3});
    line.m_vfThickness.GetData()[0] = 0.5f;
    line.GetBounds(&box);
    // The full thickness is added on each side, not half of it: 1 - 0.5 and 1 + 0.5.
    ExpectVec(box.m_v3Min, 0.5f, 1.5f, 2.5f);
    ExpectVec(box.m_v3Max, 1.5f, 2.5f, 3.5f);

    line.AddPoint({10, 2, 3}); // thickness 1
    line.GetBounds(&box);
    // Each point grows by its own thickness. In x the minimum stays 1 - 0.5 from the first point,
    // while in y the second point's 2 - 1 = 1 wins.
    ExpectVec(box.m_v3Min, 0.5f, 1, 2);
    ExpectVec(box.m_v3Max, 11, 3, 4);
}

TEST(Line3d, DirectionAtFraction)
{
    qCLine3d straight;
    straight.AddPoint({-1, 0, 0});
    straight.AddPoint({1, 0, 0});
    straight.UpdateLength();
    ExpectVec(straight.GetDirectionAtFraction(0.25f), 1, 0, 0);
    // A negative fraction walks no segment.
    ExpectVec(straight.GetDirectionAtFraction(-0.1f), 0, 0, 1);

    // Two segments of length 2: segment 0 spans [0, 2), segment 1 [2, 4]; the end of a segment takes
    // the next one.
    qCLine3d elbow;
    elbow.AddPoint({0, 0, 0});
    elbow.AddPoint({2, 0, 0});
    elbow.AddPoint({2, 2, 0});
    elbow.UpdateLength();
    // Fractions are of the total length 4: 0.49 gives 1.96, still in segment 0, and 0.5 gives
    // exactly 2, which belongs to segment 1. Past the end the last segment's direction remains.
    const struct
    {
        f32 m_fFraction;
        qCVec3 m_v3Expected;
    } cases[] = {{0.0f, {1, 0, 0}}, {0.49f, {1, 0, 0}}, {0.5f, {0, 1, 0}}, {1.0f, {0, 1, 0}}, {1.5f, {0, 1, 0}}};
    for (const auto& c : cases)
    {
        // Adds the fraction to a failure message, since the cases share one assertion.
        SCOPED_TRACE(c.m_fFraction);
        ExpectVec(elbow.GetDirectionAtFraction(c.m_fFraction), c.m_v3Expected.m_fX, c.m_v3Expected.m_fY,
                  c.m_v3Expected.m_fZ, 1e-6f);
    }

    qCLine3d same, single, empty;
    same.AddPoint({2, 2, 2});
    same.AddPoint({2, 2, 2});
    same.UpdateLength();
    single.AddPoint({1, 2, 3});
    // Lines with no usable segment answer (0, 0, 1) for any of these fractions, so callers get a
    // unit vector and not zero or NaN.
    for (const f32 fraction : {-1.0f, 0.0f, 0.5f, 2.0f})
    {
        ExpectVec(same.GetDirectionAtFraction(fraction), 0, 0, 1);
        ExpectVec(single.GetDirectionAtFraction(fraction), 0, 0, 1);
        ExpectVec(empty.GetDirectionAtFraction(fraction), 0, 0, 1);
    }
}

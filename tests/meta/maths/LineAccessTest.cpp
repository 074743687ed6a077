/*
 * Checks the static accesses to the points, the segments and the whole of a qCLine3d, then the
 * same work reached through the access interfaces that a subject finds under its aspect. A subject
 * holds a reference to a line and an element index, so an edit made through it lands in the line
 * the test owns, and the expectations read that line directly. Counting, pick boxes, transforms,
 * duplication, deletion, picking and drawing are covered in turn, with the index just past the end
 * tried along the way. Draws go into a call recorder instead of a renderer. Drawing also depends
 * on a process-wide debug flag, which a scope guard sets and puts back.
 */
#include "meta/maths/LineAccess.h"

#include "maths/DebugDrawFlags.h"
#include "maths/ImRecorderTestSupport.h"
#include "maths/Line.h"
#include "maths/PhaseOscillator.h"
#include "maths/OBox.h"
#include "meta/Aspect.h"
#include "meta/MetaTestSupport.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace
{
class LineAccessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A subject borrowing line, designating element index.
    static qCSubject On(qCLine3d& line, u32 index)
    {
        // The variant refers to the line instead of holding its own, so the line must outlive the
        // subject. The index is not checked here, which lets tests pass one past the end on
        // purpose.
        qCVariant value;
        value.SetReference(&line, GetMetaType<qCLine3d>());
        return qCSubject(value, nullptr, index);
    }

    // Replaces the whole content of the line. The closed flag is written on each call, so
    // refilling a closed line without the last argument opens it again. UpdateLength comes last,
    // when points and flag are final.
    static void Fill(qCLine3d& line, std::initializer_list<qCVec3> points, bool closed = false)
    {
        line.Clear();
        for (const qCVec3& p : points)
            line.AddPoint(p);
        line.m_bClosed = closed;
        line.UpdateLength();
    }

    static void ExpectPoints(const qCLine3d& line, std::initializer_list<f32> xs)
    {
        // A fatal assertion leaves this helper but not the calling test; it keeps the loop below
        // from indexing past the points when the counts differ.
        ASSERT_EQ(line.GetPointCount(), u32(xs.size()));
        u32 i = 0;
        // Compares x alone and exactly, so it suits points laid out at whole x values. The index
        // has already advanced when a failure message is built, hence i - 1 there.
        for (f32 x : xs)
            EXPECT_EQ(line.m_v3Points[i++].GetX(), x) << "point " << i - 1;
    }
};

constexpr f32 kNaNf = std::numeric_limits<f32>::quiet_NaN();

// Recognises the box given for an element that cannot be picked: min at FLT_MAX and max at
// -FLT_MAX. Min lies above max, so no point is inside it.
bool IsInverted(const qCBox3& b)
{
    return b.m_v3Min.GetX() == FLT_MAX && b.m_v3Max.GetX() == -FLT_MAX && b.m_v3Min.GetY() == FLT_MAX &&
           b.m_v3Max.GetZ() == -FLT_MAX;
}
} // namespace

TEST_F(LineAccessTest, CountsAndElementValues)
{
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0)});
    EXPECT_EQ(GetPointCount(On(line, 0)), 3u);
    // An open line of n points has n - 1 segments and a closed one has n: three points give 2,
    // then 3. A single point gives 0 open and 1 closed.
    EXPECT_EQ(GetSegmentCount(On(line, 0)), 2u);
    // The flag is set without UpdateLength, and the next count still follows it.
    line.m_bClosed = true;
    EXPECT_EQ(GetSegmentCount(On(line, 0)), 3u);
    qCLine3d single;
    Fill(single, {qCVec3(0, 0, 0)});
    EXPECT_EQ(GetSegmentCount(On(single, 0)), 0u);
    single.m_bClosed = true;
    EXPECT_EQ(GetSegmentCount(On(single, 0)), 1u);

    qCVec3 v;
    ASSERT_TRUE(GetPointValue(On(line, 1), v));
    EXPECT_EQ(v, qCVec3(1, 0, 0));
    EXPECT_TRUE(SetPointValue(On(line, 2), qCVec3(5, 6, 7)));
    EXPECT_EQ(line.m_v3Points[2], qCVec3(5, 6, 7));
    // Index 3 is the first one past three points; reading and writing both refuse it and report
    // false.
    EXPECT_FALSE(GetPointValue(On(line, 3), v));
    EXPECT_FALSE(SetPointValue(On(line, 3), v));

    // A subject on anything else than a line edits nothing.
    qCSubject empty;
    EXPECT_EQ(GetPointCount(empty), 0u);
    EXPECT_EQ(GetSubjectLine(empty), nullptr);
}

TEST_F(LineAccessTest, PickBoxesOfShownPickableLines)
{
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(2, 1, -1)});
    qCBox3 box;
    qCLine3dPointAccess::GetPickBox(On(line, 1), box);
    // A point's box reaches half a unit to each side: (2, 1, -1) gives 1.5 to 2.5 in x, 0.5 to 1.5
    // in y and -1.5 to -0.5 in z.
    EXPECT_EQ(box.m_v3Min, qCVec3(1.5f, 0.5f, -1.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(2.5f, 1.5f, -0.5f));
    // The box still holds the valid result from above, so this also shows that a refused index
    // overwrites the output.
    qCLine3dPointAccess::GetPickBox(On(line, 2), box);
    EXPECT_TRUE(IsInverted(box));
    qCLine3dAccess::GetPickBox(On(line, 0), box);
    // The bounds of both points, (0, 0, -1) to (2, 1, 0), grown by the same half unit.
    EXPECT_EQ(box.m_v3Min, qCVec3(-0.5f, -0.5f, -1.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(2.5f, 1.5f, 0.5f));

    line.m_bOption = false; // not pickable
    qCLine3dPointAccess::GetPickBox(On(line, 0), box);
    EXPECT_TRUE(IsInverted(box));
    // Pickability is restored before the line is hidden, so each of the two flags is shown to be
    // enough by itself.
    line.m_bOption = true;
    line.m_bVisible = false; // hidden
    qCLine3dAccess::GetPickBox(On(line, 0), box);
    EXPECT_TRUE(IsInverted(box));
}

TEST_F(LineAccessTest, MovesRotationsAndScales)
{
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(1, 1, 0)}, true);
    qCLine3dPointAccess::Move(On(line, 1), qCVec3(0, 0, 2));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(1, 0, 2));
    // The closing segment moves the last and the first point.
    qCLine3dSegmentAccess::Move(On(line, 2), qCVec3(1, 0, 0));
    // Segment 2 of this closed triangle runs from point 2 back to point 0, so (1, 1, 0) and (0, 0,
    // 0) both gain 1 in x while point 1 stays.
    EXPECT_EQ(line.m_v3Points[2], qCVec3(2, 1, 0));
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 0, 0));
    qCLine3dAccess::Move(On(line, 0), qCVec3(0, -1, 0));
    // The whole-line move shifts point 1 too, from (1, 0, 2) to (1, -1, 2); the index in the
    // subject does not narrow it.
    EXPECT_EQ(line.m_v3Points[1], qCVec3(1, -1, 2));

    // Rotating a point about itself leaves it; a quarter turn about +Y takes +X to -Z.
    Fill(line, {qCVec3(1, 0, 0), qCVec3(3, 0, 0)});
    qCLine3dPointAccess::Rotate(On(line, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0), 1.0f);
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 0, 0));
    // The arguments are centre, axis and angle in radians. About the origin, (1, 0, 0) goes to (0,
    // 0, -1) and (3, 0, 0) to (0, 0, -3). The checks allow a tolerance because the angle is a
    // rounded quarter turn.
    qCLine3dSegmentAccess::Rotate(On(line, 0), qCVec3(0, 0, 0), qCVec3(0, 1, 0), 1.5707964f);
    EXPECT_NEAR(line.m_v3Points[1].GetX(), 0.0f, 1e-6f);
    EXPECT_NEAR(line.m_v3Points[1].GetZ(), -3.0f, 1e-6f);
    EXPECT_NEAR(line.m_v3Points[0].GetZ(), -1.0f, 1e-6f);

    Fill(line, {qCVec3(1, 2, 3), qCVec3(3, 2, 1)});
    // The factors come before the centre. Factors of one must leave both points exactly as they
    // were, even about a centre away from the line.
    qCLine3dSegmentAccess::Scale(On(line, 0), qCVec3(1, 1, 1), qCVec3(7, 7, 7));
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 2, 3));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(3, 2, 1));
    // The offset from the centre is scaled per axis: (3, 2, 1) less (1, 1, 1) is (2, 1, 0), times
    // (2, 0, -1) is (4, 0, 0), and adding the centre gives (5, 1, 1). Zero and negative factors
    // are accepted.
    qCLine3dPointAccess::Scale(On(line, 1), qCVec3(2, 0, -1), qCVec3(1, 1, 1));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(5, 1, 1));
    qCLine3dPointAccess::Move(On(line, 9), qCVec3(1, 1, 1)); // past the count: nothing
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 2, 3));
}

TEST_F(LineAccessTest, SegmentRotationAndValidity)
{
    qCLine3d line;
    // Segment 0 runs along +Z, segment 1 has no length because its ends coincide, and segment 2
    // runs straight up along +Y.
    Fill(line, {qCVec3(0, 0, 0), qCVec3(0, 0, 5), qCVec3(0, 0, 5), qCVec3(0, 4, 5)});
    qCQuaternion q;
    // Along +Z the rows are the identity rows.
    qCLine3dSegmentAccess::GetRotation(On(line, 0), q);
    EXPECT_NEAR(q.m_fW, 1.0f, 1e-6f);
    EXPECT_NEAR(q.m_fX, 0.0f, 1e-6f);
    // A segment shorter than the limit, and one along Y, give the identity.
    qCLine3dSegmentAccess::GetRotation(On(line, 1), q);
    EXPECT_EQ(q, qCQuaternion(0, 0, 0, 1));
    qCLine3dSegmentAccess::GetRotation(On(line, 2), q);
    EXPECT_EQ(q, qCQuaternion(0, 0, 0, 1));
    // Along +X: a quarter turn about Y.
    Fill(line, {qCVec3(0, 0, 0), qCVec3(2, 0, 0)});
    qCLine3dSegmentAccess::GetRotation(On(line, 0), q);
    // A quaternion and its negation are the same rotation, so signs are dropped. A quarter turn
    // has a half angle of 45 degrees, which makes both parts sqrt(0.5).
    EXPECT_NEAR(std::fabs(q.m_fY), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(std::fabs(q.m_fW), std::sqrt(0.5f), 1e-6f);

    EXPECT_TRUE(qCLine3dSegmentAccess::IsValidSegment(On(line, 0)));
    // Two points form one segment while open and two once closed, so index 1 becomes valid with
    // the flag and index 2 stays out of range.
    EXPECT_FALSE(qCLine3dSegmentAccess::IsValidSegment(On(line, 1)));
    line.m_bClosed = true;
    EXPECT_TRUE(qCLine3dSegmentAccess::IsValidSegment(On(line, 1)));
    EXPECT_FALSE(qCLine3dSegmentAccess::IsValidSegment(On(line, 2)));
}

TEST_F(LineAccessTest, DuplicatesDesignateTheCopy)
{
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0)});
    qCSubject out;
    // The last point is appended and the copy designated.
    EXPECT_EQ(qCLine3dPointAccess::Duplicate(On(line, 2), out).GetIndex(), 3u);
    ExpectPoints(line, {0, 1, 2, 2});
    EXPECT_EQ(GetSubjectLine(out), &line);
    // Another point: the copy goes before it and is designated.
    EXPECT_EQ(qCLine3dPointAccess::Duplicate(On(line, 1), out).GetIndex(), 1u);
    ExpectPoints(line, {0, 1, 1, 2, 2});

    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0)});
    // Both ends are doubled, giving 0, 0, 1, 1, 2. Index 1 then runs from 0 to 1 like the source
    // segment, while its neighbours at 0 and 2 have no length.
    EXPECT_EQ(qCLine3dSegmentAccess::Duplicate(On(line, 0), out).GetIndex(), 1u);
    ExpectPoints(line, {0, 0, 1, 1, 2});

    // The closing segment of a closed square appends copies of the last and first points.
    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0), qCVec3(3, 0, 0)}, true);
    // Index 4 in the grown line runs from the second 3 to the appended 0, the same ends as the
    // closing segment it was made from.
    EXPECT_EQ(qCLine3dSegmentAccess::Duplicate(On(line, 3), out).GetIndex(), 4u);
    ExpectPoints(line, {0, 1, 2, 3, 3, 0});

    // A subject without aspect gives one under the line's default aspect.
    qCSubject bare = On(line, 0);
    bare.SetAspect(nullptr);
    EXPECT_EQ(qCLine3dPointAccess::Duplicate(bare, out).GetAspect(), GetMetaType<qCLine3d>()->GetDefaultAspect());
    EXPECT_NE(out.GetAspect(), nullptr);
}

TEST_F(LineAccessTest, DeletesKeepEnoughPoints)
{
    struct Case
    {
        const char* what;
        u32 count;
        bool closed;
        bool segment;
        u32 index;
        // The expected return value. On a refusal the line must also be unchanged, so those rows
        // list all the original points in left.
        bool removed;
        // Holds the x values expected to remain. The list refers to an array that lives as long as
        // the table, because the table is brace-initialised in place; a list assigned later from a
        // temporary would dangle.
        std::initializer_list<f32> left;
    };
    // At least two points must remain after a delete. The first or last segment of an open line
    // loses its outer point alone, so 0, 1, 2, 3 without segment 0 is 1, 2, 3. Other segments lose
    // both ends: a closed square keeps two points, while a closed triangle would keep one and is
    // refused.
    const Case cases[] = {
        {"point of a two-point line", 2, false, false, 0, false, {0, 1}},
        {"middle point", 4, false, false, 1, true, {0, 2, 3}},
        {"point past the count", 3, false, false, 3, false, {0, 1, 2}},
        {"segment of a two-point line", 2, false, true, 0, false, {0, 1}},
        {"first segment", 4, false, true, 0, true, {1, 2, 3}},
        {"last segment", 4, false, true, 2, true, {0, 1, 2}},
        {"middle segment", 5, false, true, 1, true, {0, 3, 4}},
        {"open line's closing index", 4, false, true, 3, false, {0, 1, 2, 3}},
        {"segment of a closed triangle", 3, true, true, 0, false, {0, 1, 2}},
        {"segment of a closed square", 4, true, true, 1, true, {0, 3}},
        {"closing segment of a closed square", 4, true, true, 3, true, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qCLine3d line;
        for (u32 i = 0; i < c.count; ++i)
            line.AddPoint(qCVec3(f32(i), 0, 0));
        // The points were added at x = i, so the remaining x values tell which indices went.
        line.m_bClosed = c.closed;
        const qCSubject subject = On(line, c.index);
        const bool removed =
            c.segment ? qCLine3dSegmentAccess::Delete(subject) : qCLine3dPointAccess::Delete(subject);
        EXPECT_EQ(removed, c.removed);
        ExpectPoints(line, c.left);
    }
}

namespace
{
// A vertical picking segment through (x, ., z), from y = 10 down to y = -10.
struct SPick
{
    const char* what;
    // Point, segment and whole-line picks share this signature, which lets one table drive all
    // three. The last argument receives the hit position and may be null.
    qEPickResult (*pick)(const qCSubject&, const qCVec3&, const qCVec3&, f32*);
    u32 index;
    f32 x, z;
    qEPickResult expected;
};
} // namespace

TEST_F(LineAccessTest, PointSegmentAndLinePicks)
{
    qCLine3d line;
    // An L in the ground plane: segment 0 along x at z = 0, segment 1 along z at x = 4.
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4)});
    // An element is hit within half a unit, so z = 0.3 hits segment 0 and z = 3 misses it. At x =
    // 4 the segment itself is met, but its end point has precedence and the segment reports a
    // miss. An index past the end gives NotPickable, which is distinct from Missed.
    const SPick kPicks[] = {
        {"point on it", &qCLine3dPointAccess::Pick, 0, 0.2f, 0.0f, qEPickResult_Hit},
        {"point beside it", &qCLine3dPointAccess::Pick, 0, 2.0f, 0.0f, qEPickResult_Missed},
        {"point past the count", &qCLine3dPointAccess::Pick, 3, 0.0f, 0.0f, qEPickResult_NotPickable},
        {"segment body", &qCLine3dSegmentAccess::Pick, 0, 2.0f, 0.3f, qEPickResult_Hit},
        {"segment end: points come first", &qCLine3dSegmentAccess::Pick, 0, 4.0f, 0.0f, qEPickResult_Missed},
        {"segment beside it", &qCLine3dSegmentAccess::Pick, 0, 2.0f, 3.0f, qEPickResult_Missed},
        {"segment past the count", &qCLine3dSegmentAccess::Pick, 3, 2.0f, 0.0f, qEPickResult_NotPickable},
        {"line first segment", &qCLine3dAccess::Pick, 0, 2.0f, 0.0f, qEPickResult_Hit},
        {"line second segment", &qCLine3dAccess::Pick, 0, 4.0f, 2.0f, qEPickResult_Hit},
        {"line inside its bounds, off its segments", &qCLine3dAccess::Pick, 0, 1.0f, 3.0f, qEPickResult_Missed},
        {"line outside its bounds", &qCLine3dAccess::Pick, 0, 9.0f, 9.0f, qEPickResult_Missed},
    };
    for (const SPick& p : kPicks)
    {
        SCOPED_TRACE(p.what);
        // Starts outside the range of a hit, so a pick that reports a hit without writing the
        // position fails the check below.
        f32 t = -1.0f;
        EXPECT_EQ(p.pick(On(line, p.index), qCVec3(p.x, 10, p.z), qCVec3(p.x, -10, p.z), &t), p.expected);
        if (p.expected == qEPickResult_Hit)
        {
            // The position is a fraction of the picking segment: from y = 10 down to the box top
            // at 0.5 is 9.5 of 20 units.
            EXPECT_NEAR(t, 9.5f / 20.0f, 1e-5f); // entering the half-unit boxes from above
        }
    }

    // The closing segment of a closed line is not tried by the whole-line pick.
    line.m_bClosed = true;
    // (2, 2) is the middle of the closing segment from (4, 0, 4) to (0, 0, 0) and two units from
    // the other segments, so nothing else can be hit here.
    EXPECT_EQ(qCLine3dAccess::Pick(On(line, 0), qCVec3(2, 10, 2), qCVec3(2, -10, 2), nullptr), qEPickResult_Missed);
    EXPECT_EQ(qCLine3dSegmentAccess::Pick(On(line, 2), qCVec3(2, 10, 2), qCVec3(2, -10, 2), nullptr),
              qEPickResult_Hit);

    // Hidden or unpickable lines are not pickable at all.
    for (bool hidden : {true, false})
    {
        SCOPED_TRACE(hidden ? "hidden" : "unpickable");
        // Clears one flag per pass and keeps the other set. The picks below aim straight at point
        // 0 and segment 0, so the flag alone accounts for the refusal.
        line.m_bVisible = !hidden;
        line.m_bOption = hidden;
        const qCVec3 from(2, 10, 0), to(2, -10, 0);
        EXPECT_EQ(qCLine3dPointAccess::Pick(On(line, 0), qCVec3(0, 10, 0), qCVec3(0, -10, 0), nullptr),
                  qEPickResult_NotPickable);
        EXPECT_EQ(qCLine3dSegmentAccess::Pick(On(line, 0), from, to, nullptr), qEPickResult_NotPickable);
        EXPECT_EQ(qCLine3dAccess::Pick(On(line, 0), from, to, nullptr), qEPickResult_NotPickable);
    }
}

TEST_F(LineAccessTest, LinePickGivesTheNearestSegment)
{
    // A horizontal segment crossing the first segment (z = 0), then the third (z = 4).
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4), qCVec3(0, 0, 4)});
    f32 t = -1.0f;
    EXPECT_EQ(qCLine3dAccess::Pick(On(line, 0), qCVec3(2, 0, -10), qCVec3(2, 0, 20), &t), qEPickResult_Hit);
    // Travelling 30 units along z, the pick enters the box around z = 0 at -0.5, after 9.5 units.
    EXPECT_NEAR(t, 9.5f / 30.0f, 1e-5f);
    // From the other side the third segment is the nearer.
    EXPECT_EQ(qCLine3dAccess::Pick(On(line, 0), qCVec3(2, 0, 20), qCVec3(2, 0, -10), &t), qEPickResult_Hit);
    // Entering at z = 4.5 takes 15.5 units. Stopping at the lowest segment index would give 19.5
    // instead, so this proves that hits are compared by distance.
    EXPECT_NEAR(t, 15.5f / 30.0f, 1e-5f);

    // The segment pick box spans both ends; a one-point line is missed.
    qCBox3 box;
    // Index 3 pairs the last point with the first, (0, 0, 4) to (0, 0, 0). The box is given
    // although the line is open.
    qCLine3dSegmentAccess::GetPickBox(On(line, 3), box);
    EXPECT_EQ(box.m_v3Min, qCVec3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(0.5f, 0.5f, 4.5f));
    Fill(line, {qCVec3(1, 1, 1)});
    // A line without segments counts as missed, not as unpickable.
    EXPECT_EQ(qCLine3dAccess::Pick(On(line, 0), qCVec3(1, 10, 1), qCVec3(1, -10, 1), nullptr), qEPickResult_Missed);
}

TEST_F(LineAccessTest, TheLineClassOffersTheAccessesUnderItsAspects)
{
    qIMetaAspect* points = GetLine3dPointAspect();
    qIMetaAspect* segments = GetLine3dSegmentAspect();
    ASSERT_NE(points, nullptr);
    ASSERT_NE(segments, nullptr);

    qCThickLine3d line; // a derived class finds its base's adapters
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4)});
    qCVariant value;
    value.SetReference(&line, GetMetaType<qCThickLine3d>());

    // One subject per element.
    qCTVector<qCSubject> subjects;
    EXPECT_EQ(CollectAspectSubjects(*points, value, subjects, 0), 3u);
    EXPECT_EQ(CollectAspectSubjects(*segments, value, subjects, 0), 2u);
    // The second call appends to the list instead of replacing it: entries 0 to 2 are the points
    // and 3 to 4 the segments, so entry 4 is segment 1.
    ASSERT_EQ(subjects.GetCount(), 5u);
    EXPECT_EQ(subjects[4].GetIndex(), 1u);
    EXPECT_EQ(subjects[4].GetAspect(), segments);

    // All three subjects refer to the same line, and the steps below build on one another's edits.
    const qCSubject point(value, points, 1);
    const qCSubject segment(value, segments, 1);
    const qCSubject whole(value, nullptr, 0);
    ASSERT_NE(point.GetAccessOf<qIMove3dAccess>(), nullptr);
    point.GetAccessOf<qIMove3dAccess>()->Move(point, qCVec3(0, 1, 0), nullptr);
    EXPECT_EQ(line.m_v3Points[1], qCVec3(4, 1, 0));
    // With no aspect given, the lookup finds the whole-line access. It lowers all points by one,
    // which takes point 1 back to y = 0 and point 0 to y = -1.
    whole.GetAccessOf<qIMove3dAccess>()->Move(whole, qCVec3(0, -1, 0), nullptr);
    EXPECT_EQ(line.m_v3Points[0], qCVec3(0, -1, 0));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(4, 0, 0));

    // Picks through the interface: the element's own box.
    f32 t = 0.0f;
    EXPECT_EQ(segment.GetAccessOf<qIPick3dAccess>()->PickSegment(segment, nullptr, qCVec3(4, 9, 2), qCVec3(4, -11, 2), &t),
              qEPickResult_Hit);
    qCOBox3 bounds;
    point.GetAccessOf<qIPick3dAccess>()->GetPickBounds(point, bounds, nullptr);
    EXPECT_EQ(bounds.m_b3Box.m_v3Max, qCVec3(4.5f, 0.5f, 0.5f));
    EXPECT_EQ(whole.GetAccessOf<qIPick3dAccess>()->PickSegment(whole, nullptr, qCVec3(2, 9, 0), qCVec3(2, -11, 0),
                                                               nullptr),
              qEPickResult_Hit);

    // Rotation: the segment's frame; a point has the identity.
    qCQuaternion q;
    segment.GetAccessOf<qIRotate3dAccess>()->GetRotation(segment, q);
    qCQuaternion expected;
    qCLine3dSegmentAccess::GetRotation(segment, expected);
    // Compares bytes, not values, so the interface must hand back exactly what the static function
    // computes.
    EXPECT_EQ(std::memcmp(&q, &expected, sizeof(q)), 0);
    point.GetAccessOf<qIRotate3dAccess>()->GetRotation(point, q);
    EXPECT_EQ(q.m_fW, 1.0f);
    // Doubling about the origin takes (4, 0, 0) to (8, 0, 0).
    point.GetAccessOf<qIScale3dAccess>()->Scale(point, qCVec3(2, 2, 2), qCVec3(0, 0, 0));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(8, 0, 0));
    // Starts at zero so that an access leaving the output untouched would be noticed.
    qCVec3 scale(0, 0, 0);
    point.GetAccessOf<qIScale3dAccess>()->GetScale(point, scale);
    EXPECT_EQ(scale, qCVec3(1, 1, 1)); // a point has no scale of its own

    // Duplicate and delete designate and remove elements; the whole line offers neither.
    qCSubject copy;
    const qCSubject& made = segment.GetAccessOf<qIDuplicateAccess>()->Duplicate(segment, copy);
    // The returned reference is the caller's own output subject, so it lives no longer than that
    // variable.
    EXPECT_EQ(&made, &copy);
    EXPECT_EQ(copy.GetIndex(), 2u);
    EXPECT_EQ(copy.GetAspect(), segments);
    EXPECT_EQ(line.GetPointCount(), 5u);
    // The index is kept as it was: after the duplication above, index 1 names one of two equal
    // points, and one of them goes.
    EXPECT_TRUE(point.GetAccessOf<qIDeleteAccess>()->Delete(point));
    EXPECT_EQ(line.GetPointCount(), 4u);
    EXPECT_EQ(whole.GetAccessOf<qIDuplicateAccess>(), nullptr);
    // A lookup for an access that the aspect lacks gives null, so callers must check before using
    // it.
    EXPECT_EQ(whole.GetAccessOf<qIRotate3dAccess>(), nullptr);
}

namespace
{
// The "3d Lines" flag as a test needs it: missing, off or on; the registry gets its state back.
class CLinesFlag
{
public:
    enum EState
    {
        Missing,
        Off,
        On
    };
    // Records whether the flag was registered and active, then removes it so that each state
    // starts from an unregistered flag. Without a registry it does nothing, so a test that relies
    // on the state has to check for one itself.
    explicit CLinesFlag(EState state)
    {
        qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
        if (!flags)
            return;
        // Both queries must come before RemoveFlag, which would wipe the state to be remembered.
        m_bHad = flags->IsFlagRegistered(qDebugDrawFlagId::Lines3d);
        m_bWasOn = flags->IsFlagActive(qDebugDrawFlagId::Lines3d);
        flags->RemoveFlag(qDebugDrawFlagId::Lines3d);
        if (state != Missing)
        {
            flags->RegisterFlag(qDebugDrawFlagId::Lines3d, "3d Lines"_qs, ""_qs);
            flags->SetFlagActive(qDebugDrawFlagId::Lines3d, state == On);
        }
    }
    // Drops whatever the test left and registers the flag again only if it was there before, with
    // its former active state.
    ~CLinesFlag()
    {
        qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
        if (!flags)
            return;
        flags->RemoveFlag(qDebugDrawFlagId::Lines3d);
        if (m_bHad)
        {
            flags->RegisterFlag(qDebugDrawFlagId::Lines3d, "3d Lines"_qs, ""_qs);
            flags->SetFlagActive(qDebugDrawFlagId::Lines3d, m_bWasOn);
        }
    }

private:
    bool m_bHad = false;
    bool m_bWasOn = false;
};
} // namespace

TEST_F(LineAccessTest, ElementsDrawWhenMarkedOrUnderTheLinesFlag)
{
    // The guard passes silently over a missing registry, which would leave the cases below without
    // the flag state they name.
    ASSERT_NE(qIDebugDrawFlags::GetInstance(), nullptr);
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4)});
    qSDraw3dState plain;
    qSDraw3dState selected;
    selected.m_uSelected = 1;
    qSDraw3dState highlighted;
    highlighted.m_uHighlighted = 1;

    // What each kind draws: the point a box and a circle, the segment a line, the line a polyline.
    const auto drawAll = [&](const qSDraw3dState& state) {
        // A fresh recorder per call keeps the counts of different states apart. The point
        // contributes two calls, the segment and the line one each, hence 4.
        CImCallRecorder r;
        qCLine3dPointAccess::Draw(On(line, 1), r, state);
        qCLine3dSegmentAccess::Draw(On(line, 1), r, state);
        qCLine3dAccess::Draw(On(line, 0), r, state);
        return r.m_vCalls.size();
    };
    // A missing flag behaves like one that is off. Being selected or highlighted is enough to draw
    // in either case.
    struct
    {
        CLinesFlag::EState m_eFlag;
        const qSDraw3dState* m_pState;
        size_t m_uCalls;
    } const kCases[] = {{CLinesFlag::Missing, &plain, 0}, {CLinesFlag::Off, &plain, 0},
                        {CLinesFlag::On, &plain, 4},      {CLinesFlag::Missing, &selected, 4},
                        {CLinesFlag::Off, &highlighted, 4}};
    for (const auto& c : kCases)
    {
        // The guard ends with each pass, so the next case starts from the registry's own state.
        CLinesFlag flag(c.m_eFlag);
        EXPECT_EQ(drawAll(*c.m_pState), c.m_uCalls) << "flag " << c.m_eFlag << " selected " << int(c.m_pState->m_uSelected);
    }
    // A hidden line never draws.
    line.SetShown(false);
    // Uses the selected state, which draws without the flag, to show that hiding has precedence
    // over the marks.
    EXPECT_EQ(drawAll(selected), 0u);
}

TEST_F(LineAccessTest, ElementDrawRecords)
{
    CLinesFlag flag(CLinesFlag::On);
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4)}, true);
    qSDraw3dState state;
    state.m_oParams.m_oColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
    state.m_oParams.m_bWireframe = false;

    // Point: box +-0.1 with size 0.25, then the horizontal circle of radius 0.5; colours pulsed.
    ResetPulsedColors();
    UpdatePulsedColors(0.5f);
    // The rows read the pulsed colours when the table is built, so it must follow the update. The
    // row marked both ways expects the selection colour, which therefore wins over the highlight.
    struct
    {
        u8 m_uSelected, m_uHighlighted;
        qCColor m_oColor;
    } const kColours[] = {{0, 0, state.m_oParams.m_oColor},
                          {1, 1, GetSelectionColor()},
                          {0, 1, GetHighlightColor()}};
    for (const auto& k : kColours)
    {
        state.m_uSelected = k.m_uSelected;
        state.m_uHighlighted = k.m_uHighlighted;
        CImCallRecorder r;
        qCLine3dPointAccess::Draw(On(line, 1), r, state);
        ASSERT_EQ(r.m_vCalls.size(), 2u);
        EXPECT_EQ(r.m_vCalls[0].m_sSlot, "SolidBox");
        EXPECT_EQ(r.m_vCalls[0].m_vPoints[0], qCVec3(3.9f, -0.1f, -0.1f));
        EXPECT_EQ(r.m_vCalls[0].m_vPoints[1], qCVec3(4.1f, 0.1f, 0.1f));
        EXPECT_EQ(r.m_vCalls[0].m_vValues[0], 0.25f);
        EXPECT_EQ(r.m_vCalls[1].m_sSlot, "Circle");
        EXPECT_EQ(r.m_vCalls[1].m_vPoints[0], qCVec3(4, 0, 0));
        EXPECT_EQ(r.m_vCalls[1].m_vValues[0], 0.5f);
        // The two recorded axes cross to a unit vector along -Y, so they are horizontal and span
        // the ground plane.
        EXPECT_EQ(r.m_vCalls[1].m_vPoints[1].Cross(r.m_vCalls[1].m_vPoints[2]), qCVec3(0, -1, 0))
            << "in the horizontal plane";
        for (const auto& call : r.m_vCalls)
            EXPECT_EQ(call.m_oParams.m_oColor, k.m_oColor) << int(k.m_uSelected) << int(k.m_uHighlighted);
    }
    EXPECT_NE(GetSelectionColor(), GetHighlightColor());
    // The pulse is shared state; it is reset so that later tests do not start from this phase.
    ResetPulsedColors();

    // Segment: the closing one too, drawn as lines and of size 3 whatever the view's parameters.
    state.m_uSelected = state.m_uHighlighted = 0;
    // This recorder is used to the end of the test, so the counts further down are running totals.
    CImCallRecorder r;
    qCLine3dSegmentAccess::Draw(On(line, 2), r, state);
    ASSERT_EQ(r.Count("Line"), 1u);
    EXPECT_EQ(r.Last()->m_vPoints, (std::vector<qCVec3>{qCVec3(4, 0, 4), qCVec3(0, 0, 0)}));
    // The state passed in has wireframe off, so the segment draw must have set it on a copy of its
    // own.
    EXPECT_TRUE(r.Last()->m_oParams.m_bWireframe);
    EXPECT_EQ(r.Last()->m_oParams.m_fSize, 3.0f);

    // Line: all points, closed as the line is, with the view's parameters.
    qCLine3dAccess::Draw(On(line, 0), r, state);
    ASSERT_EQ(r.Count("Polyline"), 1u);
    EXPECT_EQ(r.Last()->m_vPoints.size(), 3u);
    EXPECT_TRUE(r.Last()->m_bFlag);
    EXPECT_FALSE(r.Last()->m_oParams.m_bWireframe);

    // Past the count: nothing.
    const size_t before = r.m_vCalls.size();
    qCLine3dPointAccess::Draw(On(line, 3), r, state);
    qCLine3dSegmentAccess::Draw(On(line, 3), r, state);
    EXPECT_EQ(r.m_vCalls.size(), before);
    // A point that is not a number, or a line of one point, draws as any other: the renderer
    // takes any values and draws no polyline of fewer than two points.
    line.m_v3Points[2] = qCVec3(kNaNf, 0, 0);
    // With a NaN in point 2, the point, a segment ending in it and the whole line are still sent
    // to the renderer.
    qCLine3dPointAccess::Draw(On(line, 2), r, state);
    qCLine3dSegmentAccess::Draw(On(line, 1), r, state);
    qCLine3dAccess::Draw(On(line, 0), r, state);
    Fill(line, {qCVec3(1, 1, 1)});
    qCLine3dAccess::Draw(On(line, 0), r, state);
    // One box from the NaN point; two lines, from the closing segment and segment 1; three
    // polylines, from the first draw, the NaN line and the single point.
    EXPECT_EQ(r.Count("SolidBox"), 1u);
    EXPECT_EQ(r.Count("Line"), 2u);
    EXPECT_EQ(r.Count("Polyline"), 3u);
    EXPECT_EQ(r.Last()->m_vPoints.size(), 1u);
}

TEST_F(LineAccessTest, DrawingGoesThroughTheDrawAccessOfEachElement)
{
    CLinesFlag flag(CLinesFlag::On);
    qCLine3d line;
    Fill(line, {qCVec3(0, 0, 0), qCVec3(4, 0, 0)});
    qCVariant value;
    value.SetReference(&line, GetMetaType<qCLine3d>());
    CImCallRecorder r;
    const qSDraw3dState state;
    // The index is 0 in all three subjects, so the aspect alone decides what is drawn.
    for (const qCSubject& s : {qCSubject(value, GetLine3dPointAspect(), 0), qCSubject(value, GetLine3dSegmentAspect(), 0),
                               qCSubject(value, nullptr, 0)})
    {
        qIDraw3dAccess* draw = s.GetAccessOf<qIDraw3dAccess>();
        ASSERT_NE(draw, nullptr);
        draw->Draw(s, r, state);
    }
    // One call of each kind shows that no two subjects were given the same draw access.
    EXPECT_EQ(r.Count("SolidBox"), 1u);
    EXPECT_EQ(r.Count("Line"), 1u);
    EXPECT_EQ(r.Count("Polyline"), 1u);
}

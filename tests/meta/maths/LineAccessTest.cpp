#include "meta/maths/LineAccess.h"

#include "maths/Line.h"
#include "meta/MetaTestSupport.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace
{
class LineAccessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A subject borrowing line, designating element index.
    static qCSubject On(qCLine3d& line, u32 index)
    {
        qCVariant value;
        value.SetReference(&line, GetMetaType<qCLine3d>());
        return qCSubject(value, nullptr, index);
    }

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
        ASSERT_EQ(line.GetPointCount(), u32(xs.size()));
        u32 i = 0;
        for (f32 x : xs)
            EXPECT_EQ(line.m_v3Points[i++].GetX(), x) << "point " << i - 1;
    }
};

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
    EXPECT_EQ(GetSegmentCount(On(line, 0)), 2u);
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
    EXPECT_EQ(box.m_v3Min, qCVec3(1.5f, 0.5f, -1.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(2.5f, 1.5f, -0.5f));
    qCLine3dPointAccess::GetPickBox(On(line, 2), box);
    EXPECT_TRUE(IsInverted(box));
    qCLine3dAccess::GetPickBox(On(line, 0), box);
    EXPECT_EQ(box.m_v3Min, qCVec3(-0.5f, -0.5f, -1.5f));
    EXPECT_EQ(box.m_v3Max, qCVec3(2.5f, 1.5f, 0.5f));

    line.m_bOption = false; // not pickable
    qCLine3dPointAccess::GetPickBox(On(line, 0), box);
    EXPECT_TRUE(IsInverted(box));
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
    EXPECT_EQ(line.m_v3Points[2], qCVec3(2, 1, 0));
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 0, 0));
    qCLine3dAccess::Move(On(line, 0), qCVec3(0, -1, 0));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(1, -1, 2));

    // Rotating a point about itself leaves it; a quarter turn about +Y takes +X to -Z.
    Fill(line, {qCVec3(1, 0, 0), qCVec3(3, 0, 0)});
    qCLine3dPointAccess::Rotate(On(line, 0), qCVec3(1, 0, 0), qCVec3(0, 1, 0), 1.0f);
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 0, 0));
    qCLine3dSegmentAccess::Rotate(On(line, 0), qCVec3(0, 0, 0), qCVec3(0, 1, 0), 1.5707964f);
    EXPECT_NEAR(line.m_v3Points[1].GetX(), 0.0f, 1e-6f);
    EXPECT_NEAR(line.m_v3Points[1].GetZ(), -3.0f, 1e-6f);
    EXPECT_NEAR(line.m_v3Points[0].GetZ(), -1.0f, 1e-6f);

    Fill(line, {qCVec3(1, 2, 3), qCVec3(3, 2, 1)});
    qCLine3dSegmentAccess::Scale(On(line, 0), qCVec3(1, 1, 1), qCVec3(7, 7, 7));
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 2, 3));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(3, 2, 1));
    qCLine3dPointAccess::Scale(On(line, 1), qCVec3(2, 0, -1), qCVec3(1, 1, 1));
    EXPECT_EQ(line.m_v3Points[1], qCVec3(5, 1, 1));
    qCLine3dPointAccess::Move(On(line, 9), qCVec3(1, 1, 1)); // past the count: nothing
    EXPECT_EQ(line.m_v3Points[0], qCVec3(1, 2, 3));
}

TEST_F(LineAccessTest, SegmentRotationAndValidity)
{
    qCLine3d line;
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
    EXPECT_NEAR(std::fabs(q.m_fY), std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(std::fabs(q.m_fW), std::sqrt(0.5f), 1e-6f);

    EXPECT_TRUE(qCLine3dSegmentAccess::IsValidSegment(On(line, 0)));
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
    EXPECT_EQ(qCLine3dSegmentAccess::Duplicate(On(line, 0), out).GetIndex(), 1u);
    ExpectPoints(line, {0, 0, 1, 1, 2});

    // The closing segment of a closed square appends copies of the last and first points.
    Fill(line, {qCVec3(0, 0, 0), qCVec3(1, 0, 0), qCVec3(2, 0, 0), qCVec3(3, 0, 0)}, true);
    EXPECT_EQ(qCLine3dSegmentAccess::Duplicate(On(line, 3), out).GetIndex(), 4u);
    ExpectPoints(line, {0, 1, 2, 3, 3, 0});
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
        bool removed;
        std::initializer_list<f32> left;
    };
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
        line.m_bClosed = c.closed;
        const qCSubject subject = On(line, c.index);
        const bool removed =
            c.segment ? qCLine3dSegmentAccess::Delete(subject) : qCLine3dPointAccess::Delete(subject);
        EXPECT_EQ(removed, c.removed);
        ExpectPoints(line, c.left);
    }
}

/*
 * Tests path requests against a scripted mesh that returns the points and outcome a test gives it,
 * so the results depend on what the request does with a search and not on a real search. A request
 * is attached to a mesh, computes a path, and is then read directly or through a cursor that walks
 * its segments. Later tests cover the mesh's list of requests, the search profile with its stored
 * form, and the reflected world interface.
 */
#include "game_framework/navigation/DetourRequest.h"

#include "game_framework/navigation/DetourRequestTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace DetourRequestTest
{
// Compares each component on its own with an absolute tolerance, for positions and directions that
// come out of float arithmetic.
void ExpectNear(const qCVec3& actual, const qCVec3& expected, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(actual[0], expected[0], tolerance);
    EXPECT_NEAR(actual[1], expected[1], tolerance);
    EXPECT_NEAR(actual[2], expected[2], tolerance);
}

// A request holding the scripted straight path.
struct SPath
{
    // Must stay declared before request. Members are destroyed in reverse order, and a request
    // that goes away removes itself from its mesh's list, so the mesh has to outlive it.
    CScriptedRequestMesh mesh;
    qCDetourRequest request;

    // Needs at least one point, since front() and back() of an empty vector are undefined. The
    // last argument, false, turns resampling off, so the request works from the scripted corners
    // themselves.
    explicit SPath(std::vector<qCVec3> points)
    {
        mesh.m_vPath = std::move(points);
        // Comes before ComputePath, because a request with no mesh answers PathNotFound.
        request.Attach(&mesh);
        request.ComputePath(mesh.m_vPath.front(), mesh.m_vPath.back(), qCDetourRequestProfile(), false);
    }
};

TEST(DetourRequest, StatusesComeFromTheSearchAndTheLastPoint)
{
    const qCVec3 from(0.0f, 0.0f, 0.0f), to(4.0f, 0.0f, 0.0f);
    const qSDetourRequestStatus::EType outcomes[] = {qSDetourRequestStatus::PathNotFound, qSDetourRequestStatus::PathFound,
                                                     qSDetourRequestStatus::PathFoundNearEndNode,
                                                     qSDetourRequestStatus::PathFoundCantReach};
    for (qSDetourRequestStatus::EType outcome : outcomes)
    {
        SCOPED_TRACE(qSDetourRequestStatus::GetName(outcome));
        CScriptedRequestMesh mesh;
        mesh.m_eOutcome = outcome;
        qCDetourRequest request;
        request.Attach(&mesh);
        EXPECT_EQ(request.ComputePath(from, to, qCDetourRequestProfile(), false), outcome);
        // The two partial outcomes keep their points and polygon just as a full success does;
        // PathNotFound leaves both lists empty.
        EXPECT_EQ(request.GetPointCount(), outcome == qSDetourRequestStatus::PathNotFound ? 0u : 2u);
        EXPECT_EQ(request.GetPolys().GetCount(), outcome == qSDetourRequestStatus::PathNotFound ? 0u : 1u);
    }
    qCDetourRequest unattached;
    EXPECT_EQ(unattached.GetStatus(), qSDetourRequestStatus::NotAvailable);
    // The status before any search is NotAvailable, but a search without a mesh reports
    // PathNotFound.
    EXPECT_EQ(unattached.ComputePath(from, to, qCDetourRequestProfile(), false), qSDetourRequestStatus::PathNotFound);
    EXPECT_EQ(unattached.GetPoint(7), qCVec3(1.0f, 1.0f, 1.0f)) << "points start at (1, 1, 1)";

    EXPECT_STREQ(qSDetourRequestStatus::GetName(qSDetourRequestStatus::PathFoundNearEndNode), "PathFoundNearEndNode");
    EXPECT_EQ(qSDetourRequestStatus::GetColour(qSDetourRequestStatus::PathFoundNearEndNode), qCColor(0.0f, 0.5f, 0.0f, 1.0f));
    // A value outside the enumeration gets the fallback name instead of reading past the names.
    EXPECT_STREQ(qSDetourRequestStatus::GetName(qSDetourRequestStatus::EType(9)), "NotAvailable");
}

TEST(DetourRequest, NearlyEqualStraightPointsMergeAndTwoPointsAlwaysRemain)
{
    const qCVec3 a(0.0f, 0.0f, 0.0f), b(3.0f, 0.0f, 0.0f);
    // The second point lies 1e-8 from the first and the fourth equals the third, so four points
    // come down to a and b.
    SPath merged({a, a + qCVec3(1e-8f, 0.0f, 0.0f), b, b});
    ASSERT_EQ(merged.request.GetPointCount(), 2u);
    EXPECT_EQ(merged.request.GetLastPoint(), b);
    EXPECT_EQ(merged.request.GetPointFlags(1), 0x00) << "the first kept point's own flag";

    // Merging alone would leave one point here. Two are kept, so the path still has a segment, of
    // length zero, and still counts as found.
    SPath still({a, a, a});
    ASSERT_EQ(still.request.GetPointCount(), 2u);
    EXPECT_EQ(still.request.GetPoint(1), a);
    EXPECT_EQ(still.request.GetStatus(), qSDetourRequestStatus::PathFound);
    // A cursor on a path of no length stands nowhere.
    qSDetourPathCursor cursor;
    cursor.Reset(still.request);
    EXPECT_EQ(cursor.m_fSegmentLength, 0.0f);
    EXPECT_EQ(cursor.GetPosition(0.0f), qCVec3(0.0f, 0.0f, 0.0f));
}

// Samples every 2 m along the path: the one that reaches the end is the end again, and no sample
// follows it, however far a folded path keeps its corners from the samples.
TEST(DetourRequest, ResamplingTakesOneSampleAtTheEnd)
{
    // xs holds the expected x of each point. The second path is 2 + 0.1 + 0.1 + 9.9 = 12.1 m long.
    // The sample at 4 m has spent 0.1 m going sideways in z, hence x = 3.9; the one at 12 m has x
    // = 11.9; the next would pass the end, so it becomes the end, and the end point itself
    // follows.
    const struct
    {
        const char* what;
        std::vector<qCVec3> path;
        std::vector<f32> xs;
    } cases[] = {
        {"4 m straight", {{0, 0, 0}, {4, 0, 0}}, {0.0f, 2.0f, 4.0f, 4.0f}},
        {"short corners, then 9.9 m",
         {{0, 0, 0}, {2, 0, 0}, {2, 0, 0.1f}, {2.1f, 0, 0.1f}, {12, 0, 0.1f}},
         {0.0f, 2.0f, 3.9f, 5.9f, 7.9f, 9.9f, 11.9f, 12.0f, 12.0f}},
    };
    for (const auto& c : cases)
    {
        CScriptedRequestMesh mesh;
        mesh.m_vPath = c.path;
        qCDetourRequest request;
        request.Attach(&mesh);
        // true asks for resampling; the other tests pass false and see the corners.
        EXPECT_EQ(request.ComputePath(c.path.front(), c.path.back(), qCDetourRequestProfile(), true),
                  qSDetourRequestStatus::PathFound)
            << c.what;
        ASSERT_EQ(request.GetPointCount(), c.xs.size()) << c.what;
        for (u32 i = 0; i < request.GetPointCount(); ++i)
            EXPECT_NEAR(request.GetPoint(i)[0], c.xs[i], 1e-4f) << c.what << " " << i;
    }
}

TEST(DetourRequest, CursorWalksTheSegmentsAndStopsAtTheEnd)
{
    // An L of two 10 m segments, first along x and then along z, so a position shows which segment
    // it came from.
    SPath path({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}});
    qCDetourRequest& r = path.request;
    EXPECT_FLOAT_EQ(r.GetPathLength(), 20.0f);
    ExpectNear(r.GetSegmentDirection(1), qCVec3(0.0f, 0.0f, 1.0f));
    qSDetourPathCursor cursor;
    EXPECT_FALSE(cursor.HasPath());
    // A cursor that was never reset holds this value as its segment, so it must not be used as an
    // index.
    EXPECT_EQ(cursor.m_uSegment, 0xFFFFFFFFu);
    cursor.Reset(r);
    EXPECT_TRUE(cursor.IsAtStart() && cursor.HasPath());
    struct Step
    {
        f32 distance;
        u32 segment;
        f32 along;
        qCVec3 position;
    };
    // The distances add up, as the cursor is not reset between steps. 4 + 9 = 13 m is 3 m into
    // segment 1; another 100 m overshoots and stops at that segment's 10 m; 5 more change nothing.
    const Step steps[] = {
        {4.0f, 0, 4.0f, {4.0f, 0.0f, 0.0f}},
        {9.0f, 1, 3.0f, {10.0f, 0.0f, 3.0f}},
        {100.0f, 1, 10.0f, {10.0f, 0.0f, 10.0f}},
        {5.0f, 1, 10.0f, {10.0f, 0.0f, 10.0f}},
    };
    for (const Step& s : steps)
    {
        cursor.Advance(s.distance);
        EXPECT_EQ(cursor.m_uSegment, s.segment);
        EXPECT_FLOAT_EQ(cursor.m_fDistanceAlong, s.along);
        ExpectNear(cursor.GetPosition(0.0f), s.position);
    }
    EXPECT_TRUE(cursor.IsAtEnd());
    cursor.Reset(r);
    // 12 m from the start is 10 m of segment 0 and 2 m of segment 1, so a peek crosses corners as
    // Advance does.
    ExpectNear(cursor.PeekPosition(12.0f, 0.0f), qCVec3(10.0f, 0.0f, 2.0f));
    EXPECT_TRUE(cursor.IsAtStart()) << "peeking leaves the cursor";
}

TEST(DetourRequest, RoundedCornersPullInsideAndFadeOut)
{
    SPath path({{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 10.0f}});
    const qCDetourRequest& r = path.request;
    const f32 radius = 1.0f;
    // 0.78539816 is pi / 4, so the pull is about 0.293 for a radius of 1, and the corner (10, 0,
    // 0) is rounded to about (9.707, 0, 0.293).
    const f32 pull = (1.0f - std::cos(0.78539816f)) * radius;
    // At the corner, from either side.
    ExpectNear(r.GetCursorPosition(radius, 10.0f, 10.0f, 0), qCVec3(10.0f - pull, 0.0f, pull));
    // The end of segment 0 and the start of segment 1 must give the same point, or a walker would
    // jump at the corner.
    ExpectNear(r.GetCursorPosition(radius, 10.0f, 0.0f, 1), qCVec3(10.0f - pull, 0.0f, pull));
    // A radius away the rounding has gone; without a radius the polyline itself.
    ExpectNear(r.GetCursorPosition(radius, 10.0f, 9.0f, 0), qCVec3(9.0f, 0.0f, 0.0f));
    ExpectNear(r.GetCursorPosition(0.0f, 10.0f, 10.0f, 0), qCVec3(10.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(qCDetourRequest::CornerOffset(1.0f, 1.0f), 0.0f);
    // Directions turn half way at the corner.
    const f32 h = std::sqrt(0.5f);
    ExpectNear(r.GetCursorDirection(radius, 10.0f, 10.0f, 0), qCVec3(h, 0.0f, h));
    // 5 m before the corner is outside the 1 m radius, so the segment's own direction comes back.
    ExpectNear(r.GetCursorDirection(radius, 10.0f, 5.0f, 0), qCVec3(1.0f, 0.0f, 0.0f));
    ExpectNear(r.GetCursorDirection(0.0f, 10.0f, 10.0f, 0), qCVec3(1.0f, 0.0f, 0.0f));
    // Any cursor on a segment of no length stands nowhere.
    EXPECT_EQ(r.GetCursorPosition(radius, 1e-8f, 0.0f, 0), qCVec3(0.0f, 0.0f, 0.0f));
}

TEST(DetourRequest, AttachDetachAndCopies)
{
    CScriptedRequestMesh mesh;
    {
        // Lives in an inner block so that its destructor runs while the mesh still exists and its
        // list can be checked afterwards.
        qCDetourRequest request;
        request.Attach(&mesh);
        EXPECT_EQ(mesh.GetRequests().GetCount(), 1u);
        request.ComputePath(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(1.0f, 0.0f, 0.0f), qCDetourRequestProfile(), false);
        // Set before the copy is made, to show that the copy carries the mark along with the
        // points and polygons.
        request.SetNavMeshChanged();
        const qCDetourRequest copy(request);
        EXPECT_EQ(copy.GetPointCount(), 2u);
        EXPECT_TRUE(copy.IsNavMeshChanged());
        EXPECT_EQ(copy.GetPolys().GetCount(), 1u);
        EXPECT_EQ(mesh.GetRequests().GetCount(), 1u) << "a copy is not listed";
        request.Detach();
        EXPECT_TRUE(mesh.GetRequests().IsEmpty());
        EXPECT_EQ(request.GetPolys().GetCount(), 1u) << "the corridor stays";
        // Detaching twice is allowed and changes nothing.
        request.Detach();
        // Attached again so that the destructor has an entry to remove; after Detach alone the
        // list would be empty anyway.
        request.Attach(&mesh);
    }
    EXPECT_TRUE(mesh.GetRequests().IsEmpty()) << "a request going away leaves its mesh's list";
}

TEST(DetourRequestProfile, DefaultsCheckedSettersAndStoredForm)
{
    EnsureMetaStarted();
    qCDetourRequestProfile profile;
    EXPECT_EQ(profile.m_v3ExtendMaxStartPoint, qCVec3(1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(profile.PassesFilter(0x20));
    // Flags of 0 match no included bit, so they fail although nothing is excluded yet.
    EXPECT_FALSE(profile.PassesFilter(0));
    EXPECT_EQ(profile.m_oFilter.getAreaCost(63), 1.0f);
    profile.Ui_SetExtendMaxStartPoint(qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(profile.Ui_GetExtendMaxStartPoint(), qCVec3(0.0f, 2.0f, 0.0f));
    // One negative component refuses the whole vector: nothing is clamped and the earlier (0, 2,
    // 0) stays. Zero was accepted above, so the limit is below zero.
    profile.Ui_SetExtendMaxStartPoint(qCVec3(-1.0f, 2.0f, 2.0f));
    profile.Ui_SetExtendMaxEndPoint(qCVec3(2.0f, -0.5f, 2.0f));
    EXPECT_EQ(profile.Ui_GetExtendMaxStartPoint(), qCVec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(profile.Ui_GetExtendMaxEndPoint(), qCVec3(1.0f, 1.0f, 1.0f));
    profile.m_oFilter.setExcludeFlags(0x04);
    // 0x05 has bit 0, which is included, and bit 2, which is excluded; exclusion wins.
    EXPECT_FALSE(profile.PassesFilter(0x05));

    const auto* meta = static_cast<const qCMetaClass*>(qCDetourRequestProfile::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    EXPECT_NE(meta->FindMemberById(0x0E41DA8Au, false), nullptr);
    EXPECT_NE(meta->FindMemberById(0x0E41DA8Bu, false), nullptr);

    ExpectByteIdenticalRoundTrips<qCDetourRequestProfile>([](qCDetourRequestProfile& p) {
        p.SetStartHalfExtents(qCVec3(0.5f, 3.0f, 0.25f));
        p.SetEndHalfExtents(qCVec3(2.0f, 1.5f, 2.0f));
        p.m_oFilter.setIncludeFlags(0x0033);
        p.m_oFilter.setExcludeFlags(0x0004);
        // Gives each area its own cost in steps of 0.125, which floats hold exactly: area 3 gets
        // 1.375.
        for (i32 i = 0; i < qSDetourQueryFilter::kMaxAreas; ++i)
            p.SetAreaCost(i, 1.0f + f32(i) * 0.125f);
    });
}

TEST(DetourRequestProfile, StoredFlagsKeepTheirLowSixteenBits)
{
    EnsureMetaStarted();
    // Boxes, then include 0x12345 and exclude 0x10002, then the costs.
    std::string bytes;
    // Appends raw memory, so the words take the host's byte order; the search pattern below
    // expects the low byte first.
    const auto put = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    qCDetourRequestProfile source;
    const std::string saved = SaveAsBinary(source);
    qCDetourRequestProfile read;
    ASSERT_TRUE(LoadFromBinary(read, saved));
    // Patch the two flag words of the saved form (six floats after the start of the fields).
    const u32 include = 0x12345u, exclude = 0x10002u;
    const f32 one = 1.0f;
    for (u32 i = 0; i < 6; ++i)
        put(&one, 4);
    put(&include, 4);
    put(&exclude, 4);
    // Finds the default fields: six floats of 1, include 0xFFFF, exclude 0. The explicit length of
    // 8 is needed because the literal contains zero bytes, which would otherwise end the string
    // early.
    const size_t at = saved.find(bytes.substr(0, 24) + std::string("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8));
    ASSERT_NE(at, std::string::npos);
    std::string patched = saved;
    // Pattern and replacement are both 32 bytes, so the costs behind them keep their place.
    patched.replace(at, bytes.size(), bytes);
    ASSERT_TRUE(LoadFromBinary(read, patched));
    // The extra high bits do not fail the load; they are cut off: 0x12345 becomes 0x2345 and
    // 0x10002 becomes 0x0002.
    EXPECT_EQ(read.m_oFilter.getIncludeFlags(), 0x2345);
    EXPECT_EQ(read.m_oFilter.getExcludeFlags(), 0x0002);
}

TEST(PathFindingWorld, TheInterfaceIsReflectedAndAbstract)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(qIPathFindingWorld::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(meta->GetTypeId(), 0x015FA333u);
    EXPECT_TRUE(meta->GetName() == "qIPathFindingWorld"_qs);
    EXPECT_TRUE(meta->IsAbstract());
    // An abstract class can be looked up like any other, but creating an instance gives null,
    // which a caller going through reflection has to expect.
    EXPECT_EQ(meta->CreateInstance(), nullptr);
}
} // namespace DetourRequestTest

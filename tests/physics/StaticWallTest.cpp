/*
 * Builds static walls from lines of points inside a small physics scene and checks what comes out
 * of them. Each wall gets its points and filter before the scene is entered, because entering is
 * what makes the posts and boxes. The tests then look at the wall's object list, at the physics
 * world and at rays cast through it. Debug drawing is checked on a wall outside a scene, and a
 * round trip covers the stored values.
 */
#include "physics/StaticWall.h"

#include "PhysicGameObjectsTestSupport.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "kernel/system/LogTestSupport.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

namespace
{
TEST(StaticWallTest, PostsAndUprightBoxesAlongTheLine)
{
    struct SCase
    {
        std::vector<qCVec3> m_vPoints;
        u32 m_uObjects;
    };
    // Each point gives one post and each pair of neighbours one box, so n points make 2n - 1
    // objects: one point gives 1, three points give 3 + 2 = 5, and an empty line gives 0.
    for (const SCase& c : {SCase{{}, 0}, SCase{{qCVec3(0, 0, 0)}, 1},
                           SCase{{qCVec3(0, 0, 0), qCVec3(4, 0, 0), qCVec3(4, 0, 4)}, 5}})
    {
        SCOPED_TRACE(c.m_vPoints.size());
        CPhysicsScene scene;
        auto* wall = scene.Add<qCStaticWallGo>("Wall");
        wall->m_oLine.m_v3Points.Clear();
        for (const qCVec3& p : c.m_vPoints)
            wall->m_oLine.m_v3Points.Append(p);
        // The filter has to be set before the scene is entered. With the default one the rays
        // below would hit nothing, as the vertical segment test shows.
        wall->m_oFilter = kPhysicFilterAll;
        scene.Enter();
        ASSERT_EQ(wall->GetWallObjects().GetCount(), c.m_uObjects);
        if (c.m_uObjects == 5)
        {
            // The three posts are made first, then the two boxes; the vector pairs each post with
            // the box after it.
            const auto& walls = wall->GetWallObjects();
            const auto& made = scene.World().GetObjects();
            ASSERT_EQ(made.GetCount(), 5u);
            // Entry i is the place in the wall's list of the i-th object made. The posts sit at 0,
            // 2 and 4, and the first box, made fourth, sits at 1 between its two posts.
            const u32 order[] = {0, 2, 4, 1, 3};
            for (u32 i = 0; i < 5; ++i)
                EXPECT_EQ(made[i], static_cast<qIPhysicObject*>(walls[order[i]])) << i;
            for (u32 i = 0; i < 5; ++i)
                EXPECT_EQ(walls[i]->GetKind(), i % 2 ? qSPhysicObjectKind::StaticBox : qSPhysicObjectKind::StaticCylinder);
            // Along x, then along z: rays across each segment meet the wall's near face.
            qCVec3 point;
            // The ray crosses the middle of the first segment from the negative z side. It stops
            // at z = -0.5, half the thickness in front of the line.
            ASSERT_TRUE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(2, 0, -3), qCVec3(2, 0, 3), &point,
                                                     nullptr, nullptr));
            EXPECT_NEAR(point.m_fZ, -0.5f, 1e-3f);
            // The second segment lies at x = 4. Coming from x = 8, the ray meets the face half a
            // thickness outside it, at 4.5.
            ASSERT_TRUE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(8, 1, 2), qCVec3(0, 1, 2), &point,
                                                     nullptr, nullptr));
            EXPECT_NEAR(point.m_fX, 4.5f, 1e-3f);
            // The height is shared above and below the line. A height of 3 reaches y = 1.5, so the
            // ray at y = 1 above hits and this one at y = 3 misses.
            EXPECT_FALSE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(2, 3, -3), qCVec3(2, 3, 3), nullptr,
                                                      nullptr, nullptr))
                << "half the height above the line";
        }
        scene.Leave();
        // Leaving the scene must take the objects out of the world, not just out of use.
        EXPECT_EQ(scene.World().GetObjectCount(), 0u);
    }
}

TEST(StaticWallTest, ALineWithoutPointsBuildsAndReportsNothing)
{
    CPhysicsScene scene;
    auto* wall = scene.Add<qCStaticWallGo>("Bare");
    wall->m_oLine.m_v3Points.Clear();
    CLogCapture log;
    scene.Enter();
    // Entering has already built once, so this also covers a repeated build with an empty line.
    wall->RebuildWallObjects();
    EXPECT_TRUE(wall->GetWallObjects().IsEmpty());
    // Searching for the wall's own name keeps unrelated log lines from failing the test.
    EXPECT_EQ(log.Text().find("Bare"), std::string::npos) << log.Text();
    scene.Leave();
}

// Records polylines besides the shapes.
class CPolylineRecorder : public CImRecorder
{
public:
    void DrawPolyline(const qSImPointView& points, bool closed, const qSImDrawParams& params) override
    {
        // The points are copied, so the record does not depend on the caller's memory after the
        // call.
        m_vLines.push_back({std::vector<qCVec3>(points.m_pPoints, points.m_pPoints + points.m_uCount), params});
        m_bClosed = closed;
    }
    bool m_bClosed = false;
};

// The line always draws as a green polyline; its posts and boxes wait for the physics flag.
TEST(StaticWallTest, TheLineDrawsAlwaysAndTheShapesWithThePhysicsFlag)
{
    qCDebugDrawFlagsMgr flags;
    // This wall is never put into a scene, so the drawing must work from the wall's own line and
    // sizes.
    qCStaticWallGo wall;
    wall.m_oLine.m_v3Points.Clear();
    wall.m_oLine.m_v3Points.Append(qCVec3(0, 0, 0));
    wall.m_oLine.m_v3Points.Append(qCVec3(4, 0, 0));
    for (bool physic : {false, true})
    {
        CDebugDrawFlagScope flag(qIPhysicSceneContext::kTypeId, physic);
        // A new recorder for each pass keeps the shapes of one flag setting out of the counts of
        // the other.
        CPolylineRecorder recorder;
        wall.DebugDraw(&recorder, qSGoDebugDrawParams());
        bool green = false;
        for (const CImRecorder::SLines& lines : recorder.m_vLines)
            green = green || (lines.m_oParams.m_oColor == qCColor(0.0f, 1.0f, 0.0f, 1.0f) && lines.m_vPoints.size() == 2 &&
                              lines.m_vPoints[1] == qCVec3(4, 0, 0));
        EXPECT_TRUE(green) << physic;
        EXPECT_EQ(recorder.m_vBoxes.size(), physic ? 2u : 0u) << "one segment's box, wire then filled";
    }
}

TEST(StaticWallTest, AVerticalSegmentAndTheDefaultFilter)
{
    CPhysicsScene scene;
    auto* wall = scene.Add<qCStaticWallGo>("Wall");
    wall->m_oLine.m_v3Points.Clear();
    wall->m_oLine.m_v3Points.Append(qCVec3(0, 0, 0));
    wall->m_oLine.m_v3Points.Append(qCVec3(0, 2, 0));
    scene.Enter();
    ASSERT_EQ(wall->GetWallObjects().GetCount(), 3u);
    // With the order post, box, post, index 1 is the box, which makes the cast valid.
    auto* box = static_cast<qIStaticBox*>(wall->GetWallObjects()[1]);
    EXPECT_NEAR(box->GetHalfExtents().m_fY, (2.0f + 3.0f) * 0.5f, 0.05f) << "the rise plus the height";
    EXPECT_NEAR(box->GetHalfExtents().m_fZ, 0.0f, 0.05f) << "no length";
    qCMatrix4 m;
    box->GetTransform(m);
    // A vertical segment has no horizontal direction to turn the box by, so the expected heading
    // is a fixed one.
    EXPECT_NEAR(m.GetRow(2).m_fX, 1.0f, 1e-5f) << "turned a quarter towards +x";
    EXPECT_FALSE(scene.World().RayCastClosest(kPhysicFilterAll, qCVec3(-3, 0, 0), qCVec3(3, 0, 0), nullptr, nullptr,
                                              nullptr))
        << "group and mask 0 collide with nothing";
}

TEST(StaticWallTest, FilesRoundTrip)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCStaticWallGo>([](qCStaticWallGo& wall) {
        wall.m_oLine.m_v3Points.Append(qCVec3(3, 1, 2));
        wall.m_fHeight = 2.5f;
        wall.m_fThickness = 0.25f;
        // Bit 60 would be lost if the value were stored in 32 bits.
        wall.m_oFilter = qCPhysicFilter(-1, u64(1) << 60, 7);
    });
}
} // namespace

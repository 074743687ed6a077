/*
 * Checks the shape and steering test objects through what they draw and what they compute. A test
 * sets an object's fields, calls DebugDraw with a new recorder, and then reads the recorded calls
 * by slot name or by their place in the list. A recorder keeps adding to its list, so each drawing
 * gets its own. The steering object also needs game time, so its test puts it in a logic scene,
 * enters the scene and steps frames. Several tests end by storing the object and reading it back,
 * to show that the bytes stay the same.
 */
#include "samples/ShapeTestObjects.h"

#include "effects/StoredVersionsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRecorderTestSupport.h"
#include "game_objects/TimedLogicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Puts arrows and outlined spheres into the same list as the base recorder's calls, so that
// finding and counting cover them too. An arrow keeps its start and end as points 0 and 1 and its
// head size as value 0. An outlined sphere keeps its centre as point 0 and its radius as value 0.
class CArrowRecorder : public CImCallRecorder
{
public:
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 head, const qSImDrawParams& p) override
    {
        m_vCalls.push_back({"Arrow", p, {from, to}, {head}, false, qCMatrix4()});
    }
    void DrawSphereCircles(const qCVec3& centre, f32 r, const qSImDrawParams& p) override
    {
        m_vCalls.push_back({"SphereOutline", p, {centre}, {r}, false, qCMatrix4()});
    }
    // Gives the nth call of a slot, counted from 0, or null when there are too few. The count
    // drops only on a matching slot, because the name is compared first. For Find("Arrow", 1) over
    // an outline and two arrows, the outline leaves nth at 1, the first arrow lowers it to 0 and
    // the second is returned. The pointer leads into the list, so drawing again into the same
    // recorder can make it stale.
    const SCall* Find(const char* slot, u32 nth = 0) const
    {
        for (const SCall& c : m_vCalls)
        {
            if (c.m_sSlot == slot && nth-- == 0)
                return &c;
        }
        return nullptr;
    }
};

void ExpectNear(const qCVec3& a, const qCVec3& b, f32 tolerance = 1e-5f)
{
    EXPECT_NEAR(a.m_fX, b.m_fX, tolerance);
    EXPECT_NEAR(a.m_fY, b.m_fY, tolerance);
    EXPECT_NEAR(a.m_fZ, b.m_fZ, tolerance);
}
} // namespace

TEST(LineTestObject, TenPointsOnTheUnitCircleRoundTrip)
{
    EnsureMetaStarted();
    qCLine3dTestGo go;
    ASSERT_EQ(go.m_oWorldLine.m_v3Points.GetCount(), 10u);
    // Ten points stand 36 degrees apart, so point 5 is half a turn from point 0 and lies at the
    // opposite end of the z axis.
    ExpectNear(go.m_oWorldLine.m_v3Points[0], qCVec3(0.0f, 0.0f, 1.0f));
    ExpectNear(go.m_oWorldLine.m_v3Points[5], qCVec3(0.0f, 0.0f, -1.0f));
    EXPECT_FALSE(go.m_oWorldLine.m_bClosed);
    ExpectByteIdenticalRoundTrips<qCLine3dTestGo>([](qCLine3dTestGo&) {});
}

TEST(SphericalTestObject, SurfacePointArrowsAndDegenerateRadius)
{
    EnsureMetaStarted();
    qCSphericalTestGo go;
    go.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    CArrowRecorder drawn;
    go.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_NE(drawn.Find("SphereOutline"), nullptr);
    // Finding the second arrow proves that the first exists as well, so both pointers below can be
    // followed.
    ASSERT_NE(drawn.Find("Arrow", 1), nullptr);
    const auto* inward = drawn.Find("Arrow", 0);
    const auto* tangent = drawn.Find("Arrow", 1);
    // At longitude and latitude 0 the surface point is one unit along +z from the centre (1, 2,
    // 3), which gives (1, 2, 4). The first arrow leads from there back toward the centre.
    ExpectNear(inward->m_vPoints[0], qCVec3(1.0f, 2.0f, 4.0f));
    ExpectNear(inward->m_vPoints[1] - inward->m_vPoints[0], qCVec3(0.0f, 0.0f, -1.0f));
    ExpectNear(tangent->m_vPoints[1] - tangent->m_vPoints[0], qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(inward->m_oParams.m_oColor.m_fB, 1.0f);
    EXPECT_EQ(tangent->m_oParams.m_oColor.m_fG, 1.0f);
    EXPECT_EQ(inward->m_oParams.m_fSize, 2.0f);
    // Every shape keeps the view's draw parameters.
    qSGoDebugDrawParams view;
    view.m_oDrawParams.m_bDepthTest = false;
    CArrowRecorder viewed;
    go.DebugDraw(&viewed, view);
    EXPECT_FALSE(viewed.Find("SphereOutline")->m_oParams.m_bDepthTest);
    EXPECT_FALSE(viewed.Find("Arrow", 0)->m_oParams.m_bDepthTest);
    EXPECT_FALSE(viewed.Find("Arrow", 1)->m_oParams.m_bDepthTest);

    // Straight up: the tangent runs along (-sin lon, 0, -cos lon).
    go.m_oVal.m_fLongitude = 0.5f;
    // The tangent follows growing latitude: (-sin lon sin lat, cos lat, -cos lon sin lat). At
    // latitude 0 that was (0, 1, 0); here, at a quarter turn up and longitude 0.5, it is about
    // (-0.479, 0, -0.878).
    go.m_oVal.m_fLatitude = 1.5707964f;
    CArrowRecorder top;
    go.DebugDraw(&top, qSGoDebugDrawParams());
    ExpectNear(top.Find("Arrow", 1)->m_vPoints[1] - top.Find("Arrow", 1)->m_vPoints[0],
               qCVec3(-std::sin(0.5f), 0.0f, -std::cos(0.5f)));

    // With no radius the outline is left out, but both arrows are still drawn and start at the
    // object's own position.
    go.m_oVal.m_fRadius = 0.0f;
    CArrowRecorder flat;
    go.DebugDraw(&flat, qSGoDebugDrawParams());
    EXPECT_EQ(flat.Find("SphereOutline"), nullptr);
    ASSERT_EQ(flat.Count("Arrow"), 2u);
    ExpectNear(flat.Find("Arrow", 0)->m_vPoints[0], go.GetPosition());
    ExpectByteIdenticalRoundTrips<qCSphericalTestGo>([](qCSphericalTestGo& g) { g.m_oVal.m_fRadius = 3.0f; });
}

TEST(FrustumTestObject, DefaultPlanesPointAndBoxTests)
{
    EnsureMetaStarted();
    qCFrustumTestGo go;
    qSQuadFrustum f;
    ASSERT_TRUE(go.BuildFrustum(f));
    // Plane 0 holds the quad's edge at x = -1 and an eye at (1, 1, 1). From edge to eye is (2, 1)
    // in x and z, and the perpendicular (-1, 2) divided by the root of 5 gives this normal. The
    // normals point out of the frustum.
    ExpectNear(f.m_av3Normals[0], qCVec3(-0.4472136f, 0.0f, 0.8944272f));
    EXPECT_FALSE(f.IsOutside(go.m_v3InsideTestedPoint));
    EXPECT_FALSE(f.ContainsBox(go.m_b3InsideTestedBox));

    CImCallRecorder drawn;
    go.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.Count("Polyline"), 1u);
    EXPECT_EQ(drawn.m_vCalls[0].m_vPoints.size(), 21u);
    ASSERT_EQ(drawn.Count("Sphere"), 2u);
    // The calls come in a fixed order: the outline is 0, the spheres are 1 and 2, and the box is
    // 3. The sphere at 2 shows the tested point.
    EXPECT_EQ(drawn.m_vCalls[2].m_oParams.m_oColor.m_fR, 1.0f) << "the point is inside: red";
    ASSERT_EQ(drawn.Count("Box"), 1u);
    EXPECT_EQ(drawn.m_vCalls[3].m_oParams.m_oColor.m_fR, 1.0f) << "the box reaches the eye's side";

    // A point beyond a side plane is outside (green); a small box well inside is green.
    go.m_v3InsideTestedPoint = qCVec3(-5.0f, 0.0f, -0.5f);
    go.m_b3InsideTestedBox = qCBox3(-0.2f, -0.2f, -0.6f, 0.2f, 0.2f, -0.4f);
    CImCallRecorder moved;
    go.DebugDraw(&moved, qSGoDebugDrawParams());
    EXPECT_EQ(moved.m_vCalls[2].m_oParams.m_oColor.m_fG, 1.0f);
    EXPECT_EQ(moved.m_vCalls[3].m_oParams.m_oColor.m_fG, 1.0f);

    // The outline and both spheres take the view's draw parameters, the box the defaults.
    qSGoDebugDrawParams view;
    view.m_oDrawParams.m_bDepthTest = false;
    view.m_oDrawParams.m_oColor = qCColor(0.25f, 0.5f, 0.75f, 1.0f);
    CImCallRecorder viewed;
    go.DebugDraw(&viewed, view);
    ASSERT_EQ(viewed.m_vCalls.size(), 4u);
    EXPECT_EQ(viewed.m_vCalls[0].m_oParams.m_oColor.m_fB, 0.75f);
    EXPECT_EQ(viewed.m_vCalls[1].m_oParams.m_oColor.m_fB, 0.75f);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FALSE(viewed.m_vCalls[i].m_oParams.m_bDepthTest) << viewed.m_vCalls[i].m_sSlot;
    EXPECT_TRUE(viewed.m_vCalls[3].m_oParams.m_bDepthTest);

    // A point on a plane counts as inside.
    EXPECT_FALSE(f.IsOutside(qCVec3(0.0f, 0.0f, 0.0f)));

    // Eye on the quad's plane, or no quad: nothing drawn.
    go.m_v3EyePos = qCVec3(3.0f, 3.0f, 0.0f);
    CImCallRecorder none;
    go.DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty());
    // The eye goes back off the quad's plane first, so that the empty quad alone makes the build
    // fail.
    go.m_v3EyePos = qCVec3(1.0f, 1.0f, 1.0f);
    go.m_v2QuadSize = qCVec2(0.0f, 0.0f);
    EXPECT_FALSE(go.BuildFrustum(f));
    ExpectByteIdenticalRoundTrips<qCFrustumTestGo>([](qCFrustumTestGo& g) { g.m_v3EyePos = qCVec3(4.0f, 5.0f, 6.0f); });
}

TEST(FrustumTestObject, TheEyesSideIsOutsideWhicheverWayTheQuadFacesOrWinds)
{
    EnsureMetaStarted();
    const struct
    {
        qCVec3 eye;
        qCVec2 size;
        qCVec3 inside;
        qCVec3 normal0;
        f32 w4;
        qCVec3 normal4;
    } cases[] = {
        // The eye behind the quad: the quad's plane and the side planes turn round.
        {{1.0f, 1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, -1.0f, 1.0f}, {-0.4472136f, 0.0f, -0.8944272f}, 0.0f, {0.0f, 0.0f, -1.0f}},
        // One negative half size: the corners wind the other way; the -x edge's plane is x = 1.
        {{1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}},
        // Both negative and the eye behind.
        {{1.0f, 1.0f, -1.0f}, {-1.0f, -1.0f}, {-1.0f, -1.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, -1.0f}},
    };
    for (const auto& c : cases)
    {
        qCFrustumTestGo go;
        go.m_v3EyePos = c.eye;
        go.m_v2QuadSize = c.size;
        qSQuadFrustum f;
        ASSERT_TRUE(go.BuildFrustum(f));
        ExpectNear(f.m_av3Normals[0], c.normal0);
        ExpectNear(f.m_av3Normals[4], c.normal4);
        EXPECT_FLOAT_EQ(f.m_afW[4], c.w4);
        // Each inside point is the eye mirrored through the quad's centre, so the line between
        // them passes through the quad.
        EXPECT_FALSE(f.IsOutside(c.inside)) << "the point through the quad seen from the eye";
        // In the first case this point is (1.2, 1.2, -1.2). Against the quad's normal (0, 0, -1)
        // it gives 1.2, more than the plane's 0, so it is outside.
        EXPECT_TRUE(f.IsOutside(c.eye + (c.eye - c.inside) * 0.1f)) << "behind the eye";
    }
}

TEST(GeometryIntersectionsTestObject, ColoursBoundingShapesAndOldData)
{
    EnsureMetaStarted();
    qCGeomtryIntersectTestGo go;
    EXPECT_FALSE(go.Overlaps());
    CArrowRecorder apart;
    go.DebugDraw(&apart, qSGoDebugDrawParams());
    ASSERT_NE(apart.Find("Cone"), nullptr);
    // The cone is drawn in blue and the sphere in green, at half strength while they are apart and
    // at full strength once they overlap.
    EXPECT_EQ(apart.Find("Cone")->m_oParams.m_oColor.m_fB, 0.5f);
    EXPECT_EQ(apart.Find("Sphere")->m_oParams.m_oColor.m_fG, 0.5f);

    go.m_oSphere2 = qCSphere(qCVec3(1.0f, 0.0f, 0.5f), 0.2f);
    go.m_bDisplayBoundingSphere1 = true;
    go.m_bDisplayBoundingAABox1 = true;
    EXPECT_TRUE(go.Overlaps());
    CArrowRecorder hit;
    go.DebugDraw(&hit, qSGoDebugDrawParams());
    EXPECT_EQ(hit.Find("Cone")->m_oParams.m_oColor.m_fB, 1.0f);
    EXPECT_EQ(hit.Find("Sphere")->m_oParams.m_oColor.m_fG, 1.0f);
    // Half angle pi/4: the bounding sphere's radius is the length, centred on the base.
    const auto* bound = hit.Find("SphereOutline");
    ASSERT_NE(bound, nullptr);
    EXPECT_NEAR(bound->m_vValues[0], 1.0f, 1e-6f);
    ExpectNear(bound->m_vPoints[0], qCVec3(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(hit.Count("Box"), 1u);
    // The cone and the sphere take the view's draw parameters; the bounding shapes the defaults.
    qSGoDebugDrawParams view;
    view.m_oDrawParams.m_bDepthTest = false;
    CArrowRecorder viewed;
    go.DebugDraw(&viewed, view);
    EXPECT_FALSE(viewed.Find("Cone")->m_oParams.m_bDepthTest);
    EXPECT_FALSE(viewed.Find("Sphere")->m_oParams.m_bDepthTest);
    EXPECT_TRUE(viewed.Find("SphereOutline")->m_oParams.m_bDepthTest);
    EXPECT_EQ(viewed.Find("Cone")->m_oParams.m_oColor.m_fB, 1.0f);

    // Minor 0 stored no bounding-box flag.
    qCGeomtryIntersectTestGo older;
    // The box flag is set in the source, so false here shows that it was not read. The sphere flag
    // arriving as true shows that the other fields still line up without it.
    ASSERT_TRUE(ReadBackAtVersion(go, older, 0, 0));
    EXPECT_FALSE(older.m_bDisplayBoundingAABox1);
    EXPECT_TRUE(older.m_bDisplayBoundingSphere1);
    ExpectByteIdenticalRoundTrips<qCGeomtryIntersectTestGo>([](qCGeomtryIntersectTestGo& g) {
        g.m_bDisplayBoundingAABox1 = true;
    });
}

TEST(SteeringTestObject, FollowsTheHeadingTheShortWayAtBoundedSpeed)
{
    CLogicScene s;
    auto* go = s.Add<qCSteeringTestGo>("Steer");
    // Before any start both rays point along +z.
    CImCallRecorder idle;
    go->DebugDraw(&idle, qSGoDebugDrawParams());
    ExpectNear(idle.m_vCalls[0].m_vPoints[1], qCVec3(0.0f, 0.0f, 1.0f));
    ExpectNear(idle.m_vCalls[1].m_vPoints[1], qCVec3(0.0f, 0.0f, 1.0f));

    // Just below pi to just above -pi: the seam is crossed, not the long way round.
    const f32 a = 3.0f;
    // A turn by angle a about y is the quaternion (0, sin(a/2), 0, cos(a/2)). Entering the scene
    // then takes the heading 3 as the current angle at once, without turning toward it.
    go->SetRotation(qCQuaternion(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)));
    s.Enter();
    EXPECT_NEAR(go->m_oSteering.m_fCurrent, 3.0f, 1e-5f);
    // Half of -3 is -1.5. From 3 to -3 it is only 2 pi - 6, about 0.283 radians, over the seam,
    // against 6 radians the other way, so the speed has to be positive.
    go->SetRotation(qCQuaternion(0.0f, std::sin(-1.5f), 0.0f, std::cos(-1.5f)));
    s.Frame(0.05f);
    EXPECT_NEAR(go->m_oSteering.m_fTarget, -3.0f, 1e-5f);
    EXPECT_GT(go->m_oSteering.m_fSpeed, 0.0f) << "turns toward growing angles, over the seam";
    for (u32 i = 0; i < 80; ++i)
    {
        s.Frame(0.05f);
        // On the short way the angle grows from 3 to pi, wraps to -pi and goes on to -3, so its
        // size stays at 3 or more. The long way would pass through 0 and fail at once.
        ASSERT_GE(std::fabs(go->m_oSteering.m_fCurrent), 3.0f - 1e-5f) << "never the long way round";
    }
    EXPECT_NEAR(go->m_oSteering.m_fCurrent, -3.0f, 1e-3f);

    // A half turn takes at least a second at pi radians per second.
    go->SetRotation(qCQuaternion(0.0f, std::sin(0.0f), 0.0f, 1.0f));
    // Half a second at pi radians per second covers at most 1.571 of the 3 radians, so at least
    // 1.429 must be left.
    s.Frame(0.5f);
    EXPECT_GE(std::fabs(go->m_oSteering.m_fCurrent - 0.0f), 1.0f);
    ExpectByteIdenticalRoundTrips<qCSteeringTestGo>([](qCSteeringTestGo& g) {
        g.m_oSteeringAngleSettings.m_fMaxSpeed = 1.0f;
    });
}

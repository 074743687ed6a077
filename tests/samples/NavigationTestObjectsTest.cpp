/*
 * Runs navigation samples in small logic scenes and checks what they query, choose, move and draw.
 * Objects are added and given their values first, then Enter starts the game and Frame advances
 * it; found nodes, avoidance choices and simulated positions are read after a frame, because the
 * objects' steps produce them. Drawing goes to a recorder that keeps each call's slot, points and
 * parameters. Other tests read objects back at older stored versions or work without a scene, such
 * as the one that names a direction on screen.
 */
#include "samples/GpnTestGo.h"
#include "samples/MovementSampleGo.h"
#include "samples/RvoCrossingSampleGo.h"
#include "samples/RvoTestObjects.h"

#include "effects/StoredVersionsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRecorderTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Random.h"
#include "game_objects/TimedLogicTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Units.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
u32 CountSlot(const CImCallRecorder& r, const char* slot)
{
    return r.Count(slot);
}

// Length in the ground plane, with the height left out: (3, 9, 4) gives 5.
f32 Flat(const qCVec3& v)
{
    return std::sqrt(v.m_fX * v.m_fX + v.m_fZ * v.m_fZ);
}

// The tests call this before Enter, so the agent already has its start and target when the game
// begins.
qCRVOTestAgentGo* AddRvoAgent(CLogicScene& s, const char* name, const qCVec3& from, const qCVec3& to)
{
    auto* agent = s.Add<qCRVOTestAgentGo>(name);
    agent->SetPosition(from);
    agent->m_v3Target = to;
    return agent;
}
} // namespace

TEST(GpnTestObject, ScattersNodesAndQueriesAroundInAConeAndAlongALine)
{
    CLogicScene s;
    auto* go = s.Add<qCGpnTestGo>("Finder");
    go->m_uGpnCount = 40;
    // The same seed is set again after Enter, so the test can repeat the draws that placed the
    // first node.
    qSRand(7);
    s.Enter();
    ASSERT_EQ(go->GetNodes().GetCount(), 40u);
    // The generator's draws place the first node.
    qSRand(7);
    // The order of the draws matters: first the angle, in thousandths of a full turn, then the
    // distance, up to 9.99. Angle 0 points along +z, so a draw of 250 puts the node on +x.
    const f32 a = f32(qRand() % 1000) * 0.001f * 6.2831855f;
    const f32 d = f32(qRand() % 1000) * 0.001f * 10.0f;
    const qCVec3 first = go->GetNodes()[0]->m_v3Position;
    EXPECT_NEAR(first.m_fX, std::sin(a) * d, 1e-5f);
    EXPECT_NEAR(first.m_fZ, std::cos(a) * d, 1e-5f);

    // Runs one frame, so that the object performs its current query, then counts the matching
    // nodes by testing each one directly. The query through the tree must find the same number.
    // The count is returned so a caller can also demand that it is not zero.
    const auto expectFound = [&](auto inside) {
        s.Frame(0.1f);
        u32 expected = 0;
        for (const qCGpn* node : go->GetNodes())
            expected += inside(*node) ? 1u : 0u;
        EXPECT_EQ(go->GetFound().GetCount(), expected) << "test " << go->m_iGpnTestId;
        return expected;
    };
    // Around: the ring [1, 5] widened by each node's radius.
    EXPECT_GT(expectFound([](const qCGpn& n) {
                  // The object stands at the origin and the nodes have a radius of 0.5. A node at
                  // 5.3 still counts, as its near edge is at 4.8; one at 0.4 does not, as its far
                  // edge is at 0.9.
                  const f32 r = Flat(n.m_v3Position);
                  return r + 0.5f >= 1.0f && r - 0.5f <= 5.0f;
              }),
              0u);
    // In a cone of 90 degrees along +z, from 1 to 5.
    go->m_iGpnTestId = qCGpnTestGo::kInCone;
    // The direct test takes half the opening: 0.7853982 is 45 degrees to each side.
    expectFound([](const qCGpn& n) { return n.IsInCone(qCVec3(), qCVec3(0, 0, 1), 1.0f, 5.0f, 0.7853982f, false); });
    // Along +z for 10, 5 wide.
    go->m_iGpnTestId = qCGpnTestGo::kInLine;
    expectFound([](const qCGpn& n) { return n.IsInLine(qCVec3(), qCVec3(0, 0, 10), 5.0f, false); });
    CImCallRecorder lines;
    go->DebugDraw(&lines, qSGoDebugDrawParams());
    EXPECT_EQ(CountSlot(lines, "Line"), 4u);
    // Types 3 and 4 query nothing and draw nothing.
    go->m_iGpnTestId = qCGpnTestGo::kGetClosest;
    // The frame is needed to replace the result of the line query, which would otherwise still be
    // there.
    s.Frame(0.1f);
    EXPECT_TRUE(go->GetFound().IsEmpty());
    CImCallRecorder none;
    go->DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty());
    EXPECT_STREQ(qCGpnTestGo::GetTestNameOrNone(-1), "(None)");
    EXPECT_STREQ(qCGpnTestGo::GetTestName(4), "GpnGetClosest");

    s.m_oScene.StopGame();
    // Stopping the game takes the scattered nodes away again, so a later start does not add to
    // them.
    EXPECT_TRUE(go->GetNodes().IsEmpty());
    ExpectByteIdenticalRoundTrips<qCGpnTestGo>([](qCGpnTestGo& g) { g.m_fLineLength = 3.0f; });
}

// The cone's opening is an angle to the tools; the other distances carry no unit.
TEST(GpnTestObject, ConeAngleIsStoredInRadians)
{
    EnsureMetaStarted();
    const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName("qCGpnTestGo"));
    ASSERT_NE(meta, nullptr);
    // The attribute is found by its id. The cast gives null if it is not a field, and just a field
    // has a unit to ask for.
    const auto* angle = dynamic_cast<const qIMetaField*>(meta->FindAttributeById<qIMetaAttribute>(0x7E511108u, false));
    ASSERT_NE(angle, nullptr);
    EXPECT_EQ(angle->GetUnitConvert().GetStorageUnit(), &qUnits::Radians);
    qCGpnTestGo go;
    // The default opening is a right angle.
    EXPECT_FLOAT_EQ(go.m_fConeAngle, 1.5707964f);
}

// The cone test's sector lies flat along the object's heading, also when the object is pitched:
// a 60-degree pitch about x keeps the heading +z, so the 90-degree sector spans -45 to +45 degrees.
TEST(GpnTestObject, ConeSectorFollowsTheHeadingOfAPitchedObject)
{
    qCGpnTestGo go;
    go.m_iGpnTestId = qCGpnTestGo::kInCone;
    // With no inner radius the sector runs from the object's own position out to 5.
    go.m_fAroundRadiusMin = 0.0f;
    go.SetPosition(qCVec3(2.0f, 1.0f, -3.0f));
    // Half of 60 degrees is 30, with sine 0.5 and cosine 0.8660254, which gives the x and w of the
    // quaternion.
    go.SetRotation(qCQuaternion(0.5f, 0.0f, 0.0f, 0.8660254f));
    CImCallRecorder drawn;
    go.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.Count("Line"), 18u);
    const qCVec3 p(2.0f, 1.0f, -3.0f);
    // The second point of the first line is one end of the arc and the first point of the last
    // line is the other, so these two span the opening.
    const qCVec3 first = drawn.m_vCalls.front().m_vPoints[1];
    const qCVec3 last = drawn.m_vCalls.back().m_vPoints[0];
    // 5 times the sine of 45 degrees is 3.5355339. The pitched forward axis has a flat length of
    // just 0.5, so a heading that was not brought back to length 1 would give a shorter sector.
    EXPECT_NEAR(first.m_fX - p.m_fX, -3.5355339f, 1e-4f);
    EXPECT_NEAR(first.m_fZ - p.m_fZ, 3.5355339f, 1e-4f);
    EXPECT_NEAR(last.m_fX - p.m_fX, 3.5355339f, 1e-4f);
    EXPECT_NEAR(last.m_fZ - p.m_fZ, 3.5355339f, 1e-4f);
    // The height is that of the object; a sector tilted with the pitch would leave it.
    EXPECT_FLOAT_EQ(first.m_fY, 1.0f);
}

TEST(GpnTestObject, NodeRadiusWidensTheAroundTestUnlessIgnored)
{
    qCBasicQuadTree2 tree;
    SetUpTestQuadTree(tree);
    qCGpn node;
    // The centre at 5.3 lies outside the maximum of 5, but with the radius of 0.5 the near edge is
    // at 4.8. So the node is found with its radius and missed without it.
    PlaceTestNode(node, tree, qCVec3(5.3f, 0.0f, 0.0f), 0.5f, nullptr);
    tree.Update();
    for (bool ignore : {false, true})
    {
        qCGpnAroundPosTraverser query;
        query.m_fMinRadius = 1.0f;
        query.m_fMaxRadius = 5.0f;
        query.m_bIgnoreRadius = ignore;
        qCTVector<qCGpn*> found;
        // Begin binds the query to the tree and End closes it, so each pass of the loop uses a new
        // query.
        query.Begin(&tree);
        query.Traverse(found);
        query.End();
        EXPECT_EQ(found.GetCount(), ignore ? 0u : 1u);
    }
    // The node leaves the tree while both still exist, as the tree holds a pointer to it.
    node.LeaveWorld();
}

TEST(RvoTestObject, WithoutNodesTheChoiceIsThePreferredVelocity)
{
    CLogicScene s;
    auto* go = s.Add<qCRVOTestGo>("Rvo");
    s.Enter();
    s.Frame(0.1f);
    const qCRVOResult& r = go->GetResult();
    EXPECT_EQ(r.m_uObstacleCount, 0u) << "the own node is dropped as coincident";
    EXPECT_EQ(r.m_v3ChosenVelocity, qCVec3(0.0f, 0.0f, 2.5f));
    EXPECT_EQ(r.m_v3PreferredVelocity, qCVec3(0.0f, 0.0f, 2.5f));

    // Nodes in range become obstacles and move the choice off the preferred velocity.
    s.m_oScene.StopGame();
    // Changed between StopGame and StartGame, because the nodes are scattered when the game
    // starts.
    go->m_uGpnCount = 30;
    go->m_fGpnSpawnRadius = 6.0f;
    s.m_oScene.StartGame();
    s.Frame(0.1f);
    // The 30 scattered nodes all count, and the object's own node is still left out.
    EXPECT_EQ(go->GetResult().m_uObstacleCount, 30u);
    EXPECT_NE(go->GetResult().m_v3ChosenVelocity, qCVec3(0.0f, 0.0f, 2.5f));
    CImCallRecorder drawn;
    go->DebugDraw(&drawn, qSGoDebugDrawParams());
    EXPECT_GE(CountSlot(drawn, "Circle"), 1u);
    s.m_oScene.StopGame();
    EXPECT_TRUE(go->GetNodes().IsEmpty());

    // Minor 0 stored no test speeds; minor 1 no current speed.
    qCRVOTestGo written, read;
    // Both speeds differ from their defaults of 5 and 1, so a default in the result shows that the
    // version did not hold the field.
    written.m_fTestMaxSpeed = 9.0f;
    written.m_fTestCurSpeed = 7.0f;
    ASSERT_TRUE(ReadBackAtVersion(written, read, 1, 1));
    EXPECT_EQ(read.m_fTestMaxSpeed, 9.0f);
    EXPECT_EQ(read.m_fTestCurSpeed, 1.0f);
    qCRVOTestGo oldest;
    ASSERT_TRUE(ReadBackAtVersion(written, oldest, 0, 0));
    EXPECT_EQ(oldest.m_fTestMaxSpeed, 5.0f);
    ExpectByteIdenticalRoundTrips<qCRVOTestGo>([](qCRVOTestGo& g) { g.m_uGpnCount = 3; });
}

TEST(RvoTestScene, AgentsMoveBeforeAnyPublishesAndReachTheirTargets)
{
    CLogicScene s;
    auto* scene = s.Add<qCRVOTestSceneGo>("Scene");
    // The two swap sides nearly head-on: their lanes are 0.1 apart while each has a radius of 1,
    // so without avoidance they would collide.
    auto* a = AddRvoAgent(s, "A", qCVec3(-4.0f, 0.0f, 0.0f), qCVec3(4.0f, 0.0f, 0.0f));
    auto* b = AddRvoAgent(s, "B", qCVec3(4.0f, 0.0f, 0.1f), qCVec3(-4.0f, 0.0f, 0.1f));
    // The default gain (1 per second) turns too slowly for a head-on crossing.
    scene->m_oTargetSteering.m_fWeight = 5.0f;
    s.Enter();
    EXPECT_EQ(a->GetTestScene(), scene);
    // The test scene adds two steps under one id, at 10 and at 5. They let it finish one phase for
    // the agents before the next begins.
    ASSERT_NE(s.Steps().FindStep(10, 213634106u), nullptr);
    ASSERT_NE(s.Steps().FindStep(5, 213634106u), nullptr);

    // After one frame both moved, and each published where it went; 8 from its target, within the
    // slow-down distance of 10, an agent prefers 8 / 10 of the maximum speed.
    s.Frame(0.1f);
    // 0.8 of the maximum speed is 4, which makes the maximum 5.
    EXPECT_FLOAT_EQ(Flat(a->GetPreferredVelocity()), 4.0f);
    EXPECT_EQ(a->GetNode().m_v3Position, a->GetSimulatedPosition());
    EXPECT_NE(a->GetSimulatedPosition(), qCVec3(-4.0f, 0.0f, 0.0f));
    EXPECT_EQ(a->GetPosition(), qCVec3(-4.0f, 0.0f, 0.0f)) << "the object itself stays";

    // In the next frame A moves against where B stood after the first frame: every agent moves
    // before any publishes.
    const qCVec3 a1 = a->GetSimulatedPosition(), b1 = b->GetSimulatedPosition();
    s.Frame(0.1f);
    ASSERT_NE(a->GetResult(), nullptr);
    ASSERT_EQ(a->GetResult()->m_uObstacleCount, 1u);
    EXPECT_EQ(a->GetResult()->m_aObstacles[0].m_pNode, &b->GetNode());
    // The distance is taken between the places both had after the first frame. Had B already moved
    // and published in this frame, it would be smaller.
    EXPECT_NEAR(a->GetResult()->m_aObstacles[0].m_fDistance, Flat(b1 - a1), 1e-5f);
    EXPECT_NE(b->GetSimulatedPosition(), b1);

    f32 closest = 100.0f;
    // 600 frames of 0.05 are 30 seconds, ample for a way of 8 even with the slow-down near the
    // target.
    for (u32 i = 0; i < 600; ++i)
    {
        s.Frame(0.05f);
        closest = std::min(closest, Flat(a->GetSimulatedPosition() - b->GetSimulatedPosition()));
    }
    // 2 is the sum of the two radii, so this is the smallest distance without overlap.
    EXPECT_GE(closest, 2.0f) << "they pass without overlap";
    EXPECT_LT(Flat(a->GetSimulatedPosition() - a->m_v3Target), qCRVOTestSceneGo::kArrivalDistance);
    EXPECT_TRUE(a->IsStopped());
    EXPECT_FALSE(a->GetNode().m_bHasVelocity) << "a stopped agent publishes a still node";
    EXPECT_TRUE(scene->HasReportedArrival());
    EXPECT_FALSE(scene->HasSeenOverlap());

    s.m_oScene.StopGame();
    // Stopping the game clears the result, takes the agent out of the steps and removes the
    // scene's own step.
    EXPECT_EQ(a->GetResult(), nullptr);
    EXPECT_FALSE(a->IsInSteps());
    EXPECT_EQ(s.Steps().FindStep(10, 213634106u), nullptr);
}

// The crossing sample draws the agents where they are simulated, not where their objects stand:
// a ball in a ring of the agent radius, in the agents' order of colours.
TEST(RvoCrossingSample, DrawsEachAgentWhereTheAvoidanceMovedItInItsColour)
{
    CLogicScene s;
    auto* scene = s.Add<qCRVOTestSceneGo>("Scene");
    // The radius differs from the ball's 0.5 and from the default of 1, so a ring drawn with the
    // wrong value shows.
    scene->m_fRadius = 0.75f;
    auto* a = AddRvoAgent(s, "A", qCVec3(-4.0f, 0.0f, 0.0f), qCVec3(4.0f, 0.0f, 0.0f));
    // The lanes are 3 apart, twice the sum of the radii, so the agents can pass side by side.
    auto* b = AddRvoAgent(s, "B", qCVec3(4.0f, 0.0f, 3.0f), qCVec3(-4.0f, 0.0f, 3.0f));
    auto* sample = s.Add<qCRvoCrossingSampleGo>("Crossing");
    s.Enter();
    for (u32 i = 0; i < 10; ++i)
        s.Frame(0.1f);
    // Without a clear move, drawing at the object's position would pass the checks below too.
    ASSERT_GT(Flat(a->GetSimulatedPosition() - a->GetPosition()), 1.0f) << "the agent moved";

    CImCallRecorder r;
    sample->DebugDraw(&r, qSGoDebugDrawParams());
    ASSERT_EQ(r.Count("Sphere"), 2u);
    ASSERT_EQ(r.Count("Circle"), 2u);
    const qCRVOTestAgentGo* agents[2] = {a, b};
    const f32 colours[2][3] = {{1.0f, 140.0f / 255.0f, 0.0f}, {1.0f, 210.0f / 255.0f, 0.0f}};
    // Balls and rings are counted apart, so the check holds however the sample mixes the two
    // kinds.
    u32 spheres = 0, circles = 0;
    for (const CImCallRecorder::SCall& call : r.m_vCalls)
    {
        const bool sphere = call.m_sSlot == "Sphere";
        const u32 i = sphere ? spheres++ : circles++;
        // Guards the index into the two agents. A call that is no sphere counts as a circle, so a
        // call of another kind would push this to 2 and fail.
        ASSERT_LT(i, 2u) << call.m_sSlot;
        EXPECT_EQ(call.m_vPoints[0], agents[i]->GetSimulatedPosition()) << call.m_sSlot << " " << i;
        EXPECT_FLOAT_EQ(call.m_vValues[0], sphere ? 0.5f : 0.75f) << call.m_sSlot;
        EXPECT_EQ(call.m_oParams.m_bWireframe, !sphere) << "a solid ball in a ring";
        EXPECT_FLOAT_EQ(call.m_oParams.m_oColor.m_fR, colours[i][0]);
        EXPECT_FLOAT_EQ(call.m_oParams.m_oColor.m_fG, colours[i][1]);
        EXPECT_FLOAT_EQ(call.m_oParams.m_oColor.m_fB, colours[i][2]);
    }
}

// The overlap check sweeps along x: of several overlapping pairs it names the first in the agents'
// order, once, and a pair close in x but apart in z is no overlap.
TEST(RvoTestScene, FirstOverlapInTheAgentsOrderIsNamedOnce)
{
    CLogCapture log;
    CLogicScene s;
    s.Add<qCRVOTestSceneGo>("Scene");
    // With a radius of 1, agents less than 2 apart overlap. That holds for B and C and for A and
    // D, 0.5 apart each; A comes first in the order, so A and D is the pair to name. E is 0.2 from
    // A in x but 5 away in z.
    const std::pair<const char*, qCVec3> placed[] = {{"A", {0.0f, 0.0f, 0.0f}},   {"B", {10.0f, 0.0f, 0.0f}},
                                                     {"C", {10.5f, 0.0f, 0.0f}},  {"D", {0.5f, 0.0f, 0.0f}},
                                                     {"E", {0.2f, 0.0f, 5.0f}}};
    for (const auto& [name, at] : placed)
    {
        auto* agent = s.Add<qCRVOTestAgentGo>(name);
        agent->SetPosition(at);
        // Each target is the agent's own place, so nothing pulls the agents out of the layout.
        agent->m_v3Target = at;
    }
    s.Enter();
    s.Frame(0.01f);
    // The pair still overlaps in the second frame, which would bring a second message if the scene
    // did not remember the first.
    s.Frame(0.01f);
    EXPECT_TRUE(log.Contains("RVO test scene: A and D overlap")) << log.Text();
    EXPECT_FALSE(log.Contains("B and C")) << log.Text();
    // The blanks keep the letter from matching inside another word.
    EXPECT_FALSE(log.Contains(" E ")) << log.Text();
    const std::string text = log.Text();
    // The first and the last place of the text are the same when no second message follows.
    EXPECT_EQ(text.find("overlap ("), text.rfind("overlap (")) << "named once";
    s.m_oScene.StopGame();
}

TEST(RvoTestScene, AgentWithoutSceneStaysStillAndOldDataLoads)
{
    CLogicScene s;
    auto* lone = s.Add<qCRVOTestAgentGo>("Lone");
    lone->m_v3Target = qCVec3(5.0f, 0.0f, 0.0f);
    s.Enter();
    s.Frame(0.1f);
    // With no test scene to find, the agent still joins the steps, but has nothing to steer it: it
    // keeps its place in spite of the target and draws nothing.
    EXPECT_EQ(lone->GetTestScene(), nullptr);
    EXPECT_TRUE(lone->IsInSteps());
    EXPECT_EQ(lone->GetSimulatedPosition(), qCVec3(0.0f, 0.0f, 0.0f));
    CImCallRecorder none;
    lone->DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty());

    for (u32 minor : {3u, 4u, 5u})
    {
        qCRVOTestAgentGo written, read;
        written.m_v3Target = qCVec3(1.0f, 2.0f, 3.0f);
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        EXPECT_EQ(read.m_v3Target, qCVec3(1.0f, 2.0f, 3.0f)) << minor;
    }
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        qCRVOTestSceneGo written, read;
        written.m_fRadius = 2.0f;
        written.m_fMaxSpeedToStop = 0.3f;
        written.m_fMinSpeedToMove = 4.0f;
        ASSERT_TRUE(ReadBackAtVersion(written, read, minor, minor)) << minor;
        // The fields joined the stored data one by one: the stop speed at 1, the radius at 2, the
        // move speed at 3. At minor 1 the stop speed comes back as 0.3, while the other two keep
        // their default of 1.
        EXPECT_EQ(read.m_fRadius, minor >= 2 ? 2.0f : 1.0f) << minor;
        EXPECT_EQ(read.m_fMaxSpeedToStop, minor >= 1 ? 0.3f : 0.1f) << minor;
        EXPECT_EQ(read.m_fMinSpeedToMove, minor >= 3 ? 4.0f : 1.0f) << minor;
    }
    ExpectByteIdenticalRoundTrips<qCRVOTestAgentGo>([](qCRVOTestAgentGo& g) { g.m_v3Target = qCVec3(1, 2, 3); });
    ExpectByteIdenticalRoundTrips<qCRVOTestSceneGo>([](qCRVOTestSceneGo& g) { g.m_fRadius = 0.5f; });
}

#include "meta/Access.h"
#include "meta/Aspect.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

// The agent's target is dragged in the 3D view through its "Target" position aspect.
TEST(RvoTestScene, AgentTargetMovesThroughItsPositionAspect)
{
    EnsureMetaStarted();
    qIMetaClass* meta = qCRVOTestAgentGo::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    qIMetaAspect* target = nullptr;
    for (qIMetaAspect* aspect : meta->GetAspects())
        if (Str(aspect->GetLabel()) == "Target")
            target = aspect;
    ASSERT_NE(target, nullptr);
    qCRVOTestAgentGo agent;
    agent.m_v3Target = qCVec3(1.0f, 0.0f, 2.0f);
    qCVariant value;
    // The value refers to the agent instead of holding a copy, so the move below changes this very
    // object.
    value.SetReference(&agent, meta, false);
    const qCSubject subject(value, target, 0);
    auto* move = subject.GetAccessOf<qIMove3dAccess>();
    ASSERT_NE(move, nullptr);
    // The vector is an offset and not a new position: (1, 0, 2) plus (2, 0, -1) gives (3, 0, 1).
    move->Move(subject, qCVec3(2.0f, 0.0f, -1.0f), nullptr);
    EXPECT_EQ(agent.m_v3Target, qCVec3(3.0f, 0.0f, 1.0f));
}

namespace MovementSampleTest
{
// The pad walk watch names the way a move goes on screen: the camera's right axis points to the
// screen's left, its forward is screen up.
TEST(PadWalkSample, ScreenDirectionFollowsTheCamera)
{
    struct Case
    {
        qCVec3 move, forward, rightAxis;
        const char* way;
    };
    // The larger share of the move decides. In the first row the move is -1 along the right axis,
    // and as that axis points to the screen's left, the answer is "right". In the fourth, 0.2
    // sideways loses against 2 backwards, so it is "down". The last row has a height of 3, which
    // changes nothing: 1 forward beats 0.1 sideways.
    const Case cases[] = {
        {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "right"},
        {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "left"},
        {{0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "up"},
        {{0.2f, 0.0f, -2.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, "down"},
        // A camera looking along +x: its right axis is -z.
        {{0.0f, 0.0f, 1.5f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, "right"},
        {{1.0f, 3.0f, 0.1f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, "up"},
    };
    for (const Case& k : cases)
        EXPECT_STREQ(qCPadWalkSampleGo::ScreenDirection(k.move, k.forward, k.rightAxis), k.way) << k.way;
}
} // namespace MovementSampleTest

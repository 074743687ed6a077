/*
 * Runs velocity avoidance in two set-ups: a single object that samples an avoiding velocity but is
 * never moved by it, and a group of agents that steer to their targets while sharing the quadtree
 * and settings of one scene object. In both, a qCRVOResult is given position and velocities,
 * FindObstacles refills its obstacles from the tree, and only then does ComputeVelocity run.
 * Velocities enter the result multiplied by the settings' velocity scale, while the nodes carry
 * them unscaled. The scene object moves nothing: it reads the agents' simulated state to log the
 * first overlap and the common arrival.
 */
#include "samples/RvoTestObjects.h"

#include "samples/TestObjectSupport.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/PosRotMetaAspect.h"
#include "meta/maths/MathsReflection.h"
#include "render/RenderModule.h"
#include "samples/GpnTestGo.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace qTestObjects;

namespace
{

void FillRvoTest(qIMetaClass* meta)
{
    using C = qCRVOTestGo;
    SetTestClass(meta, C::kVersionMajor, C::kVersionMinor, "RVO Test"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fGpnRadius, 0x7E511201u);
    Q_META_ATTRIBUTE(meta, C, m_uGpnCount, 0x7E511202u);
    Q_META_ATTRIBUTE(meta, C, m_fGpnSpawnRadius, 0x7E511203u);
    Q_META_ATTRIBUTE(meta, C, m_fGpnSpeed, 0x7E511204u);
    Q_META_ATTRIBUTE(meta, C, m_fTestMaxSpeed, 0x7E511205u);
    Q_META_ATTRIBUTE(meta, C, m_fTestTargetSpeed, 0x7E511206u);
    Q_META_ATTRIBUTE(meta, C, m_fTestCurSpeed, 0x7E511207u);
    Q_META_ATTRIBUTE(meta, C, m_oRVOSettings, 0x7E511208u);
}

void FillRvoScene(qIMetaClass* meta)
{
    using C = qCRVOTestSceneGo;
    SetTestClass(meta, C::kVersionMajor, C::kVersionMinor, "RVO Test Scene"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oRVOSettings, 0x7E511211u);
    // The attributes registered from here on, down to the last stop threshold, belong to this
    // group; the avoidance settings above stay outside it.
    SetPendingMemberGroup("Agent Settings"_qs);
    Q_META_ATTRIBUTE(meta, C, m_fRadius, 0x7E511212u);
    Q_META_ATTRIBUTE(meta, C, m_fVelocityMax, 0x7E511213u);
    Q_META_ATTRIBUTE(meta, C, m_oTargetSteering, 0x7E511214u);
    Q_META_ATTRIBUTE(meta, C, m_fMinSteeringToMove, 0x7E511215u);
    Q_META_ATTRIBUTE(meta, C, m_fMinSpeedToMove, 0x7E511216u);
    Q_META_ATTRIBUTE(meta, C, m_fMaxSteeringToStop, 0x7E511217u);
    Q_META_ATTRIBUTE(meta, C, m_fMaxSpeedToStop, 0x7E511218u);
    SetPendingMemberGroup(""_qs);
}

void FillRvoAgent(qIMetaClass* meta)
{
    using C = qCRVOTestAgentGo;
    SetTestClass(meta, C::kVersionMajor, C::kVersionMinor, "RVO Test Agent"_qs);
    const qIMetaField* target = Q_META_ATTRIBUTE(meta, C, m_v3Target, 0x7E511221u);
    // The target is picked and dragged in the 3D view.
    if (target)
        AddPositionAspect(static_cast<qCMetaClass*>(meta), "Target"_qs, target);
}

// The nodes within radius of centre become the result's obstacles (at most 100), skip excepted.
void FindObstacles(qCRVOResult& result, qIPartitioning& tree, const qCVec3& centre, f32 radius, const qCGpn* skip)
{
    qCTVector<qCGpn*> found;
    qCGpnAroundPosTraverser query;
    query.m_v3Position = centre;
    query.m_fMinRadius = 0.0f;
    query.m_fMaxRadius = radius;
    RunTestQuery(query, tree, found);
    // The obstacle array is reused from frame to frame, so resetting the count is what discards
    // the previous frame's entries.
    result.m_uObstacleCount = 0;
    for (u32 i = 0; i < found.GetCount() && result.m_uObstacleCount < qCRVOResult::kMaxObstacles; ++i)
    {
        // AddObstacle fills the slot at the current count, and the count moves on only when it
        // returns true. A skipped or refused node therefore leaves no hole: if the third is
        // refused, slot 2 goes to the fourth. Once the array is full, the remaining nodes are
        // dropped in the order the query found them, not by distance.
        if (found[i] != skip && result.AddObstacle(result.m_aObstacles[result.m_uObstacleCount], *found[i]))
            ++result.m_uObstacleCount;
    }
}

f32 HorizontalLength(const qCVec3& v)
{
    // Height is ignored, so two agents above one another count as being in the same place.
    return std::sqrt(v.m_fX * v.m_fX + v.m_fZ * v.m_fZ);
}
} // namespace

Q_META_CLASS_REGISTER(qCRVOTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillRvoTest)
Q_META_CLASS_REGISTER(qCRVOTestSceneGo, qCPosRotGo, MetaClassOption_NoCopy, &FillRvoScene)
Q_META_CLASS_REGISTER(qCRVOTestAgentGo, qCPosRotGo, MetaClassOption_NoCopy, &FillRvoAgent)

// ---------------------------------------------------------------------------------------------
// The frozen test

qCRVOTestGo::qCRVOTestGo()
{
    SetUpTestQuadTree(m_oQuadTree);
    m_oResult.SetSettings(&m_oRVOSettings);
    m_oNode.m_pOwner = this;
    SetHasGameUpdate(true);
}

qCRVOTestGo::~qCRVOTestGo()
{
    // Covers an object destroyed without OnGameStop. After a normal stop the node list is already
    // empty and nothing is deleted twice.
    ReleaseNodes();
}

bool qCRVOTestGo::Serialize(qISerializer& s)
{
    // The order of these calls is the stored layout, and it differs from the order in which the
    // attributes are registered: the count comes before the radius.
    if (!qCPosRotGo::Serialize(s) || !s.SerializeUInt(m_uGpnCount, "m_uGpnCount") ||
        !s.SerializeFloat(m_fGpnRadius, "m_fGpnRadius") || !s.SerializeFloat(m_fGpnSpawnRadius, "m_fGpnSpawnRadius") ||
        !s.SerializeFloat(m_fGpnSpeed, "m_fGpnSpeed") || !s.SerializeObject(m_oRVOSettings, "m_oRVOSettings"))
        return false;
    // Older data ends earlier, and the missing values keep what the object holds. Minor 1 stops
    // after the target speed, so a fresh object keeps a current speed of 1; minor 0 also leaves
    // the maximum at 5 and the target speed at 2.5.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 1 && (!s.SerializeFloat(m_fTestMaxSpeed, "m_fTestMaxSpeed") ||
                       !s.SerializeFloat(m_fTestTargetSpeed, "m_fTestTargetSpeed")))
        return false;
    return minor < 2 || s.SerializeFloat(m_fTestCurSpeed, "m_fTestCurSpeed");
}

void qCRVOTestGo::Synchronise()
{
    // Forward is the local +z axis turned by the object's rotation; all velocities below lie along
    // it.
    const qCVec3 f = GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    const f32 scale = m_oRVOSettings.m_fVelocityScale;
    const qCVec3 p = GetPosition();
    m_oNode.SetVelocity(f * m_fTestCurSpeed);
    m_oNode.SetRadius(m_fGpnRadius);
    m_oNode.SetPosition(p);
    m_oNode.UpdateAgent();
    // Speeds handed to the result are scaled, the node's velocity above is not. With a current
    // speed of 1 and a scale of 2, the node publishes 1 and the result works with 2.
    m_oResult.m_fMaxSpeed = m_fTestMaxSpeed * scale;
    m_oResult.m_v3Velocity = f * (m_fTestCurSpeed * scale);
    m_oResult.m_v3PreferredVelocity = f * (m_fTestTargetSpeed * scale);
    m_oResult.m_v3Position = p;
    m_oResult.m_fRadius = m_fGpnRadius;
}

void qCRVOTestGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // A second start without a stop in between must not add a new set of nodes to the old one.
    ReleaseNodes();
    m_bDrawLogged = false;
    const qCVec3 p = GetPosition();
    for (u32 i = 0; i < m_uGpnCount; ++i)
    {
        // Each draw is a step of one thousandth from 0 to 0.999, so the full turn and the full
        // radius are never reached. A draw of 250 with a spawn radius of 10 gives a distance of
        // 2.5. Distance is drawn evenly, not area, so nodes lie denser near the centre.
        const f32 a = f32(qRand() % 1000) * 0.001f * kTwoPi;
        const f32 d = f32(qRand() % 1000) * 0.001f * m_fGpnSpawnRadius;
        const f32 b = f32(qRand() % 1000) * 0.001f * kTwoPi;
        const qCVec3 velocity(std::sin(b) * m_fGpnSpeed, 0.0f, std::cos(b) * m_fGpnSpeed);
        // The node belongs to this object through m_vNodes until ReleaseNodes deletes it.
        auto* node = new qCGpn();
        node->m_pOwner = this;
        PlaceTestNode(*node, m_oQuadTree, p + qCVec3(std::sin(a) * d, 0.0f, std::cos(a) * d), m_fGpnRadius, &velocity);
        m_vNodes.Append(node);
    }
    m_oNode.AddToWorld(&m_oQuadTree);
    m_oNode.InsertInWorld();
    Synchronise();
}

void qCRVOTestGo::ReleaseNodes()
{
    // The samples go first, while the nodes they were computed against still exist.
    m_oResult.ResetSamples();
    for (qCGpn* node : m_vNodes)
    {
        // A node has to leave the tree before it is deleted, or the tree would be left with a
        // pointer to freed memory.
        node->LeaveWorld();
        delete node;
    }
    // Emptying the list makes the call repeatable; game start, game stop and the destructor all
    // come through here.
    m_vNodes = qCTVector<qCGpn*>();
    m_oNode.LeaveWorld();
}

void qCRVOTestGo::OnGameStop()
{
    ReleaseNodes();
    qCPosRotGo::OnGameStop();
}

void qCRVOTestGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    // The node takes the object's present position first and the tree is updated after that, so
    // the query below works on this frame's state.
    Synchronise();
    m_oResult.ResetSamples();
    m_oQuadTree.Update();
    FindObstacles(m_oResult, m_oQuadTree, GetWorldPosition(), kQueryRadius, nullptr);
    // The returned velocity is not used: the call is made for the sample grids it leaves in the
    // result, which DebugDraw shows.
    m_oResult.ComputeVelocity();
}

void qCRVOTestGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (!renderer)
        return;
    m_oResult.DebugDraw(*renderer);
    if (m_bDrawLogged)
        return;
    u32 cells = 0;
    for (const qCRVOResultSample& level : m_oResult.m_vLevels)
        for (const qCRVOResultCell& cell : level.m_vCells)
            cells += cell.m_bInvalid ? 0u : 1u;
    // With no valid cell yet, for example before the first update, the flag stays unset and a
    // later drawing can still write the line.
    if (cells == 0)
        return;
    m_bDrawLogged = true;
    qLogInfo("RVO test: velocity grids drawn, %u cells in %u levels, %u obstacles, speed circle %.2f", cells,
             m_oResult.m_vLevels.GetCount(), m_oResult.m_uObstacleCount, f64(m_oResult.m_fMaxSpeed));
}

// ---------------------------------------------------------------------------------------------
// The scene

qCRVOTestSceneGo::qCRVOTestSceneGo()
{
    SetUpTestQuadTree(m_oQuadTree);
    SetHasGameUpdate(true);
}

bool qCRVOTestSceneGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oRVOSettings, "m_oRVOSettings"))
        return false;
    // The blocks follow their place in the layout, not the age of the fields. Minor 1 data holds
    // the settings, the minimum steering and the two stop limits; minor 2 puts radius, maximum
    // velocity and target steering before the minimum steering; minor 3 adds the minimum speed
    // between it and the stop limits. Regrouping these reads by version would misread stored data.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 2 && (!s.SerializeFloat(m_fRadius, "m_fRadius") || !s.SerializeFloat(m_fVelocityMax, "m_fVelocityMax") ||
                       !s.SerializeObject(m_oTargetSteering, "m_oTargetSteering")))
        return false;
    if (minor >= 1 && !s.SerializeFloat(m_fMinSteeringToMove, "m_fMinSteeringToMove"))
        return false;
    if (minor >= 3 && !s.SerializeFloat(m_fMinSpeedToMove, "m_fMinSpeedToMove"))
        return false;
    return minor < 1 || (s.SerializeFloat(m_fMaxSteeringToStop, "m_fMaxSteeringToStop") &&
                         s.SerializeFloat(m_fMaxSpeedToStop, "m_fMaxSpeedToStop"));
}

void qCRVOTestSceneGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    m_bArrivalReported = false;
    m_bOverlapSeen = false;
}

void qCRVOTestSceneGo::CollectAgents(qCTVector<qCRVOTestAgentGo*>& out) const
{
    if (!GetScene())
        return;
    for (qIGameSceneObject* object : GetScene()->GetGameObjects())
    {
        auto* agent = dynamic_cast<qCRVOTestAgentGo*>(object);
        // An agent points at its scene object only between its game start and its release, so
        // agents outside that span are left out. The list keeps the order of the scene's objects,
        // which is the order overlaps are ranked by.
        if (agent && agent->GetTestScene() == this)
            out.Append(agent);
    }
}

void qCRVOTestSceneGo::ReportFirstOverlap(const qCTVector<qCRVOTestAgentGo*>& agents, const qSTime& time)
{
    // Sweeping along x finds the overlapping pairs without testing every pair; the first pair in
    // the agents' order is the one named.
    const f32 contact = 2.0f * m_fRadius;
    const u32 count = agents.GetCount();
    // Keyed by x; a position gone non-finite sorts last (its gaps never count as overlaps).
    std::vector<std::pair<f32, u32>> order(count);
    for (u32 i = 0; i < count; ++i)
    {
        const f32 x = agents[i]->GetSimulatedPosition().m_fX;
        // A NaN key would break the strict ordering std::sort relies on, so infinity takes its
        // place.
        order[i] = {std::isnan(x) ? INFINITY : x, i};
    }
    std::sort(order.begin(), order.end());
    // The count serves as "no pair yet": it is larger than any index, so the first pair met is
    // always measured.
    u32 first = count, second = count;
    f32 firstGap = 0.0f;
    for (u32 n = 0; n < count; ++n)
    {
        // Keys ascend, so the first one too far away in x ends the inner loop, and no overlap is
        // lost because the horizontal distance is never below the gap in x. With a radius of 1 and
        // agents at x 0, 1.5 and 3, the pairs 0/1.5 and 1.5/3 are measured and 0/3 is not.
        for (u32 m = n + 1; m < count && order[m].first - order[n].first < contact; ++m)
        {
            const u32 i = std::min(order[n].second, order[m].second), j = std::max(order[n].second, order[m].second);
            // The sweep meets pairs in order of x, so a pair is measured only if it comes before
            // the best one in the agents' order. With (1, 4) held, (0, 9) and (1, 3) are still
            // measured, while (1, 5) and (2, 3) are passed over.
            if (i > first || (i == first && j > second))
                continue;
            const f32 gap = HorizontalLength(agents[j]->GetSimulatedPosition() - agents[i]->GetSimulatedPosition());
            // Agents that exactly touch do not overlap.
            if (gap < contact)
            {
                first = i;
                second = j;
                firstGap = gap;
            }
        }
    }
    if (first == count)
        return;
    m_bOverlapSeen = true;
    qCTString<qChar> a, b;
    agents[first]->GetDebugName(a);
    agents[second]->GetDebugName(b);
    qLogWarn("RVO test scene: %s and %s overlap (%.3f apart) at %.2f s", a.CStr(), b.CStr(), f64(firstGap),
             f64(time.m_fTotal));
}

void qCRVOTestSceneGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    // Once arrival is reported the watch is over, including the search for overlaps, until the
    // next game start.
    if (m_bArrivalReported)
        return;
    qCTVector<qCRVOTestAgentGo*> agents;
    CollectAgents(agents);
    // Without agents the loop below would leave the arrival flag true and report zero objects.
    if (agents.IsEmpty())
        return;
    bool arrived = true;
    for (u32 i = 0; i < agents.GetCount(); ++i)
    {
        const qCRVOTestAgentGo& a = *agents[i];
        const qCVec3 toTarget = a.m_v3Target - a.GetSimulatedPosition();
        // Both conditions count: an agent may be at rest far from its target, as it is before its
        // first move, or pass over the target at speed.
        if (!a.IsStopped() || HorizontalLength(toTarget) > kArrivalDistance)
            arrived = false;
    }
    // Runs before the arrival report, so an overlap first seen in the last frame still shows in
    // that message.
    if (!m_bOverlapSeen)
        ReportFirstOverlap(agents, time);
    if (arrived)
    {
        m_bArrivalReported = true;
        qLogInfo("RVO test scene: %u objects reached their targets%s", agents.GetCount(),
                 m_bOverlapSeen ? " with an overlap" : " without overlap");
    }
}

void qCRVOTestSceneGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    if (m_bProbeLogged || !renderer)
        return;
    qCTVector<qCRVOTestAgentGo*> agents;
    CollectAgents(agents);
    qCVec3 ndc;
    // Uses the placed position, not the simulated one. If the point can't be projected the flag
    // stays unset and the next drawing tries again.
    if (agents.IsEmpty() || !ViewPointOf(agents[0]->GetPosition(), ndc))
        return;
    m_bProbeLogged = true;
    qLogInfo("RVO test scene: first agent at %.3f,%.3f", f64(ndc[0]), f64(ndc[1]));
}

// ---------------------------------------------------------------------------------------------
// The agents

qCRVOTestAgentGo::qCRVOTestAgentGo()
{
    m_oNode.m_pOwner = this;
    SetHasGameUpdate(true);
}

qCRVOTestAgentGo::~qCRVOTestAgentGo()
{
    // Repeats the clean-up of OnGameStop for an agent destroyed while still in the steps, so that
    // neither step can call into a dead object.
    m_oMoveStep.Leave<MoveStep>(this);
    m_oPublishStep.Leave<PublishStep>(this);
    Release();
}

bool qCRVOTestAgentGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Layouts up to minor 4 store a steering block and two floats ahead of the target. They are
    // read only to move the stream on to it.
    if (minor <= 4)
    {
        qCSteeringDef droppedSteering;
        f32 dropped[2] = {};
        if (!s.SerializeObject(droppedSteering, "m_oSteering") || !s.SerializeFloat(dropped[0], "m_fDropped0") ||
            !s.SerializeFloat(dropped[1], "m_fDropped1"))
            return false;
    }
    if (!s.SerializeFloat(m_v3Target.m_fX, "x") || !s.SerializeFloat(m_v3Target.m_fY, "y") ||
        !s.SerializeFloat(m_v3Target.m_fZ, "z"))
        return false;
    // Minor 3 alone has three further floats after the target. Its data reads as steering, two
    // floats, target, three floats, whereas minor 5 holds just the target.
    if (minor == 3)
    {
        f32 dropped[3] = {};
        for (f32& value : dropped)
        {
            if (!s.SerializeFloat(value, "m_fDropped"))
                return false;
        }
    }
    return true;
}

void qCRVOTestAgentGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    const qCVec3 p = GetPosition();
    m_v3SimulatedPosition = p;
    m_v3Velocity = m_v3IntegratedVelocity = qCVec3(0.0f, 0.0f, 0.0f);
    // This radius stands only if no scene object is found; otherwise the shared one replaces it
    // below.
    m_oNode.SetRadius(1.0f);
    m_oNode.SetVelocity(qCVec3(0.0f, 0.0f, 0.0f));
    m_oNode.SetPosition(p);
    if (GetScene())
    {
        for (qIGameSceneObject* object : GetScene()->GetGameObjects())
        {
            // The first scene object in the list wins, so all agents of a level share one tree and
            // a second scene object would get no agents.
            if (auto* scene = dynamic_cast<qCRVOTestSceneGo*>(object))
            {
                m_pScene = scene;
                break;
            }
        }
    }
    if (m_pScene)
    {
        m_oNode.SetRadius(m_pScene->m_fRadius);
        m_oNode.AddToWorld(&m_pScene->GetQuadTree());
        m_oNode.InsertInWorld();
        m_pResult = std::make_unique<qCRVOResult>();
        m_pResult->SetSettings(&m_pScene->m_oRVOSettings);
        m_pResult->m_v3Position = p;
        // Radius and maximum speed are copied once here, so a change to them on the scene object
        // reaches the result only at the next start. The move step reads the maximum velocity
        // afresh each frame for the preferred speed.
        m_pResult->m_fRadius = m_pScene->m_fRadius;
        m_pResult->m_fMaxSpeed = m_pScene->m_fVelocityMax * m_pScene->m_oRVOSettings.m_fVelocityScale;
    }
    // The steps are joined even without a scene object; the move step then returns at once.
    m_oMoveStep.Join<MoveStep>(this);
    m_oPublishStep.Join<PublishStep>(this);
}

void qCRVOTestAgentGo::Release()
{
    // The scene pointer marks whether there is anything to release, which makes a second call
    // harmless. It is cleared last, after the node has left that scene's tree.
    if (!m_pScene)
        return;
    if (m_pResult)
        m_pResult->ResetSamples();
    m_pResult.reset();
    m_oNode.LeaveWorld();
    m_pScene = nullptr;
}

void qCRVOTestAgentGo::OnGameStop()
{
    // The agent leaves both steps before its result and scene pointer are dropped.
    m_oPublishStep.Leave<PublishStep>(this);
    m_oMoveStep.Leave<MoveStep>(this);
    Release();
    qCPosRotGo::OnGameStop();
}

void qCRVOTestAgentGo::_DynamicUpdate(const qSTime& time)
{
    if (!m_pScene || !m_pResult)
        return;
    const qCRVOTestSceneGo& scene = *m_pScene;
    const f32 dt = time.m_fElapsed;
    const qCVec3 to = m_v3Target - m_v3SimulatedPosition;
    const f32 distanceSq = to.GetSquaredNorm();
    const f32 distance = std::sqrt(distanceSq);
    // Closer than about 0.0017 units the direction is no longer computed from the offset, which
    // avoids dividing by a distance near zero; +z stands in for it.
    const qCVec3 direction = distanceSq > 3e-6f ? to * (1.0f / distance) : qCVec3(0.0f, 0.0f, 1.0f);
    const f32 slowDown = scene.m_oTargetSteering.m_fRadius;
    f32 speed = scene.m_fVelocityMax;
    // Within the slow-down radius the speed falls in proportion to the distance. With a radius of
    // 4 and a maximum of 5, a distance of 2 gives 2.5, and a distance of 8 would give 10 and is
    // capped at 5. A radius of zero or less means full speed all the way.
    if (slowDown > 0.0f)
        speed = std::min(speed, distance / slowDown * scene.m_fVelocityMax);
    m_v3PreferredVelocity = direction * speed;

    const f32 scale = scene.m_oRVOSettings.m_fVelocityScale;
    qCRVOResult& result = *m_pResult;
    result.m_v3Position = m_v3SimulatedPosition;
    result.m_v3Velocity = m_v3Velocity * scale;
    result.m_v3PreferredVelocity = m_v3PreferredVelocity * scale;

    // Centred on where the agent is simulated, not where it was placed.
    FindObstacles(result, m_pScene->GetQuadTree(), m_v3SimulatedPosition, kQueryRadius, &m_oNode);
    const qCVec3 chosen = result.ComputeVelocity();
    // Steering acts as an acceleration toward the chosen velocity. With a weight of 2 and a frame
    // of 0.1 s, a difference of 1 gives a steering of 2 and changes the velocity by 0.2.
    m_v3Steering = (chosen - m_v3Velocity) * scene.m_oTargetSteering.m_fWeight;
    m_v3IntegratedVelocity += m_v3Steering * dt;
    // Uses the velocity just updated, not the one the frame began with.
    m_v3SimulatedPosition += m_v3IntegratedVelocity * dt;
    m_v3Velocity = m_v3IntegratedVelocity;
    // The flag does not hold the agent in place: it is integrated every frame regardless. It
    // decides whether a velocity is published and whether the agent can count as arrived.
    m_bStopped = scene.m_fMaxSpeedToStop >= HorizontalLength(m_v3Velocity);
}

void qCRVOTestAgentGo::_GpnUpdate(const qSTime&)
{
    // A stopped agent publishes its position without a velocity, so the small remaining drift is
    // not passed on.
    if (m_bStopped)
        m_oNode.m_bHasVelocity = false;
    else
        m_oNode.SetVelocity(m_v3Velocity);
    m_oNode.SetPosition(m_v3SimulatedPosition);
    m_oNode.UpdateAgent();
}

void qCRVOTestAgentGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    if (!renderer || !m_pScene)
        return;
    const qCVec3 placed = GetPosition();
    renderer->DrawCircle(placed, m_pScene->m_fRadius, kUp, qSImDrawParams(qCColor(0.0f, 0.0f, 1.0f, 1.0f)));
    renderer->DrawCircle(m_v3Target, 0.5f, kUp, qSImDrawParams(qCColor(0.5f, 0.5f, 1.0f, 1.0f)));
    if (!m_pResult)
        return;
    const bool enabled = m_oNode.m_bHasPosition;
    // The node's position is the last one published. The placed position is used only while the
    // node has none.
    const qCVec3 p = enabled ? m_oNode.m_v3Position : placed;
    if (!params.m_abRequests[1])
        return;
    m_pResult->DebugDraw(*renderer);
    const qSImDrawParams blue(qCColor(0.0f, 0.0f, 1.0f, 1.0f));
    // This request replaces the line from the placed position with one from the current position,
    // and adds the steering in green and the velocity in red.
    if (params.m_abRequests[2])
    {
        if (enabled)
            renderer->DrawLine(p, m_v3Target, blue);
        renderer->DrawLine(p, p + m_v3Steering, qSImDrawParams(qCColor(0.0f, 1.0f, 0.0f, 1.0f)));
        renderer->DrawLine(p, p + m_v3IntegratedVelocity, qSImDrawParams(qCColor(1.0f, 0.0f, 0.0f, 1.0f)));
    }
    else
        renderer->DrawLine(placed, m_v3Target, blue);
}

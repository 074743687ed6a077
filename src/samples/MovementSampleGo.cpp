/*
 * Two watches query a point-network world around their own position at game updates, and log one
 * result per game start. The pad walk watch needs a single update in which a node has come far
 * enough away. The followers watch compares nodes with their places one update earlier, so it
 * builds its result over successive updates. In both, OnGameStart resets the state and a reported
 * flag ends the querying.
 */
#include "samples/MovementSampleGo.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_framework/navigation/Gpn.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "samples/GpnTestGo.h"

#include <cmath>
#include <utility>

Q_META_CLASS_REGISTER(qCPadWalkSampleGo, qCPosRotGo, MetaClassOption_NoCopy, &qCPadWalkSampleGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFollowersSampleGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCFollowersSampleGo::_RegisterMembers)

void qCPadWalkSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Pad walk sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

qCPadWalkSampleGo::qCPadWalkSampleGo()
{
    // The watch lives in GameUpdate, so the object asks for game updates from the start.
    SetHasGameUpdate(true);
}

bool qCPadWalkSampleGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeUInt(m_uGpnWorld, "m_uGpnWorld") &&
           s.SerializeFloat(m_fMoveDistance, "m_fMoveDistance");
}

void qCPadWalkSampleGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    m_bReported = false;
}

// Takes the dot product of the move with the camera's two horizontal axes, leaving height out, and
// names the larger part. A tie counts as sideways, so a zero move gives "right". With forward (0,
// 0, 1) and right axis (-1, 0, 0), a move of (0.3, 0, 1.2) has right = 0.3 and up = 1.2, which
// gives "up".
const char* qCPadWalkSampleGo::ScreenDirection(const qCVec3& move, const qCVec3& cameraForward,
                                               const qCVec3& cameraRightAxis)
{
    // The camera's right axis points to the screen's left.
    const f32 right = -(move.m_fX * cameraRightAxis.m_fX + move.m_fZ * cameraRightAxis.m_fZ);
    const f32 up = move.m_fX * cameraForward.m_fX + move.m_fZ * cameraForward.m_fZ;
    if (std::fabs(right) >= std::fabs(up))
        return right >= 0.0f ? "right" : "left";
    return up >= 0.0f ? "up" : "down";
}

void qCPadWalkSampleGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    if (m_bReported)
        return;
    const qCGpnSceneContext* context = FindGpnSceneContext(GetScene());
    qIPartitioning* world = context ? context->GetPartitioning(m_uGpnWorld) : nullptr;
    qCCameraSceneContext* cameras = FindSceneContextOfKind<qCCameraSceneContext>(GetScene());
    // The navigation world or the cameras may not be there yet. The flag is still clear, so the
    // next update looks again.
    if (!world || !cameras)
        return;
    const qCVec3 start = GetWorldPosition();
    qCGpnAroundPosTraverser query;
    query.m_v3Position = start;
    // The minimum radius makes the search area a ring, from 1 m to 6 m with the default distance.
    // A walker still near its start is not found, and an empty result means waiting on.
    query.m_fMinRadius = m_fMoveDistance;
    query.m_fMaxRadius = kWatchRadius;
    qCTVector<qCGpn*> nodes;
    RunTestQuery(query, *world, nodes);
    if (nodes.IsEmpty())
        return;
    m_bReported = true;
    const qCCamera& camera = cameras->GetOutputCamera();
    qCVec3 forward, side;
    camera.GetHorizontalForward(forward);
    camera.GetHorizontalRightAxis(side);
    // The first node found is taken for the walker, so no other node of this world should stand in
    // the ring when it arrives.
    qLogInfo("Sample movement: the pad walker moved %s",
             ScreenDirection(nodes[0]->m_v3Position - start, forward, side));
}

void qCFollowersSampleGo::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Followers sample"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    SetClassCategory(meta, GetSampleCategory());
}

qCFollowersSampleGo::qCFollowersSampleGo()
{
    SetHasGameUpdate(true);
}

bool qCFollowersSampleGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeUInt(m_uGpnWorld, "m_uGpnWorld") &&
           s.SerializeUInt(m_uNodeCount, "m_uNodeCount") && s.SerializeFloat(m_fGatherRadius, "m_fGatherRadius");
}

void qCFollowersSampleGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    m_fGatheredFor = 0.0f;
    m_bReported = false;
    m_bOverlapSeen = false;
    // With no earlier positions, no node counts as still in the first update after a start, so the
    // rest time cannot begin there.
    m_vLastPositions.clear();
}

void qCFollowersSampleGo::GameUpdate(const qSTime& time)
{
    qCPosRotGo::GameUpdate(time);
    if (m_bReported)
        return;
    const qCGpnSceneContext* context = FindGpnSceneContext(GetScene());
    qIPartitioning* world = context ? context->GetPartitioning(m_uGpnWorld) : nullptr;
    if (!world)
        return;
    const qCVec3 centre = GetWorldPosition();
    qCGpnAroundPosTraverser query;
    query.m_v3Position = centre;
    query.m_fMinRadius = 0.0f;
    query.m_fMaxRadius = kWatchRadius;
    qCTVector<qCGpn*> nodes;
    RunTestQuery(query, *world, nodes);

    // The count must match exactly: an extra node of the same world inside the watch radius blocks
    // gathering just as a missing one does.
    bool gathered = nodes.GetCount() == m_uNodeCount;
    std::vector<std::pair<const qCGpn*, qCVec3>> positions;
    for (u32 i = 0; i < nodes.GetCount(); ++i)
    {
        const qCVec3 p = nodes[i]->m_v3Position;
        positions.emplace_back(nodes[i], p);
        // Distances here are horizontal. A node exactly on the radius still counts as gathered.
        if (std::hypot(p.m_fX - centre.m_fX, p.m_fZ - centre.m_fZ) > m_fGatherRadius)
            gathered = false;
        // Gathered means at rest: a node that moved since the last frame (or is new) resets it.
        bool still = false;
        // The speed limit is scaled to the step: over 0.02 s a node may shift 0.001 m and still be
        // at rest. The stored pointers are only compared, so the test does not depend on the last
        // update's nodes still existing.
        for (const auto& [node, last] : m_vLastPositions)
            if (node == nodes[i])
                still = std::hypot(p.m_fX - last.m_fX, p.m_fZ - last.m_fZ) <= kStillSpeed * time.m_fElapsed;
        if (!still)
            gathered = false;
        // Starting at i + 1 takes a pair once and skips a node against itself. Overlaps count from
        // the first update on, gathered or not, and the first one found ends the checks, so there
        // is one warning per start.
        for (u32 j = i + 1; j < nodes.GetCount() && !m_bOverlapSeen; ++j)
        {
            const qCVec3 q = nodes[j]->m_v3Position;
            // A node without a radius adds nothing. Radii of 0.4 and 0.4 need 0.8 between centres,
            // so a gap of 0.75 overlaps while exactly 0.8 only touches.
            const f32 contact = (nodes[i]->m_bHasRadius ? nodes[i]->m_fRadius : 0.0f) +
                                (nodes[j]->m_bHasRadius ? nodes[j]->m_fRadius : 0.0f);
            const f32 gap = std::hypot(q.m_fX - p.m_fX, q.m_fZ - p.m_fZ);
            if (gap < contact)
            {
                m_bOverlapSeen = true;
                qLogWarn("Sample movement: two followers overlap (%.3f apart, %.3f needed) at %.2f s", f64(gap),
                         f64(contact), f64(time.m_fTotal));
            }
        }
    }
    // Replaced only after the loop, which still reads the previous update's positions.
    m_vLastPositions = std::move(positions);
    // One failed condition drops the time back to zero, so the rest must be unbroken: with steps
    // of 0.25 s, four good updates in a row reach kGatheredTime.
    m_fGatheredFor = gathered ? m_fGatheredFor + time.m_fElapsed : 0.0f;
    if (m_fGatheredFor < kGatheredTime)
        return;
    m_bReported = true;
    qLogInfo("Sample movement: the followers gathered %s", m_bOverlapSeen ? "with an overlap" : "without overlapping");
}

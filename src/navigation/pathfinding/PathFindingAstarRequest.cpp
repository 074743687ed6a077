/*
 * Binds A* requests to profiles and takes them through their states; no search is run here. A
 * request reaches its world only through its profile, so an unbound one fails in SetEndpoints.
 * Start and Cancel report to the profile through its hooks, the stop hook before the nodes change.
 * Profile and request hold plain pointers to each other, so list membership and back pointer have
 * to change together.
 */
#include "navigation/pathfinding/PathFindingAstarRequest.h"

#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/pathfinding/PathFindingAstarGraph.h"
#include "navigation/pathfinding/PathFindingAstarWorld.h"

#include <cmath>

Q_META_CLASS_REGISTER(qIPathFindingAstarProfile, qCNullClass, MetaClassOption_Abstract, nullptr)

f32 qAstarEuclideanDistance(const qCPathFindingAstarNode& a, const qCPathFindingAstarNode& b)
{
    const qCVec3 d = a.GetPosition() - b.GetPosition();
    return std::sqrt(d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ);
}

// --- Profile -----------------------------------------------------------------------------------------

qIPathFindingAstarProfile::qIPathFindingAstarProfile(const qIPathFindingAstarProfile& other)
    : qCTNodeListNode<qIPathFindingAstarProfile>(), m_sName(other.m_sName), m_sSecondText(other.m_sSecondText),
      m_pfnFirstDistance(other.m_pfnFirstDistance), m_pfnSecondDistance(other.m_pfnSecondDistance)
{
}

qIPathFindingAstarProfile::~qIPathFindingAstarProfile()
{
    // Each popped request loses its back pointer but keeps its state and nodes.
    while (qCPathFindingAstarRequest* request = m_lRequests.PopFirst())
        request->_SetProfile(nullptr);
    // The world may still list this profile, so it must drop it before the memory goes; a world
    // destroyed earlier has already cleared m_pWorld.
    if (m_pWorld)
        m_pWorld->RemoveProfile(*this);
}

void qIPathFindingAstarProfile::AddRequest(qCPathFindingAstarRequest& request)
{
    // A request moving over from another profile has to leave that list first.
    if (request.IsLinked())
        RequestList::Unlink(&request);
    m_lRequests.Prepend(&request);
    request._SetProfile(this);
}

void qIPathFindingAstarProfile::RemoveRequest(qCPathFindingAstarRequest& request)
{
    // A copied request can name this profile without being in its list, so membership is tested
    // before unlinking.
    if (m_lRequests.Contains(&request))
        RequestList::Unlink(&request);
    request._SetProfile(nullptr);
}

// --- Request -----------------------------------------------------------------------------------------

qCPathFindingAstarRequest::qCPathFindingAstarRequest(qIPathFindingAstarProfile& profile)
{
    profile.AddRequest(*this);
}

qCPathFindingAstarRequest::qCPathFindingAstarRequest(const qCPathFindingAstarRequest& other)
    : qCPathFindingAstarRequestValues(other), qCTNodeListNode<qCPathFindingAstarRequest>(),
      m_oColour(other.m_oColour), m_pProfile(other.m_pProfile), m_pStartNode(other.m_pStartNode),
      m_pEndNode(other.m_pEndNode)
{
}

qIPathFindingAstarWorld* qCPathFindingAstarRequest::GetWorld() const
{
    return m_pProfile ? m_pProfile->GetWorld() : nullptr;
}

void qCPathFindingAstarRequest::SetEndpoints(const qCVec3& start, const qCVec3& end, f32 limit)
{
    qIPathFindingAstarWorld* world = GetWorld();
    qCPathFindingAstarNode* first = world ? world->FindNearestNode(start, limit) : nullptr;
    // A missing profile, world or start node passes null down to last, so one test covers every
    // failure.
    qCPathFindingAstarNode* last = first ? world->FindNearestNode(end, limit) : nullptr;
    if (!last)
    {
        m_uState = State_Failed;
        return;
    }
    Start(first, last);
}

void qCPathFindingAstarRequest::Start(qCPathFindingAstarNode* start, qCPathFindingAstarNode* end)
{
    // On a restart the stop hook runs first, so it still sees the old end nodes.
    if (m_uState == State_Waiting && m_pProfile)
        m_pProfile->OnRequestStopped(*this);
    m_pStartNode = start;
    m_pEndNode = end;
    m_uState = State_Waiting;
    if (m_pProfile)
        m_pProfile->OnRequestStarted(*this);
}

void qCPathFindingAstarRequest::Cancel()
{
    if (m_uState == State_Waiting && m_pProfile)
        m_pProfile->OnRequestStopped(*this);
    m_pStartNode = nullptr;
    m_pEndNode = nullptr;
    m_uState = State_Idle;
}

void qCPathFindingAstarRequest::SetPath(qCTVector<qCPathFindingAstarNode*>& path)
{
    m_vpPath.TakeFrom(path);
    m_uSearchWord = 0;
}

void qCPathFindingAstarRequest::DebugDraw(qCImRenderer& renderer) const
{
    if (m_uState != State_Found)
        return;
    qSImDrawParams line(m_oColour);
    line.m_fSize = 2.0f;
    const qCVec3 up(0.0f, 1.0f, 0.0f);
    // Starting at 1 means a path of zero or one node draws nothing; a null entry drops both
    // segments that touch it.
    for (u32 i = 1; i < m_vpPath.GetCount(); ++i)
        if (m_vpPath[i - 1] && m_vpPath[i])
            renderer.DrawLine(m_vpPath[i - 1]->GetPosition() + up, m_vpPath[i]->GetPosition() + up, line);
}

#include "game_framework/navigation/DetourRequest.h"

qINavigationWorld::~qINavigationWorld()
{
    while (!m_vpRequests.IsEmpty())
        m_vpRequests[m_vpRequests.GetCount() - 1]->Detach();
}

void qCDetourRequest::Attach(qINavigationWorld* world)
{
    Detach();
    if (!world)
        return;
    m_pWorld = world;
    world->m_vpRequests.Append(this);
    m_uStatus = Status_Bound;
}

void qCDetourRequest::Detach()
{
    if (m_pWorld)
        m_pWorld->m_vpRequests.Remove(this);
    m_pWorld = nullptr;
    ClearPath();
    m_uStatus = Status_Unbound;
}

void qCDetourRequest::ClearPath()
{
    m_vPoints.Clear();
    m_uStatusByte = 0;
}

u32 qCDetourRequest::FindPath(const qCVec3& from, const qCVec3& to, const qSNavQueryProfile& profile)
{
    ClearPath();
    if (!m_pWorld)
        return Status_NoPath;
    m_uStatus = m_pWorld->SearchPath(*this, from, to, profile);
    return m_uStatus;
}

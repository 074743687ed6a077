/*
 * Keeps a cluster's member list and vertex total in step. Adding or removing a member leaves the
 * centre alone, so CanAccept goes on measuring from the old one until UpdateCentre runs.
 */
#include "world/MergeMeshCluster.h"

#include "world/StaticMeshGo.h"

f32 qSMergeMeshCluster::UpdateCentre()
{
    const qCVec3 before = m_v3Centre;
    m_v3Centre = qCVec3(0.0f, 0.0f, 0.0f);
    if (!m_vpMembers.IsEmpty())
    {
        const f32 share = 1.0f / f32(m_vpMembers.GetCount());
        for (const qSMergeMeshEntry* member : m_vpMembers)
            m_v3Centre = m_v3Centre + member->m_v3Position * share;
    }
    return (m_v3Centre - before).GetNorm();
}

bool qSMergeMeshCluster::CanAccept(const qSMergeMeshEntry& entry) const
{
    if (!((entry.m_pObject->GetPosition() - m_v3Centre).GetNorm() < m_fRadius))
        return false;
    // The sum must stay below the limit: at 65535, a total of 65000 takes 534 more vertices but
    // not 535.
    if (!(entry.m_uVertexCount + u32(m_iVertexTotal) < m_uMaxVertexCount))
        return false;
    return !m_vpMembers.Contains(const_cast<qSMergeMeshEntry*>(&entry));
}

void qSMergeMeshCluster::AddMember(qSMergeMeshEntry& entry)
{
    m_vpMembers.Append(&entry);
    m_iVertexTotal += i32(entry.m_uVertexCount);
}

bool qSMergeMeshCluster::RemoveMember(qSMergeMeshEntry& entry)
{
    if (!m_vpMembers.Remove(&entry))
        return false;
    m_iVertexTotal -= i32(entry.m_uVertexCount);
    return true;
}

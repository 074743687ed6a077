/*
 * Keeps the graphs and profiles that belong to one world and answers nearest-node queries over the
 * graphs. Lists and back pointers change together: adding a member sets its world link, and
 * removing it or destroying the world clears the link. Graphs are not deleted here, and a profile
 * only by DeleteProfile.
 */
#include "navigation/pathfinding/PathFindingAstarWorld.h"

#include "meta/MetaClass.h"
#include "navigation/pathfinding/PathFindingAstarGraph.h"

#include <cmath>
#include <cstring>

Q_META_CLASS_REGISTER(qIPathFindingAstarWorld, qIPathFindingWorld, MetaClassOption_Abstract, nullptr)

qIPathFindingAstarWorld::~qIPathFindingAstarWorld()
{
    // Links are cleared so that graphs and profiles outliving the world do not keep a pointer to
    // it.
    for (qCPathFindingAstarGraph* graph : m_vpGraphs)
        graph->_SetWorld(nullptr);
    m_vpGraphs.Clear();
    while (qIPathFindingAstarProfile* profile = m_lProfiles.PopFirst())
        profile->_SetWorld(nullptr);
}

void qIPathFindingAstarWorld::RemoveProfile(qIPathFindingAstarProfile& profile)
{
    if (m_lProfiles.Contains(&profile))
        ProfileList::Unlink(&profile);
    profile._SetWorld(nullptr);
}

qCPathFindingAstarNode* qIPathFindingAstarWorld::FindNearestNode(const qCVec3& point, f32 limit) const
{
    qCPathFindingAstarNode* best = nullptr;
    // Graphs are searched by squared distance and boxes by plain distance, so both limits shrink
    // together. With limit 10 the search starts at 100; a node at squared distance 16 lowers them
    // to 16 and 4 for the later graphs.
    f32 bestSq = limit * limit;
    f32 bestDistance = limit;
    for (const qCPathFindingAstarGraph* graph : m_vpGraphs)
    {
        if (!qPathFindingAstarBox::IsNear(graph->GetBounds(), point, bestDistance))
            continue;
        f32 sq = 0.0f;
        if (qCPathFindingAstarNode* node = graph->FindNearestNode(point, bestSq, sq))
        {
            best = node;
            bestSq = sq;
            bestDistance = std::sqrt(sq);
        }
    }
    return best;
}

void qIPathFindingAstarWorld::AddGraph(qCPathFindingAstarGraph& graph)
{
    m_vpGraphs.Append(&graph);
    graph._SetWorld(this);
}

void qIPathFindingAstarWorld::RemoveGraph(qCPathFindingAstarGraph& graph)
{
    graph._SetWorld(nullptr);
    m_vpGraphs.Remove(&graph);
}

void qIPathFindingAstarWorld::AddProfile(qIPathFindingAstarProfile& profile)
{
    // A profile still in another world's list leaves it here: the list moves a linked node.
    m_lProfiles.Prepend(&profile);
    profile._SetWorld(this);
}

void qIPathFindingAstarWorld::DeleteProfile(qIPathFindingAstarProfile* profile)
{
    if (!profile)
        return;
    // Clearing the world link first keeps the profile's destructor from calling RemoveProfile
    // again.
    RemoveProfile(*profile);
    delete profile;
}

qIPathFindingAstarProfile* qIPathFindingAstarWorld::FindProfile(const qCTStringRef<qChar>& name) const
{
    // AddProfile prepends, so of two profiles with the same name the one added later is found.
    for (qIPathFindingAstarProfile* profile : m_lProfiles)
        if (profile->m_sName.GetLength() == name.GetLength() &&
            std::memcmp(profile->m_sName.CStr(), name.GetData(), name.GetLength()) == 0)
            return profile;
    return nullptr;
}

void qIPathFindingAstarWorld::DebugDraw(qCImRenderer& renderer) const
{
    for (const qCPathFindingAstarGraph* graph : m_vpGraphs)
        graph->DebugDraw(renderer);
    for (const qIPathFindingAstarProfile* profile : m_lProfiles)
        for (const qCPathFindingAstarRequest* request : profile->GetRequests())
            request->DebugDraw(renderer);
}

// The A* flavour of the path-finding world: it gathers graphs and request profiles, answers
// nearest-node queries and hears of the graphs' changes. Nothing in the game derives from it.
#pragma once

#include "game_framework/navigation/PathFindingWorld.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "navigation/pathfinding/PathFindingAstarRequest.h"

class qCImRenderer;
class qCPathFindingAstarGraph;
class qCPathFindingAstarNode;

class qIPathFindingAstarWorld : public qIPathFindingWorld
{
    Q_META_CLASS(qIPathFindingAstarWorld, 0x015FA334u)

public:
    using ProfileList = qCTNodeList<qIPathFindingAstarProfile>;

    qIPathFindingAstarWorld() = default;
    // Graphs and profiles still registered are let go (their world links cleared).
    ~qIPathFindingAstarWorld() override;

    // Out of the list, world link cleared.
    virtual void RemoveProfile(qIPathFindingAstarProfile& profile);
    // Over every graph, strictly nearer than limit; the earlier graph wins a tie.
    virtual qCPathFindingAstarNode* FindNearestNode(const qCVec3& point, f32 limit) const;
    virtual void OnNodeAdded(qCPathFindingAstarNode& node) { (void)node; }
    // Before the node moves.
    virtual void OnNodeMoved(qCPathFindingAstarNode& node, const qCVec3& position)
    {
        (void)node;
        (void)position;
    }
    virtual void OnNodesLinked(qCPathFindingAstarNode& node, qCPathFindingAstarNode& other)
    {
        (void)node;
        (void)other;
    }
    // Before the link goes.
    virtual void OnNodesUnlinked(qCPathFindingAstarNode& node, qCPathFindingAstarNode& other)
    {
        (void)node;
        (void)other;
    }

    void AddGraph(qCPathFindingAstarGraph& graph);
    void RemoveGraph(qCPathFindingAstarGraph& graph);
    // At the head of the list.
    void AddProfile(qIPathFindingAstarProfile& profile);
    // RemoveProfile, then destroyed.
    void DeleteProfile(qIPathFindingAstarProfile* profile);
    // The first in list order with exactly that name.
    qIPathFindingAstarProfile* FindProfile(const qCTStringRef<qChar>& name) const;
    // Every graph, then every request of every profile.
    void DebugDraw(qCImRenderer& renderer) const;

    const qCTVector<qCPathFindingAstarGraph*>& GetGraphs() const { return m_vpGraphs; }
    ProfileList& GetProfiles() { return m_lProfiles; }
    const ProfileList& GetProfiles() const { return m_lProfiles; }

private:
    qCTVector<qCPathFindingAstarGraph*> m_vpGraphs; // not owned
    ProfileList m_lProfiles;
};

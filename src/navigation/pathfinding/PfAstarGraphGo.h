// A* grid graphs placed in levels: a game object owning a graph component, which owns one graph
// filled with a square grid of nodes round the object (points inside other objects left out), and
// a component embedding one A* request with its waypoint cursor.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoComponent.h"
#include "navigation/pathfinding/PathFindingAstarRequest.h"

#include <limits>

class qCPathFindingAstarGraph;

class qCGoCptPfAstarGraph : public qCGoComponent
{
    Q_META_CLASS(qCGoCptPfAstarGraph, 0x0163A113u)

public:
    // Larger grids are refused (logged): a stored size alone must not ask for millions of nodes.
    static constexpr u32 kMaxGridSize = 1024;

    qCGoCptPfAstarGraph();
    qCGoCptPfAstarGraph(const qCGoCptPfAstarGraph&) = delete;
    qCGoCptPfAstarGraph& operator=(const qCGoCptPfAstarGraph&) = delete;
    ~qCGoCptPfAstarGraph() override;

    // The component part, then the graph as a reference (a stored null leaves an empty graph).
    bool Serialize(qISerializer& s) override;
    // Drawn here unless a world draws it.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // A size x size grid centred on origin in x and z, at its height, spacing apart; points inside
    // another object's debug box get no node; four-neighbour links. Adds to what the graph holds.
    void GenerateGrid(const qCVec3& origin, f32 spacing, u32 size);

    qCPathFindingAstarGraph& GetGraph() const { return *m_pGraph; }

private:
    qCPathFindingAstarGraph* m_pGraph;
    // Made by a load whose object table may still take it back while the load fails.
    bool m_bGraphFromLoad = false;
};

class qCGoCptPfAstarRequest : public qCGoComponent
{
    Q_META_CLASS(qCGoCptPfAstarRequest, 0x0163A112u)

public:
    qCGoCptPfAstarRequest() = default;
    qCGoCptPfAstarRequest(const qCGoCptPfAstarRequest&) = delete;
    qCGoCptPfAstarRequest& operator=(const qCGoCptPfAstarRequest&) = delete;

    // The component part, the limit, the name.
    bool Serialize(qISerializer& s) override;
    // A bound request leaves its profile's list (not cancelled).
    void OnExitScene() override;
    static void _RegisterMembers(qIMetaClass* meta);

    // Stores both points, then asks for the end nodes with no limit.
    void FindPath(const qCVec3& start, const qCVec3& end);
    void CancelPath() { m_oRequest.Cancel(); }

    // The waypoints are the start, the path's nodes and the end.
    u32 GetWaypointCount() const { return m_oRequest.m_vpPath.GetCount() + 2; }
    u32 GetWaypointIndex() const { return m_uCursor; }
    void NextWaypoint() { ++m_uCursor; }
    bool IsAtLastWaypoint() const { return m_uCursor == m_oRequest.m_vpPath.GetCount() - 1; }
    qCVec3 GetCurrentWaypoint() const;
    qCVec3 GetPreviousWaypoint() const;

    qCPathFindingAstarRequest& GetRequest() { return m_oRequest; }

    // Stored; FindPath does not use them.
    f32 m_fLimit = std::numeric_limits<f32>::max();
    qCTString<qChar> m_sName;

private:
    qCPathFindingAstarRequest m_oRequest;
    qCVec3 m_v3Start{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3End{0.0f, 0.0f, 0.0f};
    u32 m_uCursor = 0;
};

class qCPfAstarGraphGO : public qCGameObject
{
    Q_META_CLASS(qCPfAstarGraphGO, 0x0000174Bu)

public:
    static constexpr u32 kNewGridSize = 16;

    qCPfAstarGraphGO();
    qCPfAstarGraphGO(const qCPfAstarGraphGO&) = delete;
    qCPfAstarGraphGO& operator=(const qCPfAstarGraphGO&) = delete;
    ~qCPfAstarGraphGO() override;

    // The object part, the graph component in place, the spacing, the size, the crosses flag.
    bool Serialize(qISerializer& s) override;
    // A grid not generated yet (size 0) is generated at size 16.
    void OnEnterScene() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The graph's bounds, untransformed.
    void GetDebugBox(qCOBox3& out) const override;
    qCVec3 GetPosition() const override { return m_v3Origin; }
    // The graph follows by the difference.
    void SetPosition(const qCVec3& position) override;
    void SetWorldPosition(const qCVec3& position) override { SetPosition(position); }
    qCQuaternion GetRotation() const override { return qCQuaternion(); }
    void SetRotation(const qCQuaternion&) override {}
    static void _RegisterMembers(qIMetaClass* meta);

    // The editor's "Create graph" button: always reads false; any set regenerates the grid.
    bool _UiGetCreateGraph() const { return false; }
    void _UiSetCreateGraph(bool);

    qCGoCptPfAstarGraph* GetGraphCpt() const { return m_pGraphCpt; }
    qCPathFindingAstarGraph& GetGraph() const { return m_pGraphCpt->GetGraph(); }

    f32 m_fGridSpace = 2.5f;
    u32 m_uGridSize = 0; // 0: no grid generated yet
    bool m_bCrosses = false; // stored and edited only

private:
    qCGoCptPfAstarGraph* m_pGraphCpt;
    qCVec3 m_v3Origin{0.0f, 0.0f, 0.0f};
};

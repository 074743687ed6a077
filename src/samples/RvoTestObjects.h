// Avoidance test objects. The RVO test samples an avoiding velocity for itself, moving along its
// forward axis among nodes scattered at game start. The RVO test scene holds the settings shared
// by any number of RVO test agents and the quadtree they publish their nodes in; every frame each
// agent first computes its move from the nodes published the frame before (priority 10), then
// all publish (priority 5).
#pragma once

#include "entity/gameplay/SteeringAngle.h"
#include "game_framework/navigation/Gpn.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/PosRotGo.h"
#include "navigation/pathfinding/RVOResult.h"
#include "partitioning/BasicQuadTree2.h"

#include <memory>

class qCRVOTestGo : public qCPosRotGo
{
    Q_META_CLASS(qCRVOTestGo, 213439129u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    static constexpr f32 kQueryRadius = 10.0f;

    qCRVOTestGo();
    ~qCRVOTestGo() override;

    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // The agent follows the object, then avoids the nodes within 10 units.
    void GameUpdate(const qSTime& time) override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    const qCRVOResult& GetResult() const { return m_oResult; }
    const qCTVector<qCGpn*>& GetNodes() const { return m_vNodes; }

    f32 m_fGpnRadius = 1.0f;
    u32 m_uGpnCount = 0;
    f32 m_fGpnSpawnRadius = 10.0f;
    f32 m_fGpnSpeed = 5.0f;
    f32 m_fTestMaxSpeed = 5.0f;
    f32 m_fTestTargetSpeed = 2.5f;
    f32 m_fTestCurSpeed = 1.0f;
    qCRVOSettings m_oRVOSettings;

private:
    void Synchronise();
    void ReleaseNodes();

    qCBasicQuadTree2 m_oQuadTree;
    qCGpn m_oNode;
    qCTVector<qCGpn*> m_vNodes;
    qCRVOResult m_oResult;
    // The first drawing of the grids is logged (what a program run can check).
    bool m_bDrawLogged = false;
};

class qCRVOTestAgentGo;

class qCRVOTestSceneGo : public qCPosRotGo
{
    Q_META_CLASS(qCRVOTestSceneGo, 213634110u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    // How close to its target a stopped agent counts as arrived.
    static constexpr f32 kArrivalDistance = 0.25f;

    qCRVOTestSceneGo();

    bool Serialize(qISerializer& s) override;
    // Watches the agents: reports once when every one has arrived, and the first overlap seen.
    void GameUpdate(const qSTime& time) override;
    void OnGameStart() override;
    // Draws nothing; the first drawing logs where the first agent stands on screen, for pictures.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    qCBasicQuadTree2& GetQuadTree() { return m_oQuadTree; }
    bool HasReportedArrival() const { return m_bArrivalReported; }
    bool HasSeenOverlap() const { return m_bOverlapSeen; }

    qCRVOSettings m_oRVOSettings;
    f32 m_fRadius = 1.0f;
    f32 m_fVelocityMax = 5.0f;
    qCSteeringDef m_oTargetSteering;
    f32 m_fMinSteeringToMove = 1.0f;
    f32 m_fMinSpeedToMove = 1.0f;
    f32 m_fMaxSteeringToStop = 0.5f;
    f32 m_fMaxSpeedToStop = 0.1f;

private:
    void CollectAgents(qCTVector<qCRVOTestAgentGo*>& out) const;
    // Logs the first overlapping pair (in the agents' order) and remembers one was seen.
    void ReportFirstOverlap(const qCTVector<qCRVOTestAgentGo*>& agents, const qSTime& time);

    qCBasicQuadTree2 m_oQuadTree;
    bool m_bArrivalReported = false;
    bool m_bOverlapSeen = false;
    bool m_bProbeLogged = false;
};

class qCRVOTestAgentGo : public qCPosRotGo
{
    Q_META_CLASS(qCRVOTestAgentGo, 213634106u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr i32 kMovePriority = 10;
    static constexpr i32 kPublishPriority = 5;
    static constexpr f32 kQueryRadius = 10.0f;

    qCRVOTestAgentGo();
    ~qCRVOTestAgentGo() override;

    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Steers toward the target, avoiding the nodes published the frame before.
    void _DynamicUpdate(const qSTime& time);
    // Publishes the simulated position and velocity.
    void _GpnUpdate(const qSTime& time);

    using MoveStep = qCTGameAtomArrayScheduleStep<qCRVOTestAgentGo, &qCRVOTestAgentGo::_DynamicUpdate, kMovePriority,
                                                  kTypeId>;
    using PublishStep = qCTGameAtomArrayScheduleStep<qCRVOTestAgentGo, &qCRVOTestAgentGo::_GpnUpdate,
                                                     kPublishPriority, kTypeId>;

    qCRVOTestSceneGo* GetTestScene() const { return m_pScene; }
    const qCGpn& GetNode() const { return m_oNode; }
    const qCRVOResult* GetResult() const { return m_pResult.get(); }
    const qCVec3& GetSimulatedPosition() const { return m_v3SimulatedPosition; }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    const qCVec3& GetPreferredVelocity() const { return m_v3PreferredVelocity; }
    bool IsStopped() const { return m_bStopped; }
    bool IsInSteps() const { return m_oMoveStep.IsMember() || m_oPublishStep.IsMember(); }

    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};

private:
    void Release();

    qCRVOTestSceneGo* m_pScene = nullptr;
    qCGpn m_oNode;
    std::unique_ptr<qCRVOResult> m_pResult;
    bool m_bStopped = true;
    qCVec3 m_v3SimulatedPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3IntegratedVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreferredVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Steering{0.0f, 0.0f, 0.0f};
    qCGameAtomStepMembership m_oMoveStep;
    qCGameAtomStepMembership m_oPublishStep;
};

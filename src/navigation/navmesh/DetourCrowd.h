// Crowds of agents on the world's current (single, whole) navigation mesh: a Detour crowd whose
// agents share one set of parameters edited on the single-mesh game object. Handles give callers
// an index into a crowd.
#pragma once

#include "kernel/containers/NodeList.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "platform/Types.h"

#include <DetourCrowd.h>

class qCDetourWorld;

class qCDetourCrowdAgentSettings : public qISerializable
{
    Q_META_CLASS(qCDetourCrowdAgentSettings, 0x000017B4u)

public:
    qCDetourCrowdAgentSettings();
    qCDetourCrowdAgentSettings(const qCDetourCrowdAgentSettings&) = default;
    qCDetourCrowdAgentSettings& operator=(const qCDetourCrowdAgentSettings&) = default;

    // Seven floats (radius, height, acceleration, speed, collision and path ranges, separation)
    // then the update flags and avoidance type bytes; no version gate.
    bool Serialize(qISerializer& s) override;

    f32 GetRadius() const { return m_oParams.radius; }
    void SetRadius(f32 v) { m_oParams.radius = v; }
    f32 GetAccelerationMax() const { return m_oParams.maxAcceleration; }
    void SetAccelerationMax(f32 v) { m_oParams.maxAcceleration = v; }
    f32 GetSpeedMax() const { return m_oParams.maxSpeed; }
    void SetSpeedMax(f32 v) { m_oParams.maxSpeed = v; }
    f32 GetCollisionQueryRange() const { return m_oParams.collisionQueryRange; }
    void SetCollisionQueryRange(f32 v) { m_oParams.collisionQueryRange = v; }
    f32 GetPathOptimizationRange() const { return m_oParams.pathOptimizationRange; }
    void SetPathOptimizationRange(f32 v) { m_oParams.pathOptimizationRange = v; }
    f32 GetSeparationWeight() const { return m_oParams.separationWeight; }
    void SetSeparationWeight(f32 v) { m_oParams.separationWeight = v; }

    dtCrowdAgentParams m_oParams;
};

class qCDetourCrowd;

// An agent of a crowd; index -1 is none.
struct qSDetourCrowdAgentHandle
{
    qCDetourCrowd* m_pCrowd = nullptr;
    i32 m_iIndex = -1;
    bool m_bTargetRequested = false;

    // Null unless the index lies within the crowd's agents.
    const dtCrowdAgent* GetAgent() const;
    // The agent (when there is one) leaves; the handle becomes none either way.
    void RemoveAgent();
    // The nearest polygon to the position within 5 m each way becomes the agent's target. A second
    // request while one is set clears the request flag and fails; a failed look-up changes nothing.
    bool RequestMoveTarget(const qCVec3& position);
};

class qCDetourCrowd : public qISerializable, public qCTNodeListNode<qCDetourCrowd>
{
public:
    static constexpr u32 kCapacity = 128;

    explicit qCDetourCrowd(qCDetourWorld* world) : m_pWorld(world) {}
    qCDetourCrowd(const qCDetourCrowd&) = delete;
    qCDetourCrowd& operator=(const qCDetourCrowd&) = delete;

    // On the world's current mesh; without one the Detour crowd stays uninitialised (and is then
    // never updated). Four avoidance presets of rising quality, the last the agents' default.
    void Init(qCDetourCrowdAgentSettings* settings);
    // Nothing on an uninitialised crowd.
    void Update(f32 elapsed, dtCrowdAgentDebugInfo* debug = nullptr);
    qSDetourCrowdAgentHandle AddAgent(const qCVec3& position);
    qSDetourCrowdAgentHandle AddAgent(const qCVec3& position, const dtCrowdAgentParams& params);

    bool IsInitialised() const { return m_bInitialised; }
    dtCrowd& GetDetourCrowd() { return m_oCrowd; }
    const dtCrowd& GetDetourCrowd() const { return m_oCrowd; }

    qCDetourWorld* m_pWorld;
    qCDetourCrowdAgentSettings* m_pSettings = nullptr;
    u32 m_uAgentCapacity = 0;

private:
    dtCrowd m_oCrowd;
    bool m_bInitialised = false;
};

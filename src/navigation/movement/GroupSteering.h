// Group steering: one classic behaviour of the entity among the agents its traverser finds (flee,
// seek, arrival, evade, separation, cohesion, alignment), shaped by a steering definition and
// published as a steering vector for locomotion. It does not move the entity.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/SteeringAngle.h"
#include "kernel/containers/Vector.h"
#include "meta/EnumMetaClass.h"

class qCEntityCpntGpn;
class qCEntityCpntGpnTraverser;
class qCGpn;

enum qSSteeringBehaviour : u32
{
    SteeringBehaviour_Flee = 0,
    SteeringBehaviour_Seek,
    SteeringBehaviour_Arrival,
    SteeringBehaviour_ArrivalAtSpeed,
    SteeringBehaviour_Evade,
    SteeringBehaviour_Separation,
    SteeringBehaviour_Cohesion,
    SteeringBehaviour_Alignment,
    SteeringBehaviour_Count
};
Q_META_ENUM(qSSteeringBehaviour, 0x7A3C5F00u)

class qCEntityCpntGroupSteeringSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGroupSteeringSettings, 0x1045395Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntGroupSteeringSettings();
    qCEntityCpntGroupSteeringSettings(const qCEntityCpntGroupSteeringSettings&) = delete;
    qCEntityCpntGroupSteeringSettings& operator=(const qCEntityCpntGroupSteeringSettings&) = delete;

    // Base, both pickers, the behaviour, the definition; minor 0 then held four dropped floats,
    // later minors the speed and arrival velocity.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oTraverserPicker{this};
    qCEntityCpntPicker m_oGpnPicker{this};
    qCSteeringDef m_oSteeringDef;
    qCTEntityCpntValuePicker<f32> m_oSpeed{this, 0.0f};
    qCTEntityCpntValuePicker<qCVec3> m_oArrivalVelocity{this, qCVec3(0.0f, 0.0f, 0.0f)};
    u32 m_eBehaviour = SteeringBehaviour_Flee;
};

class qCEntityCpntGroupSteering : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGroupSteering, 0x10453960u)

public:
    static constexpr i32 kStepPriority = 1000;
    static constexpr u32 kSteeringValueId = 0x10453B67u;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    // Publishes a zero steering.
    void OnDeactivate() override;

    const qCVec3& GetSteering() const { return m_v3Steering; }

    // The single-target behaviours (flee to arrival at speed) from self towards target.
    static qCVec3 ComputeToTarget(u32 behaviour, const qCSteeringDef& def, const qCVec3& self, const qCVec3& velocity,
                                  const qCVec3& target, f32 speed, const qCVec3& arrivalVelocity);
    // The group behaviours (evade to alignment) of self among nodes.
    static qCVec3 ComputeInGroup(u32 behaviour, const qCSteeringDef& def, const qCGpn& self,
                                 const qCTVector<qCGpn*>& nodes);

    // What every step reads, together after the base part; the pickers, read by the target
    // behaviours only, after.
    qCEntityCpntGpnTraverser* m_pTraverser = nullptr;
    qCEntityCpntGpn* m_pGpn = nullptr;
    qCEntityValueListeners m_vpSteeringListeners;
    qCVec3 m_v3Steering{0.0f, 0.0f, 0.0f};
    qCEntityCpntValuePickerRt m_oSpeedRt;
    qCEntityCpntValuePickerRt m_oArrivalVelocityRt;

private:
    const qCEntityCpntGroupSteeringSettings* Settings() const
    {
        return static_cast<const qCEntityCpntGroupSteeringSettings*>(m_pSettings);
    }
};

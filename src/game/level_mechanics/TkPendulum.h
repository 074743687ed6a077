// The pendulum: a weight on a rigid rope from a pivot, under strong gravity, kept to the rope
// length and a largest swing angle, and damped. Each frame it publishes the weight's position, the
// entity's forward axis and the rope, and may place a 3D node of its entity at the weight. Vertical
// moves of the entity carry the weight; a teleport restarts the swing at the entity.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/Vector.h"

class qCEntity;
class qCEntityCpnt3dNode;

class qCTkEntityCpntPendulumSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPendulumSettings, 0x14A1C301u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntPendulumSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oPivot;
    qCEntityCpntValuePicker m_oLength;
    qCEntityCpntValuePicker m_oInitialVelocity;
    qCEntityCpntValuePicker m_oDamping;
    qCEntityCpntValuePicker m_oMaxAngle;
    qCEntityCpntPicker m_oWeightNode;
};

class qCTkEntityCpntPendulum : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPendulum, 0x14A1C302u)

public:
    static constexpr i32 kPostUpdatePriority = 290;
    static constexpr u32 kWeightPositionValueId = 0x13A8B7EBu;
    static constexpr u32 kForwardValueId = 0x13A8B7ECu;
    static constexpr u32 kRopeValueId = 0x13A8B7EDu;
    static constexpr f32 kGravity = 9.81f * 4.0f;
    static constexpr f32 kMaxAngleCorrectionSpeed = 31.415928f;
    // Shorter ropes (and weights this close to the pivot) keep the last rope direction.
    static constexpr f32 kMinRope = 1e-4f;

    qCTkEntityCpntPendulum() = default;
    qCTkEntityCpntPendulum(const qCTkEntityCpntPendulum& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The swing restarts at the entity, still.
    virtual void OnEntityTeleported(qCEntity* entity);

    // One frame of the simulation.
    void Simulate(f32 dt);
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    const qCVec3& GetWeightPosition() const { return m_v3Weight; }

private:
    const qCTkEntityCpntPendulumSettings* GetPendulumSettings() const
    {
        return static_cast<const qCTkEntityCpntPendulumSettings*>(m_pSettings);
    }
    f32 ReadFloat(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) const;
    qCVec3 ReadVec3(const qCEntityCpntValuePickerRt& rt, const qCEntityCpntValuePicker& picker) const;
    qCVec3 Axis(const qCVec3& local) const;

    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Weight{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousEntity{0.0f, 0.0f, 0.0f};
    // The last usable rope direction (straight down until the first).
    qCVec3 m_v3Direction{0.0f, -1.0f, 0.0f};
    qCEntityCpntValuePickerRt m_oPivot;
    qCEntityCpntValuePickerRt m_oLength;
    qCEntityCpntValuePickerRt m_oInitialVelocity;
    qCEntityCpntValuePickerRt m_oDamping;
    qCEntityCpntValuePickerRt m_oMaxAngle;
    qCEntityValueListeners m_oWeightListeners;
    qCEntityValueListeners m_oForwardListeners;
    qCEntityValueListeners m_oRopeListeners;
    qCEntityCpnt3dNode* m_pWeightNode = nullptr;
    bool m_bRegistered = false;
};

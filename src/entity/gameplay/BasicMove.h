// Movement by velocity: the basic move gives its entity a constant velocity along a locator's
// forward axis; the basic dynamic is a point mass (gravity, drag or ground friction, a constant
// force, timed forces from hits) kept on the ground by a ray test after every move. Both lend a
// velocity modifier to the entity, which moves itself, and publish the motion values.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityModifier.h"
#include "entity/ModifiersHolder.h"
#include "game_framework/physics/PhysicFlags.h"

#include <memory>
#include <vector>

class qCEntityCpntHittable;
struct qSEntityHitEvent;

// The four motion values that movement components publish, in their publishing order.
class qCEntityMotionValues
{
public:
    static constexpr u32 kVelocityValueId = 0x13324D47u;
    static constexpr u32 kDirectionValueId = 0x13324D4Au;
    static constexpr u32 kHorizontalDirectionValueId = 0x13324D4Du;
    static constexpr u32 kSpeedValueId = 0x13324D50u;

    // The listeners of one of the four ids, null for any other.
    qCEntityValueListeners* Find(u32 valueId);
    // Velocity, direction (the entity's forward axis when the velocity is about 0), horizontal
    // direction, speed.
    void Publish(const qCVec3& velocity, const qCEntity* entity) const;

    // The local z axis of the entity's rotation.
    static qCVec3 GetForward(const qCEntity* entity);

private:
    qCEntityValueListeners m_vVelocity;
    qCEntityValueListeners m_vDirection;
    qCEntityValueListeners m_vHorizontalDirection;
    qCEntityValueListeners m_vSpeed;
};

class qCEntityCpntBasicMoveSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicMoveSettings, 0x1342284Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntBasicMoveSettings() { m_oLocator.SetOwner(this); }

    // The base, the speed picker, the locator.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCTEntityCpntValuePicker<f32> m_oSpeedPicker{this, 1.0f};
    // Its z axis gives the direction.
    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityCpntBasicMove : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicMove, 0x13422850u)

public:
    static constexpr i32 kStepPriority = 700;

    qCEntityCpntBasicMove() = default;
    // The copy is unbound: a bound locator sits in its entity's lists.
    qCEntityCpntBasicMove(const qCEntityCpntBasicMove& other)
        : qIEntityCpnt(other), m_oVelocityModifier(other.m_oVelocityModifier.m_v3Value), m_oSpeed(other.m_oSpeed)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Auto-deactivating: the velocity goes once to the entity's impulse listeners instead.
    void OnActivate() override;
    void OnDeactivate() override;

    const qCVec3& GetVelocity() const { return m_oVelocityModifier.m_v3Value; }

private:
    qCVec3 ComputeVelocity() const;

    qCEntityVec3Modifier m_oVelocityModifier;
    qCEntityCpntValuePickerRt m_oSpeed;
    qCEntity3dLocator m_oLocator;
    qCEntityMotionValues m_oMotion;
};

class qCEntityCpntBasicDynamicSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicDynamicSettings, 0x107E298Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntBasicDynamicSettings();

    // Positional; the bounce from minor 3, the speeds from 1, the ground flags from 3, the
    // resistance from 2, the force pickers from 4, the ray height from 5.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fStopSpeed = 0.01f;
    f32 m_fMaxSpeed = 100.0f;
    // Used as at least 0.01 when dividing.
    f32 m_fMass = 100.0f;
    // Along the world up axis.
    f32 m_fGravity = -10.0f;
    // Quadratic drag while airborne; friction deceleration while grounded.
    f32 m_fAirFriction = 0.1f;
    f32 m_fGroundFriction = 0.1f;
    f32 m_fBounce = 0.0f;
    qCTEntityCpntValuePicker<qCVec3> m_oForcePicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<f32> m_oForceScalePicker{this, 1.0f};
    bool m_bGroundCollision = true;
    // The ground ray goes straight down through the new position instead of along the move.
    bool m_bVerticalGroundRay = true;
    qCPhysicFilter m_oGroundFilter;
    // Active while grounded.
    qCEntityCpntPicker m_oGroundedCpntPicker{this};
    f32 m_fGroundRayHeight = 1000.0f;
    // Whose accepted hits eject the entity.
    qCEntityCpntPicker m_oHittablePicker{this};
    // 0..1.
    qCTEntityCpntValuePicker<f32> m_oEjectionResistancePicker{this, 0.0f};
};

class qCEntityCpntBasicDynamic : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicDynamic, 0x107E298Du)

public:
    static constexpr i32 kStepPriority = 700;

    qCEntityCpntBasicDynamic() = default;
    // Runtime pickers, modifier vectors, grounded flag and picked pointers; the force holder's
    // timed forces stay with the original.
    qCEntityCpntBasicDynamic(const qCEntityCpntBasicDynamic& other);
    ~qCEntityCpntBasicDynamic() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Turns an accepted hit into an ejection: a timed force or an impulse.
    virtual void ApplyHitEjection(const qSEntityHitEvent& event);

    // The entity's moved listener: tests the ground along or below the move.
    void _OnEntityMove(const qCVec3& previous, qCVec3& next);
    void _OnEntityImpulse(const qCVec3& impulse, const qCVec3& origin);
    void _OnEntityContact(const qCVec3& normal, void* sender);
    void _OnHit(const qSEntityHitEvent& event);

    const qCVec3& GetVelocity() const { return m_oVelocityModifier.m_v3Value; }
    bool IsGrounded() const { return m_bGrounded; }
    qCEntityModifiersHolder& GetForces() { return m_oForce; }
    const qCEntityVec3Modifier& GetGravityForce() const { return m_oGravityForce; }
    const qCEntityVec3Modifier& GetFrictionForce() const { return m_oFrictionForce; }
    const qCEntityVec3Modifier& GetConstantForce() const { return m_oConstantForce; }

private:
    const qCEntityCpntBasicDynamicSettings* GetDynamicSettings() const
    {
        return static_cast<const qCEntityCpntBasicDynamicSettings*>(m_pSettings);
    }
    void SetVelocity(const qCVec3& velocity);
    void ComputeFriction(f32 elapsed);
    void ComputeConstantForce();
    void SetGrounded(bool grounded);
    // Frees the ejection forces whose time ran out (all of them with all set).
    void FreeEjectionForces(bool all);

    qCEntityModifiersHolder m_oForce;
    qCEntityVec3Modifier m_oGravityForce;
    qCEntityVec3Modifier m_oFrictionForce;
    qCEntityCpntValuePickerRt m_oForceValue;
    qCEntityCpntValuePickerRt m_oForceScale;
    qCEntityVec3Modifier m_oConstantForce;
    qCEntityVec3Modifier m_oVelocityModifier;
    bool m_bGrounded = false;
    qIEntityCpnt* m_pGroundedCpnt = nullptr;
    qCEntityCpntHittable* m_pHittable = nullptr;
    qCEntityCpntValuePickerRt m_oEjectionResistance;
    qCEntityMotionValues m_oMotion;
    // The timed forces of hits: the holder keeps them only by pointer.
    std::vector<std::unique_ptr<qCEntityVec3Modifier>> m_vEjectionForces;
};

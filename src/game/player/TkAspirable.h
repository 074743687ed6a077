// The aspirable component: what the hero's vacuum can pull, catch, store and throw. A small state
// machine driven by the vacuum (idle, caught, caught last, at the barrel, in the inventory,
// thrown) that shrinks the object into the barrel, regrows it when thrown and lets it fly and slow
// down; anchored objects accumulate aspiration time or return to their resting place.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/Quaternion.h"

class qCTkEntityCpntVacuum;

class qCTkEntityCpntAspirableSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntAspirableSettings, 0x13C4573Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 16;

    qCTkEntityCpntAspirableSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oCatchCpnt;
    qCEntityCpntPicker m_oThrowCpnt;
    qCEntityCpntPicker m_oPullCpnt;
    qCEntityCpntPicker m_oStopCpnt;
    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntValuePicker m_oPullAcceleration;
    qCEntityCpntValuePicker m_oDeceleration;
    qCEntityCpntValuePicker m_oTransitionTime;
    qCEntityCpntValuePicker m_oCatchRadius;
    qCEntityCpntValuePicker m_oReleasedOnStop;
    bool m_bInert = false;
    u32 m_uInventorySlots = 1;
    bool m_bHeavy = false;
    bool m_bKeyObject = false;
    qCEntityCpntValuePicker m_oAnchored;
    qCEntityCpntValuePicker m_oAspirationTime;
    qCEntityCpntPicker m_oAspiratedCpnt;
    bool m_bHeldWhileAspirated = true;
    f32 m_fReturnTime = 1.0f; // not stored
    qCEntity3dTransformPicker m_oTransform;
    qCPhysicFilter m_oFilter;
    qCEntityCpntPicker m_oBlockedCpnt;
    f32 m_fBarrelBackOffset = 0.1f;
};

class qCTkEntityCpntAspirable : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntAspirable, 0x13C4573Bu)

public:
    enum EState : u32
    {
        State_Idle = 0,
        State_Caught = 1,
        State_LastCaught = 2,
        State_AtBarrel = 3,
        State_InInventory = 4,
        State_Thrown = 5,
    };
    static constexpr u32 kTimerValueId = 0x13F961C9u;
    static constexpr u32 kBusyValueId = 0x14334E49u;
    static constexpr i32 kPostUpdatePriority = 1000;
    // "IDLE", "CAUGHT"...; "" out of range.
    static const char* GetStateLabel(u32 state);

    qCTkEntityCpntAspirable() = default;
    qCTkEntityCpntAspirable(const qCTkEntityCpntAspirable& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    void Catch(qCTkEntityCpntVacuum* vacuum, bool last);
    void Pull(qCTkEntityCpntVacuum* vacuum, f32 force);
    void Aspirate(f32 dt, f32 distanceSquared);
    void Throw(qCTkEntityCpntVacuum* vacuum);
    // Let go by its vacuum: idle and still at its full size, with no holder.
    void Drop();
    void MarkStored();

    EState GetState() const { return m_eState; }
    u32 GetInventorySlots() const;
    bool IsHeavy() const;
    bool IsKeyObject() const;
    bool IsHeldWhileAspirated() const;
    f32 GetCatchRadius() const { return m_oCatchRadius.GetValue().GetFloat(); }
    bool IsAnchored() const { return m_oAnchored.GetValue().GetBool(); }
    bool IsAspiratedEnough() const { return m_fAspiratedTime > m_oAspirationTime.GetValue().GetFloat(); }
    bool IsReleasedOnStop() const { return m_oReleasedOnStop.GetValue().GetBool(); }
    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    void SetVelocity(const qCVec3& velocity) { m_v3Velocity = velocity; }
    f32 GetTimer() const { return m_fTimer; }
    f32 GetAspiratedTime() const { return m_fAspiratedTime; }
    qCTkEntityCpntVacuum* GetVacuum() const { return m_pVacuum; }
    // Its pose relative to the muzzle while shown there: the transform listener's picked position
    // and Euler rotation (identity without links).
    void GetHoldTransform(qCQuaternion& rotation, qCVec3& offset) const;
    const qCEntity3dTransformListener& GetTransformListener() const { return m_oTransformListener; }

private:
    const qCTkEntityCpntAspirableSettings* GetAspirableSettings() const
    {
        return static_cast<const qCTkEntityCpntAspirableSettings*>(m_pSettings);
    }
    // The transition time, never 0 or less: the interpolations divide by it.
    f32 TransitionTime() const;
    void UpdateIdle(f32 dt);

    qCEntityCpntValuePickerRt m_oSpeed;
    qCEntityCpntValuePickerRt m_oPullAcceleration;
    qCEntityCpntValuePickerRt m_oDeceleration;
    qCEntityCpntValuePickerRt m_oTransitionTime;
    qCEntityCpntValuePickerRt m_oCatchRadius;
    qCEntityCpntValuePickerRt m_oReleasedOnStop;
    EState m_eState = State_Idle;
    qCVec3 m_v3InitialScale{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3RestPosition{0.0f, 0.0f, 0.0f};
    qIEntityCpnt* m_pCatchCpnt = nullptr;
    qIEntityCpnt* m_pThrowCpnt = nullptr;
    qIEntityCpnt* m_pPullCpnt = nullptr;
    qIEntityCpnt* m_pStopCpnt = nullptr;
    qCEntityValueListeners m_vTimerListeners;
    qCEntityValueListeners m_vBusyListeners;
    qCTkEntityCpntVacuum* m_pVacuum = nullptr;
    f32 m_fTimer = 0.0f;
    qCEntityCpntValuePickerRt m_oAnchored;
    qCEntityCpntValuePickerRt m_oAspirationTime;
    qIEntityCpnt* m_pAspiratedCpnt = nullptr;
    f32 m_fAspiratedTime = 0.0f;
    bool m_bAspiratedThisFrame = false;
    f32 m_fReturnElapsed = 0.0f;
    qCVec3 m_v3ReturnStart{0.0f, 0.0f, 0.0f};
    qCEntity3dTransformListener m_oTransformListener;
    qIEntityCpnt* m_pBlockedCpnt = nullptr;
};

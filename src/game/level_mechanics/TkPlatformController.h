// The platform controller: moves its entity back and forth between its start and a destination,
// turns it step by step about a local axis, or carries it along a curve game object, waiting at
// each end, firing components of its entity as it leaves and arrives, and scaling its speed by the
// entity's "Difficulty Speed Modifier" value. Inactive, it freezes, returns to its start or (when
// activation-driven) goes back and stays there.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "maths/ControlPoint.h"
#include "meta/EnumMetaClass.h"
#include "maths/Quaternion.h"
#include "meta/GoPtr.h"
#include "world/Curve3dGo.h"

class qCTkEntityCpntDifficultyBasedValue;

class qCTkEntityCpntPlatformControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntPlatformControllerSettings, 0x7A3C6116u)

public:
    static constexpr u16 kVersionMinor = 13;
    enum EMode : i32
    {
        Mode_BackAndForth = 0,
        Mode_Rotating = 1,
        Mode_CurveFollow = 2,
    };

    qCTkEntityCpntPlatformControllerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 1000; }
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override { m_oCurve._Reresolve(); }
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    bool IsLegacy() const { return m_bLegacy; }

    qCVec3 m_v3LegacyOffset{0.0f, 0.0f, 0.0f};
    qCEntityCpntValuePicker m_oSpeed;
    qCEntityCpntValuePicker m_oWaitDuration;
    qCEntityCpntValuePicker m_oFullWaitOnActivation;
    qCEntityCpntValuePicker m_oReturnWhenInactive;
    qCEntityCpntValuePicker m_oRotationStep;
    qCEntityCpntValuePicker m_oRotationSpeed;
    qCEntityCpntValuePicker m_oAlternateRotation;
    i32 m_eMovementMode = Mode_BackAndForth;
    qCTGoPtr<qCCurve3dGo> m_oCurve{this, 3};
    qCEntityCpntPicker m_oDepartureTarget;
    qCEntityCpntPicker m_oArrivalTarget;
    qCVec3 m_v3Destination{0.0f, 0.0f, 0.0f};
    i32 m_iRotationAxis = 1;
    bool m_bOrientAlongCurve = false;
    bool m_bDynamicCollision = false;
    f32 m_afDynamicCollision[4] = {1.0f / 60.0f, 8.0f, -1.0f, 3.0f};
    f32 m_fStartRatio = 0.0f;
    bool m_bTeleportBack = false;
    qCEntityCpntValuePicker m_oActivationDriven;
    bool m_bFlattenOrientation = false;
    bool m_bUseSpeedCurve = false;
    qCControlPointCurve m_oSpeedCurve;
    bool m_bTeleportBackWhenInactive = false;

private:
    bool m_bLegacy = false;
};

// The movement modes, reflected for the tools with their labels.
Q_META_ENUM(qCTkEntityCpntPlatformControllerSettings::EMode, 0x7A3C5F10u)

// A platform's attach point: known to the registry by its type id so that files that name it
// read; it holds nothing.
class qCPlatformAttachPoint
{
    Q_META_CLASS(qCPlatformAttachPoint, 0x0ED072CAu)

public:
    virtual ~qCPlatformAttachPoint() = default;
};

class qCTkEntityCpntPlatformController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntPlatformController, 0x7A3C6117u)

public:
    static constexpr u32 kOwnValueId = 0x122FE51Cu;
    static constexpr i32 kPreUpdatePriority = 1001;
    // Curves shorter than this cannot carry a platform.
    static constexpr f32 kMinCurveLength = 1e-4f;

    qCTkEntityCpntPlatformController() = default;
    qCTkEntityCpntPlatformController(const qCTkEntityCpntPlatformController& other);
    ~qCTkEntityCpntPlatformController() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void PreUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnSpeedFactor(const qCEntityValueUnionArg& value) { m_fSpeedFactor = value.GetFloat(); }
    // Where platforms stand without a level to resolve their curve pointer (set before binding).
    void SetCurve(qCCurve3dGo* curve) { m_pCurve = curve; }

    bool IsWaiting() const { return m_bWaiting; }
    bool IsOutbound() const { return m_bOutbound; }
    f32 GetProgress() const { return m_fProgress; }
    f32 GetSpeedFactor() const { return m_fSpeedFactor; }
    f32 GetCurrentAngle() const { return m_fCurrentAngle; }
    f32 GetTargetAngle() const { return m_fTargetAngle; }
    const qCVec3& GetStartPoint() const { return m_v3Start; }
    const qCVec3& GetEndPoint() const { return m_v3End; }

private:
    const qCTkEntityCpntPlatformControllerSettings* Settings() const
    {
        return static_cast<const qCTkEntityCpntPlatformControllerSettings*>(m_pSettings);
    }
    // The curve to follow, null when none or too short.
    const qCCurve3dGo* Curve() const;
    f32 Speed() const;
    void MoveTo(const qCVec3& position);
    void Arrive();
    void Depart();
    bool TeleportBackApplies() const;
    // Mode-independent wait; true when this update was spent waiting.
    bool StepWait(f32 dt, bool rotating);
    void StepBackAndForth(f32 dt);
    void StepRotating(f32 dt);
    void StepCurve(f32 dt);
    qCQuaternion CurveRotation(const qCCurve3dGo& curve, f32 progress) const;

    bool m_bWaiting = true;
    bool m_bOutbound = false;
    bool m_bBound = false;
    bool m_bStopped = false;
    f32 m_fWaitTimer = 0.0f;
    qCVec3 m_v3Start{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3End{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Current{0.0f, 0.0f, 0.0f};
    f32 m_fProgress = 0.0f;
    qCQuaternion m_qInitialRotation{0.0f, 0.0f, 0.0f, 1.0f};
    f32 m_fCurrentAngle = 0.0f;
    f32 m_fTargetAngle = 0.0f;
    qCCurve3dGo* m_pCurve = nullptr;
    qCEntityCpntValuePickerRt m_oSpeed;
    qCEntityCpntValuePickerRt m_oWaitDuration;
    qCEntityCpntValuePickerRt m_oFullWaitOnActivation;
    qCEntityCpntValuePickerRt m_oReturnWhenInactive;
    qCEntityCpntValuePickerRt m_oRotationStep;
    qCEntityCpntValuePickerRt m_oRotationSpeed;
    qCEntityCpntValuePickerRt m_oAlternateRotation;
    qCEntityCpntValuePickerRt m_oActivationDriven;
    qIEntityCpnt* m_pDeparture = nullptr;
    qIEntityCpnt* m_pArrival = nullptr;
    qCTkEntityCpntDifficultyBasedValue* m_pDifficulty = nullptr;
    f32 m_fSpeedFactor = 1.0f;
    qCEntityValueListeners m_vOwnListeners;
};

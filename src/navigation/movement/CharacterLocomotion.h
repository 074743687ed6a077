// Character locomotion: walks a character from a steering vector. It accelerates and turns a
// ground velocity within speed limits, contributes it to the entity's velocity modifiers (the
// entity's velocity phase moves it), turns the heading with a steering angle and sets the
// entity's rotation, and drives animation through its published values and by activating one of
// two linked components while idle or moving.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityModifier.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/SteeringAngle.h"
#include "maths/Quaternion.h"

class qCEntityCpnt3dGraphicObject;

class qCEntityCpntCharacterLocomotionSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCharacterLocomotionSettings, 0x0F9F5038u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 11;

    qCEntityCpntCharacterLocomotionSettings();

    // Every stored minor back to 0: plain speeds before minor 9, plain animation speeds before 10,
    // the dropped picker array before 4 and the dropped bool before 11.
    bool Serialize(qISerializer& s) override;
    // The old name "qCEntityCpntCharacterMoveSettings" reads as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 300; }

    qCTEntityCpntValuePicker<f32> m_oMinMoveSpeed{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oMaxMoveSpeed{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oMoveAcceleration{this, 1.0f};
    qCTEntityCpntValuePicker<f32> m_oMoveTurningSpeed{this, 1.0f};
    qCSteeringAngleSettings m_oTurnSettings;
    bool m_bOrientWithSpeed = true;
    bool m_bStrafe = false;
    qCTEntityCpntValuePicker<bool> m_oUseLookAtValuePicker{this, true};
    qCTEntityCpntValuePicker<qCVec3> m_oLookAtValuePicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<qCVec3> m_oSteeringValuePicker{this, qCVec3(0.0f, 0.0f, 0.0f)};
    f32 m_fStaticToMoveSteering = 0.5f;
    f32 m_fMoveToStaticSteering = -0.5f;
    qCEntityCpntPicker m_oGraphicObject{this};
    qCTEntityCpntValuePicker<f32> m_oSlowMoveAnimSpeed{this, 5.0f};
    qCTEntityCpntValuePicker<f32> m_oFastMoveAnimSpeed{this, 5.0f};
    qCEntityCpntPicker m_oLinkToIdleState{this};
    qCEntityCpntPicker m_oLinkToMoveState{this};
};

class qCEntityCpntCharacterLocomotion : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCharacterLocomotion, 0x0F9F53E4u)

public:
    static constexpr i32 kStepPriority = 700;
    static constexpr u32 kMinSpeedValueId = 0x0FADA4BAu;
    static constexpr u32 kMaxSpeedValueId = 0x0FADA4BBu;
    static constexpr u32 kHeadingOffsetValueId = 0x0FADA4BCu;
    static constexpr u32 kAnimSpeedFactorValueId = 0x0FADA4BDu;
    static constexpr u32 kSpeedRatioValueId = 0x0FADA4BEu;

    // One synchronised state: the five published floats, position, rotation, stamp, moving flag.
    struct SSnapshot
    {
        f32 m_afValues[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
        qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
        qCQuaternion m_qRotation;
        f32 m_fStamp = -1.0f;
        bool m_bMoving = false;
    };

    qCEntityCpntCharacterLocomotion() = default;
    qCEntityCpntCharacterLocomotion(const qCEntityCpntCharacterLocomotion&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Joins the entity (teleport and impulse listeners, velocity modifier), faces the entity's
    // heading, publishes the speeds, starts idle and steps.
    void OnActivate() override;
    void OnDeactivate() override;

    // Writing fills the current snapshot from the live state; reading keeps the last one as the
    // previous; then the snapshot streams and takes the scene's time as its stamp.
    bool SyncState(qIEntityStateStream& stream);
    // Moves a replica between its two snapshots; nothing until both were received.
    void UpdateReplica(f32 sceneTime);

    bool IsMoving() const { return m_bMoving && m_bInState; }
    f32 GetGroundSpeed() const { return m_fSpeed; }
    const qCVec3& GetVelocity() const { return m_oVelocityModifier.m_v3Value; }
    const qCSteeringAngle& GetHeading() const { return m_oHeading; }
    f32 GetHeadingOffset() const { return m_fHeadingOffset; }
    f32 GetAnimSpeedFactor() const { return m_fAnimSpeedFactor; }
    f32 GetSpeedRatio() const { return m_fSpeedRatio; }

    SSnapshot m_oPrevious;
    SSnapshot m_oCurrent;

private:
    const qCEntityCpntCharacterLocomotionSettings* Settings() const
    {
        return static_cast<const qCEntityCpntCharacterLocomotionSettings*>(m_pSettings);
    }
    void SwitchTo(bool moving, const qSTime& time);
    void Enter(bool moving);
    void Leave(bool moving);
    void UpdateIdle(const qSTime& time);
    void UpdateMoving(const qSTime& time);
    void TurnAndFace(f32 dt);
    void Publish(qCEntityValueListeners& listeners, f32 value) { PublishEntityValue(listeners, qCEntityValueUnionArg(value)); }

    void _OnTeleported(qCEntity* entity);
    void _OnImpulse(const qCVec3& velocity, const qCVec3& origin);
    void _OnMinSpeedChanged(const qCEntityValueUnion& value);
    void _OnMaxSpeedChanged(const qCEntityValueUnion& value);

    bool m_bInState = false;
    bool m_bMoving = false;
    qCEntityValueListeners m_vMinSpeedListeners;
    qCEntityValueListeners m_vMaxSpeedListeners;
    qCEntityValueListeners m_vHeadingOffsetListeners;
    qCEntityValueListeners m_vAnimSpeedFactorListeners;
    qCEntityValueListeners m_vSpeedRatioListeners;
    qCEntityCpnt3dGraphicObject* m_pGraphicObject = nullptr;
    qIEntityCpnt* m_pIdleLink = nullptr;
    qIEntityCpnt* m_pMoveLink = nullptr;
    qCEntityCpntValuePickerRt m_oMinSpeed;
    qCEntityCpntValuePickerRt m_oMaxSpeed;
    qCEntityCpntValuePickerRt m_oAcceleration;
    qCEntityCpntValuePickerRt m_oTurningSpeed;
    qCEntityVec3Modifier m_oVelocityModifier;
    qCEntityCpntValuePickerRt m_oSteering;
    f32 m_fForward = 0.0f;
    f32 m_fLateral = 0.0f;
    f32 m_fSpeed = 0.0f;
    qCSteeringAngle m_oHeading;
    qCEntityCpntValuePickerRt m_oUseLookAt;
    qCEntityCpntValuePickerRt m_oLookAt;
    bool m_bLookAt = false;
    f32 m_fLookAtHeading = 0.0f;
    qCEntityCpntValuePickerRt m_oSlowAnimSpeed;
    qCEntityCpntValuePickerRt m_oFastAnimSpeed;
    f32 m_fHeadingOffset = 0.0f;
    f32 m_fAnimSpeedFactor = 1.0f;
    f32 m_fSpeedRatio = 1.0f;
};

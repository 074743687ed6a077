// The basic cam: a placed object that frames its target from behind and above through a position
// modifier hung under the scene camera context's root while the game runs. Every frame it follows
// the target's transform with two offsets, free look from a stick, a ground and an obstruction ray,
// exponential smoothing and a presence fade; it may also place the audio listener at its eye.
#pragma once

#include "cameras/CameraModifier.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"

class qCCameraSceneContext;

class qCBasicCamGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicCamGo, 0x027C4F30u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    static constexpr i32 kUpdateStepPriority = 40;

    qCBasicCamGo();
    // Leaves its step and the context's modifier tree.
    ~qCBasicCamGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // Start transform kept, the update joined, the modifier hung under the context's root.
    void OnGameStart() override;
    void OnGameStop() override;
    // Becoming inactive while the scene runs drops the modifier's weight at once.
    void SetActive(bool active) override;
    qCVec3 GetWorldPosition() const override { return m_v3StartPosition; }
    qCQuaternion GetWorldRotation() const override { return m_qStartRotation; }

    // The per-frame update (priority 40).
    void _GameUpdate(const qSTime& time);

    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3CamPosOffset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3CamTgtOffset{0.0f, 0.0f, 0.0f};
    f32 m_fCamPosSmooth = 0.0f;
    f32 m_fCamTgtSmooth = 0.0f;
    f32 m_fCamHeightFov = 70.0f;
    f32 m_fFreeLookSmooth = 0.0f;
    qCVec2 m_v2FreeLookTgtAmplitude{0.0f, 0.0f};
    qCVec2 m_v2FreeLookPosAmplitude{0.0f, 0.0f};
    bool m_bEnableManualOrientation = false;
    f32 m_fManualOrientationFadeOutTime = 1.5f;
    qCTGoPtrImpl<qCGameObject> m_pTarget{this, 3};
    bool m_bMoveWithLeftPad = false;
    bool m_bAssignAudioListener = true;
    bool m_bUsePhysicCollision = true;
    f32 m_fTargetRadius = 1.5f;
    f32 m_fSmoothIntensity = 0.0f;

    // Runtime.
    qCVec3 m_v3StartPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qStartRotation;
    f32 m_fYawOffset = 0.0f;
    f32 m_fPitchOffset = 0.0f;
    qCPositionCameraModifier m_oModifier;
    bool m_bManual = false;
    qCVec3 m_v3ReferencePosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qReferenceRotation;
    f32 m_fFadeOutTimer = 0.0f;
    f32 m_fPresence = 0.0f;
    f32 m_fObstruction = 0.0f;

private:
    void DetachModifier();
    using Step = qCTGameAtomArrayScheduleStep<qCBasicCamGo, &qCBasicCamGo::_GameUpdate, kUpdateStepPriority, kTypeId>;
    qCGameAtomStepMembership m_oStep;
    // The context the modifier hangs under.
    qCCameraSceneContext* m_pContext = nullptr;
};

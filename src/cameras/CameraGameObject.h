// The general camera object of levels: a position, a fixed look-at point or a target followed
// through a dead zone, roll, planes and fog, produced for the camera scene context.
#pragma once

#include "cameras/CameraInterface.h"
#include "cameras/CameraModifier.h"
#include "cameras/FogCameraModifier.h"
#include "meta/EnumMetaClass.h"
#include "meta/GoPtr.h"
#include "render/Camera.h"

#include "game_objects/BaseLightGo.h"

struct qECameraGoOffsetMode
{
    enum EType : i32
    {
        World = 0,       // target position + offset
        TargetLocal = 1, // offset turned by the target's rotation
        CameraLocal = 2, // no offset
    };
};
// No stored data names this enumeration by id: ids of the 0x7E51xxxx range are the program's own.
Q_META_ENUM(qECameraGoOffsetMode::EType, 0x7E510002u)

class qCCameraGameObject : public qICameraInterfaceGo, public qISceneViewCamera
{
    Q_META_CLASS(qCCameraGameObject, 5710u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 19;
    static constexpr u32 kLightsToShow = 8;
    static constexpr u32 kLightsToHide = 4;

    qCCameraGameObject();
    ~qCCameraGameObject() override;

    static constexpr i32 kApplyStepPriority = 60;

    bool Serialize(qISerializer& s) override;
    // Binds the scene's camera context and resolves the pointers.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // Leaves the context with no pointer to this camera.
    void OnExitScene() override;
    // Registers in the per-frame step when activated at start.
    void OnGameStart() override;
    void OnGameStop() override;
    // Fog in use and an unresolvable target are errors; "scene:" and unresolved pointers warn.
    void Check(u32 pass, qCCheckReport& report) override;
    // The label and a frustum: long (to the fixed look-at point) while recently computed or picked.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // The per-frame step (priority 60): writes the game camera directly, or through the position
    // modifier hung under the context's root.
    void _ApplyToGameCamera(const qSTime& time);

    void ComputeCamera(qCCamera& out) override;
    void SetCameraActive(bool active) override;
    // On activation: the look-at point without smoothing, then the lights switched.
    virtual void OnActiveChanged(bool active);
    // Hides every light of the scene (all lights off) or the listed ones, then shows the listed.
    void SwitchLights();
    void GetSceneViewCamera(qSSceneViewCameraRecord& record) override;

    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }
    void SetWorldPosition(const qCVec3& position) override { m_v3Position = position; }

    // The look-at point before smoothing: the fixed point, or the target's position and offset.
    qCVec3 ComputeNewLookAt() const;
    // Up for the roll around the view from eye to lookAt.
    static qCVec3 RollUp(f32 roll, const qCVec3& eye, const qCVec3& lookAt);
    // True when computed during the current scene frame.
    bool Sc_GetCameraIsActive() const;
    static void _RegisterMembers(qIMetaClass* meta);

    qCTGoPtrImpl<qCGameObject> m_oTarget{this, 3};
    bool m_bAllLightsOff = false;
    qCTGoPtrImpl<qCBaseLightGo> m_aLightsToShow[kLightsToShow]{{this, 3}, {this, 3}, {this, 3}, {this, 3},
                                                               {this, 3}, {this, 3}, {this, 3}, {this, 3}};
    qCTGoPtrImpl<qCBaseLightGo> m_aLightsToHide[kLightsToHide]{{this, 3}, {this, 3}, {this, 3}, {this, 3}};
    f32 m_fNear = 0.1f;
    f32 m_fFar = 5000.0f;
    f32 m_fFov = 70.0f; // degrees
    f32 m_fRoll = 0.0f; // radians
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3FixedLookAt{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    qCVec2 m_v2DeadZone{0.2f, 0.2f};
    qCFogSettings m_oFog;
    bool m_bActivateAtStart = false;
    bool m_bUseRelativePosition = false;
    i32 m_eOffsetMode = qECameraGoOffsetMode::World;
    f32 m_fFollowSpeed = 0.0f;
    f32 m_fReserved = 0.0f;
    qCVec3 m_v3RelativePosition{1.0f, 1.0f, 1.0f};
    bool m_bDirect = true;

    // Runtime.
    bool m_bRegistered = false;
    bool m_bActive = false;
    qCGameObject* m_pTargetObject = nullptr;
    f32 m_fLastComputedTime = 0.0f;
    qCVec3 m_v3LookAt{0.0f, 0.0f, 0.0f};
    qCPositionCameraModifier m_oPositionModifier;
    // Kept with its defaults and never put in the modifier tree: the object's own fog record is
    // what reaches its camera.
    qCFogCameraModifier m_oFogModifier;

private:
    using Step = qCTGameAtomArrayScheduleStep<qCCameraGameObject, &qCCameraGameObject::_ApplyToGameCamera,
                                              kApplyStepPriority, kTypeId>;
    qCGameAtomStepMembership m_oStep;
};

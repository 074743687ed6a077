// The tool free camera: an entity component that freezes scaled game time while active and flies
// the scene camera from the tool pad's sticks, triggers and buttons and the arrow keys, through a
// position modifier under the camera context's root. Modes: fly, orbit a free point, orbit the
// entity's locator. It runs in the entity unscaled phase, so frozen time does not stop it.
#pragma once

#include "cameras/CameraModifier.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityModifier.h"
#include "game_framework/InputKeyAction.h"

class qCCameraSceneContext;
class qCEntityModifiersHolder;

class qCEntityCpntToolFreeCameraSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntToolFreeCameraSettings, 0x12426FBFu)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    qCEntityCpntToolFreeCameraSettings();
    // The blend time is the only stored member.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fBlendTime = 1.0f;
    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityCpntToolFreeCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntToolFreeCamera, 0x12426FC0u)
public:
    static constexpr i32 kUnscaledPriority = 2000;
    static constexpr u32 kKeyCount = 10;
    enum : u32
    {
        kModeFly = 0,
        kModeOrbitPoint = 1,
        kModeOrbitLocator = 2,
    };
    enum : u32
    {
        kTriggerMove = 0,
        kTriggerRoll = 1,
        kTriggerFov = 2,
    };
    // The tool pad's button codes of the ten key actions, in order.
    static const u32 kKeyCodes[kKeyCount];

    qCEntityCpntToolFreeCamera();
    // A copy takes the sticks, mode and motion values; its keys, camera modifier, locator and time
    // factor are its own and start unregistered, as an unresolved component's.
    qCEntityCpntToolFreeCamera(const qCEntityCpntToolFreeCamera& other);
    // The time factor leaves the time-scale list even when the entity goes while active.
    ~qCEntityCpntToolFreeCamera() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnscaledUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Unregisters the ten key actions, first to last; unregistered ones are left as they are.
    void ReleaseKeyActions();

    qCInputKeyAction m_aKeys[kKeyCount];
    qSInputStickBinding m_oMoveStick;
    qSInputStickBinding m_oLookStick;
    qCPositionCameraModifier m_oModifier;
    f32 m_fRoll = 0.0f;
    f32 m_fDistance = 10.0f;
    qCEntity3dLocator m_oLocator;
    f32 m_fSpeed = 10.0f;
    qCEntityFloatModifier m_oTimeFactor{0.0f};
    u32 m_uMode = kModeOrbitLocator;
    u32 m_uTriggerMode = kTriggerMove;

private:
    void LeaveTimeScale();

    qCCameraSceneContext* m_pContext = nullptr;
    // The list the time factor was added to.
    qCEntityModifiersHolder* m_pTimeScale = nullptr;
};

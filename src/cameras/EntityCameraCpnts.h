// Entity components that take part in framing the scene: a camera description of the entity's
// own, a basic and a top-down camera that steer the scene camera through position modifiers hung
// under the camera context's root while they are active (with a fade in and out), and a follow
// component that moves its entity to the scene camera.
#pragma once

#include "cameras/CameraModifier.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/Camera.h"

class qCCameraSceneContext;
class qCGameScene;
class qIGame;

// Shared by the camera components: the scene and its camera context of a component's entity.
qCGameScene* FindEntityGameScene(const qIEntityCpnt& cpnt);
qCCameraSceneContext* FindEntityCameraContext(const qIEntityCpnt& cpnt);
// The field of view (degrees) written for fov once the tool UI's root window (toolHeight) and the
// game's view window (viewHeight) are accounted for; unchanged for equal or unknown heights.
f32 CorrectCameraFov(f32 fov, f32 toolHeight, f32 viewHeight);
// The modifier fades over duration, a fade in progress keeping its fraction, on the ease in-out
// curve; it is hung under root (taken off first when there), fully in at once when immediate.
void AttachCameraModifier(qCCameraModifier& modifier, qCCameraModifier& root, f32 duration, bool immediate);
// Fading out towards removal; at once when the duration is 0.
void ReleaseCameraModifier(qCCameraModifier& modifier);

class qCEntityCpntCameraSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntCameraSettings, 0x1115BDBFu)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fNear = 1.0f;
    f32 m_fFar = 100.0f;
    f32 m_fFov = 59.0f;
    f32 m_fAspect = 0.0f;
    bool m_bOrthographic = false;
};

class qCEntityCpntCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntCamera, 0x1115BDC0u)
public:
    static constexpr i32 kPostUpdatePriority = 92;
    qCEntityCpntCamera() = default;
    qCEntityCpntCamera(const qCEntityCpntCamera&) = default;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCCamera m_oCamera;
};

class qCEntityCpntBasicCameraSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntBasicCameraSettings, 0x11623562u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // The field of view defaults to the game settings' (70 degrees without them).
    qCEntityCpntBasicCameraSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fBlendInTime = 1.0f;
    f32 m_fBlendOutTime = 1.0f;
    f32 m_fFov = 70.0f;
    qCEntity3dLocatorSettings m_oEyeLocator;
    bool m_bUseTargetLocator = false;
    f32 m_fTargetDistance = 1.0f;
    qCEntity3dLocatorSettings m_oTargetLocator;
};

class qCEntityCpntBasicCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntBasicCamera, 0x11623563u)
public:
    static constexpr i32 kPostUpdatePriority = 92;
    qCEntityCpntBasicCamera() = default;
    ~qCEntityCpntBasicCamera() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The pose into the modifier: eye at the eye locator, looking along its Z axis or at the
    // target locator.
    void ComputePose();

    qCEntity3dLocator m_oEyeLocator;
    qCEntity3dLocator m_oTargetLocator;
    qCPositionCameraModifier m_oModifier;

private:
    qCCameraSceneContext* m_pContext = nullptr;
};

class qCEntityCpntTopDownCameraSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTopDownCameraSettings, 0x0FA0676Bu)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    qCEntityCpntTopDownCameraSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fBlendTime = 1.0f;
    f32 m_fPitch = 0.1f;
    f32 m_fDistance = 100.0f;
    f32 m_fFov = 70.0f;
    f32 m_fYaw = 0.7853982f;
    f32 m_fTargetOffset = 0.0f;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 100.0f;
    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityCpntTopDownCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTopDownCamera, 0x0FA06769u)
public:
    static constexpr i32 kPostUpdatePriority = 92;
    qCEntityCpntTopDownCamera() = default;
    ~qCEntityCpntTopDownCamera() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void UnbindPersistentData() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Looking down at the locator from the settings' yaw, pitch and distance.
    void ComputePose();

    qCEntity3dLocator m_oLocator;
    qCPositionCameraModifier m_oModifier;
    qCNearFarCameraModifier m_oNearFarModifier;

private:
    qCCameraSceneContext* m_pContext = nullptr;
};

class qCEntityCpntFollowCameraSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntFollowCameraSettings, 0x1327C400u)
public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    qCEntityCpntFollowCameraSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntValuePicker m_oSnapSize;
    bool m_bReserved = false;
    bool m_bOffsetInCameraSpace = false;
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
};

class qCEntityCpntFollowCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntFollowCamera, 0x1327C401u)
public:
    static constexpr i32 kPostUpdatePriority = 950;
    qCEntityCpntFollowCamera() = default;
    qCEntityCpntFollowCamera(const qCEntityCpntFollowCamera& other) : qIEntityCpnt(other) {}
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Where the entity goes for camera: its eye plus the offset, snapped to the entity's X and Y
    // axes by size (none for a size of 0 or less).
    static qCVec3 ComputeFollowPosition(const qCCamera& camera, const qCVec3& offset, bool cameraSpace, f32 size,
                                        const qCQuaternion& rotation);

    qCEntityCpntValuePickerRt m_oSnapSize;
};

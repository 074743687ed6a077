// Entity components of the game's cameras: the simple camera takes over the view, looking from one
// object at another, through a position modifier of the camera scene context; the obstruction
// factor publishes how much of the screen the entity's spheres cover (1 for nothing, falling to a
// floor); the looking-at-me component tells whether the game camera looks at its entity.
#pragma once

#include "cameras/CameraModifier.h"
#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "meta/GoPtr.h"
#include "render/Camera.h"

#include <memory>
#include <vector>

class qCCamera;
class qCCameraSceneContext;
class qCEntityRenderSceneContext;

// The settings also lend the editor's scene views their camera.
class qCTkEntityCpntSimpleCameraSettings : public qIEntityCpntSettings, public qISceneViewCamera
{
    Q_META_CLASS(qCTkEntityCpntSimpleCameraSettings, 0x141604C5u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The field of view from the game section's default (radians), in degrees.
    qCTkEntityCpntSimpleCameraSettings();

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    // The views looking through these settings are told first: they stop.
    void UnloadResources() override;
    // "Cpnt " and the display name; eye and target positions and the field of view while both
    // objects are resolved, else not usable.
    void GetSceneViewCamera(qSSceneViewCameraRecord& record) override;

    qCTGoPtr<qCGameObject> m_oEye{this, 3};
    qCTGoPtr<qCGameObject> m_oTarget{this, 3};
    // The game's default field of view, degrees; not stored.
    f32 m_fFov = 70.0f;
};

class qCTkEntityCpntSimpleCamera : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSimpleCamera, 0x141604C6u)

public:
    static constexpr i32 kPostUpdatePriority = 92;

    qCTkEntityCpntSimpleCamera() = default;
    qCTkEntityCpntSimpleCamera(const qCTkEntityCpntSimpleCamera& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntSimpleCamera() override;

    // The scene's shadow controllers, whose cascades start over when the view jumps here.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;

    const qCPositionCameraModifier& GetModifier() const { return m_oModifier; }

private:
    qCPositionCameraModifier m_oModifier;
    qCCameraSceneContext* m_pContext = nullptr;
    qCEntityRenderSceneContext* m_pShadows = nullptr;
};

class qCTkEntityCpntCameraObstructionFactorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCameraObstructionFactorSettings, 0x14F13E37u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    std::vector<std::unique_ptr<qCEntity3dLocatorSettings>> m_aoLocators;
    f32 m_fRangeStart = 0.0f;
    f32 m_fRangeEnd = 1.0f;
    // Not stored.
    f32 m_fMinFactor = 0.1f;
};

class qCTkEntityCpntCameraObstructionFactor : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCameraObstructionFactor, 0x14F13E38u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntCameraObstructionFactor() = default;
    qCTkEntityCpntCameraObstructionFactor(const qCTkEntityCpntCameraObstructionFactor& other) : qIEntityCpnt(other) {}

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // The factor for spheres (centre, radius) seen from camera on a view of width x height.
    static f32 Measure(const qCCamera& camera, u32 width, u32 height, const std::vector<qCVec4>& spheres,
                       f32 rangeStart, f32 rangeEnd, f32 minFactor);
    f32 GetFactor() const { return m_fFactor; }
    // Each locator's sphere, and its outline as the game camera sees it (the disc it covers).
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void DrawSpheres(qCImRenderer& renderer, const qCCamera& camera) const;
    // The locators' spheres (centre and radius).
    std::vector<qCVec4> GetSpheres() const;

private:
    std::vector<std::unique_ptr<qCEntity3dLocator>> m_vpLocators;
    qCEntityValueListeners m_oFactorListeners;
    f32 m_fFactor = 1.0f;
    bool m_bRegistered = false;
};

class qCTkEntityCpntIsCameraLookingMeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntIsCameraLookingMeSettings, 0x14D54625u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntIsCameraLookingMeSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oMaxAngle;
    qCEntityCpntPicker m_oOnLookedAt;
    qCEntityCpntPicker m_oWhileLookedAt;
};

class qCTkEntityCpntIsCameraLookingMe : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntIsCameraLookingMe, 0x14D54626u)

public:
    static constexpr u32 kLookedAtValueId = 0x14D53AD0u;
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntIsCameraLookingMe() = default;
    qCTkEntityCpntIsCameraLookingMe(const qCTkEntityCpntIsCameraLookingMe& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // Looks with camera; the game camera when it is null.
    void Evaluate(const qCCamera* camera = nullptr);
    // With the component's debug drawing on: the cone's cross-section a unit in front of the eye.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void DrawCone(qCImRenderer& renderer, const qCCamera& camera) const;
    void SetLookedAt(bool looked);
    bool IsLookedAt() const { return m_bLookedAt; }

private:
    qCEntityCpntValuePickerRt m_oMaxAngle;
    qIEntityCpnt* m_pOnLookedAt = nullptr;
    qIEntityCpnt* m_pWhileLookedAt = nullptr;
    qCEntityValueListeners m_oListeners;
    bool m_bLookedAt = false;
};

// The camera the game shows: the camera scene context's output for the entity's scene; null
// without one.
const qCCamera* TkGameCameraOf(const qCEntity* entity);

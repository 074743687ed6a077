// The animated camera: an entity cinematic whose blocs drive the camera. Its settings add the blend
// times of the camera modifiers it hangs in and out, and a near and far override. The component
// takes the camera of the cinematic's running point-animation blocs into its own modifiers, which
// blend in over the game camera while it is active and out after.
#pragma once

#include "cameras/CameraModifier.h"
#include "cinematics/EntityCpntCinematic.h"
#include "maths/Vector.h"

class qCCameraSceneContext;
class qCEntityRenderSceneContext;

class qCTkEntityCpntAnimatedCameraSettings : public qCEntityCpntCinematicSettings
{
    Q_META_CLASS(qCTkEntityCpntAnimatedCameraSettings, 0x144C29D7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The cinematic settings, the blend times from 1.1, the override and the pair from 1.2.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 GetBlendInTime() const { return m_fBlendInTime; }
    f32 GetBlendOutTime() const { return m_fBlendOutTime; }
    bool IsNearFarOverridden() const { return m_bOverrideNearFar; }
    const qCVec2& GetNearFar() const { return m_vNearFar; }

    f32 m_fBlendInTime = 0.0f;
    f32 m_fBlendOutTime = 0.0f;
    bool m_bOverrideNearFar = false;
    qCVec2 m_vNearFar{0.3f, 100.0f};
};

class qCTkEntityCpntAnimatedCamera : public qCEntityCpntCinematic
{
    Q_META_CLASS(qCTkEntityCpntAnimatedCamera, 0x144C29D1u)

public:
    qCTkEntityCpntAnimatedCamera() = default;
    // A copy's camera modifiers are its own, in no camera context.
    qCTkEntityCpntAnimatedCamera(const qCTkEntityCpntAnimatedCamera& other)
        : qCEntityCpntCinematic(other), m_pShadows(other.m_pShadows)
    {
    }
    ~qCTkEntityCpntAnimatedCamera() override;

    // The scene's shadow controllers, whose cascades start over with every view taken.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The cinematic advances first; then the view of its running point-animation blocs.
    void PostUpdate(const qSTime& time) override;
    void UnscaledUpdate(const qSTime& time) override;
    // Each modifier the camera context holds is reset and taken out (the cutscenes call it too).
    void RemoveCameraModifiers();

    const qCPositionCameraModifier& GetPositionModifier() const { return m_oPositionModifier; }
    const qCNearFarCameraModifier& GetNearFarModifier() const { return m_oNearFarModifier; }

private:
    const qCTkEntityCpntAnimatedCameraSettings* GetAnimatedCameraSettings() const
    {
        return static_cast<const qCTkEntityCpntAnimatedCameraSettings*>(m_pSettings);
    }
    void TakeBlocCameras();

    qCPositionCameraModifier m_oPositionModifier;
    qCNearFarCameraModifier m_oNearFarModifier;
    qCCameraSceneContext* m_pContext = nullptr;
    qCEntityRenderSceneContext* m_pShadows = nullptr;
};

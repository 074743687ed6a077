// Placed lights: game objects that each embed one light component (omni, spot, directional or
// ambient) and add a local place, a lens flare that follows the light, an optional controller and
// the rules of the light's visibility (active, enabled for the camera, or the controller's say).
// The engine light carries an omni, a spot and a directional component at once.
#pragma once

#include "game_objects/GameObject.h"
#include "game_objects/GoCptLensFlareRuntime.h"
#include "game_objects/GoCptLight.h"
#include "game_objects/GoState.h"

class qCBaseLightGo;

// What other objects read of a light's scene light.
struct qSLightRecord
{
    u32 m_uValue = 0;
};

// Decides the visibility of the lights bound to it. Nothing in the engine derives from it yet.
class qCLightControllerGo : public qIImmaterialGo
{
    Q_META_CLASS(qCLightControllerGo, 0x0877FE18u)

public:
    // Must at least apply a visibility to the light.
    virtual void UpdateLightVisibility(qCBaseLightGo& light) = 0;
    virtual void OnLightStateApplied(qCBaseLightGo& light) = 0;
    virtual void OnLightGameStart(qCBaseLightGo& light) = 0;
    virtual void OnLightGameStop(qCBaseLightGo& light) = 0;
};

class qCGoStateBaseLight : public qIGoState
{
    Q_META_CLASS(qCGoStateBaseLight, 0x06AD825Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;

    bool m_bVisible = false;
    bool m_bCameraEnabled = true;
};

class qCBaseLightGo : public qCGameObject
{
    Q_META_CLASS(qCBaseLightGo, 0x019DA502u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    // The concrete class gives its component (null only for lights made without one).
    explicit qCBaseLightGo(qCGoCptLightBase* component = nullptr);
    ~qCBaseLightGo() override;

    // Full objects: position and rotation; then the lens flare (1.1), its offset (1.2), its offset
    // flag (1.3), its position pointer (1.4), the controller (1.5), the camera lock (1.6).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    void OnGameStop() override;
    // A changed value is stored and the visibility recomputed.
    void SetActive(bool active) override;
    bool IsLightSource() const override { return true; }
    // Lit for the camera: the game object's drawing; otherwise only the class icon, grey when
    // active but off for the camera, black when inactive.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // A cube of half-size 0.02 times the distance from the scene's camera, at least 0.25.
    void GetDebugBox(qCOBox3& out) const override;
    // The displayed flag goes to the component (applied in a scene), then to the object.
    void SetShowDebug(bool show) override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;
    // The light's names for the game object's active, displayed and state operations.
    void OnActiveChanged(bool active) { SetActive(active); }
    void SetDisplayed(bool displayed) { SetShowDebug(displayed); }
    void ApplyState(qIGoState* state) { LoadState(state); }
    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override { m_qRotation = rotation; }

    // The controller decides when bound; else active and enabled for the camera.
    void UpdateVisibility();
    // Steps of UpdateVisibility after the controller: apply active and camera-enabled.
    void ApplyOwnVisibility();
    // Ignored while the camera lock is on.
    void SetCameraEnabled(bool enabled);
    bool IsCameraEnabled() const { return m_bCameraEnabled; }
    void SetLensFlarePosition(const qCVec3& position);
    void AddShadowMask(const qC3dLightBase::qSShadowMask& mask, const void* ownerKey);
    void RemoveShadowMask(const void* ownerKey);
    // Where the lens flare shows: the fixed place, or the source object's (this light's) world
    // position with the turned offset, plus the runtime offset.
    qCVec3 GetLensFlarePosition() const;
    static void FillLensFlareSource(void* user, qSLensFlareSource& out);
    // The light component's diffuse intensity; 0 without a component.
    f32 GetDiffuseIntensity() const;

    bool Sc_IsLightVisible() const { return IsActive(); }
    void Sc_SetLightVisible(bool visible) { SetActive(visible); }
    void Sc_ToggleLightVisibility() { SetActive(!IsActive()); }
    void Sc_HideLight() { SetActive(false); }
    void Sc_ShowLight() { SetActive(true); }
    void Sc_SetDiffuseIntensity(f32 intensity);
    void Sc_SetAmbientIntensity(f32 intensity);
    void Sc_SetSpecularIntensity(f32 intensity);
    void Sc_SetSpecularPower(f32 power);

    qCGoCptLightBase* GetLightComponent() const { return m_pComponent; }
    qCGoCptLensFlareRuntime& GetLensFlare() { return m_oLensFlare; }
    qCTGoPtr<qCGameObject>& GetLensFlarePositionPtr() { return m_oLensFlarePositionPtr; }
    qCTGoPtr<qCLightControllerGo>& GetControllerPtr() { return m_oControllerPtr; }
    const qSLightRecord& GetLightRecord() const { return m_oLightRecord; }
    qSLightRecord& GetLightRecord() { return m_oLightRecord; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3LensFlareOffset{0.0f, 0.0f, 0.0f};
    bool m_bLensFlareOffset = false;
    bool m_bCameraLock = false;
    bool m_bFixedLensFlarePosition = false;
    qCVec3 m_v3FixedLensFlarePosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3LensFlareRuntimeOffset{0.0f, 0.0f, 0.0f};

protected:
    // The concrete class names its component and makes it a sub-atom.
    void AdoptComponent(qCGoCptLightBase* component, const qCTStringRef<qChar>& name);
    qCLightControllerGo* GetBoundController() const;

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;

private:
    qCGoCptLensFlareRuntime m_oLensFlare;
    qCTGoPtr<qCGameObject> m_oLensFlarePositionPtr;
    qCTGoPtr<qCLightControllerGo> m_oControllerPtr;
    bool m_bCameraEnabled = true;
    qCGoCptLightBase* m_pComponent = nullptr;
    qSLightRecord m_oLightRecord;
};

class qCOmniLightGo : public qCBaseLightGo
{
    Q_META_CLASS(qCOmniLightGo, 0x019DA3CAu)

public:
    qCOmniLightGo();
    ~qCOmniLightGo() override;
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void SetPosition(const qCVec3& position) override;
    void SetWorldPosition(const qCVec3& position) override { m_oOmni.SetPosition(position); }
    qCVec3 GetWorldPosition() const override { return m_oOmni.GetStoredPosition(); }
    qCQuaternion GetWorldRotation() const override { return qCQuaternion(); }
    void SetWorldRotation(const qCQuaternion&) override {}
    // An omni light shines alike in every direction: nothing to turn.
    void GetRotateAxes(bool out[3]) const override { out[0] = out[1] = out[2] = false; }
    qCGoCptOmniLight& GetOmni() { return m_oOmni; }

private:
    qCGoCptOmniLight m_oOmni;
};

class qCSpotLightGo : public qCBaseLightGo
{
    Q_META_CLASS(qCSpotLightGo, 0x019DA440u)

public:
    qCSpotLightGo();
    ~qCSpotLightGo() override;
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void SetWorldPosition(const qCVec3& position) override { m_oSpot.SetPosition(position); }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_oSpot.SetRotation(rotation); }
    qCVec3 GetWorldPosition() const override { return m_oSpot.GetStoredPosition(); }
    qCQuaternion GetWorldRotation() const override { return m_oSpot.GetStoredRotation(); }

    // Both return the light's new minimum distance.
    f32 Sc_SetDistanceFalloff(f32 distance) { return m_oSpot.SetDistanceFalloff(distance); }
    f32 Sc_SetDistance(f32 distance) { return m_oSpot.SetDistance(distance); }
    // Kept as it always was: no light value depends on the minimum angle.
    void Sc_SetAngleMin(f32) {}
    // Degrees.
    void Sc_SetAngleMax(f32 angle) { m_oSpot.SetAngleMax(angle * kDegToRad); }
    qCGoCptSpotLight& GetSpot() { return m_oSpot; }

private:
    qCGoCptSpotLight m_oSpot;
};

class qCDirectionnalLightGo : public qCBaseLightGo
{
    Q_META_CLASS(qCDirectionnalLightGo, 0x019DA450u)

public:
    qCDirectionnalLightGo();
    ~qCDirectionnalLightGo() override;
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void SetWorldPosition(const qCVec3& position) override { m_oDirectional.SetPosition(position); }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_oDirectional.SetRotation(rotation); }
    qCVec3 GetWorldPosition() const override { return m_oDirectional.GetStoredPosition(); }
    qCQuaternion GetWorldRotation() const override { return m_oDirectional.GetStoredRotation(); }
    void SetNear(f32 nearPlane) { m_oDirectional.SetNear(nearPlane); }
    void SetFar(f32 farPlane) { m_oDirectional.SetFar(farPlane); }
    qCGoCptDirectionnalLight& GetDirectional() { return m_oDirectional; }

private:
    qCGoCptDirectionnalLight m_oDirectional;
};

class qCAmbientLightGo : public qCBaseLightGo
{
    Q_META_CLASS(qCAmbientLightGo, 0x10A6F753u)

public:
    qCAmbientLightGo();
    ~qCAmbientLightGo() override;
    bool Serialize(qISerializer& s) override;
    qCGoCptAmbientLight& GetAmbient() { return m_oAmbient; }

private:
    qCGoCptAmbientLight m_oAmbient;
};

// "Engine light": an omni, a spot and a directional component on one object; a new one shows
// only its omni light.
class qCLightGo : public qCGameObject
{
    Q_META_CLASS(qCLightGo, 0x0053B4FCu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCLightGo();
    ~qCLightGo() override;
    // Full objects: position, the omni component, the spot component (1.1; older data hide it),
    // the rotation (1.2), the directional component (1.3).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void GetDebugBox(qCOBox3& out) const override;
    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override;
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override;

    qCGoCptOmniLight& GetOmni() { return m_oOmni; }
    qCGoCptSpotLight& GetSpot() { return m_oSpot; }
    qCGoCptDirectionnalLight& GetDirectional() { return m_oDirectional; }

private:
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCGoCptOmniLight m_oOmni;
    qCGoCptSpotLight m_oSpot;
    qCGoCptDirectionnalLight m_oDirectional;
    qCQuaternion m_qRotation;
};

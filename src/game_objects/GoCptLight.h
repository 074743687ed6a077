// The light components of game objects: each owns one scene light of its kind, keeps the light's
// settings as stored data, creates the light on its first show and places it where its owner
// says. The base also holds the stack of shadow masks that other objects push onto the light.
#pragma once

#include "game_objects/GoComponent.h"
#include "kernel/color/Color.h"
#include "maths/Quaternion.h"
#include "render/scenegraph/Light.h"

struct qSLightShadowMaskEntry
{
    qC3dLightBase::qSShadowMask m_oMask;
    const void* m_pOwnerKey = nullptr;
};
template <>
struct qSIsRelocatable<qSLightShadowMaskEntry> : std::true_type
{
};

class qCGoCptLightBase : public qCGoComponent
{
    Q_META_CLASS(qCGoCptLightBase, 0x0150D5F2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 17;

    qCGoCptLightBase() = default;

    bool Serialize(qISerializer& s) override;
    // In the scene: shown or hidden by the visible flag; an existing light is drawn deferred.
    void OnEnterScene() override;
    // The light leaves its parent and is released.
    void OnExitScene() override;

    virtual bool IsLightComponent() const { return true; }
    // The member light brought up to date from the component.
    virtual qC3dLightBase* PrepareLight() = 0;
    virtual void ReleaseLight() = 0;

    void SetColor(const qCColor& color);
    void SetAmbientIntensity(f32 value);
    void SetDiffuseIntensity(f32 value);
    void SetSpecularIntensity(f32 value);
    void SetSpecularPower(f32 value);
    void SetShadowParameterA(f32 value);
    void SetShadowParameterB(f32 value);
    void SetShadowParameterC(u32 value);
    void SetShadowParameterD(u32 value);
    void SetCastShadows(bool cast);
    void SetShadowLevel(u32 level);
    void SetLightName(const qCTStringRef<qChar>& name);
    // Any value makes an existing light deferred.
    void SetDeferredFlag(bool deferred);
    // In a scene the light is shown or hidden at once.
    void SetVisible(bool visible);
    bool IsVisible() const { return m_bVisible; }
    // The first show creates the light (PrepareLight) and hangs it under the scene's root.
    void Show();
    void Hide();
    void ApplyVisibility(bool visible) { visible ? Show() : Hide(); }
    void AddShadowMask(const qC3dLightBase::qSShadowMask& mask, const void* ownerKey);
    void RemoveShadowMask(const void* ownerKey);
    bool IsLightEnabled() const;

    qC3dLightBase* GetLight() const { return m_pLight; }
    const qCTVector<qSLightShadowMaskEntry>& GetShadowMasks() const { return m_vShadowMasks; }

    f32 m_fSpecularPower = 1.0f;
    f32 m_fSpecularIntensity = 1.0f;
    f32 m_fAmbientIntensity = 0.0f;
    f32 m_fDiffuseIntensity = 1.0f;
    bool m_abFlags[2] = {true, true};
    bool m_bVisible = true;
    bool m_bCastShadows = false;
    u32 m_uShadowLevel = 100;
    f32 m_fShadowParamA = 0.00001f;
    f32 m_fShadowParamB = 0.0f;
    u32 m_uShadowParamC = 2;
    bool m_bStoredFlag = true;
    u32 m_uShadowParamD = 1;
    qCColor m_cColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCTString<qChar> m_sLightName;
    bool m_bDeferred = false;

protected:
    bool ComputeCastShadows() const;
    // The mask in force (the last pushed), or an inactive one.
    void ApplyShadowMask();

    qC3dLightBase* m_pLight = nullptr;
    qCTVector<qSLightShadowMaskEntry> m_vShadowMasks;
};

class qCGoCptOmniLight : public qCGoCptLightBase
{
    Q_META_CLASS(qCGoCptOmniLight, 0x004143C9u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    // The member light belongs to the component: a graph that goes only takes it out.
    qCGoCptOmniLight() { m_oLight.SetHeldByOwner(true); }
    // Radius and falloff (older data: minimum and maximum distance), then the position offset.
    bool Serialize(qISerializer& s) override;
    // Old files name the omni component "qCGoCptLight".
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    qC3dLightBase* PrepareLight() override;
    void ReleaseLight() override {}
    // The name; under the light flag the class icon and, when asked, the range spheres.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Each answers the new minimum distance.
    f32 SetPosition(const qCVec3& ownerPosition);
    f32 SetPosOffset(const qCVec3& offset);
    f32 SetRadius(f32 radius);
    f32 SetFalloff(f32 falloff);

    // The reflected properties.
    qCVec3 GetTranslation() const { return m_oLight.GetTranslation(); }
    void SetTranslation(const qCVec3& position) { SetPosition(position); }
    f32 GetRadius() const { return m_fRadius; }
    void SetRadiusProperty(f32 radius) { SetRadius(radius); }
    f32 GetFalloff() const { return m_fFalloff; }
    void SetFalloffProperty(f32 falloff) { SetFalloff(falloff); }
    qCVec3 GetPosOffset() const { return m_v3PosOffset; }
    void SetPosOffsetProperty(const qCVec3& offset) { SetPosOffset(offset); }

    qC3dOmniLight& GetOmniLight() { return m_oLight; }
    const qCVec3& GetStoredPosition() const { return m_v3Position; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCVec3 m_v3PosOffset{0.0f, 0.0f, 0.0f};
    f32 m_fRadius = 5.0f;
    f32 m_fFalloff = 0.0f;

private:
    void WriteDistances();
    void WritePosition();

    qC3dOmniLight m_oLight;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
};

class qCGoCptSpotLight : public qCGoCptLightBase
{
    Q_META_CLASS(qCGoCptSpotLight, 0x0150F826u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCGoCptSpotLight() { m_oLight.SetHeldByOwner(true); }
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    qC3dLightBase* PrepareLight() override;
    // A spot light that is taken out stops lighting.
    void ReleaseLight() override { m_oLight.SetEnabled(false); }
    // Under the light flag the class icon and, when asked, the cone outline.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    void SetPosition(const qCVec3& position);
    void SetRotation(const qCQuaternion& rotation);
    // Each answers the new minimum distance.
    f32 SetDistance(f32 distance);
    f32 SetDistanceFalloff(f32 falloff);
    // Radians.
    void SetAngleMax(f32 angle);
    void SetProjectionFlags(bool first, bool second);

    qC3dSpotLight& GetSpotLight() { return m_oLight; }
    const qCVec3& GetStoredPosition() const { return m_v3Position; }
    const qCQuaternion& GetStoredRotation() const { return m_qRotation; }

    f32 m_fDistance = 10.0f;
    f32 m_fDistanceFalloff = 0.0f;
    f32 m_fAngleMin = 0.19634955f;
    f32 m_fAngleMax = 0.39269909f;
    bool m_abProjection[2] = {false, false};

private:
    void WriteDistances();
    u32 GetProjectionMode() const { return m_abProjection[1] ? 2u : m_abProjection[0] ? 1u : 0u; }

    qC3dSpotLight m_oLight;
    qCQuaternion m_qRotation;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
};

class qCGoCptDirectionnalLight : public qCGoCptLightBase
{
    Q_META_CLASS(qCGoCptDirectionnalLight, 0x016CC89Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCGoCptDirectionnalLight() { m_oLight.SetHeldByOwner(true); }
    bool Serialize(qISerializer& s) override;
    qC3dLightBase* PrepareLight() override;
    void ReleaseLight() override {}
    // Under the light flag the class icon and, when asked, the direction and, with shadows,
    // the shadow box.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    void SetPosition(const qCVec3& position);
    void SetRotation(const qCQuaternion& rotation);
    // Width and height; a size of 0 or less gives 1.
    void SetSize(f32 size);
    void SetNear(f32 nearPlane);
    void SetFar(f32 farPlane);

    qC3dDirectionalLight& GetDirectionalLight() { return m_oLight; }
    const qCVec3& GetStoredPosition() const { return m_v3Position; }
    const qCQuaternion& GetStoredRotation() const { return m_qRotation; }

    f32 m_fSize = 100.0f;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 250.0f;

private:
    void WriteBox();

    qC3dDirectionalLight m_oLight;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
};

class qCGoCptAmbientLight : public qCGoCptLightBase
{
    Q_META_CLASS(qCGoCptAmbientLight, 0x10A6F8A8u)

public:
    qCGoCptAmbientLight() { m_oLight.SetHeldByOwner(true); }
    qC3dLightBase* PrepareLight() override { return &m_oLight; }
    void ReleaseLight() override {}

    qC3dAmbientLight& GetAmbientLight() { return m_oLight; }

private:
    qC3dAmbientLight m_oLight;
};

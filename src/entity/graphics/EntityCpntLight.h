// Entity lights: components that hang a scene light under their 3D node, take its colour and
// intensity from entity values and its shadow-map size from the running performance profile.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntValuePicker.h"
#include "render/Material.h"
#include "render/scenegraph/Light.h"

class qIEntityCpntShadowController;

class qIEntityCpntLightSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(qIEntityCpntLightSettings, 0x10B99018u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 10;
    static constexpr u32 kDefaultShadowMultiplier = 1;

    qIEntityCpntLightSettings();

    bool Serialize(qISerializer& s) override;
    // Data from before the 3D node settings existed (minor 6 and older) records the plain
    // component settings there.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    i32 GetOrderPriority() const override { return 500; }
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oShadowController;
    qCEntityCpntValuePicker m_oColor;
    qCEntityCpntValuePicker m_oIntensity;
    qCMaterialRef m_oMaterial;
    // Directional lights are drawn by ascending order (the light keeps a signed byte).
    i32 m_iDrawOrder = 0;
    u32 m_uRenderPath = LightRenderPath_ForwardAndDeferred;
    bool m_bFlagH = false;
    bool m_bCastShadows = false;
    // How many times the base shadow-map size this light's map is, per performance profile.
    qCUIntLightWithDropDownPerformanceValue m_oShadowMultiplier;
    f32 m_fShadowParamA = 0.0f;
    f32 m_fShadowParamB = 0.0f;
    u32 m_uShadowParamC = 2;

    // Cinematics drive these.
    void SetDrawOrder(i32 order) { m_iDrawOrder = order; }
    // A new non-empty reference is resolved and loaded at once.
    void SetMaterial(const qCMaterialRef& material);
    void SetShadowParamB(f32 value) { m_fShadowParamB = value; }
    void SetShadowParamC(u32 value) { m_uShadowParamC = value; }
    void SetCastShadows(bool cast) { m_bCastShadows = cast; }
};

class qIEntityCpntLight : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qIEntityCpntLight, 0x10B99019u)

public:
    // light is the subclass's member, not built yet: the subclass marks it held by its owner.
    explicit qIEntityCpntLight(qC3dLightBase* light);

    // The light hangs under the component's node.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The settings go to the light; colour and intensity then follow their values.
    void OnActivate() override;
    void OnDeactivate() override;
    virtual void ApplySettings();

    qC3dLightBase* GetLight() const { return m_pLight; }
    const qIEntityCpntLightSettings* GetLightSettings() const;
    // The linked shadow controller, whose manager the light takes; null without one.
    qIEntityCpntShadowController* GetShadowController() const { return m_pShadowController; }

    void _OnColor(const qCEntityValueUnion& value);
    void _OnIntensity(const qCEntityValueUnion& value);

protected:
    qIEntityCpntShadowController* m_pShadowController = nullptr;
    qC3dLightBase* m_pLight = nullptr;
    qCEntityCpntValuePickerRt m_oColorRt;
    qCEntityCpntValuePickerRt m_oIntensityRt;
};

class qCEntityCpntOmniLightSettings : public qIEntityCpntLightSettings
{
    Q_META_CLASS(qCEntityCpntOmniLightSettings, 0x111587EBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntOmniLightSettings();
    bool Serialize(qISerializer& s) override;
    // The resource root folder of the older data set whose omni settings (minor 1 to 3) carry
    // one or two extra floats after the range; "LegacyData" unless a tool sets another.
    static void SetOlderDataSetFolder(const qCTStringRef<>& folder);
    static const qCTString<>& GetOlderDataSetFolder();
    // True when the resource root's last folder is that data set's (case-insensitive).
    static bool ReadsOlderDataSetFloats();
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntValuePicker m_oRange;
    qCEntityCpntValuePicker m_oFalloffWidth;
    qCEntityCpntValuePicker m_oFalloffValue;
};

class qCEntityCpntOmniLight : public qIEntityCpntLight
{
    Q_META_CLASS(qCEntityCpntOmniLight, 0x1115888Bu)

public:
    qCEntityCpntOmniLight() : qIEntityCpntLight(&m_oLight) { m_oLight.SetHeldByOwner(true); }
    qCEntityCpntOmniLight(const qCEntityCpntOmniLight&) = delete;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // Range r, falloff width w, falloff e: range and maximum r, minimum max(0, r - w), exponent e.
    void ApplySettings() override;

    qC3dOmniLight& GetOmniLight() { return m_oLight; }
    void _OnShapeValue(const qCEntityValueUnion& value);

private:
    void ApplyShape();

    qC3dOmniLight m_oLight;
    qCEntityCpntValuePickerRt m_oRangeRt;
    qCEntityCpntValuePickerRt m_oFalloffWidthRt;
    qCEntityCpntValuePickerRt m_oFalloffValueRt;
};

class qCEntityCpntSpotLightSettings : public qIEntityCpntLightSettings
{
    Q_META_CLASS(qCEntityCpntSpotLightSettings, 0x129BF848u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntSpotLightSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntValuePicker m_oRange;
    // Radians, from the axis to the side.
    qCEntityCpntValuePicker m_oConeAngle;
};

class qCEntityCpntSpotLight : public qIEntityCpntLight
{
    Q_META_CLASS(qCEntityCpntSpotLight, 0x129BF849u)

public:
    qCEntityCpntSpotLight() : qIEntityCpntLight(&m_oLight) { m_oLight.SetHeldByOwner(true); }
    qCEntityCpntSpotLight(const qCEntityCpntSpotLight&) = delete;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The node's binding; a spot starts lighting at its apex.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The range is the maximum distance, the cone angle the light's.
    void ApplySettings() override;

    qC3dSpotLight& GetSpotLight() { return m_oLight; }
    void _OnRange(const qCEntityValueUnion& value) { m_oLight.m_fDistMax = value.GetFloat(); }
    void _OnConeAngle(const qCEntityValueUnion& value) { m_oLight.m_fAngle = value.GetFloat(); }

private:
    qC3dSpotLight m_oLight;
    qCEntityCpntValuePickerRt m_oRangeRt;
    qCEntityCpntValuePickerRt m_oConeAngleRt;
};

class qCEntityCpntDirectionalLightSettings : public qIEntityCpntLightSettings
{
    Q_META_CLASS(qCEntityCpntDirectionalLightSettings, 0x10BA8767u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCEntityCpntDirectionalLightSettings() = default;
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    u32 m_uMode = 0;
    f32 m_fNear = 1.0f;
    f32 m_fFar = 100.0f;
    f32 m_fWidth = 100.0f;
    f32 m_fHeight = 100.0f;
    f32 m_fRange = 100.0f;
    u32 m_uTwoWay = 0;
    bool m_bFlagG = false;
    bool m_bUseRangeAsFar = false;

    // Cinematics drive every field but the mode.
    void SetNear(f32 value) { m_fNear = value; }
    void SetFar(f32 value) { m_fFar = value; }
    void SetWidth(f32 value) { m_fWidth = value; }
    void SetHeight(f32 value) { m_fHeight = value; }
    void SetRange(f32 value) { m_fRange = value; }
    void SetTwoWay(u32 value) { m_uTwoWay = value; }
    void SetFlagG(bool value) { m_bFlagG = value; }
    void SetUseRangeAsFar(bool value) { m_bUseRangeAsFar = value; }
    // The editor shows the fields of each mode by these.
    bool IsModeOne() const { return m_uMode == 1; }
    bool IsModeZero() const { return m_uMode == 0; }
    // A directional light's settings; the shadow box is in use in mode 0.
    virtual bool IsDirectionalLightSettings() const { return true; }
    virtual bool UsesShadowBox() const { return m_uMode == 0; }
};

class qCEntityCpntDirectionalLight : public qIEntityCpntLight
{
    Q_META_CLASS(qCEntityCpntDirectionalLight, 0x10BA8768u)

public:
    static constexpr u32 kTexelValueId = 0x13EE82DFu;

    qCEntityCpntDirectionalLight() : qIEntityCpntLight(&m_oLight) { m_oLight.SetHeldByOwner(true); }
    qCEntityCpntDirectionalLight(const qCEntityCpntDirectionalLight&) = delete;

    // The mode, box (each size at least 1), planes, two-way value and flags; then the size of one
    // shadow texel, max(width, height) / (multiplier x the engine's "ShadowMapSize"), to the
    // listeners of kTexelValueId.
    void ApplySettings() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    qC3dDirectionalLight& GetDirectionalLight() { return m_oLight; }

    qCEntityValueListeners m_vTexelListeners;

private:
    qC3dDirectionalLight m_oLight;
};

class qCEntityCpntAmbientLightSettings : public qIEntityCpntLightSettings
{
    Q_META_CLASS(qCEntityCpntAmbientLightSettings, 0x110862EDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCEntityCpntAmbientLight : public qIEntityCpntLight
{
    Q_META_CLASS(qCEntityCpntAmbientLight, 0x1108632Cu)

public:
    qCEntityCpntAmbientLight() : qIEntityCpntLight(&m_oLight) { m_oLight.SetHeldByOwner(true); }
    qCEntityCpntAmbientLight(const qCEntityCpntAmbientLight&) = delete;

private:
    qC3dAmbientLight m_oLight;
};

// A lamp of its own: an omni light placed by a locator under the scene's root, following it and
// its range and colour (times the intensity) every frame.
class qCEntityCpntPointLightSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntPointLightSettings, 0x0F9B1B9Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCEntityCpntPointLightSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    i32 GetOrderPriority() const override { return 500; }

    qCEntityCpntValuePicker m_oRange;
    qCEntityCpntValuePicker m_oColor;
    qCEntityCpntValuePicker m_oIntensity;
    qCEntity3dLocatorSettings m_oLocator;
    // The omni light's light type material index (kept as a byte).
    u32 m_uMaterialIndex = 0;
};

class qCEntityCpntPointLight : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntPointLight, 0x0F9B1B9Fu)

public:
    static constexpr i32 kLastUpdatePriority = 91;

    qCEntityCpntPointLight() { m_oLight.SetHeldByOwner(true); }
    qCEntityCpntPointLight(const qCEntityCpntPointLight&) = delete;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    qC3dOmniLight& GetOmniLight() { return m_oLight; }

private:
    void Place();
    qI3dGraphNode* FindRoot() const;

    qC3dOmniLight m_oLight;
    qCEntity3dLocator m_oLocator;
    qCEntityCpntValuePickerRt m_oRangeRt;
    qCEntityCpntValuePickerRt m_oColorRt;
    qCEntityCpntValuePickerRt m_oIntensityRt;
};

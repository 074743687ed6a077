// The light cone: a cone mesh (unit radius and length along z) that follows a spot light of its
// entity; every last update it scales its node to the light's cone and feeds its material the
// light's position, direction, colour, intensity and length, so that the beam matches the light.
#pragma once

#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"

class qIShaderParam;
class qCShaderParamSet;

class qCTkEntityCpntLightConeSettings : public qCEntityCpnt3dGraphicObjectSettings
{
    Q_META_CLASS(qCTkEntityCpntLightConeSettings, 0x144437A3u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntLightCone : public qCEntityCpnt3dGraphicObject
{
    Q_META_CLASS(qCTkEntityCpntLightCone, 0x144437A4u)

public:
    static constexpr i32 kLastUpdatePriority = 90;

    qCTkEntityCpntLightCone() = default;
    ~qCTkEntityCpntLightCone() override;

    // The base's links, then the five parameters, given to every material override too.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void LastUpdate(const qSTime& time) override;

    // "p_LightIntensity", "p_LightDirection", "p_LightPosition", "p_LightColor", "p_LightLength";
    // null outside ResolveLinks..UnresolveLinks.
    qIShaderParam* GetParam(u32 index) const { return index < 5 ? m_apParams[index] : nullptr; }

private:
    void ReleaseParams();
    template <class T>
    void Write(u32 index, const T& value);

    bool m_bConeActive = false;
    qIShaderParam* m_apParams[5] = {};    // owned
    qCTVector<qIShaderParam*> m_vAdded;   // copies, owned by the overrides' sets
    qCTVector<qCShaderParamSet*> m_vAddedTo;
};

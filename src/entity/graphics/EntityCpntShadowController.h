// Shadow controllers: entity components that give their entity's directional light cascaded
// shadows. The settings name the light and give, per performance profile, how many cascades to
// use (0 to 4) and where each ends and how often it is drawn again.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/graphics/PerformanceCascadeInfo.h"

class qIEntityCpntShadowControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qIEntityCpntShadowControllerSettings, 0x14BDE00Du)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qIEntityCpntShadowController : public qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpntShadowController, 0x14BDE00Eu)
};

class qCEntityCpntCascadedShadowControllerSettings : public qIEntityCpntShadowControllerSettings
{
    Q_META_CLASS(qCEntityCpntCascadedShadowControllerSettings, 0x14BDED0Eu)

public:
    static constexpr u32 kCascades = 4;

    qCEntityCpntCascadedShadowControllerSettings();

    // The base, the light picker, the size multiplier, the cascade count, then the four cascades.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Data pass: an update interval below 1 in any profile is used as 1, and said so.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    // The running profile's count, held to 0..4.
    i32 GetActiveCascadeCount() const;

    qCEntityCpntPicker m_oLight;
    qCIntPerformanceProfileValue m_oCascadeCount;
    qCPerformanceCascadeInfo m_aCascades[kCascades];
    u32 m_uShadowMapMultiplier = 1;
};

class qCEntityCpntCascadedShadowController : public qIEntityCpntShadowController
{
    Q_META_CLASS(qCEntityCpntCascadedShadowController, 0x14BDED0Fu)
};

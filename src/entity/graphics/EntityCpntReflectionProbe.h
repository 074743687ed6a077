// Reflection probe: marks a point of a level where the surroundings are captured for reflections.
// The component takes no part in the update phases; its settings hold the capture's parameters.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntReflectionProbeSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntReflectionProbeSettings, 0x1171D341u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr u32 kDefaultResolution = 512;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTString<qChar> m_sOutputFolder;
    qCTString<qChar> m_sOutputName;
    u32 m_uResolution = kDefaultResolution;
    f32 m_fNear = 0.1f;
    f32 m_fFar = 500.0f;
};

class qCEntityCpntReflectionProbe : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntReflectionProbe, 0x1171D342u)

public:
    // A data holder: activation joins no update phase.
    void OnActivate() override {}
    void OnDeactivate() override {}
};

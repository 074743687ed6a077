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
    // The capture's square size is kept within these (a value outside is reported).
    static constexpr u32 kMinResolution = 8;
    static constexpr u32 kMaxResolution = 4096;

    // A data holder: activation joins no update phase.
    void OnActivate() override {}
    void OnDeactivate() override {}

    // A tool command (nothing in the game calls it): renders the entity's scene around its position
    // into a square target of the settings' resolution through a view and pipeline of its own (the
    // game's, mode 2), written under the capture folder as <output folder>\<output name>. The name
    // must be one file-name component and the folder empty or one folder name; anything else is
    // refused and reported. False when nothing was written.
    bool Capture();
    // resolution within [kMinResolution, kMaxResolution]; a change is reported naming probe.
    static u32 ClampResolution(u32 resolution, const char* probe);
    // One path component: not empty, no separator, no drive, not "." or "..".
    static bool IsSingleName(const qCTStringRef<qChar>& name);
};

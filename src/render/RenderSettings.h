// The "Render" application settings section: the render limits that depend on the performance
// profile (one value per profile, the current profile's used), the camera range defaults and the
// V-sync choice. The engine takes the current profile's mesh-particle flag and instancing
// threshold into its frame settings.
#pragma once

#include "app/ApplicationSettings.h"
#include "app/PerformanceProfileValue.h"

class qCRenderApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCRenderApplicationSettingsSection, 0x001DA09Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 10;
    // Files of minor 7 held one V-sync value, for these two profiles.
    static constexpr u32 kOldVSyncProfiles[2] = {8, 9};

    qCRenderApplicationSettingsSection();

    // Upper bound of shadow map sizes.
    qCIntPerformanceProfileValue m_oShadowMapSize;
    // Multiplier of the game pipeline's sizes.
    qCFloatPerformanceProfileValue m_oResolutionFactor;
    // Caps of the SSAO distance and sample count and of the bloom taps.
    qCFloatPerformanceProfileValue m_oSsaoDistanceCap;
    qCIntPerformanceProfileValue m_oSsaoSampleCap;
    qCIntPerformanceProfileValue m_oBloomTapCap;
    // The occlusion cullers' limits: most occluders kept, least score, farthest distance.
    u32 m_uCameraAngle = 30;
    f32 m_fNearDistance = 0.01f;
    f32 m_fFarDistance = 1000.0f;
    qCVSyncPerformanceProfileValue m_oVSync;
    qCBoolPerformanceProfileValue m_oFlagA;
    // GPU instancing on (the engine's global instancing option); instances of one mesh drawn in one
    // call from this count on.
    qCBoolPerformanceProfileValue m_oMeshParticles;
    qCUIntPerformanceProfileValue m_oInstancingThreshold;

    // The base section, then the fields the recorded minor version holds (every field when
    // writing). A V-sync value beyond "20 FPS" fails the read.
    bool Serialize(qISerializer& s) override;
};

// Start hook 3200: a default "Render" section when the settings lack one.
void CreateRenderSectionHook(bool start);
// The profile's mesh-particle flag (0 or 1) and instancing threshold of the process's "Render"
// section; false without one (the engine's frame settings keep theirs).
bool ReadRenderProfileValues(u32 profile, u8& outByte, i32& outValue);
// The profile's V-sync choice of that section; false without one.
bool ReadRenderVSyncChoice(u32 profile, u32& outChoice);

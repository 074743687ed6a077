// The "Game" application settings section: the game-wide values of the engine. Readers find it by
// type id and take the fields directly.
#pragma once

#include "app/ApplicationSettings.h"
#include "app/PerformanceProfileValue.h"

class qCGameApplicationSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCGameApplicationSettingsSection, 0x141E3EF3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr f32 kDefaultFov = 1.2217305f; // 70 degrees

    // Default field of view of the camera settings objects, in radians.
    f32 m_fDefaultCameraFov = kDefaultFov;
    // Entities sector streaming may activate or deactivate in one pass, per performance profile;
    // 0 everywhere until the file supplies values.
    qCUIntPerformanceProfileValue m_oSectorEntityBudget;
    // Taken over by the entity scene context each time a scene starts: animation split into steps
    // on the worker threads, and the batch size of those steps.
    bool m_bMultithreadedAnimation = false;
    u32 m_uAnimationBatchSize = 30;

    // The base section, the field of view (files of minor 0 get the default back), the budget
    // (files of minor 2 hold one value for every profile), then, from minor 3 on, the animation values.
    bool Serialize(qISerializer& s) override;
};

// Start hook 3200: a default "Game" section when the settings lack one.
void CreateGameSectionHook(bool start);

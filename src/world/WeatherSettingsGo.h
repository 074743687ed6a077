// The level's wind: an immaterial object whose values reach the scene's weather context once per
// run of the scene graph's steps while it is in the scene; leaving marks the context inactive.
#pragma once

#include "game_objects/GameObject.h"
#include "world/WeatherSceneContext.h"

class qCWeatherSettingsGo : public qIImmaterialGo, public qSWeatherWind
{
    Q_META_CLASS(qCWeatherSettingsGo, 0x1104AC2Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;
    // The key of the scene graph's step that pushes every settings object.
    static constexpr i32 kStepPriority = 1000;

    qCWeatherSettingsGo() = default;

    // The object part (not in 1.0 data), the switch, the direction, the speed, a dropped float
    // (1.0 and 1.1), then from 1.2 force, frequency and the two further values.
    bool Serialize(qISerializer& s) override;
    // Joins the scene graph's weather step.
    void OnEnterScene() override;
    // Pushes its values marked inactive, then leaves the step.
    void OnExitScene() override;
    // Pushes its values, active as the wind switch says.
    void GameUpdate(const qSTime& time) override;

    // Copies the values into the weather context of the object's scene (none: nothing).
    void PushToContext(bool active);
    bool IsInWeatherStep() const { return m_pSteps != nullptr; }

private:
    qCScheduler* m_pSteps = nullptr; // the scene graph's step list while joined
};

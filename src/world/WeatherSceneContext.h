// The weather of one game scene: a passive record of the wind that the scene's weather settings
// push into it and that grass and particle effects read. Consumers use the wind values only while
// m_bSettingsActive is set; otherwise they fall back to their own defaults.
#pragma once

#include "game_framework/SceneContext.h"
#include "maths/Vector.h"

class qIGameScene;

// The wind values, in the order they are stored and pushed.
struct qSWeatherWind
{
    bool m_bWindEnabled = false;
    // Not normalised: consumers do it.
    qCVec3 m_v3WindDirection{0.0f, 0.0f, 0.0f};
    f32 m_fWindSpeed = 2.5f;
    f32 m_fWindFrequency = 5.0f;
    // In percent.
    f32 m_fWindForce = 100.0f;
    f32 m_fWeatherValue1 = 5.0f;
    f32 m_fWeatherValue2 = 0.08f;
};

class qCWeatherSceneContext : public qIGameSceneContext, public qSWeatherWind
{
    Q_META_CLASS(qCWeatherSceneContext, 0x1196BADBu)

public:
    qCWeatherSceneContext() = default;

    // The direction consumers take when the scene gives no wind.
    static qCVec3 GetDefaultWindDirection() { return qCVec3(0.0f, 0.0f, 0.0f); }
    // The scene's context of exactly this class; null for a null scene or none.
    static qCWeatherSceneContext* Find(const qIGameScene* scene);

    const qSWeatherWind& GetWind() const { return *this; }
    // What a settings object pushes: its values and whether they are to be used.
    void Push(const qSWeatherWind& wind, bool active)
    {
        static_cast<qSWeatherWind&>(*this) = wind;
        m_bSettingsActive = active;
    }

    bool m_bSettingsActive = false;
};

/*
 * Feeds a level object's wind values into the weather context of its scene. Entering the scene
 * joins a scheduler step, whose GameUpdate pushes the values with the wind switch as the active
 * flag; leaving pushes them once more as inactive. Each push replaces the whole record, so with
 * several settings objects in a scene the last one wins.
 */
#include "world/WeatherSettingsGo.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qCWeatherSettingsGo, qIImmaterialGo, MetaClassOption_NoCopy, [](qIMetaClass* meta) {
    static_cast<qCMetaClass*>(meta)->SetVersion(qCWeatherSettingsGo::kVersionMajor, qCWeatherSettingsGo::kVersionMinor);
    meta->SetLabel("Weather settings"_qs);
})

namespace
{
using WeatherStep = qCTGameAtomArrayScheduleStep<qCWeatherSettingsGo, &qCWeatherSettingsGo::GameUpdate,
                                                 qCWeatherSettingsGo::kStepPriority, qCWeatherSettingsGo::kTypeId>;
} // namespace

bool qCWeatherSettingsGo::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor != 0) && !qCGameObject::Serialize(s))
        return false;
    if (!s.SerializeBool(m_bWindEnabled, nullptr) || !s.SerializeFloat(m_v3WindDirection.m_fX, nullptr) ||
        !s.SerializeFloat(m_v3WindDirection.m_fY, nullptr) || !s.SerializeFloat(m_v3WindDirection.m_fZ, nullptr) ||
        !s.SerializeFloat(m_fWindSpeed, nullptr))
        return false;
    // One more float follows in minors 0 and 1 and is read past; both then end here, with force,
    // frequency and the last two values unchanged.
    if (!saving && minor <= 1)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, nullptr))
            return false;
    }
    if (!saving && minor < 2)
        return true;
    // The stored order differs from the struct's: force before frequency, the second value before
    // the first.
    return s.SerializeFloat(m_fWindForce, nullptr) && s.SerializeFloat(m_fWindFrequency, nullptr) &&
           s.SerializeFloat(m_fWeatherValue2, nullptr) && s.SerializeFloat(m_fWeatherValue1, nullptr);
}

void qCWeatherSettingsGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    // A set pointer means already joined, so entering twice does not join twice.
    if (m_pSteps)
        return;
    if (qCGameScene* scene = GetScene())
    {
        m_pSteps = &scene->GetSceneGraph().GetLocalSteps();
        WeatherStep::Join(*m_pSteps, this);
    }
}

void qCWeatherSettingsGo::OnExitScene()
{
    // Needs GetScene, so it comes before the base's exit.
    PushToContext(false);
    if (m_pSteps)
    {
        WeatherStep::Leave(*m_pSteps, this);
        m_pSteps = nullptr;
    }
    qCGameObject::OnExitScene();
}

void qCWeatherSettingsGo::GameUpdate(const qSTime&)
{
    PushToContext(m_bWindEnabled);
}

void qCWeatherSettingsGo::PushToContext(bool active)
{
    if (qCWeatherSceneContext* weather = qCWeatherSceneContext::Find(GetScene()))
        weather->Push(*this, active);
}

/*
 * Implements three duration blocs that change scene-wide state in OnStart and put it back in
 * OnStop. The render-settings bloc builds its users at start, gives them a new weight at each
 * update and withdraws them at stop, on deactivation and on destruction. The light and physics
 * blocs remember what they switched off, and their OnStop works from that memory instead of
 * searching the scene again. Outside a scene these two change nothing.
 */
#include "cinematics/SceneCineBlocs.h"

#include "app/Scheduler.h"
#include "cinematics/BlocHelpers.h"
#include "game_framework/GameScene.h"
#include "game_framework/physics/PhysicSceneContext.h"
#include "game_objects/BaseLightGo.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/pipeline/RenderPipeline.h"

#include <algorithm>

namespace
{
void FillRenderSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Render settings"_qs);
}

void FillLightOverride(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Disable all lights"_qs);
}

void FillPhysicSleep(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Physic world sleep"_qs);
}

} // namespace

Q_META_CLASS_REGISTER(qCCineBlocRenderSettings, qIDurationCineBloc, MetaClassOption_None, &FillRenderSettings)
Q_META_CLASS_REGISTER(qCLightOverrideCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillLightOverride)
Q_META_CLASS_REGISTER(qCPreventPhysicWorldUpdateCineBloc, qIDurationCineBloc, MetaClassOption_None, &FillPhysicSleep)

// ---------------------------------------------------------------------------------------------
// Render settings

qCCineBlocRenderSettings::qCCineBlocRenderSettings() : qIDurationCineBloc(1.0f)
{
    m_oRenderSettingsGos.SetOwner(this);
}

qCCineBlocRenderSettings::qCCineBlocRenderSettings(const qCCineBlocRenderSettings& other)
    : qIDurationCineBloc(other), m_fFadeInDuration(other.m_fFadeInDuration),
      m_fFadeOutDuration(other.m_fFadeOutDuration)
{
    m_oRenderSettingsGos.SetOwner(this);
    // Only the paths are copied; the copy resolves its own objects when it is activated.
    for (u32 i = 0; i < other.m_oRenderSettingsGos.GetCount(); ++i)
        m_oRenderSettingsGos.Append(other.m_oRenderSettingsGos[i].GetPath());
}

qCCineBlocRenderSettings::~qCCineBlocRenderSettings()
{
    WithdrawUsers();
}

bool qCCineBlocRenderSettings::Serialize(qISerializer& s)
{
    return qIDurationCineBloc::Serialize(s) && s.SerializeFloat(m_fFadeInDuration, "m_fFadeInDuration") &&
           s.SerializeFloat(m_fFadeOutDuration, "m_fFadeOutDuration") &&
           s.SerializeObject(m_oRenderSettingsGos, "m_oRenderSettingsGos");
}

void qCCineBlocRenderSettings::GetDisplayCurve(qCTVector<qCVec2>& points) const
{
    BuildFadeDisplayCurve(points, m_fFadeInDuration, m_fFadeOutDuration);
}

f32 qCCineBlocRenderSettings::GetWeightAt(f32 t) const
{
    // Example with a duration of 1, a fade-in of 0.2 and a fade-out of 0.4: t = 0.1 gives 0.1 /
    // 0.2 = 0.5, t = 0.4 gives 1, and t = 0.8 gives (1 - 0.8) / 0.4 = 0.5. A fade of 1e-7 or less
    // is skipped, which also avoids dividing by zero.
    const f32 d = GetDuration();
    f32 w = 1.0f;
    if (m_fFadeInDuration > 1e-7f && m_fFadeInDuration > t)
        w = std::min(t / m_fFadeInDuration, 1.0f);
    // Tested second and overwrites w. With a duration of 1 and both fades 0.8, t = 0.4 first gives
    // 0.5, then 0.6 / 0.8 = 0.75, which is returned.
    if (m_fFadeOutDuration > 1e-7f && t > d - m_fFadeOutDuration)
        w = std::min((d - t) / m_fFadeOutDuration, 1.0f);
    return w;
}

void qCCineBlocRenderSettings::Activate()
{
    qIDurationCineBloc::Activate();
    m_oRenderSettingsGos.ResolveAll();
}

void qCCineBlocRenderSettings::OnSceneChanged()
{
    m_oRenderSettingsGos.ReresolveAll();
}

void qCCineBlocRenderSettings::Deactivate()
{
    // The users point to the list's objects, so they leave the stack before the list is
    // unresolved.
    WithdrawUsers();
    m_oRenderSettingsGos.UnresolveAll();
    qIDurationCineBloc::Deactivate();
}

void qCCineBlocRenderSettings::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    // The stack keeps the users' addresses: none may be registered while the vector changes.
    WithdrawUsers();
    m_vUsers.Resize(m_oRenderSettingsGos.GetCount());
    for (u32 i = 0; i < m_vUsers.GetCount(); ++i)
    {
        // May be null; OnUpdate passes such a user over, so users and list entries keep the same
        // indices.
        m_vUsers[i].m_pOwner = m_oRenderSettingsGos.Get(i);
        m_vUsers[i].m_fWeight = 0.0f;
    }
}

void qCCineBlocRenderSettings::OnUpdate(const qSTime& time)
{
    qCRenderPipeline* pipeline = GetMainViewPipeline();
    if (!pipeline)
        return;
    // The weight is worked out once and shared by all users, so the listed objects fade together.
    const f32 w = GetWeightAt(time.m_fTotal);
    for (qCRenderPipelineSettingsUser& user : m_vUsers)
        if (user.m_pOwner)
            pipeline->SetUserActive(user, true, w);
}

void qCCineBlocRenderSettings::OnStop(const qSTime& time)
{
    WithdrawUsers();
    qIDurationCineBloc::OnStop(time);
}

void qCCineBlocRenderSettings::WithdrawUsers()
{
    // A user that never joined has no stack, for instance when the bloc stops before its first
    // update. Membership is checked as well, since the stack may have dropped the user already.
    for (qCRenderPipelineSettingsUser& user : m_vUsers)
        if (user.m_pStack && user.m_pStack->HasUser(&user))
            user.m_pStack->RemoveUser(&user);
    m_vUsers.Clear();
}

// ---------------------------------------------------------------------------------------------
// Lights

void qCLightOverrideCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    const qCGameScene* scene = GameSceneOf(*this);
    if (!scene)
        return;
    for (qIGameSceneObject* object : scene->GetGameObjects())
    {
        auto* light = dynamic_cast<qCBaseLightGo*>(object);
        // A light that is already off is not remembered, so the stop does not switch it on.
        if (light && light->IsActive())
        {
            m_vpDisabledLights.Append(light);
            light->SetActive(false);
        }
    }
}

void qCLightOverrideCineBloc::OnStop(const qSTime& time)
{
    // Works from the remembered list, then empties it so that the next start begins with no lights
    // from this one.
    for (qCBaseLightGo* light : m_vpDisabledLights)
        light->SetActive(true);
    m_vpDisabledLights.Clear();
    qIDurationCineBloc::OnStop(time);
}

// ---------------------------------------------------------------------------------------------
// Physics

void qCPreventPhysicWorldUpdateCineBloc::OnStart(const qSTime& time)
{
    qIDurationCineBloc::OnStart(time);
    const qCGameScene* scene = GameSceneOf(*this);
    qIPhysicSceneContext* context = scene ? scene->GetPhysicSceneContext() : nullptr;
    // Looked up anew at each start; null makes both the switch-off here and the switch-on in
    // OnStop do nothing.
    m_pPhysicWorld = context ? context->GetWorld() : nullptr;
    if (m_pPhysicWorld)
        m_pPhysicWorld->SetEnabled(false);
}

void qCPreventPhysicWorldUpdateCineBloc::OnStop(const qSTime& time)
{
    if (m_pPhysicWorld)
        m_pPhysicWorld->SetEnabled(true);
    qIDurationCineBloc::OnStop(time);
}

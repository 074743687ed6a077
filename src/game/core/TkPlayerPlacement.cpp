/*
 * Puts the player at a spawn point chosen by the level they came from, or at the sprint point once
 * that ability is acquired. Spawn pointers are resolved on entering the scene and released on
 * leaving it. At game start the player is placed at once if already registered; otherwise the
 * object listens for the registration and places the player then. That listener is tied to this
 * object, so it is removed when it fires, on scene exit and on destruction.
 */
#include "game/core/TkPlayerPlacement.h"

#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

namespace
{
void FillPlacement(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins TP Player on Start Depending on previous level"_qs);
    metaClass->SetVersion(1, 1);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkTpPlayerOnStartDependingOnPreviousLevel, qCGameObject, MetaClassOption_NoCopy,
                      &FillPlacement)

qCTkTpPlayerOnStartDependingOnPreviousLevel::qCTkTpPlayerOnStartDependingOnPreviousLevel()
{
    for (auto& point : m_aSpawnPoints)
        point.SetOwner(this);
}

qCTkTpPlayerOnStartDependingOnPreviousLevel::~qCTkTpPlayerOnStartDependingOnPreviousLevel()
{
    // The scene's list would otherwise keep calling a destroyed object.
    StopWaiting();
}

bool qCTkTpPlayerOnStartDependingOnPreviousLevel::Serialize(qISerializer& s)
{
    // Points missing from a shorter stored array are emptied and stay bound to this object.
    if (!qCGameObject::Serialize(s) || !SerializeArray(s, m_aSpawnPoints))
        return false;
    // Minor 0 data ends after the array and has no sprint point to read. Saving and release walks
    // still go on to it.
    if (!s.IsSaving() && !s.IsReleasing() && s.GetClassVersion(kTypeId).m_uMinor == 0)
        return true;
    return m_oSprintSpawnPoint.Serialize(s);
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    for (auto& point : m_aSpawnPoints)
        point.Get(GoPtrReason_Other);
    m_oSprintSpawnPoint.Get(GoPtrReason_Other);
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::OnSceneChanged()
{
    qCGameObject::OnSceneChanged();
    for (auto& point : m_aSpawnPoints)
        point._Reresolve();
    m_oSprintSpawnPoint._Reresolve();
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::OnExitScene()
{
    StopWaiting();
    for (auto& point : m_aSpawnPoints)
        point.Unresolve();
    m_oSprintSpawnPoint.Unresolve();
    qCGameObject::OnExitScene();
}

qCTkGameScene* qCTkTpPlayerOnStartDependingOnPreviousLevel::GetTkScene() const
{
    return dynamic_cast<qCTkGameScene*>(GetScene());
}

qCDummyGo* qCTkTpPlayerOnStartDependingOnPreviousLevel::ChooseSpawnPoint(u32 previousLevel) const
{
    const qCTkGameScene* scene = GetTkScene();
    const qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // The sprint point comes first and does not depend on the previous level, even one outside the
    // array. It needs both a resolved target and the acquired ability; without a progression
    // context the choice falls back to the array.
    if (m_oSprintSpawnPoint.GetTarget() && progression && progression->IsAbilityAcquired(kSprintAbility))
        return static_cast<qCDummyGo*>(m_oSprintSpawnPoint.GetTarget());
    // The level number is used directly as the array index, so it has to be checked first.
    if (previousLevel >= kLevelCount)
        return nullptr;
    return static_cast<qCDummyGo*>(m_aSpawnPoints[previousLevel].GetTarget());
}

bool qCTkTpPlayerOnStartDependingOnPreviousLevel::PlacePlayer(qCTkGameScene& scene)
{
    const qCDummyGo* point = ChooseSpawnPoint(scene.GetPreviousLevel());
    // Returns before anything is changed, so the scene keeps its current respawn point.
    if (!point || !scene.GetPlayer())
        return false;
    scene.SetRespawnPoint(point->GetWorldPosition(), point->GetWorldRotation());
    // Read back from the scene, so the log shows the position it now holds.
    const qCVec3& at = scene.GetRespawnPosition();
    if (scene.GetPreviousLevel() == scene.GetCurrentLevel())
        qLogInfo("Game: level %u restarted, player placed at %s (%.2f, %.2f, %.2f)", scene.GetCurrentLevel(),
                 point->GetName().GetData(), double(at.m_fX), double(at.m_fY), double(at.m_fZ));
    else
        qLogInfo("Game: level %u entered from level %u, player placed at %s (%.2f, %.2f, %.2f)",
                 scene.GetCurrentLevel(), scene.GetPreviousLevel(), point->GetName().GetData(), double(at.m_fX),
                 double(at.m_fY), double(at.m_fZ));
    return true;
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::OnGameStart()
{
    qCGameObject::OnGameStart();
    qCTkGameScene* scene = GetTkScene();
    // With no previous level there is nothing to choose by, and the player is left where they are.
    if (!scene || scene->GetPreviousLevel() == qCTkGameScene::kNoLevel)
        return;
    if (scene->GetPlayer())
    {
        PlacePlayer(*scene);
        return;
    }
    // Keeps a second game start from connecting the same listener twice.
    if (m_bWaiting)
        return;
    scene->GetPlayerRegisteredListeners()
        .ConnectMember<&qCTkTpPlayerOnStartDependingOnPreviousLevel::_OnPlayerRegistered>(this);
    // Remembered so that StopWaiting removes the listener from the very list it was added to,
    // without asking GetScene again.
    m_pWaitingScene = scene;
    m_bWaiting = true;
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::_OnPlayerRegistered(qCTkEntityCpntCharacterController* player)
{
    (void)player;
    // Copied first because StopWaiting clears the member.
    qCTkGameScene* scene = m_pWaitingScene;
    // Removing moves the list's dispatch cursor back, so the next listener still runs.
    StopWaiting();
    if (scene)
        PlacePlayer(*scene);
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::StopWaiting()
{
    // Makes the call harmless when nothing is connected, as on an exit after the player has been
    // placed.
    if (!m_bWaiting)
        return;
    if (m_pWaitingScene)
        m_pWaitingScene->GetPlayerRegisteredListeners()
            .RemoveMember<&qCTkTpPlayerOnStartDependingOnPreviousLevel::_OnPlayerRegistered>(this);
    m_pWaitingScene = nullptr;
    m_bWaiting = false;
}

void qCTkTpPlayerOnStartDependingOnPreviousLevel::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (!renderer || !m_bDebugDraw)
        return;
    auto draw = [renderer](const qIGoPtr& pointer) {
        const auto* point = static_cast<const qCDummyGo*>(pointer.GetTarget());
        if (!point)
            return;
        const qCVec3 position = point->GetWorldPosition();
        const qCQuaternion q = point->GetWorldRotation();
        qSImDrawParams line(qSImDrawParams::GetDefault(), qCColor(1.0f, 0.0f, 1.0f, 1.0f));
        line.m_m4Transform = qCMatrix4();
        renderer->DrawLine(position, position + qCVec3(0.0f, 100.0f, 0.0f), line);
        // This is the local Z axis turned by the rotation, which assumes a unit quaternion. No
        // rotation (0, 0, 0, 1) gives (0, 0, 1); a quarter turn about Y, with y and w both about
        // 0.707, gives (1, 0, 0).
        const qCVec3 forward(2.0f * (q.m_fX * q.m_fZ + q.m_fW * q.m_fY), 2.0f * (q.m_fY * q.m_fZ - q.m_fW * q.m_fX),
                             1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
        renderer->DrawArrow(position, position + forward, 0.3f, qSImDrawParams::GetDefault());
    };
    for (const auto& point : m_aSpawnPoints)
        draw(point);
    draw(m_oSprintSpawnPoint);
}

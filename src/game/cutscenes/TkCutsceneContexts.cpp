/*
 * Arbitrates between cutscenes through one list of playing entries, which requests, removals,
 * stop, skip and the debug text share. A request is weighed against the entry at index 0: the
 * loser is told to abort, and an accepted cutscene is listed before its component is activated.
 * The current cutscene is aborted before the new one is appended, so the newcomer takes its place.
 * Between Attach and Detach, a step in the game scene's scaled scheduler copies the list's size
 * into a global entity value.
 */
#include "game/cutscenes/TkCutsceneContexts.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "entity/EntityValue.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game/cutscenes/TkCutsceneDialog.h"
#include "game/cutscenes/TkCutsceneSecurity.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTkCutsceneSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkCutsceneSceneContext* qCTkCutsceneSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkCutsceneSceneContext>(scene);
}

qCTkCutsceneSceneContext::qCTkCutsceneSceneContext() : m_oStep(kStepPriority)
{
    m_oStep.BindMember<&qCTkCutsceneSceneContext::_PublishPlayingCount>(this);
}

void qCTkCutsceneSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_oStep.SetPriority(kStepPriority);
    // A scene of another kind leaves m_pSteps null: nothing is published there, and Detach has no
    // step to unlink.
    if (auto* game = dynamic_cast<qCGameScene*>(scene))
    {
        m_pSteps = &game->GetScaledSteps();
        m_pSteps->AddStep(&m_oStep);
    }
}

void qCTkCutsceneSceneContext::Detach(qIGameScene* scene)
{
    // The step is held by address, so it must leave the scheduler before this context goes away;
    // clearing the pointer makes a second Detach harmless here.
    if (m_pSteps)
    {
        m_pSteps->UnlinkStep(&m_oStep);
        m_pSteps = nullptr;
    }
    qIGameSceneContext::Detach(scene);
}

u32 qCTkCutsceneSceneContext::GetCutscenePriority(u32 type)
{
    // Indexed by cutscene type, so the order of the entries matters: type 0 gets 40, type 3 gets
    // 50, and type 7 falls back to 20.
    static const u32 kPriorities[] = {40, 10, 30, 50, 20};
    return type < 5 ? kPriorities[type] : 20;
}

bool qCTkCutsceneSceneContext::AreCutscenesBlocked() const
{
    return m_pWorldState && m_pWorldState->IsPlayerDead();
}

void qCTkCutsceneSceneContext::RequestPlay(qCTkEntityCpntCutsceneSecurity* security)
{
    if (!security)
        return;
    if (AreCutscenesBlocked())
    {
        security->Abort();
        return;
    }
    if (m_vpPlayingCutscenes.GetCount() != 0)
    {
        qCTkEntityCpntCutsceneSecurity* current = m_vpPlayingCutscenes[0];
        // A tie goes to the newcomer. With type 0 (40) playing, type 2 (30) is refused, while type
        // 3 (50) or another type 0 replaces it.
        if (!CanReplace(current->GetCutsceneType(), security->GetCutsceneType()))
        {
            security->Abort();
            return;
        }
        current->Abort();
    }
    // Listed before activation, so IsPlaying and the count already include it while its component
    // starts.
    m_vpPlayingCutscenes.Append(security);
    security->ActivateRegisteredCpnt();
}

void qCTkCutsceneSceneContext::RemovePlaying(qCTkEntityCpntCutsceneSecurity* security)
{
    // Only unlists the entry, without aborting it; an unlisted pointer changes nothing.
    for (u32 i = 0; i < m_vpPlayingCutscenes.GetCount(); ++i)
        if (m_vpPlayingCutscenes[i] == security)
        {
            m_vpPlayingCutscenes.RemoveAt(i);
            return;
        }
}

bool qCTkCutsceneSceneContext::IsPlaying(const qCTkEntityCpntCutsceneSecurity* security) const
{
    for (const qCTkEntityCpntCutsceneSecurity* playing : m_vpPlayingCutscenes)
        if (playing == security)
            return true;
    return false;
}

void qCTkCutsceneSceneContext::StopAll()
{
    // Counts the request even when nothing is playing.
    ++m_uStopRequests;
    // An abort takes its own entry out: walk a copy.
    const qCTVector<qCTkEntityCpntCutsceneSecurity*> playing = m_vpPlayingCutscenes;
    for (qCTkEntityCpntCutsceneSecurity* security : playing)
        security->Abort();
}

void qCTkCutsceneSceneContext::SkipCutscenes()
{
    ++m_uSkipRequests;
    // Walks a copy, so an entry that leaves the list while its dialog finishes does not disturb
    // the loop.
    const qCTVector<qCTkEntityCpntCutsceneSecurity*> playing = m_vpPlayingCutscenes;
    for (qCTkEntityCpntCutsceneSecurity* security : playing)
        if (qCTkEntityCpntCutsceneDialogCore* core = security->GetDialogCore())
            core->FinishNow();
}

bool qCTkCutsceneSceneContext::CanPlaySecondary() const
{
    if (AreCutscenesBlocked())
        return false;
    // Among the priorities in the table, only type 1 (10) passes, so a secondary cutscene may
    // follow another but not interrupt a monologue (20).
    return m_vpPlayingCutscenes.GetCount() == 0 ||
           GetCutscenePriority(m_vpPlayingCutscenes[0]->GetCutsceneType()) <= 10;
}

void qCTkCutsceneSceneContext::RemoveCharactersDatabase(qCTkCutsceneCharactersDatabaseGo* database)
{
    for (u32 i = 0; i < m_vpCharactersDatabases.GetCount(); ++i)
        if (m_vpCharactersDatabases[i] == database)
        {
            m_vpCharactersDatabases.RemoveAt(i);
            return;
        }
}

void qCTkCutsceneSceneContext::SetCurrentGrimoire(qCTkEntityCpntCutsceneGrimoire* grimoire)
{
    // Stored before the listeners run, so one that reads the current grimoire sees the new value.
    // They are also called with null on clearing, and when the value is unchanged.
    m_pCurrentGrimoire = grimoire;
    m_oGrimoireListeners.Invoke(grimoire);
}

void qCTkCutsceneSceneContext::AppendDebugText(qCTString<>& out) const
{
    if (m_vpPlayingCutscenes.GetCount() == 0)
        return;
    out.Append("Cutscenes played:\n"_qs);
    for (const qCTkEntityCpntCutsceneSecurity* security : m_vpPlayingCutscenes)
    {
        const qCEntity* entity = security->GetEntity();
        const qCEntitySettings* settings = entity ? entity->GetEntitySettings() : nullptr;
        // The name comes from the object owning the entity's settings; a null anywhere along the
        // chain gives an empty name.
        const qCGameObject* go = settings ? settings->GetOwnerGo() : nullptr;
        qCTString<> line;
        FormatText(line, "\t- {} ({})\n", qCTString<>(), go ? go->GetName() : qCTString<>());
        out.Append(line);
    }
}

void qCTkCutsceneSceneContext::_PublishPlayingCount(const qSTime&)
{
    const u32 count = m_vpPlayingCutscenes.GetCount();
    // Only a change is logged, whereas the global value is written at every step, so a values
    // context that appears later still receives the count.
    if (count != m_uPublishedCount)
        qLogInfo("Cutscene Playing Count %u", count);
    m_uPublishedCount = count;
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
        values->SetValue(kPlayingCountValueId, qCEntityValueUnion(i32(m_vpPlayingCutscenes.GetCount())));
}

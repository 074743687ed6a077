// The cutscene and dialog scene contexts. The cutscene context decides which cutscene plays: a
// cutscene asks through its security component and wins when its type's priority is at least the
// playing one's (the loser is aborted); none plays while the player is dead. It publishes the
// number of playing cutscenes each frame and keeps the registries the cutscene components share.
#pragma once

#include "app/Scheduler.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCTkCutsceneCharactersDatabaseGo;
class qCTkEntityCpntCutsceneGrimoire;
class qCTkEntityCpntCutsceneSecurity;
class qCTkWorldStateSceneContext;

class qCTkCutsceneSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkCutsceneSceneContext, 0x144C29A6u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkCutsceneSceneContext* Find(const qIGameScene* scene);
    static constexpr i32 kStepPriority = -3000;
    static constexpr i32 kPlayingCountValueId = 0x15B5B2EF;
    using GrimoireListeners = qCDelegateList<void(qCTkEntityCpntCutsceneGrimoire*)>;

    qCTkCutsceneSceneContext();
    qCTkCutsceneSceneContext(const qCTkCutsceneSceneContext&) = delete;
    qCTkCutsceneSceneContext& operator=(const qCTkCutsceneSceneContext&) = delete;

    // The publishing step joins and leaves the scene's scaled steps.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    qCTkWorldStateSceneContext* GetWorldState() const { return m_pWorldState; }
    void SetValue(u32 value) { m_uValue = value; }
    u32 GetValue() const { return m_uValue; }

    // Play priorities: Quest 40, Secondary 10, WalkieTalkie 30, Grimoire 50, Monologue 20 (and any
    // other value 20).
    static u32 GetCutscenePriority(u32 type);
    static bool CanReplace(u32 currentType, u32 newType)
    {
        return GetCutscenePriority(currentType) <= GetCutscenePriority(newType);
    }
    // True while the player is dead.
    bool AreCutscenesBlocked() const;
    // Aborts the loser; an accepted cutscene joins the list and its registered component activates.
    void RequestPlay(qCTkEntityCpntCutsceneSecurity* security);
    void RemovePlaying(qCTkEntityCpntCutsceneSecurity* security);
    bool IsPlaying(const qCTkEntityCpntCutsceneSecurity* security) const;
    // Aborts every playing cutscene (the player died, a menu asks).
    void StopAll();
    bool CanPlaySecondary() const;
    u32 GetPlayingCount() const { return m_vpPlayingCutscenes.GetCount(); }
    const qCTVector<qCTkEntityCpntCutsceneSecurity*>& GetPlayingCutscenes() const { return m_vpPlayingCutscenes; }
    // Ends the dialog of every playing cutscene at once (the cinematic pause's skip).
    void SkipCutscenes();

    void AddCharactersDatabase(qCTkCutsceneCharactersDatabaseGo* database) { m_vpCharactersDatabases.Append(database); }
    void RemoveCharactersDatabase(qCTkCutsceneCharactersDatabaseGo* database);
    const qCTVector<qCTkCutsceneCharactersDatabaseGo*>& GetCharactersDatabases() const { return m_vpCharactersDatabases; }
    void SetCurrentGrimoire(qCTkEntityCpntCutsceneGrimoire* grimoire);
    void ClearCurrentGrimoire() { SetCurrentGrimoire(nullptr); }
    qCTkEntityCpntCutsceneGrimoire* GetCurrentGrimoire() const { return m_pCurrentGrimoire; }
    GrimoireListeners& GetGrimoireListeners() { return m_oGrimoireListeners; }

    // "Cutscenes played:" and one line per playing cutscene; nothing when none plays.
    void AppendDebugText(qCTString<>& out) const;
    const char* GetDebugText() const { return m_vpPlayingCutscenes.GetCount() ? "Cutscene: playing" : "Cutscene: none"; }
    // How many times StopAll and SkipCutscenes ran.
    u32 GetStopRequests() const { return m_uStopRequests; }
    u32 GetSkipRequests() const { return m_uSkipRequests; }

    void _PublishPlayingCount(const qSTime& time);

private:
    qCTkEntityCpntCutsceneGrimoire* m_pCurrentGrimoire = nullptr;
    GrimoireListeners m_oGrimoireListeners;
    qCTVector<qCTkCutsceneCharactersDatabaseGo*> m_vpCharactersDatabases;
    qCTVector<qCTkEntityCpntCutsceneSecurity*> m_vpPlayingCutscenes;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCCallScheduleStep m_oStep;
    qCScheduler* m_pSteps = nullptr;
    u32 m_uValue = 0;
    u32 m_uPublishedCount = 0;
    u32 m_uStopRequests = 0;
    u32 m_uSkipRequests = 0;
};

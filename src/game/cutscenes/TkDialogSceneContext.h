// The dialog scene context serves the world's dialog actors: it plays their voice lines as
// positioned events that follow the speaker (one at a time), runs the conversations in which two
// actors say a dialog item's sentences in turn, and counts the greetings that keep quick bubbles
// from starting.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCEntity;
class qCFModEvent;
class qCFModEvent3dInstance;
class qCFModEventInstance;
class qCFModEventProject;
class qCTkDialogActorSpeech;
class qCTkDialogItem;
class qCTkEntityCpntDialogActor;
class qCTkWorldStateSceneContext;

class qCTkDialogSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkDialogSceneContext, 0x1428EA93u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkDialogSceneContext* Find(const qIGameScene* scene);
    static constexpr i32 kStepPriority = 7010;
    static constexpr u32 kVoiceSlotCount = 1;

    struct SVoiceSlot
    {
        qCFModEvent* m_pEvent = nullptr;            // owned
        qCFModEvent3dInstance* m_pInstance = nullptr; // owned; holds an instance while a voice plays
        qCTkDialogActorSpeech* m_pSpeaker = nullptr;
    };
    struct SConversation
    {
        qCTkEntityCpntDialogActor* m_pFirst = nullptr;
        qCTkEntityCpntDialogActor* m_pSecond = nullptr;
        const qCTkDialogItem* m_pItem = nullptr;
        i32 m_iTurn = -1;
        // Even turns are the first actor's; the turn before the first (-1) counts as odd.
        qCTkEntityCpntDialogActor* Speaker() const { return m_iTurn % 2 == 0 ? m_pFirst : m_pSecond; }
        qCTkEntityCpntDialogActor* Listener() const { return m_iTurn % 2 == 0 ? m_pSecond : m_pFirst; }
    };

    qCTkDialogSceneContext();
    qCTkDialogSceneContext(const qCTkDialogSceneContext&) = delete;
    qCTkDialogSceneContext& operator=(const qCTkDialogSceneContext&) = delete;
    ~qCTkDialogSceneContext() override;

    // The step joins the scene's scaled steps; the voice slot is made on the game's bank set.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    // Greeting characters raise the count while they greet; no quick bubble starts while it is not 0.
    void AddGreeting(i32 delta) { m_iBubbleSuppressCount += delta; }
    i32 GetGreetingCount() const { return m_iBubbleSuppressCount; }

    // The bank set the voice slots look their events up in (the game's main one once attached).
    void SetBankSet(qCFModEventProject* project);
    // The slots refer to the game's main bank set ("Audio", "Bank\Tiklins.bankset") by name.
    void ReferMainBankSet();
    // Stands in for the bank and the slots: asked with the event path, its answer tells whether the
    // voice started, and the speaker's EndSpeech tells it ended. Tests of the callers use it.
    using VoicePlayer = qCTDelegate<bool(const qCTString<>& path)>;
    void SetVoicePlayer(const VoicePlayer& player) { m_oVoicePlayer = player; }
    // "Voice_FR/<sentence id>", whatever the language.
    static qCTString<> VoicePath(const qCTString<>& sentenceId);
    bool PlayActorVoiceLine(qCTkDialogActorSpeech* speaker, const qCTString<>& sentenceId);
    // False when every slot is taken, when the bank has no such event or the event does not start.
    bool PlayActorVoice(qCTkDialogActorSpeech* speaker, const qCTString<>& path);
    // Stops the slot's voice at once and frees it; its speaker is no longer speaking.
    void ReleaseVoiceSlot(u32 slot);
    void ReleaseVoicesOf(const qCTkDialogActorSpeech* speaker);
    u32 GetVoiceSlotCount() const { return m_vSlots.GetCount(); }
    const SVoiceSlot& GetVoiceSlot(u32 slot) const { return m_vSlots[slot]; }

    // Both actors enter the dialog state with each other as partner; the first speaks first.
    void StartConversation(qCTkEntityCpntDialogActor* first, qCTkEntityCpntDialogActor* second,
                           const qCTkDialogItem* item);
    // Starts it when both actors are there, neither is in a conversation and ambient dialogs are
    // allowed for both; false otherwise.
    bool TryStartConversation(qCTkEntityCpntDialogActor* first, qCTkEntityCpntDialogActor* second,
                              const qCTkDialogItem* item);
    // Ends every conversation the actor is in (its entity left, it was deactivated).
    void EndConversationsOf(const qCTkEntityCpntDialogActor* actor);
    u32 GetConversationCount() const { return m_vConversations.GetCount(); }
    const SConversation& GetConversation(u32 index) const { return m_vConversations[index]; }

    // Conversations need the world state to allow ambient dialogs; without one they always may.
    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    bool IsAmbientDialogAllowed() const;

    // The step: conversations from the last to the first, then the voices follow their speakers.
    void UpdateVoicesAndConversations(const qSTime& time);

private:
    void MakeSlots();
    void FreeSlots();
    // True when the conversation is over.
    bool StepConversation(SConversation& conversation);
    void EndConversation(u32 index);
    void _OnTalkerLeft(qCEntity* entity);
    void _OnSpeakerLeft(qCEntity* entity);
    static void OnVoiceStopped(void* object, qCFModEventInstance* instance, u32 reason);

    qCTVector<SVoiceSlot> m_vSlots;
    qCTVector<SConversation> m_vConversations;
    qCFModEventProject* m_pBankSet = nullptr;
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    VoicePlayer m_oVoicePlayer;
    qCCallScheduleStep m_oStep;
    qCScheduler* m_pSteps = nullptr;
    i32 m_iBubbleSuppressCount = 0;
};

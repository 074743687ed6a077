/*
 * Plays the voice lines of dialog actors on a small pool of sound slots and moves conversations
 * between two actors forward sentence by sentence. Attach hooks a step into the scene's scaled
 * steps; a run of it first advances or ends conversations, then moves playing voices to their
 * speakers. A slot counts as taken while it has a speaker, and ReleaseVoiceSlot clears that
 * speaker whether the voice ended, the entity left or the slots are being freed. Conversations
 * work apart from the slots: they set sentences on the actors and do not call the voice methods.
 */
#include "game/cutscenes/TkDialogSceneContext.h"

#include "audio_video/fmod/Event.h"
#include "audio_video/fmod/EventProject.h"
#include "entity/Entity.h"
#include "game/core/TkGlobalResources.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkQuickBubble.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"

// Copying is off because the slots own raw pointers: a member-wise copy would delete the same
// events twice.
Q_META_CLASS_REGISTER(qCTkDialogSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

qCTkDialogSceneContext* qCTkDialogSceneContext::Find(const qIGameScene* scene)
{
    return FindSceneContextOfSameType<qCTkDialogSceneContext>(scene);
}

qCTkDialogSceneContext::qCTkDialogSceneContext() : m_oStep(kStepPriority)
{
    m_oStep.BindMember<&qCTkDialogSceneContext::UpdateVoicesAndConversations>(this);
}

qCTkDialogSceneContext::~qCTkDialogSceneContext()
{
    // PlayActorVoice can make slots without a scene, so Detach alone would not free them in that
    // case. After a Detach the list is empty and this does nothing.
    FreeSlots();
}

void qCTkDialogSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    m_oStep.SetPriority(kStepPriority);
    // With another kind of scene no step is linked, and m_pSteps stays null so that Detach skips
    // the unlinking.
    if (auto* game = dynamic_cast<qCGameScene*>(scene))
    {
        m_pSteps = &game->GetScaledSteps();
        m_pSteps->AddStep(&m_oStep);
    }
    // A set given through SetBankSet before attaching wins over the global one. This must come
    // before MakeSlots, because a new slot's event takes m_pBankSet as it is at that moment, even
    // when null.
    if (!m_pBankSet)
        m_pBankSet = g_oTkSoundBankSet.Get();
    MakeSlots();
}

void qCTkDialogSceneContext::Detach(qIGameScene* scene)
{
    if (m_pSteps)
    {
        m_pSteps->UnlinkStep(&m_oStep);
        m_pSteps = nullptr;
    }
    // EndConversation removes the entry it is given, so the list shrinks on each pass until the
    // loop ends. The actors get their state, partner and sentence cleared instead of keeping a
    // partner nobody updates.
    while (m_vConversations.GetCount() != 0)
        EndConversation(m_vConversations.GetCount() - 1);
    FreeSlots();
    qIGameSceneContext::Detach(scene);
}

void qCTkDialogSceneContext::MakeSlots()
{
    // Tops the list up to the limit, so it may be called before each voice: with a limit of 1 the
    // first call makes one slot and later calls skip the loop.
    while (m_vSlots.GetCount() < kVoiceSlotCount)
    {
        SVoiceSlot* slot = m_vSlots.AppendDefault();
        slot->m_pEvent = new qCFModEvent();
        slot->m_pEvent->SetResolvedProject(m_pBankSet);
        slot->m_pEvent->Load();
        slot->m_pInstance = new qCFModEvent3dInstance();
    }
}

void qCTkDialogSceneContext::FreeSlots()
{
    for (u32 i = 0; i < m_vSlots.GetCount(); ++i)
    {
        // Comes before the deletes: it stops the voice and clears the speaker's speaking flag,
        // which would otherwise stay set and make Speak refuse later lines.
        ReleaseVoiceSlot(i);
        SVoiceSlot& slot = m_vSlots[i];
        if (slot.m_pEvent && slot.m_pEvent->IsLoaded())
            slot.m_pEvent->Unload();
        delete slot.m_pEvent;
        delete slot.m_pInstance;
    }
    m_vSlots.Clear();
}

void qCTkDialogSceneContext::ReferMainBankSet()
{
    // Each slot's event holds its own reference, so the set outlives the game's until the slots go.
    for (SVoiceSlot& slot : m_vSlots)
        if (slot.m_pEvent)
        {
            slot.m_pEvent->SetProject("Audio"_qs, "Bank\\Tiklins.bankset"_qs);
            // If this yields null, PlayActorVoice sees no bank set and tries again at the next
            // voice.
            m_pBankSet = slot.m_pEvent->GetProject();
        }
}

void qCTkDialogSceneContext::SetBankSet(qCFModEventProject* project)
{
    m_pBankSet = project;
    for (SVoiceSlot& slot : m_vSlots)
        if (slot.m_pEvent)
            slot.m_pEvent->SetResolvedProject(project);
}

qCTString<> qCTkDialogSceneContext::VoicePath(const qCTString<>& sentenceId)
{
    qCTString<> path;
    FormatText(path, "Voice_FR/{}", sentenceId);
    return path;
}

bool qCTkDialogSceneContext::PlayActorVoiceLine(qCTkDialogActorSpeech* speaker, const qCTString<>& sentenceId)
{
    return PlayActorVoice(speaker, VoicePath(sentenceId));
}

bool qCTkDialogSceneContext::PlayActorVoice(qCTkDialogActorSpeech* speaker, const qCTString<>& path)
{
    if (!speaker)
        return false;
    if (m_oVoicePlayer.m_pFunction)
        return m_oVoicePlayer(path);
    // Without a scene the slots are made on first use. The game loads its bank set after the scene
    // made its contexts: the slots take it at the first voice.
    MakeSlots();
    if (!m_pBankSet && g_oTkSoundBankSet.Get())
        ReferMainBankSet();
    u32 index = 0;
    // Finds the first slot that has an event and no speaker. When the single slot is taken, index
    // reaches 1, equals the count, and the new line is refused; the running voice is not cut off.
    while (index < m_vSlots.GetCount() && (!m_vSlots[index].m_pEvent || m_vSlots[index].m_pSpeaker))
        ++index;
    if (index == m_vSlots.GetCount())
        return false;
    SVoiceSlot& slot = m_vSlots[index];
    const qCVec3 position = speaker->m_pEntity ? speaker->m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
    // The refusals from here on leave the slot free, since its speaker is set after Play3d has
    // succeeded.
    if (!slot.m_pEvent->GetProject() || !slot.m_pEvent->HasEvent(path))
        return false;
    slot.m_pEvent->SetEventByPath(path);
    if (!slot.m_pEvent->Play3d(*slot.m_pInstance, position))
        return false;
    // The context pointer stored here comes back as the object in OnVoiceStopped, and
    // ReleaseVoiceSlot matches it to remove the entry again.
    slot.m_pInstance->m_vListeners.Append({this, &qCTkDialogSceneContext::OnVoiceStopped});
    slot.m_pSpeaker = speaker;
    qLogInfo("Dialog: voice %s", path.CStr());
    if (speaker->m_pEntity)
        speaker->m_pEntity->m_oLeftSceneListeners.ConnectMember<&qCTkDialogSceneContext::_OnSpeakerLeft>(this);
    return true;
}

void qCTkDialogSceneContext::ReleaseVoiceSlot(u32 index)
{
    if (index >= m_vSlots.GetCount())
        return;
    SVoiceSlot& slot = m_vSlots[index];
    if (slot.m_pInstance)
    {
        // Our listeners go before Stop, so that stopping cannot call OnVoiceStopped and release
        // the same slot a second time. Walking backwards keeps RemoveAt from shifting entries not
        // yet visited.
        qCTVector<qCFModEventInstance::Delegate>& listeners = slot.m_pInstance->m_vListeners;
        for (u32 i = listeners.GetCount(); i-- > 0;)
            if (listeners[i].m_pObject == this)
                listeners.RemoveAt(i);
        if (slot.m_pInstance->HasInstance())
            slot.m_pInstance->Stop(true);
    }
    qCTkDialogActorSpeech* speaker = slot.m_pSpeaker;
    // Cleared before the scan below, so that this slot does not count as another one of the same
    // speaker, and before EndSpeech, so that the slot is already free by then.
    slot.m_pSpeaker = nullptr;
    if (!speaker)
        return;
    bool otherSlot = false;
    for (const SVoiceSlot& other : m_vSlots)
        otherSlot |= other.m_pSpeaker == speaker;
    // The speaker's entity must still be the one connected when the voice started, because the
    // listener is removed from whatever m_pEntity points to now.
    if (speaker->m_pEntity && !otherSlot)
        speaker->m_pEntity->m_oLeftSceneListeners.RemoveMember<&qCTkDialogSceneContext::_OnSpeakerLeft>(this);
    speaker->EndSpeech();
}

void qCTkDialogSceneContext::ReleaseVoicesOf(const qCTkDialogActorSpeech* speaker)
{
    // Free slots have a null speaker, so without the null test a null argument would match them.
    // Releasing keeps the slot in the list, which makes the forward loop valid.
    for (u32 i = 0; i < m_vSlots.GetCount(); ++i)
        if (speaker && m_vSlots[i].m_pSpeaker == speaker)
            ReleaseVoiceSlot(i);
}

void qCTkDialogSceneContext::OnVoiceStopped(void* object, qCFModEventInstance* instance, u32)
{
    auto* context = static_cast<qCTkDialogSceneContext*>(object);
    for (u32 i = 0; i < context->m_vSlots.GetCount(); ++i)
        if (context->m_vSlots[i].m_pInstance == instance)
            context->ReleaseVoiceSlot(i);
}

void qCTkDialogSceneContext::_OnSpeakerLeft(qCEntity* entity)
{
    for (u32 i = 0; i < m_vSlots.GetCount(); ++i)
        if (m_vSlots[i].m_pSpeaker && m_vSlots[i].m_pSpeaker->m_pEntity == entity)
            ReleaseVoiceSlot(i);
}

void qCTkDialogSceneContext::StartConversation(qCTkEntityCpntDialogActor* first, qCTkEntityCpntDialogActor* second,
                                               const qCTkDialogItem* item)
{
    if (!first || !second || first == second || !item)
        return;
    SConversation* conversation = m_vConversations.AppendDefault();
    conversation->m_pFirst = first;
    conversation->m_pSecond = second;
    conversation->m_pItem = item;
    // Nothing is said yet: the next step moves to turn 0 and hands the first actor its sentence.
    // Dialog states are not checked here, so callers that must not disturb a busy actor go through
    // TryStartConversation.
    conversation->m_iTurn = -1;
    for (qCTkEntityCpntDialogActor* actor : {first, second})
    {
        actor->SetDialogState(1);
        actor->SetPartner(actor == first ? second : first);
        if (qCEntity* entity = actor->GetEntity())
            entity->m_oLeftSceneListeners.ConnectMember<&qCTkDialogSceneContext::_OnTalkerLeft>(this);
    }
}

bool qCTkDialogSceneContext::TryStartConversation(qCTkEntityCpntDialogActor* first, qCTkEntityCpntDialogActor* second,
                                                  const qCTkDialogItem* item)
{
    if (!first || !second || first == second || !item || first->GetDialogState() != 0 ||
        second->GetDialogState() != 0)
        return false;
    if (!IsAmbientDialogAllowed() || !first->IsAmbientDialogAllowed() || !second->IsAmbientDialogAllowed())
        return false;
    StartConversation(first, second, item);
    return true;
}

bool qCTkDialogSceneContext::IsAmbientDialogAllowed() const
{
    return !m_pWorldState || m_pWorldState->GetPlayState() != qCTkWorldStateSceneContext::PlayState_Cutscene;
}

bool qCTkDialogSceneContext::StepConversation(SConversation& conversation)
{
    qCTkEntityCpntDialogActor* first = conversation.m_pFirst;
    qCTkEntityCpntDialogActor* second = conversation.m_pSecond;
    // Tested before the sentence, so a conversation ends in mid-sentence as soon as ambient
    // dialogs are no longer allowed.
    if (!IsAmbientDialogAllowed() || !first->IsAmbientDialogAllowed() || !second->IsAmbientDialogAllowed())
        return true;
    if (first->GetDialogState() == 0 || second->GetDialogState() == 0)
        return true;
    // The turn moves on once the speaker's sentence is cleared. With three sentences, turns 0, 1
    // and 2 go to first, second, first; turn 3 is past the end and finishes the conversation. An
    // item without sentences finishes at turn 0.
    if (conversation.Speaker()->GetSentence())
        return false;
    const i32 turn = conversation.m_iTurn + 1;
    if (turn < 0 || u32(turn) >= conversation.m_pItem->m_voSentences.GetCount())
        return true;
    conversation.m_iTurn = turn;
    const qCTkSentenceItem* sentence = conversation.m_pItem->m_voSentences[u32(turn)];
    conversation.Speaker()->SetSentence(&sentence->m_lsSentence, sentence->m_fDuration);
    conversation.Listener()->SetSentence(nullptr, 0.0f);
    return false;
}

void qCTkDialogSceneContext::EndConversation(u32 index)
{
    // Copied because RemoveAt invalidates the reference. Removing the entry first also keeps it
    // out of the search below.
    const SConversation conversation = m_vConversations[index];
    m_vConversations.RemoveAt(index);
    for (qCTkEntityCpntDialogActor* actor : {conversation.m_pFirst, conversation.m_pSecond})
    {
        // The listener stays while another conversation holds the actor. The state is still reset
        // to 0, so that other conversation ends at its next step unless the state is set again.
        bool elsewhere = false;
        for (const SConversation& other : m_vConversations)
            elsewhere |= other.m_pFirst == actor || other.m_pSecond == actor;
        if (qCEntity* entity = actor->GetEntity(); entity && !elsewhere)
            entity->m_oLeftSceneListeners.RemoveMember<&qCTkDialogSceneContext::_OnTalkerLeft>(this);
        actor->SetDialogState(0);
        actor->SetPartner(nullptr);
        actor->SetSentence(nullptr, 0.0f);
    }
}

void qCTkDialogSceneContext::EndConversationsOf(const qCTkEntityCpntDialogActor* actor)
{
    for (u32 i = m_vConversations.GetCount(); i-- > 0;)
        if (m_vConversations[i].m_pFirst == actor || m_vConversations[i].m_pSecond == actor)
            EndConversation(i);
}

void qCTkDialogSceneContext::_OnTalkerLeft(qCEntity* entity)
{
    // Runs backwards because EndConversation removes the entry at i.
    for (u32 i = m_vConversations.GetCount(); i-- > 0;)
        if (m_vConversations[i].m_pFirst->GetEntity() == entity || m_vConversations[i].m_pSecond->GetEntity() == entity)
            EndConversation(i);
}

void qCTkDialogSceneContext::UpdateVoicesAndConversations(const qSTime&)
{
    // The count is read again each time, since ending a conversation calls into its actors and
    // more than one entry may be gone afterwards.
    for (u32 i = m_vConversations.GetCount(); i-- > 0;)
        if (i < m_vConversations.GetCount() && StepConversation(m_vConversations[i]))
            EndConversation(i);
    // A speaker without an entity keeps its voice at the origin, the same position PlayActorVoice
    // starts it from.
    for (SVoiceSlot& slot : m_vSlots)
        if (slot.m_pInstance && slot.m_pInstance->HasInstance() && slot.m_pSpeaker)
            slot.m_pInstance->SetAttributes(slot.m_pSpeaker->m_pEntity ? slot.m_pSpeaker->m_pEntity->GetPosition()
                                                                       : qCVec3(0.0f, 0.0f, 0.0f),
                                            qCVec3(0.0f, 0.0f, 0.0f));
}

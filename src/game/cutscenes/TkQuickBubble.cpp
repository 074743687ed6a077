/*
 * Decides whether an actor may speak a line now and which line a bubble shows. The three ways to
 * pick a line end in PlayLine, which asks the actor to speak, settles the text and marks the actor
 * as talking. That mark restarts the interval that Speak measures, so a shown line delays the next
 * unforced voice.
 */
#include "game/cutscenes/TkQuickBubble.h"

#include "entity/EntityCpnt.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "maths/Random.h"
#include "resources/LocalSentence.h"

bool qCTkDialogActorSpeech::Speak(qCTkDialogSceneContext* context, const qCTString<>& sentenceId, bool forced,
                                  f32 sceneTime)
{
    if (m_bSpeaking)
        return false;
    // The limit itself is refused: with an interval of 5 and a change at 10, time 15 fails and
    // 15.1 passes. The initial -FLT_MAX lets the first line through.
    if (!forced && !(sceneTime - m_fTalkingChanged > m_fMinInterval))
        return false;
    m_bSpeaking = context && context->PlayActorVoiceLine(this, sentenceId);
    return m_bSpeaking;
}

void qCTkDialogActorSpeech::SetTalking(bool talking, f32 sceneTime)
{
    if (talking == m_bTalking)
        return;
    m_bTalking = talking;
    m_fTalkingChanged = sceneTime;
}

const qCTVector<qCTkQuickBubbleLines::SItem>* qCTkQuickBubbleLines::CurrentList() const
{
    return m_uCharacterType < m_vLists.GetCount() ? &m_vLists[m_uCharacterType] : nullptr;
}

bool qCTkQuickBubbleLines::StartSequence()
{
    const qCTVector<SItem>* list = CurrentList();
    if (!m_bHasTextWindow || !list || list->IsEmpty() || !(*list)[0].m_bEnabled)
        return false;
    m_iLine = 0;
    return PlayLine((*list)[0], false);
}

bool qCTkQuickBubbleLines::PlayNextLine()
{
    const qCTVector<SItem>* list = CurrentList();
    if (!m_bHasTextWindow || !list || list->IsEmpty())
        return false;
    ++m_iLine;
    if (m_iLine < 0 || static_cast<u32>(m_iLine) >= list->GetCount())
        return false;
    PlayLine((*list)[static_cast<u32>(m_iLine)], true);
    return true;
}

bool qCTkQuickBubbleLines::PlayRandomLine()
{
    const qCTVector<SItem>* list = CurrentList();
    if (!m_bHasTextWindow || !list)
        return false;
    u32 enabled = 0;
    for (const SItem& item : *list)
        enabled += item.m_bEnabled ? 1 : 0;
    if (enabled == 0)
        return false;
    u32 r = qRand() % enabled;
    // Disabled items leave r alone. With items on, off, on and r = 1, the first lowers r to 0 and
    // the third plays.
    for (const SItem& item : *list)
        if (item.m_bEnabled && r-- == 0)
            return PlayLine(item, false);
    return false;
}

bool qCTkQuickBubbleLines::PlayLine(const SItem& item, bool forced)
{
    // Reset first so that a refusal reads as not shown; m_sShown keeps the earlier text.
    m_bLastShown = false;
    if (m_pContext && m_pContext->GetGreetingCount() != 0)
        return false;
    const bool spoken = m_pActor && m_pActor->Speak(m_pContext, item.m_sSentenceId, forced, m_fSceneTime);
    // Without this requirement the text shows even when the voice was refused.
    if (!spoken && m_bSpeechRequired)
        return false;
    m_bLastShown = true;
    if (item.m_pSentence)
        m_sShown = item.m_pSentence->m_iIndex == -1 ? qCTString<>(kInvalidIndexText)
                   : item.m_pSentence->IsTextLoaded() ? item.m_pSentence->GetText()
                                                      : qCTString<>(kNotLoadedText);
    else if (item.m_iSentenceIndex == -1)
        m_sShown = kInvalidIndexText;
    else if (!item.m_pTable)
        m_sShown = kNotLoadedText;
    // An index the table does not hold reads as an invalid one rather than past its end.
    else if (item.m_iSentenceIndex < 0 || static_cast<u32>(item.m_iSentenceIndex) >= item.m_pTable->GetCount())
        m_sShown = kInvalidIndexText;
    else
        m_sShown = (*item.m_pTable)[static_cast<u32>(item.m_iSentenceIndex)];
    if (m_pLinkedCpnt)
        m_pLinkedCpnt->Activate();
    if (m_pActor)
        m_pActor->SetTalking(true, m_fSceneTime);
    return true;
}

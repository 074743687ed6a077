// TkHud.h: the quest panel: quest and objective messages queued and shown one after the other in
// the quest and objective frames, each for the time of its kind with a linger, its check boxes and
// indicators once its frame has faded in; recalled by "Hud Quest Toggle", suspended by cutscenes.
#include "game/hud/TkHud.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game/screens/TkHudSettings.h"
#include "game_framework/InputKeyAction.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Without the level's settings the defaults of the settings object stand.
const qCTkHudSettingsGo& SettingsOr(const qCTkHudSettingsGo* settings)
{
    // Static, so the reference handed back stays valid after the call; it is built the first time
    // any caller gets here.
    static const qCTkHudSettingsGo s_oDefaults;
    return settings ? *settings : s_oDefaults;
}

// A missing window counts as having no fade, so a message of 5 s without its frame gets a hide
// delay of the full 5 s.
f32 FadeTimeOf(const qCUIWindow* window)
{
    return window ? window->m_fFadeTime : 0.0f;
}

// Passes true as Show's second argument, where the other calls here leave it out, so the change
// does not wait for a fade.
void ShowNow(qCUIWindow* window, bool visible)
{
    if (window)
        window->Show(visible, true);
}
} // namespace

// Only appends. UpdateQuestPanel takes messages from the front, at most one per update, so nothing
// appears on screen before its next run.
void qCTkHud::QueueMessage(const qSTkHudMessage& message)
{
    m_vMessageQueue.push_back(message);
}

bool qCTkHud::IsQuestPanelVisible() const
{
    // Either frame is enough: a quest message shows only the quest frame, an objective message
    // shows both.
    const qCUIWindow* quest = m_apWindows[W_QuestMetaFrame];
    const qCUIWindow* objective = m_apWindows[W_ObjectifFrame];
    return (quest && quest->IsVisible()) || (objective && objective->IsVisible());
}

// Writes the current message into the windows without showing the frames or touching a timer, so a
// recall can use it as well. An objective message leaves the quest title and description as they
// were, so the texts of the last quest stay above it.
void qCTkHud::FillQuestPanel()
{
    const qSTkHudMessage& m = m_oCurrentMessage;
    auto text = [this](EWindow window, const qCTString<>& value) {
        if (m_apWindows[window])
            m_apWindows[window]->SetText(value);
    };
    if (m.m_bQuest)
    {
        text(W_QuestMetaTitle, m.m_sQuestTitle);
        text(W_QuestMetaDescription, m.m_sQuestDescription);
    }
    else
        text(W_ObjectiveDescription, m.m_sObjectiveDescription);
    if (qCUIWindow* counter = m_apWindows[W_QuestCounter])
    {
        // A target of 0 or 1 has no progress worth counting, so "0/1" is never written; a target
        // of 5 with a count of 2 gives "2/5". The 32 characters hold two ten-digit numbers, the
        // slash and the terminator.
        if (m.m_uTarget < 2)
            counter->Show(false);
        else
        {
            char count[32];
            std::snprintf(count, sizeof(count), "%u/%u", m.m_uCount, m.m_uTarget);
            counter->SetText(qCTString<>(count));
            counter->Show(true);
        }
    }
}

// Starts both clocks of a message: its time on screen and the earlier moment at which its frame
// may begin to fade. With 5 s and a fade of 0.5 s the fade can start at 4.5 s and be over when the
// next message is due. The floor of 0.01 keeps the delay above zero when the fade is as long as
// the message, since UpdateQuestPanel ignores a delay of zero.
void qCTkHud::SetMessageTimes()
{
    const qCTkHudSettingsGo& s = SettingsOr(m_pSettings);
    const qSTkHudMessage& m = m_oCurrentMessage;
    const f32 t = m.m_bQuest ? (m.m_bCompleted ? s.m_fCompletedQuestShowDuration : s.m_fNewQuestShowDuration)
                             : (m.m_bCompleted ? s.m_fHudDurationB : s.m_fHudDurationA);
    m_fMessageTime = t;
    m_fMessageHideDelay =
        std::max(t - FadeTimeOf(m_apWindows[m.m_bQuest ? W_QuestMetaFrame : W_ObjectifFrame]), 0.01f);
}

// Also the first half of showing an objective: ShowObjectiveMessage calls it to fill the texts,
// start the clocks and bring up the quest frame.
void qCTkHud::ShowQuestMessage()
{
    if (!m_oCurrentMessage.m_bValid)
        return;
    FillQuestPanel();
    SetMessageTimes();
    if (m_apWindows[W_QuestMetaFrame])
        m_apWindows[W_QuestMetaFrame]->Show(true);
    qLogInfo("HUD: quest panel shows \"%s\"",
             (m_oCurrentMessage.m_bQuest ? m_oCurrentMessage.m_sQuestTitle : m_oCurrentMessage.m_sObjectiveDescription)
                 .CStr());
}

void qCTkHud::ShowObjectiveMessage()
{
    if (!m_oCurrentMessage.m_bValid)
        return;
    // The quest frame comes up with the objective frame, so both must be hidden again when the
    // message ends.
    ShowQuestMessage();
    if (m_apWindows[W_ObjectifFrame])
        m_apWindows[W_ObjectifFrame]->Show(true);
}

// Shows the last message again without queueing it. This works as long as the message is valid: an
// open quest or objective stays so after it has faded, while a completed one is invalidated at the
// end of its show and cannot be recalled.
void qCTkHud::RecallQuestPanel()
{
    if (!m_oCurrentMessage.m_bValid)
        return;
    FillQuestPanel();
    // A recall gets its own time only when the message's own clocks have run out; otherwise those
    // still end the show. With a duration of 4 s and a fade of 0.5 s it lasts 3.5 s before fading,
    // and another press starts it afresh.
    if (m_fMessageHideDelay <= 0.0f && m_fPanelLinger <= 0.0f)
        m_fRecallTime = std::max(SettingsOr(m_pSettings).m_fHudDurationD - FadeTimeOf(m_apWindows[W_QuestMetaFrame]), 0.01f);
    if (m_apWindows[W_QuestMetaFrame])
        m_apWindows[W_QuestMetaFrame]->Show(true);
    // The objective frame returns only for an open objective; a quest or a completed objective
    // brings back the quest frame alone.
    if (!m_oCurrentMessage.m_bQuest && !m_oCurrentMessage.m_bCompleted && m_apWindows[W_ObjectifFrame])
        m_apWindows[W_ObjectifFrame]->Show(true);
}

// Undoes what a completed message leaves behind: the check boxes go at once and the three
// backgrounds get their kept colours back. The cast is unchecked, so these three windows must be
// pictures or null.
void qCTkHud::ResetPanelLook()
{
    ShowNow(m_apWindows[W_QuestMetaCheckBox], false);
    ShowNow(m_apWindows[W_ObjectiveCheckBox], false);
    auto colour = [this](EWindow window, const qCColor& c) {
        if (auto* picture = static_cast<qCUIPicture*>(m_apWindows[window]))
            picture->m_cColor = c;
    };
    colour(W_QuestMetaTitleBg, m_cQuestTitleBgColour);
    colour(W_QuestMetaDescriptionBg, m_cObjectiveBgColour);
    colour(W_ObjectiveDescriptionBg, m_cObjectiveBgColour);
}

void qCTkHud::HideQuestFrames()
{
    ShowNow(m_apWindows[W_QuestMetaFrame], false);
    ShowNow(m_apWindows[W_ObjectifFrame], false);
}

// Suspending puts the current message back at the head of the queue and clears it, so a second
// suspend adds no second copy. Resuming only drops the flag: as the message time is zero by then,
// the next update takes the message from the queue and shows it from the start, for its full time.
void qCTkHud::SuspendQuestPanel(bool suspend)
{
    m_bPanelSuspended = suspend;
    if (!suspend)
        return;
    if (m_oCurrentMessage.m_bValid)
    {
        m_fMessageTime = m_fMessageHideDelay = m_fIndicatorDelay = m_fPanelLinger = 0.0f;
        ResetPanelLook();
        // Must come before the current message is overwritten below. At the front it keeps its
        // place ahead of messages that arrive during the suspension.
        m_vMessageQueue.insert(m_vMessageQueue.begin(), m_oCurrentMessage);
        m_oCurrentMessage = qSTkHudMessage();
    }
    HideQuestFrames();
}

// Looks the action up by name on each call. The first match decides, and a missing scene, input
// context or action counts as not pressed.
bool qCTkHud::IsQuestToggleTriggered() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr;
    if (!input)
        return false;
    for (u32 i = 0; i < input->GetActionCount(); ++i)
        if (std::strcmp(qCTkInputSceneContext::GetActionName(i), "Hud Quest Toggle") == 0)
        {
            const qCInputKeyAction* action = input->GetAction(i);
            return action && action->IsJustStroke();
        }
    return false;
}

// One step of the panel: first the clocks of the shown message run down, then the next one may be
// taken from the queue. In that order a message whose time ends in this update is replaced in the
// same update, and the clocks set for the new one lose nothing until the next.
void qCTkHud::UpdateQuestPanel(f32 dt)
{
    if (IsQuestToggleTriggered())
    {
        // The recall takes the whole update: no clock moves and no message is taken from the
        // queue.
        RecallQuestPanel();
        return;
    }
    if (m_bPanelSuspended)
        return;
    qSTkHudMessage& current = m_oCurrentMessage;
    // Ends a shown message: its frames fade out, and a completed one is done with.
    auto endShow = [this, &current]() {
        ShowFaded(m_apWindows[W_QuestMetaFrame], false);
        ShowFaded(m_apWindows[W_ObjectifFrame], false);
        if (current.m_bCompleted)
            current.m_bValid = false;
    };
    if (m_fMessageHideDelay > 0.0f)
    {
        m_fMessageHideDelay -= dt;
        if (m_fMessageHideDelay <= 0.0f)
        {
            // Fading early only matters when another message waits. With an empty queue the frames
            // stay up and the linger ends them.
            if (!m_vMessageQueue.empty())
            {
                ShowFaded(m_apWindows[W_ObjectifFrame], false);
                // The quest frame is faded out only between a completed quest and another quest,
                // so that the new one fades in afresh. In other cases it stays up and its texts
                // change in place.
                if (current.m_bQuest && current.m_bCompleted && m_vMessageQueue.front().m_bQuest &&
                    m_apWindows[W_QuestMetaFrame])
                    m_apWindows[W_QuestMetaFrame]->Show(false);
            }
            m_fMessageHideDelay = 0.0f;
        }
    }
    // Stopping at exactly zero is what lets the comparisons with 0.0f here and at the queue below
    // work.
    m_fMessageTime = std::max(0.0f, m_fMessageTime - dt);
    // The linger starts only after the message time is over. With 5 s and a linger of 2 s an
    // undisturbed message begins to fade out after about 7 s.
    if (m_fMessageTime == 0.0f && m_fPanelLinger > 0.0f)
    {
        m_fPanelLinger -= dt;
        if (m_fPanelLinger <= 0.0f)
        {
            endShow();
            m_fPanelLinger = 0.0f;
        }
    }
    if (m_fRecallTime > 0.0f)
    {
        m_fRecallTime -= dt;
        if (m_fRecallTime <= 0.0f)
        {
            endShow();
            m_fRecallTime = 0.0f;
        }
    }
    if (m_fIndicatorDelay > 0.0f)
    {
        m_fIndicatorDelay -= dt;
        if (m_fIndicatorDelay <= 0.0f)
        {
            // Exactly one of the five conditions below holds. An open objective of 1/3 shows the
            // counter, one with a target of 1 the plain indicator, an open quest its own
            // indicator, and a completed quest or objective its check box.
            const bool q = current.m_bQuest, c = current.m_bCompleted;
            ShowIfChanged(m_apWindows[W_QuestCounter], !q && !c && current.m_uTarget >= 2, false);
            ShowIfChanged(m_apWindows[W_ObjectiveIndicator], !q && !c && current.m_uTarget < 2, false);
            ShowIfChanged(m_apWindows[W_QuestMetaIndicator], q && !c, false);
            ShowIfChanged(m_apWindows[W_ObjectiveCheckBox], !q && c, false);
            ShowIfChanged(m_apWindows[W_QuestMetaCheckBox], q && c, false);
            m_fIndicatorDelay = 0.0f;
        }
    }
    if (!m_vMessageQueue.empty())
    {
        const qSTkHudMessage& next = m_vMessageQueue.front();
        // A message waits for the current one's time to end unless it is urgent or a completed
        // objective, which cut in at once. Only the front is looked at, so an urgent message
        // behind an ordinary one still waits for it.
        if (m_fMessageTime == 0.0f || next.m_bUrgent || (!next.m_bQuest && next.m_bCompleted))
        {
            if (current.m_bCompleted)
                ResetPanelLook();
            // The copy must be made before the erase, which invalidates the reference to the
            // front.
            current = next;
            m_vMessageQueue.erase(m_vMessageQueue.begin());
            const qCUIWindow* frame = m_apWindows[current.m_bQuest ? W_QuestMetaFrame : W_ObjectifFrame];
            // Indicators wait for the frame's fade-in. A frame already on screen needs no wait,
            // but the delay must be above zero for the block above to run in a later update.
            m_fIndicatorDelay = frame && frame->IsVisible() ? 0.01f : FadeTimeOf(frame);
            if (current.m_bQuest)
                ShowQuestMessage();
            else
                ShowObjectiveMessage();
            // The new message gets a full linger, and a recall still counting for the old one is
            // dropped so that it cannot close the new one early.
            m_fPanelLinger = SettingsOr(m_pSettings).m_fHudDurationC;
            m_fRecallTime = 0.0f;
        }
    }
}

// ------------------------------------------------------------------------------ quest signals

qSTkHudMessage qCTkHud::MakeQuestMessage(const qCTkEntityCpntQuestController& quest)
{
    // The completed state is read now, not when the message is shown. Without settings the message
    // is still valid, only its texts stay unset.
    qSTkHudMessage message;
    message.m_bValid = true;
    message.m_bQuest = true;
    message.m_bCompleted = quest.IsCompleted();
    if (quest.GetQuestSettings())
    {
        message.m_sQuestTitle = quest.GetTitle();
        message.m_sQuestDescription = quest.GetDescription();
    }
    return message;
}

qSTkHudMessage qCTkHud::MakeObjectiveMessage(const qCTkEntityCpntQuestObjective& objective)
{
    qSTkHudMessage message;
    message.m_bValid = true;
    message.m_bQuest = false;
    message.m_bCompleted = objective.IsCompleted();
    // The progress is fixed at the time of queueing, so steps 1 and 2 of 3 become two messages,
    // "1/3" and "2/3".
    message.m_uCount = objective.GetProgress();
    if (const qCTkEntityCpntQuestObjectiveSettings* settings = objective.GetSettings())
    {
        message.m_sObjectiveName = settings->m_oTitle.GetText();
        message.m_sObjectiveDescription = settings->m_oDescription.GetText();
        message.m_uTarget = settings->m_uTargetCount;
    }
    return message;
}

void qCTkHud::SubscribeWorldState(qCTkWorldStateSceneContext* context)
{
    // Calling again with the same context must not connect the listener a second time. Null only
    // disconnects.
    if (context == m_pWorldState)
        return;
    // As with the quests: a scene that dropped its contexts first took the listeners along.
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    if (m_pWorldState && scene && scene->GetWorldStateSceneContext() == m_pWorldState)
        m_pWorldState->GetPlayStateListeners().RemoveMember<&qCTkHud::OnWorldModeChanged>(this);
    m_pWorldState = context;
    if (context)
        context->GetPlayStateListeners().ConnectMember<&qCTkHud::OnWorldModeChanged>(this);
}

void qCTkHud::SubscribeQuests(qCTkQuestSceneContext* context)
{
    // The old pointer is only compared until the scene confirms it still owns that context; only
    // then is it used to disconnect. Each signal connected below needs its matching removal here.
    if (context == m_pQuestContext)
        return;
    // A scene that dropped its contexts before its game stopped took the signals along.
    if (m_pQuestContext && m_pScene && GetQuestSceneContextOf(m_pScene) == m_pQuestContext)
    {
        m_pQuestContext->m_oQuestStarted.RemoveMember<&qCTkHud::OnQuestEvent>(this);
        m_pQuestContext->m_oQuestCompleted.RemoveMember<&qCTkHud::OnQuestEvent>(this);
        m_pQuestContext->m_oObjectiveStarted.RemoveMember<&qCTkHud::OnObjectiveEvent>(this);
        m_pQuestContext->m_oObjectiveProgressed.RemoveMember<&qCTkHud::OnObjectiveProgress>(this);
        m_pQuestContext->m_oObjectiveCompleted.RemoveMember<&qCTkHud::OnObjectiveEvent>(this);
    }
    m_pQuestContext = context;
    if (!context)
        return;
    context->m_oQuestStarted.ConnectMember<&qCTkHud::OnQuestEvent>(this);
    context->m_oQuestCompleted.ConnectMember<&qCTkHud::OnQuestEvent>(this);
    context->m_oObjectiveStarted.ConnectMember<&qCTkHud::OnObjectiveEvent>(this);
    context->m_oObjectiveProgressed.ConnectMember<&qCTkHud::OnObjectiveProgress>(this);
    context->m_oObjectiveCompleted.ConnectMember<&qCTkHud::OnObjectiveEvent>(this);
}

void qCTkHud::OnQuestEvent(qCTkEntityCpntQuestController* quest)
{
    if (!quest)
        return;
    // A started quest always announces itself; a completed one only when its settings ask.
    const qCTkEntityCpntQuestControllerSettings* settings = quest->GetQuestSettings();
    // Started and completed quests arrive through the same handler and are told apart by their
    // state. A completed quest without settings is not announced.
    const bool announce = quest->IsCompleted() ? settings && settings->m_bNotifyCompletion : true;
    if (announce)
        QueueMessage(MakeQuestMessage(*quest));
}

// Queues the active quest of the context, which need not be the objective's owner. The owner is
// only a way to find a context when the HUD has none; without an active quest nothing is queued.
void qCTkHud::QueueCurrentQuestMessage(const qCTkEntityCpntQuestObjective& objective)
{
    const qCTkEntityCpntQuestController* owner = objective.GetOwner();
    const qCTkQuestSceneContext* context =
        m_pQuestContext ? m_pQuestContext : owner ? owner->GetQuestSceneContext() : nullptr;
    if (const qCTkEntityCpntQuestController* current = context ? context->GetActiveQuest() : nullptr)
        QueueMessage(MakeQuestMessage(*current));
}

void qCTkHud::OnObjectiveProgress(qCTkEntityCpntQuestObjective* objective)
{
    const qCTkEntityCpntQuestObjectiveSettings* settings = objective ? objective->GetSettings() : nullptr;
    if (!settings)
        return;
    if (!settings->m_bShowObjectiveTexts)
    {
        // With its texts off, a step of an open objective shows the active quest instead, and a
        // completed one queues nothing.
        if (!objective->IsCompleted())
            QueueCurrentQuestMessage(*objective);
        return;
    }
    // With a target of 3, steps 1 and 2 are shown, but 3/3 is left out while the objective is not
    // yet marked completed; the completion signal brings that message.
    if (objective->IsCompleted() || objective->GetProgress() != settings->m_uTargetCount)
    {
        qSTkHudMessage message = MakeObjectiveMessage(*objective);
        // Urgent, so the counter moves on without waiting for the previous step's time to end.
        message.m_bUrgent = true;
        QueueMessage(message);
    }
}

void qCTkHud::OnObjectiveEvent(qCTkEntityCpntQuestObjective* objective)
{
    const qCTkEntityCpntQuestObjectiveSettings* settings = objective ? objective->GetSettings() : nullptr;
    if (!settings)
        return;
    // A completed objective that keeps its texts to itself hands the panel back to its quest.
    const bool done = objective->IsCompleted() && !settings->m_bShowObjectiveTextsOnCompletion;
    if (!settings->m_bShowObjectiveTexts || done)
    {
        // Nothing is queued in just one case: a completed objective whose texts are off although
        // its completion texts are on.
        if (!objective->IsCompleted() || done)
            QueueCurrentQuestMessage(*objective);
        return;
    }
    if (objective->IsCompleted() || objective->GetProgress() != settings->m_uTargetCount)
        QueueMessage(MakeObjectiveMessage(*objective));
}

// Queues the objective as it stands, even when its progress equals the target, which the signal
// handlers skip for an open one.
void qCTkHud::PushObjectiveMessage(qCTkEntityCpntQuestObjective* objective)
{
    const qCTkEntityCpntQuestObjectiveSettings* settings = objective ? objective->GetSettings() : nullptr;
    if (settings && settings->m_bShowObjectiveTexts)
        QueueMessage(MakeObjectiveMessage(*objective));
}

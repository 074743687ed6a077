/*
 * Walks the start-up sequence as a small state machine held in m_uPhase. Enter sets the start
 * phase, StartIntros opens the intro phase, Update works through the intros and the save warning,
 * PostUpdate creates the engagement screen once the ready flag is set, and OnUncovering notices
 * that it is over. Each step waits until the root is active again, so a state on top holds the
 * sequence back. Pad slot changes arrive beside this through a listener that is registered from
 * Enter to Leave.
 */
#include "ui/game_states/ConsolesRootGs.h"

#include "game_framework/SavesManager.h"
#include "game_objects/GameInputAtlas.h"
#include "input/PadManager.h"
#include "kernel/system/Log.h"
#include "kernel/text/Language.h"
#include "meta/MetaClass.h"
#include "ui/game_states/ModalMessageGs.h"

namespace
{
// Indexed by EPhase, so the order must follow the enum. Phase_NotStarted (6) lies past the end and
// gets an empty name.
const char* const kPhaseNames[] = {"WaitReadyForIntros", "Intros", "WarnSave", "WaitReadyForEngage", "Engagement", "Engaged"};

void OnPadSlot(void* context, const qCInputPadManager::SSlotChange& change)
{
    // The main pad sits in the first slot.
    if (change.m_iSlot != 0)
        return;
    static_cast<qCConsolesRootGs*>(context)->OnPadStatus({change.m_pOld ? 1u : 0u, change.m_pNew ? 1u : 0u});
}
} // namespace

Q_META_CLASS_REGISTER(qCConsolesRootGs, qIGameState, MetaClassOption_Abstract, nullptr)

qCConsolesRootGs::qCConsolesRootGs() : m_pEngagementClass(qCEngagementGs::GetStaticMetaClass()) {}

// A state leaves the queue, or its pointer is nulled, before it is pushed, so nothing handed to
// the stack is deleted here.
qCConsolesRootGs::~qCConsolesRootGs()
{
    // States never pushed are still ours.
    for (qIGameState* state : m_vIntroQueue)
        delete state;
    delete m_pWarnSaveState;
}

const char* qCConsolesRootGs::GetPhaseName(u32 phase)
{
    return phase < std::size(kPhaseNames) ? kPhaseNames[phase] : "";
}

u32 qCConsolesRootGs::GetDetectedPadCount() const
{
    return qCInputPadManager::Get().GetConnectedCount();
}

bool qCConsolesRootGs::HasMainPad() const
{
    return qCInputPadManager::Get().GetMainPad() != nullptr;
}

u32 qCConsolesRootGs::GetMainPadIndex() const
{
    return qCInputPadManager::Get().GetRequestedPadCount();
}

void qCConsolesRootGs::SetMainPadIndex(u32 index)
{
    qCInputPadManager::Get().SetPadCount(index);
}

void qCConsolesRootGs::DetectPads()
{
    qCInputPadManager::Get().DetectPads(false);
}

qCModalSystemMessageGs* qCConsolesRootGs::NewMessage() const
{
    return new qCModalSystemMessageGs();
}

void qCConsolesRootGs::UpdateSaves(const qSTime& time)
{
    GetSavesManager().Update(time);
}

// Leaves the slot alone when it does not exist or when its language resolves to qLanguageNone or
// above.
void qCConsolesRootGs::ApplyPreferredGameLanguage()
{
    const qCTStringRef<qChar> slot(GetLanguageSlotName());
    if (!FindLanguageSlot(slot))
        return;
    const u32 language = ResolveSlotLanguage(slot);
    if (language < qLanguageNone)
        SetSlotLanguage(slot, language);
}

void qCConsolesRootGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    // The listener is in place before a pad is requested, so a slot change caused by the request
    // is reported.
    qCInputPadManager::Get().AddSlotListener(this, &OnPadSlot);
    SetMainPadIndex(1);
    if (m_bSetGameLanguage)
        ApplyPreferredGameLanguage();
    // Enter resets the phase, so StartIntros has to be called after it to have an effect.
    m_uPhase = Phase_Start;
}

void qCConsolesRootGs::Leave(const qSTime& time)
{
    // The listener goes first; otherwise giving up the pad could be reported as a lost one and
    // raise the message.
    qCInputPadManager::Get().RemoveSlotListener(this, &OnPadSlot);
    SetMainPadIndex(0);
    qIGameState::Leave(time);
}

// Reacts to the change from connected to lost, and not while a pad message is already open. With a
// requested count of 1, the message appears when 0 or 1 pads are detected and is left out when 2
// are.
void qCConsolesRootGs::OnPadStatus(const qSPadStatusInfo& info)
{
    if (info.m_uWasConnected && !info.m_uIsConnected && !m_pPadMessage && GetMainPadIndex() >= GetDetectedPadCount())
        ShowPadDisconnected(info);
}

void qCConsolesRootGs::Update(const qSTime& time)
{
    UpdateSaves(time);
    // The last detection time starts far in the past, so the first update without a main pad
    // detects at once. After a detection at 10.0 the next one comes at 12.0 or later.
    if (!HasMainPad() && time.m_fTotal - m_fLastDetection >= kPadDetectionInterval)
    {
        DetectPads();
        m_fLastDetection = time.m_fTotal;
    }
    if (m_uPhase == Phase_Intro)
    {
        // Loops so that an intro that leaves no child behind is followed by the next in the same
        // update. An empty queue falls through to the save warning below without waiting a frame.
        while (IsActive() && !GetChild())
        {
            if (m_vIntroQueue.IsEmpty())
            {
                m_uPhase = Phase_WarnSave;
                break;
            }
            qIGameState* intro = m_vIntroQueue[0];
            m_vIntroQueue.RemoveAt(0);
            qLogInfo("Root: intro %s pushed", intro->GetMetaClass()->GetName().CStr());
            PushChild(intro);
        }
    }
    if (m_uPhase == Phase_WarnSave && IsActive())
    {
        // The phase stays at WarnSave after the push. Once the root is active again the pointer is
        // null, so the other branch moves on.
        if (m_pWarnSaveState)
        {
            qIGameState* warn = m_pWarnSaveState;
            m_pWarnSaveState = nullptr;
            PushChild(warn);
        }
        else
        {
            m_uPhase = Phase_WaitReadyForEngage;
            OnWaitForEngagement(true);
        }
    }
}

// The cast is unchecked: a class given to SetEngagementClass must derive from qCEngagementGs. The
// result can be null.
qCEngagementGs* qCConsolesRootGs::CreateEngagement(const qSEngagementDesc& desc) const
{
    const qIMetaClass* meta = m_pEngagementClass ? m_pEngagementClass : qCEngagementGs::GetStaticMetaClass();
    auto* state = static_cast<qCEngagementGs*>(meta->CreateInstance());
    if (state)
        state->m_oDesc = desc;
    return state;
}

void qCConsolesRootGs::PostUpdate(const qSTime&)
{
    if (m_uPhase != Phase_WaitReadyForEngage || !m_bReadyForEngagement || !IsActive() || IsClosing() ||
        GetPendingChild())
        return;
    qCEngagementGs* state = CreateEngagement(m_oEngagementDesc);
    if (!state)
    {
        qLogError("Root: the engagement class cannot be created");
        // Dropping the ready flag stops the creation from being tried and logged again every
        // frame.
        m_bReadyForEngagement = false;
        return;
    }
    m_uPhase = Phase_Engagement;
    m_pEngagement = state;
    if (m_bSkipEngagement)
        state->m_bSkip = true;
    SetPendingChild(state);
}

void qCConsolesRootGs::OnUncovering(const qSTime& time)
{
    // The hook runs while the engagement pointer and phase are still set, so it can query the
    // finished screen. Phase and flags are written afterwards and override what the hook sets. A
    // later uncovering in the Engaged phase closes the root.
    if (m_pEngagement && GetChild() == m_pEngagement)
    {
        OnEngaged(time);
        m_pEngagement = nullptr;
        m_uPhase = Phase_Engaged;
        m_bReadyForEngagement = false;
        m_bSkipEngagement = false;
    }
    else if (m_uPhase == Phase_Engaged)
        MarkClosing();
}

void qCConsolesRootGs::ReturnToEngagement()
{
    // The phase changes before the child closes, so the uncovering that follows is not taken for
    // the end of the game's menus.
    m_uPhase = Phase_WaitReadyForEngage;
    if (qIGameState* child = GetChild())
        child->Close();
    OnWaitForEngagement(false);
    m_bReadyForEngagement = true;
}

// The modal screen is not stored in m_pEngagement, so its end does not move the root's phase.
void qCConsolesRootGs::PushEngagementModal(const qSTime&)
{
    qCGameStateStack* stack = GetStack();
    qIGameState* top = stack ? stack->GetTop() : nullptr;
    if (!top)
        return;
    qCEngagementGs* state = CreateEngagement(m_oEngagementModalDesc);
    if (!state)
        return;
    OnEngagementModalCreated(state);
    top->SetPendingChild(state);
}

// Builds the message without pushing it; the caller has to put the returned state on the stack.
qCModalSystemMessageGs* qCConsolesRootGs::OpenMessage(const qCTString<>& title, const qCTString<>& message,
                                                      const qCTDelegate<void(qCModalSystemMessageGs*, bool)>& closed)
{
    qCModalSystemMessageGs* state = NewMessage();
    state->SetTexts(title, message, qCModalSystemMessageGs::Kind_OkOnly);
    state->m_dResult = closed;
    return state;
}

void qCConsolesRootGs::PadMessageResult(qCConsolesRootGs* root, qCModalSystemMessageGs*, bool)
{
    root->OnPadMessageClosed();
}

void qCConsolesRootGs::ProfileMessageResult(qCConsolesRootGs* root, qCModalSystemMessageGs*, bool)
{
    root->OnProfileMessageClosed();
}

void qCConsolesRootGs::ShowPadDisconnected(const qSPadStatusInfo& info)
{
    qCTString<> title = m_sPadTitle;
    qCTString<> message = m_sPadMessage;
    // The hook edits local copies, so the stored texts stay as they were for the next message.
    GetPadDisconnectedTexts(info, title, message);
    qCModalSystemMessageGs* state = OpenMessage(title, message, qCModalSystemMessageGs::ResultDelegate::FromFunction<&PadMessageResult>(this));
    // Set before the push, because OnPadStatus uses it to keep a second message from opening.
    m_pPadMessage = state;
    qLogInfo("Root: the main pad is gone: \"%s\"", title.CStr());
    PushChild(state);
}

void qCConsolesRootGs::OnPadMessageClosed()
{
    m_pPadMessage = nullptr;
    // The player may answer with another device: the prompts take its glyphs.
    if (qCGameInputAtlasManager* atlases = qCGameInputAtlasManager::GetInstance())
        atlases->Refresh();
}

void qCConsolesRootGs::ShowProfileDisconnected()
{
    qCModalSystemMessageGs* state = OpenMessage(m_sProfileTitle, m_sProfileMessage,
                                                   qCModalSystemMessageGs::ResultDelegate::FromFunction<&ProfileMessageResult>(this));
    m_pProfileMessage = state;
    PushChild(state);
}

void qCConsolesRootGs::OnProfileMessageClosed()
{
    // Closes whatever child the root has at this moment, besides forgetting the message.
    if (qIGameState* child = GetChild())
        child->Close();
    m_pProfileMessage = nullptr;
}

/*
 * Shows the "press a key" screen and closes on the first press or on the back action. Enter loads
 * the window through m_oHolder, looks up its parts by name and subscribes to the desktop;
 * PostUpdate blinks the prompt and reads input; Leave undoes all of this. Both ways out mark the
 * state closing, and m_bBackedOut tells them apart. The label and frame pointers refer into the
 * loaded window and are valid while it is loaded. If loading fails they stay null and the screen
 * still reacts to input.
 */
#include "ui/game_states/EngagementGs.h"

#include "input/InputModule.h"
#include "meta/MetaClass.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>

namespace
{
// Accepts null, so the result of a lookup can be passed straight in.
void HideAtOnce(qCUIWindow* window)
{
    if (!window)
        return;
    if (window->IsTooltipShowing())
        window->HideTooltip();
    window->Show(false, true);
}

template <class T>
T* FindIn(qCUIWindow* window, const char* name)
{
    return window ? window->FindDescendantOf<T>(qCTString<>(name)) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCEngagementGs, qIGameState, MetaClassOption_NoCopy, nullptr)

bool qSEngagementDesc::IsValid() const
{
    // A rectangle equal to a default-constructed one counts as not set.
    return m_pScene && m_pParent && m_oLevel.GetFolder() != qCTString<>(">DEFARCHIVE") && m_oRect != qSUIRect{};
}

// The window's own FindChild gets the first try, so a match there wins over one nested deeper
// under an earlier sibling. After that each child's subtree is searched in order.
qCUIWindow* FindWindowChildrenFirst(qCUIWindow* window, const char* name)
{
    if (!window)
        return nullptr;
    const qCTString<> wanted(name);
    if (qCUIWindow* child = window->FindChild(wanted))
        return child;
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (qCUIWindow* found = child->FindDescendant(wanted))
            return found;
    return nullptr;
}

qCEngagementGs::qCEngagementGs() = default;

// Covers a state destroyed without Leave: the desktop's listener lists would otherwise keep a
// pointer to it.
qCEngagementGs::~qCEngagementGs()
{
    StopListening();
    m_oHolder.Unload();
}

// Phase 0 gives 1, a quarter turn 0.5 and a half turn 0, so the result stays between 0 and 1.
f32 qCEngagementGs::BlinkAlpha(f32 phase)
{
    return 0.5f + 0.5f * std::cos(phase);
}

void qCEngagementGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    m_oDesc.m_oPrompt.AcquireResource();
    m_oDesc.m_oBack.AcquireResource();
    m_bBackedOut = false;
    if (m_oHolder.Load(m_oDesc.m_pScene, m_oDesc.m_oLevel, m_oDesc.m_pParent, m_oDesc.m_oRect))
    {
        qCUIWindow* window = m_oHolder.GetWindow();
        // The callback runs before the frames below are set up, so visibility it gives them is
        // overridden.
        if (m_oDesc.m_pOnWindowCreated)
            m_oDesc.m_pOnWindowCreated(window);
        if (qCUIWindow* frame = FindWindowChildrenFirst(window, "ENGAGEMENT_FRAME"))
        {
            // Hidden first so that the show that follows starts from the hidden state.
            HideAtOnce(frame);
            frame->Show(true, false);
        }
        m_pBackFrame = FindWindowChildrenFirst(window, "BACK_FRAME");
        m_pBackLabel = FindIn<qCUILabel>(window, "BACK");
        if (m_pBackFrame)
            m_pBackFrame->Show(m_oDesc.m_bShowBack, true);
        if (m_pBackLabel)
        {
            // Without a valid text the label keeps the one from the level.
            if (m_oDesc.m_oBack.HasText() && m_oDesc.m_oBack.IsValid())
                m_pBackLabel->SetText(m_oDesc.m_oBack.GetText());
            m_pBackLabel->Show(m_oDesc.m_bShowBack, true);
        }
        for (const char* name : {"XONE_FRAME", "PS4_FRAME", "SWITCH_FRAME"})
            HideAtOnce(window->FindDescendant(qCTString<>(name)));
        if (qCUIWindow* pc = window->FindDescendant(qCTString<>("PC_FRAME")))
        {
            HideAtOnce(pc);
            pc->Show(true, false);
            // Searched inside the PC frame, so a label of the same name in another platform's
            // frame is not picked.
            m_pPromptLabel = FindIn<qCUILabel>(pc, "PRESS_START_LABEL");
        }
        m_pChangeProfileFrame = window->FindDescendant(qCTString<>("XONE_CHANGE_PROFILE_FRAME"));
        m_pChangeProfileHelperFrame = window->FindDescendant(qCTString<>("XONE_CHANGE_PROFILE_HELPER_FRAME"));
        m_pAvatarPicture = FindIn<qCUIPicture>(window, "XONE_AVATAR_PICTURE");
        m_pPseudoLabel = FindIn<qCUILabel>(window, "XONE_PSEUDO_LABEL");
        m_pUserNameLabel = FindIn<qCUILabel>(window, "PS4_USER_NAME_LABEL");
        HideAtOnce(m_pChangeProfileFrame);
        HideAtOnce(m_pUserNameLabel);
    }
    m_fBlinkPhase = 0.0f;
    m_pDesktop = FindGameUiDesktop();
    if (m_pDesktop)
    {
        m_pDesktop->m_vDesktopResizeListeners.ConnectMember<&qCEngagementGs::OnDesktopResize>(this);
        m_pDesktop->m_vGoingListeners.ConnectMember<&qCEngagementGs::OnDesktopGoing>(this);
        // The rectangle given was copied when the root state opened, before the desktop took the
        // window's size: lay the screen out over the area it has now.
        OnDesktopResize(m_pDesktop);
    }
}

void qCEngagementGs::OnDesktopResize(qCGameUiDesktop* desktop)
{
    qCUIWindow* window = m_oHolder.GetWindow();
    if (!window)
        return;
    m_oHolder.Relayout(desktop->GetMainRect());
    window->NotifyMoved();
}

// Clears m_pDesktop, so the destructor can call this again after Leave without harm.
void qCEngagementGs::StopListening()
{
    if (!m_pDesktop)
        return;
    m_pDesktop->m_vDesktopResizeListeners.RemoveMember<&qCEngagementGs::OnDesktopResize>(this);
    m_pDesktop->m_vGoingListeners.RemoveMember<&qCEngagementGs::OnDesktopGoing>(this);
    m_pDesktop = nullptr;
}

void qCEngagementGs::PostUpdate(const qSTime& time)
{
    // Tested before IsActive, so a skipped screen closes without waiting to become active.
    if (m_bSkip)
    {
        Engage();
        return;
    }
    if (!IsActive())
        return;
    // The frame in which the delay runs out still ignores input. A delay of 0.05 with steps of
    // 0.03 swallows two frames, and the third one reads keys.
    if (m_fDelay > 0.0f)
    {
        m_fDelay -= time.m_fElapsed;
        return;
    }
    // Has to come before the scan for any key: the back key would otherwise engage as well.
    if (m_oBackAction.IsRegistered() && m_oBackAction.IsJustStroke())
    {
        m_oBackAction.ConsumeKeys();
        Back();
        return;
    }
    if (m_pPromptLabel)
    {
        // Two radians per second make one blink last about 3.14 seconds, starting fully visible.
        m_fBlinkPhase += 2.0f * time.m_fElapsed;
        m_pPromptLabel->Show(true, false);
        const f32 alpha = BlinkAlpha(m_fBlinkPhase);
        qCColor colour = m_pPromptLabel->m_cTextColor;
        colour.m_fA = alpha;
        m_pPromptLabel->SetTextColor(colour);
        if (m_oDesc.m_bBlinkAlpha)
            m_pPromptLabel->SetAlpha(alpha);
    }
    u32 code = 0;
    if (const qCInputModule* input = qCInputModule::GetInstance();
        input && input->ScanAny(qCInputModule::EScan::JustPressed, code, true))
        Engage();
}

void qCEngagementGs::Engage()
{
    MarkClosing();
}

void qCEngagementGs::Back()
{
    m_bBackedOut = true;
    MarkClosing();
}

void qCEngagementGs::Leave(const qSTime& time)
{
    StopListening();
    // Runs while the window is still loaded and m_bBackedOut is set, so the receiver can read
    // both.
    m_dOnLeave(this);
    for (qCInputKeyAction* action : {&m_oFirstAction, &m_oBackAction})
        if (action->IsRegistered())
            action->Unregister();
    if (qCUIWindow* window = m_oHolder.GetWindow())
    {
        // The owner hears of it before the unload, while the window it is given still exists.
        if (m_oDesc.m_pOnWindowDestroyed)
            m_oDesc.m_pOnWindowDestroyed(window);
        m_oHolder.Unload();
    }
    m_pPromptLabel = m_pBackLabel = nullptr;
    m_pBackFrame = m_pChangeProfileFrame = m_pChangeProfileHelperFrame = nullptr;
    m_pAvatarPicture = nullptr;
    m_pPseudoLabel = m_pUserNameLabel = nullptr;
    m_oDesc.m_oPrompt.ReleaseResource();
    m_oDesc.m_oBack.ReleaseResource();
    // Blocks input for a while, so the press that closed this screen does not carry over into the
    // next state.
    if (qCInputModule* input = qCInputModule::GetInstance())
        input->SetInputBlockCounter(kInputLockFrames);
    qIGameState::Leave(time);
}

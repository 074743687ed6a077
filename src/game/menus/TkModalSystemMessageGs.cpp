/*
 * Runs a modal message on top of the engine's base state. Enter replays the box's entrance, wires
 * its prompts and turns gameplay and cutscene-skip actions off; Confirm or Cancel then takes one
 * answer, and Leave undoes the wiring. A count shared by these messages decides when the actions
 * come back, so each Enter needs its Leave.
 */
#include "game/menus/TkModalSystemMessageGs.h"

#include "game/core/TkGame.h"
#include "game/core/TkInputActions.h"
#include "game/menus/TkRootGs.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

namespace
{
// The players' gameplay actions and the cutscene skips.
constexpr u32 kBlockedGroups = qSTkInputActions::kGroupPlay | qSTkInputActions::kGroupCutscene;
} // namespace

Q_META_CLASS_REGISTER(qCTkModalSystemMessageGs, qCModalSystemMessageGs, MetaClassOption_NoCopy, nullptr)

void qCTkModalSystemMessageGs::Enter(const qSTime& time)
{
    // Confirm and Cancel do nothing while this is set, so a message entered again could not be
    // answered without the reset.
    m_bAnswered = false;
    qCModalSystemMessageGs::Enter(time);
    qCUIWindow* window = GetWindow();
    qLogInfo("Message: \"%s\" shown (kind %u)%s", m_sTitle.CStr(), m_uKind, window ? "" : " without its window");
    // Stopping here leaves m_bBlocksInput false, so Leave takes nothing off a count this message
    // never joined.
    if (!window)
        return;
    qTkMenus::PlayUiEffect(20);
    for (const char* name : {"BLACK_LAYER", "MESSAGE_BOX"})
        if (qCUIWindow* part = qTkMenus::FindNamed(window, name))
        {
            // Hidden first, so that the show on the next step starts from a hidden part and has a
            // fade-in to play.
            part->Show(false, true);
            part->Show(true, false);
        }
    m_oPrompts.Init(window);
    if (m_oPrompts.m_pBackButton)
    {
        // The prompts only wire their select button; the back button is wired here, and
        // m_bBackConnected tells Leave that there is a connection to remove.
        m_oPrompts.m_pBackButton->m_dActivated.ConnectMember<&qCTkModalSystemMessageGs::OnBackPressed>(this);
        m_bBackConnected = true;
    }
    m_oPrompts.ConnectSelect(GetZone());
    if (m_oPrompts.m_pBack)
        m_oPrompts.m_pBack->Show(m_bBackPrompt, false);
    // The played level's menu picture behind the box, else the menus' default.
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    if (m_bMainBackground && root && root->GetScene().GetRootSettings())
        if (auto* backdrop = dynamic_cast<qCUIPicture*>(qTkMenus::FindNamed(window, "MAIN_BG")))
            qTkMenus::ShowLevelBackground(GetGame(), backdrop);
    if (m_uKind == Kind_OkOnly)
    {
        auto* tkGame = dynamic_cast<qCTkGame*>(GetGame());
        if (auto* label = tkGame && GetOkFrame() ? GetOkFrame()->FindDescendantOf<qCUILabel>("LABEL"_qs) : nullptr)
            label->SetText(tkGame->GetUiText(1));
        if (m_oPrompts.m_pBack)
            m_oPrompts.m_pBack->Show(false, false);
    }
    // The players' gameplay actions and the cutscene skips stay off while a message is shown.
    m_bBlocksInput = true;
    if (s_uBlockingMessages++ == 0)
        qLogInfo("Message: gameplay and cutscene-skip actions off");
    qCInputKeyAction::EnableCategories(kBlockedGroups, false);
}

void qCTkModalSystemMessageGs::Leave(const qSTime& time)
{
    if (m_bBackConnected && m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dActivated.RemoveMember<&qCTkModalSystemMessageGs::OnBackPressed>(this);
    m_bBackConnected = false;
    m_oPrompts.Disconnect();
    // On again when the last message shown goes (one shown over another keeps them off).
    if (m_bBlocksInput && s_uBlockingMessages > 0)
        --s_uBlockingMessages;
    m_bBlocksInput = false;
    // With two messages up the count is 2: the first to leave makes it 1 and the actions stay off,
    // the second makes it 0 and they return.
    if (s_uBlockingMessages == 0)
        qCInputKeyAction::EnableCategories(kBlockedGroups, true);
    qLogInfo("Message: \"%s\" answered %s", m_sTitle.CStr(), IsConfirmed() ? "yes" : "no");
    qCModalSystemMessageGs::Leave(time);
}

void qCTkModalSystemMessageGs::Confirm()
{
    // The first answer wins: a later press or click plays no sound and does not reach the base
    // class, whichever of Confirm and Cancel came first.
    if (m_bAnswered)
        return;
    qTkMenus::PlayUiEffect(1);
    qCModalSystemMessageGs::Confirm();
    m_bAnswered = true;
}

void qCTkModalSystemMessageGs::Cancel()
{
    if (m_bAnswered)
        return;
    qTkMenus::PlayUiEffect(7);
    qCModalSystemMessageGs::Cancel();
    m_bAnswered = true;
}

void qCTkModalSystemMessageGs::OnButtonFocused()
{
    if (!m_bAnswered)
        qTkMenus::PlayUiEffect(18);
}

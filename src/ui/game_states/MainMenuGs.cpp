/*
 * Loads the menu's described window on entry, keeps pointers to a few of its child windows and
 * announces which state the player is in. BuildWindow fills the holder and the child pointers,
 * HideUserWindows works on those pointers, and Leave drops both together. The two presence records
 * are separate statics, one for the menu and one for play, and whichever state was entered or
 * uncovered last publishes its own.
 */
#include "ui/game_states/MainMenuGs.h"

#include "game_framework/StoreConnection.h"
#include "kernel/system/BuildInfo.h"
#include "meta/MetaClass.h"
#include "ui/game_states/EngagementGs.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UILabel.h"

Q_META_CLASS_REGISTER(qCGameMainMenuGs, qIWindowDescGs, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGamePlayGs, qIGameState, MetaClassOption_NoCopy, nullptr)

qCGameMainMenuGs::qCGameMainMenuGs()
    : m_asUserWindowNames{"XONE_USER_NAME_FRAME", "XONE_USER_NAME_LABEL", "XONE_USER_CHANGE_FRAME",
                          "XONE_USER_CHANGE_BUTTON"}
{
    m_eCursorMode = CursorShow;
}

qCTString<> qCGameMainMenuGs::GetVersionText()
{
    qCTString<> text;
    AppendBuildVersion(text);
    return text;
}

void qCGameMainMenuGs::BuildWindow()
{
    qCGameUiDesktop* desktop = FindGameUiDesktop();
    qCUIWindow* root = GetRootWindow();
    const qSUIRect rect = desktop ? desktop->GetMainRect() : (root ? root->GetRect() : qSUIRect{});
    qCUIWindow* parent = m_pParent ? m_pParent : (desktop ? desktop->GetMainWindow() : root);
    if (!m_oHolder.Load(m_pScene, m_oLevel, parent, rect))
        return;
    qCUIWindow* window = m_oHolder.GetWindow();
    // Slots match m_asUserWindowNames by index; an empty name leaves its slot null, which
    // HideUserWindows skips.
    for (u32 i = 0; i < kUserWindowCount; ++i)
        m_apUserWindows[i] = m_asUserWindowNames[i].IsEmpty() ? nullptr : window->FindChild(m_asUserWindowNames[i]);
}

void qCGameMainMenuGs::HideUserWindows()
{
    for (qCUIWindow* window : m_apUserWindows)
    {
        if (!window)
            continue;
        if (window->IsTooltipShowing())
            window->HideTooltip();
        window->Show(false, true);
    }
}

void qCGameMainMenuGs::Enter(const qSTime& time)
{
    // A window already built by a direct BuildWindow call is kept, not loaded twice.
    if (!m_oHolder.GetWindow() && !m_oLevel.IsEmpty())
        BuildWindow();
    qIWindowDescGs::Enter(time);
    HideUserWindows();
    if (qCUIWindow* window = m_oHolder.GetWindow())
        if (auto* label = window->FindDescendantOf<qCUILabel>(m_sVersionLabelName))
            label->SetText(GetVersionText());
    PublishRichPresence(GetRichPresence());
}

void qCGameMainMenuGs::OnUncovering(const qSTime& time)
{
    qIWindowDescGs::OnUncovering(time);
    // Only a play state on top has replaced the menu's presence, so uncovering from another child
    // publishes nothing.
    if (dynamic_cast<const qCGamePlayGs*>(GetChild()))
        PublishRichPresence(GetRichPresence());
}

qSRichPresence& qCGameMainMenuGs::GetRichPresence()
{
    static qSRichPresence s_oPresence;
    return s_oPresence;
}

void qCGamePlayGs::Enter(const qSTime& time)
{
    qIGameState::Enter(time);
    PublishRichPresence(GetRichPresence());
}

qSRichPresence& qCGamePlayGs::GetRichPresence()
{
    static qSRichPresence s_oPresence;
    return s_oPresence;
}

void qCGameMainMenuGs::Leave(const qSTime& time)
{
    // The user windows are children of the window unloaded here, so their pointers are cleared
    // with it.
    m_oHolder.Unload();
    for (qCUIWindow*& window : m_apUserWindows)
        window = nullptr;
    qIWindowDescGs::Leave(time);
}

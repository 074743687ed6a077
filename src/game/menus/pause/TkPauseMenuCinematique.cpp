/*
 * Runs the short pause page shown during a cinematic, with resume, skip and quit. Open finds and
 * wires its rows, then button events and the zone navigation in Update both lead to Press, which
 * closes the pause or asks the quit question. Highlighting, navigation, hooks and the quit
 * dialogue come from the base page. Unlike the main pause page, it has no disabled rows and no
 * delayed resume.
 */
#include "game/menus/pause/TkPauseMenuCinematique.h"

#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "ui/elements/Navigation.h"

// The pause menu's UI level, named here as in each pause module.
namespace
{
qCTGlobalResourceRef<qCGameStream> g_oTkCinematicPauseMenuLevel("Ui"_qs, "Menus\\PauseMenu.level.ot"_qs);
} // namespace

Q_META_CLASS_REGISTER(qCTkPauseMenuCinematique, qITkGamePauseMenu, MetaClassOption_None, nullptr)

namespace
{
// The order must match the button enum, since Wire and Press use the same index for the names,
// containers and buttons.
const char* const kCinematicButtons[] = {"BT_RESUME", "BT_SKIP_CINEMATIC", "BT_QUIT"};
} // namespace

qCTkPauseMenuCinematique::~qCTkPauseMenuCinematique()
{
    Disconnect();
}

const char* qCTkPauseMenuCinematique::GetButtonName(u32 button)
{
    return button < ButtonCount ? kCinematicButtons[button] : "";
}

bool qCTkPauseMenuCinematique::MayAct() const
{
    // The page is tied to the pause being a cinematic one, not to a sub-menu index. A true result
    // also proves that m_pOwner is set for the RequestClose calls in Press.
    return m_pOwner && m_pOwner->MayAct() && m_pOwner->IsCinematic();
}

void qCTkPauseMenuCinematique::Open(const qSTime&)
{
    Disconnect();
    m_pFocused = nullptr;
    m_pPageWindow = qTkMenus::FindNamed(m_pOwner ? m_pOwner->GetRootWindow() : nullptr, "MENU_CINEMATIC");
    m_pZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "BUTTONS");
    for (u32 button = 0; button < ButtonCount; ++button)
    {
        Wire(button);
        if (button == Button_Resume && m_apContainers[button])
        {
            if (m_pZone && !m_pZone->GetNavigables().IsEmpty())
                m_pZone->FocusFirst(m_apContainers[button]);
            qTkMenuUi::Show(qTkMenus::FindNamed(m_apContainers[button], "BG"), true, false);
            // Recording the row here keeps the first Update from treating the zone's focus as a
            // move.
            m_pFocused = m_apContainers[button];
        }
    }
    if (m_pZone)
        m_pZone->BuildColumn();
    // Hidden at once, then shown with a fade, so that each opening fades in from nothing.
    Hide(true);
    Show(false);
}

void qCTkPauseMenuCinematique::Wire(u32 button)
{
    qCUINavigable* container = qTkMenuUi::FindOf<qCUINavigable>(m_pZone, kCinematicButtons[button]);
    m_apContainers[button] = container;
    m_apButtons[button] = qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON");
    if (!container)
        return;
    container->SetEnabled(true);
    container->Show(true, false);
    if (qCUIGameButton* b = m_apButtons[button])
    {
        HookButton<&qCTkPauseMenuCinematique::OnPressed, &qCTkPauseMenuCinematique::OnHovered>(b, button, this);
    }
}

void qCTkPauseMenuCinematique::Disconnect()
{
    UnhookButtons<&qCTkPauseMenuCinematique::OnPressed, &qCTkPauseMenuCinematique::OnHovered>(m_apButtons, m_apContainers, this);
}

void qCTkPauseMenuCinematique::Close(const qSTime&)
{
    // The hooks go first, because Disconnect needs the button pointers that it then clears.
    Disconnect();
    m_pFocused = nullptr;
    m_pPageWindow = nullptr;
    m_pZone = nullptr;
}

void qCTkPauseMenuCinematique::OnPressed(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton)
        Press(u32(event.m_pButton->GetUserValue()));
}

void qCTkPauseMenuCinematique::OnHovered(const qCUIGameButton::SEvent& event)
{
    if (!MayAct() || !event.m_pButton)
        return;
    const u32 button = u32(event.m_pButton->GetUserValue());
    if (button < ButtonCount)
        MoveHighlight(m_pFocused, m_apContainers[button]);
}

void qCTkPauseMenuCinematique::Press(u32 button)
{
    if (!MayAct() || button >= ButtonCount)
        return;
    qLogInfo("Cinematic pause: %s pressed", kCinematicButtons[button]);
    switch (button)
    {
    case Button_Skip:
        // A skip with no cutscene running still closes the pause.
        if (qCTkCutsceneSceneContext* cutscenes = m_pScene ? m_pScene->GetCutsceneSceneContext() : nullptr)
            cutscenes->SkipCutscenes();
        // The close comes after the skip request and does not depend on it, so a missing scene or
        // cutscene context still lets the player out.
        m_pOwner->RequestClose();
        break;
    case Button_Quit:
        AskQuit();
        break;
    default:
        // Resume lands here and closes immediately, with no timer.
        m_pOwner->RequestClose();
        break;
    }
}

void qCTkPauseMenuCinematique::Update(const qSTime&)
{
    if (!MayAct() || !m_pZone)
        return;
    const bool validated = NavigateZone(m_pZone);
    // The new focus is taken over before the validation below, so moving and validating in one
    // update presses the row just reached.
    if (m_pZone->GetFocus() && m_pZone->GetFocus() != m_pFocused)
        MoveHighlight(m_pFocused, m_pZone->GetFocus());
    if (validated && m_pFocused)
    {
        qTkMenus::PlayUiEffect(2);
        // The focused container is turned back into its index, which is what Press expects.
        for (u32 b = 0; b < ButtonCount; ++b)
            if (m_apContainers[b] == m_pFocused)
                Press(b);
    }
}

/*
 * Lets the player choose one of three difficulties and writes the choice to the scene. Enter binds
 * the entries, arrows and prompts and selects the starting entry; focus changes, hovering and
 * arrows then lead to Focus, which keeps m_uSelected, the scale animations and the arrows in step.
 * Activating or validating an entry leads to Choose, which sets the difficulty and either confirms
 * at once or starts a countdown that Update finishes. Disconnect undoes the bindings and has to
 * run before the base class leaves, as the window goes then.
 */
#include "game/menus/TkDifficultySelectMenuGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkUiResources.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"

#include <string>

Q_META_CLASS_REGISTER(qCTkDifficultySelectMenuGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

using namespace qTkMenuUi;

qCTkDifficultySelectMenuGs::qCTkDifficultySelectMenuGs()
{
    // Read by Enter, which shows the level background behind the window when this is set.
    m_bShowMainBackground = true;
}

qCTkDifficultySelectMenuGs::~qCTkDifficultySelectMenuGs()
{
    // Also covers a state destroyed without Leave. After an earlier Disconnect the zone and button
    // pointers are null and their branches are skipped.
    Disconnect();
}

void qCTkDifficultySelectMenuGs::Enter(const qSTime& time)
{
    qCTkRootGs* root = qCTkRootGs::GetInstance();
    // A scene given through SetScene before Enter is kept; the root's scene is only the fallback.
    if (!m_pScene && root)
        m_pScene = &root->GetScene();
    if (m_pScene)
        m_oHolder.Load(m_pScene, qTkUiResources::GetDifficultySelectLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCTkStateMenu::Enter(time);
    qCUIWindow* window = m_oHolder.GetWindow();
    m_pZone = FindOf<qCUINavigableZone>(window, "DIFFICULTIES_FRAME");
    // A new game starts on entry 1 whatever the scene holds; otherwise the scene's difficulty is
    // taken, or 1 without a scene.
    m_uDefault = m_bNewGame ? 1u : (m_pScene ? m_pScene->GetDifficulty() : 1u);
    for (u32 i = 0; i < kEntryCount; ++i)
    {
        const std::string name = "DIFFICULTY_" + std::to_string(i) + "_FRAME";
        m_apEntries[i] = FindOf<qCUINavigable>(m_pZone, name.c_str());
        m_apButtons[i] = FindOf<qCUIGameButton>(m_apEntries[i], "BUTTON");
        if (qCUIGameButton* button = m_apButtons[i])
        {
            // OnEntryActive and OnEntryHovered read this value back as the entry's index.
            button->SetUserValue(i);
            button->m_dActivated.ConnectMember<&qCTkDifficultySelectMenuGs::OnEntryActive>(this);
            button->m_dHovered.ConnectMember<&qCTkDifficultySelectMenuGs::OnEntryHovered>(this);
        }
        if (i == m_uDefault && !m_bNewGame)
        {
            // The difficulty in force is marked.
            Show(qTkMenus::FindNamed(m_apEntries[i], "BG_SELECTED"), true, false);
            Show(qTkMenus::FindNamed(m_apEntries[i], "BG_DESC"), false, false);
        }
    }
    // A scene value outside the list falls back to the first entry: 3 gives 0. This keeps
    // m_uSelected valid as an array index, which Focus and the animation below rely on.
    m_uSelected = m_uDefault < kEntryCount ? m_uDefault : 0;
    if (m_pZone)
    {
        // The column has to be built first: the loop copies its Up and Down links into Left and
        // Right.
        m_pZone->BuildColumn();
        // Left and right go along the list as up and down do.
        for (qCUINavigable* entry : m_pZone->GetNavigables())
        {
            entry->m_apLinks[qCUINavigable::Left] = entry->m_apLinks[qCUINavigable::Up];
            entry->m_apLinks[qCUINavigable::Right] = entry->m_apLinks[qCUINavigable::Down];
            entry->m_dValidated.ConnectMember<&qCTkDifficultySelectMenuGs::OnEntryValidated>(this);
        }
        m_pZone->m_dFocusChanged.ConnectMember<&qCTkDifficultySelectMenuGs::OnZoneFocus>(this);
        // m_uSelected is set before this, so a focus event for the same entry changes no
        // selection. An out-of-range default passes null instead of an entry.
        if (!m_pZone->GetNavigables().IsEmpty())
            m_pZone->FocusFirst(m_uDefault < kEntryCount ? m_apEntries[m_uDefault] : nullptr);
        // Hidden and then shown again, so that the second call starts from a hidden zone.
        Show(m_pZone, false, true);
        Show(m_pZone, true, false);
    }
    if (m_apEntries[m_uSelected])
        m_apEntries[m_uSelected]->PlayAnimByName("ScaleUp"_qs, false);
    // Comes after the selection is settled, because BindArrows updates the arrows from
    // m_uSelected.
    BindArrows(window);
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), window, "MAIN_BG");
    // Init comes before the two button pointers are tested and connected.
    m_oPrompts.Init(window);
    if (m_oPrompts.m_pSelectButton)
        m_oPrompts.m_pSelectButton->m_dPressed.ConnectMember<&qCTkDifficultySelectMenuGs::OnSelectPressed>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dPressed.ConnectMember<&qCTkDifficultySelectMenuGs::OnBackPressed>(this);
    qLogInfo("Difficulty select: opened with \"%s\" selected", qSTkEnumTables::GetDifficultyLabel(m_uSelected));
}

void qCTkDifficultySelectMenuGs::Focus(u32 index)
{
    // IndexOf reports an unknown navigable as kEntryCount, which ends here without a sound.
    if (index >= kEntryCount)
        return;
    if (index != m_uSelected)
    {
        // The old entry shrinks while m_uSelected still names it; only then is the new index
        // stored.
        if (m_apEntries[m_uSelected])
            m_apEntries[m_uSelected]->PlayAnimByName("ScaleDown"_qs, false);
        if (m_apEntries[index])
            m_apEntries[index]->PlayAnimByName("ScaleUp"_qs, false);
        m_uSelected = index;
        m_oArrows.Update(index);
        qLogInfo("Difficulty select: \"%s\" selected", qSTkEnumTables::GetDifficultyLabel(index));
    }
    // Outside the branch above, so the effect also plays when the entry was already selected.
    qTkMenus::PlayUiEffect(0);
}

void qCTkDifficultySelectMenuGs::Move(bool forward)
{
    // The list does not wrap: with three entries, forward from 2 and back from 0 do nothing. The
    // test also keeps the unsigned subtraction below from running under zero.
    if (forward ? m_uSelected + 1 >= kEntryCount : m_uSelected == 0)
        return;
    const u32 next = forward ? m_uSelected + 1 : m_uSelected - 1;
    // The zone's focus change selects it; without the entry in a zone the selection moves alone.
    if (!m_pZone || !m_pZone->Contains(m_apEntries[next]) || !m_pZone->SetFocus(m_apEntries[next], true))
        Focus(next);
}

u32 qCTkDifficultySelectMenuGs::IndexOf(const qCUINavigable* navigable) const
{
    // A null navigable is refused explicitly; otherwise it would match an entry that was not found
    // and is null itself.
    for (u32 i = 0; i < kEntryCount; ++i)
        if (navigable && m_apEntries[i] == navigable)
            return i;
    return kEntryCount;
}

void qCTkDifficultySelectMenuGs::OnZoneFocus(qCUINavigable* navigable)
{
    // During the closing delay the selection stays on the chosen entry even if the focus moves.
    if (IsActive() && !m_bClosingDelay)
        Focus(IndexOf(navigable));
}

void qCTkDifficultySelectMenuGs::OnEntryValidated(qCUINavigable* navigable)
{
    // No test of the closing delay is needed here, since Choose makes it itself.
    if (IsActive())
        Choose(IndexOf(navigable));
}

void qCTkDifficultySelectMenuGs::BindArrows(qCUIWindow* window)
{
    // Left and right are passed as template arguments; Disconnect has to unbind the same pair.
    m_oArrows.BindMenu<&qCTkDifficultySelectMenuGs::OnArrowLeft, &qCTkDifficultySelectMenuGs::OnArrowRight>(
        window, i32(kEntryCount), this);
    m_oArrows.Update(m_uSelected);
}

void qCTkDifficultySelectMenuGs::OnArrowLeft(const qCUIGameButton::SEvent& event)
{
    // The button goes back to idle so that the next press activates it again.
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    // The button is reset even when the move is refused, so it does not stay active.
    if (IsActive() && !m_bClosingDelay)
        Move(false);
}

void qCTkDifficultySelectMenuGs::OnArrowRight(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton && event.m_pButton->GetState() == qCUIGameButton::State_Active)
        event.m_pButton->SetState(qCUIGameButton::State_Idle);
    if (IsActive() && !m_bClosingDelay)
        Move(true);
}

void qCTkDifficultySelectMenuGs::Choose(u32 index)
{
    // Refuses an unknown entry, and a second choice while the first one's delay is running.
    if (index >= kEntryCount || m_bClosingDelay)
        return;
    if (m_bNewGame)
        qTkMenus::PlayUiEffect(22);
    // Takes effect now, not when the menu closes, so the difficulty is already set during the
    // delay.
    if (m_pScene)
        m_pScene->SetDifficulty(index);
    qLogInfo("Difficulty select: \"%s\" chosen", qSTkEnumTables::GetDifficultyLabel(index));
    if (m_apButtons[index])
        m_apButtons[index]->Disable();
    if (!m_bDelayedClose)
    {
        Confirm();
        return;
    }
    // The other entries fade out over half a second, within the one-second delay, leaving the
    // chosen one on screen.
    for (u32 i = 0; i < kEntryCount; ++i)
        if (i != index && m_apEntries[i])
        {
            m_apEntries[i]->SetFadeTime(0.5f);
            m_apEntries[i]->Show(false, false);
        }
    if (m_apEntries[index])
        m_apEntries[index]->PlayAnimByName("ScaleUp"_qs, false);
    // From here Update only counts down; it calls Confirm when the time has run out.
    m_bClosingDelay = true;
    m_fCloseDelay = kCloseDelay;
}

void qCTkDifficultySelectMenuGs::Confirm()
{
    // The result is set before NotifyResult, so that whoever is notified can already read it.
    m_bResult = true;
    NotifyResult();
    Close();
}

void qCTkDifficultySelectMenuGs::Back()
{
    // Unlike Confirm, this closes without calling NotifyResult.
    m_bResult = false;
    Close();
    qTkMenus::PlayUiEffect(2);
}

void qCTkDifficultySelectMenuGs::OnEntryActive(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        Choose(u32(event.m_pButton->GetUserValue()));
}

void qCTkDifficultySelectMenuGs::OnEntryHovered(const qCUIGameButton::SEvent& event)
{
    if (IsActive() && event.m_pButton)
        Focus(u32(event.m_pButton->GetUserValue()));
}

void qCTkDifficultySelectMenuGs::OnCovered(const qSTime&)
{
    Show(m_oHolder.GetWindow(), false, false);
}

void qCTkDifficultySelectMenuGs::OnUncovered(const qSTime&)
{
    Show(m_oHolder.GetWindow(), true, false);
}

void qCTkDifficultySelectMenuGs::Update(const qSTime& time)
{
    if (!IsActive())
        return;
    if (m_bClosingDelay)
    {
        // Clamping to exactly 0 makes the equality test below reliable. With steps of 0.4 s the
        // delay goes 1.0, 0.6, 0.2, 0 and confirms on the third update.
        m_fCloseDelay = std::max(0.0f, m_fCloseDelay - time.m_fElapsed);
        if (m_fCloseDelay == 0.0f)
        {
            m_bClosingDelay = false;
            Confirm();
        }
        // Menu keys are not read during the delay, so the cancel key cannot undo a choice already
        // made.
        return;
    }
    // The game's menu keys move the zone's focus (which selects) and validate the focused entry.
    auto* game = dynamic_cast<qCTkGame*>(GetGame());
    // With a filled zone the game's navigation handles validation too; the direct key test is for
    // a screen without entries.
    if (game && m_pZone && !m_pZone->GetNavigables().IsEmpty())
        game->HandleMenuNavigationInputs(m_pZone, 0, true);
    else if (Take(Action(m_pScene, kValidate)))
        Choose(m_uSelected);
    // The input above may have chosen an entry; a cancel in the same update must not turn that
    // result into false.
    if (IsClosing() || m_bClosingDelay)
        return;
    if (Take(Action(m_pScene, kCancel)))
    {
        m_bResult = false;
        Close();
    }
}

void qCTkDifficultySelectMenuGs::Disconnect()
{
    if (m_pZone)
    {
        m_pZone->m_dFocusChanged.RemoveMember<&qCTkDifficultySelectMenuGs::OnZoneFocus>(this);
        // The zone's entries are walked while m_pZone is still set; it is cleared right after.
        for (qCUINavigable* entry : m_pZone->GetNavigables())
            entry->m_dValidated.RemoveMember<&qCTkDifficultySelectMenuGs::OnEntryValidated>(this);
    }
    m_pZone = nullptr;
    m_oArrows.UnbindMenu<&qCTkDifficultySelectMenuGs::OnArrowLeft, &qCTkDifficultySelectMenuGs::OnArrowRight>(this);
    // Taken by reference, so that the array's own pointer is cleared and not a copy.
    for (qCUIGameButton*& button : m_apButtons)
    {
        if (button)
        {
            button->m_dActivated.RemoveMember<&qCTkDifficultySelectMenuGs::OnEntryActive>(this);
            button->m_dHovered.RemoveMember<&qCTkDifficultySelectMenuGs::OnEntryHovered>(this);
        }
        button = nullptr;
    }
    if (m_oPrompts.m_pSelectButton)
        m_oPrompts.m_pSelectButton->m_dPressed.RemoveMember<&qCTkDifficultySelectMenuGs::OnSelectPressed>(this);
    if (m_oPrompts.m_pBackButton)
        m_oPrompts.m_pBackButton->m_dPressed.RemoveMember<&qCTkDifficultySelectMenuGs::OnBackPressed>(this);
    m_oPrompts.Disconnect();
    // The window goes with Leave: nothing of it is touched again.
    m_oPrompts = qSTkBackSelectPrompts();
}

void qCTkDifficultySelectMenuGs::Leave(const qSTime& time)
{
    // The callbacks are removed first, while the buttons and the zone still exist.
    Disconnect();
    qCTkStateMenu::Leave(time);
}

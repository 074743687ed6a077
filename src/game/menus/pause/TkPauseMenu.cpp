/*
 * Implements the helpers shared by the pause pages, and the main pause page built on them. Open
 * looks the elements up by name, wires the rows and fills the information panels once per opening;
 * nothing refreshes those panels afterwards. Button events arrive through OnPressed and OnHovered,
 * directional input through Update, and both routes end in Press and Focus. The container and
 * button arrays share one index, EButton, and a null button marks a row that must not act.
 * Resuming and re-enabling the hint buttons wait on timers that only Update counts down.
 */
#include "game/menus/pause/TkPauseMenu.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkDifficultySelectMenuGs.h"
#include "game/menus/TkItemDescs.h"
#include "game/menus/TkMainMenuGs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/TkPlayGs.h"
#include "game/menus/TkSettingsMenuGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestObjective.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <cmath>
#include <cstring>
#include <string>

// The pause menu's UI level, named here as in each pause module.
namespace
{
qCTGlobalResourceRef<qCGameStream> g_oTkPausePageMenuLevel("Ui"_qs, "Menus\\PauseMenu.level.ot"_qs);
} // namespace

// The base is registered as abstract because Open, Close and Update are pure virtual: only the
// derived pages can be instantiated.
Q_META_CLASS_REGISTER(qITkGamePauseMenu, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCTkPauseMenu, qITkGamePauseMenu, MetaClassOption_None, nullptr)

namespace
{
// This table and kSubMenus are both indexed by EButton and must keep its order and length. Index
// 5, for instance, pairs BT_DIFFICULTY_BIS with the difficulty menu, while index 4, BT_DIFFICULTY,
// opens nothing. Resume, second player and quit have a null class because Press gives them a case
// of their own.
const char* const kButtonNames[] = {"BT_RESUME", "BT_CHANGE_TIKLIN", "BT_SKINS", "BT_2P",
                                    "BT_DIFFICULTY", "BT_DIFFICULTY_BIS", "BT_SETTINGS", "BT_QUIT"};
// The states the sub-menu buttons open, by class name (null: none).
const char* const kSubMenus[] = {nullptr,
                                 "qCTkCharacterSelectMenuGs",
                                 "qCTkSelectSkinMenuGs",
                                 nullptr,
                                 nullptr,
                                 "qCTkDifficultySelectMenuGs",
                                 "qCTkSettingsMenuGs",
                                 nullptr};
const qCColor kEnabledColour = {0.46f, 0.26f, 0.16f, 1.0f};
const qCColor kDisabledColour = {0.5f, 0.5f, 0.5f, 1.0f};
// Levels 0 to 14 go three to a chapter, and 15 to 21 give 5, which is no chapter. Level 4 gives 1
// and level 13 gives 4. The panels loop over 0 to 4, so a 5 lights no icon or counter.
const u8 kChapterOfLevel[22] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5};


} // namespace

// The caller's pointer is updated through the reference, which is how the next call knows which
// bar to fade out. If the container already has the focus, its bar is not hidden first, but it
// still bounces and the sound plays again. A null container leaves the old highlight in place.
void qITkGamePauseMenu::MoveHighlight(qCUINavigable*& focused, qCUINavigable* container)
{
    if (!container)
        return;
    if (focused && focused != container)
        qTkMenuUi::Show(qTkMenus::FindNamed(focused, "BG"), false, false);
    qTkMenuUi::Show(qTkMenus::FindNamed(container, "BG"), true, false);
    container->PlayAnimByName("Bouncy"_qs, false);
    focused = container;
    qTkMenus::PlayUiEffect(0);
}

std::string qITkGamePauseMenu::Numbered(const char* pattern, u32 n)
{
    std::string name(pattern);
    // Only the first "{}" is replaced, and a pattern without one comes back unchanged.
    const std::size_t at = name.find("{}");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(n));
    return name;
}

bool qITkGamePauseMenu::NavigateZone(qCUINavigableZone* zone) const
{
    if (!zone)
        return false;
    // The directions are tested one by one without an else, so two of them in the same update,
    // such as up and right, both move the focus.
    if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, qTkMenuUi::kUp)))
        zone->MoveUp();
    if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, qTkMenuUi::kDown)))
        zone->MoveDown();
    if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, qTkMenuUi::kLeft)))
        zone->MoveLeft();
    if (qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, qTkMenuUi::kRight)))
        zone->MoveRight();
    // Validation is reported even when a direction moved the focus in the same call. Callers
    // therefore take over the zone's new focus before they press, so the press lands on the row
    // just reached.
    return qTkMenuUi::Take(qTkMenuUi::Action(m_pScene, qTkMenuUi::kValidate));
}

void qITkGamePauseMenu::ShowForestCare(qCUILabel* label, qCUIGauge* gauge, qCUIPicture* marker, f32 ratio) const
{
    if (label)
    {
        const qCTString<> format = qTkMenuUi::UiText(m_pOwner ? m_pOwner->GetGame() : nullptr, 99, "Name_ForestCareShort");
        qCTString<> text;
        // Rounding down keeps the text from promising more than was reached: a ratio of 0.996
        // shows 99, not 100.
        FormatText(text, format.CStr(), i32(std::floor(ratio * 100.0f)));
        label->SetText(text);
    }
    if (gauge)
        gauge->m_fPrimaryFill = ratio;
    // Half the marker's own width is taken off to centre it. With a gauge 200 wide, a marker 20
    // wide and a ratio of 0.5, X is 100 - 10 = 90. The marker needs the gauge's width, so without
    // a gauge it is not moved.
    if (marker && gauge)
        marker->SetX(i32(f32(gauge->GetRect().m_iWidth) * ratio) - marker->GetRect().m_iWidth / 2);
}

void qITkGamePauseMenu::AskQuit()
{
    if (!m_pOwner)
        return;
    auto* message = new qCTkModalSystemMessageGs();
    message->SetTexts(qTkMenuUi::UiText(m_pOwner->GetGame(), 6, "PopUp_QuitMenu"),
                      qTkMenuUi::UiText(m_pOwner->GetGame(), 7, "PopUp_QuitMenuDesc"),
                      qCModalSystemMessageGs::Kind_Navigable);
    message->m_bMainBackground = false;
    // AskQuit returns while the question is still open, and the answer comes later through this
    // delegate. It is bound to this page's address, so the page must still exist when the player
    // answers.
    message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qITkGamePauseMenu::OnQuitAnswer>(this);
    m_pOwner->PushChild(message);
}

void qITkGamePauseMenu::OnQuitAnswer(qCModalSystemMessageGs*, bool yes)
{
    if (!yes || !m_pOwner)
        return;
    qLogInfo("Pause: quit to the main menu confirmed");
    // The way back to the menu is covered at once, over black; the menu stops the screen once play
    // has gone.
    if (const qIGame* game = m_pOwner->GetGame())
        if (auto* menu = static_cast<qCTkMainMenuGs*>(
                game->GetStateStack().FindStateOfKind(qCTkMainMenuGs::GetStaticMetaClass())))
        {
            // This switch is static and so affects every loading screen. It is on only around this
            // one Show and must be turned off again, or later screens would start with it set.
            qCTkLoadingScreen::SetShowLoadingAtOnce(true);
            menu->GetLoadingScreen().Show(0.0f, true);
            qCTkLoadingScreen::SetShowLoadingAtOnce(false);
        }
    StepProgress(1.0f);
    // The play state below closes, and the pause and everything above it with it.
    for (qIGameState* state = m_pOwner->GetParent(); state; state = state->GetParent())
        if (state->GetMetaClass()->IsKindOf(qCTkPlayGs::GetStaticMetaClass()))
        {
            // The search climbs from the pause's parent and stops at the nearest play state.
            // Returning here leaves the RequestClose below for the case where no play state is
            // found, so that a confirmed quit at least closes the pause.
            state->Close();
            return;
        }
    m_pOwner->RequestClose();
}

qCTkPauseMenu::~qCTkPauseMenu()
{
    // The buttons belong to the pause state's window and not to the page. If the page is destroyed
    // without a Close, their delegates must still be removed, or they would call into a dead
    // object.
    Disconnect();
}

const char* qCTkPauseMenu::GetButtonName(u32 button)
{
    return button < ButtonCount ? kButtonNames[button] : "";
}

u32 qCTkPauseMenu::GetChapterOfLevel(u32 level)
{
    return level < 22 ? kChapterOfLevel[level] : 5;
}

bool qCTkPauseMenu::MayAct() const
{
    // The page acts only while it is the current sub-menu and the pause state allows it. A true
    // result also proves that m_pOwner is set, which Press, PushSubMenu and Update rely on when
    // they use it unchecked.
    return m_pOwner && m_pOwner->MayAct() && m_pOwner->GetCurrentIndex() == qSTkGamePauseSubMenus::MenuPause;
}

void qCTkPauseMenu::Open(const qSTime&)
{
    // Open runs at each pause on the same page object, so the previous opening's hooks and
    // pointers are dropped before the rows are looked up again. The pending flags and timers are
    // reset too, or an old resume could close the new pause.
    Disconnect();
    m_pFocused = nullptr;
    m_bRestLogged = false;
    m_bResumePending = m_bHintsPending = false;
    m_fResumeTimer = m_fHintsTimer = 0.0f;
    qCUIWindow* root = m_pOwner ? m_pOwner->GetRootWindow() : nullptr;
    m_pPageWindow = qTkMenus::FindNamed(root, "SUBMENU_PAUSE");
    m_pButtonZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "MENU_BUTTONS");
    m_pInfoZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "MENU_QUEST");
    for (const char* name : {"NAV_ZONE_SUB_LAYOUT_RESUME", "NAV_ZONE_SUB_LAYOUT_OPTIONS", "NAV_ZONE_SUB_LAYOUT_QUIT"})
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pButtonZone, name), true, true);
    m_pQuestPanel = qTkMenus::FindNamed(m_pInfoZone, "SUB_LAYOUT_QUEST");
    for (const char* name : {"SUB_LAYOUT_COLLECTION", "SUB_LAYOUT_FOREST_CARE"})
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pInfoZone, name), true, true);
    const qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr;
    for (u32 button = 0; button < ButtonCount; ++button)
    {
        // The plain difficulty row is switched off every time, and Wire then hides it.
        // BT_DIFFICULTY_BIS is the row that leads to the difficulty menu.
        bool enabled = button != Button_Difficulty;
        // A sub-menu that is not built yet stays greyed.
        if (kSubMenus[button] && !FindMetaClassByName(kSubMenus[button], false))
            enabled = false;
        if (button == Button_Player2 && !input)
            enabled = false;
        if (button == Button_ChangeCharacter && IsMainQuestInLevel())
            enabled = false;
        Wire(button, enabled);
    }
    // One row shows the focus bar: the description leaves every row's bar shown.
    for (qCUINavigable* container : m_apContainers)
        if (container && container != m_apContainers[Button_Resume])
            qTkMenuUi::Show(qTkMenus::FindNamed(container, "BG"), false, true);
    if (qCUINavigable* resume = m_apContainers[Button_Resume])
    {
        // The resume row is focused in the zone and recorded in m_pFocused just below. The two
        // must agree, otherwise the first Update would see a difference and play the highlight
        // move and its sound.
        if (m_pButtonZone && !m_pButtonZone->GetNavigables().IsEmpty())
            m_pButtonZone->FocusFirst(resume);
        qTkMenuUi::Show(qTkMenus::FindNamed(resume, "BG"), true, true);
        m_pFocused = resume;
        if (m_pOwner)
            m_pOwner->SetSelectTarget(m_apButtons[Button_Resume]);
    }
    if (qCUIWindow* player2 = m_apContainers[Button_Player2])
    {
        const bool joined = input && input->IsPlayer2Joined();
        qTkMenuUi::Show(qTkMenus::FindNamed(player2, "LABEL_QUIT"), joined, true);
        qTkMenuUi::Show(qTkMenus::FindNamed(player2, "LABEL_JOIN"), !joined, true);
    }
    FillQuest();
    FillCurrencies();
    FillForestCare();
    FillChapter();
    if (m_pButtonZone)
        m_pButtonZone->BuildColumn();
    // Hiding at once and then showing with a fade makes the page fade in from nothing, whatever
    // state the last opening left it in. It comes last, so the panels are already filled when the
    // page appears.
    Hide(true);
    Show(false);
}

bool qCTkPauseMenu::IsMainQuestInLevel() const
{
    const qCTkQuestSceneContext* quests = m_pScene ? m_pScene->GetQuestSceneContext() : nullptr;
    const qCTkEntityCpntQuestController* quest = quests ? quests->GetActiveQuest() : nullptr;
    const qCTkEntityCpntQuestControllerSettings* settings = quest ? quest->GetQuestSettings() : nullptr;
    // The settings can only be found through the scene, so when they are set m_pScene is too and
    // needs no second check.
    return settings && settings->m_uLevel == m_pScene->GetCurrentLevel();
}

void qCTkPauseMenu::FillQuest()
{
    const auto set = [&](const char* name, const qCTString<>& text) {
        if (auto* label = qTkMenuUi::FindOf<qCUILabel>(m_pInfoZone, name))
            label->SetText(text);
    };
    const qCTkQuestSceneContext* quests = m_pScene ? m_pScene->GetQuestSceneContext() : nullptr;
    const qCTkEntityCpntQuestController* quest = quests ? quests->GetActiveQuest() : nullptr;
    const qCTkEntityCpntQuestControllerSettings* settings = quest ? quest->GetQuestSettings() : nullptr;
    const qCTkEntityCpntQuestObjective* objective = nullptr;
    if (quest)
        for (const qCTkEntityCpntQuestObjective* candidate : quest->GetObjectives())
            if (candidate && candidate->IsActive())
            {
                // The first active objective in the quest's order is the one shown, even if
                // several are running.
                objective = candidate;
                break;
            }
    set("QUEST_TITLE", settings ? ShownSentenceText(settings->m_oTitle) : qCTString<>());
    if (!settings || !objective)
    {
        // No quest, or none of its objectives running: the empty layout, the title kept.
        set("QUEST", qCTString<>());
        set("QUEST_DESC", qCTString<>());
        qTkMenuUi::Show(m_pQuestPanel, false, true);
        return;
    }
    qTkMenuUi::Show(m_pQuestPanel, true, true);
    qTkMenuUi::Show(qTkMenus::FindNamed(m_pQuestPanel, "BG"), true, true);
    qTkMenuUi::Show(qTkMenus::FindNamed(m_pQuestPanel, "BG_WRONG"), false, true);
    for (const char* name : {"QUEST_DESC", "QUEST"})
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pInfoZone, name), true, true);
    qTkMenuUi::Show(qTkMenus::FindNamed(m_pInfoZone, "QUEST_WRONG_DESC"), false, true);
    // The objective's own text when it shows its texts and has one, else the quest's description;
    // under it the quest's details.
    const qCTkEntityCpntQuestObjectiveSettings* own = objective->GetSettings();
    // The own text needs all three conditions. An objective that has a description but does not
    // show its texts still falls back to the quest's description.
    const bool ownText = own && own->m_bShowObjectiveTexts && !own->m_oDescription.NamesNothing();
    const qCTString<> shown = ShownSentenceText(ownText ? own->m_oDescription : settings->m_oDescription);
    const qCTString<> details = ShownSentenceText(settings->m_oDetails);
    set("QUEST", shown);
    set("QUEST_DESC", details);
    qLogInfo("Pause: quest panel \"%s\", \"%s\", \"%s\"", ShownSentenceText(settings->m_oTitle).CStr(), shown.CStr(),
             details.CStr());
    set("QUEST_WRONG_DESC", qTkMenuUi::UiText(m_pOwner ? m_pOwner->GetGame() : nullptr, 92, "MenuText_IncorrectArea"));
}

void qCTkPauseMenu::FillCurrencies()
{
    // Collected less spent per chapter, and the soft currency (1000 each under the currency cheat).
    const qCTkCollectibleSceneContext* collectibles = m_pScene ? m_pScene->GetCollectibleSceneContext() : nullptr;
    const u32 chapter = GetChapterOfLevel(m_pScene ? m_pScene->GetCurrentLevel() : 22);
    // The last flag says whether the container's "BG" is touched at all, and the one before it
    // says whether that bar is shown. The soft currency passes false for both, so its background
    // stays as it is.
    const auto show = [&](const std::string& name, u32 amount, bool highlighted, bool highlight) {
        qCUIWindow* container = qTkMenus::FindNamed(m_pInfoZone, name.c_str());
        if (auto* label = qTkMenuUi::FindOf<qCUILabel>(container, "LABEL"))
            label->SetText(qCTString<>(std::to_string(amount).c_str()));
        if (highlight)
            qTkMenuUi::Show(qTkMenus::FindNamed(container, "BG"), highlighted, true);
    };
    for (u32 c = 0; c < 5; ++c)
        show("HARD_CURRENCY_" + std::to_string(c), collectibles ? collectibles->GetCollectibleCount(c) : 0, c == chapter, true);
    show("SOFT_CURRENCY", collectibles ? collectibles->GetCurrency() : 0, false, false);
}

void qCTkPauseMenu::FillForestCare()
{
    qCUIWindow* panel = qTkMenus::FindNamed(m_pInfoZone, "SUB_LAYOUT_FOREST_CARE");
    // Level 22 is one past the last entry of the chapter table and stands for "no level" wherever
    // the scene is missing.
    const u32 level = m_pScene ? m_pScene->GetCurrentLevel() : 22;
    const qCTkProgressionSceneContext* progression = m_pScene ? m_pScene->GetProgressionSceneContext() : nullptr;
    // Outside the playable levels there is nothing to care for: full.
    const f32 ratio = progression && level < qCTkProgressionSceneContext::kCareLevels
                          ? progression->GetLevelForestCare(level)
                          : 1.0f;
    ShowForestCare(qTkMenuUi::FindOf<qCUILabel>(panel, "LABEL"), qTkMenuUi::FindOf<qCUIGauge>(panel, "FOREST_GAUGE"),
                   qTkMenuUi::FindOf<qCUIPicture>(panel, "FX"), ratio);
    qLogInfo("Pause: the forest care panel shows %d %%", i32(std::floor(ratio * 100.0f)));
}

void qCTkPauseMenu::FillChapter()
{
    qCUIWindow* panel = qTkMenus::FindNamed(m_pInfoZone, "SUB_LAYOUT_CHAPTER");
    const u32 level = m_pScene ? m_pScene->GetCurrentLevel() : 22;
    const u32 chapter = GetChapterOfLevel(level);
    for (u32 i = 0; i < 5; ++i)
    {
        const std::string name = "ICON_" + std::to_string(i);
        qTkMenuUi::Show(qTkMenus::FindNamed(panel, name.c_str()), i == chapter, true);
    }
    const qCTkRootSettingsGo* root = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    // Without root settings or outside the 22 known levels, the label is not written and keeps the
    // text it had.
    if (auto* label = qTkMenuUi::FindOf<qCUILabel>(panel, "LABEL"); label && root && level < 22)
        label->SetText(ShownSentenceText(root->GetLevel(level).m_lsZoneName));
    // With no level the maximum is 0, so a missing scene reads "0/0". A level with 3 pieces found
    // out of 5 reads "3/5".
    const i32 maximum = root && level < 22 ? root->GetLevel(level).m_iCurrencyMax : 0;
    // The pieces of the chapter picked up in this level; none outside the chapters.
    const qCTkCollectibleSceneContext* collectibles = m_pScene ? m_pScene->GetCollectibleSceneContext() : nullptr;
    const u32 found = collectibles ? collectibles->CountHardCurrency(chapter, level) : 0;
    if (auto* label = qTkMenuUi::FindOf<qCUILabel>(qTkMenus::FindNamed(panel, "HARD_CURRENCY"), "LABEL"))
        label->SetText(qCTString<>((std::to_string(found) + "/" + std::to_string(maximum)).c_str()));
}

void qCTkPauseMenu::Wire(u32 button, bool enabled)
{
    qCUINavigable* container = qTkMenuUi::FindOf<qCUINavigable>(m_pButtonZone, kButtonNames[button]);
    m_apContainers[button] = container;
    m_apButtons[button] = qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON");
    if (!container)
        return;
    if (auto* label = qTkMenuUi::FindOf<qCUILabel>(container, "LABEL"))
        label->SetTextColor(enabled ? kEnabledColour : kDisabledColour);
    // Enabled and shown are set apart. A disabled row is normally hidden as well, but the
    // character row is only greyed, so here "shown" does not mean that it can be pressed.
    container->SetEnabled(enabled);
    // The character row stays in its place, greyed, while it is held: the rows do not move.
    const bool shown = enabled || button == Button_ChangeCharacter;
    container->Show(shown, !shown);
    if (qCUIGameButton* b = m_apButtons[button])
    {
        if (!enabled)
        {
            b->Disable();
            // Forgetting the button is what blocks the row: Press refuses a null entry, including
            // when the row is validated through the zone. No hook is lost by this, since
            // Disconnect ran before the wiring.
            m_apButtons[button] = nullptr;
            return;
        }
        HookButton<&qCTkPauseMenu::OnPressed, &qCTkPauseMenu::OnHovered>(b, button, this);
    }
}

void qCTkPauseMenu::Disconnect()
{
    UnhookButtons<&qCTkPauseMenu::OnPressed, &qCTkPauseMenu::OnHovered>(m_apButtons, m_apContainers, this);
}

void qCTkPauseMenu::Close(const qSTime&)
{
    if (m_pScene)
        m_pScene->GetHud().RecallQuestPanel();
    Disconnect();
    m_pPageWindow = nullptr;
    m_pButtonZone = m_pInfoZone = nullptr;
    m_pQuestPanel = nullptr;
    m_pFocused = nullptr;
}

void qCTkPauseMenu::OnPressed(const qCUIGameButton::SEvent& event)
{
    // The user value is the EButton index that HookButton stored, and Press checks its range.
    if (event.m_pButton)
        Press(u32(event.m_pButton->GetUserValue()));
}

void qCTkPauseMenu::OnHovered(const qCUIGameButton::SEvent& event)
{
    if (!MayAct() || !event.m_pButton)
        return;
    const u32 button = u32(event.m_pButton->GetUserValue());
    if (button < ButtonCount)
        Focus(m_apContainers[button]);
}

void qCTkPauseMenu::Focus(qCUINavigable* container)
{
    if (!container)
        return;
    for (u32 b = 0; b < ButtonCount; ++b)
        if (m_apContainers[b] == container)
            qLogInfo("Pause: %s focused", kButtonNames[b]);
    // A new row must come to rest again before the log line is written once more. Focusing the
    // same row again does not repeat it.
    if (container != m_pFocused)
        m_bRestLogged = false;
    MoveHighlight(m_pFocused, container);
    // The button is looked up in the container and not taken from m_apButtons, because that entry
    // is null for a disabled row.
    if (m_pOwner)
        m_pOwner->SetSelectTarget(qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON"));
}

void qCTkPauseMenu::Press(u32 button)
{
    if (!MayAct() || button >= ButtonCount || !m_apButtons[button])
        return;
    qLogInfo("Pause: %s pressed", kButtonNames[button]);
    switch (button)
    {
    case Button_Resume:
        // Resuming takes two steps: the page fades out now, and Update asks the pause to close
        // after kResumeTime, so that the fade can be seen.
        Hide(false);
        m_bResumePending = true;
        m_fResumeTimer = kResumeTime;
        break;
    case Button_Player2:
        if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
        {
            // The input context's own join and quit are the second player's pad request.
            if (input->IsPlayer2Joined())
            {
                input->Player2Quit();
                m_pOwner->RequestClose();
            }
            else
            {
                input->Player2Join();
                // A join may not succeed, so the state is read again and the pause closes only if
                // the player is really in. Quitting closes it in any case.
                if (input->IsPlayer2Joined())
                    m_pOwner->RequestClose();
            }
        }
        break;
    case Button_Quit:
        AskQuit();
        break;
    default:
        if (kSubMenus[button])
            PushSubMenu(kSubMenus[button]);
        break;
    }
}

// The difficulty and settings menus are created directly because they need the scene and their
// flags set before they are pushed. Other states are created by class name, and the cast requires
// such a class to derive from qIGameState.
void qCTkPauseMenu::PushSubMenu(const char* className)
{
    qIGameState* state = nullptr;
    if (std::strcmp(className, "qCTkDifficultySelectMenuGs") == 0)
    {
        // The running game's difficulty is preselected and marked.
        auto* difficulty = new qCTkDifficultySelectMenuGs();
        difficulty->SetScene(m_pScene);
        difficulty->m_bNewGame = false;
        difficulty->m_bDelayedClose = true;
        difficulty->m_bShowMainBackground = true;
        state = difficulty;
    }
    else if (std::strcmp(className, "qCTkSettingsMenuGs") == 0)
    {
        // The settings of a game under way: the in-game rows.
        auto* settings = new qCTkSettingsMenuGs();
        settings->SetScene(m_pScene);
        settings->m_bInGame = true;
        state = settings;
    }
    else if (const qIMetaClass* meta = FindMetaClassByName(className, false))
        state = static_cast<qIGameState*>(meta->CreateInstance());
    if (!state)
    {
        qLogInfo("Pause: %s is not built yet", className);
        return;
    }
    m_pOwner->PushChild(state);
    // The back and select hints are disabled while the sub-menu opens. Update enables them again,
    // counting kHintsTime only in updates where MayAct is true.
    m_bHintsPending = true;
    m_fHintsTimer = kHintsTime;
    if (qCUIGameButton* back = m_pOwner->GetBackButton())
        back->Disable();
    if (qCUIGameButton* select = m_pOwner->GetSelectButton())
        select->Disable();
}

bool qCTkPauseMenu::IsFocusAtRest() const
{
    if (!m_pFocused || m_pFocused->m_pAnim)
        return false;
    // A fade on any parent window would also change how the row looks, so the whole chain up to
    // the root is checked.
    for (const qCUIWindow* window = m_pFocused; window; window = window->GetParent())
        if (window->IsFading())
            return false;
    // Other rows are checked too, since the bar of the row just left may still be fading out.
    for (qCUINavigable* container : m_apContainers)
        if (const qCUIWindow* bar = qTkMenus::FindNamed(container, "BG"); bar && bar->IsFading())
            return false;
    return true;
}

void qCTkPauseMenu::Update(const qSTime& time)
{
    if (!MayAct())
        return;
    // Once a row has the focus and its bar stands still, a picture shows the page as it stays.
    if (!m_bRestLogged && IsFocusAtRest())
    {
        m_bRestLogged = true;
        for (u32 b = 0; b < ButtonCount; ++b)
            if (m_apContainers[b] == m_pFocused)
                qLogInfo("Pause: the focus bar rests on %s", kButtonNames[b]);
    }
    if (m_bResumePending)
    {
        // Clamping at zero makes the exact comparison below reliable. With updates of 0.25 s the
        // timer goes 0.4, 0.15, 0, and the pause closes on the second one. Navigation is skipped
        // meanwhile, so the rows can't be changed during the fade.
        m_fResumeTimer = std::max(0.0f, m_fResumeTimer - time.m_fElapsed);
        if (m_fResumeTimer == 0.0f)
        {
            m_bResumePending = false;
            m_pOwner->RequestClose();
        }
    }
    else if (m_pButtonZone)
    {
        const bool validated = NavigateZone(m_pButtonZone);
        // The zone may have moved its own focus during NavigateZone. Focus brings the highlight,
        // the select target and m_pFocused into line before a validation is acted on.
        if (m_pButtonZone->GetFocus() && m_pButtonZone->GetFocus() != m_pFocused)
            Focus(m_pButtonZone->GetFocus());
        if (validated)
            if (m_pFocused)
            {
                qTkMenus::PlayUiEffect(0);
                for (u32 b = 0; b < ButtonCount; ++b)
                    if (m_apContainers[b] == m_pFocused)
                        Press(b);
            }
    }
    if (m_bHintsPending)
    {
        // Zero is tested before the countdown, so the hints come back one update after the timer
        // runs out. With updates of 0.25 s, the first brings 0.2 to 0 and the second enables them.
        if (m_fHintsTimer == 0.0f)
        {
            if (qCUIGameButton* back = m_pOwner->GetBackButton())
                back->Enable();
            if (qCUIGameButton* select = m_pOwner->GetSelectButton())
                select->Enable();
            m_bHintsPending = false;
        }
        else
            m_fHintsTimer = std::max(0.0f, m_fHintsTimer - time.m_fElapsed);
    }
}

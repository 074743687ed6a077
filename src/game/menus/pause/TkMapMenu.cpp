/*
 * Fills the map page from named windows of the pause layout and turns focus and presses on its
 * level buttons into a travel request. Build looks the windows up, hooks the buttons and sets the
 * level state; Update and the button events then go through FocusLevel, which restyles the buttons
 * and refills the side panel, and PressLevel, which pushes a question onto the pause. A yes comes
 * back in OnTravelAnswer, which asks the scene for the stored travel target and closes the pause.
 * Open must run before the page can react, and Close drops the window pointers again.
 */
#include "game/menus/pause/TkMapMenu.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkItemDescs.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkModalSystemMessageGs.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "ui/elements/Navigation.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <string>

Q_META_CLASS_REGISTER(qCTkMapMenu, qITkGamePauseMenu, MetaClassOption_None, nullptr)

namespace
{
const qCColor kBlack = {0.0f, 0.0f, 0.0f, 1.0f};
const qCColor kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
const qCColor kUnfocusedBack = {0.0f, 0.0f, 0.0f, 0.6f};
const qCColor kUnloadable = {0.5f, 0.5f, 0.5f, 0.6f};
// Both chapter name colours are the same brown; the opacity alone, 1.0 against 0.6, sets the
// selected chapter apart.
const qCColor kChapterName = {0.46f, 0.26f, 0.16f, 1.0f};
const qCColor kOtherChapterName = {0.46f, 0.26f, 0.16f, 0.6f};

// Both overloads skip null, so a layout without one of the looked-up elements loses that tint and
// nothing else.
void Tint(qCUIPicture* picture, const qCColor& colour)
{
    if (picture)
        picture->m_cColor = colour;
}

void Tint(qCUILabel* label, const qCColor& colour)
{
    if (label)
        label->SetTextColor(colour);
}
} // namespace

// The button hooks were made with this page's pointer, so they have to go before the page does.
qCTkMapMenu::~qCTkMapMenu()
{
    Disconnect();
}

// The pause has several pages, so being active is not enough: its current index must also be this
// page. PressLevel relies on a true result here to use m_pOwner without a null check of its own.
bool qCTkMapMenu::MayAct() const
{
    return m_pOwner && m_pOwner->MayAct() && m_pOwner->GetCurrentIndex() == qSTkGamePauseSubMenus::MenuFastTravel;
}

void qCTkMapMenu::Open(const qSTime&)
{
    Build(m_pOwner ? m_pOwner->GetRootWindow() : nullptr);
}

void qCTkMapMenu::Build(qCUIWindow* root)
{
    // A repeated Build must release the hooks of the previous one before the button arrays are
    // filled again. On the first call the arrays still hold nulls.
    Disconnect();
    m_pProgression = m_pScene ? m_pScene->GetProgressionSceneContext() : nullptr;
    // Without a progression context the highest level is -1, which leaves even level 0 unreached
    // and so disables all level buttons.
    m_iHighestLevel = m_pProgression ? m_pProgression->GetHighestLevelVisited() : -1;
    m_pPageWindow = qTkMenus::FindNamed(root, "SUBMENU_MAP");
    m_pChapterZone = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "CHAPTER");
    m_pNavigation = qTkMenuUi::FindOf<qCUINavigableZone>(m_pPageWindow, "NAVIGATION_FRAME");
    // Without a scene both indices become 22, one past the last level: no button is then drawn as
    // current and FocusLevel has no earlier level to restore.
    m_uCurrentLevel = m_uFocusedLevel = m_pScene ? m_pScene->GetCurrentLevel() : kLevelCount;
    const qCTkRootSettingsGo* settings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    for (u32 i = 0; i < kLevelCount; ++i)
    {
        SLevel& l = m_aLevels[i];
        // Clearing first leaves null pointers for a level whose container is not in the layout,
        // instead of windows from an earlier build.
        l = SLevel();
        auto* container = m_pNavigation ? dynamic_cast<qCUINavigable*>(m_pNavigation->FindChild(qCTString<>(Numbered("LEVEL_{}_BUTTON", i).c_str())))
                                        : nullptr;
        if (!container)
            continue;
        l.m_pContainer = container;
        l.m_pButton = qTkMenuUi::FindOf<qCUIGameButton>(container, "BUTTON");
        l.m_pIconFrame = qTkMenus::FindNamed(container, "ICON_FRAME");
        l.m_pTitleFrame = qTkMenus::FindNamed(container, "TITLE_FRAME");
        l.m_pTitle = qTkMenuUi::FindOf<qCUILabel>(container, "TITLE");
        l.m_pBack = qTkMenuUi::FindOf<qCUIPicture>(container, "BG");
        l.m_pShadow = qTkMenuUi::FindOf<qCUIPicture>(container, "BG_SHADOW");
        // Icon 0 is the plain look, icon 1 holds the arrow of the focused level and icon 2 marks
        // the current level. All start hidden, then the ones that apply are shown.
        for (u32 k = 0; k < 3; ++k)
        {
            l.m_apIcons[k] = qTkMenuUi::FindOf<qCUIPicture>(container, Numbered("ICON_{}", k).c_str());
            qTkMenuUi::Show(l.m_apIcons[k], false, true);
        }
        qTkMenuUi::Show(l.m_apIcons[0], true, true);
        const bool current = i == m_uCurrentLevel;
        qTkMenuUi::Show(l.m_apIcons[2], current, true);
        if (current)
        {
            if (!m_pNavigation->GetNavigables().IsEmpty())
                m_pNavigation->FocusFirst(container);
            qTkMenuUi::Show(l.m_apIcons[1], true, true);
            if (qCUIWindow* arrow = qTkMenus::FindNamed(l.m_apIcons[1], "ARROW"))
                if (arrow->PlayAnimByName("SelectedMap"_qs, true))
                    qLogInfo("Map: level %u's arrow runs \"SelectedMap\"", i);
            qTkMenuUi::Show(qTkMenus::FindNamed(l.m_apIcons[1], "BG"), false, true);
            // The child of icon 2 to show is named by the character's number, so character 1 shows
            // the child "1". Without progression it is character 0.
            const u32 character = m_pProgression ? m_pProgression->GetCurrentCharacter() : 0;
            qTkMenuUi::Show(qTkMenus::FindNamed(l.m_apIcons[2], std::to_string(character).c_str()), true, true);
            for (qCUIWindow* frame : {l.m_pIconFrame, l.m_pTitleFrame})
                if (frame)
                    frame->PlayAnimByName("Bouncy"_qs, false);
        }
        m_apContainers[i] = container;
        container->SetMargins(0, 0, 0, 0);
        container->SetUserValue(i);
        if (l.m_pButton)
        {
            HookButton<&qCTkMapMenu::OnLevelPressed, &qCTkMapMenu::OnLevelHovered>(l.m_pButton, i, this);
            m_apButtons[i] = l.m_pButton;
        }
        // Missing settings count as loadable, the same rule as in CanTravelTo.
        const bool loadable = !settings || settings->GetLevel(i).m_bCanBeLoaded;
        // Both sides are widened to signed 64 bits because a direct comparison would turn -1 into
        // 4294967295 and make every level count as reached. With a highest level of 4, levels 0 to
        // 4 pass.
        const bool reached = i64(i) <= i64(m_iHighestLevel);
        if (!loadable)
        {
            Tint(l.m_pTitle, kBlack);
            Tint(l.m_pBack, kUnloadable);
            Tint(l.m_apIcons[0], kUnloadable);
        }
        // A reached level that cannot be loaded keeps its greyed icon; an unreached one loses the
        // icon altogether.
        if (!reached)
            qTkMenuUi::Show(l.m_apIcons[0], false, true);
        if (!loadable || !reached)
        {
            container->SetEnabled(false);
            if (l.m_pButton)
                l.m_pButton->Disable();
        }
    }
    u32 bound = 0;
    for (const SLevel& l : m_aLevels)
        bound += l.m_pContainer ? 1 : 0;
    if (m_pNavigation)
    {
        const qCUILabel* title = m_uCurrentLevel < kLevelCount ? m_aLevels[m_uCurrentLevel].m_pTitle : nullptr;
        qLogInfo("Map: %u levels, level %u current (\"%s\")", bound, m_uCurrentLevel,
                 title ? title->GetText().CStr() : "");
    }
    ShowChapterMarks();
    // The current level was already styled in the loop, so the panel is filled directly; going
    // through FocusLevel would also play the focus sound.
    FillSidePanel(m_uCurrentLevel);
    const qCTkCollectibleSceneContext* collectibles = m_pScene ? m_pScene->GetCollectibleSceneContext() : nullptr;
    if (auto* soft = qTkMenuUi::FindOf<qCUILabel>(m_pChapterZone, "SOFT_CURRENCY"))
        soft->SetText(qCTString<>(std::to_string(collectibles ? collectibles->GetCurrency() : 0).c_str()));
    if (m_pNavigation)
        m_pNavigation->BuildGrid(3);
    Hide(true);
    Show(false);
}

void qCTkMapMenu::ShowChapterMarks()
{
    // With nothing visited yet, -1 is treated as level 0, so the chapter of the first level still
    // shows as discovered.
    const u32 highest = m_iHighestLevel < 0 ? 0 : u32(m_iHighestLevel);
    // Chapter indices start at 0, hence the plus one: a highest level in chapter 2 gives 3
    // discovered chapters, 0 to 2. The minimum keeps the count at 5 at most.
    const u32 discovered = std::min(qCTkPauseMenu::GetChapterOfLevel(highest) + 1, kChapterCount);
    for (u32 c = 0; c < kChapterCount; ++c)
    {
        const bool found = c < discovered;
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pPageWindow, Numbered("CHAPTER_{}_DISCOVERED", c).c_str()), found, true);
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pPageWindow, Numbered("CHAPTER_{}_UNDISCOVERED", c).c_str()), !found, true);
        // Only undiscovered chapters have their name touched here; the others keep the visibility
        // they already have.
        if (!found)
            qTkMenuUi::Show(qTkMenus::FindNamed(m_pPageWindow, Numbered("CHAPTER_{}_NAME", c).c_str()), false, true);
    }
}

void qCTkMapMenu::FillSidePanel(u32 level)
{
    // Build passes 22 when there is no scene; the panel then shows level 0 rather than indexing
    // past the settings.
    if (level >= kLevelCount)
        level = 0;
    const u32 chapter = qCTkPauseMenu::GetChapterOfLevel(level);
    for (u32 c = 0; c < kChapterCount; ++c)
    {
        qTkMenuUi::Show(qTkMenus::FindNamed(m_pPageWindow, Numbered("CHAPTER_{}_SELECTED", c).c_str()), c == chapter, true);
        Tint(qTkMenuUi::FindOf<qCUILabel>(qTkMenus::FindNamed(m_pPageWindow, Numbered("CHAPTER_{}_NAME", c).c_str()), "NAME"),
             c == chapter ? kChapterName : kOtherChapterName);
    }
    const qCTkRootSettingsGo* settings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    // Without settings the title and pictures keep what the layout holds, and the maximum below
    // falls to 0.
    const qCTkLevelSettingsItemDesc* item = settings ? &settings->GetLevel(level) : nullptr;
    if (auto* title = qTkMenuUi::FindOf<qCUILabel>(m_pChapterZone, "SUB_CHAPTER_TITLE"); title && item)
        title->SetText(ShownSentenceText(item->m_lsZoneName));
    if (auto* picture = qTkMenuUi::FindOf<qCUIPicture>(m_pChapterZone, "CHAPTER_PICTURE"); picture && item)
        picture->SetTexture(item->m_pPicture);
    const qCTkCollectibleSceneContext* collectibles = m_pScene ? m_pScene->GetCollectibleSceneContext() : nullptr;
    // The pieces of the level's chapter picked up in the level itself.
    const u32 found = collectibles ? collectibles->CountHardCurrency(chapter, level) : 0;
    const i32 maximum = item ? item->m_iCurrencyMax : 0;
    qCUIWindow* hard = qTkMenus::FindNamed(m_pChapterZone, "HARD_CURRENCY");
    // Written as found over maximum: 3 pieces out of 12 read "3/12".
    if (auto* count = qTkMenuUi::FindOf<qCUILabel>(hard, "NUM_CURRENCY"))
        count->SetText(qCTString<>((std::to_string(found) + "/" + std::to_string(maximum)).c_str()));
    if (auto* picture = qTkMenuUi::FindOf<qCUIPicture>(hard, "PICTURE"); picture && item)
        picture->SetTexture(item->m_pHardCurrencyPicture);
    // Forest care is kept for levels below kCareLevels; a level beyond that, or a missing
    // progression context, is shown with a ratio of 1.0.
    const f32 ratio = m_pProgression && level < qCTkProgressionSceneContext::kCareLevels
                          ? m_pProgression->GetLevelForestCare(level)
                          : 1.0f;
    qCUIWindow* care = qTkMenus::FindNamed(m_pChapterZone, "FOREST_CARE");
    ShowForestCare(qTkMenuUi::FindOf<qCUILabel>(care, "LABEL"), qTkMenuUi::FindOf<qCUIGauge>(care, "FOREST_GAUGE"),
                   qTkMenuUi::FindOf<qCUIPicture>(care, "FX_GAUGE"), ratio);
}

void qCTkMapMenu::FocusLevel(u32 level)
{
    if (level >= kLevelCount)
        return;
    m_uTravelTarget = level;
    // After Build the focused level equals the current one, so the first move away also takes the
    // focused look off the level that Build had styled.
    if (m_uFocusedLevel < kLevelCount && m_uFocusedLevel != level)
    {
        SLevel& a = m_aLevels[m_uFocusedLevel];
        Tint(a.m_pBack, kUnfocusedBack);
        qTkMenuUi::Show(a.m_pShadow, false, false);
        Tint(a.m_pTitle, kWhite);
        qTkMenuUi::Show(a.m_apIcons[0], true, true);
        qTkMenuUi::Show(a.m_apIcons[1], false, true);
        // The level being left keeps its marker if it is the current one, so the player's place
        // stays visible while browsing.
        qTkMenuUi::Show(a.m_apIcons[2], m_uFocusedLevel == m_uCurrentLevel, true);
    }
    SLevel& b = m_aLevels[level];
    Tint(b.m_pBack, kWhite);
    qTkMenuUi::Show(b.m_pShadow, true, false);
    Tint(b.m_pTitle, kBlack);
    qTkMenuUi::Show(b.m_apIcons[0], false, true);
    qTkMenuUi::Show(b.m_apIcons[1], true, true);
    if (qCUIWindow* arrow = qTkMenus::FindNamed(b.m_apIcons[1], "ARROW"))
        arrow->PlayAnimByName("SelectedMap"_qs, true);
    qTkMenuUi::Show(qTkMenus::FindNamed(b.m_apIcons[1], "BG"), level != m_uCurrentLevel, true);
    qTkMenuUi::Show(b.m_apIcons[2], level == m_uCurrentLevel, true);
    for (qCUIWindow* frame : {b.m_pIconFrame, b.m_pTitleFrame})
        if (frame)
            frame->PlayAnimByName("Bouncy"_qs, false);
    FillSidePanel(level);
    // Stored only now, because the block above needs the old value to know which button to
    // restore.
    m_uFocusedLevel = level;
    // Gives the pause's select hint the button that it has to press for this level.
    if (m_pOwner)
        m_pOwner->SetSelectTarget(b.m_pButton);
    qTkMenus::PlayUiEffect(0);
}

bool qCTkMapMenu::CanTravelTo(u32 level) const
{
    const qCTkRootSettingsGo* settings = m_pScene ? m_pScene->GetRootSettings() : nullptr;
    // The range check comes first, so an index of 22 or more never reaches GetLevel.
    const bool loadable = level < kLevelCount && (!settings || settings->GetLevel(level).m_bCanBeLoaded);
    const bool locked = m_pProgression && m_pProgression->IsFastTravelBlocked();
    // The highest level is the value read by Build, while the travel lock is asked anew on each
    // call.
    return loadable && i64(level) <= i64(m_iHighestLevel) && !locked;
}

void qCTkMapMenu::PressLevel(u32 level)
{
    // Pressing the current level does nothing, not even a message.
    if (!MayAct() || level >= kLevelCount || level == m_uCurrentLevel)
        return;
    // The answer delegate brings back just the yes or no, so the chosen level has to be remembered
    // here.
    m_uTravelTarget = level;
    auto* message = new qCTkModalSystemMessageGs();
    qIGame* game = m_pOwner->GetGame();
    if (CanTravelTo(level))
    {
        message->SetTexts(qTkMenuUi::UiText(game, 14, "Name_Travel"), qTkMenuUi::UiText(game, 15, "PopUp_Travel"),
                          qCModalSystemMessageGs::Kind_Navigable);
        // Bound for the travel question only; dismissing the travel-impossible message therefore
        // never reaches OnTravelAnswer.
        message->m_dResult = qCModalSystemMessageGs::ResultDelegate::FromMember<&qCTkMapMenu::OnTravelAnswer>(this);
    }
    else
        message->SetTexts(qTkMenuUi::UiText(game, 16, "PopUp_TravelImpossible"),
                          qTkMenuUi::UiText(game, 17, "PopUp_TravelImpossibleDesc"), qCModalSystemMessageGs::Kind_OkOnly);
    message->m_bMainBackground = false;
    qLogInfo("Map: level %u pressed (%s)", level, CanTravelTo(level) ? "travel asked" : "travel impossible");
    m_pOwner->PushChild(message);
}

void qCTkMapMenu::OnTravelAnswer(qCModalSystemMessageGs*, bool yes)
{
    // A no leaves the pause open on the map.
    if (!yes || !m_pOwner)
        return;
    qLogInfo("Map: travel to level %u", m_uTravelTarget);
    if (m_pScene)
        m_pScene->RequestLevel(m_uTravelTarget);
    m_pOwner->RequestClose();
}

void qCTkMapMenu::OnLevelPressed(const qCUIGameButton::SEvent& event)
{
    if (event.m_pButton)
        PressLevel(u32(event.m_pButton->GetUserValue()));
}

void qCTkMapMenu::OnLevelHovered(const qCUIGameButton::SEvent& event)
{
    // PressLevel checks MayAct itself, but FocusLevel does not, so the check has to be made here.
    if (MayAct() && event.m_pButton)
        FocusLevel(u32(event.m_pButton->GetUserValue()));
}

void qCTkMapMenu::Disconnect()
{
    UnhookButtons<&qCTkMapMenu::OnLevelPressed, &qCTkMapMenu::OnLevelHovered>(m_apButtons, m_apContainers, this);
}

void qCTkMapMenu::Close(const qSTime&)
{
    // The hooks are released while the page is still bound; after that the null navigation zone
    // makes Update return early.
    Disconnect();
    for (SLevel& l : m_aLevels)
        l = SLevel();
    m_pPageWindow = nullptr;
    m_pNavigation = m_pChapterZone = nullptr;
}

void qCTkMapMenu::Update(const qSTime&)
{
    if (!MayAct() || !m_pNavigation)
        return;
    // Navigation runs before the focus is read, so a move made in this frame is applied at once,
    // and a validation in the same frame presses the newly focused level.
    const bool validated = NavigateZone(m_pNavigation);
    qCUINavigable* focus = m_pNavigation->GetFocus();
    // The zone knows containers, not level numbers, so the focus is matched by pointer. A level
    // that already has the focus is skipped, otherwise its animation and sound would restart on
    // each update.
    for (u32 i = 0; i < kLevelCount; ++i)
        if (focus && m_aLevels[i].m_pContainer == focus && i != m_uFocusedLevel)
            FocusLevel(i);
    if (validated && m_uFocusedLevel < kLevelCount)
    {
        qTkMenus::PlayUiEffect(2);
        PressLevel(m_uFocusedLevel);
    }
}

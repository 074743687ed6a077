/*
 * Holds the game while the pause is open and shares its screen among the pages behind the tabs.
 * Enter stops the scene, blocks the gameplay actions, wires the tabs and opens all the pages, of
 * which the current one is left showing. Update then handles closing and the tab keys before it
 * passes the frame to that page. Leave takes back what Enter changed in the scene, the world state
 * and the input. When the world's play state is 0 on entry, a cinematic layout with its own page
 * takes the place of the tabs.
 */
#include "game/menus/pause/TkGamePauseGs.h"

#include "game/menus/TkRootGs.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkUiResources.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkLoadingScreen.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UILabel.h"

// The pause menu's UI level, named here as in each pause module.
namespace
{
qCTGlobalResourceRef<qCGameStream> g_oTkPauseStateMenuLevel("Ui"_qs, "Menus\\PauseMenu.level.ot"_qs);
} // namespace

Q_META_CLASS_REGISTER(qCTkGamePauseGs, qCTkStateMenu, MetaClassOption_NoCopy, nullptr)

namespace
{
// The position in these three tables is the page index. The loops run up to
// qSTkGamePauseSubMenus::Count, so each table needs an entry for every page.
const char* const kSelectedTabs[] = {"CATEG_0_BUTTON", "CATEG_1_BUTTON", "CATEG_2_BUTTON", "CATEG_3_BUTTON"};
const char* const kUnselectedTabs[] = {"CATEG_0_UNSELECT", "CATEG_1_UNSELECT", "CATEG_2_UNSELECT", "CATEG_3_UNSELECT"};
const char* const kBackgrounds[] = {"CATEG_0_BG", "CATEG_1_BG", "CATEG_2_BG", "CATEG_3_BG"};

bool JustPressed(const qCInputKeyAction* action)
{
    return action && action->IsFreshStroke();
}
} // namespace

qCTkGamePauseGs::qCTkGamePauseGs()
{
    // Read by Enter to decide whether to show the level's background behind the menus; set before
    // entering, it can still be turned off.
    m_bShowMainBackground = true;
}

qCTkGamePauseGs::~qCTkGamePauseGs()
{
    Disconnect();
}

// Only stores the request: WireTabs turns it into the current page during Enter, so it has to be
// called before then. An index that doesn't exist becomes page 0.
void qCTkGamePauseGs::SetPauseMenuToOpen(u32 page)
{
    if (page >= qSTkGamePauseSubMenus::Count)
    {
        qLogWarn("qCTkGamePauseGs: page %u does not exist; the pause opens on \"%s\"", page,
                 qSTkGamePauseSubMenus::GetLabel(0));
        page = 0;
    }
    m_uPageToOpen = page;
}

// The order matters: the screen is loaded before windows are looked up, the layout is chosen
// before the tabs are wired, and the pages are bound before they are opened. Leave reverses the
// changes made to the game.
void qCTkGamePauseGs::Enter(const qSTime& time)
{
    m_pRoot = qCTkRootGs::GetInstance();
    if (!m_pScene && m_pRoot)
        m_pScene = &m_pRoot->GetScene();
    // The root's scene is the one that carries the screen and is paused; m_pScene may have been
    // set to another beforehand and is used here only when there is no root.
    qCTkGameScene* rootScene = m_pRoot ? &m_pRoot->GetScene() : m_pScene;
    if (rootScene)
        m_oHolder.Load(rootScene, qTkUiResources::GetGamePauseLevel(), qCTkRootGs::FindLayer(qTkUiResources::kMenuLayer),
                       qCTkRootGs::GetLayerRect());
    qCUIWindow* root = m_oHolder.GetWindow();
    if (!root)
        qLogError("%s\\%s: the pause has no screen; its keys still answer", qTkUiResources::GetGamePauseLevel().GetFolder().CStr(),
                  qTkUiResources::GetGamePauseLevel().GetName().CStr());
    m_pWorldState = m_pScene ? m_pScene->GetWorldStateSceneContext() : nullptr;
    if (m_pWorldState)
    {
        // Flag 1 stays raised for as long as the pause is open and is lowered in Leave.
        m_pWorldState->SetFlag(1, true);
        m_bCinematic = m_pWorldState->GetPlayState() == 0;
    }
    qIGameState::Enter(time);
    m_bResult = false;
    if (rootScene && !rootScene->IsPaused())
        rootScene->SetPaused(true);
    // The gameplay actions are blocked while the pause is open.
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, false);

    m_pClassic = qTkMenus::FindNamed(root, "MENU_CLASSIC");
    m_pCinematic = qTkMenus::FindNamed(root, "MENU_CINEMATIC");
    m_pNavigationZone = qTkMenuUi::FindOf<qCUINavigableZone>(root, "TOP_NAVIGATION_FRAME");
    m_pUnselectedFrame = qTkMenuUi::FindOf<qCUIWindow>(m_pNavigationZone, "CATEGORIES_FRAME_UNSELECT");
    m_pTabsFrame = qTkMenuUi::FindOf<qCUIWindow>(m_pNavigationZone, "CATEGORIES_FRAME");
    qCUIWindow* backgrounds = qTkMenuUi::FindOf<qCUIWindow>(m_pNavigationZone, "BACKGROUNDS");
    for (u32 i = 0; i < qSTkGamePauseSubMenus::Count; ++i)
    {
        m_apSelectedTabs[i] = qTkMenuUi::FindOf<qCUINavigable>(m_pTabsFrame, kSelectedTabs[i]);
        m_apUnselectedTabs[i] = qTkMenuUi::FindOf<qCUINavigable>(m_pUnselectedFrame, kUnselectedTabs[i]);
        m_apBackgrounds[i] = qTkMenuUi::FindOf<qCUIPicture>(backgrounds, kBackgrounds[i]);
    }

    qCUIWindow* bottom = qTkMenus::FindNamed(root, "BOTTOM_FRAME");
    m_pBackButton = qTkMenuUi::FindOf<qCUIGameButton>(qTkMenus::FindNamed(bottom, "BACK_INPUT"), "BUTTON");
    if (m_pBackButton)
        m_pBackButton->m_dActivated.ConnectMember<&qCTkGamePauseGs::OnBackPressed>(this);
    m_pSelectButton = qTkMenuUi::FindOf<qCUIGameButton>(qTkMenus::FindNamed(bottom, "SELECT_INPUT"), "BUTTON");
    if (m_pSelectButton)
        m_pSelectButton->m_dActivated.ConnectMember<&qCTkGamePauseGs::OnSelectPressed>(this);
    ShowSelectHint(false);

    if (!m_bCinematic)
        WireTabs();

    m_apPages[qSTkGamePauseSubMenus::MenuPause] = &m_oPausePage;
    m_apPages[qSTkGamePauseSubMenus::MenuFastTravel] = &m_oMapPage;
    m_apPages[qSTkGamePauseSubMenus::MenuCollection] = &m_oCollectionPage;
    m_apPages[qSTkGamePauseSubMenus::MenuVillage] = &m_oVillagePage;
    // Bind gives each page its owner and scene, which a page such as the collection reads as soon
    // as it is opened.
    for (qITkGamePauseMenu* page : m_apPages)
        if (page)
            page->Bind(this, m_pScene);

    qTkMenuUi::Show(m_bCinematic ? m_pCinematic : m_pClassic, true, false);
    qTkMenuUi::Show(m_bCinematic ? m_pClassic : m_pCinematic, false, true);
    if (m_bShowMainBackground)
        qTkMenus::ShowLevelBackgroundByName(GetGame(), root, "MAIN_BG");

    // All pages are opened up front, so changing tabs is only a Hide and a Show. The hiding comes
    // after Open because a page may show itself while opening, as the collection page does at the
    // end of its build.
    for (qITkGamePauseMenu* page : m_apPages)
        if (page)
        {
            page->Open(time);
            page->Hide(true);
        }
    // Opened in both layouts, which lets Leave close it without asking which one was used.
    m_oCinematicPage.Bind(this, m_pScene);
    m_oCinematicPage.Open(time);
    // The classic layout keeps the cinematic one hidden.
    if (!m_bCinematic)
        m_oCinematicPage.Hide(true);
    // Picked only now, since WireTabs may have changed the index to the requested page.
    m_pCurrentPage = m_apPages[m_uCurrentIndex];
    if (m_pCurrentPage)
        m_pCurrentPage->Show(false);
    else
        qLogInfo("qCTkGamePauseGs: the page \"%s\" is not built yet", qSTkGamePauseSubMenus::GetLabel(m_uCurrentIndex));
    qTkMenuMusic::StartPauseMusic(rootScene);
    qLogInfo("qCTkGamePauseGs: the game is paused on \"%s\"%s at scene time %.3f s",
             qSTkGamePauseSubMenus::GetLabel(m_uCurrentIndex), m_bCinematic ? " (cinematic layout)" : "",
             rootScene ? f64(rootScene->GetSceneTime().m_fTotal) : 0.0);
}

// Hooks both looks of each tab, makes the requested page current and builds the row that the
// category keys walk along. It is run for the classic layout only.
void qCTkGamePauseGs::WireTabs()
{
    qCUINavigable* initial = nullptr;
    for (u32 i = 0; i < qSTkGamePauseSubMenus::Count; ++i)
    {
        for (u32 kind = 0; kind < 2; ++kind)
        {
            qCUINavigable* tab = qTkMenuUi::FindOf<qCUINavigable>(m_pNavigationZone, kind == 0 ? kSelectedTabs[i] : kUnselectedTabs[i]);
            qCUIGameButton* button = qTkMenuUi::FindOf<qCUIGameButton>(tab, "BUTTON");
            if (tab)
                tab->SetEnabled(true);
            if (button)
            {
                button->SetEnabled(true);
                // Both looks of a tab carry the same page index: the buttons in CATEG_2_BUTTON and
                // CATEG_2_UNSELECT each report 2, so OnTabPressed needn't know which was pressed.
                button->SetUserValue(i);
                button->m_dActivated.ConnectMember<&qCTkGamePauseGs::OnTabPressed>(this);
                // The category keys validate the tab they reach, which presses its button.
                button->SetListenToNavigable(true);
            }
            m_apTabButtons[kind][i] = button;
        }
        if (i == m_uPageToOpen)
        {
            m_uCurrentIndex = i;
            initial = m_apSelectedTabs[i];
        }
        DrawTab(i, false);
    }
    // One row of tabs: each tab's selected look, then its unselected one in the same place; a move
    // passes over the hidden one.
    if (m_pNavigationZone)
    {
        m_pNavigationZone->ClearNavigables();
        for (u32 i = 0; i < qSTkGamePauseSubMenus::Count; ++i)
            for (qCUINavigable* look : {m_apSelectedTabs[i], m_apUnselectedTabs[i]})
                if (look)
                    m_pNavigationZone->AddNavigable(look);
        m_pNavigationZone->BuildRow();
    }
    if (m_pNavigationZone && !m_pNavigationZone->GetNavigables().IsEmpty())
        m_pNavigationZone->FocusFirst(initial);
    // Must follow the loop: every DrawTab call, even an unselected one, brings up its own tab's
    // background, so the loop ends on that of the last tab. This call puts the requested one back.
    DrawTab(m_uPageToOpen, true);
    m_pFocusedTab = initial;
}

void qCTkGamePauseGs::DrawTab(u32 index, bool selected)
{
    if (index >= qSTkGamePauseSubMenus::Count)
        return;
    qTkMenuUi::Show(m_apSelectedTabs[index], selected, true);
    qTkMenuUi::Show(m_apUnselectedTabs[index], !selected, true);
    // The background follows the index whether or not the tab is selected, so when two tabs are
    // redrawn the selected one has to be drawn last.
    for (u32 i = 0; i < qSTkGamePauseSubMenus::Count; ++i)
        qTkMenuUi::Show(m_apBackgrounds[i], i == index, true);
}

void qCTkGamePauseGs::ShowSelectHint(bool fade)
{
    qCUIWindow* select = qTkMenus::FindNamed(qTkMenus::FindNamed(m_oHolder.GetWindow(), "BOTTOM_FRAME"), "SELECT_INPUT");
    // The hint belongs to pages 0 and 1 only. The last argument is true just when a page above 1
    // hides it on a call without fade.
    qTkMenuUi::Show(select, m_uCurrentIndex <= 1, !fade && m_uCurrentIndex > 1);
}

void qCTkGamePauseGs::OnTabPressed(const qCUIGameButton::SEvent& event)
{
    if (!event.m_pButton)
        return;
    const u32 index = u32(event.m_pButton->GetUserValue());
    // The selected look stands for the tab whichever look was pressed, so the comparison with
    // m_pFocusedTab works for both. A press on CATEG_2_UNSELECT is passed on as CATEG_2_BUTTON.
    TabPressed(index, index < qSTkGamePauseSubMenus::Count ? m_apSelectedTabs[index] : nullptr);
}

// Switches to another page. Pressing the tab that is already focused only refreshes the select
// hint, without hiding or showing the page again.
void qCTkGamePauseGs::TabPressed(u32 index, qCUINavigable* tab)
{
    if (!MayAct() || index >= qSTkGamePauseSubMenus::Count)
        return;
    if (tab != m_pFocusedTab || !tab)
    {
        if (m_pFocusedTab)
        {
            // The old tab and page are put away while m_uCurrentIndex and m_pCurrentPage still
            // name them; both are overwritten below.
            DrawTab(m_uCurrentIndex, false);
            if (m_pCurrentPage)
                m_pCurrentPage->Hide(true);
        }
        DrawTab(index, true);
        if (index != m_uCurrentIndex)
        {
            m_uCurrentIndex = index;
            qTkMenus::PlayUiEffect(23);
            qLogInfo("qCTkGamePauseGs: page \"%s\" shown", qSTkGamePauseSubMenus::GetLabel(index));
        }
        // Recorded before the zone's focus is moved, so if that move presses the same tab again,
        // the comparison above finds nothing to change.
        m_pFocusedTab = tab;
        // The tab focus stays on the shown look of the current tab.
        if (tab && m_pNavigationZone && m_pNavigationZone->Contains(tab) && m_pNavigationZone->GetFocus() != tab)
            m_pNavigationZone->SetFocus(tab, true);
        m_pCurrentPage = m_apPages[m_uCurrentIndex];
        if (m_pCurrentPage)
            m_pCurrentPage->Show(false);
    }
    ShowSelectHint(true);
}

// Doesn't close at once: the page is hidden and Update counts kCloseTime down before it asks for
// the close. Another press in that time starts the count again.
void qCTkGamePauseGs::BackPressed()
{
    if (m_pCurrentPage)
        m_pCurrentPage->Hide(false);
    m_bClosing = true;
    m_fCloseTimer = kCloseTime;
    qTkMenus::PlayUiEffect(2);
}

void qCTkGamePauseGs::SelectPressed()
{
    if (m_pSelectTarget)
        m_pSelectTarget->Press();
}

void qCTkGamePauseGs::RequestClose()
{
    m_bResult = false;
    MarkClosing();
}

void qCTkGamePauseGs::Update(const qSTime& time)
{
    if (!MayAct())
        return;
    if (m_bClosing)
    {
        // Clamping makes the timer end on exactly zero, which the test below relies on: with 0.02
        // s left and a frame of 0.03 s it becomes 0, not -0.01.
        m_fCloseTimer = std::max(0.0f, m_fCloseTimer - time.m_fElapsed);
        if (m_fCloseTimer == 0.0f)
        {
            m_bClosing = false;
            RequestClose();
        }
        // While the timer runs, neither the keys nor the page are looked at.
        return;
    }
    // The category keys move the tab focus, when the row goes on that way, and press the tab reached.
    if (auto* game = dynamic_cast<qCTkGame*>(GetGame()); game && !m_bCinematic)
        game->NavigateCategoryZone(m_pNavigationZone);
    qCInputKeyAction* start = qTkMenuUi::Action(m_pScene, qTkMenuUi::kStart);
    qCInputKeyAction* cancel = qTkMenuUi::Action(m_pScene, qTkMenuUi::kCancel);
    // Start is preferred when both keys are fresh in the same frame; only the chosen one is
    // consumed below.
    qCInputKeyAction* pressed = JustPressed(start) ? start : JustPressed(cancel) ? cancel : nullptr;
    if (pressed)
    {
        // The same press must not reach the play state's interaction either.
        pressed->ConsumeKeys();
        if (qCInputKeyAction* interact = qTkMenuUi::Action(m_pScene, qTkMenuUi::kInteract))
            interact->ConsumeKeys();
        // A state lying on top of the pause, such as a message pushed by a page, is closed along
        // with it. This way out skips the timer that the back button uses.
        if (qIGameState* above = GetChild())
            above->Close();
        qLogInfo("qCTkGamePauseGs: closed by the %s key", pressed == start ? "start" : "cancel");
        RequestClose();
        return;
    }
    // In the cinematic layout the cinematic page gets the frame instead of the current tab's page;
    // the hidden pages are not updated.
    if (qITkGamePauseMenu* page = m_bCinematic ? &m_oCinematicPage : m_pCurrentPage)
        page->Update(time);
}

// Used by both Leave and the destructor. Each pointer is cleared once its handler is removed, so
// the second call finds nothing left to do.
void qCTkGamePauseGs::Disconnect()
{
    if (m_pBackButton)
        m_pBackButton->m_dActivated.RemoveMember<&qCTkGamePauseGs::OnBackPressed>(this);
    if (m_pSelectButton)
        m_pSelectButton->m_dActivated.RemoveMember<&qCTkGamePauseGs::OnSelectPressed>(this);
    for (auto& kind : m_apTabButtons)
        for (qCUIGameButton*& button : kind)
        {
            if (button)
                button->m_dActivated.RemoveMember<&qCTkGamePauseGs::OnTabPressed>(this);
            button = nullptr;
        }
    m_pBackButton = m_pSelectButton = m_pSelectTarget = nullptr;
}

void qCTkGamePauseGs::Leave(const qSTime& time)
{
    // The input context, if there is one, works out which gameplay inputs return; without it the
    // play group blocked by Enter is simply switched on again.
    if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
        input->RefreshGameplayInputs();
    else
        qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
    if (m_pWorldState)
        m_pWorldState->SetFlag(1, false);
    qCTkGameScene* rootScene = m_pRoot ? &m_pRoot->GetScene() : m_pScene;
    if (rootScene)
    {
        qLogInfo("qCTkGamePauseGs: the game goes on from scene time %.3f s", f64(rootScene->GetSceneTime().m_fTotal));
        rootScene->SetPaused(false);
    }
    // The pages are closed before the pause drops its own buttons and before the base class
    // leaves, so they can still unhook themselves from their windows.
    for (qITkGamePauseMenu* page : m_apPages)
        if (page)
            page->Close(time);
    m_oCinematicPage.Close(time);
    StopPauseMusic(rootScene);
    Disconnect();
    m_pCurrentPage = nullptr;
    m_pFocusedTab = nullptr;
    qCTkStateMenu::Leave(time);
}

// The in-game pause: pushed above the play state by the start action or by a level's
// open-pause-menu game call. While it is on the stack the game scene is paused, the gameplay
// actions are blocked and the pause music plays; its screen shows either the classic layout (four
// pages behind four category tabs, a back and a select hint) or, during a cutscene, the cinematic
// layout. Leaving always unpauses the scene and gives the gameplay actions back, also when a state
// below closes it.
#pragma once

#include "game/core/TkEnums.h"
#include "game/menus/TkStateMenu.h"
#include "game/menus/pause/TkCollectionMenu.h"
#include "game/menus/pause/TkMapMenu.h"
#include "game/menus/pause/TkPauseMenu.h"
#include "game/menus/pause/TkPauseMenuCinematique.h"
#include "game/menus/pause/TkVillageMenu.h"
#include "ui/elements/GameButton.h"

class qCTkGameScene;
class qCTkRootGs;
class qCTkWorldStateSceneContext;
class qCUINavigable;
class qCUINavigableZone;
class qCUIPicture;

class qCTkGamePauseGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkGamePauseGs, 0x140E7E9Fu)

public:
    static constexpr f32 kCloseTime = 0.4f;

    qCTkGamePauseGs();
    ~qCTkGamePauseGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    void OnUncovering(const qSTime&) override {}
    void OnUncovered(const qSTime&) override {}
    void Update(const qSTime& time) override;

    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    qCTkGameScene* GetScene() const { return m_pScene; }
    // A page past the last opens the first one (logged).
    void SetPauseMenuToOpen(u32 page);
    u32 GetPauseMenuToOpen() const { return m_uPageToOpen; }
    u32 GetCurrentIndex() const { return m_uCurrentIndex; }
    bool IsCinematic() const { return m_bCinematic; }
    bool IsClosingAnimated() const { return m_bClosing; }
    // The page of that index; null past the last or where no page is built.
    qITkGamePauseMenu* GetPage(u32 index) const { return index < qSTkGamePauseSubMenus::Count ? m_apPages[index] : nullptr; }
    qITkGamePauseMenu* GetCurrentPage() const { return m_pCurrentPage; }
    qCTkPauseMenu& GetPausePage() { return m_oPausePage; }
    qCTkMapMenu& GetMapPage() { return m_oMapPage; }
    qCTkVillageMenu& GetVillagePage() { return m_oVillagePage; }
    qCTkCollectionMenu& GetCollectionPage() { return m_oCollectionPage; }
    // Opened on every enter, shown and updated only in the cinematic layout.
    qCTkPauseMenuCinematique& GetCinematicPage() { return m_oCinematicPage; }

    // For the pages.
    qCUIWindow* GetRootWindow() const { return m_oHolder.GetWindow(); }
    qCUIGameButton* GetBackButton() const { return m_pBackButton; }
    qCUIGameButton* GetSelectButton() const { return m_pSelectButton; }
    void SetSelectTarget(qCUIGameButton* button) { m_pSelectTarget = button; }
    qCUIGameButton* GetSelectTarget() const { return m_pSelectTarget; }
    // The pages close the pause with a false result.
    void RequestClose();
    // Whether keys and buttons may act: the state is active (or a modal window is open).
    bool MayAct() const { return IsActive(); }

    // The bottom bar's back button: the current page fades out and the state closes 0.4 s later.
    void BackPressed();
    // The select hint presses the page's focused button.
    void SelectPressed();
    // A category tab (by its index) was pressed.
    void TabPressed(u32 index, qCUINavigable* tab);

private:
    void OnBackPressed(const qCUIGameButton::SEvent&) { BackPressed(); }
    void OnSelectPressed(const qCUIGameButton::SEvent&) { SelectPressed(); }
    void OnTabPressed(const qCUIGameButton::SEvent& event);
    void DrawTab(u32 index, bool selected);
    void ShowSelectHint(bool atOnce);
    void WireTabs();
    void Disconnect();

    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    qCTkPauseMenu m_oPausePage;
    qCTkMapMenu m_oMapPage;
    qCTkVillageMenu m_oVillagePage;
    qCTkCollectionMenu m_oCollectionPage;
    qCTkPauseMenuCinematique m_oCinematicPage;
    qITkGamePauseMenu* m_apPages[qSTkGamePauseSubMenus::Count] = {};
    qITkGamePauseMenu* m_pCurrentPage = nullptr;
    qCUINavigable* m_pFocusedTab = nullptr;
    qCUINavigableZone* m_pNavigationZone = nullptr;
    qCUIWindow* m_pUnselectedFrame = nullptr;
    qCUIWindow* m_pTabsFrame = nullptr;
    qCUIWindow* m_pClassic = nullptr;
    qCUIWindow* m_pCinematic = nullptr;
    qCUINavigable* m_apSelectedTabs[qSTkGamePauseSubMenus::Count] = {};
    qCUINavigable* m_apUnselectedTabs[qSTkGamePauseSubMenus::Count] = {};
    qCUIPicture* m_apBackgrounds[qSTkGamePauseSubMenus::Count] = {};
    qCUIGameButton* m_apTabButtons[2][qSTkGamePauseSubMenus::Count] = {};
    u32 m_uCurrentIndex = 0;
    qCUIGameButton* m_pBackButton = nullptr;
    qCUIGameButton* m_pSelectButton = nullptr;
    bool m_bCinematic = false;
    qCTkGameScene* m_pScene = nullptr;
    qCUIGameButton* m_pSelectTarget = nullptr;
    qCTkRootGs* m_pRoot = nullptr;
    bool m_bClosing = false;
    f32 m_fCloseTimer = 0.0f;
    u32 m_uPageToOpen = 0;
};

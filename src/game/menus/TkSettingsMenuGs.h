// The game's settings screen, opened from the title menu (every option) or the pause page (in
// game): three tabs of option rows that edit the player's settings profile in place. Page 0 holds
// the languages and the gameplay and camera options, page 1 sound and display, page 2 the keyboard
// keys of both players (a key-capture state rebinds the focused action; the input context takes
// the new key at once). Volumes and the audio driver apply while they change, the game and display
// options when the screen closes, languages and display modes at the next start: leaving with one
// of those changed shows a restart notice first. Back saves the profile; the reset input restores
// the current page's defaults after a confirmation.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "ui/game_states/OptionsMenuGs.h"

class qCModalSystemMessageGs;
class qFModOptionsMenuAudioDriverElementGameUi;
class qCTkGameScene;
class qCTkSettingsProfile;
class qCOptionsMenuMultiChoiceElementGameUi;
class qCUILabel;
class qCUINavigable;
class qCUINavigableZone;

class qCTkSettingsMenuGs : public qCGameOptionsMenuGs
{
    Q_META_CLASS(qCTkSettingsMenuGs, 0x1428C258u)

public:
    static constexpr u32 kPageCount = 3;
    static constexpr u32 kControlsPage = 2;
    // The change effects by row kind.
    static constexpr u32 kStringEffect = 3;
    static constexpr u32 kToggleEffect = 4;
    static constexpr u32 kGaugeEffect = 5;
    static constexpr u32 kKeyEffect = 6;

    // One page's rows (the fourth list is player 2's controls).
    struct SList
    {
        qCUIWindow* m_pFrame = nullptr;
        qCUINavigableZone* m_pZone = nullptr;
        qCTVector<qCOptionsMenuElementGameUi*> m_vRows;
        i32 m_iFocused = -1;
    };
    // The values that only take effect at the next start.
    struct SRestartValues
    {
        u32 m_uTextLanguage = 0;
        bool m_bWindowed = false;
        qCTString<> m_sDisplayName;
        u32 m_uResolutionWidth = 0;
        u32 m_uResolutionHeight = 0;
        u32 m_uGraphicQuality = 0;

        bool operator==(const SRestartValues& o) const;
    };

    qCTkSettingsMenuGs();
    ~qCTkSettingsMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // Creation parameters.
    void SetScene(qCTkGameScene* scene) { m_pTkScene = scene; }
    bool m_bInGame = false;
    bool m_bFullOptions = false;

    u32 GetCurrentPage() const { return m_uPage; }
    qCUIWindow* GetWindow() const { return m_oHolder.GetWindow(); }
    // The list on screen: the current page's, player 2's on the controls page in player 2's view.
    SList& GetShownList();
    const SList& GetList(u32 index) const { return m_aLists[index < 4 ? index : 0]; }
    bool IsPlayer2View() const { return m_bPlayer2View; }
    qFModOptionsMenuAudioDriverElementGameUi* GetAudioRow() const { return m_pAudioRow; }
    bool IsVoiceLanguageChanged() const { return m_bVoiceLanguageChanged; }
    bool IsClosingRequested() const { return m_bClosingRequested; }
    bool PageHasRestartOptions(u32 page) const { return page < kPageCount && m_abStarred[page]; }
    // Any restart value differs from the one read at Enter.
    bool NeedsRestart() const;
    static SRestartValues ReadRestartValues(const qCTkSettingsProfile& profile);

    // Shows the page (its tab pressed): effect 23 when it changes.
    void SelectPage(u32 page);
    void SwitchPlayer();
    // Validate on the focused row of the list on screen.
    void ActivateFocusedRow();
    // Back: closing requested, the profile's save queued, effect 2.
    void Back();
    // The current page's defaults (the controls page: the keys of the player in view), then every
    // row refreshes; effect 1.
    void ResetCurrentPage();
    void AskReset();
    // One step of the held-value repeat for the focused gauge row; time is the game time.
    void UpdateHeldValues(f32 now, bool left, bool right);

    // The rows' labels by UI text key: the game's text, else the menus' sentence of that name,
    // else the name itself.
    qCTString<> GetLabel(u32 key, const char* name, bool starred = false) const;

private:
    void BuildPages();
    void BuildPage0();
    void BuildPage1();
    void BuildControls();
    void FinishList(SList& list);
    void AddRow(SList& list, qCOptionsMenuElementGameUi* row, u32 effect);
    void ShowPages();
    void LogShownKeys() const;
    void UpdateDevices();
    void ApplyBindings();
    bool IsPadPictureShown() const;
    void OnRowFocused(qCUINavigable* navigable);
    // A click on a tab's button shows its page (the button reports its page).
    void OnTabPressed(const qCUIGameButton::SEvent& event);
    // The prompt bar's back and select buttons and the reset button "OTHER_INPUT".
    void OnBackPressed(const qCUIGameButton::SEvent&);
    void OnSelectPressed();
    void OnResetPressed(const qCUIGameButton::SEvent&);
    // The select prompt and the reset group show except over a pad picture of the controls page.
    void ShowPrompts();
    void FindCategories(qCUIWindow* window);
    // The arrows switch the controls page's player: right to player 2, left back to player 1.
    void OnArrowLeft(const qCUIGameButton::SEvent&);
    void OnArrowRight(const qCUIGameButton::SEvent&);
    void OnEffect3(qCOptionsMenuElementGameUi*) { qTkMenus::PlayUiEffect(kStringEffect); }
    void OnEffect4(qCOptionsMenuElementGameUi*) { qTkMenus::PlayUiEffect(kToggleEffect); }
    void OnEffect5(qCOptionsMenuElementGameUi*) { qTkMenus::PlayUiEffect(kGaugeEffect); }
    void OnTextLanguage(qCOptionsMenuElementGameUi*);
    void OnVoiceLanguage(qCOptionsMenuElementGameUi*);
    void OnVolume(qCOptionsMenuElementGameUi* row);
    void OnAudioDriver(qCOptionsMenuElementGameUi*);
    void OnKeyBound(qCOptionsMenuElementGameUi* row);
    void OnRestartAnswer(qCModalSystemMessageGs*, bool);
    void OnDevicesChanged(bool);
    void OnResetAnswer(qCModalSystemMessageGs*, bool yes);
    void SelectQualityEntry();

    qCTkGameScene* m_pTkScene = nullptr;
    qCTkSettingsProfile* m_pProfile = nullptr;
    qC2dWindowDescHolder m_oHolder;
    SList m_aLists[4];
    qCUIWindow* m_pNeedReboot = nullptr;
    qCUIWindow* m_pControlsOther = nullptr;
    qCUIWindow* m_apPlayerOther[2] = {};
    // Per player the XONE, XSERIES, PS4, PS5 and SWITCH pictures.
    qCUIWindow* m_aapPadPictures[2][5] = {};
    // Per category its selected look ("CATEG_<i>_BUTTON" in "CATEGORIES_FRAME_PC") and its
    // unselected look ("CATEG_<i>_UNSELECT" in "CATEG_UNSELECT_PC"), each with its button.
    qCUIWindow* m_apTabs[kPageCount] = {};
    qCUIGameButton* m_apTabButtons[kPageCount] = {};
    qCUIWindow* m_apUnselectedTabs[kPageCount] = {};
    qCUIGameButton* m_apUnselectedButtons[kPageCount] = {};
    qCUINavigableZone* m_pCategoryZone = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCUIWindow* m_pReset = nullptr;
    qCUIGameButton* m_pResetButton = nullptr;
    qCUILabel* m_pResetLabel = nullptr;
    qSTkArrowPair m_oArrows;
    qCUIWindow* m_pArrowFrame = nullptr;
    qCUILabel* m_pPageTitle = nullptr;
    bool m_abStarred[kPageCount] = {};
    SRestartValues m_oSnapshot;
    qFModOptionsMenuAudioDriverElementGameUi* m_pAudioRow = nullptr;
    qCOptionsMenuElementGameUi* m_pScreenRow = nullptr;
    qCOptionsMenuElementGameUi* m_pResolutionRow = nullptr;
    qCOptionsMenuMultiChoiceElementGameUi* m_pQualityRow = nullptr;
    qCTVector<qCTString<>> m_vQualityTexts;
    qCTString<> m_sYes;
    qCTString<> m_sNo;
    u32 m_uShownLanguage = 0;
    u32 m_uPage = 0;
    u32 m_uBuilding = 0;
    f32 m_fLeftHoldStart = 0.0f;
    f32 m_fRightHoldStart = 0.0f;
    f32 m_fNow = 0.0f;
    bool m_bPlayer2View = false;
    bool m_abOnKeyboard[2] = {true, false};
    bool m_bVoiceLanguageChanged = false;
    bool m_bClosingRequested = false;
    bool m_bRestartShown = false;
    // The input context's menu actions, so that the pad drives the menu as the keyboard does; the
    // rows' up and down are the game's menu keys (qCTkGame::HandleMenuNavigationInputs). Null
    // without the scene's input context.
    qCInputKeyAction* m_pLeft = nullptr;
    qCInputKeyAction* m_pRight = nullptr;
    qCInputKeyAction* m_pCategRight = nullptr;
    qCInputKeyAction* m_pCategLeft = nullptr;
    qCInputKeyAction* m_pValidate = nullptr;
    qCInputKeyAction* m_pCancel = nullptr;
    qCInputKeyAction* m_pResetAction = nullptr;
};

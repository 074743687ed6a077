// The game's title menu, pushed by the root once the player's data is loaded and kept directly
// above it: seven rows (Continue, New game, Load, Settings, Credits, Quit and, in cheat mode, a
// debug save selection), each shown as its row above, main or below variant around the selected
// row; New game and Load open the save slots. The game's menu keys move the "MENU" zone's focus
// from row to row (Continue is skipped without a current save, and the list wraps to the first
// row) and validate the focused row. Quit asks for confirmation; a yes closes the menu and the root
// with it, which ends the game. The 3D background level is loaded while no game is played. The menu
// keeps a loading screen of its own: the pause's quit covers
// the way back from play with it at once over black, and the menu stops it when play has gone.
#pragma once

#include "game/menus/TkMenuSupport.h"
#include "game/screens/TkLoadingScreen.h"
#include "ui/game_states/MainMenuGs.h"

class qCModalSystemMessageGs;
class qCTkGameScene;
class qCTkPlayGs;
class qCUINavigable;
class qCUINavigableZone;
class qCUIPicture;

class qCTkMainMenuGs : public qCGameMainMenuGs
{
    Q_META_CLASS(qCTkMainMenuGs, 0x13D41E26u)

public:
    enum ERow : u32
    {
        Row_Continue = 0,
        Row_NewGame = 1,
        Row_Load = 2,
        Row_Settings = 3,
        Row_Credits = 4,
        Row_Quit = 5,
        Row_CheatSelectSave = 6,
        RowCount = 7,
    };

    qCTkMainMenuGs();
    ~qCTkMainMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime& time) override;
    void OnUncovering(const qSTime& time) override;
    void OnUncovered(const qSTime& time) override;

    // The row's main element name ("MAIN_BT_NEW"…).
    static const char* GetRowName(u32 row);
    // Whether the row takes the selection: Continue needs a current save, the debug row cheat mode.
    bool IsRowAvailable(u32 row) const;
    // The next row down (or up) that takes the selection; down from the last wraps to the first
    // available, up from the first stays.
    u32 GetNextRow(u32 row, bool down) const;
    void Select(u32 row);
    // Runs the row's action when the menu is ready.
    void Activate(u32 row);
    // The end of the game: the credits of the scene's root settings open above the menu once it is
    // active again (nothing when a state is already waiting to open there).
    void StartCredits(qCTkGameScene* scene);
    // Play continued from a save file (a full path): the scene reads it, then a play state in
    // load-from-save mode waits to open above the menu and is returned; null (nothing started)
    // when the file cannot be read into the scene's save data.
    qCTkPlayGs* StartFromSaveFile(const qCTString<>& path);
    u32 GetSelectedRow() const { return m_uSelected; }
    // Set up hidden on Enter (no progress shown), stopped when the menu is uncovered, unloaded on
    // Leave.
    qCTkLoadingScreen& GetLoadingScreen() { return m_oLoadingScreen; }
    // "BACKGROUND_CREDITS": hidden at Enter and when the credits above the menu close.
    qCUIWindow* GetCreditsBackground() const { return m_pCreditsBackground; }
    qCUIWindow* GetRowElement(u32 variant, u32 row) const { return variant < 3 && row < RowCount ? m_apRows[variant][row] : nullptr; }

    bool m_bCurrentSave = false;
    bool m_bAnySave = false;
    bool m_bCheat = false;
    // The background level leaves the scene while a game is played and comes back once it ends.
    bool m_bUnloadBackgroundDuringPlay = true;
    bool IsBackgroundLoaded() const { return m_bBackgroundLoaded; }
    bool HasReturnedFromPlay() const { return m_bReturnedFromPlay; }

private:
    void BindRows(qCUIWindow* window);
    void LoadBackground();
    void UnloadBackground();
    // The current-save and any-save flags from the scene's saves context.
    void ReadSaves();
    void Refresh(bool defaultSelection);
    void OnQuitAnswer(qCModalSystemMessageGs*, bool yes);
    // The save menu's answer: play the chosen slot.
    void OnSlotChosen(bool chosen);
    void ActivateSelected() { Activate(m_uSelected); }
    void OnButtonActivated(const qCUIGameButton::SEvent& event);
    // The row a variant element belongs to; RowCount for none.
    u32 RowOf(const qCUIWindow* element) const;
    // Each row's main variant links up and down to the variant shown of the rows it moves to.
    void LinkRows();
    void OnRowFocused(qCUINavigable* navigable);
    void OnRowValidated(qCUINavigable* navigable);

    qCTkGameScene* m_pTkScene = nullptr;
    qCUINavigableZone* m_pMenuZone = nullptr;
    // Above, main and below variants of each row, and their buttons.
    qCUIWindow* m_apRows[3][RowCount] = {};
    qCUIGameButton* m_apButtons[3][RowCount] = {};
    qCUIWindow* m_pCreditsBackground = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCTkLoadingScreen m_oLoadingScreen;
    u32 m_uSelected = Row_NewGame;
    bool m_bBackgroundLoaded = false;
    bool m_bReturnedFromPlay = false;
    bool m_bNewGameAsked = false;
    bool m_bButtonActivated = false;
};

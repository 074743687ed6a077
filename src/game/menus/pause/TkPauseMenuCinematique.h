// The pause page of a cutscene: the cinematic layout's three buttons, resume, skip the cutscene
// and quit to the main menu (after a confirmation). The pause state opens it on every enter and
// shows and updates it instead of its tabbed pages while the game is paused during a cutscene.
#pragma once

#include "game/menus/pause/TkPauseMenu.h"

class qCTkPauseMenuCinematique : public qITkGamePauseMenu
{
    Q_META_CLASS(qCTkPauseMenuCinematique, 0x142F6BCEu)

public:
    enum EButton : u32
    {
        Button_Resume,
        Button_Skip,
        Button_Quit,
        ButtonCount,
    };

    qCTkPauseMenuCinematique() = default;
    qCTkPauseMenuCinematique(const qCTkPauseMenuCinematique&) = default;
    qCTkPauseMenuCinematique& operator=(const qCTkPauseMenuCinematique&) = default;
    ~qCTkPauseMenuCinematique() override;

    void Open(const qSTime& time) override;
    void Close(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // "BT_RESUME", "BT_SKIP_CINEMATIC", "BT_QUIT"; "" out of range.
    static const char* GetButtonName(u32 button);
    // The button's action, as its press runs it: resume closes the pause at once, skip skips the
    // running cutscenes first, quit asks. Only while the pause may act in its cinematic layout.
    void Press(u32 button);
    qCUINavigable* GetFocusedContainer() const { return m_pFocused; }

private:
    bool MayAct() const;
    void Wire(u32 button);
    void OnPressed(const qCUIGameButton::SEvent& event);
    void OnHovered(const qCUIGameButton::SEvent& event);
    void Disconnect();

    qCUINavigable* m_pFocused = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    qCUINavigable* m_apContainers[ButtonCount] = {};
    qCUIGameButton* m_apButtons[ButtonCount] = {};
};

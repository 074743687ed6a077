// The root state's stand-in for the menus in the screen-elements sample: shows the elements test
// screen in the game UI desktop's "Menu" layer with its shared styles level loaded, moves the
// focus of its navigation zone with the arrow keys and validates with Return, and logs the focused
// and the validated navigables by name.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "kernel/text/String.h"
#include "ui/game_states/WindowDesc.h"

class qCGameUiDesktop;
class qCUINavigable;
class qCUINavigableZone;

class qCTkElementsScreenGs : public qIWindowDescGs
{
    Q_META_CLASS(qCTkElementsScreenGs, 0x0A063DD9u)

public:
    qCTkElementsScreenGs();
    ~qCTkElementsScreenGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;

    qCUINavigableZone* GetZone() const { return m_pZone; }

private:
    void OnDesktopResize(qCGameUiDesktop* desktop);
    void OnDesktopGoing(qCGameUiDesktop* desktop);
    void LogLayout() const;
    void OnFocusChanged(qCUINavigable* navigable);
    void OnValidated(qCUINavigable* navigable);
    void Disconnect();

    // Menu keys: the arrows move, Return validates.
    qCGameStateInputKeyAction m_oUp;
    qCGameStateInputKeyAction m_oDown;
    qCGameStateInputKeyAction m_oLeft;
    qCGameStateInputKeyAction m_oRight;
    qCGameStateInputKeyAction m_oValidate;
    // Whether each of the five keys was seen held at the last update.
    bool m_abHeld[5] = {};
    qCUINavigableZone* m_pZone = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    qCGameScene* m_pStylesScene = nullptr;
    // The screen's description stays bound to its windows while shown, so element classes reach them.
    bool m_bBound = false;
};

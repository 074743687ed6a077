// The root state's stand-in for the menus in the UI sample: shows the sample's test screen in the
// game UI desktop's "Menu" layer, laid out against the letterboxed main area again whenever the
// desktop is resized, and logs where its panels lie after each layout and the screen's title in
// the language it was read in.
#pragma once

#include "ui/LocalText.h"
#include "ui/game_states/WindowDesc.h"

class qCGameUiDesktop;

class qCTkTestScreenGs : public qIWindowDescGs
{
    Q_META_CLASS(qCTkTestScreenGs, 0x0A063DD5u)

public:
    ~qCTkTestScreenGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    // The title's text, null until Enter.
    const qCLocalText* GetTitleText() const { return m_oTitleText.Get(); }

private:
    void OnDesktopResize(qCGameUiDesktop* desktop);
    void OnDesktopGoing(qCGameUiDesktop* desktop);
    void StopListening();
    void LogLayout() const;

    qCLocalTextRef m_oTitleText;
    qCGameUiDesktop* m_pDesktop = nullptr;
};

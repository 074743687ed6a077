// Thin engine bases the game derives its main menu and play states from. The main menu shows its
// described window, hides the console user frames the description may hold and writes the build
// version into its version label; the play state stands for the game being played.
#pragma once

#include "resources/ResourceRef.h"
#include "ui/game_states/WindowDesc.h"

class qCGameScene;
struct qSRichPresence;

class qCGameMainMenuGs : public qIWindowDescGs
{
    Q_META_CLASS(qCGameMainMenuGs, 0x0FEA1E28u)

public:
    static constexpr u32 kUserWindowCount = 4;

    qCGameMainMenuGs();

    // Builds and shows the window, then tells the store the menu presence.
    void Enter(const qSTime& time) override;
    // Back from play: the menu presence again.
    void OnUncovering(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    // The store presence of the menu; the game fills it at start-up.
    static qSRichPresence& GetRichPresence();
    // Loads the window against the game UI desktop's main rect (the tool UI root's rect without
    // one) and finds the user windows among its direct children.
    void BuildWindow();
    void HideUserWindows();
    // The build's version, ".", and the build number in decimal.
    static qCTString<> GetVersionText();

    qCTString<> m_sVersionLabelName = "VERSION";
    // Null: the game UI desktop's menu parent (the tool UI root without one).
    qCUIWindow* m_pParent = nullptr;
    qSResourcePath m_oLevel;
    qCTString<> m_asUserWindowNames[kUserWindowCount];
    qCUIWindow* m_apUserWindows[kUserWindowCount] = {};
    qCGameScene* m_pScene = nullptr;
};

class qCGamePlayGs : public qIGameState
{
    Q_META_CLASS(qCGamePlayGs, 0x0FE098A8u)

public:
    // The base, then the play presence to the store.
    void Enter(const qSTime& time) override;
    // The store presence of play; the game fills it at start-up.
    static qSRichPresence& GetRichPresence();
};

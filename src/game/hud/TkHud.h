// The least form of the game's HUD: the game scene initialises it with the game and itself when
// play starts and uninitialises it when play stops; while it lacks its UI it shows nothing and
// every display request is dropped. The HUD's windows come with the game's menus.
#pragma once

#include "game/hud/TkScreenFade.h"
#include "kernel/system/Log.h"

#include <map>
#include <string>

class qIGame;
class qCGameScene;

class qCTkHud
{
public:
    void Init(qIGame* game, qCGameScene* scene)
    {
        m_pGame = game;
        m_pScene = scene;
        m_bInitialised = true;
    }
    void Uninit()
    {
        m_pGame = nullptr;
        m_pScene = nullptr;
        m_bInitialised = false;
    }
    bool IsInitialised() const { return m_bInitialised; }
    // Without its UI loaded nothing can be shown.
    bool IsUiLoaded() const { return false; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    bool IsVisible() const { return m_bVisible; }
    void Update(float elapsed) { m_oScreenFade.Update(elapsed); }
    // The scene's screen fade (doors and teleports hide behind it).
    qCTkScreenFade& GetScreenFade() { return m_oScreenFade; }

    // The display requests of level events. Without the HUD's UI nothing shows; the last request
    // of each kind is kept for whoever asks.
    void ShowTutorial(int tutorial) { m_iTutorial = tutorial; }
    void ShowGameOver() { m_bGameOverShown = true; }
    void HideGameOver() { m_bGameOverShown = false; }
    void ResetGameOverAnimation() {}
    // To black (true) or back from black over seconds.
    void FadeBlack(bool toBlack, float seconds)
    {
        m_bBlack = toBlack;
        m_fFadeSeconds = seconds;
    }
    // The jump-chain counter, shown as "x<count>"; while the HUD has no UI the changes are logged.
    void ShowJumpChain(int count)
    {
        m_iJumpChain = count;
        qLogInfo("HUD: jump chain x%d", count);
    }
    void HideJumpChain()
    {
        if (m_iJumpChain >= 0)
            qLogInfo("HUD: jump chain hidden");
        m_iJumpChain = -1;
    }
    // A text window of the HUD ("VACUUM_COUNTER"...), in its normal or its full style. Until the
    // windows exist the last text and style of each are kept and a change is logged.
    void SetWindowText(const char* window, const char* text, bool fullStyle)
    {
        SWindow& shown = m_mWindows[window ? window : ""];
        if (shown.m_bSet && shown.m_sText == text && shown.m_bFull == fullStyle)
            return;
        shown = {text ? text : "", fullStyle, true};
        qLogInfo("HUD: %s shows \"%s\"%s", window ? window : "", shown.m_sText.c_str(), fullStyle ? " (full)" : "");
    }
    // The window's last text ("" when never set) and style.
    const char* GetWindowText(const char* window) const
    {
        const auto found = m_mWindows.find(window ? window : "");
        return found == m_mWindows.end() ? "" : found->second.m_sText.c_str();
    }
    bool IsWindowFull(const char* window) const
    {
        const auto found = m_mWindows.find(window ? window : "");
        return found != m_mWindows.end() && found->second.m_bFull;
    }
    // The count shown; -1 while hidden.
    int GetJumpChain() const { return m_iJumpChain; }
    int GetTutorial() const { return m_iTutorial; }
    bool IsGameOverShown() const { return m_bGameOverShown; }
    bool IsBlack() const { return m_bBlack; }
    float GetFadeSeconds() const { return m_fFadeSeconds; }

private:
    struct SWindow
    {
        std::string m_sText;
        bool m_bFull = false;
        bool m_bSet = false;
    };
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    bool m_bInitialised = false;
    bool m_bVisible = false;
    int m_iTutorial = -1;
    int m_iJumpChain = -1;
    bool m_bGameOverShown = false;
    bool m_bBlack = false;
    float m_fFadeSeconds = 0.0f;
    qCTkScreenFade m_oScreenFade;
    std::map<std::string, SWindow> m_mWindows;
};

// The least form of the game's HUD: the game scene initialises it with the game and itself when
// play starts and uninitialises it when play stops; while it lacks its UI it shows nothing and
// every display request is dropped. The HUD's windows come with the game's menus.
#pragma once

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
    void Update(float elapsed) { (void)elapsed; }

private:
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    bool m_bInitialised = false;
    bool m_bVisible = false;
};

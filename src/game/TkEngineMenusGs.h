// The engine-menus sample's states: until the game's own menus come, a root above the game's root
// runs the engine's start-up road (the splash picture, the press-any-key screen) into the engine's
// main menu, whose options screen edits stand-in settings (a row of each kind and a key-binding
// row). The language row switches the game's language slot, and the screens' texts follow it.
// Quitting the main menu closes this root, and the game's root with it.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "ui/LocalText.h"
#include "ui/game_states/ConsolesRootGs.h"
#include "ui/game_states/MainMenuGs.h"
#include "ui/game_states/OptionsMenuGs.h"

class qCGameScene;
class qCGameUiDesktop;
class qCUINavigableZone;

// The screens' parent (the "Menu" layer), rect (the main area) and texts.
struct qSTkEngineMenusPlace
{
    qCGameScene* m_pScene = nullptr;
    qCUIWindow* m_pParent = nullptr;
    qSUIRect m_oRect;
};

class qCTkEngineMenusRootGs : public qCConsolesRootGs
{
    Q_META_CLASS(qCTkEngineMenusRootGs, 0x0A063DD6u)

public:
    qCTkEngineMenusRootGs();
    ~qCTkEngineMenusRootGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnWaitForEngagement(bool afterIntros) override;
    void OnEngaged(const qSTime& time) override;

    void SetScene(qCGameScene* scene) { m_pScene = scene; }
    // Where the menus build; the tool UI root's rect without a game UI desktop.
    qSTkEngineMenusPlace GetPlace() const;
    // A sentence of the menus' texts in the current language; the id itself when missing.
    qCTString<> GetText(const char* id) const;
    static qCTkEngineMenusRootGs* GetInstance() { return s_pInstance; }

protected:
    // The game's root updates the saves.
    void UpdateSaves(const qSTime&) override {}

private:
    qCGameScene* m_pScene = nullptr;
    qCLocalTextRef m_oText;
    qCGameStateInputKeyAction m_oConfirm;
    qCGameStateInputKeyAction m_oCancel;
    qCGameStateInputKeyAction m_oUp;
    qCGameStateInputKeyAction m_oDown;
    qCGameStateInputKeyAction m_oLeft;
    qCGameStateInputKeyAction m_oRight;
    static inline qCTkEngineMenusRootGs* s_pInstance = nullptr;
};

class qCTkEngineMainMenuGs : public qCGameMainMenuGs
{
    Q_META_CLASS(qCTkEngineMainMenuGs, 0x0A063DD7u)

public:
    qCTkEngineMainMenuGs();

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;

private:
    void OnOptions(const qCUIGameButton::SEvent&);
    void OnQuit(const qCUIGameButton::SEvent&);
    void Connect(bool on);

    qCUINavigableZone* m_pZone = nullptr;
    qCUIGameButton* m_pOptions = nullptr;
    qCUIGameButton* m_pQuit = nullptr;
    qCGameStateInputKeyAction m_oUp;
    qCGameStateInputKeyAction m_oDown;
    qCGameStateInputKeyAction m_oValidate;
};

class qCTkEngineOptionsGs : public qCGameOptionsMenuGs
{
    Q_META_CLASS(qCTkEngineOptionsGs, 0x0A063DD8u)

public:
    qCTkEngineOptionsGs();

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // The stand-in settings the rows edit.
    u32 m_uLanguage = 0;
    bool m_bSubtitles = true;
    f32 m_fVolume = 0.5f;
    i32 m_iQuality = 1;
    qCTString<> m_sScreen;
    i32 m_aiResolution[2] = {0, 0};
    i32 m_iJumpKey = 78;

private:
    void CreateRows();
    void SetTitles();
    void OnLanguageChanged(qCOptionsMenuElementGameUi*);
    void OnKeyBound(qCOptionsMenuElementGameUi*);
    void PublishJumpKey() const;
    void OnDefaults(qCOptionsMenuConfirmationButtonElementGameUi*, bool confirmed);

    qC2dWindowDescHolder m_oScreen;
    qCUINavigableZone* m_pZone = nullptr;
    qCGameStateInputKeyAction m_oUp;
    qCGameStateInputKeyAction m_oDown;
    qCGameStateInputKeyAction m_oValidate;
    qCGameStateInputKeyAction m_oBack;
    qCGameStateInputKeyAction m_oPrevious;
    qCGameStateInputKeyAction m_oNext;
    u32 m_uShownLanguage = 33;
};

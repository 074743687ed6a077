// The pages of the pause state and its first page, the pause page: resume, character change,
// skins, second player, difficulty, settings and quit to the main menu. A page owns no window: it
// finds its elements in the pause state's window each time the pause opens and wires delegates on
// their buttons.
#pragma once

#include "game/menus/TkMenuElements.h"
#include "meta/Serializable.h"
#include "ui/elements/GameButton.h"

#include <string>

class qCModalSystemMessageGs;
class qCTkGamePauseGs;
class qCTkGameScene;
class qCUIGauge;
class qCUILabel;
class qCUINavigable;
class qCUIPicture;
class qCUINavigableZone;
struct qSTime;

class qITkGamePauseMenu : public qIBase
{
    Q_META_CLASS(qITkGamePauseMenu, 0x140FB383u)

public:
    qITkGamePauseMenu() = default;
    qITkGamePauseMenu(const qITkGamePauseMenu&) = default;
    qITkGamePauseMenu& operator=(const qITkGamePauseMenu&) = default;

    virtual void Open(const qSTime& time) = 0;
    virtual void Close(const qSTime& time) = 0;
    virtual void Update(const qSTime& time) = 0;
    // The page's own window, with its fade unless immediate.
    virtual void Show(bool immediate) { qTkMenuUi::Show(m_pPageWindow, true, immediate); }
    virtual void Hide(bool immediate) { qTkMenuUi::Show(m_pPageWindow, false, immediate); }

    void Bind(qCTkGamePauseGs* owner, qCTkGameScene* scene)
    {
        m_pOwner = owner;
        m_pScene = scene;
    }
    qCTkGamePauseGs* GetOwner() const { return m_pOwner; }

protected:
    // The button is enabled, named by its index in its user value, and hands its press and focus
    // to the page's members.
    template <auto Pressed, auto Hovered, class T>
    static void HookButton(qCUIGameButton* button, u32 index, T* page)
    {
        button->Enable();
        button->SetUserValue(index);
        button->m_dActivated.template ConnectMember<Pressed>(page);
        button->m_dHovered.template ConnectMember<Hovered>(page);
    }
    // Every button lets go of the page, and the buttons and containers are forgotten.
    template <auto Pressed, auto Hovered, class T, u32 N>
    static void UnhookButtons(qCUIGameButton* (&buttons)[N], qCUINavigable* (&containers)[N], T* page)
    {
        for (qCUIGameButton*& button : buttons)
        {
            if (button)
            {
                button->m_dActivated.template RemoveMember<Pressed>(page);
                button->m_dHovered.template RemoveMember<Hovered>(page);
            }
            button = nullptr;
        }
        for (qCUINavigable*& container : containers)
            container = nullptr;
    }
    // The highlight ("BG") moves from the focused container to the new one, which bounces and
    // becomes the focused one; UI effect 0.
    static void MoveHighlight(qCUINavigable*& focused, qCUINavigable* container);
    // The zone's focus follows the four directions; true when "Navigate Validate" was pressed.
    bool NavigateZone(qCUINavigableZone* zone) const;
    // The forest-care text ("Name_ForestCareShort" with floor(ratio x 100)), the gauge filled to
    // the ratio and its marker centred on the end of the filled part; each may be missing.
    void ShowForestCare(qCUILabel* label, qCUIGauge* gauge, qCUIPicture* marker, f32 ratio) const;
    // The pattern with its "{}" replaced by n ("UPGRADE_{}" and 3 give "UPGRADE_3").
    static std::string Numbered(const char* pattern, u32 n);
    // The quit question over the pause; a yes closes the play state below (and the pause with it).
    void AskQuit();
    void OnQuitAnswer(qCModalSystemMessageGs*, bool yes);

    qCTkGamePauseGs* m_pOwner = nullptr;
    qCTkGameScene* m_pScene = nullptr;
    qCUIWindow* m_pPageWindow = nullptr;
};

class qCTkPauseMenu : public qITkGamePauseMenu
{
    Q_META_CLASS(qCTkPauseMenu, 0x140FC44Fu)

public:
    static constexpr f32 kResumeTime = 0.4f;
    static constexpr f32 kHintsTime = 0.2f;
    enum EButton : u32
    {
        Button_Resume,
        Button_ChangeCharacter,
        Button_Skins,
        Button_Player2,
        Button_Difficulty,
        Button_DifficultyBis,
        Button_Settings,
        Button_Quit,
        ButtonCount,
    };

    qCTkPauseMenu() = default;
    qCTkPauseMenu(const qCTkPauseMenu&) = default;
    qCTkPauseMenu& operator=(const qCTkPauseMenu&) = default;
    ~qCTkPauseMenu() override;

    void Open(const qSTime& time) override;
    void Close(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // "BT_RESUME"…"BT_QUIT"; "" out of range.
    static const char* GetButtonName(u32 button);
    // The chapter of a level index (0 to 4, 5 outside the chapters and for no level).
    static u32 GetChapterOfLevel(u32 level);

    // The button's action, as its press runs it (guarded like a press).
    void Press(u32 button);
    qCUINavigable* GetFocusedContainer() const { return m_pFocused; }
    qCUIGameButton* GetButton(u32 button) const { return button < ButtonCount ? m_apButtons[button] : nullptr; }
    bool IsResumePending() const { return m_bResumePending; }
    bool AreHintsDisabled() const { return m_bHintsPending; }

private:
    bool MayAct() const;
    // The character stays while the main quest under way is this level's.
    bool IsMainQuestInLevel() const;
    void Wire(u32 button, bool enabled);
    void Focus(qCUINavigable* container);
    void OnPressed(const qCUIGameButton::SEvent& event);
    void OnHovered(const qCUIGameButton::SEvent& event);
    void PushSubMenu(const char* className);
    void Disconnect();
    void FillQuest();
    void FillCurrencies();
    void FillForestCare();
    void FillChapter();
    // The focused row's bar shows steadily: no fade of the page or of a bar and no bounce runs.
    bool IsFocusAtRest() const;

    qCUINavigable* m_pFocused = nullptr;
    // "the focus bar rests" was logged for the focused row.
    bool m_bRestLogged = false;
    qCUINavigableZone* m_pButtonZone = nullptr;
    qCUINavigableZone* m_pInfoZone = nullptr;
    qCUIWindow* m_pQuestPanel = nullptr;
    qCUINavigable* m_apContainers[ButtonCount] = {};
    qCUIGameButton* m_apButtons[ButtonCount] = {};
    bool m_bResumePending = false;
    f32 m_fResumeTimer = 0.0f;
    bool m_bHintsPending = false;
    f32 m_fHintsTimer = 0.0f;
};

// The character select, opened from the pause page: four characters side by side, the first
// always playable, the others once the progression has unlocked them. Choosing another playable
// character asks first and then makes it the progression's current character; choosing a locked
// one only says so.
#pragma once

#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkStateMenu.h"
#include "ui/elements/GameButton.h"

class qCModalSystemMessageGs;
class qCTkGameScene;
class qCTkProgressionSceneContext;
class qCUILabel;
class qCUINavigable;
class qCUINavigableZone;

class qCTkCharacterSelectMenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkCharacterSelectMenuGs, 0x1420FD2Cu)

public:
    static constexpr u32 kViewCount = 4;

    struct SCharacterView
    {
        qCUIWindow* m_pFrame = nullptr;
        qCUIWindow* m_pFilled = nullptr;
        qCUIWindow* m_pEmpty = nullptr;
        qCUIWindow* m_pNameBackdrop = nullptr;
        qCUIWindow* m_pDefaultSkin = nullptr;
        qCUIWindow* m_pAlternateSkin = nullptr;
        qCUIGameButton* m_pButton = nullptr;
        u32 m_uCharacter = 0;
        bool m_bLocked = true;
    };

    qCTkCharacterSelectMenuGs();
    ~qCTkCharacterSelectMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // The confirmation's text: one "{}" takes the character's index (counted from 0); a text
    // with none or several is kept as it is.
    static qCTString<> ChangeQuestion(const qCTString<>& text, u32 character);

    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    u32 GetSelectedCharacter() const { return m_uSelectedCharacter; }
    u32 GetCurrentCharacter() const { return m_uCurrentCharacter; }
    const SCharacterView& GetView(u32 view) const { return m_aViews[view < kViewCount ? view : 0]; }
    const qSTkBackSelectPrompts& GetPrompts() const { return m_oPrompts; }

    void Select(u32 view, bool on);
    // The focus moved to a view: it becomes the selected one.
    void Focus(u32 view);
    void Next();
    void Previous();
    // The selected character: a locked one says so, another playable one asks, the current one
    // does nothing.
    void Choose();
    // The select prompt's click: the selected view's button is clicked.
    void ClickSelectedView();
    void Back();
    // The confirmation's answer: yes makes the selected character the current one and closes.
    void Change(bool yes);

private:
    qCTkProgressionSceneContext* Progression() const;
    void OnArrowLeft(const qCUIGameButton::SEvent& event);
    void OnArrowRight(const qCUIGameButton::SEvent& event);
    void OnViewActive(const qCUIGameButton::SEvent& event);
    void OnViewHovered(const qCUIGameButton::SEvent& event);
    void OnBackPressed(const qCUIGameButton::SEvent&) { Back(); }
    void OnChangeAnswer(qCModalSystemMessageGs*, bool yes) { Change(yes); }
    void Disconnect();
    bool MayAct() const;

    qCTkGameScene* m_pScene = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCUINavigableZone* m_pZone = nullptr;
    qCUIWindow* m_pCharactersFrame = nullptr;
    SCharacterView m_aViews[kViewCount];
    qSTkArrowPair m_oArrows;
    u32 m_uSelectedView = 0;
    u32 m_uSelectedCharacter = 0;
    u32 m_uCurrentCharacter = 0;
};

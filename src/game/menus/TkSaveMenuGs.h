// The save slots: the main menu opens it for a new game (the slot the game will be stored in,
// confirmed through a message, then the difficulty) or to load (a used slot continues its game).
// Each slot shows its game's summary: number, place, difficulty, completion and play time, or an
// empty frame. A slot whose file could not be read shows empty and is only written again once
// the player confirmed the overwrite.
#pragma once

#include "game/menus/TkArrowPair.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/TkStateMenu.h"
#include "ui/elements/GameButton.h"

class qCModalSystemMessageGs;
class qCTkGameScene;
class qCTkPlayerProgressionData;
class qCUILabel;
class qCUIPicture;
class qCUINavigable;
class qCUINavigableZone;

class qCTkSaveMenuGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkSaveMenuGs, 0x13FAC1DCu)

public:
    static constexpr u32 kViewCount = 3;
    static constexpr f32 kLeaveDelay = 0.4f;
    static constexpr f32 kBackDelay = 0.2f;

    struct SSlotView
    {
        qCUIWindow* m_pFrame = nullptr;
        qCUIWindow* m_pFilled = nullptr;
        qCUIWindow* m_pEmpty = nullptr;
        qCUILabel* m_pTitle = nullptr;
        qCUILabel* m_pLocation = nullptr;
        qCUILabel* m_pTime = nullptr;
        qCUILabel* m_pDifficulty = nullptr;
        qCUILabel* m_pCompletion = nullptr;
        qCUILabel* m_pEmptyTitle = nullptr;
        // The saved level's picture.
        qCUIPicture* m_pPicture = nullptr;
        qCUIGameButton* m_pButton = nullptr;
        // The slot's place in the navigable zone: its validation chooses the slot.
        qCUINavigable* m_pNavigable = nullptr;
        u32 m_uSlot = 0;
        bool m_bEmpty = true;
    };
    // A slot's summary texts.
    struct SSummary
    {
        qCTString<> m_sTitle;
        qCTString<> m_sLocation;
        qCTString<> m_sDifficulty;
        qCTString<> m_sCompletion;
        qCTString<> m_sTime;
    };

    qCTkSaveMenuGs();
    ~qCTkSaveMenuGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void OnUncovered(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // "{} %" of floor(completion x 100); "<h> <hours unit> <m> <minutes unit>" of the truncated
    // seconds; the difficulty's title, empty outside 0 to 2.
    static SSummary Summarise(const qCTkPlayerProgressionData& record, u32 slot, const qCTkGameScene* scene);

    void SetNewGame(bool newGame) { m_bNewGame = newGame; }
    bool IsNewGame() const { return m_bNewGame; }
    void SetScene(qCTkGameScene* scene) { m_pScene = scene; }
    u32 GetSelectedSlot() const { return m_uSelectedSlot; }
    const SSlotView& GetView(u32 view) const { return m_aViews[view < kViewCount ? view : 0]; }
    // The views that take the look of the view leaving on a scroll: 0 the left one, 1 the right.
    const SSlotView& GetScrollView(u32 side) const { return m_aScrollViews[side < 2 ? side : 0]; }

    // The selection moves from the selected view to that one: the old view scales down and the
    // new one up; the others are left as they are.
    void Select(u32 view);
    // Within the views the focus moves; past the last or the first view the views scroll over the
    // slots beyond them, one slot a press.
    void Next();
    void Previous();
    // The selected slot: a new game asks for confirmation, a load continues a used slot.
    void Validate();
    void Back();
    // The difficulty select's answer.
    void OnDifficultyChosen(bool chosen);
    // The views show the slots from first on.
    void RefreshSummaries(u32 first);
    // The list arrows beside the slots, bound to the window's "CENTER_ARROW_FRAME": left runs
    // Previous, right Next, and both follow the selected slot.
    void BindArrows(qCUIWindow* window);
    const qSTkArrowPair& GetArrows() const { return m_oArrows; }

    // A load or a back fades the save frame out before the menu closes; without it the menu closes
    // at once with its result.
    bool m_bFadeOutOnLeave = true;
    // The save slots offered; with more than the three views the views scroll over them.
    u32 m_uSlotCount = kViewCount;

private:
    // One view's selected look on or off.
    void Highlight(u32 view, bool on);
    void OnArrowLeft(const qCUIGameButton::SEvent& event);
    void OnArrowRight(const qCUIGameButton::SEvent& event);
    void OnSlotActive(const qCUIGameButton::SEvent& event);
    void OnSlotValidated(qCUINavigable* navigable);
    void OnSlotHovered(const qCUIGameButton::SEvent& event);
    void OnBackPressed(const qCUIGameButton::SEvent&) { Back(); }
    void OnConfirmAnswer(qCModalSystemMessageGs*, bool yes);
    void Disconnect();
    void BindView(SSlotView& view, qCUIWindow* frame, const qCTString<>& emptyText);
    // The views move one slot to the right or the left.
    void Scroll(bool right);
    void StartLeave(bool cancelled);
    void FinishLeave(bool cancelled);

    qCTkGameScene* m_pScene = nullptr;
    qSTkBackSelectPrompts m_oPrompts;
    qCUINavigableZone* m_pZone = nullptr;
    qCUIWindow* m_pSaveFrame = nullptr;
    SSlotView m_aViews[kViewCount];
    SSlotView m_aScrollViews[2];
    qSTkArrowPair m_oArrows;
    u32 m_uSelectedView = 0;
    u32 m_uSelectedSlot = 0;
    bool m_bNewGame = false;
    // A scroll's summaries are read at the next update.
    bool m_bRefreshPending = false;
    u32 m_uRefreshFirstSlot = 0;
    bool m_bLeaving = false;
    f32 m_fLeaveDelay = 0.0f;
    bool m_bCancelled = false;
    bool m_bBackDisabled = false;
    f32 m_fBackDelay = 0.0f;
};

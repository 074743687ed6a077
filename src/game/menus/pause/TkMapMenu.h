// The pause's map page: a button per level (0 to 21, the fifteen story levels in five chapters of
// three), the chapters drawn discovered up to the highest level reached, and a side panel with the
// focused level's chapter, place, hard-currency count and forest care. Choosing another level asks
// first, then travels there; a level past the highest reached, one that cannot be loaded, or any
// level while travel is locked answers that the travel is impossible.
#pragma once

#include "game/menus/pause/TkPauseMenu.h"

class qCTkProgressionSceneContext;
class qCUIGauge;
class qCUILabel;
class qCUIPicture;

class qCTkMapMenu : public qITkGamePauseMenu
{
    Q_META_CLASS(qCTkMapMenu, 0x140FB785u)

public:
    static constexpr u32 kLevelCount = 22;
    static constexpr u32 kChapterCount = 5;

    struct SLevel
    {
        qCUINavigable* m_pContainer = nullptr;
        qCUIGameButton* m_pButton = nullptr;
        qCUIWindow* m_pIconFrame = nullptr;
        qCUIWindow* m_pTitleFrame = nullptr;
        qCUILabel* m_pTitle = nullptr;
        qCUIPicture* m_pBack = nullptr;
        qCUIPicture* m_pShadow = nullptr;
        qCUIPicture* m_apIcons[3] = {};
    };

    qCTkMapMenu() = default;
    qCTkMapMenu(const qCTkMapMenu&) = default;
    qCTkMapMenu& operator=(const qCTkMapMenu&) = default;
    ~qCTkMapMenu() override;

    void Open(const qSTime& time) override;
    void Close(const qSTime& time) override;
    void Update(const qSTime& time) override;

    // The page built from "SUBMENU_MAP" below the window (Open builds it in the pause's window).
    void Build(qCUIWindow* root);
    // A level button gained the focus: it becomes the travel target and the side panel shows it.
    void FocusLevel(u32 level);
    // A level button was pressed: the travel question, or the travel-impossible message.
    void PressLevel(u32 level);
    const SLevel& GetLevel(u32 level) const { return m_aLevels[level < kLevelCount ? level : 0]; }
    u32 GetFocusedLevel() const { return m_uFocusedLevel; }
    u32 GetTravelTarget() const { return m_uTravelTarget; }
    // Whether the level may be travelled to: loadable, reached and travel not locked.
    bool CanTravelTo(u32 level) const;

private:
    bool MayAct() const;
    void FillSidePanel(u32 level);
    void ShowChapterMarks();
    void OnLevelPressed(const qCUIGameButton::SEvent& event);
    void OnLevelHovered(const qCUIGameButton::SEvent& event);
    void OnTravelAnswer(qCModalSystemMessageGs*, bool yes);
    void Disconnect();

    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qCUINavigableZone* m_pNavigation = nullptr;
    qCUINavigableZone* m_pChapterZone = nullptr;
    SLevel m_aLevels[kLevelCount];
    qCUIGameButton* m_apButtons[kLevelCount] = {};
    qCUINavigable* m_apContainers[kLevelCount] = {};
    u32 m_uCurrentLevel = kLevelCount;
    u32 m_uFocusedLevel = kLevelCount;
    i32 m_iHighestLevel = -1;
    u32 m_uTravelTarget = 0;
};

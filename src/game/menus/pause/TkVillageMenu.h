// The pause's village page: the hub village's four districts as neighbourhoods, each showing
// whether it is still locked (and corrupted), its forest care (gauge, percentage, marker at the
// end of the filled part) and whether the spray colour it grants is unlocked. Read-only: it is
// rebuilt each time the pause opens and reacts to no input of its own.
#pragma once

#include "game/menus/pause/TkPauseMenu.h"

class qCUIGauge;
class qCUILabel;
class qCUIPicture;

class qCTkVillageMenu : public qITkGamePauseMenu
{
    Q_META_CLASS(qCTkVillageMenu, 0x1442F62Au)

public:
    static constexpr u32 kNeighbourhoodCount = 4;

    struct SNeighbourhood
    {
        qCUIWindow* m_pPanel = nullptr;
        i32 m_iDistrict = 4;
        i32 m_iColour = 5;
        qCUIPicture* m_pCorruption = nullptr;
        qCUIPicture* m_pSprayUnlocked = nullptr;
        qCUIPicture* m_pSprayLocked = nullptr;
        qCUIPicture* m_pLock = nullptr;
        qCUIGauge* m_pGauge = nullptr;
        qCUIPicture* m_pMarker = nullptr;
        qCUILabel* m_pLabel = nullptr;
        qCUIPicture* m_pNeighbourhoodLock = nullptr;
    };

    qCTkVillageMenu() = default;
    qCTkVillageMenu(const qCTkVillageMenu&) = default;
    qCTkVillageMenu& operator=(const qCTkVillageMenu&) = default;

    void Open(const qSTime& time) override;
    void Close(const qSTime&) override {}
    void Update(const qSTime&) override {}

    // The page built from "SUBMENU_VILLAGE" below the window (Open builds it in the pause's window).
    void Build(qCUIWindow* root);
    // The district's colour, lock and forest care drawn again from the progression.
    void Refresh(SNeighbourhood& record) const;
    const SNeighbourhood& GetNeighbourhood(u32 i) const { return m_aRecords[i < kNeighbourhoodCount ? i : 0]; }

private:
    qCUIWindow* m_pLeft = nullptr;
    SNeighbourhood m_aRecords[kNeighbourhoodCount];
};

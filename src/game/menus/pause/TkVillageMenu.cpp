/*
 * Fills the pause's village page: opening it looks up the widgets of four districts by name, keeps
 * them in one record per district and draws each record straight away. The progression context
 * decides the lock, corruption, spray colour and forest care shown. Update does nothing, so the
 * screen is as recent as the last Open or Refresh.
 */
#include "game/menus/pause/TkVillageMenu.h"

#include "game/core/TkGameScene.h"
#include "game/menus/TkMenuSupport.h"
#include "game/menus/pause/TkGamePauseGs.h"
#include "game/progression/TkProgressionContexts.h"
#include "meta/MetaClass.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <string>

Q_META_CLASS_REGISTER(qCTkVillageMenu, qITkGamePauseMenu, MetaClassOption_None, nullptr)

void qCTkVillageMenu::Open(const qSTime&)
{
    Build(m_pOwner ? m_pOwner->GetRootWindow() : nullptr);
}

void qCTkVillageMenu::Build(qCUIWindow* root)
{
    m_pPageWindow = qTkMenus::FindNamed(root, "SUBMENU_VILLAGE");
    m_pLeft = qTkMenus::FindNamed(m_pPageWindow, "LEFT");
    for (u32 i = 0; i < kNeighbourhoodCount; ++i)
    {
        SNeighbourhood& n = m_aRecords[i];
        n = SNeighbourhood();
        n.m_pPanel = qTkMenus::FindNamed(m_pLeft, ("NEIGHBOURHOOD_" + std::to_string(i)).c_str());
        n.m_pCorruption = qTkMenuUi::FindOf<qCUIPicture>(qTkMenus::FindNamed(n.m_pPanel, "NAME"), "CORRUPTION");
        qCUIWindow* colour = qTkMenus::FindNamed(n.m_pPanel, "COLOR");
        n.m_pSprayUnlocked = qTkMenuUi::FindOf<qCUIPicture>(colour, "SPRAY_UNLOCK");
        n.m_pSprayLocked = qTkMenuUi::FindOf<qCUIPicture>(colour, "SPRAY_LOCK");
        n.m_pLock = qTkMenuUi::FindOf<qCUIPicture>(colour, "LOCK");
        qCUIWindow* care = qTkMenus::FindNamed(n.m_pPanel, "FOREST_CARE");
        n.m_pGauge = qTkMenuUi::FindOf<qCUIGauge>(care, "GAUGE");
        n.m_pMarker = qTkMenuUi::FindOf<qCUIPicture>(n.m_pGauge, "FX");
        n.m_pLabel = qTkMenuUi::FindOf<qCUILabel>(care, "LABEL");
        n.m_pNeighbourhoodLock = qTkMenuUi::FindOf<qCUIPicture>(n.m_pPanel, "NEIGHBOURHOOD_LOCK");
        // Districts count from 0 and spray colours from 1: panel NEIGHBOURHOOD_2 shows district 2
        // and colour 3. Refresh looks up the progression with both numbers, so they are set before
        // it runs.
        n.m_iDistrict = i32(i);
        n.m_iColour = i32(i) + 1;
        Refresh(n);
    }
}

void qCTkVillageMenu::Refresh(SNeighbourhood& n) const
{
    // Without a progression context both flags below are false, so the district is drawn locked
    // and corrupted with its colour locked, while its forest care falls back to 1.0.
    const qCTkProgressionSceneContext* progression = m_pScene ? m_pScene->GetProgressionSceneContext() : nullptr;
    const bool sprayed = progression && progression->IsSprayColourUnlocked(u32(n.m_iColour));
    qTkMenuUi::Show(n.m_pSprayUnlocked, sprayed, true);
    qTkMenuUi::Show(n.m_pSprayLocked, !sprayed, true);
    qTkMenuUi::Show(n.m_pLock, !sprayed, true);
    const bool open = progression && progression->IsVillageDistrictUnlocked(u32(n.m_iDistrict));
    qTkMenuUi::Show(n.m_pNeighbourhoodLock, !open, true);
    qTkMenuUi::Show(n.m_pCorruption, !open, true);
    const f32 ratio = progression ? progression->GetDistrictForestCare(u32(n.m_iDistrict)) : 1.0f;
    ShowForestCare(n.m_pLabel, n.m_pGauge, n.m_pMarker, ratio);
}

// The tutorial page: the controls of the abilities the player has, the others' pages hidden; the
// spray's page shows until the mega heal is available, whose page then takes its place. It closes on its button,
// on cancel, or when a state pushed above it closes.
#pragma once

#include "game/menus/TkStateMenu.h"
#include "ui/elements/GameButton.h"

class qCTkProgressionSceneContext;

class qCTkTutorialGs : public qCTkStateMenu
{
    Q_META_CLASS(qCTkTutorialGs, 0x1438A126u)

public:
    static constexpr u32 kPageCount = 6;
    // The pages in the order of the progression's ability flags, then the splash jump.
    static const char* const kPages[kPageCount];

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void OnCovered(const qSTime&) override {}
    // A state above it closed: this page closes too.
    void OnUncovered(const qSTime& time) override;

    // Bit i: page i of kPages shown for these abilities.
    static u32 GetShownPages(const qCTkProgressionSceneContext* progression);

private:
    void OnButtonActive(const qCUIGameButton::SEvent&);

    qCUIWindow* m_pCenterFrame = nullptr;
    qCUIWindow* m_pBottomFrame = nullptr;
    qCTkProgressionSceneContext* m_pProgression = nullptr;
    qCUIGameButton* m_pCloseButton = nullptr;
};

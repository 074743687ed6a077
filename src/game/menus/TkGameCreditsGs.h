// The game's credits: the engine's scrolling credits with the game's additions: an optional fade-in,
// picture lines named "Image", the "FADE" element faded out before the state closes, the optional "BACKGROUND", the players' gameplay actions
// blocked while the credits run, and the title menu's music started again when they end. The
// title menu opens them (Open) with the root settings' credits list.
#pragma once

#include "ui/game_states/GameCreditsGs.h"

class qCTkGameScene;

class qCTkGameCreditsGs : public qCGameCreditsGs
{
    Q_META_CLASS(qCTkGameCreditsGs, 0x1425E248u)

public:
    qCTkGameCreditsGs();

    // The title menu's set-up: the scene's root settings' credits, the "Menu" layer with
    // "Menus\CreditsUiDesc.level.ot", the three line styles, the input context's navigation keys
    // ("Navigate Down" faster, "Navigate Up" slower, "Navigate Cancel" back), the fade-out and the
    // music restart.
    void SetupFromMenu(qCTkGameScene* scene);

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Exit(qEStatePhase phase, const qSTime& time) override;

    bool m_bFadeOut = false;
    // The window fades in and scrolling waits for the fade; without it the window shows at once.
    bool m_bFadeIn = true;
    bool m_bBackground = true;
    bool m_bMusicRestart = false;
    qCUIWindow* GetFade() const { return m_pFade; }

    // The description of the lines named "Image", which is no registered style.
    static const qSResourcePath& GetPictureLineUiLevel();

protected:
    // A line named "Image" is a picture line; any other takes the first style whose name its text's
    // key holds ("BigTitle" before "Title"), or is left out.
    const qSResourcePath* GetLineUiLevel(const qCGameCreditsLine& line) const override;
    bool FadesIn() const override { return m_bFadeIn; }

private:
    qCUIWindow* m_pFade = nullptr;
    f32 m_fClosingTimer = 0.0f;
    // Where the credits and title music play (the engine forgets its scene when it leaves).
    qCTkGameScene* m_pMusicScene = nullptr;
};

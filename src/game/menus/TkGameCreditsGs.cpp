/*
 * Builds on the engine's scrolling credits state, adding set-up from a scene, picture lines, a
 * closing fade and music handling. SetupFromMenu comes before Enter, since it supplies the layer,
 * the screen and the line styles, and keeps the scene whose music Leave changes. Enter looks up
 * the fade element and blocks the play input group, Exit starts the fade and counts it down, and
 * Leave lifts the block again.
 */
#include "game/menus/TkGameCreditsGs.h"

#include "game/core/TkGameScene.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/menus/TkMenuElements.h"
#include "game/menus/TkUiResources.h"
#include "game/screens/TkLoadingScreen.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "ui/GameCredits.h"
#include "ui/toolkit/UIWindow.h"

Q_META_CLASS_REGISTER(qCTkGameCreditsGs, qCGameCreditsGs, MetaClassOption_NoCopy, nullptr)

qCTkGameCreditsGs::qCTkGameCreditsGs()
{
    m_eCursorMode = CursorHide;
}

void qCTkGameCreditsGs::SetupFromMenu(qCTkGameScene* scene)
{
    const qCTkRootSettingsGo* settings = scene ? scene->GetRootSettings() : nullptr;
    Setup(scene ? scene->GetGame() : nullptr, scene, settings ? &settings->m_oCredits : nullptr);
    SetWindowDesc(qTkUiResources::kMenuLayer);
    SetUiLevel(qSResourcePath("Ui"_qs, "Menus\\CreditsUiDesc.level.ot"_qs));
    // BigTitle is added before Title because the first style found in a text's key wins:
    // "Credits_BigTitle_03" also holds "Title" and would otherwise become a plain title.
    AddLineTemplate(qSGameCreditsLineType::BigTitle, qSResourcePath("Ui"_qs, "Menus\\CreditsBigTitleUiDesc.level.ot"_qs));
    AddLineTemplate(qSGameCreditsLineType::Title, qSResourcePath("Ui"_qs, "Menus\\CreditsTitleUiDesc.level.ot"_qs));
    AddLineTemplate(qSGameCreditsLineType::Name, qSResourcePath("Ui"_qs, "Menus\\CreditsNameUiDesc.level.ot"_qs));
    SetKeyActions(qTkMenuUi::Action(scene, qTkMenuUi::kCancel), qTkMenuUi::Action(scene, qTkMenuUi::kDown),
                  qTkMenuUi::Action(scene, qTkMenuUi::kUp));
    m_pMusicScene = scene;
    m_bFadeOut = true;
    m_bMusicRestart = true;
}

const qSResourcePath& qCTkGameCreditsGs::GetPictureLineUiLevel()
{
    // Static, so that the address GetLineUiLevel returns stays valid after the call.
    static const qSResourcePath s_oPicture("Ui"_qs, "Menus\\CreditsJandorPictureUiDesc.level.ot"_qs);
    return s_oPicture;
}

const qSResourcePath* qCTkGameCreditsGs::GetLineUiLevel(const qCGameCreditsLine& line) const
{
    // The game's lines take their style from their text's key, not from their name (the engine's
    // rule): "Credits_BigTitle_03" is a big title whatever the line is called.
    const SLineTemplate* style = FindLineTemplate(line.m_oText.m_sId);
    // Tested before the style is used, so an "Image" line gets the picture level even when its key
    // matches a style.
    if (line.m_sKind == "Image"_qs)
        return &GetPictureLineUiLevel();
    return style ? &style->m_oUiLevel : nullptr;
}

void qCTkGameCreditsGs::Enter(const qSTime& time)
{
    qCGameCreditsGs::Enter(time);
    qCUIWindow* window = GetWindow();
    // Stays null without a window or a "FADE" element; Exit then waits for no fade.
    m_pFade = window ? window->FindDescendant("FADE"_qs) : nullptr;
    if (qCUIWindow* background = window ? window->FindDescendant("BACKGROUND"_qs) : nullptr)
        background->Show(m_bBackground, false);
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, false);
    qLogInfo("Credits: shown, %u lines", GetLineWindowCount());
}

void qCTkGameCreditsGs::Exit(qEStatePhase phase, const qSTime& time)
{
    if (phase == StatePhase_Enter)
    {
        if (!m_bFadeOut)
        {
            MarkClosing();
            return;
        }
        if (m_pFade)
            m_pFade->Show(false, false);
        // With a fade time of 0.5 and updates of 0.2, the timer goes 0.3, 0.1, -0.1 and the third
        // update closes the state.
        m_fClosingTimer = m_pFade ? m_pFade->GetFadeTime() : 0.0f;
        return;
    }
    if (phase != StatePhase_Update || !m_bFadeOut)
        return;
    m_fClosingTimer -= time.m_fElapsed;
    if (m_fClosingTimer <= 0.0f)
        MarkClosing();
}

void qCTkGameCreditsGs::Leave(const qSTime& time)
{
    qCInputKeyAction::EnableCategories(qSTkInputActions::kGroupPlay, true);
    m_pFade = nullptr;
    qCGameCreditsGs::Leave(time);
    qTkMenuMusic::StopCreditsMusic(m_pMusicScene);
    if (m_bMusicRestart)
    {
        qTkMenuMusic::RestartMainMenuMusic(m_pMusicScene);
        qLogInfo("Credits: closed, the title menu's music starts again");
    }
    else
        qLogInfo("Credits: closed");
}

/*
 * Loads a UI screen into a layer of the game's desktop and keeps plain pointers to two of its
 * windows, which Reset drops together with the screen. Once per frame, one UpdateCheatFeedback
 * turns key states into a single flag and passes it to the other, which shows the feedback window
 * and hides it when its time is up. Init has to come first and with the developer flag; otherwise
 * there is no feedback window and the updates change nothing.
 */
#include "game/hud/TkHudMessageBox.h"

#include "game/core/TkGame.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"
#include "kernel/system/Log.h"
#include "ui/game_states/GameUiDesktop.h"

#include <cmath>

namespace
{
constexpr u32 kMessageBoxLayer = 3;
} // namespace

void qCTkHudMessageBox::Init(qCGameScene* scene, qCTkGame* game, bool developer)
{
    // A second Init starts over, so no pointer into the earlier screen outlives it.
    if (IsLoaded())
        Reset();
    qCGameUiDesktop* desktop = game ? game->GetGameUiDesktop() : nullptr;
    if (!scene || !desktop)
        return;
    qCUIWindow* parent = game->GetLayerWindow(kMessageBoxLayer);
    if (!parent)
        parent = desktop->GetMainWindow();
    if (!m_oWindowDesc.Load(scene, qSResourcePath(qCTString<>("Ui"), qCTString<>(kScreenLevel)), parent,
                            desktop->GetMainRect()))
    {
        qLogWarn("Game: the message box \"%s\" is not loaded", kScreenLevel);
        return;
    }
    qCUIWindow* root = m_oWindowDesc.GetWindow();
    m_pHelpControlPanel = root ? root->FindChild(qCTString<>("HELP_CONTROL_PANEL")) : nullptr;
    if (qCUIWindow* sixaxis = m_oWindowDesc.FindWindow(qCTString<>("SIXAXIS_DEBUG")))
        sixaxis->Show(false, true);
    qLogInfo("Game: message box \"%s\" loaded in the \"%s\" layer", kScreenLevel,
             parent == game->GetLayerWindow(kMessageBoxLayer) ? qCTkGame::GetUiLayerName(kMessageBoxLayer) : "main");
    if (developer)
    {
        m_pFeedbackCheat = m_oWindowDesc.FindWindow(qCTString<>("FEEDBACK_CHEAT"));
        // Starts above kCheatShownTime, so a window the screen leaves visible is hidden by the
        // first update without a cheat press.
        m_fDisplayTime = 0.4f;
    }
}

void qCTkHudMessageBox::Reset()
{
    m_pHelpControlPanel = nullptr;
    m_pFeedbackCheat = nullptr;
    m_fDisplayTime = 0.0f;
    if (m_oWindowDesc.IsLoaded())
        m_oWindowDesc.Unload();
}

void qCTkHudMessageBox::UpdateCheatFeedback(f32 dt, const qCTkInputSceneContext* input)
{
    using K = qSInputKeyCode;
    const bool modifier = GetInputKeyState(K::A + 2).IsDown() ||
                          (GetInputKeyState(K::FirstPad + 6).IsDown() && GetInputKeyState(K::FirstPad + 7).IsDown());
    bool pressed = false;
    if (modifier && input)
        for (u32 i = qSTkInputActions::UnlockFeature; i <= qSTkInputActions::ResetAchievement; ++i)
        {
            // An index past the action count gives null and counts as not pressed.
            const qCInputKeyAction* action = i < input->GetActionCount() ? input->GetAction(i) : nullptr;
            pressed = pressed || (action && action->IsJustStroke() && !action->IsConsumed());
        }
    UpdateCheatFeedback(dt, pressed);
}

void qCTkHudMessageBox::UpdateCheatFeedback(f32 dt, bool cheatPressed)
{
    if (!m_pFeedbackCheat)
        return;
    if (cheatPressed)
        ShowFeedback();
    if (!m_pFeedbackCheat->IsVisible())
        return;
    // A NaN added once would make the test below false until the next ShowFeedback.
    if (std::isfinite(dt) && dt > 0.0f)
        m_fDisplayTime += dt;
    // The frame of the press counts too: with a dt of 0.15 the time reaches 0.15, then 0.3, and
    // the second call hides the window.
    if (m_fDisplayTime > kCheatShownTime)
        m_pFeedbackCheat->Show(false, true);
}

void qCTkHudMessageBox::ShowFeedback()
{
    if (!m_pFeedbackCheat)
        return;
    m_pFeedbackCheat->Show(true, true);
    m_fDisplayTime = 0.0f;
}

// Reflected without members; it owns the windows of its screen and is never copied.
Q_META_CLASS_REGISTER(qCTkHudMessageBox, qCNullClass, MetaClassOption_ValueType | MetaClassOption_NoCopy, nullptr)

// The press-any-key screen pushed by the console root before the game's menus (or over a running
// game as a modal screen). It shows a described window, blinks its prompt and leaves on the first
// new press of a keyboard key, mouse button or pad button; leaving blocks input for two steps so
// that the press reaches nothing else.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Delegate.h"
#include "resources/LocalSentence.h"
#include "resources/ResourceRef.h"
#include "ui/game_states/WindowDesc.h"

class qCGameScene;
class qCGameUiDesktop;
class qCUILabel;
class qCUIPicture;
class qCEngagementGs;

struct qSEngagementDesc
{
    qSEngagementDesc() = default;
    qSEngagementDesc(qCGameScene* scene, qCUIWindow* parent, const qSResourcePath& level, const qSUIRect& rect)
        : m_pScene(scene), m_pParent(parent), m_oLevel(level), m_oRect(rect)
    {
    }

    // The scene and parent set, a level outside the default archive, a rect not all zero.
    bool IsValid() const;

    qCGameScene* m_pScene = nullptr;
    qCUIWindow* m_pParent = nullptr;
    qSResourcePath m_oLevel;
    qSUIRect m_oRect;
    void (*m_pOnWindowCreated)(qCUIWindow*) = nullptr;
    void (*m_pOnWindowDestroyed)(qCUIWindow*) = nullptr;
    qCLocalSentence m_oPrompt;
    qCLocalSentence m_oBack;
    bool m_bShowBack = false;
    bool m_bBlinkAlpha = false;
};

class qCEngagementGs : public qIGameState
{
    Q_META_CLASS(qCEngagementGs, 0x01527DF8u)

public:
    // Frames during which presses count as consumed once the state left.
    static constexpr i32 kInputLockFrames = 2;

    qCEngagementGs();
    ~qCEngagementGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;
    // Marks the state closing.
    virtual void Engage();
    // Marks the state closing through the back action.
    virtual void Back();

    // The prompt's alpha for a blink phase: 0.5 + 0.5 cos(phase).
    static f32 BlinkAlpha(f32 phase);

    qCUIWindow* GetWindow() const { return m_oHolder.GetWindow(); }
    qCUILabel* GetPromptLabel() const { return m_pPromptLabel; }
    qCInputKeyAction& GetBackAction() { return m_oBackAction; }
    bool IsBackedOut() const { return m_bBackedOut; }
    f32 GetBlinkPhase() const { return m_fBlinkPhase; }

    qSEngagementDesc m_oDesc;
    qCTDelegate<void(qCEngagementGs*)> m_dOnLeave;
    bool m_bSkip = false;
    // While positive, input is ignored.
    f32 m_fDelay = 0.0f;

private:
    void OnDesktopResize(qCGameUiDesktop* desktop);
    void OnDesktopGoing(qCGameUiDesktop*) { m_pDesktop = nullptr; }
    void StopListening();

    qC2dWindowDescHolder m_oHolder;
    qCUILabel* m_pPromptLabel = nullptr;
    qCUIWindow* m_pBackFrame = nullptr;
    qCUILabel* m_pBackLabel = nullptr;
    // The console user windows of other platforms (kept hidden here).
    qCUIWindow* m_pChangeProfileFrame = nullptr;
    qCUIWindow* m_pChangeProfileHelperFrame = nullptr;
    qCUIPicture* m_pAvatarPicture = nullptr;
    qCUILabel* m_pPseudoLabel = nullptr;
    qCUILabel* m_pUserNameLabel = nullptr;
    qCGameUiDesktop* m_pDesktop = nullptr;
    f32 m_fBlinkPhase = 0.0f;
    // Never read by the state; the back action works while registered.
    qCInputKeyAction m_oFirstAction;
    qCInputKeyAction m_oBackAction;
    bool m_bBackedOut = false;
};

// Looks a window up among the direct children first, then in each child's subtree in order.
qCUIWindow* FindWindowChildrenFirst(qCUIWindow* window, const char* name);

// The modal system message: a message box (title, subtitle, message, OK and Cancel) shown over
// whatever is on the stack. It waits for the player's answer and hands it to a result delegate.
// Every message shares one window description and one set of keys, written once at start-up.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Delegate.h"
#include "resources/ResourceRef.h"
#include "ui/elements/GameButton.h"
#include "ui/game_states/WindowDesc.h"

class qCGameScene;
class qCInputKeyAction;
class qCUILabel;
class qCUINavigable;
class qCUINavigableZone;

class qCModalSystemMessageGs;

// Program-wide: where the message window comes from and which keys answer it.
struct qSModalMessageSettings
{
    qCGameScene* m_pScene = nullptr;
    qSResourcePath m_oLevel;
    qCUIWindow* m_pParent = nullptr;
    qSUIRect m_oRect;
    // Told 1 when a message enters and 0 when it leaves.
    qCTDelegate<void(u32)> m_dOpenNotifier;
    qCInputKeyAction* m_pConfirm = nullptr;
    qCInputKeyAction* m_pCancel = nullptr;
    // Up, down, left, right.
    qCInputKeyAction* m_apNavigation[4] = {};
};

class qCModalSystemMessageGs : public qIGameState
{
    Q_META_CLASS(qCModalSystemMessageGs, 0x0F49AEB6u)

public:
    enum EKind : u32
    {
        Kind_OkCancel = 0,
        Kind_Navigable = 1,
        Kind_OkOnly = 2,
        Kind_NoButtons = 3,
    };
    enum EResultMode : u32
    {
        // The delegate hears the answer on Leave; the state closes itself.
        Result_OnLeave = 0,
        // The delegate hears it when the close timer ends and must close or replace the state.
        Result_OnTimer = 1,
        // Confirmed: as Result_OnTimer; cancelled: as Result_OnLeave.
        Result_ConfirmedOnTimer = 2,
    };
    using ResultDelegate = qCTDelegate<void(qCModalSystemMessageGs*, bool)>;

    static constexpr f32 kCloseTimeWithoutWindow = 0.1f;

    qCModalSystemMessageGs() = default;
    ~qCModalSystemMessageGs() override;

    static void SetWindowDesc(qCGameScene* scene, const qSResourcePath& level, qCUIWindow* parent, const qSUIRect& rect,
                              const qCTDelegate<void(u32)>& openNotifier);
    static void SetKeys(qCInputKeyAction* confirm, qCInputKeyAction* cancel);
    static void SetNavigationKeys(qCInputKeyAction* up, qCInputKeyAction* down, qCInputKeyAction* right,
                                  qCInputKeyAction* left);
    static bool IsConfigured();
    static qSModalMessageSettings& GetSettings();
    // The topmost message (of this class or derived) on the stack; null when none.
    static qCModalSystemMessageGs* FindOpenMessage(const qCGameStateStack& stack);

    // Title and message; the subtitle is cleared.
    void SetTexts(const qCTString<>& title, const qCTString<>& message, u32 kind);

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void Update(const qSTime& time) override;
    void PostUpdate(const qSTime&) override {}
    virtual void Confirm();
    virtual void Cancel();
    virtual void OnButtonFocused() {}

    qCUIWindow* GetWindow() const { return m_pWindow; }
    bool IsConfirmed() const { return m_bConfirmed; }
    f32 GetInputDelay() const { return m_fInputDelay; }
    f32 GetCloseTimer() const { return m_fCloseTimer; }
    qCUIWindow* GetOkFrame() const { return m_pOkFrame; }
    qCUIWindow* GetCancelFrame() const { return m_pCancelFrame; }
    qCUINavigableZone* GetZone() const { return m_pZone; }

    qCTString<> m_sTitle;
    qCTString<> m_sSubtitle;
    qCTString<> m_sMessage;
    u32 m_uKind = Kind_OkCancel;
    u32 m_uResultMode = Result_OnLeave;
    ResultDelegate m_dResult;

protected:
    // Builds the window from the program-wide description; null when nothing is built.
    virtual qCUIWindow* LoadWindow();
    virtual void UnloadWindow();

private:
    void OnButtonHovered(const qCUIGameButton::SEvent&) { OnButtonFocused(); }
    void OnOkActivated(const qCUIGameButton::SEvent&) { Confirm(); }
    void OnCancelActivated(const qCUIGameButton::SEvent&) { Cancel(); }
    void ApplyKind();
    void Navigate();
    void StartClosing(bool fadeOut);
    // Once per showing, when keys are first read: tests wait for it rather than for the fade.
    void LogTakesKeys();
    void Forget();

    qC2dWindowDescHolder m_oHolder;
    qCUIWindow* m_pWindow = nullptr;
    qCUILabel* m_pTitleLabel = nullptr;
    qCUILabel* m_pSubtitleLabel = nullptr;
    qCUILabel* m_pMessageLabel = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    qCUIWindow* m_pOkFrame = nullptr;
    qCUIWindow* m_pCancelFrame = nullptr;
    qCUINavigable* m_pOkNavigable = nullptr;
    qCUINavigable* m_pCancelNavigable = nullptr;
    qCUIGameButton* m_pOkButton = nullptr;
    qCUIGameButton* m_pCancelButton = nullptr;
    bool m_bConfirmed = false;
    bool m_bTakesKeysLogged = false;
    f32 m_fInputDelay = -1.0f;
    f32 m_fCloseTimer = -1.0f;
};

// The clickable, focusable element of game screens: a five-state machine (standard, hovered,
// pressed, active, disabled) fed by the mouse or by the navigable it listens to, in one of three
// modes (select, push, switch), with per-state looks, element and sprite-sheet animations, sounds,
// actions and delegate lists.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"
#include "render/Texture.h"
#include "ui/elements/Navigation.h"
#include "ui/toolkit/UIPressable.h"
#include "ui/toolkit/UIWindow.h"

class qCSoundDesc;
class qCUIGameButton;

struct qSUIGameButtonState
{
    enum EType : i32
    {
        Standard = 0,
        Hovered = 1,
        Pressed = 2,
        Active = 3,
        Disabled = 4,
        Count = 5
    };
};
Q_META_ENUM(qSUIGameButtonState::EType, 0x7A3C5E40u)

struct qSUIGameButtonMode
{
    enum : i32
    {
        Select = 0,
        Push = 1,
        Switch = 2
    };
};

// What one state shows: its background as a sprite sheet, and an element animation to start.
class qCUIGameButtonStateAnim : public qISerializable
{
    Q_META_CLASS(qCUIGameButtonStateAnim, 0x0F447CA7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;

    bool m_bSpriteSheet = false;
    u32 m_uColumns = 1;
    u32 m_uRows = 1;
    u32 m_uLoopFrame = 0;
    f32 m_fFps = 12.0f;
    qCTString<> m_sElementAnimName;
};

// Run when a button enters its trigger state.
class qIUIGameButtonAction : public qISerializable
{
    Q_META_CLASS(qIUIGameButtonAction, 0x12C33FE5u)

public:
    bool Serialize(qISerializer& s) override;
    virtual void LoadResources() {}
    virtual void UnloadResources() {}
    virtual void Execute(qCUIGameButton* button) = 0;

    u32 m_uTriggerState = qSUIGameButtonState::Active;
};

class qCUIGameButton : public qCUIWindow, public qINavigableListener
{
    Q_META_CLASS(qCUIGameButton, 0x0F447CACu)

public:
    // The older names of two states.
    static constexpr i32 State_Idle = qSUIGameButtonState::Standard;
    static constexpr i32 State_Active = qSUIGameButtonState::Active;

    struct SEvent
    {
        qCUIGameButton* m_pButton = nullptr;
        bool m_bValue = true;
    };
    struct SSprite
    {
        bool m_bPlaying = false;
        f32 m_fTime = 0.0f;
        u32 m_uColumns = 1;
        u32 m_uRows = 1;
        qCTexturePtr m_oTexture;
        u32 m_uFirst = 0;
        u32 m_uLoop = 0;
        u32 m_uLast = 0;
        f32 m_fFps = 0.0f;
        // The cell shown now: first + trunc(fps x time), within [first, last].
        u32 GetFrame() const;
    };

    qCUIGameButton();
    ~qCUIGameButton() override;

    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnMouseLeave() override;
    void OnRefresh() override;
    // The sprite sheet advances with the root window's per-frame updates: the button follows its
    // root from one update list to the next.
    void OnRootChanged(qCUIDesktop* oldRoot) override;
    // The state's background (or its sprite cell), overlay and text.
    void DrawContent(qCUiDrawer& drawer) override;
    // Advances the sprite sheet.
    void UpdateSprite(f32 elapsed);

    void OnEnabledChanged(bool enabled) override;
    void OnFocusChanged(bool focused, bool byCode) override;
    void OnValidate() override;

    // With its sounds, delegate lists and actions; refused while the button or an ancestor is
    // disabled (a push button may always leave Active).
    void SetState(i32 state);
    // Look, animations and the state-changed list only.
    void ApplyState(i32 state, bool startAtEnd);
    // The look of a state without its sounds, lists or actions: Active and Hovered are taken;
    // Deactivate and Unhover go back to Standard only from Active and Hovered.
    void ActivateSilently() { ApplyState(qSUIGameButtonState::Active, false); }
    void HoverSilently() { ApplyState(qSUIGameButtonState::Hovered, false); }
    void DeactivateSilently()
    {
        if (m_iState == qSUIGameButtonState::Active)
            ApplyState(qSUIGameButtonState::Standard, false);
    }
    void UnhoverSilently()
    {
        if (m_iState == qSUIGameButtonState::Hovered)
            ApplyState(qSUIGameButtonState::Standard, false);
    }
    // The validate path of menus and navigables.
    void Press();
    void Disable();
    void Enable();
    void SetFocused(bool focused) { OnFocusChanged(focused, false); }
    void Deselect();
    void AddAction(qIUIGameButtonAction* action) { m_vActions.Append(action); }
    void ClearActions() { m_vActions.Clear(); }
    void SetListenToNavigable(bool listen);
    void AttachToNavigable();
    void RunActions(i32 state);

    i32 GetState() const { return m_iState; }
    bool IsDisabled() const { return m_iState == qSUIGameButtonState::Disabled; }
    i32 GetMode() const { return m_iMode; }
    void SetMode(i32 mode) { m_iMode = mode; }
    void SetLocked(bool locked) { m_bLocked = locked; }

    bool m_bListenToNavigable = false;
    i32 m_iMode = qSUIGameButtonMode::Push;
    bool m_bLocked = false;
    bool m_bRefocusPending = false;
    qCTexturePtr m_aBackground[qSUIGameButtonState::Count];
    qCTexturePtr m_aOverlay[qSUIGameButtonState::Count];
    qCColor m_aBackgroundColor[qSUIGameButtonState::Count];
    qCColor m_aOverlayColor[qSUIGameButtonState::Count];
    qCColor m_aTextColor[qSUIGameButtonState::Count];
    qCUIGameButtonStateAnim m_aStateAnims[qSUIGameButtonState::Count];
    // Pixels from the style's coordinates.
    i32 m_aiOverlayOffset[2] = {0, 0};
    i32 m_aiOverlaySize[2] = {0, 0};
    i32 m_aiTextOffset[2] = {0, 0};
    i32 m_aiTextSize[2] = {0, 0};
    i32 m_iFontSize = 32;
    u32 m_uAlignH = 1;
    u32 m_uAlignV = 1;
    u32 m_uFitMode = 0;
    bool m_bUpperCase = false;
    qCTVector<qIUIGameButtonAction*> m_vActions;
    const qCSoundDesc* m_pActivateSound = nullptr;
    const qCSoundDesc* m_pRefusedSound = nullptr;
    const qCSoundDesc* m_pHoverSound = nullptr;
    SSprite m_oSprite;
    qCUIPressableHelper m_oPress;
    qCDelegateList<void(const SEvent&)> m_dActivated;
    qCDelegateList<void(const SEvent&)> m_dDeactivated;
    qCDelegateList<void(const SEvent&)> m_dHovered;
    qCDelegateList<void(const SEvent&)> m_dStandard;
    qCDelegateList<void(const SEvent&)> m_dPressed;
    qCDelegateList<void(const SEvent&)> m_dEnabled;
    qCDelegateList<void(const SEvent&)> m_dDisabled;
    qCDelegateList<void(qCUIGameButton*)> m_dStateChanged;
    qCTDelegate<void(qCUIGameButton*)> m_dHoverEnter;

private:
    bool IsDrivenByNavigable() const { return m_bListenToNavigable && m_pNavigable; }
    // Plays the sound once; nothing for none.
    void PlaySound(const qCSoundDesc* sound);
    void Detach();
    void Fire(qCDelegateList<void(const SEvent&)>& list) { list.Invoke({this, true}); }

    i32 m_iState = qSUIGameButtonState::Standard;
    // The root whose update list holds UpdateSprite, if any.
    qCUIDesktop* m_pUpdateRoot = nullptr;
};

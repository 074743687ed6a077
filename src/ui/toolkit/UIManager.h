// The tool UI's central state: desktops (one root window per render window), the shared tooltip,
// the modal stack, popups, the delete queue, keyboard focus, mouse capture, hover and the drag
// record; it dispatches mouse, key and character input and runs the desktops' per-frame updates.
#pragma once

#include "kernel/containers/Vector.h"
#include "render/Font.h"
#include "render/Texture.h"
#include "ui/toolkit/UIWindow.h"

class qCUIHighlightWindow;
class qIMetaClass;

// One dragged object and its class (null when the source names none).
struct qSUIDragItem
{
    void* m_pObject = nullptr;
    const qIMetaClass* m_pClass = nullptr;
};

// The drag record: a drag runs while the item count is not 0.
struct qSUIDragData
{
    qCTVector<qSUIDragItem> m_vItems;
    qCTString<> m_sLabel;
    qCTString<> m_sDetail;
    qCTexturePtr m_oIcon;
    u32 m_uState = 2;

    bool IsEmpty() const { return m_vItems.IsEmpty(); }
    void Clear()
    {
        m_vItems.Clear();
        m_sLabel = qCTString<>();
        m_sDetail = qCTString<>();
        m_oIcon.Release();
        m_uState = 2;
    }
};

// The root window of one window tree.
class qCUIDesktop : public qCUIWindow
{
    Q_META_CLASS(qCUIDesktop, 0x0221A128u)

public:
    qCUIDesktop();
    ~qCUIDesktop() override;

    void OnContentChanged() override;
    void OnResize(const qSUIRect& old) override;
    // Fills the desktop with its background colour unless that is fully transparent.
    void DrawContent(qCUiDrawer& drawer) override;

    // Flashes a highlight over the window's client area for seconds (the largest float: 0.2 s).
    qCUIHighlightWindow* Highlight(const qCUIWindow& window, f32 seconds);

    // Calls every update callback with the frame time (seconds); callbacks may leave meanwhile.
    // The total time advances by dt first (window updaters read it).
    void RunUpdates(f32 dt)
    {
        m_fTotalTime += dt;
        m_vUpdates.Invoke(dt);
    }

    qCDelegateList<void(f32)> m_vUpdates;
    // Seconds of updates run so far.
    f32 m_fTotalTime = 0.0f;
    // Drawn after the tree when this is the first desktop.
    qCDelegateList<void(qCUiDrawer&)> m_vOverlays;
    f32 m_fMouseX = 0.0f;
    f32 m_fMouseY = 0.0f;
    f32 m_fMouseDeltaX = 0.0f;
    f32 m_fMouseDeltaY = 0.0f;
    f32 m_fMouseRatioX = 0.0f;
    f32 m_fMouseRatioY = 0.0f;
    f32 m_fMouseDeltaRatioX = 0.0f;
    f32 m_fMouseDeltaRatioY = 0.0f;
    void* m_pOwner = nullptr;
    // Told when the system mouse capture should be taken (true) or released (false).
    qCTDelegate<void(bool)> m_dSystemCapture;
    qCColor m_cBackground = {0.0f, 0.0f, 0.0f, 0.0f};
    f32 m_fAspectRatio = 1.0f;
    bool m_bMouseSeen = false;
    u32 m_uButtons = 0;
};

class qCUIManager
{
public:
    qCUIManager();
    ~qCUIManager();
    qCUIManager(const qCUIManager&) = delete;
    qCUIManager& operator=(const qCUIManager&) = delete;

    qCUIDesktop* CreateDesktop(void* owner, const qCTString<>& title);
    void DestroyDesktop(qCUIDesktop* desktop);
    // Loads the skin ("UI.png" in "Ui") and the default font (the resources' default placeholder)
    // and creates the shared tooltip window on the first desktop: after the render module started.
    void Init();
    void Uninit();
    // Deletes every queued window now, and those their closing queues.
    void FlushDeletions();
    bool IsInitialised() const { return m_bInitialised; }
    void Update(f32 frameTime);

    void DispatchMouse(qCUIDesktop* desktop, qSUIPoint position, const qSUIMouseState& state);
    // The engine's form: the five buttons held as bits (bit 0 the left one); presses and releases
    // come from the desktop's previous bits, double clicks (bit 0 left, bit 1 right) and the wheel
    // step as the engine saw them this frame.
    void SendCursor(qCUIDesktop* desktop, i32 x, i32 y, u32 buttons, u32 doubleClicks = 0, i32 wheel = 0);
    // A key press or release from the focus window up to its root.
    void DispatchKey(u32 key, bool released);
    // A typed character from the window (the focus window when null) up to its root.
    void DispatchChar(qCUIWindow* window, u32 codePoint, u32 key);

    void ShowModal(qCUIWindow* window, bool center, bool atPointer, qCUIDesktop* desktop);
    void EndModal(qCUIWindow* window);
    void EndTopModal();
    // A modal message box centred on the first desktop: the text over an "Ok" button whose click
    // queues the top modal window for deletion. Null without a desktop.
    qCUIWindow* ShowMessage(const qCTString<>& text);
    qCUIWindow* GetTopModal() const;
    bool IsModal(const qCUIWindow* window) const { return m_vModal.Contains(const_cast<qCUIWindow*>(window)); }

    void AddPopup(qCUIWindow* window);
    bool IsPopup(const qCUIWindow* window) const { return m_vPopups.Contains(const_cast<qCUIWindow*>(window)); }
    void CloseAllPopups();

    void QueueForDeletion(qCUIWindow* window);
    bool IsQueuedForDeletion(const qCUIWindow* window) const
    {
        return m_vDeletion.Contains(const_cast<qCUIWindow*>(window));
    }
    void ForgetWindow(qCUIWindow* window);

    void SetFocus(qCUIWindow* window);
    qCUIWindow* GetFocus() const { return m_pFocus; }
    qCUIDesktop* GetActiveDesktop() const;
    void SetCapture(qCUIWindow* window);
    void ReleaseCapture() { SetCapture(nullptr); }
    qCUIWindow* GetCapture() const { return m_pCapture; }
    qCUIWindow* GetMouseWindow() const { return m_pCapture ? m_pCapture : m_pHover; }
    qCUIWindow* GetHover() const { return m_pHover; }
    qCUIWindow* GetPressedWindow() const { return m_pPressed; }
    u32 GetDesktopCount() const { return m_vDesktops.GetCount(); }
    qCUIDesktop* GetDesktop(u32 index) const { return index < m_vDesktops.GetCount() ? m_vDesktops[index] : nullptr; }
    qCUIWindow* AttachTooltip(qCUIWindow* parent);
    qCUIWindow* GetTooltipWindow() const { return m_pTooltip; }
    qCUIWindow* GetTooltipOwner() const { return m_pTooltipOwner; }
    void HideSharedTooltipNow();
    const qCTVector<qCUIWindow*>& GetModalStack() const { return m_vModal; }
    const qCTVector<qCUIWindow*>& GetDeletionQueue() const { return m_vDeletion; }
    // The two skin resources every control draws with (null before Init and after Uninit).
    const qCFontPtr& GetDefaultFont() const { return m_oDefaultFont; }
    const qCTexturePtr& GetSkinTexture() const { return m_oSkinTexture; }
    // A skin from elsewhere than the resources (tools and tests); Init replaces it.
    void SetSkinTexture(const qCTexturePtr& skin) { m_oSkinTexture = skin; }

    // Used by the windows' own input handling.
    bool m_bDispatching = false;
    qCUIWindow* m_pDragCandidate = nullptr;
    qSUIPoint m_oDragPress;
    qSUIDragData m_oDrag;
    bool m_bDropAccepted = false;
    qCUIWindow* m_pTooltip = nullptr;
    qCUIWindow* m_pTooltipOwner = nullptr;
    qCUIWindow* m_pHover = nullptr;
    qCUIWindow* m_pPressed = nullptr;
    qCUIWindow* m_pKeyTarget = nullptr;
    f32 m_fFrameTime = 0.0f;
    // Raised while a content update pass runs (content sizes are applied once after it).
    u32 m_uContentPass = 0;
    // The game's cursor mode: 1 keeps the hierarchical mouse dispatch off.
    u32 m_uCursorMode = 0;
    qCUIWindow* m_pFocus = nullptr;
    qCUIWindow* m_pCapture = nullptr;

private:
    void Unblock(qCUIDesktop* desktop);
    void BubbleKey(qCUIWindow* start, qSUIKeyEvent& event);

    bool m_bInitialised = false;
    qCFontPtr m_oDefaultFont;
    qCTexturePtr m_oSkinTexture;
    qCTVector<qCUIWindow*> m_vModal;
    qCTVector<qCUIDesktop*> m_vDesktops;
    qCTVector<qCUIWindow*> m_vPopups;
    qCTVector<qCUIWindow*> m_vDeletion;
};

// The process-wide manager (null before it is made and after it is gone).
qCUIManager* GetUIManager();

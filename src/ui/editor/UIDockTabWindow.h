// Docking: tool windows live as tabs of dock windows. A dock shows one tab at a time under a
// 20-pixel strip of 160-pixel headers; the user activates (left), closes (middle), undocks (right)
// and drags tabs. Floating docks fill an operating-system window of their own (a render window
// of the window manager with a UI root of its own). The dock manager lists every dock and the registered tab kinds (named factories whose
// tabs return to a home dock).
#pragma once

#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"

class qCUIDockTabWindow;
class qIMetaClass;

class qIRenderWindow;

struct qSUiDockTabKind
{
    qCTString<> m_sKindName;
    qCTString<> m_sWindowName;
    qCTString<> m_sHomeDockName;
    const qIMetaClass* m_pFactoryClass = nullptr;
    qCTDelegate<qCUIWindow*()> m_dFactory;
    qCTexturePtr m_oIcon;
};

class qCUIDockTabWindow : public qCUILayoutWindow
{
    Q_META_CLASS(qCUIDockTabWindow, 0x05ADBB69u)

public:
    static constexpr i32 kStripHeight = 20;
    static constexpr i32 kHeaderWidth = 160;

    qCUIDockTabWindow();
    ~qCUIDockTabWindow() override;

    void Render(qCUiDrawer& drawer) override;
    // Grey when empty, then the tab strip.
    void DrawContent(qCUiDrawer& drawer) override;
    void OnMouseEvent(qSUIMouseEvent& event) override;
    void OnDragDrop(qSUIDragEvent& event) override;
    void OnResize(const qSUIRect& old) override;

    // The window fills the client area and becomes the only visible tab.
    void AddTab(qCUIWindow* window);
    void ShowOnlyTab(qCUIWindow* window);
    void CloseTab(qCUIWindow* window);
    bool ConfirmClose(qCUIWindow* window) const;
    // Pane collapse, the visible tab, the OS window's title; an empty floating dock's OS window
    // goes.
    void UpdateDockState();

    u32 GetTabCount() const { return GetChildCount(); }
    qCUIWindow* GetTab(u32 index) const;
    i32 GetTabIndex(const qCUIWindow* window) const;
    qCUIWindow* GetActiveTab() const;
    // The tab whose header holds x (strip coordinates), null past the last.
    qCUIWindow* GetTabAt(i32 x) const;
    bool IsPinned(const qCUIWindow* window) const { return m_vPinned.Contains(const_cast<qCUIWindow*>(window)); }
    bool IsFloating() const { return m_bFloating; }
    qIRenderWindow* GetOSWindow() const { return m_pOSWindow; }
    // Binds the dock to its OS window: raised when activated, closed only when every tab agrees,
    // its tabs closed and its UI root let go when it goes.
    void AttachOSWindow(qIRenderWindow* window);

    // The OS window's listeners.
    void OnOSWindowActivated(qIRenderWindow* window);
    void OnOSWindowCloseQuery(qIRenderWindow* window, bool& refuse);
    void OnOSWindowClosed(qIRenderWindow* window);

    bool m_bCollapsedByDock = false;
    bool m_bFloating = false;
    qIRenderWindow* m_pOSWindow = nullptr;
    qCTVector<qCUIWindow*> m_vPinned;
    qCTDelegate<void(qSUIWindowEvent&)> m_dClose;

private:
    void DetachOSWindow();
};

class qCUiDockManager
{
public:
    static constexpr const char* kFloatingPrefix = "FLT~";

    qCUiDockManager() = default;
    ~qCUiDockManager();
    qCUiDockManager(const qCUiDockManager&) = delete;
    qCUiDockManager& operator=(const qCUiDockManager&) = delete;

    qCUIDockTabWindow* FindDock(const qCTString<>& name) const;
    qSUiDockTabKind* FindTabKind(const qCTString<>& kindName) const;
    qSUiDockTabKind* GetTabKind(qCUIWindow* window) const;
    qCUIWindow* FindTabOfKind(const qSUiDockTabKind* kind) const;
    qCUIWindow* FindTabWindow(const qCTString<>& windowName) const;
    qCUIDockTabWindow* FindDockOf(const qCUIWindow* window) const;
    qCUIWindow* FindFirstTabOfClass(const qIMetaClass* cls) const;
    void CollectTabsOfClass(const qIMetaClass* cls, qCTVector<qCUIWindow*>& out) const;
    // "dock/name/index".
    qCUIWindow* FindTabByPath(const qIMetaClass* cls, const qCTString<>& path) const;
    static qCTString<> GetTabPath(const qCUIDockTabWindow* dock, const qCUIWindow* window);
    qSUiDockTabKind* RegisterTabKind(const qCTString<>& windowName, const qCTString<>& homeDockName,
                                     qCTDelegate<qCUIWindow*()> factory, const qCTString<>& kindName,
                                     const qCTString<>& iconPath);
    qSUiDockTabKind* RegisterTabKind(const qCTString<>& windowName, const qCTString<>& homeDockName,
                                     const qIMetaClass* factoryClass, const qCTString<>& iconPath);
    qCUIWindow* CreateTabWindow(qSUiDockTabKind* kind) const;
    qCUIWindow* OpenTab(const qCTString<>& kindName);
    void ActivateTab(qCUIWindow* window);
    bool CanCloseAll() const;
    static bool IsFloatingDockName(const qCTString<>& name);
    bool CloseTabOfManager(qCUIWindow* window);
    // A floating dock filling a new OS window of that client size (null without a window manager
    // or a UI manager, or when the window cannot be made).
    qCUIDockTabWindow* CreateFloatingDock(qSUIPoint size);
    qCUIDockTabWindow* MoveToFloatingDock(qCUIWindow* window, qSUIPoint size);
    void ReleaseTabKinds();

    const qCTVector<qCUIDockTabWindow*>& GetDocks() const { return m_vDocks; }
    const qCTVector<qSUiDockTabKind*>& GetTabKinds() const { return m_vTabKinds; }

    // Kept by the docks themselves.
    void AddDock(qCUIDockTabWindow* dock) { m_vDocks.Append(dock); }
    void RemoveDock(qCUIDockTabWindow* dock) { m_vDocks.Remove(dock); }

private:
    qCTVector<qCUIDockTabWindow*> m_vDocks;
    qCTVector<qSUiDockTabKind*> m_vTabKinds;
};

// The registry in use: the static one from start-up to exit, null after.
qCUiDockManager* GetUiDockManager();
// The desktop of the editor's main window (the first one); tests may set another.
qCUIDesktop* GetDockDesktop();
void SetDockDesktop(qCUIDesktop* desktop);
// The name of a new floating dock: "FLT~" and a random version-4 identifier.
qCTString<> MakeFloatingDockName();

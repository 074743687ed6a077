// The collapsible section of tool windows: a clickable header (arrow, optional icon, title) above a
// panel holding the section's content, shown or hidden as the section opens or closes. A section
// can remember its state under a key for the run, be locked open, and hide its header while its
// panel is empty.
#pragma once

#include "render/Texture.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIToolGlobals.h"

class qCUIOpenCloseWindow;

class qCUIOpenCloseWindowPanel : public qCUILayoutWindow
{
    Q_META_CLASS(qCUIOpenCloseWindowPanel, 0x179Au)

public:
    explicit qCUIOpenCloseWindowPanel(qCUIOpenCloseWindow* section = nullptr);
    // The section lays itself out again.
    void OnChildAdded(qCUIWindow* child) override;

    qCUIOpenCloseWindow* m_pSection = nullptr;
};

class qCUIOpenCloseWindow : public qCUIWindow
{
    Q_META_CLASS(qCUIOpenCloseWindow, 0x1688u)

public:
    // The title is made through the class (a label when null).
    explicit qCUIOpenCloseWindow(const qIMetaClass* titleClass = nullptr);

    // Nothing while locked; shows or hides the panel, remembers the state under the key, tells
    // the delegate.
    void Open(bool open);
    // Open on every section of the window's subtree, the window included.
    static void SetOpenRecursive(qCUIWindow* window, bool open);
    // Locking opens first.
    void SetLocked(bool locked);
    // The remembered state for the key, else the default, is applied.
    void SetStateKey(const qCTString<>& key, bool openByDefault);
    void SetIconTexture(const qCTexturePtr& texture);
    void SetIcon(const qCTString<>& path);
    void SetTitleScale(f32 scale);
    void SetHeaderColor(const qCColor& colour);
    void SetIndent(i32 indent);
    qCUILayoutWindow* GetHeaderExtra();
    // Forgets every remembered state.
    static void ClearRememberedStates();
    // The arrows every section shows: open while closed, close while open ("Editor" archive).
    static qTEditorTextureRef& GetOpenIconResource() { return s_oOpenIcon; }
    static qTEditorTextureRef& GetCloseIconResource() { return s_oCloseIcon; }

    void UpdateContent() override;
    void SetText(const qCTString<>& text) override;
    void OnBeforeLayout(bool measure) override;
    void OnMouseEvent(qSUIMouseEvent& event) override;
    void DrawContent(qCUiDrawer& drawer) override;

    qCTDelegate<void(qSUIMouseEvent&, bool)> m_dOpenClose;
    qCUILayoutWindow* m_pHeader = nullptr;
    qCUILayoutWindow* m_pHeaderExtra = nullptr;
    qCUIWindow* m_pTitle = nullptr;
    qCUIOpenCloseWindowPanel* m_pPanel = nullptr;
    i32 m_iIndent = 8;
    qCTexturePtr m_oIcon;
    bool m_bOpen = true;
    bool m_bHideHeaderWhenEmpty = false;
    bool m_bLocked = false;
    qCTString<> m_sStateKey;
    qCTexturePtr m_oOpenIcon;
    qCTexturePtr m_oCloseIcon;
    qCColor m_cHeaderOpen;
    qCColor m_cHeaderClosed;
    qCColor m_cHeaderLine;

private:
    static qTEditorTextureRef s_oOpenIcon;
    static qTEditorTextureRef s_oCloseIcon;
};

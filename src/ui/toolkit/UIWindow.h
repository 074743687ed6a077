// The tool UI's window: a node of a window tree under a desktop, with a position, a size including
// four client margins, an intrusive child list (first = back-most, last = front-most), fades, and
// the input side (mouse routing, hover, click focus, drags, key bubbling, tab and directional
// navigation, tooltips). The UI manager holds the focus, capture, hover and modal state.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"
#include "render/Font.h"

#include <cstddef>
#include <vector>

class qC2dElementAnim;
class qCUIWindow;
class qCUIDesktop;
struct qSDroppedFile;
class qCUIButton;
class qCUICheckBox;
class qCUIDeferredRenderWindow;
class qCUILabel;
class qCUILayoutWindow;
class qCUIOpenCloseWindow;
class qCUIPicture;
class qCUIPictureButton;
class qCTexture;
class qCUISpinner;
class qCUIColorZoneWindow;
class qCUIEdit;
class qCUIScrollBar;
class qCUITreeView;
class qIUILayouter;
class qIUIWindowUpdater;
class qCUiDrawer;
class qCRenderTarget;
class qCRenderCommandBuffer;
class qIMetaClass;
class qIRenderWindow;
struct qSUIDragData;

struct qSUIPoint
{
    i32 m_iX = 0;
    i32 m_iY = 0;
};

struct qSUIRect
{
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;

    friend bool operator==(const qSUIRect&, const qSUIRect&) = default;
};

// Five buttons (left, right, middle, two side buttons), then the wheel step (-1, 0, +1).
struct qSUIMouseState
{
    enum : u32
    {
        Left = 0,
        Right = 1,
        Middle = 2,
        ButtonCount = 5
    };
    struct Button
    {
        u8 m_uHeld = 0;
        u8 m_uPressed = 0;
        u8 m_uReleased = 0;
        u8 m_uDoubleClicked = 0;
    };
    Button m_aButtons[ButtonCount];
    i8 m_iWheel = 0;

    bool AnyPressed() const
    {
        return m_aButtons[Left].m_uPressed || m_aButtons[Right].m_uPressed || m_aButtons[Middle].m_uPressed;
    }
    bool AnyHeld() const { return m_aButtons[Left].m_uHeld || m_aButtons[Right].m_uHeld || m_aButtons[Middle].m_uHeld; }
};

struct qSUIMouseEvent
{
    qCUIWindow* m_pWindow = nullptr;
    i32 m_iX = 0;
    i32 m_iY = 0;
    qSUIMouseState m_oState;
    bool m_bFirst = true;
};

struct qSUIDragEvent
{
    qCUIWindow* m_pWindow = nullptr;
    i32 m_iX = 0;
    i32 m_iY = 0;
    qSUIDragData* m_pData = nullptr;
    bool m_bAccepted = false;
    bool m_bReleased = false;
    bool m_bBegin = false;
    qCTString<> m_sFeedback;
};

// A key event carries the key code (code point and character 0); a character event key code 0.
struct qSUIKeyEvent
{
    qCUIWindow* m_pWindow = nullptr;
    bool m_bHandled = false;
    u32 m_uCodePoint = 0;
    u32 m_uKeyCode = 0;
    u8 m_uCharacter = 0;
    bool m_bReleased = false;
    bool m_bStop = false;
};

struct qSUIChangeEvent
{
    qCUIWindow* m_pSender = nullptr;
    bool m_bFinal = false;
};

// {window, handled}, then the arguments of the event that uses it: show {visible}, focus {other,
// gained}, tooltip {first, tooltip window}.
struct qSUIWindowEvent
{
    qCUIWindow* m_pWindow = nullptr;
    bool m_bHandled = false;
    bool m_bVisible = false;
    qCUIWindow* m_pOther = nullptr;
    bool m_bGained = false;
    bool m_bFirst = true;
    qCUIWindow* m_pTooltip = nullptr;
};

// The point query's arguments: the window asked and the point, in its client coordinates.
struct qSUIPointQueryEvent
{
    qCUIWindow* m_pWindow = nullptr;
    qSUIPoint m_oPoint;
};

struct qSUIResizeEvent
{
    qCUIWindow* m_pWindow = nullptr;
    qSUIRect m_rOld;
};

class qCUIWindow
{
    Q_META_CLASS(qCUIWindow, 0x168Bu)

public:
    enum : u8
    {
        Flag_AutoWidth = 0x01,
        Flag_AutoHeight = 0x02,
        Flag_ClipChildren = 0x04,
        Flag_Hovered = 0x08,
        Flag_Visible = 0x10,
        Flag_Enabled = 0x20,
        Flag_MouseTarget = 0x40,
        Flag_TabStop = 0x80,
    };
    enum : u8
    {
        Flag2_FocusOnClick = 0x01,
        Flag2_Navigable = 0x02,
    };
    enum : u8
    {
        State_Closing = 0x01,
        State_Closed = 0x02,
        State_Updating = 0x04,
        State_LayoutSuspended = 0x08,
        State_Blocked = 0x20,
        State_Modal = 0x40,
    };
    enum : u32
    {
        Anchor_Top = 1,
        Anchor_Bottom = 2,
        Anchor_Left = 4,
        Anchor_Right = 8,
    };

    qCUIWindow();
    virtual ~qCUIWindow();
    // Made and freed through the engine's memory manager, as their meta classes make them.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
    qCUIWindow(const qCUIWindow&) = delete;
    qCUIWindow& operator=(const qCUIWindow&) = delete;

    // ---- virtual operations
    virtual void OnDragDrop(qSUIDragEvent& event);
    // A file dropped from outside the program over this window.
    virtual void OnFileDrop(const qSDroppedFile& drop);
    virtual void OnMouseEvent(qSUIMouseEvent& event);
    virtual void OnKey(qSUIKeyEvent&) {}
    virtual qCUIWindow* OnChange(const qSUIChangeEvent& event);
    virtual void UpdateContent() {}
    virtual void OnChildAdded(qCUIWindow* child);
    virtual void OnParentChanged();
    virtual void OnRootChanged(qCUIDesktop* oldRoot);
    virtual void OnClose();
    virtual void SetText(const qCTString<>& text);
    virtual void SetEnabled(bool enabled) { SetFlag(Flag_Enabled, enabled); }
    virtual void OnContentChanged();
    virtual bool HitTest(qSUIPoint point) const;
    virtual qCUIWindow* FindWindowAt(qSUIPoint point, bool anyWindow);
    virtual void OnDragOver(qSUIPoint point, const qSUIMouseState& state, qSUIDragData& data);
    virtual void OnMouse(qSUIPoint point, const qSUIMouseState& state);
    virtual void OnMouseLeave();
    virtual void OnBeforeLayout(bool) {}
    virtual void OnVisibilityChanged(qCUIWindow*) {}
    virtual void OnResize(const qSUIRect& old);
    virtual void OnFocusGained();
    virtual void OnFocusLost(qCUIWindow* newFocus);
    virtual void OnRefresh();
    // Asks the point query delegate about the point.
    virtual void OnPointQuery(const qSUIPoint& point);
    // Tells the window and its descendants that their place on screen may have changed (the
    // moved callback of each, parents first): callers run it after moving a window tree.
    void NotifyMoved();
    virtual void OnDescendantChanged();
    virtual void OnSiblingsChanged();
    virtual void SetTextColor(const qCColor& colour) { m_cTextColor = colour; }
    // Called by a layouter once it placed this window, before its own layouter runs.
    virtual void OnLayoutDone() {}
    // Draws the window and its subtree (back to front) under the drawer's origin and clip.
    virtual void Render(qCUiDrawer& drawer);
    // The window's own drawing: its frame style.
    virtual void DrawContent(qCUiDrawer& drawer);
    // True when DrawContent fills the client rectangle with content that hides what lies under
    // it, as the window's own settings and its texture's file tell (never from drawn pixels).
    virtual bool DrawsOpaqueClient() const { return false; }
    // True when windows drawing opaque content (each with its ancestors shown at full alpha,
    // untransformed, not fading and not animating) together cover this root's whole rectangle:
    // whatever lies under the root's drawing cannot be seen.
    bool IsCoveredOpaquely() const;
    // Directional navigation's activation at a point: true when the window acted (buttons click).
    virtual bool OnActivate(qSUIPoint) { return false; }

    // Draws this window's tree with a drawer made for it (nothing before the manager is ready or
    // while the window is fully transparent). The render window, when given and focused, places
    // the drag feedback box at its pointer while a drag runs.
    void RenderRoot(const qCRenderTarget* target, const qIRenderWindow* renderWindow, qCRenderCommandBuffer* commandList);
    // The same with the caller's drawer.
    void RenderRootWith(qCUiDrawer& drawer, const qCRenderTarget* target, const qIRenderWindow* renderWindow = nullptr);
    // Frame styles 0, 3, 4, 5, 6 in the scheme colours; alpha 0 means the global alpha.
    void DrawFrame(qCUiDrawer& drawer, i32 style, f32 alpha);

    // ---- tree and lifetime
    void AddChild(qCUIWindow* child);
    void RemoveChild(qCUIWindow* child);
    static void SetRoot(qCUIWindow* window, qCUIDesktop* root);
    void DeleteChildren();
    void Close();
    void QueueDelete();
    void CloseAndQueueDelete();
    void CloseAndDelete();
    void BringToFront();
    void SendToBack();
    qCUIWindow* AddWindow();
    // A layout window child with zero margins and the layouter (null: the default one).
    qCUILayoutWindow* AddLayoutWindow(qIUILayouter* layouter = nullptr);
    // Layout window children stacking their children vertically or horizontally (the mini
    // layouters).
    qCUILayoutWindow* AddVerticalLayoutWindow();
    qCUILayoutWindow* AddHorizontalLayoutWindow();
    // A picture button child sized like its picture once loaded; an empty path or a null texture
    // gives a button without a picture.
    qCUIPictureButton* AddPictureButton(const qCTResourcePtr<qCTexture>& texture);
    qCUIPictureButton* AddPictureButton(const qCTString<>& path);
    // The same window, not added anywhere: the caller owns it.
    static qCUILayoutWindow* CreateLayoutWindow();
    qCUIDeferredRenderWindow* AddDeferredRenderWindow();
    // A label child showing the text (content sized), and a picture child showing the texture at a
    // resource path ("Ui\\Pic.png"; an empty path shows none).
    // With frame, the label draws its frame style behind the text.
    qCUILabel* AddLabel(const qCTString<>& text, bool frame = false);
    // A picture child: without a texture, with a texture (once loaded, the picture and its
    // minimum client size are the texture's size), or with the texture at a resource path.
    qCUIPicture* AddPicture();
    qCUIPicture* AddPicture(const qCTResourcePtr<qCTexture>& texture);
    qCUIPicture* AddPicture(const qCTString<>& path);
    qCUIButton* AddButton(const qCTString<>& text);
    qCUICheckBox* AddCheckBox(const qCTString<>& text);
    // A spinner child (defined with the edit fields).
    qCUISpinner* AddSpinner();
    qCUIColorZoneWindow* AddColorZone();
    // An edit child without text, and a scroll bar child (each defined with its class).
    qCUIEdit* AddEdit();
    qCUIScrollBar* AddScrollBar();
    qCUIOpenCloseWindow* AddOpenCloseWindow(const qCTString<>& title);
    // A tree view child (defined with the tree view).
    qCUITreeView* AddTreeViewChild();
    // The window's own font (null: inherited); a change updates the content of the whole subtree
    // once and lays it out again.
    void SetFont(const qCFontPtr& font);
    // The nearest font up the parent chain, else the manager's default font (null without one).
    const qCFontPtr& GetFontSettings() const;
    // Binds the window to a deferred render window (null unbinds): it is drawn only there, listed
    // while it has a root.
    void SetRenderTarget(qCUIDeferredRenderWindow* target);
    qCUIDeferredRenderWindow* GetRenderTarget() const { return m_pRenderTarget; }

    // ---- geometry
    void SetPosition(i32 x, i32 y);
    void SetSize(i32 width, i32 height);
    void SetWidth(i32 width);
    void SetHeight(i32 height);
    void SetAutoWidth(bool on) { SetFlag(Flag_AutoWidth, on); }
    void SetAutoHeight(bool on) { SetFlag(Flag_AutoHeight, on); }
    void SetContentSize(i32 width, i32 height);
    void ApplyContentSize();
    qSUIPoint GetPreferredSize();
    void SetAnchor(u32 bits);
    u32 SetAnchorBits(u32 bits);
    void Center();
    void CenterHorizontally();
    void CenterVertically();
    void FillParent(bool anchor);
    void ClampToParent(bool resize);
    qSUIRect GetRect() const { return {m_iX, m_iY, m_iWidth, m_iHeight}; }
    void FillParentWidth();
    void FillParentHeight(bool anchor, i32 inset);
    void KeepInParentHorizontally(i32 spanX, i32 spanWidth);
    // The largest rectangle of that width / height ratio in the parent's client area, centred.
    void FitAspect(f32 ratio);
    // FitAspect at the window's current width / height ratio.
    void FitOwnAspect();
    // One edge of SetAnchor at a time (the parent's margin and the window's anchor distance), then
    // the resize notification.
    void AlignLeft();
    void AlignTop();
    void AlignRight();
    void AlignBottom();
    qSUIRect GetBoundsWithChildren() const;
    qSUIPoint GetClientOriginInRoot() const;
    // The client origin in the root plus the window's size.
    qSUIPoint GetClientFarCornerInRoot() const;
    qSUIPoint GetPositionInRoot() const;
    f32 GetGlobalAlpha() const;
    void SetMargins(i32 left, i32 top, i32 right, i32 bottom);
    void SetMargins(i32 horizontal, i32 vertical) { SetMargins(horizontal, vertical, horizontal, vertical); }
    void SetSpacing(i32 left, i32 top, i32 right, i32 bottom);
    void SetSize(qSUIPoint size) { SetSize(size.m_iX, size.m_iY); }
    void SetX(i32 x) { SetPosition(x, m_iY); }
    void SetY(i32 y) { SetPosition(m_iX, y); }
    qSUIPoint GetPosition() const { return {m_iX, m_iY}; }
    i32 GetX() const { return m_iX; }
    i32 GetRight() const { return m_iX + m_iWidth; }
    qSUIPoint GetCenter() const { return {m_iX + m_iWidth / 2, m_iY + m_iHeight / 2}; }
    // The larger of the minimum and content size per axis, capped by a positive maximum; the outer
    // form adds the margins.
    qSUIPoint GetInnerPreferredSize() const;
    qSUIPoint GetOuterPreferredSize() const;

    // ---- visibility and fades
    bool Show(bool visible, bool immediate = false);
    void HideNow();
    void ApplyVisibilityNow();
    void SetOpacity(f32 opacity);
    // The per-frame fade and animation step (the update link's function), dt in seconds.
    void UpdateFade(f32 dt);
    // Plays an animation from 0 over its duration (looping or once), joining the root's updates.
    void PlayAnim(const qC2dElementAnim* anim, bool loop);
    // The same by registered name: false, changing nothing, for an empty or unknown name.
    bool PlayAnimByName(const qCTString<>& name, bool loop);
    void StopAnim();
    // The animation playing; null for none.
    const qC2dElementAnim* GetAnim() const { return m_pAnim; }
    // The animation evaluated in step with the show/hide fades (not owned); null for none.
    void SetShowAnim(const qC2dElementAnim* anim) { m_pShowAnim = anim; }
    const qC2dElementAnim* GetShowAnim() const { return m_pShowAnim; }
    bool IsFading() const { return m_bFadeRunning; }
    void ShowNow() { Show(true, true); }
    void FadeIn() { Show(true, false); }
    void FadeOut() { Show(false, false); }
    void SetVisible(bool visible) { Show(visible, false); }
    void SetVisibleNow(bool visible) { Show(visible, true); }
    f32 GetOpacity() const { return m_fOpacity; }
    // The time over which Show fades when not immediate, in seconds.
    void SetFadeTime(f32 seconds) { m_fFadeTime = seconds; }
    f32 GetFadeTime() const { return m_fFadeTime; }
    void SetUserValue(const u64& value) { m_uUserValue = value; }
    const u64& GetUserValue() const { return m_uUserValue; }

    // ---- layout
    void Layout(bool measure);
    void RequestLayout();
    void ResumeLayout();
    void SetLayouter(qIUILayouter* layouter) { m_pLayouter = layouter; }
    qIUILayouter* GetLayouter() const { return m_pLayouter; }

    // ---- focus, capture, navigation, tooltips
    void SetFocus();
    void KillFocus();
    bool HasFocus() const;
    bool IsAncestorOfFocus() const;
    // True when a lies on b's parent chain (a window is not its own ancestor).
    static bool IsAncestorOf(const qCUIWindow* a, const qCUIWindow* b);
    void SetCapture();
    void ReleaseCapture();
    static qCUIWindow* MoveFocus(qCUIWindow* container, qSUIPoint direction);
    static bool NavigateFocus(qCUIWindow* container, qSUIPoint direction, bool activate);
    static qCUIWindow* FindFirstNavigable(qCUIWindow* window);
    static qCUIWindow* FindFirstTabStop(qCUIWindow* window, bool backward);
    static qCUIWindow* FocusNextTabStop(qCUIWindow* container, qCUIWindow* from, bool backward);
    void SetTooltip(const qCTString<>& text);
    void ShowTooltip(qSUIPoint point);
    // The shared tooltip with this text at the point (an empty text hides it).
    void ShowTooltipText(qSUIPoint point, const qCTString<>& text);
    void HideTooltip();
    bool IsTooltipShowing() const;
    void PlaceTooltip(qCUIWindow* tooltip, qSUIPoint point);

    // ---- searches
    qCUIWindow* FindChild(const qCTString<>& name) const;
    qCUIWindow* FindDescendant(const qCTString<>& name) const;
    qCUIWindow* FindByPath(const char* path) const;
    qCUIWindow* FindChild(const qCTString<>& name, u64 userValue, const qIMetaClass* cls) const;
    qCUIWindow* FindChildOfKind(const qCTString<>& name, const qIMetaClass* cls) const;
    qCUIWindow* FindChildOfKind(const qIMetaClass* cls) const;
    qCUIWindow* FindCommandButton(u64 userValue) const;
    // Depth-first, pre-order: each child is tested before its own subtree.
    qCUIWindow* FindDescendantOfKind(const qCTString<>& name, const qIMetaClass* cls) const;
    qCUIWindow* FindDescendantOfKind(const qIMetaClass* cls) const;
    qCUIWindow* FindAncestorOfKind(const qIMetaClass* cls) const;
    template <class T>
    T* FindDescendantOf(const qCTString<>& name) const
    {
        return static_cast<T*>(FindDescendantOfKind(name, T::GetStaticMetaClass()));
    }
    bool IsKindOf(const qIMetaClass* cls) const;
    // The visitor answers 0 to descend, 1 to skip the child's subtree, anything else to stop;
    // the result is 1 when stopped.
    template <class TVisitor>
    u32 VisitDescendants(TVisitor&& visitor)
    {
        for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        {
            const u32 answer = visitor(child);
            if (answer == 0 && child->VisitDescendants(visitor) == 1)
                return 1;
            if (answer > 1)
                return 1;
        }
        return 0;
    }
    qCUIWindow* GetTopAncestor() const;
    bool IsDescendantOf(const qCUIWindow* window) const;
    bool IsVisibleInTree() const;
    bool IsEnabledInTree() const;
    bool IsInputAllowed() const;
    void SetName(const qCTString<>& name) { m_sName = name; }
    const qCTString<>& GetName() const { return m_sName; }

    // ---- per-frame updates (joined to the root's update list)
    // The fade and animation's own entry, through its link: the window's other updates and the
    // updating state are left alone.
    void JoinUpdates();
    void LeaveUpdates();
    bool IsFadeUpdateJoined() const { return m_oUpdateLink.IsConnected(); }
    // A member of the window called every frame from the root's update list (false without a
    // root); the updating state marks it. RemoveUpdate takes the same member away.
    bool AddUpdate(const qCTDelegate<void(f32)>& member);
    void RemoveUpdate(const qCTDelegate<void(f32)>& member);
    // Window updaters: attach needs a root (false otherwise); the window detaches every one of
    // them when it closes or goes.
    bool AddUpdater(qIUIWindowUpdater* updater);
    void RemoveUpdater(qIUIWindowUpdater* updater);
    void DetachUpdaters();

    // ---- script methods (level data may pass anything: they change only what they name)
    // Texts come as C strings; a null one reads as empty.
    qCUIPicture* Sc_AddPicture(const char* path);
    qCUILabel* Sc_AddLabel(const char* text);
    // An empty or unknown path leaves the font as it is.
    void Sc_SetFont(const char* path);
    void Sc_SetTitle(const char* title) { SetText(qCTString<>(title ? title : "")); }
    void Sc_SetPosition(i32 x, i32 y) { SetPosition(x, y); }
    void Sc_SetSize(i32 width, i32 height) { SetSize(width, height); }
    i32 Sc_GetWidth() const { return m_iWidth; }
    i32 Sc_GetHeight() const { return m_iHeight; }
    void Sc_Delete() { QueueDelete(); }
    // Each component's low byte over 255, alpha 1.
    void Sc_SetTextColor(i32 red, i32 green, i32 blue);
    static void _RegisterMembers(qIMetaClass* meta);

    // ---- accessors
    qCUIWindow* GetParent() const { return m_pParent; }
    qCUIDesktop* GetRoot() const { return m_pRoot; }
    qCUIWindow* GetFirstChild() const { return m_pFirstChild; }
    qCUIWindow* GetLastChild() const { return m_pLastChild; }
    qCUIWindow* GetNext() const { return m_pNext; }
    qCUIWindow* GetPrev() const { return m_pPrev; }
    u32 GetChildCount() const { return m_uChildCount; }
    bool HasFlag(u8 flag) const { return (m_uFlags & flag) != 0; }
    void SetFlag(u8 flag, bool on) { m_uFlags = on ? u8(m_uFlags | flag) : u8(m_uFlags & ~flag); }
    bool HasState(u8 state) const { return (m_uState & state) != 0; }
    void SetState(u8 state, bool on) { m_uState = on ? u8(m_uState | state) : u8(m_uState & ~state); }
    bool IsVisible() const { return HasFlag(Flag_Visible); }
    bool IsEnabled() const { return HasFlag(Flag_Enabled); }
    bool IsMouseTarget() const { return HasFlag(Flag_MouseTarget); }
    f32 GetAlpha() const { return m_fAlpha; }
    // The current opacity, set directly; the next fade or immediate show moves it again.
    void SetAlpha(f32 alpha) { m_fAlpha = alpha; }
    const qCTString<>& GetText() const { return m_sText; }

    // ---- delegates
    qCTDelegate<void(qSUIPointQueryEvent&)> m_dPointQuery;
    qCTDelegate<void(qSUIMouseEvent&)> m_dMouse;
    qCTDelegate<void(qSUIKeyEvent&)> m_dKeyFirst;
    qCTDelegate<void(qSUIKeyEvent&)> m_dKeyLast;
    qCTDelegate<bool(qSUIWindowEvent&, bool)> m_dShow;
    qCTDelegate<void(qSUIWindowEvent&)> m_dFocus;
    qCTDelegate<void(qSUIMouseEvent&)> m_dClose;
    qCTDelegate<void(qSUIMouseEvent&)> m_dRefresh;
    // Called by NotifyMoved: the window's place on screen may have changed.
    qCTDelegate<void(qSUIWindowEvent&)> m_dMoved;
    qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)> m_dChange;
    qCTDelegate<void(qSUIDragEvent&)> m_dDragDrop;
    qCTDelegate<void(const qSDroppedFile&)> m_dFileDrop;
    qCTDelegate<qCUIWindow*(qSUIWindowEvent&)> m_dTooltip;
    qCTDelegate<void(qSUIWindowEvent&)> m_dTooltipHide;
    qCTDelegate<void(qCUiDrawer&)> m_dDraw;
    qCDelegateList<void(bool)> m_vFadeListeners;
    qCDelegateList<void(const qSUIResizeEvent&)> m_vResizeListeners;
    // The refresh list: called for this window and its descendants when the child list of their
    // parent or of any ancestor changed (a subtree moved under another parent) and by OnRefresh.
    qCDelegateList<void(qCUIWindow*)> m_vSiblingListeners;

    // ---- fields
    qIUILayouter* m_pLayouter = nullptr;
    qCTString<> m_sTooltip;
    qCColor m_cTextColor = {1.0f, 1.0f, 1.0f, 1.0f};
    qCTString<> m_sText;
    u32 m_uAnchor = 0;
    i32 m_iAnchorLeft = 0;
    i32 m_iAnchorTop = 0;
    i32 m_iAnchorRight = 0;
    i32 m_iAnchorBottom = 0;
    i32 m_iMarginLeft = 5;
    i32 m_iMarginTop = 5;
    i32 m_iMarginRight = 5;
    i32 m_iMarginBottom = 5;
    // Gaps a layouter keeps around this window when it places it in its parent.
    i32 m_iSpacingLeft = 0;
    i32 m_iSpacingTop = 0;
    i32 m_iSpacingRight = 0;
    i32 m_iSpacingBottom = 0;
    i32 m_iMinWidth = 0;
    i32 m_iMinHeight = 0;
    i32 m_iMaxWidth = 0;
    i32 m_iMaxHeight = 0;
    u8 m_uFlags = 0x77;
    u8 m_uFlags2 = Flag2_FocusOnClick;
    u64 m_uUserValue = 0;
    f32 m_fOpacity = 1.0f;
    f32 m_fFadeTime = 0.0f;
    i32 m_iFrameStyle = 0;
    f32 m_fRotation = 0.0f;
    // Extra 2D transform when drawn (a, b, c, d, e, f: x' = a x + c y + e, y' = b x + d y + f).
    f32 m_aTransform[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    i32 m_iScrollX = 0;
    i32 m_iScrollY = 0;
    qCTString<> m_sName;
    // The layout rectangle starts as the rectangle itself: a window laid out before its first resize
    // has not moved, so the null layouter passes no change on to anchored children.
    qSUIRect m_rPrevRect = {0, 0, 5, 5};
    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iWidth = 5;
    i32 m_iHeight = 5;
    u8 m_uState = 0;
    f32 m_fAlpha = 1.0f;
    f32 m_fFadeElapsed = 0.0f;
    f32 m_fFadeFrom = 0.0f;
    i32 m_iContentWidth = 0;
    i32 m_iContentHeight = 0;
    // The window's own popup (its tooltip window when a tooltip delegate gave one).
    qCUIWindow* m_pPopup = nullptr;
    qCFontPtr m_oFont;
    // Applied in step with the fade, at alpha over opacity; not owned.
    const qC2dElementAnim* m_pShowAnim = nullptr;
    const qC2dElementAnim* m_pAnim = nullptr;
    f32 m_fAnimTime = 0.0f;
    f32 m_fAnimDuration = 0.0f;
    bool m_bAnimLoop = false;
    bool m_bFadeRunning = false;
    // UpdateFade in the root's update list while a fade or an animation runs.
    qCDelegateLink<void(f32)> m_oUpdateLink;
    // Set through SetRenderTarget; cleared by the deferred window when it goes.
    qCUIDeferredRenderWindow* m_pRenderTarget = nullptr;

private:
    // Drawn steadily as it stands: full alpha, shown, untransformed, not fading or animating.
    bool IsDrawnSteadily() const;
    // IsCoveredOpaquely's walk over this window drawn at origin under clip, as Render walks it:
    // the opaque rectangles drawn inside target.
    void CollectOpaqueRects(qSUIPoint origin, const qSUIRect& clip, const qSUIRect& target,
                            std::vector<qSUIRect>& opaque) const;

public:
    // Head of the chain of attached updaters, last attached first.
    qIUIWindowUpdater* m_pUpdaters = nullptr;

private:
    void Unlink(qCUIWindow* child);
    void DropDeadRenderTarget();
    void ApplyShowAnim(f32 t);
    // The animation's transform at normalised time t for this window placed at at in its root.
    void EvaluateAnim(const qC2dElementAnim& anim, f32 t, const qSUIPoint& at);
    void LinkLast(qCUIWindow* child);
    void LinkFirst(qCUIWindow* child);
    void NotifyVisibility(qCUIWindow* origin);
    void ResizeFrom(const qSUIRect& old);
    // Moves to (x, y), then the resize notification from the old rectangle.
    void MoveAndNotify(i32 x, i32 y);
    static qCUIWindow* SearchDirection(qCUIWindow* from, qCUIWindow* exclude, qSUIPoint point, qSUIPoint direction,
                                       f32& bestDistance);

    qCUIDesktop* m_pRoot = nullptr;
    qCUIWindow* m_pParent = nullptr;
    qCUIWindow* m_pPrev = nullptr;
    qCUIWindow* m_pNext = nullptr;
    qCUIWindow* m_pFirstChild = nullptr;
    qCUIWindow* m_pLastChild = nullptr;
    u32 m_uChildCount = 0;
};

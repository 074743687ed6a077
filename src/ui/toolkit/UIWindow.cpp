/*
 * Keeps a tree of UI windows in intrusive sibling lists and runs input, layout, fading, focus and
 * tooltips over it. The last child of a list is the front one, and a parent frees the children
 * still linked to it. Being linked under a desktop gives a whole subtree its root, whose update
 * list drives fades and animations. Mouse input comes down from parent to child in client
 * coordinates, while size changes run a layout here and then upwards through auto-sized ancestors.
 * Focus, capture, drag, tooltip ownership and the delete queue are shared state in the UI manager,
 * so a closing window has to be forgotten there.
 */
#include "ui/toolkit/UIWindow.h"

#include "kernel/color/ColorConvert.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "ui/elements/ElementAnim.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/toolkit/UIOpenCloseWindow.h"
#include "ui/toolkit/UIPictureButton.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIWindowUpdater.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The tooltip's text: the scheme's normal text, readable on the light tool colours it floats over.
const qCColor& ToolTooltipTextColour()
{
    return GetSchemeColor(18);
}
} // namespace

namespace
{
// Means "no candidate". DirectedDistance returns it for a rejected target and the focus search
// starts its best distance at it, so the strict comparison in SearchChildren cannot accept a
// rejected window.
constexpr f32 kFarDistance = std::numeric_limits<f32>::max();

// The lengths are compared first, so memcmp reads no further than both strings reach, and two
// empty names match without their data pointers being used. The comparison is by bytes, so case
// matters.
bool SameName(const qCTString<>& a, const qCTString<>& b)
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0);
}

// Takes a length because the name may be a slice of a longer string: FindByPath passes one part of
// its path, which ends at a colon and not at a terminator.
bool SameName(const qCTString<>& a, const char* b, u32 length)
{
    return a.GetLength() == length && (length == 0 || std::memcmp(a.GetData(), b, length) == 0);
}

// Looks at direct children in list order, back to front, so of two children with the same name the
// rear one is returned.
qCUIWindow* FindChildNamed(const qCUIWindow* window, const char* name, u32 length)
{
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (SameName(child->GetName(), name, length))
            return child;
    return nullptr;
}

// The direct children are tested before any subtree, then the subtrees one after another. A direct
// child therefore beats a deeper match, but a match three levels down under the first child beats
// one two levels down under the second.
qCUIWindow* FindDescendantNamed(const qCUIWindow* window, const char* name, u32 length)
{
    if (qCUIWindow* found = FindChildNamed(window, name, length))
        return found;
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
        if (qCUIWindow* found = FindDescendantNamed(child, name, length))
            return found;
    return nullptr;
}

// The point turned back by the window's rotation about its client centre.
qSUIPoint Unrotate(const qCUIWindow& window, qSUIPoint point)
{
    // An unrotated window returns the point unchanged and skips the trigonometry and rounding.
    if (window.m_fRotation == 0.0f)
        return point;
    // The pivot is the middle of the client area in the window's own coordinates. With a width of
    // 110, a left margin of 10 and a right margin of 20 it is (110 - 20 - 10) / 2 + 10 = 50.
    const f32 cx = f32((window.m_iWidth - window.m_iMarginRight - window.m_iMarginLeft) / 2 + window.m_iMarginLeft);
    const f32 cy = f32((window.m_iHeight - window.m_iMarginBottom - window.m_iMarginTop) / 2 + window.m_iMarginTop);
    // The negated angle undoes the window's rotation, so the result can be tested against the
    // unrotated rectangle in HitTest.
    const f32 c = std::cos(-window.m_fRotation);
    const f32 s = std::sin(-window.m_fRotation);
    const f32 dx = f32(point.m_iX) - cx;
    const f32 dy = f32(point.m_iY) - cy;
    return {i32(std::lround(cx + dx * c - dy * s)), i32(std::lround(cy + dx * s + dy * c))};
}

// Turns a point relative to the window's outer corner into its client coordinates, the form
// OnMouse and OnDragOver expect. With x = 30, a left margin of 5 and a horizontal scroll of -20
// the result is 30 - 5 + 20 = 45.
qSUIPoint IntoClient(const qCUIWindow& window, qSUIPoint point)
{
    return {point.m_iX - window.m_iMarginLeft - window.m_iScrollX, point.m_iY - window.m_iMarginTop - window.m_iScrollY};
}
} // namespace

qCUIWindow::qCUIWindow()
{
    // The layouter is a shared instance that the window does not own. Layout and GetPreferredSize
    // use the pointer without a null test, so it has to be set from the start.
    m_pLayouter = &qCUILayouterBoundChildren::Instance();
}

// Takes the window out of everything that still points to it before its memory goes: updaters, the
// root's update list, the render target, the manager, its children and at last the parent's list.
qCUIWindow::~qCUIWindow()
{
    DetachUpdaters();
    LeaveUpdates();
    // The render target may have died first, so a dead binding is dropped before Unlist is called
    // through it.
    DropDeadRenderTarget();
    if (m_pRenderTarget)
        m_pRenderTarget->Unlist(this);
    // A window deleted without Close still leaves its tree and the manager.
    // Also a closed window: it may have taken the focus or capture again while it waited in the
    // delete queue.
    qCUIManager* manager = GetUIManager();
    if (manager)
        manager->ForgetWindow(this);
    while (m_pFirstChild)
    {
        // Unlinking first moves the list head on, which ends the loop, and clears the child's
        // parent, so the child's own destructor does not unlink it a second time.
        qCUIWindow* child = m_pFirstChild;
        Unlink(child);
        // A queued child is the queue's to free.
        if (!manager || !manager->IsQueuedForDeletion(child))
            delete child;
    }
    // The bare Unlink and not RemoveChild: no callbacks and no layout are started for a window
    // that is half destroyed.
    if (m_pParent)
        m_pParent->Unlink(this);
}

// The block is 16-byte aligned and belongs to the memory manager, so the matching operator delete
// has to hand it back there. A throwing operator new may not return null, which is why a failed
// allocation goes to qFatalOutOfMemory.
void* qCUIWindow::operator new(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    return block;
}

void qCUIWindow::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

// ---------------------------------------------------------------------------------------- tree

void qCUIWindow::LinkLast(qCUIWindow* child)
{
    // Links the child as the front window, since mouse dispatch starts at the last child. The
    // child must be in no list: its old links are overwritten without repairing the neighbours.
    // Root, anchors and callbacks are left to the caller.
    child->m_pPrev = m_pLastChild;
    child->m_pNext = nullptr;
    if (m_pLastChild)
        m_pLastChild->m_pNext = child;
    else
        m_pFirstChild = child;
    m_pLastChild = child;
    child->m_pParent = this;
    ++m_uChildCount;
}

// The mirror of LinkLast, with the same precondition; the child becomes the rearmost window.
void qCUIWindow::LinkFirst(qCUIWindow* child)
{
    child->m_pNext = m_pFirstChild;
    child->m_pPrev = nullptr;
    if (m_pFirstChild)
        m_pFirstChild->m_pPrev = child;
    else
        m_pLastChild = child;
    m_pFirstChild = child;
    child->m_pParent = this;
    ++m_uChildCount;
}

// A missing neighbour means the child was at an end of the list, so the head or tail moves
// instead. The child must belong to this window, or the wrong head, tail and count would change.
// Its root is left as it was; RemoveChild clears that afterwards.
void qCUIWindow::Unlink(qCUIWindow* child)
{
    if (child->m_pPrev)
        child->m_pPrev->m_pNext = child->m_pNext;
    else
        m_pFirstChild = child->m_pNext;
    if (child->m_pNext)
        child->m_pNext->m_pPrev = child->m_pPrev;
    else
        m_pLastChild = child->m_pPrev;
    child->m_pPrev = child->m_pNext = nullptr;
    child->m_pParent = nullptr;
    --m_uChildCount;
}

// Moves the child here from wherever it hangs and makes it the front window. A null child, the
// window itself or one of its ancestors is ignored without a report.
void qCUIWindow::AddChild(qCUIWindow* child)
{
    // A window hangs in one list only, and never under itself or its own subtree.
    if (!child || child == this || IsDescendantOf(child))
        return;
    // The old parent goes through the full removal, so it gets its callbacks and layout, and the
    // child's subtree has lost its old root before it is given the new one.
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child);
    LinkLast(child);
    // Anchor bits refer to the sides of the parent and do not carry over to a new one, so a caller
    // has to set them after adding the child.
    child->m_uAnchor = 0;
    // The root is handed down before the callbacks and UpdateContent below, which may need it to
    // join updates or find the desktop.
    SetRoot(child, m_pRoot);
    if (m_pParent)
        m_pParent->OnDescendantChanged();
    // The child is already linked, so it hears this notification together with its siblings.
    for (qCUIWindow* sibling = m_pFirstChild; sibling; sibling = sibling->m_pNext)
        sibling->OnSiblingsChanged();
    child->UpdateContent();
    qCUIManager* manager = GetUIManager();
    // This holds when the window is itself the root and a modal window is open. The new child has
    // just been linked in front of the modal one, so it is blocked and the modal window is raised
    // again. A child that is modal itself is left alone.
    if (manager && static_cast<const qCUIWindow*>(m_pRoot) == this && manager->GetTopModal() &&
        !child->HasState(State_Modal))
    {
        child->SetState(State_Blocked, true);
        manager->GetTopModal()->BringToFront();
    }
    OnChildAdded(child);
    child->OnParentChanged();
}

// Takes the child out of the tree without freeing it; from here on the caller owns it. A window
// that is not a direct child is ignored.
void qCUIWindow::RemoveChild(qCUIWindow* child)
{
    if (!child || child->m_pParent != this)
        return;
    Unlink(child);
    // At this point the child has no parent but still has its root, because SetRoot runs further
    // down. OnParentChanged uses the missing parent to end a running fade.
    child->OnParentChanged();
    if (m_pParent)
        m_pParent->OnDescendantChanged();
    for (qCUIWindow* sibling = m_pFirstChild; sibling; sibling = sibling->m_pNext)
        sibling->OnSiblingsChanged();
    if (child->m_pRoot)
        SetRoot(child, nullptr);
    // A hidden child, a hidden parent or the null layouter leaves nothing to rearrange.
    if (IsVisible() && child->IsVisible() && m_pLayouter != &qCUILayouterNull::Instance())
        RequestLayout();
}

void qCUIWindow::SetRoot(qCUIWindow* window, qCUIDesktop* root)
{
    // A window that already has the right root skips the move, but its children are still visited,
    // since the recursion below does not depend on this test.
    if (window->m_pRoot != root)
    {
        qCUIDesktop* old = window->m_pRoot;
        // Updates run in the root's list: a window changing roots takes them along.
        const bool updating = window->IsFadeUpdateJoined();
        // Has to happen while the link still belongs to the old root's list; the window joins the
        // new one at the end of this block.
        window->LeaveUpdates();
        window->m_pRoot = root;
        window->DropDeadRenderTarget();
        // Only windows with a root are listed with their render target, so gaining a root lists
        // the window and losing it takes it off.
        if (window->m_pRenderTarget)
        {
            if (root)
                window->m_pRenderTarget->List(window);
            else
                window->m_pRenderTarget->Unlist(window);
        }
        for (qIUIWindowUpdater* updater = window->m_pUpdaters; updater; updater = updater->GetNext())
            updater->MoveRoot(old, root);
        window->OnRootChanged(old);
        // OnRootChanged may already have finished the fade. Joining again is harmless then, as
        // UpdateFade leaves the list when it finds neither a fade nor an animation.
        if (updating && root)
            window->JoinUpdates();
    }
    for (qCUIWindow* child = window->m_pFirstChild; child; child = child->m_pNext)
        SetRoot(child, root);
}

void qCUIWindow::DeleteChildren()
{
    bool anyVisible = false;
    while (m_pFirstChild)
    {
        qCUIWindow* child = m_pFirstChild;
        // Read before Close, which may change the child or take it out of the tree.
        anyVisible |= child->IsVisible();
        if (!child->HasState(State_Closed))
            child->Close();
        // Close normally unlinks the child through RemoveChild. One that was already closing or
        // closed but still linked is unlinked here, otherwise the loop would meet the same head
        // again and not end.
        if (child->m_pParent == this)
            Unlink(child);
        // Still queued: the queue would free it a second time.
        if (qCUIManager* manager = GetUIManager(); !manager || !manager->IsQueuedForDeletion(child))
            delete child;
    }
    if (anyVisible && m_pLayouter != &qCUILayouterNull::Instance())
        RequestLayout();
}

// Ends the window's life in the tree without freeing the object. A second call, also one made from
// a close handler, returns at once because of the two state bits.
void qCUIWindow::Close()
{
    if (HasState(State_Closing | State_Closed))
        return;
    // Set before the handlers run: it stops a nested Close, and Layout returns at once for this
    // window while its children are being removed.
    SetState(State_Closing, true);
    OnClose();
    if (qCUIManager* manager = GetUIManager())
        manager->ForgetWindow(this);
    if (m_pPopup)
    {
        // The member is cleared before the popup closes, so code run by that Close does not find
        // the popup through this window any more. The popup is freed here unless the delete queue
        // already holds it.
        qCUIWindow* popup = m_pPopup;
        m_pPopup = nullptr;
        popup->Close();
        if (qCUIManager* manager = GetUIManager(); !manager || !manager->IsQueuedForDeletion(popup))
            delete popup;
    }
    DeleteChildren();
    DetachUpdaters();
    if (m_pParent)
        m_pParent->RemoveChild(this);
    // Closing turns into Closed in one step, so there is no moment in which neither bit is set and
    // Close could run again.
    m_uState = u8((m_uState | State_Closed) & ~State_Closing);
}

// The window lives on until the manager's queue frees it. Without a manager nothing is queued.
void qCUIWindow::QueueDelete()
{
    if (qCUIManager* manager = GetUIManager())
        manager->QueueForDeletion(this);
}

void qCUIWindow::CloseAndQueueDelete()
{
    Close();
    QueueDelete();
}

// The object may be gone when this returns, so the caller must not touch it again. A handler run
// by Close may have queued the window, in which case the queue frees it.
void qCUIWindow::CloseAndDelete()
{
    Close();
    if (qCUIManager* manager = GetUIManager(); !manager || !manager->IsQueuedForDeletion(this))
        delete this;
}

// Relinks within the same list instead of removing and adding, so root, anchors and layout stay
// untouched and no callbacks run. It does nothing without a parent or when the window is already
// in front.
void qCUIWindow::BringToFront()
{
    if (!m_pParent || m_pParent->m_pLastChild == this)
        return;
    // Kept in a local because Unlink clears m_pParent.
    qCUIWindow* parent = m_pParent;
    parent->Unlink(this);
    parent->LinkLast(this);
}

void qCUIWindow::SendToBack()
{
    if (!m_pParent || m_pParent->m_pFirstChild == this)
        return;
    qCUIWindow* parent = m_pParent;
    parent->Unlink(this);
    parent->LinkFirst(this);
}

// Ownership goes to the tree: the destructor and DeleteChildren free what is linked. The Add
// methods below link first and set text or texture afterwards, when the root and the inherited
// font can already be found through the parent.
qCUIWindow* qCUIWindow::AddWindow()
{
    auto* window = new qCUIWindow();
    AddChild(window);
    return window;
}

// A window without a root is not listed: the deferred window could not clear its binding.
void qCUIWindow::DropDeadRenderTarget()
{
    // The pointer may dangle, so it is handed to the static IsAlive and not followed before that
    // test.
    if (m_pRenderTarget && !qCUIDeferredRenderWindow::IsAlive(m_pRenderTarget))
        m_pRenderTarget = nullptr;
}

qCUILabel* qCUIWindow::AddLabel(const qCTString<>& text, bool frame)
{
    auto* label = new qCUILabel();
    // Set before AddChild, which already calls UpdateContent on the label.
    label->m_bDrawFrame = frame;
    AddChild(label);
    // Tool labels take the scheme's normal text, readable on the tool panels; the game's own labels
    // are made by their descriptions with their own colours.
    label->SetTextColor(GetSchemeColor(18));
    label->SetText(text);
    return label;
}

namespace
{
// A loaded texture gives the window its size and minimum client size.
void SizeToTexture(qCUIWindow& window, const qCTexture* texture)
{
    // A texture still loading has no size yet.
    if (!texture || !texture->IsLoaded() || texture->IsMissing() || !texture->HasSize() || texture->GetWidth() == 0 ||
        texture->GetHeight() == 0)
        return;
    const i32 width = i32(texture->GetWidth()), height = i32(texture->GetHeight());
    // The minimum is a client size while SetSize takes the outer one. A 64 x 32 texture in a
    // window with margins of 5 on each side gives a minimum of 64 x 32 and a size of 74 x 42.
    window.m_iMinWidth = width;
    window.m_iMinHeight = height;
    window.SetSize(width + window.m_iMarginLeft + window.m_iMarginRight,
                   height + window.m_iMarginTop + window.m_iMarginBottom);
    // SetSize drops the auto flag of an axis it changes, so this affects just an axis that kept
    // its flag because its size already fitted.
    window.ApplyContentSize();
}
} // namespace

qCUIPicture* qCUIWindow::AddPicture()
{
    auto* picture = new qCUIPicture();
    AddChild(picture);
    return picture;
}

qCUIPicture* qCUIWindow::AddPicture(const qCTResourcePtr<qCTexture>& texture)
{
    qCUIPicture* picture = AddPicture();
    picture->SetTexture(texture);
    SizeToTexture(*picture, texture.Get());
    return picture;
}

// The result of the lookup is not tested: the picture is added in every case, and SizeToTexture
// leaves its size alone while the texture is null or not loaded.
qCUIPicture* qCUIWindow::AddPicture(const qCTString<>& path)
{
    qCTexturePtr texture;
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(texture, path, nullptr);
    return AddPicture(texture);
}

qCUIButton* qCUIWindow::AddButton(const qCTString<>& text)
{
    auto* button = new qCUIButton();
    AddChild(button);
    button->SetText(text);
    return button;
}

qCUICheckBox* qCUIWindow::AddCheckBox(const qCTString<>& text)
{
    auto* box = new qCUICheckBox();
    AddChild(box);
    box->SetText(text);
    return box;
}

qCUIOpenCloseWindow* qCUIWindow::AddOpenCloseWindow(const qCTString<>& title)
{
    auto* section = new qCUIOpenCloseWindow();
    AddChild(section);
    section->SetText(title);
    return section;
}

namespace
{
// Every level of the pass raises the manager's counter, so content sizes wait for its end.
void UpdateContentTree(qCUIWindow& window, qCUIManager* manager)
{
    if (manager)
        ++manager->m_uContentPass;
    // The window itself comes before its children. SetContentSize stores the new values during the
    // pass, but ApplyContentSize returns early while the counter is above zero.
    window.UpdateContent();
    for (qCUIWindow* child = window.GetFirstChild(); child; child = child->GetNext())
        UpdateContentTree(*child, manager);
    if (manager)
        --manager->m_uContentPass;
}
} // namespace

// Windows without a font of their own inherit this one, so the whole subtree measures its content
// again. Setting the same font object does nothing.
void qCUIWindow::SetFont(const qCFontPtr& font)
{
    if (font.Get() == m_oFont.Get())
        return;
    m_oFont = font;
    qCUIManager* manager = GetUIManager();
    // The raise here and the one below must balance. A counter left above zero would keep
    // ApplyContentSize from resizing any window again.
    if (manager)
        ++manager->m_uContentPass;
    UpdateContentTree(*this, manager);
    if (manager)
        --manager->m_uContentPass;
    // One layout after the counter is back down takes the place of a resize for each window in the
    // subtree.
    RequestLayout();
}

// The nearest font on the way up wins, then the manager's default. The function returns a
// reference, so the empty fallback is static and outlives the call.
const qCFontPtr& qCUIWindow::GetFontSettings() const
{
    for (const qCUIWindow* window = this; window; window = window->m_pParent)
        if (window->m_oFont)
            return window->m_oFont;
    static const qCFontPtr kNone;
    const qCUIManager* manager = GetUIManager();
    return manager ? manager->GetDefaultFont() : kNone;
}

// The new window has no parent, so the caller owns it until it is added to a tree.
qCUILayoutWindow* qCUIWindow::CreateLayoutWindow()
{
    return new qCUILayoutWindow();
}

qCUILayoutWindow* qCUIWindow::AddLayoutWindow(qIUILayouter* layouter)
{
    auto* window = new qCUILayoutWindow();
    // Set before AddChild, so the layouts started by adding already use it. A null argument keeps
    // the layouter the window was built with.
    if (layouter)
        window->SetLayouter(layouter);
    AddChild(window);
    return window;
}

qCUILayoutWindow* qCUIWindow::AddVerticalLayoutWindow()
{
    return AddLayoutWindow(&qCUILayouterVertMini::Instance());
}

qCUILayoutWindow* qCUIWindow::AddHorizontalLayoutWindow()
{
    return AddLayoutWindow(&qCUILayouterHorzMini::Instance());
}

qCUIPictureButton* qCUIWindow::AddPictureButton(const qCTResourcePtr<qCTexture>& texture)
{
    auto* button = new qCUIPictureButton();
    AddChild(button);
    button->m_oPicture = texture;
    SizeToTexture(*button, texture.Get());
    return button;
}

qCUIPictureButton* qCUIWindow::AddPictureButton(const qCTString<>& path)
{
    qCTexturePtr texture;
    if (!path.IsEmpty())
        GetTextureLibrary().GetResourceByPath(texture, path, nullptr);
    return AddPictureButton(texture);
}

qCUIDeferredRenderWindow* qCUIWindow::AddDeferredRenderWindow()
{
    auto* window = new qCUIDeferredRenderWindow();
    AddChild(window);
    return window;
}

// A null target ends the binding. The list of the target is changed just while this window has a
// root; without one the pointer is stored and SetRoot does the listing later.
void qCUIWindow::SetRenderTarget(qCUIDeferredRenderWindow* target)
{
    DropDeadRenderTarget();
    if (target == m_pRenderTarget)
        return;
    if (m_pRoot && m_pRenderTarget)
        m_pRenderTarget->Unlist(this);
    m_pRenderTarget = target;
    if (m_pRoot && m_pRenderTarget)
        m_pRenderTarget->List(this);
}

// ------------------------------------------------------------------------- virtual operations

void qCUIWindow::OnDragDrop(qSUIDragEvent& event)
{
    m_dDragDrop(event);
}

void qCUIWindow::OnFileDrop(const qSDroppedFile& drop)
{
    m_dFileDrop(drop);
}

// Turns a press followed by movement into the start of a drag. The manager remembers the pressed
// window and the press position between events.
void qCUIWindow::OnMouseEvent(qSUIMouseEvent& event)
{
    qCUIManager* manager = GetUIManager();
    if (!manager)
        return;
    const qSUIMouseState::Button& left = event.m_oState.m_aButtons[qSUIMouseState::Left];
    // Drags measure the pointer on the desktop, the same for every window of the tree.
    qSUIPoint pointer = GetPositionInRoot();
    // The event carries client coordinates, so the margin is added to get from the window's corner
    // to the pointer. This sum is the fallback for a window without a root; otherwise the
    // desktop's mouse position replaces it.
    pointer.m_iX += event.m_iX + m_iMarginLeft;
    pointer.m_iY += event.m_iY + m_iMarginTop;
    if (m_pRoot)
        pointer = {i32(m_pRoot->m_fMouseX), i32(m_pRoot->m_fMouseY)};
    if (left.m_uPressed)
    {
        // OnMouse calls this on a parent before its children, so a child under the pointer
        // overwrites the parent and the last window reached becomes the candidate.
        manager->m_pDragCandidate = this;
        manager->m_oDragPress = pointer;
    }
    else if (left.m_uHeld && manager->m_pDragCandidate == this)
    {
        // Horizontal and vertical movement are added: 2 right and 2 down make 4 and start a drag,
        // 3 in one direction does not.
        const i32 moved = std::abs(pointer.m_iX - manager->m_oDragPress.m_iX) +
                          std::abs(pointer.m_iY - manager->m_oDragPress.m_iY);
        if (moved > 3)
        {
            // Cleared before the handler runs, so one press starts at most one drag. The shared
            // drag data is emptied too, and the handler fills it through m_pData.
            manager->m_pDragCandidate = nullptr;
            manager->m_oDrag.Clear();
            qSUIDragEvent drag;
            drag.m_pWindow = this;
            drag.m_iX = event.m_iX;
            drag.m_iY = event.m_iY;
            drag.m_pData = &manager->m_oDrag;
            drag.m_bBegin = true;
            OnDragDrop(drag);
            manager->m_bDropAccepted = drag.m_bAccepted;
        }
    }
    if (left.m_uReleased)
        manager->m_pDragCandidate = nullptr;
}

qCUIWindow* qCUIWindow::OnChange(const qSUIChangeEvent& event)
{
    if (m_dChange.IsBound())
        return m_dChange(event);
    return this;
}

void qCUIWindow::OnChildAdded(qCUIWindow*)
{
    if (IsVisible() && m_pLayouter != &qCUILayouterNull::Instance())
        RequestLayout();
}

void qCUIWindow::OnParentChanged()
{
    // A window without a parent gets no more fade steps once its root is gone, so a fade under way
    // jumps to its end value.
    if (!m_pParent)
        ApplyVisibilityNow();
}

void qCUIWindow::OnRootChanged(qCUIDesktop*)
{
    ApplyVisibilityNow();
}

void qCUIWindow::OnClose()
{
    qSUIMouseEvent event;
    event.m_pWindow = this;
    m_dClose(event);
    LeaveUpdates();
}

void qCUIWindow::SetText(const qCTString<>& text)
{
    const bool changed = !SameName(m_sText, text);
    m_sText = text;
    // Other window types just store the text. On a plain window it acts as a title that needs
    // space: the top margin is 25 with a text and 5 without. A change from one title to another
    // keeps 25 but still asks for a layout.
    if (GetTypeId() != kTypeId)
        return;
    const i32 top = text.IsEmpty() ? 5 : 25;
    if (top != m_iMarginTop || changed)
    {
        m_iMarginTop = top;
        RequestLayout();
    }
}

// Goes straight to the root and skips the windows between. The test against this window stops the
// root from calling itself without end.
void qCUIWindow::OnContentChanged()
{
    qCUIWindow* root = m_pRoot;
    if (root && root != this)
        root->OnContentChanged();
}

// Covers 1 to the width and 1 to the height, both ends included. In a window 100 wide, x = 0
// misses and x = 100 hits, so two windows side by side do not both claim the shared column.
bool qCUIWindow::HitTest(qSUIPoint point) const
{
    return point.m_iX > 0 && point.m_iX <= m_iWidth && point.m_iY > 0 && point.m_iY <= m_iHeight;
}

// Returns the deepest window found, this one if no child is hit, and null if the point lies
// outside. Hidden children are passed over; anyWindow also lets in children that are no mouse
// targets.
qCUIWindow* qCUIWindow::FindWindowAt(qSUIPoint point, bool anyWindow)
{
    if (!HitTest(point))
        return nullptr;
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        if (!child->IsVisible() || !(child->IsMouseTarget() || anyWindow))
            continue;
        const qSUIPoint local = {point.m_iX - child->m_iX, point.m_iY - child->m_iY};
        if (!child->HitTest(local))
            continue;
        if (qCUIWindow* found = child->FindWindowAt(local, anyWindow))
            return found;
    }
    return this;
}

// Offers the drag to this window and then to each fitting child under the point, so several
// overlapping windows may see it. A window that accepts later replaces the feedback label of an
// earlier one.
void qCUIWindow::OnDragOver(qSUIPoint point, const qSUIMouseState& state, qSUIDragData& data)
{
    qCUIManager* manager = GetUIManager();
    if (!manager || !IsVisible() || !IsEnabled() || HasState(State_Blocked) || data.IsEmpty())
        return;
    qSUIDragEvent event;
    event.m_pWindow = this;
    event.m_iX = point.m_iX;
    event.m_iY = point.m_iY;
    event.m_pData = &data;
    // Tells the handler whether the button was let go in this event, which separates a drop from
    // mere hovering.
    event.m_bReleased = state.m_aButtons[qSUIMouseState::Left].m_uReleased != 0;
    OnDragDrop(event);
    if (event.m_bAccepted)
    {
        manager->m_bDropAccepted = true;
        data.m_sLabel = event.m_sFeedback;
    }
    // A handler can consume the data by emptying it; the check in the loop condition then keeps
    // the remaining children from being offered an empty drag.
    for (qCUIWindow* child = m_pFirstChild; child && !data.IsEmpty(); child = child->m_pNext)
    {
        if (!child->IsEnabled() || !child->IsVisible() || child->HasState(State_Blocked) || !child->IsMouseTarget())
            continue;
        const qSUIPoint local = Unrotate(*child, {point.m_iX - child->m_iX, point.m_iY - child->m_iY});
        if (child->HitTest(local))
            child->OnDragOver(IntoClient(*child, local), state, data);
    }
}

// The point is in this window's client coordinates. The window handles the event first, then its
// children from front to back, and hover, focus and tooltip are settled on the way out.
void qCUIWindow::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    if (!IsVisible())
        return;
    qCUIManager* manager = GetUIManager();
    qSUIMouseEvent event;
    event.m_pWindow = this;
    event.m_iX = point.m_iX;
    event.m_iY = point.m_iY;
    event.m_oState = state;
    m_dMouse(event);
    OnMouseEvent(event);

    // Front to back: the first mouse target under the point takes the event.
    bool taken = false;
    for (qCUIWindow* child = m_pLastChild; child;)
    {
        // Read before the child runs, because a handler may unlink the child and Unlink clears its
        // m_pPrev, which would cut the walk short.
        qCUIWindow* previous = child->m_pPrev;
        if (child->IsVisible())
        {
            const qSUIPoint local = Unrotate(*child, {point.m_iX - child->m_iX, point.m_iY - child->m_iY});
            const bool under = !taken && child->HitTest(local);
            if (under)
            {
                // A child that is no mouse target gets the event but does not take it, so the
                // windows behind it are still tried.
                child->OnMouse(IntoClient(*child, local), state);
                if (child->IsMouseTarget())
                    taken = true;
            }
            else if (child->HasFlag(Flag_Hovered))
                child->OnMouseLeave();
        }
        child = previous;
    }

    if (manager && IsMouseTarget())
    {
        // The children have run by now, so the innermost mouse target fills an empty m_pHover and
        // its parents find it taken. With a capture set, just the capturing window passes the test
        // below.
        qCUIWindow* owner = manager->m_pCapture ? manager->m_pCapture : manager->m_pHover;
        if (!owner || owner == this)
        {
            if (!manager->m_pHover)
                manager->m_pHover = this;
            // m_pPressed goes to the first window that takes the focus on a press. Without that
            // test a parent, which gets here after its child, would take the focus back.
            if (!manager->m_pPressed && (m_uFlags2 & Flag2_FocusOnClick) && state.AnyPressed())
            {
                SetFocus();
                manager->m_pPressed = this;
            }
        }
    }
    SetFlag(Flag_Hovered, true);

    // When a child took the event the tooltip is its affair. One that is already showing is not
    // placed again on each mouse move.
    if (!taken && IsMouseTarget() && !IsTooltipShowing())
    {
        if (HasState(State_Blocked))
            HideTooltip();
        else if (!m_pParent || IsInputAllowed())
            ShowTooltip({point.m_iX + 15, point.m_iY + 15});
        else
            HideTooltip();
    }
    // Comes last, so a held button also removes a tooltip shown a few lines above.
    if (state.AnyHeld())
        HideTooltip();
}

void qCUIWindow::OnMouseLeave()
{
    SetFlag(Flag_Hovered, false);
    // Follows just the hovered children, which is enough because OnMouse sets the flag on the
    // windows it passes through.
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (child->HasFlag(Flag_Hovered))
            child->OnMouseLeave();
    HideTooltip();
}

// Called after the new size is in place, with the rectangle from before. A pure move ends at the
// first test.
void qCUIWindow::OnResize(const qSUIRect& old)
{
    if (old.m_iWidth == m_iWidth && old.m_iHeight == m_iHeight)
        return;
    m_rPrevRect = old;
    // With both sides of an axis anchored the size comes from the parent, so the window lays out
    // itself alone. RequestLayout would go up and lay out the parent that has just sized it.
    if ((m_uAnchor & 3) == 3 || (m_uAnchor & 0xC) == 0xC)
        Layout(true);
    else
        RequestLayout();
    qSUIResizeEvent event = {this, old};
    m_vResizeListeners.Invoke(event);
    // The layout above ran with the old rectangle in m_rPrevRect; from here on the field matches
    // the current one again.
    m_rPrevRect = GetRect();
}

void qCUIWindow::OnFocusGained()
{
    qSUIWindowEvent event;
    event.m_pWindow = this;
    // On a gain m_pOther is the window itself; OnFocusLost puts the new focus there instead.
    event.m_pOther = this;
    event.m_bGained = true;
    m_dFocus(event);
}

void qCUIWindow::OnFocusLost(qCUIWindow* newFocus)
{
    qSUIWindowEvent event;
    event.m_pWindow = this;
    event.m_pOther = newFocus;
    event.m_bGained = false;
    m_dFocus(event);
}

void qCUIWindow::OnPointQuery(const qSUIPoint& point)
{
    qSUIPointQueryEvent event;
    event.m_pWindow = this;
    event.m_oPoint = point;
    m_dPointQuery(event);
}

void qCUIWindow::OnRefresh()
{
    qSUIMouseEvent event;
    event.m_pWindow = this;
    m_dRefresh(event);
    m_vSiblingListeners.Invoke(this);
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        child->OnRefresh();
}

void qCUIWindow::NotifyMoved()
{
    qSUIWindowEvent event;
    event.m_pWindow = this;
    m_dMoved(event);
    // Moving a window moves its subtree on the screen, so the descendants are told as well, hidden
    // ones included.
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        child->NotifyMoved();
}

void qCUIWindow::OnDescendantChanged()
{
    if (m_pParent)
        m_pParent->OnDescendantChanged();
}

void qCUIWindow::OnSiblingsChanged()
{
    // Not limited to the siblings themselves: the call continues through the subtree of each one.
    // OnRefresh fires the same listeners.
    m_vSiblingListeners.Invoke(this);
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        child->OnSiblingsChanged();
}

// ------------------------------------------------------------------------------------ geometry

void qCUIWindow::SetPosition(i32 x, i32 y)
{
    // Writes the fields without layout or notification. The previous rectangle gets the same
    // position, so the move does not appear as a difference later.
    m_iX = x;
    m_iY = y;
    m_rPrevRect.m_iX = x;
    m_rPrevRect.m_iY = y;
}

void qCUIWindow::ResizeFrom(const qSUIRect& old)
{
    OnResize(old);
}

// An explicit size ends automatic sizing, but just on an axis whose value changes. Passing the
// current width leaves Flag_AutoWidth as it is.
void qCUIWindow::SetSize(i32 width, i32 height)
{
    if (width == m_iWidth && height == m_iHeight)
        return;
    const qSUIRect old = GetRect();
    if (width != m_iWidth)
        SetFlag(Flag_AutoWidth, false);
    if (height != m_iHeight)
        SetFlag(Flag_AutoHeight, false);
    m_iWidth = width;
    m_iHeight = height;
    ResizeFrom(old);
}

void qCUIWindow::SetWidth(i32 width)
{
    // Cleared before the comparison, so setting the width the window already has still fixes it.
    // SetSize does not do that. SetHeight works the same way.
    SetFlag(Flag_AutoWidth, false);
    if (width == m_iWidth)
        return;
    const qSUIRect old = GetRect();
    m_iWidth = width;
    ResizeFrom(old);
}

void qCUIWindow::SetHeight(i32 height)
{
    SetFlag(Flag_AutoHeight, false);
    if (height == m_iHeight)
        return;
    const qSUIRect old = GetRect();
    m_iHeight = height;
    ResizeFrom(old);
}

void qCUIWindow::SetContentSize(i32 width, i32 height)
{
    if (width == m_iContentWidth && height == m_iContentHeight)
        return;
    m_iContentWidth = width;
    m_iContentHeight = height;
    ApplyContentSize();
}

namespace
{
// A maximum of 0 or less means no limit. The maximum is applied last and wins over the minimum:
// content 10, minimum 50 and maximum 30 give 30.
i32 LimitContent(i32 content, i32 minimum, i32 maximum)
{
    i32 value = std::max(content, minimum);
    if (maximum > 0)
        value = std::min(value, maximum);
    return value;
}
} // namespace

qSUIPoint qCUIWindow::GetInnerPreferredSize() const
{
    return {LimitContent(m_iContentWidth, m_iMinWidth, m_iMaxWidth), LimitContent(m_iContentHeight, m_iMinHeight, m_iMaxHeight)};
}

// Needs no layouter, just the stored content size. Content of 80 with a minimum of 100 and margins
// of 5 on both sides gives a width of 110.
qSUIPoint qCUIWindow::GetOuterPreferredSize() const
{
    const qSUIPoint inner = GetInnerPreferredSize();
    return {m_iMarginLeft + m_iMarginRight + inner.m_iX, m_iMarginTop + m_iMarginBottom + inner.m_iY};
}

void qCUIWindow::ApplyContentSize()
{
    const i32 width = LimitContent(m_iContentWidth, m_iMinWidth, m_iMaxWidth);
    const i32 height = LimitContent(m_iContentHeight, m_iMinHeight, m_iMaxHeight);
    if (qCUIManager* manager = GetUIManager(); manager && manager->m_uContentPass != 0)
        return;
    const qSUIRect old = GetRect();
    // A fixed axis keeps its size whatever the content is. When nothing changes, the ResizeFrom
    // below ends at the first test of OnResize.
    if (HasFlag(Flag_AutoWidth))
        m_iWidth = m_iMarginLeft + m_iMarginRight + width;
    if (HasFlag(Flag_AutoHeight))
        m_iHeight = m_iMarginTop + m_iMarginBottom + height;
    ResizeFrom(old);
}

// The current size, measured by the layouter on an auto axis, raised to the limited content size;
// margins + limited content alone is GetOuterPreferredSize.
qSUIPoint qCUIWindow::GetPreferredSize()
{
    qSUIPoint size = {m_iWidth, m_iHeight};
    if (HasFlag(Flag_AutoWidth | Flag_AutoHeight))
    {
        const qSUIPoint measured = m_pLayouter->ComputeMinSize(*this);
        if (HasFlag(Flag_AutoWidth))
            size.m_iX = measured.m_iX + m_iMarginLeft + m_iMarginRight;
        if (HasFlag(Flag_AutoHeight))
            size.m_iY = measured.m_iY + m_iMarginTop + m_iMarginBottom;
    }
    // The floor is the limited content size without margins: a fixed window 50 wide with a content
    // width of 80 gives 80.
    size.m_iX = std::max(size.m_iX, LimitContent(m_iContentWidth, m_iMinWidth, m_iMaxWidth));
    size.m_iY = std::max(size.m_iY, LimitContent(m_iContentHeight, m_iMinHeight, m_iMaxHeight));
    return size;
}

// Places the window once from the given bits and the stored anchor distances; it does not remember
// the bits, which SetAnchorBits does.
void qCUIWindow::SetAnchor(u32 bits)
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    const qSUIRect old = GetRect();
    const u32 vertical = bits & 3;
    // Both vertical sides: a parent 200 high with margins of 25 on top and 5 at the bottom and
    // anchor distances of 10 gives a height of 150. The top rule below then puts y at 35, which
    // leaves 15 under the window, its margin plus its distance.
    if (vertical == 3)
        SetHeight(p.m_iHeight - p.m_iMarginBottom - p.m_iMarginTop - m_iAnchorBottom - m_iAnchorTop);
    if (vertical & Anchor_Top)
        m_iY = p.m_iMarginTop + m_iAnchorTop;
    else if (vertical == Anchor_Bottom)
        m_iY = p.m_iHeight - m_iHeight - p.m_iMarginBottom - m_iAnchorBottom;
    const u32 horizontal = bits & 0xC;
    if (horizontal == Anchor_Left)
        m_iX = p.m_iMarginLeft + m_iAnchorLeft;
    else if (horizontal & Anchor_Right)
        m_iX = p.m_iWidth - m_iWidth - p.m_iMarginRight - m_iAnchorRight;
    ResizeFrom(old);
}

// Unlike SetPosition it passes the old rectangle to OnResize, so an override can react to the
// move. The base version returns when the size is the same.
void qCUIWindow::MoveAndNotify(i32 x, i32 y)
{
    const qSUIRect old = GetRect();
    m_iX = x;
    m_iY = y;
    ResizeFrom(old);
}

void qCUIWindow::AlignLeft()
{
    if (m_pParent)
        MoveAndNotify(m_pParent->m_iMarginLeft + m_iAnchorLeft, m_iY);
}

void qCUIWindow::AlignTop()
{
    if (m_pParent)
        MoveAndNotify(m_iX, m_pParent->m_iMarginTop + m_iAnchorTop);
}

void qCUIWindow::AlignRight()
{
    // A window 80 wide in a parent 300 wide, with a right margin of 10 and an anchor distance of
    // 5, goes to x = 300 - 80 - 10 - 5 = 205.
    if (m_pParent)
        MoveAndNotify(m_pParent->m_iWidth - m_iWidth - m_pParent->m_iMarginRight - m_iAnchorRight, m_iY);
}

void qCUIWindow::AlignBottom()
{
    if (m_pParent)
        MoveAndNotify(m_iX, m_pParent->m_iHeight - m_iHeight - m_pParent->m_iMarginBottom - m_iAnchorBottom);
}

u32 qCUIWindow::SetAnchorBits(u32 bits)
{
    // Anchored on both sides, the size follows the parent, not the content.
    if ((bits & (Anchor_Left | Anchor_Right)) == (Anchor_Left | Anchor_Right))
        SetFlag(Flag_AutoWidth, false);
    if ((bits & (Anchor_Top | Anchor_Bottom)) == (Anchor_Top | Anchor_Bottom))
        SetFlag(Flag_AutoHeight, false);
    // Just stores the bits and moves nothing. The return value holds the top and bottom bits
    // alone.
    m_uAnchor = bits;
    return bits & 3;
}

void qCUIWindow::Center()
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    // A window larger than the client area gets a negative position and sticks out on both sides.
    SetPosition((p.m_iWidth - p.m_iMarginLeft - p.m_iMarginRight - m_iWidth) / 2,
                (p.m_iHeight - p.m_iMarginTop - p.m_iMarginBottom - m_iHeight) / 2);
}

void qCUIWindow::CenterHorizontally()
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    const qSUIRect old = GetRect();
    m_iX = (p.m_iWidth - p.m_iMarginLeft - p.m_iMarginRight - m_iWidth) / 2 + p.m_iMarginLeft;
    ResizeFrom(old);
}

void qCUIWindow::CenterVertically()
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    const qSUIRect old = GetRect();
    m_iY = (p.m_iHeight - p.m_iMarginTop - p.m_iMarginBottom - m_iHeight) / 2 + p.m_iMarginTop;
    ResizeFrom(old);
}

void qCUIWindow::FillParent(bool anchor)
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    m_iX = m_iY = 0;
    // The layout position goes to 0, 0 with the position; the layout size stays what it was, so a
    // size that does not change leaves no difference behind.
    m_rPrevRect = {0, 0, m_iWidth, m_iHeight};
    SetSize(p.m_iWidth - p.m_iMarginLeft - p.m_iMarginRight, p.m_iHeight - p.m_iMarginTop - p.m_iMarginBottom);
    if (anchor)
    {
        // SetSize returns early when the size already fits and keeps the auto flags then, so they
        // are cleared here in any case. Otherwise the next measured layout could shrink the window
        // to its content.
        SetFlag(Flag_AutoWidth | Flag_AutoHeight, false);
        m_uAnchor = 0xF;
    }
}

// Uses the window's own anchor distances as the space to keep from the parent's edges, not the
// parent's margins.
void qCUIWindow::ClampToParent(bool resize)
{
    if (!m_pParent)
        return;
    const qCUIWindow& p = *m_pParent;
    // The lower bound wins over the upper one.
    m_iX = std::max(std::min(m_iX, p.m_iWidth - m_iAnchorRight - m_iWidth), m_iAnchorLeft);
    m_iY = std::max(std::min(m_iY, p.m_iHeight - m_iAnchorBottom - m_iHeight), m_iAnchorTop);
    if (!resize)
        return;
    // After the clamp a window sticks out on the right just when it is too wide. With no anchor
    // distances, one 250 wide in a parent of 200 goes to x = 0 and is then cut to 200.
    if (m_iX + m_iWidth > p.m_iWidth - m_iAnchorRight)
        SetWidth(std::max(p.m_iWidth - m_iAnchorRight - m_iX, 0));
    if (m_iY + m_iHeight > p.m_iHeight - m_iAnchorBottom)
        SetHeight(std::max(p.m_iHeight - m_iAnchorBottom - m_iY, 0));
}

void qCUIWindow::FillParentWidth()
{
    if (!m_pParent)
        return;
    m_iX = 0;
    SetWidth(m_pParent->m_iWidth - m_pParent->m_iMarginLeft - m_pParent->m_iMarginRight);
}

void qCUIWindow::FillParentHeight(bool anchor, i32 inset)
{
    if (!m_pParent)
        return;
    // The inset counts on both ends: a client height of 150 and an inset of 10 give y = 10 and a
    // height of 130.
    m_iY = inset;
    SetHeight(m_pParent->m_iHeight - m_pParent->m_iMarginTop - m_pParent->m_iMarginBottom - 2 * inset);
    if (anchor)
    {
        if ((m_uAnchor & 0xC) == 0xC)
            SetFlag(Flag_AutoWidth, false);
        m_uAnchor |= 3;
    }
}

// Moves the window off a horizontal span of the parent, to its right if there is room and
// otherwise to its left. If neither side has room, the window stays where the first clamp put it.
void qCUIWindow::KeepInParentHorizontally(i32 spanX, i32 spanWidth)
{
    if (!m_pParent)
        return;
    ClampToParent(true);
    const i32 x = m_iX;
    const i32 w = m_iWidth;
    const i32 end = spanX + spanWidth;
    if (x > end || (x < spanX && x + w < end))
        return;
    i32 next = x;
    // Mirrors x at the end of the span. With a span from 100 to 150, x = 120, a width of 60 and a
    // parent 400 wide, the window goes to 180. In a parent 200 wide there is no room on the right,
    // so it goes to 100 - 60 = 40.
    if (m_pParent->m_iWidth >= end + w)
        next = 2 * end - x;
    else if (spanX >= w)
        next = spanX - w;
    if (next != x)
    {
        SetPosition(next, m_iY);
        // The mirrored position can reach past the parent: in a parent 210 wide, 180 + 60 is too
        // far, and the clamp pulls the window back to 150, right at the end of the span.
        ClampToParent(true);
    }
}

void qCUIWindow::FitAspect(f32 ratio)
{
    // Written as a negated comparison so that a ratio that is not a number is refused as well.
    if (!m_pParent || !(ratio > 0.0f))
        return;
    const i32 cw = m_pParent->m_iWidth - m_pParent->m_iMarginLeft - m_pParent->m_iMarginRight;
    const i32 ch = m_pParent->m_iHeight - m_pParent->m_iMarginTop - m_pParent->m_iMarginBottom;
    // Wider than the client area: the full width; otherwise the full height.
    i32 w = cw, h = ch;
    // In a client area of 200 x 100 a ratio of 4 gives 200 x 50 at y = 25, and a ratio of 1 gives
    // 100 x 100 at x = 50. Testing ch first avoids a division by zero; a flat client area ends
    // with a width of 0.
    if (ch > 0 && ratio > f32(cw) / f32(ch))
        h = i32(f32(cw) / ratio);
    else
        w = i32(f32(ch) * ratio);
    SetSize(w, h);
    SetPosition((cw - w) / 2, (ch - h) / 2);
}

void qCUIWindow::FitOwnAspect()
{
    if (m_iWidth > 0 && m_iHeight > 0)
        FitAspect(f32(m_iWidth) / f32(m_iHeight));
}

qSUIRect qCUIWindow::GetBoundsWithChildren() const
{
    // Starts from the window's own rectangle, so the result is at least that large. It is in the
    // coordinates of the parent, which lets the caller one level up shift it by its own position.
    // Hidden children and their subtrees do not count.
    i32 x0 = m_iX, y0 = m_iY, x1 = m_iX + m_iWidth, y1 = m_iY + m_iHeight;
    for (const qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        if (!child->IsVisible())
            continue;
        const qSUIRect r = child->GetBoundsWithChildren();
        x0 = std::min(x0, m_iX + r.m_iX);
        y0 = std::min(y0, m_iY + r.m_iY);
        x1 = std::max(x1, m_iX + r.m_iX + r.m_iWidth);
        y1 = std::max(y1, m_iY + r.m_iY + r.m_iHeight);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

qSUIPoint qCUIWindow::GetClientOriginInRoot() const
{
    qSUIPoint origin;
    // Includes this window's own margins but no scroll offsets, while GetPositionInRoot counts the
    // scrolling of the ancestors.
    for (const qCUIWindow* w = this; w; w = w->m_pParent)
    {
        origin.m_iX += w->m_iX + w->m_iMarginLeft;
        origin.m_iY += w->m_iY + w->m_iMarginTop;
    }
    return origin;
}

qSUIPoint qCUIWindow::GetClientFarCornerInRoot() const
{
    const qSUIPoint origin = GetClientOriginInRoot();
    return {origin.m_iX + m_iWidth, origin.m_iY + m_iHeight};
}

qSUIPoint qCUIWindow::GetPositionInRoot() const
{
    // Starts at the outer corner, so the window's own margins and scroll do not count. At x = 10
    // in a parent at 100 with a left margin of 5 and a scroll of -20, the result is 95.
    qSUIPoint position = {m_iX, m_iY};
    for (const qCUIWindow* w = m_pParent; w; w = w->m_pParent)
    {
        position.m_iX += w->m_iX + w->m_iScrollX + w->m_iMarginLeft;
        position.m_iY += w->m_iY + w->m_iScrollY + w->m_iMarginTop;
    }
    return position;
}

f32 qCUIWindow::GetGlobalAlpha() const
{
    f32 alpha = 1.0f;
    // The factors multiply down the tree: a window at 0.5 in a parent at 0.5 is drawn at 0.25, and
    // a parent at 0 hides everything in it.
    for (const qCUIWindow* w = this; w; w = w->m_pParent)
        alpha *= w->m_fAlpha;
    return alpha;
}

void qCUIWindow::SetMargins(i32 left, i32 top, i32 right, i32 bottom)
{
    // Stores the values only; a caller that wants the children rearranged has to request a layout.
    m_iMarginLeft = left;
    m_iMarginTop = top;
    m_iMarginRight = right;
    m_iMarginBottom = bottom;
}

void qCUIWindow::SetSpacing(i32 left, i32 top, i32 right, i32 bottom)
{
    m_iSpacingLeft = left;
    m_iSpacingTop = top;
    m_iSpacingRight = right;
    m_iSpacingBottom = bottom;
}

// --------------------------------------------------------------------------- visibility, fades

void qCUIWindow::NotifyVisibility(qCUIWindow* origin)
{
    OnVisibilityChanged(origin);
    // Hidden children are left out with their subtrees, as nothing changes for them. The origin
    // tells a receiver whose flag was switched.
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (child->IsVisible())
            child->NotifyVisibility(origin);
}

// Switches the visible flag and moves the alpha towards its new value, at once or by a fade.
// Returns the resulting visibility, or the handler's answer if the handler dealt with the request.
bool qCUIWindow::Show(bool visible, bool immediate)
{
    // An immediate call goes on even when the flag already fits, which lets it cut short a fade
    // that is still running.
    if (visible == IsVisible() && !immediate)
        return visible;
    bool result = visible;
    bool vetoed = false;
    if (visible != IsVisible() && m_dShow.IsBound())
    {
        qSUIWindowEvent event;
        event.m_pWindow = this;
        event.m_bVisible = visible;
        result = m_dShow(event, immediate);
        // With m_bHandled set, the handler has taken over: neither the flag nor the alpha is
        // touched here.
        vetoed = event.m_bHandled;
    }
    if (!vetoed)
    {
        const f32 target = visible ? m_fOpacity : 0.0f;
        if (immediate)
        {
            m_fAlpha = m_fFadeFrom = target;
            if (!visible)
                SetFlag(Flag_Hovered, false);
            m_fFadeElapsed = 0.0f;
            m_bFadeRunning = false;
            ApplyShowAnim(visible ? 1.0f : 0.0f);
            // A playing animation keeps its updates.
            if (!m_pAnim)
                LeaveUpdates();
        }
        else
        {
            m_fFadeElapsed = 0.0f;
            // The fade starts from the current alpha, so showing a window halfway through its
            // fade-out does not make it jump.
            m_fFadeFrom = m_fAlpha;
            // Without a fade time there is nothing to run, and without a root there is no update
            // list to run it, so the end value is set directly. The fade listeners are called from
            // UpdateFade and hear nothing on this path.
            if (m_fFadeTime == 0.0f || !m_pRoot)
            {
                m_fAlpha = target;
                ApplyShowAnim(visible ? 1.0f : 0.0f);
            }
            else
            {
                m_bFadeRunning = true;
                JoinUpdates();
            }
            if (!visible)
                SetFlag(Flag_Hovered, false);
        }
        if (visible != IsVisible())
        {
            // The flag switches at the start of the fade. A window fading out still has some alpha
            // but already counts as hidden, so OnMouse passes it by.
            SetFlag(Flag_Visible, visible);
            NotifyVisibility(this);
            RequestLayout();
        }
        result = IsVisible();
    }
    if (!IsVisible() && IsTooltipShowing())
    {
        HideTooltip();
        qCUIManager* manager = GetUIManager();
        if (manager && manager->GetFocus() == this && m_pRoot)
            manager->SetFocus(m_pRoot);
    }
    return result;
}

void qCUIWindow::HideNow()
{
    // Remembered because Show may clear the ownership. If a handler refuses the hiding, the window
    // stays but its tooltip still goes.
    const bool showing = IsTooltipShowing();
    Show(false, true);
    if (showing || IsTooltipShowing())
        HideTooltip();
}

// Jumps to the end of a fade: alpha, show animation and update link take the state that fits the
// visible flag. The flag itself stays and no listener is called.
void qCUIWindow::ApplyVisibilityNow()
{
    m_bFadeRunning = false;
    if (!m_pAnim)
        LeaveUpdates();
    m_fAlpha = m_fFadeFrom = IsVisible() ? m_fOpacity : 0.0f;
    ApplyShowAnim(IsVisible() ? 1.0f : 0.0f);
    m_fFadeElapsed = 0.0f;
}

void qCUIWindow::ApplyShowAnim(f32 t)
{
    if (!m_pShowAnim)
        return;
    // The animation is evaluated at the window's place in the root, with t = 1 for fully shown and
    // t = 0 for hidden.
    const qSUIPoint at = GetPositionInRoot();
    EvaluateAnim(*m_pShowAnim, t, at);
}

void qCUIWindow::EvaluateAnim(const qC2dElementAnim& anim, f32 t, const qSUIPoint& at)
{
    qS2dAffine affine;
    anim.Evaluate(f32(at.m_iX), f32(at.m_iY), f32(m_iWidth), f32(m_iHeight), t, affine);
    const f32 values[6] = {affine.m_fA, affine.m_fB, affine.m_fC, affine.m_fD, affine.m_fTx, affine.m_fTy};
    // The show animation and a playing animation write the same six values, so the one evaluated
    // last decides the transform.
    for (u32 i = 0; i < 6; ++i)
        m_aTransform[i] = values[i];
}

void qCUIWindow::PlayAnim(const qC2dElementAnim* anim, bool loop)
{
    if (!anim)
        return;
    // Held as a plain pointer, so the animation has to outlive its playing. Starting another one
    // replaces it and begins at time 0.
    m_pAnim = anim;
    m_fAnimTime = 0.0f;
    m_fAnimDuration = anim->m_fDuration;
    m_bAnimLoop = loop;
    JoinUpdates();
}

bool qCUIWindow::PlayAnimByName(const qCTString<>& name, bool loop)
{
    const qC2dElementAnim* anim = qC2dElementAnimMgr::Get().FindAnim(name);
    if (!anim)
        return false;
    PlayAnim(anim, loop);
    qLogInfo("UI: \"%s\" plays \"%s\"%s", m_sName.CStr(), name.CStr(), loop ? " (loop)" : "");
    return true;
}

void qCUIWindow::StopAnim()
{
    // The transform keeps the values of the last step; nothing is reset here. The update link
    // stays while a fade still needs it.
    m_pAnim = nullptr;
    m_fAnimTime = 0.0f;
    m_fAnimDuration = 0.0f;
    if (!m_bFadeRunning)
        LeaveUpdates();
}

void qCUIWindow::SetOpacity(f32 opacity)
{
    m_fOpacity = opacity;
    // Takes effect at once on a visible window. If a fade is running, its next step works towards
    // the new opacity.
    if (IsVisible())
        m_fAlpha = opacity;
}

// Runs once per update of the root while the window is linked, with the time step in dt. Fade and
// animation advance separately, and the link is dropped when both are done.
void qCUIWindow::UpdateFade(f32 dt)
{
    if (m_bFadeRunning && m_fFadeTime != 0.0f)
    {
        m_fFadeElapsed += dt;
        if (m_fFadeElapsed >= m_fFadeTime)
        {
            m_fFadeElapsed = m_fFadeTime;
            // Past the end the alpha is set to the exact target and not computed, so no rounding
            // error remains.
            const bool visible = IsVisible();
            m_fAlpha = visible ? m_fOpacity : 0.0f;
            m_bFadeRunning = false;
            if (!visible && IsTooltipShowing())
                HideTooltip();
            if (!m_pAnim)
                LeaveUpdates();
            ApplyShowAnim(visible ? 1.0f : 0.0f);
            // Comes after the final alpha and the leaving of the list, so a listener that calls
            // Show starts a new fade on top of settled state.
            m_vFadeListeners.Invoke(visible);
        }
        else
        {
            // Linear in time. With an opacity of 0.8 and a fade time of 0.5, a fade in from 0 has
            // alpha 0.4 after 0.25, and so does a fade out from 0.8.
            if (IsVisible() && m_fAlpha < m_fOpacity)
                m_fAlpha = (m_fOpacity - m_fFadeFrom) * m_fFadeElapsed / m_fFadeTime + m_fFadeFrom;
            else if (!IsVisible() && m_fAlpha > 0.0f)
                m_fAlpha = m_fFadeFrom - m_fFadeFrom * m_fFadeElapsed / m_fFadeTime;
            // The upper bound is kept at 0 or above because std::clamp is undefined when its
            // bounds are reversed.
            m_fAlpha = std::clamp(m_fAlpha, 0.0f, std::max(m_fOpacity, 0.0f));
            // Turns alpha back into progress for the show animation: 0.4 of an opacity of 0.8 is
            // 0.5. An opacity of 0 would divide by zero and counts as hidden.
            ApplyShowAnim(m_fOpacity > 0.0f ? std::clamp(m_fAlpha / m_fOpacity, 0.0f, 1.0f) : 0.0f);
        }
    }
    else
        m_bFadeRunning = false;
    // An animation without a duration cannot be stepped, as its time is divided by the duration;
    // it is stopped further down without being evaluated.
    if (m_pAnim && m_fAnimDuration > 0.0f)
    {
        m_fAnimTime += dt;
        bool ended = false;
        if (m_fAnimTime > m_fAnimDuration)
        {
            // Wrapped, not reduced once: a frame longer than the animation would leave the time past its end.
            if (m_bAnimLoop)
                m_fAnimTime = std::fmod(m_fAnimTime, m_fAnimDuration);
            else
            {
                m_fAnimTime = m_fAnimDuration;
                ended = true;
            }
        }
        // Evaluated after the fade, so a playing animation overrides the transform of the show
        // animation.
        const qSUIPoint at = GetPositionInRoot();
        EvaluateAnim(*m_pAnim, m_fAnimTime / m_fAnimDuration, at);
        // Stopped after the evaluation, so an animation that does not loop still shows its last
        // pose at t = 1.
        if (ended)
            StopAnim();
    }
    else if (m_pAnim)
        StopAnim();
    // Idle windows leave the list.
    if (!m_bFadeRunning && !m_pAnim)
        LeaveUpdates();
}

void qCUIWindow::JoinUpdates()
{
    // A window without a root has no list to join, so its fades are set at once and its animation
    // time stands still.
    if (!m_pRoot)
        return;
    if (!m_oUpdateLink.GetDelegate().IsBound())
        m_oUpdateLink.BindMember<&qCUIWindow::UpdateFade>(this);
    m_oUpdateLink.Connect(m_pRoot->m_vUpdates);
}

// SetRoot carries the fade link and the attached updaters to a new root, but not the delegates
// added here, so a caller should remove them while the root is still the same. Returns false
// without a root.
bool qCUIWindow::AddUpdate(const qCTDelegate<void(f32)>& member)
{
    if (!m_pRoot)
        return false;
    m_pRoot->m_vUpdates.Connect(member);
    SetState(State_Updating, true);
    return true;
}

void qCUIWindow::RemoveUpdate(const qCTDelegate<void(f32)>& member)
{
    SetState(State_Updating, false);
    if (m_pRoot)
        m_pRoot->m_vUpdates.Remove(member);
}

bool qCUIWindow::AddUpdater(qIUIWindowUpdater* updater)
{
    return updater && updater->Attach(this);
}

void qCUIWindow::RemoveUpdater(qIUIWindowUpdater* updater)
{
    // An updater attached to another window is left alone.
    if (updater && updater->GetWindow() == this)
        updater->Detach();
}

void qCUIWindow::DetachUpdaters()
{
    // Relies on Detach taking the updater out of m_pUpdaters; the loop ends when that list is
    // empty.
    while (m_pUpdaters)
        m_pUpdaters->Detach();
}

void qCUIWindow::LeaveUpdates()
{
    m_oUpdateLink.Disconnect();
}

// -------------------------------------------------------------------------------------- layout

void qCUIWindow::Layout(bool measure)
{
    // A closing window needs no more layout, and a suspended one catches up in ResumeLayout.
    if (HasState(State_Closing | State_LayoutSuspended))
        return;
    OnBeforeLayout(measure);
    // Taken after OnBeforeLayout, so a size change made there is not reported to the listeners
    // below.
    const qSUIRect old = GetRect();
    if (measure && HasFlag(Flag_AutoWidth | Flag_AutoHeight))
    {
        // The layouter measures the client area, so the margins are added: a minimum of 100 with
        // margins of 5 on both sides makes the window 110 wide. This comes before the children are
        // placed, because their places depend on the final size.
        const qSUIPoint size = m_pLayouter->ComputeMinSize(*this);
        if (HasFlag(Flag_AutoWidth))
            m_iWidth = m_iMarginLeft + m_iMarginRight + size.m_iX;
        if (HasFlag(Flag_AutoHeight))
            m_iHeight = m_iMarginTop + m_iMarginBottom + size.m_iY;
    }
    m_pLayouter->Layout(*this);
    if (old.m_iWidth != m_iWidth || old.m_iHeight != m_iHeight)
    {
        // The listeners are called directly. Going through ResizeFrom would request another layout
        // from inside this one.
        qSUIResizeEvent event = {this, old};
        m_vResizeListeners.Invoke(event);
    }
}

void qCUIWindow::RequestLayout()
{
    if (HasState(State_LayoutSuspended))
        return;
    // A suspended ancestor holds the whole request back. The topmost window is left out of this
    // test, as the loop stops at the last one that still has a parent.
    for (const qCUIWindow* w = m_pParent; w && w->m_pParent; w = w->m_pParent)
        if (w->HasState(State_LayoutSuspended))
            return;
    Layout(true);
    m_rPrevRect = GetRect();
    for (qCUIWindow* w = m_pParent; w; w = w->m_pParent)
    {
        w->Layout(true);
        // A parent of fixed size does not change with its content, so the windows above it are not
        // affected. For a label in an auto-sized panel in a fixed window, panel and window are
        // laid out and the desktop is not.
        if (w->HasState(State_LayoutSuspended) || !w->HasFlag(Flag_AutoWidth | Flag_AutoHeight))
            break;
    }
}

// One content update and one layout make up for the requests dropped meanwhile. Suspension is a
// single bit and not a count, so the first resume ends it however often it was set.
void qCUIWindow::ResumeLayout()
{
    if (HasState(State_LayoutSuspended))
        SetState(State_LayoutSuspended, false);
    UpdateContent();
    RequestLayout();
}

// ------------------------------------------------------------------------------ focus, capture

void qCUIWindow::SetFocus()
{
    if (qCUIManager* manager = GetUIManager())
        manager->SetFocus(this);
}

void qCUIWindow::KillFocus()
{
    // Gives up the focus only if this window holds it, so a late call cannot take it from another
    // one.
    if (qCUIManager* manager = GetUIManager(); manager && manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool qCUIWindow::HasFocus() const
{
    const qCUIManager* manager = GetUIManager();
    return manager && manager->GetFocus() == this;
}

bool qCUIWindow::IsAncestorOfFocus() const
{
    const qCUIManager* manager = GetUIManager();
    // False when this window has the focus itself, because IsDescendantOf starts at the parent.
    return manager && manager->GetFocus() && manager->GetFocus()->IsDescendantOf(this);
}

bool qCUIWindow::IsAncestorOf(const qCUIWindow* a, const qCUIWindow* b)
{
    return a && b && b->IsDescendantOf(a);
}

void qCUIWindow::SetCapture()
{
    if (qCUIManager* manager = GetUIManager())
        manager->SetCapture(this);
}

void qCUIWindow::ReleaseCapture()
{
    // As with the focus, a capture held by another window is not disturbed.
    if (qCUIManager* manager = GetUIManager(); manager && manager->GetCapture() == this)
        manager->ReleaseCapture();
}

qCUIWindow* qCUIWindow::FindFirstTabStop(qCUIWindow* window, bool backward)
{
    // A child is tested before its own descendants in both directions; backward reverses just the
    // order of the siblings. A hidden child is skipped with its subtree.
    for (qCUIWindow* child = backward ? window->m_pLastChild : window->m_pFirstChild; child;
         child = backward ? child->m_pPrev : child->m_pNext)
    {
        if (!child->IsVisible())
            continue;
        if (child->HasFlag(Flag_TabStop))
            return child;
        if (qCUIWindow* found = FindFirstTabStop(child, backward))
            return found;
    }
    return nullptr;
}

// Searches the siblings that follow from, then climbs one level and goes on behind the container
// itself, up to the top of the tree. There is no wrap-around: at the end it returns null and the
// focus stays.
qCUIWindow* qCUIWindow::FocusNextTabStop(qCUIWindow* container, qCUIWindow* from, bool backward)
{
    while (container)
    {
        bool passed = false;
        for (qCUIWindow* child = backward ? container->m_pLastChild : container->m_pFirstChild; child;
             child = backward ? child->m_pPrev : child->m_pNext)
        {
            if (passed)
            {
                // Only the sibling's descendants are searched: a sibling tab stop is passed over.
                if (qCUIWindow* found = FindFirstTabStop(child, backward))
                {
                    found->SetFocus();
                    return found;
                }
            }
            else if (child == from && child->IsVisible())
                passed = true;
        }
        from = container;
        container = container->m_pParent;
    }
    return nullptr;
}

namespace
{
bool IsNavigable(const qCUIWindow& w)
{
    return w.IsVisible() && w.IsEnabled() && !w.HasState(qCUIWindow::State_Blocked) &&
           (w.m_uFlags2 & qCUIWindow::Flag2_Navigable);
}

qSUIPoint CentreOf(const qCUIWindow& w)
{
    // In the coordinates of the parent's client area, the same as for the window's siblings, so
    // the two can be compared directly.
    return {w.m_iX + w.m_iWidth / 2, w.m_iY + w.m_iHeight / 2};
}

f32 DirectedDistance(qSUIPoint centre, qSUIPoint from, qSUIPoint direction)
{
    const f32 dx = f32(centre.m_iX - from.m_iX);
    const f32 dy = f32(centre.m_iY - from.m_iY);
    const f32 length = std::sqrt(dx * dx + dy * dy);
    const f32 dirLength = std::sqrt(f32(direction.m_iX * direction.m_iX + direction.m_iY * direction.m_iY));
    // Equal centres or a zero direction have no angle and would divide by zero below, so they
    // count as no candidate.
    if (length == 0.0f || dirLength == 0.0f)
        return kFarDistance;
    const f32 cosine = (dx * f32(direction.m_iX) + dy * f32(direction.m_iY)) / (length * dirLength);
    // Accepts targets within about 45 degrees of the direction. Going right, an offset of (40, 30)
    // has a cosine of 0.8 and a distance of 50; (30, 40) has 0.6 and is rejected.
    return cosine < 0.7f ? kFarDistance : length;
}

// The nearest candidate among window's children (point in window's client coordinates).
qCUIWindow* SearchChildren(qCUIWindow* window, const qCUIWindow* exclude, qSUIPoint point, qSUIPoint direction,
                           f32& best)
{
    qCUIWindow* found = nullptr;
    for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
    {
        // The excluded window is skipped with its subtree: it is the starting window or a branch
        // already searched. Hidden windows drop out the same way.
        if (child == exclude || !child->IsVisible())
            continue;
        if (IsNavigable(*child))
        {
            const f32 distance = DirectedDistance(CentreOf(*child), point, direction);
            // best is shared through the recursion, so a deeper window is returned just when it is
            // nearer than what was found before. At equal distance the earlier one stays.
            if (distance < best)
            {
                best = distance;
                found = child;
            }
        }
        // Also done for children that cannot take the focus themselves, as they may contain some
        // that can.
        if (child->GetFirstChild())
        {
            // Moves the point into the child's client area, the reverse of the step outwards in
            // SearchDirection.
            const qSUIPoint inner = {point.m_iX - child->m_iX - child->m_iMarginLeft - child->m_iScrollX,
                                     point.m_iY - child->m_iY - child->m_iMarginTop - child->m_iScrollY};
            if (qCUIWindow* deeper = SearchChildren(child, exclude, inner, direction, best))
                found = deeper;
        }
    }
    return found;
}
} // namespace

qCUIWindow* qCUIWindow::SearchDirection(qCUIWindow* from, qCUIWindow* container, qSUIPoint point,
                                        qSUIPoint direction, f32& best)
{
    // The point is in the coordinates of from's parent; each level up moves it one parent out.
    qCUIWindow* exclude = from;
    for (qCUIWindow* level = from->m_pParent; level; level = level->m_pParent)
    {
        // The innermost level with a match wins: a sibling in the same panel is taken even if a
        // window outside the panel is nearer.
        if (qCUIWindow* found = SearchChildren(level, exclude, point, direction, best))
            return found;
        // Tested after the search, so the container's own children are included but nothing
        // outside it.
        if (level == container)
            break;
        point.m_iX += level->m_iX + level->m_iMarginLeft + level->m_iScrollX;
        point.m_iY += level->m_iY + level->m_iMarginTop + level->m_iScrollY;
        exclude = level;
    }
    return nullptr;
}

qCUIWindow* qCUIWindow::MoveFocus(qCUIWindow* container, qSUIPoint direction)
{
    qCUIManager* manager = GetUIManager();
    qCUIWindow* focus = manager ? manager->GetFocus() : nullptr;
    // The focus must lie strictly inside the container; if the container itself has it, this
    // returns null.
    if (!focus || !container || !focus->IsDescendantOf(container))
        return nullptr;
    if (direction.m_iX == 0 && direction.m_iY == 0)
        return focus;
    f32 best = kFarDistance;
    qCUIWindow* found = SearchDirection(focus, container, CentreOf(*focus), direction, best);
    // Nothing in that direction keeps the focus, which is returned so that the caller can still
    // activate it.
    if (!found)
        return focus;
    manager->SetFocus(found);
    return found;
}

bool qCUIWindow::NavigateFocus(qCUIWindow* container, qSUIPoint direction, bool activate)
{
    if (direction.m_iX == 0 && direction.m_iY == 0 && !activate)
        return false;
    qCUIWindow* focus = MoveFocus(container, direction);
    // The focus moves first, so it is the new window that is activated, at its centre. Without
    // activate the result is false even when the focus has moved.
    return activate && focus && focus->OnActivate({focus->m_iWidth / 2, focus->m_iHeight / 2});
}

qCUIWindow* qCUIWindow::FindFirstNavigable(qCUIWindow* window)
{
    for (qCUIWindow* child = window->m_pFirstChild; child; child = child->m_pNext)
        if (IsNavigable(*child))
            return child;
    // The second pass tests visibility alone, so children that are disabled or not navigable are
    // still searched inside.
    for (qCUIWindow* child = window->m_pFirstChild; child; child = child->m_pNext)
        if (child->IsVisible())
            if (qCUIWindow* found = FindFirstNavigable(child))
                return found;
    return nullptr;
}

// ------------------------------------------------------------------------------------ tooltips

void qCUIWindow::SetTooltip(const qCTString<>& text)
{
    if (SameName(m_sTooltip, text))
        return;
    m_sTooltip = text;
    // Removing the old text is enough: OnMouse shows the tooltip again, with the new text, at the
    // next mouse event over the window.
    if (IsTooltipShowing())
        HideTooltip();
}

bool qCUIWindow::IsTooltipShowing() const
{
    const qCUIManager* manager = GetUIManager();
    return manager && manager->GetTooltipOwner() == this;
}

// Three sources in order: the handler's own window, kept in m_pPopup, then a popup already stored,
// then the shared tooltip window with m_sTooltip. A handler that sets m_bHandled ends the call
// there.
void qCUIWindow::ShowTooltip(qSUIPoint point)
{
    qCUIManager* manager = GetUIManager();
    if (!manager)
        return;
    if (m_dTooltip.IsBound())
    {
        qSUIWindowEvent event;
        event.m_pWindow = this;
        if (qCUIWindow* tooltip = m_dTooltip(event))
        {
            if (m_pPopup && m_pPopup != tooltip)
                m_pPopup->HideNow();
            m_pPopup = tooltip;
            tooltip->m_fFadeTime = 0.5f;
            // The tooltip appears near the pointer and must not become the window under it, or it
            // would take the hover from its owner.
            tooltip->SetFlag(Flag_MouseTarget, false);
        }
        if (event.m_bHandled)
            return;
    }
    if (m_pPopup)
    {
        // The popup has to hang under the root, because PlaceTooltip gives it a position in root
        // coordinates.
        if (m_pRoot && m_pPopup->GetParent() != m_pRoot)
            m_pRoot->AddChild(m_pPopup);
        m_pPopup->SetPosition(point.m_iX, point.m_iY);
        m_pPopup->Show(true);
        m_pPopup->BringToFront();
        PlaceTooltip(m_pPopup, point);
    }
    else if (!m_sTooltip.IsEmpty())
    {
        qCUIWindow* tooltip = m_pRoot ? manager->AttachTooltip(m_pRoot) : manager->GetTooltipWindow();
        if (!tooltip)
            return;
        tooltip->SetFont(GetFontSettings());
        tooltip->SetTextColor(ToolTooltipTextColour());
        tooltip->SetText(m_sTooltip);
        // The order matters: font and text determine the content, the content determines the size,
        // and the clamp in PlaceTooltip needs the final size.
        tooltip->UpdateContent();
        const qSUIPoint size = tooltip->GetPreferredSize();
        tooltip->SetSize(size.m_iX, size.m_iY);
        PlaceTooltip(tooltip, point);
    }
    // Also without anything to show: the window under the pointer owns the tooltip.
    manager->m_pTooltipOwner = this;
}

// Shows a text given by the caller on the shared tooltip window; handler, popup and m_sTooltip are
// not asked. An empty text hides the tooltip.
void qCUIWindow::ShowTooltipText(qSUIPoint point, const qCTString<>& text)
{
    qCUIManager* manager = GetUIManager();
    if (!manager)
        return;
    if (text.IsEmpty())
    {
        HideTooltip();
        return;
    }
    qCUIWindow* tooltip = m_pRoot ? manager->AttachTooltip(m_pRoot) : manager->GetTooltipWindow();
    if (!tooltip)
        return;
    tooltip->SetFont(GetFontSettings());
    tooltip->SetTextColor(ToolTooltipTextColour());
    tooltip->SetText(text);
    tooltip->UpdateContent();
    tooltip->SetSize(tooltip->m_iMarginLeft + tooltip->m_iMarginRight +
                         LimitContent(tooltip->m_iContentWidth, tooltip->m_iMinWidth, tooltip->m_iMaxWidth),
                     tooltip->m_iMarginTop + tooltip->m_iMarginBottom +
                         LimitContent(tooltip->m_iContentHeight, tooltip->m_iMinHeight, tooltip->m_iMaxHeight));
    PlaceTooltip(tooltip, point);
    manager->m_pTooltipOwner = this;
}

void qCUIWindow::PlaceTooltip(qCUIWindow* tooltip, qSUIPoint point)
{
    tooltip->SetFlag(Flag_MouseTarget, false);
    // Converts the point, which is relative to this window, to root coordinates and moves it 5 to
    // the right and down. A point at 20 in a window at 10, whose parent sits at 100 with a left
    // margin of 5, gives 20 + 10 + 5 + 100 + 5 = 140.
    qSUIPoint position = {point.m_iX + m_iX + 5, point.m_iY + m_iY + 5};
    for (const qCUIWindow* w = m_pParent; w; w = w->m_pParent)
    {
        position.m_iX += w->m_iX + w->m_iScrollX + w->m_iMarginLeft;
        position.m_iY += w->m_iY + w->m_iScrollY + w->m_iMarginTop;
    }
    tooltip->SetPosition(position.m_iX, position.m_iY);
    // Moves the tooltip back inside its parent without cutting its size, so the text stays whole.
    tooltip->ClampToParent(false);
    tooltip->Show(true);
}

void qCUIWindow::HideTooltip()
{
    qCUIManager* manager = GetUIManager();
    if (m_pPopup)
    {
        qCUIWindow* popup = m_pPopup;
        // Cleared before the popup is hidden, so calls coming back here during Show do not handle
        // it twice. The popup then goes to the delete queue.
        m_pPopup = nullptr;
        popup->Show(false, true);
        if (popup->IsTooltipShowing())
            popup->HideTooltip();
        if (manager)
            manager->QueueForDeletion(popup);
    }
    if (!manager)
        return;
    // Tests for an owner of any kind, not for this window. Without an owner, the shared tooltip is
    // hidden with its normal fade at the end.
    if (manager->GetTooltipOwner())
    {
        if (m_dTooltipHide.IsBound())
        {
            qSUIWindowEvent event;
            event.m_pWindow = this;
            event.m_pTooltip = m_pPopup;
            m_dTooltipHide(event);
            if (!m_pPopup)
                manager->HideSharedTooltipNow();
        }
        else if (manager->GetTooltipWindow() && manager->GetTooltipWindow()->GetAlpha() > 0.0f)
            manager->HideSharedTooltipNow();
        manager->m_pTooltipOwner = nullptr;
    }
    else if (qCUIWindow* tooltip = manager->GetTooltipWindow())
        tooltip->Show(false);
}

// ------------------------------------------------------------------------------------ searches

qCUIWindow* qCUIWindow::FindChild(const qCTString<>& name) const
{
    return FindChildNamed(this, name.GetData(), name.GetLength());
}

qCUIWindow* qCUIWindow::FindDescendant(const qCTString<>& name) const
{
    return FindDescendantNamed(this, name.GetData(), name.GetLength());
}

// Follows names separated by colons: "panel:list:ok" finds "panel", then "list" somewhere beneath
// it, then "ok" beneath that. The first match of a part is final; if it has no fitting window
// inside, other windows of that name are not tried.
qCUIWindow* qCUIWindow::FindByPath(const char* path) const
{
    const qCUIWindow* window = this;
    while (window)
    {
        const char* colon = std::strchr(path, ':');
        const u32 length = colon ? u32(colon - path) : u32(std::strlen(path));
        // A direct child is preferred, then the subtrees in order. An empty part, as after a
        // trailing colon, matches a window without a name.
        qCUIWindow* found = FindChildNamed(window, path, length);
        for (qCUIWindow* child = window->m_pFirstChild; !found && child; child = child->m_pNext)
            found = FindDescendantNamed(child, path, length);
        if (!found || !colon)
            return found;
        window = found;
        path = colon + 1;
    }
    return nullptr;
}

bool qCUIWindow::IsKindOf(const qIMetaClass* cls) const
{
    const qIMetaClass* meta = GetMetaClass();
    // A null class is no match, so the searches below find nothing when given one.
    return cls && meta && meta->IsKindOf(cls);
}

qCUIWindow* qCUIWindow::FindChild(const qCTString<>& name, u64 userValue, const qIMetaClass* cls) const
{
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (SameName(child->m_sName, name) && child->m_uUserValue == userValue && child->IsKindOf(cls))
            return child;
    return nullptr;
}

qCUIWindow* qCUIWindow::FindChildOfKind(const qCTString<>& name, const qIMetaClass* cls) const
{
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (SameName(child->m_sName, name) && child->IsKindOf(cls))
            return child;
    return nullptr;
}

qCUIWindow* qCUIWindow::FindChildOfKind(const qIMetaClass* cls) const
{
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (child->IsKindOf(cls))
            return child;
    return nullptr;
}

qCUIWindow* qCUIWindow::FindCommandButton(u64 userValue) const
{
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
        if (SameName(child->m_sName, "CmdBtn", 6) && child->m_uUserValue == userValue)
            return child;
    return nullptr;
}

qCUIWindow* qCUIWindow::FindDescendantOfKind(const qCTString<>& name, const qIMetaClass* cls) const
{
    // Depth first, unlike FindDescendant: the subtree of one child is searched before the next
    // sibling is looked at, so a deep match can come before a direct child further on.
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        if (SameName(child->m_sName, name) && child->IsKindOf(cls))
            return child;
        if (qCUIWindow* found = child->FindDescendantOfKind(name, cls))
            return found;
    }
    return nullptr;
}

qCUIWindow* qCUIWindow::FindDescendantOfKind(const qIMetaClass* cls) const
{
    for (qCUIWindow* child = m_pFirstChild; child; child = child->m_pNext)
    {
        if (child->IsKindOf(cls))
            return child;
        if (qCUIWindow* found = child->FindDescendantOfKind(cls))
            return found;
    }
    return nullptr;
}

qCUIWindow* qCUIWindow::FindAncestorOfKind(const qIMetaClass* cls) const
{
    for (qCUIWindow* w = m_pParent; w; w = w->m_pParent)
        if (w->IsKindOf(cls))
            return w;
    return nullptr;
}

qCUIWindow* qCUIWindow::GetTopAncestor() const
{
    // Null for a window without a parent; the window itself is not returned as its own top.
    qCUIWindow* top = m_pParent;
    while (top && top->m_pParent)
        top = top->m_pParent;
    return top;
}

// Strict: a window is not its own descendant, which is why AddChild tests for itself separately.
bool qCUIWindow::IsDescendantOf(const qCUIWindow* window) const
{
    for (const qCUIWindow* w = m_pParent; w; w = w->m_pParent)
        if (w == window)
            return true;
    return false;
}

bool qCUIWindow::IsVisibleInTree() const
{
    // Tests the flags up to the top of whatever tree the window is in; being under a desktop is
    // not required.
    for (const qCUIWindow* w = this; w; w = w->m_pParent)
        if (!w->IsVisible())
            return false;
    return true;
}

bool qCUIWindow::IsEnabledInTree() const
{
    for (const qCUIWindow* w = this; w; w = w->m_pParent)
        if (!w->IsEnabled())
            return false;
    return true;
}

bool qCUIWindow::IsInputAllowed() const
{
    for (const qCUIWindow* w = this; w; w = w->m_pParent)
        if (w->HasState(State_Blocked))
            return false;
    return true;
}

Q_META_CLASS_REGISTER(qCUIWindow, qCNullClass, MetaClassOption_NoCopy, &qCUIWindow::_RegisterMembers)

// ------------------------------------------------------------------------------- script methods

qCUIPicture* qCUIWindow::Sc_AddPicture(const char* path)
{
    // A null pointer from a script becomes an empty path, which gives a picture without a texture.
    qCUIPicture* picture = AddPicture(qCTString<>(path ? path : ""));
    // Compares the exact type: a picture added directly to a desktop is also registered with the
    // manager as a popup. Sc_AddLabel does the same.
    if (qCUIManager* manager = GetUIManager(); manager && GetTypeId() == qCUIDesktop::kTypeId)
        manager->AddPopup(picture);
    return picture;
}

qCUILabel* qCUIWindow::Sc_AddLabel(const char* text)
{
    qCUILabel* label = AddLabel(qCTString<>(text ? text : ""));
    if (qCUIManager* manager = GetUIManager(); manager && GetTypeId() == qCUIDesktop::kTypeId)
        manager->AddPopup(label);
    return label;
}

void qCUIWindow::Sc_SetFont(const char* path)
{
    qCFontPtr font;
    // A null, empty or unknown path leaves the present font in place.
    if (path && *path && GetFontLibrary().GetResourceByPath(font, qCTStringRef<>(path), nullptr))
        SetFont(font);
}

void qCUIWindow::Sc_SetTextColor(i32 red, i32 green, i32 blue)
{
    // 1 / 255, which maps 255 to 1 and 128 to about 0.5. The mask keeps the low byte, so 256
    // becomes 0 and -1 becomes 255. The alpha is fixed at 1.
    constexpr f32 kByte = 0.003921569f;
    SetTextColor(qCColor(f32(red & 0xFF) * kByte, f32(green & 0xFF) * kByte, f32(blue & 0xFF) * kByte, 1.0f));
}

void qCUIWindow::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Window"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    using C = qCUIWindow;
    // The display name, then each argument's help text.
    const auto describe = [](qIMetaCall* method, const char* label, std::initializer_list<const char*> help) {
        if (!method)
            return;
        method->SetLabel(qCTStringRef<qChar>(label));
        u32 n = 0;
        for (const char* text : help)
        {
            if (text && *text)
                if (qCMetaArgument* argument = method->GetArgument(n))
                    argument->SetLabel(qCTStringRef<qChar>(text));
            // Counted for an empty help text too, so that the texts after it stay with their own
            // arguments. Texts beyond the last argument find no argument and are dropped.
            ++n;
        }
    };
    describe(RegisterMetaMethod<C>(meta, 0x02A13DE4u, "Sc_AddPicture"_qs, &C::Sc_AddPicture, {"TexturePath"_qs}),
             "Add a picture", {"A texture resource path like 'ui/pic.png'"});
    describe(RegisterMetaMethod<C>(meta, 0x02A19701u, "Sc_AddLabel"_qs, &C::Sc_AddLabel, {"Text"_qs}), "Add a label", {});
    describe(RegisterMetaMethod<C>(meta, 0x02A1956Du, "Sc_SetFont"_qs, &C::Sc_SetFont, {"FontPath"_qs}), "Set window font",
             {"A font resource path like 'ui/Arial.fnt'"});
    describe(RegisterMetaMethod<C>(meta, 0x02A1956Fu, "Sc_SetTitle"_qs, &C::Sc_SetTitle, {"Title"_qs}), "Set window title",
             {"New title"});
    describe(RegisterMetaMethod<C>(meta, 0x02A19571u, "Sc_SetPosition"_qs, &C::Sc_SetPosition, {"X"_qs, "Y"_qs}),
             "Set position", {"Horizontal position", "Vertical position"});
    describe(RegisterMetaMethod<C>(meta, 0x02A19572u, "Sc_SetSize"_qs, &C::Sc_SetSize, {"Width"_qs, "Height"_qs}), "Set size",
             {});
    describe(RegisterMetaMethod<C>(meta, 0x02A24D53u, "Sc_GetWidth"_qs, &C::Sc_GetWidth), "Get width", {});
    describe(RegisterMetaMethod<C>(meta, 0x02A24D54u, "Sc_GetHeight"_qs, &C::Sc_GetHeight), "Get height", {});
    describe(RegisterMetaMethod<C>(meta, 0x02A24DA6u, "Sc_Delete"_qs, &C::Sc_Delete), "Delete this window", {});
    qIMetaCall* textColor =
        RegisterMetaMethod<C>(meta, 0x02A195DDu, "Sc_SetTextColor"_qs, &C::Sc_SetTextColor, {"Red"_qs, "Green"_qs, "Blue"_qs});
    describe(textColor, "Set text color", {});
    // Static storage keeps the address handed out below valid after this function returns.
    static constexpr qSMetaArgumentRange kByteRange{"0", "255"};
    // The null test is in the loop condition, so a failed registration just skips the ranges.
    for (u32 n = 0; textColor && n < textColor->GetArgumentCount(); ++n)
        SetMetaArgumentRange(*textColor->GetArgument(n), &kByteRange);
}

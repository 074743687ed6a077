/*
 * Builds, lays out and edits a tree of 2D layout descriptions, where each node owns its children
 * and can own one live window and one element class. Serialize reads or writes a node, and
 * PostLoad then restores the parent links. CreateWindows makes windows from the top down and binds
 * each node's element class once its children have theirs; UpdateLayout must follow, since
 * creation sets no size or position. BuildWindows runs both and then lets go of the windows, while
 * BindWindows attaches descriptions to windows that exist already. The editing calls keep the
 * child list, parent link and pointer owner in step, and field edits lay the subtree out again
 * while it holds a window.
 */
#include "ui/elements/ElementDesc.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "serialisation/ObjectBinary.h"
#include "ui/toolkit/UILayoutWindow.h"
#include "ui/elements/ElemCoord.h"
#include "ui/elements/ElementAnim.h"
#include "ui/elements/ElementStyle.h"
#include "ui/toolkit/UILayouters.h"
#include "ui/toolkit/UIManager.h"

#include <unordered_set>
#include <vector>

namespace
{
void FillElementDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2D Layout"_qs);
    // Serialize writes by the same minor constant, so a change to the field order has to raise the
    // constant and gets its own since() test.
    metaClass->SetVersion(qC2dElementDesc::kVersionMajor, qC2dElementDesc::kVersionMinor);
}

// Alignment of files before 1.6: 0 left/top, 1 centre, 2 right/bottom; others centre.
f32 PivotFromAlignment(u32 alignment)
{
    return alignment == 0 ? 0.0f : (alignment == 2 ? 1.0f : 0.5f);
}

// The main root window's rectangle, the full screen edits lay out against.
qSUIRect MainRootRect()
{
    // Without a manager or a first desktop this gives a default rectangle, so layout still runs.
    const qCUIManager* manager = GetUIManager();
    const qCUIDesktop* desktop = manager ? manager->GetDesktop(0) : nullptr;
    return desktop ? desktop->GetRect() : qSUIRect();
}

i32 IndexIn(const qCTVector<qC2dElementDesc*>& children, const qC2dElementDesc* desc)
{
    for (u32 i = 0; i < children.GetCount(); ++i)
        if (children[i] == desc)
            return i32(i);
    return -1;
}

bool SameName(const qCTString<>& a, const qCTString<>& b)
{
    return a.GetLength() == b.GetLength() && a == b;
}
} // namespace

qC2dElementDesc::~qC2dElementDesc()
{
    // This comes before the child list is emptied, because releasing the class walks the subtree
    // to take its click handlers back.
    SetElementClass(nullptr);
    // Data may list one description twice or loop back: every node of the subtree goes once, and
    // this one is never among them.
    std::unordered_set<qC2dElementDesc*> seen{this};
    std::vector<qC2dElementDesc*> nodes;
    std::vector<qC2dElementDesc*> pending(m_vChildren.begin(), m_vChildren.end());
    // Each list is emptied before any node is deleted, so a node's own destructor finds no
    // children. That keeps deletion flat however deep the tree is, and frees a node reachable by
    // two paths once.
    m_vChildren.Clear();
    while (!pending.empty())
    {
        qC2dElementDesc* node = pending.back();
        pending.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        nodes.push_back(node);
        pending.insert(pending.end(), node->m_vChildren.begin(), node->m_vChildren.end());
        node->m_vChildren.Clear();
    }
    for (qC2dElementDesc* node : nodes)
        delete node;
}

// The order of the calls is the file format, for reading and writing alike. Saving uses the
// current minor version and loading the version in the stream, so a field is touched only if that
// version has it: a 1.4 file starts straight with the position floats. On false, the fields read
// so far keep their new values.
bool qC2dElementDesc::Serialize(qISerializer& s)
{
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    const auto since = [minor](u32 n) { return minor >= n; };
    if (since(5) && (!s.SerializeBool(m_bPositionFirstFlag, "") || !s.SerializeBool(m_bPositionInRootHeights, "")))
        return false;
    if (!s.SerializeFloat(m_fPositionX, "") || !s.SerializeFloat(m_fPositionY, ""))
        return false;
    if (since(5) && !s.SerializeBool(m_bSizeRelativeToRoot, ""))
        return false;
    if (since(6) && (!s.SerializeBool(m_bSizeFirstFlag, "") || !s.SerializeBool(m_bWidthInHeights, "")))
        return false;
    if (!s.SerializeFloat(m_fSizeX, "") || !s.SerializeFloat(m_fSizeY, ""))
        return false;
    // Minor version 0 has two extra integers here; they are read and thrown away so that the next
    // field starts at the right place.
    if (!s.IsSaving() && minor == 0)
    {
        u32 dropped[2] = {};
        if (!s.SerializeUInt(dropped[0], "") || !s.SerializeUInt(dropped[1], ""))
            return false;
    }
    if (since(6))
    {
        if (!s.SerializeBool(m_bPivotFirstFlag, "") || !s.SerializeBool(m_bPivotInRootHeights, "") ||
            !s.SerializeFloat(m_fPivotX, "") || !s.SerializeFloat(m_fPivotY, ""))
            return false;
    }
    else
    {
        u32 horizontal = 1, vertical = 1;
        if (!s.SerializeUInt(horizontal, "") || !s.SerializeUInt(vertical, ""))
            return false;
        // An old alignment becomes a pivot as a fraction of the element's own size. Right
        // alignment (2) gives 1.0: at position 1.0 in a parent 800 wide, an element 200 wide gets
        // x = 800 - 200 = 600.
        m_fPivotX = PivotFromAlignment(horizontal);
        m_fPivotY = PivotFromAlignment(vertical);
        // These layouts count in parent units only, so the flags are cleared even when a 1.5 file
        // has just supplied two of them.
        m_bPivotInRootHeights = m_bPositionInRootHeights = m_bSizeRelativeToRoot = false;
    }
    if (!s.SerializeString(m_sName, ""))
        return false;
    if (since(2) && !s.SerializeBool(m_bVisible, ""))
        return false;
    if (since(7) && !s.SerializeBool(m_bClipChildren, ""))
        return false;
    if (since(9) && !s.SerializeFloat(m_fFadeTime, ""))
        return false;
    if (since(10) && !s.SerializeString(m_sRenderWindowName, ""))
        return false;
    if (since(3) && !s.SerializeFloat(m_fRotation, ""))
        return false;
    if (since(4) && !s.SerializeUInt(m_uElementClassId, ""))
        return false;
    if (!SerializeVector(s, m_vChildren))
        return false;
    // Only loading checks the shape of the tree. Other walks here, such as CountDescendants and
    // UpdateLayout, keep no record of visited nodes and rely on this refusal to come to an end.
    if (!s.IsSaving())
    {
        // A child listed twice, null or this description itself is refused.
        std::unordered_set<const qC2dElementDesc*> seen{this};
        for (const qC2dElementDesc* child : m_vChildren)
            if (!child || !seen.insert(child).second)
            {
                qLogError("2D element description '%s': a child is listed twice or is the description itself",
                          m_sName.CStr());
                return false;
            }
        // So is a subtree that loops back or reaches one description twice (building its windows
        // would never end): the node read last of such a loop sees it.
        std::vector<const qC2dElementDesc*> pending(m_vChildren.begin(), m_vChildren.end());
        while (!pending.empty())
        {
            const qC2dElementDesc* node = pending.back();
            pending.pop_back();
            for (const qC2dElementDesc* child : node->m_vChildren)
            {
                if (child && !seen.insert(child).second)
                {
                    qLogError("2D element description '%s': its subtree loops back or holds a description twice",
                              m_sName.CStr());
                    return false;
                }
                if (child)
                    pending.push_back(child);
            }
        }
    }
    // In versions 6 and 7 the first size flag alone also meant a width measured in heights; from
    // version 8 on, the second flag decides by itself.
    if (!s.IsSaving() && minor < 8 && m_bSizeFirstFlag)
        m_bWidthInHeights = true;
    if (since(11) && !s.SerializeString(m_sAnimName, ""))
        return false;
    return !since(12) || s.SerializeString(m_sStyleName, "");
}

// Parent links are not in the stream. Until this has run, a loaded child looks parentless to
// AddChild, MoveUnder and the index functions.
void qC2dElementDesc::PostLoad(qISerializerPostLoad&)
{
    for (qC2dElementDesc* child : m_vChildren)
        if (child)
            child->m_pParent = this;
}

void qC2dElementDesc::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_sName.IsEmpty())
    {
        out = m_sName;
        return;
    }
    qISerializable::GetClassLabel(out);
}

void qC2dElementDesc::LoadResources()
{
    for (qC2dElementDesc* child : m_vChildren)
        child->LoadResources();
    m_bResourcesLoaded = true;
}

void qC2dElementDesc::UnloadResources()
{
    m_bResourcesLoaded = false;
    for (qC2dElementDesc* child : m_vChildren)
        child->UnloadResources();
}

const qIMetaClass* qC2dElementDesc::GetStyleClass() const
{
    return qI2dElementStyle::s_pMetaClass;
}

// A shared style found by name wins over the element's own. An empty name or a failed lookup falls
// back to GetOwnStyle, so a missing shared style raises no error here.
qI2dElementStyle* qC2dElementDesc::GetStyle()
{
    if (!m_sStyleName.IsEmpty())
        if (qI2dElementStyle* shared = qC2dElementStyleMgr::Get().FindStyle(GetStyleClass(), m_sStyleName))
            return shared;
    return GetOwnStyle();
}

// Gives a bare window without size or position. Clipping is switched off here, but CreateWindows
// sets it again from m_bClipChildren, so a change to that flag here has no effect on a window
// built that way.
qCUIWindow* qC2dElementDesc::CreateWindow(qCUIWindow* parent)
{
    auto* window = new qCUILayoutWindow();
    window->SetMargins(0, 0, 0, 0);
    window->SetLayouter(&qCUILayouterNull::Instance());
    if (parent)
        parent->AddChild(window);
    window->m_fRotation = m_fRotation;
    window->SetFlag(qCUIWindow::Flag_ClipChildren | qCUIWindow::Flag_MouseTarget, false);
    window->m_uFlags2 &= u8(~qCUIWindow::Flag2_FocusOnClick);
    return window;
}

i32 qC2dElementDesc::GetWidthFromHeight(const qSUIRect&, i32 height) const
{
    return i32(f32(height) * GetAspectRatio());
}

// The fraction is cut off, not rounded: width 100 at aspect 1.5 gives 66. A zero aspect gives
// height 0 instead of a division by zero.
i32 qC2dElementDesc::GetHeightFromWidth(const qSUIRect&, i32 width) const
{
    const f32 aspect = GetAspectRatio();
    return aspect != 0.0f ? i32(f32(width) / aspect) : 0;
}

// Turns the factors into pixels relative to the parent. With a parent of 800x600, size 0.5 x 0.25,
// position 0.5, 0.5 and pivot 0.5, 0.5, the size is 400x150, x is 400 - 200 = 200 and y is 300 -
// 75 = 225. Size has to be settled first, since the pivot offset normally scales with it.
qSUIRect qC2dElementDesc::ComputeRect(const qSUIRect& root, const qSUIRect& parent) const
{
    qSUIRect rect;
    const qSUIRect& size = m_bSizeRelativeToRoot ? root : parent;
    if (m_fSizeX != 0.0f)
    {
        rect.m_iWidth = qUiPixel(f32(m_bWidthInHeights ? size.m_iHeight : size.m_iWidth) * m_fSizeX);
        // A zero factor means "derive this side from the other". With only a height factor of 0.5
        // in a parent 600 high and an aspect of 2, the height is 300 and the width 600. If both
        // factors are zero, the rectangle keeps its default size.
        if (m_fSizeY == 0.0f)
            rect.m_iHeight = GetHeightFromWidth(parent, rect.m_iWidth);
    }
    if (m_fSizeY != 0.0f)
    {
        rect.m_iHeight = qUiPixel(f32(size.m_iHeight) * m_fSizeY);
        if (m_fSizeX == 0.0f)
            rect.m_iWidth = GetWidthFromHeight(parent, rect.m_iHeight);
    }
    // In root heights both axes use the root's height, so equal factors give equal pixel distances
    // on any screen shape: 0.1 under a root 1080 high is 108 pixels across and down.
    const f32 refX = f32(m_bPositionInRootHeights ? root.m_iHeight : parent.m_iWidth);
    const f32 refY = f32(m_bPositionInRootHeights ? root.m_iHeight : parent.m_iHeight);
    const f32 ox = m_bPivotInRootHeights ? f32(root.m_iHeight) * m_fPivotX : f32(rect.m_iWidth) * m_fPivotX;
    const f32 oy = m_bPivotInRootHeights ? f32(root.m_iHeight) * m_fPivotY : f32(rect.m_iHeight) * m_fPivotY;
    rect.m_iY = qUiPixel(refY * m_fPositionY - oy);
    rect.m_iX = qUiPixel(refX * m_fPositionX - ox);
    return rect;
}

void qC2dElementDesc::ApplyLayout(const qSUIRect& root)
{
    if (!m_pWindow)
        return;
    // The reference is the window's actual parent, not the window of m_pParent, so a holder window
    // in between counts. A window without a parent is laid out against the root.
    const qCUIWindow* parentWindow = m_pWindow->GetParent();
    const qSUIRect parent = parentWindow ? parentWindow->GetRect() : root;
    const qSUIRect rect = ComputeRect(root, parent);
    m_pWindow->SetPosition(rect.m_iX, rect.m_iY);
    m_pWindow->SetSize(rect.m_iWidth, rect.m_iHeight);
    m_pWindow->m_fRotation = m_fRotation;
}

void qC2dElementDesc::SetGoPtrOwner(qIGoPtrOwner* owner)
{
    SetDescOwner(this, owner);
}

void SetDescOwner(qC2dElementDesc* desc, qIGoPtrOwner* owner)
{
    // Depth first in child order, without recursion: no tree is too deep for the stack.
    std::vector<qC2dElementDesc*> pending{desc};
    while (!pending.empty())
    {
        qC2dElementDesc* node = pending.back();
        pending.pop_back();
        if (!node)
            continue;
        node->m_pGoPtrOwner = owner;
        // Children are pushed last first so that the first one is popped next. The test compares
        // before it decrements, which keeps the unsigned index right for an empty list too.
        for (u32 i = node->m_vChildren.GetCount(); i-- > 0;)
            pending.push_back(node->m_vChildren[i]);
    }
}

// Takes ownership of the instance and deletes the one it replaces; null just releases the current
// one, and passing the current instance again changes nothing.
void qC2dElementDesc::SetElementClass(qI2dElementClass* instance)
{
    // A replaced instance was bound to windows that are gone: it goes with them.
    if (m_pElementClass && m_pElementClass != instance)
    {
        // Its handlers would call a deleted instance, and keep a new one from binding.
        ForgetClickHandlers(m_pElementClass);
        if (const qIMetaClass* meta = m_pElementClass->GetMetaClass())
            meta->DeleteInstance(m_pElementClass);
    }
    m_pElementClass = instance;
}

void qC2dElementDesc::CreateWindows(qCUIWindow* parent)
{
    qCUIWindow* window = CreateWindow(parent);
    window->SetFlag(qCUIWindow::Flag_AutoWidth | qCUIWindow::Flag_AutoHeight, false);
    m_pWindow = window;
    window->SetName(m_sName);
    window->Show(m_bVisible, true);
    window->SetFlag(qCUIWindow::Flag_ClipChildren, m_bClipChildren);
    window->m_fFadeTime = m_fFadeTime;
    // The render window is looked up by name from the topmost window above the parent, so it may
    // sit in any branch. If it isn't found, the window keeps its default target.
    if (!m_sRenderWindowName.IsEmpty() && parent)
    {
        qCUIWindow* top = parent;
        while (top->GetParent())
            top = top->GetParent();
        if (auto* target = static_cast<qCUIDeferredRenderWindow*>(
                top->FindDescendantOfKind(m_sRenderWindowName, qCUIDeferredRenderWindow::GetStaticMetaClass())))
            window->SetRenderTarget(target);
    }
    for (qC2dElementDesc* child : m_vChildren)
        child->CreateWindows(GetChildrenWindow());
    // The class from an earlier build goes before a new one binds, because SetClickHandler leaves
    // a node alone if it already has a handler.
    SetElementClass(nullptr);
    if (m_uElementClassId != 0)
        if (const qIMetaClass* meta = FindMetaClassById(m_uElementClassId, false))
            if (meta->IsKindOf(qI2dElementClass::s_pMetaClass))
            {
                auto* instance = static_cast<qI2dElementClass*>(meta->CreateInstance());
                // The instance is attached before Bind, so that if binding fails halfway,
                // SetElementClass(nullptr) also removes the handlers it had already set.
                SetElementClass(instance);
                if (instance && !instance->Bind(*this))
                    SetElementClass(nullptr);
            }
    if (!m_sAnimName.IsEmpty())
        window->SetShowAnim(qC2dElementAnimMgr::Get().FindAnim(m_sAnimName));
}

qSUIRect qC2dElementDesc::GetLayoutRoot() const
{
    return m_bLaidOut ? m_oLayoutRoot : MainRootRect();
}

// A parent is placed before its children because ComputeRect reads the parent window's rectangle.
// OnLayout comes last, when the whole subtree has its final sizes, so a class can measure its
// content there. The root is remembered even if there is no window yet.
void qC2dElementDesc::UpdateLayout(const qSUIRect& root)
{
    m_oLayoutRoot = root;
    m_bLaidOut = true;
    ApplyLayout(root);
    for (qC2dElementDesc* child : m_vChildren)
        child->UpdateLayout(root);
    if (m_pElementClass)
        m_pElementClass->OnLayout();
}

// A node without a window ends the walk, so windows further down are reached only through an
// unbroken chain of nodes that hold one. The element class is not released here; it stays until
// the next CreateWindows or the destructor.
void qC2dElementDesc::DestroyWindows(bool deferred)
{
    if (!m_pWindow)
        return;
    for (qC2dElementDesc* child : m_vChildren)
        if (child->m_pWindow)
            child->DestroyWindows(deferred);
    qCUIWindow* window = m_pWindow;
    // The pointer is cleared before the window closes, so a call that comes back here during
    // closing returns at once.
    m_pWindow = nullptr;
    if (deferred)
        window->CloseAndQueueDelete();
    else
        window->CloseAndDelete();
}

qCUIWindow* qC2dElementDesc::BuildWindows(qCUIWindow* parent, const qSUIRect& root)
{
    if (m_pWindow)
        DestroyWindows(true);
    CreateWindows(parent);
    UpdateLayout(root);
    // The result is saved before ForgetWindows clears it. From then on the description holds no
    // window: later edits move nothing on screen, and another build makes a second set instead of
    // replacing this one.
    qCUIWindow* built = m_pWindow;
    ForgetWindows();
    return built;
}

void qC2dElementDesc::ForgetWindows()
{
    for (qC2dElementDesc* child : m_vChildren)
        child->ForgetWindows();
    m_pWindow = nullptr;
}

// Matches in order: each window is compared with the next unbound child only, and windows with
// other names are skipped. Children a, b bind to windows a, x, b, but fail on b, a, because b has
// passed before a was found. A null window is accepted only for a node without children. On
// failure the matches made so far stay.
bool qC2dElementDesc::BindWindows(qCUIWindow* window)
{
    m_pWindow = window;
    if (!window)
        return m_vChildren.IsEmpty();
    const qCUIWindow* holder = GetChildrenWindow();
    u32 next = 0;
    for (qCUIWindow* child = holder ? holder->GetFirstChild() : nullptr; child && next < m_vChildren.GetCount();
         child = child->GetNext())
        if (SameName(child->GetName(), m_vChildren[next]->m_sName))
            if (!m_vChildren[next++]->BindWindows(child))
                return false;
    return next == m_vChildren.GetCount();
}

// An empty name means this node. Otherwise the search goes down each branch until a name matches,
// so several nodes in separate branches can get the handler, but nothing below a match does unless
// recursive is set. The first handler wins, and a node that has one also shields its subtree from
// a recursive call.
void qC2dElementDesc::SetClickHandler(const SClickHandler& handler, const qCTString<>& name, bool recursive)
{
    if (!name.IsEmpty() && !SameName(name, m_sName))
    {
        for (qC2dElementDesc* child : m_vChildren)
            child->SetClickHandler(handler, name, recursive);
        return;
    }
    if (m_oClickHandler.IsSet())
        return;
    m_oClickHandler = handler;
    // The empty name makes each child match itself, whatever it is called.
    if (recursive)
        for (qC2dElementDesc* child : m_vChildren)
            child->SetClickHandler(handler, qCTString<>(), true);
}

void qC2dElementDesc::ForgetClickHandlers(const void* context)
{
    if (m_oClickHandler.m_pContext == context)
        m_oClickHandler = SClickHandler();
    for (qC2dElementDesc* child : m_vChildren)
        child->ForgetClickHandlers(context);
}

qC2dElementDesc* qC2dElementDesc::FindChild(const qCTString<>& name) const
{
    for (qC2dElementDesc* child : m_vChildren)
        if (SameName(child->m_sName, name))
            return child;
    return nullptr;
}

// Takes ownership only when it returns true; on false the child still belongs to the caller. The
// walk upwards is needed because the tree's root has no parent and would otherwise pass the first
// test when added below itself.
bool qC2dElementDesc::AddChild(qC2dElementDesc* child)
{
    // A child has one parent, and a tree never holds itself.
    if (!child || child->m_pParent)
        return false;
    for (const qC2dElementDesc* up = this; up; up = up->m_pParent)
        if (up == child)
            return false;
    child->m_pParent = this;
    SetDescOwner(child, m_pGoPtrOwner);
    m_vChildren.Append(child);
    return true;
}

// ----------------------------------------------------------------------------------------- editing

void qC2dElementDesc::OnChanged()
{
    // Editing lays out against the main root, not the root of the last layout, and that rectangle
    // then becomes the remembered one. Only this subtree is updated.
    if (m_pWindow)
        UpdateLayout(MainRootRect());
}

// The field must be a member of this description, since the layout that follows reads it from
// there.
void qC2dElementDesc::Edited(f32& field, f32 value)
{
    field = value;
    if (m_pWindow)
        UpdateLayout(MainRootRect());
}

void qC2dElementDesc::SetPositionX(f32 value)
{
    Edited(m_fPositionX, value);
}

void qC2dElementDesc::SetPositionY(f32 value)
{
    Edited(m_fPositionY, value);
}

void qC2dElementDesc::SetWidthFactor(f32 value)
{
    Edited(m_fSizeX, value);
}

void qC2dElementDesc::SetHeightFactor(f32 value)
{
    Edited(m_fSizeY, value);
}

void qC2dElementDesc::SetPivotX(f32 value)
{
    Edited(m_fPivotX, value);
}

void qC2dElementDesc::SetPivotY(f32 value)
{
    Edited(m_fPivotY, value);
}

void qC2dElementDesc::SetRotation(f32 value)
{
    Edited(m_fRotation, value);
}

// No window is made here: the child stays invisible until windows are next created, and layout
// passes it by until then.
qC2dElementDesc* qC2dElementDesc::AddNewChild(const qIMetaClass* meta)
{
    if (!meta || !meta->IsKindOf(qC2dElementDesc::s_pMetaClass))
        return nullptr;
    auto* child = static_cast<qC2dElementDesc*>(meta->CreateInstance());
    if (!child)
        return nullptr;
    child->LoadResources();
    AddChild(child);
    return child;
}

// Copies by saving to memory and loading back, which carries the whole subtree and the derived
// type along. The copy takes the source's index and so stands before it: duplicating b in a, b
// gives a, copy, b.
qC2dElementDesc* qC2dElementDesc::DuplicateChild(const qC2dElementDesc* child)
{
    const i32 index = child ? IndexIn(m_vChildren, child) : -1;
    if (index < 0)
        return nullptr;
    qCTVector<u8> bytes;
    auto* source = const_cast<qC2dElementDesc*>(child);
    auto* copy = static_cast<qC2dElementDesc*>(child->GetMetaClass()->CreateInstance());
    if (!copy || !SaveObjectToBinaryBuffer(source, bytes) || !LoadObjectFromBinaryBuffer(copy, bytes))
    {
        delete copy;
        return nullptr;
    }
    *m_vChildren.InsertAt(u32(index)) = copy;
    // Neither the parent link nor the pointer owner is in the saved bytes, so both are set by
    // hand.
    copy->m_pParent = this;
    SetDescOwner(copy, m_pGoPtrOwner);
    copy->LoadResources();
    return copy;
}

bool qC2dElementDesc::RemoveChild(qC2dElementDesc* child)
{
    const i32 index = child ? IndexIn(m_vChildren, child) : -1;
    if (index < 0)
        return false;
    m_vChildren.RemoveAt(u32(index));
    child->UnloadResources();
    child->m_pParent = nullptr;
    delete child;
    return true;
}

// The replacement takes over the child's index and the child is deleted. The replacement must be
// parentless, which also rules out replacing a child with itself; that would delete the node just
// stored. On false nothing has changed.
bool qC2dElementDesc::ReplaceChild(qC2dElementDesc* child, qC2dElementDesc* replacement)
{
    const i32 index = child ? IndexIn(m_vChildren, child) : -1;
    if (index < 0 || !replacement || replacement->m_pParent || replacement == this)
        return false;
    for (const qC2dElementDesc* up = m_pParent; up; up = up->m_pParent)
        if (up == replacement)
            return false;
    m_vChildren[u32(index)] = replacement;
    replacement->m_pParent = this;
    SetDescOwner(replacement, m_pGoPtrOwner);
    child->m_pParent = nullptr;
    delete child;
    return true;
}

// A root cannot be moved, nor can a node go under itself or its own descendants, since that would
// cut the branch off as a loop. The current parent is a valid target.
bool qC2dElementDesc::CanMoveUnder(const qC2dElementDesc* target) const
{
    if (!m_pParent || !target)
        return false;
    for (const qC2dElementDesc* up = target; up; up = up->m_pParent)
        if (up == this)
            return false;
    return true;
}

bool qC2dElementDesc::MoveUnder(qC2dElementDesc* target)
{
    if (!CanMoveUnder(target))
        return false;
    const i32 index = IndexIn(m_pParent->m_vChildren, this);
    if (index >= 0)
        m_pParent->m_vChildren.RemoveAt(u32(index));
    // AddChild refuses a child that still has a parent, so the link is cleared first. It appends,
    // so moving a under its own parent turns a, b, c into b, c, a.
    m_pParent = nullptr;
    return target->AddChild(this);
}

// Only two different children of one parent can be compared; otherwise it returns false and leaves
// out untouched.
bool qC2dElementDesc::IsBefore(const qC2dElementDesc& other, bool& out) const
{
    if (!m_pParent || other.m_pParent != m_pParent || &other == this)
        return false;
    out = GetIndexInParent() < other.GetIndexInParent();
    return true;
}

// Gives 0 for a root as well as for a first child, so callers that need the difference must check
// the parent.
u32 qC2dElementDesc::GetIndexInParent() const
{
    const i32 index = m_pParent ? IndexIn(m_pParent->m_vChildren, this) : -1;
    return index < 0 ? 0u : u32(index);
}

u32 qC2dElementDesc::CountDescendants() const
{
    u32 count = 0;
    std::vector<const qC2dElementDesc*> pending(m_vChildren.begin(), m_vChildren.end());
    while (!pending.empty())
    {
        const qC2dElementDesc* node = pending.back();
        pending.pop_back();
        ++count;
        pending.insert(pending.end(), node->m_vChildren.begin(), node->m_vChildren.end());
    }
    return count;
}

// The node's position in a walk from the root, parents before children. For a root with children A
// and B, where A holds A1, the root is 0, A is 1, A1 is 2 and B is 3.
u32 qC2dElementDesc::GetTreeIndex() const
{
    const qC2dElementDesc* root = this;
    while (root->m_pParent)
        root = root->m_pParent;
    // Pre-order without recursion: children pushed last first.
    u32 index = 0;
    std::vector<const qC2dElementDesc*> pending{root};
    while (!pending.empty())
    {
        const qC2dElementDesc* node = pending.back();
        pending.pop_back();
        if (node == this)
            return index;
        ++index;
        for (u32 i = node->m_vChildren.GetCount(); i > 0; --i)
            pending.push_back(node->m_vChildren[i - 1]);
    }
    // Reached only if the parent's list doesn't hold this node; the result is then the number of
    // nodes in the tree.
    return index;
}

Q_META_CLASS_REGISTER(qI2dElementClass, qISerializable, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qC2dElementDesc, qISerializable, MetaClassOption_NoCopy, &FillElementDesc)

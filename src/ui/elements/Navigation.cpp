/*
 * Moves a focus among navigable windows grouped in a zone, by keys or by mouse, and tells
 * listeners about it. A navigable turns mouse input into delegates that its zone handles by
 * focusing, hovering or validating; the zone holds the single focus, and directional moves follow
 * the links between navigables. Descriptions store links as names and create the windows, and
 * registration with the nearest enclosing zone happens at creation. ResolveLinks turns the names
 * into pointers and therefore has to run once the target windows exist; BuildGrid sets pointers
 * directly instead.
 */
#include "ui/elements/Navigation.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "ui/toolkit/UIManager.h"

#include <vector>

namespace
{
void FillDesc(qIMetaClass* meta, const char* label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(qCTStringRef<qChar>(label));
    metaClass->SetVersion(1, 0);
}
void FillNavigableDesc(qIMetaClass* meta)
{
    FillDesc(meta, "Ui Navigable");
}
void FillZoneDesc(qIMetaClass* meta)
{
    FillDesc(meta, "Ui NavigableZone");
}
// Never offered in the class lists.
void FillListenerDesc(qIMetaClass* meta)
{
    FillDesc(meta, "UI Navigable Listener");
    meta->SetFlags(MetaClass_Hidden, true);
}
void FillWindow(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}

// The first navigable named name below root, depth first.
qCUINavigable* FindNavigableBelow(qCUIWindow* root, const qCTString<>& name)
{
    std::vector<qCUIWindow*> pending;
    for (qCUIWindow* child = root->GetFirstChild(); child; child = child->GetNext())
        pending.push_back(child);
    // Used as a stack with its top at the back, so children go in reversed and the first child
    // comes out first. The root itself is not tested.
    std::vector<qCUIWindow*> ordered(pending.rbegin(), pending.rend());
    while (!ordered.empty())
    {
        qCUIWindow* window = ordered.back();
        ordered.pop_back();
        const qCTString<>& own = window->GetName();
        // A window with the right name that is not a navigable does not end the search; its
        // children are still visited. With duplicate names the first navigable in this order wins.
        if (own.GetLength() == name.GetLength() && own == name)
            if (const qIMetaClass* meta = window->GetMetaClass(); meta && meta->IsKindOf(qCUINavigable::s_pMetaClass))
                return static_cast<qCUINavigable*>(window);
        std::vector<qCUIWindow*> children;
        for (qCUIWindow* child = window->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        ordered.insert(ordered.end(), children.rbegin(), children.rend());
    }
    return nullptr;
}

// Every window from this one's parent up to the root is visible.
bool ParentChainShown(const qCUIWindow& window)
{
    const qCUIWindow* parent = window.GetParent();
    // A window without a parent counts as shown. The window's own visibility is not looked at;
    // callers test it through IsSelectable.
    return !parent || parent->IsVisibleInTree();
}

// Adds the window to the parent if there is one and returns it with its own type, so creation and
// insertion fit in one expression.
template <class T>
T* AddUnder(qCUIWindow* parent, T* window)
{
    if (parent)
        parent->AddChild(window);
    return window;
}
} // namespace

// ------------------------------------------------------------------------------------- navigable

qCUINavigable::qCUINavigable()
{
    SetMargins(0, 0, 0, 0);
}

qCUINavigable::~qCUINavigable()
{
    // Listeners keep a pointer back to this navigable and use it in their destructor, so it is
    // cleared here to keep them from calling into a destroyed object.
    for (qINavigableListener* listener : m_vListeners)
        if (listener)
            listener->m_pNavigable = nullptr;
}

bool qCUINavigable::IsEffectivelyEnabled() const
{
    return IsEnabled() && !HasState(State_Blocked);
}

bool qCUINavigable::IsSelectable() const
{
    // Enabled, not blocked and itself visible. Hidden parents are a separate test,
    // ParentChainShown.
    return IsVisible() && IsEffectivelyEnabled();
}

void qCUINavigable::SetEnabled(bool enabled)
{
    // Taken before the base call, since that call changes the state being compared. Enabling a
    // navigable that is already effectively enabled notifies nobody.
    const bool before = IsEffectivelyEnabled();
    qCUIWindow::SetEnabled(enabled);
    if (enabled == before)
        return;
    m_dEnabledChanged.Invoke(this, enabled);
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        m_vListeners[i]->OnEnabledChanged(enabled);
}

void qCUINavigable::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    qCUIWindow::OnMouse(point, state);
    // A pointer that rests where a navigable appears (a menu opening, a row's look changing under
    // it) takes no focus from the keys: it enters once it moves.
    if (!m_bMouseInside && PointerMoved())
    {
        // Set before the delegate runs, so the entry is reported once per stay and not again on
        // each mouse event until OnMouseLeave clears it.
        m_bMouseInside = true;
        m_dMouseEntered.Invoke(this);
    }
    const qSUIMouseState::Button& left = state.m_aButtons[qSUIMouseState::Left];
    // The click needs no earlier entry: a pointer that has rested since the window appeared can
    // still click.
    if (m_bClickOnPress ? left.m_uPressed : left.m_uReleased)
        m_dClicked.Invoke(this);
}

bool qCUINavigable::PointerMoved() const
{
    const qCUIDesktop* root = GetRoot();
    // Without a desktop root there is no mouse delta to read, which counts as not moved.
    return root && (root->m_fMouseDeltaX != 0.0f || root->m_fMouseDeltaY != 0.0f);
}

void qCUINavigable::OnMouseLeave()
{
    qCUIWindow::OnMouseLeave();
    m_bMouseInside = false;
    // Sent even when no entry was reported, so a handler must accept a leave without a matching
    // enter.
    m_dMouseLeft.Invoke(this);
}

void qCUINavigable::SetLinkNames(const qCTString<>& up, const qCTString<>& down, const qCTString<>& left,
                                 const qCTString<>& right)
{
    m_asLinkNames[Up] = up;
    m_asLinkNames[Down] = down;
    m_asLinkNames[Left] = left;
    m_asLinkNames[Right] = right;
}

void qCUINavigable::ResolveLinks()
{
    // Old links go first, so a name that is empty or no longer found leaves a null link, as does a
    // navigable outside any zone.
    ClearLinks();
    if (!m_pZone)
        return;
    for (u32 d = 0; d < DirectionCount; ++d)
        if (!m_asLinkNames[d].IsEmpty())
            m_apLinks[d] = FindNavigableBelow(m_pZone, m_asLinkNames[d]);
}

void qCUINavigable::ClearLinks()
{
    for (qCUINavigable*& link : m_apLinks)
        link = nullptr;
}

void qCUINavigable::AddListener(qINavigableListener* listener)
{
    if (!listener)
        return;
    // The list and the back pointer are set together, and RemoveListener undoes both; the
    // destructors on either side depend on the two agreeing.
    m_vListeners.Append(listener);
    listener->m_pNavigable = this;
}

void qCUINavigable::RemoveListener(qINavigableListener* listener)
{
    if (!listener)
        return;
    listener->m_pNavigable = nullptr;
    m_vListeners.Remove(listener);
}

// The delegate is called before the listeners, and it is not told whether code caused the change;
// listeners get that as byCode.
void qCUINavigable::NotifyFocusChanged(bool focused, bool byCode)
{
    m_dFocusChanged.Invoke(this, focused);
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        m_vListeners[i]->OnFocusChanged(focused, byCode);
}

void qCUINavigable::NotifyHoverChanged(bool hovered)
{
    m_dHoverChanged.Invoke(this, hovered);
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        m_vListeners[i]->OnHoverChanged(hovered);
}

void qCUINavigable::Validate()
{
    m_dValidated.Invoke(this);
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        m_vListeners[i]->OnValidate();
}

// Follows the links in one direction past navigables that cannot be selected. With A to B to C and
// B disabled, a search from A returns C. The caller supplies an empty visited list, which is
// filled along the way.
qCUINavigable* qCUINavigable::Find(EDirection direction, qCTVector<qCUINavigable*>& visited)
{
    qCUINavigable* current = this;
    qCUINavigable* candidate = m_apLinks[direction];
    while (candidate)
    {
        // Stops on circular links: if A and B point at each other and B is disabled, the walk
        // records A, steps to B, meets A again and returns null instead of looping.
        if (visited.Contains(candidate))
            return nullptr;
        if (candidate->IsSelectable())
            return candidate;
        visited.Append(current);
        current = candidate;
        candidate = current->m_apLinks[direction];
    }
    return nullptr;
}

void qCUINavigable::LeaveZone()
{
    if (m_pZone)
        m_pZone->RemoveNavigable(this);
}

// ------------------------------------------------------------------------------------- zone

qCUINavigableZone::qCUINavigableZone()
{
    SetMargins(0, 0, 0, 0);
}

bool qCUINavigableZone::IsEffectivelyEnabled() const
{
    return IsEnabled() && !HasState(State_Blocked);
}

// Registration order matters later: FocusFirst falls back to the first entry and BuildGrid places
// navigables by index. Adding does not give focus.
void qCUINavigableZone::AddNavigable(qCUINavigable* navigable)
{
    if (!navigable)
        return;
    m_vNavigables.Append(navigable);
    navigable->m_dClicked.ConnectMember<&qCUINavigableZone::OnClicked>(this);
    navigable->m_dMouseEntered.ConnectMember<&qCUINavigableZone::OnEntered>(this);
    navigable->m_dMouseLeft.ConnectMember<&qCUINavigableZone::OnLeft>(this);
    navigable->m_pZone = this;
}

// Undoes the connections of AddNavigable but leaves the list alone; both callers update it
// themselves.
void qCUINavigableZone::Disconnect(qCUINavigable* navigable)
{
    navigable->m_dClicked.RemoveMember<&qCUINavigableZone::OnClicked>(this);
    navigable->m_dMouseEntered.RemoveMember<&qCUINavigableZone::OnEntered>(this);
    navigable->m_dMouseLeft.RemoveMember<&qCUINavigableZone::OnLeft>(this);
    navigable->m_pZone = nullptr;
}

void qCUINavigableZone::RemoveNavigable(qCUINavigable* navigable)
{
    if (!navigable || !m_vNavigables.Contains(navigable))
        return;
    // Disconnected and taken off the list before a new focus is chosen, so the removed navigable
    // cannot be picked as its own successor.
    Disconnect(navigable);
    m_vNavigables.Remove(navigable);
    if (m_pFocus != navigable)
        return;
    // The removed focus hears its loss when another takes over; the focus never names a navigable
    // that is not registered.
    if (m_vNavigables.IsEmpty() || !SetFocus(m_vNavigables[0], true))
        m_pFocus = nullptr;
}

void qCUINavigableZone::ClearNavigables()
{
    for (qCUINavigable* navigable : m_vNavigables)
    {
        Disconnect(navigable);
        // Links may point at other members of the zone, so they are dropped together with the
        // membership.
        navigable->ClearLinks();
    }
    // Cleared directly, with no focus-lost notification to the old focus.
    m_pFocus = nullptr;
    m_vNavigables.Clear();
}

bool qCUINavigableZone::Contains(const qCUINavigable* navigable) const
{
    for (const qCUINavigable* registered : m_vNavigables)
        if (registered == navigable)
            return true;
    return false;
}

bool qCUINavigableZone::SetFocus(qCUINavigable* navigable, bool byCode)
{
    // Asking for the current focus again returns false and notifies nobody. Visibility is not
    // required here, so code can focus a hidden navigable; TryFocus adds that test for user input.
    if (!navigable || navigable == m_pFocus || !navigable->IsEnabled() || navigable->HasState(State_Blocked))
        return false;
    // The old focus hears its loss while m_pFocus still names it. The new one is stored before its
    // own notification, so callbacks from there on see the new focus.
    if (qCUINavigable* old = m_pFocus)
        old->NotifyFocusChanged(false, false);
    m_pFocus = navigable;
    navigable->NotifyFocusChanged(true, byCode);
    m_dFocusChanged.Invoke(navigable);
    return true;
}

bool qCUINavigableZone::TryFocus(qCUINavigable* navigable)
{
    if (!IsEffectivelyEnabled() || !navigable || !navigable->IsSelectable() || !ParentChainShown(*navigable))
        return false;
    return SetFocus(navigable, false);
}

// A null argument means the first registered navigable. If that one is disabled or blocked no
// other is tried, and an empty zone ignores even a given navigable.
void qCUINavigableZone::FocusFirst(qCUINavigable* navigable)
{
    if (m_vNavigables.IsEmpty())
        return;
    SetFocus(navigable ? navigable : m_vNavigables[0], true);
}

void qCUINavigableZone::ResolveLinks()
{
    for (qCUINavigable* navigable : m_vNavigables)
        navigable->ResolveLinks();
}

void qCUINavigableZone::BuildGrid(u32 columns)
{
    // All links are cleared in a pass of their own, because the loop below also writes into
    // earlier neighbours and a later clear would erase those links.
    for (qCUINavigable* navigable : m_vNavigables)
        navigable->ClearLinks();
    u32 c = 0, r = 0;
    for (u32 i = 0; i < m_vNavigables.GetCount(); ++i)
    {
        qCUINavigable* navigable = m_vNavigables[i];
        // Neighbours are linked in both directions. With 3 columns, index 4 is at column 1 of row
        // 1, so its left is index 3 and its up is index 1; index 3 starts the row and gets no left
        // link.
        if (c > 0)
        {
            navigable->m_apLinks[qCUINavigable::Left] = m_vNavigables[i - 1];
            m_vNavigables[i - 1]->m_apLinks[qCUINavigable::Right] = navigable;
        }
        // Past the first row i is at least columns, so the subtraction cannot wrap. In a short
        // last row the missing cells leave the ones above without a down link: 5 navigables in 3
        // columns give index 2 none.
        if (r > 0)
        {
            navigable->m_apLinks[qCUINavigable::Up] = m_vNavigables[i - columns];
            m_vNavigables[i - columns]->m_apLinks[qCUINavigable::Down] = navigable;
        }
        if (++c == columns)
        {
            c = 0;
            ++r;
        }
    }
}

void qCUINavigableZone::Move(qCUINavigable::EDirection direction)
{
    if (!m_pFocus)
        return;
    qCTVector<qCUINavigable*> visited;
    qCUINavigable* target = m_pFocus->m_apLinks[direction] ? m_pFocus->Find(direction, visited) : nullptr;
    // A null target, from a missing link or a fruitless search, is refused by TryFocus and the
    // focus stays put.
    TryFocus(target);
}

// Runs the same search as Move without changing the focus.
bool qCUINavigableZone::CanMove(qCUINavigable::EDirection direction) const
{
    if (!IsEffectivelyEnabled() || !m_pFocus || !m_pFocus->m_apLinks[direction])
        return false;
    qCTVector<qCUINavigable*> visited;
    return m_pFocus->Find(direction, visited) != nullptr;
}

// The common gate for mouse handlers: zone enabled, navigable selectable and its parents visible.
bool qCUINavigableZone::AcceptsMouse(const qCUINavigable* navigable) const
{
    return IsEffectivelyEnabled() && navigable->IsSelectable() && ParentChainShown(*navigable);
}

void qCUINavigableZone::OnEntered(qCUINavigable* navigable)
{
    if (!AcceptsMouse(navigable))
        return;
    // The zone has two mouse modes. Normally entering moves the focus and a click validates; with
    // click-to-focus, entering only reports a hover and the click moves the focus.
    if (m_bClickToFocus)
        navigable->NotifyHoverChanged(true);
    else
        SetFocus(navigable, false);
}

void qCUINavigableZone::OnLeft(qCUINavigable* navigable)
{
    // The hover end is sent in both modes, and the focus does not leave with the pointer.
    if (AcceptsMouse(navigable))
        navigable->NotifyHoverChanged(false);
}

void qCUINavigableZone::OnClicked(qCUINavigable* navigable)
{
    if (!AcceptsMouse(navigable))
        return;
    if (m_bClickToFocus)
        SetFocus(navigable, false);
    else
        navigable->Validate();
}

// ------------------------------------------------------------------------------------- listener

qCUINavigableListener::qCUINavigableListener()
{
    SetMargins(0, 0, 0, 0);
}

qCUINavigableListener::~qCUINavigableListener()
{
    // Still attached means the navigable is alive, since its destructor clears this pointer.
    // Leaving its list prevents calls into a destroyed listener.
    if (m_pNavigable)
        m_pNavigable->RemoveListener(this);
}

void qCUINavigableListener::OnRefresh()
{
    qCUIWindow::OnRefresh();
    // Detached first, so a repeated refresh does not register twice and a listener moved under
    // another navigable leaves the old one. With no navigable above, it stays detached.
    if (m_pNavigable)
        m_pNavigable->RemoveListener(this);
    if (qCUINavigable* navigable = FindUiAncestor<qCUINavigable>(this))
    {
        navigable->AddListener(this);
        // Passes on the current state at once, since the navigable reports later changes and not
        // the state it had at attachment.
        OnEnabledChanged(navigable->IsEffectivelyEnabled());
    }
}

void qCUINavigableListener::OnEnabledChanged(bool enabled)
{
    m_dEnabledChanged.Invoke({this, enabled});
}

void qCUINavigableListener::OnHoverChanged(bool hovered)
{
    m_dHoverChanged.Invoke({this, hovered});
}

// The byCode argument is dropped; the delegate carries the listener and the new state.
void qCUINavigableListener::OnFocusChanged(bool focused, bool)
{
    m_dFocusChanged.Invoke({this, focused});
}

void qCUINavigableListener::OnValidate()
{
    m_dValidated.Invoke({this, true});
}

// ------------------------------------------------------------------------------------- descriptions

void CopyElementDescValues(qC2dElementDesc& to, const qC2dElementDesc& from)
{
    to.m_fRotation = from.m_fRotation;
    to.m_bPositionFirstFlag = from.m_bPositionFirstFlag;
    to.m_bPositionInRootHeights = from.m_bPositionInRootHeights;
    to.m_fPositionX = from.m_fPositionX;
    to.m_fPositionY = from.m_fPositionY;
    to.m_bSizeFirstFlag = from.m_bSizeFirstFlag;
    to.m_bSizeRelativeToRoot = from.m_bSizeRelativeToRoot;
    to.m_bWidthInHeights = from.m_bWidthInHeights;
    to.m_fSizeX = from.m_fSizeX;
    to.m_fSizeY = from.m_fSizeY;
    to.m_bPivotFirstFlag = from.m_bPivotFirstFlag;
    to.m_bPivotInRootHeights = from.m_bPivotInRootHeights;
    to.m_fPivotX = from.m_fPivotX;
    to.m_fPivotY = from.m_fPivotY;
    to.m_sName = from.m_sName;
    to.m_bVisible = from.m_bVisible;
    to.m_bClipChildren = from.m_bClipChildren;
    to.m_fFadeTime = from.m_fFadeTime;
    to.m_sRenderWindowName = from.m_sRenderWindowName;
    to.m_sAnimName = from.m_sAnimName;
    to.m_sStyleName = from.m_sStyleName;
    to.m_uElementClassId = from.m_uElementClassId;
}

// The base is default-constructed and then filled by the helper; the link names are copied as text
// and resolve in whatever zone the copy's window ends up in.
qCUINavigableDesc::qCUINavigableDesc(const qCUINavigableDesc& other) : qC2dElementDesc()
{
    CopyElementDescValues(*this, other);
    for (u32 d = 0; d < qCUINavigable::DirectionCount; ++d)
        m_asLinkNames[d] = other.m_asLinkNames[d];
}

bool qCUINavigableDesc::Serialize(qISerializer& s)
{
    if (!qC2dElementDesc::Serialize(s))
        return false;
    for (qCTString<>& name : m_asLinkNames)
        if (!s.SerializeString(name, ""))
            return false;
    return true;
}

bool qCUINavigableDesc::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The rename is tried when the base class has not already handled the record; it lets data
    // stored under the former class name load as this class.
    return qC2dElementDesc::UpgradeClassInfo(record) ||
           RenameLoadedClass(record, qCTString<qChar>("qCUISelectableDesc"), qCTString<qChar>("qCUINavigableDesc"));
}

qCUIWindow* qCUINavigableDesc::CreateWindow(qCUIWindow* parent)
{
    auto* navigable = AddUnder(parent, new qCUINavigable());
    // Positions 0 to 3 are up, down, left and right. This order has to match the direction values
    // that LinkNavigableGrid uses to index the same array.
    navigable->SetLinkNames(m_asLinkNames[0], m_asLinkNames[1], m_asLinkNames[2], m_asLinkNames[3]);
    qCUINavigableZone* zone = nullptr;
    // Starts at the parent and takes the nearest zone, so with nested zones the inner one gets the
    // navigable. Without a zone the window is created unregistered.
    for (qCUIWindow* up = parent; up && !zone; up = up->GetParent())
        if (const qIMetaClass* meta = up->GetMetaClass(); meta && meta->IsKindOf(qCUINavigableZone::s_pMetaClass))
            zone = static_cast<qCUINavigableZone*>(up);
    if (zone)
        zone->AddNavigable(navigable);
    return navigable;
}

qCUIWindow* qCUINavigableZoneDesc::CreateWindow(qCUIWindow* parent)
{
    return AddUnder(parent, new qCUINavigableZone());
}

qCUIWindow* qCUINavigableListenerDesc::CreateWindow(qCUIWindow* parent)
{
    return AddUnder(parent, new qCUINavigableListener());
}

Q_META_CLASS_REGISTER(qCUINavigable, qCUIWindow, MetaClassOption_NoCopy, &FillWindow)
Q_META_CLASS_REGISTER(qCUINavigableZone, qCUIWindow, MetaClassOption_NoCopy, &FillWindow)
Q_META_CLASS_REGISTER(qCUINavigableListener, qCUIWindow, MetaClassOption_NoCopy, &FillWindow)
Q_META_CLASS_REGISTER(qCUINavigableDesc, qC2dElementDesc, 0, &FillNavigableDesc)
Q_META_CLASS_REGISTER(qCUINavigableZoneDesc, qC2dElementDesc, 0, &FillZoneDesc)
Q_META_CLASS_REGISTER(qCUINavigableListenerDesc, qC2dElementDesc, 0, &FillListenerDesc)

void LinkNavigableGrid(const qCTVector<qCUINavigableDesc*>& descriptions, u32 columns)
{
    for (qCUINavigableDesc* description : descriptions)
        if (description)
            for (qCTString<>& name : description->m_asLinkNames)
                name = qCTString<>();
    u32 column = 0;
    bool belowFirstRow = false;
    for (u32 j = 0; j < descriptions.GetCount(); ++j)
    {
        qCUINavigableDesc* description = descriptions[j];
        qCUINavigableDesc* before = j > 0 ? descriptions[j - 1] : nullptr;
        // A null description keeps its cell, so the others hold their places, and no link is made
        // to it or across it. In 3 columns with index 1 null, index 2 gets no left link and index
        // 4 no up link.
        qCUINavigableDesc* above = belowFirstRow && j >= columns ? descriptions[j - columns] : nullptr;
        if (description && before && column > 0)
        {
            description->m_asLinkNames[qCUINavigable::Left] = before->m_sName;
            before->m_asLinkNames[qCUINavigable::Right] = description->m_sName;
        }
        if (description && above)
        {
            description->m_asLinkNames[qCUINavigable::Up] = above->m_sName;
            above->m_asLinkNames[qCUINavigable::Down] = description->m_sName;
        }
        if (column + 1 == columns)
        {
            column = 0;
            belowFirstRow = true;
        }
        else
            ++column;
    }
}

// Moving one focus between the selectable places of a screen. A navigable marks a place with four
// named links to its neighbours; a zone groups the navigables below it, holds the focus and moves it
// along the links, skipping places that are disabled, hidden or under a modal window; a listener
// window relays the nearest navigable's notifications. The zone reads no input: the screen's owner
// polls its key actions and calls the moves.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "ui/elements/ElementDesc.h"
#include "ui/toolkit/UIWindow.h"

class qCUINavigable;
class qCUINavigableZone;

class qINavigableListener
{
public:
    virtual ~qINavigableListener() = default;
    virtual void OnEnabledChanged(bool) {}
    virtual void OnHoverChanged(bool) {}
    // byCode: the focus was given by program code, not by a move or the mouse; false for a loss.
    virtual void OnFocusChanged(bool /*focused*/, bool /*byCode*/) {}
    virtual void OnValidate() {}

    qCUINavigable* m_pNavigable = nullptr;
};

class qCUINavigable : public qCUIWindow
{
    Q_META_CLASS(qCUINavigable, 0x0F445360u)

public:
    enum EDirection : u32
    {
        Up,
        Down,
        Left,
        Right,
        DirectionCount
    };

    qCUINavigable();
    // Detaches the listeners; the owner must have taken it out of its zone.
    ~qCUINavigable() override;

    void SetEnabled(bool enabled) override;
    void OnMouse(qSUIPoint point, const qSUIMouseState& state) override;
    void OnMouseLeave() override;
    void DrawContent(qCUiDrawer&) override {}

    void SetLinkNames(const qCTString<>& up, const qCTString<>& down, const qCTString<>& left, const qCTString<>& right);
    // Each named link becomes the first navigable of that name below the zone, depth first.
    void ResolveLinks();
    void ClearLinks();
    void AddListener(qINavigableListener* listener);
    void RemoveListener(qINavigableListener* listener);
    void NotifyFocusChanged(bool focused, bool byCode);
    void NotifyHoverChanged(bool hovered);
    void Validate();
    // Along one direction's links to the first selectable navigable; null at a missing link or
    // when the chain comes back to a navigable already passed.
    qCUINavigable* Find(EDirection direction, qCTVector<qCUINavigable*>& visited);
    void LeaveZone();

    // Enabled and not covered by a modal window.
    bool IsEffectivelyEnabled() const;
    // Visible, enabled and not covered.
    bool IsSelectable() const;

    bool m_bClickOnPress = false;
    qCUINavigableZone* m_pZone = nullptr;
    qCTString<> m_asLinkNames[DirectionCount];
    qCUINavigable* m_apLinks[DirectionCount] = {};
    qCTVector<qINavigableListener*> m_vListeners;
    qCDelegateList<void(qCUINavigable*, bool)> m_dEnabledChanged;
    qCDelegateList<void(qCUINavigable*, bool)> m_dHoverChanged;
    qCDelegateList<void(qCUINavigable*, bool)> m_dFocusChanged;
    qCDelegateList<void(qCUINavigable*)> m_dValidated;
    qCDelegateList<void(qCUINavigable*)> m_dMouseEntered;
    qCDelegateList<void(qCUINavigable*)> m_dMouseLeft;
    qCDelegateList<void(qCUINavigable*)> m_dClicked;

private:
    // The pointer moved in its root's last mouse update.
    bool PointerMoved() const;

    bool m_bMouseInside = false;
};

class qCUINavigableZone : public qCUIWindow
{
    Q_META_CLASS(qCUINavigableZone, 0x0F51933Au)

public:
    qCUINavigableZone();
    void DrawContent(qCUiDrawer&) override {}

    void AddNavigable(qCUINavigable* navigable);
    void RemoveNavigable(qCUINavigable* navigable);
    void ClearNavigables();
    bool Contains(const qCUINavigable* navigable) const;
    bool IsFocused(const qCUINavigable* navigable) const { return navigable && m_pFocus == navigable; }
    bool SetFocus(qCUINavigable* navigable, bool byCode);
    bool TryFocus(qCUINavigable* navigable);
    // The given navigable, else the first one.
    void FocusFirst(qCUINavigable* navigable = nullptr);
    void ResolveLinks();
    // Rows of `columns` in registration order, without wrapping; 0 makes one row.
    void BuildGrid(u32 columns);
    void BuildColumn() { BuildGrid(1); }
    void BuildRow() { BuildGrid(m_vNavigables.GetCount()); }
    void Move(qCUINavigable::EDirection direction);
    bool CanMove(qCUINavigable::EDirection direction) const;
    void MoveUp() { Move(qCUINavigable::Up); }
    void MoveDown() { Move(qCUINavigable::Down); }
    void MoveLeft() { Move(qCUINavigable::Left); }
    void MoveRight() { Move(qCUINavigable::Right); }
    bool CanMoveUp() const { return CanMove(qCUINavigable::Up); }
    bool CanMoveDown() const { return CanMove(qCUINavigable::Down); }
    bool CanMoveLeft() const { return CanMove(qCUINavigable::Left); }
    bool CanMoveRight() const { return CanMove(qCUINavigable::Right); }
    bool IsEffectivelyEnabled() const;

    qCUINavigable* GetFocus() const { return m_pFocus; }
    const qCTVector<qCUINavigable*>& GetNavigables() const { return m_vNavigables; }

    qCDelegateList<void(qCUINavigable*)> m_dFocusChanged;
    bool m_bClickToFocus = false;

private:
    void Disconnect(qCUINavigable* navigable);
    // The zone on, the navigable selectable and its parent chain shown.
    bool AcceptsMouse(const qCUINavigable* navigable) const;
    void OnEntered(qCUINavigable* navigable);
    void OnLeft(qCUINavigable* navigable);
    void OnClicked(qCUINavigable* navigable);

    qCUINavigable* m_pFocus = nullptr;
    qCTVector<qCUINavigable*> m_vNavigables;
};

// Relays the notifications of the nearest navigable above it.
class qCUINavigableListener : public qCUIWindow, public qINavigableListener
{
    Q_META_CLASS(qCUINavigableListener, 0x128C1C78u)

public:
    struct SEvent
    {
        qCUINavigableListener* m_pWindow = nullptr;
        bool m_bValue = false;
    };

    qCUINavigableListener();
    ~qCUINavigableListener() override;
    // Attaches again to the nearest navigable above and reports its enabled state at once.
    void OnRefresh() override;
    void DrawContent(qCUiDrawer&) override {}
    void OnEnabledChanged(bool enabled) override;
    void OnHoverChanged(bool hovered) override;
    void OnFocusChanged(bool focused, bool byCode) override;
    void OnValidate() override;

    qCDelegateList<void(const SEvent&)> m_dEnabledChanged;
    qCDelegateList<void(const SEvent&)> m_dHoverChanged;
    qCDelegateList<void(const SEvent&)> m_dFocusChanged;
    qCDelegateList<void(const SEvent&)> m_dValidated;
};

// The nearest window of the class above window (the window itself not included).
template <class T>
T* FindUiAncestor(qCUIWindow* window)
{
    for (qCUIWindow* up = window ? window->GetParent() : nullptr; up; up = up->GetParent())
        if (const qIMetaClass* meta = up->GetMetaClass(); meta && meta->IsKindOf(T::s_pMetaClass))
            return static_cast<T*>(up);
    return nullptr;
}

// The persisted values of a description, without its children.
void CopyElementDescValues(qC2dElementDesc& to, const qC2dElementDesc& from);

class qCUINavigableDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUINavigableDesc, 0x0F445683u)

public:
    qCUINavigableDesc() = default;
    qCUINavigableDesc(const qCUINavigableDesc& other);
    bool Serialize(qISerializer& s) override;
    // Files of its former name read as this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // Registers the navigable with the nearest zone above it.
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;

    qCTString<> m_asLinkNames[qCUINavigable::DirectionCount];
};

// Lays descriptions (in reading order) out as a grid of columns and replaces their link names:
// each is linked with the one before it in its row and with the one above it in its column. A
// column count of 0 never ends a row.
void LinkNavigableGrid(const qCTVector<qCUINavigableDesc*>& descriptions, u32 columns);

class qCUINavigableZoneDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUINavigableZoneDesc, 0x0F519341u)

public:
    qCUINavigableZoneDesc() = default;
    qCUINavigableZoneDesc(const qCUINavigableZoneDesc& other) : qC2dElementDesc() { CopyElementDescValues(*this, other); }
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
};

class qCUINavigableListenerDesc : public qC2dElementDesc
{
    Q_META_CLASS(qCUINavigableListenerDesc, 0x128C1C6Fu)

public:
    qCUINavigableListenerDesc() = default;
    qCUINavigableListenerDesc(const qCUINavigableListenerDesc& other) : qC2dElementDesc()
    {
        CopyElementDescValues(*this, other);
    }
    qCUIWindow* CreateWindow(qCUIWindow* parent) override;
};

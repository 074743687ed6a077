// Access interfaces of the reflection: small reflected interfaces derived from qIAccess, each one
// way of handling a value (format it as text, list its values for a tool, confirm its deletion,
// save and restore it, offer a popup menu, delete, duplicate, draw in 3D, snap, be told that a
// member changed). A meta class offers one by an adapter (meta/MetaAdapter.h) found by the
// interface's meta class and an aspect. The interfaces are abstract: their meta classes refuse to
// make instances.
#pragma once

#include "kernel/color/Color.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaAdapter.h"
#include "meta/RootClasses.h"

class qCImRenderer;
class qCOBox3;
class qCQuaternion;
class qCSubject;
class qCVariant;
class qCVec3;
class qIMetaField;
class qIPopupMenu;
struct qSDraw3dState;
struct qSViewProjection;

// ---------------------------------------------------------------------------------------------
// String format

class qIStringFormatAccess : public qIAccess
{
    Q_META_CLASS(qIStringFormatAccess, 0x0000DB1Du)

public:
    // Appends the subject's value as text under the format spec.
    virtual void Format(const qCSubject& subject, qCTString<qChar>& out, const qCTStringRef<qChar>& spec) = 0;
};

// The string format of a native value: float, u32, i32, bool, void* or const char*.
template <class T>
class qCTStringFormatAccess : public qIStringFormatAccess
{
public:
    void Format(const qCSubject& subject, qCTString<qChar>& out, const qCTStringRef<qChar>& spec) override;
};

// Attaches the string-format adapter of T to the native meta class of T (null aspect, id 0, no name).
template <class T>
qIMetaAdapter* AttachStringFormatAdapter(qCMetaClass* meta);
// The adapters of float, u32, i32, bool, void* and const char* (the start hook of priority 6000).
void AttachStringFormatAdapters();

// ---------------------------------------------------------------------------------------------
// Values UI

class qIValuesUiAccess : public qIAccess
{
    Q_META_CLASS(qIValuesUiAccess, 0x0000DB1Cu)

public:
    // Fills the tool's value list for the subject; the arguments' meaning is the tools'.
    virtual bool CollectValues(const qCSubject& subject, void* values, u32 flags) = 0;
};

using qFnValuesUi = bool (*)(const qCSubject& subject, void* values, u32 flags);

class qCFuncValuesUiAccess : public qIValuesUiAccess
{
    Q_META_CLASS(qCFuncValuesUiAccess, 0x0000DB1Fu)

public:
    explicit qCFuncValuesUiAccess(qFnValuesUi function = nullptr) : m_pfnFunction(function) {}

    // Forwards to the function; false without one.
    bool CollectValues(const qCSubject& subject, void* values, u32 flags) override
    {
        return m_pfnFunction ? m_pfnFunction(subject, values, flags) : false;
    }
    void SetFunction(qFnValuesUi function) { m_pfnFunction = function; }
    qFnValuesUi GetFunction() const { return m_pfnFunction; }

private:
    qFnValuesUi m_pfnFunction;
};

// ---------------------------------------------------------------------------------------------
// Popup menu, confirm destroy, save and restore

class qIPopupMenuAccess : public qIAccess
{
    Q_META_CLASS(qIPopupMenuAccess, 0x015F91EEu)

public:
    // Its only operations: a chosen entry runs its own delegate, nothing is reported back here.
    // Whether the subject offers menu entries (none here).
    virtual bool HasEntries(const qCSubject&) const { return false; }
    // Adds the value's own entries to the context menu being built for subject (owner is the
    // subject the menu was opened on); nothing by default.
    virtual void FillPopupMenu(const qCSubject&, const qCSubject&, qIPopupMenu&) {}
};

class qIConfirmDestroyAccess : public qIAccess
{
    Q_META_CLASS(qIConfirmDestroyAccess, 0x0000DF67u)

public:
    // True when the subject's value may be destroyed.
    virtual bool ConfirmDestroy(const qCSubject& subject) = 0;
};

class qISaveRestoreAccess : public qIAccess
{
    Q_META_CLASS(qISaveRestoreAccess, 0x0FBB6831u)

public:
    // Saves (save true) or restores the subject's value in the given state record.
    virtual bool SaveRestore(const qCSubject& subject, void* state, bool save) = 0;
};

// ---------------------------------------------------------------------------------------------
// Delete, duplicate, draw, snap, member notification

class qIDeleteAccess : public qIAccess
{
    Q_META_CLASS(qIDeleteAccess, 0x002F4FAFu)

public:
    virtual bool CanDelete(const qCSubject&) const { return true; }
    virtual bool Delete(const qCSubject& subject) = 0;
};

class qIDuplicateAccess : public qIAccess
{
    Q_META_CLASS(qIDuplicateAccess, 0x002F48B4u)

public:
    virtual bool CanDuplicate(const qCSubject&) const { return true; }
    // Makes the copy and writes the subject that designates it into out; returns out.
    virtual const qCSubject& Duplicate(const qCSubject& subject, qCSubject& out) = 0;
};

class qIDraw3dAccess : public qIAccess
{
    Q_META_CLASS(qIDraw3dAccess, 0x002054EDu)

public:
    // Draws the subject with the view's state for it (selected, highlighted, colour, parameters).
    virtual void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) = 0;
};

using qFnDraw3d = void (*)(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state);

class qCFuncDraw3dAccess : public qIDraw3dAccess
{
    Q_META_CLASS(qCFuncDraw3dAccess, 0x002054EEu)

public:
    explicit qCFuncDraw3dAccess(qFnDraw3d function = nullptr) : m_pfnFunction(function) {}

    // Calls the function; nothing without one.
    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) override
    {
        if (m_pfnFunction)
            m_pfnFunction(subject, renderer, state);
    }
    void SetFunction(qFnDraw3d function) { m_pfnFunction = function; }

private:
    qFnDraw3d m_pfnFunction;
};

// ---------------------------------------------------------------------------------------------
// 3D manipulators: move, rotate, scale and pick

// The world axes a manipulator may act along (or about).
struct qSTransformAxes
{
    bool m_bX = true;
    bool m_bY = true;
    bool m_bZ = true;
};

class qITransform3dAccess : public qIAccess
{
    Q_META_CLASS(qITransform3dAccess, 0x01D2AF75u)

public:
    // All three axes unless an implementation restricts them.
    virtual qSTransformAxes& GetAllowedAxes(qSTransformAxes& out)
    {
        out = qSTransformAxes();
        return out;
    }
    // Told when a manipulation of the value starts and ends; nothing by default.
    virtual void BeginTransform(const qCSubject&) {}
    virtual void EndTransform(const qCSubject&) {}
};

class qIMove3dAccess : public qITransform3dAccess
{
    Q_META_CLASS(qIMove3dAccess, 0x001C5256u)

public:
    // Moves the subject's value by a world-space delta; user is the caller's.
    virtual void Move(const qCSubject& subject, const qCVec3& delta, void* user) = 0;
};

class qIRotate3dAccess : public qITransform3dAccess
{
    Q_META_CLASS(qIRotate3dAccess, 0x001C5254u)

public:
    // Rotates the value by angle radians about the unit world axis through point.
    virtual void Rotate(const qCSubject& subject, const qCVec3& point, const qCVec3& axis, f32 angle) = 0;
    // Told after each rotation step; nothing by default.
    virtual void OnRotated(const qCSubject&) {}
    // The value's current world rotation: the identity unless an implementation knows better.
    virtual const qCQuaternion& GetRotation(const qCSubject& subject, qCQuaternion& out);
    // (1, 0, 0) and (0, 1, 0) by default.
    virtual void GetAxes(const qCSubject& subject, qCVec3& first, qCVec3& second);
};

class qIScale3dAccess : public qITransform3dAccess
{
    Q_META_CLASS(qIScale3dAccess, 0x001C5255u)

public:
    // Scales the value per component by scale about centre.
    virtual void Scale(const qCSubject& subject, const qCVec3& scale, const qCVec3& centre) = 0;
    // Whether only uniform scales apply (false by default).
    virtual bool IsUniformOnly(const qCSubject&) const { return false; }
    // The value's current scale; every implementation gives its own.
    virtual void GetScale(const qCSubject& subject, qCVec3& out) = 0;
};

// A rectangle of the screen in pixels, y downwards.
struct qSScreenRect
{
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fWidth = 0.0f;
    f32 m_fHeight = 0.0f;
};

enum qEPickResult : u32
{
    qEPickResult_Hit = 0,
    qEPickResult_Missed = 1,
    qEPickResult_NotPickable = 2, // no usable bounds
};

class qIPick3dAccess : public qIAccess
{
    Q_META_CLASS(qIPick3dAccess, 0x001F70A2u)

public:
    // The segment from from to to against the pick bounds (taken into their frame): hit (t gets the
    // entry fraction), missed, or not pickable when the bounds are all zero (none given) or empty.
    virtual qEPickResult PickSegment(const qCSubject& subject, void* unused, const qCVec3& from, const qCVec3& to,
                                     f32* t);
    // The box's eight corners projected to pixels against the rectangle (strictly inside): hit
    // when all are inside (whole) or at least one is, else missed; not pickable as above.
    virtual qEPickResult PickRect(const qCSubject& subject, void* unused, const qSScreenRect& rect,
                                  const qSViewProjection& projection, bool whole);
    // Fills the oriented box the subject is picked by (the caller sets its transform to identity).
    virtual void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) = 0;
    virtual bool IsPickable(const qCSubject&) const { return true; }
    virtual bool IsPickedThrough(const qCSubject&) const { return false; }
};

// True when the box is all zero (no bounds given) or empty on some axis.
bool IsUnpickableBox(const qCOBox3& bounds);

class qISnap3dAccess : public qIAccess
{
    Q_META_CLASS(qISnap3dAccess, 0x0080859Cu)
};

// Interfaces of the editor tools, registered with the others.
class qITrackEditionAccess : public qIAccess
{
    Q_META_CLASS(qITrackEditionAccess, 0x06BC0A2Eu)
};

// Painting with a brush in the 3D view. Nothing implements it yet, so these are the answers of a
// subject that cannot be painted: mode 2, no brush, no stroke.
class qI3dPaintAccess : public qIAccess
{
    Q_META_CLASS(qI3dPaintAccess, 0x10723296u)

public:
    struct qSBrushParams
    {
        enum qEFlattenMode : u32
        {
            eBoth = 0,
            eRaise = 1,
            eLower = 2,
        };
        // The help text of a flatten mode; empty for another value.
        static const char* GetFlattenModeHelp(u32 mode);

        u32 m_uFlattenMode = 0;
        void* m_pData = nullptr;
    };

    virtual u32 GetPaintMode(const qCSubject&, u32& result)
    {
        result = 2;
        return result;
    }
    virtual u32 GetBrushMode(const qCSubject&, u32& result)
    {
        result = 2;
        return result;
    }
    virtual void BeginStroke(const qCSubject&) {}
    virtual void Stroke(const qCSubject&, const qCVec3&) {}
    virtual void EndStroke(const qCSubject&) {}
    virtual void CancelStroke(const qCSubject&) {}
    virtual bool CanPaint(const qCSubject&) const { return false; }
    virtual qSBrushParams GetBrushParams(const qCSubject&) const { return {}; }
    virtual void SetBrushParams(const qCSubject&, const qSBrushParams&) {}
    virtual void DrawBrush(const qCSubject&, qCImRenderer&) {}
    virtual void OnPaintUndo(const qCSubject&) {}
    virtual void OnPaintRedo(const qCSubject&) {}
};

Q_META_ENUM(qI3dPaintAccess::qSBrushParams::qEFlattenMode, 0x1573BFE0u)

// Told that a member of a watched value changed: subject is the level at which the access listens,
// changed the subject whose value changed; the kind is the caller's.
class qIMemberNotificationAccess : public qIAccess
{
    Q_META_CLASS(qIMemberNotificationAccess, 0x0D02D3D6u)

public:
    virtual u32 Notify(const qCSubject& subject, const qCSubject& changed, u32 kind) = 0;
};

using qFnMemberNotification = u32 (*)(const qCSubject& subject, const qCSubject& changed, u32 kind);

class qCFuncMemberNotificationAccess : public qIMemberNotificationAccess
{
public:
    explicit qCFuncMemberNotificationAccess(qFnMemberNotification function = nullptr) : m_pfnFunction(function) {}

    // The function's answer; 0 without a function.
    u32 Notify(const qCSubject& subject, const qCSubject& changed, u32 kind) override
    {
        return m_pfnFunction ? m_pfnFunction(subject, changed, kind) : 0;
    }
    void SetFunction(qFnMemberNotification function) { m_pfnFunction = function; }

private:
    qFnMemberNotification m_pfnFunction;
};

// Adapters whose access part is the interface itself; their subclasses provide the action.
class qIDeleteAdapterImpl : public qITMetaAdapterImpl<qIDeleteAccess, qIDeleteAccess>
{
};
class qIDuplicateAdapterImpl : public qITMetaAdapterImpl<qIDuplicateAccess, qIDuplicateAccess>
{
};
class qIMove3dAdapterImpl : public qITMetaAdapterImpl<qIMove3dAccess, qIMove3dAccess>
{
};
class qIRotate3dAdapterImpl : public qITMetaAdapterImpl<qIRotate3dAccess, qIRotate3dAccess>
{
};

// Gives a member its own member-notification adapter calling function; it takes the default aspect
// of the member's value type. Returns the access (null when it could not be attached).
qCFuncMemberNotificationAccess* AttachMemberNotification(qIMetaMember* member, qFnMemberNotification function);
// The member-notification access of the item's own adapter under that aspect, else null.
qIMemberNotificationAccess* FindItemNotificationAccess(const qIMetaItem* item, const qIMetaAspect* aspect);
// The subject's confirm-destroy access (its field first, then its value's type and bases).
qIConfirmDestroyAccess* GetConfirmDestroyAccess(const qCSubject& subject);

// ---------------------------------------------------------------------------------------------
// Display entries (text, label, colour, style) that value lists of the tools show

struct qSMetaDisplayEntry
{
    qCTString<qChar> m_sText;
    qCTString<qChar> m_sLabel;
    qCColor m_cColor; // opaque white unless given
    i32 m_iStyle = 2;
};

template <>
struct qSIsRelocatable<qSMetaDisplayEntry> : std::true_type
{
};

class qCMetaDisplayEntries
{
public:
    // An entry with no text, the default colour and style.
    qSMetaDisplayEntry& Append();
    qSMetaDisplayEntry& Append(const qCTStringRef<qChar>& text, const qCColor& color, const qCTStringRef<qChar>& label,
                               i32 style);

    const qCTVector<qSMetaDisplayEntry>& GetEntries() const { return m_vEntries; }
    void Clear() { m_vEntries.Clear(); }

private:
    qCTVector<qSMetaDisplayEntry> m_vEntries;
};

// ---------------------------------------------------------------------------------------------
// Class menus of the tools

// One menu entry per class: "prefix + category|label (name)".
struct qSClassMenuEntry
{
    static constexpr u32 kKindClass = 10;

    qCTString<qChar> m_sText;
    qCTString<qChar> m_sSecondText; // left empty
    i32 m_iFirst = 0;
    i32 m_iSecond = 0;
    qCTString<qChar> m_sIconPath;
    u32 m_uTypeId = 0;
    u32 m_uKind = kKindClass;
    const qIMetaClass* m_pClass = nullptr;
    void* m_apWords[2] = {};
};

// The receiving end: a tool menu.
class qIClassMenu
{
public:
    virtual ~qIClassMenu() = default;
    virtual void AddEntry(const qSClassMenuEntry& entry) = 0;
};

// Adds to the menu the base class, then every registered class derived from it that is not an
// interface: grouped by editor category (groups in the order of their first class), sorted by
// name within a group. The text is prefix + category + "|" + the class label (or name), followed
// by " (" + name + ")" except in demo mode. Returns the number of entries added.
u32 BuildClassMenuEntries(qIClassMenu& menu, const qIMetaClass* base, const qCTStringRef<qChar>& prefix, i32 first,
                          i32 second, void* const words[2]);

// ---------------------------------------------------------------------------------------------
// Values display; function and field adapters of the 3D manipulators

class qIValuesDisplayAccess : public qIAccess
{
    Q_META_CLASS(qIValuesDisplayAccess, 0x0000DF08u)
};

using qFnMove3d = void (*)(const qCSubject& subject, const qCVec3& delta);

class qCFuncMove3dAccess : public qIMove3dAccess
{
    Q_META_CLASS(qCFuncMove3dAccess, 0x003BFE61u)

public:
    explicit qCFuncMove3dAccess(qFnMove3d function = nullptr) : m_pfnFunction(function) {}

    // Calls the function with the subject and the delta; nothing without one.
    void Move(const qCSubject& subject, const qCVec3& delta, void*) override
    {
        if (m_pfnFunction)
            m_pfnFunction(subject, delta);
    }
    void SetFunction(qFnMove3d function) { m_pfnFunction = function; }

private:
    qFnMove3d m_pfnFunction;
};

// Moves by adding the delta to a reflected vector field of the subject's object, written back
// through the field's constraints (a rejected value leaves the field as it was).
class qCFieldMove3dAccess : public qIMove3dAccess
{
    Q_META_CLASS(qCFieldMove3dAccess, 0x029A9AA0u)

public:
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) override;
    // The field to move; null moves nothing.
    virtual const qIMetaField* GetField(const qCSubject& subject, const qCVec3& delta, void* user) = 0;
};

using qFnPickBounds = void (*)(const qCSubject& subject, qCOBox3& out);

class qCFuncPick3dAccess : public qIPick3dAccess
{
    Q_META_CLASS(qCFuncPick3dAccess, 0x001F70A3u)

public:
    explicit qCFuncPick3dAccess(qFnPickBounds function = nullptr) : m_pfnFunction(function) {}

    // The function's bounds; without one the box stays as given (all zero: not pickable).
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void*) override
    {
        if (m_pfnFunction)
            m_pfnFunction(subject, out);
    }
    void SetFunction(qFnPickBounds function) { m_pfnFunction = function; }

private:
    qFnPickBounds m_pfnFunction;
};

// The pick access of a value that cannot be picked: both picks answer not pickable and the bounds
// are the empty box (the transform left as passed).
class qCNoPick3dAccess : public qIPick3dAccess
{
public:
    qEPickResult PickSegment(const qCSubject&, void*, const qCVec3&, const qCVec3&, f32*) override
    {
        return qEPickResult_NotPickable;
    }
    qEPickResult PickRect(const qCSubject&, void*, const qSScreenRect&, const qSViewProjection&, bool) override
    {
        return qEPickResult_NotPickable;
    }
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) override;
};

class qCNoPick3dAdapter final : public qITMetaAdapterImpl<qIPick3dAccess, qCNoPick3dAccess>
{
};

// The bounds of a selection: none gives the identity transform and the empty box; one subject
// its pick access's bounds (out untouched without one); several the world box around the boxes
// of those with a pick access (empty boxes skipped), written into the box part of out only.
void GetSelectionBounds(const qCSubject* const* subjects, u32 count, qCOBox3& out, void* user);

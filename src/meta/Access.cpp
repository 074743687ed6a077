/*
 * Registers the access interfaces with the meta system and holds the behaviour behind several of
 * them: picking by oriented box, moving through a field, formatting native values, brush mode
 * texts and class menus. An access is found through a subject or a meta item and gets the subject
 * to work on as an argument. The two pick functions and GetSelectionBounds all rely on
 * GetPickBounds to fill in a box. The format adapters are attached by a start hook, whose place
 * among the other hooks matters.
 */
#include "meta/Access.h"

#include "kernel/system/Process.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "maths/Rect.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "maths/ShapeTests.h"
#include "kernel/system/StartHook.h"
#include "kernel/text/ValueWriters.h"
#include "meta/Subject.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Abstract: Format has no body of its own, so there is nothing to construct.
Q_META_CLASS_REGISTER(qIStringFormatAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIValuesUiAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFuncValuesUiAccess, qIValuesUiAccess, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qIPopupMenuAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIConfirmDestroyAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qISaveRestoreAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDeleteAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDuplicateAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIDraw3dAccess, qIAccess, MetaClassOption_Abstract, nullptr)
// Made in code with its function only: an instance from the meta class would draw nothing.
Q_META_CLASS_REGISTER(qCFuncDraw3dAccess, qIDraw3dAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qITransform3dAccess, qIAccess, MetaClassOption_Abstract, nullptr)
namespace
{
// This callback and the two after it only set a label; the registrations below pass them by
// address.
void FillMove3dAccess(qIMetaClass* meta)
{
    meta->SetLabel("Move"_qs);
}

void FillRotate3dAccess(qIMetaClass* meta)
{
    meta->SetLabel("Rotate"_qs);
}

void FillScale3dAccess(qIMetaClass* meta)
{
    meta->SetLabel("Scale"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIMove3dAccess, qITransform3dAccess, MetaClassOption_Abstract, &FillMove3dAccess)
Q_META_CLASS_REGISTER(qIRotate3dAccess, qITransform3dAccess, MetaClassOption_Abstract, &FillRotate3dAccess)
Q_META_CLASS_REGISTER(qIScale3dAccess, qITransform3dAccess, MetaClassOption_Abstract, &FillScale3dAccess)
// The pick pair is registered as kinds.
Q_META_CLASS_REGISTER(qIPick3dAccess, qIAccess, MetaClassOption_Kind | MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFuncPick3dAccess, qIPick3dAccess, MetaClassOption_Kind | MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIValuesDisplayAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFuncMove3dAccess, qIMove3dAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFieldMove3dAccess, qIMove3dAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qISnap3dAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qITrackEditionAccess, qIAccess, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qI3dPaintAccess, qIAccess, MetaClassOption_Abstract, nullptr)
// Registered as a kind: no layout, callbacks or members.
Q_META_CLASS_REGISTER(qIMemberNotificationAccess, qIAccess, MetaClassOption_Kind | MetaClassOption_Abstract, nullptr)

// ---------------------------------------------------------------------------------------------
// 3D manipulators

const qCQuaternion& qIRotate3dAccess::GetRotation(const qCSubject&, qCQuaternion& out)
{
    // Default for an access without a rotation of its own. The returned reference is out itself,
    // so it lives as long as the caller's object.
    out.SetIdentity();
    return out;
}

void qIRotate3dAccess::GetAxes(const qCSubject&, qCVec3& first, qCVec3& second)
{
    // The default pair is the x and y axes.
    first = qCVec3(1.0f, 0.0f, 0.0f);
    second = qCVec3(0.0f, 1.0f, 0.0f);
}

// Decides for both pick functions whether there is anything to hit. A flat box still counts: min
// (0,0,0) with max (1,1,0) can be picked, while min (1,0,0) with max (0,1,1) is inverted on x and
// cannot.
bool IsUnpickableBox(const qCOBox3& bounds)
{
    const qCVec3& lo = bounds.m_b3Box.m_v3Min;
    const qCVec3& hi = bounds.m_b3Box.m_v3Max;
    // An all-zero box is the one no adapter filled in: not pickable, as an inverted one.
    const bool allZero = lo.m_fX == 0.0f && lo.m_fY == 0.0f && lo.m_fZ == 0.0f && hi.m_fX == 0.0f &&
                         hi.m_fY == 0.0f && hi.m_fZ == 0.0f;
    // Written so that a NaN bound counts as empty too.
    const bool empty = !(lo.m_fX <= hi.m_fX) || !(lo.m_fY <= hi.m_fY) || !(lo.m_fZ <= hi.m_fZ);
    return allZero || empty;
}

qEPickResult qIPick3dAccess::PickSegment(const qCSubject& subject, void*, const qCVec3& from, const qCVec3& to,
                                         f32* t)
{
    // Starting from zeros shows whether the access wrote a box at all: if it did not, the result
    // is NotPickable rather than Missed.
    qCOBox3 bounds(qCMatrix4(), qCBox3(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)));
    GetPickBounds(subject, bounds, const_cast<qCVec3*>(&from));
    if (IsUnpickableBox(bounds))
        return qEPickResult_NotPickable;
    // Both ends are taken into the box's own space, so the test can use plain min and max bounds
    // even when the box is rotated.
    const qCVec3 localFrom = bounds.m_m4Transform.WorldToLocalScaled(from);
    const qCVec3 localTo = bounds.m_m4Transform.WorldToLocalScaled(to);
    return SegmentIntersectsBox(localFrom, localTo, bounds.m_b3Box.m_v3Min, bounds.m_b3Box.m_v3Max, t)
               ? qEPickResult_Hit
               : qEPickResult_Missed;
}

qEPickResult qIPick3dAccess::PickRect(const qCSubject& subject, void*, const qSScreenRect& rect,
                                      const qSViewProjection& projection, bool whole)
{
    qCOBox3 bounds(qCMatrix4(), qCBox3(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)));
    GetPickBounds(subject, bounds, const_cast<qSScreenRect*>(&rect));
    // Checked before the screen test, so that an object without bounds is not reported as missed.
    if (IsUnpickableBox(bounds))
        return qEPickResult_NotPickable;
    const qCFloatRect area(rect.m_fX, rect.m_fY, rect.m_fWidth, rect.m_fHeight);
    return bounds.IsOnScreen(area, projection, whole) ? qEPickResult_Hit : qEPickResult_Missed;
}

void qCNoPick3dAccess::GetPickBounds(const qCSubject&, qCOBox3& out, void*)
{
    // Sets only the box; the transform stays as the caller passed it.
    out.m_b3Box = qCBox3::Empty;
}

void qCFieldMove3dAccess::Move(const qCSubject& subject, const qCVec3& delta, void* user)
{
    // Asked anew for each move and given the delta, so the choice of field may depend on the
    // direction.
    const qIMetaField* field = GetField(subject, delta, user);
    void* object = subject.GetValueObject();
    if (!field || !object)
        return;
    qCVariant value;
    const qIMetaType* vec3 = GetMetaType<qCVec3>();
    // The type must be exactly qCVec3, because the cast below reads the value's memory as one. On
    // a failed read or another type the object is left unchanged.
    if (!field->GetValue(object, value, kMetaWholeValue) || !value.GetValue() || value.GetType() != vec3)
        return;
    const qCVec3 moved = *static_cast<const qCVec3*>(value.GetValue()) + delta;
    // The sum goes into a variant of its own and back through the field, so the object is not
    // written to directly.
    qCVariant written;
    written.Assign(moved);
    field->SetValueConstrained(object, written, kMetaWholeValue, 0);
}

// Gives one box for a selection. What happens to out depends on the count: none sets an empty box,
// one lets the access fill it, several store the merged box.
void GetSelectionBounds(const qCSubject* const* subjects, u32 count, qCOBox3& out, void* user)
{
    if (count == 0 || !subjects)
    {
        out = qCOBox3(qCMatrix4(), qCBox3::Empty);
        return;
    }
    // A single subject keeps its own oriented box, which can fit closer than a world-aligned one.
    // If it is null or has no pick access, out is not touched and the caller's starting value
    // stands.
    if (count == 1)
    {
        if (subjects[0])
            if (qIPick3dAccess* access = subjects[0]->GetAccessOf<qIPick3dAccess>(true))
                access->GetPickBounds(*subjects[0], out, user);
        return;
    }
    // The running box stays all zero until the first box replaces it; later boxes are merged.
    qCBox3 total(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f));
    // Null subjects and those without a pick access are passed over. If nothing is merged, the
    // total is still all zero, which IsUnpickableBox rejects.
    for (u32 i = 0; i < count; ++i)
    {
        qIPick3dAccess* access = subjects[i] ? subjects[i]->GetAccessOf<qIPick3dAccess>(true) : nullptr;
        if (!access)
            continue;
        // A fresh box for each subject keeps the bounds of one from being taken for those of the
        // next.
        qCOBox3 one(qCMatrix4(), qCBox3(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)));
        access->GetPickBounds(*subjects[i], one, user);
        const qCVec3& lo = one.m_b3Box.m_v3Min;
        const qCVec3& hi = one.m_b3Box.m_v3Max;
        // The same comparisons as in IsUnpickableBox: inverted and NaN boxes must not reach the
        // merge, where they would distort the total.
        if (!(lo.m_fX <= hi.m_fX) || !(lo.m_fY <= hi.m_fY) || !(lo.m_fZ <= hi.m_fZ))
            continue;
        qCBox3 world;
        // The boxes may be rotated differently, so each is brought to world space before it is
        // merged.
        one.GetWorldBounds(&world);
        total.AddBox(world);
    }
    out.m_b3Box = total;
}

// ---------------------------------------------------------------------------------------------
// Brush flatten modes

namespace
{
// Texts for one flatten mode. The pointers refer to string literals, so nothing here has to be
// freed.
struct qSFlattenModeText
{
    const char* m_pName;
    const char* m_pLabel;
    const char* m_pHelp;
};

// The position in this table is the mode's value: FillFlattenMode registers it as such and
// GetFlattenModeHelp uses it as an index. Raise, for example, is 1. A new mode has to go in at the
// position of its value.
constexpr qSFlattenModeText kFlattenModes[] = {
    {"qI3dPaintAccess::qSBrushParams::qEFlattenMode::eBoth", "Both",
     "Raises and lowers values to the current height value when the mouse click is activated."},
    {"qI3dPaintAccess::qSBrushParams::qEFlattenMode::eRaise", "Raise",
     "Raises values that are lower than the currently selected height when the mouse click is activated. Any values "
     "above this clicked point will be left unchanged."},
    {"qI3dPaintAccess::qSBrushParams::qEFlattenMode::eLower", "Lower",
     "Lower values that are higher than the currently selected height when the mouse click is activated. Any values "
     "lower than this clicked point will be left unchanged."},
};

void FillFlattenMode(qIMetaClass* meta)
{
    qSMetaEnumValueDesc values[std::size(kFlattenModes)];
    for (u32 i = 0; i < std::size(kFlattenModes); ++i)
        values[i] = {i, kFlattenModes[i].m_pName, kFlattenModes[i].m_pLabel};
    // Has to come before the loop below, which sets descriptions on the values that this call
    // creates.
    FillEnumMetaClass(meta, "qI3dPaintAccess::qSBrushParams::qEFlattenMode", "Flatten Mode", values,
                      u32(std::size(values)));
    // The cast is unchecked; it relies on this callback being registered through the enum macro
    // only.
    auto* enumeration = static_cast<qCEnumMetaClass*>(meta);
    // Bounded by both counts, so neither the meta class nor the table is read past its end.
    for (u32 i = 0; i < enumeration->GetValueCount() && i < std::size(kFlattenModes); ++i)
        enumeration->GetValueAt(i)->SetDescription(qCTStringRef<qChar>(kFlattenModes[i].m_pHelp));
}
} // namespace

Q_META_ENUM_REGISTER(qI3dPaintAccess::qSBrushParams::qEFlattenMode, &FillFlattenMode)

const char* qI3dPaintAccess::qSBrushParams::GetFlattenModeHelp(u32 mode)
{
    // A mode outside the table, 3 or more, gives an empty text and not null, so the result can be
    // used without a check.
    return mode < std::size(kFlattenModes) ? kFlattenModes[mode].m_pHelp : "";
}

// ---------------------------------------------------------------------------------------------
// String format

namespace
{
// Chooses the writer at compile time from T. value is untyped, so the caller must already have
// made sure that it points to a T.
template <class T>
void WriteFormatted(const void* value, qCTString<qChar>& out, const qSFormatSpec& spec)
{
    if constexpr (std::is_same_v<T, float>)
        FormatArgFloat<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, u32>)
        FormatArgU32<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, i32>)
        FormatArgI32<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, bool>)
        FormatArgBool<qChar>(value, out, spec);
    else if constexpr (std::is_same_v<T, void*>)
        FormatArgPointer<qChar>(value, out, spec);
    else
    {
        // The condition depends on T, so it fires only if the template is instantiated for a type
        // without a branch above.
        static_assert(std::is_same_v<T, const qChar*>, "no string format for this type");
        FormatArgCStr(value, out, spec);
    }
}
} // namespace

template <class T>
void qCTStringFormatAccess<T>::Format(const qCSubject& subject, qCTString<qChar>& out, const qCTStringRef<qChar>& spec)
{
    // Only a value of the native type T is formatted here.
    const void* value = subject.GetValueObject();
    // With no value or one of another type, out stays as it was. This check is what makes the
    // untyped pointer fit the writer chosen for T.
    if (!value || subject.GetValueType() != GetNativeMetaClass<T>())
        return;
    // The writers read a zero-terminated spec text.
    const qCTString<qChar> text(spec);
    const qCTStringRef<qChar>& textRef = text;
    qSFormatSpec formatSpec;
    // The spec holds only an address, so text and textRef must both live until WriteFormatted has
    // returned.
    formatSpec.m_pText = &textRef;
    WriteFormatted<T>(value, out, formatSpec);
}

// A further type needs a branch in WriteFormatted, a line here, one in the list below and a call
// in AttachStringFormatAdapters.
template class qCTStringFormatAccess<float>;
template class qCTStringFormatAccess<u32>;
template class qCTStringFormatAccess<i32>;
template class qCTStringFormatAccess<bool>;
template class qCTStringFormatAccess<void*>;
template class qCTStringFormatAccess<const qChar*>;

template <class T>
qIMetaAdapter* AttachStringFormatAdapter(qCMetaClass* meta)
{
    return AttachAdapter<qIStringFormatAccess, qCTStringFormatAccess<T>>(meta);
}

template qIMetaAdapter* AttachStringFormatAdapter<float>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<u32>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<i32>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<bool>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<void*>(qCMetaClass*);
template qIMetaAdapter* AttachStringFormatAdapter<const qChar*>(qCMetaClass*);

namespace
{
template <class T>
void AttachStringFormatAdapterOnce()
{
    // The cast gives null if the native type's meta class is not a qCMetaClass; that type is then
    // skipped and the others are still handled.
    auto* meta = dynamic_cast<qCMetaClass*>(GetNativeMetaClass<T>());
    qIMetaClass* accessClass = GetAccessMetaClassOf<qIStringFormatAccess>();
    if (!meta || !accessClass)
        return;
    // Starting twice must not stack a second adapter over the first.
    for (qIMetaAdapter* adapter : meta->GetAdapters())
        if (adapter->GetAccessMetaClass() == accessClass && adapter->GetAspect() == meta->GetDefaultAspect())
            return;
    AttachStringFormatAdapter<T>(meta);
}

// Acts on start only and undoes nothing on stop, so the adapters can still be there at a second
// start; AttachStringFormatAdapterOnce checks for that.
void StringFormatAdaptersHook(bool start)
{
    if (start)
        AttachStringFormatAdapters();
}

// After the meta classes are created (7000), before they are filled (4000).
qSInitHook s_StringFormatAdaptersHook(&StringFormatAdaptersHook, 6000);
} // namespace

void AttachStringFormatAdapters()
{
    AttachStringFormatAdapterOnce<float>();
    AttachStringFormatAdapterOnce<u32>();
    AttachStringFormatAdapterOnce<i32>();
    AttachStringFormatAdapterOnce<bool>();
    AttachStringFormatAdapterOnce<void*>();
    AttachStringFormatAdapterOnce<const qChar*>();
}

// ---------------------------------------------------------------------------------------------
// Member notification, confirm destroy

qCFuncMemberNotificationAccess* AttachMemberNotification(qIMetaMember* member, qFnMemberNotification function)
{
    return AttachToMember<qIMemberNotificationAccess, qCFuncMemberNotificationAccess>(member, function);
}

qIMemberNotificationAccess* FindItemNotificationAccess(const qIMetaItem* item, const qIMetaAspect* aspect)
{
    // Takes two steps: the adapter is looked up by type id and aspect, then asked for its access.
    return GetAdapterAccess<qIMemberNotificationAccess>(
        FindItemAdapter(item, qIMemberNotificationAccess::kTypeId, aspect));
}

qIConfirmDestroyAccess* GetConfirmDestroyAccess(const qCSubject& subject)
{
    return subject.GetAccessOf<qIConfirmDestroyAccess>(true);
}

// ---------------------------------------------------------------------------------------------
// Display entries

qSMetaDisplayEntry& qCMetaDisplayEntries::Append()
{
    return *m_vEntries.AppendDefault();
}

qSMetaDisplayEntry& qCMetaDisplayEntries::Append(const qCTStringRef<qChar>& text, const qCColor& color,
                                                 const qCTStringRef<qChar>& label, i32 style)
{
    // Fills the new entry in place; fields that have no parameter here keep their default values.
    qSMetaDisplayEntry& entry = Append();
    entry.m_sText.Assign(text);
    entry.m_sLabel.Assign(label);
    entry.m_cColor = color;
    entry.m_iStyle = style;
    return entry;
}

// ---------------------------------------------------------------------------------------------
// Class menus

namespace
{
// Orders by bytes, not by alphabet: "Zone" comes before "area" because 'Z' is 0x5A and 'a' is
// 0x61. If one name begins with the other, the shorter goes first, as "Box" before "BoxTree".
bool NameLess(const qIMetaClass* a, const qIMetaClass* b)
{
    const qCTString<qChar>& x = a->GetName();
    const qCTString<qChar>& y = b->GetName();
    const u32 common = x.GetLength() < y.GetLength() ? x.GetLength() : y.GetLength();
    // With an empty name there is nothing to compare, so memcmp is not called and the lengths
    // decide.
    const int order = common ? std::memcmp(x.GetData(), y.GetData(), common) : 0;
    return order != 0 ? order < 0 : x.GetLength() < y.GetLength();
}

// BuildClassMenuEntries stores pointers to these names, so they must stay in place until it
// returns.
const qCTString<qChar>& CategoryNameOf(const qIMetaClass* meta)
{
    return GetCategory(meta).GetName();
}
} // namespace

// Works in three stages: collect the classes, find their categories, then add the entries category
// by category. Returns the number of entries added, which is 0 for a null base.
u32 BuildClassMenuEntries(qIClassMenu& menu, const qIMetaClass* base, const qCTStringRef<qChar>& prefix, i32 first,
                          i32 second, void* const words[2])
{
    if (!base)
        return 0;
    qCTVector<const qIMetaClass*> classes;
    // base goes in first, so its category leads the menu. The loop leaves it out to avoid listing
    // it twice, and tests only the other classes for being abstract.
    classes.Append(base);
    for (const qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (meta != base && !meta->IsAbstract() && meta->IsKindOf(base))
            classes.Append(meta);

    // Groups in the order of their first classes.
    qCTVector<const qCTString<qChar>*> groups;
    for (const qIMetaClass* meta : classes)
    {
        const qCTString<qChar>& category = CategoryNameOf(meta);
        bool known = false;
        // Names are compared by content, so two categories with the same name share one group.
        for (const qCTString<qChar>* group : groups)
            known = known || *group == category;
        if (!known)
            groups.Append(&category);
    }

    const bool demo = GetRunMode() == qRunModeDemo;
    u32 added = 0;
    for (const qCTString<qChar>* group : groups)
    {
        qCTVector<const qIMetaClass*> members;
        // Goes through all classes again for each group. A class has one category name and the
        // group names differ, so it is listed exactly once.
        for (const qIMetaClass* meta : classes)
            if (CategoryNameOf(meta) == *group)
                members.Append(meta);
        // Sorts by class name, although the entry text shows the display name first.
        std::stable_sort(members.begin(), members.end(), &NameLess);
        for (const qIMetaClass* meta : members)
        {
            // A new entry for each class keeps an icon path from carrying over to a class without
            // one.
            qSClassMenuEntry entry;
            entry.m_sText.Assign(prefix);
            // With prefix "Add|", category "Lights", display name "Spot" and class name "qCSpot"
            // the text becomes "Add|Lights|Spot (qCSpot)"; in demo mode it ends after "Spot".
            entry.m_sText.Append(*group);
            entry.m_sText.AppendChar('|');
            entry.m_sText.Append(meta->GetDisplayName());
            if (!demo)
            {
                entry.m_sText.Append(" ("_qs);
                entry.m_sText.Append(meta->GetName());
                entry.m_sText.AppendChar(')');
            }
            entry.m_iFirst = first;
            entry.m_iSecond = second;
            // Missing icon data, or data of another type, makes the cast null, and the entry keeps
            // its default path.
            if (const auto* icon = dynamic_cast<const qCIconMetaItemUserDataBase*>(meta->FindIconUserData()))
                entry.m_sIconPath.Assign(icon->GetIconPath());
            entry.m_uTypeId = meta->GetTypeId();
            entry.m_pClass = meta;
            // The array parameter is really a pointer, so null is possible and leaves the entry's
            // defaults; otherwise it must point to at least two words.
            if (words)
            {
                entry.m_apWords[0] = words[0];
                entry.m_apWords[1] = words[1];
            }
            menu.AddEntry(entry);
            ++added;
        }
    }
    return added;
}

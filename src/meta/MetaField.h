// Fields: the reflected description of one value of a reflected class, read and written through a
// qCVariant without knowing the class. Two families:
// - attributes (qIMetaAttribute, kind 5): a data member inside the object, reached through an
//   accessor generated from a pointer to member (or, for plain value types, a byte offset);
// - properties (qIMetaProperty, kind 4): a value read by a getter and written by a setter.
// Special fields: fixed arrays (qINativeArrayMetaAttribute), the element property "Objects" of
// buffer meta classes (qIBufferObjectMetaProperty) and the "Value" of a reflected variant
// (qCVariantValueMetaProperty).
//
// A field may carry constraints (applied only by SetValueConstrained) and a unit pair (the unit its
// float value is stored in and the unit tools show it in).
//
// Object addresses handed to the field operations are the address of the object as the class that
// registered the field (for the usual single-inheritance chains, the address of the object itself).
//
// Registration, inside a class's fill callback:
//     Q_META_ATTRIBUTE(meta, qCThing, m_fSpeed, 0x1234)->SetUnit(qUnits::MetersPerSecond);
//     RegisterMetaProperty<qCThing>(meta, 0x1235, "SetName"_qs, &qCThing::GetName, &qCThing::SetName);
#pragma once

#include "meta/ClassRegistration.h"
#include "meta/MetaConstraint.h"
#include "meta/Units.h"
#include "meta/Variant.h"

#include <cstring>
#include <type_traits>

class qCRecSubject;

// Field bits of the item flag word (0x02 is set by every field, 0x04 by accessor-based ones).
enum EMetaFieldFlags : u32
{
    MetaField_Stored = 0x10,   // the value lies inside the object (attributes)
    MetaField_ReadOnly = 0x20, // editors and synchronisation never write the field
};

// The index that designates the whole member, and the array size of a field that is no array.
inline constexpr u32 kMetaWholeValue = 0xFFFFFFFFu;
inline constexpr u32 kMetaNoArray = 0xFFFFFFFFu;

class qIMetaField : public qIMetaMember
{
public:
    // accessorBased sets the flag 0x04 (properties); every field sets 0x02 and clears 0x08.
    explicit qIMetaField(bool accessorBased);
    // Deletes the constraints.
    ~qIMetaField() override;

    // The member part, then every constraint is cleared and deleted and the units forgotten.
    void Clear() override;
    virtual bool IsArray() const { return false; }
    // Elements of the field in object; kMetaNoArray for a field that is no array.
    virtual u32 GetArraySize(const void* object) const;
    // Reads the value (or element index) of object into out. False, out untouched, when there is
    // nothing to read there.
    virtual bool GetValue(void* object, qCVariant& out, u32 index = kMetaWholeValue, i32 flags = 0) const = 0;
    // Stores value into object. False, object untouched, when the value is refused (no value, a
    // type that is not the field's, no setter, an element out of range).
    virtual bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const = 0;
    virtual bool CanWrite() const { return true; }

    bool IsReadOnly() const { return HasFlags(MetaField_ReadOnly); }
    void SetReadOnly(bool readOnly) { SetFlags(MetaField_ReadOnly, readOnly); }
    // Not read-only and CanWrite: what editors test before writing.
    bool IsWritable() const { return !IsReadOnly() && CanWrite(); }

    // The write of values that come from outside (editors, peers, loaders): without constraints the
    // value itself is passed to SetValue; otherwise an owned copy, adjusted by each constraint in
    // order (until one refuses), is stored. Returns SetValue's result.
    bool SetValueConstrained(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const;
    // Applies the constraints in order to value; the first refusal stops them (false).
    bool CheckConstraints(qCVariant& value) const;
    // The field owns the constraint from now on (null is ignored).
    void AddConstraint(qIMetaConstraint* constraint);
    const qCTVector<qIMetaConstraint*>& GetConstraints() const { return m_vConstraints; }
    // The descriptions of the constraints, separated by ", ".
    void DescribeConstraints(qCTString<qChar>& text) const;

    // Units: the storage unit and, when it differs from it, the unit tools show.
    const qCUnitConvert& GetUnitConvert() const { return m_oUnits; }
    void SetUnitConvert(const qCUnitConvert& units) { m_oUnits = units; }
    // Declares the value in unit: the display unit is the unit's dimension display unit when that
    // differs. Registrations call it in the fill phase, after the preferred units were chosen.
    qIMetaField* SetUnit(const qCUnit& unit)
    {
        m_oUnits.SetStorageUnit(&unit);
        return this;
    }
    // A float field's value in its display unit, and the constrained write of a value given in the
    // display unit. False for a field that does not hold a float.
    bool GetDisplayValue(void* object, f32& shown) const;
    bool SetDisplayValue(void* object, f32 shown) const;
    // Writes a float given in unit: converted to the field's storage unit (or, when the field has
    // none, to fallback's) when that is another unit of the same dimension, then written with
    // SetValueConstrained.
    bool SetValueInUnit(void* object, f32 value, const qCUnit* unit, const qCUnitConvert* fallback = nullptr,
                        u32 index = kMetaWholeValue, i32 flags = 0) const;

protected:
    // True when value holds a value this field's type can take (the type itself or a kind of it);
    // otherwise reports the refusal.
    bool AcceptsValue(const qCVariant& value) const;

private:
    void DeleteConstraints();

    qCUnitConvert m_oUnits;
    qCTVector<qIMetaConstraint*> m_vConstraints;
};

// ---------------------------------------------------------------------------------------------
// Attributes

// Where a member lies inside an object of the class that registered it.
using qFnMetaMemberAddress = void* (*)(void* object);

class qIMetaAttribute : public qIMetaField
{
public:
    qIMetaAttribute();

    u32 GetKind() const override { return MetaKind_Attribute; }
    // The byte offset of the member (also the one given with an accessor), for layout dumps and
    // lookups by offset.
    u64 GetByteOffset() const override { return m_uOffset; }

    // The member lies offset bytes into the object (plain value types whose layout is fixed).
    void SetByteOffset(u64 offset)
    {
        m_uOffset = offset;
        m_pfnAddress = nullptr;
    }
    // The member is found by the accessor; offset is kept for documentation.
    void SetMemberAddress(qFnMetaMemberAddress address, u64 offset)
    {
        m_uOffset = offset;
        m_pfnAddress = address;
    }

    // The member's address in object (null for a null object).
    void* GetMemberAddress(void* object) const;
    // Element index of the member: the whole value and index 0 address the member itself; other
    // indices exist only for arrays, below their element count. Null when out of range.
    void* GetElementAddress(void* object, u32 index) const;

    // out borrows the member (or element) with the field's type.
    bool GetValue(void* object, qCVariant& out, u32 index = kMetaWholeValue, i32 flags = 0) const override;
    // Through the field's type: a copy is made first, then the member is destroyed and rebuilt
    // from it, so a refused copy leaves the member intact.
    bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override;

    // Appends the subject records through which tools watch this member of object: one under the
    // type's default aspect for a plain, pointer or reference type; for a class, one per distinct
    // aspect of the adapters of the class and its bases (at most 16).
    virtual void CollectSubjects(void* object, qCTVector<qCRecSubject>& out, u32 index) const;

protected:
    // The number of elements a non-whole index may address (1 for a plain member).
    virtual u32 GetElementCount() const { return 1; }
    u64 GetElementSize() const;

private:
    u64 m_uOffset = 0;
    qFnMetaMemberAddress m_pfnAddress = nullptr;
};

// A member of type T: SetValue is T's own assignment (index and flags unused: the whole member).
template <class T>
class qCTMetaAttribute : public qIMetaAttribute
{
public:
    bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override
    {
        (void)index;
        (void)flags;
        if constexpr (!std::is_copy_assignable_v<T>)
        {
            MetaMessage("The member '%s' cannot be assigned", GetName().GetData());
            return false;
        }
        else
        {
            T* member = static_cast<T*>(GetMemberAddress(object));
            if (!member || !AcceptsValue(value))
                return false;
            *member = *static_cast<const T*>(value.GetValue());
            return true;
        }
    }
};

// A fixed-size array member: one field, element i addressed by the index.
class qINativeArrayMetaAttribute : public qIMetaAttribute
{
public:
    bool IsArray() const override { return true; }
    u32 GetArraySize(const void* object) const override;

    u32 GetCount() const { return m_uCount; }
    void SetCount(u32 count) { m_uCount = count; }

    // One record per element, element index i.
    void CollectSubjects(void* object, qCTVector<qCRecSubject>& out, u32 index) const override;

protected:
    u32 GetElementCount() const override { return m_uCount; }

private:
    u32 m_uCount = 4;
};

// An array T[N]: SetValue assigns element index (the whole value and 0: the first element).
template <class T, u32 N>
class qCTNativeArrayMetaAttribute : public qINativeArrayMetaAttribute
{
public:
    qCTNativeArrayMetaAttribute() { SetCount(N); }

    bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override
    {
        (void)flags;
        T* element = static_cast<T*>(GetElementAddress(object, index));
        if (!element || !AcceptsValue(value))
            return false;
        *element = *static_cast<const T*>(value.GetValue());
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Properties

class qIMetaProperty : public qIMetaField
{
public:
    qIMetaProperty();

    u32 GetKind() const override { return MetaKind_Property; }
    // Two queries tools ask of every property; both true here, the second false for a read-only
    // property of the typed family.
    virtual bool IsShown(i32 context) const
    {
        (void)context;
        return true;
    }
    virtual bool IsEditable() const { return true; }

    // Names the property after its accessors: the setter's name when there is one, else the
    // getter's; the label is the common stem ("GetNameString"/"SetNameString": "Name string"),
    // else the name itself.
    void NameFromAccessors(const qCTStringRef<qChar>& getterName, const qCTStringRef<qChar>& setterName);
    // The label text built by NameFromAccessors.
    const qCTString<qChar>& GetAccessorLabel() const { return m_sAccessorLabel; }

private:
    qCTString<qChar> m_sAccessorLabel;
};

// The setter type of a read-only property (always null).
using qFnMetaNullSetter = void (qCNullClass::*)(qCNullSetterParam);

// The accessors of a property: its getter and its setter (null for a read-only one); writable when
// the setter is set.
template <class G, class S>
class qITMetaProperty : public qIMetaProperty
{
public:
    qITMetaProperty(G getter, S setter) : m_pGetter(getter), m_pSetter(setter) {}

    bool CanWrite() const override { return m_pSetter != nullptr; }

protected:
    G m_pGetter;
    S m_pSetter;
};

// A property of class C read by the getter G (a const member function without parameters of C or
// of a base) and written by the setter S (a member function taking the value), or read-only when S
// is qFnMetaNullSetter. GetValue gives an owned copy of the getter's result.
template <class C, class G, class S>
class qCTMetaProperty : public qITMetaProperty<G, S>
{
    using Result = decltype((std::declval<const C*>()->*std::declval<G>())());
    using Base = qITMetaProperty<G, S>;
    using Base::m_pGetter;
    using Base::m_pSetter;

public:
    using Value = std::remove_cvref_t<Result>;
    static constexpr bool kReadOnly = std::is_same_v<S, qFnMetaNullSetter>;

    qCTMetaProperty(G getter, S setter) : Base(getter, setter) { this->SetValueType(GetMetaType<Value>()); }

    bool GetValue(void* object, qCVariant& out, u32 index = kMetaWholeValue, i32 flags = 0) const override
    {
        (void)index;
        (void)flags;
        const qIMetaType* type = this->GetValueType();
        if (!object || !m_pGetter || !type)
            return false;
        const Value& result = (static_cast<const C*>(object)->*m_pGetter)();
        return out.SetOwnedCopy(type, &result);
    }

    bool SetValue(void* object, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override
    {
        (void)index;
        (void)flags;
        if constexpr (kReadOnly)
        {
            MetaMessage("The property '%s' is read-only", this->GetName().GetData());
            return false;
        }
        else
        {
            if (!object || !m_pSetter || !this->AcceptsValue(value))
                return false;
            (static_cast<C*>(object)->*m_pSetter)(*static_cast<const Value*>(value.GetValue()));
            return true;
        }
    }

    bool CanWrite() const override { return !kReadOnly && Base::CanWrite(); }
    bool IsEditable() const override { return CanWrite(); }
};

// The element property of a buffer meta class, "Objects" (id 14683): element i of the buffer
// {u32 count; T* data} that the object is.
class qIBufferObjectMetaProperty : public qIMetaProperty
{
public:
    static constexpr u32 kId = 14683;

    explicit qIBufferObjectMetaProperty(qIMetaType* elementType) { SetValueType(elementType); }

    bool IsArray() const override { return true; }
    // The buffer's count.
    u32 GetArraySize(const void* buffer) const override;
    // Below the count, out borrows element index; otherwise out is left as it was (false).
    bool GetValue(void* buffer, qCVariant& out, u32 index = kMetaWholeValue, i32 flags = 0) const override;
    // Below the count, element index is rebuilt from the value through the element type.
    bool SetValue(void* buffer, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override;

private:
    void* GetElementAddress(void* buffer, u32 index) const;
};

// Makes the "Objects" property of a buffer meta class (no group, the pending sub-group) and
// attaches it; returns it, or null when bufferClass is not a qCMetaClass.
qIBufferObjectMetaProperty* AddBufferObjectProperty(qIMetaClass* bufferClass, qIMetaType* elementType);
// Gives every registered buffer class without one its "Objects" property (the start hook of
// priority 3900 runs it after the fill phase).
void AddBufferObjectProperties();

// The property "Value" of the reflected qCVariant: the object is itself a variant.
class qCVariantValueMetaProperty : public qIMetaProperty
{
public:
    // out gets an owned copy of the object variant's value (emptied when it holds none).
    bool GetValue(void* variant, qCVariant& out, u32 index = kMetaWholeValue, i32 flags = 0) const override;
    // The object variant gets an owned copy of value.
    bool SetValue(void* variant, const qCVariant& value, u32 index = kMetaWholeValue, i32 flags = 0) const override;
};

// ---------------------------------------------------------------------------------------------
// Registration (fill callbacks)

// The pending group of the members registered next (the help/sub-group text is emptied).
void SetPendingMemberGroup(const qCTStringRef<qChar>& group);

// Attaches field to meta (a qCMetaClass): id and name, the pending group and sub-group, owner, an
// id drawn when 0, the default aspect, then the value type. On any other class the field is
// deleted and false returned, with a message.
bool AttachMetaAttribute(qIMetaClass* meta, qIMetaAttribute* attribute, u32 id, const qCTStringRef<qChar>& name,
                         qIMetaType* valueType);
bool AttachMetaProperty(qIMetaClass* meta, qIMetaProperty* property, u32 id, const qCTStringRef<qChar>& name);

namespace qMetaFieldDetail
{
template <class M>
struct qSTMemberPointer;
template <class T, class B>
struct qSTMemberPointer<T B::*>
{
    using Type = T;
    using Owner = B;
};

// The member's byte offset as the compiler's member pointer holds it (documentation only).
template <class M>
u64 MemberOffset(M member)
{
    static_assert(sizeof(M) == sizeof(std::ptrdiff_t), "data member pointers hold an offset");
    std::ptrdiff_t offset = 0;
    std::memcpy(&offset, &member, sizeof(offset));
    return u64(offset);
}

template <class C, auto Member>
void* MemberAddress(void* object)
{
    return object ? static_cast<void*>(&(static_cast<C*>(object)->*Member)) : nullptr;
}

template <class T>
struct qSTElement
{
    using Type = T;
    static constexpr u32 kCount = 0;
};
template <class T, std::size_t N>
struct qSTElement<T[N]>
{
    using Type = T;
    static constexpr u32 kCount = u32(N);
};
} // namespace qMetaFieldDetail

// Registers the data member Member (a member of C or of one of its bases) of meta: a
// qCTMetaAttribute of its type, or a qCTNativeArrayMetaAttribute for a fixed array. The label,
// when given, is the display name. Null when meta cannot hold attributes.
template <class C, auto Member>
auto* RegisterMetaAttribute(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name,
                            const qCTStringRef<qChar>& label = qCTStringRef<qChar>())
{
    using T = typename qMetaFieldDetail::qSTMemberPointer<decltype(Member)>::Type;
    static_assert(std::is_base_of_v<typename qMetaFieldDetail::qSTMemberPointer<decltype(Member)>::Owner, C>,
                  "the member belongs to C or to one of its bases");
    using Element = typename qMetaFieldDetail::qSTElement<T>::Type;
    using Attribute = std::conditional_t<std::is_array_v<T>,
                                         qCTNativeArrayMetaAttribute<Element, qMetaFieldDetail::qSTElement<T>::kCount>,
                                         qCTMetaAttribute<T>>;
    auto* attribute = new Attribute;
    constexpr auto member = static_cast<T C::*>(Member);
    attribute->SetMemberAddress(&qMetaFieldDetail::MemberAddress<C, Member>, qMetaFieldDetail::MemberOffset(member));
    if (!AttachMetaAttribute(meta, attribute, id, name, GetMetaType<Element>()))
        return static_cast<Attribute*>(nullptr);
    if (!label.IsEmpty())
        attribute->SetLabel(label);
    return attribute;
}

// Registers a member of type T lying offset bytes into the object (plain value types).
template <class T>
qCTMetaAttribute<T>* RegisterMetaAttributeAt(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name, u64 offset,
                                             const qCTStringRef<qChar>& label = qCTStringRef<qChar>())
{
    auto* attribute = new qCTMetaAttribute<T>;
    attribute->SetByteOffset(offset);
    if (!AttachMetaAttribute(meta, attribute, id, name, GetMetaType<T>()))
        return nullptr;
    if (!label.IsEmpty())
        attribute->SetLabel(label);
    return attribute;
}

// Registers a property of C with a getter and a setter (of C or of a base).
template <class C, class G, class S>
qCTMetaProperty<C, G, S>* RegisterMetaProperty(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name, G getter,
                                               S setter)
{
    auto* property = new qCTMetaProperty<C, G, S>(getter, setter);
    return AttachMetaProperty(meta, property, id, name) ? property : nullptr;
}

// A read-only property.
template <class C, class G>
qCTMetaProperty<C, G, qFnMetaNullSetter>* RegisterMetaProperty(qIMetaClass* meta, u32 id,
                                                               const qCTStringRef<qChar>& name, G getter)
{
    return RegisterMetaProperty<C>(meta, id, name, getter, qFnMetaNullSetter(nullptr));
}

#define Q_META_LITERAL(text) qCTStringRef<qChar>::Literal(text, u32(sizeof(text) - 1))

// Q_META_ATTRIBUTE(meta, qCThing, m_fSpeed, 0x1234) registers qCThing::m_fSpeed under its name.
#define Q_META_ATTRIBUTE(meta, C, member, id) RegisterMetaAttribute<C, &C::member>((meta), (id), Q_META_LITERAL(#member))

// Q_META_PROPERTY(meta, qCThing, GetName, SetName, 0x1235) registers the pair as "GetName/SetName"
// with the label built from the accessors ("Name").
#define Q_META_PROPERTY(meta, C, getter, setter, id)                                                              \
    [&] {                                                                                                        \
        auto* p_ = RegisterMetaProperty<C>((meta), (id), Q_META_LITERAL(#getter "/" #setter), &C::getter,         \
                                           &C::setter);                                                          \
        if (p_)                                                                                                  \
        {                                                                                                        \
            p_->NameFromAccessors(Q_META_LITERAL(#getter), Q_META_LITERAL(#setter));                             \
            p_->SetName(Q_META_LITERAL(#getter "/" #setter));                                                    \
        }                                                                                                        \
        return p_;                                                                                               \
    }()

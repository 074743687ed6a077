/*
 * Implements reading, writing and registering reflected fields, with values carried in a
 * qCVariant. Writes from outside go through SetValueConstrained, which lets the constraints adjust
 * a copy before the virtual SetValue stores it; the float helpers convert units first and then
 * take the same path. Attributes and buffer elements resolve an address inside the object and lend
 * it out on reading, whereas the variant property hands over owned copies. Registration names a
 * field from the pending group state, gives it to a qCMetaClass and deletes it when the class
 * cannot hold it. The "Objects" properties of buffer classes are added later by a start hook, once
 * those classes are registered.
 */
#include "meta/MetaField.h"

#include "meta/CollectionMetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/Subject.h"
#include "kernel/system/StartHook.h"

#include <cstddef>

// ---------------------------------------------------------------------------------------------
// qIMetaField

qIMetaField::qIMetaField(bool accessorBased) : qIMetaMember(true, accessorBased)
{
    SetFlags(MetaItem_Const, false);
}

qIMetaField::~qIMetaField()
{
    // The field owns its constraints, so a constraint must not be added to two fields or deleted
    // elsewhere.
    DeleteConstraints();
}

void qIMetaField::Clear()
{
    qIMetaMember::Clear();
    DeleteConstraints();
    m_oUnits.Reset();
}

void qIMetaField::DeleteConstraints()
{
    for (qIMetaConstraint* constraint : m_vConstraints)
    {
        constraint->Clear();
        delete constraint;
    }
    // Emptying the list drops the dangling pointers, so the destructor can run after Clear without
    // deleting anything twice.
    m_vConstraints.Clear();
}

u32 qIMetaField::GetArraySize(const void*) const
{
    return kMetaNoArray;
}

bool qIMetaField::AcceptsValue(const qCVariant& value) const
{
    const qIMetaType* type = value.GetType();
    const qIMetaType* fieldType = GetValueType();
    // A variant needs both a type and a value pointer; callers rely on this check before they
    // dereference the value.
    if (!type || !value.GetValue())
    {
        MetaMessage("No value to write into the field '%s'", GetName().GetData());
        return false;
    }
    if (!fieldType)
    {
        MetaMessage("The field '%s' has no registered type", GetName().GetData());
        return false;
    }
    // The cheap pointer comparison comes first. IsKindOf then admits a value of a derived type,
    // but not a base value for a derived field.
    if (type == fieldType || type->IsSameType(fieldType) || type->IsKindOf(fieldType))
        return true;
    qCTString<qChar> given, expected;
    type->AppendName(given);
    fieldType->AppendName(expected);
    MetaMessage("The field '%s' of type '%s' refuses a value of type '%s'", GetName().GetData(), expected.GetData(),
                given.GetData());
    return false;
}

bool qIMetaField::CheckConstraints(qCVariant& value) const
{
    for (const qIMetaConstraint* constraint : m_vConstraints)
        if (constraint->IsValid() && !constraint->Apply(value))
            return false;
    return true;
}

bool qIMetaField::SetValueConstrained(void* object, const qCVariant& value, u32 index, i32 flags) const
{
    // Without constraints nothing can alter the value, so the copy is skipped.
    if (m_vConstraints.IsEmpty())
        return SetValue(object, value, index, flags);
    qCVariant copy;
    // The caller's value is const and may be borrowed from a live object, so the constraints work
    // on an owned copy. If no copy can be made, the object is not written at all.
    if (!value.GetType() || !value.GetValue() || !copy.SetOwnedCopy(value.GetType(), value.GetValue()))
    {
        MetaMessage("The value for the field '%s' cannot be copied", GetName().GetData());
        return false;
    }
    // A refusal stops the constraints but the adjusted copy is still written.
    CheckConstraints(copy);
    return SetValue(object, copy, index, flags);
}

void qIMetaField::AddConstraint(qIMetaConstraint* constraint)
{
    if (constraint)
        m_vConstraints.Append(constraint);
}

void qIMetaField::DescribeConstraints(qCTString<qChar>& text) const
{
    // The text is appended to, not cleared first; a caller wanting only the descriptions passes an
    // empty string.
    for (u32 i = 0; i < m_vConstraints.GetCount(); ++i)
    {
        if (i > 0)
            text.Append(", "_qs);
        m_vConstraints[i]->Describe(text);
    }
}

namespace
{
const qIMetaType* FloatType()
{
    return GetMetaType<f32>();
}

// A float field's value, read through the field.
bool ReadFloat(const qIMetaField& field, void* object, f32& out)
{
    qCVariant value;
    // The type must be exactly the registered f32 type, which makes the cast below valid. An
    // integer or double field is refused, not converted.
    if (!field.GetValue(object, value) || value.GetType() != FloatType() || !value.GetValue())
        return false;
    out = *static_cast<const f32*>(value.GetValue());
    return true;
}

bool WriteFloat(const qIMetaField& field, void* object, f32 v, u32 index, i32 flags)
{
    qCVariant value;
    // The variant only borrows the local v. This works because v outlives the call, and a SetValue
    // override must copy the value rather than keep its address.
    value.Attach(&v, FloatType(), false);
    return field.SetValueConstrained(object, value, index, flags);
}
} // namespace

bool qIMetaField::GetDisplayValue(void* object, f32& shown) const
{
    f32 stored = 0.0f;
    // On failure the caller's output is left unchanged.
    if (!ReadFloat(*this, object, stored))
        return false;
    shown = m_oUnits.Convert(stored);
    return true;
}

bool qIMetaField::SetDisplayValue(void* object, f32 shown) const
{
    // The conversion is undone before the constraints run, so their limits apply in the storage
    // unit, not in the one shown.
    return WriteFloat(*this, object, m_oUnits.ConvertBack(shown), kMetaWholeValue, 0);
}

bool qIMetaField::SetValueInUnit(void* object, f32 value, const qCUnit* unit, const qCUnitConvert* fallback, u32 index,
                                 i32 flags) const
{
    // The field's own storage unit takes precedence; the fallback counts only when the field has
    // none.
    const qCUnit* target = m_oUnits.GetStorageUnit();
    if (!target && fallback)
        target = fallback->GetStorageUnit();
    // Only another unit of the same dimension leads to a conversion. With any other result the
    // number is written as given.
    if (CompareUnits(target, unit) == EUnitComparison::SameDimension)
        value = target->ConvertFrom(*unit, value);
    return WriteFloat(*this, object, value, index, flags);
}

// ---------------------------------------------------------------------------------------------
// qIMetaAttribute

qIMetaAttribute::qIMetaAttribute() : qIMetaField(false)
{
    SetFlags(MetaField_Stored, true);
    SetFlags(MetaField_ReadOnly, false);
}

void* qIMetaAttribute::GetMemberAddress(void* object) const
{
    if (!object)
        return nullptr;
    // A set accessor wins over the offset, which then serves only as information. The offset is
    // used for address arithmetic only when the accessor is null.
    return m_pfnAddress ? m_pfnAddress(object) : static_cast<u8*>(object) + m_uOffset;
}

u64 qIMetaAttribute::GetElementSize() const
{
    const qIMetaType* type = GetValueType();
    // A size of 0 stands for an unregistered type and makes GetElementAddress refuse indices above
    // 0.
    return type ? type->GetLayout().m_uSize : 0;
}

void* qIMetaAttribute::GetElementAddress(void* object, u32 index) const
{
    u8* member = static_cast<u8*>(GetMemberAddress(object));
    if (!member)
        return nullptr;
    // The start of the member needs no element size, so this works even when the type is unknown.
    if (index == kMetaWholeValue || index == 0)
        return member;
    const u64 size = GetElementSize();
    // A plain member has an element count of 1, so index 1 already fails. In an array of four
    // 4-byte elements, index 2 lies 8 bytes in and index 4 gives null.
    if (index >= GetElementCount() || size == 0)
        return nullptr;
    return member + u64(index) * size;
}

bool qIMetaAttribute::GetValue(void* object, qCVariant& out, u32 index, i32) const
{
    void* element = GetElementAddress(object, index);
    if (!element || !GetValueType())
        return false;
    // The variant points into the object, so it is valid only while the object lives, and it shows
    // later changes to the member.
    out.Attach(element, GetValueType(), false);
    return true;
}

bool qIMetaAttribute::SetValue(void* object, const qCVariant& value, u32 index, i32) const
{
    void* element = GetElementAddress(object, index);
    if (!element || !AcceptsValue(value))
        return false;
    const qIMetaType* type = GetValueType();
    // Copy first: the source may be the member itself, and a type that refuses to copy must not
    // leave the member destroyed.
    qCVariant copy;
    if (!copy.SetOwnedCopy(type, value.GetValue()))
        return false;
    // The old value must be destroyed before the new one is built in the same storage, or whatever
    // it owns would leak.
    type->Destruct(element);
    return type->CopyConstruct(element, copy.GetValue());
}

void qIMetaAttribute::CollectSubjects(void* object, qCTVector<qCRecSubject>& out, u32) const
{
    qIMetaType* type = GetValueType();
    void* member = GetMemberAddress(object);
    if (!type || !member)
        return;
    qCVariant value;
    value.Attach(member, type, false);
    // A type that is not a class has one default aspect and so gives one record. The check also
    // justifies the static_cast to qIMetaClass below.
    if (type->GetKind() != MetaKind_Class)
    {
        out.Append(qCRecSubject(value, type->GetDefaultAspect(), 0, this, qCRecSubject::kNoElement));
        return;
    }
    qIMetaAspect* aspects[16];
    const u32 count = static_cast<const qIMetaClass*>(type)->CollectAdapterAspects(aspects, 16);
    // A class whose adapters supply no aspect adds no record.
    for (u32 i = 0; i < count; ++i)
        out.Append(qCRecSubject(value, aspects[i], 0, this, qCRecSubject::kNoElement));
}

// ---------------------------------------------------------------------------------------------
// Native arrays

u32 qINativeArrayMetaAttribute::GetArraySize(const void*) const
{
    return m_uCount;
}

void qINativeArrayMetaAttribute::CollectSubjects(void* object, qCTVector<qCRecSubject>& out, u32) const
{
    qIMetaType* type = GetValueType();
    if (!type)
        return;
    // The element index goes into each record, so a tool can tell the elements apart although they
    // share one field.
    for (u32 i = 0; i < m_uCount; ++i)
        if (void* element = GetElementAddress(object, i))
        {
            qCVariant value;
            value.Attach(element, type, false);
            out.Append(qCRecSubject(value, type->GetDefaultAspect(), 0, this, i));
        }
}

// ---------------------------------------------------------------------------------------------
// Properties

qIMetaProperty::qIMetaProperty() : qIMetaField(true)
{
    SetFlags(MetaField_Stored, false);
    SetFlags(MetaField_ReadOnly, false);
}

namespace
{
bool StartsWith(const qCTStringRef<qChar>& text, const char* prefix, u32 length)
{
    // The length is compared first so that memcmp never reads past the end of a shorter text.
    return text.GetLength() >= length && std::memcmp(text.GetData(), prefix, length) == 0;
}

// Drops prefix from the front of text when it is there.
void DropPrefix(qCTStringRef<qChar>& text, const char* prefix)
{
    const u32 length = u32(std::strlen(prefix));
    if (StartsWith(text, prefix, length))
        text = text.Mid(length);
}

void DropCallPrefixes(qCTStringRef<qChar>& text)
{
    // The prefixes are tried once each, in this order, on what is left of the text. "UI_" must
    // precede "UI", or "UI_GetName" would keep its underscore. Several can go in one pass:
    // "UI_Sc_GetName" becomes "GetName".
    for (const char* prefix : {"UI_", "Ui_", "UI", "Ui", "Sc_"})
        DropPrefix(text, prefix);
}
} // namespace

void qIMetaProperty::NameFromAccessors(const qCTStringRef<qChar>& getterName, const qCTStringRef<qChar>& setterName)
{
    const qCTStringRef<qChar>& name = setterName.IsEmpty() ? getterName : setterName;
    SetName(name);

    qCTStringRef<qChar> getter = getterName;
    qCTStringRef<qChar> setter = setterName;
    DropCallPrefixes(getter);
    DropCallPrefixes(setter);
    // A getter loses "Get" or "Is", not both, so "GetIsOpen" leaves "IsOpen" and pairs with
    // "SetIsOpen".
    if (StartsWith(getter, "Get", 3))
        getter = getter.Mid(3);
    else if (StartsWith(getter, "Is", 2))
        getter = getter.Mid(2);
    DropPrefix(setter, "Set");

    m_sAccessorLabel.Clear();
    // Equal stems give a readable label: each capital after the first character becomes a space
    // and its small letter, so "GetMaxHP" and "SetMaxHP" give "Max h p". With no setter, "GetName"
    // leaves "Name" against an empty stem, and the label is the whole name "GetName".
    if (getter == setter)
    {
        for (u32 i = 0; i < getter.GetLength(); ++i)
        {
            const qChar c = getter[i];
            if (i > 0 && c >= 'A' && c <= 'Z')
            {
                m_sAccessorLabel.Append(" "_qs);
                m_sAccessorLabel.AppendChar(qChar(c - 'A' + 'a'));
            }
            else
                m_sAccessorLabel.AppendChar(c);
        }
    }
    else
        m_sAccessorLabel.Assign(name);
    SetLabel(m_sAccessorLabel);
}

// ---------------------------------------------------------------------------------------------
// Buffer elements

namespace
{
// Every buffer has the layout {u32 count; T* data}, whatever T: read both words as bytes.
using qCAnyBuffer = qCTBuffer<u8>;
// Compares a small and a large element type to confirm that the data pointer does not move with T;
// BufferData depends on that.
static_assert(offsetof(qCTBuffer<u8>, m_pData) == offsetof(qCTBuffer<f64>, m_pData));

u32 BufferCount(const void* buffer)
{
    u32 count = 0;
    // Copying the bytes avoids reading the object through a buffer type other than its real one.
    std::memcpy(&count, static_cast<const u8*>(buffer) + offsetof(qCAnyBuffer, m_uCount), sizeof(count));
    return count;
}

u8* BufferData(const void* buffer)
{
    u8* data = nullptr;
    std::memcpy(&data, static_cast<const u8*>(buffer) + offsetof(qCAnyBuffer, m_pData), sizeof(data));
    return data;
}
} // namespace

u32 qIBufferObjectMetaProperty::GetArraySize(const void* buffer) const
{
    return buffer ? BufferCount(buffer) : 0;
}

void* qIBufferObjectMetaProperty::GetElementAddress(void* buffer, u32 index) const
{
    const qIMetaType* type = GetValueType();
    // kMetaWholeValue is the largest u32, so it always fails the count test. Unlike an attribute,
    // this property therefore has no whole value: callers must pass an element index.
    if (!buffer || !type || index >= BufferCount(buffer))
        return nullptr;
    const u64 size = type->GetLayout().m_uSize;
    u8* data = BufferData(buffer);
    return data && size ? data + u64(index) * size : nullptr;
}

bool qIBufferObjectMetaProperty::GetValue(void* buffer, qCVariant& out, u32 index, i32) const
{
    void* element = GetElementAddress(buffer, index);
    // A non-null element also implies a registered element type, as GetElementAddress has checked
    // it.
    if (!element)
        return false;
    // The borrowed address points into the buffer's storage and goes stale once that storage is
    // reallocated.
    out.Attach(element, GetValueType(), false);
    return true;
}

bool qIBufferObjectMetaProperty::SetValue(void* buffer, const qCVariant& value, u32 index, i32) const
{
    void* element = GetElementAddress(buffer, index);
    if (!element || !AcceptsValue(value))
        return false;
    const qIMetaType* type = GetValueType();
    qCVariant copy;
    // The value may be borrowed from this very element, so it has to be copied before the element
    // is destroyed. A failed copy leaves the element as it was.
    if (!copy.SetOwnedCopy(type, value.GetValue()))
        return false;
    type->Destruct(element);
    return type->CopyConstruct(element, copy.GetValue());
}

qIBufferObjectMetaProperty* AddBufferObjectProperty(qIMetaClass* bufferClass, qIMetaType* elementType)
{
    auto* property = new qIBufferObjectMetaProperty(elementType);
    auto* meta = dynamic_cast<qCMetaClass*>(bufferClass);
    if (!meta)
    {
        MetaMessage("The buffer class '%s' cannot hold properties", bufferClass ? bufferClass->GetName().GetData() : "");
        // No class has taken the property yet, so it is deleted here.
        delete property;
        return nullptr;
    }
    SetIdAndName(property, qIBufferObjectMetaProperty::kId, "Objects"_qs);
    property->SetSubGroupFromPending();
    meta->AddProperty(property);
    property->SetValueType(elementType);
    return property;
}

void AddBufferObjectProperties()
{
    // Without a registry there is nothing to visit, and the function returns before asking for it.
    if (!IsMetaRegistryCreated())
        return;
    const qCTVector<qIMetaClass*>& classes = MetaRegistry().m_vClasses;
    for (u32 i = 0; i < classes.GetCount(); ++i)
    {
        if (classes[i]->GetTypeId() != MetaTypeId_Buffer)
            continue;
        auto* buffer = dynamic_cast<qIBufferMetaClass*>(classes[i]);
        // Skipping buffers that already have the property lets this run again without adding a
        // second "Objects".
        if (!buffer || buffer->GetObjectsProperty())
            continue;
        buffer->SetObjectsProperty(AddBufferObjectProperty(buffer, buffer->GetElementType()));
    }
}

namespace
{
// After the fill phase (4000): every buffer class registered by then gets its "Objects".
void BufferObjectsHook(bool start)
{
    // A call with start false does nothing.
    if (start)
        AddBufferObjectProperties();
}

qSInitHook s_BufferObjectsHook(&BufferObjectsHook, 3900);
} // namespace

// ---------------------------------------------------------------------------------------------
// Variant value

bool qCVariantValueMetaProperty::GetValue(void* variant, qCVariant& out, u32, i32) const
{
    if (!variant)
        return false;
    const qCVariant& source = *static_cast<const qCVariant*>(variant);
    // An empty source counts as a successful read: out is emptied and the result is true, so
    // callers must check out for a value.
    if (!source.GetType() || !source.GetValue())
    {
        out.Release();
        return true;
    }
    // The copy is owned, so out stays usable after the object variant changes or is destroyed.
    return out.SetOwnedCopy(source.GetType(), source.GetValue());
}

bool qCVariantValueMetaProperty::SetValue(void* variant, const qCVariant& value, u32, i32) const
{
    if (!variant)
        return false;
    qCVariant& target = *static_cast<qCVariant*>(variant);
    // AcceptsValue is not used here, because a variant can hold different types. An empty value is
    // accepted too and empties the target.
    if (!value.GetType() || !value.GetValue())
    {
        target.Release();
        return true;
    }
    return target.SetOwnedCopy(value.GetType(), value.GetValue());
}

// ---------------------------------------------------------------------------------------------
// Registration

void SetPendingMemberGroup(const qCTStringRef<qChar>& group)
{
    MetaMemberGroup().Assign(group);
    // A sub-group belongs to its group, so one left over from the previous group must not pass to
    // the next members.
    MetaMemberSubGroup().Clear();
}

namespace
{
qCMetaClass* FieldHolder(qIMetaClass* meta, qIMetaField* field, const qCTStringRef<qChar>& name)
{
    auto* holder = dynamic_cast<qCMetaClass*>(meta);
    if (!holder)
    {
        // The field has no name of its own yet, so the message uses the one passed in. The
        // explicit length means the text need not end in a zero.
        MetaMessage("The class '%s' cannot hold the field '%.*s'", meta ? meta->GetName().GetData() : "",
                    int(name.GetLength()), name.GetData());
        // Deleting the field here means the caller gives up ownership whatever the outcome and
        // must not touch it after a null result.
        delete field;
    }
    return holder;
}
} // namespace

bool AttachMetaAttribute(qIMetaClass* meta, qIMetaAttribute* attribute, u32 id, const qCTStringRef<qChar>& name,
                         qIMetaType* valueType)
{
    qCMetaClass* holder = FieldHolder(meta, attribute, name);
    if (!holder)
        return false;
    // The pending group is read at this moment, so SetPendingMemberGroup has to be called before
    // the members it is meant for.
    InitRegisteredMember(attribute, id, name, MetaMemberGroup());
    holder->AddAttribute(attribute);
    attribute->SetValueType(valueType);
    // A missing type is reported but does not undo the registration: the attribute stays in the
    // class and the result is true. Reads and writes through it then fail, because they need the
    // type.
    if (!valueType)
        MetaMessage("The attribute '%s' of '%s' has no registered type", attribute->GetName().GetData(),
                    holder->GetName().GetData());
    return true;
}

bool AttachMetaProperty(qIMetaClass* meta, qIMetaProperty* property, u32 id, const qCTStringRef<qChar>& name)
{
    qCMetaClass* holder = FieldHolder(meta, property, name);
    if (!holder)
        return false;
    InitRegisteredMember(property, id, name, MetaMemberGroup());
    holder->AddProperty(property);
    // There is no type parameter here, as a property such as qCTMetaProperty sets its own value
    // type when constructed. A missing one is only reported.
    if (!property->GetValueType())
        MetaMessage("The property '%s' of '%s' has no registered type", property->GetName().GetData(),
                    holder->GetName().GetData());
    return true;
}

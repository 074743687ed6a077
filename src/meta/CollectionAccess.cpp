/*
 * Gives untyped access to the elements of buffers and vectors. GetCollectionView reads the count
 * and data pointer from the bytes a variant points at, and BorrowCollectionItem turns an index
 * into a variant over one element; the templates in the header supply element size and type. The
 * item property is found the other way, through the variant's type instead of its value. Item
 * names and add-item texts come from a hook when one is set, else from a default built here.
 */
#include "meta/CollectionAccess.h"

#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"

#include <cstddef>
#include <cstring>

Q_META_CLASS_REGISTER(qICollectionAccess, qIAccess, MetaClassOption_Abstract, nullptr)

namespace
{
// The class a container variant's type stands for (a plain type stands for its class).
const qIMetaClass* ContainerClass(const qCVariant& collection)
{
    const qIMetaType* type = collection.GetType();
    if (!type)
        return nullptr;
    // The kind decides which static_cast is valid, so it is tested before either cast. Kinds other
    // than plain type and class give null, which the dynamic_casts in GetItemProperty pass on as a
    // null property.
    if (type->GetKind() == MetaKind_PlainType)
        return static_cast<const qCPlainMetaType*>(type)->GetWrappedClass();
    return type->GetKind() == MetaKind_Class ? static_cast<const qIMetaClass*>(type) : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Views of containers

qSCollectionView GetCollectionView(const qCVariant& collection)
{
    // The view starts as {0, null}, so for an empty variant the count is 0 and
    // BorrowCollectionItem refuses every index.
    qSCollectionView view;
    const u8* container = static_cast<const u8*>(collection.GetValue());
    if (!container)
        return view;
    // Buffers and vectors begin with {u32 count, T* data}.
    std::memcpy(&view.m_uCount, container + offsetof(qCTBuffer<u8>, m_uCount), sizeof(u32));
    // The offsets of qCTBuffer<u8> serve for all element types, because the element type changes
    // neither the count nor the size of the pointer. The variant's type is not checked here: the
    // caller must pass a buffer or vector.
    std::memcpy(&view.m_pData, container + offsetof(qCTBuffer<u8>, m_pData), sizeof(u8*));
    return view;
}

qIMetaType* BorrowCollectionItem(const qCVariant& collection, u32 index, u64 elementSize, qIMetaType* elementType,
                                 qCVariant& out)
{
    const qSCollectionView view = GetCollectionView(collection);
    if (index >= view.m_uCount || !view.m_pData)
        return nullptr;
    // The offset is in bytes: index 3 of 16-byte elements lies 48 bytes into the data. Passing
    // false makes out borrow, so the element must outlive its use through out.
    out.Attach(view.m_pData + u64(index) * elementSize, elementType, false);
    return elementType;
}

// ---------------------------------------------------------------------------------------------
// qICollectionAccess

qIBufferObjectMetaProperty* qICollectionAccess::GetItemProperty(const qCVariant&) const
{
    return nullptr;
}

void qICollectionAccess::GetItemName(const qCVariant& collection, u32 index, qCTString<qChar>& out) const
{
    if (m_pfnItemName)
    {
        m_pfnItemName(collection, index, out);
        return;
    }
    // Under printf rules the space flag puts a blank before the number, so index 5 gives "Item  5"
    // and index 12 "Item  12", each with two blanks. Numbering starts at 0.
    out.Printf("Item % 2d", i32(index));
}

void* qICollectionAccess::CallFirstItemHook(const qCVariant& collection, u32 index, void* argument) const
{
    return m_pfnFirstItemHook ? m_pfnFirstItemHook(collection, index, argument) : nullptr;
}

void* qICollectionAccess::CallSecondItemHook(const qCVariant& collection, u32 index, void* argument) const
{
    return m_pfnSecondItemHook ? m_pfnSecondItemHook(collection, index, argument) : nullptr;
}

void qICollectionAccess::GetAddItemText(const qCSubject& subject, qCTString<qChar>& out) const
{
    if (m_pfnAddItemText)
    {
        m_pfnAddItemText(subject, out);
        return;
    }
    out.Assign("Add new item to "_qs);
    // Only a record subject can name a field, and that field wins over the value's type. With
    // neither, the text stays the bare prefix.
    const auto* record = dynamic_cast<const qCRecSubject*>(&subject);
    if (const qIMetaField* field = record ? record->GetDisplayedField() : nullptr)
        out.Append(field->GetDisplayName());
    else if (const qIMetaType* type = subject.GetValueType())
        out.Append(type->GetDisplayName());
}

// ---------------------------------------------------------------------------------------------
// Buffers and vectors

u32 qIBufferCollectionAccess::GetCount(const qCVariant& collection) const
{
    return GetCollectionView(collection).m_uCount;
}

qIBufferObjectMetaProperty* qIBufferCollectionAccess::GetItemProperty(const qCVariant& collection) const
{
    const auto* buffer = dynamic_cast<const qIBufferMetaClass*>(ContainerClass(collection));
    return buffer ? buffer->GetObjectsProperty() : nullptr;
}

u32 qIVectorCollectionAccess::GetCount(const qCVariant& collection) const
{
    return GetCollectionView(collection).m_uCount;
}

qIBufferObjectMetaProperty* qIVectorCollectionAccess::GetItemProperty(const qCVariant& collection) const
{
    // A vector's meta class is not a qIBufferMetaClass in C++, so the property is reached one step
    // further, through its base class. Until the vector is linked to its buffer the result is
    // null.
    const auto* vector = dynamic_cast<const qIVectorMetaClass*>(ContainerClass(collection));
    const qIBufferMetaClass* buffer = vector ? vector->GetBufferMetaClass() : nullptr;
    return buffer ? buffer->GetObjectsProperty() : nullptr;
}

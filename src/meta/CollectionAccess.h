// Collection access: the access interface through which tools and serializers count and reach the
// elements of a buffer or vector without knowing the element type. The caller passes the
// container as a variant (type: the container's meta class, value: its address) and receives
// element i as a variant that borrows it.
//
// Every buffer and vector meta class carries one collection adapter for the default aspect (its
// fill callback attaches it); member registrations may attach one of their own to a member and set
// hooks on it (insert and remove for vectors whose elements the editor adds and deletes).
//
// GetTypeId is 0xEC22 for every collection access object; the container's meta class tells them
// apart.
#pragma once

#include "meta/RootClasses.h"
#include "meta/Variant.h"

#include <type_traits>

class qIBufferObjectMetaProperty;
class qCSubject;

class qICollectionAccess : public qIAccess
{
    Q_META_CLASS(qICollectionAccess, 0x0000EC22u)

public:
    // Optional hooks: null means the default behaviour of the operation that calls it.
    using qFnItemName = void (*)(const qCVariant& collection, u32 index, qCTString<qChar>& out);
    using qFnAddItemText = void (*)(const qCSubject& subject, qCTString<qChar>& out);
    using qFnInsertItem = bool (*)(const qCSubject& subject);
    using qFnRemoveItem = bool (*)(const qCSubject& subject, u32 index);
    using qFnItemHook = void* (*)(const qCVariant& collection, u32 index, void* argument);

    // The count of the container the variant points at (its first u32); 0 for an empty variant.
    virtual u32 GetCount(const qCVariant& collection) const = 0;
    // The element type (null while it does not exist).
    virtual qIMetaType* GetItemType() const = 0;
    // The "Objects" property of the container's buffer class; null here and before the start-up
    // gave buffers their property.
    virtual qIBufferObjectMetaProperty* GetItemProperty(const qCVariant& collection) const;
    // out borrows element index and the element type is returned. An index at or beyond the
    // count returns null and leaves out as it was.
    virtual qIMetaType* GetItem(const qCVariant& collection, u32 index, qCVariant& out) const = 0;
    // The item-name hook when set, else "Item % 2d" with the index.
    virtual void GetItemName(const qCVariant& collection, u32 index, qCTString<qChar>& out) const;
    // The results of the two item hooks; null without them.
    virtual void* CallFirstItemHook(const qCVariant& collection, u32 index, void* argument) const;
    virtual void* CallSecondItemHook(const qCVariant& collection, u32 index, void* argument) const;

    // The add-item hook when set; else "Add new item to " + the label (or name) of the subject's
    // displayed field, or without a field of the class of the subject's value.
    void GetAddItemText(const qCSubject& subject, qCTString<qChar>& out) const;
    // The insert and remove hooks; false when they are not set.
    bool InsertItem(const qCSubject& subject) const { return m_pfnInsertItem && m_pfnInsertItem(subject); }
    bool RemoveItem(const qCSubject& subject, u32 index) const
    {
        return m_pfnRemoveItem && m_pfnRemoveItem(subject, index);
    }

    void SetItemNameHook(qFnItemName hook) { m_pfnItemName = hook; }
    void SetAddItemTextHook(qFnAddItemText hook) { m_pfnAddItemText = hook; }
    void SetInsertHook(qFnInsertItem hook) { m_pfnInsertItem = hook; }
    void SetRemoveHook(qFnRemoveItem hook) { m_pfnRemoveItem = hook; }
    void SetItemHooks(qFnItemHook first, qFnItemHook second)
    {
        m_pfnFirstItemHook = first;
        m_pfnSecondItemHook = second;
    }

private:
    qFnItemName m_pfnItemName = nullptr;
    qFnAddItemText m_pfnAddItemText = nullptr;
    qFnInsertItem m_pfnInsertItem = nullptr;
    qFnRemoveItem m_pfnRemoveItem = nullptr;
    qFnItemHook m_pfnFirstItemHook = nullptr;
    qFnItemHook m_pfnSecondItemHook = nullptr;
};

class qIBufferCollectionAccess : public qICollectionAccess
{
public:
    u32 GetCount(const qCVariant& collection) const override;
    // The "Objects" property of the container's meta class.
    qIBufferObjectMetaProperty* GetItemProperty(const qCVariant& collection) const override;
};

class qIVectorCollectionAccess : public qICollectionAccess
{
public:
    u32 GetCount(const qCVariant& collection) const override;
    // The "Objects" property of the base buffer class of the container's meta class.
    qIBufferObjectMetaProperty* GetItemProperty(const qCVariant& collection) const override;
};

// The element count and data of the container a variant points at ({0, null} when empty).
struct qSCollectionView
{
    u32 m_uCount = 0;
    u8* m_pData = nullptr;
};
qSCollectionView GetCollectionView(const qCVariant& collection);

// Makes out borrow element index of the viewed container (elements elementSize bytes apart).
qIMetaType* BorrowCollectionItem(const qCVariant& collection, u32 index, u64 elementSize, qIMetaType* elementType,
                                 qCVariant& out);

// The meta type of a collection's elements: a pointer element's pointer type, a value's meta type.
template <class E>
qIMetaType* GetCollectionElementType()
{
    return GetMetaType<E>();
}

template <class TBuffer>
class qCTBufferCollectionAccess;

template <class E>
class qCTBufferCollectionAccess<qCTBuffer<E>> : public qIBufferCollectionAccess
{
public:
    qIMetaType* GetItemType() const override { return GetCollectionElementType<E>(); }
    qIMetaType* GetItem(const qCVariant& collection, u32 index, qCVariant& out) const override
    {
        return BorrowCollectionItem(collection, index, sizeof(E), GetItemType(), out);
    }
};

template <class TVector>
class qCTVectorCollectionAccess;

template <class E>
class qCTVectorCollectionAccess<qCTVector<E>> : public qIVectorCollectionAccess
{
public:
    qIMetaType* GetItemType() const override { return GetCollectionElementType<E>(); }
    qIMetaType* GetItem(const qCVariant& collection, u32 index, qCVariant& out) const override
    {
        return BorrowCollectionItem(collection, index, sizeof(E), GetItemType(), out);
    }
};

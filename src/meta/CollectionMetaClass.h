// Collection meta classes: the meta classes of the engine's containers, one per element type, so
// that loaders, savers and tools can count, read, write and name the elements of any container
// member without knowing its element type.
//
//   Collection base  "qICollectionBase" ("Collection")  0x010CCA86  the base of buffers, maps and
//                                                                    node lists
//   qCTBuffer<E>     "qCTBuffer<>"  ("Buffer")          0x010CCA87  key {0x010CCA87, key of E}
//   qCTVector<E>     "qCTVectorr<>" ("Vector")          0x010CCA8C  key {0x010CCA8C, 0x2108, key of E};
//                                                                    base: the buffer of E
//   pair, map, fixed array, tiny node list, node list: composed at construction (no instance of
//   these is registered by the system's classes).
// The placeholder names of buffers and vectors give way to composed ones when the names hook
// runs (BuildNames): "qCTVector<qFloat>", "Vector of qFloat"; ClearNames undoes them.
//
// Each template instance carries a collection adapter (qICollectionAccess) attached by its fill
// callback. Instances are registered from explicit lists (Q_META_COLLECTION_INSTANCE in the
// Instances*.cpp files), never by accident of use: an instance registered after the fill phase
// would have no adapter.
#pragma once

#include "meta/CollectionAccess.h"
#include "meta/MetaAdapter.h"
#include "meta/MetaTypeKeyOf.h"
#include "meta/Subject.h"

#include <cstring>
#include <type_traits>

class qIBufferObjectMetaProperty;

// Template ids of the collections that the core's list of type ids does not hold.
enum ECollectionTypeId : u32
{
    CollectionTypeId_Pair = 0x010CCA27u,
    CollectionTypeId_TinyNodeList = 0x010CCA89u,
};

// A meta class whose name and label are composed from its element types; both texts are kept
// and also emptied by Clear.
class qICollectionMetaClass : public qCMetaClass
{
public:
    void Clear() override;

    const qCTString<qChar>& GetComposedName() const { return m_sComposedName; }
    const qCTString<qChar>& GetComposedLabel() const { return m_sComposedLabel; }

protected:
    // Stores both texts and makes them the class's name and label.
    void SetComposedNames(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& label);

private:
    qCTString<qChar> m_sComposedName;
    qCTString<qChar> m_sComposedLabel;
};

// The Collection base class, found by type id or made (named, labelled, published without fill).
qIMetaClass* GetCollectionBaseMetaClass();
// The collection base exists only as a meta class: no object is of this class itself.
struct qICollectionBase
{
    static qIMetaClass* GetStaticMetaClass() { return GetCollectionBaseMetaClass(); }
};

// A counted element block {u32 count, E* data}. Reflection never makes, copies or destroys a
// buffer by itself: no layout, no callbacks.
class qIBufferMetaClass : public qCMetaClass
{
public:
    // The element type is read through the getter (it may not exist yet when the buffer is made).
    explicit qIBufferMetaClass(qFnMetaTypeGetter elementType);

    // Once per ClearNames: "qCTBuffer<" + element name + ">", "Buffer of " + element label or name.
    void BuildNames() override;
    // Empties name and label, then those of the element type.
    void ClearNames() override;
    // Links the class under the Collection base, then finalises it.
    void Finalize() override;

    // Null while the element type does not exist.
    qIMetaType* GetElementType() const;
    // The "Objects" property that the start-up gives every buffer class (null before).
    qIBufferObjectMetaProperty* GetObjectsProperty() const { return m_pObjectsProperty; }
    void SetObjectsProperty(qIBufferObjectMetaProperty* property) { m_pObjectsProperty = property; }

protected:
    bool AreNamesBuilt() const { return m_bNamesBuilt; }
    void ComposeNames(const char* prefix, const char* labelPrefix, qIMetaType* element);

private:
    qFnMetaTypeGetter m_pfnElementType;
    mutable qIMetaType* m_pElementType = nullptr;
    qIBufferObjectMetaProperty* m_pObjectsProperty = nullptr;
    bool m_bNamesBuilt = false;
};

// A growable array: the buffer of the same element type is its base and holds its element type
// and "Objects" property.
class qIVectorMetaClass : public qCMetaClass
{
public:
    qIVectorMetaClass();

    // Once per ClearNames: "qCTVector<" + element name + ">", "Vector of " + element label or name.
    void BuildNames() override;
    void ClearNames() override;

    // The base buffer class (null before the vector is linked to it).
    qIBufferMetaClass* GetBufferMetaClass() const;
    qIMetaType* GetElementType() const;

private:
    bool m_bNamesBuilt = false;
};

// Two values: "qCTPair<A, B>", "Pair of " + A's label (or name) + " and " + B's name.
class qIPairMetaClass : public qICollectionMetaClass
{
public:
    qIPairMetaClass(qIMetaType* first, qIMetaType* second);

    void AppendTypeKey(qSMetaTypeKey& key) const override;
    qIMetaType* GetFirstType() const { return m_pFirst; }
    qIMetaType* GetSecondType() const { return m_pSecond; }

private:
    qIMetaType* m_pFirst;
    qIMetaType* m_pSecond;
};

// Keys to values: "qCTMap<K, V>", "Map of " + K's display name + " to " + V's display name; a
// derived class of the Collection base.
class qIMapMetaClass : public qICollectionMetaClass
{
public:
    qIMapMetaClass(qIMetaType* key, qIMetaType* value);

    void AppendTypeKey(qSMetaTypeKey& key) const override;
    qIMetaType* GetKeyType() const { return m_pKey; }
    qIMetaType* GetValueType() const { return m_pValue; }

private:
    qIMetaType* m_pKey;
    qIMetaType* m_pValue;
};

// N elements in place: "qCTArray<E, N>", "Array of N " + E's display name; the layout of the
// whole array.
class qIFixedArrayMetaClass : public qICollectionMetaClass
{
public:
    qIFixedArrayMetaClass(qIMetaType* element, u32 count, u64 size, u64 alignment);

    void AppendTypeKey(qSMetaTypeKey& key) const override;
    qIMetaType* GetElementType() const { return m_pElement; }
    u32 GetElementCount() const { return m_uCount; }

private:
    qIMetaType* m_pElement;
    u32 m_uCount;
};

// "qCTTinyNodeList<E, n>", "Tiny node list of " + E's display name; layout 8/8.
class qITinyNodeListMetaClass : public qICollectionMetaClass
{
public:
    qITinyNodeListMetaClass(qIMetaType* element, i32 argument);

    void AppendTypeKey(qSMetaTypeKey& key) const override;
    qIMetaType* GetElementType() const { return m_pElement; }

private:
    qIMetaType* m_pElement;
    i32 m_iArgument;
};

// "qCTNodeList<>" ("Node list"); a derived class of the Collection base.
class qINodeListMetaClass : public qCMetaClass
{
public:
    explicit qINodeListMetaClass(qIMetaType* element);

    void AppendTypeKey(qSMetaTypeKey& key) const override;
    qIMetaType* GetElementType() const { return m_pElement; }

private:
    qIMetaType* m_pElement;
};

// ---------------------------------------------------------------------------------------------
// Template instances

// Attaches the collection adapter of access A to a collection meta class (its fill callback).
template <class A>
void AttachCollectionAdapter(qIMetaClass* meta)
{
    AttachAdapter<qICollectionAccess, A>(dynamic_cast<qCMetaClass*>(meta));
}

// Two elements compare through the element type's ==; values without one compare as bytes.
template <class E>
bool AreCollectionElementsEqual(const E* a, const E* b, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        if constexpr (requires(const E& x, const E& y) { bool(x == y); })
        {
            if (!(a[i] == b[i]))
                return false;
        }
        else if (std::memcmp(&a[i], &b[i], sizeof(E)) != 0)
            return false;
    }
    return true;
}

template <class TBuffer>
class qCTBufferMetaClass;

template <class E>
class qCTBufferMetaClass<qCTBuffer<E>> : public qIBufferMetaClass
{
public:
    using Access = qCTBufferCollectionAccess<qCTBuffer<E>>;

    static inline constinit qIMetaClass* s_pMetaClass = nullptr;

    qCTBufferMetaClass() : qIBufferMetaClass(&GetCollectionElementType<E>)
    {
        // A pointer element's type is a static object: make it exist now.
        if constexpr (std::is_pointer_v<E>)
            GetCollectionElementType<E>();
    }

    // {0x010CCA87, key of E}; returns the old count.
    static u8 _AppendTypeKey(qSMetaTypeKey& key)
    {
        const u8 old = key.Append(MetaTypeId_Buffer);
        AppendMetaTypeKeyOf<E>(key);
        return old;
    }
    void AppendTypeKey(qSMetaTypeKey& key) const override { _AppendTypeKey(key); }

    // Found by key, or made and published with the fill callback that attaches its adapter.
    static void _CreateMetaClass()
    {
        qSMetaTypeKey key;
        _AppendTypeKey(key);
        s_pMetaClass = FindOrPublishMetaClass(
            key,
            [] {
                auto* meta = new qCTBufferMetaClass;
                s_pMetaClass = meta;
                return meta;
            },
            &AttachCollectionAdapter<Access>);
    }
};

template <class TVector>
class qCTVectorMetaClass;

template <class E>
class qCTVectorMetaClass<qCTVector<E>> : public qIVectorMetaClass
{
public:
    using Vector = qCTVector<E>;
    using Buffer = qCTBufferMetaClass<qCTBuffer<E>>;
    using Access = qCTVectorCollectionAccess<Vector>;

    static inline constinit qIMetaClass* s_pMetaClass = nullptr;

    // The buffer of E is made (or found) first: it is the vector's base.
    qCTVectorMetaClass()
    {
        Buffer::_CreateMetaClass();
        SetLayout(sizeof(Vector), alignof(Vector));
        // Copied and destroyed, never made on its own: no default-construct callback.
        SetCallbacks(nullptr, &qMetaCopyConstruct<Vector>, &qMetaDestroy<Vector>);
        SetEqualsCallback(&AreEqual);
        if constexpr (std::is_pointer_v<E>)
            GetCollectionElementType<E>();
        LinkToBuffer();
    }

    // {0x010CCA8C, 0x2108, key of E}; returns the old count.
    static u8 _AppendTypeKey(qSMetaTypeKey& key)
    {
        const u8 old = key.Append(MetaTypeId_Vector);
        key.Append(MetaTypeId_VectorSecond);
        AppendMetaTypeKeyOf<E>(key);
        return old;
    }
    void AppendTypeKey(qSMetaTypeKey& key) const override { _AppendTypeKey(key); }

    static void _CreateMetaClass() { _CreateMetaClassWith<&AttachCollectionAdapter<Access>>(); }
    // The same with another fill callback (one that also sets the adapter's hooks).
    template <void (*Fill)(qIMetaClass*)>
    static void _CreateMetaClassWith()
    {
        qSMetaTypeKey key;
        _AppendTypeKey(key);
        s_pMetaClass = FindOrPublishMetaClass(
            key,
            [] {
                auto* meta = new qCTVectorMetaClass;
                s_pMetaClass = meta;
                return meta;
            },
            Fill);
    }

    void Finalize() override
    {
        LinkToBuffer();
        qCMetaClass::Finalize();
    }

private:
    void LinkToBuffer()
    {
        auto* buffer = dynamic_cast<qCKindMetaClass*>(IsMetaClassReady(Buffer::s_pMetaClass) ? Buffer::s_pMetaClass : nullptr);
        if (buffer && GetBaseClass() != buffer)
            SetBaseClass(buffer);
    }

    static bool AreEqual(const void* a, const void* b)
    {
        if (!a || !b)
            return false;
        const auto& x = *static_cast<const Vector*>(a);
        const auto& y = *static_cast<const Vector*>(b);
        return x.GetCount() == y.GetCount() && AreCollectionElementsEqual(x.GetData(), y.GetData(), x.GetCount());
    }
};

// The meta types and keys of containers, for fields and nested containers.
template <class E>
struct qSTMetaTypeOf<qCTBuffer<E>>
{
    static qIMetaType* Get()
    {
        qIMetaClass* meta = qCTBufferMetaClass<qCTBuffer<E>>::s_pMetaClass;
        return IsMetaClassReady(meta) ? meta : nullptr;
    }
};
template <class E>
struct qSTMetaTypeOf<qCTVector<E>>
{
    static qIMetaType* Get()
    {
        qIMetaClass* meta = qCTVectorMetaClass<qCTVector<E>>::s_pMetaClass;
        return IsMetaClassReady(meta) ? meta : nullptr;
    }
};
template <class E>
struct qSTMetaTypeKeyOf<qCTBuffer<E>>
{
    static void Append(qSMetaTypeKey& key) { qCTBufferMetaClass<qCTBuffer<E>>::_AppendTypeKey(key); }
};
template <class E>
struct qSTMetaTypeKeyOf<qCTVector<E>>
{
    static void Append(qSMetaTypeKey& key) { qCTVectorMetaClass<qCTVector<E>>::_AppendTypeKey(key); }
};

// Insert and remove hooks for the collection adapter of a vector member whose elements the editor
// adds and deletes: insert appends one default element, remove takes out element index. Both
// refuse (false) a subject whose value is not a vector of E, and remove an index past the count.
template <class E>
struct qSTVectorItemHooks
{
    static qCTVector<E>* VectorOf(const qCSubject& subject)
    {
        const qIMetaType* type = subject.GetValueType();
        const qIMetaClass* meta = qCTVectorMetaClass<qCTVector<E>>::s_pMetaClass;
        if (!type || !IsMetaClassReady(meta) || !type->IsKindOf(meta))
            return nullptr;
        return static_cast<qCTVector<E>*>(subject.GetValueObject());
    }
    static bool Insert(const qCSubject& subject)
    {
        qCTVector<E>* vector = VectorOf(subject);
        if (!vector)
            return false;
        vector->AppendDefault();
        return true;
    }
    static bool Remove(const qCSubject& subject, u32 index)
    {
        qCTVector<E>* vector = VectorOf(subject);
        if (!vector || index >= vector->GetCount())
            return false;
        vector->RemoveAt(index);
        return true;
    }
    static void SetOn(qICollectionAccess* access)
    {
        if (!access)
            return;
        access->SetInsertHook(&Insert);
        access->SetRemoveHook(&Remove);
    }
};

// Insert and remove hooks for a vector of owned E* whose owner must take part (to link the element
// to itself or to others): the subject's parent holds the owner, of class Owner. Insert makes a new
// E and hands it to Append; remove hands the index to Remove, which deletes the element. Both
// refuse a subject whose value is not a vector of E* or whose parent holds no Owner, and remove an
// index past the count.
template <class Owner, class E, void (Owner::*Append)(E*), void (Owner::*Remove)(u32)>
struct qSTOwnedVectorItemHooks
{
    static Owner* OwnerOf(const qCSubject& subject)
    {
        const auto* record = dynamic_cast<const qCRecSubject*>(&subject);
        const qCRecSubject* parent = record ? record->GetParent() : nullptr;
        const qIMetaType* type = parent ? parent->GetValueType() : nullptr;
        if (!type || !IsMetaClassReady(Owner::s_pMetaClass) || !type->IsKindOf(Owner::s_pMetaClass))
            return nullptr;
        return static_cast<Owner*>(parent->GetValueObject());
    }
    static bool Insert(const qCSubject& subject)
    {
        Owner* owner = OwnerOf(subject);
        if (!owner || !qSTVectorItemHooks<E*>::VectorOf(subject))
            return false;
        (owner->*Append)(new E);
        return true;
    }
    static bool RemoveAt(const qCSubject& subject, u32 index)
    {
        Owner* owner = OwnerOf(subject);
        const qCTVector<E*>* vector = qSTVectorItemHooks<E*>::VectorOf(subject);
        if (!owner || !vector || index >= vector->GetCount())
            return false;
        (owner->*Remove)(index);
        return true;
    }
    static void SetOn(qICollectionAccess* access)
    {
        if (!access)
            return;
        access->SetInsertHook(&Insert);
        access->SetRemoveHook(&RemoveAt);
    }
};

// Attaches the collection adapter of access A and sets Hooks on it.
template <class A, class Hooks>
void AttachCollectionAdapterWithHooks(qIMetaClass* meta)
{
    if (auto* adapter = AttachAdapter<qICollectionAccess, A>(dynamic_cast<qCMetaClass*>(meta)))
        Hooks::SetOn(adapter->GetTypedAccess());
}

// The registration stubs of the buffer and the vector of E.
template <class E>
struct qSTMetaCollectionInstance
{
    qSMetaRegistrationStub m_oBuffer{qCTBufferMetaClass<qCTBuffer<E>>::s_pMetaClass,
                                     &qCTBufferMetaClass<qCTBuffer<E>>::_CreateMetaClass};
    qSMetaRegistrationStub m_oVector{qCTVectorMetaClass<qCTVector<E>>::s_pMetaClass,
                                     &qCTVectorMetaClass<qCTVector<E>>::_CreateMetaClass};
};

// The same, the vector's adapter carrying the insert and remove hooks of Hooks.
template <class Hooks, class E>
struct qSTHookedMetaCollectionInstance
{
    using Vector = qCTVectorMetaClass<qCTVector<E>>;
    qSMetaRegistrationStub m_oBuffer{qCTBufferMetaClass<qCTBuffer<E>>::s_pMetaClass,
                                     &qCTBufferMetaClass<qCTBuffer<E>>::_CreateMetaClass};
    qSMetaRegistrationStub m_oVector{
        Vector::s_pMetaClass,
        &Vector::template _CreateMetaClassWith<&AttachCollectionAdapterWithHooks<typename Vector::Access, Hooks>>};
};

// Registers the buffer and vector meta classes of one element type (in an instance list, at
// namespace scope).
#define Q_META_COLLECTION_INSTANCE(...)                                                                          \
    static const qSTMetaCollectionInstance<__VA_ARGS__> Q_META_CONCAT(s_CollectionInstance_, __COUNTER__);
// The same with hooks (a qSTOwnedVectorItemHooks or any class with a static SetOn).
#define Q_META_HOOKED_COLLECTION_INSTANCE(hooks, ...)                                                            \
    static const qSTHookedMetaCollectionInstance<hooks, __VA_ARGS__> Q_META_CONCAT(s_CollectionInstance_, __COUNTER__);

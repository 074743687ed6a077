// Resource-reference meta classes: one per resource class R, the meta type of a reference to a
// resource of class R, so that attributes, vectors and variants of such references can be made,
// copied, destroyed, keyed and named like any other value.
//
// qIResourceRefMetaClass behaves as a class derived from the untyped reference class: its kind
// tests, default aspect, adapters and base class are those of the untyped reference's meta class.
// Key {0x010CCA91, type id of R}; named by the fill phase "qCTResourceRef<" + R's name + ">",
// labelled "Reference to " + R's label (or name).
//
// What a reference type TRef must offer (qSTResourceRefTraits reads it; specialise the traits for
// a type that spells these differently):
//     TRef()  TRef(const TRef&)  ~TRef()      construct, copy and destroy in place
//     TRef::kResourceTypeId                   u32 type id of the resource class R
//     TRef::_CreateMetaClass()                makes the untyped reference's meta class (0x0066E85B)
//     TRef::s_pMetaClass                      that meta class once made
#pragma once

#include "meta/MetaTypeKeyOf.h"

#include <new>
#include <type_traits>

enum EResourceRefTypeId : u32
{
    ResourceRefTypeId_Untyped = 0x0066E85Bu, // the meta class of the untyped reference
};

template <class TRef>
struct qSTResourceRefTraits
{
    static constexpr u32 kResourceTypeId = TRef::kResourceTypeId;
    static qIMetaClass* CreateUntypedMetaClass()
    {
        TRef::_CreateMetaClass();
        return IsMetaClassReady(TRef::s_pMetaClass) ? TRef::s_pMetaClass : nullptr;
    }
};

class qIResourceRefMetaClass : public qIMetaClass
{
public:
    // Resource class null, resource type id as given.
    explicit qIResourceRefMetaClass(u32 resourceTypeId);

    // Itself, else what the untyped reference's meta class answers.
    bool IsKindOf(const qIMetaType* other) const override;
    qIMetaAspect* GetDefaultAspect() const override;
    qIMetaAdapter* FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                               bool searchBases) const override;
    qIMetaClass* GetBaseClass() const override { return m_pUntypedClass; }
    void AppendTypeKey(qSMetaTypeKey& key) const override;

    // The meta class of R (null until the fill phase, or when R is not registered).
    qIMetaClass* GetResourceClass() const { return m_pResourceClass; }
    u32 GetResourceTypeId() const { return m_uResourceTypeId; }
    void SetUntypedClass(qIMetaClass* untyped) { m_pUntypedClass = untyped; }

    // The shared fill callback: finds R's meta class by type id and names the reference after
    // it; an unregistered R leaves the resource class null and name and label empty.
    static void Fill(qIMetaClass* meta);

private:
    qIMetaClass* m_pResourceClass = nullptr;
    qIMetaClass* m_pUntypedClass = nullptr;
    u32 m_uResourceTypeId;
};

template <class TRef>
class qCTResourceRefMetaClass : public qIResourceRefMetaClass
{
public:
    using Traits = qSTResourceRefTraits<TRef>;

    static inline constinit qIMetaClass* s_pMetaClass = nullptr;

    qCTResourceRefMetaClass() : qIResourceRefMetaClass(Traits::kResourceTypeId) {}

    static u8 _AppendTypeKey(qSMetaTypeKey& key)
    {
        const u8 old = key.Append(MetaTypeId_ResourceRef);
        key.Append(Traits::kResourceTypeId);
        return old;
    }

    // Found by key, or made, its untyped base made sure of, and published with the shared fill.
    static void _CreateMetaClass()
    {
        MetaRegistry();
        qSMetaTypeKey key;
        _AppendTypeKey(key);
        if (qIMetaClass* found = FindMetaClassByKey(key))
        {
            s_pMetaClass = found;
            return;
        }
        auto* meta = new qCTResourceRefMetaClass;
        s_pMetaClass = meta;
        meta->SetUntypedClass(Traits::CreateUntypedMetaClass());
        PublishMetaClass(meta, &qIResourceRefMetaClass::Fill);
    }

    qSMetaLayout GetLayout() const override { return {sizeof(TRef), alignof(TRef)}; }
    bool Construct(void* object) const override
    {
        if (!object)
            return false;
        ::new (object) TRef();
        return true;
    }
    bool CopyConstruct(void* object, const void* source) const override
    {
        if (!object || !source)
            return false;
        ::new (object) TRef(*static_cast<const TRef*>(source));
        return true;
    }
    void Destruct(void* object) const override
    {
        if (object)
            static_cast<TRef*>(object)->~TRef();
    }
    // References compare by what they name, not by their bytes.
    bool Equals(const void* a, const void* b) const override
    {
        if constexpr (requires(const TRef& x, const TRef& y) { bool(x == y); })
            return a && b && *static_cast<const TRef*>(a) == *static_cast<const TRef*>(b);
        else
            return qIResourceRefMetaClass::Equals(a, b);
    }
};

// Registers the meta class of one reference type (in an instance list, at namespace scope).
#define Q_META_RESOURCE_REF_INSTANCE(...)                                                                        \
    static const qSMetaRegistrationStub Q_META_CONCAT(s_ResourceRefStub_, __COUNTER__)(                          \
        qCTResourceRefMetaClass<__VA_ARGS__>::s_pMetaClass, &qCTResourceRefMetaClass<__VA_ARGS__>::_CreateMetaClass);

// Reference types declare themselves to the reflection with this marker.
template <class TRef>
struct qSTIsResourceRef : std::false_type
{
};

template <class TRef>
struct qSTMetaTypeKeyOf<TRef, std::enable_if_t<qSTIsResourceRef<TRef>::value>>
{
    static void Append(qSMetaTypeKey& key) { qCTResourceRefMetaClass<TRef>::_AppendTypeKey(key); }
};

template <class TRef>
struct qSTMetaTypeOf<TRef, std::enable_if_t<qSTIsResourceRef<TRef>::value>>
{
    static qIMetaType* Get()
    {
        qIMetaClass* meta = qCTResourceRefMetaClass<TRef>::s_pMetaClass;
        return IsMetaClassReady(meta) ? meta : nullptr;
    }
};

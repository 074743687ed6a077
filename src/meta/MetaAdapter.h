// Meta adapters: a member of a meta class (or of one field, through its user data) that carries one
// access object implementing one access interface I for values of the class, under one aspect.
//
//   qITMetaAdapter<I>           the adapter of interface I (its access meta class is I's)
//   qITMetaAdapterImpl<I, A>    the adapter part followed by the access object A (A implements I,
//                               or is I itself when named subclasses implement it)
//   qCTMetaAdapterImpl<I, A>    the concrete class the registrations allocate
//
// One allocation holds both parts: deleting the adapter through either part frees the whole.
// Lookups: the class list through qIMetaType::FindAdapter (newest first, then the bases); a field's
// own adapters through its user data, keyed by the access interface's type id.
#pragma once

#include "meta/MetaRegistry.h"

#include <type_traits>

// The meta class of an access interface (null while it is not created).
template <class I>
qIMetaClass* GetAccessMetaClassOf()
{
    qIMetaClass* meta = I::s_pMetaClass;
    return IsMetaClassReady(meta) ? meta : nullptr;
}

template <class I>
class qITMetaAdapter : public qIMetaAdapter
{
public:
    void* GetAccess() override { return GetTypedAccess(); }
    qIMetaClass* GetAccessMetaClass() const override { return GetAccessMetaClassOf<I>(); }
    virtual I* GetTypedAccess() = 0;
};

template <class I, class A>
class qITMetaAdapterImpl : public qITMetaAdapter<I>, public A
{
    static_assert(std::is_base_of_v<I, A>, "the access object must implement the interface");

public:
    using qIMetaItem::operator new;
    using qIMetaItem::operator delete;

    qITMetaAdapterImpl() = default;
    template <class... Args>
    explicit qITMetaAdapterImpl(Args&&... args) : A(static_cast<Args&&>(args)...)
    {
    }

    I* GetTypedAccess() override { return static_cast<A*>(this); }
    A* GetImplementation() { return static_cast<A*>(this); }
};

template <class I, class A>
class qCTMetaAdapterImpl final : public qITMetaAdapterImpl<I, A>
{
public:
    using qITMetaAdapterImpl<I, A>::qITMetaAdapterImpl;
};

// The access object of an adapter, typed (null for a null adapter).
template <class I>
I* GetAdapterAccess(qIMetaAdapter* adapter)
{
    return adapter ? static_cast<I*>(adapter->GetAccess()) : nullptr;
}

// The access of interface I that a type offers under an aspect (its bases searched); null when none.
template <class I>
I* FindAccess(const qIMetaType* type, const qIMetaAspect* aspect)
{
    qIMetaClass* accessClass = GetAccessMetaClassOf<I>();
    if (!type || !accessClass)
        return nullptr;
    return GetAdapterAccess<I>(type->FindAdapter(accessClass, aspect, true));
}

// Makes a qCTMetaAdapterImpl<I, A> and attaches it to the class: a null aspect is the class's default
// aspect, id 0 draws an id, an empty name gives "<unnamed meta adapter>". Returns the adapter.
template <class I, class A, class... Args>
qCTMetaAdapterImpl<I, A>* AttachAdapter(qCMetaClass* meta, qIMetaAspect* aspect = nullptr, u32 id = 0,
                                        const qCTStringRef<qChar>& name = qCTStringRef<qChar>(), Args&&... args)
{
    if (!meta)
        return nullptr;
    auto* adapter = new qCTMetaAdapterImpl<I, A>(static_cast<Args&&>(args)...);
    meta->AddAdapter(adapter, aspect, id, name);
    return adapter;
}

// The type id of the access interface an adapter implements (0 when unknown).
u32 GetAdapterAccessTypeId(const qIMetaAdapter* adapter);

// Gives the member the adapter in its own user data (id = the access interface's type id): an
// existing entry with that id is reused (its previous adapter deleted), else one is added. The
// adapter takes the default aspect of the member's value type. False (adapter deleted) when the
// adapter's interface is unknown or no member is given.
bool AttachItemAdapter(qIMetaMember* member, qIMetaAdapter* adapter);

// Makes a qCTMetaAdapterImpl<I, A>, attaches it to the member and returns its access object, on
// which the registration sets its hooks; null when it could not be attached.
template <class I, class A, class... Args>
A* AttachToMember(qIMetaMember* member, Args&&... args)
{
    auto* adapter = new qCTMetaAdapterImpl<I, A>(static_cast<Args&&>(args)...);
    return AttachItemAdapter(member, adapter) ? adapter->GetImplementation() : nullptr;
}

// The item's own adapter: the first user data with the access type id decides.
qIMetaAdapter* FindItemAdapterEntry(const qIMetaItem* item, u32 accessTypeId);
// That adapter when its aspect is the given one, else null.
qIMetaAdapter* FindItemAdapter(const qIMetaItem* item, u32 accessTypeId, const qIMetaAspect* aspect);
// That adapter when its aspect is flagged default, else null.
qIMetaAdapter* FindItemDefaultAdapter(const qIMetaItem* item, u32 accessTypeId);
void* FindItemDefaultAccess(const qIMetaItem* item, u32 accessTypeId);

/*
 * Creates the meta classes of the two string types and of the hashed name, and returns them on
 * demand. Each class pointer is kept together with the generation of the registry it was obtained
 * from, and an accessor runs the creator again when the two no longer match. The creators adopt a
 * class already registered under the type id, or else publish a new one.
 */
#include "meta/BuiltinTypes.h"

#include "kernel/hashing/HashId.h"
#include "meta/MetaRegistry.h"

namespace
{
// Value types registered by type id: found by their id alone.
qIMetaClass* FindByTypeIdKey(u32 typeId)
{
    return FindMetaClassById(typeId, false);
}

// A kept pointer is valid while the registry that made it lives.
bool IsUsable(const qIMetaClass* meta, u32 generation)
{
    // The generation tells one registry from a later one: a pointer kept at generation 1 is
    // refused once the current registry reports 2, and the accessor then looks the class up again.
    return IsMetaClassReady(meta) && IsMetaRegistryCreated() && generation == GetMetaRegistryGeneration();
}

qIMetaClass* gHashIdMetaClass = nullptr;
// Written together with the pointer above; updating one without the other would defeat the check
// in IsUsable.
u32 gHashIdGeneration = 0;

qSMetaRegistrationStub s_NarrowStringStub(qCTStringMetaClass<qChar>::s_pMetaClass,
                                          &qCTStringMetaClass<qChar>::_CreateMetaClass);
qSMetaRegistrationStub s_WideStringStub(qCTStringMetaClass<qCharW>::s_pMetaClass,
                                        &qCTStringMetaClass<qCharW>::_CreateMetaClass);
qSMetaRegistrationStub s_HashIdStub(gHashIdMetaClass, &CreateHashIdMetaClass);
} // namespace

// An id other than the narrow one is treated as wide. Naming happens in the constructor, so the
// class has its name and label before it is published.
qCStringMetaClass::qCStringMetaClass(u32 typeId)
{
    SetTypeId(typeId);
    if (typeId == kNarrowTypeId)
    {
        SetName("qCTString<qCharA>"_qs);
        SetLabel("ASCII string"_qs);
    }
    else
    {
        SetName("qCTString<qCharW>"_qs);
        SetLabel("Wide string"_qs);
    }
}

template <class T>
qIMetaClass* qCTStringMetaClass<T>::s_pMetaClass = nullptr;
// Each character type has its own pointer and generation, so the narrow and wide classes are
// renewed independently.
template <class T>
u32 qCTStringMetaClass<T>::s_uGeneration = 0;

template <class T>
qCTStringMetaClass<T>::qCTStringMetaClass() : qCStringMetaClass(kTypeId)
{
    SetLayout(sizeof(qCTString<T>), alignof(qCTString<T>));
    SetCallbacks(&qMetaConstruct<qCTString<T>>, &qMetaCopyConstruct<qCTString<T>>, &qMetaDestroy<qCTString<T>>);
}

template <class T>
void qCTStringMetaClass<T>::_CreateMetaClass()
{
    // This must come before the generation is read, as the registry may first be created here.
    MetaRegistry();
    s_uGeneration = GetMetaRegistryGeneration();
    if (qIMetaClass* found = FindByTypeIdKey(kTypeId))
    {
        s_pMetaClass = found;
        return;
    }
    auto* meta = new qCTStringMetaClass<T>;
    s_pMetaClass = meta;
    // Strings have no members to register, hence the null fill callback.
    PublishMetaClass(meta, nullptr);
}

template <class T>
qIMetaClass* qCTStringMetaClass<T>::GetStaticMetaClass()
{
    if (!IsUsable(s_pMetaClass, s_uGeneration))
        _CreateMetaClass();
    return s_pMetaClass;
}

// The template's members are defined in this file, so other files can link only against the
// character types instantiated here. A further type needs its own line.
template class qCTStringMetaClass<qChar>;
template class qCTStringMetaClass<qCharW>;

void FillHashIdMetaClass(qIMetaClass* meta);

void CreateHashIdMetaClass()
{
    MetaRegistry();
    // Recorded before the search, so an adopted class carries the current generation just as a new
    // one does.
    gHashIdGeneration = GetMetaRegistryGeneration();
    if (qIMetaClass* found = FindByTypeIdKey(qCHashId::kTypeId))
    {
        gHashIdMetaClass = found;
        return;
    }
    auto* meta = new qCMetaClass;
    gHashIdMetaClass = meta;
    meta->SetName("qCHashId"_qs);
    meta->SetLabel("HashId"_qs);
    meta->SetTypeId(qCHashId::kTypeId);
    meta->SetLayout(sizeof(qCHashId), alignof(qCHashId));
    meta->SetCallbacks(&qMetaConstruct<qCHashId>, &qMetaCopyConstruct<qCHashId>, &qMetaDestroy<qCHashId>);
    PublishMetaClass(meta, &FillHashIdMetaClass); // the "Name" property: BuiltinReflection.cpp
}

qIMetaClass* GetHashIdMetaClass()
{
    if (!IsUsable(gHashIdMetaClass, gHashIdGeneration))
        CreateHashIdMetaClass();
    return gHashIdMetaClass;
}

qIMetaClass* GetStringMetaClass(bool wide)
{
    return wide ? qCTStringMetaClass<qCharW>::GetStaticMetaClass() : qCTStringMetaClass<qChar>::GetStaticMetaClass();
}

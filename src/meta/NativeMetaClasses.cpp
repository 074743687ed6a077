/*
 * Keeps one meta class per native type in a table indexed by type id. Slots are filled either by
 * callbacks queued for the registry or on demand, when a lookup finds no usable pointer; both ways
 * run CreateNative. One generation number covers the whole table, which works because queueing
 * marks every listed slot pending for the new registry.
 */
#include "meta/NativeMetaClasses.h"

#include "meta/MetaRegistry.h"

namespace
{
// The meta pointers of the native classes, indexed by type id.
constexpr u32 kNativeIdCount = 24;
constinit qIMetaClass* gNative[kNativeIdCount] = {};
constinit u32 gNativeGeneration = 0;

// A kept pointer is valid while the registry that made it lives.
bool IsUsable(const qIMetaClass* meta)
{
    return IsMetaClassReady(meta) && IsMetaRegistryCreated() && gNativeGeneration == GetMetaRegistryGeneration();
}

// The native creation callback: found by type id alone, else created and published (no base,
// no fill).
template <class T>
void CreateNative()
{
    constexpr u32 id = qSTNativeType<T>::kTypeId;
    // Must precede the generation read: creating the registry queues the natives and marks this
    // slot pending, which would overwrite a pointer stored earlier.
    MetaRegistry();
    gNativeGeneration = GetMetaRegistryGeneration();
    // A lookup may have created the class before its queued callback runs; the callback then
    // adopts that class instead of publishing the id twice.
    if (qIMetaClass* found = FindMetaClassById(id, false))
    {
        gNative[id] = found;
        return;
    }
    auto* meta = new qCTNativeMetaClass<T, id>;
    gNative[id] = meta;
    PublishMetaClass(meta, nullptr);
}

void CreateVoid()
{
    GetVoidMetaClass();
}

using qFnCreate = void (*)();

struct SNativeEntry
{
    u32 m_uId;
    qFnCreate m_pfnCreate;
};

// Queue order of the native classes.
constexpr SNativeEntry kNatives[] = {
    {1, &CreateNative<qCNullClass>}, {16, &CreateNative<double>},        {15, &CreateNative<float>},
    {4, &CreateNative<i8>},          {3, &CreateNative<u8>},             {6, &CreateNative<i16>},
    {5, &CreateNative<u16>},         {8, &CreateNative<i32>},            {7, &CreateNative<u32>},
    {23, &CreateNative<i64>},        {22, &CreateNative<u64>},           {9, &CreateNative<bool>},
    {10, &CreateNative<qChar>},      {21, &CreateNative<qCharW>},        {11, &CreateNative<const qChar*>},
    {12, &CreateNative<const qCharW*>}, {13, &CreateNative<void*>},
};
} // namespace

qINativeMetaClass::qINativeMetaClass(u32 typeId)
{
    SetTypeId(typeId);
    SetFlags(MetaClass_NoVTable | MetaItem_Trait1, true);
    SetFlags(MetaItem_Trait2 | MetaClass_Abstract, false);
}

void qCNullClass::_CreateMetaClass()
{
    CreateNative<qCNullClass>();
    s_pMetaClass = gNative[kTypeId];
}

qIMetaClass* qCNullClass::GetStaticMetaClass()
{
    if (!IsUsable(s_pMetaClass))
        _CreateMetaClass();
    return s_pMetaClass;
}

qIMetaClass* GetNativeMetaClassById(u32 typeId)
{
    // Ids below 24 without an entry in kNatives, such as 2 or 14, pass this test and end at the
    // final null.
    if (typeId >= kNativeIdCount)
        return nullptr;
    qIMetaClass* meta = gNative[typeId];
    if (IsUsable(meta))
        return meta;
    for (const SNativeEntry& entry : kNatives)
        if (entry.m_uId == typeId)
        {
            entry.m_pfnCreate();
            // The entry for id 1 fills only gNative[1], so the class's own static pointer is
            // brought level here.
            if (typeId == qCNullClass::kTypeId)
                qCNullClass::s_pMetaClass = gNative[typeId];
            return gNative[typeId];
        }
    return nullptr;
}

void QueueNativeMetaClassCreation()
{
    gNativeGeneration = GetMetaRegistryGeneration();
    RegisterMetaClassCreation(&CreateVoid);
    RegisterMetaClassCreation(&qCNullClass::_CreateMetaClass);
    for (const SNativeEntry& entry : kNatives)
    {
        // Id 1 is already queued through _CreateMetaClass, which also sets s_pMetaClass.
        if (entry.m_uId != qCNullClass::kTypeId)
            RegisterMetaClassCreation(entry.m_pfnCreate);
        gNative[entry.m_uId] = MetaClassPending();
    }
    qCNullClass::s_pMetaClass = MetaClassPending();
}

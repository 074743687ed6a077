#include "meta/RootClasses.h"

namespace
{
void RegisterSerializableMembers(qIMetaClass* meta)
{
    meta->SetLabel("Serializable"_qs);
}

void RegisterCollectionMembers(qIMetaClass* meta)
{
    meta->SetLabel("Collection"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qISerializable, qCNullClass, MetaClassOption_None, &RegisterSerializableMembers)
Q_META_CLASS_REGISTER(qIAccess, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qIMapStorage, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qICollection, qISerializable, MetaClassOption_None, &RegisterCollectionMembers)

bool qICollection::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (!(record.m_sFileName == "qISerializable"_qs) || record.m_uFileMajor != 1 || record.m_uFileMinor != 0)
        return false;
    record.m_sFileName.Assign("qICollection"_qs);
    if (record.m_pSkipCount)
        ++*record.m_pSkipCount;
    return true;
}

bool qIMapStorage::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    record.m_sFileName.Assign("qIMapStorage"_qs);
    if (record.m_pSkipCount)
        ++*record.m_pSkipCount;
    return true;
}

// Interfaces that the reflection module queues although no code of its own implements them yet:
// their meta classes exist (level data and tools find them by name and id), abstract and without
// layout, until the code that defines each interface registers it through its own class.
namespace
{
template <u32 Id>
struct SInterfaceOnly
{
    static inline constinit qIMetaClass* s_pMetaClass = nullptr;
};

template <u32 Id>
void CreateInterfaceOnly(const qCTStringRef<qChar>& name, qFnMetaClassCreate createBase, qIMetaClass* const* base)
{
    if (qIMetaClass* found = FindMetaClassById(Id, false))
    {
        SInterfaceOnly<Id>::s_pMetaClass = found;
        return;
    }
    auto* meta = new qCMetaClass;
    SInterfaceOnly<Id>::s_pMetaClass = meta;
    createBase();
    meta->SetName(name);
    meta->SetAbstract(true);
    meta->SetTypeId(Id);
    PublishMetaClass(meta, nullptr);
    if (base && IsMetaClassReady(*base))
        meta->SetBaseClass(static_cast<qCKindMetaClass*>(*base));
}

#define Q_INTERFACE_ONLY(id, name, Base)                                                                         \
    const qSMetaRegistrationStub Q_META_CONCAT(s_InterfaceStub_, __COUNTER__)(SInterfaceOnly<id>::s_pMetaClass, [] { \
        CreateInterfaceOnly<id>(name##_qs, &Base::_CreateMetaClass,                                               \
                                std::is_same_v<Base, qCNullClass> ? nullptr : &Base::s_pMetaClass);              \
    });

Q_INTERFACE_ONLY(0x0000DF08u, "qIValuesDisplayAccess", qIAccess)
Q_INTERFACE_ONLY(0x0000235Du, "qIResourceAccess", qIAccess)
Q_INTERFACE_ONLY(0x002837C2u, "qIUniqueNameAccess", qIAccess)
// The unique-name access interface has no C++ class of its own: this one stands for it.
using qIUniqueNameAccess = SInterfaceOnly<0x002837C2u>;

#undef Q_INTERFACE_ONLY
} // namespace

#include "serialisation/Serializable.h"

#include "kernel/MemoryManager.h"
#include "meta/MetaClass.h"
#include "serialisation/Serializer.h"

void* qIBase::operator new(std::size_t size)
{
    void* block = GetMemoryManager()->Alloc(size, alignof(std::max_align_t));
    if (!block)
        qFatalOutOfMemory(size, alignof(std::max_align_t));
    return block;
}

void qIBase::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}

void qISerializable::GetClassLabel(qCTString<qChar>& out) const
{
    const qIMetaClass* meta = GetMetaClass();
    if (!meta)
    {
        out.Clear();
        return;
    }
    out.Assign(meta->HasLabel() ? meta->GetLabel() : meta->GetName());
}

bool qISerializable::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    if (record.m_sFileName == qCTString<qChar>("qIObject") && record.m_uFileMajor == 1 && record.m_uFileMinor == 0)
    {
        record.m_sFileName.Assign("qIApiObject"_qs);
        return true;
    }
    return false;
}

// An interface: not instantiated on its own.
Q_META_CLASS_REGISTER(qIApiObject, qISerializable, MetaClassOption_Abstract, nullptr)

namespace
{
bool Matches(const qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to)
{
    return record.m_sFileName == from && record.m_sExpectedName == to;
}

void TakeClassName(qSClassInfoUpgrade& record, const qCTString<qChar>& to)
{
    record.m_sFileName.Assign(to);
    if (const qIMetaClass* meta = FindMetaClassByName(to.CStr(), false))
        record.m_uFileId = meta->GetTypeId();
}
} // namespace

bool RenameLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to)
{
    if (!Matches(record, from, to))
        return false;
    TakeClassName(record, to);
    return true;
}

bool ReplaceLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& from, const qCTString<qChar>& to,
                        bool keepSkipCount)
{
    if (!Matches(record, from, to))
        return false;
    TakeClassName(record, to);
    record.m_uFileMajor = 1;
    record.m_uFileMinor = 0;
    if (record.m_pSerializer)
        record.m_pSerializer->_FindOrAddClass(from.CStr());
    if (!keepSkipCount && record.m_pSkipCount)
        ++*record.m_pSkipCount;
    return true;
}

bool KeepLoadedClass(qSClassInfoUpgrade& record, const qCTString<qChar>& name)
{
    if (!(record.m_sFileName == name))
        return false;
    if (record.m_pSerializer)
        record.m_pSerializer->_FindOrAddClass(name.CStr());
    return true;
}

bool RetypeLoadedClass(qSClassInfoUpgrade& record, u32 fromId, u32 toId)
{
    if (record.m_uFileId != fromId || record.m_uExpectedId != toId)
        return false;
    record.m_uFileId = toId;
    return true;
}

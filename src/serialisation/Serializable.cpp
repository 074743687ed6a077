#include "serialisation/Serializable.h"

#include "kernel/MemoryManager.h"
#include "meta/MetaClass.h"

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

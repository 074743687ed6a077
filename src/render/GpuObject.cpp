#include "render/GpuObject.h"

#include "render/RenderModule.h"

void qIResourceGpuObject::Destroy()
{
    ReleaseApiObject();
    delete this;
}

void qIParticleTankApiBuffer::Destroy()
{
    if (qIRenderModule* module = qIRenderModule::GetInstance())
    {
        module->ReleaseParticleTankApiBuffer(this);
        return;
    }
    // No module to pool it: nothing can reuse it.
    qIResourceGpuObject::Destroy();
}

qCResourceGpuObjectStorage::~qCResourceGpuObjectStorage()
{
    for (auto& entry : m_oObjects)
        entry.m_Value.UnlinkAll();
    m_oObjects.RemoveAll();
}

void qCResourceGpuObjectStorage::Add(u64 key, qIResourceGpuObject* object)
{
    if (!object)
        return;
    if (object->IsLinked())
        ObjectList::Unlink(object);
    ObjectList* list = m_oObjects.Find(key);
    if (!list)
        list = m_oObjects.InsertKey(key);
    if (list)
        list->Prepend(object);
}

void qCResourceGpuObjectStorage::DestroyUpTo(u64 limit)
{
    // A destroyed object may queue others (a pooled buffer, a released resource): take one key's
    // list empty before looking at the map again.
    for (;;)
    {
        auto* entry = m_oObjects.GetFirst();
        if (!entry || entry->m_Key > limit)
            return;
        while (qIResourceGpuObject* object = entry->m_Value.PopFirst())
            object->Destroy();
        m_oObjects.RemoveEntry(&entry->m_Key);
    }
}

u32 qCResourceGpuObjectStorage::GetObjectCount() const
{
    u32 count = 0;
    for (const auto& entry : m_oObjects)
        count += entry.m_Value.GetCount();
    return count;
}

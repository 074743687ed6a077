/*
 * Supplies the default behaviour loadable resources inherit: naming themselves, finding their
 * paths, loading content, tracking the API object and calling listeners. Much of it turns on
 * m_pDatabaseEntry: with an entry a resource has a relative path and a cooked path, without one it
 * counts as dynamic and its paths come out empty. LoadContent chooses between the cached copy, the
 * cooked copy and the virtual Load, and calls Invalidate once one succeeds. The API object methods
 * wrap CreateApiObject and ReleaseApiObject so that m_iHasApiObject follows their results.
 */
#include "resources/Resource.h"

#include "kernel/system/Log.h"
#include "kernel/system/Progress.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceRef.h"

namespace
{
void FillResource(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(qIResource::kVersionMajor, qIResource::kVersionMinor);
    metaClass->SetLabel("Resource"_qs);
    metaClass->AddFileFilter("*.*"_qs);
    if (auto* p = RegisterMetaProperty<qIResource>(meta, NextMemberId(), "Ui_GetName"_qs, &qIResource::Ui_GetName))
        p->SetLabel("Resource name"_qs);
    if (auto* p = RegisterMetaProperty<qIResource>(meta, NextMemberId(), "Ui_GetLocked/Ui_SetLocked"_qs,
                                                   &qIResource::Ui_GetLocked, &qIResource::Ui_SetLocked))
        p->SetLabel("Lock"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qIResource, qIApiObject, MetaClassOption_Abstract, &FillResource)

void qIResource::GetClassLabel(qCTString<>& out) const
{
    if (m_pDatabaseEntry)
    {
        out.Append(m_pDatabaseEntry->GetRelativePath());
        return;
    }
    out.Append("[dynamic "_qs);
    if (const qIMetaClass* meta = GetMetaClass())
        out.Append(meta->GetDisplayName());
    out.AppendChar(']');
}

void qIResource::ClearChanges(u32)
{
    qLogError("ClearChanges called on %s, whose class tracks no changes", GetMetaClass() ? GetMetaClass()->GetName().CStr() : "a resource");
}

// The size is added to ram, not assigned, so a caller can sum several resources. Only the instance
// itself counts, and the second total stays as it was.
void qIResource::GetMemoryUsage(u64& ram, u64&) const
{
    if (const qIMetaClass* meta = GetMetaClass())
        ram += meta->GetLayout().m_uSize;
}

// A dynamic resource adds nothing here, although GetReference would still give it a reference
// holding just its class.
void qIResource::CollectReferences(qCTVector<qCResourceRef>& out) const
{
    if (!m_pDatabaseEntry)
        return;
    qCResourceRef ref;
    GetReference(ref);
    for (const qCResourceRef& held : out)
        if (held == ref)
            return;
    out.Append(ref);
}

bool qIResource::LoadFile(const qCTString<>& path)
{
    return LoadObjectFromFile(this, path, true);
}

void qIResource::GetCookedCopyPath(qCTString<>& out, const qCTStringRef<>& extension) const
{
    out.Clear();
    if (!m_pDatabaseEntry || !m_pDatabaseEntry->m_pArchive || !GetMetaClass())
        return;
    const qIMetaClass& meta = *GetMetaClass();
    // The extension may stand anywhere in the recorded path. Otherwise a class named "qCMesh" gets
    // the built path with ".Mesh.gen" at its end.
    if (m_pDatabaseEntry->m_sCookedPath.IndexOf(extension) >= 0)
    {
        m_pDatabaseEntry->GetCookedPath(meta, out);
        return;
    }
    BuildCookedPath(*m_pDatabaseEntry->m_pArchive, m_pDatabaseEntry->GetRelativePath(), "_Cooking"_qs, out);
    out.AppendChar('.');
    const qCTString<>& name = meta.GetName();
    if (name.GetLength() > 2)
        out.Append(qCTStringRef<>(name.GetData() + 2, name.GetLength() - 2));
    out.Append(extension);
}

void qIResource::GetReadPath(qCTString<>& out) const
{
    out.Clear();
    if (m_pDatabaseEntry)
        m_pDatabaseEntry->GetReadPath(out);
}

bool qIResource::LoadContent(bool useCookedCopy)
{
    const i32 answer = StepProgress(1.0f);
    if (answer == qProgressCancel)
    {
        MarkLoadCancelled();
        return false;
    }
    if (answer == qProgressPurge)
        PurgeUnusedResources();

    if (GetResourceDatabase().m_bUseCache && LoadsCookedCopy())
    {
        qCTString<> cached;
        if (m_pDatabaseEntry && GetMetaClass())
            m_pDatabaseEntry->GetCookedPath(*GetMetaClass(), cached);
        // Without a cached path the load fails at once. A cached file that exists by name but
        // fails to load falls through to the cooked copy or Load below.
        if (cached.IsEmpty())
            return false;
        if (LoadFile(cached))
        {
            Invalidate();
            return true;
        }
    }

    bool loaded = false;
    if (useCookedCopy)
    {
        qCTString<> cooked;
        GetCookedCopyPath(cooked);
        loaded = !cooked.IsEmpty() && LoadFile(cooked);
    }
    else
        loaded = Load();
    if (loaded)
        Invalidate();
    return loaded;
}

bool qIResource::AcquireApiObject()
{
    const bool created = CreateApiObject();
    if (created)
        m_iHasApiObject = 1;
    return created;
}

bool qIResource::DropApiObject(bool markReleased)
{
    m_bApiObjectReleased = markReleased;
    if (!ReleaseApiObject())
        return false;
    m_iHasApiObject = 0;
    return true;
}

void qIResource::EnsureApiObject()
{
    if (CreateApiObject())
    {
        m_iHasApiObject = 1;
        return;
    }
    // Reset must come before MarkMissing, because the base Reset clears m_bMissing. The second
    // attempt then runs on a resource already marked missing.
    Reset();
    MarkMissing();
    if (CreateApiObject())
        m_iHasApiObject = 1;
}

void qIResource::GetReference(qCResourceRef& out) const
{
    if (m_pDatabaseEntry && m_pDatabaseEntry->m_pArchive)
        out.Set(m_pDatabaseEntry->m_pArchive->GetName(), m_pDatabaseEntry->GetRelativePath(), GetMetaClass());
    else
        out.Set(qCTStringRef<>(), qCTStringRef<>(), GetMetaClass());
}

void qIResource::AddListener(void* object, void (*callback)(void*, qIResource*, u32))
{
    qSResourceListener listener;
    listener.m_pObject = object;
    listener.m_pCallback = callback;
    m_vListeners.Append(listener);
}

void qIResource::RemoveListener(void* object, void (*callback)(void*, qIResource*, u32))
{
    // Only the first matching pair is removed, so a listener added twice needs two removals. With
    // the cursor at 2, removing index 1 moves it to 1, and the loop's increment lands on 2, where
    // the former index 3 now sits.
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
    {
        if (m_vListeners[i].m_pObject != object || m_vListeners[i].m_pCallback != callback)
            continue;
        m_vListeners.RemoveAt(i);
        // The dispatch in progress must not skip the listener after the removed one.
        if (m_iDispatchCursor >= 0 && i32(i) <= m_iDispatchCursor)
            --m_iDispatchCursor;
        return;
    }
}

void qIResource::Dispatch(u32 event)
{
    // Keeping the old cursor lets a callback dispatch another event on this resource, after which
    // the outer loop resumes at its own position.
    const i32 previous = m_iDispatchCursor;
    for (m_iDispatchCursor = 0; m_iDispatchCursor < i32(m_vListeners.GetCount()); ++m_iDispatchCursor)
    {
        // The entry is copied because the callback may change the vector under it. The count is
        // read again each round, so a listener added during the dispatch is called too.
        const qSResourceListener listener = m_vListeners[u32(m_iDispatchCursor)];
        if (listener.m_pCallback)
            listener.m_pCallback(listener.m_pObject, this, event);
    }
    m_iDispatchCursor = previous;
}

qCTString<> qIResource::Ui_GetName() const
{
    return m_pDatabaseEntry ? qCTString<>(m_pDatabaseEntry->GetRelativePath()) : qCTString<>();
}

void qIResource::Ui_SetLocked(bool locked)
{
    // Acts on a change of state alone: locking twice calls Lock once.
    if (locked && !m_bLocked)
    {
        Lock();
        Invalidate();
    }
    else if (!locked && m_bLocked)
        Unlock();
}

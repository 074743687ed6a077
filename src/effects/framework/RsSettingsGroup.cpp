/*
 * Keeps an owned list of settings and brings a pool of runtimes into line with it. The group
 * loads, adds and disposes of entries without touching a pool, so after the list changes
 * SyncRuntimePool has to run before the pool matches again. That call either re-binds the runtimes
 * already there or clears the pool and builds one per entry. The pool runs its added and removed
 * hooks as runtimes come and go, and disposes of those it drops.
 */
#include "effects/framework/RsSettingsGroup.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_COLLECTION_INSTANCE(qIRsSettings*)

void qIRsSettingsGroup::_RegisterMembers(qIMetaClass* meta)
{
    RegisterMetaAttribute<qIRsSettingsGroup, &qIRsSettingsGroup::m_vpSettings>(meta, kSettingsMemberId,
                                                                              "m_vpSettings"_qs, "Settings list"_qs);
}

Q_META_CLASS_REGISTER(qIRsSettingsGroup, qISerializable, MetaClassOption_Abstract,
                      &qIRsSettingsGroup::_RegisterMembers)

void FillEmittersGroupClass(qIMetaClass* meta)
{
    meta->SetLabel("Emitters"_qs);
}

void FillEffectorsGroupClass(qIMetaClass* meta)
{
    meta->SetLabel("Effectors"_qs);
}

void FillRenderersGroupClass(qIMetaClass* meta)
{
    meta->SetLabel("Renderers"_qs);
}

void qCRsRuntimePool::Clear()
{
    const u32 count = m_vpRuntimes.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        qIRsRuntime* runtime = m_vpRuntimes[i];
        // The hook comes first, while the runtime still has its settings. Dropping them before the
        // disposal lets the runtime's own _ReleaseSettings run on a whole object; a virtual call
        // made from the base destructor would no longer reach it.
        _OnRuntimeRemoved(runtime);
        runtime->SetSettings(nullptr);
        DisposeRsObject(runtime);
    }
    m_vpRuntimes.Clear();
}

void qCRsRuntimePool::AddRuntime(qIRsRuntime* runtime)
{
    if (!runtime)
        return;
    // The hook runs before the append, so a hook that walks the pool does not meet the new runtime
    // yet.
    _OnRuntimeAdded(runtime);
    m_vpRuntimes.Append(runtime);
}

void qCRsRuntimePool::RemoveRuntime(qIRsRuntime* runtime)
{
    for (u32 i = 0; i < m_vpRuntimes.GetCount(); ++i)
    {
        if (m_vpRuntimes[i] != runtime)
            continue;
        // Taken out before the hook, unlike in Clear: here the hook sees a pool that no longer
        // lists the runtime.
        m_vpRuntimes.RemoveAt(i);
        _OnRuntimeRemoved(runtime);
        runtime->SetSettings(nullptr);
        DisposeRsObject(runtime);
        return;
    }
    // Not ours: disposing of it would free what another owner still uses.
    qLogError("Effects: a runtime removed from a pool that does not hold it");
}

bool qCRsRuntimePool::Traverse(qIRsRuntimeTraverser& traverser) const
{
    for (qIRsRuntime* runtime : m_vpRuntimes)
        if (!traverser.Visit(runtime))
            return false;
    return true;
}

qIRsSettingsGroup::~qIRsSettingsGroup()
{
    DisposeAll();
}

void qIRsSettingsGroup::DisposeAll()
{
    for (qIRsSettings* settings : m_vpSettings)
        DisposeRsObject(settings);
    m_vpSettings.Clear();
}

bool qIRsSettingsGroup::Serialize(qISerializer& s)
{
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    // The read replaces the list, so the entries held now are disposed of first; afterwards
    // nothing would point at them. Saving and releasing leave them in place.
    if (loading)
        DisposeAll();
    const bool read = SerializeVector(s, m_vpSettings);
    // Data may list one entry twice: owned once, it is kept once (read or not, the group frees it).
    if (loading && RemoveRepeatedPointers(m_vpSettings) != 0)
        qLogWarn("%s: an entry listed more than once in the data is kept once", GetMetaClass()->GetName().CStr());
    // Runs even when the read failed, since whatever did arrive stays in the list and is disposed
    // of with the group.
    const bool taken = !loading || TakeOwnedReferences(s, m_vpSettings, "a settings group's entries");
    return read && taken;
}

void qIRsSettingsGroup::AddSettings(qIRsSettings* settings)
{
    m_vpSettings.Append(settings);
}

void qIRsSettingsGroup::RemoveSettings(qIRsSettings* settings)
{
    for (u32 i = 0; i < m_vpSettings.GetCount(); ++i)
    {
        if (m_vpSettings[i] != settings)
            continue;
        m_vpSettings.RemoveAt(i);
        DisposeRsObject(settings);
        return;
    }
}

void qIRsSettingsGroup::AddSettingsCopy(const qIRsSettings& settings)
{
    qISerializable* copy = nullptr;
    if (!settings.DuplicateOne(copy) || !copy)
        return;
    // Goes through the virtual AddSettings, so a group that overrides it handles copies as well.
    AddSettings(static_cast<qIRsSettings*>(copy));
}

void qIRsSettingsGroup::SyncRuntimePool(qCRsRuntimePool& pool) const
{
    const u32 count = m_vpSettings.GetCount();
    bool same = pool.m_vpRuntimes.GetCount() == count;
    // The counts are compared first, which keeps the pool index in range here. Entries of kinds A,
    // B keep a pool of A, B; a pool of B, A is rebuilt, because order counts. A null entry also
    // forces the rebuild.
    for (u32 i = 0; same && i < count; ++i)
        same = m_vpSettings[i] && m_vpSettings[i]->GetRuntimeMetaClass() == pool.m_vpRuntimes[i]->GetMetaClass();
    if (!same)
    {
        pool.Clear();
        bool skipped = false;
        for (qIRsSettings* settings : m_vpSettings)
        {
            qIRsRuntime* runtime = settings ? CreateRsRuntime(settings->GetRuntimeMetaClass()) : nullptr;
            if (!runtime)
            {
                skipped = true;
                continue;
            }
            // Bound before joining the pool, so the added hook finds the runtime with its settings
            // in place.
            runtime->SetSettings(settings);
            pool.AddRuntime(runtime);
        }
        if (skipped)
        {
            qLogError("Effects: the group '%s' holds entries without a runtime: they do not play",
                      GetMetaClass()->GetName().CStr());
            // Positions no longer line up: with three entries and the second skipped, the pool
            // holds two runtimes, and the loop below would bind the wrong entry and then index
            // past the end. The runtimes made are already bound. The next sync finds 2 against 3
            // and rebuilds again.
            return;
        }
    }
    // Matters for kept runtimes, whose entries may be new objects of the same kinds. After a
    // rebuild the pointers are equal, and the base SetSettings returns without running a hook.
    for (u32 i = 0; i < count; ++i)
        pool.m_vpRuntimes[i]->SetSettings(m_vpSettings[i]);
}

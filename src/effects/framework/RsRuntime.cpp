/*
 * Binds runtimes to their settings and covers the life of both as meta-class objects. Settings
 * name a runtime class, CreateRuntime builds it through CreateRsRuntime and binds it with
 * SetSettings, and DisposeRsObject later destroys the object and frees its block. The exact-type
 * filter serves walks over runtimes, and DescribeRsClass serves class registration.
 */
#include "effects/framework/RsRuntime.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <cstring>

Q_META_CLASS_REGISTER(qIRsRuntime, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIRsSettings, qISerializable, MetaClassOption_Abstract, nullptr)

void qIRsRuntime::SetSettings(qIRsSettings* settings)
{
    if (settings == m_pSettings)
        return;
    // Stored before the hook runs, so GetSettings called inside _ApplySettings already gives the
    // new pointer, and null inside _ReleaseSettings. Going straight from one settings object to
    // another runs _ApplySettings alone, without a release between.
    m_pSettings = settings;
    if (settings)
        _ApplySettings(settings);
    else
        _ReleaseSettings();
}

qIRsRuntime* CreateRsRuntime(const qIMetaClass* meta)
{
    if (!meta)
        return nullptr;
    // Only classes under qIRsRuntime may be built here: the block is used as one.
    if (!meta->IsKindOf(qIRsRuntime::GetStaticMetaClass()))
    {
        qLogError("Effects: '%s' is not a runtime class", meta->GetName().CStr());
        return nullptr;
    }
    return static_cast<qIRsRuntime*>(meta->CreateInstance());
}

qIRsRuntime* qIRsSettings::CreateRuntime()
{
    qIMetaClass* meta = GetRuntimeMetaClass();
    qIRsRuntime* runtime = CreateRsRuntime(meta);
    if (!runtime)
    {
        qLogError("Effects: the settings '%s' cannot make their runtime", GetMetaClass()->GetName().CStr());
        return nullptr;
    }
    runtime->SetSettings(this);
    return runtime;
}

void DisposeRsObject(qIRsRuntime* runtime)
{
    if (!runtime)
        return;
    runtime->~qIRsRuntime();
    GetMemoryManager()->Free(runtime);
}

void DisposeRsObject(qIRsSettings* settings)
{
    if (!settings)
        return;
    settings->~qIRsSettings();
    GetMemoryManager()->Free(settings);
}

bool qCTypeRuntimeFilter::Visit(qIRsRuntime* runtime)
{
    // Compares the class itself: a runtime of a class derived from the wanted one is passed over.
    // m_pFound is written only on a match.
    if (runtime && runtime->GetMetaClass() == m_pWanted)
    {
        m_pFound = runtime;
        return false;
    }
    return true;
}

void DescribeRsClass(qIMetaClass* meta, const char* label, u16 major, u16 minor)
{
    if (label)
        meta->SetLabel(qCTStringRef<qChar>::Literal(label, u32(std::strlen(label))));
    static_cast<qCMetaClass*>(meta)->SetVersion(major, minor);
}

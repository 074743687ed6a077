/*
 * Keeps the list of all meta classes and takes it from registration to teardown. Stubs queue their
 * create callbacks, creation publishes each class together with its fill callback, and later
 * phases finalize, fill, label, visit and name the classes in that order. The registry is made on
 * first use by MetaRegistry(), so a mere lookup can create it, while the functions that test
 * gRegistry directly do not. After a teardown a new registry can be built from the stubs, which
 * stay linked. Lookups walk the list in order of publication and return the first match.
 */
#include "meta/MetaRegistry.h"

#include "kernel/system/StartHook.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaText.h"

#include <cinttypes>
#include <cstring>
#include <strings.h>

namespace
{
// Constant initialization puts these globals in place before any constructor runs, so a stub in
// another source file can register at any point of static initialization without its entry being
// reset later.
constinit qCMetaRegistry* gRegistry = nullptr;
// Zero until the first registry exists, then one higher for each new one. A changed number means
// that class pointers from before belong to a destroyed registry.
constinit u32 gGeneration = 0;
// Every registration stub in registration order; a registry made after a teardown re-queues them.
constinit qSMetaRegistrationStub* gFirstStub = nullptr;
constinit qSMetaRegistrationStub* gLastStub = nullptr;
constinit bool gTornDown = false;

// Frees the registry at exit when the stop hook did not run.
struct SRegistryExitGuard
{
    ~SRegistryExitGuard()
    {
        if (gRegistry)
            DestroyMetaRegistry();
    }
};

void MetaCreateHook(bool start)
{
    if (start)
        CreatePendingMetaClasses();
    else
        DestroyMetaRegistry();
}

void MetaFillHook(bool start)
{
    if (start)
        FillMetaClasses();
}

void MetaLabelsHook(bool start)
{
    if (start)
        BuildMetaClassLabels();
}

void MetaClassTreesHook(bool start)
{
    if (start)
        VisitMetaClassTrees();
}

void MetaTypeNamesHook(bool start)
{
    if (start)
        BuildMetaClassNames();
    else
        ClearMetaClassNames();
}

// The numbers follow the dependence of the phases: creation 7000, fill 4000, labels 3800, trees
// 3701, names 3700. Labels, for instance, are made for members that the fill callbacks add.
qSInitHook s_MetaCreateHook(&MetaCreateHook, 7000);
qSInitHook s_MetaFillHook(&MetaFillHook, 4000);
qSInitHook s_MetaLabelsHook(&MetaLabelsHook, 3800);
qSInitHook s_MetaClassTreesHook(&MetaClassTreesHook, 3701);
qSInitHook s_MetaTypeNamesHook(&MetaTypeNamesHook, 3700);

const char* Printable(const char* name)
{
    return name ? name : "(null)";
}

bool StartsWithWord(const qCTStringRef<qChar>& text, const char* prefix)
{
    const u32 n = u32(std::strlen(prefix));
    // The prefix must be followed by an upper-case letter: for "Get", GetSpeed passes, Getter
    // fails on its 't', and Get alone fails the length test. That test comes first and keeps
    // memcmp and text[n] inside the text.
    return text.GetLength() > n && std::memcmp(text.GetData(), prefix, n) == 0 && text[n] >= 'A' && text[n] <= 'Z';
}

void LabelMethod(qIMetaMember* method)
{
    qCTString<qChar> label;
    MakeDisplayLabel(StripCallPrefix(method->GetName()), label);
    method->SetLabel(label);
}

// The Hungarian prefix (everything before the first upper-case letter) is dropped.
void LabelAttribute(qIMetaMember* attribute)
{
    const qCTString<qChar>& name = attribute->GetName();
    // In m_fMaxSpeed the first upper-case letter is at index 3, so the label is made from
    // MaxSpeed. A name without upper-case letters gets no label.
    for (u32 i = 0; i < name.GetLength(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
        {
            qCTString<qChar> label;
            MakeDisplayLabel(name.Mid(i), label);
            attribute->SetLabel(label);
            return;
        }
}

// A "getter/setter" name of a property that reads and writes uses the setter part; call
// prefixes and one of Is, Get, Set go.
void LabelProperty(qIMetaMember* property)
{
    qCTStringRef<qChar> text = property->GetName();
    const auto* field = dynamic_cast<const qIMetaProperty*>(property);
    // A member that is not a qIMetaProperty is treated as one that reads and writes.
    const bool readsAndWrites = !field || (field->IsShown(0) && field->IsEditable());
    const i32 slash = readsAndWrites ? text.IndexOf('/') : -1;
    // GetSpeed/SetSpeed has its slash at index 8, which leaves SetSpeed here and Speed once the
    // prefix is dropped below.
    if (slash >= 0)
        text = text.Mid(u32(slash) + 1);
    text = StripCallPrefix(text);
    for (const char* prefix : {"Is", "Get", "Set"})
        if (StartsWithWord(text, prefix))
            text = text.Mid(u32(std::strlen(prefix)));
    qCTString<qChar> label;
    MakeDisplayLabel(text, label);
    property->SetLabel(label);
}
} // namespace

qCMetaRegistry& MetaRegistry()
{
    if (!gRegistry)
    {
        static SRegistryExitGuard s_ExitGuard;
        // The pointer is set before anything is queued, so a registration made during the next
        // steps finds this registry instead of making another.
        gRegistry = new qCMetaRegistry;
        ++gGeneration;
        QueueNativeMetaClassCreation();
        // For the first registry the stubs queue themselves from their constructors. A later one
        // has to collect the callbacks from the list, which keeps their original order.
        if (gTornDown)
            for (qSMetaRegistrationStub* stub = gFirstStub; stub; stub = stub->m_pNext)
                gRegistry->m_vPending.Append(stub->m_pfnCreate);
    }
    return *gRegistry;
}

bool IsMetaRegistryCreated()
{
    return gRegistry != nullptr;
}

u32 GetMetaRegistryGeneration()
{
    return gGeneration;
}

void RegisterMetaClassCreation(qFnMetaClassCreate create)
{
    // CreatePendingMetaClasses calls the entries without a test, so a null callback is kept out.
    if (create)
        MetaRegistry().m_vPending.Append(create);
}

void PublishMetaClass(qIMetaClass* meta, qFnMetaClassFill fill)
{
    if (!meta)
        return;
    qCMetaRegistry& registry = MetaRegistry();
    // After the fill phase released its list, keep the indices aligned for late classes.
    while (registry.m_vFill.GetCount() < registry.m_vClasses.GetCount())
        registry.m_vFill.Append(nullptr);
    registry.m_vClasses.Append(meta);
    registry.m_vFill.Append(fill);
}

qIMetaClass* FindMetaClassByKey(const qSMetaTypeKey& key, bool reportMissing)
{
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
    {
        // A fresh key for each class, because AppendTypeKey adds to what the key already holds.
        qSMetaTypeKey own;
        meta->AppendTypeKey(own);
        if (own == key)
            return meta;
    }
    if (reportMissing)
    {
        qCTString<qChar> text;
        AppendTypeKeyText(key, "x"_qs, text);
        MetaMessage("No meta class is registered with the type key {%s}", text.CStr());
    }
    return nullptr;
}

qIMetaClass* FindMetaClassById(u32 typeId, bool reportMissing)
{
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (meta->GetTypeId() == typeId)
            return meta;
    if (reportMissing)
        MetaMessage("No meta class is registered with the type id 0x%08" PRIX32, typeId);
    return nullptr;
}

qIMetaClass* FindMetaClassByName(const char* name, bool reportMissing)
{
    return FindMetaClassByNameEx(name, true, reportMissing);
}

qIMetaClass* FindMetaClassByNameEx(const char* name, bool caseSensitive, bool reportMissing)
{
    // A null name matches nothing but is still reported when asked for.
    if (name)
        for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        {
            const char* own = meta->GetName().CStr();
            if (caseSensitive ? std::strcmp(own, name) == 0 : strcasecmp(own, name) == 0)
                return meta;
        }
    if (reportMissing)
        MetaMessage("No meta class is registered with the name '%s'", Printable(name));
    return nullptr;
}

bool IsMetaClassRegistered(const qIMetaClass* meta)
{
    // Tests the pointer instead of calling MetaRegistry(), so that the question does not create a
    // registry.
    if (!gRegistry || !meta)
        return false;
    return gRegistry->m_vClasses.Contains(const_cast<qIMetaClass*>(meta));
}

void ForEachMetaClassOfKind(const qIMetaClass* base, qFnMetaClassVisit visit, void* userData)
{
    if (!base || !visit)
        return;
    qCMetaRegistry& registry = MetaRegistry();
    // Indexed, with the count read anew each time, because visit may publish classes and make the
    // vector grow; those classes are then visited too. A visit that returns true ends the walk.
    for (u32 i = 0; i < registry.m_vClasses.GetCount(); ++i)
    {
        qIMetaClass* meta = registry.m_vClasses[i];
        if (meta != base && meta->IsKindOf(base) && visit(userData, meta))
            return;
    }
}

void ForEachDirectSubClass(const qIMetaClass* base, qFnMetaClassVisit visit, void* userData)
{
    if (!base || !visit)
        return;
    qCMetaRegistry& registry = MetaRegistry();
    for (u32 i = 0; i < registry.m_vClasses.GetCount(); ++i)
    {
        qIMetaClass* meta = registry.m_vClasses[i];
        if (meta->GetBaseClass() == base && visit(userData, meta))
            return;
    }
}

void CollectDirectSubClasses(const qIMetaClass* base, qCTVector<qIMetaClass*>& out)
{
    if (!base)
        return;
    // Matches are added to out, and what it held before stays.
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (meta->GetBaseClass() == base)
            out.Append(meta);
}

void CollectMetaClassesOfKind(const qIMetaClass* base, qCTVector<qIMetaClass*>& out, bool includeAbstract)
{
    if (!base)
        return;
    for (qIMetaClass* meta : MetaRegistry().m_vClasses)
        if (meta != base && meta->IsKindOf(base) && (includeAbstract || !meta->IsAbstract()))
            out.Append(meta);
}

qIMetaClass* GetVoidMetaClass()
{
    // The class is made on the first request only; later calls find it by its name.
    if (qIMetaClass* found = FindMetaClassByName("void", false))
        return found;
    auto* meta = new qCMetaClass;
    meta->SetName("void"_qs);
    meta->SetTypeId(MetaTypeId_Void);
    meta->SetVersion(1, 0);
    meta->SetNoVTable(true);
    meta->SetLayout(0, 0);
    PublishMetaClass(meta, nullptr);
    return meta;
}

void CreatePendingMetaClasses()
{
    qCMetaRegistry& registry = MetaRegistry();
    // The count is fixed before the loop, so callbacks queued by a create callback are not run in
    // this pass. The queue is emptied by FillMetaClasses, not here, so this step belongs once
    // before each fill.
    const u32 pending = registry.m_vPending.GetCount();
    for (u32 i = 0; i < pending; ++i)
        registry.m_vPending[i]();
    // Finalizing waits until the queued callbacks have run, so a class can rely on another one
    // that was created after it.
    const u32 count = registry.m_vClasses.GetCount();
    for (u32 i = 0; i < count; ++i)
        if (!registry.m_vClasses[i]->IsFinalized())
            registry.m_vClasses[i]->Finalize();
}

void FillMetaClasses()
{
    qCMetaRegistry& registry = MetaRegistry();
    const u32 count = registry.m_vClasses.GetCount();
    // The second bound ends the loop at once when the fill list has already been released, which
    // makes a repeated call harmless to the classes.
    for (u32 i = 0; i < count && i < registry.m_vFill.GetCount(); ++i)
        if (qFnMetaClassFill fill = registry.m_vFill[i])
        {
            // The pending group is shared state that registered members copy. Without this reset
            // the last group of one class would pass to the first members of the next.
            MetaMemberGroup().Clear();
            MetaMemberSubGroup().Clear();
            fill(registry.m_vClasses[i]);
        }
    MetaMemberGroup().Clear();
    MetaMemberSubGroup().Clear();
    // Classes published from now on keep their fill callback, which this phase never calls.
    registry.m_vPending.Clear();
    registry.m_vFill.Clear();
}

void BuildMetaClassLabels()
{
    if (!gRegistry)
        return;
    for (qIMetaClass* meta : gRegistry->m_vClasses)
    {
        if (auto* pointer = dynamic_cast<qIGoPtrMetaClass*>(meta))
            pointer->LabelFromPointee();
        // Here and below a label that was set explicitly is kept; only missing ones are derived
        // from the name.
        for (qIMetaMember* method : meta->GetMemberList(EMetaMemberList::Methods))
            if (!method->HasLabel())
                LabelMethod(method);
        for (qIMetaMember* attribute : meta->GetMemberList(EMetaMemberList::Attributes))
            if (!attribute->HasLabel())
                LabelAttribute(attribute);
        for (qIMetaMember* property : meta->GetMemberList(EMetaMemberList::Properties))
            if (!property->HasLabel())
                LabelProperty(property);
    }
}

void VisitMetaClassTrees()
{
    if (!gRegistry)
        return;
    // Started from the classes without a base only; no call is made here for a derived class.
    for (qIMetaClass* meta : gRegistry->m_vClasses)
        if (!meta->GetBaseClass())
            meta->VisitDerivedClasses();
}

void BuildMetaClassNames()
{
    if (gRegistry)
        for (qIMetaClass* meta : gRegistry->m_vClasses)
            meta->BuildNames();
}

void ClearMetaClassNames()
{
    // The registry may already be gone when this runs at stop, and MetaRegistry() would then build
    // a new one just to clear it.
    if (gRegistry)
        for (qIMetaClass* meta : gRegistry->m_vClasses)
            meta->ClearNames();
}

void DestroyMetaRegistry()
{
    qCMetaRegistry* registry = gRegistry;
    if (!registry)
        return;
    // Cleared before the classes are deleted, so that IsMetaClassRegistered and
    // IsMetaRegistryCreated already answer false while the destructors run.
    gRegistry = nullptr;
    gTornDown = true;
    // The registry owns what was published, so a class handed to PublishMetaClass must come from
    // new and must not be deleted elsewhere.
    for (qIMetaClass* meta : registry->m_vClasses)
        delete meta;
    delete registry;
    // The class pointers of the stubs would dangle now, so they go back to the pending mark. The
    // stubs themselves stay linked for the next registry.
    for (qSMetaRegistrationStub* stub = gFirstStub; stub; stub = stub->m_pNext)
        *stub->m_ppMeta = MetaClassPending();
}

qSMetaRegistrationStub::qSMetaRegistrationStub(qIMetaClass*& metaPointer, qFnMetaClassCreate create)
    : m_ppMeta(&metaPointer), m_pfnCreate(create)
{
    // Appending at the tail keeps registration order. The list holds bare pointers and nothing
    // unlinks them, so a stub must live as long as the registry can be destroyed or rebuilt.
    if (gLastStub)
        gLastStub->m_pNext = this;
    else
        gFirstStub = this;
    gLastStub = this;
    RegisterMetaClassCreation(create);
    // The line above only queues the callback, so the mark cannot overwrite a class that was
    // already created through it.
    metaPointer = MetaClassPending();
}

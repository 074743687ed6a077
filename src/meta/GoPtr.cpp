// qIGoPtr and the game-object pointer meta classes (GoPtr.h, GoPtrMetaClass.h).
#include "meta/GoPtr.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/SerializationAccess.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// Streams a pointer through its own Serialize, whatever the label.
class qCGoPtrTextSerializationAccess : public qITextSerializationAccess
{
public:
    // The label is ignored because the pointer writes its own fields. A subject without a value
    // object fails instead of being skipped.
    bool Process(qISerializer& s, const qCSubject& subject, const char*) override
    {
        auto* pointer = static_cast<qIGoPtr*>(subject.GetValueObject());
        return pointer && pointer->Serialize(s);
    }
};

void FillGoPtr(qIMetaClass* meta)
{
    meta->SetLabel("Pointer to GO"_qs);
    // The cast is unchecked: this callback must be given a qCMetaClass, as the registration of
    // qIGoPtr below does.
    AttachTextSerializationAdapter<qCGoPtrTextSerializationAccess>(static_cast<qCMetaClass*>(meta));
}

const char* ContextPrefix(u32 contextKind)
{
    switch (contextKind)
    {
    case 0:
        return "scene:";
    case 1:
        return "level:";
    case 2:
        return "sib:";
    // The typed pointers pass kind 3 when they want an empty path.
    default:
        return "";
    }
}

qCTString<qChar> gGoPtrDefaultContextName("level");
qCTString<qChar> gGoPtrDefaultContextPrefix("level:");
qCTString<qChar> gGoPtrDefaultPath;

void GoPtrStringsHook(bool start)
{
    // The texts are initialised statically, so there is nothing to do on start. After the stop the
    // prefix is empty, and _Reresolve no longer exempts "level:" paths.
    if (start)
        return;
    gGoPtrDefaultContextName = qCTString<qChar>();
    gGoPtrDefaultContextPrefix = qCTString<qChar>();
    gGoPtrDefaultPath = qCTString<qChar>();
}
qSInitHook gGoPtrStringsHook(&GoPtrStringsHook, 1750);

bool StartsWithPrefix(const qCTString<qChar>& path, const qCTString<qChar>& prefix)
{
    // An empty prefix matches nothing rather than everything. The length test must come before
    // memcmp, which would otherwise read past a short path.
    return !prefix.IsEmpty() && path.GetLength() >= prefix.GetLength() &&
           std::memcmp(path.GetData(), prefix.GetData(), prefix.GetLength()) == 0;
}

// Plain std::vector: registrations may outlive the engine's allocators at exit.
std::vector<qIGoPtrObjectLister*>& ObjectListers()
{
    // A function-local static is built on first use, so a lister may register during static
    // initialisation of another source file.
    static std::vector<qIGoPtrObjectLister*> listers;
    return listers;
}
bool gGoPtrObjectListersEnabled = true;

qIMetaClass* GoPtrMetaClass()
{
    return IsMetaClassReady(qIGoPtr::s_pMetaClass) ? qIGoPtr::s_pMetaClass : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qIGoPtr, qCNullClass, MetaClassOption_Abstract | MetaClassOption_NoCopy, &FillGoPtr)

const qCTString<qChar>& GetGoPtrDefaultContextName()
{
    return gGoPtrDefaultContextName;
}

const qCTString<qChar>& GetGoPtrDefaultContextPrefix()
{
    return gGoPtrDefaultContextPrefix;
}

const qCTString<qChar>& GetGoPtrDefaultPath()
{
    return gGoPtrDefaultPath;
}

// ---------------------------------------------------------------------------------------------
// The pointer

qIGoPtr::qIGoPtr(const qIMetaClass* targetClass, qIGoPtrOwner* owner, u32 contextKind)
    : m_pTargetClass(targetClass), m_pOwner(owner), m_sPath(ContextPrefix(contextKind))
{
}

// The copy holds no target and is inactive, so its destructor does not report the loss of a target
// its owner never heard was found.
qIGoPtr::qIGoPtr(const qIGoPtr& other)
    : m_pTargetClass(other.m_pTargetClass), m_pOwner(other.m_pOwner), m_sPath(other.m_sPath)
{
}

qIGoPtr::~qIGoPtr()
{
    // The owner is called from here when a target is held, so it must outlive the pointer or be
    // replaced first.
    _DropTarget(GoPtrReason_Other);
}

void qIGoPtr::_Reinit(const qIMetaClass* targetClass, qIGoPtrOwner* owner, u32 contextKind)
{
    // Cleared directly and not through _DropTarget, so neither the old nor the new owner gets a
    // call.
    m_pTarget = nullptr;
    m_pOwner = owner;
    m_pTargetClass = targetClass;
    m_sPath.Assign(qCTStringRef<qChar>(ContextPrefix(contextKind)));
    m_bActive = false;
}

void qIGoPtr::_DropTarget(u32 reason)
{
    if (!m_pTarget)
        return;
    // Cleared before the owner is told: the callback sees no target, and a nested drop returns at
    // once instead of notifying twice.
    m_pTarget = nullptr;
    if (m_pOwner)
        m_pOwner->OnTargetUnresolved(reason, *this);
}

bool qIGoPtr::IsSet() const
{
    const u32 length = m_sPath.GetLength();
    // "level:door" is set; "level:" and the empty path are not.
    return length && m_sPath.GetData()[length - 1] != ':';
}

void qIGoPtr::Assign(const qIGoPtr& other)
{
    // Equal paths keep the current target, even when the two pointers have different owners.
    if (this == &other || m_sPath == other.m_sPath)
        return;
    m_sPath.Assign(other.m_sPath);
    // An inactive pointer holds no target, since Get and _Reresolve store one only while it is
    // active. It stays lazy until the first Get.
    if (!m_bActive)
        return;
    // The drop has to come first, because Get looks nothing up while a target is held. The owner
    // already sees the new path in this callback.
    _DropTarget(GoPtrReason_Assigned);
    Get(GoPtrReason_Assigned);
}

void qIGoPtr::SetPath(const qCTStringRef<qChar>& path)
{
    // Dropped before the path changes, so the owner still sees the old path in the callback,
    // unlike in Assign. The active flag stays as it was.
    _DropTarget(GoPtrReason_Other);
    m_sPath.Assign(path);
}

const qIMetaClass* GetGoPtrDefaultTargetClass()
{
    constexpr u32 kGameObjectTypeId = 0x00001792u;
    // Looked up once it exists: pointers are made by the thousand while levels load.
    static std::atomic<const qIMetaClass*> s_Class{nullptr};
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the class contents written before it.
    if (const qIMetaClass* known = s_Class.load(std::memory_order_acquire))
        return known;
    qIMetaClass* meta = FindMetaClassById(kGameObjectTypeId, false);
    // A miss is not cached: later calls search again until the class is registered and ready.
    if (!meta || !IsMetaClassReady(meta))
        return nullptr;
    s_Class.store(meta, std::memory_order_release);
    return meta;
}

qCGameObject* qIGoPtr::_FindTarget() const
{
    const u32 length = m_sPath.GetLength();
    if (!m_pOwner || !length)
        return nullptr;
    const char* text = m_sPath.GetData();
    const void* colon = std::memchr(text, ':', length);
    // Without a colon the whole text is the name, looked up in the entire scene.
    if (!colon)
        return m_pOwner->FindGo(qCTStringRef<qChar>(text, length), "scene"_qs);
    const u32 split = u32(static_cast<const char*>(colon) - text);
    // A bare context names no object: "level:" has length 6 and its colon at 5, so the owner is
    // not asked.
    if (split + 1 == length)
        return nullptr;
    // The first colon splits the path: "sib:lamp" asks for "lamp" in "sib", and "a:b:c" asks for
    // "b:c" in "a".
    return m_pOwner->FindGo(qCTStringRef<qChar>(text + split + 1, length - split - 1),
                            qCTStringRef<qChar>(text, split));
}

qCGameObject* qIGoPtr::Get(u32 reason)
{
    // Set even when nothing is found, so that _Reresolve can pick the target up after a later
    // scene change.
    m_bActive = true;
    // A failed look-up is not remembered; each further Get asks the owner again while the target
    // is null.
    if (!m_pTarget && !m_sPath.IsEmpty())
    {
        m_pTarget = _FindTarget();
        if (m_pTarget && m_pOwner)
            m_pOwner->OnTargetResolved(reason, *this);
    }
    return m_pTarget;
}

bool qIGoPtr::_Reresolve()
{
    // Paths in the owner's own level are left alone, as are pointers nobody has used yet.
    if (!m_bActive || StartsWithPrefix(m_sPath, gGoPtrDefaultContextPrefix))
        return false;
    qCGameObject* found = _FindTarget();
    // Also covers null before and after, so an unchanged result causes no callbacks.
    if (found == m_pTarget)
        return false;
    // The owner hears of the loss first, with no target held, and then of the new target. If the
    // pointer had none before, only the second call is made; if nothing is found now, only the
    // first.
    _DropTarget(GoPtrReason_SceneChanged);
    m_pTarget = found;
    if (m_pTarget && m_pOwner)
        m_pOwner->OnTargetResolved(GoPtrReason_SceneChanged, *this);
    return true;
}

namespace
{
// Finds whether a path's context is among those an owner lists.
class _qCGoPtrContextLoadedLister : public qIGoPtrOwnerContextLister
{
public:
    explicit _qCGoPtrContextLoadedLister(const qCTString<qChar>& path) : m_sPath(path) {}
    void OnContext(const qCTStringRef<qChar>& context) override
    {
        const u32 length = context.GetLength();
        // Requiring a path longer than the context keeps both the comparison and the read at index
        // length within the text. Once a match is found, later contexts are skipped.
        if (m_bFound || m_sPath.GetLength() <= length)
            return;
        // The colon test rejects partial names: for "level:door", context "level" matches with ":"
        // at index 5, while "lev" finds "e" at index 3. A path without a colon matches no context.
        m_bFound = std::memcmp(m_sPath.GetData(), context.GetData(), length) == 0 && m_sPath.GetData()[length] == ':';
    }
    bool m_bFound = false;

private:
    // Held by reference, so the path must outlive the lister; IsContextLoaded uses it within one
    // call.
    const qCTString<qChar>& m_sPath;
};
} // namespace

// The result is a view into the path and is good only until the path changes.
qCTStringRef<qChar> qIGoPtr::GetTargetName() const
{
    const u32 length = m_sPath.GetLength();
    const char* text = m_sPath.GetData();
    const void* colon = length ? std::memchr(text, ':', length) : nullptr;
    if (!colon)
        return qCTStringRef<qChar>(text, length);
    const u32 split = u32(static_cast<const char*>(colon) - text);
    return qCTStringRef<qChar>(text + split + 1, length - split - 1);
}

qCTStringRef<qChar> qIGoPtr::GetContextName() const
{
    const u32 length = m_sPath.GetLength();
    const char* text = m_sPath.GetData();
    const void* colon = length ? std::memchr(text, ':', length) : nullptr;
    // The fallback applies to the reported name only; _FindTarget looks a path without a colon up
    // in "scene".
    if (!colon || colon == text)
        return "level"_qs;
    return qCTStringRef<qChar>(text, u32(static_cast<const char*>(colon) - text));
}

bool qIGoPtr::IsContextLoaded() const
{
    if (!m_pOwner)
        return false;
    _qCGoPtrContextLoadedLister lister(m_sPath);
    m_pOwner->EnumerateContexts(lister);
    return lister.m_bFound;
}

void RegisterGoPtrObjectLister(qIGoPtrObjectLister* lister)
{
    auto& listers = ObjectListers();
    if (lister && std::find(listers.begin(), listers.end(), lister) == listers.end())
        listers.push_back(lister);
}

void UnregisterGoPtrObjectLister(qIGoPtrObjectLister* lister)
{
    auto& listers = ObjectListers();
    // Removing a lister that is not registered, or null, changes nothing.
    listers.erase(std::remove(listers.begin(), listers.end(), lister), listers.end());
}

void SetGoPtrObjectListersEnabled(bool enabled)
{
    gGoPtrObjectListersEnabled = enabled;
}

bool AreGoPtrObjectListersEnabled()
{
    return gGoPtrObjectListersEnabled;
}

bool qIGoPtr::IsProvidedByLister() const
{
    // Testing for an unset path first means no lister is asked about an empty name.
    if (!gGoPtrObjectListersEnabled || IsUnset())
        return false;
    const qCTStringRef<qChar> name = GetTargetName();
    for (const qIGoPtrObjectLister* lister : ObjectListers())
        if (lister->ProvidesObject(name))
            return true;
    return false;
}

bool FindGoPtrUiExtenderEntry(const qCTStringRef<qChar>& context, const qCTStringRef<qChar>& name,
                              const qIMetaClass** outClass)
{
    qIGoPtrUiExtender::GlobalList* list = qIGoPtrUiExtender::GetGlobalList();
    if (!list)
        return false;
    qCTVector<qSGoPtrUiExtenderEntry> entries;
    for (qIGoPtrUiExtender* extender : *list)
    {
        // Extenders append to the vector, so it is emptied before each one; otherwise earlier
        // entries would be searched again.
        entries.Clear();
        extender->ListObjects(context, entries);
        for (const qSGoPtrUiExtenderEntry& entry : entries)
            if (entry.m_sName == name)
            {
                // Written on a hit only; a caller that needs a defined value after a miss must set
                // it beforehand, as IsKnownToUiExtender does.
                if (outClass)
                    *outClass = entry.m_pMetaClass;
                return true;
            }
    }
    return false;
}

bool qIGoPtr::IsKnownToUiExtender(const qIMetaClass** outClass) const
{
    if (outClass)
        *outClass = nullptr;
    return IsSet() && FindGoPtrUiExtenderEntry(GetContextName(), GetTargetName(), outClass);
}

void qIGoPtr::GetLabel(qCTString<qChar>& out) const
{
    // "level:door" becomes "level:door(" plus the class name and ")"; without a target class the
    // parentheses stay empty.
    out = m_sPath;
    out.Append("("_qs);
    if (m_pTargetClass)
        out.Append(m_pTargetClass->GetName());
    out.Append(")"_qs);
}

bool qIGoPtr::Serialize(qISerializer& s)
{
    // Saving writes this value; loading overwrites it with the version in the stream, which the
    // test for the old placeholder text needs.
    i32 version = kStreamVersion;
    if (!s.SerializeInt(version, nullptr))
        return false;
    if (s.IsSaving())
        return s.SerializeString(m_sPath, "Path");
    qCTString<qChar> path;
    if (!s.SerializeString(path, "Path"))
        return false;
    if (version == 1 && path == qCTString<qChar>("-- None --"))
        path.Clear();
    // The text is kept as read: paths resolve on first use, once the scene exists.
    _DropTarget(GoPtrReason_Other);
    // The path is moved in after the drop, so the owner still sees the old one in its callback.
    // The active flag is kept, and the next Get resolves the new path.
    m_sPath = static_cast<qCTString<qChar>&&>(path);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pointer meta classes

qIGoPtrMetaClass::qIGoPtrMetaClass(u32 pointeeTypeId) : qIMetaClass(kTemplateId, false), m_uPointeeTypeId(pointeeTypeId)
{
    SetFlags(MetaItem_Trait1, true);
    SetFlags(MetaItem_Trait2, false);
    SetFlags(0x70u, false);
    SetName("qCTGoPtrMetaClass"_qs);
    SetLabel("Pointer to game object"_qs);
}

bool qIGoPtrMetaClass::IsKindOf(const qIMetaType* other) const
{
    if (other == this)
        return true;
    // Beyond itself, a typed pointer class is a kind of whatever qIGoPtr is. While the qIGoPtr
    // class is not ready, only identity counts.
    const qIMetaClass* base = GoPtrMetaClass();
    return base && base->IsKindOf(other);
}

qIMetaAspect* qIGoPtrMetaClass::GetDefaultAspect() const
{
    const qIMetaClass* base = GoPtrMetaClass();
    return base ? base->GetDefaultAspect() : nullptr;
}

qIMetaAdapter* qIGoPtrMetaClass::FindAdapter(const qIMetaClass* accessClass, const qIMetaAspect* aspect,
                                             bool searchBases) const
{
    const qIMetaClass* base = GoPtrMetaClass();
    // Adapters are looked up on the qIGoPtr class, so the text adapter attached by FillGoPtr
    // serves the typed pointers without one of their own.
    return base ? base->FindAdapter(accessClass, aspect, searchBases) : nullptr;
}

qIMetaClass* qIGoPtrMetaClass::GetBaseClass() const
{
    return GoPtrMetaClass();
}

void qIGoPtrMetaClass::AppendTypeKey(qSMetaTypeKey& key) const
{
    key.Append(kTemplateId);
    key.Append(m_uPointeeTypeId);
}

void qIGoPtrMetaClass::Destruct(void* object) const
{
    // The destructor is virtual, so this also destroys the derived pointer. The storage is not
    // freed; it stays with the caller.
    if (object)
        static_cast<qIGoPtr*>(object)->~qIGoPtr();
}

void qIGoPtrMetaClass::Fill(qIMetaClass* meta)
{
    auto* pointer = dynamic_cast<qIGoPtrMetaClass*>(meta);
    if (!pointer)
        return;
    // The target class must be registered before this runs. If it is missing, the pointer class
    // keeps the general name and label from its constructor.
    const qIMetaClass* pointee = FindMetaClassById(pointer->m_uPointeeTypeId, false);
    pointer->m_pPointee = pointee;
    if (!pointee)
    {
        MetaMessage("The game-object pointer class of type id %08X has no registered target class",
                    pointer->m_uPointeeTypeId);
        return;
    }
    qCTString<qChar> name("qCTGoPtr<");
    name.Append(pointee->GetName());
    name.Append(">"_qs);
    pointer->SetName(name);
    pointer->LabelFromPointee();
}

void qIGoPtrMetaClass::LabelFromPointee()
{
    if (!m_pPointee)
        return;
    qCTString<qChar> label("Pointer to ");
    // Uses the pointee's display name as it is at this moment; a later change of that name needs
    // another call.
    label.Append(m_pPointee->GetDisplayName());
    SetLabel(label);
}

/*
 * Captures and restores object states through pointers that are kept as paths and looked up when
 * needed. A look-up climbs from item to entry to state save and ends at the attached scene, so
 * owners must be bound and a scene attached before a pointer can resolve. UpdateEntries first
 * matches the entries to the scene's stores, then StoreStates or ApplyStates walks them, and the
 * mono entries drop their items' resolved objects again afterwards. Loading replaces the owned
 * entries, items and states and binds them anew.
 */
#include "game_framework/StateSave.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"

#include <cstring>

Q_META_CLASS_REGISTER(qCMonoStateSaveEntryItem, qISerializable, MetaClassOption_NoCopy,
                      &qCMonoStateSaveEntryItem::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMultiStateSaveEntry, qISerializable, MetaClassOption_NoCopy,
                      &qCMultiStateSaveEntry::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMonoStateSaveEntry, qISerializable, MetaClassOption_NoCopy,
                      &qCMonoStateSaveEntry::_RegisterMembers)
Q_META_CLASS_REGISTER(qCStateSave, qISerializable, MetaClassOption_NoCopy, &qCStateSave::_RegisterMembers)
Q_META_COLLECTION_INSTANCE(qCMonoStateSaveEntryItem*)
Q_META_COLLECTION_INSTANCE(qCMultiStateSaveEntry*)
Q_META_COLLECTION_INSTANCE(qCMonoStateSaveEntry*)

namespace
{
// Classes of the game-object layer, known here by their type ids.
constexpr u32 kGameObjectTypeId = 0x00001792u;
constexpr u32 kMonoStateStoreTypeId = 0x06B44A3Cu;
constexpr u32 kMultiStateStoreTypeId = 0x06AD6C2Bu;
constexpr u32 kGoStateTypeId = 0x06AD6A40u;
constexpr u32 kVoidTypeId = 2;

const qIMetaClass* ClassById(u32 typeId)
{
    return FindMetaClassById(typeId, false);
}

bool StartsWithScene(const qCTString<qChar>& path)
{
    // The length test keeps memcmp inside the path, and the colon counts: "scene:Door" matches,
    // "scenery:Door" and "Scene:Door" do not.
    return path.GetLength() >= 6 && std::memcmp(path.GetData(), "scene:", 6) == 0;
}

qCTString<qChar> ScenePath(const qCTString<qChar>& name)
{
    qCTString<qChar> path("scene:"_qs);
    path.Append(name);
    return path;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Items

void qCMonoStateSaveEntryItem::_RegisterMembers(qIMetaClass*)
{
}

qCMonoStateSaveEntryItem::qCMonoStateSaveEntryItem() : m_oObject(ClassById(kGameObjectTypeId), this, 1)
{
}

qCMonoStateSaveEntryItem::~qCMonoStateSaveEntryItem()
{
    delete m_pState;
}

bool qCMonoStateSaveEntryItem::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && m_oObject.Serialize(s) &&
           SerializeOwnedObject(s, m_pState, ClassById(kGoStateTypeId), this, nullptr);
}

void qCMonoStateSaveEntryItem::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_oObject.GetPath();
}

void qCMonoStateSaveEntryItem::SetOwningEntry(qCMonoStateSaveEntry* entry)
{
    m_pEntry = entry;
    SetRelayTarget(entry);
}

void qCMonoStateSaveEntryItem::StoreState()
{
    qCGameObject* object = m_oObject.GetTarget();
    qIGoStateAccess* access = GetGoStateAccess();
    if (!object || !access)
        return;
    const qIMetaClass* cls = access->GetSaveStateClass(*object);
    // An object that has nothing to save leaves here, and a state captured or loaded earlier stays
    // in the item.
    if (!cls || cls->GetTypeId() == kVoidTypeId)
        return;
    // A state object is reused while its class stays the same and replaced when the object now
    // asks for another class. Pointers taken from GetState can therefore dangle after a new
    // capture.
    if (m_pState && m_pState->GetTypeId() != cls->GetTypeId())
    {
        delete m_pState;
        m_pState = nullptr;
    }
    if (!m_pState)
    {
        void* made = cls->IsAbstract() ? nullptr : cls->CreateInstance();
        if (!made)
            return;
        // CreateInstance returns an untyped address that is taken as the qIBase part, so the cast
        // goes through qIBase before it steps down to qISerializable. A direct cast would be wrong
        // if the two parts sat at different offsets.
        m_pState = static_cast<qISerializable*>(static_cast<qIBase*>(made));
    }
    access->FillSaveState(*object, *m_pState);
}

void qCMonoStateSaveEntryItem::ApplyState()
{
    qCGameObject* object = m_oObject.GetTarget();
    qIGoStateAccess* access = GetGoStateAccess();
    if (!object || !access || !m_pState)
        return;
    const qIMetaClass* cls = access->GetSaveStateClass(*object);
    const qIMetaClass* own = m_pState->GetMetaClass();
    // The state may be of the object's save class or of one derived from it. Any other state, such
    // as one loaded for an object whose class has changed, is skipped silently and stays in the
    // item.
    if (cls && own && cls->GetTypeId() != kVoidTypeId && own->IsKindOf(cls))
        access->ApplySaveState(*object, *m_pState);
}

// ---------------------------------------------------------------------------------------------
// Multi entries

void qCMultiStateSaveEntry::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Progress Entry"_qs);
}

qCMultiStateSaveEntry::qCMultiStateSaveEntry() : m_oStore(ClassById(kMultiStateStoreTypeId), this, 3)
{
}

bool qCMultiStateSaveEntry::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && m_oStore.Serialize(s) && s.SerializeUInt(m_uState, nullptr);
}

void qCMultiStateSaveEntry::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_oStore.GetPath();
}

void qCMultiStateSaveEntry::SetOwningStateSave(qCStateSave* stateSave)
{
    m_pStateSave = stateSave;
    SetRelayTarget(stateSave);
}

// ---------------------------------------------------------------------------------------------
// Mono entries

void qCMonoStateSaveEntry::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Store entry"_qs);
    Q_META_ATTRIBUTE(meta, qCMonoStateSaveEntry, m_vpItems, kItemsAttributeId);
}

qCMonoStateSaveEntry::qCMonoStateSaveEntry() : m_oStore(ClassById(kMonoStateStoreTypeId), this, 3)
{
}

qCMonoStateSaveEntry::~qCMonoStateSaveEntry()
{
    for (qCMonoStateSaveEntryItem* item : m_vpItems)
        delete item;
    m_vpItems.Clear();
}

bool qCMonoStateSaveEntry::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s) || !m_oStore.Serialize(s))
        return false;
    const bool ok = SerializeOwnedVector(s, m_vpItems, this);
    // Loaded items are bound even when the read failed part-way, because those already read stay
    // in the vector. Saving and releasing leave the links alone.
    if (!s.IsSaving() && !s.IsReleasing())
        for (qCMonoStateSaveEntryItem* item : m_vpItems)
            if (item)
                item->SetOwningEntry(this);
    return ok;
}

void qCMonoStateSaveEntry::PostLoad(qISerializerPostLoad&)
{
    for (qCMonoStateSaveEntryItem* item : m_vpItems)
        if (item)
            item->SetOwningEntry(this);
}

void qCMonoStateSaveEntry::GetClassLabel(qCTString<qChar>& out) const
{
    // Null places count in the total but not as saved: three items, one of them null and one
    // without a state, read as 1/3.
    u32 withState = 0;
    for (const qCMonoStateSaveEntryItem* item : m_vpItems)
        if (item && item->GetState())
            ++withState;
    out.Clear();
    FormatText(out, "{0}: {1}/{2} entries saved", m_oStore.GetPath(), withState, m_vpItems.GetCount());
}

qCMonoStateSaveEntryItem* qCMonoStateSaveEntry::AddItem(const qCTStringRef<qChar>& path)
{
    auto* item = new qCMonoStateSaveEntryItem();
    // The order matters: the item must be bound before Get, since the look-up goes through its
    // entry, and Get must run before the caller uses StoreState, which works on the resolved
    // target only.
    item->SetOwningEntry(this);
    m_vpItems.Append(item);
    item->m_oObject.SetPath(path);
    item->m_oObject.Get();
    return item;
}

void qCMonoStateSaveEntry::StoreStates(const qCTStringRef<qChar>& filter)
{
    qIMonoStateStore* store = AsMonoStateStore(m_oStore.PeekTarget());
    if (!store)
        return;
    // Two different non-empty filters exclude each other: a store limited to "LevelA" has nothing
    // for a capture of "LevelB". If either is empty the walk goes on. No item has been resolved
    // yet, so leaving here has nothing to undo.
    const qCTString<qChar>& own = store->GetContextFilter();
    if (!own.IsEmpty() && !filter.IsEmpty() && !(own == filter))
        return;
    // Resolve every item first, because the search below compares resolved objects and not paths.
    for (qCMonoStateSaveEntryItem* item : m_vpItems)
        if (item)
            item->m_oObject.Get();
    bool any = filter.IsEmpty();
    for (u32 i = 0; !any && i < store->GetEntryCount(); ++i)
        any = PathLiesInContext(store->GetEntryPath(i), filter);
    // Items appended below join the walk of step 6 only: the count is taken now.
    for (u32 i = 0; any && i < store->GetEntryCount(); ++i)
    {
        const qCTString<qChar>& path = store->GetEntryPath(i);
        if (!PathLiesInContext(path, filter))
            continue;
        // An entry whose object is not found now is passed over, so a state saved for it earlier
        // survives.
        qCGameObject* object = store->FindEntryObject(i);
        if (!object)
            continue;
        qCMonoStateSaveEntryItem* found = nullptr;
        // Comparing objects lets two paths that lead to one object share an item. With items for A
        // and B and a store listing A, B and C, the first two are refreshed and only C gets a new
        // item.
        for (qCMonoStateSaveEntryItem* item : m_vpItems)
            if (item && item->m_oObject.GetTarget() == object)
            {
                found = item;
                break;
            }
        if (!found)
            found = AddItem(path);
        found->StoreState();
    }
    // Drops the objects of all items, also of those the filter left out, since the first loop
    // tried to resolve them all. The paths stay for the next look-up.
    for (qCMonoStateSaveEntryItem* item : m_vpItems)
        if (item)
            item->m_oObject.Unresolve();
}

void qCMonoStateSaveEntry::ApplyStates(const qCTStringRef<qChar>& filter)
{
    for (qCMonoStateSaveEntryItem* item : m_vpItems)
    {
        if (!item)
            continue;
        // Get must come first, as ApplyState reads the target it leaves. An item whose object is
        // not found, for example because its level is not loaded, is passed over and keeps its
        // state.
        if (item->m_oObject.Get() && PathLiesInContext(item->m_oObject.GetPath(), filter))
            item->ApplyState();
        item->m_oObject.Unresolve();
    }
}

bool qCMonoStateSaveEntry::HasSceneReferences() const
{
    // Looks at the items' paths only. The entry's own store pointer does not count, although
    // UpdateEntries gives it a path that starts with "scene:".
    for (const qCMonoStateSaveEntryItem* item : m_vpItems)
        if (item && StartsWithScene(item->m_oObject.GetPath()))
            return true;
    return false;
}

void qCMonoStateSaveEntry::Check(qCCheckReport& report)
{
    qCTString<qChar> message;
    if (HasSceneReferences())
    {
        FormatText(message, "Found scene references in {0}", m_oStore.GetPath());
        report.AddError(message);
    }
    qIMonoStateStore* store = AsMonoStateStore(m_oStore.PeekTarget());
    if (!store)
        return;
    for (u32 i = 0; i < store->GetEntryCount(); ++i)
    {
        if (!store->FindEntryObject(i))
            continue;
        const qCTString<qChar>& path = store->GetEntryPath(i);
        bool saved = false;
        // Compares paths and not objects, because StoreStates and ApplyStates leave the items
        // unresolved.
        for (const qCMonoStateSaveEntryItem* item : m_vpItems)
            saved = saved || (item && item->m_oObject.GetPath() == path);
        if (saved)
            continue;
        message.Clear();
        FormatText(message, "Save misses entry for {0} of {1}", path, m_oStore.GetPath());
        report.AddInfo(message);
    }
}

void qCMonoStateSaveEntry::SetOwningStateSave(qCStateSave* stateSave)
{
    m_pStateSave = stateSave;
    SetRelayTarget(stateSave);
}

// ---------------------------------------------------------------------------------------------
// The state save

void qCStateSave::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Save state"_qs);
    Q_META_ATTRIBUTE(meta, qCStateSave, m_vpMultiEntries, kMultiEntriesAttributeId);
    Q_META_ATTRIBUTE(meta, qCStateSave, m_vpMonoEntries, kMonoEntriesAttributeId);
}

qCStateSave::~qCStateSave()
{
    // Detaching comes first so that the scene cannot call a listener that is being destroyed. It
    // calls into the scene, which must therefore outlive the attachment.
    DetachScene();
    Clear();
}

void qCStateSave::Clear()
{
    DeleteOwned(m_vpMultiEntries);
    DeleteOwned(m_vpMonoEntries);
}

void qCStateSave::BindEntries()
{
    for (qCMultiStateSaveEntry* entry : m_vpMultiEntries)
        if (entry)
            entry->SetOwningStateSave(this);
    for (qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry)
            entry->SetOwningStateSave(this);
}

bool qCStateSave::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const bool ok = SerializeOwnedVector(s, m_vpMultiEntries, this) && SerializeOwnedVector(s, m_vpMonoEntries, this);
    if (!reading)
        return ok;
    BindEntries();
    if (!ok || s.GetClassVersion(kTypeId).m_uMinor >= 2)
        return ok;
    // Older files could list one store twice: the last entry of each store path stays.
    for (u32 i = m_vpMonoEntries.GetCount(); i-- > 0;)
    {
        // Walking down keeps the indices still to visit valid when one is removed. For stores A,
        // B, A the turns at 2 and 1 find no later match; at 0 the A at 2 matches, so index 0 goes
        // and B, A remain. Null entries have no path and stay.
        const qCMonoStateSaveEntry* entry = m_vpMonoEntries[i];
        const qCTString<qChar>* path = entry ? &entry->m_oStore.GetPath() : nullptr;
        for (u32 j = m_vpMonoEntries.GetCount(); path && j-- > i + 1;)
            if (m_vpMonoEntries[j] && m_vpMonoEntries[j]->m_oStore.GetPath() == *path)
            {
                // The load made it: handed back, the loader destroys it.
                s._ReleaseReference(m_vpMonoEntries[i]);
                m_vpMonoEntries.RemoveAt(i);
                break;
            }
    }
    return true;
}

void qCStateSave::PostLoad(qISerializerPostLoad&)
{
    BindEntries();
}

qSGoPtrContext qCStateSave::GetContext(const qCTStringRef<qChar>& context)
{
    return m_pScene ? m_pScene->GetGoPtrContext(context) : qSGoPtrContext{};
}

qCGameObject* qCStateSave::FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context)
{
    return m_pScene ? m_pScene->FindGoInContext(name, context) : nullptr;
}

void qCStateSave::EnumerateContexts(qIGoPtrOwnerContextLister& lister)
{
    if (m_pScene)
        m_pScene->ListLevelContexts(lister);
}

void qCStateSave::AttachScene(qCGameScene* scene)
{
    // Attaching the same scene again must not connect the listener a second time. Null is accepted
    // and only detaches.
    if (m_pScene == scene)
        return;
    DetachScene();
    if (scene)
        scene->GetMasterLevelRequestedListeners().ConnectMember<&qCStateSave::_OnMasterLevelRequested>(this);
    m_pScene = scene;
}

void qCStateSave::DetachScene()
{
    if (m_pScene)
        m_pScene->GetMasterLevelRequestedListeners().RemoveMember<&qCStateSave::_OnMasterLevelRequested>(this);
    m_pScene = nullptr;
}

void qCStateSave::_OnMasterLevelRequested(const qSResourcePath*)
{
    // Only notes the change; the pointers are looked up again at the next UpdateEntries, which
    // clears the flag.
    m_bSceneChanged = true;
}

namespace
{
// Step 1 of the entries' refresh: resolve what holds no store, follow a replaced one.
void RefreshPointer(qIGoPtr& pointer, bool sceneChanged)
{
    // A pointer that has a target is left alone unless the scene changed, when it may still lead
    // to a store of the old level.
    if (!pointer.GetTarget())
        pointer.Get();
    else if (sceneChanged)
        pointer._Reresolve();
}

template <class TEntry>
bool IsStoreHeld(const qCTVector<TEntry*>& entries, qCGameObject* store)
{
    for (const TEntry* entry : entries)
        if (entry && entry->m_oStore.GetTarget() == store)
            return true;
    return false;
}
} // namespace

void qCStateSave::UpdateEntries()
{
    if (!m_pScene)
        return;
    for (qCMultiStateSaveEntry* entry : m_vpMultiEntries)
        if (entry)
            RefreshPointer(entry->m_oStore, m_bSceneChanged);
    for (qIMultiStateStore* store : m_pScene->GetMultiStateStores())
    {
        // A store needs a name to get an entry, since the path is built from it: "Doors" becomes
        // "scene:Doors".
        if (IsStoreHeld(m_vpMultiEntries, store->GetStoreObject()) || store->GetStoreName().IsEmpty())
            continue;
        auto* entry = new qCMultiStateSaveEntry();
        entry->SetOwningStateSave(this);
        m_vpMultiEntries.Append(entry);
        entry->m_oStore.SetPath(ScenePath(store->GetStoreName()));
    }
    for (qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry)
            RefreshPointer(entry->m_oStore, m_bSceneChanged);
    // Cleared only now, as both pointer loops above need the flag. Clearing it before the second
    // one would leave mono pointers on the old stores.
    m_bSceneChanged = false;
    for (qIMonoStateStore* store : m_pScene->GetMonoStateStores())
    {
        if (IsStoreHeld(m_vpMonoEntries, store->GetStoreObject()) || store->GetStoreName().IsEmpty())
            continue;
        auto* entry = new qCMonoStateSaveEntry();
        entry->SetOwningStateSave(this);
        m_vpMonoEntries.Append(entry);
        entry->m_oStore.SetPath(ScenePath(store->GetStoreName()));
    }
}

void qCStateSave::StoreStates(const qCTStringRef<qChar>& filter)
{
    // The filter does not touch the multi entries: a store has one index, which is taken in any
    // case. Without a found store the old index stays.
    for (qCMultiStateSaveEntry* entry : m_vpMultiEntries)
        if (entry)
            if (qIMultiStateStore* store = AsMultiStateStore(entry->m_oStore.PeekTarget()))
                entry->m_uState = store->GetState();
    for (qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry)
            entry->StoreStates(filter);
}

void qCStateSave::ApplyStates(const qCTStringRef<qChar>& filter)
{
    // Multi stores go first, so that where SetState and an item affect the same object, the item's
    // own state is applied last.
    for (qCMultiStateSaveEntry* entry : m_vpMultiEntries)
        if (entry)
            if (qIMultiStateStore* store = AsMultiStateStore(entry->m_oStore.PeekTarget()))
                store->SetState(entry->m_uState, true);
    for (qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry)
            entry->ApplyStates(filter);
}

void qCStateSave::Check(qCCheckReport& report)
{
    for (qCMultiStateSaveEntry* entry : m_vpMultiEntries)
    {
        if (!entry || !StartsWithScene(entry->m_oStore.GetPath()))
            continue;
        qCTString<qChar> message(": Pointer ("_qs);
        if (const qIMetaClass* meta = entry->m_oStore.GetTargetClass())
            message.Append(meta->GetDisplayName());
        message.Append("): "_qs);
        message.Append(entry->m_oStore.GetPath());
        message.Append(" is defined in the Scene context"_qs);
        report.AddWarning(message);
    }
    for (qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry)
            entry->Check(report);
}

bool qCStateSave::HasSceneReferences() const
{
    for (const qCMonoStateSaveEntry* entry : m_vpMonoEntries)
        if (entry && entry->HasSceneReferences())
            return true;
    return false;
}

// The name is wide in both overloads; the name Slot with 1, 2 and 3 gives 'Slot',M1/S2/D3.
void FormatStateSaveDebugText(qCTString<qChar>& out, const qCTStringRef<qCharW>& name, u32 m, u32 s, u32 d)
{
    FormatText(out, "'{0}',M{1}/S{2}/D{3}", name, m, s, d);
}

void FormatStateSaveDebugText(qCTString<qCharW>& out, const qCTStringRef<qCharW>& name, u32 m, u32 s, u32 d)
{
    FormatTextW(out, u"'{0}',M{1}/S{2}/D{3}", name, m, s, d);
}

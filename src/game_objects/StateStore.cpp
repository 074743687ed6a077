/*
 * Keeps a list of paths naming the game objects of a mono state store, and resolves them on
 * demand. An object becomes an entry by way of its level's short id and its own name, so the list
 * holds text and not object pointers. Each entry relays its pointer look-ups to the store, which
 * must therefore be set as its owner before the path is resolved. An optional context filter
 * limits AddObject to one level and is checked again over all entries in the save pass. The store
 * owns its entries, and is linked into the scene's store list while it is in a scene.
 */
#include "game_objects/StateStore.h"

#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <cstring>

Q_META_CLASS_REGISTER(qCMonoStateStoreGoEntry, qISerializable, MetaClassOption_NoCopy,
                      &qCMonoStateStoreGoEntry::_RegisterMembers)
Q_META_CLASS_REGISTER(qCMonoStateStoreGo, qIImmaterialGo, MetaClassOption_NoCopy, &qCMonoStateStoreGo::_RegisterMembers)

namespace
{
// The name of the level holding object as the scene knows it; false when the object is in no
// level of the scene or the level has no name.
bool LevelNameOf(qCGameObject* object, qCTString<qChar>& out)
{
    // Each step passes null on, so a null object, one that is no scene object and one without a
    // level or scene all end in the same false.
    qIGameSceneObject* sceneObject = object ? AsSceneObject(object) : nullptr;
    qCGameLevel* level = sceneObject ? sceneObject->GetLevel() : nullptr;
    qCGameScene* scene = level ? level->GetScene() : nullptr;
    if (!scene)
        return false;
    // A level can point to a scene without being in that scene's list; such a level is refused.
    bool listed = false;
    for (qCGameLevel* l : scene->GetLevels())
        listed = listed || l == level;
    return listed && scene->GetLevelSet().GetLevelShortId(level, out) && !out.IsEmpty();
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Entries

void qCMonoStateStoreGoEntry::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Mono state store entry"_qs);
    Q_META_ATTRIBUTE(meta, qCMonoStateStoreGoEntry, m_pTarget, kTargetAttributeId);
}

bool qCMonoStateStoreGoEntry::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && m_pTarget.Serialize(s);
}

void qCMonoStateStoreGoEntry::GetClassLabel(qCTString<qChar>& out) const
{
    out = m_pTarget.GetPath();
}

void qCMonoStateStoreGoEntry::SetOwningStore(qCMonoStateStoreGo* store)
{
    m_pStore = store;
    // A null store also detaches the relay, so both links change together.
    SetRelayTarget(store ? static_cast<qIGoPtrOwner*>(store) : nullptr);
}

bool qCMonoStateStoreGoEntry::SetTarget(qCGameObject* object)
{
    qCTString<qChar> level;
    // On failure the entry keeps its former path.
    if (!LevelNameOf(object, level))
        return false;
    // An object "Door" in a level with the short id "Cave" gives "Cave:Door".
    level.Append(":"_qs);
    level.Append(AsSceneObject(object)->GetName());
    m_pTarget.SetPath(level);
    return true;
}

void qCMonoStateStoreGoEntry::ConvertToLevelPath()
{
    const qCTString<qChar>& path = m_pTarget.GetPath();
    // Only paths that begin with "scene:" and have a name after it are converted. The length test
    // comes first so that memcmp never reads past a shorter text.
    if (path.GetLength() <= 6 || std::memcmp(path.GetData(), "scene:", 6) != 0)
        return;
    // The old path must still resolve, because the level name is taken from the object found. If
    // it does not, or the object has no named level, the path stays as it is.
    if (qCGameObject* object = m_pTarget.PeekTarget())
        SetTarget(object);
}

void qCMonoStateStoreGoEntry::SetContextOnly(const qCTStringRef<qChar>& context)
{
    // Gives a path with an empty name part: "Cave" becomes "Cave:".
    qCTString<qChar> path(context);
    path.Append(":"_qs);
    m_pTarget.SetPath(path);
}

// ---------------------------------------------------------------------------------------------
// The store

void qCMonoStateStoreGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Mono state store"_qs);
    SetClassCategory(meta, GetScriptAndStructureCategory());
}

qCMonoStateStoreGo::~qCMonoStateStoreGo()
{
    DeleteEntries();
}

void qCMonoStateStoreGo::DeleteEntries()
{
    for (qCMonoStateStoreGoEntry* entry : m_vpEntries)
        delete entry;
    m_vpEntries.Clear();
}

bool qCMonoStateStoreGo::Serialize(qISerializer& s)
{
    if (!qIImmaterialGo::Serialize(s) || !SerializeOwnedVector(s, m_vpEntries, this))
        return false;
    // Freshly read entries do not know their store yet. Saving needs no change, and in a releasing
    // pass the links are not set again.
    if (!s.IsSaving() && !s.IsReleasing())
        for (qCMonoStateStoreGoEntry* entry : m_vpEntries)
            if (entry)
                entry->SetOwningStore(this);
    // Data of minor version 0 has no filter. It is cleared in that case, so a filter set earlier
    // on this object does not survive the load.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return s.SerializeString(m_sContextFilter, nullptr);
    m_sContextFilter.Clear();
    return true;
}

void qCMonoStateStoreGo::PostLoad(qISerializerPostLoad& postLoad)
{
    qIImmaterialGo::PostLoad(postLoad);
    for (qCMonoStateStoreGoEntry* entry : m_vpEntries)
        if (entry)
            entry->SetOwningStore(this);
}

void qCMonoStateStoreGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    // The link test keeps a store from being put into the list twice. Prepending means that the
    // store entered last comes first.
    if (qCGameScene* scene = GetScene(); scene && !qIMonoStateStore::IsLinked())
        scene->GetMonoStateStores().Prepend(this);
}

void qCMonoStateStoreGo::OnExitScene()
{
    // Done before the base part, while the object is still in its scene, so that the list keeps no
    // pointer to a store that has left.
    if (qIMonoStateStore::IsLinked())
        qCMonoStateStoreList::Unlink(this);
    qIImmaterialGo::OnExitScene();
}

void qCMonoStateStoreGo::Check(u32 pass, qCCheckReport& report)
{
    qIImmaterialGo::Check(pass, report);
    // An empty filter accepts every path, so there is nothing to compare.
    if (pass != kCheckPassSave || m_sContextFilter.IsEmpty())
        return;
    for (qCMonoStateStoreGoEntry* entry : m_vpEntries)
    {
        // Entries can break the filter although AddObject tests it, because AddEntryPath takes any
        // path.
        if (!entry || PathLiesInContext(entry->m_pTarget.GetPath(), m_sContextFilter))
            continue;
        qCTString<qChar> message("Save entry '"_qs);
        message.Append(entry->m_pTarget.GetPath());
        message.Append("' do not match filter '"_qs);
        message.Append(m_sContextFilter);
        message.Append("'"_qs);
        report.AddError(message, this);
    }
}

bool qCMonoStateStoreGo::AddObject(qCGameObject* object)
{
    qCTString<qChar> level;
    // With the filter "Cave", an object in "Tower" is refused before anything is allocated. If the
    // level name cannot be found, this test lets the object through and SetTarget below refuses
    // it.
    if (!m_sContextFilter.IsEmpty() && LevelNameOf(object, level) && !(level == m_sContextFilter))
        return false;
    auto* entry = new qCMonoStateStoreGoEntry();
    m_vpEntries.Append(entry);
    if (!entry->SetTarget(object))
    {
        // The new entry is the last one, so removing the last index undoes the append. Duplicates
        // are not looked for: adding an object twice makes two entries.
        m_vpEntries.RemoveAt(m_vpEntries.GetCount() - 1);
        delete entry;
        return false;
    }
    entry->SetOwningStore(this);
    return true;
}

void qCMonoStateStoreGo::AddEntryPath(const qCTStringRef<qChar>& path)
{
    auto* entry = new qCMonoStateStoreGoEntry();
    // The text is stored unchecked: neither the filter nor the existence of the target is tested.
    entry->m_pTarget.SetPath(path);
    entry->SetOwningStore(this);
    m_vpEntries.Append(entry);
}

void qCMonoStateStoreGo::RemoveObject(qCGameObject* object)
{
    for (u32 i = 0; i < m_vpEntries.GetCount(); ++i)
    {
        qCMonoStateStoreGoEntry* entry = m_vpEntries[i];
        // Only the first entry that resolves to the object goes; a second one for the same object
        // stays. An entry whose target cannot be found at present is not matched.
        if (entry && object && entry->m_pTarget.PeekTarget() == object)
        {
            delete entry;
            m_vpEntries.RemoveAt(i);
            return;
        }
    }
}

bool qCMonoStateStoreGo::Contains(qCGameObject* object)
{
    qIGameSceneObject* sceneObject = object ? AsSceneObject(object) : nullptr;
    if (!sceneObject)
        return false;
    // Comparing names first avoids resolving entries that cannot match. The name alone is not
    // enough, since objects in different levels may share one.
    for (qCMonoStateStoreGoEntry* entry : m_vpEntries)
        if (entry && entry->m_pTarget.GetTargetName() == sceneObject->GetName() &&
            entry->m_pTarget.PeekTarget() == object)
            return true;
    return false;
}

const qCTString<qChar>& qCMonoStateStoreGo::GetEntryPath(u32 index) const
{
    // The function returns a reference, so the empty result for a bad index or an empty slot must
    // outlive the call.
    static const qCTString<qChar> s_Empty;
    return index < m_vpEntries.GetCount() && m_vpEntries[index] ? m_vpEntries[index]->m_pTarget.GetPath() : s_Empty;
}

qCGameObject* qCMonoStateStoreGo::FindEntryObject(u32 index)
{
    // Null can mean an index out of range, an empty slot or a path that does not resolve now;
    // callers cannot tell these apart.
    return index < m_vpEntries.GetCount() && m_vpEntries[index] ? m_vpEntries[index]->m_pTarget.PeekTarget() : nullptr;
}

/*
 * Reads, holds and destroys the game objects, graph and owned objects of one level. Reading first
 * destroys what the level held, then adopts each new entry, so that DestroyContents later frees
 * nothing twice. Additions and removals at run time keep the object's own level and game pointers,
 * the object vector, the scene and the graph in step, and tell the listeners after the change.
 * Destruction goes through DestroyContents, which moves each list out of the member before
 * deleting, and is shared by Serialize, Clear and the destructor.
 */
#include "game_framework/GameLevel.h"

#include "game_framework/GameScene.h"
#include "game_framework/GoGraph.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "resources/ResourceRef.h"

#include <cstdio>

namespace
{
// Borrowed pointer: nothing here deletes it, so whoever sets it must reset it before that game
// goes away.
constinit qIGame* gGameObjectContext = nullptr;

// Deletes through the serialisable face, whose virtual destructor reaches the real class. The
// object must have left the level's vector beforehand.
void DestroyGameObject(qCGameObject* object)
{
    if (object)
        delete AsSerializableGo(object);
}

// Null entries give null, so the loops over the objects can test one result instead of two.
qIGameSceneObject* SceneObjectOf(qCGameObject* object)
{
    return object ? AsSceneObject(object) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCGameLevel, qISerializable, MetaClassOption_NoCopy, &qCGameLevel::_RegisterMembers)

qIGame* GetGameObjectContext()
{
    return gGameObjectContext;
}

void SetGameObjectContext(qIGame* context)
{
    gGameObjectContext = context;
}

void qCGameLevel::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    metaClass->SetLabel("Game level"_qs);
    metaClass->SetFlags(MetaItem_Trait2, true);
    if (auto* method = RegisterMetaMethod<qCGameLevel>(meta, 0x00171124u, "Sc_FindGo"_qs, &qCGameLevel::Sc_FindGo, {"Name"_qs}))
        method->SetDescription("Find game object by name"_qs);
}

// The holder marks the graph as taken: Serialize refuses a graph that already has one.
qCGameLevel::qCGameLevel() : m_pGoGraph(new qCGoGraph())
{
    m_pGoGraph->_SetHolder(this);
}

qCGameLevel::~qCGameLevel()
{
    // Runs while the graph and the listener lists still exist: DestroyContents empties the graph
    // and Clear ends by firing event 1.
    Clear();
    delete m_pGoGraph;
    m_pGoGraph = nullptr;
}

bool qCGameLevel::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    const bool releasing = s.IsReleasing();
    // Saving writes the newest layout, so every version test below passes or is bypassed then;
    // reading follows the minor version recorded in the file.
    const u32 stored = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!saving && !releasing)
    {
        // The lists are read anew: what they held would be lost. The graph is read again below,
        // or left null by files without one.
        DestroyContents();
        delete m_pGoGraph;
        m_pGoGraph = nullptr;
    }
    // A list cut short still goes through adoption: what it read is destroyed with the level,
    // and nothing may be destroyed twice.
    const bool objectsRead = SerializeVectorWith(s, m_vpGameObjects, &SerializeGameObjectReference);
    if (!saving && !releasing && !AdoptGameObjects(s))
        return false;
    if (!objectsRead)
        return false;
    // A version 1 file leaves the graph null after a read, which is why its users test the pointer
    // first.
    if (saving || stored >= 2)
    {
        if (!SerializeTypedReference(s, m_pGoGraph, "GoGraph"))
            return false;
        if (!saving && !releasing && m_pGoGraph)
        {
            // Has to be asked before _SetHolder below, which would make every graph look held.
            const bool held = m_pGoGraph->_GetHolder() != nullptr;
            if (held)
                s.ReportError("a level's game-object graph is held by a graph already");
            // A refused graph belongs to someone else, so the reference is given back and the
            // pointer nulled; otherwise the destructor would delete it as well.
            if (held || !s._TakeOwnership(m_pGoGraph, "a level's game-object graph"))
            {
                s._ReleaseReference(m_pGoGraph);
                m_pGoGraph = nullptr;
                return false;
            }
            m_pGoGraph->_SetHolder(this);
        }
    }
    if (saving || stored >= 4)
    {
        // Adoption comes before the result of the read is looked at, as with the game objects:
        // even a partial list is destroyed with the level later.
        const bool ownedRead = SerializeVector(s, m_vpOwnedObjects);
        if (!saving && !releasing && !AdoptOwnedObjects(s))
            return false;
        if (!ownedRead)
            return false;
    }
    // The paths are used for nothing, but must be read to move the stream past them.
    if (!saving && stored == 5)
    {
        qCTVector<qSResourcePath> paths;
        if (!SerializeVectorWith(s, paths, [](qISerializer& ser, qSResourcePath& path, const char*) {
                return path.Serialize(ser);
            }))
            return false;
    }
    return true;
}

// Files can name one object in two places that each destroy what they hold: such entries are
// dropped (and reported), so that everything the level holds is destroyed once.
bool qCGameLevel::AdoptGameObjects(qISerializer& s)
{
    bool adopted = true;
    // The index stays put when an entry is dropped, since the next one slides into its place. With
    // the list A, B, A the first A gets this level, so the second A is found to have one and goes;
    // A and B remain and the result is false.
    for (u32 i = 0; i < m_vpGameObjects.GetCount();)
    {
        qCGameObject* object = m_vpGameObjects[i];
        qIGameSceneObject* sceneObject = SceneObjectOf(object);
        const bool inLevel = sceneObject && sceneObject->GetLevel();
        if (inLevel)
            s.ReportError("a level lists the game object '%s' twice, or one another level holds",
                          sceneObject->GetName().CStr());
        if (inLevel || !s._TakeOwnership(AsSerializableGo(object), "a level's game objects"))
        {
            s._ReleaseReference(AsSerializableGo(object));
            m_vpGameObjects.RemoveAt(i);
            adopted = false;
            continue;
        }
        // Set at once rather than after the loop, because a later duplicate is recognised by this
        // pointer.
        if (sceneObject)
            sceneObject->SetLevel(this);
        ++i;
    }
    return adopted;
}

bool qCGameLevel::AdoptOwnedObjects(qISerializer& s)
{
    bool adopted = true;
    for (u32 i = 0; i < m_vpOwnedObjects.GetCount();)
    {
        qISerializable* object = m_vpOwnedObjects[i];
        auto* node = dynamic_cast<qI2dGraphNode*>(object);
        // Three cases count as held: the level itself, a graph node that has a holder, and an
        // object already kept earlier in this list or among the game objects. This relies on the
        // game objects having been adopted first.
        bool held = object == this || (node && node->_GetHolder());
        for (u32 j = 0; !held && j < i; ++j)
            held = m_vpOwnedObjects[j] == object;
        // Compared through the serialisable face, so that both pointers are of the same type. A
        // null entry is not matched against the game objects.
        for (u32 j = 0; !held && object && j < m_vpGameObjects.GetCount(); ++j)
            held = AsSerializableGo(m_vpGameObjects[j]) == object;
        if (held)
            s.ReportError("a level's owned objects list an object that is held already");
        if (held || !s._TakeOwnership(object, "a level's owned objects"))
        {
            s._ReleaseReference(object);
            m_vpOwnedObjects.RemoveAt(i);
            adopted = false;
            continue;
        }
        if (node)
            node->_SetHolder(this);
        ++i;
    }
    return adopted;
}

void qCGameLevel::PostLoad(qISerializerPostLoad&)
{
    for (qCGameObject* object : m_vpGameObjects)
        if (qIGameSceneObject* sceneObject = SceneObjectOf(object))
            sceneObject->SetLevel(this);
    // Fired after the loop, so listeners find the level set on all its objects.
    NotifyEvent(kEventPostLoad);
}

void qCGameLevel::Check(u32 pass, qCCheckReport& report)
{
    for (u32 i = 0; i < m_vpGameObjects.GetCount(); ++i)
        if (qIGameSceneObject* sceneObject = SceneObjectOf(m_vpGameObjects[i]))
            sceneObject->Check(pass, report);
}

qCGameObject* qCGameLevel::FindGo(const qCTStringRef<qChar>& name) const
{
    // Without this test an empty name would match the first unnamed object.
    if (name.IsEmpty())
        return nullptr;
    for (qCGameObject* object : m_vpGameObjects)
    {
        qIGameSceneObject* sceneObject = SceneObjectOf(object);
        if (sceneObject && sceneObject->GetName() == name)
            return object;
    }
    return nullptr;
}

qCGameObject* qCGameLevel::Sc_FindGo(const char* name) const
{
    return FindGo(qCTStringRef<qChar>(name ? name : ""));
}

// Compares exact type ids: an object of a derived class is not found, unlike with IsObjectKindOf.
qCGameObject* qCGameLevel::FindGoOfClass(u32 typeId) const
{
    for (qCGameObject* object : m_vpGameObjects)
        if (object && AsSerializableGo(object)->GetTypeId() == typeId)
            return object;
    return nullptr;
}

bool qCGameLevel::IsObjectKindOf(qCGameObject* object, const qIMetaClass* meta)
{
    const qIMetaClass* found = object ? AsSerializableGo(object)->GetMetaClass() : nullptr;
    return found && meta && found->IsKindOf(meta);
}

void qCGameLevel::AddGameObject(qCGameObject* object)
{
    qIGameSceneObject* sceneObject = SceneObjectOf(object);
    if (!sceneObject)
        return;
    // Without an owner the object keeps the game it had; SetOwner replaces it later.
    if (m_pOwner)
        sceneObject->SetGame(m_pOwner);
    sceneObject->SetLevel(this);
    m_vpGameObjects.Append(object);
    // Joins the scene last, when its game, level and place in the vector are already set.
    if (m_pScene)
        m_pScene->AddGameObject(sceneObject);
    NotifyEvent(kEventObjectAdded);
}

// Does not destroy the object: afterwards it is the caller's to keep or delete. The scene is left
// first, while the object still has its level and game.
void qCGameLevel::DetachGameObject(qCGameObject* object)
{
    qIGameSceneObject* sceneObject = SceneObjectOf(object);
    if (!sceneObject)
        return;
    if (m_pScene)
        m_pScene->RemoveGameObject(sceneObject);
    sceneObject->SetLevel(nullptr);
    sceneObject->SetGame(nullptr);
    m_vpGameObjects.Remove(object);
    // A node standing for a removed object would point at nothing once it is destroyed.
    if (m_pGoGraph)
        m_pGoGraph->RemoveNodeOfObject(object);
    // Called last, when level, game, vector and graph no longer refer to the object.
    sceneObject->OnLeftLevel();
}

void qCGameLevel::RemoveGameObject(qCGameObject* object)
{
    if (!object)
        return;
    DetachGameObject(object);
    NotifyEvent(kEventObjectsRemoved);
}

void qCGameLevel::RemoveGameObjects(const GameObjects& objects)
{
    // objects may be the level's own vector: walk a copy.
    const GameObjects copy = objects;
    for (qCGameObject* object : copy)
        DetachGameObject(object);
    NotifyEvent(kEventObjectsRemoved);
}

void qCGameLevel::DeleteMarkedGameObjects()
{
    for (u32 i = 0; i < m_vpGameObjects.GetCount();)
    {
        qCGameObject* object = m_vpGameObjects[i];
        qIGameSceneObject* sceneObject = SceneObjectOf(object);
        if (!sceneObject || !sceneObject->IsMarkedForDeletion())
        {
            ++i;
            continue;
        }
        // Removal precedes destruction, so the listeners of event 5 run while the object still
        // exists. Each deleted object fires its own event, and the index stays because the next
        // object moves into this slot.
        RemoveGameObject(object);
        DestroyGameObject(object);
    }
}

bool qCGameLevel::IsNameTaken(const qCTStringRef<qChar>& name, const qCGameObject* except) const
{
    for (qCGameObject* object : m_vpGameObjects)
    {
        if (object == except)
            continue;
        qIGameSceneObject* sceneObject = SceneObjectOf(object);
        if (sceneObject && sceneObject->GetName() == name)
            return true;
    }
    return false;
}

bool qCGameLevel::Rename(qCGameObject* object, const qCTStringRef<qChar>& name, bool makeUnique)
{
    qIGameSceneObject* sceneObject = SceneObjectOf(object);
    if (!sceneObject)
        return false;
    // Already so named: succeeds without an event, and keeps the object's own name from counting
    // as taken below.
    if (sceneObject->GetName() == name)
        return true;
    if (!IsNameTaken(name, nullptr))
    {
        sceneObject->SetName(name);
        NotifyEvent(kEventObjectRenamed);
        return true;
    }
    if (!makeUnique)
        return false;
    // Cut the trailing digits: base, digit run and the number they give.
    u32 baseLength = name.GetLength();
    while (baseLength > 0 && name[baseLength - 1] >= '0' && name[baseLength - 1] <= '9')
        --baseLength;
    const u32 digitCount = name.GetLength() - baseLength;
    const qCTString<qChar> base(name.GetData(), baseLength);
    u64 number = 0;
    for (u32 i = baseLength; i < name.GetLength(); ++i)
        number = number * 10 + u64(name[i] - '0');
    // An underscore is put in only when the name has neither trailing digits nor a trailing
    // underscore: a taken "crate" tries "crate_1", and so does "crate_".
    const bool separator = digitCount == 0 && baseLength > 0 && name[baseLength - 1] != '_';
    qCTString<qChar> candidate;
    for (;;)
    {
        ++number;
        char digits[32];
        // The digit count is the minimum width, so leading zeros survive: a taken "door007" has
        // base "door", width 3 and number 7, and tries "door008". A longer number simply widens,
        // "box9" giving "box10".
        std::snprintf(digits, sizeof(digits), "%0*llu", int(digitCount), static_cast<unsigned long long>(number));
        candidate = base;
        if (separator)
            candidate.AppendChar('_');
        candidate.Append(qCTStringRef<qChar>(digits));
        if (!IsNameTaken(candidate, nullptr))
            break;
    }
    sceneObject->SetName(candidate);
    NotifyEvent(kEventObjectRenamed);
    return true;
}

void qCGameLevel::NotifyEvent(i32 code)
{
    qSGameLevelEvent event;
    event.m_pLevel = this;
    event.m_iEvent = code;
    m_oEventListeners.Invoke(event);
}

void qCGameLevel::SetOwner(qIGame* owner)
{
    m_pOwner = owner;
    for (qCGameObject* object : m_vpGameObjects)
        if (qIGameSceneObject* sceneObject = SceneObjectOf(object))
            sceneObject->SetGame(owner);
}

// The level now owns the object and deletes it in DeleteOwnedObjects, unless RemoveOwnedObject
// hands it back first.
void qCGameLevel::AddOwnedObject(qISerializable* object)
{
    m_vpOwnedObjects.Append(object);
}

void qCGameLevel::RemoveOwnedObject(qISerializable* object)
{
    m_vpOwnedObjects.Remove(object);
}

void qCGameLevel::DeleteOwnedObjects()
{
    // Destroying an owned object may reach back into the level: take the list first.
    OwnedObjects owned;
    owned.TakeFrom(m_vpOwnedObjects);
    for (qISerializable* object : owned)
        delete object;
    owned.SetCapacity(0);
}

qISerializable* qCGameLevel::FindOwnedObjectOfKind(const qIMetaClass* meta) const
{
    for (qISerializable* object : m_vpOwnedObjects)
    {
        const qIMetaClass* found = object ? object->GetMetaClass() : nullptr;
        if (found && meta && found->IsKindOf(meta))
            return object;
    }
    return nullptr;
}

// Listeners are called even when the flag does not change.
void qCGameLevel::SetActive(bool active)
{
    m_bActive = active;
    m_oActivationListeners.Invoke(active);
}

void qCGameLevel::DestroyContents()
{
    // Objects destroyed here must not reach back into a half-emptied vector.
    GameObjects objects;
    objects.TakeFrom(m_vpGameObjects);
    // Emptied before the objects go, so no node is left standing for a destroyed one.
    if (m_pGoGraph)
        m_pGoGraph->Clear();
    for (qCGameObject* object : objects)
    {
        // Cleared before the delete, so the object's destructor finds no level to call back into.
        if (qIGameSceneObject* sceneObject = SceneObjectOf(object))
            sceneObject->SetLevel(nullptr);
        DestroyGameObject(object);
    }
    objects.SetCapacity(0);
    DeleteOwnedObjects();
}

void qCGameLevel::Clear()
{
    // Only forgets the scene; the scene itself is not told here that the objects go.
    m_pScene = nullptr;
    DestroyContents();
    NotifyEvent(kEventCleared);
}

// The state stores as the state save sees them. Level designers place store objects (a class of
// the game-object layer) in levels; a store entering a scene links itself at the head of one of
// the scene's two store lists, so that iteration meets the most recently entered store first.
// A mono-state store lists objects whose save states are captured one by one; a multi-state store
// keeps one progress index that selects among prepared states.
//
// The game-object layer also answers the save-state protocol of its objects through
// qIGoStateAccess, installed when it registers its classes.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qCGameObject;
class qIMetaClass;
class qISerializable;

// A game object that is a state store.
class qIGoStateStore
{
public:
    virtual ~qIGoStateStore() = default;
};

class qIMonoStateStore : public qIGoStateStore, public qCTNodeListNode<qIMonoStateStore>
{
public:
    // The store itself, as the game object its pointers find.
    virtual qCGameObject* GetStoreObject() = 0;
    virtual const qCTString<qChar>& GetStoreName() const = 0;
    // Empty, or the one level whose objects the store may list.
    virtual const qCTString<qChar>& GetContextFilter() const = 0;
    virtual u32 GetEntryCount() const = 0;
    // "<level name>:<object name>".
    virtual const qCTString<qChar>& GetEntryPath(u32 index) const = 0;
    // The object the entry's path finds now, or null; nothing is kept.
    virtual qCGameObject* FindEntryObject(u32 index) = 0;
    // Whether an entry names the object (the name part of its path) and its path finds it now.
    virtual bool Contains(qCGameObject* object) = 0;
};

class qIMultiStateStore : public qIGoStateStore, public qCTNodeListNode<qIMultiStateStore>
{
public:
    virtual qCGameObject* GetStoreObject() = 0;
    virtual const qCTString<qChar>& GetStoreName() const = 0;
    virtual u32 GetState() const = 0;
    // The index becomes current; with apply, every registered apply object shows it.
    virtual void SetState(u32 index, bool apply) = 0;
};

using qCMonoStateStoreList = qCTNodeList<qIMonoStateStore>;
using qCMultiStateStoreList = qCTNodeList<qIMultiStateStore>;

// The store a game object is, or null (null for null).
qIMonoStateStore* AsMonoStateStore(qCGameObject* object);
qIMultiStateStore* AsMultiStateStore(qCGameObject* object);

// The save-state protocol of game objects.
class qIGoStateAccess
{
public:
    virtual ~qIGoStateAccess() = default;
    // The class of the object's save state; null or the "void" class: nothing to save.
    virtual const qIMetaClass* GetSaveStateClass(qCGameObject& object) = 0;
    // state is of the object's save-state class (callers check).
    virtual void FillSaveState(qCGameObject& object, qISerializable& state) = 0;
    // state is of the object's save-state class or derived from it (callers check).
    virtual void ApplySaveState(qCGameObject& object, qISerializable& state) = 0;
};
// Null until the game-object layer installed its protocol: objects then have nothing to save.
qIGoStateAccess* GetGoStateAccess();
void SetGoStateAccess(qIGoStateAccess* access);

// Whether path lies in the context: the context is empty, or path starts with it followed by ":".
bool PathLiesInContext(const qCTStringRef<qChar>& path, const qCTStringRef<qChar>& context);

// Game levels: the set of game objects one level file places, their game-object graph and the other
// stored objects that travel with them. The level set reads a level from its game stream and
// adds it to a scene; from then on its objects are objects of the scene. The level keeps its
// objects' names unique, tells listeners when objects come and go, and answers look-ups by name
// and by class.
//
// Objects are held as qCGameObject, a class of the game-object layer: the level reaches them
// through the scene-object face (AsSceneObject) and their meta classes.
#pragma once

#include "game_framework/GameSceneObject.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qCGameLevel;
class qCGameObject;
class qCGameScene;
class qCGoGraph;
class qIGame;
class qIMetaClass;

// What the event listeners of a level receive.
struct qSGameLevelEvent
{
    qCGameLevel* m_pLevel = nullptr;
    i32 m_iEvent = 0;
};

// The scene's list of levels.
using qCGameLevelList = qCTNodeList<qCGameLevel>;

class qCGameLevel : public qISerializable, public qCTNodeListNode<qCGameLevel>
{
    Q_META_CLASS(qCGameLevel, 0x00001690u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    // Event codes of the event listeners.
    enum : i32
    {
        kEventPostLoad = 0,
        kEventCleared = 1,
        kEventObjectAdded = 4,
        kEventObjectsRemoved = 5,
        kEventObjectRenamed = 6,
    };

    using GameObjects = qCTVector<qCGameObject*>;
    using OwnedObjects = qCTVector<qISerializable*>;
    using EventListeners = qCDelegateList<void(const qSGameLevelEvent&)>;
    using ActivationListeners = qCDelegateList<void(bool)>;

    // Empty, with a new empty game-object graph.
    qCGameLevel();
    // Clears the level (objects and owned objects destroyed) and deletes the graph.
    ~qCGameLevel() override;
    // A level owns its objects: copies would free them twice.
    qCGameLevel(const qCGameLevel&) = delete;
    qCGameLevel& operator=(const qCGameLevel&) = delete;

    // The objects, the graph (stored version 2 on), the owned objects (4 on); version 5 files carry
    // a vector of resource paths that is read and dropped. Reading deletes the graph first.
    bool Serialize(qISerializer& s) override;
    bool UpgradeClassInfo(qSClassInfoUpgrade&) override { return false; }
    // Every object's level becomes this level, then event 0.
    void PostLoad(qISerializerPostLoad& postLoad) override;
    bool NeedsPostLoad() const override { return true; }
    // Check on every object, in order.
    virtual void Check(u32 pass, qCCheckReport& report);

    // The first object whose name is name (case-sensitive); an empty name finds nothing.
    qCGameObject* FindGo(const qCTStringRef<qChar>& name) const;
    qCGameObject* Sc_FindGo(const char* name) const;
    // The first object whose type id is typeId.
    qCGameObject* FindGoOfClass(u32 typeId) const;
    // With an empty name the first object of T's class (by type id); otherwise the object named
    // name when its class is a kind of T's, else null.
    template <class T>
    T* FindGo(const qCTStringRef<qChar>& name) const
    {
        if (name.IsEmpty())
            return static_cast<T*>(FindGoOfClass(T::kTypeId));
        qCGameObject* found = FindGo(name);
        return found && IsObjectKindOf(found, T::s_pMetaClass) ? static_cast<T*>(found) : nullptr;
    }

    // The object takes the level's owner and this level, is appended, joins the level's scene when
    // there is one; then event 4.
    void AddGameObject(qCGameObject* object);
    // The object leaves the level's scene when there is one, its level and owner become null, it
    // leaves the vector (first occurrence); then event 5.
    void RemoveGameObject(qCGameObject* object);
    // The same for each object in order, with one event 5 at the end.
    void RemoveGameObjects(const GameObjects& objects);
    // Removes, destroys and frees every object marked for deletion.
    void DeleteMarkedGameObjects();
    // Gives object name; a name another object of the level carries is refused, or with makeUnique
    // replaced by the first free numbered form of it. Event 6 when the name changed.
    bool Rename(qCGameObject* object, const qCTStringRef<qChar>& name, bool makeUnique);
    // Calls the event listeners with {this, code}.
    void NotifyEvent(i32 code);

    // The owner is set on every object as well.
    void SetOwner(qIGame* owner);
    qIGame* GetOwner() const { return m_pOwner; }

    void AddOwnedObject(qISerializable* object);
    // Removes the first equal entry.
    void RemoveOwnedObject(qISerializable* object);
    // Destroys every owned object and frees the vector.
    void DeleteOwnedObjects();
    // The first owned object whose class is a kind of meta.
    qISerializable* FindOwnedObjectOfKind(const qIMetaClass* meta) const;
    const OwnedObjects& GetOwnedObjects() const { return m_vpOwnedObjects; }

    // Stores active and calls the activation listeners with it.
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }

    // Out of the scene, every object destroyed, then every owned object, the graph emptied; event 1.
    void Clear();

    const GameObjects& GetGameObjects() const { return m_vpGameObjects; }
    qCGoGraph* GetGoGraph() const { return m_pGoGraph; }
    EventListeners& GetEventListeners() { return m_oEventListeners; }
    ActivationListeners& GetActivationListeners() { return m_oActivationListeners; }
    // Set by the scene as the level joins and leaves it.
    qCGameScene* GetScene() const { return m_pScene; }
    void SetScene(qCGameScene* scene) { m_pScene = scene; }
    // The game object whose contents this level is (a prefab), or null for a level of its own.
    qCGameObject* GetHolder() const { return m_pHolder; }
    void SetHolder(qCGameObject* holder) { m_pHolder = holder; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    static bool IsObjectKindOf(qCGameObject* object, const qIMetaClass* meta);
    // Whether another object of the level than except carries name.
    bool IsNameTaken(const qCTStringRef<qChar>& name, const qCGameObject* except) const;
    // After a read: every listed object becomes the level's; entries held already are dropped and
    // reported. False when any was dropped.
    bool AdoptGameObjects(qISerializer& s);
    bool AdoptOwnedObjects(qISerializer& s);
    // Destroys the objects and the owned objects and empties the graph, telling nobody.
    void DestroyContents();
    // Takes object out of the scene and the level without telling the listeners.
    void DetachGameObject(qCGameObject* object);

    qCGoGraph* m_pGoGraph = nullptr;
    OwnedObjects m_vpOwnedObjects;
    EventListeners m_oEventListeners;
    ActivationListeners m_oActivationListeners;
    qCDelegateList<void()> m_oOtherListeners;
    qIGame* m_pOwner = nullptr;
    qCGameScene* m_pScene = nullptr;
    qCGameObject* m_pHolder = nullptr;
    bool m_bActive = false;
    bool m_bSecondFlag = false;
    GameObjects m_vpGameObjects;
};

// The context every game object a game stream keeps receives as its owner: the game that is
// current while levels are parsed (null when none).
qIGame* GetGameObjectContext();
void SetGameObjectContext(qIGame* context);

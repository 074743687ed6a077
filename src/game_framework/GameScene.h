// Game scenes: the world a running game lives in. A scene owns its contexts (per-scene services),
// its game objects' run state, the scene graph and two step lists run once per frame: the
// unscaled list sees real time, the scaled list the scene's time after pause, freeze, time scale
// and the debug speed keys. Steps of the scaled list, highest priority first: the objects' game
// update (5000), the scene-call queue (4000), the scene graph (0) and the delayed game calls
// (-2000); contexts add their own steps to either list.
//
// Levels reach the scene through its level set: a master-level request is applied at the
// next Update, which makes the manager load the new level set; levels joining and leaving bring
// their objects in and out of the scene.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/GameCall.h"
#include "game_framework/GameSceneObject.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/SceneCallQueue.h"
#include "game_framework/SceneContext.h"
#include "game_framework/StateStores.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/SmallTypes.h"
#include "meta/ClassRegistration.h"
#include "render/scenegraph/SceneGraph.h"

#include <unordered_set>

class qCCameraSceneContext;
class qCCheckReport;
class qCGameObject;
class qCGpnSceneContext;
class qIGoPtrOwnerContextLister;
class qCImRenderer;
class qIGame;
class qIPhysicSceneContext;
class qIPhysicWorld;
class qCOcclusionSceneContext;

class qIGameScene
{
    Q_META_CLASS(qIGameScene, 0x0146FD51u)

public:
    qIGameScene() = default;
    qIGameScene(const qIGameScene&) = delete;
    qIGameScene& operator=(const qIGameScene&) = delete;
    // Detaches and deletes the contexts still attached.
    virtual ~qIGameScene();

    // Links the context at the head of the list, then calls its Attach. A context attached to a
    // scene already is refused (with a warning).
    virtual void AddContext(qIGameSceneContext* context);
    // Calls the context's Detach, then unlinks it; the caller owns it again. A context of another
    // scene is left alone.
    virtual void RemoveContext(qIGameSceneContext* context);
    // The UI layer the scene's screen blocs show in: 0x80000000, none, for every scene of the game.
    virtual u32 GetUiLayer() const { return 0x80000000u; }
    // A query the engine answers with 0x80000000 and never overrides.
    virtual u32 GetReservedValue1() const { return 0x80000000u; }

    // The first context, newest first, that the tester accepts; null when none.
    qIGameSceneContext* FindContext(const qISceneContextTester& tester) const;
    const qCSceneContextList& GetContexts() const { return m_oContexts; }

    // Makes a context of class T in the engine's heap (at T's alignment) and adds it; the scene
    // owns it from then on.
    template <class T>
    T* CreateContext()
    {
        T* context = new T();
        AddContext(context);
        return context;
    }

    qCScheduler& GetScaledSteps() { return m_oScaledSteps; }
    qCScheduler& GetUnscaledSteps() { return m_oUnscaledSteps; }
    qCMessageQueue& GetCallQueue() { return m_oCallQueue; }

    // Published by the scene's physics context while it is attached; null otherwise.
    qIPhysicSceneContext* GetPhysicSceneContext() const { return m_pPhysicSceneContext; }
    qIPhysicWorld* GetPhysicWorld() const { return m_pPhysicWorld; }
    void SetPhysicSceneContext(qIPhysicSceneContext* context) { m_pPhysicSceneContext = context; }
    void SetPhysicWorld(qIPhysicWorld* world) { m_pPhysicWorld = world; }
    // Published by the scene's occlusion context while it is attached; null otherwise.
    qCOcclusionSceneContext* GetOcclusionSceneContext() const { return m_pOcclusionSceneContext; }
    void SetOcclusionSceneContext(qCOcclusionSceneContext* context) { m_pOcclusionSceneContext = context; }
    // Written by the GPN context while it is attached; null otherwise.
    qCGpnSceneContext* GetGpnSceneContext() const { return m_pGpnSceneContext; }
    void SetGpnSceneContext(qCGpnSceneContext* context) { m_pGpnSceneContext = context; }

protected:
    // Removes and deletes every context; the scene classes call it before their own members go.
    void DeleteContexts();
    // Calls visit on every context from the head. Contexts added meanwhile land at the head, ahead
    // of the walk, and are not visited; contexts removed (or deleted) meanwhile are not visited.
    template <class F>
    void ForEachContext(F&& visit)
    {
        qCTVector<qIGameSceneContext*> contexts;
        for (qIGameSceneContext* context : m_oContexts)
            contexts.Append(context);
        for (qIGameSceneContext* context : contexts)
            if (IsContextListed(context))
                visit(context);
    }
    // Compares addresses only: context may have been deleted.
    bool IsContextListed(const qIGameSceneContext* context) const
    {
        for (const qIGameSceneContext* listed : m_oContexts)
            if (listed == context)
                return true;
        return false;
    }

    qCSceneContextList m_oContexts;
    qCMessageQueue m_oCallQueue;
    qCScheduler m_oScaledSteps;
    qCScheduler m_oUnscaledSteps;
    qIPhysicSceneContext* m_pPhysicSceneContext = nullptr;
    qIPhysicWorld* m_pPhysicWorld = nullptr;
    qCOcclusionSceneContext* m_pOcclusionSceneContext = nullptr;
    qCGpnSceneContext* m_pGpnSceneContext = nullptr;
};

// The typed accessors of context classes are built on these (one per class, with the tester kind
// the class is looked up by): the first context of the scene's list, newest first, of exactly T's
// class, or of T's class or a derived one. A null scene, or one without such a context, gives null;
// asking creates nothing.
template <class T>
T* FindSceneContextOfSameType(const qIGameScene* scene)
{
    if (!scene)
        return nullptr;
    return static_cast<T*>(scene->FindContext(_qCTSameTypeTester<qIGameSceneContext, T>()));
}

template <class T>
T* FindSceneContextOfKind(const qIGameScene* scene)
{
    if (!scene)
        return nullptr;
    return static_cast<T*>(scene->FindContext(_qCTKindOfTypeTester<qIGameSceneContext, T>()));
}

// The scene graph of a game scene; null for another kind of scene or none.
qCSceneGraph* FindSceneGraph(qIGameScene* scene);

// A level as the game names it in the scene's set of loaded levels: two strings and a flag byte.
// The empty key has two empty strings and flag 1.
struct qSLevelKey
{
    qCTString<qChar> m_sFirst;
    qCTString<qChar> m_sSecond;
    u8 m_uFlag = 1;

    friend bool operator==(const qSLevelKey& a, const qSLevelKey& b)
    {
        return a.m_uFlag == b.m_uFlag && a.m_sFirst == b.m_sFirst && a.m_sSecond == b.m_sSecond;
    }
};

template <>
struct qSIsRelocatable<qSLevelKey> : std::true_type
{
};

class qCGameScene : public qIGameScene
{
    Q_META_CLASS(qCGameScene, 0x01563F91u)

public:
    using Objects = qCTVector<qIGameSceneObject*>;
    using PauseListeners = qCDelegateList<void(bool)>;
    using ObjectTester = qITTester<qIGameSceneObject>;
    using MasterLevelListeners = qCDelegateList<void(const qSResourcePath*)>;
    using LevelSetListeners = qCDelegateList<void()>;

    // qCMultiGameObject: its objects enter the scene ahead of the others of their level.
    static constexpr u32 kMultiGameObjectTypeId = 5720;
    static constexpr i32 kObjectUpdatePriority = 5000;
    static constexpr i32 kCallQueuePriority = 4000;
    static constexpr i32 kDelayedGameCallPriority = -2000;
    // The pad's analog pair that speeds the scene up; kNoDebugSpeedPair for none.
    static constexpr u32 kDefaultDebugSpeedPair = 9;
    static constexpr u32 kNoDebugSpeedPair = 16;
    static constexpr f32 kSingleStep = 1.0f / 60.0f;
    // The debug keys: (key, source) of the pause toggle, the single step and fast forward.
    static constexpr u32 kPauseToggleKey = 16, kPauseToggleSource = 4;
    static constexpr u32 kSingleStepKey = 16, kSingleStepSource = 3;
    static constexpr u32 kFastForwardKey = 6, kFastForwardSource = 4;

    explicit qCGameScene(i32 sceneParameter = 0);
    ~qCGameScene() override;

    // Asks the owning game, then every level, then every context (newest first).
    virtual void Check(u32 pass, qCCheckReport& report);
    // Stores the value and tells the pause listeners.
    virtual void SetPaused(bool paused);
    virtual const Objects& GetGameObjects() const { return m_vpObjects; }
    // Moves on whenever an object joins or leaves the scene: a cached view of the objects is
    // current while it holds.
    u64 GetGameObjectsRevision() const { return m_uObjectsRevision; }
    // The first object, in scene order, whose whole name is name (case-sensitive).
    virtual qIGameSceneObject* FindGo(const qCTStringRef<qChar>& name) const;
    // A game-object pointer's look-up: "scene" the whole scene, another context the level of that
    // short name; null when nothing matches.
    qCGameObject* FindGoInContext(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context);
    // What a context stands for: "scene" this scene, another name the level of that short name;
    // the empty context when nothing matches.
    qSGoPtrContext GetGoPtrContext(const qCTStringRef<qChar>& context);
    // The short names of the levels, in level order.
    void ListLevelContexts(qIGoPtrOwnerContextLister& lister);
    // "qCBasicOctree" for true, "qCNullPartitioner" for false (null while not registered).
    virtual qIMetaClass* GetPartitionerClass(bool octree) const;
    virtual f32 GetSceneFloat() const { return 5.0f; }
    // When the root game state enters: the scene graph's partition 0 (null partitioner) and 1
    // (octree), made through GetPartitionerClass with the parameter GetSceneFloat. False
    // (reported) when a class is missing; that slot stays empty.
    bool InstallScenePartitions();
    // Asked before a cinematic object plays its timeline; every scene of the game allows it.
    virtual bool MayPlayCinematic() const { return true; }
    // After saved object states were applied.
    virtual void OnStatesRestored() {}
    // Captures the scene's state (a game save) and writes it to path as an object binary file,
    // durably: the file is either the old one or the whole new one. False (reported) on failure.
    virtual bool SaveState(const qCTStringRef<qChar>& path);
    // Two operations the game's scene gives behaviour of its own.
    virtual void OnGameOperation0() {}
    virtual void OnGameOperation1() {}
    virtual void StartGame();
    virtual void StopGame();
    // Applies a master-level request (levels), then, unless paused or frozen, advances the scene
    // time and runs the scaled list.
    virtual void Update(const qSTime& time);
    // The scene's debug pass: every context, then every object (their debug-draw flags decide).
    void DebugDraw(qCImRenderer& renderer);
    virtual void ResetGameObjects(const Objects& objects);
    // Each object gets OnGameStart, then those with a game update join the update list.
    virtual void StartGameObjects(const Objects& objects);
    // The objects leave the update list, then each gets OnGameStop.
    virtual void StopGameObjects(const Objects& objects);
    // The scene's context factory: a game's scene adds the contexts it runs with when it is set up,
    // and removes and deletes them when it is torn down (the base: none, and all of them).
    virtual void CreateContexts() {}
    virtual void DestroyContexts() { DeleteContexts(); }

    // The per-frame entry; flags[0] asks for a pause, flags[1] for a single step.
    void Frame(const qSTime& time, const bool flags[2]);
    // StartGame and StopGame as the game states call them.
    void TimedStartGame();
    void TimedStopGame();

    // A level joins: it goes at the head of the level list, its objects join the scene (multi
    // objects enter first), take the scene's game as owner and, when the scene runs, start.
    void AddLevel(qCGameLevel* level, bool notify);
    // A level leaves: its objects stop (when the scene runs), exit and leave the scene.
    void RemoveLevel(qCGameLevel* level);
    // RemoveLevel, then the level is cleared.
    void RemoveAndClearLevel(qCGameLevel* level);
    const qCGameLevelList& GetLevels() const { return m_lLevels; }
    i32 GetLevelChangeDepth() const { return m_iLevelChangeDepth; }

    // The master level: a request is applied at the next Update. An empty path asks for nothing.
    void RequestMasterLevel(const qSResourcePath& path);
    // Unloads the current master level and forgets it.
    void UnloadMasterLevel();
    const qSResourcePath& GetMasterLevel() const { return m_oMasterLevel; }
    const qSResourcePath& GetRequestedMasterLevel() const { return m_oRequestedMasterLevel; }
    void NotifyMasterLevelRequested(const qSResourcePath& path);
    MasterLevelListeners& GetMasterLevelRequestedListeners() { return m_oMasterLevelRequested; }
    MasterLevelListeners& GetMasterLevelChangedListeners() { return m_oMasterLevelChanged; }
    void SetPurgeOnLevelChange(bool purge) { m_bPurgeOnLevelChange = purge; }
    bool GetPurgeOnLevelChange() const { return m_bPurgeOnLevelChange; }
    qCSceneLevelSet& GetLevelSet() { return m_oLevelSet; }
    // The game's set of loaded levels: each change is applied, then the listeners are told.
    void AddLoadedLevelKey(const qSLevelKey& key);
    void RemoveLoadedLevelKey(const qSLevelKey& key);
    bool HasLoadedLevelKey(const qSLevelKey& key) const;
    const qCTVector<qSLevelKey>& GetLoadedLevelKeys() const { return m_vLoadedLevelKeys; }
    LevelSetListeners& GetLevelSetChangedListeners() { return m_oLevelSetChanged; }

    // The state stores in the scene: each links itself at the head as it enters.
    qCMonoStateStoreList& GetMonoStateStores() { return m_lMonoStateStores; }
    qCMultiStateStoreList& GetMultiStateStores() { return m_lMultiStateStores; }

    // Objects joining and leaving the scene one by one (levels add and remove theirs this way).
    void AddGameObject(qIGameSceneObject* object);
    void RemoveGameObject(qIGameSceneObject* object);
    // For an object destroyed while in the scene: it leaves the update list, the object vector and
    // the call queue without being told anything.
    void DropGameObject(qIGameSceneObject* object);

    void SetFrozen(bool frozen) { m_bFrozen = frozen; }
    // OnSceneChanged for every object of every level that asks for it / for these objects.
    void NotifySceneChanged();
    void NotifySceneChangedObjects(const Objects& objects);

    // The named-object table.
    void AddNamedObject(const char* name, const qCTypedPtr& value);
    // Removes the first entry whose object is object.
    void RemoveNamedObject(const void* object);
    // The value of the first entry named exactly name; a null typed pointer when none.
    qCTypedPtr FindNamedObject(const char* name) const;

    qIGameSceneObject* FindBasicFModEventGo(const qCTStringRef<qChar>& name) const;
    qIGameSceneObject* FindGoByTester(const ObjectTester& tester) const;
    qIGameSceneObject* FindRvoTestSceneGo() const;

    // The nearest object whose name contains subName, at most maxRadius from position (a 3D
    // vector, or a game object whose world position is taken); on equal distances the later
    // object in scene order wins. Null without a usable position.
    qIGameSceneObject* FindNearestGoContaining(const char* subName, qCTypedPtr position, f32 maxRadius) const;
    // Every such object, in scene order.
    Objects FindAllGoContaining(const char* subName, qCTypedPtr position, f32 maxRadius) const;

    // The reflected look-ups of level data (game objects as qCGameObject).
    qCTypedPtr Sc_FindObject(const char* name) const { return FindNamedObject(name); }
    qCGameObject* Sc_FindGo(const char* name) const;
    qCGameObject* Sc_FindNearestGoContaining(const char* subName, qCTypedPtr position, f32 maxRadius) const
    {
        return AsGameObject(FindNearestGoContaining(subName, position, maxRadius));
    }
    // Game objects only.
    qCTVector<qCGameObject*> Sc_FindAllGoContaining(const char* subName, qCTypedPtr position, f32 maxRadius) const;

    // State.
    bool IsStarted() const { return m_bStarted; }
    bool IsPaused() const { return m_bPaused; }
    bool IsFrozen() const { return m_bFrozen; }
    const qSTime& GetSceneTime() const { return m_oSceneTime; }
    // The scene's camera context while it is attached (it sets and clears this); null otherwise.
    qCCameraSceneContext* GetCameraContext() const { return m_pCameraContext; }
    void SetCameraContext(qCCameraSceneContext* context) { m_pCameraContext = context; }
    const qSTime& GetUnscaledTime() const { return m_oUnscaledTime; }
    f32 GetTimeScale() const { return m_fTimeScale; }
    void SetTimeScale(f32 scale) { m_fTimeScale = scale; }
    f32 GetEffectiveTimeRatio() const { return m_fEffectiveTimeRatio; }
    bool IsDebugPaused() const { return m_bDebugPaused; }
    void SetDebugPaused(bool paused) { m_bDebugPaused = paused; }
    bool IsDebugSpeedEnabled() const { return m_bDebugSpeedEnabled; }
    void SetDebugSpeedEnabled(bool enabled) { m_bDebugSpeedEnabled = enabled; }
    u32 GetDebugSpeedPair() const { return m_uDebugSpeedPair; }
    void SetDebugSpeedPair(u32 pair) { m_uDebugSpeedPair = pair; }
    i32 GetSceneParameter() const { return m_iSceneParameter; }
    // Height-map tiles holding geometry are shown whatever their generator's visibility (off at
    // construction).
    bool IsTileDisplayOn() const { return m_bTileDisplay; }
    void SetTileDisplay(bool on) { m_bTileDisplay = on; }
    // A counter raised and lowered by one.
    void ChangeCounter(bool raise) { m_iCounter += raise ? 1 : -1; }
    i32 GetCounter() const { return m_iCounter; }

    const Objects& GetUpdateList() const { return m_vpUpdateList; }
    PauseListeners& GetPauseListeners() { return m_oPauseListeners; }
    qCSceneGraph& GetSceneGraph() { return m_oSceneGraph; }
    qCGameCallScheduleStep& GetGameCallStep() { return m_oGameCallStep; }
    qIGame* GetGame() const { return m_pGame; }
    void SetGame(qIGame* game) { m_pGame = game; }
    const qCTString<qChar>& GetSceneName() const { return m_sSceneName; }
    void SetSceneName(const qCTStringRef<qChar>& name) { m_sSceneName = name; }

    qCInputKeyAction& GetPauseToggleKey() { return m_oPauseToggleKey; }
    qCInputKeyAction& GetSingleStepKey() { return m_oSingleStepKey; }
    qCInputKeyAction& GetFastForwardKey() { return m_oFastForwardKey; }

    static void _RegisterMembers(qIMetaClass* meta);

    // Whether an area mark switching between axis-aligned and oriented placement queues a
    // rebuild of the navigation around it. Nothing in the engine sets it; editors may.
    bool m_bRebuildOnMarkOrientation = false;

private:
    // The object-update step: every object of the update list, those appended meanwhile included.
    void _UpdateObjects(const qSTime& time);
    // The queue step.
    void _RunCallQueue(const qSTime& time);
    // Takes object off the update list; a pass in progress goes on with the object that followed it.
    void LeaveUpdateList(qIGameSceneObject* object);
    // The same for many objects in one pass over the list.
    void LeaveUpdateList(const Objects& objects);
    // Whether the level holding object has joined a scene (objects enter scenes with their levels).
    static bool IsLevelInScene(const qCGameLevel* level);
    // The scene objects of a level's game objects.
    static Objects SceneObjectsOf(const qCGameLevel* level);
    // Applies a requested master level (the first step of Update).
    void ApplyMasterLevelRequest();
    // The position a look-up measures from; false when position gives none.
    static bool GetLookUpPosition(const qCTypedPtr& position, qCVec3& out);

    qCSceneGraph m_oSceneGraph;
    qIGame* m_pGame = nullptr;
    qCTString<qChar> m_sSceneName;
    qCSceneLevelSet m_oLevelSet{this};
    qSResourcePath m_oMasterLevel;
    qSResourcePath m_oRequestedMasterLevel;
    MasterLevelListeners m_oMasterLevelRequested;
    MasterLevelListeners m_oMasterLevelChanged;
    bool m_bPurgeOnLevelChange = false;
    qCTVector<qSLevelKey> m_vLoadedLevelKeys;
    LevelSetListeners m_oLevelSetChanged;
    qCCallScheduleStep m_oObjectUpdateStep;
    qCCallScheduleStep m_oCallQueueStep;
    qCGameCallScheduleStep m_oGameCallStep;
    Objects m_vpObjects;
    u64 m_uObjectsRevision = 0;
    Objects m_vpUpdateList;
    // Who is in the two lists above: levels of 100,000 objects join and leave in linear time.
    std::unordered_set<const qIGameSceneObject*> m_oObjectSet;
    std::unordered_set<const qIGameSceneObject*> m_oUpdateSet;
    qCGameLevelList m_lLevels;
    qCMonoStateStoreList m_lMonoStateStores;
    qCMultiStateStoreList m_lMultiStateStores;
    i32 m_iLevelChangeDepth = 0;
    i32 m_iUpdateCursor = -1; // the object being updated, -1 outside the pass
    i32 m_iSceneParameter = 0;
    bool m_bTileDisplay = false;
    bool m_bStarted = false;
    qCCameraSceneContext* m_pCameraContext = nullptr;
    bool m_bPaused = false;
    bool m_bFrozen = false;
    qSTime m_oSceneTime;
    qSTime m_oUnscaledTime;
    f32 m_fTimeScale = 1.0f;
    f32 m_fEffectiveTimeRatio = 1.0f;
    PauseListeners m_oPauseListeners;
    qCTVector<qCTString<qChar>> m_vsNamedObjectNames;
    qCTVector<qCTypedPtr> m_vNamedObjects;
    qCInputKeyAction m_oPauseToggleKey{kPauseToggleKey, kPauseToggleSource};
    qCInputKeyAction m_oSingleStepKey{kSingleStepKey, kSingleStepSource};
    qCInputKeyAction m_oFastForwardKey{kFastForwardKey, kFastForwardSource};
    u32 m_uDebugSpeedPair = kDefaultDebugSpeedPair;
    bool m_bDebugPaused = false;
    bool m_bDebugSpeedEnabled = false;
    i32 m_iCounter = 0;
};

// The face a game object shows the game framework: the lifecycle calls the scene and its levels
// make, the identity and position the look-ups read, and the back-references and exit listeners
// the framework keeps. The game-object layer above implements it (qIGameObject).
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "platform/Types.h"

class qCCheckReport;
class qCGameLevel;
class qCGameObject;
class qCGameScene;
class qCImRenderer;
class qIGame;
class qIMetaClass;

// Level data sees the scene's objects as qCGameObject, a class of the game-object layer: its meta
// class is found by its type id once that layer registered it.
template <>
struct qSTMetaTypeOf<qCGameObject, void>
{
    static qIMetaType* Get();
};
template <class T, class>
struct qSTMetaTypeKeyOf;
template <>
struct qSTMetaTypeKeyOf<qCGameObject, void>
{
    static void Append(qSMetaTypeKey& key) { key.Append(0x00001792u); }
};

class qIGameSceneObject
{
public:
    // Called with the object after it left the scene (after OnExitScene).
    using ExitListeners = qCDelegateList<void(qIGameSceneObject*)>;

    qIGameSceneObject() = default;
    qIGameSceneObject(const qIGameSceneObject&) = delete;
    qIGameSceneObject& operator=(const qIGameSceneObject&) = delete;
    virtual ~qIGameSceneObject() = default;

    virtual qIMetaClass* GetMetaClass() const = 0;
    virtual u32 GetTypeId() const = 0;

    virtual void OnEnterScene() = 0;
    virtual void OnSceneChanged() = 0;
    virtual void OnExitScene() = 0;
    virtual void Check(u32 pass, qCCheckReport& report) = 0;
    virtual void OnGameStart() = 0;
    virtual void OnGameStop() = 0;
    virtual void OnGameReset() = 0;
    virtual void GameUpdate(const qSTime& time) = 0;
    // Puts the object on the scene's update list while the game runs.
    virtual bool HasGameUpdate() const = 0;
    // Told once its level has let it go (it may live on outside any level).
    virtual void OnLeftLevel() {}
    virtual qCVec3 GetWorldPosition() const = 0;
    // Left out of cooked levels: a game stream drops such objects.
    virtual bool IsExcluded() const { return false; }
    // The object's part of the scene's debug pass; its debug-draw flags decide what it draws.
    virtual void DrawDebug(qCImRenderer&) {}

    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }
    void ClearName() { m_sName.Clear(); }

    // Kept by the scene and the levels.
    qIGame* GetGame() const { return m_pGame; }
    void SetGame(qIGame* game) { m_pGame = game; }
    qCGameScene* GetScene() const { return m_pScene; }
    void SetScene(qCGameScene* scene) { m_pScene = scene; }
    qCGameLevel* GetLevel() const { return m_pLevel; }
    void SetLevel(qCGameLevel* level) { m_pLevel = level; }

    // Asks for OnSceneChanged when the scene's set of levels changes (on by default).
    bool WantsSceneChanged() const { return m_bSceneChange; }
    void SetWantsSceneChanged(bool wants) { m_bSceneChange = wants; }

    ExitListeners& GetExitListeners() { return m_oExitListeners; }

    // Levels delete marked objects in DeleteMarkedGameObjects.
    bool IsMarkedForDeletion() const { return m_bMarkedForDeletion; }
    void SetMarkedForDeletion(bool marked) { m_bMarkedForDeletion = marked; }

private:
    qCTString<qChar> m_sName;
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    qCGameLevel* m_pLevel = nullptr;
    bool m_bSceneChange = true;
    bool m_bMarkedForDeletion = false;
    ExitListeners m_oExitListeners;
};

// The object as level data sees it: the qCGameObject it is (reflected objects are known by their
// address), or null for an object that is no game object.
qCGameObject* AsGameObject(qIGameSceneObject* object);
// The scene object a game object is (null for null).
qIGameSceneObject* AsSceneObject(qCGameObject* object);

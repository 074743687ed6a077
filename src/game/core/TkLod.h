// The game's level-of-detail system: levels (a radius per performance profile and a re-evaluation
// spread), named categories of levels, computers that measure an entity's distance from a
// reference (the main camera, a game object or the player character) and choose its level, the
// manager game object that holds categories and a computer, and the scene context whose step
// re-evaluates a budgeted slice of every level's queue each scaled update.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/NodeList.h"
#include "kernel/hashing/HashId.h"
#include "maths/Vector.h"
#include "meta/GoPtr.h"
#include "kernel/serialize/Serializer.h"
#include "meta/Serializable.h"

class qCTkEntityCpntLod;
class qCTkLodManagerGo;
class qITkLodComputer;

using qCTkLodQueue = qCTNodeList<qCTkEntityCpntLod>;

// One level of a category.
class qCTkLODSettings : public qISerializable
{
    Q_META_CLASS(qCTkLODSettings, 0x140FCD28u)

public:
    qCTkLODSettings();
    // The copy starts with an empty queue.
    qCTkLODSettings(const qCTkLODSettings& other);
    qCTkLODSettings& operator=(const qCTkLODSettings& other);
    // Components still queued are let go (their links cleared).
    ~qCTkLODSettings() override;

    // 1.0 files hold one distance for every profile; a spread of 0 read from data becomes 1.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;

    // Re-evaluates the head of the queue: count / spread + 1 components (all with all).
    void ProcessQueue(qITkLodComputer& computer, bool all);
    // Every component of this queue set to level.
    void ForceAll(u32 level);
    f32 GetDistance() const { return m_oDistance.Get(); }

    qCFloatPerformanceProfileValue m_oDistance;
    f32 m_fUnusedValue = 0.0f;
    u32 m_uSpreadSteps = 1;
    qCTkLodQueue m_oQueue;
};

template <class T>
void qTkDeleteAll(qCTVector<T*>& vector)
{
    for (T* element : vector)
        delete element;
    vector.Clear();
}

// Owned levels and categories are kept by pointer: their queues are linked to the components, and
// vectors move their elements as bytes. They are stored inline as objects all the same.
template <class T>
bool qTkSerializeOwnedVector(qISerializer& s, qCTVector<T*>& vector)
{
    if (!s.IsSaving() && !s.IsReleasing())
        qTkDeleteAll(vector);
    return SerializeVectorWith(s, vector, [](qISerializer& ser, T*& element, const char* label) {
        if (!element)
            element = new T;
        return ser.SerializeObject(*element, label);
    });
}


class qCTkLODCategory : public qISerializable
{
    Q_META_CLASS(qCTkLODCategory, 0x140FCD29u)

public:
    qCTkLODCategory() = default;
    qCTkLODCategory(const qCTkLODCategory& other);
    qCTkLODCategory& operator=(const qCTkLODCategory&) = delete;
    ~qCTkLODCategory() override { qTkDeleteAll(m_vLevels); }

    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override;

    u32 GetLevelCount() const { return m_vLevels.GetCount(); }
    // Into the queue of the component's current level; out of it.
    void Enqueue(qCTkEntityCpntLod& cpnt);
    static void Dequeue(qCTkEntityCpntLod& cpnt);
    // Every component queued at another level set to level; nothing for a level past the last.
    void ForceLevel(i32 level);
    // One LOD step of the category for manager (forced, budgeted or parked at the last level).
    void Process(qCTkLodManagerGo& manager);

    qCHashId m_oName;
    qCTVector<qCTkLODSettings*> m_vLevels; // owned
    i32 m_iForcedLevel = -1;
};

class qITkLodComputer : public qISerializable
{
    Q_META_CLASS(qITkLodComputer, 0x140FC3CCu)

public:
    virtual void ResolveLinks() {}
    virtual void OnSceneChanged() {}
    virtual void UnresolveLinks() {}
    virtual void SetManager(qCTkLodManagerGo* manager) { m_pManager = manager; }
    virtual void UpdateReference() {}
    // The farthest level whose radius the component's entity is outside of; 0 inside them all.
    virtual void ComputeLevel(qCTkEntityCpntLod& cpnt);
    virtual bool IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const = 0;

    qCTkLodManagerGo* GetManager() const { return m_pManager; }
    const qCVec3& GetReference() const { return m_v3Reference; }
    void SetReference(const qCVec3& reference) { m_v3Reference = reference; }

protected:
    qCTkLodManagerGo* m_pManager = nullptr;
    qCVec3 m_v3Reference{0.0f, 0.0f, 0.0f};
};

// From the game's main camera.
class qCTkLodComputerCameraDistance : public qITkLodComputer
{
    Q_META_CLASS(qCTkLodComputerCameraDistance, 0x1413D2C3u)

public:
    void UpdateReference() override;
    bool IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const override;
};

// From a game object of the level.
class qCTkLodComputerGODistance : public qITkLodComputer
{
    Q_META_CLASS(qCTkLodComputerGODistance, 0x140FC3CEu)

public:
    qCTkLodComputerGODistance() = default;
    // The copy's target pointer starts empty.
    qCTkLodComputerGODistance(const qCTkLodComputerGODistance& other);

    bool Serialize(qISerializer& s) override { return m_oTarget.Serialize(s); }
    void SetManager(qCTkLodManagerGo* manager) override;
    void ResolveLinks() override;
    void OnSceneChanged() override;
    void UnresolveLinks() override;
    void UpdateReference() override;
    bool IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const override;

    // A target pointer whose owner follows the manager.
    class COwnedGoPtr : public qCTGoPtr<qCGameObject>
    {
    public:
        void SetOwner(qIGoPtrOwner* owner) { m_pOwner = owner; }
    };
    COwnedGoPtr m_oTarget;
};

// From the player character, with the scene's margin added to every radius. Without a character
// every component is at level 0.
class qCTkLodComputerCharacterDistance : public qITkLodComputer
{
    Q_META_CLASS(qCTkLodComputerCharacterDistance, 0x140FC3CDu)

public:
    // Where the player character of a scene stands and the margin of the scene; false without one.
    using CharacterSource = bool (*)(const qIGameScene* scene, qCVec3& position, f32& margin);
    static void SetCharacterSource(CharacterSource source);

    void UpdateReference() override;
    void ComputeLevel(qCTkEntityCpntLod& cpnt) override;
    bool IsWithin(const qCTkLODSettings& level, const qCTkEntityCpntLod& cpnt) const override;

    f32 m_fMargin = 0.0f;

private:
    bool HasCharacter(qCVec3* position, f32* margin) const;
};

class qCTkLodSceneContext;

class qCTkLodManagerGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTkLodManagerGo, 0x140FCD2Au)

public:
    qCTkLodManagerGo() = default;
    ~qCTkLodManagerGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;

    // A computer of the class of m_uComputerClassId (none for 0 or an unknown or abstract class).
    void CreateComputer();
    void DestroyComputer();
    qITkLodComputer* GetComputer() const { return m_pComputer; }
    qCTkLodSceneContext* GetLodContext() const;

    qITkLodComputer* m_pComputer = nullptr; // owned
    qCTVector<qCTkLODCategory*> m_vCategories; // owned
    u32 m_uComputerClassId = 0;
    bool m_bForceFullUpdate = false;
};

class qCTkLodSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkLodSceneContext, 0x140E8FA3u)

public:
    static constexpr i32 kStepPriority = -3000;

    qCTkLodSceneContext();
    static qCTkLodSceneContext* Find(const qIGameScene* scene);

    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    // One LOD step over every manager.
    void Update();
    void ForceFullUpdate();
    qCTkLODCategory* FindCategory(u32 nameId) const;
    void CollectCategoryNames(qCTVector<qCHashId>& out) const;
    void AddManager(qCTkLodManagerGo* manager) { m_vManagers.Append(manager); }
    void RemoveManager(qCTkLodManagerGo* manager);
    const qCTVector<qCTkLodManagerGo*>& GetManagers() const { return m_vManagers; }
    bool IsGameStarted() const;

private:
    void Step(const qSTime&) { Update(); }

    qCCallScheduleStep m_oUpdateStep;
    qCTVector<qCTkLodManagerGo*> m_vManagers;
};

// Whether the main view's pipeline uses its LoD distances (true without the game's pipeline).
bool qTkUsesLoDDistances();

// Brings interactors and interactibles together. Interactibles (pickups, heals, bumpers, attacks,
// spikes...) register under one of 26 interaction types; interactors (carried by the characters)
// register under the type they look for. Every frame each interactor is told of the interactibles
// of its type it touches: those of the simple method by a sphere test through one quadtree per
// type, those of the collider method through the overlaps of the interactor's physics volume.
// The game scene makes one; its update runs on the scene's scaled list at 7010. Main thread only.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "partitioning/BasicQuadTree2.h"

#include <memory>

class qCEntity;
class qIEntityCpnt;
class qITkInteractor;

// What the context reads of an interactible (the entity component implements it).
class qITkInteractible
{
public:
    virtual ~qITkInteractible() = default;
    virtual u32 GetInteractionType() const = 0;   // a qETkInteractionType value
    virtual u32 GetInteractionMethod() const = 0; // 0 simple, 1 collider
    virtual f32 GetInteractionRadius() const = 0;
    virtual qCVec3 GetInteractionPosition() const = 0;
    // The physics object overlaps are matched against (collider method); null for none.
    virtual const void* GetInteractionPhysicObject() const { return nullptr; }
    // An interactor in reach asks to interact; false refuses.
    virtual bool OnInteract(qITkInteractor& interactor)
    {
        (void)interactor;
        return true;
    }
    // The interactor's pass no longer accepted this interactible.
    virtual void OnInteractionEnd(qITkInteractor& interactor) { (void)interactor; }
    // Whether the cooldown since the last accepted interaction has elapsed.
    virtual bool IsReady() const { return true; }
    // The entity whose going away ends the contact; null when none.
    virtual qCEntity* GetInteractibleEntity() const { return nullptr; }
    // The entity component behind the interactible (its class decides some interactors' rules).
    virtual const qIEntityCpnt* GetInteractibleCpnt() const { return nullptr; }
    // The player interactor's target changes (player interactibles show their highlight).
    virtual void SetTargeted(bool targeted) { (void)targeted; }
    // Whether an accepting interactor may queue its entity's notification.
    virtual bool AllowsInteractorNotify() const { return false; }

    // The quadtree agent of a simple interactible while it is registered.
    qIPartitioningAgent* m_pInteractionAgent = nullptr;
};

// A physics volume whose overlaps the collider method reads.
class qITkInteractionVolume
{
public:
    virtual ~qITkInteractionVolume() = default;
    virtual void RefreshOverlaps() = 0;
    virtual bool Overlaps(const void* physicObject) const = 0;
};

class qITkInteractor
{
public:
    virtual ~qITkInteractor() = default;
    virtual u32 GetInteractionType() const = 0;
    virtual u32 GetQueryMode() const = 0; // 0 sphere, 1 volume
    virtual f32 GetInteractionRadius() const = 0;
    virtual qCVec3 GetInteractionPosition() const = 0;
    virtual qITkInteractionVolume* GetInteractionVolume() const { return nullptr; }
    // One contact of this frame; reported every frame while it lasts.
    virtual void ReportInteraction(qITkInteractible& interactible) = 0;
    // The frame's reports are complete (also after none).
    virtual void EndInteractionReports() = 0;
    // The interactible leaves the context: no pointer to it may stay.
    virtual void ForgetInteractible(qITkInteractible& interactible) { (void)interactible; }
};

class qCTkInteractionSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkInteractionSceneContext, 0x137ACA18u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkInteractionSceneContext* Find(const qIGameScene* scene);
    static constexpr u32 kTypeCount = 26;
    static constexpr i32 kStepPriority = 7010;
    using Results = qCTVector<qITkInteractible*>;

    qCTkInteractionSceneContext();
    ~qCTkInteractionSceneContext() override;

    // Bounds every quadtree to (-1000, -1000, -1000)-(1000, 1000, 1000), makes their traversers
    // and adds the update step to the scaled list.
    void Attach(qIGameScene* scene) override;
    void Detach(qIGameScene* scene) override;

    // Types outside the 26 are refused (false).
    bool RegisterInteractible(qITkInteractible& interactible);
    void UnregisterInteractible(qITkInteractible& interactible);
    bool RegisterInteractor(qITkInteractor& interactor);
    void UnregisterInteractor(qITkInteractor& interactor);
    // Moves a simple interactible's agent to its current position.
    void MoveInteractible(qITkInteractible& interactible);

    // The per-interactor step at once; whether it reported a contact.
    bool QueryInteractor(qITkInteractor& interactor);
    Results QuerySphere(const qCVec3& centre, f32 radius, u32 type);
    Results QueryCollider(qITkInteractionVolume* volume, u32 type);

    // Every frame: the quadtrees re-sort, then each type's interactors, last registered first.
    void Update(const qSTime& time);

    u32 GetInteractibleCount(u32 type) const { return type < kTypeCount ? m_avInteractibles[type].GetCount() : 0; }
    u32 GetInteractorCount(u32 type) const { return type < kTypeCount ? m_avInteractors[type].GetCount() : 0; }

private:
    static void CollectQueryResult(void* context, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);

    qCCallScheduleStep m_oUpdateStep{kStepPriority};
    qSPartitioningVisitor m_oVisitor;
    std::unique_ptr<qCBasicQuadTree2[]> m_pTrees;
    // One traverser per quadtree: a traverser queries only the tree that made it.
    qIPartitioningTraverser* m_apTraversers[kTypeCount] = {};
    qCTVector<qITkInteractor*> m_avInteractors[kTypeCount];
    qCTVector<qITkInteractible*> m_avInteractibles[kTypeCount];
    Results m_vResults;
};

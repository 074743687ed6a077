// The Bullet world behind qIPhysicWorld: one discrete dynamics world per game scene. Objects
// enter the library with group and mask that pass everything; a pair filter on the pair cache and
// every query callback apply the engine's 64-bit rule instead, so that all 64 bits take part.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "kernel/containers/Vector.h"
#include "physics/BulletDebugDrawer.h"
#include "physics/BulletShapeCache.h"

#include <memory>

class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btGhostPairCallback;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btCollisionObject;
struct btBroadphaseProxy;
struct qSBulletPairFilter;
struct qSPhysicShapeSet;
class qIGhostShapeList;
class btPairCachingGhostObject;

// One broad-phase overlap of a ghost: the engine object on the other side (the other words stay 0).
struct qSGhostOverlap
{
    void* m_pReserved0 = nullptr;
    qIPhysicObject* m_pOther = nullptr;
    void* m_apReserved[2] = {nullptr, nullptr};
};

class qCBulletWorld : public qIPhysicWorld
{
    Q_META_CLASS(qCBulletWorld, 0x0142F629u)

public:
    qCBulletWorld();
    ~qCBulletWorld() override;

    // A non-positive or non-finite step is refused and logged; the old value stays.
    bool SetFixedTimeStep(f32 step);
    f32 GetFixedTimeStep() const { return m_fFixedTimeStep; }
    // 0: one variable step of the whole elapsed time.
    void SetMaxSubSteps(i32 count) { m_iMaxSubSteps = count < 0 ? 0 : count; }
    i32 GetMaxSubSteps() const { return m_iMaxSubSteps; }
    // On, with sub-steps, a long frame lengthens the sub-steps so that no time is dropped.
    void SetStretchTimeStep(bool stretch) { m_bStretchTimeStep = stretch; }
    bool GetStretchTimeStep() const { return m_bStretchTimeStep; }
    void SetForceUpdateAllAabbs(bool force);
    // Library sub-steps run since construction (tests and benchmarks).
    u32 GetSimulationStepCount() const { return m_uSimulationSteps; }
    f32 GetLastSubStep() const { return m_fLastSubStep; }

    // Draws the whole world through the renderer while debug drawing is enabled.
    void DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params) override;
    void SetDebugDrawEnabled(bool enabled) override { m_bDebugDraw = enabled; }
    void SetDebugHideNormals(bool hide) override { m_bHideNormals = hide; }
    void Step(const f32* elapsed) override;
    void SetGravity(const qCVec3& gravity) override;
    qCVec3 GetGravity() const override;

    qIStaticBox* CreateStaticBox(const qCPhysicFilter& filter, const qCVec3& halfExtents,
                                 const qSPhysicPlacement& placement) override;
    void DestroyStaticBox(qIStaticBox* object) override { DestroyObject(object); }
    qIStaticSphere* CreateStaticSphere(const qCPhysicFilter& filter, f32 radius, const qSPhysicPlacement& placement) override;
    void DestroyStaticSphere(qIStaticSphere* object) override { DestroyObject(object); }
    qIStaticCylinder* CreateStaticCylinder(const qCPhysicFilter& filter, f32 radius, f32 halfHeight,
                                           const qSPhysicPlacement& placement) override;
    void DestroyStaticCylinder(qIStaticCylinder* object) override { DestroyObject(object); }
    qIStaticCapsule* CreateStaticCapsule(const qCPhysicFilter& filter, f32 radius, f32 cylinderHeight,
                                         const qSPhysicPlacement& placement) override;
    void DestroyStaticCapsule(qIStaticCapsule* object) override { DestroyObject(object); }
    qIRigidObject* CreateStaticPrimitive(const qCPhysicFilter& filter, const qCExtentUnion& extent,
                                         const qSPhysicPlacement& placement) override;
    void DestroyStaticPrimitive(qIRigidObject* object) override { DestroyObject(object); }
    qIStaticConvex* CreateStaticConvex(const qCPhysicFilter& filter, const qSTriangleMesh& hull,
                                       const qSPhysicPlacement& placement) override;
    void DestroyStaticConvex(qIStaticConvex* object) override { DestroyObject(object); }
    qIStaticTriangleMesh* CreateStaticTriangleMesh(const qCPhysicFilter& filter, const qSTriangleMesh& mesh,
                                                   const qSPhysicPlacement& placement) override;
    void DestroyStaticTriangleMesh(qIStaticTriangleMesh* object) override { DestroyObject(object); }
    qIStaticSharedShapeList* CreateStaticSharedShapeList(const qCPhysicFilter& filter, qSPhysicShapeSet* shapes,
                                                         const qSPhysicPlacement& placement) override;
    void DestroyStaticSharedShapeList(qIStaticSharedShapeList* object) override { DestroyObject(object); }
    qIDynamicBox* CreateDynamicBox(const qCPhysicFilter& filter, f32 mass, const qCVec3& halfExtents) override;
    void DestroyDynamicBox(qIDynamicBox* object) override { DestroyObject(object); }
    qIDynamicSphere* CreateDynamicSphere(const qCPhysicFilter& filter, f32 mass, f32 radius) override;
    void DestroyDynamicSphere(qIDynamicSphere* object) override { DestroyObject(object); }
    qIDynamicCylinder* CreateDynamicCylinder(const qCPhysicFilter& filter, f32 mass, f32 radius, f32 halfHeight) override;
    void DestroyDynamicCylinder(qIDynamicCylinder* object) override { DestroyObject(object); }
    qIDynamicCapsule* CreateDynamicCapsule(const qCPhysicFilter& filter, f32 mass, f32 radius, f32 cylinderHeight) override;
    void DestroyDynamicCapsule(qIDynamicCapsule* object) override { DestroyObject(object); }
    qIPhysicCharacter* CreateCharacter(const qCPhysicFilter& filter, f32 radius, f32 height, f32 stepHeight) override;
    void DestroyCharacter(qIPhysicCharacter* object) override { DestroyObject(object); }
    qIDynamicConvex* CreateDynamicConvex(const qCPhysicFilter& filter, f32 mass, const qSTriangleMesh& hull) override;
    void DestroyDynamicConvex(qIDynamicConvex* object) override { DestroyObject(object); }
    qIDynamicBody* CreateDynamicPrimitive(const qCPhysicFilter& filter, f32 mass, const qCExtentUnion& extent) override;
    void DestroyDynamicPrimitive(qIDynamicBody* object) override { DestroyObject(object); }
    qISoftRope* CreateSoftRope(const qCPhysicFilter& filter, u32 segments, f32 segmentMass, f32 radius,
                               f32 segmentLength) override;
    void DestroySoftRope(qISoftRope* object) override { DestroyObject(object); }
    qIPhysicTerrain* CreateTerrain(const qCPhysicFilter& filter, const qSPhysicTerrainDesc& desc,
                                   const qSPhysicPlacement& placement) override;
    void DestroyTerrain(qIPhysicTerrain* object) override { DestroyObject(object); }
    // Ghosts take no part in the dynamics and list what they overlap; they join the library world
    // only while active. Shape 0 box, 1 sphere, 2 cylinder (radius, half height), any other a
    // capsule.
    qIRigidObject* CreateGhostPrimitive(const qCPhysicFilter& filter, const qCExtentUnion& shape,
                                        const qSPhysicPlacement& placement);
    // One library ghost per shape of the set (none for null): a qIGhostShapeList.
    qIRigidObject* CreateGhostShapeList(const qCPhysicFilter& filter, qSPhysicShapeSet* shapes,
                                        const qSPhysicPlacement& placement);
    // Either kind of ghost.
    void DestroyGhost(qIRigidObject* ghost) { DestroyObject(ghost); }
    // The narrow phase brought up to date over the ghost's own pairs, then one record per pair in
    // their order; pairs with a library body that wraps no engine object are left out.
    void ListGhostOverlaps(btPairCachingGhostObject* ghost, qCTVector<qSGhostOverlap>& out);
    void AddObject(qIPhysicObject* object) override;
    void RemoveObject(qIPhysicObject* object) override;

    void RayCast(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit, void* user,
                 bool skipBackFaces) override;
    void RayCastMasked(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit,
                       void* user, bool skipBackFaces) override;
    void SweepBox(const qCPhysicFilter& filter, const qCVec3& halfExtents, const qCMatrix4& from, const qCMatrix4& to,
                  qFnPhysicBoxSweepHit hit, void* user) override;
    void QueryAabb(const qCPhysicFilter& filter, const qCVec3& min, const qCVec3& max, qFnPhysicOverlap hit,
                   void* user) override;
    void SweepObject(const qCPhysicFilter& filter, qIRigidObject* convex, const qCMatrix4& from, const qCMatrix4& to,
                     qFnPhysicConvexSweepHit hit, void* user) override;
    void ContactTest(const qCPhysicFilter& filter, qIRigidObject* object, qFnPhysicContact hit, void* user) override;
    qSPhysicBitSlot NewBitSlot() override;

    // Draws one object's shape at its transform in the parameters' colour, through the world's
    // drawer (whether or not the object is in the library world).
    void DebugDrawObject(const btCollisionObject* object, qCImRenderer* renderer, const qSImDrawParams& params);
    // Shapes shared between the placements of collision meshes.
    qCBulletShapeCache& GetShapeCache() { return m_oShapeCache; }
    btDiscreteDynamicsWorld* GetDynamicsWorld() const { return m_pWorld.get(); }
    // Objects made by this world and not yet destroyed.
    u32 GetObjectCount() const { return m_vpObjects.GetCount(); }
    // In the order made, until one is destroyed.
    const qCTVector<qIPhysicObject*>& GetObjects() const { return m_vpObjects; }
    // Destroys the objects still alive, each with a warning naming its owner's class.
    void DestroyRemainingObjects();

    // The 64-bit filter of a library object: its physics object's, or all-pass for one without.
    static void GetFilterOf(const btCollisionObject* object, u64& group, u64& mask);
    static void GetFilterOf(const btBroadphaseProxy* proxy, u64& group, u64& mask);

private:
    template <class T>
    T* Adopt(T* object, const qCPhysicFilter& filter);
    void DestroyObject(qIPhysicObject* object);

    std::unique_ptr<btDefaultCollisionConfiguration> m_pConfiguration;
    std::unique_ptr<btCollisionDispatcher> m_pDispatcher;
    std::unique_ptr<btGhostPairCallback> m_pGhostPairCallback;
    std::unique_ptr<btBroadphaseInterface> m_pBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_pSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_pWorld;
    std::unique_ptr<qSBulletPairFilter> m_pPairFilter;
    f32 m_fFixedTimeStep = 1.0f / 60.0f;
    i32 m_iMaxSubSteps = 0;
    bool m_bStretchTimeStep = false;
    bool m_bForceUpdateAllAabbs = true;
    bool m_bDebugDraw = false;
    bool m_bHideNormals = false;
    bool m_bHideFrames = false;
    bool m_bDrawBoxes = false;
    qCBulletDebugDrawer m_oDebugDrawer;
    u32 m_uSimulationSteps = 0;
    f32 m_fLastSubStep = 0.0f;
    qCTVector<qSPhysicBitSlot> m_vBitSlots;
    qCBulletShapeCache m_oShapeCache;
    qCTVector<qIPhysicObject*> m_vpObjects; // made here and not yet destroyed
};

// The physics world and object interfaces the engine and the game see; the rigid-body library
// stays behind them. A world creates, owns and destroys its objects, steps the simulation and
// answers ray, sweep, box and contact queries through plain callbacks (one call per accepted hit,
// unsorted). Matrices have the axes in rows 0 to 2 and the translation in row 3.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "kernel/text/String.h"
#include "maths/Matrix.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

class qCExtentUnion;
class qCImRenderer;
struct qSImDrawParams;
struct qSTriangleMesh;
struct qSPhysicShapeSet;
struct qSPhysicTerrainDesc;
class btCollisionObject;

class qIPhysicWorld;
class qIPhysicObject;
class qIRigidObject;
class qIStaticBox;
class qIStaticSphere;
class qIStaticCylinder;
class qIStaticCapsule;
class qIStaticConvex;
class qIStaticTriangleMesh;
class qIStaticSharedShapeList;
class qIDynamicBody;
class qIDynamicBox;
class qIDynamicSphere;
class qIDynamicCylinder;
class qIDynamicCapsule;
class qIDynamicConvex;
class qIPhysicCharacter;
class qISoftRope;
class qIPhysicTerrain;

struct qSPhysicObjectKind
{
    enum EType : i32
    {
        StaticBox = 0,
        StaticCapsule = 1,
        StaticCylinder = 2,
        StaticSphere = 3,
        StaticShapeList = 4,
        StaticTriangleMesh = 5,
        DynamicBox = 6,
        DynamicCapsule = 7,
        DynamicCylinder = 8,
        DynamicSphere = 9,
        Character = 10, // no class reports it
        Terrain = 11,
        GhostBox = 12,
        GhostCapsule = 13,
        GhostCylinder = 14,
        GhostSphere = 15,
        GhostShapeList = 16,
        Other = 17,
    };

    // "Static box" ... "Ghost shapeList"; null for Other and values outside the list.
    static const char* GetDisplayName(i32 kind);
};

// Where and how a static, ghost or terrain object is placed.
struct qSPhysicPlacement
{
    bool m_bKinematic = false;
    bool m_bAwake = true; // neither kinematic nor awake: the object never simulates
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    qCMatrix4 m_mTransform = qCMatrix4::Identity;
};

// The masks of RayCastMasked: an object is accepted when its group meets the required groups,
// its mask meets the mask, and its group misses the excluded groups.
struct qSPhysicRayMasks
{
    u64 m_uRequired = 0;
    u64 m_uExcluded = 0;
    u64 m_uMask = 0;

    constexpr qSPhysicRayMasks() = default;
    constexpr qSPhysicRayMasks(u64 required, u64 mask) : m_uRequired(required), m_uMask(mask) {}
    constexpr qSPhysicRayMasks(u64 required, u64 excluded, u64 mask) : m_uRequired(required), m_uExcluded(excluded), m_uMask(mask) {}

    constexpr bool Accepts(u64 group, u64 mask) const
    {
        return (group & m_uRequired) != 0 && (mask & m_uMask) != 0 && (group & m_uExcluded) == 0;
    }
    friend constexpr bool operator==(const qSPhysicRayMasks&, const qSPhysicRayMasks&) = default;
};

// A slot of a per-world bit array.
struct qSPhysicBitSlot
{
    u32 m_uIndex = 0;
    u32 m_uBit = 0;
};

using qFnPhysicRayHit = void (*)(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* user);
using qFnPhysicBoxSweepHit = void (*)(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* user);
using qFnPhysicConvexSweepHit = void (*)(qIPhysicObject* object, const qCVec3& normal, f32 fraction,
                                         const qCVec3& point, void* user);
using qFnPhysicOverlap = void (*)(qIPhysicObject* object, void* user);
using qFnPhysicContact = void (*)(qIPhysicObject* other, const qCVec3& pointOnFirst, const qCVec3& normalOnSecond,
                                  void* user);

// What the world and its objects both are: owned by whoever made them (never copied), and drawn
// for debugging on request (nothing by default).
class qIPhysicDrawable
{
public:
    qIPhysicDrawable() = default;
    qIPhysicDrawable(const qIPhysicDrawable&) = delete;
    qIPhysicDrawable& operator=(const qIPhysicDrawable&) = delete;
    virtual ~qIPhysicDrawable() = default;

    virtual void DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params) { (void)renderer, (void)params; }
};

class qIPhysicWorld : public qIPhysicDrawable
{
    Q_META_CLASS(qIPhysicWorld, 0x0142F628u)

public:
    virtual void SetDebugDrawEnabled(bool enabled) { (void)enabled; }
    virtual void SetDebugHideNormals(bool hide) { (void)hide; }
    virtual void OnSceneStart() {}
    virtual void OnSceneStop() {}
    // Advances the simulation by *elapsed seconds.
    virtual void Step(const f32* elapsed) = 0;
    // Off, the world's Step does nothing (a cinematic can suspend physics).
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }
    bool IsEnabled() const { return m_bEnabled; }
    virtual void SetGravity(const qCVec3& gravity) = 0;
    virtual qCVec3 GetGravity() const = 0;

    virtual qIStaticBox* CreateStaticBox(const qCPhysicFilter& filter, const qCVec3& halfExtents,
                                         const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticBox(qIStaticBox* object) = 0;
    virtual qIStaticSphere* CreateStaticSphere(const qCPhysicFilter& filter, f32 radius, const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticSphere(qIStaticSphere* object) = 0;
    virtual qIStaticCylinder* CreateStaticCylinder(const qCPhysicFilter& filter, f32 radius, f32 halfHeight,
                                                   const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticCylinder(qIStaticCylinder* object) = 0;
    virtual qIStaticCapsule* CreateStaticCapsule(const qCPhysicFilter& filter, f32 radius, f32 cylinderHeight,
                                                 const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticCapsule(qIStaticCapsule* object) = 0;
    // Box, sphere, cylinder by the union's kind; any other kind makes a capsule.
    virtual qIRigidObject* CreateStaticPrimitive(const qCPhysicFilter& filter, const qCExtentUnion& extent,
                                                 const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticPrimitive(qIRigidObject* object) = 0;
    virtual qIStaticConvex* CreateStaticConvex(const qCPhysicFilter& filter, const qSTriangleMesh& hull,
                                               const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticConvex(qIStaticConvex* object) = 0;
    virtual qIStaticTriangleMesh* CreateStaticTriangleMesh(const qCPhysicFilter& filter, const qSTriangleMesh& mesh,
                                                           const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticTriangleMesh(qIStaticTriangleMesh* object) = 0;
    virtual qIStaticSharedShapeList* CreateStaticSharedShapeList(const qCPhysicFilter& filter, qSPhysicShapeSet* shapes,
                                                                 const qSPhysicPlacement& placement) = 0;
    virtual void DestroyStaticSharedShapeList(qIStaticSharedShapeList* object) = 0;
    virtual qIDynamicBox* CreateDynamicBox(const qCPhysicFilter& filter, f32 mass, const qCVec3& halfExtents) = 0;
    virtual void DestroyDynamicBox(qIDynamicBox* object) = 0;
    virtual qIDynamicSphere* CreateDynamicSphere(const qCPhysicFilter& filter, f32 mass, f32 radius) = 0;
    virtual void DestroyDynamicSphere(qIDynamicSphere* object) = 0;
    virtual qIDynamicCylinder* CreateDynamicCylinder(const qCPhysicFilter& filter, f32 mass, f32 radius, f32 halfHeight) = 0;
    virtual void DestroyDynamicCylinder(qIDynamicCylinder* object) = 0;
    virtual qIDynamicCapsule* CreateDynamicCapsule(const qCPhysicFilter& filter, f32 mass, f32 radius, f32 cylinderHeight) = 0;
    virtual void DestroyDynamicCapsule(qIDynamicCapsule* object) = 0;
    virtual qIPhysicCharacter* CreateCharacter(const qCPhysicFilter& filter, f32 radius, f32 height, f32 stepHeight) = 0;
    virtual void DestroyCharacter(qIPhysicCharacter* object) = 0;
    virtual qIDynamicConvex* CreateDynamicConvex(const qCPhysicFilter& filter, f32 mass, const qSTriangleMesh& hull) = 0;
    virtual void DestroyDynamicConvex(qIDynamicConvex* object) = 0;
    virtual qIDynamicBody* CreateDynamicPrimitive(const qCPhysicFilter& filter, f32 mass, const qCExtentUnion& extent) = 0;
    virtual void DestroyDynamicPrimitive(qIDynamicBody* object) = 0;
    virtual qISoftRope* CreateSoftRope(const qCPhysicFilter& filter, u32 segments, f32 segmentMass, f32 radius,
                                       f32 segmentLength) = 0;
    virtual void DestroySoftRope(qISoftRope* object) = 0;
    virtual qIPhysicTerrain* CreateTerrain(const qCPhysicFilter& filter, const qSPhysicTerrainDesc& desc,
                                           const qSPhysicPlacement& placement) = 0;
    virtual void DestroyTerrain(qIPhysicTerrain* object) = 0;
    virtual void AddObject(qIPhysicObject* object) = 0;
    virtual void RemoveObject(qIPhysicObject* object) = 0;

    virtual void RayCast(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit,
                         void* user, bool skipBackFaces) = 0;
    virtual void RayCastMasked(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit,
                               void* user, bool skipBackFaces) = 0;
    virtual void SweepBox(const qCPhysicFilter& filter, const qCVec3& halfExtents, const qCMatrix4& from,
                          const qCMatrix4& to, qFnPhysicBoxSweepHit hit, void* user) = 0;
    virtual void QueryAabb(const qCPhysicFilter& filter, const qCVec3& min, const qCVec3& max, qFnPhysicOverlap hit,
                           void* user) = 0;
    virtual void SweepObject(const qCPhysicFilter& filter, qIRigidObject* convex, const qCMatrix4& from,
                             const qCMatrix4& to, qFnPhysicConvexSweepHit hit, void* user) = 0;
    virtual void ContactTest(const qCPhysicFilter& filter, qIRigidObject* object, qFnPhysicContact hit, void* user) = 0;
    virtual qSPhysicBitSlot NewBitSlot() = 0;

    // Closest hits, built on the queries above: true when something was hit; every output may be
    // null, and nothing is written when nothing was hit. The excluding forms must not run
    // concurrently or from inside another excluding query (such a nested call is refused).
    bool RayCastClosest(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qCVec3* point,
                        qCVec3* normal, qIPhysicObject** object, bool skipBackFaces = false);
    bool RayCastClosestMasked(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to, qCVec3* point,
                              qCVec3* normal, qIPhysicObject** object, bool skipBackFaces = false);
    // The closest hit of a ray started first 0.1 behind from, then 0.05, then at from: a hit closer
    // to the moved start than its back-off is tried again closer in; a miss ends it.
    bool RayCastClosestBackedOff(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qCVec3* point,
                                 qCVec3* normal, qIPhysicObject** object);
    bool RayCastClosestExcluding(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to,
                                 const qCTVector<qIPhysicObject*>& excluded, qCVec3* point, qCVec3* normal,
                                 qIPhysicObject** object, bool skipBackFaces = false);
    bool RayCastClosestExcludingAll(const qCVec3& from, const qCVec3& to, const qCTVector<qIPhysicObject*>& excluded,
                                    qCVec3* point);
    bool SweepObjectClosest(const qCPhysicFilter& filter, qIRigidObject* convex, const qCMatrix4& from,
                            const qCMatrix4& to, f32* fraction, qCVec3* normal, qIPhysicObject** object, qCVec3* point);

    // Used by the worlds' create and destroy operations: world pointer, cached kind and filter
    // into the object, then its AttachToWorld (whose result is returned); and the reverse.
    static bool AttachObject(qIPhysicObject* object, qIPhysicWorld* world, const qCPhysicFilter& filter);
    static void DetachObject(qIPhysicObject* object);

private:
    bool m_bEnabled = true;
};

// The closest-hit records and their recorders (query callbacks whose user pointer is the record).
struct qSClosestRayHit
{
    f32 m_fFraction = 3.4028235e38f;
    qCVec3 m_v3Normal{0, 0, 0};
    qIPhysicObject* m_pObject = nullptr;
};

struct qSClosestSweepHit
{
    f32 m_fFraction = 3.4028235e38f;
    qCVec3 m_v3Normal{0, 0, 0};
    qCVec3 m_v3Point{0, 0, 0};
    qIPhysicObject* m_pObject = nullptr;
};

// A strictly smaller fraction replaces the record: of equal hits the first stays.
void RecordClosestRayHit(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* record);
// The same, ignoring objects of the current exclusion list.
void RecordClosestRayHitExcluding(qIPhysicObject* object, const qCVec3& normal, f32 fraction, void* record);
void RecordClosestSweepHit(qIPhysicObject* object, const qCVec3& normal, f32 fraction, const qCVec3& point,
                           void* record);

class qIPhysicObject : public qIPhysicDrawable
{
    Q_META_CLASS(qIPhysicObject, 0x0142F67Cu)

public:
    virtual qSPhysicObjectKind::EType GetKind() const { return qSPhysicObjectKind::Other; }
    virtual bool AttachToWorld(qIPhysicWorld* world)
    {
        m_pWorld = world;
        return true;
    }
    virtual void DetachFromWorld() {}
    // Activating takes the filter that the world's pair filter and queries then read.
    virtual void SetActive(bool active)
    {
        m_bActive = active;
        if (active)
            TakeWorldFilter();
    }
    // An object already in the library's world keeps its old masks there until it is inserted again.
    virtual void SetFilter(const qCPhysicFilter& filter) { m_oFilter = filter; }

    bool IsActive() const { return m_bActive; }
    qIPhysicWorld* GetWorld() const { return m_pWorld; }
    const qCPhysicFilter& GetFilter() const { return m_oFilter; }
    // The filter taken at the last activation.
    const qCPhysicFilter& GetWorldFilter() const { return m_oWorldFilter; }
    qSPhysicObjectKind::EType GetCachedKind() const { return m_eKind; }
    qCPhysicUserFlagSet& GetUserFlags() { return m_oUserFlags; }
    const qCPhysicUserFlagSet& GetUserFlags() const { return m_oUserFlags; }
    // The owner's back references: (owning component or game object, its meta class).
    void SetUserData(void* owner, const void* ownerClass)
    {
        m_pUser0 = owner;
        m_pUser1 = ownerClass;
    }
    void* GetUserData0() const { return m_pUser0; }
    const void* GetUserData1() const { return m_pUser1; }
    // The owner's name, kept for reports that must not reach the owner itself (it may be gone).
    void SetOwnerName(const qCTStringRef<qChar>& name) { m_sOwnerName = name; }
    const qCTString<qChar>& GetOwnerName() const { return m_sOwnerName; }

protected:
    friend class qIPhysicWorld;

    // For an object that joins the library world some other way than by activation.
    void TakeWorldFilter() { m_oWorldFilter = m_oFilter; }

    void* m_pUser0 = nullptr;
    const void* m_pUser1 = nullptr;
    qIPhysicWorld* m_pWorld = nullptr;
    qCPhysicFilter m_oFilter;
    qCPhysicFilter m_oWorldFilter;
    qCPhysicUserFlagSet m_oUserFlags;
    qCTString<qChar> m_sOwnerName;
    qSPhysicObjectKind::EType m_eKind = qSPhysicObjectKind::Other;
    bool m_bActive = false;
};

class qIRigidObject : public qIPhysicObject
{
    Q_META_CLASS(qIRigidObject, 0x0142F67Du)

public:
    qIRigidObject() = default;
    explicit qIRigidObject(const qCVec3& scale) : m_v3Scale(scale) {}

    virtual void SetPosition(const qCVec3& position) = 0;
    virtual void SetTransform(const qCMatrix4& transform) = 0;
    virtual void GetTransform(qCMatrix4& out) const = 0;
    virtual void OnTransformChanged() {}
    virtual void RefreshAabb() {}
    virtual void SetScale(const qCVec3& scale) { (void)scale; }
    virtual void SetFriction(f32 friction) = 0;
    virtual f32 GetFriction() const = 0;
    virtual void SetRestitution(f32 restitution) = 0;
    virtual f32 GetRestitution() const = 0;
    virtual btCollisionObject* GetCollisionObject() const = 0;

    const qCVec3& GetScale() const { return m_v3Scale; }

protected:
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
};

// The shape accessors a primitive's static and dynamic forms share, over either base.
template <class TBase>
class qITPhysicBoxShape : public TBase
{
public:
    using TBase::TBase;
    virtual qCVec3 GetHalfExtents() const = 0;
    // Twice the half extents (the dynamic box's with its margin).
    virtual qCVec3 GetSize() const = 0;
};

template <class TBase>
class qITPhysicRoundShape : public TBase
{
public:
    using TBase::TBase;
    virtual f32 GetRadius() const = 0;
};

// A cylinder, or a capsule's cylinder part, around its Y axis.
template <class TBase>
class qITPhysicColumnShape : public qITPhysicRoundShape<TBase>
{
public:
    using qITPhysicRoundShape<TBase>::qITPhysicRoundShape;
    virtual f32 GetHalfHeight() const = 0;
};

class qIStaticBox : public qITPhysicBoxShape<qIRigidObject>
{
    Q_META_CLASS(qIStaticBox, 0x0142F683u)

public:
    using qITPhysicBoxShape::qITPhysicBoxShape;
};

class qIStaticSphere : public qITPhysicRoundShape<qIRigidObject>
{
    Q_META_CLASS(qIStaticSphere, 0x0142F682u)

public:
    using qITPhysicRoundShape::qITPhysicRoundShape;
};

class qIStaticCylinder : public qITPhysicColumnShape<qIRigidObject>
{
    Q_META_CLASS(qIStaticCylinder, 0x0142F68Bu)

public:
    using qITPhysicColumnShape::qITPhysicColumnShape;
};

class qIStaticCapsule : public qITPhysicColumnShape<qIRigidObject>
{
    Q_META_CLASS(qIStaticCapsule, 0x0142F68Cu)

public:
    using qITPhysicColumnShape::qITPhysicColumnShape;
};

class qIStaticConvex : public qIRigidObject
{
    Q_META_CLASS(qIStaticConvex, 0x0142F684u)

public:
    using qIRigidObject::qIRigidObject;
};

class qIStaticTriangleMesh : public qIRigidObject
{
    Q_META_CLASS(qIStaticTriangleMesh, 0x0142F688u)

public:
    using qIRigidObject::qIRigidObject;
};

class qIStaticShapeList : public qIRigidObject
{
    Q_META_CLASS(qIStaticShapeList, 0x0142F686u)

public:
    using qIRigidObject::qIRigidObject;
};

class qIStaticSharedShapeList : public qIRigidObject
{
    Q_META_CLASS(qIStaticSharedShapeList, 0x0142F687u)

public:
    using qIRigidObject::qIRigidObject;
    virtual void SetShapeList(qSPhysicShapeSet* shapes) = 0;
    virtual qSPhysicShapeSet* GetShapeList() const = 0;
};

class qIPhysicTerrain : public qIRigidObject
{
    Q_META_CLASS(qIPhysicTerrain, 0x0EB8C542u)

public:
    using qIRigidObject::qIRigidObject;
};

class qIDynamicBody : public qIRigidObject
{
    Q_META_CLASS(qIDynamicBody, 21165694u)

public:
    using qIRigidObject::qIRigidObject;

    // 1 / inverse mass; an inverse mass under 0.001 reads as the largest float.
    virtual f32 GetMass() const = 0;
    virtual f32 GetInverseMass() const = 0;
    virtual void SetMass(f32 mass) = 0;
    virtual void SetKinematic(bool kinematic) = 0;
    virtual qCVec3 GetPosition() const = 0;
    virtual qCVec3 GetLinearVelocity() const = 0;
    virtual void SetLinearVelocity(const qCVec3& velocity) = 0;
    // Zero velocities, forces and torques.
    virtual void Stop() = 0;
    virtual void SetAngularVelocity(const qCVec3& velocity) = 0;
    virtual void SetGravity(const qCVec3& acceleration) = 0;
    virtual void ApplyCentralForce(const qCVec3& force) = 0;
    virtual void ApplyForce(const qCVec3& force, const qCVec3& relativePoint) = 0;
    virtual void ApplyCentralImpulse(const qCVec3& impulse) = 0;
    virtual void ApplyImpulse(const qCVec3& impulse, const qCVec3& relativePoint) = 0;
    // Each clamped to 0..1.
    virtual void SetDamping(f32 linear, f32 angular) = 0;
    virtual void SetLinearFactor(bool x, bool y, bool z) = 0;
    virtual void SetAngularFactor(bool x, bool y, bool z) = 0;
    virtual void DisableDeactivation() = 0;
    virtual void DisableSimulation() = 0;
    virtual void Deactivate() = 0;
    virtual void Activate() = 0;
};

class qIDynamicBox : public qITPhysicBoxShape<qIDynamicBody>
{
    Q_META_CLASS(qIDynamicBox, 21165695u)

public:
    using qITPhysicBoxShape::qITPhysicBoxShape;
    // Continuous collision sized after the largest half extent.
    virtual void EnableContinuousCollision() = 0;
};

class qIDynamicSphere : public qITPhysicRoundShape<qIDynamicBody>
{
    Q_META_CLASS(qIDynamicSphere, 21165696u)

public:
    using qITPhysicRoundShape::qITPhysicRoundShape;
};

class qIDynamicCapsule : public qITPhysicRoundShape<qIDynamicBody>
{
    Q_META_CLASS(qIDynamicCapsule, 22161686u)

public:
    using qITPhysicRoundShape::qITPhysicRoundShape;
    // The whole cylinder part's height.
    virtual f32 GetHeight() const = 0;
};

class qIDynamicCylinder : public qITPhysicColumnShape<qIDynamicBody>
{
    Q_META_CLASS(qIDynamicCylinder, 288535377u)

public:
    using qITPhysicColumnShape::qITPhysicColumnShape;
};

class qIDynamicConvex : public qIDynamicBody
{
    Q_META_CLASS(qIDynamicConvex, 0x01652AE1u)

public:
    using qIDynamicBody::qIDynamicBody;
};

class qCQuaternion;

// A walking character's collision body: an upright capsule moved kinematically. The foot lies
// half the height below the capsule's centre.
class qIPhysicCharacter : public qIPhysicObject
{
    Q_META_CLASS(qIPhysicCharacter, 0x0142F681u)

public:
    virtual f32 GetFallSpeed() const = 0;
    virtual void SetFallSpeed(f32 speed) = 0;
    virtual f32 GetMaxJumpHeight() const = 0;
    virtual void SetMaxJumpHeight(f32 height) = 0;
    virtual void SetJumpSpeed(f32 speed) = 0;
    virtual f32 GetGravity() const = 0;
    virtual void SetGravity(f32 gravity) = 0;
    virtual f32 GetHalfHeight() const = 0;
    // Radians.
    virtual f32 GetMaxSlope() const = 0;
    virtual void SetMaxSlope(f32 radians) = 0;
    virtual void SetFootPosition(const qCVec3& foot) = 0;
    virtual qCVec3 GetFootPosition() const = 0;
    virtual void SetRotation(const qCQuaternion& rotation) = 0;
    // The translation is the capsule's centre.
    virtual void SetTransform(const qCMatrix4& transform) = 0;
    // Moves with this velocity during the following steps, for this many seconds.
    virtual void SetVelocityForTimeInterval(const qCVec3& velocity, f32 seconds) = 0;
    // Always starts a jump, on the ground or not.
    virtual void Jump() = 0;
    virtual bool IsOnGround() const = 0;
};

// A chain of capsule segments linked end to end; either end can be pinned to a dynamic box or sphere.
class qISoftRope : public qIPhysicObject
{
    Q_META_CLASS(qISoftRope, 0x0142F685u)

public:
    // Lays the rope out along the matrix's Y axis from its translation.
    virtual void SetTransform(const qCMatrix4& transform) = 0;
    virtual void SetStartTransform(const qCMatrix4& transform) = 0;
    virtual void SetEndTransform(const qCMatrix4& transform) = 0;
    virtual void GetStartTransform(qCMatrix4& out) const = 0;
    virtual void GetEndTransform(qCMatrix4& out) const = 0;
    virtual f32 GetRadius() const = 0;
    virtual f32 GetSegmentLength() const = 0;
    virtual u32 GetSegmentCount() const = 0;
    // out holds GetSegmentCount matrices.
    virtual void GetSegmentTransforms(qCMatrix4* out) const = 0;
    // False (nothing done) unless the target is a dynamic box or sphere.
    virtual bool AttachStart(qIRigidObject* target, const qCMatrix4& frame) = 0;
    virtual void DetachStart() = 0;
    virtual bool AttachEnd(qIRigidObject* target, const qCMatrix4& frame) = 0;
    virtual void DetachEnd() = 0;
};

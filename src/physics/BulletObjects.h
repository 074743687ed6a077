// The Bullet objects behind the physics interfaces: static primitives (one collision object and
// its shape inside the physics object) and dynamic bodies (rigid body, motion state and shape).
// Objects live in the engine's heap at 16-byte alignment; only their world makes and frees them.
#pragma once

#include "game_framework/physics/PhysicWorld.h"
#include "kernel/containers/Pair.h"
#include "partitioning/TriangleMesh.h"
#include "physics/BulletShapes.h"

#include <btBulletDynamicsCommon.h>

#include <new>

static_assert(sizeof(btScalar) == sizeof(float), "the physics library must be built in single precision");

class qCBulletWorld;

// Library <-> engine conversions. Engine matrices hold the axes in rows 0 to 2 and the
// translation in row 3; the library's basis is their transpose.
inline btVector3 ToBt(const qCVec3& v) { return btVector3(v.m_fX, v.m_fY, v.m_fZ); }
inline qCVec3 FromBt(const btVector3& v) { return qCVec3(v.x(), v.y(), v.z()); }
btTransform ToBtTransform(const qCMatrix4& m);
void FromBtTransform(const btTransform& t, qCMatrix4& out);

// Bullet's heap is the engine's; set before the first library allocation.
void qEnsureBulletAllocator();

// The user index that marks a library object whose user pointer is an engine physics object.
// Other bodies in the world (ragdoll bones carry their component) hold something else there.
constexpr int kPhysicObjectTag = 0x51504F42;

// Makes object lead back to owner in queries and contact listings.
inline void TagPhysicObject(btCollisionObject& object, qIPhysicObject* owner)
{
    object.setUserPointer(owner);
    object.setUserIndex(kPhysicObjectTag);
}

// The physics object a library object belongs to; null for none and for untagged bodies.
inline qIPhysicObject* GetPhysicObject(const btCollisionObject* object)
{
    return object && object->getUserIndex() == kPhysicObjectTag
               ? static_cast<qIPhysicObject*>(object->getUserPointer())
               : nullptr;
}

// Library bodies that a component makes and owns itself (ragdoll bones): the user pointer is the
// component, and the world's pair filter reads the 64-bit filter kept here.
constexpr int kFilteredBodyTag = 0x51504642;
class qCBulletFilteredBody : public btRigidBody
{
public:
    qCBulletFilteredBody(const btRigidBodyConstructionInfo& info, const qCPhysicFilter& filter)
        : btRigidBody(info), m_oFilter(filter)
    {
        setUserIndex(kFilteredBodyTag);
    }
    // The filter of a body made this way; null for any other object.
    static const qCPhysicFilter* FindFilter(const btCollisionObject* object)
    {
        return object && object->getUserIndex() == kFilteredBodyTag
                   ? &static_cast<const qCBulletFilteredBody*>(object)->m_oFilter
                   : nullptr;
    }

    qCPhysicFilter m_oFilter;
};

// The scale a rigid object keeps for a scale given to SetScale: spheres keep (x, x, x), the
// y-axis cylinders and capsules (x, y, x), everything else the scale as given.
constexpr qCVec3 PhysicScaleField(qSPhysicObjectKind::EType kind, const qCVec3& s)
{
    switch (kind)
    {
    case qSPhysicObjectKind::StaticSphere:
    case qSPhysicObjectKind::DynamicSphere:
    case qSPhysicObjectKind::GhostSphere:
        return qCVec3(s.m_fX, s.m_fX, s.m_fX);
    case qSPhysicObjectKind::StaticCylinder:
    case qSPhysicObjectKind::StaticCapsule:
    case qSPhysicObjectKind::DynamicCylinder:
    case qSPhysicObjectKind::DynamicCapsule:
    case qSPhysicObjectKind::GhostCylinder:
    case qSPhysicObjectKind::GhostCapsule:
        return qCVec3(s.m_fX, s.m_fY, s.m_fX);
    default:
        return s;
    }
}

// A zero or non-finite factor would collapse the shape or poison the broad phase: such a scale is
// refused with an error naming the object's class, and the object keeps its old scale.
bool CheckPhysicScale(const qIRigidObject& object, const qCVec3& scale);

// Allocation of physics objects in the engine's heap.
struct qSBulletHeapObject
{
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* block);
    static void operator delete(void* block, std::align_val_t alignment);
};

// The y-axis cylinder and capsule built from (radius, half height) and (radius, cylinder height).
class qBtCylinderShape : public btCylinderShape
{
public:
    explicit qBtCylinderShape(const qCTPair<f32, f32>& v) : btCylinderShape(btVector3(v.first, v.second, v.first)) {}
};

class qBtCapsuleShape : public btCapsuleShape
{
public:
    explicit qBtCapsuleShape(const qCTPair<f32, f32>& v) : btCapsuleShape(v.first, v.second) {}
};

// A static (or kinematic) collision object of interface I with a shape S built from A; O is the
// library's object class (ghosts use their own).
template <class I, class S, class A, qSPhysicObjectKind::EType K, class O = btCollisionObject>
class qCTBulletCollisionObjectOwner : public I, public qSBulletHeapObject
{
public:
    qCTBulletCollisionObjectOwner(const A& arg, const qSPhysicPlacement& placement) : m_oShape(arg)
    {
        m_oShape.setLocalScaling(ToBt(placement.m_v3Scale));
        m_oObject.setWorldTransform(ToBtTransform(placement.m_mTransform));
        m_oObject.setCollisionShape(&m_oShape);
        TagPhysicObject(m_oObject, this);
        m_oObject.setCollisionFlags(placement.m_bKinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                           : btCollisionObject::CF_STATIC_OBJECT);
        if (!placement.m_bKinematic && !placement.m_bAwake)
            m_oObject.setActivationState(DISABLE_SIMULATION);
        m_pObject = &m_oObject;
    }
    ~qCTBulletCollisionObjectOwner() override { m_pObject = nullptr; }

    qSPhysicObjectKind::EType GetKind() const override { return K; }
    void SetActive(bool active) override;
    void SetPosition(const qCVec3& p) override { m_pObject->getWorldTransform().setOrigin(ToBt(p)); }
    void SetTransform(const qCMatrix4& m) override { m_pObject->setWorldTransform(ToBtTransform(m)); }
    void GetTransform(qCMatrix4& out) const override { FromBtTransform(m_pObject->getWorldTransform(), out); }
    void RefreshAabb() override;
    void SetScale(const qCVec3& s) override
    {
        if (!CheckPhysicScale(*this, s))
            return;
        this->m_v3Scale = PhysicScaleField(K, s);
        m_oShape.setLocalScaling(ToBt(s));
    }
    void SetFriction(f32 f) override { m_pObject->setFriction(f); }
    f32 GetFriction() const override { return m_pObject->getFriction(); }
    void SetRestitution(f32 r) override { m_pObject->setRestitution(r); }
    f32 GetRestitution() const override { return m_pObject->getRestitution(); }
    btCollisionObject* GetCollisionObject() const override { return m_pObject; }

protected:
    S m_oShape;
    O m_oObject;
    O* m_pObject = nullptr;
};

class qCBulletStaticBox
    : public qCTBulletCollisionObjectOwner<qIStaticBox, btBoxShape, btVector3, qSPhysicObjectKind::StaticBox>
{
    Q_META_CLASS(qCBulletStaticBox, 21545617u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticBox() : qCTBulletCollisionObjectOwner(btVector3(1.0f, 1.0f, 1.0f), qSPhysicPlacement()) {}
    // The stored inner extents: the 0.04 margin is not added back.
    qCVec3 GetSize() const override { return FromBt(m_oShape.getHalfExtentsWithoutMargin() * 2.0f); }
    qCVec3 GetHalfExtents() const override { return FromBt(m_oShape.getHalfExtentsWithoutMargin()); }
};

class qCBulletStaticSphere
    : public qCTBulletCollisionObjectOwner<qIStaticSphere, btSphereShape, f32, qSPhysicObjectKind::StaticSphere>
{
    Q_META_CLASS(qCBulletStaticSphere, 21545616u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticSphere() : qCTBulletCollisionObjectOwner(1.0f, qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
};

class qCBulletStaticCylinder
    : public qCTBulletCollisionObjectOwner<qIStaticCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                           qSPhysicObjectKind::StaticCylinder>
{
    Q_META_CLASS(qCBulletStaticCylinder, 21545517u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticCylinder() : qCTBulletCollisionObjectOwner(qCTPair<f32, f32>(1.0f, 1.0f), qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getHalfExtentsWithoutMargin().x(); }
    f32 GetHalfHeight() const override { return m_oShape.getHalfExtentsWithoutMargin().y(); }
};

class qCBulletStaticCapsule
    : public qCTBulletCollisionObjectOwner<qIStaticCapsule, qBtCapsuleShape, qCTPair<f32, f32>,
                                           qSPhysicObjectKind::StaticCapsule>
{
    Q_META_CLASS(qCBulletStaticCapsule, 21545518u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticCapsule() : qCTBulletCollisionObjectOwner(qCTPair<f32, f32>(1.0f, 1.0f), qSPhysicPlacement()) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
    f32 GetHalfHeight() const override { return m_oShape.getHalfHeight(); }
};

// Level geometry that collides by its exact triangles: a private copy of the mesh with its own
// hierarchy.
class qCBulletStaticTriangleMesh
    : public qCTBulletCollisionObjectOwner<qIStaticTriangleMesh, qCBulletTriangleMeshShape, qSTriangleMesh,
                                           qSPhysicObjectKind::StaticTriangleMesh>
{
    Q_META_CLASS(qCBulletStaticTriangleMesh, 21545620u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticTriangleMesh() : qCTBulletCollisionObjectOwner(qSTriangleMesh(), qSPhysicPlacement()) {}
    // Drawn through the world's debug drawer, active or not.
    void DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params) override;
};

// The convex hull of a mesh's vertices, static.
class qCBulletStaticConvex
    : public qCTBulletCollisionObjectOwner<qIStaticConvex, qBtConvexHullShape, qSTriangleMesh, qSPhysicObjectKind::Other>
{
    Q_META_CLASS(qCBulletStaticConvex, 21545618u)

public:
    using qCTBulletCollisionObjectOwner::qCTBulletCollisionObjectOwner;
    qCBulletStaticConvex() : qCTBulletCollisionObjectOwner(qSTriangleMesh(), qSPhysicPlacement()) {}
};

// A dynamic body of interface I with a shape S built from A: shape, motion state and rigid body in
// one allocation.
template <class I, class S, class A, qSPhysicObjectKind::EType K>
class qCTBulletRigidBodyOwner : public I, public qSBulletHeapObject
{
public:
    qCTBulletRigidBodyOwner(const A& arg, f32 mass)
        : m_oShape(arg), m_oBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, &m_oMotionState, &m_oShape))
    {
        TagPhysicObject(m_oBody, this);
        SetMass(mass);
        m_oBody.setCollisionFlags(m_oBody.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }

    qSPhysicObjectKind::EType GetKind() const override { return K; }
    void SetActive(bool active) override;
    // A kinematic body is moved through its motion state (the library reads it back every step);
    // any other body only through its world transform.
    void SetPosition(const qCVec3& p) override
    {
        btTransform t = m_oBody.getWorldTransform();
        t.setOrigin(ToBt(p));
        SetBodyTransform(t);
    }
    void SetTransform(const qCMatrix4& m) override { SetBodyTransform(ToBtTransform(m)); }
    void GetTransform(qCMatrix4& out) const override { FromBtTransform(m_oBody.getWorldTransform(), out); }
    // A dynamic body's broad-phase box follows at the library's next step.
    void RefreshAabb() override {}
    // The shape alone is rescaled: mass and inertia stay as they were.
    void SetScale(const qCVec3& s) override
    {
        if (!CheckPhysicScale(*this, s))
            return;
        this->m_v3Scale = PhysicScaleField(K, s);
        m_oShape.setLocalScaling(ToBt(s));
    }
    void SetFriction(f32 f) override { m_oBody.setFriction(f); }
    f32 GetFriction() const override { return m_oBody.getFriction(); }
    void SetRestitution(f32 r) override { m_oBody.setRestitution(r); }
    f32 GetRestitution() const override { return m_oBody.getRestitution(); }
    btCollisionObject* GetCollisionObject() const override { return const_cast<btRigidBody*>(&m_oBody); }

    f32 GetMass() const override
    {
        const f32 inverse = m_oBody.getInvMass();
        return inverse < 0.001f ? 3.4028235e38f : 1.0f / inverse;
    }
    f32 GetInverseMass() const override { return m_oBody.getInvMass(); }
    // The largest float makes an immovable body (mass and inertia 0): a finite mass that large
    // would turn its gravity force infinite and its position into NaN at the first step.
    void SetMass(f32 mass) override
    {
        btVector3 inertia(0, 0, 0);
        if (mass == 3.4028235e38f)
            mass = 0.0f;
        else
            m_oShape.calculateLocalInertia(mass, inertia);
        m_oBody.setMassProps(mass, inertia);
        m_oBody.updateInertiaTensor();
    }
    // Kinematic is for good: false changes nothing.
    void SetKinematic(bool kinematic) override
    {
        if (!kinematic)
            return;
        m_oBody.setActivationState(DISABLE_DEACTIVATION); // kept by states 4 and 5
        m_oBody.setCollisionFlags(m_oBody.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        m_bKinematic = true;
    }
    bool IsKinematic() const { return m_bKinematic; }
    qCVec3 GetPosition() const override { return FromBt(m_oBody.getWorldTransform().getOrigin()); }
    qCVec3 GetLinearVelocity() const override { return FromBt(m_oBody.getLinearVelocity()); }
    void SetLinearVelocity(const qCVec3& v) override
    {
        Wake();
        m_oBody.setLinearVelocity(ToBt(v));
    }
    void Stop() override
    {
        SetLinearVelocity(qCVec3(0, 0, 0));
        SetAngularVelocity(qCVec3(0, 0, 0));
        m_oBody.clearForces();
    }
    void SetAngularVelocity(const qCVec3& v) override
    {
        Wake();
        m_oBody.setAngularVelocity(ToBt(v));
    }
    // The body keeps this gravity when it joins a world again or the world's gravity changes.
    void SetGravity(const qCVec3& g) override
    {
        m_oBody.setFlags(m_oBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_oBody.setGravity(ToBt(g));
    }
    void ApplyCentralForce(const qCVec3& f) override
    {
        Wake();
        m_oBody.applyCentralForce(ToBt(f));
    }
    void ApplyForce(const qCVec3& f, const qCVec3& p) override
    {
        Wake();
        m_oBody.applyForce(ToBt(f), ToBt(p));
    }
    void ApplyCentralImpulse(const qCVec3& i) override
    {
        Wake();
        m_oBody.applyCentralImpulse(ToBt(i));
    }
    void ApplyImpulse(const qCVec3& i, const qCVec3& p) override
    {
        Wake();
        m_oBody.applyImpulse(ToBt(i), ToBt(p));
    }
    void SetDamping(f32 linear, f32 angular) override { m_oBody.setDamping(linear, angular); }
    void SetLinearFactor(bool x, bool y, bool z) override { m_oBody.setLinearFactor(btVector3(x, y, z)); }
    void SetAngularFactor(bool x, bool y, bool z) override { m_oBody.setAngularFactor(btVector3(x, y, z)); }
    void DisableDeactivation() override { m_oBody.forceActivationState(DISABLE_DEACTIVATION); }
    void DisableSimulation() override { m_oBody.forceActivationState(DISABLE_SIMULATION); }
    // The library's setter leaves states 4 and 5 alone.
    void Deactivate() override { m_oBody.setActivationState(WANTS_DEACTIVATION); }
    void Activate() override { m_oBody.setActivationState(ACTIVE_TAG); }

    btRigidBody& GetBody() { return m_oBody; }
    const btDefaultMotionState& GetMotionState() const { return m_oMotionState; }

protected:
    // Active again with its sleep timer restarted, unless deactivation or simulation is disabled.
    void Wake() { m_oBody.activate(true); }
    void SetBodyTransform(const btTransform& t)
    {
        m_oBody.setWorldTransform(t);
        if (m_bKinematic)
            m_oMotionState.setWorldTransform(t);
    }

    S m_oShape;
    btDefaultMotionState m_oMotionState;
    btRigidBody m_oBody;
    bool m_bKinematic = false;
};

class qCBulletDynamicBox
    : public qCTBulletRigidBodyOwner<qIDynamicBox, btBoxShape, btVector3, qSPhysicObjectKind::DynamicBox>
{
    Q_META_CLASS(qCBulletDynamicBox, 21545613u)

public:
    using qCTBulletRigidBodyOwner::qCTBulletRigidBodyOwner;
    qCBulletDynamicBox() : qCTBulletRigidBodyOwner(btVector3(1.0f, 1.0f, 1.0f), 1.0f) {}
    // The margin is added back.
    qCVec3 GetHalfExtents() const override { return FromBt(m_oShape.getHalfExtentsWithMargin()); }
    qCVec3 GetSize() const override { return FromBt(m_oShape.getHalfExtentsWithMargin() * 2.0f); }
    // Fast boxes sweep a sphere round their largest half extent instead of tunnelling.
    void EnableContinuousCollision() override
    {
        const btVector3 e = m_oShape.getHalfExtentsWithMargin();
        const f32 h = btMax(e.x(), btMax(e.y(), e.z()));
        m_oBody.setCcdMotionThreshold(0.2f * h);
        m_oBody.setCcdSweptSphereRadius(1.732f * h);
    }
    // The world's gravity applies again whenever the box joins a world or the world's gravity changes.
    void SetGravity(const qCVec3& g) override { m_oBody.setGravity(ToBt(g)); }
};

class qCBulletDynamicSphere
    : public qCTBulletRigidBodyOwner<qIDynamicSphere, btSphereShape, f32, qSPhysicObjectKind::DynamicSphere>
{
    Q_META_CLASS(qCBulletDynamicSphere, 21545614u)

public:
    using qCTBulletRigidBodyOwner::qCTBulletRigidBodyOwner;
    qCBulletDynamicSphere() : qCTBulletRigidBodyOwner(1.0f, 1.0f) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
};

class qCBulletDynamicCapsule
    : public qCTBulletRigidBodyOwner<qIDynamicCapsule, qBtCapsuleShape, qCTPair<f32, f32>, qSPhysicObjectKind::DynamicCapsule>
{
    Q_META_CLASS(qCBulletDynamicCapsule, 21644624u)

public:
    using qCTBulletRigidBodyOwner::qCTBulletRigidBodyOwner;
    qCBulletDynamicCapsule() : qCTBulletRigidBodyOwner(qCTPair<f32, f32>(0.5f, 1.0f), 1.0f) {}
    f32 GetRadius() const override { return m_oShape.getRadius(); }
    f32 GetHeight() const override { return m_oShape.getHalfHeight() * 2.0f; }
};

class qCBulletDynamicCylinder
    : public qCTBulletRigidBodyOwner<qIDynamicCylinder, qBtCylinderShape, qCTPair<f32, f32>,
                                     qSPhysicObjectKind::DynamicCylinder>
{
    Q_META_CLASS(qCBulletDynamicCylinder, 288535257u)

public:
    using qCTBulletRigidBodyOwner::qCTBulletRigidBodyOwner;
    qCBulletDynamicCylinder() : qCTBulletRigidBodyOwner(qCTPair<f32, f32>(1.0f, 1.0f), 1.0f) {}
    f32 GetRadius() const override { return m_oShape.getHalfExtentsWithMargin().x(); }
    f32 GetHalfHeight() const override { return m_oShape.getHalfExtentsWithMargin().y(); }
};

// The convex hull of a mesh's vertices as a dynamic body; it cannot be rescaled once made.
class qCBulletDynamicConvex
    : public qCTBulletRigidBodyOwner<qIDynamicConvex, qBtConvexHullShape, qSTriangleMesh, qSPhysicObjectKind::Other>
{
    Q_META_CLASS(qCBulletDynamicConvex, 47304893u)

public:
    using qCTBulletRigidBodyOwner::qCTBulletRigidBodyOwner;
    void SetScale(const qCVec3&) override {}
};

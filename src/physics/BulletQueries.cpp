// The world's queries: library ray, sweep, box and contact tests whose callbacks apply the
// 64-bit filters and report every accepted hit, unsorted, in the engine's terms.
#include "physics/BulletObjects.h"
#include "physics/BulletWorld.h"

namespace
{
// Library hit normals come in world space or in the hit object's space.
btVector3 WorldNormal(const btCollisionObject* object, const btVector3& normal, bool inWorldSpace)
{
    // Only the basis is applied, since a normal is a direction and must not pick up the object's
    // position.
    return inWorldSpace ? normal : object->getWorldTransform().getBasis() * normal;
}

// Bodies that carry something else as their user pointer (ragdoll bones) are skipped rather than
// misread; bodies without one (rope segments) are reported with no object.
bool IsForeignBody(const btBroadphaseProxy* proxy)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A null GetPhysicObject alone is not enough: if the user pointer is null too, the body
    // passes, and hit functions receive a null object.
    return !GetPhysicObject(object) && object->getUserPointer();
}

// Replaces Bullet's own group and mask test, which works on the proxy's int fields, with one on
// the 64-bit values that GetFilterOf fetches.
bool FilterAccepts(const btBroadphaseProxy* proxy, u64 group, u64 mask)
{
    if (IsForeignBody(proxy))
        return false;
    u64 otherGroup, otherMask;
    qCBulletWorld::GetFilterOf(proxy, otherGroup, otherMask);
    return qCPhysicFilter::Collides(group, mask, otherGroup, otherMask);
}

// Bullet asks needsCollision for a candidate proxy, then calls addSingleResult for its hits, which
// go straight to the caller's function. Nothing is collected, so the function and user pointer are
// needed only while the query runs.
struct qCBulletRayResultCallback : public btCollisionWorld::RayResultCallback
{
    qCBulletRayResultCallback(u64 group, u64 mask, qFnPhysicRayHit fn, void* user)
        : m_uGroup(group), m_uMask(mask), m_pfnHit(fn), m_pUser(user)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return FilterAccepts(proxy, m_uGroup, m_uMask); }
    // The closest fraction stays 1: every hit before the ray's end is reported.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& hit, bool normalInWorldSpace) override
    {
        const btVector3 normal = WorldNormal(hit.m_collisionObject, hit.m_hitNormalLocal, normalInWorldSpace);
        m_pfnHit(GetPhysicObject(hit.m_collisionObject), FromBt(normal), hit.m_hitFraction, m_pUser);
        // Bullet uses the returned fraction to limit the remaining triangles of the same mesh.
        // m_closestHitFraction is not lowered, so a hit at 0.3 does not stop another object from
        // being reported at 0.7.
        return hit.m_hitFraction;
    }

    u64 m_uGroup, m_uMask;
    qFnPhysicRayHit m_pfnHit;
    void* m_pUser;
};

// Differs from its base only in the acceptance test; hits are reported by the inherited
// addSingleResult.
struct qCBulletRayWithMaskResultCallback : public qCBulletRayResultCallback
{
    // The two values given to the base merely fill its fields; the override below decides with the
    // copy in m_oMasks.
    qCBulletRayWithMaskResultCallback(const qSPhysicRayMasks& masks, qFnPhysicRayHit fn, void* user)
        : qCBulletRayResultCallback(masks.m_uRequired, masks.m_uMask, fn, user), m_oMasks(masks)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // This override bypasses FilterAccepts, so the foreign body test has to be repeated here.
        if (IsForeignBody(proxy))
            return false;
        u64 group, mask;
        qCBulletWorld::GetFilterOf(proxy, group, mask);
        return m_oMasks.Accepts(group, mask);
    }

    qSPhysicRayMasks m_oMasks;
};

// The convex sweeps' common part: the caller's filter, function and user pointer.
template <class Fn>
struct qCTFilteredConvexResultCallback : public btCollisionWorld::ConvexResultCallback
{
    qCTFilteredConvexResultCallback(u64 group, u64 mask, Fn fn, void* user)
        : m_uGroup(group), m_uMask(mask), m_pfnHit(fn), m_pUser(user)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return FilterAccepts(proxy, m_uGroup, m_uMask);
    }

    u64 m_uGroup, m_uMask;
    Fn m_pfnHit;
    void* m_pUser;
};

// A box sweep's hits: object, normal and fraction.
struct qCBulletBoxResultCallback : public qCTFilteredConvexResultCallback<qFnPhysicBoxSweepHit>
{
    using qCTFilteredConvexResultCallback::qCTFilteredConvexResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override
    {
        m_pfnHit(GetPhysicObject(hit.m_hitCollisionObject),
                 FromBt(WorldNormal(hit.m_hitCollisionObject, hit.m_hitNormalLocal, normalInWorldSpace)),
                 hit.m_hitFraction, m_pUser);
        // As with rays, m_closestHitFraction keeps its initial 1, so a near hit does not hide
        // farther objects.
        return hit.m_hitFraction;
    }
};

// An object sweep's hits: the same and the hit point.
struct qCSweepTestResultCallback : public qCTFilteredConvexResultCallback<qFnPhysicConvexSweepHit>
{
    using qCTFilteredConvexResultCallback::qCTFilteredConvexResultCallback;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& hit, bool normalInWorldSpace) override
    {
        m_pfnHit(GetPhysicObject(hit.m_hitCollisionObject),
                 FromBt(WorldNormal(hit.m_hitCollisionObject, hit.m_hitNormalLocal, normalInWorldSpace)),
                 hit.m_hitFraction, FromBt(hit.m_hitPointLocal), m_pUser);
        return hit.m_hitFraction;
    }
};

// Receives proxies from the broadphase, which compares bounding boxes only: an object can be
// reported although its shape does not touch the queried box.
struct qCBulleBroadphaseAabbCallback : public btBroadphaseAabbCallback
{
    qCBulleBroadphaseAabbCallback(const qCPhysicFilter& filter, qFnPhysicOverlap fn, void* user)
        : m_oFilter(filter), m_pfnHit(fn), m_pUser(user)
    {
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (!FilterAccepts(proxy, m_oFilter.m_uGroup, m_oFilter.m_uMask))
            return false;
        m_pfnHit(GetPhysicObject(static_cast<const btCollisionObject*>(proxy->m_clientObject)), m_pUser);
        return true;
    }

    qCPhysicFilter m_oFilter;
    qFnPhysicOverlap m_pfnHit;
    void* m_pUser;
};

// Reports contacts between one queried object and the others. m_pQueried is borrowed; it serves
// both to apply that object's own collision exclusions and to tell which side of a contact is the
// other one.
struct qCBulletContactSensorCallback : public btCollisionWorld::ContactResultCallback
{
    qCBulletContactSensorCallback(u64 group, u64 mask, const btCollisionObject* queried, qFnPhysicContact fn, void* user)
        : m_uGroup(group), m_uMask(mask), m_pQueried(queried), m_pfnHit(fn), m_pUser(user)
    {
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!FilterAccepts(proxy, m_uGroup, m_uMask))
            return false;
        // The filter alone would still let through partners this object has been told to ignore,
        // such as bodies joined by a constraint that disables their collisions.
        return m_pQueried->checkCollideWith(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* first, int, int,
                             const btCollisionObjectWrapper* second, int, int) override
    {
        // The queried object can be on either side of the pair, so it is compared rather than
        // assumed to be first.
        const btCollisionObject* other =
            first->getCollisionObject() == m_pQueried ? second->getCollisionObject() : first->getCollisionObject();
        m_pfnHit(GetPhysicObject(other), FromBt(point.getPositionWorldOnA()), FromBt(point.m_normalWorldOnB), m_pUser);
        // Bullet does not use this value, so it cannot end the test early: one touching pair can
        // give several reports.
        return 0;
    }

    u64 m_uGroup, m_uMask;
    const btCollisionObject* m_pQueried;
    qFnPhysicContact m_pfnHit;
    void* m_pUser;
};
} // namespace

void qCBulletWorld::RayCast(const qCPhysicFilter& filter, const qCVec3& from, const qCVec3& to, qFnPhysicRayHit hit,
                            void* user, bool skipBackFaces)
{
    qCBulletRayResultCallback callback(filter.m_uGroup, filter.m_uMask, hit, user);
    // Bit 0 is the flag Bullet's triangle ray test reads to drop back-facing hits.
    if (skipBackFaces)
        callback.m_flags |= 1u;
    GetDynamicsWorld()->rayTest(ToBt(from), ToBt(to), callback);
}

void qCBulletWorld::RayCastMasked(const qSPhysicRayMasks& masks, const qCVec3& from, const qCVec3& to,
                                  qFnPhysicRayHit hit, void* user, bool skipBackFaces)
{
    qCBulletRayWithMaskResultCallback callback(masks, hit, user);
    if (skipBackFaces)
        callback.m_flags |= 1u;
    GetDynamicsWorld()->rayTest(ToBt(from), ToBt(to), callback);
}

void qCBulletWorld::SweepBox(const qCPhysicFilter& filter, const qCVec3& halfExtents, const qCMatrix4& from,
                             const qCMatrix4& to, qFnPhysicBoxSweepHit hit, void* user)
{
    // The box and the callback can live on the stack because the sweep reports its hits before it
    // returns.
    btBoxShape box(ToBt(halfExtents));
    qCBulletBoxResultCallback callback(filter.m_uGroup, filter.m_uMask, hit, user);
    GetDynamicsWorld()->convexSweepTest(&box, ToBtTransform(from), ToBtTransform(to), callback, 0.0f);
}

void qCBulletWorld::QueryAabb(const qCPhysicFilter& filter, const qCVec3& min, const qCVec3& max, qFnPhysicOverlap hit,
                              void* user)
{
    qCBulleBroadphaseAabbCallback callback(filter, hit, user);
    GetDynamicsWorld()->getBroadphase()->aabbTest(ToBt(min), ToBt(max), callback);
}

// Only the object's shape is used: it travels between the two given transforms while the object
// stays where it is. A null object, or one without a collision object, gives no hits.
void qCBulletWorld::SweepObject(const qCPhysicFilter& filter, qIRigidObject* convex, const qCMatrix4& from,
                                const qCMatrix4& to, qFnPhysicConvexSweepHit hit, void* user)
{
    btCollisionObject* object = convex ? convex->GetCollisionObject() : nullptr;
    // The sweep takes convex shapes only, and this test is what makes the cast below valid; a
    // compound of boxes fails it too.
    if (!object || !object->getCollisionShape()->isConvex())
        return;
    qCSweepTestResultCallback callback(filter.m_uGroup, filter.m_uMask, hit, user);
    GetDynamicsWorld()->convexSweepTest(static_cast<const btConvexShape*>(object->getCollisionShape()),
                                        ToBtTransform(from), ToBtTransform(to), callback, 0.0f);
}

// Tests the object at its current transform, without moving it; a null object gives no reports.
void qCBulletWorld::ContactTest(const qCPhysicFilter& filter, qIRigidObject* object, qFnPhysicContact hit, void* user)
{
    btCollisionObject* collisionObject = object ? object->GetCollisionObject() : nullptr;
    if (!collisionObject)
        return;
    qCBulletContactSensorCallback callback(filter.m_uGroup, filter.m_uMask, collisionObject, hit, user);
    GetDynamicsWorld()->contactTest(collisionObject, callback);
}

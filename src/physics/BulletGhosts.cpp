/*
 * Reads what touches a ghost volume and builds the ghosts that a world owns. A query first runs
 * the narrow phase over the ghost's own pair cache, then walks the pairs and turns what it finds
 * into engine records, seen from the ghost's side. Primitive ghosts hold one library object, while
 * a shape list repeats the query for its children and keeps them in step with one shared
 * placement. A shape list needs its cache before its shape set, and its children sit in the
 * library world only while it is active.
 */
#include "physics/BulletGhosts.h"

#include "physics/BulletWorld.h"

#include "kernel/system/Log.h"

#include "maths/ExtentUnion.h"
#include "meta/MetaClass.h"

#include <btBulletDynamicsCommon.h>

namespace
{
// Null while the object is not in a world, which callers take as nothing to add to or remove from.
btDiscreteDynamicsWorld* GhostLibraryWorld(qIPhysicObject* object)
{
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}

// Needs an other that GetPhysicObject accepts, since the result is used unchecked;
// AppendGhostContacts tests this first.
void AppendGhostPoint(const btManifoldPoint& p, bool ghostIsFirst, const btCollisionObject* other,
                 qCTVector<qSGhostContact>& out)
{
    qIPhysicObject* physic = GetPhysicObject(other);
    qSGhostContact contact;
    contact.m_pOther = physic;
    contact.m_apOtherUser[0] = physic->GetUserData0();
    contact.m_apOtherUser[1] = const_cast<void*>(physic->GetUserData1());
    const btVector3 a = p.getPositionWorldOnA();
    const btVector3 b = p.getPositionWorldOnB();
    // The library's normal points from B towards A, and the ghost can be either body. Both
    // branches give a point on the ghost's surface, a normal from the ghost towards the other
    // object and an offset from the ghost's point to the other's. With the ghost as A, a library
    // normal of (0, 1, 0) and a distance of -0.1, the normal becomes (0, -1, 0) and the offset (0,
    // 0.1, 0): its length is the depth.
    if (ghostIsFirst)
    {
        contact.m_v3Point = FromBt(a);
        contact.m_v3Normal = FromBt(-p.m_normalWorldOnB);
        contact.m_v3Offset = FromBt(b - a);
    }
    else
    {
        contact.m_v3Point = FromBt(b);
        contact.m_v3Normal = FromBt(p.m_normalWorldOnB);
        contact.m_v3Offset = FromBt(a - b);
    }
    // Only the group goes into the contact; the mask is read because GetFilterOf returns both.
    u64 mask = 0;
    qCBulletWorld::GetFilterOf(other, contact.m_uGroup, mask);
    out.Append(contact);
}
} // namespace

namespace
{
// The ghost's own pair cache after the narrow phase ran over it with the world's settings; null
// without a ghost or a library world.
btHashedOverlappingPairCache* DispatchGhostPairs(btPairCachingGhostObject* ghost, qIPhysicWorld* world)
{
    auto* bulletWorld = static_cast<qCBulletWorld*>(world);
    btDiscreteDynamicsWorld* library = bulletWorld ? bulletWorld->GetDynamicsWorld() : nullptr;
    if (!ghost || !library)
        return nullptr;
    btHashedOverlappingPairCache* cache = ghost->getOverlappingPairCache();
    // The world's step dispatches the broad phase's pair cache, not this one, so without this call
    // the ghost's pairs would have no manifolds or old ones.
    library->getDispatcher()->dispatchAllCollisionPairs(cache, library->getDispatchInfo(), library->getDispatcher());
    return cache;
}
} // namespace

// Appends without emptying the vector. The pairs come from overlapping bounding boxes and no
// contact is examined, so an object can be listed although the shapes do not touch.
void qCBulletWorld::ListGhostOverlaps(btPairCachingGhostObject* ghost, qCTVector<qSGhostOverlap>& out)
{
    btHashedOverlappingPairCache* cache = DispatchGhostPairs(ghost, this);
    if (!cache)
        return;
    const btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        const btBroadphasePair& pair = pairs[i];
        // The ghost can be either proxy of a pair, so the other side is found by comparison.
        const btBroadphaseProxy* other = pair.m_pProxy0->m_clientObject == ghost ? pair.m_pProxy1 : pair.m_pProxy0;
        // A ragdoll bone's user pointer is its component, not a physics object.
        if (qIPhysicObject* object = GetPhysicObject(static_cast<const btCollisionObject*>(other->m_clientObject)))
        {
            qSGhostOverlap overlap;
            overlap.m_pOther = object;
            out.Append(overlap);
        }
    }
}

void AppendGhostContacts(btPairCachingGhostObject* ghost, qIPhysicWorld* world, qCTVector<qSGhostContact>& out)
{
    btHashedOverlappingPairCache* cache = DispatchGhostPairs(ghost, world);
    if (!cache)
        return;

    btManifoldArray manifolds;
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        btBroadphasePair& pair = pairs[i];
        // A pair the dispatcher declined to collide has no algorithm, and so no contacts.
        if (!pair.m_algorithm)
            continue;
        // getAllContactManifolds appends, so without this reset the contacts of earlier pairs
        // would be reported again.
        manifolds.resize(0);
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int m = 0; m < manifolds.size(); ++m)
        {
            const btPersistentManifold* manifold = manifolds[m];
            const bool ghostIsFirst = manifold->getBody0() == ghost;
            const btCollisionObject* other = ghostIsFirst ? manifold->getBody1() : manifold->getBody0();
            // Bodies that do not wrap an engine physics object are not ours to read.
            if (!GetPhysicObject(other))
                continue;
            for (int c = 0; c < manifold->getNumContacts(); ++c)
            {
                const btManifoldPoint& p = manifold->getContactPoint(c);
                // Manifolds also keep points that are close but still apart. A distance of -0.02
                // is reported; 0 and 0.01 are not.
                if (p.getDistance() < 0.0f)
                    AppendGhostPoint(p, ghostIsFirst, other, out);
            }
        }
    }
}

// The scale is kept twice from the start, in the base and in the children's placement; SetScale
// updates both.
qCBulletGhostShapeList::qCBulletGhostShapeList(const qSPhysicPlacement& placement)
    : qIGhostShapeList(placement.m_v3Scale), m_oChildren(this, placement)
{
}

qCBulletGhostShapeList::~qCBulletGhostShapeList()
{
    m_oChildren.Release(ActiveLibraryWorld());
}

btDiscreteDynamicsWorld* qCBulletGhostShapeList::ActiveLibraryWorld()
{
    return IsActive() ? GhostLibraryWorld(this) : nullptr;
}

const qC3dShapeList* qCBulletGhostShapeList::GetShapeList() const
{
    return m_oChildren.GetShapeSet() ? m_oChildren.GetShapeSet()->m_pSource : nullptr;
}

void qCBulletGhostShapeList::SetShapeList(qSPhysicShapeSet* shapes)
{
    // A null set passes even without a cache, so a list can always be emptied.
    if (shapes && !m_oChildren.GetCache())
    {
        qLogError("qCBulletGhostShapeList: a ghost shape list made outside a world takes no shape set");
        return;
    }
    btDiscreteDynamicsWorld* world = ActiveLibraryWorld();
    m_oChildren.Release(world);
    // The flags come from the kept placement, so a new set stays static or kinematic like the one
    // before.
    m_oChildren.Build(shapes, GhostCollisionFlags(m_oChildren.GetPlacement().m_bKinematic), world);
}

void qCBulletGhostShapeList::SetActive(bool active)
{
    // Stops the children from being added to or removed from the library world twice.
    if (active == IsActive())
        return;
    qIPhysicObject::SetActive(active);
    // ActiveLibraryWorld would not do here: on deactivation the object already counts as inactive,
    // so it would return null and leave the children in the world.
    if (btDiscreteDynamicsWorld* world = GhostLibraryWorld(this))
    {
        if (active)
            m_oChildren.AddTo(*world);
        else
            m_oChildren.RemoveFrom(*world);
    }
}

void qCBulletGhostShapeList::SetPosition(const qCVec3& position)
{
    m_oChildren.GetPlacement().m_mTransform.SetTranslation(position);
    m_oChildren.Place();
}

void qCBulletGhostShapeList::SetTransform(const qCMatrix4& transform)
{
    m_oChildren.GetPlacement().m_mTransform = transform;
    m_oChildren.Place();
}

void qCBulletGhostShapeList::SetScale(const qCVec3& scale)
{
    if (!CheckPhysicScale(*this, scale))
        return;
    // The children are placed from this copy, while m_v3Scale is the object's own. A refused scale
    // changes neither.
    m_oChildren.GetPlacement().m_v3Scale = scale;
    m_v3Scale = scale;
    m_oChildren.Place();
}

void qCBulletGhostShapeList::SetFriction(f32 friction)
{
    m_oChildren.SetFriction(friction);
}

f32 qCBulletGhostShapeList::GetFriction() const
{
    return m_oChildren.GetFriction();
}

void qCBulletGhostShapeList::SetRestitution(f32 restitution)
{
    m_oChildren.SetRestitution(restitution);
}

f32 qCBulletGhostShapeList::GetRestitution() const
{
    return m_oChildren.GetRestitution();
}

void qCBulletGhostShapeList::GetContacts(qCTVector<qSGhostContact>& out)
{
    // Emptied once, before the loop: two contacts from the first child and three from the second
    // give five.
    out.Clear();
    for (u32 i = 0; i < m_oChildren.GetCount(); ++i)
        AppendGhostContacts(m_oChildren.Get(i), GetWorld(), out);
}

bool GetGhostContacts(qIPhysicObject* ghost, qCTVector<qSGhostContact>& out)
{
    out.Clear();
    if (!ghost)
        return false;
    // GetContacts is not virtual, so the kind picks the class to cast to; a new ghost kind needs
    // its own case. True means the object is a ghost, even when nothing touches it.
    switch (ghost->GetKind())
    {
    case qSPhysicObjectKind::GhostBox:
        static_cast<qCBulletGhostBox*>(ghost)->GetContacts(out);
        return true;
    case qSPhysicObjectKind::GhostSphere:
        static_cast<qCBulletGhostSphere*>(ghost)->GetContacts(out);
        return true;
    case qSPhysicObjectKind::GhostCylinder:
        static_cast<qCBulletGhostCylinder*>(ghost)->GetContacts(out);
        return true;
    case qSPhysicObjectKind::GhostCapsule:
        static_cast<qCBulletGhostCapsule*>(ghost)->GetContacts(out);
        return true;
    case qSPhysicObjectKind::GhostShapeList:
        static_cast<qCBulletGhostShapeList*>(ghost)->GetContacts(out);
        return true;
    default:
        return false;
    }
}

qIRigidObject* qCBulletWorld::CreateGhostPrimitive(const qCPhysicFilter& filter, const qCExtentUnion& shape,
                                                   const qSPhysicPlacement& placement)
{
    qIRigidObject* ghost = nullptr;
    switch (shape.m_uKind)
    {
    case 0:
        ghost = new qCBulletGhostBox(ToBt(shape.m_v3BoxHalfSize), placement);
        break;
    case 1:
        ghost = new qCBulletGhostSphere(shape.m_fSphereRadius, placement);
        break;
    case 2:
        ghost = new qCBulletGhostCylinder({shape.m_fCylinderRadius, shape.m_fCylinderHalfHeight}, placement);
        break;
    // Every kind other than 0, 1 and 2 becomes a capsule. Its height is that of the straight part,
    // so radius 0.5 and height 2 stand 3 tall, whereas a cylinder of half height 2 stands 4 tall.
    default:
        ghost = new qCBulletGhostCapsule({shape.m_fCapsuleRadius, shape.m_fCapsuleHeight}, placement);
        break;
    }
    AttachObject(ghost, this, filter);
    m_vpObjects.Append(ghost);
    return ghost;
}

qIRigidObject* qCBulletWorld::CreateGhostShapeList(const qCPhysicFilter& filter, qSPhysicShapeSet* shapes,
                                                   const qSPhysicPlacement& placement)
{
    auto* list = new qCBulletGhostShapeList(placement);
    // Must come before SetShapeList, which refuses a set while there is no cache.
    list->SetShapeCache(&m_oShapeCache);
    list->SetShapeList(shapes);
    AttachObject(list, this, filter);
    m_vpObjects.Append(list);
    return list;
}

// The interfaces have pure virtual methods and are registered as abstract. The concrete classes
// are marked against copying: a primitive ghost holds pointers to its own shape and library
// object, which in a plain copy would still lead to the original.
Q_META_CLASS_REGISTER(qIGhostBox, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIGhostSphere, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIGhostCylinder, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIGhostCapsule, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIGhostShapeList, qIRigidObject, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCBulletGhostShapeList, qIGhostShapeList, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletGhostBox, qIGhostBox, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletGhostSphere, qIGhostSphere, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletGhostCylinder, qIGhostCylinder, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletGhostCapsule, qIGhostCapsule, MetaClassOption_NoCopy, nullptr)

#include "physics/BulletGhosts.h"

#include "physics/BulletWorld.h"
#include "physics/BulletShapeCache.h"
#include "physics/BulletShapeList.h"

#include "kernel/system/Log.h"
#include "partitioning/ShapeList.h"

#include "maths/ExtentUnion.h"
#include "meta/MetaClass.h"

#include <btBulletDynamicsCommon.h>

namespace
{
// Group and mask pass the library's own int test; the world's pair filter applies the 64-bit rule.
constexpr int kGhostAllGroups = -1;

btDiscreteDynamicsWorld* GhostLibraryWorld(qIPhysicObject* object)
{
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}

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
    library->getDispatcher()->dispatchAllCollisionPairs(cache, library->getDispatchInfo(), library->getDispatcher());
    return cache;
}
} // namespace

void qCBulletWorld::ListGhostOverlaps(btPairCachingGhostObject* ghost, qCTVector<qSGhostOverlap>& out)
{
    btHashedOverlappingPairCache* cache = DispatchGhostPairs(ghost, this);
    if (!cache)
        return;
    const btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        const btBroadphasePair& pair = pairs[i];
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
        if (!pair.m_algorithm)
            continue;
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
                if (p.getDistance() < 0.0f)
                    AppendGhostPoint(p, ghostIsFirst, other, out);
            }
        }
    }
}

qCBulletGhostShapeList::qCBulletGhostShapeList(const qSPhysicPlacement& placement)
    : qIGhostShapeList(placement.m_v3Scale), m_oPlacement(placement)
{
}

qCBulletGhostShapeList::~qCBulletGhostShapeList()
{
    ReleaseChildren();
}

const qC3dShapeList* qCBulletGhostShapeList::GetShapeList() const
{
    return m_pShapeSet ? m_pShapeSet->m_pSource : nullptr;
}

qCMatrix4 qCBulletGhostShapeList::GetChildTransform(u32 i) const
{
    const qI3dShape& shape = *m_vpSources[i];
    qCMatrix4 local = shape.m_m4Transform;
    const qCVec3 c = GetShapeListChildCentre(shape);
    qCVec3 t = local.GetTranslation();
    t = t + local.GetRow(0) * c.m_fX + local.GetRow(1) * c.m_fY + local.GetRow(2) * c.m_fZ;
    const qCVec3& s = m_oPlacement.m_v3Scale;
    local.SetTranslation(qCVec3(t.m_fX * s.m_fX, t.m_fY * s.m_fY, t.m_fZ * s.m_fZ));
    qCMatrix4 world;
    world.SetProduct(m_oPlacement.m_mTransform, local);
    return world;
}

void qCBulletGhostShapeList::SetShapeList(qSPhysicShapeSet* shapes)
{
    if (shapes && !m_pCache)
    {
        qLogError("qCBulletGhostShapeList: a ghost shape list made outside a world takes no shape set");
        return;
    }
    ReleaseChildren();
    m_pShapeSet = shapes;
    if (!m_pShapeSet)
        return;
    if (m_pShapeSet->m_pSource)
        for (const qI3dShape* shape : *m_pShapeSet->m_pSource)
            m_vpSources.Append(shape);
    // A set without its 3D shapes cannot be placed: no children rather than misplaced ones.
    const u32 count = std::min(u32(m_pShapeSet->m_vpShapes.size()), m_vpSources.GetCount());
    btDiscreteDynamicsWorld* world = IsActive() ? GhostLibraryWorld(this) : nullptr;
    for (u32 i = 0; i < count; ++i)
    {
        auto* child = new btPairCachingGhostObject();
        child->setCollisionShape(m_pCache->Acquire(m_pShapeSet->m_vpShapes[int(i)], m_oPlacement.m_v3Scale));
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
        TagPhysicObject(*child, this);
        child->setCollisionFlags(GhostCollisionFlags(m_oPlacement.m_bKinematic));
        if (!m_oPlacement.m_bKinematic && !m_oPlacement.m_bAwake)
            child->setActivationState(DISABLE_SIMULATION);
        m_vpChildren.Append(child);
        if (world)
            world->addCollisionObject(child, kGhostAllGroups, kGhostAllGroups);
    }
}

void qCBulletGhostShapeList::PlaceChildren()
{
    btDiscreteDynamicsWorld* world = IsActive() ? GhostLibraryWorld(this) : nullptr;
    for (u32 i = 0; i < m_vpChildren.GetCount(); ++i)
    {
        btPairCachingGhostObject* child = m_vpChildren[i];
        btCollisionShape* shape = m_pCache->Rescale(child->getCollisionShape(), m_oPlacement.m_v3Scale);
        if (shape != child->getCollisionShape())
            child->setCollisionShape(shape);
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
        if (world)
            world->updateSingleAabb(child);
    }
}

void qCBulletGhostShapeList::ReleaseChildren()
{
    if (IsActive())
        if (btDiscreteDynamicsWorld* world = GhostLibraryWorld(this))
            for (btPairCachingGhostObject* child : m_vpChildren)
                world->removeCollisionObject(child);
    for (btPairCachingGhostObject* child : m_vpChildren)
    {
        if (m_pCache)
            m_pCache->Release(child->getCollisionShape());
        delete child;
    }
    m_vpChildren.Clear();
    m_vpSources.Clear();
}

void qCBulletGhostShapeList::SetActive(bool active)
{
    if (active == IsActive())
        return;
    qIPhysicObject::SetActive(active);
    if (btDiscreteDynamicsWorld* world = GhostLibraryWorld(this))
        for (btPairCachingGhostObject* child : m_vpChildren)
        {
            if (active)
                world->addCollisionObject(child, kGhostAllGroups, kGhostAllGroups);
            else
                world->removeCollisionObject(child);
        }
}

void qCBulletGhostShapeList::SetPosition(const qCVec3& position)
{
    m_oPlacement.m_mTransform.SetTranslation(position);
    PlaceChildren();
}

void qCBulletGhostShapeList::SetTransform(const qCMatrix4& transform)
{
    m_oPlacement.m_mTransform = transform;
    PlaceChildren();
}

void qCBulletGhostShapeList::SetScale(const qCVec3& scale)
{
    if (!CheckPhysicScale(*this, scale))
        return;
    m_oPlacement.m_v3Scale = scale;
    m_v3Scale = scale;
    PlaceChildren();
}

void qCBulletGhostShapeList::SetFriction(f32 friction)
{
    for (btPairCachingGhostObject* child : m_vpChildren)
        child->setFriction(friction);
}

f32 qCBulletGhostShapeList::GetFriction() const
{
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getFriction();
}

void qCBulletGhostShapeList::SetRestitution(f32 restitution)
{
    for (btPairCachingGhostObject* child : m_vpChildren)
        child->setRestitution(restitution);
}

f32 qCBulletGhostShapeList::GetRestitution() const
{
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getRestitution();
}

void qCBulletGhostShapeList::GetContacts(qCTVector<qSGhostContact>& out)
{
    out.Clear();
    for (btPairCachingGhostObject* child : m_vpChildren)
        AppendGhostContacts(child, GetWorld(), out);
}

bool GetGhostContacts(qIPhysicObject* ghost, qCTVector<qSGhostContact>& out)
{
    out.Clear();
    if (!ghost)
        return false;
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

qIRigidObject* qCBulletWorld::CreateGhost(const qCPhysicFilter& filter, const qCExtentUnion& shape,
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
    list->SetShapeCache(&m_oShapeCache);
    list->SetShapeList(shapes);
    AttachObject(list, this, filter);
    m_vpObjects.Append(list);
    return list;
}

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

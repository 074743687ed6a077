/*
 * Builds, moves and destroys the library objects that stand for the shapes of a shape set. Build
 * pairs library shape i with 3D shape i, and this shared index is how GetChildTransform later
 * finds the source of child i. Shapes are acquired from the cache in Build, exchanged through
 * Rescale in Place and given back in Release. A non-null set needs SetCache first, and the former
 * children must be released before the next Build.
 */
#include "physics/BulletShapeListChildren.h"

#include "maths/Cone.h"
#include "partitioning/ShapeList.h"
#include "physics/BulletShapeCache.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>

namespace
{
// Group and mask pass the library's own int test; the world's pair filter applies the 64-bit rule.
constexpr int kChildAllGroups = -1;
} // namespace

// The set's primitives are centred on their own origin; meshes keep their vertices where they are.
qCVec3 GetShapeListChildCentre(const qI3dShape& shape)
{
    // The casts below rely on the kind alone; a kind without a case here is placed with a zero
    // centre.
    switch (shape.GetShapeKind())
    {
    case qCCylinder::kTypeId:
    {
        const qCCylinder& c = static_cast<const qCCylinder3dShape&>(shape).m_oCylinder;
        // Top and bottom count from the centre's height: centre height 2, top 3 and bottom -1 give
        // 2 + 1 = 3.
        return qCVec3(c.m_v3Center.m_fX, c.m_v3Center.m_fY + (c.m_fTop + c.m_fBottom) * 0.5f, c.m_v3Center.m_fZ);
    }
    case qCSphere::kTypeId: return static_cast<const qCSphere3dShape&>(shape).m_oSphere.m_v3Center;
    case qCBox3::kTypeId:
    {
        const qCBox3& b = static_cast<const qCBox3dShape&>(shape).m_oBox;
        return (b.m_v3Min + b.m_v3Max) * 0.5f;
    }
    default: return qCVec3(0.0f, 0.0f, 0.0f);
    }
}

template <class C>
qCMatrix4 qCTBulletShapeListChildren<C>::GetChildTransform(u32 i) const
{
    const qI3dShape& shape = *m_vpSources[i];
    // A mesh shape's triangles are where its vertices are: the list's transform alone places it.
    if (shape.GetShapeKind() == qCMesh3dShape::kShapeKind)
        return m_oPlacement.m_mTransform;
    qCMatrix4 local = shape.m_m4Transform;
    const qCVec3 c = GetShapeListChildCentre(shape);
    qCVec3 t = local.GetTranslation();
    // The centre is turned by the local axes before it is added. With no rotation, translation (1,
    // 0, 0), centre (0, 2, 0) and scale 2 on each axis, t is (1, 2, 0) and the scaled place (2, 4,
    // 0). Only the translation is scaled here; the size comes with the cache's shape.
    if (c.m_fX != 0.0f || c.m_fY != 0.0f || c.m_fZ != 0.0f)
        t = t + local.GetRow(0) * c.m_fX + local.GetRow(1) * c.m_fY + local.GetRow(2) * c.m_fZ;
    const qCVec3& s = m_oPlacement.m_v3Scale;
    local.SetTranslation(qCVec3(t.m_fX * s.m_fX, t.m_fY * s.m_fY, t.m_fZ * s.m_fZ));
    qCMatrix4 world;
    world.SetProduct(m_oPlacement.m_mTransform, local);
    return world;
}

template <class C>
void qCTBulletShapeListChildren<C>::Build(qSPhysicShapeSet* set, int collisionFlags, btDiscreteDynamicsWorld* world)
{
    // Only pointers are kept, so the set and its 3D shapes must outlive the children.
    m_pShapeSet = set;
    if (!m_pShapeSet)
        return;
    if (m_pShapeSet->m_pSource)
        for (const qI3dShape* shape : *m_pShapeSet->m_pSource)
            m_vpSources.Append(shape);
    // A set without its 3D shapes cannot be placed: no children rather than misplaced ones.
    const u32 count = std::min(u32(m_pShapeSet->m_vpShapes.size()), m_vpSources.GetCount());
    for (u32 i = 0; i < count; ++i)
    {
        auto* child = new C();
        child->setCollisionShape(m_pCache->Acquire(m_pShapeSet->m_vpShapes[int(i)], m_oPlacement.m_v3Scale));
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
        TagPhysicObject(*child, m_pOwner);
        child->setCollisionFlags(collisionFlags);
        // The library's setActivationState will not take a child out of this state again; that
        // needs forceActivationState.
        if (!m_oPlacement.m_bKinematic && !m_oPlacement.m_bAwake)
            child->setActivationState(DISABLE_SIMULATION);
        m_vpChildren.Append(child);
        if (world)
            world->addCollisionObject(child, kChildAllGroups, kChildAllGroups);
    }
}

template <class C>
void qCTBulletShapeListChildren<C>::Place()
{
    for (u32 i = 0; i < m_vpChildren.GetCount(); ++i)
    {
        C* child = m_vpChildren[i];
        btCollisionShape* shape = m_pCache->Rescale(child->getCollisionShape(), m_oPlacement.m_v3Scale);
        if (shape != child->getCollisionShape())
            child->setCollisionShape(shape);
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
    }
}

template <class C>
void qCTBulletShapeListChildren<C>::Release(btDiscreteDynamicsWorld* world)
{
    // The library world keeps raw pointers, so the children leave it before they are deleted.
    // Callers pass null when the children are not in it.
    if (world)
        RemoveFrom(*world);
    for (C* child : m_vpChildren)
    {
        if (m_pCache)
            m_pCache->Release(child->getCollisionShape());
        delete child;
    }
    m_vpChildren.Clear();
    m_vpSources.Clear();
    m_pShapeSet = nullptr;
}

template <class C>
void qCTBulletShapeListChildren<C>::AddTo(btDiscreteDynamicsWorld& world)
{
    for (C* child : m_vpChildren)
        world.addCollisionObject(child, kChildAllGroups, kChildAllGroups);
}

template <class C>
void qCTBulletShapeListChildren<C>::RemoveFrom(btDiscreteDynamicsWorld& world)
{
    for (C* child : m_vpChildren)
        world.removeCollisionObject(child);
}

template <class C>
void qCTBulletShapeListChildren<C>::RefreshAabbs(btDiscreteDynamicsWorld& world)
{
    // updateSingleAabb works on the child's broad-phase proxy, which it has only while it is in
    // the world.
    for (C* child : m_vpChildren)
        world.updateSingleAabb(child);
}

template <class C>
void qCTBulletShapeListChildren<C>::SetFriction(f32 friction)
{
    for (C* child : m_vpChildren)
        child->setFriction(friction);
}

template <class C>
f32 qCTBulletShapeListChildren<C>::GetFriction() const
{
    // SetFriction gives all children the same value, so the first can answer for the list.
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getFriction();
}

template <class C>
void qCTBulletShapeListChildren<C>::SetRestitution(f32 restitution)
{
    for (C* child : m_vpChildren)
        child->setRestitution(restitution);
}

template <class C>
f32 qCTBulletShapeListChildren<C>::GetRestitution() const
{
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getRestitution();
}

// The member definitions are in this source file, so a new C needs a line here to link.
template class qCTBulletShapeListChildren<btCollisionObject>;
template class qCTBulletShapeListChildren<btPairCachingGhostObject>;

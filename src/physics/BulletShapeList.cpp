#include "physics/BulletShapeList.h"

#include "kernel/system/Log.h"
#include "maths/Cone.h"
#include "meta/MetaClass.h"
#include "partitioning/ShapeList.h"
#include "physics/BulletShapeCache.h"
#include "physics/BulletWorld.h"

#include <cstring>

namespace
{
constexpr int kEveryGroup = -1;

btDiscreteDynamicsWorld* LibraryWorldOf(const qIPhysicObject* object)
{
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}

// The centre of a 3D shape in its own frame: the set's primitives are centred on their origin.
qCVec3 CentreOf(const qI3dShape& shape)
{
    switch (shape.GetShapeKind())
    {
    case qCCylinder::kTypeId:
    {
        const qCCylinder& c = static_cast<const qCCylinder3dShape&>(shape).m_oCylinder;
        return qCVec3(c.m_v3Center.m_fX, c.m_v3Center.m_fY + (c.m_fTop + c.m_fBottom) * 0.5f, c.m_v3Center.m_fZ);
    }
    case qCSphere::kTypeId: return static_cast<const qCSphere3dShape&>(shape).m_oSphere.m_v3Center;
    case qCBox3::kTypeId:
    {
        const qCBox3& b = static_cast<const qCBox3dShape&>(shape).m_oBox;
        return (b.m_v3Min + b.m_v3Max) * 0.5f;
    }
    default: return qCVec3(0.0f, 0.0f, 0.0f); // meshes keep their vertices where they are
    }
}
} // namespace

qCVec3 GetShapeListChildCentre(const qI3dShape& shape)
{
    return CentreOf(shape);
}

qCBulletStaticSharedShapeList::qCBulletStaticSharedShapeList(const qSPhysicPlacement& placement)
    : qIStaticSharedShapeList(placement.m_v3Scale), m_mTransform(placement.m_mTransform),
      m_bKinematic(placement.m_bKinematic), m_bAwake(placement.m_bAwake)
{
}

qCBulletStaticSharedShapeList::~qCBulletStaticSharedShapeList()
{
    ReleaseChildren();
}

qCMatrix4 qCBulletStaticSharedShapeList::GetChildTransform(u32 i) const
{
    const qI3dShape& shape = *m_vpSources[i];
    qCMatrix4 local = shape.m_m4Transform;
    const qCVec3 c = CentreOf(shape);
    qCVec3 t = local.GetTranslation();
    if (c.m_fX != 0.0f || c.m_fY != 0.0f || c.m_fZ != 0.0f)
        t = t + local.GetRow(0) * c.m_fX + local.GetRow(1) * c.m_fY + local.GetRow(2) * c.m_fZ;
    local.SetTranslation(qCVec3(t.m_fX * m_v3Scale.m_fX, t.m_fY * m_v3Scale.m_fY, t.m_fZ * m_v3Scale.m_fZ));
    qCMatrix4 world;
    world.SetProduct(m_mTransform, local);
    return world;
}

void qCBulletStaticSharedShapeList::SetShapeList(qSPhysicShapeSet* shapes)
{
    if (shapes && !m_pCache)
    {
        qLogError("qCBulletStaticSharedShapeList: a shape list made outside a world takes no shape set");
        return;
    }
    ReleaseChildren();
    m_pShapeSet = shapes;
    if (m_pShapeSet)
        BuildChildren();
}

void qCBulletStaticSharedShapeList::BuildChildren()
{
    m_vpSources.Clear();
    if (m_pShapeSet->m_pSource)
        for (const qI3dShape* shape : *m_pShapeSet->m_pSource)
            m_vpSources.Append(shape);
    const u32 count = std::min(u32(m_pShapeSet->m_vpShapes.size()), m_vpSources.GetCount());
    for (u32 i = 0; i < count; ++i)
    {
        auto* child = new btCollisionObject();
        child->setCollisionShape(m_pCache->Acquire(m_pShapeSet->m_vpShapes[int(i)], m_v3Scale));
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
        TagPhysicObject(*child, this);
        child->setCollisionFlags(m_bKinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                              : btCollisionObject::CF_STATIC_OBJECT);
        if (!m_bKinematic && !m_bAwake)
            child->setActivationState(DISABLE_SIMULATION);
        m_vpChildren.Append(child);
    }
}

void qCBulletStaticSharedShapeList::PlaceChildren()
{
    btDiscreteDynamicsWorld* world = IsActive() ? LibraryWorldOf(this) : nullptr;
    for (u32 i = 0; i < m_vpChildren.GetCount(); ++i)
    {
        btCollisionObject* child = m_vpChildren[i];
        btCollisionShape* shape = m_pCache->Rescale(child->getCollisionShape(), m_v3Scale);
        if (shape != child->getCollisionShape())
            child->setCollisionShape(shape);
        child->setWorldTransform(ToBtTransform(GetChildTransform(i)));
        if (world)
            world->updateSingleAabb(child);
    }
}

void qCBulletStaticSharedShapeList::ReleaseChildren()
{
    if (IsActive())
        if (btDiscreteDynamicsWorld* world = LibraryWorldOf(this))
            for (btCollisionObject* child : m_vpChildren)
                world->removeCollisionObject(child);
    for (btCollisionObject* child : m_vpChildren)
    {
        if (m_pCache)
            m_pCache->Release(child->getCollisionShape());
        delete child;
    }
    m_vpChildren.Clear();
    m_vpSources.Clear();
}

void qCBulletStaticSharedShapeList::SetActive(bool active)
{
    if (active == IsActive())
        return;
    qIPhysicObject::SetActive(active);
    if (btDiscreteDynamicsWorld* world = LibraryWorldOf(this))
        for (btCollisionObject* child : m_vpChildren)
        {
            if (active)
                world->addCollisionObject(child, kEveryGroup, kEveryGroup);
            else
                world->removeCollisionObject(child);
        }
}

void qCBulletStaticSharedShapeList::SetPosition(const qCVec3& position)
{
    if (position == m_mTransform.GetTranslation())
        return;
    m_mTransform.SetTranslation(position);
    PlaceChildren();
}

void qCBulletStaticSharedShapeList::SetTransform(const qCMatrix4& transform)
{
    if (std::memcmp(&transform, &m_mTransform, sizeof(qCMatrix4)) == 0)
        return;
    m_mTransform = transform;
    PlaceChildren();
}

void qCBulletStaticSharedShapeList::SetScale(const qCVec3& scale)
{
    if (scale == m_v3Scale || !CheckPhysicScale(*this, scale))
        return;
    m_v3Scale = scale;
    PlaceChildren();
}

void qCBulletStaticSharedShapeList::RefreshAabb()
{
    if (btDiscreteDynamicsWorld* world = LibraryWorldOf(this); world && IsActive())
        for (btCollisionObject* child : m_vpChildren)
            world->updateSingleAabb(child);
}

void qCBulletStaticSharedShapeList::SetFriction(f32 friction)
{
    for (btCollisionObject* child : m_vpChildren)
        child->setFriction(friction);
}

f32 qCBulletStaticSharedShapeList::GetFriction() const
{
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getFriction();
}

void qCBulletStaticSharedShapeList::SetRestitution(f32 restitution)
{
    for (btCollisionObject* child : m_vpChildren)
        child->setRestitution(restitution);
}

f32 qCBulletStaticSharedShapeList::GetRestitution() const
{
    return m_vpChildren.IsEmpty() ? 0.0f : m_vpChildren[0]->getRestitution();
}

// ---------------------------------------------------------------------------------------------

void qCBulletStaticShapeList::SetScale(const qCVec3& scale)
{
    if (!CheckPhysicScale(*this, scale))
        return;
    m_v3Scale = scale;
    m_oShape.setLocalScaling(ToBt(scale));
}

void qCBulletStaticShapeList::AddBox(const SBox& box)
{
    qEnsureBulletAllocator();
    auto* shape = new btBoxShape(ToBt(box.m_v3Corner1 - box.m_v3Corner0));
    m_oShape.addChildShape(ToBtTransform(box.m_mTransform), shape);
}

void qCBulletStaticShapeList::RemoveAllShapes()
{
    for (int i = m_oShape.getNumChildShapes(); i-- > 0;)
    {
        btCollisionShape* shape = m_oShape.getChildShape(i);
        m_oShape.removeChildShapeByIndex(i);
        delete shape;
    }
}

Q_META_CLASS_REGISTER(qCBulletStaticSharedShapeList, qIStaticSharedShapeList, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticShapeList, qIStaticShapeList, MetaClassOption_NoCopy, nullptr)

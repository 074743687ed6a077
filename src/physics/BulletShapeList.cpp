/*
 * Places a collision mesh's shapes as a group of static or kinematic library objects, and
 * separately a list of boxes as one compound. The shared list keeps its transform and scale twice,
 * in itself and in the children's placement, so its setters write both and then call Place, which
 * works from the placement alone. SetActive decides whether the children are in the library world.
 * A cache has to be set before a shape set is given.
 */
#include "physics/BulletShapeList.h"

#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "physics/BulletWorld.h"

#include <cstring>

namespace
{
btDiscreteDynamicsWorld* LibraryWorldOf(const qIPhysicObject* object)
{
    // The cast is unchecked: an object here may only be attached to a qCBulletWorld.
    auto* world = static_cast<qCBulletWorld*>(object->GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}
} // namespace

qCBulletStaticSharedShapeList::qCBulletStaticSharedShapeList(const qSPhysicPlacement& placement)
    : qIStaticSharedShapeList(placement.m_v3Scale), m_oChildren(this, placement), m_mTransform(placement.m_mTransform)
{
}

qCBulletStaticSharedShapeList::~qCBulletStaticSharedShapeList()
{
    // A list destroyed by its world was deactivated and detached first, so this passes null and
    // only gives the shapes back and deletes the children.
    m_oChildren.Release(ActiveLibraryWorld());
}

btDiscreteDynamicsWorld* qCBulletStaticSharedShapeList::ActiveLibraryWorld() const
{
    return IsActive() ? LibraryWorldOf(this) : nullptr;
}

void qCBulletStaticSharedShapeList::SetShapeList(qSPhysicShapeSet* shapes)
{
    if (shapes && !m_oChildren.GetCache())
    {
        qLogError("qCBulletStaticSharedShapeList: a shape list made outside a world takes no shape set");
        return;
    }
    // The old children go first, since Build appends to the same vectors and reads the placement
    // refreshed below.
    m_oChildren.Release(ActiveLibraryWorld());
    m_oChildren.GetPlacement().m_mTransform = m_mTransform;
    m_oChildren.GetPlacement().m_v3Scale = m_v3Scale;
    const bool kinematic = m_oChildren.GetPlacement().m_bKinematic;
    m_oChildren.Build(shapes, kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT,
                      nullptr);
}

void qCBulletStaticSharedShapeList::SetActive(bool active)
{
    if (active == IsActive())
        return;
    qIPhysicObject::SetActive(active);
    if (btDiscreteDynamicsWorld* world = LibraryWorldOf(this))
    {
        if (active)
            m_oChildren.AddTo(*world);
        else
            m_oChildren.RemoveFrom(*world);
    }
}

void qCBulletStaticSharedShapeList::SetPosition(const qCVec3& position)
{
    if (position == m_mTransform.GetTranslation())
        return;
    m_mTransform.SetTranslation(position);
    m_oChildren.GetPlacement().m_mTransform.SetTranslation(position);
    m_oChildren.Place();
}

void qCBulletStaticSharedShapeList::SetTransform(const qCMatrix4& transform)
{
    // The bytes are compared, so 0.0 against -0.0 counts as a change and merely places the
    // children again.
    if (std::memcmp(&transform, &m_mTransform, sizeof(qCMatrix4)) == 0)
        return;
    m_mTransform = transform;
    m_oChildren.GetPlacement().m_mTransform = transform;
    m_oChildren.Place();
}

void qCBulletStaticSharedShapeList::SetScale(const qCVec3& scale)
{
    if (scale == m_v3Scale || !CheckPhysicScale(*this, scale))
        return;
    m_v3Scale = scale;
    m_oChildren.GetPlacement().m_v3Scale = scale;
    m_oChildren.Place();
}

void qCBulletStaticSharedShapeList::RefreshAabb()
{
    if (btDiscreteDynamicsWorld* world = ActiveLibraryWorld())
        m_oChildren.RefreshAabbs(*world);
}

void qCBulletStaticSharedShapeList::SetFriction(f32 friction)
{
    // Friction is kept in the children alone: a value set before SetShapeList is not carried over
    // to the children built there.
    m_oChildren.SetFriction(friction);
}

f32 qCBulletStaticSharedShapeList::GetFriction() const
{
    return m_oChildren.GetFriction();
}

void qCBulletStaticSharedShapeList::SetRestitution(f32 restitution)
{
    m_oChildren.SetRestitution(restitution);
}

f32 qCBulletStaticSharedShapeList::GetRestitution() const
{
    return m_oChildren.GetRestitution();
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
    // The compound only refers to its children, so this shape stays allocated until
    // RemoveAllShapes deletes it.
    auto* shape = new btBoxShape(ToBt(box.m_v3Corner1 - box.m_v3Corner0));
    m_oShape.addChildShape(ToBtTransform(box.m_mTransform), shape);
}

void qCBulletStaticShapeList::RemoveAllShapes()
{
    // The library fills a removed slot with the last child; going from the end down, no child
    // changes index before its turn.
    for (int i = m_oShape.getNumChildShapes(); i-- > 0;)
    {
        btCollisionShape* shape = m_oShape.getChildShape(i);
        m_oShape.removeChildShapeByIndex(i);
        delete shape;
    }
}

Q_META_CLASS_REGISTER(qCBulletStaticSharedShapeList, qIStaticSharedShapeList, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBulletStaticShapeList, qIStaticShapeList, MetaClassOption_NoCopy, nullptr)

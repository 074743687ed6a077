/*
 * Hands out scaled copies of source shapes and shares them by source and scale. Acquire, Rescale
 * and Release decide by shape type whether the cache is involved: shared instances live in
 * m_vEntries with a use count, others belong to the caller alone until Release deletes them. The
 * sharing switches are read again on each call, so they have to be set before the first Acquire
 * and left alone while instances are out; otherwise Release could delete a shape that an entry
 * still points to.
 */
#include "physics/BulletShapeCache.h"

#include "physics/BulletObjects.h"
#include "physics/BulletShapes.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>

namespace
{
// The wrapper the cache makes when scaled triangle meshes share their source's hierarchy.
class qCBulletScaledTriangleMeshShape : public btScaledBvhTriangleMeshShape
{
public:
    qCBulletScaledTriangleMeshShape(btBvhTriangleMeshShape* source, const btVector3& scale)
        : btScaledBvhTriangleMeshShape(source, scale)
    {
    }
};
} // namespace

qCBulletShapeCache::qCBulletShapeCache()
{
    for (bool& shareable : m_abShareable)
        shareable = true;
}

bool qCBulletShapeCache::SameScale(const qCVec3& a, const qCVec3& b)
{
    const qCVec3 d = a - b;
    // Compares squared distances: x scales 1 and 1.00005 give 2.5e-9 and match, 1 and 1.001 give
    // 1e-6 and do not.
    return d.Dot(d) <= 9.999999e-9f;
}

void qCBulletShapeCache::SetTypeShareable(u32 type, bool shareable)
{
    if (type < kShapeTypeCount)
        m_abShareable[type] = shareable;
}

bool qCBulletShapeCache::IsTypeShareable(u32 type) const
{
    if (!m_bEnabled || type >= kShapeTypeCount)
        return false;
    // A scaled instance is made from a plain triangle mesh, so the answer for it must agree with
    // the one its source got in Acquire. Its own array flag is not read.
    if (type == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        return m_bShareScaledTriangleMeshes && m_abShareable[TRIANGLE_MESH_SHAPE_PROXYTYPE];
    return m_abShareable[type];
}

bool qCBulletShapeCache::IsShareable(const btCollisionShape* shape) const
{
    return IsTypeShareable(u32(shape->getShapeType()));
}

btCollisionShape* qCBulletShapeCache::MakeInstance(const btCollisionShape* source, const qCVec3& scale) const
{
    qEnsureBulletAllocator();
    btCollisionShape* instance = nullptr;
    switch (source->getShapeType())
    {
    // Rebuilt from the outer size: the inner one would shrink each copy by the margin again.
    case BOX_SHAPE_PROXYTYPE:
        instance = new btBoxShape(static_cast<const btBoxShape*>(source)->getHalfExtentsWithMargin());
        break;
    case CONVEX_HULL_SHAPE_PROXYTYPE:
    {
        const auto* hull = static_cast<const btConvexHullShape*>(source);
        // Unscaled points are taken because the scale is applied at the end; the stride is a whole
        // btVector3, fourth component included.
        instance = new btConvexHullShape(&hull->getUnscaledPoints()->getX(), hull->getNumPoints(), sizeof(btVector3));
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE:
    {
        const auto* sphere = static_cast<const btSphereShape*>(source);
        instance = new btSphereShape(sphere->getRadius() * sphere->getLocalScaling().x());
        break;
    }
    case CYLINDER_SHAPE_PROXYTYPE:
        instance = new btCylinderShape(static_cast<const btCylinderShape*>(source)->getHalfExtentsWithMargin());
        break;
    default:
    {
        // Other types are taken to be qCBulletTriangleMeshShape, unchecked. The scaled wrapper
        // refers to the source mesh instead of copying it, so the source has to outlive it; it
        // gets its scale here and skips the call at the end.
        auto* mesh = const_cast<qCBulletTriangleMeshShape*>(static_cast<const qCBulletTriangleMeshShape*>(source));
        if (m_bShareScaledTriangleMeshes)
            return new qCBulletScaledTriangleMeshShape(mesh, ToBt(scale));
        instance = new qCBulletTriangleMeshShape(mesh->GetMeshData());
        break;
    }
    }
    instance->setLocalScaling(ToBt(scale));
    return instance;
}

void qCBulletShapeCache::DestroyInstance(btCollisionShape* instance)
{
    delete instance;
}

i32 qCBulletShapeCache::FindInstance(const btCollisionShape* instance) const
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_pInstance == instance)
            return i32(i);
    return -1;
}

i32 qCBulletShapeCache::Find(const btCollisionShape* source, const qCVec3& scale) const
{
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        if (m_vEntries[i].m_pSource == source && SameScale(m_vEntries[i].m_v3Scale, scale))
            return i32(i);
    return -1;
}

btCollisionShape* qCBulletShapeCache::Acquire(const btCollisionShape* source, const qCVec3& scale)
{
    if (!source)
        return nullptr;
    if (!IsShareable(source))
        return MakeInstance(source, scale);
    i32 at = Find(source, scale);
    if (at < 0)
    {
        SEntry entry;
        entry.m_pSource = source;
        entry.m_pInstance = MakeInstance(source, scale);
        entry.m_v3Scale = scale;
        m_vEntries.Append(entry);
        at = i32(m_vEntries.GetCount() - 1);
    }
    // A new entry starts at zero, so this line counts first and later users alike.
    ++m_vEntries[u32(at)].m_uUseCount;
    return m_vEntries[u32(at)].m_pInstance;
}

// The caller must continue with the returned pointer, since the one passed in may have been
// deleted. A sole user is rescaled in place, or moved to an existing entry of that scale. With
// several users only the caller moves, because scaling the shared shape would change it for the
// rest.
btCollisionShape* qCBulletShapeCache::Rescale(btCollisionShape* instance, const qCVec3& scale)
{
    if (!instance)
        return nullptr;
    const i32 at = IsShareable(instance) ? FindInstance(instance) : -1;
    if (at < 0)
    {
        // Not one of the cache's: it scales in place.
        instance->setLocalScaling(ToBt(scale));
        return instance;
    }
    SEntry& entry = m_vEntries[u32(at)];
    if (SameScale(entry.m_v3Scale, scale))
        return instance;
    const btCollisionShape* source = entry.m_pSource;
    const i32 other = Find(source, scale);
    if (other >= 0)
    {
        // Fetched before RemoveAt, after which the index may no longer fit.
        btCollisionShape* shared = m_vEntries[u32(other)].m_pInstance;
        ++m_vEntries[u32(other)].m_uUseCount;
        if (entry.m_uUseCount <= 1)
        {
            DestroyInstance(entry.m_pInstance);
            m_vEntries.RemoveAt(u32(at));
        }
        else
            --entry.m_uUseCount;
        return shared;
    }
    if (entry.m_uUseCount > 1)
    {
        // Done before Acquire, whose Append may move the entries and leave this reference
        // dangling. With three users at scale 1, one going to 2 leaves two here and starts a new
        // entry with one.
        --entry.m_uUseCount;
        return Acquire(source, scale);
    }
    entry.m_v3Scale = scale;
    instance->setLocalScaling(ToBt(scale));
    return instance;
}

void qCBulletShapeCache::Release(btCollisionShape* instance)
{
    if (!instance)
        return;
    const i32 at = IsShareable(instance) ? FindInstance(instance) : -1;
    if (at < 0)
    {
        DestroyInstance(instance);
        return;
    }
    SEntry& entry = m_vEntries[u32(at)];
    if (entry.m_uUseCount > 0)
        --entry.m_uUseCount;
    if (entry.m_uUseCount == 0)
    {
        DestroyInstance(entry.m_pInstance);
        m_vEntries.RemoveAt(u32(at));
    }
}

void qCBulletShapeCache::Clear()
{
    // Use counts are ignored here, so pointers still held by users become invalid.
    for (u32 i = 0; i < m_vEntries.GetCount(); ++i)
        DestroyInstance(m_vEntries[i].m_pInstance);
    m_vEntries.Clear();
}

void qCBulletShapeCache::Purge()
{
    // Walks backwards so that RemoveAt does not disturb the entries still to be visited; testing
    // before the decrement also copes with an empty list.
    for (u32 i = m_vEntries.GetCount(); i-- > 0;)
        if (m_vEntries[i].m_uUseCount == 0)
        {
            DestroyInstance(m_vEntries[i].m_pInstance);
            m_vEntries.RemoveAt(i);
        }
}

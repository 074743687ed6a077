// Static shape lists. A shared shape list places a collision mesh's shape set: one library
// collision object per shape, each on a shape that the world's cache shares between every placement
// at the same scale. The plain shape list is one collision object on a compound of boxes.
#pragma once

#include "physics/BulletObjects.h"
#include "physics/BulletShapeListChildren.h"

class qCBulletShapeCache;

class qCBulletStaticSharedShapeList : public qIStaticSharedShapeList, public qSBulletHeapObject
{
    Q_META_CLASS(qCBulletStaticSharedShapeList, 21545622u)

public:
    explicit qCBulletStaticSharedShapeList(const qSPhysicPlacement& placement = qSPhysicPlacement());
    ~qCBulletStaticSharedShapeList() override;

    qSPhysicObjectKind::EType GetKind() const override { return qSPhysicObjectKind::StaticShapeList; }
    // Every child joins (or leaves) the library world.
    void SetActive(bool active) override;
    // Nothing when unchanged; otherwise the children are placed again.
    void SetPosition(const qCVec3& position) override;
    void SetTransform(const qCMatrix4& transform) override;
    void GetTransform(qCMatrix4& out) const override { out = m_mTransform; }
    void RefreshAabb() override;
    // Nothing when unchanged; otherwise each child takes the cache's shape for the new scale.
    void SetScale(const qCVec3& scale) override;
    void SetFriction(f32 friction) override;
    f32 GetFriction() const override;
    void SetRestitution(f32 restitution) override;
    f32 GetRestitution() const override;
    // None: the list is many library objects.
    btCollisionObject* GetCollisionObject() const override { return nullptr; }
    // Children released, then built for the set (none for null). Refused (logged) without a cache.
    void SetShapeList(qSPhysicShapeSet* shapes) override;
    qSPhysicShapeSet* GetShapeList() const override { return m_oChildren.GetShapeSet(); }

    void SetShapeCache(qCBulletShapeCache* cache) { m_oChildren.SetCache(cache); }
    u32 GetChildCount() const { return m_oChildren.GetCount(); }
    const btCollisionObject* GetChild(u32 i) const { return m_oChildren.Get(i); }
    // Where child i goes for the list's transform and scale.
    qCMatrix4 GetChildTransform(u32 i) const { return m_oChildren.GetChildTransform(i); }

private:
    btDiscreteDynamicsWorld* ActiveLibraryWorld() const;

    qCTBulletShapeListChildren<btCollisionObject> m_oChildren;
    qCMatrix4 m_mTransform;
};

// One collision object on a compound of boxes, filled with AddBox.
class qCBulletStaticShapeList
    : public qCTBulletCollisionObjectOwner<qIStaticShapeList, btCompoundShape, bool, qSPhysicObjectKind::StaticShapeList>
{
    Q_META_CLASS(qCBulletStaticShapeList, 21545621u)

public:
    struct SBox
    {
        qCMatrix4 m_mTransform;
        qCVec3 m_v3Corner0;
        qCVec3 m_v3Corner1;
    };

    qCBulletStaticShapeList() : qCTBulletCollisionObjectOwner(true, qSPhysicPlacement()) {}
    ~qCBulletStaticShapeList() override { RemoveAllShapes(); }

    // The compound scales its children's shapes and places.
    void SetScale(const qCVec3& scale) override;
    void RefreshAabb() override {}
    u32 GetShapeCount() const { return u32(m_oShape.getNumChildShapes()); }
    // A box of half extents corner1 - corner0, centred on the transform's origin.
    void AddBox(const SBox& box);
    void RemoveAllShapes();
};

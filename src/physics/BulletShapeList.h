// Static shape lists. A shared shape list places a collision mesh's shape set: one library
// collision object per shape, each on a shape that the world's cache shares between every placement
// at the same scale. The plain shape list is one collision object on a compound of boxes.
#pragma once

#include "physics/BulletObjects.h"

class qCBulletShapeCache;
class qI3dShape;

// Where a shape set's library shape is centred in its 3D shape's own frame.
qCVec3 GetShapeListChildCentre(const qI3dShape& shape);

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
    qSPhysicShapeSet* GetShapeList() const override { return m_pShapeSet; }

    void SetShapeCache(qCBulletShapeCache* cache) { m_pCache = cache; }
    u32 GetChildCount() const { return m_vpChildren.GetCount(); }
    const btCollisionObject* GetChild(u32 i) const { return m_vpChildren[i]; }
    // Where child i goes for the list's transform and scale.
    qCMatrix4 GetChildTransform(u32 i) const;

private:
    void BuildChildren();
    void PlaceChildren();
    void ReleaseChildren();

    qCTVector<btCollisionObject*> m_vpChildren;
    qSPhysicShapeSet* m_pShapeSet = nullptr;
    qCTVector<const qI3dShape*> m_vpSources; // the set's 3D shapes, in set order
    qCMatrix4 m_mTransform;
    bool m_bKinematic = false;
    bool m_bAwake = true;
    qCBulletShapeCache* m_pCache = nullptr;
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

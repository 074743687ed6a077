// Static height-field ground: a grid of height samples collided against directly by the library's
// height-field shape. The samples are not copied: the caller keeps them alive, unchanged in size,
// as long as the terrain.
#pragma once

#include "physics/BulletObjects.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <memory>

// One of the three sample pointers is used: float first, then 16-bit, then byte.
struct qSPhysicTerrainDesc
{
    const f32* m_pfHeights = nullptr;
    const i16* m_psHeights = nullptr;
    const u8* m_pbHeights = nullptr;
    i32 m_iWidth = 0;  // samples along X
    i32 m_iLength = 0; // samples along Z
    f32 m_fMinHeight = 0.0f;
    f32 m_fMaxHeight = 0.0f;
    f32 m_fHeightScale = 1.0f; // of integer samples
    bool m_bFlipQuadEdges = false;

    // At least 2 by 2 samples, one sample pointer, minimum <= maximum, finite values; the reason
    // otherwise.
    const char* Check() const;
};

class qCBulletPhysicTerrain : public qIPhysicTerrain, public qSBulletHeapObject
{
    Q_META_CLASS(qCBulletPhysicTerrain, 0x0EB8C543u)

public:
    // desc must pass Check.
    qCBulletPhysicTerrain(const qSPhysicTerrainDesc& desc, const qSPhysicPlacement& placement);
    ~qCBulletPhysicTerrain() override;

    qSPhysicObjectKind::EType GetKind() const override { return qSPhysicObjectKind::Terrain; }
    void DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params) override;
    bool AttachToWorld(qIPhysicWorld* world) override { return qIPhysicObject::AttachToWorld(world); }
    void SetActive(bool active) override;
    void SetPosition(const qCVec3& p) override { m_oObject.getWorldTransform().setOrigin(ToBt(p)); }
    void SetTransform(const qCMatrix4& m) override { m_oObject.setWorldTransform(ToBtTransform(m)); }
    void GetTransform(qCMatrix4& out) const override { FromBtTransform(m_oObject.getWorldTransform(), out); }
    void SetScale(const qCVec3& s) override
    {
        if (CheckPhysicScale(*this, s))
            m_pShape->setLocalScaling(ToBt(s));
    }
    void SetFriction(f32 f) override { m_oObject.setFriction(f); }
    f32 GetFriction() const override { return m_oObject.getFriction(); }
    void SetRestitution(f32 r) override { m_oObject.setRestitution(r); }
    f32 GetRestitution() const override { return m_oObject.getRestitution(); }
    btCollisionObject* GetCollisionObject() const override { return const_cast<btCollisionObject*>(&m_oObject); }

    void SetHorizontalScale(f32 x, f32 z);
    std::pair<f32, f32> GetHorizontalScale() const { return {m_fScaleX, m_fScaleZ}; }
    std::pair<f32, f32> GetHeightRange() const { return {m_fMinHeight, m_fMaxHeight}; }
    std::pair<i32, i32> GetSampleCount() const { return {m_iWidth, m_iLength}; }
    // Appends every shape triangle overlapping the box (shape space), each facing up by its winding.
    void CollectTriangles(const qCVec3& min, const qCVec3& max, qSTriangleMesh& out) const;
    const btHeightfieldTerrainShape& GetShape() const { return *m_pShape; }

private:
    f32 m_fScaleX = 1.0f;
    f32 m_fScaleZ = 1.0f;
    i32 m_iWidth = 0;
    i32 m_iLength = 0;
    f32 m_fMinHeight = 0.0f;
    f32 m_fMaxHeight = 0.0f;
    std::unique_ptr<btHeightfieldTerrainShape> m_pShape;
    btCollisionObject m_oObject;
};

/*
 * Turns a caller-owned grid of height samples into one Bullet collision object. A description is
 * tested by Check, the constructor wraps its samples in a height-field shape and gives that shape
 * to the object, and SetActive puts the object into the simulation or takes it out.
 * SetHorizontalScale stretches the grid to its cell size. CollectTriangles goes the other way and
 * turns a part of the shape back into a triangle mesh.
 */
#include "physics/PhysicTerrain.h"

#include "meta/MetaClass.h"
#include "physics/BulletWorld.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <cmath>

const char* qSPhysicTerrainDesc::Check() const
{
    if (m_iWidth < 2 || m_iLength < 2)
        return "fewer than 2 by 2 samples";
    // The product is taken in 64 bits because two large i32 sizes would overflow. 16384 by 16384
    // is exactly the limit and passes.
    if (i64(m_iWidth) * i64(m_iLength) > (i64(1) << 28))
        return "too many samples";
    if (!m_pfHeights && !m_psHeights && !m_pbHeights)
        return "no samples";
    // This has to come before the range test below: a NaN compares false there and would pass.
    if (!std::isfinite(m_fMinHeight) || !std::isfinite(m_fMaxHeight) || !std::isfinite(m_fHeightScale))
        return "a height value is not finite";
    if (m_fMaxHeight < m_fMinHeight)
        return "maximum height below minimum";
    return nullptr;
}

qCBulletPhysicTerrain::qCBulletPhysicTerrain(const qSPhysicTerrainDesc& desc, const qSPhysicPlacement& placement)
    : qIPhysicTerrain(placement.m_v3Scale), m_iWidth(desc.m_iWidth), m_iLength(desc.m_iLength),
      m_fMinHeight(desc.m_fMinHeight), m_fMaxHeight(desc.m_fMaxHeight)
{
    m_eKind = qSPhysicObjectKind::Terrain;
    // The shape reads the caller's samples in place.
    const void* data = desc.m_pfHeights;
    // The shape receives an untyped pointer, so the type tag has to name the element type of the
    // pointer that was picked.
    PHY_ScalarType type = PHY_FLOAT;
    if (!desc.m_pfHeights)
    {
        data = desc.m_psHeights ? static_cast<const void*>(desc.m_psHeights) : desc.m_pbHeights;
        type = desc.m_psHeights ? PHY_SHORT : PHY_UCHAR;
    }
    m_pShape = std::make_unique<btHeightfieldTerrainShape>(desc.m_iWidth, desc.m_iLength, data, desc.m_fHeightScale,
                                                           desc.m_fMinHeight, desc.m_fMaxHeight, 1, type,
                                                           desc.m_bFlipQuadEdges);
    m_pShape->setUseDiamondSubdivision(false);
    m_pShape->setLocalScaling(ToBt(placement.m_v3Scale));
    m_pShape->setLocalScaling(btVector3(1.0f, 1.0f, 1.0f));
    m_oObject.setCollisionShape(m_pShape.get());
    TagPhysicObject(m_oObject, this);
    m_oObject.setWorldTransform(ToBtTransform(placement.m_mTransform));
    m_oObject.setCollisionFlags(placement.m_bKinematic ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                       : btCollisionObject::CF_STATIC_OBJECT);
    if (!placement.m_bKinematic && !placement.m_bAwake)
        m_oObject.setActivationState(DISABLE_SIMULATION);
}

// Members are destroyed in reverse order of declaration, so m_oObject goes before the shape it
// points to.
qCBulletPhysicTerrain::~qCBulletPhysicTerrain() = default;

void qCBulletPhysicTerrain::SetActive(bool active)
{
    // Keeps the same object from being added to, or removed from, the library world twice in a
    // row.
    if (active == IsActive())
        return;
    qIPhysicObject::SetActive(active);
    auto* world = static_cast<qCBulletWorld*>(GetWorld());
    if (btDiscreteDynamicsWorld* library = world ? world->GetDynamicsWorld() : nullptr)
    {
        // The world's pair filter applies the 64-bit group and mask.
        if (active)
            library->addCollisionObject(&m_oObject, -1, -1);
        else
            library->removeCollisionObject(&m_oObject);
    }
}

void qCBulletPhysicTerrain::DebugDraw(qCImRenderer* renderer, const qSImDrawParams& params)
{
    if (auto* world = static_cast<qCBulletWorld*>(GetWorld()))
        world->DebugDrawObject(&m_oObject, renderer, params);
}

void qCBulletPhysicTerrain::SetHorizontalScale(f32 x, f32 z)
{
    m_fScaleX = x;
    m_fScaleZ = z;
    // Neighbouring samples are one unit apart in the unscaled shape, so these factors are the cell
    // size: 5 samples with x = 2.5 span 10 units. Heights keep their own unit.
    m_pShape->setLocalScaling(btVector3(x, 1.0f, z));
}

namespace
{
struct qSTerrainTriangleCollector : public btTriangleCallback
{
    qSTerrainTriangleCollector(qSTriangleMesh& mesh, const btVector3& min, const btVector3& max)
        : m_rMesh(mesh), m_vMin(min), m_vMax(max)
    {
    }
    void processTriangle(btVector3* corners, int, int) override
    {
        // The library's walk widens the box by a cell and clamps it to the grid: keep only
        // triangles that really overlap it.
        btVector3 lo = corners[0], hi = corners[0];
        lo.setMin(corners[1]);
        lo.setMin(corners[2]);
        hi.setMax(corners[1]);
        hi.setMax(corners[2]);
        for (int axis = 0; axis < 3; ++axis)
            if (hi[axis] < m_vMin[axis] || lo[axis] > m_vMax[axis])
                return;
        // Taken before the vertices are appended, so it is the index the first of them will get.
        // Triangles share no vertices.
        const u32 a = m_rMesh.m_vVertices.GetCount();
        qSTriangle triangle;
        triangle.m_auIndex[0] = a;
        triangle.m_auIndex[1] = a + 1;
        triangle.m_auIndex[2] = a + 2;
        const btVector3& A = corners[0];
        const btVector3& B = corners[1];
        const btVector3& C = corners[2];
        // This is the Y part of (B - A) x (C - A); below zero the triangle faces down. A(0,0,0),
        // B(1,0,0), C(0,0,1) gives -1, so the indices are swapped to C, B, A.
        if ((C.x() - A.x()) * (B.z() - A.z()) - (B.x() - A.x()) * (C.z() - A.z()) < 0.0f)
            std::swap(triangle.m_auIndex[0], triangle.m_auIndex[2]);
        m_rMesh.m_vTriangles.Append(triangle);
        for (int i = 0; i < 3; ++i)
        {
            qSVertex vertex{};
            vertex.m_v3Position = FromBt(corners[i]);
            m_rMesh.m_vVertices.Append(vertex);
        }
    }
    qSTriangleMesh& m_rMesh;
    btVector3 m_vMin, m_vMax;
};
} // namespace

void qCBulletPhysicTerrain::CollectTriangles(const qCVec3& min, const qCVec3& max, qSTriangleMesh& out) const
{
    qSTerrainTriangleCollector collector(out, ToBt(min), ToBt(max));
    m_pShape->processAllTriangles(&collector, ToBt(min), ToBt(max));
}

Q_META_CLASS_REGISTER(qCBulletPhysicTerrain, qIPhysicTerrain, MetaClassOption_Abstract, nullptr)

// Debug shapes: a sphere, an upright cylinder, a box or a triangle mesh placed by a local
// transform, kept in intrusive lists (qC3dShapeList) that collision meshes build and draw.
#pragma once

#include "kernel/containers/NodeList.h"
#include "maths/Box.h"
#include "maths/Cone.h"
#include "maths/ImRenderer.h"
#include "maths/Sphere.h"
#include "meta/Serializable.h"
#include "partitioning/TriangleMesh.h"

class qI3dShape : public qISerializable, public qCTNodeListNode<qI3dShape>
{
    Q_META_CLASS(qI3dShape, 0x000021ACu)

public:
    qCMatrix4 m_m4Transform;  // local transform, identity by default
    qCTString<qChar> m_sName; // empty by default
    bool m_bFlag = false;     // not read by the shape code

    qI3dShape() = default;
    explicit qI3dShape(const qCMatrix4& transform) : m_m4Transform(transform) {}
    // A copy takes the transform (and the derived volume) but neither the name nor the flag.
    qI3dShape(const qI3dShape& other) : qISerializable(other), qCTNodeListNode<qI3dShape>(), m_m4Transform(other.m_m4Transform) {}
    qI3dShape& operator=(const qI3dShape&) = delete;

    // The 16 transform floats, then the name.
    bool Serialize(qISerializer& s) override;

    // The type id of the maths class the shape wraps (the mesh shape has a constant of its own).
    virtual u32 GetShapeKind() const = 0;
    // Grows box to take in the shape under its transform.
    virtual void ExpandBox(qCBox3& box) const = 0;
    // Grows upright bounds (axis point, radius, top and bottom relative to the point's y) to take
    // in the shape under its transform.
    virtual void ExpandUprightCylinder(qCCylinder& bounds) const = 0;
    // Draws the shape under its transform, then world, then the parameters' transform.
    virtual void Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const;

protected:
    // The parameters with their transform followed by the shape's and world's.
    qSImDrawParams ComposeParams(const qCMatrix4& world, const qSImDrawParams& params) const;
};

class qCSphere3dShape : public qI3dShape
{
    Q_META_CLASS(qCSphere3dShape, 0x000021B6u)

public:
    qCSphere m_oSphere;

    qCSphere3dShape() = default;
    qCSphere3dShape(const qCMatrix4& transform, const qCSphere& sphere) : qI3dShape(transform), m_oSphere(sphere) {}
    qCSphere3dShape(const qCSphere3dShape&) = default;

    bool Serialize(qISerializer& s) override;
    u32 GetShapeKind() const override { return qCSphere::kTypeId; }
    void ExpandBox(qCBox3& box) const override;
    void ExpandUprightCylinder(qCCylinder& bounds) const override;
    void Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const override;
};

class qCCylinder3dShape : public qI3dShape
{
    Q_META_CLASS(qCCylinder3dShape, 0x000021CAu)

public:
    qCCylinder m_oCylinder;

    qCCylinder3dShape() = default;
    qCCylinder3dShape(const qCMatrix4& transform, const qCCylinder& cylinder) : qI3dShape(transform), m_oCylinder(cylinder) {}
    qCCylinder3dShape(const qCCylinder3dShape&) = default;

    bool Serialize(qISerializer& s) override;
    u32 GetShapeKind() const override { return qCCylinder::kTypeId; }
    void ExpandBox(qCBox3& box) const override;
    void ExpandUprightCylinder(qCCylinder& bounds) const override;
    void Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const override;
};

class qCBox3dShape : public qI3dShape
{
    Q_META_CLASS(qCBox3dShape, 0x000021D4u)

public:
    qCBox3 m_oBox;

    qCBox3dShape() = default;
    explicit qCBox3dShape(const qCBox3& box) : m_oBox(box) {}
    qCBox3dShape(const qCMatrix4& transform, const qCBox3& box) : qI3dShape(transform), m_oBox(box) {}
    qCBox3dShape(const qCBox3dShape&) = default;

    bool Serialize(qISerializer& s) override;
    u32 GetShapeKind() const override { return qCBox3::kTypeId; }
    void ExpandBox(qCBox3& box) const override;
    void ExpandUprightCylinder(qCCylinder& bounds) const override;
    void Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const override;
};

class qCMesh3dShape : public qI3dShape
{
    Q_META_CLASS(qCMesh3dShape, 0x000021C0u)

public:
    static constexpr u32 kShapeKind = 48514439;

    qSTriangleMesh m_oMesh;
    u16 m_uValue = 0;
    bool m_bMeshFlag = false;

    qCMesh3dShape() = default;
    qCMesh3dShape(const qCMatrix4& transform, const qSTriangleMesh& mesh) : qI3dShape(transform), m_oMesh(mesh) {}
    qCMesh3dShape(const qCMesh3dShape&) = default;

    bool Serialize(qISerializer& s) override;
    u32 GetShapeKind() const override { return kShapeKind; }
    void ExpandBox(qCBox3& box) const override;
    void ExpandUprightCylinder(qCCylinder& bounds) const override;
    void Draw(const qCMatrix4& world, qCImRenderer* renderer, const qSImDrawParams& params) const override;
};

// The list owns its shapes: the newest added comes first.
class qC3dShapeList : public qCTNodeList<qI3dShape>
{
    Q_META_VALUE_CLASS(qC3dShapeList, 0x000F4D51u)

public:
    qC3dShapeList() = default;
    // A copy starts empty: shapes are copied only through CopyFrom.
    qC3dShapeList(const qC3dShapeList&) : qCTNodeList<qI3dShape>() {}
    qC3dShapeList& operator=(const qC3dShapeList&) = delete;
    // The list owns its shapes, so even the meta destruction frees them.
    ~qC3dShapeList() { Clear(); }

    qCMesh3dShape* AddMeshShape();
    qCMesh3dShape* AddMeshShape(const qCMatrix4& transform, const qSTriangleMesh& mesh);
    qCCylinder3dShape* AddCylinderShape();
    qCSphere3dShape* AddSphereShape();
    qCBox3dShape* AddBoxShape(const qCBox3& box);
    qCBox3dShape* AddBoxShape(const qCMatrix4& transform, const qCBox3& box);
    qCBox3dShape* AddBoxShape();

    // Unlinks and destroys every shape.
    void Clear();
    // Empties this list, then appends copies of other's shapes (through their binary form) in
    // other's order. A shape that cannot be copied is reported and left out.
    void CopyFrom(const qC3dShapeList& other);

    void ExtendBoundsCoarse(qCBox3& box) const;
    void ExtendBounds(qCCylinder& bounds) const;
    void Draw(qCImRenderer& renderer, const qCMatrix4& transform, const qSImDrawParams& params) const;

private:
    template <class T>
    T* Add(T* shape)
    {
        Prepend(shape);
        return shape;
    }
};

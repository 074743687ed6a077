// A game object placed by a matrix with a local extent (box, sphere, cylinder, cone or capsule)
// in the matrix's frame: the base of volume objects such as navigation meshes.
#pragma once

#include "game_objects/MatrixGo.h"
#include "maths/ExtentUnion.h"

class qCExtentGo : public qCMatrixGo
{
    Q_META_CLASS(qCExtentGo, 0x0053BFF4u)

public:
    qCExtentGo() = default;

    // The matrix object's data, then the extent.
    bool Serialize(qISerializer& s) override;
    // The extent under the matrix in the object's colour: whole when the request asks for
    // anything, else only its horizontal outline.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The matrix and the extent's local bounds.
    void GetDebugBox(qCOBox3& out) const override;
    virtual void ScaleExtent(const qCVec3& factors) { m_oExtent.Scale(factors); }

    // World points through the matrix, scale included.
    bool ContainsWorldPoint(const qCVec3& point) const;
    bool ContainsWorldPointWithMargin(const qCVec3& point, f32 margin) const;
    // Exactly 1 inside, else 0.
    f32 GetWorldPointWeight(const qCVec3& point) const;
    // A point inside, in world space; the seed word advances (kinds without random points give
    // the origin).
    qCVec3 GetRandomWorldPoint(u32* seed) const;
    qCVec3 GetRandomWorldPointWithMargin(u32* seed, f32 margin) const;
    // The point clamped into the extent grown by margin, back in world space (kinds that cannot
    // clamp keep the point).
    qCVec3 ClampWorldPoint(const qCVec3& point, f32 margin) const;

    qCExtentUnion m_oExtent; // a box of half sizes (1, 1, 1)

    static void _RegisterMembers(qIMetaClass* meta);
};

/*
 * Turns one particle's axes, position and size into matrices and a scene node's transform.
 * GetOrientationMatrix builds the local frame, GetWorldMatrix combines it with the effect's
 * transform, and PlaceNode splits the result into translation, rotation and scale.
 */
#include "render/particles/ParticleTank.h"

#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

namespace
{
// v divided by its length, or fallback when it has (nearly) none.
qCVec3 UnitOr(const qCVec3& v, const qCVec3& fallback)
{
    const f32 squared = v.GetSquaredNorm();
    return squared > kVec3NormalizeLimit ? v * (1.0f / std::sqrt(squared)) : fallback;
}
} // namespace

void qSParticle::GetOrientationMatrix(qCMatrix4& out) const
{
    const qCVec3 z = UnitOr(m_v3Up, qCVec3(0.0f, 0.0f, 1.0f));
    const qCVec3 y = UnitOr(m_v3At, qCVec3(0.0f, 1.0f, 0.0f));
    // With both axes zero the fallbacks give (0, 1, 0) x (0, 0, 1) = (1, 0, 0), and the frame is
    // the identity rotation.
    const qCVec3 x = y.Cross(z);
    out.SetIdentity();
    out.SetRow(0, x);
    out.SetRow(1, z.Cross(x));
    out.SetRow(2, z);
    out.SetRow(3, m_v3Position);
}

void qSParticle::GetWorldMatrix(qCMatrix4& out, const qCMatrix4& world) const
{
    qCMatrix4 orientation;
    GetOrientationMatrix(orientation);
    // The particle's frame first, then the effect's transform.
    out.SetProduct(world, orientation);
}

void qSParticle::PlaceNode(qCBasic3dGraphNode& node, const qCMatrix4& world) const
{
    qCMatrix4 w;
    GetWorldMatrix(w, world);
    const qCVec3 units[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    qCVec3 rows[3];
    f32 lengths[3];
    for (u32 i = 0; i < 3; ++i)
    {
        const qCVec3 row = w.GetRow(i);
        lengths[i] = row.GetNorm();
        // Parallel axes make a cross product of zero, so a row can have no length; the unit axis
        // avoids dividing by it.
        rows[i] = lengths[i] > 0.0f ? row * (1.0f / lengths[i]) : units[i];
    }
    qCQuaternion rotation;
    rotation.SetFromRotationRows(rows[0], rows[1], rows[2]);
    const f32 width = 2.0f * m_afHalfSize[0] * m_afFrameFactor[0];
    const f32 height = 2.0f * m_afHalfSize[1] * m_afFrameFactor[1];
    // Half width 0.5 with frame factor 2 gives width 2; a world row of length 3 makes that 6.
    const qCVec3 scale(lengths[0] * width, lengths[1] * height, lengths[2] * width);
    // Each setter marks the node dirty only when a component differs.
    node.SetTranslation(w.GetTranslation());
    node.SetRotation(rotation);
    node.SetScale(scale);
}

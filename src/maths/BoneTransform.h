// One bone's transform: rotation, translation and per-axis scale. Its matrix is the rotation with
// row i scaled by scale i, translation in the fourth row.
#pragma once

#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

struct qSBoneTransform
{
    qCQuaternion m_qRotation;
    qCVec3 m_v3Translation{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};

    void SetIdentity() { *this = qSBoneTransform(); }
    void GetMatrix(qCMatrix4& out) const;
    qCMatrix4 GetMatrix() const
    {
        qCMatrix4 m;
        GetMatrix(m);
        return m;
    }
    // Translation from the fourth row, scale from the row lengths, rotation from the normalised
    // rows (identity when a row is nearly zero).
    void SetFromMatrix(const qCMatrix4& m);

    // Rotation by normalised linear interpolation; translation and scale linear.
    static void Blend(qSBoneTransform& out, const qSBoneTransform& a, const qSBoneTransform& b, f32 t);
    // The same with spherical interpolation of the rotation.
    static void BlendSlerp(qSBoneTransform& out, const qSBoneTransform& a, const qSBoneTransform& b, f32 t);
    // Applies w of a delta (from MakeDelta) on top of base.
    static void AddDelta(qSBoneTransform& out, const qSBoneTransform& base, const qSBoneTransform& delta, f32 w);
    // The delta leading from reference to target.
    static void MakeDelta(qSBoneTransform& out, const qSBoneTransform& reference, const qSBoneTransform& target);
};

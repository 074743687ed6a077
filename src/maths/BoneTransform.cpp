/*
 * Converts a bone's rotation, translation and scale to and from a matrix, and blends or layers
 * such transforms. The parts are handled separately throughout: rotations go through the
 * quaternion functions, while translation and scale are computed per component. MakeDelta produces
 * the difference that AddDelta later applies by weight.
 */
#include "maths/BoneTransform.h"

#include <cmath>

namespace
{
qCVec3 Lerp3(const qCVec3& a, const qCVec3& b, f32 t)
{
    // The weight t is not clamped. With a = 2, b = 6 and t = 0.25 the result is 1.5 + 1.5 = 3.
    const f32 u = 1.0f - t;
    return {u * a.m_fX + t * b.m_fX, u * a.m_fY + t * b.m_fY, u * a.m_fZ + t * b.m_fZ};
}
} // namespace

void qSBoneTransform::GetMatrix(qCMatrix4& out) const
{
    // Identity first, so any element the two later calls leave alone has a defined value.
    out.SetIdentity();
    out.SetRotationScale(m_qRotation, m_v3Scale);
    out.SetTranslation(m_v3Translation);
}

void qSBoneTransform::SetFromMatrix(const qCMatrix4& m)
{
    m_v3Translation = m.GetTranslation();
    qCVec3 rows[3] = {m.GetRow(0), m.GetRow(1), m.GetRow(2)};
    bool degenerate = false;
    f32 lengths[3];
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 sq = rows[i].GetSquaredNorm();
        lengths[i] = std::sqrt(sq);
        // The limit applies to the squared length, so a row shorter than about 0.0017 counts as
        // degenerate. It is left unscaled, which avoids dividing by zero, and a single such row
        // discards the whole rotation; the scale still receives the measured lengths.
        if (sq <= 3e-6f)
            degenerate = true;
        else
            rows[i] = rows[i] * (1.0f / lengths[i]);
    }
    m_v3Scale = {lengths[0], lengths[1], lengths[2]};
    if (degenerate)
        m_qRotation.SetIdentity();
    else
        m_qRotation.SetFromRotationRows(rows[0], rows[1], rows[2]);
}

void qSBoneTransform::Blend(qSBoneTransform& out, const qSBoneTransform& a, const qSBoneTransform& b, f32 t)
{
    qCQuaternion::NLerp(out.m_qRotation, a.m_qRotation, b.m_qRotation, t);
    out.m_v3Translation = Lerp3(a.m_v3Translation, b.m_v3Translation, t);
    out.m_v3Scale = Lerp3(a.m_v3Scale, b.m_v3Scale, t);
}

void qSBoneTransform::BlendSlerp(qSBoneTransform& out, const qSBoneTransform& a, const qSBoneTransform& b, f32 t)
{
    qCQuaternion::Slerp(out.m_qRotation, a.m_qRotation, b.m_qRotation, t);
    out.m_v3Translation = Lerp3(a.m_v3Translation, b.m_v3Translation, t);
    out.m_v3Scale = Lerp3(a.m_v3Scale, b.m_v3Scale, t);
}

void qSBoneTransform::AddDelta(qSBoneTransform& out, const qSBoneTransform& base, const qSBoneTransform& delta, f32 w)
{
    // Each part of the delta is weighted from its neutral value, so w = 0 leaves base unchanged.
    // For scale that value is 1: base 2, delta 1.5 and w = 0.5 give 2 * (0.75 + 0.5) = 2.5.
    const qCQuaternion r = qCQuaternion::Nlerp(qCQuaternion(), delta.m_qRotation, w);
    const qSBoneTransform b = base; // out may be base
    out.m_qRotation.SetProduct(b.m_qRotation, r); // r x base
    out.m_v3Translation = b.m_v3Translation + delta.m_v3Translation * w;
    out.m_v3Scale = {b.m_v3Scale.m_fX * (w * delta.m_v3Scale.m_fX + (1.0f - w)),
                     b.m_v3Scale.m_fY * (w * delta.m_v3Scale.m_fY + (1.0f - w)),
                     b.m_v3Scale.m_fZ * (w * delta.m_v3Scale.m_fZ + (1.0f - w))};
}

void qSBoneTransform::MakeDelta(qSBoneTransform& out, const qSBoneTransform& reference, const qSBoneTransform& target)
{
    // The copy lets out be the same object as reference.
    const qSBoneTransform ref = reference;
    out.m_qRotation.SetConjugateProduct(target.m_qRotation, ref.m_qRotation); // conjugate(ref) x target
    out.m_v3Translation = target.m_v3Translation - ref.m_v3Translation;
    out.m_v3Scale = target.m_v3Scale - ref.m_v3Scale + qCVec3{1.0f, 1.0f, 1.0f};
}

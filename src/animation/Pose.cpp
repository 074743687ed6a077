/*
 * Combines local poses bone by bone and converts the result into model-space matrices. Copy and
 * Blend size their output themselves, while the masked and additive operations write only the
 * bones that the output and their inputs all hold, leaving later ones as they were. Root motion
 * and the root bone index travel with the pose beside the bone transforms.
 * ComputeBoneWorldMatrices then follows the skeleton's hierarchy order, because a child's matrix
 * is built from its parent's finished one.
 */
#include "animation/Pose.h"

void qSLocalPose::Copy(const qSLocalPose& from)
{
    if (&from == this)
        return;
    m_vTransforms.Resize(from.GetCount());
    for (u32 i = 0; i < from.GetCount(); ++i)
        m_vTransforms[i] = from.m_vTransforms[i];
    m_uRootBone = from.m_uRootBone;
    m_oRootMotion = from.m_oRootMotion;
}

void qSLocalPose::Blend(const qSLocalPose& a, const qSLocalPose& b, f32 t)
{
    // With 60 transforms in a and 50 in b, bones 0 to 49 are blended and 50 to 59 are taken from a
    // unchanged.
    const u32 n = a.GetCount() < b.GetCount() ? a.GetCount() : b.GetCount();
    m_vTransforms.Resize(a.GetCount());
    for (u32 i = 0; i < n; ++i)
        qSBoneTransform::Blend(m_vTransforms[i], a.m_vTransforms[i], b.m_vTransforms[i], t);
    for (u32 i = n; i < a.GetCount(); ++i)
        m_vTransforms[i] = a.m_vTransforms[i];
    qSBoneTransform::Blend(m_oRootMotion, a.m_oRootMotion, b.m_oRootMotion, t);
    // The index cannot be interpolated, so a's is kept whatever t is.
    m_uRootBone = a.m_uRootBone;
}

namespace
{
// The count every input can serve: a short input must not be read past its end.
u32 UsableCount(u32 out, u32 a, u32 b, u32 weights)
{
    u32 n = out < a ? out : a;
    n = n < b ? n : b;
    return n < weights ? n : weights;
}
} // namespace

void qSLocalPose::BlendMasked(const qSLocalPose& a, const qSLocalPose& b, f32 t, const qCTBuffer<f32>& weights,
                              f32 factor)
{
    // The three factors multiply: t 0.5, a bone weight of 0.5 and factor 1 blend that bone by
    // 0.25.
    const u32 n = UsableCount(GetCount(), a.GetCount(), b.GetCount(), weights.GetCount());
    for (u32 i = 0; i < n; ++i)
        qSBoneTransform::Blend(m_vTransforms[i], a.m_vTransforms[i], b.m_vTransforms[i], t * weights[i] * factor);
    // Root motion follows the mask through the root bone's own weight. Two poses without a root
    // also compare equal, hence the kNoRoot test, and the range test guards the weight lookup.
    // Otherwise the output keeps its earlier root motion and root bone.
    if (a.m_uRootBone == b.m_uRootBone && a.m_uRootBone != kNoRoot && a.m_uRootBone < weights.GetCount())
    {
        qSBoneTransform::Blend(m_oRootMotion, a.m_oRootMotion, b.m_oRootMotion, t * weights[a.m_uRootBone] * factor);
        m_uRootBone = a.m_uRootBone;
    }
}

void qSLocalPose::Add(const qSLocalPose& base, const qSLocalPose& delta, f32 w)
{
    // There are no weights here, so the largest u32 takes them out of the minimum.
    const u32 n = UsableCount(GetCount(), base.GetCount(), delta.GetCount(), 0xFFFFFFFFu);
    for (u32 i = 0; i < n; ++i)
        qSBoneTransform::AddDelta(m_vTransforms[i], base.m_vTransforms[i], delta.m_vTransforms[i], w);
    qSBoneTransform::AddDelta(m_oRootMotion, base.m_oRootMotion, delta.m_oRootMotion, w);
    m_uRootBone = base.m_uRootBone;
}

void qSLocalPose::AddMasked(const qSLocalPose& base, const qSLocalPose& delta, f32 w, const qCTBuffer<f32>& weights)
{
    const u32 n = UsableCount(GetCount(), base.GetCount(), delta.GetCount(), weights.GetCount());
    for (u32 i = 0; i < n; ++i)
        qSBoneTransform::AddDelta(m_vTransforms[i], base.m_vTransforms[i], delta.m_vTransforms[i], w * weights[i]);
    if (base.m_uRootBone == delta.m_uRootBone && base.m_uRootBone != kNoRoot && base.m_uRootBone < weights.GetCount())
    {
        qSBoneTransform::AddDelta(m_oRootMotion, base.m_oRootMotion, delta.m_oRootMotion, w * weights[base.m_uRootBone]);
        m_uRootBone = base.m_uRootBone;
    }
}

void ComputeBoneWorldMatrices(const qSLocalPose& local, qSWorldPose& out, const qCSkeleton& skeleton)
{
    const u32 n = skeleton.m_vHierarchyOrder.GetCount();
    if (local.IsEmpty() || local.GetCount() != n || skeleton.GetBoneCount() != n)
    {
        // Only the matrices are cleared. The box and root motion keep their old values, so the
        // matrix count is what tells a caller that the conversion failed.
        out.m_vMatrices.Clear();
        return;
    }
    out.m_vMatrices.Resize(n);
    out.m_oBox = qCBox3::Empty;
    for (u32 k = 0; k < n; ++k)
    {
        const u32 b = skeleton.m_vHierarchyOrder[k];
        const qCBone& bone = skeleton.m_vBones[b];
        qCMatrix4 l;
        local.m_vTransforms[b].GetMatrix(l);
        qCMatrix4& w = out.m_vMatrices[b];
        if (bone.IsRoot())
            w = l;
        else if (bone.m_bScaleCompensate)
        {
            // A scale-compensated bone moves with its parent's scale but does not inherit it. The
            // parent is copied because its stored matrix must stay scaled, and its axis lengths
            // are read before normalizing removes them. With a parent scale of 2, an offset of 3
            // becomes 6 while the bone's own axes are not doubled.
            qCMatrix4 parent = out.m_vMatrices[bone.m_uParent];
            const qCVec3 s = parent.GetAxisLengths();
            qCVec3 t = l.GetTranslation();
            t.m_fX *= s.m_fX;
            t.m_fY *= s.m_fY;
            t.m_fZ *= s.m_fZ;
            l.SetTranslation(t);
            parent.NormalizeRows();
            w.SetProduct(parent, l); // l x parent
        }
        else
            w.SetProduct(out.m_vMatrices[bone.m_uParent], l);
        // The box encloses bone origins only, so skin around them can reach outside it.
        out.m_oBox.ExtendByPoint(w.GetTranslation());
    }
    local.m_oRootMotion.GetMatrix(out.m_mRootMotion);
}

// Local poses (one bone transform per bone, relative to the parent) as the animation nodes produce
// them, and their conversion into the skeleton's model-space world pose.
#pragma once

#include "maths/BoneTransform.h"
#include "render/Skeleton.h"

struct qSLocalPose
{
    static constexpr u32 kNoRoot = 0xFFFFFFFFu;

    qCTVector<qSBoneTransform> m_vTransforms;
    u32 m_uRootBone = kNoRoot;
    qSBoneTransform m_oRootMotion;

    u32 GetCount() const { return m_vTransforms.GetCount(); }
    bool IsEmpty() const { return m_vTransforms.IsEmpty(); }
    void Resize(u32 n) { m_vTransforms.Resize(n); }

    void Copy(const qSLocalPose& from);
    // Resized to a's count; b must hold at least as many transforms.
    void Blend(const qSLocalPose& a, const qSLocalPose& b, f32 t);
    // These keep the output's count: the caller sizes it, the inputs and weights hold at least as many.
    void BlendMasked(const qSLocalPose& a, const qSLocalPose& b, f32 t, const qCTBuffer<f32>& weights, f32 factor);
    void Add(const qSLocalPose& base, const qSLocalPose& delta, f32 w);
    void AddMasked(const qSLocalPose& base, const qSLocalPose& delta, f32 w, const qCTBuffer<f32>& weights);
};

// Model-space matrices of every bone, parents first. A local pose whose count differs from the
// skeleton's hierarchy order empties the world pose.
void ComputeBoneWorldMatrices(const qSLocalPose& local, qSWorldPose& out, const qCSkeleton& skeleton);

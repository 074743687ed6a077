/*
 * Computes replacement matrices for single bones, each controller keeping its result in a member
 * and returning a reference to it. When a bone or matrix cannot be used, Compute returns the
 * previous result.
 */
#include "animation/BoneCtrl.h"

#include <cmath>

Q_META_CLASS_REGISTER(qIBoneCtrl, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCFixedBoneCtrl, qIBoneCtrl, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCRotateBoneCtrl, qIBoneCtrl, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCBoneCtrlLookAt, qIBoneCtrl, MetaClassOption_None, nullptr)

const qCMatrix4& qCFixedBoneCtrl::Compute(const qSWorldPose& pose)
{
    const qCBone* bone = GetBone(pose);
    if (!bone || bone->IsRoot() || bone->m_uParent >= pose.m_vMatrices.GetCount())
        return m_mMatrix;
    // Only the translation is replaced, so the orientation already in m_mMatrix stays. The offset
    // is added unrotated: a parent at (1, 2, 0) with offset (0, 0.5, 0) gives (1, 2.5, 0).
    qCVec3 t = pose.m_vMatrices[bone->m_uParent].GetTranslation();
    if (m_pOffset)
        t = t + *m_pOffset;
    m_mMatrix.SetTranslation(t);
    return m_mMatrix;
}

const qCMatrix4& qCRotateBoneCtrl::Compute(const qSWorldPose& pose)
{
    (void)pose;
    if (!m_pSkeleton || m_uBone >= m_pSkeleton->GetBoneCount())
        return m_mMatrix;
    // Swings from 0.3 at time 0 to -0.3 at about 0.21 s. Total time is used, so the frame rate
    // does not matter.
    const f32 angle = 0.3f * std::cos(15.0f * m_fTime);
    m_qRotation.SetFromEuler({0.0f, 0.0f, angle});
    qCMatrix4 r;
    r.SetRotationFromQuaternion(m_qRotation);
    m_mMatrix.SetProduct(m_pSkeleton->m_vBones[m_uBone].m_mLocalBind, r); // r x local bind
    return m_mMatrix;
}

const qCMatrix4& qCBoneCtrlLookAt::Compute(const qSWorldPose& pose)
{
    if (!GetBone(pose))
        return m_mMatrix;
    qCVec3 local = m_v3Target;
    if (m_pOwnerWorld)
    {
        const f32 det = m_pOwnerWorld->GetDeterminant();
        // The negated comparison also rejects a NaN determinant.
        if (!(std::fabs(det) > 1e-9f))
            return m_mMatrix;
        qCMatrix4 inverse;
        inverse.SetInverse(*m_pOwnerWorld, det);
        local = inverse.TransformPoint(m_v3Target);
    }
    const qCMatrix4& boneMatrix = pose.m_vMatrices[m_uBone];
    qCQuaternion look;
    look.SetLookRotation(local - boneMatrix.GetTranslation(), {0.0f, 1.0f, 0.0f});
    // The copy supplies the position; only then is the rotation replaced.
    m_mMatrix = boneMatrix;
    m_mMatrix.SetRotationFromQuaternion(look);
    return m_mMatrix;
}

// Bone controllers: a matrix for one bone computed from the skeleton's world pose, overriding what
// the animation gives that bone.
#pragma once

#include "app/Scheduler.h"
#include "meta/ClassRegistration.h"
#include "render/Skeleton.h"

class qIBoneCtrl
{
    Q_META_CLASS(qIBoneCtrl, 0x001DA196u)

public:
    virtual ~qIBoneCtrl() = default;
    virtual bool QueryA() const { return true; }
    virtual bool QueryB() const { return false; }
    // The controller's result; a bone index outside the skeleton or pose leaves it unchanged.
    virtual const qCMatrix4& Compute(const qSWorldPose& pose) = 0;
    virtual void Update(const qSTime& time) { (void)time; }

    qCSkeletonPtr m_pSkeleton;
    u32 m_uBone = 0;

protected:
    // The controlled bone when the skeleton and the pose both hold it.
    const qCBone* GetBone(const qSWorldPose& pose) const
    {
        if (!m_pSkeleton || m_uBone >= m_pSkeleton->GetBoneCount() || m_uBone >= pose.m_vMatrices.GetCount())
            return nullptr;
        return &m_pSkeleton->m_vBones[m_uBone];
    }
};

// A fixed orientation that follows the parent's position plus an offset.
class qCFixedBoneCtrl : public qIBoneCtrl
{
    Q_META_CLASS(qCFixedBoneCtrl, 0x160Au)

public:
    bool QueryA() const override { return false; }
    const qCMatrix4& Compute(const qSWorldPose& pose) override;

    qCMatrix4 m_mMatrix;
    const qCVec3* m_pOffset = nullptr; // not owned
};

// A wobble about the bone's third axis: 0.3 rad at 15 rad/s.
class qCRotateBoneCtrl : public qIBoneCtrl
{
    Q_META_CLASS(qCRotateBoneCtrl, 0x160Eu)

public:
    const qCMatrix4& Compute(const qSWorldPose& pose) override;
    void Update(const qSTime& time) override { m_fTime = time.m_fTotal; }

    qCQuaternion m_qRotation;
    qCMatrix4 m_mMatrix;
    f32 m_fTime = 0.0f;
};

// The bone turned to look at a world point; it keeps its position.
class qCBoneCtrlLookAt : public qIBoneCtrl
{
    Q_META_CLASS(qCBoneCtrlLookAt, 0x1611u)

public:
    bool QueryA() const override { return false; }
    bool QueryB() const override { return true; }
    // An owner matrix without inverse keeps the last result.
    const qCMatrix4& Compute(const qSWorldPose& pose) override;

    qCMatrix4 m_mMatrix;
    const qCMatrix4* m_pOwnerWorld = nullptr; // not owned; identity when null
    qCVec3 m_v3Target{0.0f, 0.0f, 0.0f};
};

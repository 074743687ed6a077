// What the entity graphic component drives of the animation system: the node tree that advances
// and evaluates a local pose, the skeleton that turns it into a world pose, and the animated
// graphic object that shows that pose. The animation code implements them.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"

class qIEntityAnimNode;

// The result of evaluating a node tree: the node that was evaluated (null when nothing was) and
// the bones' local transforms.
struct qSAnimLocalPose
{
    qIEntityAnimNode* m_pEvaluatedNode = nullptr;
    qCTVector<qCMatrix4> m_vBones;
    // The motion the tree extracted from its root bone this frame.
    qCMatrix4 m_mRootMotion;
};

// The bones' model transforms, the root motion of the frame and the pose's bounding box (invalid
// while the minimum is above the maximum on an axis).
struct qSAnimWorldPose
{
    qCTVector<qCMatrix4> m_vBones;
    qCMatrix4 m_mRootMotion;
    qCVec3 m_v3Min{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3Max{-1.0f, -1.0f, -1.0f};

    bool HasValidBounds() const
    {
        return m_v3Min.m_fX <= m_v3Max.m_fX && m_v3Min.m_fY <= m_v3Max.m_fY && m_v3Min.m_fZ <= m_v3Max.m_fZ;
    }
};

// The entity graphic component drives its animation tree through this from below src/animation;
// the animation system's node tree implements it.
class qIEntityAnimNode
{
public:
    virtual ~qIEntityAnimNode() = default;
    virtual void Advance(f32 dt, f32 total) = 0;
    // Writes the local pose; the flag asks for blending into what out holds.
    virtual void Evaluate(qSAnimLocalPose& out, bool blend) = 0;
    virtual void FinishFrame(f32 dt, f32 total) = 0;
    // The root transform of the evaluated tree.
    virtual void GetRootTransform(qCVec3& position, qCQuaternion& rotation, qCVec3& scale) const = 0;
    // The graphic component's activation starts the tree unless it runs; its deactivation stops it.
    virtual void Start() {}
    virtual void Stop() {}
};

class qIAnimSkeleton
{
public:
    virtual ~qIAnimSkeleton() = default;
    virtual void ComputeWorldPose(const qSAnimLocalPose& local, qSAnimWorldPose& out) const = 0;
};

class qIAnimatedGraphicObject
{
public:
    virtual ~qIAnimatedGraphicObject() = default;
    // Null for a mesh without a skeleton.
    virtual const qIAnimSkeleton* GetSkeleton() const = 0;
    virtual void SetBounds(const qCVec3& min, const qCVec3& max) = 0;
    // Whether the object asked for its render data to be refreshed; the request is cleared.
    virtual bool TakeRefreshRequest() = 0;
    virtual void QueueRefresh() = 0;
    virtual void ApplyPose(const qSAnimWorldPose& pose) = 0;
    virtual void ReturnToBindPose() = 0;
};

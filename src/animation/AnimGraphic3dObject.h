// The graphic object of skinned geometry. Its pose comes either from its own animation tree (a
// cross-fade node run once per frame in its scene graph's local steps) or from a world pose that
// another object owns and computes (the object then leaves the step). Drawing hands the current
// world pose, the skeleton and the per-part bone maps to every draw record.
#pragma once

#include "animation/AnimBlendNode.h"
#include "app/Scheduler.h"
#include "game_objects/GoBone.h"
#include "render/scenegraph/Graphic3dObject.h"

// Bone records of game objects follow its bones through qIGoBoneSource: the current pose and the
// world matrix of its node.
class qCAnimGraphic3dObject : public qCGraphic3dObject, public qIGoBoneSource
{
    Q_META_CLASS(qCAnimGraphic3dObject, 0x1600)

public:
    static constexpr i32 kAnimTreePriority = 2000;
    static qSArrayScheduleStepKey GetAnimTreeStepKey() { return {kAnimTreePriority, kTypeId, false, 1}; }

    qCAnimGraphic3dObject() = default;
    ~qCAnimGraphic3dObject() override;

    void Render(qIRenderCollector& collector) override;
    void OnEnterSceneGraph(qCSceneGraph* graph) override;
    void OnLeaveSceneGraph() override;

    // From the current world pose (the external one while set).
    bool GetPoseBoneMatrix(i32 bone, qCMatrix4& out) const override;

    // The first geometry with a skeleton gives the object its skeleton for good (until cleared);
    // every geometry rebuilds the bone maps against it. A null geometry is ignored.
    void SetGeometry(const qCGeometryPtr& geometry) override;
    void ClearGeometry() override;
    // From the current pose's box, the margin and the geometry's box.
    void UpdateLocalBoxFromGeometry() override;

    // Null gives the object back to its own tree's pose; otherwise the object leaves the step.
    void SetExternalWorldPose(const qSWorldPose* pose);
    // Builds local's world matrices into storage with this object's skeleton and draws from them;
    // nothing without a skeleton.
    void TakeExternalPose(const qSLocalPose& local, qSWorldPose& storage);
    void UseInternalTree();
    void PlayAnimation(const qCAnimationPtr& animation, f32 blendTime, bool loop);
    void PlayAnimationNow(const qCAnimationPtr& animation);

    bool HasSkeleton() const { return m_pSkeleton.Get() != nullptr; }
    const qCSkeletonPtr& GetSkeleton() const { return m_pSkeleton; }
    const qSWorldPose& GetCurrentWorldPose() const { return m_pExternalWorldPose ? *m_pExternalWorldPose : m_oWorldPose; }
    const qCTVector<qSSkinBoneMap>& GetBoneMaps() const { return m_vBoneMaps; }
    // The current matrix of the first bone without a parent; identity without one.
    qCMatrix4 GetRootBoneMatrix() const;
    bool IsRegistered() const { return m_bRegistered; }

    // The bones of the current world pose.
    u32 GetBoneCount() const override { return GetCurrentWorldPose().m_vMatrices.GetCount(); }
    qCMatrix4 GetBonePoseMatrix(u32 index) const override { return GetCurrentWorldPose().m_vMatrices[index]; }
    // The node's world matrix; identity without a node.
    qCMatrix4 GetWorldMatrix() const override;
    // The skeleton's bone of that name when the current pose has it, else -1 (source untouched).
    i32 FindPoseBone(const qCTStringRef<>& name, const qIGoBoneSource** source) const;
    f32 GetBoundsMargin() const { return m_fBoundsMargin; }

    void _UpdateInternalAnimTree(const qSTime& time);
    u32 GetAnimTreeRuns() const { return m_uAnimTreeRuns; }

    qCAnimBlendNode m_oAnimTree;

private:
    void Register();
    void Unregister();

    qCSkeletonPtr m_pSkeleton;
    bool m_bRegistered = false;
    f32 m_fBoundsMargin = 0.0f;
    qCTVector<qSSkinBoneMap> m_vBoneMaps;
    const qSWorldPose* m_pExternalWorldPose = nullptr;
    qSWorldPose m_oWorldPose;
    qCSceneGraph* m_pStepGraph = nullptr;
    u32 m_uAnimTreeRuns = 0;
};

// The entity 3D graphic component, as far as its animation goes: four phases per frame (advance
// and evaluate the local pose on a worker, tell the local-pose listeners on the main thread,
// compute the world pose on a worker, then hand the pose to the graphic object and tell the
// listeners on the main thread), its speed factor and its node scale. A phase of one component
// touches only that component's own pose records.
#pragma once

#include "entity/EntityCpnt3dNode.h"
#include "game_framework/animation/AnimationPose.h"

struct qSTime;

class qCEntityCpnt3dGraphicObject : public qCEntityCpnt3dNode
{
    Q_META_CLASS(qCEntityCpnt3dGraphicObject, 0x0FA74025u)

public:
    using LocalPoseListener = qCTDelegate<void(const qSAnimLocalPose&)>;
    using PoseListener = qCTDelegate<void(const qSAnimWorldPose&)>;
    using RootMotionListener = qCTDelegate<void(const qCMatrix4&)>;
    // The smallest magnitude of a scale axis.
    static constexpr f32 kMinScale = 0.001f;

    qCEntityCpnt3dGraphicObject() = default;

    // The four phases, as the array steps call them.
    static void _AnimUpdate0LocalPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate1LocalPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate2WorldPoseMt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    static void _AnimUpdate3WorldPoseSt(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);
    // All four on one thread.
    static void _AnimUpdateFull(qCEntityCpnt3dGraphicObject* cpnt, const qSTime& time);

    void SetSpeedFactor(f32 factor) { m_fSpeedFactor = factor; }
    f32 GetSpeedFactor() const { return m_fSpeedFactor; }
    // Each axis below kMinScale in magnitude becomes +-kMinScale (0 counts as positive).
    void SetScale(const qCVec3& scale);
    void SetUniformScale(f32 scale) { SetScale(qCVec3(scale, scale, scale)); }

    // Not owned; the animation code sets them up.
    void SetAnimation(qIAnimNode* root, qIAnimatedGraphicObject* graphic, bool staticPose)
    {
        m_pAnimRoot = root;
        m_pGraphicObject = graphic;
        m_bStaticPose = staticPose;
    }
    const qSAnimLocalPose& GetLocalPose() const { return m_oLocalPose; }
    const qSAnimWorldPose& GetWorldPose() const { return m_oWorldPose; }

    qCTVector<qSDelegate> m_vLocalPoseListeners;
    qCTVector<qSDelegate> m_vPoseListeners;
    qCTVector<qSDelegate> m_vRootMotionListeners;

private:
    qIAnimNode* m_pAnimRoot = nullptr;
    qIAnimatedGraphicObject* m_pGraphicObject = nullptr;
    bool m_bStaticPose = false;
    f32 m_fSpeedFactor = 1.0f;
    qSAnimLocalPose m_oLocalPose;
    qSAnimWorldPose m_oWorldPose;
};

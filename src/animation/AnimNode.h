// Animation nodes compute a skeleton's local pose every frame: the owner calls Update with the
// frame time, then Evaluate. Combining nodes hold plain pointers to their children (not owned).
// A node that cannot produce a pose empties its output.
#pragma once

#include "animation/AnimBinding.h"
#include "animation/Pose.h"
#include "app/Scheduler.h"
#include "kernel/containers/Delegate.h"
#include "meta/ClassRegistration.h"
#include "meta/EnumMetaClass.h"

class qIAnimNode
{
    Q_META_CLASS(qIAnimNode, 0x02F54A43u)

public:
    virtual ~qIAnimNode() = default;
    // Advances the node's time by the elapsed seconds.
    virtual void Update(const qSTime& time) { (void)time; }
    // Writes the node's pose; bones without animation get identity when identityFallback is set,
    // else their local bind transform.
    virtual void Evaluate(qSLocalPose& out, bool identityFallback)
    {
        (void)identityFallback;
        out.m_vTransforms.Clear();
    }
    // The pose at the start of the node's animation.
    virtual void EvaluateStart(qSLocalPose& out) { (void)out; }
};

// How the root bone's motion is taken out of an animation.
enum class qSRootMotion : u32
{
    None = 0,
    TranslationXZRotationY = 1,
    TranslationXZNoRotation = 2,
    Count = 3,
};
// No stored data names this enumeration by id: ids of the 0x7E51xxxx range are the program's own.
Q_META_ENUM(qSRootMotion, 0x7E510001u)

// An animation sampled on a skeleton at a time set by the owner.
class qCAnimEvalNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimEvalNode, 0x00001804u)

public:
    void Evaluate(qSLocalPose& out, bool identityFallback) override;
    void EvaluateStart(qSLocalPose& out) override;

    // Leaves track-order mode; rebinds when the reference changes.
    void SetSkeleton(const qCSkeletonPtr& skeleton);
    void SetAnimation(const qCAnimationPtr& animation);
    // Tracks are evaluated in their own order, without a skeleton.
    void UseTrackOrder();
    void SyncRootMotionTime();
    f32 GetDuration() const { return m_pAnimation ? m_pAnimation->GetDuration() : 0.0f; }
    i32 GetTrackOfBone(u32 bone) const
    {
        return bone < m_oBinding.m_vTrackOfBone.GetCount() ? m_oBinding.m_vTrackOfBone[bone] : -1;
    }

    f32 m_fTime = 0.0f;
    bool m_bLoop = true;
    bool m_bTrackOrderMode = false;
    qCSkeletonPtr m_pSkeleton;
    qCAnimationPtr m_pAnimation;
    qSAnimBinding m_oBinding;
    qSRootMotion m_eRootMotion = qSRootMotion::None;
    f32 m_fRootMotionScale = 1.0f;
    f32 m_fPreviousTime = 0.0f;
};

// An evaluation node that advances its own time at its speed.
class qCAnimPlayNode : public qCAnimEvalNode
{
    Q_META_CLASS(qCAnimPlayNode, 0x0FA89368u)

public:
    void Update(const qSTime& time) override;

    f32 m_fSpeed = 1.0f;
};

// A base pose plus a weighted additive (delta) pose.
class qCAnimAddNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimAddNode, 0x14FF814Eu)

public:
    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override;
    void SetChildren(qIAnimNode* base, qIAnimNode* additive)
    {
        m_pBase = base;
        m_pAdditive = additive;
    }
    bool HasChildren() const { return m_pBase && m_pAdditive; }

    bool m_bMasked = false;
    f32 m_fWeight = 0.0f;
    qIAnimNode* m_pBase = nullptr;     // not owned
    qIAnimNode* m_pAdditive = nullptr; // not owned
    qCTBuffer<f32> m_oBoneWeights;     // not owned: one per bone
    qSLocalPose m_oBasePose;
    qSLocalPose m_oAdditivePose;
};

// A weighted mix of two poses, optionally per bone: weight 0 gives the first child, 1 the second.
class qCAnimLerpNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimLerpNode, 0x02F5A7FCu)

public:
    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override;
    void SetChildren(qIAnimNode* first, qIAnimNode* second)
    {
        m_pFirst = first;
        m_pSecond = second;
    }
    bool HasChildren() const { return m_pFirst && m_pSecond; }

    bool m_bMasked = false;
    f32 m_fMaskFactor = 0.0f;
    f32 m_fWeight = 0.0f;
    qIAnimNode* m_pFirst = nullptr;  // not owned
    qIAnimNode* m_pSecond = nullptr; // not owned
    qCTBuffer<f32> m_oBoneWeights;   // not owned: one per bone
    qSLocalPose m_oFirstPose;
    qSLocalPose m_oSecondPose;
};

// A lerp whose weight glides toward a target at a fixed rate.
class qCAnimAutoLerpNode : public qCAnimLerpNode
{
    Q_META_CLASS(qCAnimAutoLerpNode, 0x030F9959u)

public:
    void Update(const qSTime& time) override;
    // 0 seconds makes the weight jump to its target.
    void SetTransitionTime(f32 seconds) { m_fRate = seconds > 0.0f ? 1.0f / seconds : 3.402823466e+38f; }
    void SetTargetWeight(f32 w) { m_fTargetWeight = w; }
    void SetWeight(f32 w) { m_fTargetWeight = m_fCurrentWeight = w; }

    f32 m_fTargetWeight = 0.0f;
    f32 m_fCurrentWeight = 0.0f;
    f32 m_fRate = 1.0f;
};

struct qSAnimLayer
{
    f32 m_fFadeRate = 1.0f;
    f32 m_fWeight = 0.0f;
    qIAnimNode* m_pChild = nullptr; // not owned
};

// A stack of layers, each fading in over those below; a fully shown layer removes those below.
class qCAnimMultiBlendNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimMultiBlendNode, 0x0FA89E0Du)

public:
    qCAnimMultiBlendNode() = default;
    // A copy has layers of its own with the same children, weights and fade rates.
    qCAnimMultiBlendNode(const qCAnimMultiBlendNode& other);
    qCAnimMultiBlendNode& operator=(const qCAnimMultiBlendNode& other);
    ~qCAnimMultiBlendNode() override { ClearLayers(); }

    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override;
    // Shows node over the stack within fadeTime seconds; returns the top layer.
    qSAnimLayer* PushLayer(qIAnimNode* node, f32 fadeTime);
    void RemoveLayer(qIAnimNode* node);
    void ClearLayers();
    u32 GetLayerCount() const { return m_vLayers.GetCount(); }
    const qSAnimLayer& GetLayer(u32 i) const { return *m_vLayers[i]; }

    qSLocalPose m_oScratch;

private:
    qCTVector<qSAnimLayer*> m_vLayers; // bottom first, owned
};

// Four looping locomotion animations (forward, backward, the two sides) mixed by a direction
// angle that turns toward its target: 0 forward, pi backward, +pi/2 the positive side.
class qCAnimQuadDirBlendNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimQuadDirBlendNode, 0x0FADF24Bu)

public:
    qCAnimQuadDirBlendNode() = default;
    // The copy's lerp node refers to the copy's own play nodes.
    qCAnimQuadDirBlendNode(const qCAnimQuadDirBlendNode& other);
    qCAnimQuadDirBlendNode& operator=(const qCAnimQuadDirBlendNode&) = delete;

    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override { m_oLerp.Evaluate(out, identityFallback); }

    void SetSkeleton(const qCSkeletonPtr& skeleton);
    void SetAnimations(const qCAnimationPtr& forward, const qCAnimationPtr& backward, const qCAnimationPtr& positive,
                       const qCAnimationPtr& negative);
    bool GetLoop() const { return m_oFirst.m_bLoop; }
    f32 GetTime() const { return m_oFirst.m_fTime; }
    f32 GetSpeed() const { return m_oFirst.m_fSpeed; }
    void SetLoop(bool loop) { m_oFirst.m_bLoop = m_oSecond.m_bLoop = loop; }
    void SetTime(f32 t) { m_oFirst.m_fTime = m_oSecond.m_fTime = t; }
    void SetSpeed(f32 s) { m_oFirst.m_fSpeed = m_oSecond.m_fSpeed = s; }
    f32 GetDuration() const { return m_oFirst.GetDuration(); }
    // A jump without turning.
    void SetDirection(f32 angle) { m_fTargetDirection = m_fCurrentDirection = angle; }

    f32 m_fTargetDirection = 0.0f;
    f32 m_fCurrentDirection = 0.0f;
    f32 m_fTurnRate = 6.2831855f;
    qCAnimationPtr m_pForward;
    qCAnimationPtr m_pBackward;
    qCAnimationPtr m_pPositiveSide;
    qCAnimationPtr m_pNegativeSide;
    qCAnimLerpNode m_oLerp;
    qCAnimPlayNode m_oFirst;
    qCAnimPlayNode m_oSecond;
};

// Two four-direction nodes (one per movement speed) mixed by a smoothed speed weight, their
// cycles kept in phase.
class qCAnimQuadDirTwoSpeedBlendNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimQuadDirTwoSpeedBlendNode, 0x0FB0902Du)

public:
    qCAnimQuadDirTwoSpeedBlendNode() = default;
    qCAnimQuadDirTwoSpeedBlendNode(const qCAnimQuadDirTwoSpeedBlendNode& other);
    qCAnimQuadDirTwoSpeedBlendNode& operator=(const qCAnimQuadDirTwoSpeedBlendNode&) = delete;

    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override { m_oLerp.Evaluate(out, identityFallback); }

    void SetSkeleton(const qCSkeletonPtr& skeleton);
    void SetFirstSpeedAnimations(const qCAnimationPtr& forward, const qCAnimationPtr& backward,
                                 const qCAnimationPtr& positive, const qCAnimationPtr& negative)
    {
        m_oFirstSpeed.SetAnimations(forward, backward, positive, negative);
    }
    void SetSecondSpeedAnimations(const qCAnimationPtr& forward, const qCAnimationPtr& backward,
                                  const qCAnimationPtr& positive, const qCAnimationPtr& negative)
    {
        m_oSecondSpeed.SetAnimations(forward, backward, positive, negative);
    }
    void SetDirection(f32 angle)
    {
        m_oFirstSpeed.SetDirection(angle);
        m_oSecondSpeed.SetDirection(angle);
    }
    void SetTargetDirection(f32 angle) { m_oFirstSpeed.m_fTargetDirection = m_oSecondSpeed.m_fTargetDirection = angle; }
    void SetTurnRate(f32 rate) { m_oFirstSpeed.m_fTurnRate = m_oSecondSpeed.m_fTurnRate = rate; }
    void SetLoop(bool loop)
    {
        m_oFirstSpeed.SetLoop(loop);
        m_oSecondSpeed.SetLoop(loop);
    }
    void SetSpeedWeight(f32 w) { m_fTargetWeight = m_fCurrentWeight = w; }
    // The other speed's time follows in phase (kept when a duration is 0).
    void SetFirstSpeedTime(f32 t);
    void SetSecondSpeedTime(f32 t);

    f32 m_fTimeFactor = 1.0f;
    f32 m_fTargetWeight = 0.0f;
    f32 m_fCurrentWeight = 0.0f;
    f32 m_fRate = 1.0f;
    qCAnimLerpNode m_oLerp;
    qCAnimQuadDirBlendNode m_oFirstSpeed;
    qCAnimQuadDirBlendNode m_oSecondSpeed;
};

// One bone posed from outside: its transform relative to its parent bone.
struct qSPhysicBoneEntry
{
    qCMatrix4 m_mMatrix;
    u32 m_uBone = 0;
};

// A skeleton's bind pose with some bones' local transforms written by the owner, in its update
// delegate (physics bodies of a ragdoll).
class qCAnimPhysicNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimPhysicNode, 0x1535B50Fu)

public:
    using UpdateDelegate = qCTDelegate<void(qCAnimPhysicNode*, const qSTime&)>;

    void Update(const qSTime& time) override
    {
        if (m_oUpdateDelegate.IsBound())
            m_oUpdateDelegate(this, time);
    }
    // Entries naming a bone outside the skeleton are skipped.
    void Evaluate(qSLocalPose& out, bool identityFallback) override;

    qCTVector<qSPhysicBoneEntry> m_vEntries;
    qCSkeletonPtr m_pSkeleton;
    UpdateDelegate m_oUpdateDelegate;
};


// The cross-fade player: one animation at a time on a skeleton, fading to the next one over a
// blend time, with event and end notices to its owner.
#pragma once

#include "animation/AnimNode.h"
#include "kernel/containers/Delegate.h"

class qCImRenderer;

struct qSAnimPlayRequest
{
    static constexpr f32 kNoEvent = -3.402823466e+38f;

    bool m_bLoop = true;
    qSRootMotion m_eRootMotion = qSRootMotion::None;
    f32 m_fStartTime = 0.0f;
    f32 m_fSpeed = 1.0f;
    // Above 0: from the start (forwards) or the end (backwards); 0 or below: from the end
    // forwards (duration + time) or the start backwards (minus time).
    f32 m_fEventTime = kNoEvent;
    qCAnimationPtr m_pAnimation;

    qSAnimPlayRequest() = default;
    qSAnimPlayRequest(bool loop, qSRootMotion rootMotion, f32 startTime, f32 speed, f32 eventTime)
        : m_bLoop(loop), m_eRootMotion(rootMotion), m_fStartTime(startTime), m_fSpeed(speed), m_fEventTime(eventTime)
    {
    }
    qSAnimPlayRequest(const qSAnimPlayRequest& other, const qCAnimationPtr& animation) : qSAnimPlayRequest(other)
    {
        m_pAnimation = animation;
    }
};

class qCAnimBlendNode : public qIAnimNode
{
    Q_META_CLASS(qCAnimBlendNode, 0x001DA1CBu)

public:
    enum EStateReason : u32
    {
        Reason_End = 0,
        Reason_Replaced = 1,
        Reason_Stopped = 2,
    };
    using EventDelegate = qCTDelegate<void(qCAnimation*, f32)>;
    using StateDelegate = qCTDelegate<void(qCAnimation*, f32, u32)>;

    qCAnimBlendNode() = default;
    // The copy's output refers to its own pose of the same role.
    qCAnimBlendNode(const qCAnimBlendNode& other);
    qCAnimBlendNode& operator=(const qCAnimBlendNode&) = delete;

    void Update(const qSTime& time) override;
    void Evaluate(qSLocalPose& out, bool identityFallback) override;

    void SetSkeleton(const qCSkeletonPtr& skeleton);
    void Play(const qSAnimPlayRequest& request, f32 blendTime);
    // Freezes the current output and fades from it; the returned pose may be changed before the
    // next Advance.
    qSLocalPose& BlendFromSnapshot(const qSAnimPlayRequest& request, f32 blendTime);
    void Stop();
    // True when an output pose is available.
    bool Advance(const qSTime& time, i32& wraps);
    void SetSpeed(f32 speed) { m_oCurrentState.m_fSpeed = speed; }
    f32 GetSpeed() const { return m_oCurrentState.m_fSpeed; }
    void SetTime(f32 seconds)
    {
        m_fCurrentTime = seconds;
        m_bUpdateNeeded = true;
    }
    f32 GetAnimationTime(const qCAnimation* animation) const;
    bool IsFinished(f32 elapsed) const;
    bool IsCrossFading() const { return m_bSnapshotMode || m_oPreviousState.m_pAnimation; }
    const qSLocalPose& GetOutput() const { return *m_pOutput; }
    qCAnimation* GetCurrentAnimation() const { return m_oCurrentState.m_pAnimation.Get(); }
    // While fading: the faded-out (or snapshot), current and blended poses, each in its colour;
    // else the current pose and the bind pose, or the bind pose alone.
    void DebugDraw(qCImRenderer& renderer, const qCMatrix4& m) const;

    qCSkeletonPtr m_pSkeleton;
    qCAnimEvalNode m_oPreviousSlot;
    qSLocalPose m_oPreviousPose;
    qSAnimPlayRequest m_oPreviousState;
    f32 m_fPreviousTime = 0.0f;
    bool m_bSnapshotMode = false;
    qSLocalPose m_oSnapshotPose;
    qCAnimEvalNode m_oCurrentSlot;
    qSLocalPose m_oCurrentPose;
    qSAnimPlayRequest m_oCurrentState;
    f32 m_fCurrentTime = 0.0f;
    f32 m_fBlendDuration = 0.0f;
    f32 m_fBlendElapsed = 0.0f;
    qSLocalPose m_oBlendedPose;
    bool m_bUpdateNeeded = false;
    EventDelegate m_oEventDelegate;
    StateDelegate m_oStateDelegate;

private:
    i32 AdvanceSlot(qCAnimEvalNode& slot, const qSAnimPlayRequest& state, qSLocalPose& pose, f32& time, f32 elapsed);
    void TellState(qCAnimation* animation, f32 time, u32 reason) const
    {
        if (m_oStateDelegate.IsBound())
            m_oStateDelegate(animation, time, reason);
    }

    qSLocalPose* m_pOutput = &m_oBlendedPose;
};

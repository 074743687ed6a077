/*
 * Plays one animation and fades to the next, either from the previous animation, which keeps
 * running, or from a frozen snapshot of the last output. Play, BlendFromSnapshot and Stop set
 * states and clocks; Advance, reached through Update, then moves the clocks, fills the poses and
 * aims m_pOutput at the pose that Evaluate copies out. m_pOutput points into the node itself,
 * which is why the copy constructor aims it at the copy's own pose. Delegates may call back into
 * the node, so Advance calls them last.
 */
#include "animation/AnimBlendNode.h"

#include "maths/ImRenderer.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCAnimBlendNode, qIAnimNode, MetaClassOption_None, nullptr)

qCAnimBlendNode::qCAnimBlendNode(const qCAnimBlendNode& other)
    : qIAnimNode(other), m_pSkeleton(other.m_pSkeleton), m_oPreviousSlot(other.m_oPreviousSlot),
      m_oPreviousPose(other.m_oPreviousPose), m_oPreviousState(other.m_oPreviousState),
      m_fPreviousTime(other.m_fPreviousTime), m_bSnapshotMode(other.m_bSnapshotMode),
      m_oSnapshotPose(other.m_oSnapshotPose), m_oCurrentSlot(other.m_oCurrentSlot),
      m_oCurrentPose(other.m_oCurrentPose), m_oCurrentState(other.m_oCurrentState),
      m_fCurrentTime(other.m_fCurrentTime), m_fBlendDuration(other.m_fBlendDuration),
      m_fBlendElapsed(other.m_fBlendElapsed), m_oBlendedPose(other.m_oBlendedPose),
      m_bUpdateNeeded(other.m_bUpdateNeeded), m_oEventDelegate(other.m_oEventDelegate),
      m_oStateDelegate(other.m_oStateDelegate),
      m_pOutput(other.m_pOutput == &other.m_oCurrentPose ? &m_oCurrentPose : &m_oBlendedPose)
{
}

void qCAnimBlendNode::SetSkeleton(const qCSkeletonPtr& skeleton)
{
    m_pSkeleton = skeleton;
    m_oPreviousSlot.SetSkeleton(skeleton);
    m_oCurrentSlot.SetSkeleton(skeleton);
}

// Drops the number of loop wraps; a caller that needs it uses Advance directly.
void qCAnimBlendNode::Update(const qSTime& time)
{
    i32 wraps = 0;
    Advance(time, wraps);
}

void qCAnimBlendNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    (void)identityFallback;
    // With nothing evaluated yet, the caller's pose is left as it was.
    if (!m_pOutput->IsEmpty())
        out.Copy(*m_pOutput);
}

// Moves one clock, evaluates the slot there and returns the periods added to bring the time back
// into range: negative going forwards, positive going backwards. With a duration of 2, a time of
// 1.5 and a step of 3, the time goes 4.5, 2.5, 0.5 and the result is -2.
i32 qCAnimBlendNode::AdvanceSlot(qCAnimEvalNode& slot, const qSAnimPlayRequest& state, qSLocalPose& pose, f32& time,
                                 f32 elapsed)
{
    i32 wraps = 0;
    const f32 d = state.m_pAnimation ? state.m_pAnimation->GetDuration() : 0.0f;
    // Written as a negation so that a NaN duration also lands here, along with a missing animation
    // and one with no length.
    if (!(d > 1e-7f))
        time = 0.0f;
    else
    {
        time += state.m_fSpeed * elapsed;
        if (!state.m_bLoop)
            time = time <= 0.0f ? 0.0f : (time < d ? time : d);
        else
        {
            // Times far outside the animation are brought back in one step, since subtracting D
            // from a large float can stop changing it; the periods removed still count as wraps, and
            // a whole number of periods ends on D going forwards as the subtraction would.
            if (std::fabs(time) > 64.0f * d)
            {
                // With a duration of 2 and a time of 200 the remainder is 0 after 100 periods; it
                // is turned into 2 after 99, just where repeated subtraction would stop.
                f32 rest = std::fmod(time, d);
                f64 periods = std::round((f64(time) - f64(rest)) / f64(d));
                if (rest == 0.0f && time > 0.0f)
                {
                    rest = d;
                    periods -= 1.0;
                }
                time = rest;
                wraps -= i32(std::clamp(periods, -2147483647.0, 2147483647.0));
            }
            while (time < 0.0f)
            {
                time += d;
                ++wraps;
            }
            // The comparison is strict, so a time exactly on the duration stays there and does not
            // jump to 0.
            while (time > d)
            {
                time -= d;
                --wraps;
            }
        }
    }
    slot.SetAnimation(state.m_pAnimation);
    slot.m_bLoop = state.m_bLoop;
    slot.m_eRootMotion = state.m_eRootMotion;
    slot.m_fTime = time;
    slot.Evaluate(pose, false);
    return wraps;
}

// Returns true when m_pOutput was aimed at a filled pose in this call. m_bUpdateNeeded lets a
// fresh Play or a Stop take effect even when no time has passed.
bool qCAnimBlendNode::Advance(const qSTime& time, i32& wraps)
{
    wraps = 0;
    const f32 e = time.m_fElapsed;
    if (!m_bUpdateNeeded && !(e > 0.0f))
        return false;
    m_bUpdateNeeded = false;

    // Fade progress is settled before the previous slot is advanced, so an animation whose fade
    // has just ended is not evaluated again.
    if (m_fBlendElapsed < m_fBlendDuration)
    {
        m_fBlendElapsed += e;
        if (m_fBlendElapsed >= m_fBlendDuration)
        {
            m_oPreviousState.m_pAnimation = qCAnimationPtr();
            m_bSnapshotMode = false;
            m_fBlendDuration = m_fBlendElapsed = 0.0f;
        }
    }
    else if (IsCrossFading())
    {
        // A fade given no time (a snapshot blend of 0 s) would otherwise never end.
        m_oPreviousState.m_pAnimation = qCAnimationPtr();
        m_bSnapshotMode = false;
        m_fBlendDuration = m_fBlendElapsed = 0.0f;
    }
    if (m_oPreviousState.m_pAnimation)
        AdvanceSlot(m_oPreviousSlot, m_oPreviousState, m_oPreviousPose, m_fPreviousTime, e);

    bool eventFired = false;
    bool endReached = false;
    qCAnimation* current = m_oCurrentState.m_pAnimation.Get();
    f32 d = 0.0f;
    const f32 eventTime = m_oCurrentState.m_fEventTime;
    if (current && current->IsLoaded())
    {
        // Both times are taken before AdvanceSlot clamps or wraps the clock: the tests below need
        // the raw step to see whether it crossed the event or the end.
        const f32 oldTime = m_fCurrentTime;
        const f32 newTime = oldTime + e * m_oCurrentState.m_fSpeed;
        d = current->GetDuration();
        wraps = AdvanceSlot(m_oCurrentSlot, m_oCurrentState, m_oCurrentPose, m_fCurrentTime, e);
        if (d > 0.0f)
        {
            const bool hasEvent = eventTime != qSAnimPlayRequest::kNoEvent;
            if (m_oCurrentState.m_fSpeed < 0.0f)
            {
                // In backward play a positive event time counts from the animation's end, where
                // such a play sets out, and a negative one from its start. With a duration of 2,
                // 0.5 gives 1.5 and -0.5 gives 0.5.
                const f32 p = eventTime <= 0.0f ? -eventTime : d - eventTime;
                // A play that does not loop is held at 0 once it got there: it was told then, not
                // again every frame after.
                const bool held = !m_oCurrentState.m_bLoop && oldTime <= 0.0f;
                eventFired = hasEvent && !held && p > newTime && oldTime >= p;
                endReached = !held && newTime < 0.0f && oldTime >= 0.0f;
            }
            else
            {
                // Zero or a negative event time counts back from the end: with a duration of 2,
                // -0.5 gives 1.5 and 0 gives 2.
                const f32 p = eventTime <= 0.0f ? eventTime + d : eventTime;
                // One side of the range is open, so a frame landing exactly on the event fires it
                // and the next frame, starting there, does not. The end test works the same way,
                // which keeps a play held at its end from reporting it again.
                eventFired = hasEvent && p > oldTime && newTime >= p;
                endReached = d > oldTime && newTime >= d;
            }
        }
    }

    bool result = false;
    if (IsCrossFading())
    {
        const qSLocalPose& source = m_bSnapshotMode ? m_oSnapshotPose : m_oPreviousPose;
        if (!source.IsEmpty() && !m_oCurrentPose.IsEmpty())
        {
            // The share of the new pose: 0.1 s into a fade of 0.4 s gives 0.25.
            const f32 w = m_fBlendDuration > 0.0f ? m_fBlendElapsed / m_fBlendDuration : 1.0f;
            m_oBlendedPose.Blend(source, m_oCurrentPose, w);
            m_pOutput = &m_oBlendedPose;
            result = true;
        }
    }
    else if (!m_oCurrentPose.IsEmpty())
    {
        m_pOutput = &m_oCurrentPose;
        result = true;
    }

    // The delegates may play another animation: they run last, on a settled node.
    const qCAnimationPtr keep = m_oCurrentState.m_pAnimation;
    // The first delegate may replace the current state, so the calls use values saved earlier, and
    // keep holds a reference that stops the animation behind the raw pointer from being freed
    // between them.
    if (eventFired && m_oEventDelegate.IsBound())
        m_oEventDelegate(current, eventTime);
    if (endReached)
        TellState(current, d, Reason_End);
    return result;
}

// Without a blend time, or with nothing playing, it cuts over at once. Otherwise it starts a
// normal fade if none is running, turns a running fade round if the request names the animation
// being faded out, and in the remaining cases blends from a snapshot.
void qCAnimBlendNode::Play(const qSAnimPlayRequest& request, f32 blendTime)
{
    m_bUpdateNeeded = true;
    if (blendTime > 0.0f && m_oCurrentState.m_pAnimation)
    {
        if (!(m_fBlendDuration > m_fBlendElapsed))
        {
            m_oPreviousState = m_oCurrentState;
            m_fPreviousTime = m_fCurrentTime;
            m_oCurrentState = request;
            m_fCurrentTime = request.m_fStartTime;
            m_fBlendElapsed = 0.0f;
            m_fBlendDuration = blendTime;
            TellState(m_oPreviousState.m_pAnimation.Get(), m_fPreviousTime, Reason_Replaced);
            return;
        }
        // Turning the fade round keeps the clock of the returning animation, so the request's
        // start time is not used; both plays must loop.
        if (m_oPreviousState.m_pAnimation && request.m_pAnimation == m_oPreviousState.m_pAnimation &&
            request.m_bLoop && m_oCurrentState.m_bLoop)
        {
            TellState(m_oCurrentState.m_pAnimation.Get(), m_fCurrentTime, Reason_Replaced);
            const f32 oldPreviousTime = m_fPreviousTime;
            m_oPreviousState = m_oCurrentState;
            m_fPreviousTime = m_fCurrentTime;
            m_oCurrentState = request;
            m_fCurrentTime = oldPreviousTime;
            const f32 done = m_fBlendDuration > 0.0f ? m_fBlendElapsed / m_fBlendDuration : 0.0f;
            m_fBlendDuration = blendTime;
            // Keeps the weights where they were. At 0.1 of 0.4 s the old animation still has 0.75;
            // with a new blend time of 0.8 s the fade starts at 0.6, which again gives it 0.75.
            m_fBlendElapsed = (1.0f - done) * blendTime;
            return;
        }
        BlendFromSnapshot(request, blendTime);
        return;
    }
    m_bSnapshotMode = false;
    m_oPreviousState.m_pAnimation = qCAnimationPtr();
    m_fBlendDuration = m_fBlendElapsed = 0.0f;
    if (m_oCurrentState.m_pAnimation)
        TellState(m_oCurrentState.m_pAnimation.Get(), m_fCurrentTime, Reason_Replaced);
    m_oCurrentState = request;
    m_fCurrentTime = request.m_fStartTime;
}

qSLocalPose& qCAnimBlendNode::BlendFromSnapshot(const qSAnimPlayRequest& request, f32 blendTime)
{
    m_bUpdateNeeded = true;
    if (m_oCurrentState.m_pAnimation)
        TellState(m_oCurrentState.m_pAnimation.Get(), m_fCurrentTime, Reason_Replaced);
    // Freezes what was last put out, which may itself be a blend, so a third animation can come in
    // without running all three. The returned pose belongs to the node and is the source of the
    // coming blend.
    m_oSnapshotPose.Copy(*m_pOutput);
    m_bSnapshotMode = true;
    m_oCurrentState = request;
    m_fBlendDuration = blendTime;
    m_fCurrentTime = request.m_fStartTime;
    m_fBlendElapsed = 0.0f;
    return m_oSnapshotPose;
}

// Releases the animations but clears no pose, so Evaluate goes on giving out a pose already
// computed.
void qCAnimBlendNode::Stop()
{
    if (m_oCurrentState.m_pAnimation)
    {
        TellState(m_oCurrentState.m_pAnimation.Get(), m_fCurrentTime, Reason_Stopped);
        m_bUpdateNeeded = true;
    }
    m_oCurrentState.m_pAnimation = qCAnimationPtr();
    m_oPreviousState.m_pAnimation = qCAnimationPtr();
}

// The current play wins if the same animation is also fading out; -1 means it is in neither place
// or the argument is null.
f32 qCAnimBlendNode::GetAnimationTime(const qCAnimation* animation) const
{
    if (animation && m_oCurrentState.m_pAnimation.Get() == animation)
        return m_fCurrentTime;
    if (animation && m_oPreviousState.m_pAnimation.Get() == animation)
        return m_fPreviousTime;
    return -1.0f;
}

bool qCAnimBlendNode::IsFinished(f32 elapsed) const
{
    const qCAnimation* current = m_oCurrentState.m_pAnimation.Get();
    if (!current)
        return false;
    const f32 t = m_oCurrentState.m_fSpeed * elapsed + m_fCurrentTime;
    return m_oCurrentState.m_fSpeed < 0.0f ? t <= 0.0f : t >= current->GetDuration();
}

void qCAnimBlendNode::DebugDraw(qCImRenderer& renderer, const qCMatrix4& m) const
{
    if (!m_pSkeleton)
        return;
    const qCColor bindColour(0.5f, 0.5f, 0.5f, 1.0f);
    const qCSkeleton& skeleton = *m_pSkeleton;
    qSWorldPose pose;
    // The poses are in local space, so each is turned into world matrices first; the one scratch
    // pose is overwritten by every call.
    const auto draw = [&](const qSLocalPose& local, const qCColor& colour) {
        ComputeBoneWorldMatrices(local, pose, skeleton);
        skeleton.DrawWorldPose(renderer, pose.m_vMatrices, m, colour);
    };
    if (IsCrossFading())
    {
        // During a fade the source is red, the target green and the blend white; the grey bind
        // pose is drawn only outside a fade.
        draw(m_bSnapshotMode ? m_oSnapshotPose : m_oPreviousPose, qCColor(1.0f, 0.3f, 0.3f, 1.0f));
        draw(m_oCurrentPose, qCColor(0.3f, 1.0f, 0.3f, 1.0f));
        draw(m_oBlendedPose, qCColor(1.0f, 1.0f, 1.0f, 1.0f));
        return;
    }
    if (m_oCurrentState.m_pAnimation)
        draw(m_oCurrentPose, qCColor(0.3f, 1.0f, 0.3f, 1.0f));
    skeleton.DrawBindPose(renderer, m, bindColour);
}

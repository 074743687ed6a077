/*
 * Evaluates trees of animation nodes: Update moves times and weights on, then Evaluate writes a
 * local pose. Leaf nodes sample an animation's tracks through a binding from bones to tracks; the
 * combining nodes evaluate their children into poses of their own and blend or add those. An empty
 * transform list means that there is no pose, and parents test for it before blending. Evaluate is
 * not free of side effects: with root motion on, it reports the movement since the last evaluated
 * time and then moves that time up, so a second call at the same time reports none.
 */
#include "animation/AnimNode.h"

#include "maths/Scalar.h"

#include <cmath>

namespace
{
void FillRootMotion(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {u32(qSRootMotion::None), "None", "None"},
        {u32(qSRootMotion::TranslationXZRotationY), "TranslationXZRotationY", "Translation XZ, Rotation Y"},
        {u32(qSRootMotion::TranslationXZNoRotation), "TranslationXZNoRotation", "Translation XZ, No Rotation"},
    };
    FillEnumMetaClass(meta, "qSRootMotion", "Root Motion", kValues, u32(qSRootMotion::Count));
}
} // namespace

Q_META_ENUM_REGISTER(qSRootMotion, &FillRootMotion)
Q_META_CLASS_REGISTER(qIAnimNode, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCAnimEvalNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimPlayNode, qCAnimEvalNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimLerpNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimAutoLerpNode, qCAnimLerpNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimMultiBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimQuadDirBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimQuadDirTwoSpeedBlendNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimAddNode, qIAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCAnimPhysicNode, qIAnimNode, MetaClassOption_None, nullptr)

// ---- qCAnimEvalNode

void qCAnimEvalNode::SetSkeleton(const qCSkeletonPtr& skeleton)
{
    // Setting a skeleton, even the one already held, ends the track order mode, so a later
    // SetAnimation no longer turns it on.
    m_bTrackOrderMode = false;
    if (skeleton == m_pSkeleton)
        return;
    m_pSkeleton = skeleton;
    if (!m_pSkeleton)
        m_oBinding.Clear();
    else if (m_pAnimation)
        m_oBinding.Bind(m_pAnimation, m_pSkeleton);
}

void qCAnimEvalNode::SetAnimation(const qCAnimationPtr& animation)
{
    // Callers may set the same animation every frame, as qCAnimQuadDirBlendNode::Update does; only
    // a real change pays for a new binding.
    if (animation == m_pAnimation)
        return;
    m_pAnimation = animation;
    if (!m_pAnimation)
        m_oBinding.Clear();
    else if (m_pSkeleton)
        m_oBinding.Bind(m_pAnimation, m_pSkeleton);
    else if (m_bTrackOrderMode)
        m_oBinding.m_bTrackOrder = true;
}

// In track order, track i fills transform i and no skeleton is needed. The mode is remembered
// apart from the binding, so an animation set later without a skeleton takes it up too.
void qCAnimEvalNode::UseTrackOrder()
{
    m_bTrackOrderMode = true;
    if (m_pAnimation)
        m_oBinding.m_bTrackOrder = true;
    else
        m_oBinding.Clear();
}

// Called after a wrap, so that root motion is not measured across the loop's seam. With a duration
// of 2, a step from 1.95 to 2.05 wraps to 0.05; the previous time becomes 0.05 as well, and
// Evaluate reports no movement for that step instead of a jump back over nearly the whole cycle.
void qCAnimEvalNode::SyncRootMotionTime()
{
    if (m_eRootMotion != qSRootMotion::None)
        m_fPreviousTime = m_fTime;
}

void qCAnimEvalNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    const qCAnimation* animation = m_pAnimation.Get();
    if (animation && m_oBinding.m_bTrackOrder)
    {
        // This path sets transforms only; out's root bone and root motion stay as they came.
        out.Resize(animation->GetTrackCount());
        for (u32 i = 0; i < animation->GetTrackCount(); ++i)
            animation->GetTrack(i).Sample(m_fTime, out.m_vTransforms[i], m_bLoop);
        return;
    }
    if (animation)
    {
        const qCSkeleton* skeleton = m_oBinding.m_pSkeleton.Get();
        // A binding made for another animation (the binding was changed behind the node) is not used.
        if (!skeleton || m_oBinding.m_vTrackOfBone.IsEmpty() || m_oBinding.m_pAnimation.Get() != animation ||
            m_oBinding.m_vTrackOfBone.GetCount() != skeleton->GetBoneCount())
        {
            out.m_vTransforms.Clear();
            return;
        }
        const u32 n = skeleton->GetBoneCount();
        out.Resize(n);
        for (u32 i = 0; i < n; ++i)
        {
            const i32 t = m_oBinding.m_vTrackOfBone[i];
            // A bone without a track is passed over, and its transform stays as Resize left it.
            if (t < 0 || u32(t) >= animation->GetTrackCount())
                continue;
            const qCBone& bone = skeleton->m_vBones[i];
            const qCAnimationTrack& track = animation->GetTrack(u32(t));
            if (!bone.IsRoot())
            {
                bone.SampleLocalTransform(track, m_fTime, m_bLoop, out.m_vTransforms[i]);
                continue;
            }
            out.m_uRootBone = i;
            // Without root motion the root bone keeps its sampled movement inside the pose, and
            // the separate motion is identity so that it is not counted twice.
            if (m_eRootMotion == qSRootMotion::None)
            {
                bone.SampleLocalTransform(track, m_fTime, m_bLoop, out.m_vTransforms[i]);
                out.m_oRootMotion.SetIdentity();
                continue;
            }
            // No time has passed since the last evaluation, or a wrap has just set both times
            // equal, so there is no movement to report.
            if (m_fPreviousTime == m_fTime)
            {
                out.m_oRootMotion.SetIdentity();
                out.m_vTransforms[i].SetIdentity();
                continue;
            }
            qSBoneTransform previous;
            qSBoneTransform current;
            bone.SampleLocalTransform(track, m_fPreviousTime, m_bLoop, previous);
            bone.SampleLocalTransform(track, m_fTime, m_bLoop, current);
            qCVec3 move = current.m_v3Translation - previous.m_v3Translation;
            // Only X and Z travel as root motion; the change in height is dropped before scaling.
            move.m_fY = 0.0f;
            move = move * m_fRootMotionScale;
            qCQuaternion turn;
            if (m_eRootMotion == qSRootMotion::TranslationXZRotationY)
            {
                const f32 yawPrevious = previous.m_qRotation.GetYaw();
                const f32 d = current.m_qRotation.GetYaw() - yawPrevious;
                // The turn about Y is built from half the angle: d = 1.5708 gives (0, 0.7071, 0,
                // 0.7071). d needs no wrapping: a yaw going from 3.1 to -3.1 gives d = -6.2, whose
                // quaternion is the negative of the one for +0.083 and so the same rotation.
                turn.Set(0.0f, std::sin(d * 0.5f), 0.0f, std::cos(d * 0.5f));
                // Rotating by minus the previous yaw expresses the movement relative to the root's
                // heading at the previous time, not along the animation's fixed axes.
                const qCQuaternion back(0.0f, -std::sin(yawPrevious * 0.5f), 0.0f, std::cos(yawPrevious * 0.5f));
                qCVec3 local;
                back.Rotate(local, move);
                move = local;
            }
            out.m_oRootMotion.m_v3Translation = move;
            out.m_oRootMotion.m_qRotation = turn;
            m_fPreviousTime = m_fTime;
            // The movement now lies in m_oRootMotion, so the pose holds the root at identity;
            // leaving the sample here would carry the movement a second time.
            out.m_vTransforms[i].SetIdentity();
        }
        return;
    }
    // Without an animation the skeleton alone gives the pose: identity transforms if the caller
    // asked for them, otherwise the bind pose.
    if (const qCSkeleton* skeleton = m_pSkeleton.Get())
    {
        const u32 n = skeleton->GetBoneCount();
        out.Resize(n);
        const i32 root = skeleton->GetRootBoneIndex();
        out.m_uRootBone = root < 0 ? qSLocalPose::kNoRoot : u32(root);
        for (u32 i = 0; i < n; ++i)
            out.m_vTransforms[i] = identityFallback ? qSBoneTransform() : skeleton->m_vBones[i].m_oLocalBindTransform;
        return;
    }
    out.m_vTransforms.Clear();
}

void qCAnimEvalNode::EvaluateStart(qSLocalPose& out)
{
    // The node's time is put back afterwards, so asking for the start pose does not rewind it.
    const f32 time = m_fTime;
    m_fTime = 0.0f;
    Evaluate(out, false);
    m_fTime = time;
}

// ---- qCAnimPlayNode

void qCAnimPlayNode::Update(const qSTime& time)
{
    const f32 d = GetDuration();
    // The negated test also turns away a NaN duration. A duration of 0 must not get past here: the
    // wrapping loops below would add or subtract 0 without end.
    if (!m_pAnimation || !(d > 1e-7f))
        return;
    m_fTime += m_fSpeed * time.m_fElapsed;
    if (!m_bLoop)
    {
        // Without looping the time stops at either end: at d when playing forwards, at 0 with a
        // negative speed.
        m_fTime = m_fTime <= 0.0f ? 0.0f : (m_fTime < d ? m_fTime : d);
        return;
    }
    // A time far outside the animation is brought back in one step rather than in millions.
    if (std::fabs(m_fTime) > 64.0f * d)
    {
        // fmod keeps the sign, so the loops below still finish the work: with d = 2, a time of
        // -201 becomes -1 here and 1 after the second loop.
        m_fTime = std::fmod(m_fTime, d);
        SyncRootMotionTime();
    }
    // A time of exactly d is kept, so the end of the animation can be shown. With d = 2, a time of
    // 4.5 becomes 2.5 and then 0.5.
    while (m_fTime > d)
    {
        m_fTime -= d;
        SyncRootMotionTime();
    }
    while (m_fTime < 0.0f)
    {
        m_fTime += d;
        SyncRootMotionTime();
    }
}

void qCSkeleton::SampleLocalPose(const qCSkeletonPtr& skeleton, const qCAnimationPtr& animation, f32 time, qSLocalPose& out)
{
    // A node on the stack does the sampling, so nothing that is playing is disturbed. With a null
    // animation the result is the bind pose.
    qCAnimEvalNode node;
    node.SetSkeleton(skeleton);
    node.SetAnimation(animation);
    node.m_fTime = time;
    node.Evaluate(out, false);
}

void qCSkeleton::SampleWorldPose(const qCSkeletonPtr& skeleton, const qCAnimationPtr& animation, f32 time, qSWorldPose& out)
{
    qSLocalPose local;
    SampleLocalPose(skeleton, animation, time, local);
    // When no local pose comes out, out is left as it was.
    if (!local.IsEmpty() && skeleton)
        ComputeBoneWorldMatrices(local, out, *skeleton);
}

// ---- qCAnimAddNode

void qCAnimAddNode::Update(const qSTime& time)
{
    if (!HasChildren())
        return;
    m_pBase->Update(time);
    // At weight 0 the additive child is not updated, so its time stands still until the weight
    // rises.
    if (m_fWeight > 0.0f)
        m_pAdditive->Update(time);
}

void qCAnimAddNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    (void)identityFallback;
    if (!HasChildren())
    {
        out.m_vTransforms.Clear();
        return;
    }
    // Nothing is to be added, so the base writes straight into out and the two scratch poses are
    // left alone.
    if (!(m_fWeight > 0.0f))
    {
        m_pBase->Evaluate(out, false);
        return;
    }
    m_pBase->Evaluate(m_oBasePose, false);
    if (m_oBasePose.IsEmpty())
    {
        out.m_vTransforms.Clear();
        return;
    }
    // The flag makes a child without an animation give identity transforms, where a bind pose
    // would be added on top of the base.
    m_pAdditive->Evaluate(m_oAdditivePose, true);
    if (m_oAdditivePose.IsEmpty())
    {
        out.m_vTransforms.Clear();
        return;
    }
    out.Resize(m_oBasePose.GetCount());
    if (m_bMasked)
        out.AddMasked(m_oBasePose, m_oAdditivePose, m_fWeight, m_oBoneWeights);
    else
        out.Add(m_oBasePose, m_oAdditivePose, m_fWeight);
}

// ---- qCAnimLerpNode

void qCAnimLerpNode::Update(const qSTime& time)
{
    if (!HasChildren())
        return;
    // Unmasked, a child that has no share in the result is not updated and its time stands still.
    // A mask keeps both children moving whatever the weight.
    if (m_fWeight < 1.0f || m_bMasked)
        m_pFirst->Update(time);
    if (m_fWeight > 0.0f || m_bMasked)
        m_pSecond->Update(time);
}

void qCAnimLerpNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    (void)identityFallback;
    if (!HasChildren())
    {
        out.m_vTransforms.Clear();
        return;
    }
    if (!(m_fWeight > 0.0f))
    {
        m_pFirst->Evaluate(out, false);
        return;
    }
    // A masked blend does not take this shortcut at full weight, because its bone weights and mask
    // factor still have a say.
    if (!m_bMasked && m_fWeight >= 1.0f)
    {
        m_pSecond->Evaluate(out, false);
        return;
    }
    m_pFirst->Evaluate(m_oFirstPose, false);
    m_pSecond->Evaluate(m_oSecondPose, false);
    // Both poses are needed for a blend, so one empty child empties the result.
    if (m_oFirstPose.IsEmpty() || m_oSecondPose.IsEmpty())
    {
        out.m_vTransforms.Clear();
        return;
    }
    if (m_bMasked)
    {
        out.Resize(m_oFirstPose.GetCount());
        out.BlendMasked(m_oFirstPose, m_oSecondPose, m_fWeight, m_oBoneWeights, m_fMaskFactor);
    }
    else
        out.Blend(m_oFirstPose, m_oSecondPose, m_fWeight);
}

void qCAnimAutoLerpNode::Update(const qSTime& time)
{
    // The weight moves before the base's Update, which uses it to choose the children to move on,
    // so a weight leaving 0 starts the second child in the same frame. Without children the glide
    // still runs, and m_fWeight takes it over once there are some.
    qSValueTowards glide{m_fTargetWeight, m_fCurrentWeight, m_fRate};
    m_fCurrentWeight = StepValueTowards(glide, time.m_fElapsed);
    if (HasChildren())
        m_fWeight = m_fCurrentWeight;
    qCAnimLerpNode::Update(time);
}

// ---- qCAnimMultiBlendNode

qCAnimMultiBlendNode::qCAnimMultiBlendNode(const qCAnimMultiBlendNode& other)
    : qIAnimNode(other), m_oScratch(other.m_oScratch)
{
    // Each node deletes its own layers, so a copy needs layers of its own; sharing the pointers
    // would delete them twice.
    for (const qSAnimLayer* layer : other.m_vLayers)
        m_vLayers.Append(new qSAnimLayer(*layer));
}

qCAnimMultiBlendNode& qCAnimMultiBlendNode::operator=(const qCAnimMultiBlendNode& other)
{
    // Assigning a node to itself would otherwise delete the layers that are about to be copied.
    if (&other == this)
        return *this;
    ClearLayers();
    m_oScratch = other.m_oScratch;
    for (const qSAnimLayer* layer : other.m_vLayers)
        m_vLayers.Append(new qSAnimLayer(*layer));
    return *this;
}

void qCAnimMultiBlendNode::ClearLayers()
{
    for (qSAnimLayer* layer : m_vLayers)
        delete layer;
    m_vLayers.Clear();
}

qSAnimLayer* qCAnimMultiBlendNode::PushLayer(qIAnimNode* node, f32 fadeTime)
{
    const bool instant = fadeTime < 1e-7f;
    // Clearing leaves no layers, so both searches below find nothing and the divisions by a fade
    // time near 0 are not reached.
    if (instant)
        ClearLayers();
    const u32 n = m_vLayers.GetCount();
    if (n > 0 && m_vLayers[n - 1]->m_pChild == node)
    {
        // The node is already on top: its weight goes on from where it stands and only the rate
        // changes.
        m_vLayers[n - 1]->m_fFadeRate = 1.0f / fadeTime;
        return m_vLayers[n - 1];
    }
    // Searches the layers below the top one, from the upper to the lower; the top was tested
    // above.
    for (u32 i = n >= 2 ? n - 1 : 0; i-- > 0;)
    {
        qSAnimLayer* layer = m_vLayers[i];
        if (layer->m_pChild != node)
            continue;
        // Works out the share of the result that the layer has under those above it. At weight 1
        // below layers of 0.25 and 0.5 that is 1 * 0.75 * 0.5 = 0.375. Put on top with this
        // weight, its share stays the same and the picture does not jump towards it.
        for (u32 above = i + 1; above < n; ++above)
            layer->m_fWeight *= 1.0f - m_vLayers[above]->m_fWeight;
        layer->m_fFadeRate = 1.0f / fadeTime;
        m_vLayers.RemoveAt(i);
        m_vLayers.Append(layer);
        return layer;
    }
    auto* layer = new qSAnimLayer;
    layer->m_pChild = node;
    layer->m_fWeight = instant ? 1.0f : 0.0f;
    // The rate is weight per second: a fade time of 0.25 gives 4, which takes the weight from 0 to
    // 1 in a quarter of a second.
    layer->m_fFadeRate = instant ? 1.0f : 1.0f / fadeTime;
    m_vLayers.Append(layer);
    return layer;
}

void qCAnimMultiBlendNode::RemoveLayer(qIAnimNode* node)
{
    // Going backwards keeps the indices still to be visited valid after a removal. Every layer
    // with this node goes, not just the first found.
    for (u32 i = m_vLayers.GetCount(); i-- > 0;)
        if (m_vLayers[i]->m_pChild == node)
        {
            delete m_vLayers[i];
            m_vLayers.RemoveAt(i);
        }
}

void qCAnimMultiBlendNode::Update(const qSTime& time)
{
    // cover is the weight of the nearest kept layer above. Once that reaches 1 it hides everything
    // beneath, so all lower layers are deleted. A top layer at 0.9 with rate 4 and 0.05 seconds
    // reaches 1.1, is held at 1, and clears those below in the same Update.
    f32 cover = 0.0f;
    for (u32 i = m_vLayers.GetCount(); i-- > 0;)
    {
        qSAnimLayer* layer = m_vLayers[i];
        if (cover >= 1.0f)
        {
            delete layer;
            m_vLayers.RemoveAt(i);
            continue;
        }
        if (layer->m_fWeight < 1.0f)
        {
            layer->m_fWeight += layer->m_fFadeRate * time.m_fElapsed;
            if (layer->m_fWeight > 1.0f)
                layer->m_fWeight = 1.0f;
        }
        // The bottom layer has nothing beneath it to blend with, so it counts in full even if it
        // was pushed just now at weight 0.
        if (i == 0)
            layer->m_fWeight = 1.0f;
        cover = layer->m_fWeight;
        if (layer->m_pChild)
            layer->m_pChild->Update(time);
    }
}

void qCAnimMultiBlendNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    const u32 n = m_vLayers.GetCount();
    // With no layers out is left as it came, not emptied.
    if (n == 0)
        return;
    if (n == 1)
    {
        // A lone layer may be evaluated before its first Update, so its weight is made full here
        // as well.
        m_vLayers[0]->m_fWeight = 1.0f;
        if (m_vLayers[0]->m_pChild)
            m_vLayers[0]->m_pChild->Evaluate(out, identityFallback);
        else
            out.m_vTransforms.Clear();
        return;
    }
    for (u32 i = 0; i < n; ++i)
    {
        const qSAnimLayer* layer = m_vLayers[i];
        if (!layer->m_pChild)
            continue;
        layer->m_pChild->Evaluate(m_oScratch, identityFallback);
        if (m_oScratch.IsEmpty())
            continue;
        // The bottom layer is copied whatever its weight. A higher one is copied too while out is
        // empty, as there is nothing to blend it with.
        if (out.IsEmpty() || i == 0)
        {
            out.Copy(m_oScratch);
            continue;
        }
        // Poses of different bone counts cannot be blended; out is emptied, and the next layer
        // with a pose starts afresh by being copied.
        if (m_oScratch.GetCount() == out.GetCount())
            out.Blend(out, m_oScratch, layer->m_fWeight);
        else
            out.m_vTransforms.Clear();
    }
}

// ---- qCAnimQuadDirBlendNode

qCAnimQuadDirBlendNode::qCAnimQuadDirBlendNode(const qCAnimQuadDirBlendNode& other)
    : qIAnimNode(other), m_fTargetDirection(other.m_fTargetDirection),
      m_fCurrentDirection(other.m_fCurrentDirection), m_fTurnRate(other.m_fTurnRate), m_pForward(other.m_pForward),
      m_pBackward(other.m_pBackward), m_pPositiveSide(other.m_pPositiveSide), m_pNegativeSide(other.m_pNegativeSide),
      m_oLerp(other.m_oLerp), m_oFirst(other.m_oFirst), m_oSecond(other.m_oSecond)
{
    // The copied lerp still points at the other node's players. It is turned to this node's own,
    // or it would drive the source and dangle once that is gone.
    if (other.m_oLerp.HasChildren())
        m_oLerp.SetChildren(&m_oFirst, &m_oSecond);
}

void qCAnimQuadDirBlendNode::SetSkeleton(const qCSkeletonPtr& skeleton)
{
    m_oFirst.SetSkeleton(skeleton);
    m_oSecond.SetSkeleton(skeleton);
    m_oLerp.SetChildren(&m_oFirst, &m_oSecond);
    // At weight 0 only the first player is evaluated until Update works out a real weight.
    m_oLerp.m_fWeight = 0.0f;
}

void qCAnimQuadDirBlendNode::SetAnimations(const qCAnimationPtr& forward, const qCAnimationPtr& backward,
                                           const qCAnimationPtr& positive, const qCAnimationPtr& negative)
{
    m_pForward = forward;
    m_pBackward = backward;
    m_pPositiveSide = positive;
    m_pNegativeSide = negative;
    // Both players start on the forward animation; the next Update picks the pair that fits the
    // current direction.
    m_oFirst.SetAnimation(forward);
    m_oSecond.SetAnimation(forward);
}

namespace
{
f32 WrapDifference(f32 d)
{
    // Adds or takes off one turn at most, so 3.5 becomes about -2.783. Pi itself becomes -pi.
    if (d >= kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    return d;
}
} // namespace

void qCAnimQuadDirBlendNode::Update(const qSTime& time)
{
    m_fCurrentDirection = StepAngleTowards(m_fTurnRate, m_fTargetDirection, m_fCurrentDirection, time.m_fElapsed);
    const f32 c = m_fCurrentDirection;
    const qCAnimationPtr* a;
    const qCAnimationPtr* b;
    f32 w;
    // The animation nearest to the direction becomes a, the neighbour on the side c leans to
    // becomes b, and |w| is b's share. c = 0.5 gives forward with 0.5 / 1.5708 = 0.32 of the
    // positive side. c = 1.0 falls in the positive side's range, with 0.5708 / 1.5708 = 0.36 of
    // forward. Where two ranges meet the share is about a half, so a and b can change places
    // without a visible jump.
    if (std::fabs(c) <= 0.7853982f)
    {
        a = &m_pForward;
        w = WrapDifference(c) / kHalfPi;
        b = w < 0.0f ? &m_pNegativeSide : &m_pPositiveSide;
    }
    else if (std::fabs(c) > 2.3561945f)
    {
        a = &m_pBackward;
        // The wrap handles both signs of c: 3.0 gives 0.1416 and the positive side, while -3.0
        // gives 6.1416, wrapped to -0.1416, and the negative side.
        w = WrapDifference(kPi - c) / kHalfPi;
        b = w < 0.0f ? &m_pNegativeSide : &m_pPositiveSide;
    }
    else if (c > 0.0f)
    {
        a = &m_pPositiveSide;
        w = WrapDifference(kHalfPi - c) / kHalfPi;
        b = w < 0.0f ? &m_pBackward : &m_pForward;
    }
    else
    {
        a = &m_pNegativeSide;
        w = WrapDifference(-kHalfPi - c) / kHalfPi;
        b = w < 0.0f ? &m_pForward : &m_pBackward;
    }
    m_oFirst.SetAnimation(*a);
    m_oSecond.SetAnimation(*b);
    m_oLerp.m_fWeight = std::fabs(w);
    // The second player takes the first one's time before both move on, so the pair starts each
    // step together even if b changed. Seconds are copied, not the phase, so the pair is in step
    // only if the animations have equal lengths.
    m_oSecond.m_fTime = m_oFirst.m_fTime;
    m_oLerp.Update(time);
}

// ---- qCAnimQuadDirTwoSpeedBlendNode

qCAnimQuadDirTwoSpeedBlendNode::qCAnimQuadDirTwoSpeedBlendNode(const qCAnimQuadDirTwoSpeedBlendNode& other)
    : qIAnimNode(other), m_fTimeFactor(other.m_fTimeFactor), m_fTargetWeight(other.m_fTargetWeight),
      m_fCurrentWeight(other.m_fCurrentWeight), m_fRate(other.m_fRate), m_oLerp(other.m_oLerp),
      m_oFirstSpeed(other.m_oFirstSpeed), m_oSecondSpeed(other.m_oSecondSpeed)
{
    // As in the node above, the lerp must point at this copy's own players.
    if (other.m_oLerp.HasChildren())
        m_oLerp.SetChildren(&m_oFirstSpeed, &m_oSecondSpeed);
}

void qCAnimQuadDirTwoSpeedBlendNode::SetSkeleton(const qCSkeletonPtr& skeleton)
{
    m_oFirstSpeed.SetSkeleton(skeleton);
    m_oSecondSpeed.SetSkeleton(skeleton);
    m_oLerp.SetChildren(&m_oFirstSpeed, &m_oSecondSpeed);
    m_oLerp.m_fWeight = 0.0f;
}

void qCAnimQuadDirTwoSpeedBlendNode::SetFirstSpeedTime(f32 t)
{
    m_oFirstSpeed.SetTime(t);
    const f32 d1 = m_oFirstSpeed.GetDuration();
    const f32 d2 = m_oSecondSpeed.GetDuration();
    // Puts the other speed at the same fraction of its cycle: with durations 2 and 1, a time of
    // 0.5 becomes 0.5 / 2 * 1 = 0.25. A duration of 0 would be divided by, so then the other time
    // is left alone.
    if (d1 > 0.0f && d2 > 0.0f)
        m_oSecondSpeed.SetTime(t / d1 * d2);
}

void qCAnimQuadDirTwoSpeedBlendNode::SetSecondSpeedTime(f32 t)
{
    m_oSecondSpeed.SetTime(t);
    const f32 d1 = m_oFirstSpeed.GetDuration();
    const f32 d2 = m_oSecondSpeed.GetDuration();
    if (d1 > 0.0f && d2 > 0.0f)
        m_oFirstSpeed.SetTime(t / d2 * d1);
}

void qCAnimQuadDirTwoSpeedBlendNode::Update(const qSTime& time)
{
    // A factor of 0 or below halts everything, the weight's glide and the shared direction
    // included.
    if (!(m_fTimeFactor > 0.0f))
        return;
    const f32 d1 = m_oFirstSpeed.GetDuration();
    const f32 d2 = m_oSecondSpeed.GetDuration();
    // Zero durations keep the times and speeds as they are: the phase has no meaning then.
    const bool phased = d1 > 0.0f && d2 > 0.0f;
    // The speed with the larger share leads and the other takes over its phase and direction, so
    // the correction falls on the less visible one. At exactly 0.5 the first leads.
    if (m_fCurrentWeight > 0.5f)
    {
        if (phased)
            m_oFirstSpeed.SetTime(m_oSecondSpeed.GetTime() / d2 * d1);
        m_oFirstSpeed.SetDirection(m_oSecondSpeed.m_fCurrentDirection);
    }
    else
    {
        if (phased)
            m_oSecondSpeed.SetTime(m_oFirstSpeed.GetTime() / d1 * d2);
        m_oSecondSpeed.SetDirection(m_oFirstSpeed.m_fCurrentDirection);
    }
    qSValueTowards glide{m_fTargetWeight, m_fCurrentWeight, m_fRate};
    m_fCurrentWeight = StepValueTowards(glide, time.m_fElapsed);
    m_oLerp.m_fWeight = m_fCurrentWeight;
    if (phased)
    {
        const f32 cycle = (1.0f - m_fCurrentWeight) * d1 + m_fCurrentWeight * d2;
        m_oFirstSpeed.SetSpeed(cycle / d1);
        m_oSecondSpeed.SetSpeed(cycle / d2);
    }
    // Only the children run on scaled time; the weight's glide above used the real elapsed time.
    qSTime scaled = time;
    scaled.m_fElapsed = time.m_fElapsed * m_fTimeFactor;
    m_oLerp.Update(scaled);
}

// ---- qCAnimPhysicNode

void qCAnimPhysicNode::Evaluate(qSLocalPose& out, bool identityFallback)
{
    (void)identityFallback;
    const qCSkeleton* skeleton = m_pSkeleton.Get();
    if (!skeleton)
    {
        out.m_vTransforms.Clear();
        return;
    }
    const u32 n = skeleton->GetBoneCount();
    out.Resize(n);
    out.m_oRootMotion.SetIdentity();
    const i32 root = skeleton->GetRootBoneIndex();
    out.m_uRootBone = root < 0 ? qSLocalPose::kNoRoot : u32(root);
    // The bind pose goes in first, so bones without an entry still have a transform.
    for (u32 i = 0; i < n; ++i)
        out.m_vTransforms[i] = skeleton->m_vBones[i].m_oLocalBindTransform;
    // An entry replaces the bone's whole local transform. Indices beyond the skeleton are skipped,
    // and of two entries for one bone the later wins.
    for (const qSPhysicBoneEntry& entry : m_vEntries)
        if (entry.m_uBone < n)
            out.m_vTransforms[entry.m_uBone].SetFromMatrix(entry.m_mMatrix);
}

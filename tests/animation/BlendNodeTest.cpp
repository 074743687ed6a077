#include "animation/AnimNode.h"

#include "animation/AnimTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// A node that poses every bone at one x offset and counts its calls.
class FixedNode : public qIAnimNode
{
public:
    explicit FixedNode(f32 x, u32 bones = 2) : m_fX(x), m_uBones(bones) {}
    void Update(const qSTime&) override { ++m_uUpdates; }
    void Evaluate(qSLocalPose& out, bool identityFallback) override
    {
        ++m_uEvaluations;
        out.Resize(m_uBones);
        for (qSBoneTransform& t : out.m_vTransforms)
        {
            t.SetIdentity();
            if (!identityFallback)
                t.m_v3Translation = {m_fX, 0.0f, 0.0f};
        }
    }
    f32 m_fX;
    u32 m_uBones;
    u32 m_uUpdates = 0;
    u32 m_uEvaluations = 0;
};

f32 X(const qSLocalPose& pose, u32 i = 0)
{
    return pose.m_vTransforms[i].m_v3Translation.m_fX;
}
} // namespace

TEST(BlendNodeTest, LerpShortcutsAndMasks)
{
    FixedNode a(0.0f);
    FixedNode b(4.0f);
    qCAnimLerpNode lerp;
    qSLocalPose out;
    lerp.Evaluate(out, false);
    EXPECT_TRUE(out.IsEmpty());
    lerp.SetChildren(&a, &b);

    lerp.m_fWeight = 1.0f;
    lerp.Update(AnimStep(0.1f));
    lerp.Evaluate(out, false);
    EXPECT_EQ(X(out), 4.0f);
    EXPECT_EQ(a.m_uUpdates + a.m_uEvaluations, 0u);

    lerp.m_fWeight = 0.25f;
    lerp.Evaluate(out, false);
    EXPECT_FLOAT_EQ(X(out), 1.0f);

    // Masked with factor 0: the first pose, both children still run.
    const f32 weights[] = {1.0f, 0.5f};
    lerp.m_oBoneWeights = qCTBuffer<f32>{2, const_cast<f32*>(weights)};
    lerp.m_bMasked = true;
    lerp.m_fWeight = 1.0f;
    lerp.Update(AnimStep(0.1f));
    lerp.Evaluate(out, false);
    EXPECT_EQ(X(out), 0.0f);
    EXPECT_EQ(a.m_uUpdates, 1u);
    lerp.m_fMaskFactor = 1.0f;
    lerp.Evaluate(out, false);
    EXPECT_FLOAT_EQ(X(out, 0), 4.0f);
    EXPECT_FLOAT_EQ(X(out, 1), 2.0f);

    // An auto-lerp glides: 0.6 then 1, never past.
    qCAnimAutoLerpNode glide;
    glide.SetChildren(&a, &b);
    glide.SetTransitionTime(0.5f);
    glide.SetTargetWeight(1.0f);
    glide.Update(AnimStep(0.3f));
    EXPECT_FLOAT_EQ(glide.m_fWeight, 0.6f);
    glide.Update(AnimStep(0.3f));
    EXPECT_EQ(glide.m_fWeight, 1.0f);
    glide.SetTransitionTime(0.0f);
    glide.SetTargetWeight(0.0f);
    glide.Update(AnimStep(0.01f));
    EXPECT_EQ(glide.m_fWeight, 0.0f);
}

TEST(BlendNodeTest, AddAppliesTheDeltaByWeight)
{
    FixedNode base(1.0f);
    FixedNode delta(2.0f);
    qCAnimAddNode add;
    add.SetChildren(&base, &delta);
    qSLocalPose out;
    add.Update(AnimStep(0.1f));
    add.Evaluate(out, false);
    EXPECT_EQ(X(out), 1.0f);
    EXPECT_EQ(delta.m_uUpdates + delta.m_uEvaluations, 0u);

    // The additive child is asked for identity where it has no animation: here all of it.
    add.m_fWeight = 0.5f;
    add.Evaluate(out, false);
    EXPECT_EQ(X(out), 1.0f);

    FixedNode empty(0.0f, 0);
    add.SetChildren(&base, &empty);
    add.Evaluate(out, false);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(BlendNodeTest, MultiBlendLayersFadeAndCoverThoseBelow)
{
    FixedNode a(0.0f);
    FixedNode b(10.0f);
    FixedNode c(20.0f);
    qCAnimMultiBlendNode multi;
    qSLocalPose out;
    multi.Evaluate(out, false);
    EXPECT_TRUE(out.IsEmpty()); // untouched

    multi.PushLayer(&a, 0.0f);
    EXPECT_EQ(multi.GetLayer(0).m_fWeight, 1.0f);
    multi.PushLayer(&b, 1.0f);
    multi.Update(AnimStep(0.5f));
    multi.Evaluate(out, false);
    EXPECT_FLOAT_EQ(X(out), 5.0f);

    // A again while B is half shown: A takes its visible share and goes on top.
    qSAnimLayer* top = multi.PushLayer(&a, 2.0f);
    ASSERT_EQ(multi.GetLayerCount(), 2u);
    EXPECT_EQ(&multi.GetLayer(1), top);
    EXPECT_EQ(top->m_pChild, &a);
    EXPECT_FLOAT_EQ(top->m_fWeight, 0.5f);
    EXPECT_FLOAT_EQ(top->m_fFadeRate, 0.5f);
    EXPECT_EQ(multi.PushLayer(&a, 4.0f), top);
    EXPECT_FLOAT_EQ(top->m_fFadeRate, 0.25f);

    // Fully shown: the next update drops every layer below.
    multi.PushLayer(&c, 1.0f);
    qCAnimMultiBlendNode copy(multi);
    multi.RemoveLayer(&a);
    EXPECT_EQ(multi.GetLayerCount(), 2u);
    multi.Update(AnimStep(1.0f));
    multi.Update(AnimStep(0.1f));
    EXPECT_EQ(multi.GetLayerCount(), 1u);
    multi.Evaluate(out, false);
    EXPECT_EQ(X(out), 20.0f);
    EXPECT_EQ(copy.GetLayerCount(), 3u); // the copy keeps layers of its own

    // A layer posing another bone count empties the result.
    FixedNode other(1.0f, 3);
    multi.PushLayer(&other, 1.0f);
    multi.Evaluate(out, false);
    EXPECT_TRUE(out.IsEmpty());
}

// The four animation phases of the entity 3D graphic component, over a node tree, skeleton and
// graphic object that record every call into one journal: their order, what each phase hands on,
// the static pose, the bind pose, and the scale clamp. A world-pose hook sets bone 0 at x = 7;
// the graphic object's journal shows the bones it is handed ("apply[7]").
#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntityTestSupport.h"
#include "entity/graphics/EntityCpnt3dGraphicObject.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct CAnimJournal
{
    std::string m_sText;
    void Add(const std::string& entry) { m_sText += entry + " "; }
};

class CRecordingNode : public qIEntityAnimNode
{
public:
    explicit CRecordingNode(CAnimJournal& journal) : m_rJournal(journal) {}
    void Advance(f32 dt, f32 total) override { m_rJournal.Add("advance" + Pair(dt, total)); }
    void Evaluate(qSAnimLocalPose& out, bool blend) override
    {
        m_rJournal.Add(blend ? "evaluate-blend" : "evaluate");
        out.m_pEvaluatedNode = m_bEvaluates ? this : nullptr;
    }
    void FinishFrame(f32 dt, f32 total) override { m_rJournal.Add("finish" + Pair(dt, total)); }
    void GetRootTransform(qCVec3& position, qCQuaternion&, qCVec3& scale) const override
    {
        position = qCVec3(1.0f, 2.0f, 3.0f);
        scale = qCVec3(2.0f, 2.0f, 2.0f);
    }
    static std::string Pair(f32 a, f32 b) { return "(" + std::to_string(int(a * 100)) + "," + std::to_string(int(b * 100)) + ")"; }

    bool m_bEvaluates = true;

private:
    CAnimJournal& m_rJournal;
};

class CRecordingGraphic : public qIAnimatedGraphicObject, public qIAnimSkeleton
{
public:
    explicit CRecordingGraphic(CAnimJournal& journal) : m_rJournal(journal) {}
    const qIAnimSkeleton* GetSkeleton() const override { return m_bSkeleton ? this : nullptr; }
    void ComputeWorldPose(const qSAnimLocalPose&, qSAnimWorldPose& out) const override
    {
        m_rJournal.Add("world");
        out.m_vBones.Clear();
        out.m_v3Min = qCVec3(-1.0f, 0.0f, -1.0f);
        out.m_v3Max = qCVec3(1.0f, 2.0f, 1.0f);
        out.m_mRootMotion.SetTranslation(m_v3RootMotion);
    }
    void SetBounds(const qCVec3&, const qCVec3&) override { m_rJournal.Add("bounds"); }
    bool TakeRefreshRequest() override
    {
        const bool asked = m_bRefresh;
        m_bRefresh = false;
        return asked;
    }
    void QueueRefresh() override { m_rJournal.Add("refresh"); }
    void ApplyPose(const qSAnimWorldPose& pose) override
    {
        m_rJournal.Add(pose.m_vBones.IsEmpty() ? "apply"
                                               : "apply[" + std::to_string(int(pose.m_vBones[0].GetTranslation().m_fX)) + "]");
    }
    void ReturnToBindPose() override { m_rJournal.Add("bind"); }

    bool m_bSkeleton = true;
    bool m_bRefresh = false;
    qCVec3 m_v3RootMotion{0.0f, 0.0f, 0.0f};

private:
    CAnimJournal& m_rJournal;
};

class AnimationPhasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oCpnt.SetAnimation(&m_oNode, &m_oGraphic, false);
        m_oCpnt.m_vLocalPoseListeners.Append(
            qCEntityCpnt3dGraphicObject::LocalPoseListener::FromFunction<&AnimationPhasesTest::OnLocal>(this));
        m_oCpnt.m_vWorldPoseHooks.Append(
            qCEntityCpnt3dGraphicObject::WorldPoseHook::FromFunction<&AnimationPhasesTest::OnWorldPose>(this));
        m_oCpnt.m_vRootMotionListeners.Append(
            qCEntityCpnt3dGraphicObject::RootMotionListener::FromFunction<&AnimationPhasesTest::OnRootMotion>(this));
    }
    static void OnLocal(AnimationPhasesTest* self, const qSAnimLocalPose&) { self->m_oJournal.Add("local-listener"); }
    static void OnWorldPose(AnimationPhasesTest* self, qSAnimWorldPose& pose)
    {
        self->m_oJournal.Add("world-hook");
        qCMatrix4 bone = qCMatrix4::Identity;
        bone.SetTranslation(qCVec3(7.0f, 0.0f, 0.0f));
        pose.m_vBones.Clear();
        pose.m_vBones.Append(bone);
    }
    static void OnRootMotion(AnimationPhasesTest* self, const qCMatrix4&) { self->m_oJournal.Add("root-motion"); }

    CAnimJournal m_oJournal;
    CRecordingNode m_oNode{m_oJournal};
    CRecordingGraphic m_oGraphic{m_oJournal};
    qCEntityCpnt3dGraphicObject m_oCpnt;
};

TEST_F(AnimationPhasesTest, PhasesRunInOrderAtTheScaledTime)
{
    m_oCpnt.SetSpeedFactor(2.0f);
    m_oGraphic.m_bRefresh = true;
    const qSTime time{0.25f, 3.0f};
    qCEntityCpnt3dGraphicObject::_AnimUpdate0LocalPoseMt(&m_oCpnt, time);
    qCEntityCpnt3dGraphicObject::_AnimUpdate1LocalPoseSt(&m_oCpnt, time);
    qCEntityCpnt3dGraphicObject::_AnimUpdate2WorldPoseMt(&m_oCpnt, time);
    qCEntityCpnt3dGraphicObject::_AnimUpdate3WorldPoseSt(&m_oCpnt, time);
    // The drawable takes the pose, then the hooks run; what they set is handed on before the
    // tree's own update.
    EXPECT_EQ(m_oJournal.m_sText,
              "advance(50,300) evaluate local-listener world bounds refresh apply world-hook apply[7] finish(50,300) ");

    // The full update: the same order; a root motion is told before the hooks.
    m_oJournal.m_sText.clear();
    m_oGraphic.m_v3RootMotion = qCVec3(0.0f, 0.0f, 1.0f);
    qCEntityCpnt3dGraphicObject::_AnimUpdateFull(&m_oCpnt, time);
    EXPECT_EQ(m_oJournal.m_sText,
              "advance(50,300) evaluate local-listener world bounds apply root-motion world-hook apply[7] finish(50,300) ");
}

TEST_F(AnimationPhasesTest, WithoutAnEvaluatedNodeOrSkeleton)
{
    struct SCase
    {
        bool m_bEvaluates;
        bool m_bSkeleton;
        bool m_bStatic;
        const char* m_pJournal;
    };
    const SCase cases[] = {
        // The hooks run in any case; a pose not applied is not handed on after them.
        {false, true, false, "advance(2,0) evaluate local-listener bind world-hook finish(2,0) "},
        // No skeleton: no world pose, so no valid box is handed on, but the pose is applied.
        {true, false, false, "advance(2,0) evaluate local-listener apply[7] world-hook apply[7] finish(2,0) "},
        {true, true, true, "advance(2,0) evaluate local-listener world world-hook finish(2,0) "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pJournal);
        m_oJournal.m_sText.clear();
        m_oNode.m_bEvaluates = c.m_bEvaluates;
        m_oGraphic.m_bSkeleton = c.m_bSkeleton;
        m_oCpnt.SetAnimation(&m_oNode, &m_oGraphic, c.m_bStatic);
        qCEntityCpnt3dGraphicObject::_AnimUpdateFull(&m_oCpnt, qSTime{0.02f, 0.0f});
        EXPECT_EQ(m_oJournal.m_sText, c.m_pJournal);
    }
    // The static pose put the evaluated root transform on the component's node.
    EXPECT_EQ(m_oCpnt.GetNode().GetPosition().m_fY, 2.0f);
    EXPECT_EQ(m_oCpnt.GetNode().GetScale().m_fX, 2.0f);
}

// The scene's animation switch chooses the steps: off, one full step with batch size 1; on, the
// four phases with the scene's batch size, the world-pose one left out for an animated node.
TEST_F(AnimationPhasesTest, StepsOfThePostUpdatePhaseRunThePhasesInPriorityOrder)
{
    CTestEntityHost host;
    host.m_iAnimationSplitThreshold = 12;
    qCEntity entity;
    entity.SetSceneHost(&host);
    qCScheduler& post = host.m_aoSchedulers[EntityPhase_PostUpdate];
    struct SStep
    {
        i32 m_iPriority;
        bool m_bMultithreaded;
        i32 m_iBatchSize;
        bool operator==(const SStep&) const = default;
    };
    struct SCase
    {
        bool m_bThreading;
        bool m_bAnimateNode;
        std::vector<SStep> m_vSteps;
        const char* m_pJournal;
    };
    const SCase cases[] = {
        {false, false, {{300, false, 1}},
         "advance(50,50) evaluate local-listener world bounds apply world-hook apply[7] finish(50,50) "},
        {true, false, {{303, true, 12}, {302, false, 12}, {301, true, 12}, {300, false, 12}},
         "advance(50,50) evaluate local-listener world bounds apply world-hook apply[7] finish(50,50) "},
        // Without the world-pose step the last world pose (the hook's bone and the bounds) is
        // handed on again.
        {true, true, {{303, true, 12}, {302, false, 12}, {300, false, 12}},
         "advance(50,50) evaluate local-listener bounds apply[7] world-hook apply[7] finish(50,50) "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_vSteps.size());
        host.m_bAnimationThreading = c.m_bThreading;
        qCEntityCpnt3dGraphicObjectSettings settings;
        settings.m_bAnimateNode = c.m_bAnimateNode;
        settings.LoadResources(nullptr);
        m_oCpnt.SetSettings(&settings);
        m_oCpnt.Init(&entity);
        m_oCpnt.SetAnimation(&m_oNode, &m_oGraphic, false);
        m_oJournal.m_sText.clear();
        m_oCpnt._RegisterAnimSteps(300);
        std::vector<SStep> steps;
        for (const qIScheduleStep* step : post.GetSteps())
        {
            const auto* array = dynamic_cast<const qIArrayScheduleStep*>(step);
            ASSERT_NE(array, nullptr);
            EXPECT_EQ(step->GetStepTypeId(), 0x0FA74025u);
            steps.push_back({step->GetPriority(), array->IsMultithreaded(), array->GetParallelThreshold()});
        }
        EXPECT_EQ(steps, c.m_vSteps);
        host.RunPhase(EntityPhase_PostUpdate, 0.5f);
        EXPECT_EQ(m_oJournal.m_sText, c.m_pJournal);
        m_oCpnt._UnregisterAnimSteps(300);
        EXPECT_EQ(post.GetStepCount(), 0u);
        m_oCpnt._RegisterAnimSteps(300);
        m_oCpnt.Uninit();
        EXPECT_EQ(post.GetStepCount(), 0u) << "left at uninit";
        m_oCpnt.SetSettings(nullptr);
        settings.UnloadResources();
    }
}

// Activation shows the first pose at once: with the animate-node flag the evaluated root's
// transform goes to the 3D node before any step has run.
TEST_F(AnimationPhasesTest, ActivationPutsTheFirstPoseOnAnAnimatedNode)
{
    CTestEntityHost host;
    qCEntity entity;
    entity.SetSceneHost(&host);
    qCEntityCpnt3dGraphicObjectSettings settings;
    settings.m_bAnimateNode = true;
    settings.LoadResources(nullptr);
    m_oCpnt.SetSettings(&settings);
    m_oCpnt.Init(&entity);
    m_oCpnt.SetAnimation(&m_oNode, &m_oGraphic, true);
    m_oCpnt.OnActivate();
    EXPECT_EQ(m_oCpnt.GetNode().GetPosition().m_fX, 1.0f);
    EXPECT_EQ(m_oCpnt.GetNode().GetPosition().m_fZ, 3.0f);
    EXPECT_EQ(m_oCpnt.GetNode().GetScale().m_fY, 2.0f);
    EXPECT_EQ(m_oJournal.m_sText.find("apply"), std::string::npos) << m_oJournal.m_sText;
    m_oCpnt.OnDeactivate();
    m_oCpnt.Uninit();
    settings.UnloadResources();
}

TEST_F(AnimationPhasesTest, ScaleAxesKeepAMinimumMagnitude)
{
    // The scale goes to the scale node under the 3D node, never to the 3D node itself.
    m_oCpnt.SetScale(qCVec3(0.0f, -0.0005f, 3.0f));
    const qCBasic3dGraphNode& scaleNode = m_oCpnt.GetScaleNode();
    EXPECT_EQ(scaleNode.GetScale().m_fX, 0.001f);
    EXPECT_EQ(scaleNode.GetScale().m_fY, -0.001f);
    EXPECT_EQ(scaleNode.GetScale().m_fZ, 3.0f);
    EXPECT_EQ(m_oCpnt.GetNode().GetScale().m_fZ, 1.0f);
    m_oCpnt.SetUniformScale(-0.0f);
    EXPECT_EQ(scaleNode.GetScale().m_fZ, 0.001f) << "zero counts as positive";
}

// Records what the component's own show and hide were asked.
class CShowHideRecorder : public qCEntityCpnt3dGraphicObject
{
public:
    void Show(u32 fadeMs) override { m_sCalls += "show(" + std::to_string(fadeMs) + ")" + Flag(); }
    void Hide(u32 fadeMs) override { m_sCalls += "hide(" + std::to_string(fadeMs) + ")" + Flag(); }
    std::string Flag() const { return IsVisibilityRequested() ? "+ " : "- "; }
    std::string m_sCalls;
};

TEST(EntityGraphicShowHide, FadedShowAndHideSetTheRequestThenAskWith300)
{
    CShowHideRecorder cpnt;
    cpnt.ShowWithFade();
    cpnt.HideWithFade();
    cpnt.ShowWithFade();
    EXPECT_EQ(cpnt.m_sCalls, "show(300)+ hide(300)- show(300)+ ");
    // Without a drawable the component's own show and hide have nothing to change.
    qCEntityCpnt3dGraphicObject plain;
    plain.HideWithFade();
    EXPECT_FALSE(plain.IsVisibilityRequested());
}
} // namespace

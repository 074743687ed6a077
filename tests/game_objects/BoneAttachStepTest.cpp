// Where the bone attachments' step sits in a scene's scaled list.
#include "game_objects/LocalTransformGo.h"

#include "game_objects/GoBone.h"

#include "app/Scheduler.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A plain step of a given key that does nothing.
struct SKeyedStep : qIScheduleStep
{
    // The type id goes in through SetStepTypeId because the base constructor takes only the
    // priority. Both halves are free to choose, so a test can build a step that shares one half of
    // the attachments' key and differs in the other.
    SKeyedStep(i32 priority, u32 typeId) : qIScheduleStep(priority) { SetStepTypeId(typeId); }
    void Execute(const qSTime&) override {}
};

// Every object has one bone, "hand", at the origin.
class CStillSkeleton : public qIGoBoneSource
{
public:
    u32 GetBoneCount() const override { return 1; }
    qCMatrix4 GetBonePoseMatrix(u32) const override { return qCMatrix4::Identity; }
    qCMatrix4 GetWorldMatrix() const override { return qCMatrix4::Identity; }
};

// Ignores the object, so each one has the bone. A name other than "hand" returns -1 and leaves the
// skeleton pointer unwritten; "hand" returns index 0. The skeleton is static because the caller
// keeps using the pointer after this function has returned.
i32 FindStillBone(qCGameObject*, const qCTStringRef<qChar>& name, const qIGoBoneSource** skeleton)
{
    static const CStillSkeleton s_Skeleton;
    if (!(name == "hand"_qs))
        return -1;
    *skeleton = &s_Skeleton;
    return 0;
}

TEST(BoneAttachStepTest, AttachmentsShareOneStepAfterEveryOtherButTheLocalTransforms)
{
    EnsureMetaStarted();
    SetGoBoneFinder(&FindStillBone);
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    auto* crate = new qCDynPosRotGo;
    crate->SetName("crate"_qs);
    level->m_oLevel.AddGameObject(crate);
    auto* carrier = new qCLocalTransformGo;
    carrier->SetName("carrier"_qs);
    carrier->m_pLocalTransformedGo.SetPath("level:crate"_qs);
    // An active carrier brings the local transforms' step into the scaled list, which the check on
    // the last entry depends on.
    carrier->m_bActiveOnStart = true;
    level->m_oLevel.AddGameObject(carrier);
    std::vector<qCBoneAttachGo*> attaches;
    for (const char* name : {"first", "second"})
    {
        auto* attach = new qCBoneAttachGo;
        attach->SetName(qCTStringRef<qChar>(name));
        attach->m_oBoneAttach.m_pAttached.SetPath("level:crate"_qs);
        attach->m_oBoneAttach.m_pTarget.SetPath("level:carrier"_qs);
        attach->m_oBoneAttach.m_sBoneName = "hand"_qs;
        level->m_oLevel.AddGameObject(attach);
        attaches.push_back(attach);
    }
    // Steps that look alike but are not the attachments': the same priority under another id,
    // the same id at another priority, and one that runs late.
    qCScheduler& steps = scene.GetScaledSteps();
    // Equal priority but an id one higher: if steps were matched on priority alone, the
    // attachments would land in this one.
    SKeyedStep sameRank(qCBoneAttachGo::kStepPriority, qCBoneAttachGo::kTypeId + 1);
    SKeyedStep sameId(-9000, qCBoneAttachGo::kTypeId);
    // 647 above the attachments' -2147483647. Higher priorities run first, so even this very late
    // step still has to come before theirs.
    SKeyedStep late(-2147483000, 0x1234u);
    for (SKeyedStep* step : {&sameRank, &sameId, &late})
        steps.AddStep(step);

    // Both attach when the game starts.
    scene.StartGame();
    ASSERT_TRUE(attaches[0]->Sc_IsAttached());
    ASSERT_TRUE(attaches[1]->Sc_IsAttached());
    std::vector<qIScheduleStep*> order;
    u32 attachSteps = 0;
    for (qIScheduleStep* step : steps.GetSteps())
    {
        order.push_back(step);
        attachSteps += step->GetPriority() == qCBoneAttachGo::kStepPriority &&
                       step->GetStepTypeId() == qCBoneAttachGo::kTypeId;
    }
    EXPECT_EQ(attachSteps, 1u) << "one step for both";
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.back()->GetPriority(), qCLocalTransformGo::kStepPriority) << "the local transforms run last";
    qIScheduleStep* attachStep = order[order.size() - 2];
    // One above the lowest i32, so only a single priority value can sort after it.
    EXPECT_EQ(attachStep->GetPriority(), -2147483647);
    EXPECT_EQ(attachStep->GetStepTypeId(), qCBoneAttachGo::kTypeId);
    EXPECT_NE(attachStep, &sameRank);
    auto* array = static_cast<qIArrayScheduleStep*>(attachStep);
    ASSERT_EQ(array->GetObjectCount(), 2u);
    EXPECT_EQ(array->GetObject(0), attaches[0]) << "in registration order";
    EXPECT_EQ(array->GetObject(1), attaches[1]);
    // The expected tail of the list is sameRank, the attachments' step, the local transforms.
    // sameRank ties with the attachments on priority but was added before the game started, and it
    // stays ahead of them.
    EXPECT_EQ(order[order.size() - 3], &sameRank) << "after every step of higher priority";

    // Attached again later: appended to the same step.
    attaches[0]->Sc_SetAttached(false);
    attaches[0]->Sc_SetAttached(true);
    ASSERT_EQ(array->GetObjectCount(), 2u);
    EXPECT_EQ(array->GetObject(1), attaches[0]);

    // The step is the scheduler's array step: it leaves the list with its last object.
    const auto holdsAttachStep = [&steps] {
        for (qIScheduleStep* step : steps.GetSteps())
            if (step->GetPriority() == -2147483647 && step->GetStepTypeId() == 0x07282682u)
                return true;
        return false;
    };
    attaches[0]->Sc_SetAttached(false);
    attaches[1]->Sc_SetAttached(false);
    EXPECT_FALSE(holdsAttachStep()) << "the emptied step is gone";
    attaches[1]->Sc_SetAttached(true);
    EXPECT_TRUE(holdsAttachStep()) << "the next to attach makes it again";
    scene.StopGame();
    // These steps are locals declared after the scene, so they are destroyed before it. Unlinking
    // them keeps the scheduler from holding pointers to dead steps.
    for (SKeyedStep* step : {&sameRank, &sameId, &late})
        steps.UnlinkStep(step);
    SetGoBoneFinder(nullptr);
}
} // namespace
